// The commands of the "Tables" and "Transport" menus: each opens one master-data list over the data
// module's shared datasets.
#include "masterdata/ui/masterdata_commands.h"

#include "core/dm/tdm.h"
#include "masterdata/rights.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/camions.h"
#include "masterdata/ui/chauffeurs.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/code_tls.h"
#include "masterdata/ui/code_tva.h"
#include "masterdata/ui/communes.h"
#include "masterdata/ui/comptes.h"
#include "masterdata/ui/destination.h"
#include "masterdata/ui/devises.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/familles_charges.h"
#include "masterdata/ui/fraudeurs.h"
#include "masterdata/ui/magazins.h"
#include "masterdata/ui/marques.h"
#include "masterdata/ui/mde_rgt.h"
#include "masterdata/ui/unites_m.h"

#include <QLabel>
#include <QPushButton>

namespace vorta::masterdata::ui {

namespace {

// A list without a screen number opens for everybody and with every right.
Rights screenRights(const CommandContext& deps, int screen)
{
    // deps.rights is called when a command runs, not when it is registered, so a change of user or
    // rights in between is taken into account.
    return screen ? deps.rights(screen) : Rights::all();
}

// Shows `screen` the way the program shows its screens; the screens it opens go the same way, with the
// rights of the logged-in user.
void showScreen(const CommandContext& deps, widgets::Screen& screen)
{
    // The runner and the lookup must be in place before runModal, since the screen may open others
    // while it is up. The callers build the screen on the stack, so runModal must not return
    // before the screen is finished with.
    screen.setModalRunner(deps.runModal);
    screen.setRightsLookup(deps.rights);
    deps.runModal(screen);
}

// One number drives the check: screen 0 records the command as CommandCheck::None, another value
// as CommandCheck::Screen for that number.
void add(CommandTable& table, const char* name, const char* label, int screen, std::function<void()> handler)
{
    table.add(Command{QString::fromLatin1(name),
                      QString::fromUtf8(label),
                      screen ? CommandCheck::Screen : CommandCheck::None,
                      screen,
                      {},
                      std::move(handler)});
}

// A list over the datasets `datasets`, opened for it when closed and closed afterwards.
template <class Screen>
void addList(CommandTable& table, const CommandContext& deps, const char* name, const char* label, int screen,
             QStringList datasets, std::function<void(Screen&)> setUp = {})
{
    // The handler stays in the table after addList returns, so it holds copies of its arguments.
    // The inner show function refers to those copies, so runScreenCommand must call it before
    // returning.
    add(table, name, label, screen, [deps, screen, datasets, setUp] {
        ScreenCommand command;
        command.datasets = datasets;
        command.show = [&](const Period&) {
            // A new screen is built for each run, so no widget state carries over from an earlier
            // opening. The type given for Screen must take these four arguments and derive from
            // widgets::Screen.
            Screen s(*deps.dm, *deps.ui, screenRights(deps, screen), deps.parent);
            // Runs on the finished screen before it is shown, so it can override what the
            // constructor set.
            if (setUp)
                setUp(s);
            showScreen(deps, s);
        };
        runScreenCommand(*deps.dm, command);
    });
}

// `CLIENTS` on one side (1 customers, 0 suppliers, the mixed ones in both), its filter line as stored
// whatever a previous command left there, the first row current.
void openThirdParties(TDM& dm, int side)
{
    data::Dataset& clients = dm.CLIENTS();
    // Closed first because the SQL line and the parameter apply to the query that open() runs; the
    // dataset may still be open from another command, on the other side.
    clients.close();
    clients.restoreSqlLine(1);
    clients.setParam(QStringLiteral("C"), side);
    clients.open();
    clients.first();
}

// Collects what is known of the open company and leaves the rest at its default: without
// deps.company there is no folder or code, and without an EXERCICE value in an open PARAMETRES
// there is no fiscal year. PARAMETRES is read as it stands and not opened here.
widgets::CompanyContext companyContext(const CommandContext& deps)
{
    widgets::CompanyContext context;
    if (deps.company) {
        const OpenCompany company = deps.company();
        context.archiveFolder = company.archiveFolder;
        context.companyCode = company.code;
    }
    data::Dataset& p = deps.dm->PARAMETRES();
    if (p.isActive() && !p.isEmpty() && !p.field(QStringLiteral("EXERCICE")).isNull())
        context.fiscalYear = p.field(QStringLiteral("EXERCICE")).asString();
    return context;
}

// "Clients" (side 1) and "Fournisseurs" (side 0): one screen, its mode the side.
void thirdParties(const CommandContext& deps, const MasterdataCommandHooks& hooks, int side)
{
    // A side other than 1 is treated as suppliers, here and in the captions below; the registered
    // commands pass 1 or 0.
    const int screen = side == 1 ? screens::Clients : screens::Fournisseurs;
    ScreenCommand command;
    command.prepare = [side](TDM& dm, const Period&) { openThirdParties(dm, side); };
    command.show = [&](const Period&) {
        TCLIENTS s(*deps.dm, *deps.ui, deps.rights(screen), deps.parent);
        s.setTag(side);
        s.setCompany(companyContext(deps));
        s.setRegisterClient(hooks.registerClient);
        if (hooks.chooseOtherCompany)
            s.setOtherCompanyChooser(hooks.chooseOtherCompany);
        if (side == 1) {
            s.btn_catalogue->show();
            s.Label1->setText(QStringLiteral("Liste des clients"));
            s.SOLDE_INI_CLIENT->show();
        } else {
            s.Label1->setText(QStringLiteral("Liste des fournisseur"));
            s.SOLDE_INI_FOURN->show();
        }
        showScreen(deps, s);
    };
    command.cleanup = [](TDM& dm) { dm.CLIENTS().close(); };
    runScreenCommand(*deps.dm, command);
}

void Produits1Click(const CommandContext& deps, const MasterdataCommandHooks& hooks)
{
    ScreenCommand command;
    // ARTICLES is not listed here because prepare has to reset its SQL line before opening it;
    // cleanup then closes it.
    command.datasets = {QStringLiteral("CODE_TVA"), QStringLiteral("MARQUES"), QStringLiteral("UNITES"),
                        QStringLiteral("FAMILLES_ARTICLES"), QStringLiteral("EMPLACEMENTS")};
    command.prepare = [](TDM& dm, const Period&) {
        // Every article, whatever filter another command left on the list's line.
        data::Dataset& articles = dm.ARTICLES();
        articles.close();
        articles.restoreSqlLine(1);
        articles.open();
        articles.first();
    };
    command.show = [&](const Period&) {
        TARTICLES s(*deps.dm, *deps.ui, deps.rights(screens::Articles), deps.parent);
        s.setProductSettingsFolder(deps.programFolder);
        if (hooks.chooseOtherCompany)
            s.setOtherCompanyChooser(hooks.chooseOtherCompany);
        showScreen(deps, s);
    };
    command.cleanup = [](TDM& dm) { dm.ARTICLES().close(); };
    runScreenCommand(*deps.dm, command);
}

void Camions1Click(const CommandContext& deps)
{
    ScreenCommand command;
    command.datasets = {QStringLiteral("CAMIONS")};
    // The trucks' owners are suppliers.
    command.prepare = [](TDM& dm, const Period&) { openThirdParties(dm, 0); };
    command.show = [&](const Period&) {
        TCAMIONS s(*deps.dm, *deps.ui, Rights::all(), deps.parent);
        showScreen(deps, s);
    };
    command.cleanup = [](TDM& dm) { dm.CLIENTS().close(); };
    runScreenCommand(*deps.dm, command);
}

// "Liste des prix": the stock in hand valued at the fiscal year's last day, whatever today is; what
// other screens saved is committed first, so that the list counts it.
void Listedesprix1Click(const CommandContext& deps, const MasterdataCommandHooks& hooks)
{
    ScreenCommand command;
    command.prepare = [](TDM& dm, const Period& year) {
        // Makes sure there is a transaction to commit; commitRetaining then stores the pending
        // work while keeping the transaction going for datasets already open.
        dm.TR_VORTA.ensureStarted();
        dm.TR_VORTA.commitRetaining();
        data::Dataset& stock = dm.ds(QStringLiteral("ETAT_STOCK"));
        // The close comes before the new D and the open after it, so the stock is queried for this
        // date even if the dataset was open for another.
        stock.close();
        stock.setParam(QStringLiteral("D"), year.au);
        stock.open();
    };
    // Called without a test, because registerMasterdataCommands adds this command only when
    // showPriceList is set.
    command.show = [&](const Period&) { hooks.showPriceList(); };
    command.cleanup = [](TDM& dm) { dm.ds(QStringLiteral("ETAT_STOCK")).close(); };
    runScreenCommand(*deps.dm, command);
}

} // namespace

// Fills the command table and opens nothing itself: datasets and screens come into play when a
// handler runs. The handlers keep copies of deps and hooks, so both must be complete when this is
// called; a later change to the caller's objects is not seen.
void registerMasterdataCommands(CommandTable& table, const CommandContext& deps,
                                const MasterdataCommandHooks& hooks)
{
    namespace md = masterdata::ui;
    namespace no = masterdata::screens;
    add(table, "Produits1Click", "Produits", no::Articles, [deps, hooks] { Produits1Click(deps, hooks); });
    add(table, "Clients1Click", "Clients", no::Clients, [deps, hooks] { thirdParties(deps, hooks, 1); });
    add(table, "Fournisseurs1Click", "Fournisseurs", no::Fournisseurs,
        [deps, hooks] { thirdParties(deps, hooks, 0); });
    addList<md::TUNITES_M>(table, deps, "Unitsdemesure1Click", "Unités de mesure", no::Unites, {"UNITES"});
    // The dataset named here has to be the one the screen class asks of the data module, as
    // TFAMILLES_ARTICLES does with FAMILLES_ARTICLES, or the command would open the wrong one.
    addList<md::TFAMILLES_ARTICLES>(table, deps, "Famillesdeproduits1Click", "Familles de produits",
                                    no::Familles, {"FAMILLES_ARTICLES"});
    addList<md::TDEVISES>(table, deps, "Devises1Click", "Monnaies", no::Devises, {"DEVISES"});
    // "Marques" answers to screen 5, stored as "Marges" in the rights table.
    addList<md::TMARQUES>(table, deps, "Marges1Click", "Marques", no::Marques, {"MARQUES"});
    // COMMUNES is opened with the depots because two of their columns look up in it, and
    // addCommune returns null while it is closed.
    addList<md::TMAGAZINS>(table, deps, "Dpts1Click", "Dépôts", no::Magazins, {"COMMUNES", "MAGAZINS"});
    // The payment modes name their treasury accounts.
    addList<md::TMDE_RGT>(table, deps, "Modesderglement1Click", "Modes de règlement", no::ModesReglement,
                          {"COMPTES", "REGLEMENTS"});
    addList<md::TCOMPTES>(table, deps, "Comptes1Click", "Comptes de trésoreire", no::Comptes, {"COMPTES"});
    addList<md::TFAMILLE_DEPENSES>(table, deps, "Famillesdepenses1Click", "Familles dépenses",
                                   no::FamillesDepenses, {"FAMILLES_DEPENSES"});
    addList<md::TFAMILLES_RECETTES>(table, deps, "Famillesderecettes1Click", "Familles de recettes",
                                    no::FamillesRecettes, {"FAMILLES_RECETTES"});
    addList<md::TCODE_TLS>(table, deps, "CodeTLS1Click", "Code T.L.S.", 0, {"CODE_TLS"});
    addList<md::TCODE_TVA>(table, deps, "AUXTVA1Click", "Code T.V.A.", 0, {"CODE_TVA"});
    addList<md::TCOMMUNES>(table, deps, "Listedescommunes1Click", "Liste des communes", 0, {"COMMUNES"});
    if (hooks.showPriceList)
        add(table, "Listedesprix1Click", "Liste des prix", 0,
            [deps, hooks] { Listedesprix1Click(deps, hooks); });

    addList<md::TDESTINATION>(table, deps, "Destinations1Click", "Destinations", 0, {"DESTINATION"});
    add(table, "Camions1Click", "Camions", 0, [deps] { Camions1Click(deps); });
    addList<md::TCHAUFFEURS>(table, deps, "Chauffeurs1Click", "Chauffeurs", 0, {"CHAUFFEURS"});
    // Same screen class and dataset as "Chauffeurs"; setUp changes the title alone, so both
    // commands edit the same rows.
    addList<md::TCHAUFFEURS>(table, deps, "Personnel1Click", "Personnel", 0, {"CHAUFFEURS"},
                             [](md::TCHAUFFEURS& s) { s.setTitle(QStringLiteral("Liste du personnel")); });
    addList<md::TFRAUDEURS>(table, deps, "Listedesfraudeurs1Click", "Liste des fraudeurs", 0, {"FRAUDEURS"});
}

} // namespace vorta::masterdata::ui
