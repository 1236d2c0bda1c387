#include "sales/lots/ui/edit_vente_lot.h"

#include <stdexcept>

namespace vorta::sales::lots::ui {

TEDIT_VENTE_LOT::TEDIT_VENTE_LOT(const sales::ui::SalesScreenContext& context, const EntryRequest& request,
                                 QWidget* parent)
    : TEDIT_VENTE(context, request, parent)
{
    if (!request.lotList)
        throw std::invalid_argument("TEDIT_VENTE_LOT without its lot list");
    setObjectName(QStringLiteral("EDIT_VENTE_LOT"));
}

} // namespace vorta::sales::lots::ui
