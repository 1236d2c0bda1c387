// The period box and the return's editor as the user drives them: boxes typed and left, the computed
// boxes following, "Fermer" keeping or undoing.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/ui/previews.h"
#include "core/testing/ui/typing.h"
#include "registry/tests/fake_http_server.h"
#include "tax/ui/etat_104.h"
#include "tax/ui/g50_2025.h"
#include "tax/ui/g50_a_screens.h"
#include "tax/ui/g50_old_screens.h"
#include "tax/ui/periode_g50.h"
#include "tax/ui/tax_commands.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorta::tax::ui {
namespace {

// Checks that the type alone decides which box shows and which number period() takes, and that the
// number maps to the right months.
TEST(TPERIODE_G50, TheTypeChoosesTheBoxAndThePeriod)
{
    struct Case
    {
        int type; // index of "A", "T", "M"
        int index;
        const char* text;
        int first, last;
        bool monthShown;
    };
    // Indexes start at 0: "T" with index 2 is quarter 3, months 7 to 9. The last row shows that
    // "A" also reads the quarter box, so index 1 gives months 4 to 6.
    const Case cases[] = {
        {2, 0, "M 1/2026", 1, 1, true},
        {2, 11, "M 12/2026", 12, 12, true},
        {1, 2, "T 3/2026", 7, 9, false},
        {0, 1, "A 2/2026", 4, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPERIODE_G50 box;
        box.ANNEE->setValue(2026);
        box.TYPE_PERIODE->setCurrentIndex(c.type);
        // Needed for no case, as changing the type already triggers it; calling it again stands
        // for leaving the type box and must change nothing.
        box.TYPE_PERIODEExit();
        (c.monthShown ? box.MP : box.TP)->setCurrentIndex(c.index);
        // isHidden() reads the flag set on the widget itself. isVisible() would be false for both
        // boxes, since the dialog is never shown.
        EXPECT_EQ(!box.MP->isHidden(), c.monthShown);
        EXPECT_EQ(!box.TP->isHidden(), !c.monthShown);
        const G50Period p = box.period();
        EXPECT_EQ(p.text(), c.text);
        EXPECT_EQ(p.firstMonth(), c.first);
        EXPECT_EQ(p.lastMonth(), c.last);
        // The annual type reports "T" here, like the quarterly one, although its text begins with
        // "A".
        EXPECT_EQ(p.kindLetter(), c.monthShown ? "M" : "T");
    }
}

// A started return for March 2026 in a shown editor, over a fresh company copy. Tests drive it
// through type() and shown(), and look at session->record() when the exact amount matters.
class G50Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("g50_ui");
        dm = vorta::test::openDataModule(copies);
        dm->TR_VORTA.ensureStarted();
        G50BuildInput in;
        // The build input carries no payroll reader and no TLS or VAT codes, so the boxes start
        // from what the company's own tables give.
        in.period = {"M", 3, 2026};
        in.today = QDate(2026, 4, 2);
        in.company = readG50Company(dm->TR_VORTA, QStringLiteral("Sétif"), {});
        session = std::make_unique<G50Session>(dm->TR_VORTA, ui);
        session->start(in);
        editor = std::make_unique<TG50_2025>(*dm, ui, *session);
        // Shown for real, so that the closing test can tell an open editor from a closed one.
        editor->show();
    }
    void TearDown() override
    {
        // Reverse order of construction: the editor refers to the session and the session to the
        // data module's transaction, so each goes before what it uses.
        editor.reset();
        session.reset();
        dm.reset();
    }

    // The ASSERT leaves only this helper when the column has no box: it marks the test failed,
    // prints the column, and the test itself runs on.
    void type(const char* column, const QString& text)
    {
        QLineEdit* b = editor->box(QString::fromLatin1(column));
        ASSERT_NE(b, nullptr) << column;
        vorta::test::typeInto(b, text);
    }
    // Gives the displayed text, which may be rounded to whole dinars and grouped with spaces.
    QString shown(const char* column) { return editor->box(QString::fromLatin1(column))->text(); }

    vorta::test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    std::unique_ptr<G50Session> session;
    std::unique_ptr<TG50_2025> editor;
};

