// The bills screen TNOMENCLATURES opened through its menu commands on the test company: a norm typed
// with its materials and packaging kept by "Valider", left without a trace by "Annuler" and Escape,
// Enter through a row, the norm guard, the copy of another norm through the picker and the rights.
#include "production/ui/bom_commands.h"

#include "core/commands/commands.h"
#include "core/db/database.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/rules.h"
#include "production/bill_of_materials.h"
#include "production/ui/nomenclatures.h"
#include "production/ui/pf.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::production;
using namespace vorta::production::ui;
using data::Dataset;
using widgets::DatasetGrid;

namespace {

// SetUp inserts the three articles through these constants, but its bill rows and several count
// queries write 101, 102 and 104 as literals, so a changed id must be changed there too.
constexpr qint64 kFlour = 101, kSugar = 102, kCarton = 104;
// Ids of the two norms SetUp creates: 10 under family 1 starts without rows, 12 under family 3
// starts with one material and one packaging row. The SQL texts repeat both numbers as literals.
constexpr qint64 kStandard = 10, kCementNorm = 12;
// Screen columns of a bill grid.
constexpr int kRefColumn = 0, kQteColumn = 2, kRoundingColumn = 4, kWasteRateColumn = 5, kWasteQtyColumn = 6;

// A test puts its steps in "use" (and "pick"), then calls open(): the command's handler builds the
// dialog and hands it to context.run, which calls the steps while the screen is alive. Whatever
// concerns the screen is checked inside the steps, and what reached the database is queried after
// open() returns.
class BillsScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The company takes the running test's name, so two tests of this fixture do not ask for
        // the same one.
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        dm->PARAMETRES().open();
        // The last value goes to MATIERE: the two articles with 2 serve as materials in the tests
        // and the one with 5 as packaging.
        for (const auto& [id, ref, name, kind] :
             std::initializer_list<std::tuple<qint64, const char*, const char*, int>>{
                 {kFlour, "FAR", "Farine", 2}, {kSugar, "SUC", "Sucre", 2}, {kCarton, "CART", "Carton", 5}})
            exec(
                "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
                "CONDITIONNEMENT) VALUES (:ID, :REF, :D, 1, :K, 1, 19, 0)",
                {{"ID", id}, {"REF", ref}, {"D", name}, {"K", kind}});
        // These two are the whole content of CAT_PROD that AnnulerAndEscapeLeaveNothing expects to
        // find again, so a third norm added here changes its count.
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (10, 1, 'Standard')");
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (12, 3, 'Ciment')");
        // MAT_EMB separates the two halves of a bill: 1 for a row of the materials grid, 2 for one
        // of the packaging grid. The quantity 3 is the total the import test reads in the footer.
        exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, ARRONDI) "
             "VALUES (1001, 12, 102, 1, 3, 1)");
        exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, ARRONDI) "
             "VALUES (1002, 12, 104, 2, 1, 1)");
        // Committed so that the rows above survive the rollbacks done later, by the tests
        // themselves and by a screen that is given up.
        dm->TR_VORTA.commitRetaining();
        // The rules speak through the same scripted interaction as the screen, so their warnings
        // land in ui.messages beside the screen's own, and tests that compare the whole list see
        // both.
        masterdata::installMasterDataRules(*dm, {&ui, {}});
        installBillOfMaterialsRules(*dm, {&ui, [] { return 2; }});

        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        context.dm = dm.get();
        context.ui = &ui;
        context.reports = &reports;
        // The member is read at the time of the call, so a test may replace "rights" at any point
        // before it opens the screen.
        context.rights = [this](int) { return rights; };
        // Takes the place of a modal loop: the type of the dialog decides which steps run, and the
        // picker opened from the bills screen passes through here as well. The returned value is
        // Rejected whatever the steps did, which is why tests read s.result() inside "use".
        context.run = [this](QDialog& d) {
            if (auto* picker = dynamic_cast<TPF*>(&d)) {
                if (pick)
                    pick(*picker);
            } else if (auto* s = dynamic_cast<TNOMENCLATURES*>(&d)) {
                // The dialog is not shown by this runner, so its opening work is called by hand
                // and must come before the steps.
                s->FormShow();
                if (use)
                    use(*s);
            }
            return int(QDialog::Rejected);
        };
        registerBomCommands(table, {[this] { return context; }, nullptr, {}});
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    // Reads in the same transaction the screen writes in, so it also sees changes that are not
    // committed. A test that must prove a commit calls rollbackRetaining first.
    qint64 count(const QString& sql) { return db::selectValue(dm->TR_VORTA, sql).toLongLong(); }
    void open(const char* command = "Nomenclature1Click") { table.find(command)->handler(); }

    // The tile focused, a new norm "Nouvelle" typed, a material and a packaging row added.
    void typeNewNorm(TNOMENCLATURES& s)
    {
        // A failed ASSERT leaves this helper only; the steps that called it go on with what has
        // been typed so far.
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
        s.normAppend->click();
        QAbstractItemModel* norms = s.cxGrid4->model();
        // The dataset's record number serves directly as the row of the grid's model, here and in
        // the other tests.
        ASSERT_TRUE(norms->setData(norms->index(dm->ds("CAT_PROD").recNo(), 0), "Nouvelle"));
        for (const auto& [part, article, qte] : {std::tuple{BillPart::Materials, kFlour, "2.5"},
                                                 std::tuple{BillPart::Packaging, kCarton, "1"}}) {
            (part == BillPart::Materials ? s.materialsNav : s.packagingNav).append->click();
            QAbstractItemModel* rows = (part == BillPart::Materials ? s.cxGrid2 : s.cxGrid3)->model();
            const int row = billRows(*dm, part).recNo();
            // The reference cell takes the article's id, not its reference text.
            ASSERT_TRUE(rows->setData(rows->index(row, kRefColumn), article));
            ASSERT_TRUE(rows->setData(rows->index(row, kQteColumn), qte));
        }
    }

    // Declared before dm, and therefore destroyed after it, because the rules installed in the
    // data module keep a pointer to it.
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    report::ReportProject reports;
    widgets::ScreenContext context;
    Rights rights = Rights::all();
    CommandTable table;
    std::function<void(TNOMENCLATURES&)> use;
    std::function<void(TPF&)> pick;
};

