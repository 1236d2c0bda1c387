// The "Tables" commands on the test company: the mixed third parties in both lists, and the price
// list valued at the fiscal year's last day.
#include "core/common/clock.h"
#include "core/testing/data_module.h"
#include "core/testing/documents.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/masterdata_commands.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace vorta;

namespace {

class TablesCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        dm->PARAMETRES().open();
        context.dm = dm.get();
        context.ui = &ui;
        context.clock = &clock;
        // Runs no event loop: the dialog is handed to the test's `shown` callback, then reported
        // as rejected, so a command that opens one returns at once. The test for an empty callback
        // is needed because calling an empty std::function throws.
        context.runModal = [this](QDialog& d) {
            if (shown)
                shown(d);
            return int(QDialog::Rejected);
        };
        context.rights = [](int) { return Rights::all(); };
        context.login = [] { return LoginState{}; };
    }

    CommandTable table(const masterdata::ui::MasterdataCommandHooks& hooks = {})
    {
        CommandTable t;
        masterdata::ui::registerMasterdataCommands(t, context, hooks);
        return t;
    }

    // Today for the commands: the documents dated November 2026 and January 2027 below both lie
    // after it.
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    CommandContext context;
    std::function<void(QDialog&)> shown;
};

} // namespace

TEST_F(TablesCommands, MixedThirdPartiesAreInTheCustomersAndInTheSuppliers)
{
    // CLIENT is 0, so MIXTE alone can bring this third party into the customers.
    db::executeSql(dm->TR_VORTA, "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                                 "VALUES (900, 'M0900', 'SARL Mixte', 0, 1)");
    dm->TR_VORTA.commitRetaining();
    const CommandTable commands = table();
    for (const char* command : {"Clients1Click", "Fournisseurs1Click"}) {
        SCOPED_TRACE(command);
        // Starts false for each command, so the second cannot pass on the first one's result, and
        // a dialog that never opens fails the test.
        bool listed = false;
        shown = [&](QDialog& d) {
            // A failed ASSERT leaves the lambda but not the test; `listed` then stays false and is
            // caught after the handler.
            ASSERT_NE(dynamic_cast<masterdata::ui::TCLIENTS*>(&d), nullptr);
            listed = dm->CLIENTS().locate("CODE", "M0900");
        };
        commands.find(command)->handler();
        EXPECT_TRUE(listed);
        // The list is closed again once the command returns, which is why the lookup is made while
        // the dialog is up.
        EXPECT_FALSE(dm->CLIENTS().isActive());
    }
}

TEST_F(TablesCommands, ThePriceListValuesTheStockAtTheFiscalYearsLastDay)
{
    // Without the stock screens' price list the entry stays disabled.
    EXPECT_FALSE(table().contains("Listedesprix1Click"));

    QMap<int, double> stock; // STOCK of the cement per depot as the list shows it
    masterdata::ui::MasterdataCommandHooks hooks;
    // Copies the figures during the call, because ETAT_STOCK is closed by the time the handler
    // returns.
    hooks.showPriceList = [&] {
        data::Dataset& list = dm->ds("ETAT_STOCK");
        ASSERT_TRUE(list.isActive());
        // The hook runs twice in this test; without this the second reading would be added to the
        // first.
        stock.clear();
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.valueAt(r, list.field("ID_ART").index()).toInt() == test::company::kCement)
                stock[list.valueAt(r, list.field("ID_MAGAZIN").index()).toInt()] +=
                    list.valueAt(r, list.field("STOCK").index()).toDouble();
    };
    const CommandTable commands = table(hooks);
    const Command* priceList = commands.find("Listedesprix1Click");
    ASSERT_NE(priceList, nullptr);
    EXPECT_EQ(priceList->check, CommandCheck::None);
    priceList->handler();
    // A copy taken as the baseline, so the test depends on the change in stock and not on what the
    // company starts with.
    const QMap<int, double> before = stock;

    // After today but within the year: counted; after the year's last day: not.
    test::StockDocuments documents(dm->TR_VORTA);
    // The two quantities differ so that the result tells which purchases were counted: 7 more is
    // right, 18 more would mean next year's was included.
    documents.purchase(QDate(2026, 11, 30), 7, Money::fromInt(100), test::company::kCement, 1, "JUIN");
    documents.purchase(QDate(2027, 1, 10), 11, Money::fromInt(100), test::company::kCement, 1, "JANV");
    priceList->handler();
    QMap<int, double> expected = before;
    // If depot 1 had no cement before, operator[] starts it at 0 and the expected value becomes 7.
    expected[1] += 7;
    EXPECT_EQ(stock, expected);
    EXPECT_FALSE(dm->ds("ETAT_STOCK").isActive());
}
