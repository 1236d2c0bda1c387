/*
 * Plays a user working in the reference list screens, against the fixture's database and a
 * scripted user interface. A test opens the datasets it needs, builds a screen with chosen rights,
 * calls its handlers or sends real keys and clicks, then checks three things: the messages
 * collected in ui, the state of the dataset and the rows found by SQL. Questions are answered from
 * ui.confirmAnswers, and what was asked is checked in ui.messages. Most edits go through the
 * grid's ColumnsModel, because that is where rights decide whether a cell may change.
 */
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "masterdata/reference_lists.h"
#include "masterdata/rights.h"
#include "masterdata/ui/camions.h"
#include "masterdata/ui/chauffeurs.h"
#include "masterdata/ui/code_tls.h"
#include "masterdata/ui/code_tva.h"
#include "masterdata/ui/communes.h"
#include "masterdata/ui/comptes.h"
#include "masterdata/ui/destination.h"
#include "masterdata/ui/devises.h"
#include "masterdata/ui/emplacements.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/fraudeurs.h"
#include "masterdata/ui/magazins.h"
#include "masterdata/ui/marges.h"
#include "masterdata/ui/marques.h"
#include "masterdata/ui/masterdata_commands.h"
#include "masterdata/ui/mde_rgt.h"
#include "masterdata/ui/qualites.h"
#include "masterdata/ui/type_autres_mouvements.h"
#include "masterdata/ui/unites_m.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::test::typeInto;

using ReferenceScreens = test::MasterDataFixture;

// Showing the screen on an empty list gives the message and creates the depot PRINCIPALE. The
// second screen finds that row, so the message count stays at 1.
TEST_F(ReferenceScreens, DepotsOfANewCompanyFileAskOnceForTheMainDepot)
{
    dm->ds("COMMUNES").open();
    TMAGAZINS s(*dm, ui, Rights::all());
    s.FormShow();
    EXPECT_EQ(ui.messages, QStringList{kEmptyDepotList});
    EXPECT_EQ(dm->MAGAZINS().recordCount(), 1);
    EXPECT_EQ(dm->MAGAZINS().field("MAGAZIN").asString(), "PRINCIPALE");
    TMAGAZINS again(*dm, ui, Rights::all());
    again.FormShow();
    EXPECT_EQ(ui.messages.size(), 1);
}

// A depot's "CODE" and "COMMUNE" are typed, not only picked: text naming a commune of the list (in
// any case) takes it; other text becomes a commune of the list once the user agrees (completing the
// depot's commune when that one lacks it), and the depot keeps it; a code longer than the list's is
// refused in words; a refusal keeps the depot as it was.
TEST_F(ReferenceScreens, ACommuneTypedInTheDepotsIsKeptOrSaidWhyNot)
{
    exec("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (7, '0901', 'BLIDA')");
    dm->ds("COMMUNES").open();
    TMAGAZINS s(*dm, ui, Rights::all());
    s.FormShow(); // the main depot, offered to the empty list
    ColumnsModel* m = s.cxGrid1->columnsModel();
    struct Typed
    {
        const char* column;
        const char* text;
        bool agreed;
        const char* code;    // of the depot's commune afterwards; "-" for none
        const char* commune; // of the depot's commune afterwards
        const char* said;
    } cases[] = {
        {"CODE", "1601", true, "1601", "",
         "La commune « 1601 » n'est pas dans la liste des communes. L'ajouter ?"},
        // The name typed next completes the commune just made.
        {"COMMUNE", "Alger Centre", true, "1601", "Alger Centre",
         "La commune « Alger Centre » n'est pas dans la liste des communes. L'ajouter ?"},
        {"COMMUNE", "blida", true, "0901", "BLIDA", ""},
        {"COMMUNE", "Bordj Ghedir", true, "", "Bordj Ghedir",
         "La commune « Bordj Ghedir » n'est pas dans la liste des communes. L'ajouter ?"},
        {"CODE", "16011", true, "", "Bordj Ghedir",
         "Le code d'une commune a 4 caractères au plus : « 16011 »."},
        {"COMMUNE", "Tiaret", false, "", "Bordj Ghedir",
         "La commune « Tiaret » n'est pas dans la liste des communes. L'ajouter ?"},
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(t.text);
        ui.messages.clear();
        // Assigning the whole list drops an answer left over from a case that asked nothing, such
        // as "blida", which is already in the list.
        ui.confirmAnswers = {t.agreed};
        // The depot's commune takes two neighbouring columns, the code at ID_COMMUNE and the name
        // just after it. The comparison adds 0 for "CODE" and 1 for "COMMUNE", and the header
        // check below stops the test if the columns are ever reordered.
        const QModelIndex cell =
            m->index(s.dataset().recNo(), m->columnOf("ID_COMMUNE") + (QLatin1String(t.column) == "COMMUNE"));
        ASSERT_EQ(m->headerData(cell.column(), Qt::Horizontal).toString(), t.column);
        s.cxGrid1->setCurrentIndex(cell);
        s.cxGrid1->edit(cell);
        auto* box = s.cxGrid1->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, QString::fromUtf8(t.text));
        // Hands the typed text to the model through the column's own delegate, as leaving the
        // editor would, so that the delegate's handling of unknown communes is part of the test.
        s.cxGrid1->itemDelegateForColumn(cell.column())->setModelData(box, m, cell);
        s.cxGrid1->closePersistentEditor(cell);
        s.navPostClick();
        // Deleted at once so that findChild in the next pass finds the new editor and not this
        // one.
        delete box;
        EXPECT_EQ(ui.messages.join(" | ").toStdString(), t.said);
        dm->TR_VORTA.commitRetaining();
        // Code and name are compared as one text. A commune made from a name alone is expected as
        // "/Bordj Ghedir", so its code must be an empty string: a null code would read as "-".
        EXPECT_EQ(value("SELECT COALESCE(C.CODE_COM, '-') || '/' || COALESCE(C.COMMUNE, '') FROM MAGAZINS M "
                        "JOIN COMMUNES C ON C.ID_COM = M.ID_COMMUNE")
                      .toString()
                      .toStdString(),
                  std::string(t.code) + "/" + t.commune);
    }
    // What was typed is still shown once the depots are read again.
    dm->ds("COMMUNES").reopen();
    s.dataset().reopen();
    EXPECT_EQ(m->data(m->index(0, m->columnOf("ID_COMMUNE") + 1), Qt::DisplayRole).toString(),
              "Bordj Ghedir");
    // BLIDA, the commune 1601 completed with its name, and Bordj Ghedir. The name "Alger Centre"
    // went to the row that lacked one, while "Bordj Ghedir" was typed over BLIDA, which already
    // had a name, and so made a new row. The refused code and the declined Tiaret added nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM COMMUNES"), 3);
}

