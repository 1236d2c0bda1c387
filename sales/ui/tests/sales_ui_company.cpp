#include "sales_ui_company.h"

#include "core/testing/db_fixture.h"
#include "masterdata/rules.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/num_series.h"
#include "masterdata/ui/pickers.h"
#include "sales/rules/sales_rules.h"
#include "sales/ui/sales_commands.h"

namespace vorta::sales::ui::test {

SalesUiCompany::SalesUiCompany(const QString& name, stock::StockMode mode) : m_dm(std::make_unique<TDM>())
{
    TDM& dm = *m_dm;
    dm.DataModuleCreate({QStringLiteral("SYSDBA"), {}});
    m_ref = std::make_unique<TDM_REF_ENTREE>(dm);
    dm.VORTA.setDatabaseName(vorta::test::freshCompanyCopy(name + QStringLiteral("_company")));
    dm.GEST_DOS.setDatabaseName(vorta::test::freshListCopy(name + QStringLiteral("_list")));
    dm.VORTA.connect();
    dm.GEST_DOS.connect();
    seedList(mode);
    seedCompany();

    m_exitGuard = std::make_unique<stock::StockGuard>(dm.TR_VORTA, mode);
    m_guard = std::make_unique<rules::StockModuleGuard>(*m_exitGuard);
    rules::SalesRulesDeps deps;
    deps.clock = &clock;
    deps.userName = [this] { return login.userName; };
    deps.stockGuard = m_guard.get();
    deps.ui = &ui;
    rules::installSalesLineRules(dm, deps);
    rules::installSalesHeaderRules(dm, deps);
    masterdata::installMasterDataRules(dm, {&ui, programFolder.path()});

    dm.PARAMETRES().open();
    dm.applyCompanySwitches();
    // The data module's stored text of the list of articles for sale names columns the movement
    // view of the company scripts does not have (DATE_MVT, QTE_INITIALE...): the same list over the
    // view's own columns stands in for it until the stored text follows the view.
    dm.ds("PRODUIT_A_VENDRE")
        .setSelectSql(
            {"select M.ID_ARTICLE, A.REF, A.DESIGNATION, sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) as STOCK,",
             "cast(0.00 as numeric(18,2)) as PRIX_HT",
             "from VIEW_MOUVEMENTS M join ARTICLES A on A.ID_ART = M.ID_ARTICLE",
             "where M.ID_MAGAZIN = :ID_MAGAZIN and M.DATE_OPER <= :D",
             "group by M.ID_ARTICLE, A.REF, A.DESIGNATION",
             "having sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) > 0",
             "or M.ID_ARTICLE in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTETE)", "union all",
             "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as double precision), cast(0.00 as "
             "numeric(18,2))",
             "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0", "order by 3"});
    loginAs(kCashier);
    registerSalesCommands(commands, {[this] { return context(); }, nullptr});
}

SalesUiCompany::~SalesUiCompany()
{
    m_guard.reset();
    m_exitGuard.reset();
    m_ref.reset();
    m_dm.reset();
}

void SalesUiCompany::exec(const QString& sql, const QVariantMap& params)
{
    db::executeSql(m_dm->TR_VORTA, sql, params);
}

QVariant SalesUiCompany::value(const QString& sql, const QVariantMap& params)
{
    return db::selectValue(m_dm->TR_VORTA, sql, params);
}

void SalesUiCompany::seedList(stock::StockMode mode)
{
    db::Transaction& list = m_dm->T_GEST_DOS;
    db::executeSql(list,
                   "INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, VEROUILLER) VALUES (1, 'caisse', 1, 1)");
    db::executeSql(list,
                   "INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, VEROUILLER) VALUES (2, 'invite', 0, 0)");
    db::executeSql(
        list,
        "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, R_C, TAUX_IFU, "
        "DATE_FACT, NUM_FACT_MAGAZIN) VALUES (1, 'C01', 'SARL Nour El Djazair', 'Commerce de gros', "
        "'12 rue des Frères Bouadou, Alger', '16/00-1234567B21', :IFU, 0, 0)",
        {{"IFU", mode == stock::StockMode::EntryReference ? 2 : 1}});
    db::executeSql(list, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 1, 1)");
    db::executeSql(list, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (2, 2, 1)");
    int role = 1;
    // The cashier: invoices, delivery notes, credit notes, counter sales, pick-up notes, articles,
    // customers, depots, and the sale-price right.
    for (int screen : {16, 17, 18, 41, 36, 7, 8, 34, 42})
        db::executeSql(list,
                       "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                       "IMPRIMER) VALUES (:R, 1, :T, 1, 1, 1, 1, 1)",
                       {{"R", role++}, {"T", screen}});
    // The guest may see delivery notes only.
    db::executeSql(
        list,
        "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, IMPRIMER) "
        "VALUES (:R, 2, 17, 1, 0, 0, 0, 0)",
        {{"R", role++}});
    list.commitRetaining();
}

void SalesUiCompany::seedCompany()
{
    exec("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, TAUX_TIMBRE, VAL_MIN_TIMBRE, "
         "VAL_MAX_TIMBRE, ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, USE_PALETTE, CLASSE, ID_DEFALUT_DEPOT, "
         "ID_DEF_M_REGL, PROD_STRICT, A_S_COUT) VALUES (1, 2026, '2026-01-01', '2026-12-31', 1, 5, 2500, 0, "
         "3, 0, "
         "0, 0, 1, 1, 1, 0)");
    exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, VAC) VALUES (1, 'Dépôt "
         "central', 'Zone industrielle, lot 12, Sétif', 'Distribution de matériaux', '19011234567', "
         "'000219012345678', '19/00-1234567B21', 1)");
    exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (1, 'Espèces', 1, 1)");
    exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (2, 'A terme', 0, 0)");
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (1, '531', 'Caisse', 1)");
    exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'U')");
    exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (2, 'SAC')");
    exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (1, 'MATERIAUX')");
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, LOCAL, ADRESSE1) VALUES (1, "
         "'C0001', "
         "'SARL El Nour', 1, 0, 0, 'Cité 20 Août, Bordj Bou Arreridj')");
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, LOCAL, ADRESSE1) VALUES (2, "
         "'C0002', "
         "'EURL Atlas Bâtiment', 1, 0, 0, 'Oran')");
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, GESTION_STOCK, "
         "TAUX_TVA, PRIX_V1, PRIX_V2) VALUES (1, 'CR30', 'Carreau 30x30', 1, 1, 4, 1, 19, 1000, 900)");
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, GESTION_STOCK, "
         "TAUX_TVA, PRIX_V1, PRIX_V2) VALUES (2, 'CIM', 'Ciment 50 kg', 2, 1, 4, 1, 9, 750, 700)");
    exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (1, '2026-01-01', 1, 1, 100, 600, 60000)");
    exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (2, '2026-01-01', 2, 1, 10, 500, 5000)");
    m_dm->TR_VORTA.commitRetaining();
    // Keys drawn later start after the rows written here.
    for (const char* generator :
         {"CLIENTS_ID_CLIENT_GEN", "ARTICLES_ID_ART_GEN", "ENTETE_SORTIES_ID_ENT_SORT_GEN"})
        db::executeSql(m_dm->TR_VORTA,
                       QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 200").arg(QLatin1String(generator)));
    m_dm->TR_VORTA.commitRetaining();
}

