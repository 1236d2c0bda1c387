/*
 * Drives the customer and supplier list, with the windows reached from it, against a test company
 * database. A test opens CLIENTS for one kind, builds the screen on that shared dataset, types
 * into its boxes, calls the click handlers and compares the result with rows read back by SQL.
 * Modal windows, file choices, the company chooser and the desktop are replaced by lambdas or a
 * small stub, so nothing waits for a user. Questions and warnings end up in `ui.messages`, which
 * several tests clear before the step they check.
 */
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "masterdata/third_parties.h"
#include "masterdata/third_party_workbook.h"
#include "masterdata/ui/ar_client_info.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/pickers.h"
#include "masterdata/ui/qrcodefrm.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::data::Dataset;
using vorta::test::shown;
using vorta::test::typeInto;

namespace {

class ThirdPartyScreen : public test::MasterDataFixture
{
protected:
    std::unique_ptr<TCLIENTS> open(int mode, Rights rights = Rights::all())
    {
        // The dataset is opened for the kind before the screen is built, and the tag repeats the
        // same mode, so the rows and the screen agree on customers or suppliers.
        openClients(mode);
        auto s = std::make_unique<TCLIENTS>(*dm, ui, rights);
        s->setTag(mode);
        s->FormShow();
        return s;
    }
};

} // namespace

TEST_F(ThirdPartyScreen, NewCustomerTakesTheProposedCodeAndWhatIsTyped)
{
    auto s = open(kCustomers);
    s->AJOUTERClick();
    // The list ends with the mixed party M0001, so the proposal keeps its prefix and counts on
    // from it: M0002, not C0003.
    EXPECT_EQ(shown(s->box("CODE")), "M0002"); // the one after the last customer row's code
    typeInto(s->box("CODE"), "C0003");
    typeInto(s->box("DENOMINATION"), QString::fromUtf8("Société Nouvelle"));
    // Typed as day/month/year: 05/03/2024 must be stored as 5 March, not 3 May.
    typeInto(s->box("DATE_RC"), "05/03/2024");
    s->SOLDE_INI_CLIENT->show();
    typeInto(s->SOLDE_INI_CLIENT, "1500.50");
    s->ValiderClick();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(dm->CLIENTS().state(), data::DatasetState::Browse);
    const QString where = "FROM CLIENTS WHERE CODE = 'C0003'";
    EXPECT_EQ(value("SELECT DENOMINATION " + where).toString(), QString::fromUtf8("Société Nouvelle"));
    // CLIENT, RC_AGR and PARTICULIER are not typed in this test, so the screen has to fill them
    // for a new customer.
    EXPECT_EQ(value("SELECT CLIENT " + where).toInt(), 1);
    EXPECT_EQ(value("SELECT RC_AGR " + where).toString(), "REGISTRE");
    EXPECT_EQ(value("SELECT PARTICULIER " + where).toInt(), 0);
    EXPECT_EQ(value("SELECT DATE_RC " + where).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(value("SELECT SOLDE_INI " + where).value<Money>(), *Money::parse("1500.50"));
    // The key is drawn for the new row and must lie past 5, the key of the mixed party.
    EXPECT_GT(value("SELECT ID_CLIENT " + where).toInt(), 5);
}

// The list opened through "+" from a document being typed gives up its own edits only: "Annuler" and
// Escape leave the document's pending rows pending.
TEST_F(ThirdPartyScreen, GivingUpTheListKeepsTheEditsOfTheScreenBeneath)
{
    // Both ways out run the same steps, each with a screen of its own, and SCOPED_TRACE names the
    // one that failed.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Annuler");
        exec("UPDATE ARTICLES SET DESIGNATION = 'EN COURS' WHERE ID_ART = 1"); // the document's pending edit
        auto s = open(kCustomers);
        s->AJOUTERClick();
        typeInto(s->box("CODE"), "C0009");
        typeInto(s->box("DENOMINATION"), "Abandon");
        if (escape)
            QTest::keyClick(s.get(), Qt::Key_Escape);
        else
            s->AnnulerClick();
        EXPECT_EQ(value("SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = 1").toString(), "EN COURS")
            << "the edit beneath is still pending";
        EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0009'"), 0);
        s.reset();
        // Undoes the ARTICLES edit but keeps the transaction going, so the second pass starts from
        // the stored designation.
        dm->TR_VORTA.rollbackRetaining();
    }
}

