// The opening inventory as a user types it: "Stock début d'exercice" from the menu's command,
// entry unlocked, a row keyed in the grid (article, depot, quantity, cost), "Valider".
#include "core/commands/commands.h"
#include "core/common/clock.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/data_module.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/rules.h"
#include "masterdata/ui/pickers.h"
#include "stock/inventory_rules.h"
#include "stock/ui/imprt_article.h"
#include "stock/ui/inventaire.h"
#include "stock/ui/stock_commands.h"
#include "ui_common/filter_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorta::stock::ui {
namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void key(QWidget* w, Qt::Key k)
{
    QTest::keyClick(w, k);
    settle();
}

// Types into the cell editor that has the focus, then Enter.
void typeCell(const QString& text)
{
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    settle();
    key(QApplication::focusWidget(), Qt::Key_Return);
}

// The canonical company with its opening inventory dated the day before the year, and the context
// the "Stock" menu gives its screens.
struct InventoryScreenCompany
{
    InventoryScreenCompany()
    {
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("inventory_screen"));
        masterdata::installMasterDataRules(*dm, {&ui, folder.path()});
        installInventoryRules(*dm);
        db::executeSql(dm->TR_VORTA, "UPDATE INVENTAIRE SET DATE_INVENTAIRE = '2025-12-31'");
        dm->TR_VORTA.commitRetaining();
        // The cashier types costs: an administrator.
        setAdministrator(1, 0);
        dm->PARAMETRES().open();
        dm->DOSSIERS().open();
        LoginState login{vorta::test::company::kCashier, QStringLiteral("caisse")};
        context.dm = dm.get();
        context.ui = &ui;
        context.clock = &clock;
        context.login.userId = login.userId;
        context.login.userName = login.userName;
        context.programFolder = folder.path();
        context.rights = [](int) { return Rights::all(); };
        masterdata::ui::giveMasterDataScreens(context);
    }

    // The cashier's USERS flags ADM and SUPER_ADM.
    void setAdministrator(int adm, int superAdm)
    {
        db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET ADM = :A, SUPER_ADM = :S WHERE USERS = 'caisse'",
                       {{"A", adm}, {"S", superAdm}});
        dm->T_GEST_DOS.commitRetaining();
    }

    // Runs "Stock début d'exercice" from the menu's command.
    void runCommand()
    {
        CommandTable table;
        registerStockCommands(table, {[&] { return context; }, nullptr});
        const Command* command = table.find("Inventaire1Click");
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->label, QStringLiteral("Stock début d'exercice"));
        command->handler();
    }

    QVariant value(const char* sql) { return db::selectValue(dm->TR_VORTA, QString::fromUtf8(sql)); }

    ScriptedInteraction ui;
    QTemporaryDir folder;
    FixedClock clock{QDateTime(QDate(2026, 3, 20), QTime(9, 30))};
    std::unique_ptr<TDM> dm;
    StockScreenContext context;
};

void show(QDialog& d)
{
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    settle();
}

