/*
 * Builds the fixture in dependency order: the data module on its test copy, the settings and stock
 * rows, the guards, the rules that use them, then the logged-in user and the menu commands. Rules
 * and screens receive pointers to members of this object, so they share one clock, one guard and
 * one set of scripted answers, and must not outlive it. A screen context is assembled afresh at
 * each request, from whatever the test has set by then.
 */
#include "sales_ui_company.h"

#include "core/testing/data_module.h"
#include "masterdata/rules.h"
#include "masterdata/ui/pickers.h"
#include "sales/rules/sales_rules.h"
#include "sales/ui/sales_commands.h"

namespace vorta::sales::ui::test {

SalesUiCompany::SalesUiCompany(const QString& name, stock::StockMode mode)
    : m_dm(vorta::test::openDataModule(vorta::test::freshTestCompany(name)))
{
    TDM& dm = *m_dm;
    m_ref = std::make_unique<TDM_REF_ENTREE>(dm);
    // This setting goes through T_GEST_DOS, the stock rows through TR_VORTA, so each transaction
    // needs its own commit.
    if (mode == stock::StockMode::EntryReference) {
        db::executeSql(dm.T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = :ID",
                       {{"ID", vorta::test::company::kFile}});
        dm.T_GEST_DOS.commitRetaining();
    }
    // Quantity and value move together: 5000 / 10 makes 500 a unit.
    exec("UPDATE INVENTAIRE SET QUANTITE = 10, VALEUR = 5000 WHERE ID_ARTICLE = :A",
         {{"A", vorta::test::company::kCement}});
    m_dm->TR_VORTA.commitRetaining();

    m_exitGuard = std::make_unique<stock::StockGuard>(dm.TR_VORTA, mode);
    m_guard = std::make_unique<rules::StockModuleGuard>(*m_exitGuard);
    rules::SalesRulesDeps deps;
    deps.clock = &clock;
    // Reads the name when called, so a later loginAs() reaches the installed rules.
    deps.userName = [this] { return login.userName; };
    deps.stockGuard = m_guard.get();
    deps.ui = &ui;
    rules::installSalesLineRules(dm, deps);
    rules::installSalesHeaderRules(dm, deps);
    masterdata::installMasterDataRules(dm, {&ui, programFolder.path()});

    dm.PARAMETRES().open();
    dm.applyCompanySwitches();
    loginAs(kCashier);
    registerSalesCommands(commands, {[this] { return context(); }, nullptr});
}

SalesUiCompany::~SalesUiCompany()
{
    // Dependents go first: m_guard was built on *m_exitGuard, and m_exitGuard and m_ref on the
    // data module.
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

void SalesUiCompany::loginAs(qint64 user)
{
    TDM& dm = *m_dm;
    login.userId = user;
    login.userName =
        db::selectValue(dm.T_GEST_DOS, "SELECT USERS FROM USERS WHERE ID_USERS = :ID", {{"ID", user}})
            .toString();
    dm.setCurrentUserId(user);
    // Closed first, so that reopening reads the rows of the new ID.
    dm.ROLES().close();
    dm.ROLES().setParam(QStringLiteral("ID"), user);
    dm.ROLES().open();
    dm.DOSSIERS().close();
    dm.DOSSIERS().open();
}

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
    c.askPdfFile = askPdfFile;
    c.preview = preview;
    c.reports = reports;
    c.quarrySale = quarrySale;
    c.opener = opener;
    masterdata::ui::giveMasterDataScreens(c);
    return c;
}

bool SalesUiCompany::runMenuCommand(const QString& name)
{
    const Command* c = commands.find(name);
    // Throws instead of returning false, which means a command refused by its rights check.
    if (!c)
        throw std::logic_error("no such command");
    CommandEnv env{*m_dm, login, ui};
    return runCommand(*c, env);
}

} // namespace vorta::sales::ui::test
