/*
 * Wires the program together: it makes the main window, installs the modules' business rules in
 * the data module, and hands the window its menu commands. Screen contexts are built when asked
 * for, so the login and the company in them are those of that moment. Modules reach each other's
 * dialogs through hooks set here, as when a sale opens the settlement entry of the treasury. The
 * constructor's order counts: the rules, the backup and the commands use the window, and the sales
 * rules the stock guard, so both are made first.
 */
#include "app/ui/composition_root.h"

#include "accounting/ui/journal_commands.h"
#include "app/company_session.h"
#include "app/company_stock_guard.h"
#include "app/files/backup_service.h"
#include "app/files/fiscal_years.h"
#include "app/files/ui/du_au.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/menu_commands.h"
#include "app/ui/principale.h"
#include "app/ui/wait_box.h"
#include "closing/ui/closing_commands.h"
#include "core/commands/command_context.h"
#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "core/report/report_project.h"
#include "masterdata/register_lookup.h"
#include "masterdata/rules.h"
#include "masterdata/ui/emplacements.h"
#include "masterdata/ui/masterdata_commands.h"
#include "masterdata/ui/pickers.h"
#include "masterdata/ui/qualites.h"
#include "production/bill_of_materials.h"
#include "production/ui/bom_commands.h"
#include "production/ui/edit_fiche_production.h"
#include "production/ui/production_commands.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/supplier_orders.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/purchase_commands.h"
#include "registry/cnrc_settings.h"
#include "registry/portal_client.h"
#include "registry/ui/register_dialogs_ui.h"
#include "registry/ui/registry_commands.h"
#include "sales/lots/ui/lot_sales_commands.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/proformas/ui/proforma_commands.h"
#include "sales/register_control.h"
#include "sales/rules/sales_rules.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_produits.h"
#include "sales/ui/sales_commands.h"
#include "stock/entry_document_rules.h"
#include "stock/inventory_rules.h"
#include "stock/transfer_rules.h"
#include "stock/ui/stock_commands.h"
#include "stock/ui/stock_report_screens.h"
#include "tax/ui/tax_commands.h"
#include "treasury/expenses.h"
#include "treasury/notes.h"
#include "treasury/settlement_rules.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/treasury_commands.h"
#include "ui_common/lookup_box.h"
#include "weighbridge/ui/transport_screens.h"
#include "weighbridge/ui/weighbridge_commands.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace vorta {

