// The books agree: one business fact gives one figure in every list, statement, report and balance
// that shows it. Each row of the table below is a fact, the two places that show it (each read through
// the function its screen calls, or the procedure its report reads) and the keys it runs over; the
// suite runs every row over a generated year of business (tests/business_year), for two seeds.
// A broken row names the fact, the key, both places and both figures.
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/testing/data_module.h"
#include "stock/stock_reports.h"
#include "tests/business_year/business_year.h"
#include "treasury/receivables.h"
#include "treasury/statements.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace vorta {
namespace {

using test::BusinessYear;

// The generated year's size in the test run: a few business events a working day.
constexpr int kSize = 2;
constexpr unsigned kSeeds[] = {20261, 20262};

// What a check runs over: a third party or an article in a depot, at a date.
struct Key
{
    int id = 0;    // third party or article
    int depot = 0; // for stock facts
    QDate date;
    QString text() const
    {
        QString s = QStringLiteral("%1").arg(id);
        if (depot)
            s += QStringLiteral(" dépôt %1").arg(depot);
        return s + QStringLiteral(" au ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    }
};

// The books of one copy of the year: the data module on it and the year's description.
struct Books
{
    BusinessYear year;
    std::unique_ptr<TDM> dm;
    db::Transaction& tr() { return dm->TR_VORTA; }
};

// A figure and where it was read; no value when the place has no row for the key.
using Reader = std::function<std::optional<Money>(Books&, const Key&)>;
struct Place
{
    const char* name;
    Reader read;
};

struct Check
{
    const char* fact;
    Place first, second;
    std::function<std::vector<Key>(const BusinessYear&)> keys;
};

// ------------------------------------------------------------------ the keys

std::vector<QDate> checkDates(const BusinessYear& y)
{
    return {QDate(y.from.year(), 3, 31), QDate(y.from.year(), 6, 30), QDate(y.from.year(), 9, 30), y.to};
}

std::vector<Key> partiesAtDates(const std::vector<int>& parties, const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int p : parties)
        for (const QDate& d : checkDates(y))
            keys.push_back({p, 0, d});
    return keys;
}

std::vector<Key> customersAtDates(const BusinessYear& y)
{
    return partiesAtDates(y.customerSide(), y);
}

std::vector<Key> suppliersAtDates(const BusinessYear& y)
{
    return partiesAtDates(y.supplierSide(), y);
}

std::vector<Key> stockAtDates(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int a : y.articles)
        for (int depot : y.depots)
            for (const QDate& d : {QDate(y.from.year(), 6, 30), y.to})
                keys.push_back({a, depot, d});
    return keys;
}

// ------------------------------------------------------------------ the places

std::optional<Money> lastOf(data::Dataset& d, const char* column)
{
    d.fetchAll();
    if (d.isEmpty())
        return std::nullopt;
    d.last();
    return d.field(QLatin1String(column)).asMoney();
}

// The statement screens' last running balance over the fiscal year up to the date.
std::optional<Money> customerStatement(Books& b, const Key& k)
{
    return lastOf(
        treasury::openPartyStatement(*b.dm, treasury::PartyStatement::Customer, k.id, b.year.from, k.date),
        "SOLDE");
}

std::optional<Money> supplierStatement(Books& b, const Key& k)
{
    return lastOf(
        treasury::openPartyStatement(*b.dm, treasury::PartyStatement::Supplier, k.id, b.year.from, k.date),
        "SOLDE");
}

std::optional<Money> customerBalance(Books& b, const Key& k)
{
    return procedures::customerBalance(b.tr(), k.id, b.year.from, k.date);
}

std::optional<Money> supplierBalance(Books& b, const Key& k)
{
    return procedures::supplierBalance(b.tr(), k.id, k.date);
}

std::optional<Money> rowOf(const std::vector<treasury::PartyBalance>& rows, int party)
{
    for (const treasury::PartyBalance& r : rows)
        if (r.party == party)
            return r.balance;
    return std::nullopt;
}

std::optional<Money> receivablesRow(Books& b, const Key& k)
{
    return rowOf(treasury::receivables(b.tr(), b.year.from, k.date), k.id);
}

std::optional<Money> payablesRow(Books& b, const Key& k)
{
    return rowOf(treasury::payables(b.tr(), b.year.from, k.date), k.id);
}

// The stock card of the article in the depot up to the date, its last line.
data::Dataset& stockCard(Books& b, const Key& k)
{
    data::Dataset& card = b.dm->ds(QStringLiteral("FICHE_DE_STOCK_DEPOT"));
    card.close();
    card.setParam(QStringLiteral("D"), k.date);
    card.setParam(QStringLiteral("ID"), k.id);
    card.setParam(QStringLiteral("ID_MAG"), k.depot);
    card.open();
    return card;
}

std::optional<Money> cardStock(Books& b, const Key& k)
{
    return lastOf(stockCard(b, k), "STOCK");
}

std::optional<Money> cardAverage(Books& b, const Key& k)
{
    return lastOf(stockCard(b, k), "P_A_M_P");
}

// The depot's stock status at the date, the article's row.
std::optional<Money> statusColumn(Books& b, const Key& k, const char* column)
{
    stock::ensureStockStatusQueries(*b.dm);
    data::Dataset& status = b.dm->ds(QStringLiteral("ETAT_STOCK_DEPOT_SC"));
    status.close();
    status.setParam(QStringLiteral("ID_MAGAZIN"), k.depot);
    status.setParam(QStringLiteral("D"), k.date);
    status.open();
    if (!status.locate(QStringLiteral("ID_ARTICLE"), k.id))
        return std::nullopt;
    return status.field(QLatin1String(column)).asMoney();
}

std::optional<Money> statusStock(Books& b, const Key& k)
{
    return statusColumn(b, k, "STOCK");
}

std::optional<Money> statusCost(Books& b, const Key& k)
{
    return statusColumn(b, k, "COUT");
}

// ------------------------------------------------------------------ the table

const std::vector<Check>& checks()
{
    static const std::vector<Check> table{
        {"solde client",
         {"relevé client", customerStatement},
         {"SOLDE_CLIENT", customerBalance},
         customersAtDates},
        {"solde client",
         {"SOLDE_CLIENT", customerBalance},
         {"état des créances", receivablesRow},
         customersAtDates},
        {"solde fournisseur",
         {"relevé fournisseur", supplierStatement},
         {"SOLDE_FOURN", supplierBalance},
         suppliersAtDates},
        {"solde fournisseur",
         {"SOLDE_FOURN", supplierBalance},
         {"état des dettes", payablesRow},
         suppliersAtDates},
        {"stock", {"fiche de stock", cardStock}, {"état du stock du dépôt", statusStock}, stockAtDates},
        {"coût moyen", {"fiche de stock", cardAverage}, {"état du stock du dépôt", statusCost}, stockAtDates},
    };
    return table;
}

QString show(const std::optional<Money>& m)
{
    return m ? m->toString(2) : QStringLiteral("(pas de ligne)");
}

struct Case
{
    unsigned seed;
    size_t check;
};

class TheBooks : public ::testing::TestWithParam<Case>
{
};

TEST_P(TheBooks, Agree)
{
    const Case c = GetParam();
    const Check& check = checks()[c.check];
    Books books;
    books.year = test::businessYearCopy(c.seed, kSize, QStringLiteral("books_%1").arg(c.seed));
    books.dm = test::openDataModule(books.year.copies);
    int failures = 0;
    for (const Key& key : check.keys(books.year)) {
        const std::optional<Money> a = check.first.read(books, key);
        const std::optional<Money> b = check.second.read(books, key);
        // A place without a row for the key shows nothing where the other shows zero.
        const Money zero;
        if (a.value_or(zero) == b.value_or(zero))
            continue;
        if (++failures > 8)
            continue; // the first ones say enough
        ADD_FAILURE() << check.fact << " de " << key.text().toStdString() << " : " << check.first.name
                      << " = " << show(a).toStdString() << ", " << check.second.name << " = "
                      << show(b).toStdString();
    }
    if (failures > 8)
        ADD_FAILURE() << check.fact << " : " << failures << " désaccords en tout entre " << check.first.name
                      << " et " << check.second.name;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (unsigned seed : kSeeds)
        for (size_t i = 0; i < checks().size(); ++i)
            all.push_back({seed, i});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const Check& c = checks()[info.param.check];
    std::string name = std::string(c.fact) + "_" + c.first.name + "_" + c.second.name;
    std::string out;
    for (unsigned char ch : name)
        out += std::isalnum(ch) ? char(ch) : '_';
    return "seed" + std::to_string(info.param.seed) + "_" + std::to_string(info.param.check) + "_" + out;
}

INSTANTIATE_TEST_SUITE_P(GeneratedYear, TheBooks, ::testing::ValuesIn(cases()), caseName);

// The year is what it says: every family of business it types was saved, not refused by the
// program's own checks along the way (a family refused every time would leave its facts unchecked).
TEST(TheGeneratedYear, HoldsEveryFamilyOfBusiness)
{
    for (unsigned seed : kSeeds) {
        const BusinessYear year = test::businessYearCopy(seed, kSize, QStringLiteral("families"));
        for (const QString& family : test::businessYearFamilies())
            EXPECT_GT(year.documents.count(family) ? year.documents.at(family) : 0, 0)
                << "seed " << seed << " : aucun document de la famille " << family.toStdString();
        for (const auto& [family, n] : year.documents)
            std::cout << "seed " << seed << " " << family.toStdString() << " : " << n << "\n";
    }
}

} // namespace
} // namespace vorta