TEST_F(ReferenceScreens, EnterInTheOpeningBalanceOffersANewAccount)
{
    dm->ds("COMPTES").open();
    TCOMPTES s(*dm, ui, Rights::all());
    s.navAppendClick();
    ColumnsModel* m = s.cxGrid1->columnsModel();
    const int row = s.dataset().recNo();
    ASSERT_TRUE(m->setData(m->index(row, m->columnOf("NOM_CPTE")), "Banque BNA"));
    ASSERT_TRUE(m->setData(m->index(row, m->columnOf("SOLDE_INI")), "25000"));
    // The handler is called directly with the column's field name in place of an Enter key. It
    // must store the row being typed before it starts another, which the count and the Insert
    // state below check together.
    s.cxGrid1DBTableView1EditKeyDown("SOLDE_INI");
    EXPECT_EQ(ui.messages, QStringList{kAskNewLine});
    EXPECT_EQ(count("SELECT COUNT(*) FROM COMPTES_TRESORIE WHERE NOM_CPTE = 'Banque BNA' AND REG_V_C = 0"),
              1);
    EXPECT_EQ(s.dataset().state(), data::DatasetState::Insert);
    EXPECT_EQ(s.cxGrid1->currentIndex().column(), m->columnOf("CPTE"));
    // Drops the empty row that was just offered, so that closing has no unfinished account to deal
    // with.
    s.navCancelClick();
    s.cxLabel1Click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
}

TEST_F(ReferenceScreens, AddRightWithoutChangeRightTypesNewCurrenciesOnly)
{
    exec("INSERT INTO DEVISES (ID_DEVISE, DEVISE) VALUES (100, 'EURO')");
    dm->ds("DEVISES").open();
    // Only opening and adding are granted. Changing and deleting stay off, so the row inserted
    // above has to be read-only while a new row can be typed.
    Rights r;
    r.ouvrir = r.ajouter = true;
    TDEVISES s(*dm, ui, r);
    s.FormShow();
    // isHidden tells whether a button was hidden on purpose. isVisible would be of no use here,
    // since the test does not call show() on the dialog and its children would all count as
    // invisible.
    EXPECT_FALSE(s.navAppend->isHidden());
    EXPECT_TRUE(s.navEdit->isHidden());
    EXPECT_TRUE(s.navDelete->isHidden());
    ColumnsModel* m = s.cxGrid1->columnsModel();
    const int name = m->columnOf("DEVISE");
    EXPECT_FALSE(m->setData(m->index(0, name), "EUR"));
    s.navAppendClick();
    EXPECT_TRUE(m->setData(m->index(s.dataset().recNo(), name), "DOLLAR"));
    s.navPostClick();
    // Once posted, the user's own new row falls under the change right like the others, so its
    // name can no longer be edited.
    EXPECT_FALSE(m->flags(m->index(s.dataset().recNo(), name)) & Qt::ItemIsEditable);
    QTest::keyClick(&s, Qt::Key_Escape); // closes as "X" does, committing
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DEVISES WHERE DEVISE IN ('EURO', 'DOLLAR')"), 2);
}