namespace {

// The register portal as the sales entry's control uses it: the installation's settings, and a fresh
// client for each search.
class PortalForSales : public sales::RegisterPortal
{
public:
    PortalForSales(TDM& dm, const QString& programFolder)
        : m_dm(dm), m_keyFile(registry::installationKeyFile(programFolder))
    {
    }
    // Reads the settings anew at each call and keeps them for searchByRc, which has to come after
    // it: before the first call m_settings holds only its defaults.
    bool settingsLoaded() override
    {
        try {
            const registry::PasswordProtector protector(m_keyFile);
            const registry::CnrcSettingsLoad load = registry::loadCnrcSettings(
                &m_dm.GEST_DOS, &m_dm.T_GEST_DOS, registry::defaultLoginUrl(), protector);
            // Kept even when load.ok is false; the return value is what tells the caller whether a
            // search makes sense.
            m_settings = load.settings;
            return load.ok;
        } catch (const std::exception&) {
            // An exception while reading counts as settings not loaded, so the sales entry gets a
            // plain answer.
            return false;
        }
    }
    sales::RegisterSearchResult searchByRc(const QString& registerNumber) override
    {
        registry::PortalClient client(m_settings.order);
        const registry::PortalSearchResult r =
            client.searchByRc(m_settings.loginUrl, m_settings.user, m_settings.password, registerNumber);
        // Copies the result into the type of the sales module, which thus needs to know nothing of
        // the registry's own types. Exceptions are not caught here, unlike in settingsLoaded.
        return {r.success, r.noResultMessage, r.jsonText};
    }

private:
    // Held by reference, so the data module has to outlive this object.
    TDM& m_dm;
    QString m_keyFile;
    registry::CnrcSettings m_settings;
};

// The period dialog TDU_AU opened on `from` and `to`, with its date "Le" on today when `withDate`.
std::function<void(QDate&, QDate&, QWidget*)> periodDialog(const CommandContext& command, bool withDate)
{
    // The command context is captured by copy, so the function stays usable after the caller's
    // context has gone. The dates work both ways: they preset the dialog and receive what it shows
    // when it closes, whatever its result code.
    return [command, withDate](QDate& from, QDate& to, QWidget* parent) {
        files::TDU_AU dialog(*command.dm, parent);
        dialog.DU->setDate(from);
        dialog.AU->setDate(to);
        dialog.showSingleDate(withDate);
        // A context may come without a clock; the system date then takes its place.
        if (withDate)
            dialog.Le->setDate(command.clock ? command.clock->today() : QDate::currentDate());
        // Calling an empty std::function throws, hence the plain exec when no runner is given.
        command.runModal ? command.runModal(dialog) : dialog.exec();
        from = dialog.DU->date();
        to = dialog.AU->date();
    };
}

// The journal commands' context: the period dialog TDU_AU (its depot list for the one-depot
// commands) and the open company's code.
accounting::ui::JournalCommandContext journalCommandContext(const CommandContext& command)
{
    accounting::ui::JournalCommandContext c;
    c.dm = command.dm;
    c.ui = command.ui;
    c.parent = command.parent;
    // Read once, so this context is good for one use; registerCommands passes a function that
    // makes a new one rather than a finished context.
    c.companyCode = command.company().code;
    c.runModal = command.runModal;
    c.askPeriod = [command](const accounting::ui::JournalPeriodChoice& preset, bool depot, QWidget* parent) {
        files::TDU_AU dialog(*command.dm, parent);
        dialog.DU->setDate(preset.du);
        dialog.AU->setDate(preset.au);
        dialog.showDepot(depot);
        command.runModal ? command.runModal(dialog) : dialog.exec();
        // When no depot was asked for, the name stays empty instead of being taken from a list the
        // user was not offered.
        return accounting::ui::JournalPeriodChoice{dialog.DU->date(), dialog.AU->date(),
                                                   depot ? dialog.DEPOT->currentText() : QString()};
    };
    return c;
}

// The open company's TYPE_PRODUCTION (0 while none is open): which production rules and menus apply.
std::function<int()> productionTypeOf(TPRINCIPALE* window)
{
    // A function and not a number, because companies are opened and closed long after the rules
    // are installed. It holds a plain pointer and must not be called once the window is gone.
    return [window] { return window->company().isOpen() ? window->company().state().typeProduction : 0; };
}

} // namespace

CompositionRoot::CompositionRoot(const Services& services) : m_services(services)
{
    m_window = std::make_unique<TPRINCIPALE>(TPRINCIPALE::Services{
        m_services.dm, m_services.clock, m_services.ui, m_services.dialogs, m_services.programFolder});
    // Tied to the window's company session and not to one company, since none need be open yet.
    m_stockGuard = std::make_unique<CompanyStockGuard>(m_services.dm, m_window->company());
    installRules();
    installAutomaticBackup();
    registerCommands();
}

CompositionRoot::~CompositionRoot()
{
    // The data module may outlive the window the closing is run from.
    m_services.dm.closeYearAgain = {};
}

