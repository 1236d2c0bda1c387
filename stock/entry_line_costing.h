#pragma once
// The arithmetic of one entry line (ENTREES) of every entry document: other entries, purchases,
// purchase credit notes, production outputs and import lines. A line is a set of values; assigning
// one of them runs its rule, which assigns others and so runs theirs, exactly as the dataset's change
// rules cascade while the user types. A rule marks itself running while it works, and the steps
// written "unless <rule> is running" are skipped meanwhile: that is what breaks the cycles (a typed
// HT gives the net price, and the net price does not give HT back).
//
// Each column keeps its own scale: amounts are Money (four decimals in memory, rounded to cents
// where a rule says "to cents"), quantities and pack counts are doubles at six decimals, the unit
// price in currency (P_U_DEVISE_N) at ten and the exchange rate at six.
#include "core/money/money.h"

#include <array>
#include <optional>

namespace vorta::stock {

// The values of a line that its rules read or write, by column.
struct EntryLine
{
    int kind = 0; // NATURE_ENTREE of the line: 1 import line, any other value the local rules

    double quantity = 0;                 // QUANTITE
    double cartons = 0, pallets = 0;     // CARTONS, PALETTES
    double perCarton = 0, perPallet = 0; // NBRE_CARTON_U, NBRE_PALEETTE_U
    Money priceBeforeDiscount;           // P_U_DA_AV_REM
    Money discountRate;                  // TAUX_REMISE
    Money discount;                      // REMISE: per unit (a unit tax when taxMode)
    Money discounts;                     // REMISES = QUANTITE x REMISE
    Money net;                           // P_U_DA
    Money htBeforeDiscount;              // HT_AVANT_REMISE
    Money ht, vatRate, vat, ttc;         // HT, TAUX_TVA, TVA, TTC
    Money transport, others;             // TRANSPORT, AUTRES: the line's shares of the charges
    Money transit, duties;               // TRANSITE, DD
    std::optional<Money> dutyRate;       // TAUX_DD; empty: the header's duty spread by amount
    Money freight, freightDa;            // FRET (currency), FRET_DA (dinars)
    Money otherCharges;                  // AUTRES_CHARGES
    Money otherTaxPerUnit, otherTaxes;   // AUTRE_TAXE_U, AUTRES_TAXES
    Money value;                         // COUT_DINARS
    Money unitCost;                      // COUT_ACHAT: the unit cost stock uses
    double unitPriceCurrency = 0;        // P_U_DEVISE_N, ten decimals
    Money amountCurrency;                // MNT_DEVISE
    Money cbmPerUnit, cbm;               // CBM_U, CBM
    Money costCurrency;                  // COUT_DEVISE
    double exchangeRate = 0;             // TAUX_CHANGE, six decimals
    Money landedValue;                   // VALEUR_DA
    Money stockValue, gap;               // VALEUR_STOCK, ECART
};

// What the rules read of the line's header and of the settings.
struct EntryLineContext
{
    bool taxMode = false; // PARAMETRES.TAXE_ACHAT = 1: REMISE is a unit tax added to the price
    // The import file's header: freight in currency, total volume (empty or 0: spread by amount),
    // amount of goods in currency, customs duty including tax.
    Money headerFreight;
    std::optional<Money> headerCbm;
    Money headerAmountCurrency;
    Money headerDutiesTtc;
};

// The columns that have a rule.
enum class EntryColumn {
    Quantity,
    Cartons,
    Pallets,
    PriceBeforeDiscount,
    DiscountRate,
    Discount,
    Net,
    Ht,
    VatRate,
    Freight,
    FreightDa,
    Duties,
    Transit,
    Transport,
    Others,
    OtherCharges, // one rule for these seven
    Value,
    UnitCost,
    Cbm,
    DutyRate,
    AmountCurrency,
    UnitPriceCurrency,
    OtherTaxPerUnit,
    Count
};

class EntryLineRules
{
public:
    EntryLineRules(EntryLine& line, const EntryLineContext& context) : m_l(line), m_c(context) {}

    // The column has just been given a new value in the line: its rule runs, and the rules of what
    // it assigns after it.
    void changed(EntryColumn column);
    // Assigns the column (quantities and rates through the double overload) and runs its rule.
    void assign(EntryColumn column, Money value);
    void assign(EntryColumn column, double value);

private:
    class Running;
    bool running(EntryColumn c) const { return m_running[std::size_t(c)] > 0; }
    void set(EntryColumn c, Money v);
    void setQty(EntryColumn c, double v);

    void quantityRule();
    void cartonsRule();
    void palletsRule();
    void priceBeforeDiscountRule();
    void discountRateRule();
    void discountRule();
    void netRule();
    void htRule();
    void vatRateRule();
    void chargeRule();
    void valueRule();
    void unitCostRule();
    void cbmRule();
    void dutyRateRule();
    void amountCurrencyRule();
    void unitPriceCurrencyRule();
    void otherTaxPerUnitRule();
    void costAndTaxes(); // COUT_DINARS, COUT_ACHAT, TVA, TTC of a local line

    EntryLine& m_l;
    const EntryLineContext& m_c;
    std::array<int, std::size_t(EntryColumn::Count)> m_running{};
    // The charges rule is assigning AUTRE_TAXE_U: its own rule leaves AUTRES_CHARGES alone.
    bool m_taxFromCharges = false;
    // AUTRE_TAXE_U's rule is assigning AUTRES_CHARGES: the charges rule leaves AUTRE_TAXE_U alone.
    bool m_chargesFromTax = false;
};

// The figures of a line typed from its cost before discount, discount rate, quantity, transport and
// other charges and VAT rate, in that order (what an other entry's line gets).
struct EntryLineAmounts
{
    Money net, htBeforeDiscount, ht, value, unitCost, vat, ttc;
};
EntryLineAmounts entryLineAmounts(Money cost, Money discountRate, double quantity, Money transport,
                                  Money others, Money vatRate);

} // namespace vorta::stock