TEST(InventoryScreen, ARowTypedWithKeysIsValidatedAtTheYearStart)
{
    InventoryScreenCompany company;
    TDM* dm = company.dm.get();
    ScriptedInteraction& ui = company.ui;
    StockScreenContext& context = company.context;
    int shown = 0;
    context.run = [&](QDialog& d) {
        auto* screen = dynamic_cast<TINVENTAIRE*>(&d);
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return 0;
        ++shown;
        screen->show();
        QApplication::setActiveWindow(screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        settle();
        EXPECT_EQ(screen->dt->date(), QDate(2025, 12, 31)); // the first row's date until Valider
        EXPECT_TRUE(screen->isColumnShown("COUT"));         // the cashier is an administrator
        EXPECT_FALSE(screen->isColumnShown("CARTONS"));     // no pallets in this company

        QTest::mouseClick(screen->ver, Qt::LeftButton, {}, QPoint(4, screen->ver->height() / 2));
        settle();
        EXPECT_FALSE(screen->ver->isChecked());
        widgets::DatasetGrid* grid = screen->INVENTAIRES;
        grid->setFocus();
        settle();
        key(grid, Qt::Key_Insert);
        EXPECT_EQ(dm->ds("INVENTAIRE").state(), data::DatasetState::Insert);
        grid->setCurrentIndex(grid->columnsModel()->index(grid->currentIndex().row(), 0));
        key(grid, Qt::Key_C);
        EXPECT_TRUE(grid->isEditing());
        typeCell("IM");                                   // "CIM", the cement, picked by its reference
        key(QApplication::focusWidget(), Qt::Key_Return); // its designation, kept
        typeCell(QStringLiteral("Dépôt A"));              // the depot, completed
        typeCell("25");                                   // QTE
        typeCell("700");                                  // COUT
        screen->cxButton1->click();                       // Valider
        settle();
        // The filter row, at every key and whatever the case.
        EXPECT_EQ(grid->model()->rowCount(), 3);
        QLineEdit* ref = screen->filterRow->box("REF");
        ref->setFocus();
        QTest::keyClicks(ref, "cim");
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 1);
        ref->clear();
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 3);
        return d.result();
    };

    company.runCommand();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();

    dm->TR_VORTA.rollbackRetaining(); // Valider committed: nothing left to undo
    auto value = [&](const char* sql) { return company.value(sql); };
    EXPECT_EQ(value("SELECT COUNT(*) FROM INVENTAIRE").toInt(), 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM INVENTAIRE WHERE DATE_INVENTAIRE = '2026-01-01'").toInt(), 3);
    EXPECT_EQ(
        value("SELECT REF || '/' || ID_MAGAZIN || '/' || QUANTITE || '/' || COUT || '/' || VALEUR || '/' || "
              "ID_UNITE FROM INVENTAIRE WHERE ID_ARTICLE = 3 AND ID_MAGAZIN = 2")
            .toString()
            .toStdString(),
        "CIM/2/25.00000000000000/700.00/17500.00/2");
    EXPECT_FALSE(dm->ds("INVENTAIRE").isActive());                    // closed by the command
    EXPECT_EQ(dm->ARTICLES().sqlLine(1), "WHERE ID_ART IS NOT NULL"); // services back in the articles
}

// The cost and the value of the opening stock are shown to the administrators only (USERS.ADM of the
// logged-in name); being a super-administrator does not show them.
TEST(InventoryScreen, CostAndValueColumnsAreTheAdministratorsOnly)
{
    struct Case
    {
        const char* name;
        int adm, superAdm;
        bool shown;
    };
    const Case cases[] = {
        {"an administrator", 1, 0, true},
        {"a super-administrator who is no administrator", 0, 1, false},
        {"a plain user", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryScreenCompany company;
        company.setAdministrator(c.adm, c.superAdm);
        int shown = 0;
        company.context.run = [&](QDialog& d) {
            auto* screen = dynamic_cast<TINVENTAIRE*>(&d);
            EXPECT_NE(screen, nullptr);
            if (!screen)
                return 0;
            ++shown;
            show(*screen);
            EXPECT_EQ(screen->isColumnShown("COUT"), c.shown);
            EXPECT_EQ(screen->isColumnShown("VALEUR"), c.shown);
            EXPECT_TRUE(screen->isColumnShown("QTE"));
            return 0;
        };
        company.runCommand();
        EXPECT_EQ(shown, 1);
    }
}

// A company costing lot by lot types each lot's reference and expiry on its opening-stock row (the lot
// list of the sales shows that expiry); the others see neither column.
TEST(InventoryScreen, ALotCostingCompanyTypesTheLotsExpiry)
{
    for (const bool byLot : {false, true}) {
        SCOPED_TRACE(byLot ? "by lot" : "average cost");
        InventoryScreenCompany company;
        TDM* dm = company.dm.get();
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = :T WHERE ID_DOS = 1",
                       {{"T", byLot ? 2 : 0}});
        dm->T_GEST_DOS.commitRetaining();
        dm->setCurrentUserId(vorta::test::company::kCashier); // the company row is the user's
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
        company.context.run = [&](QDialog& d) {
            auto* screen = dynamic_cast<TINVENTAIRE*>(&d);
            EXPECT_NE(screen, nullptr);
            if (!screen)
                return 0;
            show(*screen);
            EXPECT_EQ(screen->isColumnShown("REF. ENTREE"), byLot);
            EXPECT_EQ(screen->isColumnShown("PEREMPTION"), byLot);
            if (byLot) {
                QTest::mouseClick(screen->ver, Qt::LeftButton, {}, QPoint(4, screen->ver->height() / 2));
                settle();
                widgets::DatasetGrid* grid = screen->INVENTAIRES;
                const int row = grid->currentIndex().row() < 0 ? 0 : grid->currentIndex().row();
                auto* model = grid->columnsModel();
                EXPECT_TRUE(model->setData(model->index(row, screen->columnOf("REF. ENTREE")), "LOT-9"));
                EXPECT_TRUE(
                    model->setData(model->index(row, screen->columnOf("PEREMPTION")), QDate(2027, 4, 30)));
                screen->cxButton1->click(); // Valider
                settle();
            }
            return d.result();
        };
        company.runCommand();
        if (byLot)
            EXPECT_EQ(
                company.value("SELECT DATE_PEREMPTION FROM INVENTAIRE WHERE REF_ENTREE = 'LOT-9'").toDate(),
                QDate(2027, 4, 30))
                << company.ui.messages.join(" | ").toStdString();
    }
}