// Runs once, from the constructor. What can change later, such as the user name or the production
// type, is passed as a function; what stays is passed by address or value.
void CompositionRoot::installRules()
{
    TDM& dm = m_services.dm;
    masterdata::installMasterDataRules(dm, {&m_services.ui, m_services.programFolder});
    rules::SalesRulesDeps sales;
    sales.clock = &m_services.clock;
    TPRINCIPALE* window = m_window.get();
    // Asked at each use, as the login can change after this point. The entry documents,
    // settlements and expenses below receive the same function, so they name the same user as the
    // sales.
    sales.userName = [window] { return window->login().userName; };
    // A plain pointer: CompositionRoot keeps the ownership, and the guard has to live as long as
    // the sales rules are used.
    sales.stockGuard = m_stockGuard.get();
    sales.ui = &m_services.ui;
    rules::installSalesLineRules(dm, sales);
    rules::installSalesHeaderRules(dm, sales);
    stock::installInventoryRules(dm);
    stock::installTransferRules(dm);
    stock::installEntryDocumentRules(dm, {&m_services.clock, sales.userName});
    purchases::rules::installPurchaseRules(dm);
    purchases::installSupplierOrderRules(dm);
    rules::installProformaRules(dm);
    treasury::installSettlementRules(dm, sales.userName);
    treasury::installExpenseRules(dm, sales.userName);
    production::installBillOfMaterialsRules(dm, {&m_services.ui, productionTypeOf(window)});
    treasury::installNoteRules(dm);
}

void CompositionRoot::installAutomaticBackup()
{
    // The session only gets a function to call and needs no knowledge of the backup service. The
    // function captures `this`, so it depends on this object being alive when a company is closed.
    m_window->company().setAutomaticBackup([this](const ClosedCompany& closed) { automaticBackup(closed); });
}

void CompositionRoot::automaticBackup(const ClosedCompany& closed)
{
    // The order of these three locals matters: the interaction refers to the box and the service
    // is given the interaction. They are destroyed in reverse, so none outlasts what it uses.
    WaitBox wait(m_window.get());
    // The failure is told once the waiting box has gone; the company is closed all the same.
    AfterWaitInteraction ui(wait, m_services.ui);
    files::BackupService backups(files::FilesEnv{m_services.dm, m_window->paths(), m_window->login(),
                                                 m_services.clock, ui, m_services.programFolder});
    backups.autoBackup(closed);
}