TEST_F(G50Editor, TypedBoxesRecalculateTheirPage)
{
    // The starting point is zero, so every total below comes from what is typed here.
    EXPECT_EQ(shown("MONTANT_A_PAYER"), "0");
    type("P1_IRG_E1L30_BASE", "1000");
    EXPECT_EQ(shown("P1_IRG_E1L30_MT"), "100");
    // The amount of this line is computed from its base: 1000 gives 100, and the typed 500 is
    // replaced by 100 again when the box is left.
    type("P1_IRG_E1L30_MT", "500");
    EXPECT_EQ(shown("P1_IRG_E1L30_MT"), "100");
    // 250 at 9 % is 22.50, shown as 23.
    type("P4_A_E3B11_CAIMP", "250");
    type("P4_A_E3B11_TX", "9");
    EXPECT_EQ(shown("P4_A_E3B11_DRT"), "23");
    EXPECT_EQ(shown("P4_C_E3B00_TVA_PAY"), "23");
    // The space in the typed amount is a thousands separator and must be accepted.
    type("P4_B_E3B92_MT", "5 000");
    // The credit exceeds the duty, so the rest is carried forward: 5000 - 23 = 4977. The duty
    // enters as the rounded 23, since 22.50 would leave 4977.50.
    EXPECT_EQ(shown("P4_C_E3B99_PREC_RPT"), "4 977");
    // With the VAT covered by the credit, only the 100 of the first page remains to pay.
    EXPECT_EQ(shown("MONTANT_A_PAYER"), "100");
    // A stamp line's amount is the duty the documents charged: typed, it is kept and totalled.
    type("P3_TIMBRE_L2_CA", "30000.01");
    // The base is one centime above 30000, to pin the rate on that side of the boundary.
    EXPECT_EQ(shown("P3_TIMBRE_L2_TX"), "1.50");
    // 1.50 % of the base would be about 450, so a recalculated box could not pass for the typed
    // 300.
    type("P3_TIMBRE_L2_MT", "300");
    EXPECT_EQ(shown("P3_TIMBRE_L2_MT"), "300");
    EXPECT_EQ(shown("P3_TIMBRE_TOT_MT"), "300");
    // The record must agree with the screen, as it is what gets stored.
    EXPECT_EQ(session->record().amount("P3_TIMBRE_L2_MT"), Money::fromInt(300));
}

// Both recovery pages end with a row of the sums of their amounts, as the older return's do.
TEST_F(G50Editor, TheRecoveryPagesEndWithTheirTotals)
{
    // Two lines, so that the total differs from either: 1190 + 2380 = 3570 and 190 + 380 = 570.
    const std::vector<G50ListRow> recovery{
        {"SARL Nour", "F-1", QDate(2026, 3, 2), Money::fromInt(1190), Money::fromInt(190)},
        {"EURL Atlas", "F-2", QDate(2026, 3, 9), Money::fromInt(2380), Money::fromInt(380)}};
    // A single line still gets a total row, equal to the line itself.
    const std::vector<G50ListRow> omitted{
        {"SARL Nour", "F-0", QDate(2026, 1, 5), Money::fromInt(119), Money::fromInt(19)}};
    editor->setLists(recovery, omitted);
    // Each tuple holds a grid, its number of documents and the expected sums of columns 3 and 4.
    for (const auto& [grid, rows, ttc, vat] : {std::tuple{editor->recoveryGrid, 2, "3,570.00", "570.00"},
                                               std::tuple{editor->omittedGrid, 1, "119.00", "19.00"}}) {
        // One row more than the documents. An ASSERT, because the last row is indexed next.
        ASSERT_EQ(grid->rowCount(), rows + 1);
        const int last = grid->rowCount() - 1;
        ASSERT_NE(grid->item(last, 3), nullptr);
        // Grouping marks are stripped from both sides: plain, no-break and narrow no-break spaces
        // and commas. Only the digits and the decimal point are compared, "3570.00" for the first
        // grid.
        EXPECT_EQ(
            grid->item(last, 3)->text().remove(' ').remove(',').remove(QChar(0x202F)).remove(QChar(0xA0)),
            QString::fromLatin1(ttc).remove(','));
        // Both VAT sums are under 1000, so there is no grouping mark and the text is compared as
        // it stands.
        EXPECT_EQ(grid->item(last, 4)->text(), QString::fromLatin1(vat));
        EXPECT_TRUE(grid->item(last, 4)->font().bold());
    }
}

TEST_F(G50Editor, AnUnchangedBoxLeftKeepsItsDecimals)
{
    // The box shows whole dinars; leaving it untouched must not store what it shows.
    type("P1_IBS_ICBS_L1_MT", "1000.40");
    EXPECT_EQ(shown("P1_IBS_ICBS_L1_MT"), "1 000");
    // Leaving a box emits this signal whether or not its text changed; sent by hand, it stands for
    // a second visit without typing.
    emit editor->box("P1_IBS_ICBS_L1_MT")->editingFinished();
    // 10004000 units are 1000.40, as one unit is a ten-thousandth. Had the displayed "1 000" been
    // read back, this would be 10000000.
    EXPECT_EQ(session->record().amount("P1_IBS_ICBS_L1_MT"), Money::fromUnits(10004000));
    // The total is built from the kept decimals too, not from the rounded display.
    EXPECT_EQ(session->record().amount("P1_IBS_ICBS_TOT_MT"), Money::fromUnits(10004000));
}