// An empty inventory: entering the grid starts a row, so "+" must not start a second one and store
// the first empty.
TEST(InventoryScreen, PlusOnAnEmptyInventoryStartsOneRow)
{
    InventoryScreenCompany company;
    TDM* dm = company.dm.get();
    db::executeSql(dm->TR_VORTA, "DELETE FROM INVENTAIRE");
    dm->TR_VORTA.commitRetaining();
    company.context.run = [&](QDialog& d) {
        auto* screen = dynamic_cast<TINVENTAIRE*>(&d);
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return 0;
        show(*screen);
        QTest::mouseClick(screen->ver, Qt::LeftButton, {}, QPoint(4, screen->ver->height() / 2));
        settle();
        QTest::mouseClick(screen->navAppend, Qt::LeftButton);
        settle();
        widgets::DatasetGrid* grid = screen->INVENTAIRES;
        EXPECT_EQ(grid->model()->rowCount(), 1);
        grid->setCurrentIndex(grid->columnsModel()->index(grid->currentIndex().row(), 0));
        key(grid, Qt::Key_C);
        typeCell("IM");
        key(QApplication::focusWidget(), Qt::Key_Return); // the designation, kept
        typeCell(QStringLiteral("Dépôt A"));
        typeCell("25");
        typeCell("700");
        screen->cxButton1->click(); // Valider
        settle();
        return d.result();
    };
    company.runCommand();
    EXPECT_TRUE(company.ui.messages.isEmpty()) << company.ui.messages.join(" | ").toStdString();
    EXPECT_EQ(company.value("SELECT COUNT(*) FROM INVENTAIRE").toInt(), 1);
    EXPECT_EQ(company.value("SELECT COUNT(*) FROM INVENTAIRE WHERE ID_ARTICLE IS NULL").toInt(), 0);
}

