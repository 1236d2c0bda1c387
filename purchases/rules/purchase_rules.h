#pragma once
// The field rules of the purchase documents' headers (ENTET_ENTREES of the kinds with totals: every
// kind but import files (1) and other entries (10)) and of the import files' converted values, the
// transport figures, and what a posted purchase line writes into its article. The line arithmetic
// every entry document shares is stock's EntryLineRules; the spreading of the header's charges over
// the lines is here too, as the purchase entry screen runs it.
#include "core/money/money.h"

#include <functional>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::purchases::rules {

// ---- header totals, as pure arithmetic

struct HeaderTotals
{
    Money totalHt, totalVat, totalTtc; // TOTAL_HT, TOTAL_TVA, TOTAL_TTC
    Money otherTaxes;                  // AUTRES_TAXES
    Money stampDuty;                   // TIMBRE
    Money discountRate, discount;      // TAUX_REMISE, REMISE
    Money netToPay;                    // NET_A_PAYER
};

// The stamp duty of an amount including tax (F_calcul_timbre) and whether the payment mode bears it.
struct StampRule
{
    bool modeBearsStamp = false;
    std::function<Money(Money)> duty;
};

// TOTAL_TTC changed: the lines' other taxes (unless `keepOtherTaxes`), the stamp duty of
// TOTAL_HT + TOTAL_VAT when the mode bears it and TTC is not 0, the net to pay and the discount
// rate from the discount (0 when TTC + stamp is 0).
void totalTtcChanged(HeaderTotals& h, Money linesOtherTaxes, bool keepOtherTaxes, const StampRule& stamp);
// TAUX_REMISE changed: the discount of TTC + stamp at that rate, then the net to pay.
void discountRateChanged(HeaderTotals& h);
// REMISE changed: the rate (left as it is when TTC + stamp is 0), then the net to pay.
void discountChanged(HeaderTotals& h);
// TIMBRE or AUTRES_TAXES changed: the net to pay.
void netChanged(HeaderTotals& h);

// ---- the import file's converted values
struct ImportHeader
{
    Money amountCurrency, freight, freightDa;               // MONTANT_DEVISE, FRET, FRET_DA
    double exchangeRate = 0;                                // TAUX_CHANGE
    Money convertedDinars, convertedD10;                    // CV_DINARS, CV_D10
    Money duties, transit, transport, others, otherCharges; // TOTAL_DD_HT, TOTAL_TRANSITE_HT, ...
    Money landedTotal;                                      // TOTAL_D10_DA
};
// MONTANT_DEVISE, FRET or FRET_DA changed: CV_DINARS = (amount + freight) x rate to cents; for an
// import file CV_D10 and TOTAL_D10_DA follow.
void importAmountChanged(ImportHeader& h, bool importFile);
// CV_D10 or one of the totals changed: TOTAL_D10_DA.
void importTotalChanged(ImportHeader& h);

// ---- spreading the header's charges over the lines

struct SpreadLine
{
    Money ht;
    bool service = false; // the article is a service (MATIERE 1); a line without article is not
    Money transport, others;
};

// One line's share of a charge: ht x charge / divisor, rounded once to cents (halves away from zero);
// 0 when the divisor is 0.
Money chargeShare(Money ht, Money charge, Money divisor);
// Every line's TRANSPORT and AUTRES over `divisor` (rules A and B: the header's TOTAL_HT).
void spreadOverAll(std::vector<SpreadLine>& lines, Money transport, Money others, Money divisor);
// Rule C: the non-service lines share the charges in proportion to their HT among themselves;
// service lines keep theirs; nothing when the header's TOTAL_HT is 0.
void spreadOverGoods(std::vector<SpreadLine>& lines, Money transport, Money others, Money headerTotalHt);

// ---- installing the rules

// Also the rules of the invoices attached to a header, and the deletion of those with it.
void installPurchaseRules(TDM& dm);

// The entry screen's VAT footer: the lines of the header `ID_ENT_ENT` summed per VAT rate (TAUX,
// HTAVR, REMISE, HT, TVA, TCC); reopened after each line stored or deleted while it is open.
data::Dataset& PIED_ACHAT(TDM& dm);

} // namespace vorta::purchases::rules