// Both answers close the editor; they differ in what stays in G50_2025.
TEST_F(G50Editor, ClosingAsksAndUndoesWhenTheUserDeclines)
{
    struct Case
    {
        bool keep;
        int stored;
    };
    // Declining is tried first, on the return the fixture has already started. Keeping then needs
    // a new company copy and session, hence the second SetUp().
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.keep);
        if (c.keep)
            SetUp();
        type("P1_IBS_ICBS_L1_MT", "1000");
        // Clears what building and typing may have said, so that the comparison below sees the
        // closing question alone.
        ui.messages.clear();
        ui.confirmAnswers = {c.keep};
        editor->FermerClick();
        EXPECT_EQ(ui.messages, QStringList{"Enregistrer les modifications?"});
        EXPECT_FALSE(editor->isVisible());
        // A refusal leaves no row at all, so it undoes the return started by the fixture and not
        // just the typed amount.
        EXPECT_EQ(vorta::test::committedValue(copies.company, "SELECT COUNT(*) FROM G50_2025").toInt(),
                  c.stored);
    }
}

// "Série G 50 avec timbre" from the menu's command: the period asked, the return built and shown, a
// second build of the period offered for change, the print failure said.
TEST(G50Command, BuildsThePeriodAndOffersTheStoredReturn)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("g50_command");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->setCurrentUserId(vorta::test::company::kCashier);
    // The command reads the commune, payroll code and denomination from DOSSIERS only while it is
    // open.
    dm->DOSSIERS().open();
    dm->PARAMETRES().open();
    // The company's VAT codes name lines of the form (the test company's "N" and "R" name none).
    db::executeSql(dm->TR_VORTA, "UPDATE CODE_TVA SET CODE = IIF(ID_TVA = 1, 'E3B22', 'E3B21')");
    // Commits the new codes and keeps the transaction usable for the command that follows.
    dm->TR_VORTA.commitRetaining();
    ScriptedInteraction ui;
    FixedClock clock(QDate(2026, 4, 2));
    QStringList shown;
    // No report project is set, which is what makes the print fail with a message further down.
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.programFolder = vorta::test::tempRoot();
    // Plays the user: each dialog is recognised by its type, filled in and left. It also records
    // in `shown` what was on screen, so the order of the dialogs is checked too.
    context.run = [&](QDialog& d) {
        if (auto* period = qobject_cast<TPERIODE_G50*>(&d)) {
            shown << "period " + QString::number(period->ANNEE->value());
            // Index 2 is March. The type is left alone, as "M" is preselected.
            period->MP->setCurrentIndex(2);
            return 1;
        }
        if (auto* editor = qobject_cast<TG50_2025*>(&d)) {
            shown << editor->periode->text() + " " + editor->box("P3_TIMBRE_L1_LIB")->text();
            // Typed before printing, so the committed 700 checked below proves that the print
            // button stores before it fails.
            vorta::test::typeInto(editor->box("P1_IBS_ICBS_L1_MT"), "700");
            editor->Imprimer->click();
            editor->FermerClick();
            return 1;
        }
        return 0;
    };
    CommandTable table;
    // The lambda returns the context by reference capture and by copy at each run, so a later
    // change to `context` reaches the next command.
    registerTaxCommands(table, {[&] { return context; }, nullptr});
    const Command* command = table.find("SrieG503Click");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->check, CommandCheck::None);

    command->handler();
    // The year was never typed: it comes from the company's fiscal year. The stamp caption shows
    // that the variant with stamp was built.
    const QStringList first{"period 2026", "M 3/2026 TIMBRE SUR VENTES TAUX : 1 %"};
    EXPECT_EQ(shown, first);
    // The failed print is the only message, so closing asked nothing: the typed amount had already
    // been committed.
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(
                               "Impression G50 impossible : Le projet de rapports n'est pas chargé.")});
    // Stored although nothing was printed, since validation comes before the check for a report
    // project.
    EXPECT_EQ(moneyFromVariant(
                  vorta::test::committedValue(copies.company, "SELECT P1_IBS_ICBS_L1_MT FROM G50_2025")),
              Money::fromInt(700));

    shown.clear();
    ui.messages.clear();
    // Answers No to the offer to modify the stored return.
    ui.confirmAnswers = {false};
    command->handler();
    EXPECT_EQ(ui.messages.value(0), "G50 existe voullez vous la modifiée...?");
    // The second run must neither add a return for March nor remove the first.
    EXPECT_EQ(vorta::test::committedValue(copies.company, "SELECT COUNT(*) FROM G50_2025").toInt(), 1);
    dm.reset();
}

