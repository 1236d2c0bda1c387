#pragma once
// The document commands of the "Ventes" menu that open the sales list, one per kind of document,
// registered in the main window's command table with the rights row each one checks.
#include "core/commands/commands.h"
#include "sales/ui/sales_screens.h"

#include <functional>
#include <memory>

class QWidget;

namespace vorta::documents {
struct DocumentKind;
}

namespace vorta::sales::ui {

// What the commands are given: the screens' context as it stands when a command runs (the login and
// the open company file come after the registration), and the window the list belongs to.
struct SalesCommandDeps
{
    std::function<SalesScreenContext()> context;
    QWidget* parent = nullptr;
};

// Registers "Factures de ventes" (rights row 16), "Bons de livraison" (17), "Ventes au comptoire" (41),
// "Factures d'avoir" (18), "Factures de cessions" (no check), "Bons de retour" (18) and "Bons
// d'enlevement" (36). Each opens the references of the entry screen's lookups, the headers of its kind
// over the fiscal year and the customers, shows the list of its kind with its title and number caption,
// and closes what it opened when the list closes. The sales reports of the "Etats" menu come with them
// (sales/ui/analysis).
void registerSalesCommands(CommandTable& table, const SalesCommandDeps& deps);

class TLISTE_VENTES;
using SalesListMaker = std::function<std::unique_ptr<TLISTE_VENTES>(const SalesScreenContext&, Rights)>;

// What one of these commands does for `kind`, on `context`: the list made by `make` (a
// TLISTE_VENTES of the kind when empty) over the references, documents and customers the kind opens.
void runSalesList(const SalesScreenContext& context, QWidget* parent, const documents::DocumentKind& kind,
                  const SalesListMaker& make = {});

// The article list of credit notes and returns: every article, at no stock and no price, whatever
// the depot, date and document given as parameters.
QStringList creditNoteArticleList();

} // namespace vorta::sales::ui
