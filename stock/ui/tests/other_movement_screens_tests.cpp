// The other-exit and other-entry screens as a person uses them: the menu command, "Ajouter", the
// kind chosen, a barcode typed into the barcode box with Enter, "Valider".
#include "stock/tests/other_movements_fixture.h"

#include "core/commands/commands.h"
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/money/money.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "stock/ui/edit_autres_entrees.h"
#include "stock/ui/edition_autres_sorties.h"
#include "stock/ui/liste_autres_mouvements.h"
#include "stock/ui/stock_commands.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vorta::stock::ui::test {

// Drives the other-exit and other-entry screens from menu command to stored rows, without a modal
// loop. A command is looked up in the table and its handler opens a list through the `run` hook,
// which shows the dialog and hands it to the step the test keyed by object name. A click inside a
// step can open a further screen, so the hook and `drive` are re-entered while the outer step
// waits. Tests fill `steps` before running a command, then compare the database, the recorded
// screens and the opened files with what was typed.
class OtherMovementScreens : public stock::test::OtherMovementsTest
{
protected:
    void SetUp() override
    {
        OtherMovementsTest::SetUp();
        // The context comes from a callable, not a stored copy, and its `askExcelFile` hook reads
        // `workbook` only when called. A test can therefore set `workbook` and `steps` after
        // SetUp.
        registerOtherMovementCommands(commands, {[this] { return context(); }, nullptr});
    }

