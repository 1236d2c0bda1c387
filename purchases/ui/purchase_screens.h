#pragma once
// What the purchase screens are given by the command that opens them: what every document screen is
// given, the register portal of the supplier check, and the screens of other subsystems the entry
// screen opens (the settlement form, the product multi-pick).
#include "ui_common/screen_context.h"

#include <QDate>
#include <QString>
#include <functional>

namespace vorta::sales {
class RegisterPortal;
}

namespace vorta::purchases::ui {

class TEDIT_ACHAT;

struct PurchaseScreenContext : widgets::ScreenContext
{
    sales::RegisterPortal* registerPortal = nullptr; // null: no portal settings, every supplier passes

    // "Règlement" of the entry screen: the supplier payment of the document on the header being
    // edited (its row prepared or reopened, the settlement entry shown); true when the entry stored
    // the row. Empty: the button says nothing and does nothing.
    std::function<bool(TEDIT_ACHAT&)> settlementForm;
    // "Régler la facture" of the purchase list on an unpaid document: the supplier payment of the
    // focused document (`supplierShown` as the list shows it) in the settlement entry, over `parent`;
    // true when the entry stored it, and only then is the document marked paid. Empty: the document
    // is marked paid with no payment recorded.
    std::function<bool(QWidget& parent, const QString& supplierShown)> listSettlementForm;
    // "Liste de produits" of the entry screen: the product multi-pick in its purchase mode, offering
    // every article at its last purchase price, shown modally; the lines it appends are posted on
    // the current document. Empty: the button shows nothing.
    std::function<void(TEDIT_ACHAT&)> productMultiPick;
    // "Liste des articles" of the import file entry: the article file shown over `parent`. Empty:
    // the button is disabled.
    std::function<void(QWidget& parent)> articlesFile;
    // askPeriod ("Etat des achats par produit") shows the dialog's date "Le" too.
};

} // namespace vorta::purchases::ui