// The older return from its hidden builder's command: the period asked, the return built and
// shown, typed lines totalled, "Fermer" keeping it; then the two lists of the menu show it.
TEST(G50OldScreens, BuildTypeKeepAndListTheOlderReturn)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("g50old_ui");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->DOSSIERS().open();
    dm->PARAMETRES().open();
    ScriptedInteraction ui;
    FixedClock clock(QDate(2026, 4, 2));
    QStringList seen;
    int quarter = 1; // index of the quarter chosen
    // Read by the dialog runner through its reference capture, like `quarter`, so the second run
    // below can change period and answer without a new context.
    bool keep = true;
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.programFolder = vorta::test::tempRoot();
    // Unlike the 2025 command's test, this one loads the real reports. The project must outlive
    // the commands, as the context keeps a pointer to it.
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    context.reports = &project;
    QTemporaryDir dir;
    QStringList previews; // the text of each document shown
    context.preview = vorta::test::previewTexts(dir.path(), previews);
    context.run = [&](QDialog& d) {
        if (auto* period = qobject_cast<TPERIODE_G50*>(&d)) {
            period->TYPE_PERIODE->setCurrentIndex(1); // "T"
            period->TYPE_PERIODEExit();
            // Index 1 is quarter 2, whose months are April to June.
            period->TP->setCurrentIndex(quarter);
            return 1;
        }
        if (auto* editor = qobject_cast<TG50*>(&d)) {
            seen << editor->periode->text();
            EXPECT_TRUE(editor->BitBtn4->isEnabled());
            EXPECT_TRUE(editor->Button3->isEnabled());
            // The half dinar tells rounded displays apart from kept decimals: TOTAL_MNT_IRG shows
            // 1 001, while the list of salaries later shows 1 000.50.
            vorta::test::typeInto(editor->box("MNT_E1L20"), "1000.50");
            vorta::test::typeInto(editor->box("MNT_E1M10"), "2000");
            // The 2000 typed in MNT_E1M10 counts in MNT_G50 but not in TOTAL_MNT_IRG, so the two
            // boxes show 3 000 and 1 001.
            seen << editor->box("TOTAL_MNT_IRG")->text() << editor->findChild<QLineEdit*>("MNT_G50")->text();
            // Both prints show what is typed, before "Valider".
            editor->BitBtn4->click();
            editor->Button1->click();
            // Text that is no number must be refused with a message naming the column.
            vorta::test::typeInto(editor->box("MNT_E1L30"), "douze");
            seen << ui.messages.value(0);
            // Set just before closing, so that the answer goes to the question of "Fermer".
            ui.confirmAnswers = {keep};
            editor->BitBtn5Click();
            seen << QString::number(editor->isVisible());
            return 1;
        }
        if (auto* list = qobject_cast<Tliste_g50*>(&d)) {
            seen << QString::number(list->grid->rowCount()) << list->grid->item(0, 1)->text();
            // Escape must close the list as accepted, since the edits made in it are already
            // stored.
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_EQ(list->result(), QDialog::Accepted);
            return 1;
        }
        if (auto* irgs = qobject_cast<TIRGS*>(&d)) {
            seen << irgs->grid->item(0, 0)->text() << irgs->grid->item(0, 2)->text();
            QTest::keyClick(irgs, Qt::Key_Escape);
            EXPECT_EQ(irgs->result(), QDialog::Accepted);
            return 1;
        }
        return 0;
    };
    CommandTable table;
    registerTaxCommands(table, {[&] { return context; }, nullptr});
    // The builder goes first: the two lists have something to show only once its return is kept.
    for (const char* name : {"SrieG50avectimbre1Click", "Liste1Click", "EtatdesIRGS1Click"}) {
        const Command* command = table.find(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->check, CommandCheck::None);
        command->handler();
    }
    // In the order of the steps: the period, two totals, the refusal of "douze", then "0" for the
    // closed editor. The list of returns gives its row count and its second column, and the list
    // of salaries gives the last two.
    const QStringList expected{
        "T 2/2026", "1 001", "3 000", QString::fromUtf8("Montant invalide pour MNT_E1L30 : « douze »."),
        "0",        "1",     "2",     "FEVRIER",
        "1 000.50"};
    EXPECT_EQ(seen, expected);
    // Guards the indexing below. The first preview is the return and the second the recap,
    // following the order of the clicks.
    ASSERT_GE(previews.size(), 2);
    EXPECT_TRUE(previews[0].contains("DECLARATION SERIE G N° 50")) << previews[0].toStdString();
    EXPECT_TRUE(previews[0].contains("Trimestre : T 2/2026")) << previews[0].toStdString();
    EXPECT_TRUE(previews[0].contains("MONTANT TOTAL A PAYER 3 000")) << previews[0].toStdString();
    EXPECT_TRUE(previews[1].contains("RECAPITULATIF G50 : T 2/2026")) << previews[1].toStdString();
    // The recap line holds both the rounded sum, 3 001 from 3000.50, and the 3 000 to pay.
    EXPECT_TRUE(previews[1].contains("G50 sans timbre 3 001 0 0 0 3 000")) << previews[1].toStdString();
    // Exactly one row: closing with Yes keeps the return and does not store it twice.
    EXPECT_EQ(
        vorta::test::committedValue(
            copies.company, "SELECT COUNT(*) FROM G50 WHERE M_T_G50 = 'T' AND PERIODE = 2 AND TYPE_G50 = 2")
            .toInt(),
        1);
    // "Fermer" answered No on a period never built leaves no return of it. An expense of that quarter
    // without its recovery month is deducted by none: the build says so before the return shows.
    db::executeSql(dm->TR_VORTA, "INSERT INTO DEPENSES (ID_DEP, DATE_DEP, DATE_FACT, MONTANT_TVA, ETAT) "
                                 "VALUES (90001, '2026-08-05', '2026-08-05', 190, 'Ok')");
    dm->TR_VORTA.commitRetaining();
    // Index 2 is quarter 3, July to September, which contains the expense of 5 August.
    quarter = 2;
    keep = false;
    // Remembers how many messages there were, which is also the index of the first one the next
    // run adds.
    const qsizetype said = ui.messages.size();
    table.find("SrieG50avectimbre1Click")->handler();
    // Only the start is compared: the count of purchases and their VAT, 1 and 190.00, which come
    // from the expense inserted above.
    EXPECT_TRUE(ui.messages.value(said).startsWith(QString::fromUtf8(
        "1 achat(s) de la période (T.V.A. 190.00 DA) n'ont pas de « Récupération T.V.A. Mois / Année »")))
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(
        vorta::test::committedValue(copies.company, "SELECT COUNT(*) FROM G50 WHERE PERIODE = 3").toInt(), 0);
    // The return kept for quarter 2 is untouched by the refusal on quarter 3.
    EXPECT_EQ(vorta::test::committedValue(copies.company, "SELECT COUNT(*) FROM G50").toInt(), 1);
    dm.reset();
}