TEST_F(ThirdPartyScreen, AUsedCodeIsRefusedOnValiderWithTheFocusBackOnTheCode)
{
    auto s = open(kCustomers);
    // The focus is checked below, and Qt reports a focus widget only when a window of the
    // application has the focus, so the screen is really shown and waited for.
    s->show();
    QApplication::setActiveWindow(s.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    const qint64 before = count("SELECT COUNT(*) FROM CLIENTS");
    s->AJOUTERClick();
    typeInto(s->box("CODE"), "C0001");
    typeInto(s->box("DENOMINATION"), "Client en double");
    // The focus is first moved away from the code, so finding it there afterwards proves that
    // ValiderClick put it back.
    s->Valider->setFocus();
    s->ValiderClick();
    const QString refusal =
        QString::fromUtf8("Ce code est déjà utilisé par un autre tiers : C0001 (Client un)");
    EXPECT_EQ(ui.messages, QStringList{refusal});
    // A refusal keeps the row in Insert with what was typed. Correcting the code alone is
    // therefore enough: the next save still stores "Client en double", and adds no message.
    EXPECT_EQ(dm->CLIENTS().state(), data::DatasetState::Insert);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS"), before);
    EXPECT_EQ(QApplication::focusWidget(), s->box("CODE"));

    typeInto(s->box("CODE"), "C0010");
    s->ValiderClick();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(value("SELECT DENOMINATION FROM CLIENTS WHERE CODE = 'C0010'").toString(), "Client en double");
}

TEST_F(ThirdPartyScreen, EditingSavesTheRowAndWarnsOnlyAsTheChecksSay)
{
    // A.I. 16001 goes to a customer and 31009 to a supplier, so the search can be tried with a
    // number it must find and with one it must pass over.
    exec("UPDATE CLIENTS SET AI = '16001' WHERE ID_CLIENT = 2");
    exec("UPDATE CLIENTS SET AI = '31009' WHERE ID_CLIENT = 3");
    // The number typed below differs from this one after the slash (16-00 against 36-00) and must
    // still raise the warning, so the comparison does not ask for full equality.
    exec("INSERT INTO FRAUDEURS (ID_FRAUD, RC) VALUES (1, '08A1842660/36-00')");
    auto s = open(kCustomers);
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
    s->modifierClick();
    typeInto(s->box("DENOMINATION"), "Client un modifié");
    typeInto(s->ai, "16001"); // editing an existing row: no A.I. check
    EXPECT_TRUE(ui.messages.isEmpty());
    typeInto(s->cxDBTextEdit16, "08A1842660/16-00");
    EXPECT_EQ(ui.messages, QStringList{kFraudWarning});
    // The fraud message only warns: the row is saved with the number that raised it.
    s->ValiderClick();
    EXPECT_EQ(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 1").toString(), "Client un modifié");
    EXPECT_EQ(value("SELECT REF_RC FROM CLIENTS WHERE ID_CLIENT = 1").toString(), "08A1842660/16-00");

    ui.messages.clear();
    s->AJOUTERClick();
    typeInto(s->ai, "31009"); // a supplier's: not searched
    EXPECT_TRUE(ui.messages.isEmpty());
    typeInto(s->ai, "16001"); // held by C0002 and, since the edit above, by C0001 first
    EXPECT_EQ(ui.messages, QStringList{"Ce client existe : C0001"});
    s->AnnulerClick();
}

TEST_F(ThirdPartyScreen, DeletionIsRefusedWhileDocumentsUseTheThirdParty)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_CLIENT) VALUES (1, 1, 1)");
    auto s = open(kCustomers);
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
    s->supprimerClick();
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0], kConfirmDeletion);
    EXPECT_TRUE(ui.messages[1].startsWith("Suppression impossible")) << ui.messages[1].toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = 1"), 1);
    // After a refusal the list still stands on the customer that could not be deleted.
    EXPECT_EQ(dm->CLIENTS().field("ID_CLIENT").asInt(), 1);

    ui.messages.clear();
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 2));
    // One queued "no", then the default yes: the same call first keeps customer 2, then deletes
    // it.
    ui.confirmAnswers = {false};
    s->supprimerClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = 2"), 1);
    s->supprimerClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = 2"), 0);
    EXPECT_EQ(dm->CLIENTS().recordCount(), 2); // reopened: C0001 and the mixed party
}

