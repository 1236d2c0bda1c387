/*
 * Runs each test on its own database copy, opened through one TDM whose rule sets are given
 * pointers to the fixture's clock, scripted ui and stock guard. SetUp installs the rules before it
 * opens the datasets, and mode has to be chosen before that because the stock guard takes it on
 * construction. Tests then open a list and work on the same datasets through the TDM. exec, value
 * and stockOf share the TDM's transaction and so see uncommitted rows, while committed goes by the
 * path of the database copy instead.
 */
#pragma once
// The data module on fresh copies of the test company with the sales rules, the entry-document rules
// and the stock module's exit guard, the clerk ALI logged in, a fixed clock (14 March 2026) and
// scripted answers; one kind of other exit ("Casse") and one kind of other entry ("Don").
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "sales/rules/sales_rules.h"
#include "stock/entry_document_rules.h"
#include "stock/other_entries.h"
#include "stock/other_exits.h"
#include "stock/other_movement_prints.h"

#include <gtest/gtest.h>
#include <iostream>

namespace vorta::stock::test {

using vorta::test::m;

class OtherMovementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("other_movements");
        dm = vorta::test::openDataModule(copies);
        ref = std::make_unique<TDM_REF_ENTREE>(*dm);
        exitGuard = std::make_unique<StockGuard>(dm->TR_VORTA, mode);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        rules::SalesRulesDeps deps;
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("ALI"); };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        rules::installSalesLineRules(*dm, deps);
        rules::installSalesHeaderRules(*dm, deps);
        installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        ensureOtherMovementQueries(*dm);
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
        exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
        // Committed so that the two kinds and the barcode survive a later rollback and can be seen
        // from a second connection.
        dm->TR_VORTA.commitRetaining();
        dm->setCurrentUserId(7);
        if (mode == StockMode::EntryReference)
            entryReferenceMode();
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->ds("REGLEMENTS").open();
        dm->DOSSIERS().open();
        dm->ds("UNITES").open();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        // ref was built on *dm, so it has to go first.
        ref.reset();
        dm.reset();
    }

    void entryReferenceMode()
    {
        // This table is reached through T_GEST_DOS, which needs its own commit; DOSSIERS is then
        // reopened so that it reads the new value.
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
        dm->T_GEST_DOS.commitRetaining();
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
        // Article 1's opening stock of 100 at 600.00 thereby becomes the batch INV1. Purchases
        // booked after SetUp are not touched by this.
        exec("UPDATE INVENTAIRE SET REF_ENTREE = 'INV1'");
        dm->TR_VORTA.commitRetaining();
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    double stockOf(int article, int depot = 1)
    {
        // The year's last day lies after the movements the tests write, so they all count.
        return value("SELECT STOCK FROM EN_STOCK(:A, :M, :D)",
                     {{"A", article}, {"M", depot}, {"D", QDate(2026, 12, 31)}})
            .toDouble();
    }
    QVariant committed(const QString& sql) { return vorta::test::committedValue(copies.company, sql); }

    // What "Bons de sorties" and "Bons d'entrees" open before their lists.
    std::unique_ptr<OtherExitList> exitList()
    {
        // Closed first because a test may call this twice, and the second call must reread what
        // has been saved in between.
        data::Dataset& h = dm->ENTET_SORTIES();
        h.close();
        h.setParam("NATURE_SORTIE", 10);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.open();
        return std::make_unique<OtherExitList>(*dm, ui, clock, documents::ListUser{7, false});
    }
    std::unique_ptr<OtherEntryList> entryList()
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", 10);
        h.setSlot("ORDER", "order by ENTETE_ENTREES.DATE_FACT desc");
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        // Here the period condition is itself written into the query text; exitList sets just the
        // parameters.
        h.setSqlLine(2, "AND DATE_FACT BETWEEN :D1 AND :D2");
        h.open();
        return std::make_unique<OtherEntryList>(*dm, ui, clock, documents::ListUser{7, false});
    }

    StockMode mode = StockMode::AverageCost; // set by a derived fixture before SetUp
    vorta::test::CompanyCopies copies;
    // clock and ui are declared before dm, so they outlive it: the installed rules keep their
    // addresses.
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDM_REF_ENTREE> ref;
    std::unique_ptr<StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
};

} // namespace vorta::stock::test
