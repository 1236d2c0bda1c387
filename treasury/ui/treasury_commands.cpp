/*
 * Fills the command table with the treasury entries and runs the lists behind them. A list handler
 * fetches the context when it runs, fills a ListCommand with the rights row, datasets, schema and
 * screen factory, and hands it to runListCommand. Handlers hold their own copy of the
 * dependencies, so the structure passed at registration need not outlive that call, but the parent
 * window must still exist when a handler runs. Notes, service purchases and balances are
 * registered from here through their own functions.
 */
#include "treasury/ui/treasury_commands.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "treasury/expenses.h"
#include "treasury/fund_transfers.h"
#include "treasury/settlement_schema.h"
#include "treasury/ui/balance_screens.h"
#include "treasury/ui/depenses.h"
#include "treasury/ui/imp_cheque.h"
#include "treasury/ui/liste_vir_fonds.h"
#include "treasury/ui/notes_screens.h"
#include "treasury/ui/recettes.h"
#include "treasury/ui/reglt_tiers.h"
#include "treasury/ui/service_purchase_screens.h"
#include "treasury/ui/statement_screens.h"
#include "ui_common/list_command.h"

#include <memory>

namespace vorta::treasury::ui {

namespace {

// The settlement list of a kind: the parties of the kind's side and the accounts for the lookups,
// the settlements of the kind over the fiscal year without a grid filter.
void runSettlementList(const TreasuryCommandDeps& deps, const documents::DocumentKind& kind)
{
    // Asked for anew at each run; without a data module or a user interface the command ends at
    // once and shows nothing.
    const TreasuryScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    widgets::ListCommand command;
    // This row comes from listRightsRow, while the menu command is checked against screenNumber.
    // They are separate fields of the kind, so changing one leaves the other as it was.
    command.rightsScreen = kind.listRightsRow;
    command.datasets = kind.referenceDatasets;
    command.schema = &settlementSchema();
    command.kind = kind.nature;
    // The parties depend on the kind's side, so CLIENTS is reopened with that side as parameter C
    // instead of being named among the reference datasets. The lambda refers to kind by reference
    // and must not be kept after this function returns.
    command.prepare = [&](TDM& dm, const Period&) {
        documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), sideOf(kind.nature));
    };
    command.make = [&](Rights rights) {
        return std::make_unique<TREGLT_TIERS>(c, kind.nature, rights, deps.parent);
    };
    // CLIENTS belongs to the data module and not to the screen, so without this step one side's
    // parties would stay open after the list.
    command.cleanup = [](TDM& dm) { dm.CLIENTS().close(); };
    widgets::runListCommand(c, command);
}

// The fund transfers of the fiscal year without a grid filter, the accounts for the lookups.
void runFundTransferList(const TreasuryCommandDeps& deps)
{
    const TreasuryScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    widgets::ListCommand command;
    command.rightsScreen = kFundTransferScreen;
    // The accounts depend on no side, so neither prepare nor cleanup is set.
    command.datasets = {QStringLiteral("COMPTES")};
    command.schema = &fundTransferSchema();
    command.make = [&](Rights rights) { return std::make_unique<TLISTE_VIR_FONDS>(c, rights, deps.parent); };
    widgets::runListCommand(c, command);
}

// The expenses or receipts of the fiscal year without a grid filter, with what their lookups show (and
// the suppliers an expense may name).
template <class Screen>
void runTreasuryRowList(const TreasuryCommandDeps& deps, const documents::DocumentSchema& schema,
                        int rightsRow, const QStringList& datasets, bool suppliers)
{
    const TreasuryScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    widgets::ListCommand command;
    command.rightsScreen = rightsRow;
    command.datasets = datasets;
    // Only the address is kept, so the schema must stay alive for as long as the command uses it.
    command.schema = &schema;
    // The two hooks go together: with suppliers, CLIENTS is reopened for side 0 and closed
    // afterwards; without them this function leaves CLIENTS alone.
    if (suppliers) {
        command.prepare = [](TDM& dm, const Period&) {
            documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), 0);
        };
        command.cleanup = [](TDM& dm) { dm.CLIENTS().close(); };
    }
    // A type used as Screen needs a constructor taking the context, the rights and the parent
    // window.
    command.make = [&](Rights rights) { return std::make_unique<Screen>(c, rights, deps.parent); };
    widgets::runListCommand(c, command);
}

} // namespace

