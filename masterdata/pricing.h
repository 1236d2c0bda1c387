#pragma once
// The arithmetic and small decisions behind the master-data rules, as pure functions over Money so
// that each one is pinned by a table of cases. The dataset rules only read and write fields around
// these calls.
#include "core/money/money.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace vorta {
struct ProductSettings;
}

namespace vorta::masterdata {

// The three ways of giving one sale-price level of an article; they exclude one another.
enum class PriceInput { Rate, Margin, Price };

inline constexpr int kPriceLevels = 3;

// Column of an input at a level (1 to 3): TAUX_M1, MARGE1, PRIX_V1 ... PRIX_V3.
QString priceColumn(PriceInput input, int level);

// The inputs of a level that an assignment of `assigned` clears: the two others, less those whose
// own rule is running at that moment (indexed by PriceInput), so that clearing never runs back
// into the rule that is setting a value.
QList<PriceInput> inputsToClear(PriceInput assigned, const std::array<bool, 3>& running);

// The sale price excluding tax that one level gives for `cost`: the cost raised by `rate` percent
// when the rate is not 0, otherwise the cost plus `margin` when the margin is not 0, otherwise
// `price`. Empty inputs count as 0, so a level with nothing set gives 0. Not rounded: the product
// keeps four decimals as an assignment does.
Money levelSalePrice(Money cost, std::optional<Money> rate, std::optional<Money> margin,
                     std::optional<Money> price);

// What a new article starts with: VAT rate "tva", retail rate "M1" and wholesale rate "M2" of
// section "Connection" of the product settings file; 19, 15 and 10 where the file or the key is
// missing or not a number.
struct ArticleDefaults
{
    Money vatRate = Money::fromInt(19);
    Money retailRate = Money::fromInt(15);
    Money wholesaleRate = Money::fromInt(10);
};
ArticleDefaults articleDefaults(const ProductSettings& settings);

// The four accounts of an article, or of a family (whose consumption and sales accounts are
// CPTE_CONSOMMATION and CPTE_PRODUIT).
struct Accounts
{
    QString purchase;    // CPTE_ACHAT
    QString stock;       // CPTE_STOCK
    QString consumption; // CPTE_CONSOM
    QString sales;       // CPTE_VENTE
};
// The article's accounts once a family is chosen: each account that is empty (blanks only count
// as empty) takes the family's; an account already filled stays as typed.
Accounts fillEmptyAccounts(const Accounts& article, const Accounts& family);

// The single opening balance (SOLDE_INI) to store with a third party, the one the balance
// procedures read. `kind` is the row's CLIENT (1 customer, else supplier); `ownBalance` and
// `ownBefore` are the opening balance of that kind (SOLDE_INI_CLIENT or SOLDE_INI_FOURN) now and
// when the edit began. A new row, or a row whose own balance was changed, stores that balance (an
// emptied one as empty); any other save keeps what is stored, so that saving a third party never
// wipes a balance written by another program part.
std::optional<Money> openingBalanceToStore(std::optional<Money> stored, std::optional<Money> ownBalance,
                                           std::optional<Money> ownBefore, bool inserting);

} // namespace vorta::masterdata