    // The context lends raw pointers to the fixture's own members (`ui`, `clock`, `project`,
    // `opener`), so no screen built from it may outlive the fixture.
    StockScreenContext context()
    {
        StockScreenContext c;
        c.dm = dm.get();
        c.dmRef = ref.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = 7;
        c.stockGuard = guard.get();
        c.rights = [](int) { return Rights::all(); };
        c.reports = &project;
        c.askExcelFile = [this](QWidget*) { return workbook; };
        c.opener = &opener;
        // Stands in for a modal exec: the dialog is shown, its step plays to the end
        // synchronously, and the result is read straight after. A step must do all its clicks
        // before returning, because nothing waits for later input.
        c.run = [this](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QTest::qWaitForWindowExposed(&d);
            drive(d);
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    // Each screen shown is handed to the step the test gives for its class.
    void drive(QDialog& d)
    {
        if (d.objectName().isEmpty()) { // the preview window
            openedScreens << QString::fromLatin1(d.metaObject()->className());
            return;
        }
        // Tested before `steps`, so the list of kinds needs no step of its own; a step registered
        // under this name would not be reached.
        if (d.objectName() == "TTYPE_AUTRES_SORTIES") {
            openedScreens << d.objectName();
            return;
        }
        // The first step with the matching name wins. A screen without a step is shown and hidden
        // untouched and is not recorded, so a test notices it only through its later expectations.
        for (auto& [name, step] : steps)
            if (d.objectName() == name) {
                step(d);
                return;
            }
    }

    // The ASSERT leaves this helper only, not the calling test: after an unknown command name the
    // test goes on to its own checks and fails there too.
    void run(const char* command)
    {
        const Command* c = commands.find(QLatin1String(command));
        ASSERT_NE(c, nullptr);
        c->handler();
    }

    // Acts as a barcode reader does: the characters arrive as keystrokes and Return submits them.
    // Focus comes first so that the box is the one being edited.
    static void scan(QLineEdit* box, const char* code)
    {
        box->setFocus();
        QTest::keyClicks(box, QLatin1String(code));
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Keeps the paths it is asked to open instead of launching a desktop program, so a test can
    // check which file was handed over.
    struct RecordingOpener : excel::DesktopOpener
    {
        QStringList opened;
        void open(const QString& path) override { opened << path; }
    };

    CommandTable commands;
    QString workbook;
    RecordingOpener opener;
    report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QStringList openedScreens;
    // The key is the dialog's object name, and the steps static_cast on the strength of it: a
    // wrong key and class pair would be an invalid cast, not a test failure. Steps must not be
    // reassigned while one of them is running.
    std::vector<std::pair<QString, std::function<void(QDialog&)>>> steps;
};

TEST_F(OtherMovementScreens, AnOtherExitByBarcodeGivesOneLineOfThree)
{
    steps = {{"TLISTE_AUTRES_SORTIES",
              [](QDialog& d) {
                  auto& list = static_cast<TLISTE_AUTRES_SORTIES&>(d);
                  QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                  // The click on AJOUTER returns only once the entry screen's step has finished,
                  // so the validated exit must already be in the list here.
                  EXPECT_EQ(list.documentsGrid->model()->rowCount(), 1);
                  // The program sets no preview hook: the voucher opens in the preview window.
                  for (QAction* a : list.findChildren<QAction*>())
                      if (a->text() == "Bon de sortie A4 quantitatif")
                          a->trigger();
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TEDITION_AUTRES_SORTIES", [this](QDialog& d) {
                  auto& e = static_cast<TEDITION_AUTRES_SORTIES&>(d);
                  EXPECT_EQ(e.NUM_FACT->text(), "1");
                  const int i = e.TYPE_AUTRE_SORTIE->findData(1);
                  // A failed ASSERT in a step ends that step alone; the list's step then carries
                  // on.
                  ASSERT_GE(i, 0);
                  e.TYPE_AUTRE_SORTIE->setCurrentIndex(i);
                  // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made
                  // by the user. It is emitted by hand so that whatever the screen does on a
                  // user's choice happens here too.
                  emit e.TYPE_AUTRE_SORTIE->activated(i);
                  // The list leaves the depots on the last one: the goods are in the first.
                  const int depot = e.DEPOT->findData(1);
                  ASSERT_GE(depot, 0);
                  e.DEPOT->setCurrentIndex(depot);
                  emit e.DEPOT->activated(depot);
                  for (int n = 0; n < 3; ++n)
                      scan(e.bare_code, "6130001");
                  // Three scans of one code must raise the quantity of a single line, not add
                  // three lines.
                  EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 1);
                  QTest::mouseClick(e.Valider, Qt::LeftButton);
              }}};
    run("Autressorties1Click");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
    EXPECT_EQ(committed("SELECT QUANTITE FROM SORTIES").toDouble(), 3);
    EXPECT_EQ(committed("SELECT NUM_PIECE || '/' || LOCKED || '/' || ID_AUTRES_SORTIES FROM ENTETE_SORTIES")
                  .toString(),
              "1/1/1");
    // Three units left a stock of 100: 100 - 3 = 97.
    EXPECT_DOUBLE_EQ(stockOf(1), 97);
    EXPECT_TRUE(openedScreens.contains("vorta::report::ReportPreviewDialog"))
        << openedScreens.join(" ").toStdString();
}

// "Détails" of the other-exit list: the exit lines of the fiscal year with their count and sums under
// them, and "Imprimer" writing them to a workbook once "Vers Excel" is answered yes.
TEST_F(OtherMovementScreens, TheExitDetailsShowTheYearsLinesWithTheirSumsAndGoToAWorkbook)
{
    struct Line
    {
        int id;
        const char* number;
        QDate date;
        int article;
        double quantity;
        const char* price;
        const char* total;
    };
    // Two lines fall in 2026 and the third, dated 30 December 2025, must stay out. The footer
    // expected below follows: 2 lines, 2.5 + 4 = 6.5 and 300.00 + 200.00 = 500.00.
    const Line lines[] = {{801, "7", QDate(2026, 2, 3), 1, 2.5, "120.00", "300.00"},
                          {802, "8", QDate(2026, 3, 9), 3, 4, "50.00", "200.00"},
                          {803, "9", QDate(2025, 12, 30), 1, 1, "10.00", "10.00"}};
    for (const Line& l : lines) {
        // Prices go from text to Money, so no binary rounding enters the stored amounts. The parse
        // result is dereferenced unchecked: the table above must hold well-formed amounts.
        const QVariantMap p{{"ID", l.id},
                            {"N", QString::fromLatin1(l.number)},
                            {"D", l.date},
                            {"A", l.article},
                            {"Q", l.quantity},
                            {"P", QVariant::fromValue(*Money::parse(l.price))},
                            {"T", QVariant::fromValue(*Money::parse(l.total))}};
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN, "
             "DESTOCKER) VALUES (:ID, 10, :N, :D, 1, 1)",
             p);
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, ID_MAGAZIN, "
             "ID_AUTRES_SORTIES, QUANTITE, CR_U, CONSOMATION, DESTOCKER) "
             "VALUES (:ID, :ID, 10, :D, :A, 1, 1, :Q, :P, :T, 1)",
             p);
    }
    dm->TR_VORTA.commitRetaining();
    // The folder and the workbook in it are deleted when this object goes out of scope, so it has
    // to live until the file has been read back.
    QTemporaryDir dir;
    workbook = dir.filePath("details.xlsx");
    QStringList headings;
    QString footer;
    steps = {{"TLISTE_AUTRES_SORTIES",
              [](QDialog& d) {
                  auto& list = static_cast<TLISTE_AUTRES_SORTIES&>(d);
                  QTest::mouseClick(list.cxButton1, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TLISTE_VENTES_PRODUITS_CLIENTS", [&](QDialog& d) {
                  auto& details = static_cast<TLISTE_VENTES_PRODUITS_CLIENTS&>(d);
                  EXPECT_EQ(details.DU->date(), QDate(2026, 1, 1));
                  EXPECT_EQ(details.AU->date(), QDate(2026, 12, 31));
                  // Only the visible columns count, since the workbook is expected to carry the
                  // same headings as the screen.
                  for (int c = 0; c < details.cxGrid2->model()->columnCount(); ++c)
                      if (!details.cxGrid2->isColumnHidden(c))
                          headings << details.cxGrid2->model()->headerData(c, Qt::Horizontal).toString();
                  footer = details.textFooter()->text();
                  // The answer is queued before the click because the question is asked and
                  // answered inside it.
                  ui.confirmAnswers = {true};
                  QTest::mouseClick(details.Imprimer, Qt::LeftButton);
                  d.accept();
              }}};
    run("Autressorties1Click");
    EXPECT_EQ(headings, (QStringList{"DATE", "N°", "PROJETS", "REF", "PRODUIT", "QTE", "PRIX U", "TOTAL"}));
    EXPECT_EQ(footer.toStdString(), "2   QTE : 6.5   TOTAL : 500.00");
    EXPECT_TRUE(ui.messages.contains("Vers Excel")) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(opener.opened, QStringList{workbook});
    const auto sheet = excel::WorkbookReader(workbook).sheet(0);
    ASSERT_TRUE(sheet);
    QStringList titles;
    for (const QVariant& v : sheet->rows.value(0))
        titles << v.toString();
    EXPECT_EQ(titles, (QStringList{"DATE", "N°", "PROJETS", "REF", "PRODUIT", "QTE", "PRIX U", "TOTAL"}));
    // One heading row plus the two lines of 2026.
    EXPECT_EQ(sheet->rows.size(), 3);
    EXPECT_EQ(sheet->cell(1, 0).toDate(), QDate(2026, 2, 3)); // a date cell, sorted as a date
    EXPECT_EQ(sheet->cell(1, 2).toString(), "Casse");
    EXPECT_DOUBLE_EQ(sheet->cell(2, 5).toDouble(), 4);
    EXPECT_DOUBLE_EQ(sheet->cell(2, 7).toDouble(), 200);
}

// Enter through the last cell asks for another line (Yes: an empty line waits for its article, and
// "Valider" drops it); "Liste des produits" shows the stock at the document's date.
TEST_F(OtherMovementScreens, EnterInTheLastCellOffersAnotherLine)
{
    // Starts invalid, so the validity check at the end tells a button that never called the hook
    // from one that passed a date.
    QDate listed;
    QStringList opened;
    steps = {{"TLISTE_AUTRES_SORTIES",
              [](QDialog& d) {
                  auto& list = static_cast<TLISTE_AUTRES_SORTIES&>(d);
                  QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TEDITION_AUTRES_SORTIES", [&](QDialog& d) {
                  auto& e = static_cast<TEDITION_AUTRES_SORTIES&>(d);
                  // "+" in the kind and depot boxes opens their lists.
                  for (QWidget* box :
                       {static_cast<QWidget*>(e.TYPE_AUTRE_SORTIE), static_cast<QWidget*>(e.DEPOT)}) {
                      box->setFocus();
                      QTest::keyClick(box, Qt::Key_Plus, Qt::NoModifier);
                      QApplication::processEvents();
                  }
                  // Exact lists: each "+" must open its own box's list, once, and nothing else.
                  // The kinds come through the `run` hook, the depots through `pickList`.
                  EXPECT_EQ(openedScreens, QStringList({"TTYPE_AUTRES_SORTIES"}));
                  EXPECT_EQ(opened, QStringList({"Depots"}));
                  const int i = e.TYPE_AUTRE_SORTIE->findData(1);
                  e.TYPE_AUTRE_SORTIE->setCurrentIndex(i);
                  emit e.TYPE_AUTRE_SORTIE->activated(i);
                  const int depot = e.DEPOT->findData(1);
                  e.DEPOT->setCurrentIndex(depot);
                  emit e.DEPOT->activated(depot);
                  scan(e.bare_code, "6130001");
                  ASSERT_EQ(e.DETAIL_VENTE->model()->rowCount(), 1);
                  e.DETAIL_VENTE->setFocus();
                  // CR_U is the last cell of the line, so Enter there leaves the line and brings
                  // up the question.
                  e.DETAIL_VENTE->focusColumn(QStringLiteral("CR_U"));
                  QTest::keyClick(e.DETAIL_VENTE, Qt::Key_Return);
                  QApplication::processEvents();
                  EXPECT_EQ(ui.messages.count(QString::fromUtf8(widgets::entry_texts::kAddLine)), 1)
                      << ui.messages.join(" | ").toStdString();
                  // No answer is queued in this test; the second row shows that the question was
                  // taken as a yes.
                  EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 2);
                  QTest::mouseClick(e.cxButton3, Qt::LeftButton);
                  QTest::mouseClick(e.Valider, Qt::LeftButton);
              }}};
    auto base = context();
    registerOtherMovementCommands(
        commands,
        {[&] {
             // The hooks are added to a copy of `base` at each call. The lambdas hold references
             // to this test's locals while `commands` belongs to the fixture, so the command must
             // not be run after the test body ends.
             StockScreenContext c = base;
             c.productsAtDate = [&](const StockScreenContext&, QDate date, QWidget*) { listed = date; };
             c.otherExitKindsScreen = [&](const widgets::ScreenContext& s, Rights r, QWidget* parent) {
                 auto kinds = std::make_unique<widgets::Screen>(*s.dm, *s.ui, r, parent);
                 kinds->setObjectName("TTYPE_AUTRES_SORTIES");
                 return kinds;
             };
             c.pickList = [&](const widgets::ScreenContext&, widgets::MasterList list, QWidget*) {
                 if (list == widgets::MasterList::Depots)
                     opened << "Depots";
                 // False: nothing was picked, so the depot is still chosen by hand in the step.
                 return false;
             };
             return c;
         },
         nullptr});
    run("Autressorties1Click");
    EXPECT_EQ(listed, committed("SELECT DATE_PIECE FROM ENTETE_SORTIES").toDate());
    EXPECT_TRUE(listed.isValid());
    // The grid had two rows at "Valider"; only the scanned one is stored.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
}