// Gathers the modules' commands in one table and hands them to the window at the end. The lambdas
// hold a copy of the command context. That copy does not go stale, because login, company and
// rights are functions in it, which ask the window or the data module when called.
void CompositionRoot::registerCommands()
{
    // Has to come first: deps and the master data hooks below take the plain pointer
    // m_registerClient.get(), which would still be null.
    makeRegisterClient();
    const MenuCommandDeps deps{*m_window,
                               m_services.dm,
                               m_services.clock,
                               m_services.ui,
                               m_services.dialogs,
                               m_services.programFolder,
                               m_registerClient.get()};
    // These commands are given deps and not the table, so they do not pass through the loop at the
    // end.
    registerFileCommands(deps);

    const CommandContext context = commandContext();
    CommandTable table;
    masterdata::ui::MasterdataCommandHooks masterdataHooks;
    // deps is copied into the hook, because the local one ends with this method while the hook is
    // called later.
    masterdataHooks.chooseOtherCompany = [deps](int mode) { return chooseOtherCompany(deps, mode); };
    masterdataHooks.registerClient = m_registerClient.get();
    masterdata::ui::registerMasterdataCommands(table, context, masterdataHooks);
    sales::ui::registerSalesCommands(
        table, {[this, context] { return salesScreenContext(context); }, m_window.get()});
    sales::lots::ui::registerLotSalesCommands(
        table, {[this, context] { return salesScreenContext(context); }, m_window.get()});
    sales::ui::registerProformaCommands(
        table, {[this, context] { return proformaScreenContext(context); }, m_window.get()});
    stock::ui::registerStockCommands(
        table, {[this, context] { return stockScreenContext(context); }, m_window.get()});
    purchases::ui::registerPurchaseCommands(
        table, {[this, context] { return purchaseScreenContext(context); }, m_window.get()});
    registry::ui::registerRegistryCommands(table, context);
    // Made after the sales and purchase commands have been registered, which is still in time:
    // their contexts read m_registerPortal when a screen is opened, not at registration.
    m_registerPortal = std::make_unique<PortalForSales>(m_services.dm, m_services.programFolder);
    treasury::ui::registerTreasuryCommands(
        table, {[this, context] { return treasuryScreenContext(context); }, m_window.get()});
    production::ui::registerProductionCommands(
        table, {[this, context] { return productionScreenContext(context); }, m_window.get()});
    accounting::ui::registerJournalCommands(table, [context] { return journalCommandContext(context); });
    // The common context with nothing added. The bill of materials, tax and transport commands
    // share it.
    auto bomContext = [this, context] {
        widgets::ScreenContext c;
        fillScreenContext(c, context);
        return c;
    };
    production::ui::registerBomCommands(table,
                                        {bomContext, m_window.get(), productionTypeOf(m_window.get())});
    closing::ui::YearClosingHooks closingHooks;
    // The closing hooks ask the window when they are called, so they speak of the company open at
    // that moment.
    closingHooks.companyId = [window = m_window.get()] { return window->company().state().idDos; };
    closingHooks.company = [window = m_window.get()] {
        return procedures::CompanyIdentity{window->company().state().code,
                                           window->company().state().denomination};
    };
    // Describes the connection to a year's database without opening it: databasePath finds the
    // file for the open company, connectionString puts the path into connection form, and the
    // account is the data module's.
    closingHooks.yearDatabase = [this](const QString& fdbName) {
        db::ConnectionParams p;
        p.user = m_services.dm.account().user;
        p.password = m_services.dm.account().password;
        p.database = m_window->paths().connectionString(m_window->company().databasePath(fdbName));
        return p;
    };
    // Reads the list of years again and shows it in the window, which would otherwise keep the
    // list from before the closing.
    closingHooks.yearsChanged = [this] {
        files::FiscalYears years(files::FilesEnv{m_services.dm, m_window->paths(), m_window->login(),
                                                 m_services.clock, m_services.ui, m_services.programFolder},
                                 m_window->company());
        m_window->showYears(years.yearItems());
    };
    // The cut-off day of a partial closing: TDU_AU with its "Au" date alone, on today; Escape gives up.
    closingHooks.chooseCutOff = [context](const QDate& preset) {
        files::TDU_AU dialog(*context.dm, context.parent);
        // The label is a widget of its own and has to be hidden along with its date.
        dialog.DU->hide();
        dialog.DULabel->hide();
        dialog.AU->setDate(preset);
        // Here the result code counts, unlike in the period hooks: a null QDate tells the closing
        // that the user gave up, where the date shown would look like a choice.
        if ((context.runModal ? context.runModal(dialog) : dialog.exec()) != QDialog::Accepted)
            return QDate();
        return dialog.AU->date();
    };
    closing::ui::registerClosingCommands(table, context, closingHooks);
    // A document saved in a year already closed offers the closing again, as its menu item runs it.
    m_services.dm.closeYearAgain = [window = m_window.get()] {
        // The command is looked up by this name when the hook runs, so the text has to match the
        // name the closing command is registered under.
        window->runMenuCommand(QStringLiteral("Cloturerexercice1Click"));
    };
    tax::ui::registerTaxCommands(table, {bomContext, m_window.get(), [this] {
                                             registry::NifServiceOptions options;
                                             const QString stored = registry::loadNifServiceAddress(
                                                 &m_services.dm.GEST_DOS, &m_services.dm.T_GEST_DOS);
                                             // With nothing stored, the default address of the
                                             // options stays; an unconditional assignment would
                                             // blank it. The function reads the database at each
                                             // call, so a changed address counts without a
                                             // restart.
                                             if (!stored.isEmpty())
                                                 options.address = stored;
                                             return options;
                                         }});
    weighbridge::ui::registerWeighbridgeCommands(
        table, {[this, context] { return weighbridgeScreenContext(context); }, m_window.get()});
    // The transport screens take what every document screen is given, the stock guard of the sales
    // lines included (the direct purchase-and-sale's resale is checked like any sale).
    weighbridge::ui::registerTransportCommands(table, {bomContext, m_window.get()});
    // Through the window, so that the items of the registered commands are enabled.
    for (const QString& name : table.names())
        m_window->registerCommand(*table.find(name));
}