// "Série G50 A": the commune picked, its TAP shown; a commune without a depot says so and leaves the
// identity empty rather than showing another depot's.
TEST(G50AScreens, ThePickedCommuneShowsItsTapAndItsOwnDepotOnly)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("g50a_ui");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->DOSSIERS().open();
    dm->PARAMETRES().open();
    // The rate of 2 on the 5000 sale below gives the 100 expected in the form's grid.
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (81, '3401', 'RAS EL OUED')");
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO CODE_TAP (ID_TAP, CODE, LIBELLE, TAUX, TAUX_REFACT) VALUES (62, 'P2', "
                   "'Commerce', 2, 0)");
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "ID_MAGAZIN, TOTAL_HT, TOTAL_TTC, ID_CODE_TAP, ID_CODE_COMMUNE) VALUES (9801, 1, 'A1', "
        "'2026-05-04', 1, 1, 5000, 5950, 62, 81)");
    // The period box takes its year from the company, so the sale is moved to 4 May of that fiscal
    // year; otherwise the period would miss it.
    const int year = db::selectValue(dm->TR_VORTA, "SELECT FIRST 1 EXERCICE FROM PARAMETRES").toInt();
    db::executeSql(dm->TR_VORTA, "UPDATE ENTETE_SORTIES SET DATE_PIECE = :D WHERE ID_ENT_SORT = 9801",
                   {{"D", QDate(year, 5, 4)}});
    ScriptedInteraction ui;
    FixedClock clock(QDate(year, 6, 2));
    QStringList seen;
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.programFolder = vorta::test::tempRoot();
    context.run = [&](QDialog& d) {
        if (auto* period = qobject_cast<TPERIODE_G50*>(&d)) {
            // Index 4 is May, the month of the sale.
            period->MP->setCurrentIndex(4); // May
            return 1;
        }
        if (auto* picker = qobject_cast<Tliste_hors_commune*>(&d)) {
            // The picker has to offer the commune of the sale in its first row.
            seen << picker->grid->item(0, 0)->text();
            // Wide enough for its title "Ventes hors communes" to show whole.
            EXPECT_GT(picker->width(), picker->fontMetrics().horizontalAdvance(picker->windowTitle()));
            picker->Button1->click();
            return 1;
        }
        if (auto* form = qobject_cast<TG50_A*>(&d)) {
            // Commune, tax number and TAP amount are recorded together, as the first run must fill
            // the first and third while the second stays empty.
            seen << form->COMMUNE->text() << form->NIF->text() << form->tapGrid->item(0, 4)->text();
            // Escape closes the form as "Fermer" does.
            QTest::keyClick(form, Qt::Key_Escape);
            EXPECT_EQ(form->result(), QDialog::Accepted);
            return 1;
        }
        return 0;
    };
    CommandTable table;
    registerTaxCommands(table, {[&] { return context; }, nullptr});
    const Command* command = table.find("SrieG50A1Click");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->check, CommandCheck::None);
    command->handler();
    // The first entry is from the picker and the rest from the form. The empty tax number is the
    // point: no depot lies in this commune, so none is borrowed from elsewhere.
    EXPECT_EQ(seen, (QStringList{"RAS EL OUED", "RAS EL OUED", "", "100"}));
    // An ASSERT, because the message is indexed next. It also excludes any second warning.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(
        ui.messages[0].startsWith(QString::fromUtf8("Aucun dépôt n'est situé dans la commune RAS EL OUED")));

    // Moves the depot with the lowest number into the commune and gives it a tax number, so the
    // same command should now fill the identity.
    db::executeSql(dm->TR_VORTA, "UPDATE MAGAZINS SET ID_COMMUNE = 81, I_F = '000134000999' WHERE ID_MAG = "
                                 "(SELECT MIN(ID_MAG) FROM MAGAZINS)");
    seen.clear();
    ui.messages.clear();
    command->handler();
    // Only the tax number differs from the first run; the TAP does not depend on the depot.
    EXPECT_EQ(seen, (QStringList{"RAS EL OUED", "RAS EL OUED", "000134000999", "100"}));
    EXPECT_TRUE(ui.messages.isEmpty());
    dm.reset();
}

} // namespace
} // namespace vorta::tax::ui