TEST_F(OtherMovementScreens, AnOtherEntryByBarcodeBringsItsQuantityIn)
{
    steps = {{"TLISTE_AUTRES_ENTREES",
              [](QDialog& d) {
                  auto& list = static_cast<TLISTE_AUTRES_ENTREES&>(d);
                  QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TEDIT_AUTRES_ENTREES", [](QDialog& d) {
                  auto& e = static_cast<TEDIT_AUTRES_ENTREES&>(d);
                  const int i = e.TYPE_AUTRE->findData(1);
                  ASSERT_GE(i, 0);
                  e.TYPE_AUTRE->setCurrentIndex(i);
                  emit e.TYPE_AUTRE->activated(i);
                  scan(e.bare_code, "6130001");
                  scan(e.bare_code, "6130001");
                  QTest::mouseClick(e.cxButton5, Qt::LeftButton);
              }}};
    run("AutresEntres1Click");
    // Two scans make one line of 2 at a cost of 600.00, hence the 1200.00 expected as TOTAL_HT in
    // the header.
    EXPECT_EQ(committed("SELECT QUANTITE || '/' || COUT_ACHAT FROM ENTREES").toString(), "2.000000/600.00");
    EXPECT_EQ(committed("SELECT NUM_FACT || '/' || LOCKED || '/' || TOTAL_HT FROM ENTETE_ENTREES").toString(),
              "1/1/1200.00");
    // The mirror of the exit: 100 + 2 = 102.
    EXPECT_DOUBLE_EQ(stockOf(1), 102);
}

} // namespace vorta::stock::ui::test
