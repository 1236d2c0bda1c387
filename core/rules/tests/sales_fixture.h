/*
 * Gives the sales rule tests a fresh, seeded pair of databases and a data module wired to test
 * doubles. SetUp connects the module, seeds both databases, installs the line and header rules
 * with the shared dependencies, then opens the lookup datasets. Tests start a document with
 * newDocument, add lines with newLine, and read results from the fields or through value(), which
 * runs SQL in the same transaction the helpers write in. The rules reach the clock, the dialogue
 * stub and the stock guard through deps, so the module must go before those objects do.
 */
#pragma once
// A company database and a company-file list database built from the project's scripts, a small
// catalogue (two depots, two payment modes, three articles, two customers), the data module with the
// sales rules installed, a fixed clock and a stock guard whose answer the test chooses.
#include "core/dm/tdm.h"
#include "core/rules/sales_rules.h"
#include "core/rules/stock_guard.h"
#include "core/testing/db_fixture.h"

#include <gtest/gtest.h>
#include <map>

namespace vorta::rules::test {

// Dereferences the parse result unchecked, so the text must be a valid amount such as "11.9"; a
// typing error in a test has no defined outcome.
inline Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Fixed four decimals give amounts one spelling: m("11.9") becomes "11.9000", and a failed
// comparison prints readable figures.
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
    // Filled before any forwarding or writing, so a call is recorded whichever path answers it.
    std::vector<Call> calls;
    std::optional<QString> answer; // empty: accept
    bool writes = true;
    StockGuard* forwardTo = nullptr; // a real guard answers instead

    // A forwarded call returns the real guard's answer and skips both the scripted write and the
    // scripted answer. Otherwise the write happens even when the answer is a refusal, so a test
    // can see what the caller does with a line already in the transaction.
    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override
    {
        calls.push_back({article, depot, date, quantity, lineId});
        if (forwardTo)
            return forwardTo->check(article, depot, date, quantity, lineId, refEntree);
        if (writes) {
            data::Dataset& s = m_dm.SORTIES();
            // A known line id means the row is already stored, so only its quantity changes.
            // Without one the row is inserted under the key and header key of the current SORTIES
            // record, which must be set by then.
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
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({"SYSDBA", {}});
        // The database names point to fresh copies and must be set before connecting, so one
        // test's rows do not reach the next.
        dm->VORTA.setDatabaseName(vorta::test::freshCompanyCopy("rules"));
        dm->GEST_DOS.setDatabaseName(vorta::test::freshListCopy("rules_list"));
        dm->VORTA.connect();
        dm->GEST_DOS.connect();
        // Seeding comes before the lookup datasets are opened below, so that they load the seeded
        // rows.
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
        // User 7 is the one that seed() links to company 1 in USERS_DOSSIERS, and is set before
        // DOSSIERS opens.
        dm->setCurrentUserId(7);
        dm->DOSSIERS().open();
    }

    // Members are destroyed in reverse order, which would leave the module until last, after the
    // guard, the dialogue stub and the counters its rules refer to. Resetting it here makes it go
    // first.
    void TearDown() override { dm.reset(); }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    // Edits the open dataset instead of running SQL, so its current row holds the new value at
    // once, without a reopen.
    void setSetting(const QString& column, const QVariant& v)
    {
        data::Dataset& p = dm->PARAMETRES();
        p.edit();
        p.field(column).setValue(v);
        p.post();
    }

    void seed()
    {
        // The stamp duty figures drive the header tests: rate 1 percent, minimum 5, maximum 2500,
        // no rounding. A total of 1190 thus gives 11.9.
        exec("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_AU, TAUX_TIMBRE, VAL_MIN_TIMBRE, "
             "VAL_MAX_TIMBRE, "
             "ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, ID_CODE_TAP, ID_CODE_TLS, PROD_STRICT, USE_PALETTE) "
             "VALUES (1, 2026, '2026-12-31', 1, 5, 2500, 0, 3, 0, 7, 8, 1, 0)");
        exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, ID_COMMUNE) VALUES "
             "(1, 'Dépôt central', 'Zone industrielle, Sétif', 'Fabrication de carreaux', '19011234567', "
             "'000219012345678', '19/00-1234567B21', 1901)");
        exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, ID_COMMUNE) VALUES "
             "(2, 'Dépôt Alger', 'Rue des Frères, Alger', 'Négoce', '16019999999', '000216099999999', "
             "'16/00-7654321B20', 1601)");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (1, 'A terme', 0)");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (2, 'Espèces', 1)");
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CONTRAT, CLIENT, ADRESSE1, ADRESSE2, I_F, "
             "RC_AGR, "
             "REF_RC) VALUES (1, 'C0001', 'SARL El Nour', 'CT-2026-04', 1, 'Cité 20 Août', 'Bordj', "
             "'099919000', "
             "'REGISTRE', '34/00-0011223B19')");
        // CONTRAT and ADRESSE2 are left null on purpose for the tests: switching to this customer
        // keeps the old contract, and the address is joined from one part only.
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, ADRESSE1, I_F, RC_AGR, REF_RC) "
             "VALUES (2, 'C0002', 'EURL Atlas', 1, 'Oran', '099931000', 'AGREMENT', 'AG-77')");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, "
             "CONDITIONNEMENT) "
             "VALUES (1, 'CR30', 'Carreau 30x30', 3, 4, 1, 12)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, "
             "CONDITIONNEMENT) "
             "VALUES (2, 'POSE', 'Pose au m2', 4, 1, 0, 0)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, "
             "CONDITIONNEMENT) "
             "VALUES (3, 'CIM', 'Ciment 50 kg', 5, 4, 1, 0)");
        exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Karim B.')");
        exec("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE) VALUES (1, 'Hino', '01234-118-19')");
        dm->TR_VORTA.commitRetaining();
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, CAPITAL, NIS, BAREME_TIMBRE) "
                       "VALUES (1, 'A01', 'SPA Céramique du Hodna', 150000000, '000219010203040', 2)");
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 7, 1)");
        dm->T_GEST_DOS.commitRetaining();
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
    // Later than the 10 March date that newDocument sets, so a defaulted date can be told from a
    // typed one.
    FixedClock clock{QDate(2026, 4, 15)};
    ScriptedInteraction ui;
    std::unique_ptr<ScriptedStockGuard> guard;
    SalesRulesDeps deps;
    std::map<QString, int> fired;
};

} // namespace vorta::rules::test
