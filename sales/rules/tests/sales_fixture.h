#pragma once
// The data module on fresh copies of the test company with the sales rules installed, a fixed
// clock and a stock guard whose answer the test chooses. Beyond the test company these tests rely
// on: the customer EURL Atlas trading under an approval (AG-77), the tile sold by cartons of 12 in
// unit 3 (which the test company lacks), the cement in unit 5, a driver and a truck, and no opening
// stock (the guard is scripted; the suite that asks the real guard writes its own).
#include "core/dm/tdm.h"
#include "core/rules/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/qt_printers.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"
#include "sales/rules/sales_rules.h"

#include <gtest/gtest.h>
#include <map>

namespace vorta::rules::test {

using vorta::test::m;

inline std::string show(Money v)
{
    return v.toString(4).toStdString();
}

// Answers as told and, like a guard that stores the line to let the stock procedures see it, writes
// the line into the open transaction before it answers.
class ScriptedStockGuard : public StockGuard
{
public:
    explicit ScriptedStockGuard(TDM& dm) : m_dm(dm) {}

    struct Call
    {
        qint64 article, depot;
        QDate date;
        double quantity;
        std::optional<qint64> lineId;
    };
    std::vector<Call> calls;
    std::optional<QString> answer; // empty: accept
    bool writes = true;
    StockGuard* forwardTo = nullptr; // a real guard answers instead

    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override
    {
        calls.push_back({article, depot, date, quantity, lineId});
        if (forwardTo)
            return forwardTo->check(article, depot, date, quantity, lineId, refEntree);
        if (writes) {
            data::Dataset& s = m_dm.SORTIES();
            if (lineId)
                db::executeSql(m_dm.TR_VORTA, "UPDATE SORTIES SET QUANTITE = :Q WHERE ID_SORTIE = :ID",
                               {{"Q", quantity}, {"ID", *lineId}});
            else
                db::executeSql(m_dm.TR_VORTA,
                               "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES "
                               "(:ID, :H, :A, :Q)",
                               {{"ID", s.field("ID_SORTIE").value()},
                                {"H", s.field("ID_ENTETE").value()},
                                {"A", article},
                                {"Q", quantity}});
        }
        return answer;
    }

private:
    TDM& m_dm;
};

class SalesRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("rules"));
        seed();
        guard = std::make_unique<ScriptedStockGuard>(*dm);
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("ALI"); };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        installSalesLineRules(*dm, deps);
        installSalesHeaderRules(*dm, deps);
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->ds("REGLEMENTS").open();
        dm->setCurrentUserId(7);
        dm->DOSSIERS().open();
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
    void setSetting(const QString& column, const QVariant& v)
    {
        data::Dataset& p = dm->PARAMETRES();
        p.edit();
        p.field(column).setValue(v);
        p.post();
    }

    void seed()
    {
        db::Transaction& tr = dm->TR_VORTA;
        using vorta::test::setRow;
        setRow(tr, "CLIENTS", "ID_CLIENT", 2, {{"RC_AGR", "AGREMENT"}, {"REF_RC", "AG-77"}});
        setRow(tr, "ARTICLES", "ID_ART", 1, {{"ID_UNITE", 3}, {"CONDITIONNEMENT", 12}});
        setRow(tr, "ARTICLES", "ID_ART", 3, {{"ID_UNITE", 5}});
        exec("DELETE FROM INVENTAIRE");
        exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Karim B.')");
        exec("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE) VALUES (1, 'Hino', '01234-118-19')");
        tr.commitRetaining();
    }

    // A new document of `kind` for customer 1, left in insert mode.
    data::Dataset& newDocument(int kind)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        if (!h.isActive()) {
            h.setParam("NATURE_SORTIE", kind);
            h.setParam("D1", QDate(2026, 1, 1));
            h.setParam("D2", QDate(2026, 12, 31));
            h.open();
        }
        h.append();
        h.field("NATURE_SORTIE").setValue(kind);
        h.field("NUM_PIECE").setValue("00000");
        h.field("DATE_PIECE").setValue(QDate(2026, 3, 10));
        h.field("ID_CLIENT").setValue(1);
        return h;
    }

    // Appends a line and fills it the way the entry screen does; not posted.
    data::Dataset& newLine(int article, double quantity, const char* price, const char* vatRate = "19")
    {
        data::Dataset& s = dm->SORTIES();
        s.append();
        s.field("ID_ARTICLE").setValue(article);
        s.field("QUANTITE").setValue(quantity);
        s.field("TAUX_TVA").set(m(vatRate));
        s.field("P_U_A_REM").set(m(price));
        return s;
    }

    // Wraps every change rule of a dataset so that the test sees which rules ran.
    std::map<QString, int>& countRules(data::Dataset& d)
    {
        for (int i = 0; i < d.fieldCount(); ++i) {
            data::Field& f = d.field(i);
            if (!f.onChange)
                continue;
            f.onChange.add([this](data::Field& x) { ++fired[x.name()]; });
        }
        return fired;
    }

    std::unique_ptr<TDM> dm;
    FixedClock clock{QDate(2026, 4, 15)};
    ScriptedInteraction ui;
    std::unique_ptr<ScriptedStockGuard> guard;
    SalesRulesDeps deps;
    std::map<QString, int> fired;
};

} // namespace vorta::rules::test