namespace vorta::tax::ui {
namespace {

// "Etat des ventes (Etat 104)" from its command: the fiscal year's customers on the screen, then the
// NIF check against a lookup page on loopback that knows none, the unrecognised list written.
TEST(Etat104Command, ShowsTheYearAndWritesTheUnrecognisedNifs)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("etat104_command");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->setCurrentUserId(vorta::test::company::kCashier);
    dm->DOSSIERS().open();
    dm->PARAMETRES().open();
    // The sale is dated 20 days after the start of the fiscal year, so it falls in the screen's
    // default dates whatever year the company copy holds.
    const QDate yearFrom = db::selectValue(dm->TR_VORTA, "SELECT FIRST 1 EXER_DU FROM PARAMETRES").toDate();
    // A number this short is easy to find in the rows and shows how it is completed before being
    // sent.
    db::executeSql(dm->TR_VORTA, "UPDATE CLIENTS SET I_F = '0001' WHERE ID_CLIENT = 1");
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "ID_MAGAZIN, CESSION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC) VALUES (97001, 1, 'E104', :D, 1, 1, 0, "
        "1234.5, 234.56, 1469.06)",
        {{"D", yearFrom.addDays(20)}});
    dm->TR_VORTA.commitRetaining();
    // Answers each request with the same page without a result, so every number checked counts as
    // unrecognised and no outside service is contacted.
    registry::testing::FakeHttpServer page([](const registry::testing::FakeRequest&) {
        registry::testing::FakeReply reply;
        reply.body = "<p>Aucun resultat</p>";
        return reply;
    });
    ScriptedInteraction ui;
    FixedClock clock(QDate(2026, 4, 2));
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.programFolder = vorta::test::tempRoot();
    const QString book = vorta::test::tempRoot() + "/etat104_nif.xlsx";
    context.askExcelFile = [&](QWidget*) { return book; };
    // Records the paths instead of starting a desktop program.
    struct OpenedBooks : excel::DesktopOpener
    {
        QStringList paths;
        void open(const QString& path) override { paths << path; }
    } opened;
    context.opener = &opened;
    QStringList shown;
    context.run = [&](QDialog& d) {
        if (auto* screen = qobject_cast<TETAT_104*>(&d)) {
            shown << screen->DU->date().toString("dd/MM/yyyy") << screen->footer->text();
            // When no row has this number, the index equals the row count. The amount is then not
            // recorded and the size check after the command fails, instead of a null cell being
            // read.
            const int row = int(std::find_if(screen->rows().begin(), screen->rows().end(),
                                             [](const Etat104Row& r) { return r.nif == "0001"; }) -
                                screen->rows().begin());
            if (row < int(screen->rows().size()))
                shown << screen->VENTES->item(row, 6)->text();
            // The check runs to its end within the click, as the next line already expects the
            // button to be usable again.
            screen->verifierbtn->click();
            EXPECT_TRUE(screen->verifierbtn->isEnabled());
        }
        return 0;
    };
    CommandTable table;
    TaxCommandDeps deps{[&] { return context; }, nullptr};
    // Sends the lookups to the local page instead of the built-in address.
    deps.nifService = [&] {
        registry::NifServiceOptions o;
        o.address = page.baseUrl();
        return o;
    };
    registerTaxCommands(table, deps);
    const Command* command = table.find("EtatdesventesGros1Click");
    ASSERT_NE(command, nullptr);
    // Unlike the G50 commands, this one is subject to a screen right, that of screen 21.
    EXPECT_EQ(command->check, CommandCheck::Screen);
    EXPECT_EQ(command->screen, 21);
    // The other three variants only need to be registered; they are not run.
    for (const char* other :
         {"Etat104parDpt1Click", "Etatdesventesgros2Click", "Etatdesventesparticulier1Click"})
        EXPECT_NE(table.find(other), nullptr) << other;