// Makes the register dialogs first and the client second, because the client is given a pointer to
// the dialogs. Both are kept as members, since the command hooks and screen contexts hold only
// plain pointers to the client.
void CompositionRoot::makeRegisterClient()
{
    TDM& dm = m_services.dm;
    DialogRunner& dialogs = m_services.dialogs;
    // The dialogs, the lookup and PortalForSales all take the key file from the same function and
    // folder, so that settings protected by one can be read by the others.
    const QString keyFile = registry::installationKeyFile(m_services.programFolder);
    registry::ui::RegistryEnv env;
    env.list = &dm.GEST_DOS;
    env.listTr = &dm.T_GEST_DOS;
    env.ui = &m_services.ui;
    env.keyFile = keyFile;
    // Capturing the local reference `dialogs` by reference binds to the runner itself, so the
    // function remains valid after this method returns. The same goes for `dm` below.
    env.runModal = [&dialogs](QDialog& d) { return dialogs.run(d); };
    env.clock = &m_services.clock;
    env.programFolder = m_services.programFolder;
    TPRINCIPALE* window = m_window.get();
    // Evaluated at each call, as another user may have logged in meanwhile.
    env.isSuperAdmin = [&dm, window] { return isSuperAdmin(dm, window->login()); };
    m_registerDialogs = std::make_unique<registry::ui::WidgetRegisterDialogs>(env, m_window.get());
    masterdata::RegisterLookupEnv lookup;
    lookup.ui = &m_services.ui;
    lookup.dialogs = m_registerDialogs.get();
    lookup.list = &dm.GEST_DOS;
    lookup.listTr = &dm.T_GEST_DOS;
    lookup.keyFile = keyFile;
    lookup.programFolder = m_services.programFolder;
    lookup.clock = &m_services.clock;
    m_registerClient = std::make_unique<masterdata::PortalRegisterClient>(lookup);
}

// Splits what a command needs in two: things that stay for the program's life are given as
// pointers or values, while login, rights and company are functions that read the current state.
CommandContext CompositionRoot::commandContext()
{
    CommandContext c;
    TDM& dm = m_services.dm;
    TPRINCIPALE* window = m_window.get();
    DialogRunner& dialogs = m_services.dialogs;
    c.dm = &dm;
    c.ui = &m_services.ui;
    c.clock = &m_services.clock;
    c.programFolder = m_services.programFolder;
    c.parent = window;
    c.runModal = [&dialogs](QDialog& d) { return dialogs.run(d); };
    c.login = [window] { return window->login(); };
    c.rights = [&dm](int screen) { return rightsFor(dm, screen); };
    c.company = [window] {
        OpenCompany company;
        company.archiveFolder = window->paths().archiveFolder();
        // Without an open company the code stays at its default, but the archive folder is still
        // given, as it comes from the window's paths.
        if (window->company().isOpen())
            company.code = window->company().state().code;
        return company;
    };
    return c;
}

// Turns the command context into a snapshot: login and company are asked here and stored as
// values, so a screen context suits one opening and should not be kept for the next. The module
// contexts are passed as their common base, which lets one method fill them all; what a module
// needs beyond that is set by its own method afterwards.
void CompositionRoot::fillScreenContext(widgets::ScreenContext& c, const CommandContext& command)
{
    TDM& dm = *command.dm;
    c.dm = &dm;
    c.dmRef = m_services.refEntree;
    c.ui = command.ui;
    c.clock = command.clock;
    const LoginState login = command.login();
    c.login.userName = login.userName;
    c.login.userId = login.userId;
    data::Dataset& actif = dm.Actif_user();
    // The order of the tests matters: the field is read only when the dataset is open and has a
    // record. Otherwise, or with a value other than 1, the flag is false.
    c.login.verouiller =
        actif.isActive() && !actif.isEmpty() && actif.field(QStringLiteral("VEROUILLER")).asInt() == 1;
    c.stockGuard = m_stockGuard.get();
    // May be null, in which case printing is off. The first call reads the project and may show a
    // warning before the screen appears.
    c.reports = reportProject();
    c.programFolder = command.programFolder;
    const OpenCompany company = command.company();
    c.archiveFolder = company.archiveFolder;
    c.company.archiveFolder = c.archiveFolder;
    c.company.companyCode = company.code;
    data::Dataset& p = dm.PARAMETRES();
    // While no parameters are open the fiscal year keeps its default.
    if (p.isActive() && !p.isEmpty())
        c.company.fiscalYear = p.field(QStringLiteral("EXERCICE")).asString();
    c.run = command.runModal;
    c.rights = command.rights;
    c.registerClient = m_registerClient.get();
    // The usual period dialog, without the date "Le"; the purchase context replaces it with one
    // that shows that date.
    c.askPeriod = periodDialog(command, false);
    // Called last, so that it receives a context whose common members are already set.
    masterdata::ui::giveMasterDataScreens(c);
}