// The VAT table says which line of the G50 each code stands for, and which codes the return ignores.
TEST_F(ReferenceScreens, TheVatTableShowsTheG50LineOfEachCode)
{
    exec("UPDATE CODE_TVA SET CODE = 'E3B22' WHERE ID_TVA = 2");
    // The other codes get a value that matches no line of the return, so the table shows both
    // outcomes.
    exec("UPDATE CODE_TVA SET CODE = '1' WHERE ID_TVA <> 2");
    dm->ds("CODE_TVA").open();
    TCODE_TVA codes(*dm, ui, Rights::all());
    QAbstractItemModel* model = codes.cxGrid1->model();
    // With a single row one of the two outcomes below would go unchecked.
    ASSERT_GE(model->rowCount(), 2);
    ASSERT_EQ(model->headerData(4, Qt::Horizontal).toString(), "LIGNE G50");
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = model->index(row, 0).data().toString().trimmed();
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(model->index(row, 4).data().toString(),
                  code == "E3B22" ? QString::fromUtf8("E3B22 : Revente en l'état (art. 21)")
                                  : QStringLiteral("Aucune ligne de la G50"));
    }
}

TEST_F(ReferenceScreens, VatCodeToEveryArticleAndVatRateReplacement)
{
    dm->ds("CODE_TVA").open();
    TCODE_TVA codes(*dm, ui, Rights::all());
    // Button3Click works from the current row of the VAT codes, so the code to apply has to be
    // located first.
    ASSERT_TRUE(dm->ds("CODE_TVA").locate("ID_TVA", 2));
    codes.Button3Click();
    // takeLast removes the message, so the next check cannot be satisfied by this one.
    EXPECT_EQ(ui.messages.takeLast(), kUpdateDone);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE ID_CODE_TVA = 2 AND TAUX_TVA = 9"), 2);

    exec("UPDATE ARTICLES SET TAUX_TVA = 17 WHERE ID_ART = 1");
    dm->TR_VORTA.commitRetaining(); // a saved article: the rate change runs on a transaction of its own
    TMARGES rates(*dm, ui, Rights::all());
    // The tag selects what the screen does: with 1 it replaces one VAT rate by another, without it
    // it asks for margins. It has to be set before FormShow, after which the label reads "Ancien
    // taux".
    rates.setTag(1);
    rates.FormShow();
    EXPECT_EQ(rates.labelM1->text(), "Ancien taux");
    // M1 holds the rate to look for and M2 the one to put in its place. Article 1, set to 17
    // above, moves to 19, while the other article is at 9 and keeps it.
    rates.M1->setText("17");
    rates.M2->setText("19");
    rates.BitBtn1Click();
    EXPECT_EQ(ui.messages.takeLast(), kVatRateDone);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_TVA = 19"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_TVA = 9"), 1);
    rates.M1->setText("dix");
    // This screen has no tag, so it is the one for margins. Text that is not a number is quoted in
    // the message and the dialog is not accepted.
    TMARGES margins(*dm, ui, Rights::all());
    margins.M1->setText("dix");
    margins.M2->setText("5");
    margins.BitBtn1Click();
    EXPECT_EQ(ui.messages.takeLast(), QString::fromUtf8("« dix » n'est pas un nombre valide."));
    EXPECT_NE(margins.result(), QDialog::Accepted);
}

