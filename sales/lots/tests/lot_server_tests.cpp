// Two workstations selling the last bags of one lot at once, through the private Firebird server on
// the loopback interface (scripts/fbserver.sh, started once for the run by the CTest fixture): both
// type their lines while the other has not saved, so each line passes on its own; the second save
// sees the first one's commit, is refused, and the lot never goes below zero.
#include "core/common/clock.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "sales/lots/lot_stock.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"
#include "sales/tests/soak/soak_rig.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales::lots::test {

using vorta::test::m;

namespace {

constexpr int kCement = 3;

// One workstation: its own attachment to the company on the server, the sales rules with the
// company's guard, and the lot guard of the lot sale entry.
struct Workstation
{
    TDM dm;
    ScriptedInteraction ui;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    std::unique_ptr<LotStockGuard> lotGuard;
    rules::SalesRulesDeps deps;
    SalesLogin login;
    QTemporaryDir programDir;

    Workstation(const soak::Server& server, const soak::Company& company, const Clock& clock, int user)
    {
        dm.DataModuleCreate({server.user, server.password});
        dm.VORTA.setDatabaseName(db::connectionString(server.address(), company.company));
        dm.GEST_DOS.setDatabaseName(db::connectionString(server.address(), company.list));
        dm.VORTA.connect();
        dm.GEST_DOS.connect();
        exitGuard = std::make_unique<stock::StockGuard>(dm.TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        lotGuard = std::make_unique<LotStockGuard>(dm.TR_VORTA);
        deps.clock = &clock;
        const QString name = soak::userName(user);
        deps.userName = [name] { return name; };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        rules::installSalesLineRules(dm, deps);
        rules::installSalesHeaderRules(dm, deps);
        dm.PARAMETRES().open();
        dm.MAGAZINS().open();
        dm.ds("REGLEMENTS").open();
        dm.ds("COMPTES").open();
        dm.setCurrentUserId(100 + user);
        dm.DOSSIERS().open();
        login.userName = name;
        login.userId = 100 + user;
    }

    std::unique_ptr<SalesList> openList()
    {
        data::Dataset& h = dm.ENTET_SORTIES();
        h.close();
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        h.setParam("NATURE_SORTIE", 1);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        data::Dataset& clients = dm.CLIENTS();
        clients.close();
        clients.setParam("C", 1);
        clients.open();
        h.open();
        return std::make_unique<SalesList>(dm, ui, *deps.clock, login,
                                           SalesListOptions{1, programDir.path()});
    }

    EntryOptions options(const EntryRequest& r)
    {
        EntryOptions o;
        o.kind = r.kind;
        o.inserted = r.inserted;
        o.stockGuard = lotGuard.get();
        o.lotList = &lotList(dm);
        return o;
    }

    // The header filled and one line of `quantity` bags of lot L9 posted, uncommitted.
    void type(SalesEntry& e, double quantity)
    {
        data::Dataset& h = dm.ENTET_SORTIES();
        h.field("DATE_PIECE").setValue(QDate(2026, 3, 2));
        h.field("ID_CLIENT").setValue(1);
        e.customerExit();
        h.field("ID_REGLEMENT").setValue(1);
        ASSERT_TRUE(e.gridEnter().ok);
        data::Dataset& s = dm.SORTIES();
        if (!s.isEditing())
            s.append();
        s.field("ID_ARTICLE").setValue(kCement);
        s.field("REF_ENTREE").setValue("L9");
        s.field("CR_U").set(m("100.00"));
        s.field("TAUX_TVA").set(m("9.00"));
        s.field("QUANTITE").setValue(quantity);
        s.field("P_U_A_REM").set(m("150.00"));
        ASSERT_TRUE(e.gridExit());
    }
};

class LotServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = soak::readServer();
        company = soak::prepareCompany(server, 2);
        auto d = soak::connect(server, company.company);
        db::Transaction tr(*d);
        db::executeSql(tr,
                       "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                       "QUANTITE, COUT, VALEUR, REF_ENTREE) VALUES (9001, '2026-01-01', 3, 1, 5, 100, 500, "
                       "'L9')");
        tr.commit();
    }
    void TearDown() override { company.remove(); }

    double lotStock()
    {
        auto d = soak::connect(server, company.company);
        db::Transaction tr(*d);
        return db::selectValue(tr, "SELECT SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) FROM VIEW_MOUVEMENTS "
                                   "WHERE ID_ARTICLE = 3 AND ID_MAGAZIN = 1 AND REF_ENTREE = 'L9'")
            .toDouble();
    }

    soak::Server server;
    soak::Company company;
    FixedClock clock{QDateTime(QDate(2026, 4, 15), QTime(10, 0))};
};

} // namespace

TEST_F(LotServerTest, TheSecondSaleOfTheLastUnitsIsRefused)
{
    Workstation a(server, company, clock, 1), b(server, company, clock, 2);
    auto listA = a.openList();
    auto listB = b.openList();
    bool savedA = false, savedB = true;
    listA->add([&](const EntryRequest& ra) {
        SalesEntry ea(a.dm, a.ui, clock, a.login, a.options(ra));
        ea.show();
        a.type(ea, 4);
        listB->add([&](const EntryRequest& rb) {
            SalesEntry eb(b.dm, b.ui, clock, b.login, b.options(rb));
            eb.show();
            b.type(eb, 3); // 3 of the 5 bags: A's 4 are not committed yet
            savedA = ea.save();
            savedB = eb.save();
            if (!savedB)
                eb.cancel();
        });
    });
    EXPECT_TRUE(savedA) << a.ui.messages.join(" | ").toStdString();
    EXPECT_FALSE(savedB);
    EXPECT_TRUE(b.ui.messages.join(" ").contains("Quantité insuffisante en stock"))
        << b.ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(lotStock(), 1);
}

} // namespace vorta::sales::lots::test