sales::ui::SalesScreenContext CompositionRoot::salesScreenContext(const CommandContext& command)
{
    sales::ui::SalesScreenContext c;
    fillScreenContext(c, command);
    c.registerPortal = m_registerPortal.get();
    // "Règlement": the settlement entry on the customer payment row the sales entry prepared.
    c.settlementForm = [this, command](sales::ui::TEDIT_VENTE& entry) {
        // Runs when the button is used, and builds a treasury context then, because the settlement
        // screen takes that type and not the sales one.
        treasury::SettlementOpening opening;
        opening.kind = treasury::settlement_kinds::CustomerPayment;
        opening.origin = treasury::SettlementOrigin::Document;
        return treasury::ui::showSettlementEntry(treasuryScreenContext(command), opening, &entry);
    };
    // The list's weighing button: the quarry sale, a screen of the weighbridge.
    c.quarrySale = [this, command](int kind, QWidget* parent) {
        // Built on demand as well, so opening the sales list does not prepare a weighbridge
        // context nobody asked for.
        weighbridge::ui::showQuarrySale(weighbridgeScreenContext(command), kind, parent);
    };
    // The reports' period: the dialog TDU_AU with its depot list or its date "Le" when asked.
    c.periodDialog = [command](const sales::ui::PeriodChoice& preset, bool depot, bool date,
                               QWidget* parent) {
        files::TDU_AU dialog(*command.dm, parent);
        dialog.DU->setDate(preset.du);
        dialog.AU->setDate(preset.au);
        // Set even when the date is not shown, so that the caller gets its own preset back in the
        // result.
        dialog.Le->setDate(preset.le);
        dialog.showDepot(depot);
        dialog.showSingleDate(date);
        command.runModal ? command.runModal(dialog) : dialog.exec();
        return sales::ui::PeriodChoice{dialog.DU->date(), dialog.AU->date(), dialog.Le->date(),
                                       depot ? dialog.DEPOT->currentText() : QString()};
    };
    return c;
}

weighbridge::ui::WeighbridgeScreenContext
CompositionRoot::weighbridgeScreenContext(const CommandContext& command)
{
    weighbridge::ui::WeighbridgeScreenContext c;
    fillScreenContext(c, command);
    return c;
}

treasury::ui::TreasuryScreenContext CompositionRoot::treasuryScreenContext(const CommandContext& command)
{
    treasury::ui::TreasuryScreenContext c;
    fillScreenContext(c, command);
    return c;
}

production::ui::ProductionScreenContext
CompositionRoot::productionScreenContext(const CommandContext& command)
{
    production::ui::ProductionScreenContext c;
    fillScreenContext(c, command);
    c.sheetEntry = &production::ui::showProductionSheetEntry;
    return c;
}

sales::ui::ProformaScreenContext CompositionRoot::proformaScreenContext(const CommandContext& command)
{
    sales::ui::ProformaScreenContext c;
    fillScreenContext(c, command);
    return c;
}