TEST_F(BillsScreen, BothMenuItemsOpenTheScreenBehindTheBillsRight)
{
    for (const char* command : {"Nomenclatures1Click", "Nomenclature1Click"}) {
        SCOPED_TRACE(command);
        const Command* c = table.find(command);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->check, CommandCheck::Screen);
        EXPECT_EQ(c->screen, kBillsScreen);
        // Set inside the steps and checked after open(): without it, a command that opened nothing
        // would pass, since the expectations inside would not run.
        bool shown = false;
        use = [&](TNOMENCLATURES& s) {
            shown = true;
            EXPECT_EQ(s.windowTitle(), "Nomenclatures");
            EXPECT_TRUE(dm->ds("PF").isActive());
        };
        open(command);
        EXPECT_TRUE(shown);
        // Closing the screen must close the datasets it worked on, otherwise the second command
        // would start on ones left open by the first.
        for (const char* name : {"PF", "CAT_PROD", "NOMENCLATURES", "EMBALLAGES", "MATIERES", "EMBALLAGE"})
            EXPECT_FALSE(dm->ds(name).isActive()) << name;
    }
}

TEST_F(BillsScreen, ANormTypedWithItsRowsIsKeptByValider)
{
    use = [&](TNOMENCLATURES& s) {
        typeNewNorm(s);
        // The rounding shown in words, each grid with its own captions.
        for (const auto& [grid, part] :
             {std::pair{s.cxGrid2, BillPart::Materials}, {s.cxGrid3, BillPart::Packaging}})
            EXPECT_EQ(grid->model()->index(billRows(*dm, part).recNo(), kRoundingColumn).data().toString(),
                      "Ne pas arrondi");
        // The click does its whole work before returning, so the result can be read at once.
        s.cxButton1->click();
        EXPECT_EQ(s.result(), int(QDialog::Accepted));
    };
    open();
    dm->TR_VORTA.rollbackRetaining(); // "Valider" committed
    // A new label under family 1 shows that the norm was filed with the product focused while
    // typing, not with the family of the other norm.
    const qint64 norm =
        db::selectValue(dm->TR_VORTA,
                        "SELECT ID_CAT_PROD FROM CAT_PROD WHERE ID_FAM_PROD = 1 AND LIBELLE = 'Nouvelle'")
            .toLongLong();
    ASSERT_GT(norm, 0);
    // Two rows must match: flour as a material with 2.5 and carton as packaging with 1. ARRONDI
    // and PROD_STRICT were not typed, so their value 1 comes from the defaults of a new row;
    // ARRONDI 1 is what the grid showed as "Ne pas arrondi".
    EXPECT_EQ(db::selectValue(
                  dm->TR_VORTA,
                  "SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :N AND ((ID_MATIERE = 101 "
                  "AND MAT_EMB = 1 AND QTE = 2.5) OR (ID_MATIERE = 104 AND MAT_EMB = 2 AND QTE = 1)) "
                  "AND ARRONDI = 1 AND PROD_STRICT = 1",
                  {{"N", norm}})
                  .toLongLong(),
              2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
}

TEST_F(BillsScreen, ARowLeftWithoutAnArticleIsNotStored)
{
    use = [&](TNOMENCLATURES& s) {
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
        s.materialsNav.append->click();
        QAbstractItemModel* rows = s.cxGrid2->model();
        ASSERT_TRUE(rows->setData(rows->index(billRows(*dm, BillPart::Materials).recNo(), kQteColumn), "3"));
        s.cxButton1->click();
    };
    open();
    // Still the two rows of SetUp: the typed quantity 3 did not save the row that has no article.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES"), 2);
}

// The waste is a rate or a quantity: typing one clears the other, but going through the other's cell
// without typing (Tab opens its editor on "0") keeps what was typed.
TEST_F(BillsScreen, TheWasteTypedIsKeptWhenTheOtherWasteCellIsPassedThrough)
{
    struct Case
    {
        const char* what;
        const char* quantityTyped; // nullptr: the quantity's editor left as it opened
        const char* rate;
        const char* quantity;
    };
    // With 10 typed as the rate, writing the quantity's own value back leaves 10 and 0, while
    // typing 2 as the quantity brings the rate back to 0 and leaves 0 and 2.
    const Case cases[] = {
        {"the quantity passed through", nullptr, "10", "0"},
        {"a quantity typed after the rate", "2", "0", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases type the same norm in one company, so what the first one saved is removed.
        // The removal is committed, or the rollback after open() would bring it back.
        exec("DELETE FROM NOMENCLATURES WHERE ID_MATIERE = 101");
        exec("DELETE FROM CAT_PROD WHERE LIBELLE = 'Nouvelle'");
        dm->TR_VORTA.commitRetaining();
        use = [&](TNOMENCLATURES& s) {
            typeNewNorm(s);
            QAbstractItemModel* rows = s.cxGrid2->model();
            const int row = billRows(*dm, BillPart::Materials).recNo();
            ASSERT_TRUE(rows->setData(rows->index(row, kWasteRateColumn), "10"));
            const QModelIndex quantity = rows->index(row, kWasteQtyColumn);
            // Writing the cell's edit value back unchanged is what an editor does when it closes
            // without typing.
            ASSERT_TRUE(rows->setData(quantity, c.quantityTyped
                                                    ? QVariant(QString::fromLatin1(c.quantityTyped))
                                                    : quantity.data(Qt::EditRole)));
            s.cxButton1->click();
        };
        open();
        dm->TR_VORTA.rollbackRetaining();
        EXPECT_EQ(
            db::selectValue(dm->TR_VORTA,
                            "SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_MATIERE = 101 AND TX_DECHET = :R "
                            "AND QTE_DECHET = :Q",
                            {{"R", c.rate}, {"Q", c.quantity}})
                .toLongLong(),
            1);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
}

TEST_F(BillsScreen, AnnulerAndEscapeLeaveNothing)
{
    for (const char* way : {"Annuler", "Escape"}) {
        SCOPED_TRACE(way);
        // Both ways share one interaction, and the comparison below is with the full list of
        // messages.
        ui.messages.clear();
        use = [&](TNOMENCLATURES& s) {
            typeNewNorm(s);
            if (QByteArray(way) == "Escape")
                QTest::keyClick(&s, Qt::Key_Escape);
            else
                s.cxLabel1->click();
            EXPECT_EQ(s.result(), int(QDialog::Rejected));
        };
        open();
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kGiveUpBillChanges)});
        // No rollback is called here, and count() would see pending rows, so the totals of SetUp
        // prove that the screen itself undid the norm and its two rows.
        EXPECT_EQ(count("SELECT COUNT(*) FROM CAT_PROD"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES"), 2);
    }
}

TEST_F(BillsScreen, EnterInTheQuantityAsksForAnotherRowOnlyWithAQuantity)
{
    struct Case
    {
        const char* qte;
        bool asked;
    };
    for (const Case& c : {Case{"0", false}, Case{"", false}, Case{"2.5", true}}) {
        SCOPED_TRACE(c.qte);
        ui.messages.clear();
        // Answers No to the question about another row. It is set again on every turn, because the
        // cases that do not ask leave it unused.
        ui.confirmAnswers = {false};
        use = [&](TNOMENCLATURES& s) {
            ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
            s.materialsNav.append->click();
            QAbstractItemModel* rows = s.cxGrid2->model();
            const int row = billRows(*dm, BillPart::Materials).recNo();
            ASSERT_TRUE(rows->setData(rows->index(row, kRefColumn), kFlour));
            // The outcome is not asserted, unlike the article's: the cases include an empty text,
            // and what counts is where the cursor goes afterwards.
            rows->setData(rows->index(row, kQteColumn), c.qte);
            s.cxGrid2->setCurrentIndex(rows->index(row, kQteColumn));
            s.billCellSubmitted(BillPart::Materials);
            // With 2.5 the question is asked and, even after No, the cursor goes back to the
            // reference column; with "0" or an empty quantity it stays where it was.
            EXPECT_EQ(s.cxGrid2->currentIndex().column(), c.asked ? kRefColumn : kQteColumn);
        };
        open();
        EXPECT_EQ(ui.messages, c.asked ? QStringList{QString::fromUtf8(kAnotherBillRow)} : QStringList{});
    }
}

TEST_F(BillsScreen, AProductWithoutANormTakesNoRow)
{
    use = [&](TNOMENCLATURES& s) {
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
        dm->ds("CAT_PROD").remove(); // answered Yes: the product is left without a norm
        // The record was removed through the dataset, not through the grid, so the screen is told
        // by hand that the focused norm changed.
        s.cxGridDBTableView1FocusedRecordChanged();
        // Drops the question asked by the removal, so that the final comparison holds the warning
        // of the refused row alone.
        ui.messages.clear();
        s.packagingNav.append->click();
        EXPECT_EQ(billRows(*dm, BillPart::Packaging).state(), data::DatasetState::Browse);
        EXPECT_EQ(billRows(*dm, BillPart::Packaging).recordCount(), 0);
        EXPECT_FALSE(s.cxGrid3->isAppending());
    };
    open();
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kAddNormFirst)});
}