StatementOpeners statementOpeners()
{
    StatementOpeners o;
    o.customer = showCustomerStatement;
    o.customerDetailed = showCustomerDetailedStatement;
    o.goodsDelivered = showGoodsDeliveredToCustomer;
    o.supplier = showSupplierStatement;
    o.supplierDetailed = showSupplierDetailedStatement;
    o.combined = showCombinedStatement;
    o.combinedDetailed = showCombinedDetailedStatement;
    return o;
}

void registerTreasuryCommands(CommandTable& table, const TreasuryCommandDeps& deps)
{
    // A kind added to settlementKinds() gets its command with no change here.
    for (const documents::DocumentKind& kind : settlementKinds().all()) {
        Command c;
        c.name = kind.command;
        c.label = kind.menuCaption;
        c.check = CommandCheck::Screen;
        // Dereferenced without a test, so a settlement kind must carry a screen number.
        c.screen = *kind.screenNumber;
        // The kind is copied into the handler, which then does not depend on the list it was read
        // from.
        c.handler = [deps, kind] { runSettlementList(deps, kind); };
        table.add(std::move(c));
    }

    Command transfers;
    transfers.name = QStringLiteral("Virementdefonds1Click");
    transfers.label = QStringLiteral("Virement de fonds");
    transfers.check = CommandCheck::Screen;
    // runFundTransferList uses the same constant, so the menu check and the list's rights rest on
    // one row.
    transfers.screen = kFundTransferScreen;
    transfers.handler = [deps] { runFundTransferList(deps); };
    table.add(std::move(transfers));

    Command expenses;
    expenses.name = QStringLiteral("Depenses1Click");
    expenses.label = QString::fromUtf8("Dépenses");
    expenses.check = CommandCheck::Screen;
    expenses.screen = kExpensesScreen;
    // The final true adds the suppliers, which need CLIENTS reopened by side; the four lookups are
    // passed by name alone.
    expenses.handler = [deps] {
        runTreasuryRowList<TDEPENSES>(deps, expenseSchema(), kExpensesScreen,
                                      {QStringLiteral("CHAUFFEURS"), QStringLiteral("CAMIONS"),
                                       QStringLiteral("COMPTES"), QStringLiteral("FAMILLES_DEPENSES")},
                                      true);
    };
    table.add(std::move(expenses));

    Command receipts;
    receipts.name = QStringLiteral("Recettes1Click");
    receipts.label = QStringLiteral("Recettes");
    receipts.check = CommandCheck::Screen;
    receipts.screen = kReceiptsScreen;
    // With false, the receipts list never touches CLIENTS.
    receipts.handler = [deps] {
        runTreasuryRowList<TRECETTES>(deps, receiptSchema(), kReceiptsScreen,
                                      {QStringLiteral("COMPTES"), QStringLiteral("FAMILLES_RECETTES")},
                                      false);
    };
    table.add(std::move(receipts));
    registerNoteCommands(table, deps);
    registerServicePurchaseCommands(table, deps);
    // Passes the context function itself and not its result, so the balance commands can ask for
    // the context at the moment they run.
    registerBalanceCommands(table, deps.context, deps.parent, statementOpeners());

    // Printing a cheque checks no right: nothing is stored.
    table.add(Command{QStringLiteral("Imprimerchque1Click"),
                      QString::fromUtf8("Imprimer un chèque"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          const TreasuryScreenContext context = deps.context();
                          if (!context.dm || !context.ui)
                              return;
                          // The screen is a local object destroyed when the handler ends, so
                          // nothing may keep a pointer to it beyond showThrough.
                          TIMP_CHEQUE screen(context, deps.parent);
                          widgets::showThrough(context, screen);
                      }});
}

} // namespace vorta::treasury::ui
