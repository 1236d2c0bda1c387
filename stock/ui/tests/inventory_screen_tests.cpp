// The opening inventory as a user types it: "Stock début d'exercice" from the menu's command,
// entry unlocked, a row keyed in the grid (article, depot, quantity, cost), "Valider".
#include "core/commands/commands.h"
#include "core/common/clock.h"
#include "core/testing/data_module.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/rules.h"
#include "masterdata/ui/pickers.h"
#include "stock/inventory_rules.h"
#include "stock/ui/inventaire.h"
#include "stock/ui/stock_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    settle();
    key(QApplication::focusWidget(), Qt::Key_Return);
}

TEST(InventoryScreen, ARowTypedWithKeysIsValidatedAtTheYearStart)
{
    ScriptedInteraction ui;
    QTemporaryDir folder;
    FixedClock clock{QDateTime(QDate(2026, 3, 20), QTime(9, 30))};
    std::unique_ptr<TDM> dm = vorta::test::openDataModule(vorta::test::freshTestCompany("inventory_screen"));
    masterdata::installMasterDataRules(*dm, {&ui, folder.path()});
    installInventoryRules(*dm);
    db::executeSql(dm->TR_VORTA, "UPDATE INVENTAIRE SET DATE_INVENTAIRE = '2025-12-31'");
    dm->TR_VORTA.commitRetaining();
    dm->PARAMETRES().open();
    dm->DOSSIERS().open();

    LoginState login{vorta::test::company::kCashier, QStringLiteral("caisse")};
    int shown = 0;
    StockScreenContext context;
    context.dm = dm.get();
    context.ui = &ui;
    context.clock = &clock;
    context.login.userId = login.userId;
    context.login.userName = login.userName;
    context.programFolder = folder.path();
    context.rights = [](int) { return Rights::all(); };
    masterdata::ui::giveMasterDataScreens(context);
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
        EXPECT_TRUE(screen->isColumnShown("COUT"));          // the cashier is a super-administrator
        EXPECT_FALSE(screen->isColumnShown("CARTONS"));      // no pallets in this company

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
        typeCell("IM");                 // "CIM", the cement, picked by its reference
        key(QApplication::focusWidget(), Qt::Key_Return); // its designation, kept
        typeCell(QStringLiteral("Dépôt A")); // the depot, completed
        typeCell("25");                 // QTE
        typeCell("700");                // COUT
        screen->cxButton1->click();     // Valider
        settle();
        return d.result();
    };

    CommandTable table;
    registerStockCommands(table, {[&] { return context; }, nullptr});
    const Command* command = table.find("Inventaire1Click");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->label, QStringLiteral("Stock début d'exercice"));
    command->handler();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();

    dm->TR_VORTA.rollbackRetaining(); // Valider committed: nothing left to undo
    auto value = [&](const char* sql) { return db::selectValue(dm->TR_VORTA, QString::fromUtf8(sql)); };
    EXPECT_EQ(value("SELECT COUNT(*) FROM INVENTAIRE").toInt(), 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM INVENTAIRE WHERE DATE_INVENTAIRE = '2026-01-01'").toInt(), 3);
    EXPECT_EQ(value("SELECT REF || '/' || ID_MAGAZIN || '/' || QUANTITE || '/' || COUT || '/' || VALEUR || '/' || "
                    "ID_UNITE FROM INVENTAIRE WHERE ID_ARTICLE = 3 AND ID_MAGAZIN = 2")
                  .toString()
                  .toStdString(),
              "CIM/2/25.00000000000000/700.00/17500.00/2");
    EXPECT_FALSE(dm->ds("INVENTAIRE").isActive());                 // closed by the command
    EXPECT_EQ(dm->ARTICLES().sqlLine(1), "WHERE ID_ART IS NOT NULL"); // services back in the articles
}

} // namespace
} // namespace vorta::stock::ui