TEST_F(ThirdPartyScreen, EscapeWhileAddingLeavesNothingAndReadOnlyUsersChangeNothing)
{
    auto s = open(kCustomers);
    const qint64 before = count("SELECT COUNT(*) FROM CLIENTS");
    s->AJOUTERClick();
    typeInto(s->box("DENOMINATION"), "Jamais");
    // Escape has two effects, checked below: the appended row is dropped, and the screen closes as
    // rejected.
    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_EQ(dm->CLIENTS().state(), data::DatasetState::Browse);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS"), before);
    EXPECT_EQ(s->result(), QDialog::Rejected);

    Rights readOnly;
    // Only the right to open is given, so the screen comes up but adding and saving stay disabled.
    readOnly.ouvrir = true;
    auto r = open(kSuppliers, readOnly);
    EXPECT_FALSE(r->AJOUTER->isEnabled());
    EXPECT_FALSE(r->Valider->isEnabled());
    EXPECT_FALSE(r->PAYS->isHidden());
    auto* name = qobject_cast<QLineEdit*>(r->box("DENOMINATION"));
    EXPECT_TRUE(name->isReadOnly());
    // Keys sent to a read-only box must not even put the row into Edit, or there would be a
    // pending change that this user cannot save.
    QTest::keyClicks(name, "X");
    EXPECT_EQ(dm->CLIENTS().state(), data::DatasetState::Browse);
}

TEST_F(ThirdPartyScreen, AccountForAllThirdPartiesOfTheKind)
{
    auto s = open(kSuppliers);
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 3));
    s->modifierClick();
    typeInto(s->box("CPTE"), "00401");
    // No ValiderClick follows: the command itself stores the account, both on the supplier being
    // edited and on the other one.
    s->Appliquercomptesurtouslestiers1Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE CPTE = '00401'"), 2); // both suppliers
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = 5 AND CPTE IS NULL"), 1); // mixed, kind 1
}

TEST_F(ThirdPartyScreen, PlusInADocumentsCustomerBoxReturnsTheCreatedCustomer)
{
    // A sales document being written, its customer box bound to `CLIENTS`.
    Dataset& doc = dm->ENTET_SORTIES();
    // The parameters choose the kind of document and the period, here the whole of 2026, and are
    // set before the dataset opens.
    doc.setParam("NATURE_SORTIE", 1);
    doc.setParam("D1", QDate(2026, 1, 1));
    doc.setParam("D2", QDate(2026, 12, 31));
    doc.open();
    doc.append();
    openClients(kCustomers);
    DataBinder binder(doc, ui);
    // The box writes into the document's ID_CLIENT and takes its choices from CLIENTS, the same
    // dataset the screen opened by "+" works on. That is how it can show a customer created there.
    LookupBox box(binder, "ID_CLIENT", dm->CLIENTS(), "ID_CLIENT", "DENOMINATION");

    PickerContext ctx;
    ctx.dm = dm.get();
    ctx.ui = &ui;
    ctx.rights = [](int) { return Rights::all(); };
    int shownScreens = 0;
    ctx.run = [&](QDialog& d) {
        auto* s = qobject_cast<TCLIENTS*>(&d);
        EXPECT_NE(s, nullptr);
        if (!s)
            return 0;
        ++shownScreens;
        EXPECT_EQ(s->tag(), kCustomers);
        EXPECT_EQ(s->Label1->text(), "Liste des clients");
        EXPECT_FALSE(s->btn_catalogue->isHidden());
        // The runner replaces the modal loop, so FormShow is called by hand. The checks above it
        // concern what pickThirdParty prepared beforehand: the tag, the title and the catalogue
        // button.
        s->FormShow();
        s->AJOUTERClick();
        typeInto(s->box("CODE"), "C0100");
        typeInto(s->box("DENOMINATION"), "Client du comptoir");
        // Closing with a pending row asks kSavePending. The default yes saves the customer, and
        // the result read next goes back to the picker.
        s->fermerClick(); // asks to save: yes
        return d.result();
    };
    // `ctx` is captured by reference, so replacing `ctx.rights` further down changes what the next
    // "+" may do without a new picker.
    box.setPicker([&] { return pickThirdParty(ctx, kCustomers); });
    QTest::keyClick(&box, '+');
    EXPECT_EQ(shownScreens, 1);
    EXPECT_EQ(ui.messages, QStringList{kSavePending});
    const QVariant created = value("SELECT ID_CLIENT FROM CLIENTS WHERE CODE = 'C0100'");
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ(doc.field("ID_CLIENT").asInt(), created.toInt());
    EXPECT_EQ(box.currentText(), "Client du comptoir");
    EXPECT_EQ(doc.state(), data::DatasetState::Insert); // the document is still being written

    // Without the right to open the customers, nothing opens and the document keeps its customer.
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
    ctx.rights = [](int) { return Rights{}; };
    ui.messages.clear();
    QTest::keyClick(&box, '+');
    EXPECT_EQ(shownScreens, 1);
    EXPECT_EQ(ui.messages, QStringList{kNoRightsMessage});
    EXPECT_EQ(doc.field("ID_CLIENT").asInt(), created.toInt());
    doc.cancel();
}