TEST_F(BillsScreen, ImporterCopiesTheNormChosenInThePicker)
{
    // Runs inside the click on cxButton3 below, while the bills screen is still open. The product
    // is located before its norm, since norm 12 belongs to family 3.
    pick = [&](TPF& picker) {
        ASSERT_TRUE(dm->ds("TPF_PF").locate("ID_ART", 3));
        ASSERT_TRUE(dm->ds("TPF_CAT_PROD").locate("ID_CAT_PROD", kCementNorm));
    };
    use = [&](TNOMENCLATURES& s) {
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
        ASSERT_TRUE(dm->ds("CAT_PROD").locate("ID_CAT_PROD", kStandard));
        s.cxButton3->click();
        // The copied norm has one row in each part, and its single material has the quantity 3,
        // hence the footer's 3.000.
        EXPECT_EQ(billRows(*dm, BillPart::Materials).recordCount(), 1);
        EXPECT_EQ(billRows(*dm, BillPart::Packaging).recordCount(), 1);
        EXPECT_EQ(s.materialsFooter->text(), "QTE : 3.000");
    };
    open();
    dm->TR_VORTA.rollbackRetaining(); // the copy was committed
    // Norm 10 had no rows and "Valider" was not clicked, so the two rows left after the rollback
    // were committed by the import itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 10"), 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
}

