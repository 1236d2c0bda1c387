/*
 * Computes sale prices, starting rates, accounts and opening balances from the values passed in,
 * leaving the reading and writing of fields to the callers. The functions keep no state and do not
 * call one another.
 */
#include "masterdata/pricing.h"

#include "core/settings/connection_settings.h"

namespace vorta::masterdata {

QString priceColumn(PriceInput input, int level)
{
    const QString n = QString::number(level);
    switch (input) {
    case PriceInput::Rate:
        return QStringLiteral("TAUX_M") + n;
    case PriceInput::Margin:
        return QStringLiteral("MARGE") + n;
    case PriceInput::Price:
        return QStringLiteral("PRIX_V") + n;
    }
    return {};
}

QList<PriceInput> inputsToClear(PriceInput assigned, const std::array<bool, 3>& running)
{
    QList<PriceInput> out;
    for (PriceInput other : {PriceInput::Rate, PriceInput::Margin, PriceInput::Price}) {
        // With Rate assigned while Margin is running, only Price is returned.
        if (other == assigned || running[size_t(other)])
            continue;
        out << other;
    }
    return out;
}

// For a cost of 200: rate 15 gives 230 whatever the margin; rate 0 and margin 25 give 225; with
// both empty, price 240 is returned and the cost plays no part.
Money levelSalePrice(Money cost, std::optional<Money> rate, std::optional<Money> margin,
                     std::optional<Money> price)
{
    const Money r = rate.value_or(Money());
    const Money m = margin.value_or(Money());
    if (!r.isZero())
        return cost + cost * r / Money::fromInt(100);
    if (!m.isZero())
        return cost + m;
    return price.value_or(Money());
}

ArticleDefaults articleDefaults(const ProductSettings& settings)
{
    ArticleDefaults d;
    if (settings.tva)
        d.vatRate = *settings.tva;
    if (settings.m1)
        d.retailRate = *settings.m1;
    if (settings.m2)
        d.wholesaleRate = *settings.m2;
    return d;
}

Accounts fillEmptyAccounts(const Accounts& article, const Accounts& family)
{
    auto pick = [](const QString& own, const QString& fromFamily) {
        return own.trimmed().isEmpty() ? fromFamily : own;
    };
    return {pick(article.purchase, family.purchase), pick(article.stock, family.stock),
            pick(article.consumption, family.consumption), pick(article.sales, family.sales)};
}

// Empty and 0 differ here: clearing a balance of 0 counts as a change. With 500 stored, an own
// balance still at 100 keeps 500; edited to 150, it stores 150.
std::optional<Money> openingBalanceToStore(std::optional<Money> stored, std::optional<Money> ownBalance,
                                           std::optional<Money> ownBefore, bool inserting)
{
    if (inserting || ownBalance != ownBefore)
        return ownBalance;
    return stored;
}

} // namespace vorta::masterdata
