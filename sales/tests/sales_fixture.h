#pragma once
// A company database and a company-file list database built from the project's scripts, a small
// catalogue (two depots, two payment modes with and without stamp duty, a cash account, goods at
// 19 % and 9 % VAT with opening stock, a service, customers with the counter customer), the data
// module with the sales rules and the stock module's exit guard, a fixed clock and scripted answers.
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/db_fixture.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"

#include <gtest/gtest.h>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vorta::sales::test {

inline Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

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
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({"SYSDBA", {}});
        companyPath = vorta::test::freshCompanyCopy("sales");
        dm->VORTA.setDatabaseName(companyPath);
        dm->GEST_DOS.setDatabaseName(vorta::test::freshListCopy("sales_list"));
        dm->VORTA.connect();
        dm->GEST_DOS.connect();
        seed();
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
        // The data module's stored text of the article list names columns that VIEW_MOUVEMENTS does not
        // have; the same list over the view's own columns stands in for it.
        dm->ds("PRODUIT_A_VENDRE")
            .setSelectSql({"select M.ID_ARTICLE, A.REF, A.DESIGNATION, sum(M.QTE_INI + M.QTE_ENT - "
                           "M.QTE_SRT) as STOCK,",
                           "cast(0.00 as numeric(18,2)) as PRIX_HT",
                           "from VIEW_MOUVEMENTS M join ARTICLES A on A.ID_ART = M.ID_ARTICLE",
                           "where M.ID_MAGAZIN = :ID_MAGAZIN and M.DATE_OPER <= :D",
                           "group by M.ID_ARTICLE, A.REF, A.DESIGNATION",
                           "having sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) > 0",
                           "or M.ID_ARTICLE in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTETE)",
                           "union all",
                           "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as double precision), "
                           "cast(0.00 as numeric(18,2))",
                           "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0", "order by 3"});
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
    QVariant committedValue(const QString& sql)
    {
        db::Database other;
        other.setParams(vorta::test::embeddedParams(companyPath));
        other.connect();
        db::Transaction tr(other);
        return db::selectValue(tr, sql);
    }
    void setCompanySwitch(const QString& column, const QVariant& v)
    {
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET " + column + " = :V WHERE ID_DOS = 1",
                       {{"V", v}});
        dm->T_GEST_DOS.commitRetaining();
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
    }

    void seed()
    {
        exec("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, TAUX_TIMBRE, VAL_MIN_TIMBRE, "
             "VAL_MAX_TIMBRE, ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, PROD_STRICT, USE_PALETTE, ORDER_ASC, "
             "ID_DEFALUT_DEPOT, ID_DEF_M_REGL) "
             "VALUES (1, 2026, '2026-01-01', '2026-12-31', 1, 5, 2500, 0, 3, 0, 1, 0, 0, 1, 2)");
        exec(
            "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, ID_COMMUNE, VAC) VALUES "
            "(1, 'Dépôt central', 'Zone industrielle, Sétif', 'Négoce de matériaux', '19011234567', "
            "'000219012345678', '19/00-1234567B21', 1901, 1)");
        exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, RC, ID_COMMUNE, VAC) VALUES "
             "(2, 'Dépôt Alger', 'Rue des Frères, Alger', '16/00-7654321B20', 1601, 0)");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (1, 'A terme', 0, 0)");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (2, 'Espèces', 1, 1)");
        exec(
            "INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (1, '531', 'Caisse', 1)");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (1, 'N', 'Taux normal', 19)");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (2, 'R', 'Taux réduit', 9)");
        exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'm2')");
        exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (2, 'sac')");
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
             "VALUES (0, 'C0000', 'Client comptoire', 1, 0)");
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, LOCAL, REF_RC) "
             "VALUES (1, 'C0001', 'SARL El Nour', 1, 0, '34/00-0011223B19')");
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, LOCAL, REF_RC) "
             "VALUES (2, 'C0002', 'EURL Atlas', 1, 1, '31/00-9988776B18')");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
             "CONDITIONNEMENT) VALUES (1, 'CR30', 'Carreau 30x30', 1, 4, 1, 19, 0)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
             "CONDITIONNEMENT) VALUES (2, 'POSE', 'Pose au m2', 1, 1, 0, 19, 0)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
             "CONDITIONNEMENT) VALUES (3, 'CIM', 'Ciment 50 kg', 2, 4, 1, 9, 0)");
        exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
             "COUT, VALEUR) "
             "VALUES (1, '2026-01-01', 1, 1, 100, 60, 6000)");
        exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
             "COUT, VALEUR) "
             "VALUES (2, '2026-01-01', 3, 1, 50, 30, 1500)");
        // Keys drawn by the program start above the catalogue's own.
        for (const char* generator : {"CLIENTS_ID_CLIENT_GEN", "ENTETE_SORTIES_ID_ENT_SORT_GEN",
                                      "SORTIES_ID_SORTIE_GEN", "REGL_TIERS_ID_REGL_GEN"})
            db::Query(dm->TR_VORTA, QString("ALTER SEQUENCE %1 RESTART WITH 5000").arg(generator))
                .executeRaw();
        dm->TR_VORTA.commitRetaining();
        db::executeSql(
            dm->T_GEST_DOS,
            "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, NIS, NUM_FACT_MAGAZIN, DATE_FACT) "
            "VALUES (1, 'A01', 'SARL Matériaux du Hodna', '000219010203040', 0, 0)");
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 7, 1)");
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO USERS (ID_USERS, USERS, VEROUILLER) VALUES (7, 'ALI', 0)");
        dm->T_GEST_DOS.commitRetaining();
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