TEST_F(BillsScreen, WithoutModifierANewRowIsTypedButAStoredOneStaysAsItIs)
{
    // The two rights refused here take away the edit and remove buttons and leave the append one.
    rights = Rights{true, true, false, false, true, true};
    use = [&](TNOMENCLATURES& s) {
        // isVisibleTo is needed because the dialog is not shown: isVisible would be false for all
        // the buttons, whatever the rights.
        EXPECT_TRUE(s.materialsNav.append->isVisibleTo(&s));
        EXPECT_FALSE(s.materialsNav.edit->isVisibleTo(&s));
        EXPECT_FALSE(s.materialsNav.remove->isVisibleTo(&s));
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 1));
        s.materialsNav.append->click();
        QAbstractItemModel* rows = s.cxGrid2->model();
        const int row = billRows(*dm, BillPart::Materials).recNo();
        EXPECT_TRUE(rows->flags(rows->index(row, kRefColumn)) & Qt::ItemIsEditable);
        ASSERT_TRUE(rows->setData(rows->index(row, kRefColumn), kSugar));
        ASSERT_TRUE(rows->setData(rows->index(row, kQteColumn), "4"));
        // Posting is the turning point: the same cells that took the article and the quantity a
        // moment ago must no longer be editable.
        s.materialsNav.post->click();
        EXPECT_FALSE(rows->flags(rows->index(row, kRefColumn)) & Qt::ItemIsEditable);
        EXPECT_FALSE(rows->flags(rows->index(row, kQteColumn)) & Qt::ItemIsEditable);
        s.cxButton1->click();
    };
    open();
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 10 AND ID_MATIERE = 102 AND QTE = 4"),
        1);
}

