#pragma once
// The data module on fresh copies of the test company (core/testing/test_company.h) with the
// sales rules and the stock module's exit guard, the clerk ALI logged in, a fixed clock and
// scripted answers. The tests rely on the test company as it stands: two depots, "A terme" and
// "Espèces" (with stamp duty), the cash account, the counter customer, the tile and the cement in
// stock, the laying service.
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/qt_printers.h"
#include "core/testing/scripted_interaction.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"

#include <gtest/gtest.h>

namespace vorta::sales::test {

using vorta::test::m;

inline std::string show(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toString(2).toStdString();
    return v.toString().toStdString();
}

inline std::string show(Money v)
{
    return v.toString(2).toStdString();
}

// A register portal answering as told (the real one is a web service).
class ScriptedPortal : public RegisterPortal
{
public:
    bool configured = false; // an installation without portal settings
    RegisterSearchResult answer;
    QString failure; // not empty: the search throws it
    QStringList searched;

    bool settingsLoaded() override { return configured; }
    RegisterSearchResult searchByRc(const QString& rc) override
    {
        searched << rc;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        return answer;
    }
};

struct LineSpec
{
    int article;
    double quantity;
    const char* price;
    const char* vatRate;
};

class SalesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("sales");
        companyPath = copies.company;
        dm = vorta::test::openDataModule(copies);
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("ALI"); };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        rules::installSalesLineRules(*dm, deps);
        rules::installSalesHeaderRules(*dm, deps);
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->ds("REGLEMENTS").open();
        dm->ds("COMPTES").open();
        dm->setCurrentUserId(7);
        dm->DOSSIERS().open();
        dm->CLIENTS().setParam("C", 1);
        login.userName = "ALI";
        login.userId = 7;
    }

    void TearDown() override { dm.reset(); }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    // What another workstation sees: only what was committed.
    QVariant committedValue(const QString& sql) { return vorta::test::committedValue(companyPath, sql); }
    void setCompanySwitch(const QString& column, const QVariant& v)
    {
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET " + column + " = :V WHERE ID_DOS = 1",
                       {{"V", v}});
        dm->T_GEST_DOS.commitRetaining();
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
    }

    // What the main-menu command does before it shows the list.
    std::unique_ptr<SalesList> openList(int kind)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        h.close();
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        h.setParam("NATURE_SORTIE", kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        data::Dataset& clients = dm->CLIENTS();
        clients.close();
        clients.setSqlLine(1, kind == 3 ? "WHERE ((CLIENT = :C) or (MIXTE = 1))"
                                        : "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 1);
        clients.open();
        h.open();
        return std::make_unique<SalesList>(*dm, ui, clock, login, SalesListOptions{kind, programDir.path()});
    }

    EntryOptions entryOptions(const EntryRequest& r)
    {
        EntryOptions o;
        o.kind = r.kind;
        o.inserted = r.inserted;
        o.portal = &portal;
        o.stockGuard = guard.get();
        return o;
    }

    // Types a line the way the grid and its pickers fill it; the line is left being edited.
    void typeLine(const LineSpec& l)
    {
        data::Dataset& s = dm->SORTIES();
        if (!s.isEditing())
            s.append();
        s.field("ID_ARTICLE").setValue(l.article);
        s.field("TAUX_TVA").set(m(l.vatRate));
        s.field("QUANTITE").setValue(l.quantity);
        s.field("P_U_A_REM").set(m(l.price));
    }

    // Fills the header of the entry screen and its lines, leaving the grid; false when a check or a
    // line refused.
    bool fill(SalesEntry& e, int customer, const QDate& date, int mode, const std::vector<LineSpec>& lines)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        h.field("DATE_PIECE").setValue(date);
        if (!e.dateExit().ok)
            return false;
        h.field("ID_CLIENT").setValue(customer);
        e.customerExit();
        h.field("ID_REGLEMENT").setValue(mode);
        if (!e.gridEnter().ok)
            return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                try {
                    dm->SORTIES().post();
                } catch (const data::ValidationError& err) {
                    ui.messages << err.message();
                    return false;
                }
                dm->SORTIES().append();
            }
            typeLine(lines[i]);
        }
        return e.gridExit();
    }

    // "Ajouter" in the list of `kind`, with `work` run on the open entry screen.
    void addDocument(SalesList& list, const std::function<void(SalesEntry&)>& work)
    {
        list.add([&](const EntryRequest& r) {
            SalesEntry entry(*dm, ui, clock, login, entryOptions(r));
            entry.show();
            work(entry);
            entry.close();
        });
    }

    // Adds and saves a document; its id, or empty when it was not saved.
    QVariant addAndSave(SalesList& list, int customer, const QDate& date, int mode,
                        const std::vector<LineSpec>& lines)
    {
        QVariant id;
        addDocument(list, [&](SalesEntry& e) {
            if (fill(e, customer, date, mode, lines) && e.save())
                id = dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
            else
                e.cancel();
        });
        return id;
    }

    QVariant headerValue(const QVariant& id, const QString& column)
    {
        return value("SELECT " + column + " FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", id}});
    }

    std::unique_ptr<TDM> dm;
    QString companyPath;
    QTemporaryDir programDir;
    FixedClock clock{QDateTime(QDate(2026, 4, 15), QTime(14, 30, 25, 123))};
    ScriptedInteraction ui;
    ScriptedPortal portal;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    rules::SalesRulesDeps deps;
    SalesLogin login;
};

} // namespace vorta::sales::test