TEST_F(ReferenceScreens, CommuneFiltersAndTheCommuneOfEveryInvoice)
{
    exec("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (1, '1601', 'ALGER CENTRE')");
    exec("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (2, '0901', 'BLIDA')");
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (1, 1)");
    dm->ds("COMMUNES").open();
    TCOMMUNES s(*dm, ui, Rights::all());
    QTest::keyClicks(s.COMMUNE, "BL");
    EXPECT_EQ(dm->ds("COMMUNES").recordCount(), 1);
    // Typing in one filter empties the other. If both stayed, "BL" and "16" would have to match
    // the same commune and the list would be empty.
    QTest::keyClicks(s.CODE, "16");
    EXPECT_TRUE(s.COMMUNE->text().isEmpty());
    ASSERT_EQ(dm->ds("COMMUNES").recordCount(), 1);
    EXPECT_EQ(dm->ds("COMMUNES").field("COMMUNE").asString(), "ALGER CENTRE");
    ui.confirmAnswers = {true};
    // A double-click takes the current commune, the only one left by the filter, and after one
    // agreement writes it on the invoices. The invoice inserted above had none and now has commune
    // 1.
    s.DBGrid1DblClick();
    EXPECT_EQ(ui.messages, (QStringList{kAskCommuneForAll, kUpdateDone}));
    EXPECT_EQ(value("SELECT ID_CODE_COMMUNE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 1").toInt(), 1);
    s.BitBtn5Click();
    EXPECT_FALSE(dm->ds("COMMUNES").isActive());
    // The dataset belongs to dm and outlives the screen, so its SQL must be back to the plain
    // condition. Otherwise the next user of the communes would open them still filtered.
    EXPECT_EQ(dm->ds("COMMUNES").sqlLine(1), "where CODE_COM is not null");
}

// "+" then "✓" with nothing typed: no empty mode offered afterwards in every payment-mode box.
TEST_F(ReferenceScreens, ANewRowLeftEmptyIsNotStoredByTheTick)
{
    dm->ds("COMPTES").open();
    dm->ds("REGLEMENTS").open();
    const int before = count("SELECT COUNT(*) FROM REGLEMENTS");
    TMDE_RGT s(*dm, ui, Rights::all());
    s.FormShow();
    s.navAppendClick();
    EXPECT_EQ(s.dataset().state(), data::DatasetState::Insert);
    EXPECT_EQ(s.cxGrid1->currentIndex().column(), s.cxGrid1->columnsModel()->columnOf("LIBELLE"));
    // The tick finds an insert with nothing typed and drops it: the dataset returns to Browse, and
    // neither a row nor a message may result.
    s.navPostClick();
    EXPECT_EQ(s.dataset().state(), data::DatasetState::Browse);
    s.cxLabel1Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM REGLEMENTS"), before);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(ReferenceScreens, PaymentModesFromTheMenuLetAUserWhoMayOnlyAddTypeANewModeThatXStores)
{
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, NOM_CPTE) VALUES (7, 'BNA Sétif')");
    exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REFACTION, REG_V_C) VALUES (900, 'Espèces', "
         "1, 1, 0)");
    dm->TR_VORTA.commitRetaining();
    CommandContext context;
    context.dm = dm.get();
    context.ui = &ui;
    // Rights are granted for this one screen number only. A command asking under another number
    // would get none, and the new row could not be typed.
    context.rights = [](int screen) {
        Rights r;
        r.ouvrir = r.ajouter = screen == masterdata::screens::ModesReglement;
        return r;
    };
    bool shown = false;
    // Stands in for the modal loop: the command hands over its dialog, the user's actions are
    // played inside this function, and the dialog's result goes back to the command.
    context.runModal = [&](QDialog& d) {
        auto* s = qobject_cast<TMDE_RGT*>(&d);
        // An ASSERT cannot be used in a function that returns a value, hence the EXPECT followed
        // by an explicit return.
        EXPECT_NE(s, nullptr);
        if (!s)
            return int(QDialog::Rejected);
        shown = true;
        s->FormShow();
        EXPECT_EQ(s->title(), "Modes de règlement");
        // The test did not open the accounts itself, so they must have been opened on the way
        // here.
        EXPECT_TRUE(s->dm().ds("COMPTES").isActive());
        EXPECT_TRUE(s->navEdit->isHidden());
        EXPECT_TRUE(s->navDelete->isHidden());
        ColumnsModel* m = s->cxGrid1->columnsModel();
        // A check box column is changed through ItemIsUserCheckable and not through
        // ItemIsEditable, so either flag counts as editable.
        const auto editable = [&](int row, const char* column) {
            return bool(m->flags(m->index(row, m->columnOf(column))) &
                        (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        };
        // The existing mode: its name, account and stamp duty are not this user's to change; the
        // counter-sale flag is anybody's.
        EXPECT_FALSE(editable(0, "LIBELLE"));
        EXPECT_FALSE(editable(0, "ID_COMPTE"));
        EXPECT_TRUE(editable(0, "REG_V_C"));
        QTest::mouseClick(s->navAppend, Qt::LeftButton);
        const int row = s->dataset().recNo();
        EXPECT_TRUE(editable(row, "LIBELLE"));
        EXPECT_TRUE(m->setData(m->index(row, m->columnOf("LIBELLE")), QString::fromUtf8("Chèque")));
        // Set on the dataset's field and not through the grid. 7 is the account inserted at the
        // top of the test.
        s->dataset().field("ID_COMPTE").setValue(7);
        QTest::mouseClick(s->cxLabel1, Qt::LeftButton); // "X" stores the row being typed
        return s->result();
    };
    CommandTable table;
    masterdata::ui::registerMasterdataCommands(table, context, {});
    const Command* command = table.find("Modesderglement1Click");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->screen, masterdata::screens::ModesReglement);
    command->handler();
    // Without this the checks inside runModal could be skipped unnoticed if the command did not
    // open its dialog.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    dm->TR_VORTA.rollbackRetaining(); // what "X" committed stays
    // TIMBRE 0 and REFACTION 1 were not typed: they are the values a new mode receives on its own.
    // The existing mode has 1 for both, so its stamp duty was not copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM REGLEMENTS WHERE LIBELLE = :L AND ID_COMPTE = 7 AND TIMBRE = 0 "
                    "AND REFACTION = 1",
                    {{"L", QString::fromUtf8("Chèque")}}),
              1);
    EXPECT_FALSE(dm->ds("REGLEMENTS").isActive()); // the command closes what it opened
}

