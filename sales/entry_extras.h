#pragma once
// What the small dialogs of the sales entry screen do to the current document, without the dialogs:
// the transport note's quantity, the issuer identity printed on the document, the customer's
// purchases by product and the wanted total of the document reached by the price of one line.
// Works on the current rows of ENTET_SORTIES and SORTIES. QtCore only.
#include "core/money/money.h"

#include <QDate>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales {

namespace extra_texts {
inline constexpr auto kPositiveQuantity = "Cahmps Quantité doit avoir une valeur positive";
// Said when the line to adjust has no quantity to share the difference over.
inline constexpr auto kNoQuantityToAdjust =
    "La quantité de la ligne est nulle : son prix ne peut pas être ajusté au total voulu";
} // namespace extra_texts

// "Transport": a document without transport quantity (empty or 0) takes the sum of its lines'
// quantities; a quantity already typed stays. The header goes into edit mode when it changes.
void fillTransportQuantity(TDM& dm);

// "Entête Facture": a document whose issuer name is empty takes the company's name, capital and
// statistics number and its depot's activity, address, register, article and tax id, and is posted.
// A document already carrying a name is left alone; false then.
bool fillIssuerIdentity(TDM& dm);

// VENTE_CLIENT_PRODUITS of the data module (the customer's exit lines by product over a period),
// reopened for `customer` from `from` to `to`.
data::Dataset& customerProducts(TDM& dm, const QVariant& customer, const QDate& from, const QDate& to);

// The sum of the TTC of the document's stored lines (SUM_TTC_SORTIES).
Money documentLinesTtc(TDM& dm, const QVariant& document);

// The price before discount that makes the document reach the wanted total: the line's price raised
// by difference / quantity / (1 + VAT rate / 100), rounded to cents half away from zero. Empty for a
// quantity of 0, which cannot carry the difference.
std::optional<Money> wantedTotalPrice(Money priceBeforeDiscount, Money difference, double quantity,
                                      Money vatRatePercent);

} // namespace vorta::sales