    command->handler();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], yearFrom.toString("dd/MM/yyyy"));
    // Column 6 shows the amount before tax, 1234.5, with grouping and two decimals.
    EXPECT_EQ(shown[2], QStringLiteral("1 234.50"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_FALSE(page.requests().isEmpty());
    const QList<registry::testing::FakeRequest> sent = page.requests();
    // The number goes out with zeros added on its right. Other customers may be looked up as well,
    // so one matching request is enough.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const registry::testing::FakeRequest& r) {
        return r.body == "nif=00010000000000000000";
    }));
    // The written workbook is opened once, and nothing else is.
    EXPECT_EQ(opened.paths, QStringList{book});
    const excel::Sheet sheet = *excel::WorkbookReader(book).sheet(0);
    EXPECT_EQ(sheet.cell(3, 2).toString(), QStringLiteral("ETAT DES N.I.F. ERROGNES"));
    dm.reset();
}

// "Etat récupération T.V.A." from its command: March's pass to a workbook, the omitted pass asked too,
// an empty pass asks nothing.
// The "Excel" workbook of either return holds every document the return deducts, its period's invoices
// and those declared late in it, by invoice date; a document declared for the period but invoiced after
// it is deducted by neither and is not listed.
TEST(G50Workbook, HoldsWhatTheReturnDeducts)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("g50_workbook");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->setCurrentUserId(vorta::test::company::kCashier);
    dm->DOSSIERS().open();
    dm->PARAMETRES().open();
    db::executeSql(dm->TR_VORTA, "UPDATE CODE_TVA SET CODE = IIF(ID_TVA = 1, 'E3B22', 'E3B21')");
    // The three share the recovery month, March 2026, and differ by invoice date: within the
    // month, before it and after it. Only the first two are to be listed.
    const char* const documents[][2] = {
        {"FS-1", "2026-03-04"}, {"FS-2", "2025-12-20"}, {"FS-3", "2026-04-02"}};
    int id = 96000;
    for (const auto& [number, date] : documents)
        db::executeSql(
            dm->TR_VORTA,
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
            "ID_MAGAZIN, MOIS, ANNEE, TOTAL_TTC, TOTAL_TVA) VALUES (:ID, 5, :N, :D, 10, 1, 3, 2026, "
            "1190, 190)",
            {{"ID", ++id}, {"N", number}, {"D", QDate::fromString(date, Qt::ISODate)}});
    dm->TR_VORTA.commitRetaining();
    ScriptedInteraction ui;
    ui.confirmAnswers = {true, true};
    FixedClock clock(QDate(2026, 4, 2));
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.programFolder = vorta::test::tempRoot();
    QStringList books;
    // The list's size is read before the new name is added, so the first file is number 0. As the
    // list is cleared for each command, the second overwrites that file.
    context.askExcelFile = [&](QWidget*) {
        books << vorta::test::tempRoot() + QStringLiteral("/g50_book_%1.xlsx").arg(books.size());
        return books.last();
    };
    struct NoOpen : excel::DesktopOpener
    {
        void open(const QString&) override {}
    } noOpen;
    context.opener = &noOpen;
    // Both editors pass through this runner; the export button is the only thing pressed in
    // either.
    context.run = [&](QDialog& d) {
        if (auto* period = qobject_cast<TPERIODE_G50*>(&d)) {
            period->TYPE_PERIODE->setCurrentText("M");
            period->TYPE_PERIODEExit();
            period->MP->setCurrentIndex(2);
            return 1;
        }
        if (auto* editor = qobject_cast<TG50_2025*>(&d)) {
            editor->ExcelButton->click();
            return 1;
        }
        if (auto* editor = qobject_cast<TG50*>(&d)) {
            editor->Button3->click();
            return 1;
        }
        return 0;
    };
    CommandTable table;
    registerTaxCommands(table, {[&] { return context; }, nullptr});
    // The 2025 return first, then the older one: the same expectations must hold for both.
    for (const char* name : {"SrieG503Click", "SrieG50avectimbre1Click"}) {
        SCOPED_TRACE(name);
        books.clear();
        table.find(name)->handler();
        // Each command must ask for one file, and that file is read back next.
        ASSERT_EQ(books.size(), 1);
        const excel::Sheet sheet = *excel::WorkbookReader(books[0]).sheet(0);
        // The December invoice comes before the March one, so the order is by date and not by
        // insertion.
        EXPECT_EQ(sheet.cell(9, 6).toString(), "FS-2");
        EXPECT_EQ(sheet.cell(10, 6).toString(), "FS-1");
        // No document number on this row, so FS-3 is left out. The row carries the total instead:
        // 190 + 190 = 380.
        EXPECT_FALSE(sheet.cell(11, 6).isValid());
        EXPECT_DOUBLE_EQ(sheet.cell(11, 8).toDouble(), 380);
    }
    dm.reset();
}

