// A master-data screen taken while a document is being typed saves its own rows and nothing else: the
// document's pending header and line are neither published by the screen's save nor kept when the
// document is given up, and what the screen saved stays.
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "core/excel/workbook_writer.h"
#include "masterdata/article_service.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/camions.h"
#include "masterdata/ui/catalogue.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/liste_clients.h"
#include "masterdata/ui/magazins.h"
#include "masterdata/ui/marges.h"
#include "masterdata/ui/pickers.h"
#include "masterdata/ui/reference_list.h"
#include "ui_common/lookup_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::test::typeInto;

namespace {

// Checks, for a series of ways into master-data screens, that a screen's save is separate from the
// document pending in dm->TR_VORTA. Each road runs a script inside the screens it opens, then its
// rows are counted twice: through the fixture's connection, and through a second connection that
// sees committed rows only. The order in the loop matters: the pending document is inserted, the
// road taken, the committed rows read, and only then the document rolled back and the counts
// repeated.
class OwnSaves : public test::MasterDataFixture
{
protected:
    void SetUp() override
    {
        MasterDataFixture::SetUp();
        // A depot (the list asks for none), a sold line of article 1 and the catalogue of customer 2.
        exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (100, 'PRINCIPALE')");
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (800, 2)");
        // The sold line starts in family 1; the road that carries a family to the article's lines
        // expects to find this same line in family 2.
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, ID_FAMILLE, QUANTITE) "
             "VALUES (800, 800, 1, 1, 3)");
        exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (1, 2, 1, 77)");
        // The catalogue row above was given its key by hand, so one value is drawn from the
        // generator to keep later generated keys clear of it.
        db::nextGeneratorValue(dm->TR_VORTA, "CATALOGUE_ID_CAT_GEN", 1);
        // Committed so that the rollback ending each road does not take these rows away, and so
        // that the second connection can see them.
        dm->TR_VORTA.commitRetaining();
        // Same database and settings, but a connection of its own: uncommitted work of the first
        // one stays invisible to it.
        other.setParams(dm->VORTA.params());
        other.connect();
    }
    void TearDown() override
    {
        other.disconnect();
        MasterDataFixture::TearDown();
    }
    // What another workstation reads: committed rows only.
    qint64 committed(const QString& sql)
    {
        // A new transaction for each read, so that a snapshot begun earlier cannot hide what a
        // screen has committed since.
        db::Transaction tr(other);
        return db::selectValue(tr, sql).toLongLong();
    }
    // Each screen the road opens, shown, is handed to `script`.
    PickerContext context(std::function<void(QDialog&)> script)
    {
        PickerContext p;
        p.dm = dm.get();
        p.ui = &ui;
        p.rights = [](int) { return Rights::all(); };
        p.programFolder = settingsDir.path();
        // The script is copied into the runner, which may be called again for a screen opened from
        // within the first. Scripts that meet several screens therefore begin by finding out which
        // one they were handed.
        p.run = [script](QDialog& d) {
            d.show(); // as the program shows it: a list reached by "+" starts on a new row
            script(d);
            return d.result();
        };
        return p;
    }
    // Types `text` in `field` of the row a list opened on.
    static void typeInRow(ReferenceListScreen& list, const char* field, const QString& text)
    {
        // The text goes through the grid's model, as an edited cell's would, and not straight into
        // the dataset. The record's position is used as the row, so the list must already stand on
        // the row to fill.
        ColumnsModel* m = list.cxGrid1->columnsModel();
        EXPECT_TRUE(m->setData(m->index(list.dataset().recNo(), m->columnOf(field)), text));
    }
    // A list opened through "+": `field` typed in its new row, then "X".
    std::function<void()> plusList(ReferenceList which, const char* field, const QString& text)
    {
        // The outer function is stored and run later, so it copies its arguments. The inner script
        // may refer to those copies, because it runs during the pickReference call.
        return [=, this] {
            EXPECT_TRUE(pickReference(context([&](QDialog& d) {
                                          // A cast to a reference throws when another kind of
                                          // screen opens, so a wrong screen ends the test instead
                                          // of being typed in.
                                          auto& list = dynamic_cast<ReferenceListScreen&>(d);
                                          typeInRow(list, field, text);
                                          // Nothing posts the row explicitly: closing the list has
                                          // to store it, or the road's count stays at 0.
                                          list.cxLabel1Click();
                                      }),
                                      which));
        };
    }

    db::Database other;
};

} // namespace

