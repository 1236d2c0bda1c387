/*
 * Checks the rules behind an article's sale prices, default rates, accounts and opening balance as
 * plain functions, with no database and no screen. Each test walks a table of cases and names the
 * failing one through SCOPED_TRACE. Amounts are written as text and parsed by two small helpers,
 * where a null text stands for a value left unset, which the opening balance must keep apart from
 * zero. Only the test of the default rates touches the disk, through a temporary directory.
 */
#include "core/settings/connection_settings.h"
#include "masterdata/pricing.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::masterdata;

namespace {
Money m(const char* text)
{
    // The result is dereferenced unchecked, so a case may only hold text that Money::parse
    // accepts.
    return *Money::parse(QString::fromLatin1(text));
}
std::optional<Money> om(const char* text)
{
    if (!text)
        return std::nullopt;
    return m(text);
}
} // namespace

TEST(PriceLevelExclusion, AnAssignmentClearsTheOtherInputsThatAreNotBeingSet)
{
    using P = PriceInput;
    struct Case
    {
        P assigned;
        // One mark per input, in the order rate, margin, price. A true mark means that input's own
        // rule is already under way, so it is left out of the clearing: a price assigned under
        // {true, true, false} clears nothing.
        std::array<bool, 3> running;
        QList<P> cleared;
    } cases[] = {
        {P::Rate, {false, false, false}, {P::Margin, P::Price}},
        {P::Margin, {false, false, false}, {P::Rate, P::Price}},
        {P::Price, {false, false, false}, {P::Rate, P::Margin}},
        // Cleared by the margin's rule: the rate's rule must not clear the margin back.
        {P::Rate, {false, true, false}, {P::Price}},
        {P::Price, {true, true, false}, {}},
        // The assigned input's own mark changes nothing.
        {P::Margin, {false, true, false}, {P::Rate, P::Price}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.assigned));
        EXPECT_EQ(inputsToClear(c.assigned, c.running), c.cleared);
    }
    EXPECT_EQ(priceColumn(P::Rate, 1), "TAUX_M1");
    EXPECT_EQ(priceColumn(P::Margin, 2), "MARGE2");
    EXPECT_EQ(priceColumn(P::Price, 3), "PRIX_V3");
}

TEST(LevelSalePrice, RateOnCostElseMarginElseFixedPrice)
{
    struct Case
    {
        const char* cost;
        const char* rate;
        const char* margin;
        const char* price;
        const char* expected;
    } cases[] = {
        {"100", "20", "50", nullptr, "120"},     // the rate wins over the margin
        {"100", "0", "15", "300", "115"},        // a zero rate counts as unset
        {"100", nullptr, nullptr, "130", "130"}, // fixed price
        {"100", "0", "0", "0", "0"},
        {"100", nullptr, nullptr, nullptr, "0"},
        {"10.01", "12.5", nullptr, nullptr, "11.2612"}, // four decimals, the tie goes to even
        {"80", "-10", nullptr, nullptr, "72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(levelSalePrice(m(c.cost), om(c.rate), om(c.margin), om(c.price)), m(c.expected));
    }
}

TEST(ArticleDefaults, ProductSettingsFileGivesTheRatesOfNewArticles)
{
    // Each rate falls back on its own to 19, 15 or 10 when its key is absent, sits in another
    // section or is not a number. With M1=12.5, M2=abc and tva=7 only the wholesale rate takes its
    // default. Section and key names match in any case.
    struct Case
    {
        const char* file; // null: no file
        const char* tva;
        const char* m1;
        const char* m2;
    } cases[] = {
        {nullptr, "19", "15", "10"},
        {"[Connection]\nM1=20\n", "19", "20", "10"},
        {"[CONNECTION]\ntva=9\n", "9", "15", "10"},
        {"[Connection]\nM1=12.5\nM2=abc\ntva=7\n", "7", "12.5", "10"},
        {"[Autre]\nM1=30\n", "19", "15", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        QTemporaryDir dir;
        if (c.file) {
            // The file is closed, and so flushed, when f leaves this block, before the settings
            // are read.
            QFile f(dir.path() + "/Vorta.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        const ArticleDefaults d = articleDefaults(ProductSettings::read(dir.path()));
        EXPECT_EQ(d.vatRate, m(c.tva));
        EXPECT_EQ(d.retailRate, m(c.m1));
        EXPECT_EQ(d.wholesaleRate, m(c.m2));
    }
}

// Each account is filled separately, and one made of blanks counts as empty: the third account "
// " becomes 60300 while 60200 and 70100 stay.
TEST(FamilyAccounts, OnlyEmptyAccountsTakeTheFamilys)
{
    const Accounts family{"60100", "30000", "60300", "70000"};
    struct Case
    {
        Accounts article, expected;
    } cases[] = {
        {{"", "", "", ""}, {"60100", "30000", "60300", "70000"}},
        {{"60200", "", "  ", "70100"}, {"60200", "30000", "60300", "70100"}},
        {{"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        const Accounts r = fillEmptyAccounts(c.article, family);
        SCOPED_TRACE(c.article.purchase.toStdString());
        EXPECT_EQ(r.purchase, c.expected.purchase);
        EXPECT_EQ(r.stock, c.expected.stock);
        EXPECT_EQ(r.consumption, c.expected.consumption);
        EXPECT_EQ(r.sales, c.expected.sales);
    }
    // An empty family leaves the article's empty accounts empty.
    EXPECT_TRUE(fillEmptyAccounts({}, {}).purchase.isEmpty());
}

// A new row stores its own balance. On an existing row the balance is stored only if it differs
// from what it was before the edit, so changing a name while the row shows 200 leaves a stored
// 1000 alone. Emptying it is a change too and stores null.
TEST(OpeningBalance, TypedBalanceIsStoredAndOtherSavesKeepTheStoredOne)
{
    struct Case
    {
        const char* name;
        const char* stored;
        const char* own;
        const char* before;
        bool inserting;
        const char* expected;
    } cases[] = {
        {"new row", nullptr, "0", nullptr, true, "0"},
        {"new row with a balance", nullptr, "1500.50", nullptr, true, "1500.50"},
        {"balance typed", "1000", "500", "1000", false, "500"},
        {"name changed only", "1000", "200", "200", false, "1000"},
        {"both sides empty", "1000", nullptr, nullptr, false, "1000"},
        {"balance emptied", "1000", nullptr, "1000", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openingBalanceToStore(om(c.stored), om(c.own), om(c.before), c.inserting), om(c.expected));
    }
}
