#include "sales/lots/ui/liste_ventes_lot.h"

#include "sales/lots/lot_sales.h"
#include "sales/lots/ui/edit_vente_lot.h"

#include <stdexcept>

namespace vorta::sales::lots::ui {

namespace {

using List = sales::ui::TLISTE_VENTES;

// The popup holds the two conversions only. An invoice is never merged: invoices taken as notes
// would bill their goods a second time and lose their own receivable to the new invoice.
List::Shape lotListShape(int kind)
{
    List::Shape shape;
    QList<List::PopupCommand> popup;
    if (kind == 2)
        popup << List::PopupCommand{QStringLiteral("Transferer en factures"),
                                    QStringLiteral("ransfererenfactures1"), &List::ransfererenfactures1Click};
    popup << List::PopupCommand{QStringLiteral("Transferer en avoir"), QStringLiteral("ransfrerenavoir1"),
                                &List::ransfertenavoir1Click};
    shape.popup = popup;
    // The sales lists' stored layout is theirs: this list always shows its grid as built.
    shape.keepsLayout = false;
    shape.schema = &lotSalesSchema();
    shape.merge = &lotNotesMerge();
    // Weighed loads are sold article by article, never from a lot.
    shape.weighing = false;
    shape.documentFields = {"LOCKED",
                            "CESSION",
                            "REGLEE",
                            "NUM_PIECE",
                            "DATE_PIECE",
                            "DENOMINATION",
                            "TOTAL_CONSOMMATION",
                            "TOTAL_HT",
                            "TOTAL_TVA",
                            "TOTAL_TTC",
                            "TIMBRE",
                            "REMISE",
                            "TOTAL_FACTURE",
                            "ID_MAGAZIN",
                            "ID_REGLEMENT"};
    return shape;
}

} // namespace

TLISTE_VENTES_LOT::TLISTE_VENTES_LOT(const sales::ui::SalesScreenContext& context, int kind, Rights rights,
                                     QWidget* parent)
    : TLISTE_VENTES(context, kind, rights, lotListShape(kind), parent)
{
    if (!context.lotList)
        throw std::invalid_argument("TLISTE_VENTES_LOT without its lot list");
    setObjectName(QStringLiteral("LISTE_VENTES_LOT"));
}

std::unique_ptr<sales::ui::TEDIT_VENTE> TLISTE_VENTES_LOT::makeEntry(const EntryRequest& request)
{
    return std::make_unique<TEDIT_VENTE_LOT>(context(), request, this);
}

void TLISTE_VENTES_LOT::doubleClicked(int column)
{
    if (isLockColumn(column, list().schema()))
        TLISTE_VENTES::doubleClicked(column);
}

} // namespace vorta::sales::lots::ui