// Every reference list closes on Escape as "X" does, wherever the focus is, and each button showing a
// symbol says in French what it does.
TEST_F(ReferenceScreens, EveryListClosesOnEscapeAndItsSymbolButtonsSayWhatTheyDo)
{
    using Make = std::function<std::unique_ptr<ReferenceListScreen>()>;
    // The null pointer only carries the screen's type into the lambda and is not dereferenced. The
    // function returned builds the screen when the loop reaches it, so each one is created and
    // destroyed within its own pass.
    const auto make = [this](auto* tag) -> Make {
        using Screen = std::remove_pointer_t<decltype(tag)>;
        return [this] { return std::make_unique<Screen>(*dm, ui, Rights::all()); };
    };
    const std::pair<const char*, Make> lists[] = {
        {"TCAMIONS", make((TCAMIONS*)nullptr)},
        {"TCHAUFFEURS", make((TCHAUFFEURS*)nullptr)},
        {"TCODE_TLS", make((TCODE_TLS*)nullptr)},
        {"TCODE_TVA", make((TCODE_TVA*)nullptr)},
        {"TCOMMUNES", make((TCOMMUNES*)nullptr)},
        {"TCOMPTES", make((TCOMPTES*)nullptr)},
        {"TDESTINATION", make((TDESTINATION*)nullptr)},
        {"TDEVISES", make((TDEVISES*)nullptr)},
        {"TEMPLACEMENTS", make((TEMPLACEMENTS*)nullptr)},
        {"TFAMILLES_ARTICLES", make((TFAMILLES_ARTICLES*)nullptr)},
        {"TFRAUDEURS", make((TFRAUDEURS*)nullptr)},
        {"TMAGAZINS", make((TMAGAZINS*)nullptr)},
        {"TMARQUES", make((TMARQUES*)nullptr)},
        {"TMDE_RGT", make((TMDE_RGT*)nullptr)},
        {"TQUALITES", make((TQUALITES*)nullptr)},
        {"TTYPE_AUTRES_SORTIES", make((TTYPE_AUTRES_SORTIES*)nullptr)},
        {"TUNITES_M", make((TUNITES_M*)nullptr)},
    };
    for (const auto& [name, create] : lists) {
        SCOPED_TRACE(name);
        std::unique_ptr<ReferenceListScreen> s = create();
        s->dataset().open();
        s->show();
        // Active window, focus and pending events are settled first, so that Escape is sent to the
        // grid and has to travel up to the dialog.
        QApplication::setActiveWindow(s.get());
        s->cxGrid1->setFocus();
        QApplication::processEvents();
        for (QPushButton* b : s->findChildren<QPushButton*>()) {
            const QString text = b->text().remove(QLatin1Char('&'));
            // A text of two characters or fewer counts as a symbol unless it is two letters, so
            // "OK" is exempt while "+", a lone "X" and an icon without text need a tooltip. The
            // mnemonic mark is removed first because it would add to the length.
            const bool symbol =
                text.size() <= 2 && !(text.size() == 2 && text[0].isLetter() && text[1].isLetter());
            if (symbol)
                EXPECT_FALSE(b->toolTip().isEmpty()) << "button " << text.toStdString();
        }
        // The screen itself receives the key when the platform gave the focus to no widget.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.get(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(s->result(), QDialog::Accepted);
    }
}
