#pragma once
// TLISTE_VENTES_LOT: the lot sales list of one kind (1 sales invoices, 2 delivery notes). It lists
// the same documents as the sales list of the kind, with its period, filters, lock column,
// conversions ("Transferer en factures", "Transferer en avoir"), settlement and print menus, and
// opens the lot sale entry TEDIT_VENTE_LOT for "Ajouter" and "Modifier". What it adds is numbered on
// four digits (kLotNumberWidth) when it is validated; it keeps no layout of its grid.
#include "sales/ui/liste_ventes.h"

namespace vorta::sales::lots::ui {

class TLISTE_VENTES_LOT : public sales::ui::TLISTE_VENTES
{
    Q_OBJECT
public:
    // `context`: its lotList and its stockGuard the lot guard.
    TLISTE_VENTES_LOT(const sales::ui::SalesScreenContext& context, int kind, Rights rights,
                      QWidget* parent = nullptr);

protected:
    std::unique_ptr<sales::ui::TEDIT_VENTE> makeEntry(const EntryRequest& request) override;
    // Only a double click on the lock column changes the document: it switches its lock.
    void doubleClicked(int column) override;
};

} // namespace vorta::sales::lots::ui