// "Importer": the rows and columns typed into the form, the workbook chosen, the import's rows kept
// pending with the screen's, and "Valider" dating them all at the year's first day.
TEST(InventoryScreen, AWorkbookImportedFromTheFormIsValidatedWithTheRest)
{
    InventoryScreenCompany company;
    const QString workbook = company.folder.filePath(QStringLiteral("stock.xlsx"));
    {
        excel::WorkbookWriter w(workbook);
        const QList<QVariantList> rows = {{"Ref", "Designation", "Qte", "Cout"},
                                          {"AB1", "Abrasif", 4, 2.5},
                                          {"AB2", "Brosse", "quatre", 3}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                w.writeValue(r, c, rows[r][c]);
        w.close();
    }
    company.context.askWorkbook = [&](QWidget*) { return workbook; };
    auto type = [](QSpinBox* box, int value) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
    };
    QStringList shown;
    company.context.run = [&](QDialog& d) {
        shown << d.objectName();
        show(d);
        if (auto* form = dynamic_cast<Timprt_article*>(&d)) {
            type(form->pl, 2);
            type(form->dl, 3);
            type(form->ref_col, 1);
            type(form->des_col, 2);
            type(form->qte_col, 3);
            type(form->cout_col, 4);
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            settle();
        } else if (auto* screen = dynamic_cast<TINVENTAIRE*>(&d)) {
            QTest::mouseClick(screen->cxButton5, Qt::LeftButton);
            settle();
            screen->cxButton1->click(); // Valider
            settle();
        }
        return d.result();
    };
    company.runCommand();
    EXPECT_EQ(shown, QStringList({"TINVENTAIRE", "Timprt_article"}));
    EXPECT_TRUE(company.ui.messages.isEmpty()) << company.ui.messages.join(" | ").toStdString();
    company.dm->TR_VORTA.rollbackRetaining();
    // The text quantity skips its row; the article of the other one is made and stocked at its cost.
    EXPECT_EQ(company.value("SELECT COUNT(*) FROM ARTICLES WHERE REF IN ('AB1', 'AB2')").toInt(), 1);
    EXPECT_EQ(company
                  .value("SELECT CAST(I.QUANTITE AS NUMERIC(18,3)) || '/' || I.COUT || '/' || "
                         "I.DATE_INVENTAIRE FROM INVENTAIRE I "
                         "JOIN ARTICLES A ON A.ID_ART = I.ID_ARTICLE WHERE A.REF = 'AB1'")
                  .toString()
                  .toStdString(),
              "4.000/2.50/2026-01-01");
    EXPECT_EQ(company.value("SELECT COUNT(*) FROM INVENTAIRE WHERE DATE_INVENTAIRE <> '2026-01-01'").toInt(),
              0);
}

// A workbook without depots, on a company whose sales depot is not chosen yet: "Importer" asks for the
// depot first, and the rows enter the one the user picks on the form.
TEST(InventoryScreen, AWorkbookWithoutDepotsEntersTheDepotPickedOnTheForm)
{
    InventoryScreenCompany company;
    db::executeSql(company.dm->TR_VORTA, "UPDATE PARAMETRES SET ID_DEFALUT_DEPOT = NULL");
    company.dm->TR_VORTA.commitRetaining();
    company.dm->PARAMETRES().reopen();
    const QString workbook = company.folder.filePath(QStringLiteral("stock.xlsx"));
    {
        excel::WorkbookWriter w(workbook);
        w.writeValue(0, 0, "AB1");
        w.writeValue(0, 1, "Abrasif");
        w.writeValue(0, 2, 4);
        w.close();
    }
    int asked = 0;
    company.context.askWorkbook = [&](QWidget*) {
        ++asked;
        return workbook;
    };
    const QString second = company.value("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = 2").toString();
    company.context.run = [&](QDialog& d) {
        show(d);
        if (auto* form = dynamic_cast<Timprt_article*>(&d)) {
            EXPECT_EQ(form->depot->currentIndex(), -1);
            for (auto [box, value] : {std::pair{form->ref_col, 1}, {form->des_col, 2}, {form->qte_col, 3}}) {
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, QString::number(value));
                QTest::keyClick(box, Qt::Key_Tab);
            }
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            settle();
            EXPECT_EQ(company.ui.messages, QStringList{QString::fromUtf8(kChooseDepot)});
            EXPECT_EQ(asked, 0);
            EXPECT_TRUE(form->isVisible());
            company.ui.messages.clear();
            form->depot->setCurrentIndex(form->depot->findText(second));
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            settle();
        } else if (auto* screen = dynamic_cast<TINVENTAIRE*>(&d)) {
            QTest::mouseClick(screen->cxButton5, Qt::LeftButton);
            settle();
            screen->cxButton1->click(); // Valider
            settle();
        }
        return d.result();
    };
    company.runCommand();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(company.ui.messages.isEmpty()) << company.ui.messages.join(" | ").toStdString();
    company.dm->TR_VORTA.rollbackRetaining();
    EXPECT_EQ(company
                  .value("SELECT I.ID_MAGAZIN FROM INVENTAIRE I JOIN ARTICLES A ON A.ID_ART = I.ID_ARTICLE "
                         "WHERE A.REF = 'AB1'")
                  .toInt(),
              2);
    EXPECT_EQ(company.value("SELECT COUNT(*) FROM INVENTAIRE WHERE ID_MAGAZIN IS NULL").toInt(), 0);
}

} // namespace
} // namespace vorta::stock::ui