stock::ui::StockScreenContext CompositionRoot::stockScreenContext(const CommandContext& command)
{
    stock::ui::StockScreenContext c;
    fillScreenContext(c, command);
    // The four screen hooks return a screen that the caller owns and shows. They dereference dm
    // and ui, which fillScreenContext has set.
    c.locationsScreen = [](const widgets::ScreenContext& s, Rights rights, QWidget* parent) {
        return std::make_unique<masterdata::ui::TEMPLACEMENTS>(*s.dm, *s.ui, rights, parent);
    };
    c.qualitiesScreen = [](const widgets::ScreenContext& s, Rights rights, QWidget* parent) {
        return std::make_unique<masterdata::ui::TQUALITES>(*s.dm, *s.ui, rights, parent);
    };
    // One function serves both lists of movement kinds: true asks for the entries, false, in the
    // next hook, for the exits.
    c.otherEntryKindsScreen = [](const widgets::ScreenContext& s, Rights rights, QWidget* parent) {
        return masterdata::ui::otherMovementKinds(s, true, rights, parent);
    };
    c.otherExitKindsScreen = [](const widgets::ScreenContext& s, Rights rights, QWidget* parent) {
        return masterdata::ui::otherMovementKinds(s, false, rights, parent);
    };
    c.articlesFile = [](const widgets::ScreenContext& s, QWidget* parent) {
        masterdata::ui::pickArticle(masterdata::ui::pickerContext(s, parent));
    };
    c.productsAtDate = [](const stock::ui::StockScreenContext& ctx, QDate date, QWidget* parent) {
        data::Dataset& list = ctx.dm->ds(QStringLiteral("LISTE_PRODUITS"));
        // Closed and opened again because the new date D only takes effect when the query is run;
        // rows already read would still belong to the earlier date.
        list.close();
        list.setParam(QStringLiteral("D"), date);
        list.open();
        // Opened only to be looked at: its "Ajouter" would add nothing to the exit.
        sales::ui::TLISTE_PRODUITS pick(*ctx.dm, *ctx.ui, sales::ui::ProductMultiPick::Nothing, nullptr,
                                        parent);
        pick.Ajouter->hide();
        for (int r = 0; r < list.recordCount(); ++r) {
            // Finds the column by name and reads the value at row r, so the loop does not depend
            // on the order of the columns in the query.
            auto cell = [&](const char* column) {
                return list.valueAt(r, list.field(QLatin1String(column)).index());
            };
            sales::ui::ProductPickRow row;
            row.article = cell("ID_ART").toLongLong();
            row.reference = cell("REF").toString();
            row.designation = cell("DESIGNATION").toString();
            row.stock = cell("STOCK").toDouble();
            row.unitPrice = moneyFromVariant(cell("PHT"));
            row.unitPriceWithTax = moneyFromVariant(cell("PTTC"));
            pick.pick().addRow(row);
        }
        // The rows have been copied into the pick, so the dataset is no longer needed while the
        // dialog is open.
        list.close();
        pick.refill();
        if (ctx.run)
            ctx.run(pick);
        else
            pick.exec();
    };
    c.openStockCard = [](const stock::ui::StockScreenContext& ctx, int article, int depot, QDate from,
                         QDate to, QWidget* parent) {
        stock::ui::openStockCard(ctx, article, depot, from, to, parent);
    };
    c.transferMultiPick = [](const stock::ui::StockScreenContext& ctx,
                             const std::vector<stock::OfferedProduct>& rows, data::Dataset* batches,
                             QWidget* parent) {
        // The same dialog as above in another mode: here its button stays visible and adds the
        // chosen products to the transfer, and the batches are passed along.
        sales::ui::TLISTE_PRODUITS pick(*ctx.dm, *ctx.ui, sales::ui::ProductMultiPick::TransferLines, batches,
                                        parent);
        pick.Ajouter->setText(QStringLiteral("Ajouter au bon"));
        for (const stock::OfferedProduct& r : rows) {
            // The offered products arrive as plain values, with prices already of the money type,
            // so no conversion is needed as for the dataset above.
            sales::ui::ProductPickRow row;
            row.article = r.article;
            row.reference = r.reference;
            row.designation = r.designation;
            row.stock = r.stock;
            row.unitPrice = r.priceHt;
            row.unitPriceWithTax = r.priceTtc;
            pick.pick().addRow(row);
        }
        pick.refill();
        if (ctx.run)
            ctx.run(pick);
        else
            pick.exec();
    };
    return c;
}

