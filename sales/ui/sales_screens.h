#pragma once
// What the sales screens are given by the command that opens them: what every document screen is
// given, the register portal of the customer check, and the screens of other subsystems the entry
// screen opens ("Liste des produits", the payment modes, the settlement form).
#include "sales/sales_login.h"
#include "ui_common/screen_context.h"

#include <QDate>
#include <QString>
#include <functional>

namespace vorta::sales {
class RegisterPortal;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales::ui {

class TEDIT_VENTE;

using widgets::MasterList;

// The period (and depot, and date) a report runs on.
struct PeriodChoice
{
    QDate du, au, le;
    QString depot; // the depot's name (MAGAZIN)
};

struct SalesScreenContext : widgets::ScreenContext
{
    RegisterPortal* registerPortal = nullptr; // null: no portal settings, the control passes
    // The lots the lines of a lot sale pick from: the lists and entry screens made on a context that
    // has it sell lot by lot (SalesListOptions::lotList). Null: plain sales.
    data::Dataset* lotList = nullptr;

    // "Liste des produits" of the entry screen: the product multi-pick filled from the list of
    // articles for sale (its per-reference grid over the screen's articleList() when the screen is
    // in entry-reference mode) and shown modally; none: the screen's own TLISTE_PRODUITS.
    std::function<void(TEDIT_VENTE&)> productMultiPick;
    // The payment-mode editor a new counter sale opens when no mode is flagged for counter sales;
    // none: the payment-mode list of pickList.
    std::function<void()> paymentModesEditor;
    // "Règlement" of the entry screen: the settlement entry form on the row of `REGLT_TIERS` the
    // screen prepared (appended or being edited) for the document, opened from a document; true when
    // its "Valider" stored the row and committed. None: the prepared row is stored as it stands.
    std::function<bool(TEDIT_VENTE&)> settlementForm;
    // The period dialog TDU_AU ("Periode") a report shows before it runs, preset to `preset`, with
    // its depot list (the first depot selected) when `depot` and its date "Le" when `date`; it has no
    // cancel. None: `preset` as it is.
    std::function<PeriodChoice(const PeriodChoice& preset, bool depot, bool date, QWidget* parent)>
        periodDialog;
    // The quarry sale the list's weighing button (BPESEE) opens for a list of `kind`, shown modally;
    // the list reopens its documents afterwards. None: the button is disabled.
    std::function<void(int kind, QWidget* parent)> quarrySale;
};

} // namespace vorta::sales::ui
