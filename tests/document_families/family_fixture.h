#pragma once
// The test company opened as the program opens it, each family's menu commands registered with its
// screens' context, and a modal runner handing every screen shown to the step the test gives for it.
#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "production/ui/production_commands.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/supplier_orders.h"
#include "purchases/ui/purchase_commands.h"
#include "sales/lots/ui/lot_sales_commands.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/proformas/ui/proforma_commands.h"
#include "sales/rules/sales_rules.h"
#include "sales/ui/sales_commands.h"
#include "stock/entry_document_rules.h"
#include "stock/transfer_rules.h"
#include "stock/ui/stock_commands.h"
#include "treasury/expenses.h"
#include "treasury/notes.h"
#include "treasury/settlement_rules.h"
#include "treasury/ui/treasury_commands.h"
#include "ui_common/document_list_screen.h"
#include "weighbridge/ui/weighbridge_commands.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace vorta::test::families {

class FamilyFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        copies = freshTestCompany(currentTestName());
        dm = openDataModule(copies);
        dm->setCurrentUserId(7);
        dm->PARAMETRES().open();
        dm->DOSSIERS().open();
        dm->MAGAZINS().open();
        installDocumentRules();
        stock::ui::registerTransferCommands(commands,
                                            {[this] { return screens<stock::ui::StockScreenContext>(); }});
        stock::ui::registerOtherMovementCommands(
            commands, {[this] { return screens<stock::ui::StockScreenContext>(); }});
        purchases::ui::registerPurchaseCommands(
            commands, {[this] { return screens<purchases::ui::PurchaseScreenContext>(); }});
        sales::ui::registerSalesCommands(commands,
                                         {[this] { return screens<sales::ui::SalesScreenContext>(); }});
        sales::lots::ui::registerLotSalesCommands(
            commands, {[this] { return screens<sales::ui::SalesScreenContext>(); }});
        sales::ui::registerProformaCommands(commands,
                                            {[this] { return screens<sales::ui::ProformaScreenContext>(); }});
        production::ui::registerProductionCommands(
            commands, {[this] { return screens<production::ui::ProductionScreenContext>(); }});
        treasury::ui::registerTreasuryCommands(
            commands, {[this] { return screens<treasury::ui::TreasuryScreenContext>(); }, nullptr});
        // The ticket register reads a scale on TCP; nothing answers there, and it waits without a word.
        const QString comportIni = scaleFolder.filePath(QStringLiteral("Comport.ini"));
        QFile comport(comportIni);
        if (comport.open(QIODevice::WriteOnly))
            comport.write("[COM Port]\nTCP=1\nHost=127.0.0.1\nPort=1\nImprimer=0\n");
        comport.close();
        weighbridge::ui::registerWeighbridgeCommands(
            commands, {[this, comportIni] {
                auto c = screens<weighbridge::ui::WeighbridgeScreenContext>();
                c.comportIni = comportIni;
                return c;
            }});
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        dm.reset();
    }

    // The rules of the datasets the list screens work on (sales headers and lines, also those of the other
    // exits, transfers, entry documents, purchases, proformas, settlements, expenses), as the program
    // installs them on its data module: what a list does to a header (its lines deleted with it...) goes
    // through them.
    void installDocumentRules()
    {
        rules::SalesRulesDeps sales;
        sales.clock = &clock;
        sales.userName = [] { return QStringLiteral("ALI"); };
        sales.ui = &ui;
        rules::installSalesLineRules(*dm, sales);
        rules::installSalesHeaderRules(*dm, sales);
        stock::installTransferRules(*dm);
        stock::installEntryDocumentRules(*dm, {&clock, sales.userName});
        purchases::rules::installPurchaseRules(*dm);
        rules::installProformaRules(*dm);
        purchases::installSupplierOrderRules(*dm);
        treasury::installSettlementRules(*dm, sales.userName);
        treasury::installExpenseRules(*dm, sales.userName);
        treasury::installNoteRules(*dm);
    }

    template <typename Context> Context screens()
    {
        Context c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = 7;
        c.rights = [](int) { return Rights::all(); };
        c.run = [this](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            if (onScreen)
                onScreen(d);
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    // Runs the menu command `name`; the screens it shows go to onScreen.
    void run(const QString& name)
    {
        const Command* c = commands.find(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        c->handler();
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }

    QTemporaryDir scaleFolder;
    CompanyCopies copies;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    CommandTable commands;
    std::function<void(QDialog&)> onScreen;
};

} // namespace vorta::test::families