// The wheel over a row's open article list scrolls the rows: it never picks another article, in the
// materials grid or the packaging grid.
TEST_F(BillsScreen, TheWheelOverAnOpenArticleListNeverChangesTheRow)
{
    use = [&](TNOMENCLATURES& s) {
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 3));
        for (const auto& [part, article] :
             {std::pair{BillPart::Materials, kSugar}, std::pair{BillPart::Packaging, kCarton}}) {
            SCOPED_TRACE(int(part));
            DatasetGrid& grid = *(part == BillPart::Materials ? s.cxGrid2 : s.cxGrid3);
            Dataset& rows = billRows(*dm, part);
            ASSERT_EQ(rows.field("ID_MATIERE").value().toLongLong(), article);
            // Both the reference column and the one next to it open an article list, so both are
            // tried.
            for (int column : {kRefColumn, kRefColumn + 1}) {
                const QModelIndex cell = grid.model()->index(0, column);
                grid.setFocus();
                grid.setCurrentIndex(cell);
                grid.edit(cell);
                auto* list = grid.viewport()->findChild<QComboBox*>();
                ASSERT_NE(list, nullptr);
                // One notch up, one down, one up: the steps do not cancel out, so a list that
                // followed the wheel would end on another article whenever one stands above the
                // current one.
                for (int delta : {120, -120, 120}) {
                    QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(),
                                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                      false);
                    QApplication::sendEvent(list, &wheel);
                }
                // Leaving the cell keeps what the open list holds.
                grid.setCurrentIndex(grid.model()->index(0, kQteColumn));
                // Lets the events queued by the closing editor run before the row is read.
                QApplication::processEvents();
                EXPECT_EQ(rows.field("ID_MATIERE").value().toLongLong(), article);
            }
        }
        s.cxButton1->click();
    };
    open();
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 12 AND ((ID_MATIERE = 102 AND "
              "MAT_EMB = 1) OR (ID_MATIERE = 104 AND MAT_EMB = 2))"),
        2);
}

} // namespace

TEST_F(BillsScreen, AMaterialRefusedTwiceLeavesTheCursorTypingInItsCell)
{
    use = [&](TNOMENCLATURES& s) {
        // The test is about keyboard focus, which needs a shown and active window; the runner
        // gives neither.
        s.show();
        QApplication::setActiveWindow(&s);
        ASSERT_TRUE(dm->ds("PF").locate("ID_ART", 3));
        s.materialsNav.append->click();
        QAbstractItemModel* rows = s.cxGrid2->model();
        const QModelIndex ref = rows->index(billRows(*dm, BillPart::Materials).recNo(), kRefColumn);
        // Refused, because sugar is already a material of norm 12; the next line checks that the
        // article stays empty.
        rows->setData(ref, kSugar);
        EXPECT_TRUE(billRows(*dm, BillPart::Materials).field("ID_MATIERE").isNull());
        // The warning's box took the focus away while the cell's editor closed: the window gets it back
        // with no widget to hand it to.
        s.cxGrid2->setCurrentIndex(ref);
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        s.billCellSubmitted(BillPart::Materials);
        EXPECT_EQ(s.cxGrid2->currentIndex(), ref);
        // An open editor of the cell holds the focus.
        EXPECT_TRUE(s.cxGrid2->viewport()->isAncestorOf(QApplication::focusWidget()));
        // The row still has no article, so accepting the screen drops it and the count below finds
        // the one material of SetUp.
        s.cxButton1->click();
    };
    open();
    EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(kMaterialTwice)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 12 AND MAT_EMB = 1"), 1);
}
