#pragma once
// The data module on fresh copies of the test company with the rules the direct purchase-and-sale
// writes through (entry documents, purchases, sales lines and headers with the stock module's exit
// guard), the clerk ALI, a fixed clock (15 April 2026) and scripted answers. The test company keeps
// 100 tiles (article 1) and 50 bags of cement (article 3) in depot 1; suppliers 10 and 11, customers 1
// and 2, payment modes 1 "A terme" (no stamp duty) and 2 "Espèces" (stamp duty).
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "purchases/rules/purchase_rules.h"
#include "sales/rules/sales_rules.h"
#include "stock/entry_document_rules.h"
#include "weighbridge/direct_purchase_sale.h"

#include <gtest/gtest.h>
#include <iostream>

namespace vorta::weighbridge::test {

using vorta::test::m;

// One workstation: its own data module on the company database, with the rules installed.
struct Workstation
{
    explicit Workstation(const vorta::test::CompanyCopies& copies, const Clock& clock, UserInteraction& ui)
    {
        dm = vorta::test::openDataModule(copies);
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        sales.clock = &clock;
        sales.userName = [] { return QStringLiteral("ALI"); };
        sales.stockGuard = guard.get();
        sales.ui = &ui;
        rules::installSalesLineRules(*dm, sales);
        rules::installSalesHeaderRules(*dm, sales);
        stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        purchases::rules::installPurchaseRules(*dm);
        dm->setCurrentUserId(7);
        for (const char* name : {"REGLEMENTS", "UNITES", "DEVISES", "COMPTES"})
            dm->ds(name).open();
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->DOSSIERS().open();
        logic = std::make_unique<DirectPurchaseSale>(*dm, ui, clock, QStringLiteral("ALI"), guard.get());
        // The workstation's user may add purchases and sales; the screen's tests refuse them.
        logic->setRights([](int) { return Rights::all(); });
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    rules::SalesRulesDeps sales;
    std::unique_ptr<DirectPurchaseSale> logic;
};

class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        station = std::make_unique<Workstation>(copies, clock, ui);
        dm = station->dm.get();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        station.reset();
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    QVariant committed(const QString& sql) { return vorta::test::committedValue(copies.company, sql); }
    std::string text(const QString& sql) { return committed(sql).toString().toStdString(); }

    // A trip of 10 tiles bought from supplier 10 at 600.00 and sold to customer 1 at 800.00 from depot
    // 1, carried at 150.00 a unit.
    DirectTrip tilesTrip() const
    {
        DirectTrip t;
        t.date = QDate(2026, 4, 15);
        t.supplierInvoice = QStringLiteral("FA-2026/77");
        t.supplier = 10;
        t.purchaseMode = 1;
        t.product = 1;
        t.depot = 1;
        t.customer = 1;
        t.saleMode = 1;
        t.quantity = 10;
        t.transportQuantity = 10;
        t.purchasePrice = m("600");
        t.salePrice = m("800");
        t.transportPrice = m("150");
        t.destinationText = QStringLiteral("Oran");
        return t;
    }

    vorta::test::CompanyCopies copies;
    FixedClock clock{QDateTime(QDate(2026, 4, 15), QTime(9, 45, 10))};
    ScriptedInteraction ui;
    std::unique_ptr<Workstation> station;
    TDM* dm = nullptr;
};

} // namespace vorta::weighbridge::test