void SalesUiCompany::loginAs(qint64 user)
{
    TDM& dm = *m_dm;
    login.userId = user;
    login.userName =
        db::selectValue(dm.T_GEST_DOS, "SELECT USERS FROM USERS WHERE ID_USERS = :ID", {{"ID", user}})
            .toString();
    dm.setCurrentUserId(user);
    dm.ROLES().close();
    dm.ROLES().setParam(QStringLiteral("ID"), user);
    dm.ROLES().open();
    dm.DOSSIERS().close();
    dm.DOSSIERS().open();
}

namespace {

// The master-data screens the entry screen opens, given as the composition root gives them.
void giveMasterDataScreens(SalesScreenContext& c)
{
    using masterdata::ui::ReferenceList;
    c.pickList = [](const SalesScreenContext& s, MasterList list, QWidget* parent) {
        masterdata::ui::PickerContext p;
        p.dm = s.dm;
        p.ui = s.ui;
        p.parent = parent;
        p.rights = s.rights;
        p.run = s.run;
        p.registerClient = s.registerClient;
        p.company = s.company;
        switch (list) {
        case MasterList::Customers:
            return masterdata::ui::pickThirdParty(p, 1);
        case MasterList::Depots:
            return masterdata::ui::pickReference(p, ReferenceList::Magazins);
        case MasterList::Trucks:
            return masterdata::ui::pickReference(p, ReferenceList::Camions);
        case MasterList::Drivers:
            return masterdata::ui::pickReference(p, ReferenceList::Chauffeurs);
        case MasterList::Destinations:
            return masterdata::ui::pickReference(p, ReferenceList::Destination);
        case MasterList::Accounts:
            return masterdata::ui::pickReference(p, ReferenceList::Comptes);
        }
        return false;
    };
    c.newArticleForm = [](const SalesScreenContext& s, Rights rights,
                          QWidget* parent) -> std::unique_ptr<widgets::Screen> {
        return std::make_unique<masterdata::ui::TAJOUT_ARTICLE>(*s.dm, *s.ui, rights, parent);
    };
    c.serialNumbersScreen = [](const SalesScreenContext& s, Rights rights,
                               QWidget* parent) -> std::unique_ptr<widgets::Screen> {
        return std::make_unique<masterdata::ui::TNUM_SERIES>(*s.dm, *s.ui, rights, parent);
    };
}

} // namespace

SalesScreenContext SalesUiCompany::context()
{
    SalesScreenContext c;
    c.dm = m_dm.get();
    c.dmRef = m_ref.get();
    c.ui = &ui;
    c.clock = &clock;
    c.login.userName = login.userName;
    c.login.userId = login.userId;
    c.stockGuard = m_guard.get();
    c.programFolder = programFolder.path();
    c.archiveFolder = programFolder.path();
    c.run = run;
    c.askExcelFile = askExcelFile;
    c.askPdfFolder = askPdfFolder;
    c.preview = preview;
    c.reports = reports;
    c.opener = opener;
    giveMasterDataScreens(c);
    return c;
}

bool SalesUiCompany::runMenuCommand(const QString& name)
{
    const Command* c = commands.find(name);
    if (!c)
        throw std::logic_error("no such command");
    CommandEnv env{*m_dm, login, ui};
    return runCommand(*c, env);
}

} // namespace vorta::sales::ui::test
