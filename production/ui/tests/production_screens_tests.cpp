// The production screens as a person uses them: the sheet lists through their menu commands, the
// consumption sheet printed from the list and read back, the two production reports the list opens
// and "liste des entrées production".
#include "production/tests/production_fixture.h"

#include "core/commands/commands.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "documents/document_life.h"
#include "production/production_sheet.h"
#include "production/ui/f_production.h"
#include "production/ui/production_commands.h"
#include "production/ui/production_report_screens.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vorta::production::ui::test {

using production::test::Sheet;
using vorta::test::m;

// Tests fill "steps" with actions keyed by a dialog's object name, then run a menu command.
// Dialogs opened from within a step come back through the same runner, so one command can lead
// through a list and its reports. What was printed and which entries were opened pile up in two
// lists that are checked afterwards.
class ProductionScreens : public production::test::ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        // The context is built anew when a command asks for it, so a test may change userId
        // between two runs.
        registerProductionCommands(commands, {[this] { return context(); }, nullptr});
    }

    ProductionScreenContext context()
    {
        ProductionScreenContext c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = userId;
        // Rights are granted in full, so a difference between users in these tests comes from the
        // user id alone.
        c.rights = [](int) { return Rights::all(); };
        c.reports = &project;
        // Writes the document as a PDF and reads its text back, so tests compare what is really on
        // the page. The count of earlier prints numbers the file; clearing "printed" starts again
        // at 0 and writes over the old one.
        c.preview = [this](const report::Document& doc, QWidget*) {
            const QString pdf = dir.filePath(QStringLiteral("apercu%1.pdf").arg(printed.size()));
            doc.writePdf(pdf);
            printed << vorta::test::pdfText(pdf);
        };
        // Takes the place of the entry screen: it notes how it was opened, for example "new/1" or
        // "change/2", gives the sheet up and answers false, as nothing was kept.
        c.sheetEntry = [this](const widgets::ScreenContext&, const ProductionSheetOpening& opening,
                              QWidget*) {
            entries << QStringLiteral("%1/%2").arg(opening.isNew ? "new" : "change").arg(opening.variant);
            // The entry screen's "Annuler", leaving as it leaves: its consumption header closed.
            documents::EntryStay(*dm, *opening.schema, opening.isNew).giveUp();
            if (entryClosesConsumption)
                closeSheetConsumption(*dm);
            return false;
        };
        // Shows the dialog for real, since the steps click on its buttons, then runs the first
        // step whose name matches. A dialog without a step is shown and hidden again with the
        // result it has.
        c.run = [this](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            for (auto& [name, step] : steps)
                if (d.objectName() == name) {
                    step(d);
                    break;
                }
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    void run(const char* command)
    {
        // A missing command stops this helper but not the test, which then fails on its own
        // expectations.
        const Command* c = commands.find(QLatin1String(command));
        ASSERT_NE(c, nullptr) << command;
        c->handler();
    }

    static void trigger(QWidget& screen, const char* caption)
    {
        // Actions are found by their visible caption, accents included, so renaming one in the
        // screen breaks the tests that trigger it.
        for (QAction* a : screen.findChildren<QAction*>())
            if (a->text() == QString::fromUtf8(caption)) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no action " << caption;
    }

    // Follows the model's column order, not an order changed on screen, and leaves hidden columns
    // out; this is how tests see that costs are withheld.
    static QStringList shownHeaders(const QTableView& grid)
    {
        QStringList out;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                out << grid.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // An ordinary user by default: in the tests below the costs appear for user 1 and not for 7.
    qint64 userId = 7;
    CommandTable commands;
    report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    QStringList printed, entries;
    bool entryClosesConsumption = false;
    std::vector<std::pair<QString, std::function<void(QDialog&)>>> steps;
};

// Each variant's menu command opens the list of its own sheets over the fiscal year: the batches
// column for the biscuit factory only, the costs for a super-administrator only.
TEST_F(ProductionScreens, EachMenuCommandOpensItsVariantsList)
{
    // One sheet per variant, so a list that mixed them would show two rows instead of one.
    store({kBiscuitFactory, "1", QDate(2026, 3, 1), {{1, 10, m("100"), 2}}, {{20, 4, m("50")}}});
    store({kTransformation, "2", QDate(2026, 3, 2), {{3, 5, m("80")}}, {{20, 1, m("50")}}});
    struct Case
    {
        const char* command;
        qint64 user;
        const char* sheets;
        const char* productColumns;
        const char* entry;
    } cases[] = {
        {"Fichedeproduction2Click", 1, "1", "REF|DESIGNATION|U|N.PREP|QTE|COUT|VALEUR", "new/1"},
        {"Production2Click", 1, "2", "REF|DESIGNATION|U|QTE|COUT|VALEUR", "new/2"},
        {"Production2Click", 7, "2", "REF|DESIGNATION|U|QTE", "new/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.user));
        userId = c.user;
        entries.clear();
        // Proves that the step ran; the expectations inside it would otherwise be skipped without
        // a failure.
        bool shown = false;
        steps = {{"TF_PRODUCTION", [&](QDialog& d) {
                      shown = true;
                      auto& list = static_cast<TF_PRODUCTION&>(d);
                      EXPECT_EQ(list.windowTitle(), "Fiches de production");
                      EXPECT_EQ(list.DU->date(), QDate(2026, 1, 1));
                      EXPECT_EQ(list.AU->date(), QDate(2026, 12, 31));
                      ASSERT_EQ(list.documentsGrid->model()->rowCount(), 1);
                      // The third column holds the sheet's number, which tells whether the right
                      // variant's sheet is listed.
                      EXPECT_EQ(list.documentsGrid->model()->index(0, 2).data().toString(), c.sheets);
                      EXPECT_EQ(shownHeaders(*list.linesGrid).join("|").toStdString(), c.productColumns);
                      EXPECT_EQ(list.linesGrid->model()->rowCount(), 1);
                      EXPECT_EQ(list.cxGridDBTableView3->model()->rowCount(), 1);
                      // A locked sheet is not changed; "Ajouter" opens the entry on a new sheet.
                      QTest::mouseClick(list.MODIFIER, Qt::LeftButton);
                      // The click on "Modifier" just before must leave no trace: the entries
                      // compared below hold a single "new/…" and no "change/…".
                      QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                      QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                  }}};
        run(c.command);
        EXPECT_TRUE(shown);
        EXPECT_EQ(entries.join(",").toStdString(), c.entry);
        // The two stored sheets are still alone, so the entry that was given up left no header
        // behind.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 2);
    }
}

// Leaving the entry closes the consumption header, and the data module's rules close the articles (and
// the units) with it: the list still shows the references of the sheet's product and consumption.
TEST_F(ProductionScreens, TheListKeepsItsReferencesAfterTheEntry)
{
    Sheet sheet{kTransformation, "1", QDate(2026, 3, 1), {{1, 10, m("100")}}, {{20, 4, m("50")}}};
    // Unlocked, otherwise "Modifier" would not open the entry and the test would have nothing to
    // compare.
    sheet.locked = 0;
    store(sheet);
    entryClosesConsumption = true;
    QStringList before, after;
    steps = {{"TF_PRODUCTION", [&](QDialog& d) {
                  auto& list = static_cast<TF_PRODUCTION&>(d);
                  // Takes the first cell of the products and of the consumption, the references
                  // that would turn blank if the articles stayed closed.
                  auto shown = [&] {
                      return QStringList{list.linesGrid->model()->index(0, 0).data().toString(),
                                         list.cxGridDBTableView3->model()->index(0, 0).data().toString()};
                  };
                  before = shown();
                  QTest::mouseClick(list.MODIFIER, Qt::LeftButton);
                  after = shown();
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }}};
    run("Production2Click");
    EXPECT_EQ(entries.join(",").toStdString(), "change/2");
    ASSERT_EQ(before.size(), 2);
    // Checked first, because two blank readings would be equal and the comparison below would pass
    // for nothing.
    for (const QString& text : before)
        EXPECT_FALSE(text.isEmpty()) << before.join("|").toStdString();
    EXPECT_EQ(after.join("|").toStdString(), before.join("|").toStdString());
}

// "Fiche de consommation" prints the focused sheet's consumption in the layout of the company's costing
// mode: by lot when it keeps its stock by entry reference.
TEST_F(ProductionScreens, TheConsumptionSheetPrintsFromTheListInTheCostingModesLayout)
{
    // The consumption is 4 at 50, hence the 200.00 looked for on the page; the lot "LOT-7" and the
    // preparation count are there to tell the two layouts apart.
    store({kBiscuitFactory, "1", QDate(2026, 3, 1), {{1, 10, m("100"), 2}}, {{20, 4, m("50"), "LOT-7"}}});
    struct Case
    {
        bool entryReference;
        bool lots, preparations;
    } cases[] = {{false, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryReference);
        // TAUX_IFU is the setting that selects the layout here: with 2 the lots are printed, with
        // 16 the preparations.
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = :T WHERE ID_DOS = 1",
                       {{"T", c.entryReference ? 2 : 16}});
        // The new value must be committed and DOSSIERS reopened, as the open dataset still holds
        // the row it read before.
        dm->T_GEST_DOS.commitRetaining();
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
        printed.clear();
        steps = {{"TF_PRODUCTION", [](QDialog& d) {
                      trigger(d, "Fiche de consommation");
                      static_cast<TF_PRODUCTION&>(d).cxButton4Click();
                  }}};
        run("Fichedeproduction2Click");
        ASSERT_EQ(printed.size(), 1);
        const QString& text = printed.first();
        for (const char* shown : {"N° 1", "CR30", "ARG", "200.00", "Total consommation : 200.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        // Exactly one of the two must appear: the lot in the layout by entry reference, "N.PREP"
        // in the other.
        EXPECT_EQ(text.contains("LOT-7"), c.lots);
        EXPECT_EQ(text.contains("N.PREP"), c.preparations);
    }
}

// "Etat des productions" shows the production lines of the list's period, without costs for a user
// who is not a super-administrator; "Etat des productions détaillées" covers the whole fiscal year.
TEST_F(ProductionScreens, TheListsReportsCoverItsPeriodAndTheFiscalYear)
{
    // The dates matter: the first sheet falls before 30 June, the second after it, so a report on
    // the list's period finds one and a report on the year finds two.
    store({kTransformation, "1", QDate(2026, 3, 1), {{1, 10, m("100")}}, {{20, 4, m("50")}}});
    store({kTransformation, "2", QDate(2026, 11, 2), {{3, 5, m("80")}}, {{21, 3, m("5")}}});
    // Starts at a count no grid can give, so a report that did not open fails the test.
    int lines = -1, recapRows = -1;
    QString recapFrom, columns;
    steps = {{"TF_PRODUCTION",
              [](QDialog& d) {
                  auto& list = static_cast<TF_PRODUCTION&>(d);
                  list.AU->setDate(QDate(2026, 6, 30));
                  // Setting the date from code does not leave the field, so the exit handler that
                  // refreshes the list is called by hand.
                  list.AUExit();
                  EXPECT_EQ(list.documentsGrid->model()->rowCount(), 1);
                  // Each of the two clicks opens a report whose own step, further down, runs and
                  // closes it before the click returns.
                  QTest::mouseClick(list.cxButton1, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton2, Qt::LeftButton);
                  list.cxButton4Click();
              }},
             {"TEX_F_PRODUCTION",
              [&](QDialog& d) {
                  auto& report = static_cast<TEX_F_PRODUCTION&>(d);
                  lines = report.grid()->model()->rowCount();
                  columns = shownHeaders(*report.grid()).join("|");
                  // The order of these two prints fixes the indexes used below: the report is
                  // printed[0], the consumption sheet printed[1].
                  trigger(d, "Etat des productions");
                  trigger(d, "Fiche de consommation");
                  report.reject();
              }},
             {"Trecap_production", [&](QDialog& d) {
                  auto& report = static_cast<Trecap_production&>(d);
                  recapRows = report.grid()->model()->rowCount();
                  recapFrom = report.DU->date().toString("dd/MM/yyyy") + "-" +
                              report.AU->date().toString("dd/MM/yyyy");
                  report.reject();
              }}};
    run("Production2Click");
    EXPECT_EQ(lines, 1);
    // No COUT or VALEUR at the end, because userId keeps its default of 7.
    EXPECT_EQ(columns.toStdString(), "MAGAZIN|NUM|DATE|FAMILLE|REF|DESIGNATION|U|QTE");
    // Both sheets are counted although the list was narrowed to June: this report takes its dates
    // from the fiscal year, not from the list.
    EXPECT_EQ(recapRows, 2);
    EXPECT_EQ(recapFrom.toStdString(), "01/01/2026-31/12/2026");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains("ETAT DES PRODUCTIONS")) << printed[0].toStdString();
    // The printed period ends on the date set in the list, so the filter reached the report's
    // title as well as its rows.
    EXPECT_TRUE(printed[0].contains("Du 01/01/2026 au 30/06/2026")) << printed[0].toStdString();
    EXPECT_TRUE(printed[1].contains("Total consommation : 200.00")) << printed[1].toStdString();
}

// "liste des entrées production" opens on the fiscal year without a rights check, with its sums.
TEST_F(ProductionScreens, TheProductionEntriesOpenOnTheFiscalYearWithTheirSums)
{
    // The two sheets come from different variants and have no consumption. Their sums are 10 × 100
    // + 5 × 120 = 1 600 for the amount and 10 + 5 = 15 for the quantity.
    store({kTransformation, "1", QDate(2026, 3, 1), {{1, 10, m("100")}}, {}, false});
    store({kBiscuitFactory, "2", QDate(2026, 9, 1), {{1, 5, m("120")}}, {}, false});
    // The entries list opens without a check, while "Montages1Click" is tied to the right on the
    // production screen.
    EXPECT_EQ(commands.find("listedesentresproduction1Click")->check, CommandCheck::None);
    EXPECT_EQ(commands.find("Montages1Click")->check, CommandCheck::Screen);
    EXPECT_EQ(commands.find("Montages1Click")->screen, kProductionScreen);
    int rows = -1;
    QString amount, quantity;
    steps = {{"TMVT_ENTREE_PRODUCTION", [&](QDialog& d) {
                  auto& report = static_cast<TMVT_ENTREE_PRODUCTION&>(d);
                  rows = report.grid()->model()->rowCount();
                  amount = report.footerText("MNT_HT");
                  quantity = report.footerText("QTE");
                  // Printing passes through the preview of the context, which is why one text is
                  // expected in "printed" after the run.
                  trigger(d, "Imprimer");
                  report.reject();
              }}};
    run("listedesentresproduction1Click");
    EXPECT_EQ(rows, 2);
    // Compared as shown, with a space between the thousands and two decimals.
    EXPECT_EQ(amount.toStdString(), "1 600.00");
    EXPECT_EQ(quantity.toStdString(), "15.00");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains("Du: 01/01/2026 Au: 31/12/2026")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Carreau 30x30"));
}

} // namespace vorta::production::ui::test