TEST_F(ThirdPartyScreen, ArabicFieldsStayInThePendingRowUntilValider)
{
    auto s = open(kCustomers);
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 2));
    // This window edits the current row of the same CLIENTS dataset, so the locate above decides
    // whose name is changed.
    TAR_CLIENT_INFO arabic(*dm, ui, Rights::all());
    typeInto(arabic.DENOMINATION_AR, QString::fromUtf8("شركة الأمل"));
    arabic.OKClick();
    EXPECT_EQ(arabic.result(), QDialog::Accepted);
    // OK puts the name into the row and leaves it in Edit, which is why SQL still reads NULL. The
    // name reaches the table when the screen beneath is validated.
    EXPECT_EQ(dm->CLIENTS().state(), data::DatasetState::Edit);
    EXPECT_TRUE(value("SELECT DENOMINATION_AR FROM CLIENTS WHERE ID_CLIENT = 2").isNull());
    s->ValiderClick();
    EXPECT_EQ(value("SELECT DENOMINATION_AR FROM CLIENTS WHERE ID_CLIENT = 2").toString(),
              QString::fromUtf8("شركة الأمل"));
}

TEST_F(ThirdPartyScreen, QrCodePictureIsCopiedOnlyUnderAPlainCode)
{
    QTemporaryDir archive;
    auto s = open(kCustomers);
    s->setCompany({archive.path(), "SOC1", "2026"});
    int windows = 0;
    s->setModalRunner([&](QDialog& d) {
        auto* w = qobject_cast<Tqrcodefrm*>(&d);
        EXPECT_NE(w, nullptr);
        ++windows;
        QFile source(archive.path() + "/choisi.jpg");
        EXPECT_TRUE(source.open(QIODevice::WriteOnly));
        // Four bytes under a .jpg name are enough, so the copy does not depend on the content
        // being a valid image.
        source.write("jpeg");
        source.close();
        w->addPicture(source.fileName());
        return 1;
    });
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
    s->qrcodebtnClick();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(ui.messages, QStringList{kQrCodeAdded});
    // The target is built from the two codes: company SOC1 gives the folder CLISOC1, third party
    // C0001 gives the file cliC0001_QrCode.jpg.
    EXPECT_TRUE(QFile::exists(archive.path() + "/CLISOC1/cliC0001_QrCode.jpg"));

    // A code that would lead the copy elsewhere is refused before any window opens.
    exec("UPDATE CLIENTS SET CODE = '../../x' WHERE ID_CLIENT = 2");
    // The code was changed by SQL behind the dataset, so the dataset is reopened before the screen
    // can see it.
    dm->CLIENTS().reopen();
    ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 2));
    ui.messages.clear();
    s->qrcodebtnClick();
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Le code du tiers")) << ui.messages[0].toStdString();
}

