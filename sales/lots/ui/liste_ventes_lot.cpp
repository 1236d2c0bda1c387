#include "sales/lots/ui/liste_ventes_lot.h"

#include "sales/lots/lot_sales.h"
#include "sales/lots/ui/edit_vente_lot.h"

#include <stdexcept>

namespace vorta::sales::lots::ui {

TLISTE_VENTES_LOT::TLISTE_VENTES_LOT(const sales::ui::SalesScreenContext& context, int kind, Rights rights,
                                     QWidget* parent)
    : TLISTE_VENTES(context, kind, rights, parent)
{
    if (!context.lotList)
        throw std::invalid_argument("TLISTE_VENTES_LOT without its lot list");
    setObjectName(QStringLiteral("LISTE_VENTES_LOT"));
}

std::unique_ptr<sales::ui::TEDIT_VENTE> TLISTE_VENTES_LOT::makeEntry(const EntryRequest& request)
{
    return std::make_unique<TEDIT_VENTE_LOT>(context(), request, this);
}

const NotesMerge& TLISTE_VENTES_LOT::notesMerge() const
{
    return lotNotesMerge();
}

} // namespace vorta::sales::lots::ui