TEST_F(OwnSaves, AScreenTakenFromADocumentSavesOnlyItsOwnRows)
{
    QTemporaryDir books;
    const QString trucksBook = books.filePath("camions.xlsx");
    {
        // A caption row, then one truck: the plate under MATRICULE in column 1 and 9000 in column
        // 3, which the import road expects to find in TARE. The book is closed before any road
        // reads it.
        excel::WorkbookWriter w(trucksBook);
        w.writeText(0, 1, "MATRICULE");
        w.writeText(1, 1, "00777 116 16");
        w.writeInteger(1, 3, 9000);
        w.close();
    }
    // `saved` must count 0 before its road and exactly 1 after it, so the texts searched for are
    // particular to each road; a row stored twice would count 2 and fail.
    struct Road
    {
        const char* name;
        std::function<void()> take;
        const char* saved; // counts 1 once the road's rows are stored
    };
    // The roads share one database and what they store stays there, so a later road sees the rows
    // of the earlier ones. The two catalogue roads both write for customer 1 and are told apart by
    // the article: 2 at 123, then 1 at 77.
    const Road roads[] = {
        {"depots", plusList(ReferenceList::Magazins, "MAGAZIN", "DEPOT DU +"),
         "SELECT COUNT(*) FROM MAGAZINS WHERE MAGAZIN = 'DEPOT DU +'"},
        {"trucks", plusList(ReferenceList::Camions, "NOM", "CAMION DU +"),
         "SELECT COUNT(*) FROM CAMION WHERE NOM = 'CAMION DU +'"},
        {"drivers", plusList(ReferenceList::Chauffeurs, "NOM", "CHAUFFEUR DU +"),
         "SELECT COUNT(*) FROM CHAUFFEURS WHERE NOM = 'CHAUFFEUR DU +'"},
        {"destinations", plusList(ReferenceList::Destination, "DEPRAT", "ORAN"),
         "SELECT COUNT(*) FROM DESTINATION WHERE DEPRAT = 'ORAN'"},
        {"currencies", plusList(ReferenceList::Devises, "DEVISE", "EUR"),
         "SELECT COUNT(*) FROM DEVISES WHERE DEVISE = 'EUR'"},
        {"units", plusList(ReferenceList::Unites, "UNITE", "SAC"),
         "SELECT COUNT(*) FROM UNITES WHERE UNITE = 'SAC'"},
        {"families", plusList(ReferenceList::Familles, "FAMILLE", "CARRELAGE"),
         "SELECT COUNT(*) FROM FAMILLES WHERE FAMILLE = 'CARRELAGE'"},
        {"brands", plusList(ReferenceList::Marques, "MARQUE", "MARQUE DU +"),
         "SELECT COUNT(*) FROM MARQUES WHERE MARQUE = 'MARQUE DU +'"},
        {"payment modes", plusList(ReferenceList::ModesReglement, "LIBELLE", "VIREMENT"),
         "SELECT COUNT(*) FROM REGLEMENTS WHERE LIBELLE = 'VIREMENT'"},
        {"treasury accounts", plusList(ReferenceList::Comptes, "NOM_CPTE", "Banque du +"),
         "SELECT COUNT(*) FROM COMPTES_TRESORIE WHERE NOM_CPTE = 'Banque du +'"},
        {"a commune typed in a depot",
         [&] {
             EXPECT_TRUE(pickReference(
                 context([&](QDialog& d) {
                     auto& list = dynamic_cast<ReferenceListScreen&>(d);
                     typeInRow(list, "MAGAZIN", "DEPOT DE BLIDA");
                     ColumnsModel* m = list.cxGrid1->columnsModel();
                     const QModelIndex cell = m->index(list.dataset().recNo(), m->columnOf("ID_COMMUNE"));
                     list.cxGrid1->setCurrentIndex(cell);
                     list.cxGrid1->edit(cell);
                     // The combo box exists only once edit() has opened the cell, so it is looked
                     // up after that call.
                     auto* box = list.cxGrid1->findChild<QComboBox*>();
                     ASSERT_NE(box, nullptr);
                     QTest::keyClicks(box, "0901");
                     // The yes is queued before the typed code is handed over, to be there for a
                     // question asked while 0901 is turned into a commune.
                     ui.confirmAnswers = {true};
                     // The delegate is called directly, so the text reaches the model without
                     // depending on a change of focus.
                     list.cxGrid1->itemDelegateForColumn(cell.column())->setModelData(box, m, cell);
                     list.cxGrid1->closePersistentEditor(cell);
                     // The editor is destroyed at once, without waiting for the event loop, so
                     // none is left over the grid when the list closes.
                     delete box;
                     list.cxLabel1Click();
                 }),
                 ReferenceList::Magazins));
         },
         "SELECT COUNT(*) FROM MAGAZINS M JOIN COMMUNES C ON C.ID_COM = M.ID_COMMUNE "
         "WHERE M.MAGAZIN = 'DEPOT DE BLIDA' AND C.CODE_COM = '0901'"},
        {"trucks imported from a workbook",
         [&] {
             EXPECT_TRUE(pickReference(context([&](QDialog& d) {
                                           auto& trucks = dynamic_cast<TCAMIONS&>(d);
                                           // Stands in for the file dialog, which would otherwise
                                           // wait for a user; the double click then imports the
                                           // book written above.
                                           trucks.setWorkbookAsker([&](QWidget*) { return trucksBook; });
                                           trucks.Image1DblClick();
                                           trucks.cxLabel1Click();
                                       }),
                                       ReferenceList::Camions));
         },
         "SELECT COUNT(*) FROM CAMION WHERE MATRICULE = '00777 116 16' AND TARE = 9000"},
        {"a supplier added from the trucks",
         [&] {
             EXPECT_TRUE(pickReference(context([&](QDialog& d) {
                                           // The script is entered twice: first with the trucks,
                                           // whose Label2Click opens the suppliers through the
                                           // same runner, then with the suppliers. The inner
                                           // screen is tested for first, because the cast to
                                           // TCAMIONS below would throw on it.
                                           if (auto* suppliers = qobject_cast<TCLIENTS*>(&d)) {
                                               suppliers->AJOUTERClick();
                                               typeInto(suppliers->box("CODE"), "F0777");
                                               typeInto(suppliers->box("DENOMINATION"), "Transporteur du +");
                                               suppliers->ValiderClick();
                                               suppliers->fermerClick();
                                               return;
                                           }
                                           auto& trucks = dynamic_cast<TCAMIONS&>(d);
                                           trucks.Label2Click();
                                           trucks.cxLabel1Click();
                                       }),
                                       ReferenceList::Camions));
         },
         "SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'F0777'"},
        {"the catalogue of a customer",
         [&] {
             EXPECT_TRUE(pickThirdParty(context([&](QDialog& d) {
                                            if (auto* catalogue = qobject_cast<TCATALOGUE*>(&d)) {
                                                // Only the article and the price are filled in. The
                                                // query also wants ID_TIER = 1, so the customer has
                                                // to come from the screen the catalogue was opened
                                                // on.
                                                data::Dataset& prices = dm->ds("CATALOGUE");
                                                prices.append();
                                                prices.field("ID_ART").setValue(2);
                                                prices.field("PRIX").setValue(123);
                                                catalogue->cxButton1Click();
                                                return;
                                            }
                                            auto& customers = dynamic_cast<TCLIENTS&>(d);
                                            // The customer is chosen before the button is clicked,
                                            // since the catalogue opens for the current record.
                                            ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
                                            customers.btn_catalogueClick();
                                            customers.fermerClick();
                                        }),
                                        kCustomers));
         },
         "SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 1 AND ID_ART = 2 AND PRIX = 123"},
        {"the catalogue copied from another customer",
         [&] {
             EXPECT_TRUE(pickThirdParty(context([&](QDialog& d) {
                                            // Three screens deep: customer 1's catalogue opens the
                                            // list of customers, where customer 2 is accepted as
                                            // the source. The row of article 1 at 77 must then be
                                            // stored for customer 1, although the customer picked
                                            // last is 2.
                                            if (qobject_cast<Tliste_clients*>(&d)) {
                                                ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 2));
                                                d.accept();
                                                return;
                                            }
                                            if (auto* catalogue = qobject_cast<TCATALOGUE*>(&d)) {
                                                // Set before the import, which may ask for a
                                                // confirmation before it copies.
                                                ui.confirmAnswers = {true};
                                                catalogue->Importer1Click();
                                                catalogue->cxButton1Click();
                                                return;
                                            }
                                            auto& customers = dynamic_cast<TCLIENTS&>(d);
                                            ASSERT_TRUE(dm->CLIENTS().locate("ID_CLIENT", 1));
                                            customers.btn_catalogueClick();
                                            customers.fermerClick();
                                        }),
                                        kCustomers));
         },
         "SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 1 AND ID_ART = 1 AND PRIX = 77"},
        {"a family carried to the article's lines",
         [&] {
             EXPECT_TRUE(pickArticle(context([&](QDialog& d) {
                 auto& articles = dynamic_cast<TARTICLES&>(d);
                 ASSERT_TRUE(dm->ARTICLES().locate("ID_ART", 1));
                 articles.MODIFIERClick();
                 // Qt emits activated for a user's choice, not for a lookup by text, so the signal
                 // is raised by hand with the index findText returns.
                 emit articles.FAMILLE->activated(articles.FAMILLE->findText("MATERIAUX"));
                 // The yes has to be waiting before the box is left, as leaving it is what carries
                 // the new family to lines already recorded.
                 ui.confirmAnswers = {true};
                 articles.FAMILLEExit();
                 articles.validerClick();
                 articles.fermerClick();
             })));
         },
         "SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = 800 AND ID_FAMILLE = 2"},
        {"a family added from the articles",
         [&] {
             EXPECT_TRUE(pickArticle(context([&](QDialog& d) {
                 if (auto* families = dynamic_cast<ReferenceListScreen*>(&d)) {
                     typeInRow(*families, "FAMILLE", "FAMILLE DU +");
                     families->cxLabel1Click();
                     return;
                 }
                 auto& articles = dynamic_cast<TARTICLES&>(d);
                 articles.AJOUTERClick();
                 QTest::keyClick(articles.FAMILLE, '+');
                 // The new article is given up, yet the family added on the way must stay: it was
                 // saved by its own list, not by the article.
                 articles.annulerClick();
                 articles.fermerClick();
             })));
         },
         "SELECT COUNT(*) FROM FAMILLES WHERE FAMILLE = 'FAMILLE DU +'"},
        {"a unit added from the quick article form",
         [&] {
             // This form is built directly, without a picker to prepare its data, so the datasets
             // it reads and the article it edits are made ready here.
             for (const char* name : {"UNITES", "FAMILLES_ARTICLES", "ARTICLES"})
                 dm->ds(name).open();
             appendArticle(*dm, settingsDir.path());
             TAJOUT_ARTICLE form(*dm, ui, Rights::all());
             form.setTag(2);
             form.setRightsLookup([](int) { return Rights::all(); });
             // Only the runner is taken from the context; it is what the "+" key uses to show the
             // list of units.
             form.setModalRunner(context([&](QDialog& d) {
                                     auto& units = dynamic_cast<ReferenceListScreen&>(d);
                                     typeInRow(units, "UNITE", "UNITE DU +");
                                     units.cxLabel1Click();
                                 }).run);
             QTest::keyClick(form.UNITE, '+');
             form.cxButton1Click();
             // The appended article was only a pretext for the form. If still pending it is
             // dropped, so that the next roads do not find ARTICLES in the middle of an edit.
             if (dm->ARTICLES().isEditing())
                 dm->ARTICLES().cancel();
         },
         "SELECT COUNT(*) FROM UNITES WHERE UNITE = 'UNITE DU +'"},
        {"a kind added from an other exit's \"+\"",
         [&] {
             ScreenContext screens;
             screens.dm = dm.get();
             screens.ui = &ui;
             dm->ds("TYPE_AUTRES_SORTIES").open();
             const std::unique_ptr<Screen> kinds = otherMovementKinds(screens, false, Rights::all(), nullptr);
             auto& list = dynamic_cast<ReferenceListScreen&>(*kinds);
             list.show();
             // No runner shows this list, so the test shows it and starts the new row itself
             // before typing in it.
             ASSERT_TRUE(list.startNewRow());
             typeInRow(list, "LIBELLE", "DON");
             list.cxLabel1Click();
         },
         "SELECT COUNT(*) FROM TYPE_AUTRES_SORTIES WHERE LIBELLE = 'DON'"},
        {"the margins of every article",
         [&] {
             // A plain dialog with no script: the two rates are typed and applied, and article 1
             // is read as a sample of the articles changed.
             TMARGES margins(*dm, ui, Rights::all());
             margins.M1->setText("33");
             margins.M2->setText("22");
             margins.BitBtn1Click();
             EXPECT_EQ(margins.result(), QDialog::Accepted);
         },
         "SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = 1 AND TAUX_M1 = 33 AND TAUX_M2 = 22"},
    };
    int document = 900;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each road has a document number of its own, 901 for the first and 902 for the next, so a
        // header left behind by one road cannot be mistaken for another's.
        ++document;
        const QString header =
            QStringLiteral("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1").arg(document);
        // The document being typed: its header and a line of article 2, pending.
        exec(QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (%1, 2)")
                 .arg(document));
        // The single arg() fills both places of %1, so the line's key and its header's key are the
        // same number, for instance 901 and 901.
        exec(QStringLiteral(
                 "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (%1, %1, 2, 5)")
                 .arg(document));
        // Emptied so that a failure prints only what this road's screens said.
        ui.messages.clear();
        road.take();
        // Read before the rollback and from the other connection: the screen must already have
        // committed by itself, while the document is still open.
        EXPECT_EQ(committed(road.saved), 1)
            << "the screen's save is stored; said: " << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed(header), 0) << "the document is not published by the screen's save";
        // The retaining form undoes the pending rows but keeps the transaction usable for the open
        // datasets and for the next road.
        dm->TR_VORTA.rollbackRetaining(); // the document's "Annuler"
        EXPECT_EQ(count(header), 0) << "the document is given up";
        // Rows the screen had written in the document's own transaction would have gone with the
        // rollback, and this count would be 0.
        EXPECT_EQ(count(road.saved), 1) << "what the screen saved stays";
        EXPECT_EQ(committed(road.saved), 1);
    }
}