// One purchase for each pass: FS-1 is invoiced in its recovery month, FS-2 earlier than it. Each
// must end up alone in a workbook of its own.
TEST(VatRecoveryCommand, EachPassWithDocumentsGoesToItsWorkbook)
{
    const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("recup_command");
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(copies);
    dm->setCurrentUserId(vorta::test::company::kCashier);
    dm->DOSSIERS().open();
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, "
                   "ID_FOURN, ID_MAGAZIN, MOIS, ANNEE, TOTAL_TTC, TOTAL_TVA) VALUES (96001, 5, "
                   "'FS-1', '2026-03-04', 10, 1, 3, 2026, 1190, 190)");
    // Invoiced in December 2025 but recovered in March 2026, which makes it an omitted document of
    // the March statement.
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, "
                   "ID_FOURN, ID_MAGAZIN, MOIS, ANNEE, TOTAL_TTC, TOTAL_TVA) VALUES (96002, 5, "
                   "'FS-2', '2025-12-20', 10, 1, 3, 2026, 595, 95)");
    dm->TR_VORTA.commitRetaining();
    // No answers are scripted; the test relies on a question without one being taken as Yes, as
    // both workbooks are expected.
    ScriptedInteraction ui;
    FixedClock clock(QDate(2026, 4, 2));
    widgets::ScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    QStringList books;
    context.askExcelFile = [&](QWidget*) {
        books << vorta::test::tempRoot() + QStringLiteral("/recup_%1.xlsx").arg(books.size());
        return books.last();
    };
    struct NoOpen : excel::DesktopOpener
    {
        void open(const QString&) override {}
    } noOpen;
    context.opener = &noOpen;
    context.run = [&](QDialog& d) {
        if (auto* period = qobject_cast<TPERIODE_G50*>(&d)) {
            // Sets the year itself rather than rely on the fiscal year of the company copy.
            period->ANNEE->setValue(2026);
            period->TYPE_PERIODE->setCurrentText("M");
            period->TYPE_PERIODEExit();
            period->MP->setCurrentIndex(2);
        }
        return 1;
    };
    CommandTable table;
    registerTaxCommands(table, {[&] { return context; }, nullptr});
    const Command* command = table.find("EtatrcuprationTVA1Click");
    ASSERT_NE(command, nullptr);
    command->handler();
    // Exactly one question for each pass and nothing else, so no warning about purchases without a
    // recovery month was given.
    EXPECT_EQ(ui.messages, (QStringList{"Exporter vers Excel", "Exporter vers Excel"}));
    ASSERT_EQ(books.size(), 2);
    // The files follow the order of the passes, the month first and the omitted documents second.
    const char* const numbers[] = {"FS-1", "FS-2"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(numbers[i]);
        const excel::Sheet sheet = *excel::WorkbookReader(books[i]).sheet(0);
        EXPECT_EQ(sheet.cell(9, 6).toString(), QString::fromLatin1(numbers[i]));
        // The row after the first document has no number, so the other pass's purchase has not
        // slipped in.
        EXPECT_FALSE(sheet.cell(10, 6).isValid());
    }
    // The heading of the second workbook carries the suffix the command adds to the period label
    // for omitted documents.
    EXPECT_TRUE(excel::WorkbookReader(books[1]).sheet(0)->cell(6, 0).toString().endsWith("T.V.A. OMISE"));
    dm.reset();
}

} // namespace
} // namespace vorta::tax::ui
