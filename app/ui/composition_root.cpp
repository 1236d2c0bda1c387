#include "app/ui/composition_root.h"

#include "app/company_session.h"
#include "app/company_stock_guard.h"
#include "app/files/backup_service.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/menu_commands.h"
#include "app/ui/principale.h"
#include "app/ui/wait_box.h"
#include "core/dm/tdm.h"
#include "core/report/report_project.h"
#include "core/rules/sales_rules.h"
#include "masterdata/rules.h"

#include <QFileInfo>

#if defined(VORTA_WITH_SALES_COMMANDS) && __has_include("sales/ui/sales_commands.h")
#include "app/rights.h"
#include "masterdata/rights.h"
#include "sales/ui/sales_commands.h"
#define VORTA_SALES_MENU 1
#endif

namespace vorta {

CompositionRoot::CompositionRoot(const Services& services) : m_services(services)
{
    m_window = std::make_unique<TPRINCIPALE>(TPRINCIPALE::Services{
        m_services.dm, m_services.clock, m_services.ui, m_services.dialogs, m_services.programFolder});
    m_stockGuard = std::make_unique<CompanyStockGuard>(m_services.dm, m_window->company());
    installRules();
    installAutomaticBackup();
    registerCommands();
}

CompositionRoot::~CompositionRoot() = default;

void CompositionRoot::installRules()
{
    TDM& dm = m_services.dm;
    masterdata::installMasterDataRules(dm, {&m_services.ui, m_services.programFolder});
    rules::SalesRulesDeps sales;
    sales.clock = &m_services.clock;
    TPRINCIPALE* window = m_window.get();
    sales.userName = [window] { return window->login().userName; };
    sales.stockGuard = m_stockGuard.get();
    sales.ui = &m_services.ui;
    rules::installSalesLineRules(dm, sales);
    rules::installSalesHeaderRules(dm, sales);
}

void CompositionRoot::installAutomaticBackup()
{
    m_window->company().setAutomaticBackup([this](const ClosedCompany& closed) { automaticBackup(closed); });
}

void CompositionRoot::automaticBackup(const ClosedCompany& closed)
{
    WaitBox wait(m_window.get());
    // The failure is told once the waiting box has gone; the company is closed all the same.
    AfterWaitInteraction ui(wait, m_services.ui);
    files::BackupService backups(files::FilesEnv{m_services.dm, m_window->paths(), m_window->login(),
                                                 m_services.clock, ui, m_services.programFolder});
    backups.autoBackup(closed);
}

void CompositionRoot::registerCommands()
{
    const MenuCommandDeps deps{*m_window,     m_services.dm,      m_services.clock,
                               m_services.ui, m_services.dialogs, m_services.programFolder};
    registerFileCommands(deps);
    registerTableCommands(deps);
    registerSalesMenuCommands();
}

const report::ReportProject* CompositionRoot::reportProject()
{
    // Read once, when a screen first needs it; without a readable project the print entries stay off.
    if (!m_reportsRead) {
        m_reportsRead = true;
        const QString file = m_window->reportProjectFile();
        if (QFileInfo::exists(file)) {
            try {
                m_reports = std::make_unique<report::ReportProject>(report::ReportProject::load(file));
            } catch (const std::exception&) {
                m_reports.reset();
            }
        }
    }
    return m_reports.get();
}

void CompositionRoot::registerSalesMenuCommands()
{
#ifdef VORTA_SALES_MENU
    sales::ui::SalesCommandDeps deps;
    deps.parent = m_window.get();
    deps.context = [this] {
        TDM& dm = m_services.dm;
        TPRINCIPALE& w = *m_window;
        sales::ui::SalesScreenContext c;
        c.dm = &dm;
        c.dmRef = m_services.refEntree;
        c.ui = &m_services.ui;
        c.clock = &m_services.clock;
        c.login.userName = w.login().userName;
        c.login.userId = w.login().userId;
        data::Dataset& actif = dm.Actif_user();
        c.login.verouiller =
            actif.isActive() && !actif.isEmpty() && actif.field(QStringLiteral("VEROUILLER")).asInt() == 1;
        c.stockGuard = m_stockGuard.get();
        c.reports = reportProject();
        c.programFolder = m_services.programFolder;
        c.archiveFolder = w.paths().archiveFolder();
        c.company.archiveFolder = c.archiveFolder;
        if (w.company().isOpen())
            c.company.companyCode = w.company().state().code;
        data::Dataset& p = dm.PARAMETRES();
        if (p.isActive() && !p.isEmpty())
            c.company.fiscalYear = p.field(QStringLiteral("EXERCICE")).asString();
        DialogRunner& dialogs = m_services.dialogs;
        c.run = [&dialogs](QDialog& d) { return dialogs.run(d); };
        c.rights = [&dm](int screen) {
            const Rights r = rightsFor(dm, screen);
            return masterdata::Rights{r.open, r.add, r.modify, r.remove, r.print};
        };
        return c;
    };
    CommandTable table;
    sales::ui::registerSalesCommands(table, deps);
    // Through the window, so that the items of the registered commands are enabled.
    for (const QString& name : table.names())
        m_window->registerCommand(*table.find(name));
#endif
}

} // namespace vorta