// The grid's popup: the text file goes in the chosen folder under its own name, and the copy from
// another company file brings its customers into the list.
TEST_F(ThirdPartyScreen, PopupExportsTheTextFileAndCopiesFromAnotherCompany)
{
    auto s = open(kCustomers);
    s->setCompany({QString(), QStringLiteral("CAT"), QStringLiteral("2026")});
    QTemporaryDir folder;
    QString proposed;
    s->setExportFileAsker([&](QWidget*, const QString& offered) {
        proposed = offered;
        return QDir(folder.path()).filePath("autre_nom.txt");
    });
    // Finds a popup entry by its visible text, and returns null if the text has changed; the
    // ASSERT below then stops the test before a null action is triggered.
    auto action = [&](const QString& text) -> QAction* {
        for (QAction* a : s->PopupMenu1->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    QAction* exportAction = action("Exporter Tiers Vorta vers Tiers ORSA");
    QAction* importAction = action("Importer depuis un autre dossiers");
    ASSERT_TRUE(exportAction && importAction);
    EXPECT_FALSE(importAction->isEnabled()); // no company list to choose from

    exportAction->trigger();
    EXPECT_TRUE(proposed.endsWith("CAT_2026_Client.txt")) << proposed.toStdString();
    QFile file(QDir(folder.path()).filePath("CAT_2026_Client.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each listed third party gives one line ended by CR LF, so counting the line ends counts the
    // records.
    EXPECT_EQ(file.readAll().count("\r\n"), dm->CLIENTS().recordCount());
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("autre_nom.txt")));

    OtherCompany other;
    other.connection = test::embeddedParams(test::freshTestCompany("other_company").company);
    {
        // The row is committed and this connection closed before the import, which reads the other
        // company through a connection of its own and could not see an uncommitted row.
        db::Database otherDb;
        otherDb.setParams(other.connection);
        otherDb.connect();
        db::Transaction tr(otherDb);
        db::executeSql(tr, "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                           "VALUES (777, 'C0777', 'EURL Venue d''ailleurs', 1, 0)");
        tr.commit();
    }
    other.code = QStringLiteral("C01");
    int askedMode = 0;
    // Supplying a chooser gives the import action, disabled until now, a company to offer. It is
    // told the mode of the list, 2 here.
    s->setOtherCompanyChooser([&](int mode) -> std::optional<OtherCompany> {
        askedMode = mode;
        return other;
    });
    ui.messages.clear();
    importAction->trigger();
    EXPECT_EQ(askedMode, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_TRUE(dm->CLIENTS().locate("CODE", "C0777")); // the list shows the copied customer
    EXPECT_EQ(dm->CLIENTS().field("CLIENT").asInt(), 1);
}

// "Vers Excel": the listed third parties (the mixed one with the customers) under the identity of the
// open company, its lines merged over the table, the titles on row 9 and the balances summed.
TEST_F(ThirdPartyScreen, VersExcelWritesTheListUnderTheCompanysIdentity)
{
    // The heading lines come from the company's row in LISTE_DOS, found by the code CAT that
    // setCompany receives below. This list is a separate database with its own transaction, so the
    // insert is committed there and not through exec.
    dm->GEST_DOS.setDatabaseName(test::freshListCopy("tiers_excel"));
    dm->GEST_DOS.connect();
    db::executeSql(
        dm->T_GEST_DOS,
        "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, NIS, I_F, A_I) VALUES "
        "(1, 'CAT', 'SARL Catalogue', 'Négoce', 'Sétif', '0987', '000219001', '19015')");
    dm->T_GEST_DOS.commitRetaining();
    exec("UPDATE CLIENTS SET SOLDE_INI_CLIENT = 1500.25 WHERE CODE = 'C0001'");
    exec("UPDATE CLIENTS SET SOLDE_INI_CLIENT = -200.10 WHERE CODE = 'M0001'");

    auto s = open(kCustomers);
    s->setCompany({QString(), QStringLiteral("CAT"), QStringLiteral("2026")});
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("tiers.xlsx");
    s->setExcelFileAsker([&](QWidget*) { return path; });
    // Records the path in place of the desktop, so the test can check that the finished workbook
    // was handed over once without starting a program.
    struct Opener : excel::DesktopOpener
    {
        QStringList opened;
        void open(const QString& p) override { opened << p; }
    } opener;
    s->setWorkbookOpener(&opener);
    QAction* action = nullptr;
    for (QAction* a : s->PopupMenu1->actions())
        if (a->text() == "Vers Excel")
            action = a;
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(opener.opened, QStringList{path});

    const auto sheet = excel::WorkbookReader(path).sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name, "Liste des tiers");
    const QStringList header{"SARL Catalogue",
                             QString::fromUtf8("ACTIVITE : Négoce"),
                             QString::fromUtf8("ADRESSE : Sétif"),
                             "N.I.S. : 0987",
                             "N.I.F. : 000219001",
                             "A.I.   : 19015",
                             "Liste des tiers"};
    const Dataset& clients = dm->CLIENTS();
    // The table has one column per dataset field, so a heading line is merged from column 0 to the
    // index of the last field.
    const int last = clients.fieldCount() - 1;
    for (int r = 0; r < header.size(); ++r) {
        EXPECT_EQ(sheet->cell(r, 0).toString(), header[r]);
        EXPECT_TRUE(sheet->merged.contains(excel::CellRange{r, 0, r, last})) << r;
    }
    const int code = clients.field("CODE").index();
    const int balance = clients.field("SOLDE_INI_CLIENT").index();
    EXPECT_EQ(sheet->cell(8, code), "CODE");
    QStringList codes;
    for (int r = 9; r < 9 + clients.recordCount(); ++r)
        codes << sheet->cell(r, code).toString();
    EXPECT_EQ(codes, (QStringList{"C0001", "C0002", "M0001"}));
    // Sheet rows count from 0 here: titles on row 8, the three customers on rows 9 to 11, the sums
    // on row 12, thus 13 rows in all.
    const int sums = 9 + clients.recordCount();
    EXPECT_EQ(sheet->rowCount(), sums + 1);
    // 1500.25 - 200.10 = 1300.15: a negative balance is subtracted, and C0002 adds nothing.
    EXPECT_DOUBLE_EQ(sheet->cell(sums, balance).toDouble(), 1300.15);
    EXPECT_FALSE(sheet->cell(sums, code).isValid());
}