purchases::ui::PurchaseScreenContext CompositionRoot::purchaseScreenContext(const CommandContext& command)
{
    purchases::ui::PurchaseScreenContext c;
    fillScreenContext(c, command);
    c.registerPortal = m_registerPortal.get();
    // "Règlement": the supplier payment of the document, its amount negated for a credit note.
    // A stored purchase being changed keeps its payment apart from its pending edits.
    c.settlementForm = [this, command](purchases::ui::TEDIT_ACHAT& entry) {
        treasury::DocumentSettlement document =
            treasury::purchaseSettlement(command.dm->ENTET_ENTREES(), entry.FOURNISSEUR->currentText());
        // A new purchase is still marked inserted and gives false; one reopened for a change gives
        // true and has its payment kept apart.
        document.storedDocument = !entry.entry().inserted();
        return treasury::ui::settleDocument(treasuryScreenContext(command), document, &entry);
    };
    // "Liste des articles" of the import file entry: the article file.
    c.articlesFile = [screens = static_cast<const widgets::ScreenContext&>(c)](QWidget& parent) {
        // `screens` is a copy of the common part of c: a capture with an initializer and no &
        // copies, and the cast leaves the purchase members out. A reference would dangle, since c
        // is a local that is returned. The copy is taken before askPeriod is replaced below, so it
        // keeps the dialog without "Le".
        masterdata::ui::pickArticle(masterdata::ui::pickerContext(screens, &parent));
    };
    // "Régler la facture" of the list: the same supplier payment, of the focused document.
    c.listSettlementForm = [this, command](QWidget& parent, const QString& supplierShown) {
        // Works on the record on which ENTET_ENTREES stands, so the list's focused row and the
        // dataset have to agree when this is called.
        return treasury::ui::settleDocument(
            treasuryScreenContext(command),
            treasury::purchaseSettlement(command.dm->ENTET_ENTREES(), supplierShown), &parent);
    };
    // "Etat des achats par produit": the period dialog, with its date "Le" on today.
    c.askPeriod = periodDialog(command, true);
    // "Liste de produits": every article at its last purchase price.
    c.productMultiPick = [command](purchases::ui::TEDIT_ACHAT& entry) {
        TDM& dm = *command.dm;
        sales::ui::TLISTE_PRODUITS pick(dm, *command.ui, sales::ui::ProductMultiPick::PurchaseLines, nullptr,
                                        &entry);
        // The pick fetches its products itself here, where the stock hooks add them row by row;
        // refill follows in both cases, before the dialog is shown.
        pick.pick().fillWithLastPurchasePrices();
        pick.refill();
        entry.showModal(pick);
    };
    return c;
}

const report::ReportProject* CompositionRoot::reportProject()
{
    // Read once, when a screen first needs it. Without a readable project the print entries stay off,
    // and the user is told once why, rather than finding every print entry greyed out.
    if (!m_reportsRead) {
        // Set before the attempt, so a failure is not tried again: fillScreenContext comes here
        // for each screen, and the warning would otherwise return with every one.
        m_reportsRead = true;
        const QString file = m_window->reportProjectFile();
        if (!QFileInfo::exists(file)) {
            m_services.ui.warn(
                QStringLiteral(
                    "Le projet d'états « %1 » est introuvable : les impressions sont désactivées.\n"
                    "Vérifiez la clé « Rave_File » de la section « Connection » de « Vorta.ini ».")
                    .arg(QDir::toNativeSeparators(file)));
            return nullptr;
        }
        // A project that exists but cannot be loaded is handled like a missing one: the user sees
        // the reason and the program goes on without printing.
        try {
            m_reports = std::make_unique<report::ReportProject>(report::ReportProject::load(file));
        } catch (const std::exception& e) {
            m_reports.reset();
            m_services.ui.warn(
                QStringLiteral(
                    "Le projet d'états « %1 » ne peut pas être lu : les impressions sont désactivées.\n%2")
                    .arg(QDir::toNativeSeparators(file), QString::fromUtf8(e.what())));
        }
    }
    // Null after a failure, on this call and the later ones. The project stays owned here; screens
    // only borrow the pointer.
    return m_reports.get();
}

} // namespace vorta
