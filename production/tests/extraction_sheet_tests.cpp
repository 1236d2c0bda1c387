// Extraction and derived-product sheets: the split of the quantity consumed by the rates and their
// rounding codes, the other charges spread by value, the volume keys, and runs on the test company with
// the stock and the unit costs read back from the database once committed.
#include "core/db/savepoint.h"
#include "production/bill_of_materials.h"
#include "production/consumption_generator.h"
#include "production/extraction_entry.h"
#include "production/extraction_list.h"
#include "production/extraction_rates.h"
#include "production/extraction_sheet.h"
#include "production/tests/production_fixture.h"
#include "purchases/recost.h"

#include "core/testing/documents.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::production;

namespace {

// The parse result is dereferenced unchecked: a text that is not a decimal breaks the test itself
// instead of failing an expectation.
Decimal extDec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// Quantities are compared as text in the order of the rates. A whole quantity shows no decimals,
// as in 60, and a fraction shows its own digits, as in 1.25.
QStringList extTexts(const std::vector<Decimal>& values)
{
    QStringList out;
    for (const Decimal& d : values)
        out << d.toString();
    return out;
}

// Amounts are compared at two decimals, so a third of 1,000 is expected as 333.33 and a zero as
// 0.00.
QStringList extAmounts(const std::vector<Money>& values)
{
    QStringList out;
    for (const Money& v : values)
        out << v.toString(2);
    return out;
}

struct SplitCase
{
    const char* name;
    // Chooses the function under test: derivedQuantities when true, extractionQuantities when
    // false.
    bool derived;
    const char* quantity;
    // The unit of a rate depends on the variant. An extraction reads a percentage, so 60 of 100
    // gives 60; a derived product reads a quantity per unit of material, so 0.35 of 1,000 gives
    // 350.
    std::vector<RateRow> rates;
    QStringList expected;
};

// An empty rounding is a case of its own, distinct from the numbered codes, and leaves the
// quantity as computed: 50 % of 7 stays 3.5.
RateRow extRate(int product, const char* rate, std::optional<int> rounding)
{
    return {product, extDec(rate), rounding};
}

} // namespace

TEST(ExtractionSplit, QuantitiesFollowTheRatesTheirRoundingAndTheRest)
{
    // In an extraction the last row ignores its rate and its code and takes what the others leave.
    // With 10 to split at 33, 33 and 34, code 2 lifts 3.3 to 4 twice and the last gets 2, not 3.4.
    // Code 4 takes 2.5 to 2 and 3.5 to 4. Derived rows are independent of each other: 0.25 of 10
    // is 2.5, which gives 3 under code 2 and 2 under code 4.
    const SplitCase cases[] = {
        {"down then rest", false, "100", {extRate(1, "60", 3), extRate(2, "40", 2)}, {"60", "40"}},
        {"up twice, the last takes the rest",
         false,
         "10",
         {extRate(1, "33", 2), extRate(2, "33", 2), extRate(3, "34", 1)},
         {"4", "4", "2"}},
        {"no rounding", false, "10", {extRate(1, "33", 1), extRate(2, "67", 3)}, {"3.3", "6.7"}},
        {"nearest, halves to even",
         false,
         "10",
         {extRate(1, "25", 4), extRate(2, "35", 4), extRate(3, "40", 1)},
         {"2", "4", "4"}},
        {"Reste rounds nothing", false, "10", {extRate(1, "12.5", 5), extRate(2, "1", 2)}, {"1.25", "8.75"}},
        {"empty code rounds nothing",
         false,
         "7",
         {extRate(1, "50", std::nullopt), extRate(2, "50", 3)},
         {"3.5", "3.5"}},
        {"a single row takes everything", false, "123.5", {extRate(1, "20", 3)}, {"123.5"}},
        {"no row, no output", false, "100", {}, {}},
        {"derived: every row rounded, nothing left over",
         true,
         "1000",
         {extRate(1, "0.35", 3), extRate(2, "0.6", 1)},
         {"350", "600"}},
        {"derived: up and nearest", true, "10", {extRate(1, "0.25", 2), extRate(2, "0.25", 4)}, {"3", "2"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Decimal q = extDec(c.quantity);
        EXPECT_EQ(extTexts(c.derived ? derivedQuantities(q, c.rates) : extractionQuantities(q, c.rates)),
                  c.expected);
    }
}

TEST(ExtractionSplit, OtherChargesAreSpreadByValueAndAddUpToTheCharge)
{
    // Each share but the last is rounded to the cent and the last is the difference, so the shares
    // add up to the charge. For 100 over the values 1, 2 and 4: 100 / 7 gives 14.29, 200 / 7 gives
    // 28.57, and 57.14 remains. When the values add up to zero there is nothing to divide by, and
    // each share is zero.
    struct Case
    {
        const char* name;
        Money total;
        std::vector<Money> values;
        QStringList expected;
    } cases[] = {
        {"two outputs",
         Money::fromInt(1000),
         {Money::fromInt(3000), Money::fromInt(1000)},
         {"750.00", "250.00"}},
        {"three outputs, the last takes the cent",
         Money::fromInt(1000),
         {Money::fromInt(10), Money::fromInt(10), Money::fromInt(10)},
         {"333.33", "333.33", "333.34"}},
        {"three unequal outputs",
         Money::fromInt(100),
         {Money::fromInt(1), Money::fromInt(2), Money::fromInt(4)},
         {"14.29", "28.57", "57.14"}},
        {"nothing valued", Money::fromInt(100), {Money(), Money()}, {"0.00", "0.00"}},
        {"no charge", Money(), {Money::fromInt(5)}, {"0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extAmounts(spreadByValue(c.total, c.values)), c.expected);
    }
}

namespace {

// The test company with a raw material "Argile" (20) in the materials depot (2): 1,000 at 50.00, a
// packaging "Carton" (21): 100 at 2.00, and three products (40, 41, 42) with volume keys.
class ExtractionRunTest : public vorta::production::test::ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) VALUES (901, DATE '2026-01-01', 20, 2, 1000, 50, 50000)");
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) VALUES (902, DATE '2026-01-01', 21, 2, 100, 2, 200)");
        // The material's own volume is the divisor of the volume keys: with 100 here, a product of
        // volume 30 is worth 30 hundredths of the material consumed.
        exec("UPDATE ARTICLES SET VOLUME = 100 WHERE ID_ART = 20");
        // Each text supplies four columns at once: reference, designation, volume and recipe
        // quantity. The second placeholder of the insert expands to all four, so their order must
        // follow the column list.
        const char* products[] = {"'G1', 'Gravier 3/8', 30, 1", "'G2', 'Gravier 8/15', 50, 1",
                                  "'SA', 'Sable', 10, 2"};
        int id = 40;
        for (const char* p : products)
            exec(QStringLiteral("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, VOLUME, QTE_RECETTE, "
                                "ID_UNITE, MATIERE, GESTION_STOCK) VALUES (%1, %2, 1, 4, 1)")
                     .arg(id++)
                     .arg(QLatin1String(p)));
        exec("INSERT INTO NORMES (ID_NORME, NORME) VALUES (1, 'Standard')");
        // Commits while keeping the transaction open, so the tests go on in the same transaction
        // with these rows as their starting point.
        dm->TR_VORTA.commitRetaining();
    }

    // Rates go to the material 20 under norm 1, with the key drawn from the generator. The rate is
    // bound as text, so 0.35 reaches the database without passing through a double.
    void rate(int product, const char* taux, int rounding)
    {
        exec("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) VALUES "
             "(GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), 20, 1, :P, :T, :R)",
             {{"P", product}, {"T", QString::fromLatin1(taux)}, {"R", rounding}});
    }
    // The packaging is always article 21, in rows marked MAT_EMB = 2. The default code 1 leaves
    // the need unrounded; a test that wants whole cartons passes 2.
    void packaging(int product, double perUnit, int rounding = 1)
    {
        exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, ARRONDI) VALUES "
             "(GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), :P, 21, 2, :Q, :R)",
             {{"P", product}, {"Q", perUnit}, {"R", rounding}});
    }
    // A stored sheet header of `variant` consuming `quantity` of Argile.
    ExtractionSheet sheet(int variant, double quantity, const char* others = "0")
    {
        // The key is drawn before the insert because the header is read back by it just below.
        const int id = next("ENTETE_ENTREES_ID_ENT_ENT_GEN");
        // The header stores the quantity consumed in TAUX_CHANGE and the other charges in
        // TOTAL_AUTRES_HT. The material leaves the depot in ID_DEPART (2) and the outputs enter
        // the one in ID_MAGAZIN (1), which is why the tests look for materials in depot 2 and for
        // products in depot 1.
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, TYPE_PRODUCTION, "
             "ID_FOURN, ID_MAGAZIN, ID_DEPART, ID_DEVISES, ID_TYPE_AUTRES_ENTREES, TAUX_CHANGE, "
             "TOTAL_AUTRES_HT, STOCKER, LOCKED) VALUES (:ID, 3, '7', DATE '2026-03-10', :T, -1, 1, 2, 20, 1, "
             ":Q, :A, 1, 1)",
             {{"ID", id}, {"T", variant}, {"Q", quantity}, {"A", QString::fromLatin1(others)}});
        // The sheet returned is a copy of the header as it stands now. A test that updates the
        // header afterwards has to read it again for the change to count.
        return *readExtractionSheet(dm->TR_VORTA, id);
    }
    // The stock is asked for at the end of 2026, after the documents these tests write, so their
    // movements all count. A null answer reads as 0.
    QString stockText(int article, int depot)
    {
        return Decimal::fromVariant(value("SELECT STOCK FROM EN_STOCK(:A, :M, DATE '2026-12-31')",
                                          {{"A", article}, {"M", depot}}))
            .value_or(Decimal())
            .toString();
    }
    // The unit cost at the same closing date as stockText, shown to the cent.
    QString costText(int article, int depot)
    {
        return moneyFromVariant(value("SELECT P_PAMP FROM PAMP_DEPOT(:A, :M, DATE '2026-12-31')",
                                      {{"A", article}, {"M", depot}}))
            .toString(2);
    }
    // Gives one line of text per output, in the order of the keys, so a single comparison covers
    // the quantities, the costs and the order of writing.
    QStringList outputRows(qint64 sheetId)
    {
        db::Query q(dm->TR_VORTA, "SELECT ID_ARTICLE, QUANTITE, DD, HT, AUTRES, COUT_DINARS, COUT_ACHAT FROM "
                                  "ENTREES WHERE ID_ENTETE = :S ORDER BY ID_ENTREE");
        q.bind("S", sheetId);
        q.open();
        QStringList rows;
        // A null amount shows as a dash and a stored zero as 0.00, so the expectations can tell an
        // output without packaging from one whose packaging costs nothing.
        auto amount = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("-") : moneyFromVariant(v).toString(2);
        };
        while (q.next())
            rows << QStringLiteral("%1 x%2 dd %3 ht %4 autres %5 cout %6 u %7")
                        .arg(q.value(0).toInt())
                        .arg(Decimal::fromVariant(q.value(1))->toString())
                        .arg(amount(q.value(2)), amount(q.value(3)), amount(q.value(4)), amount(q.value(5)),
                             amount(q.value(6)));
        return rows;
    }
};

} // namespace

TEST_F(ExtractionRunTest, AnExtractionSplitsTheMaterialCostsItsOutputsAndMovesTheStock)
{
    rate(40, "60", 3);
    rate(41, "30", 2);
    rate(42, "10", 1);
    packaging(40, 0.1);     // 6 cartons
    packaging(41, 0.05, 2); // 1.5 -> 2 cartons, the same article: one consumption line
    // The rates add up to 100 %, so the 100 consumed become 60, 30 and 10. The 1,000 of charges
    // stay apart from the material's value until they are spread.
    const ExtractionSheet s = sheet(kExtraction, 100, "1000");
    ExtractionRun run(dm->TR_VORTA);
    const ExtractionResult r = run.generate(s);
    ASSERT_EQ(r.outcome, ExtractionOutcome::Written) << r.message.toStdString();
    // The generation leaves the costs "Valider" finds (its other charges spread, the values taken again).
    const QStringList generated = outputRows(s.id);
    run.finish(s);
    dm->TR_VORTA.commitRetaining();
    EXPECT_EQ(outputRows(s.id), generated);

    // Material 60 x 50 + 12.00 of cartons = 3012; 30 x 50 + 4.00 = 1504; 10 x 50 = 500; the charges of
    // 1,000 spread by these values, the last taking the cent.
    EXPECT_EQ(outputRows(s.id), (QStringList{"40 x60 dd 12.00 ht 3012.00 autres 600.48 cout 3612.48 u 60.21",
                                             "41 x30 dd 4.00 ht 1504.00 autres 299.84 cout 1803.84 u 60.13",
                                             "42 x10 dd - ht 500.00 autres 99.68 cout 599.68 u 59.97"}));
    EXPECT_EQ(stockText(20, 2), "900");
    // The cartons of both products leave together: 100 less 6 and 2 is 92.
    EXPECT_EQ(stockText(21, 2), "92");
    EXPECT_EQ(stockText(40, 1), "60");
    EXPECT_EQ(stockText(42, 1), "10");
    // The stock cost of a product includes its share of the charges: 1803.84 / 30 = 60.128, shown
    // as 60.13.
    EXPECT_EQ(costText(41, 1), "60.13");
    // Two lines for the whole sheet: one for the material and one for the cartons of both
    // products.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE "
                    "WHERE H.ID_FP = :S",
                    {{"S", s.id}}),
              2);
    // The header totals are rewritten as well: 3012 + 1504 + 500 = 5016 before the charges, and
    // 6016 with the 1,000 added.
    EXPECT_EQ(
        moneyFromVariant(value("SELECT TOTAL_HT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :S", {{"S", s.id}}))
            .toString(2),
        "5016.00");
    EXPECT_EQ(
        moneyFromVariant(value("SELECT TOTAL_TTC FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :S", {{"S", s.id}}))
            .toString(2),
        "6016.00");

    // A second run on the same sheet rebuilds the same lines, not twice as many.
    ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);
    // If the earlier lines were kept there would be six outputs, and the material's stock would
    // fall to 800.
    EXPECT_EQ(outputRows(s.id).size(), 3);
    EXPECT_EQ(stockText(20, 2), "900");
}

TEST_F(ExtractionRunTest, RefusalsLeaveTheSheetAsItWas)
{
    rate(40, "50", 1);
    rate(41, "50", 1);
    packaging(41, 10); // 600 x 10 cartons: far more than the depot holds

    // The first case asks for 1,200 of a material of which 1,000 is held. In the second the
    // material suffices, but half of 600 makes 300 units of product 41, and 10 cartons each come
    // to 3,000 against the 100 in the depot.
    struct Case
    {
        const char* name;
        double quantity;
        const char* message;
    } cases[] = {
        {"more than the material's stock", 1200, extraction_texts::kShortStock},
        {"packaging the depot cannot supply", 600, extraction_texts::kShortStock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtractionSheet s = sheet(kExtraction, c.quantity);
        const ExtractionResult r = ExtractionRun(dm->TR_VORTA).generate(s);
        EXPECT_EQ(r.outcome, ExtractionOutcome::ShortStock);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // A shortage may come to light on the packaging, after the material has passed, so both
        // the outputs and the consumption lines must be absent, not just one of them.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = :S", {{"S", s.id}}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_FP = :S", {{"S", s.id}}), 0);
    }
    // With its opening stock gone the material has nothing at all in the depot. That is a
    // different outcome, with its own message, from holding too little.
    exec("DELETE FROM INVENTAIRE WHERE ID_ARTICLE = 20");
    const ExtractionResult none = ExtractionRun(dm->TR_VORTA).generate(sheet(kExtraction, 10));
    EXPECT_EQ(none.outcome, ExtractionOutcome::NoStock);
    EXPECT_EQ(none.message, QString::fromUtf8(extraction_texts::kNoStock));
}

TEST_F(ExtractionRunTest, HandTypedOutputsAreCheckedAgainstTheQuantityConsumed)
{
    rate(40, "100", 1);
    // A single product at 100 % makes 100 out of 100, so the typed quantities below can be read
    // directly against the quantity consumed.
    const ExtractionSheet s = sheet(kExtraction, 100);
    ExtractionRun run(dm->TR_VORTA);
    ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);

    // Typing is imitated by updating the output line directly; the sheet object and the header
    // still say 100. At 120 the outputs exceed what was consumed, and the refusal must come before
    // the consumption is rewritten.
    exec("UPDATE ENTREES SET QUANTITE = 120 WHERE ID_ENTETE = :S", {{"S", s.id}});
    EXPECT_EQ(run.acceptTypedOutputs(s), QString::fromUtf8(extraction_texts::kTooMuchProduced));
    EXPECT_EQ(stockText(20, 2), "900"); // the material line untouched

    exec("UPDATE ENTREES SET QUANTITE = 80 WHERE ID_ENTETE = :S", {{"S", s.id}});
    // An empty message means accepted. The consumption then follows the outputs down: the material
    // line goes from 100 to 80, the stock from 900 to 920, and the header's quantity becomes 80.
    EXPECT_EQ(run.acceptTypedOutputs(s), QString());
    EXPECT_EQ(stockText(20, 2), "920");
    EXPECT_EQ(Decimal::fromVariant(
                  value("SELECT TAUX_CHANGE FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :S", {{"S", s.id}}))
                  ->toString(),
              "80");
}

TEST_F(ExtractionRunTest, DerivedProductsShareTheMaterialByVolumeKeys)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, const char*>> rates;
        QStringList expected;
    } cases[] = {
        // Material 200 x 50 = 10,000; base 100; keys 30 and 50: 3,000 then the rest 7,000.
        {"two products, the last takes the rest",
         {{40, "0.35"}, {41, "0.6"}},
         {"40 x70 dd - ht 3000.00 autres 0.00 cout 3000.00 u 42.86",
          "41 x120 dd - ht 7000.00 autres 0.00 cout 7000.00 u 58.33"}},
        {"a single product takes the whole value",
         {{42, "0.5"}},
         {"42 x100 dd - ht 10000.00 autres 0.00 cout 10000.00 u 100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs under its own savepoint because the expected values assume a fresh start:
        // with the first case's rates still present, the second sheet would yield three products
        // and the stock would not be 800. Being local to the loop body, it ends with the
        // iteration, even when an ASSERT leaves the test early.
        db::Savepoint point(dm->TR_VORTA, "DERIVED_CASE");
        for (const auto& [product, taux] : c.rates)
            rate(product, taux, 3);
        const ExtractionSheet s = sheet(kDerivedProducts, 200);
        ExtractionRun run(dm->TR_VORTA);
        ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);
        run.finish(s);
        EXPECT_EQ(outputRows(s.id), c.expected);
        EXPECT_EQ(stockText(20, 2), "800");
    }
}

// The material's value (200 x 50 = 10,000) divided by the volume keys: line i < N takes value x its
// weight / the material's volume, the last the rest; without a volume the weights' sum divides.
TEST_F(ExtractionRunTest, VolumeKeysDivideTheMaterialTheLastTakingTheRest)
{
    // The three equal products show the cent: 10,000 x 30 / 90 is 3333.33 twice, and the last gets
    // 3333.34. With a base of 0 the weights 1 and 3 add up to 4, so the first takes a quarter.
    // When the weights are zero too, there is no divisor left and the last line receives the whole
    // value.
    struct Case
    {
        const char* name;
        const char* base;
        std::vector<const char*> weights; // VOLUME of products 40, 41, 42 (QTE_RECETTE 1)
        QStringList expected;             // their H.T.
    } cases[] = {
        {"the last takes the rest, not its weight", "100", {"30", "50"}, {"3000.00", "7000.00"}},
        {"a single product takes the whole value", "100", {"5"}, {"10000.00"}},
        {"three products", "90", {"30", "30", "30"}, {"3333.33", "3333.33", "3333.34"}},
        {"no base: by the weights", "0", {"1", "3"}, {"2500.00", "7500.00"}},
        {"no base nor weight: all on the last", "0", {"0", "0"}, {"0.00", "10000.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(dm->TR_VORTA, "VOLUME_CASE");
        exec("UPDATE ARTICLES SET VOLUME = :V WHERE ID_ART = 20", {{"V", QString::fromLatin1(c.base)}});
        int product = 40;
        for (const char* w : c.weights) {
            // The recipe quantity is set to 1 so that the volume alone makes the weight; product
            // 42 is created with 2. Products beyond the case's weights have no rate and so yield
            // no line.
            exec("UPDATE ARTICLES SET VOLUME = :V, QTE_RECETTE = 1 WHERE ID_ART = :P",
                 {{"V", QString::fromLatin1(w)}, {"P", product}});
            rate(product++, "0.5", 1);
        }
        const ExtractionSheet s = sheet(kDerivedProducts, 200);
        ExtractionRun run(dm->TR_VORTA);
        ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);
        // The values are read without calling finish, since the generation alone already divides
        // the material.
        db::Query q(dm->TR_VORTA, "SELECT HT FROM ENTREES WHERE ID_ENTETE = :S ORDER BY ID_ENTREE");
        q.bind("S", s.id);
        q.open();
        QStringList ht;
        while (q.next())
            ht << moneyFromVariant(q.value(0)).toString(2);
        EXPECT_EQ(ht, c.expected);
    }
}

// A purchase of the material dated before a saved sheet, then "Recalculer PAMP": every output takes its
// share of the new consumption (the material by quantity or by volume keys, the packaging by its own need)
// and keeps its charges, as the sheet costs them, so that the outputs are still worth the consumption and
// the charges. Argile was 1,000 at 50.00; 1,000 more at 70.00 on 1 February make it 60.00.
TEST_F(ExtractionRunTest, RecostingAfterABackDatedPurchaseSharesTheNewConsumptionAsTheSheetDoes)
{
    // The charges keep their first split instead of following the new values: product 40 stays at
    // 600.48, where spreading 1,000 again over 3,612 of 6,016 would give 600.40. For the derived
    // products the material rises to 200 x 60 = 12,000: 3,600 for the key 30, then the rest,
    // 8,400, plus 12.00 of cartons.
    struct Case
    {
        const char* name;
        int variant;
        double quantity;
        const char* charges;
        std::vector<std::tuple<int, const char*, int>> rates;
        std::vector<std::pair<int, double>> packaging; // product, cartons per unit (rounded up)
        QStringList before, after;
    } cases[] = {
        {"extraction",
         kExtraction,
         100,
         "1000",
         {{40, "60", 3}, {41, "30", 2}, {42, "10", 1}},
         {{40, 0.1}, {41, 0.05}},
         {"40 x60 dd 12.00 ht 3012.00 autres 600.48 cout 3612.48 u 60.21",
          "41 x30 dd 4.00 ht 1504.00 autres 299.84 cout 1803.84 u 60.13",
          "42 x10 dd - ht 500.00 autres 99.68 cout 599.68 u 59.97"},
         {"40 x60 dd 12.00 ht 3612.00 autres 600.48 cout 4212.48 u 70.21",
          "41 x30 dd 4.00 ht 1804.00 autres 299.84 cout 2103.84 u 70.13",
          "42 x10 dd - ht 600.00 autres 99.68 cout 699.68 u 69.97"}},
        {"derived products",
         kDerivedProducts,
         200,
         "0",
         {{40, "0.35", 3}, {41, "0.6", 1}},
         {{41, 0.05}},
         {"40 x70 dd - ht 3000.00 autres 0.00 cout 3000.00 u 42.86",
          "41 x120 dd 12.00 ht 7012.00 autres 0.00 cout 7012.00 u 58.43"},
         {"40 x70 dd - ht 3600.00 autres 0.00 cout 3600.00 u 51.43",
          "41 x120 dd 12.00 ht 8412.00 autres 0.00 cout 8412.00 u 70.10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(dm->TR_VORTA, "RECOST_CASE");
        for (const auto& [product, taux, rounding] : c.rates)
            rate(product, taux, rounding);
        // Code 2 rounds the cartons up: 0.05 x 30 = 1.5 becomes 2 for the extraction, while 0.05 x
        // 120 is exactly 6 for the derived products.
        for (const auto& [product, perUnit] : c.packaging)
            packaging(product, perUnit, 2);
        const ExtractionSheet s = sheet(c.variant, c.quantity, c.charges);
        ExtractionRun run(dm->TR_VORTA);
        ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);
        run.finish(s);
        EXPECT_EQ(outputRows(s.id), c.before);

        vorta::test::StockDocuments docs(dm->TR_VORTA);
        // The purchase is dated 1 February and the sheet 10 March, so the sheet's consumption is
        // among the later exits to cost again. The call returns the purchase line, and its header
        // is looked up next because the recosting starts from the header.
        const int line = docs.purchase(QDate(2026, 2, 1), 1000, Money::fromInt(70), 20, 2);
        const QVariant header = value("SELECT ID_ENTETE FROM ENTREES WHERE ID_ENTREE = :L", {{"L", line}});
        vorta::purchases::recostLaterExits(dm->TR_VORTA, header, QDate(2026, 2, 1), false);
        EXPECT_EQ(outputRows(s.id), c.after);
        // The outputs enter stock at what the sheet consumed plus its charges.
        EXPECT_EQ(moneyFromVariant(
                      value("SELECT SUM(COUT_DINARS) FROM ENTREES WHERE ID_ENTETE = :S", {{"S", s.id}})),
                  moneyFromVariant(value("SELECT SUM(S.CONSOMATION) FROM SORTIES S JOIN ENTETE_SORTIES H ON "
                                         "H.ID_ENT_SORT = S.ID_ENTETE WHERE H.ID_FP = :S",
                                         {{"S", s.id}})) +
                      *Money::parse(QString::fromLatin1(c.charges)));
        // Re-costing again changes nothing.
        vorta::purchases::recostLaterExits(dm->TR_VORTA, header, QDate(2026, 2, 1), false);
        // A second pass must start from the same consumption and charges, not add to what the
        // first one wrote.
        EXPECT_EQ(outputRows(s.id), c.after);
    }
}

// In a company keeping stock by entry lot, an extraction or derived-product sheet takes its material and
// its packaging lot by lot, oldest first (by date, not by key), each line at its lot's cost: no lot stays
// whole once its goods are consumed, and no nameless lot goes below zero.
TEST_F(ExtractionRunTest, ASheetOfALotCompanyDrawsOnTheOldestLotsFirst)
{
    const Money m40 = Money::fromInt(40), m50 = Money::fromInt(50), m2 = Money::fromInt(2),
                m3 = Money::fromInt(3);
    // The 100 of material use up L1, 60 at 40.00, then take 40 of L2 at 50.00: 2,400 + 2,000 =
    // 4,400. The 6 cartons take the 4 of P1 and then 2 of P2, leaving 48. With 70 typed, L2 gives
    // only 10 and keeps 90; the material lines are written again, so they come after the packaging
    // in key order.
    struct Case
    {
        const char* name;
        int variant;
        const char* firstRate;
        const char* secondRate;
        std::optional<double> typed; // the outputs typed by hand afterwards, adding up to this
        QStringList lines;           // article lot quantity, in the order written
        QString lots;                // article:lot=stock after the sheet
        const char* material;        // the material's value
    } cases[] = {
        {"extraction",
         kExtraction,
         "60",
         "40",
         std::nullopt,
         {"20 L1 60", "20 L2 40", "21 P1 4", "21 P2 2"},
         "20:L1=0 20:L2=60 21:P1=0 21:P2=48",
         "4400.00"},
        {"derived products",
         kDerivedProducts,
         "0.6",
         "0.4",
         std::nullopt,
         {"20 L1 60", "20 L2 40", "21 P1 4", "21 P2 2"},
         "20:L1=0 20:L2=60 21:P1=0 21:P2=48",
         "4400.00"},
        {"extraction, outputs typed by hand",
         kExtraction,
         "60",
         "40",
         70,
         {"21 P1 4", "21 P2 2", "20 L1 60", "20 L2 10"},
         "20:L1=0 20:L2=90 21:P1=0 21:P2=48",
         "4400.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(dm->TR_VORTA, "LOT_CASE");
        // Two purchase lots of each, the newer one entered first.
        exec("DELETE FROM INVENTAIRE WHERE ID_ARTICLE IN (20, 21)");
        vorta::test::StockDocuments docs(dm->TR_VORTA);
        docs.entry({2, "A2", QDate(2026, 2, 1), 20, 2, 100, m50, 1, "L2"});
        docs.entry({2, "A1", QDate(2026, 1, 5), 20, 2, 60, m40, 1, "L1"});
        docs.entry({2, "A4", QDate(2026, 1, 20), 21, 2, 50, m3, 1, "P2"});
        docs.entry({2, "A3", QDate(2026, 1, 3), 21, 2, 4, m2, 1, "P1"});
        rate(40, c.firstRate, 3);
        rate(41, c.secondRate, 1);
        packaging(40, 0.1); // 6 cartons
        ExtractionSheet s = sheet(c.variant, 100);
        // The lot costing is switched on by hand on the sheet, because the test company does not
        // keep its stock by lot. It must be set before the run reads the sheet.
        s.entryLots = true;
        ExtractionRun run(dm->TR_VORTA);
        for (int pass = 1; pass <= 2; ++pass) { // made again, the run finds the same lots
            const ExtractionResult r = run.generate(s);
            ASSERT_EQ(r.outcome, ExtractionOutcome::Written) << r.message.toStdString();
            // This is the value of the first generation, before any typing, which is why the
            // hand-typed case also expects 4400.00.
            EXPECT_EQ(r.materialValue.toString(2), QString::fromLatin1(c.material));
        }
        if (c.typed) {
            // Product 40 keeps its 60 and product 41 gets the remainder of the typed total: 70 -
            // 60 = 10.
            exec("UPDATE ENTREES SET QUANTITE = :Q WHERE ID_ENTETE = :S AND ID_ARTICLE = 41",
                 {{"Q", *c.typed - 60}, {"S", s.id}});
            ASSERT_EQ(run.acceptTypedOutputs(s), QString());
        }
        run.finish(s);

        // Lines are listed in the order of their keys, and one without a lot would show as a dash,
        // so a nameless line cannot pass for a named one.
        db::Query q(dm->TR_VORTA,
                    "SELECT S.ID_ARTICLE, COALESCE(S.REF_ENTREE, '-'), S.QUANTITE FROM SORTIES S "
                    "JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE WHERE H.ID_FP = :S "
                    "ORDER BY S.ID_SORTIE");
        q.bind("S", s.id);
        q.open();
        QStringList lines;
        while (q.next())
            lines << QStringLiteral("%1 %2 %3")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toString().trimmed(), Decimal::fromVariant(q.value(2))->toString());
        EXPECT_EQ(lines, c.lines);
        // The lots as the lot list counts them: the entries less the lines, none without its name.
        EXPECT_EQ(value("SELECT LIST(ID_ARTICLE || ':' || COALESCE(REF_ENTREE, '-') || '=' || "
                        "CAST(STOCK AS INTEGER), ' ') FROM (SELECT ID_ARTICLE, REF_ENTREE, "
                        "SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) AS STOCK FROM VIEW_MOUVEMENTS "
                        "WHERE ID_ARTICLE IN (20, 21) AND ID_MAGAZIN = 2 GROUP BY ID_ARTICLE, REF_ENTREE "
                        "ORDER BY ID_ARTICLE, REF_ENTREE)")
                      .toString(),
                  c.lots);
        // The outputs carry what the lots gave.
        EXPECT_EQ(moneyFromVariant(value("SELECT SUM(HT) FROM ENTREES WHERE ID_ENTETE = :S", {{"S", s.id}})),
                  moneyFromVariant(value("SELECT SUM(S.HT) FROM SORTIES S JOIN ENTETE_SORTIES H ON "
                                         "H.ID_ENT_SORT = S.ID_ENTETE WHERE H.ID_FP = :S",
                                         {{"S", s.id}})));
    }

    // Outputs typed by hand beyond what the lots hold: refused with the production's shortage message,
    // the material lines as they were.
    db::Savepoint point(dm->TR_VORTA, "LOT_SHORT");
    // The lot L1 is now the material's whole stock: 60, of which the sheet first takes 50.
    exec("DELETE FROM INVENTAIRE WHERE ID_ARTICLE = 20");
    vorta::test::StockDocuments(dm->TR_VORTA).entry({2, "A1", QDate(2026, 1, 5), 20, 2, 60, m40, 1, "L1"});
    rate(40, "100", 1);
    ExtractionSheet s = sheet(kExtraction, 50);
    s.entryLots = true;
    ExtractionRun run(dm->TR_VORTA);
    ASSERT_EQ(run.generate(s).outcome, ExtractionOutcome::Written);
    // The header is raised to 90 so that the 80 typed pass the check against the quantity
    // consumed. What stops them is then the lot, which holds 60.
    exec("UPDATE ENTETE_ENTREES SET TAUX_CHANGE = 90 WHERE ID_ENT_ENT = :S", {{"S", s.id}});
    exec("UPDATE ENTREES SET QUANTITE = 80 WHERE ID_ENTETE = :S", {{"S", s.id}});
    // The sheet in hand still says 50, so it is read again to pick up the 90. The fresh object
    // needs its lot setting once more.
    s = *readExtractionSheet(dm->TR_VORTA, s.id);
    s.entryLots = true;
    EXPECT_EQ(run.acceptTypedOutputs(s), shortageMessage({QStringLiteral("Argile")}));
    EXPECT_EQ(
        value("SELECT LIST(REF_ENTREE || '=' || CAST(QUANTITE AS INTEGER)) FROM SORTIES WHERE ID_FP = :S",
              {{"S", s.id}})
            .toString(),
        QStringLiteral("L1=50"));
}

// The sheet's entry reads the company's costing: in a company keeping stock by entry lot its generation
// names the lots it takes.
TEST_F(ExtractionRunTest, TheEntryOfALotCompanyNamesTheLotsItTakes)
{
    // The company's costing is read through DOSSIERS, on a transaction of its own. The change is
    // committed there, and the dataset is closed and opened again so that the entry sees the new
    // value.
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
    dm->T_GEST_DOS.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    exec("UPDATE INVENTAIRE SET REF_ENTREE = 'INV1' WHERE ID_ARTICLE = 20");
    // The opening lot is cut to 100 at 50.00, less than the 250 the sheet will consume, so the
    // generation has to go on to the purchase lot: 100 from INV1 and 150 of the 300 in L1.
    exec("UPDATE INVENTAIRE SET QUANTITE = 100, VALEUR = 5000 WHERE ID_ARTICLE = 20");
    vorta::test::StockDocuments(dm->TR_VORTA)
        .entry({2, "A1", QDate(2026, 2, 1), 20, 2, 300, Money::fromInt(60), 1, "L1"});
    dm->TR_VORTA.commitRetaining();
    rate(40, "100", 1);
    openProductionSheets(*dm, kExtraction, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ExtractionSheetList list(*dm, ui, clock, kExtraction, {7, false});
    // The list creates the header and calls back while it is being edited; the entry lives inside
    // the callback and is gone before the list carries on. The order matters: the material is
    // confirmed first, then the quantity, whose exit generates the lines, and save comes last.
    list.add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        ExtractionSheetEntry entry(*dm, ui, productionSchema(), {true, kExtraction, "ALI"});
        h.field("ID_DEVISES").setValue(20);
        h.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
        EXPECT_TRUE(entry.materialExit().ok);
        h.field("TAUX_CHANGE").setValue(250.0);
        EXPECT_TRUE(entry.quantityExit().ok);
        EXPECT_TRUE(entry.save().ok);
    });
    closeProductionSheets(*dm);
    EXPECT_EQ(value("SELECT LIST(REF_ENTREE || '=' || CAST(QUANTITE AS INTEGER), ' ') FROM "
                    "(SELECT REF_ENTREE, QUANTITE FROM SORTIES WHERE NATURE_SORTIE = 4 ORDER BY ID_SORTIE)")
                  .toString(),
              QStringLiteral("INV1=100 L1=150"));
}

namespace {

// The rates screen's logic on the test company: two materials (Argile 20 and Calcaire 22), two norms,
// products 40 and 41, the packaging Carton (21).
class ExtractionRatesTest : public ExtractionRunTest
{
protected:
    void SetUp() override
    {
        ExtractionRunTest::SetUp();
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK) "
             "VALUES (22, 'CAL', 'Calcaire', 2, 2, 1)");
        exec("INSERT INTO NORMES (ID_NORME, NORME) VALUES (2, 'Fine')");
        dm->TR_VORTA.commitRetaining();
        // The rules receive a function, not a value, so they read productionType each time they
        // need it. A test can therefore turn the company into another kind halfway through.
        installBillOfMaterialsRules(*dm, {&ui, [this] { return productionType; }});
    }
    // Moving the cursor of the materials does not stand for focusing one: materialFocused must
    // follow, as the tests also do with norms and rates. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<ExtractionRates> screen()
    {
        auto r = std::make_unique<ExtractionRates>(*dm, ui, [this] { return productionType; });
        EXPECT_TRUE(r->materials().locate("ID_ART", 20));
        r->materialFocused();
        return r;
    }
    // A rate row typed for the focused material and norm.
    void typeRate(ExtractionRates& r, int product, const char* taux)
    {
        // A failed ASSERT leaves this helper only, and the calling test goes on. Leaving the rates
        // grid at the end completes the row as a user's move elsewhere would.
        ASSERT_TRUE(r.appendRate());
        r.rates().field("ID_PF").setValue(product);
        r.rates().field("TAUX").set(*Money::parse(QString::fromLatin1(taux)));
        r.leaveRates();
    }
    // Counts through a query on the table, not through the screen's dataset, so it shows what was
    // really written or deleted.
    qint64 packagingRows(int product)
    {
        return count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :P AND MAT_EMB = 2",
                     {{"P", product}});
    }
    int productionType = 3;
};

} // namespace

TEST_F(ExtractionRatesTest, RateRowsBelongToTheMaterialAndNormAndAProductComesOncePerPair)
{
    auto r = screen();
    typeRate(*r, 40, "60");
    ASSERT_TRUE(r->appendRate());
    r->rates().field("ID_PF").setValue(40);
    // In this kind of company the repeated product is accepted in the field and refused on Enter,
    // which keeps the cursor in the column. Choosing 41 instead lets it move on.
    EXPECT_EQ(r->enterPressed("REF"), ExtractionRates::EnterStep::Stay);
    // Reading with value() gives an empty text when no message was shown, so a missing message
    // fails the comparison instead of reading out of bounds.
    EXPECT_EQ(ui.messages.value(ui.messages.size() - 1), QString::fromUtf8(kProductTwice));
    r->rates().field("ID_PF").setValue(41);
    EXPECT_EQ(r->enterPressed("PRODUITS FINIS"), ExtractionRates::EnterStep::NextColumn);
    EXPECT_EQ(r->enterPressed("TAUX"), ExtractionRates::EnterStep::Stay); // no rate yet
    r->rates().field("TAUX").set(Money::fromInt(40));
    EXPECT_EQ(r->enterPressed("TAUX"), ExtractionRates::EnterStep::AskAnotherRow);
    ui.confirmAnswers = {false};
    EXPECT_FALSE(r->askAnotherRow());
    r->save();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_MAT = 20 AND ID_NORME = 1"), 2);

    // The same product under another norm of the material is another pair.
    ASSERT_TRUE(r->norms().locate("ID_NORME", 2));
    // The grid must be empty here: the rows just saved belong to norm 1, and product 40 may be
    // entered again because the pair has changed.
    r->normFocused();
    EXPECT_TRUE(r->rates().isEmpty());
    typeRate(*r, 40, "100");
    r->save();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_PF = 40"), 2);

    // In a transformation company the product chosen twice is refused as it is chosen.
    productionType = 2;
    ASSERT_TRUE(r->appendRate());
    r->rates().field("ID_PF").setValue(40);
    // The refusal empties the field at once, without Enter being pressed.
    EXPECT_TRUE(r->rates().field("ID_PF").isNull());
    EXPECT_EQ(ui.messages.value(ui.messages.size() - 1), QString::fromUtf8(kMaterialTwice));
    r->cancel();
}

TEST_F(ExtractionRatesTest, RemovingARateKeepsThePackagingOtherRatesStillUse)
{
    // Product 40 yielded by Argile under both norms and by Calcaire (norm 2); product 41 by Argile only.
    rate(40, "60", 1);
    rate(41, "40", 1);
    exec("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) VALUES "
         "(GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), 20, 2, 40, 100, 1)");
    // The rate is inserted directly because the helper writes for material 20 only. It is the one
    // that keeps the packaging of product 40 in use at the end.
    exec("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) VALUES "
         "(GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), 22, 2, 40, 100, 1)");
    packaging(40, 0.1);
    packaging(41, 0.2);
    dm->TR_VORTA.commitRetaining();

    auto r = screen();
    ASSERT_TRUE(r->rates().locate("ID_PF", 40));
    // Focusing the rate loads the packaging of its product, which the removal then has to decide
    // about.
    r->rateFocused();
    EXPECT_EQ(r->packaging().recordCount(), 1);
    r->removeRate();
    EXPECT_EQ(packagingRows(40), 1) << "still yielded by the other norm and material";

    // Removing norm 1 of Argile takes its remaining rate (41), whose packaging nobody else uses.
    ASSERT_TRUE(r->norms().locate("ID_NORME", 1));
    r->normFocused();
    r->removeNorm();
    r->save();
    EXPECT_EQ(packagingRows(41), 0);
    EXPECT_EQ(packagingRows(40), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_MAT = 22"), 1)
        << "other materials keep theirs";

    // The last rate row yielding 40 takes its packaging.
    exec("DELETE FROM TAUX_EXTRACTION WHERE ID_MAT = 20");
    // Only Calcaire's rate still yields product 40 now. Its removal is therefore the one that must
    // delete the packaging; deleting it earlier would have broken the other rates, and keeping it
    // now would leave rows no rate leads to.
    ASSERT_TRUE(r->materials().locate("ID_ART", 22));
    r->materialFocused();
    ASSERT_FALSE(r->rates().isEmpty());
    r->removeRate();
    EXPECT_EQ(packagingRows(40), 0);
}

TEST_F(ExtractionRatesTest, PackagingRowsFollowTheFocusedProduct)
{
    rate(40, "100", 1);
    dm->TR_VORTA.commitRetaining();
    auto r = screen();
    ASSERT_TRUE(r->appendPackaging());
    r->packaging().field("ID_MATIERE").setValue(21);
    r->packaging().field("QTE").setValue(0.5);
    r->leavePackaging();
    ASSERT_TRUE(r->appendPackaging());
    r->packaging().field("ID_MATIERE").setValue(21);
    // A packaging chosen twice for the same product is emptied as soon as it is chosen. The
    // appended row stays without a material, and the save below must store the first row only.
    EXPECT_TRUE(r->packaging().field("ID_MATIERE").isNull());
    EXPECT_EQ(ui.messages.value(ui.messages.size() - 1), QString::fromUtf8(kPackagingTwice));
    r->save();
    EXPECT_EQ(packagingRows(40), 1);
}

// The list's "Ajouter" opens the sheet on a new header that takes both production depots; the entry's
// generation and "Valider" store it with its consumption; unlocked, "Supprimer" takes the consumption
// with it and the stock is what it was.
TEST_F(ExtractionRunTest, ASheetAddedValidatedAndDeletedFromItsList)
{
    rate(40, "60", 3);
    rate(41, "40", 1);
    openProductionSheets(*dm, kExtraction, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ExtractionSheetList list(*dm, ui, clock, kExtraction, {7, false});
    list.add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        // These depots come from the list, before the entry exists: materials leave from 2 and
        // products enter 1.
        EXPECT_EQ(h.field("ID_DEPART").asInt(), 2);
        EXPECT_EQ(h.field("ID_MAGAZIN").asInt(), 1);
        ExtractionSheetEntry entry(*dm, ui, productionSchema(), {true, kExtraction, "ALI"});
        h.field("ID_DEVISES").setValue(20);
        h.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
        EXPECT_TRUE(entry.materialExit().ok);
        // The label is filled in on leaving the material and shows the stock before this sheet
        // takes anything.
        EXPECT_EQ(entry.stockLabel(), QString::fromUtf8("Quantité en stock : 1 000.0000"));
        h.field("TAUX_CHANGE").setValue(250.0);
        EXPECT_TRUE(entry.quantityExit().ok);
        // The outputs exist as soon as the quantity is left, one for each rate, before anything is
        // validated.
        EXPECT_EQ(entry.outputs().recordCount(), 2);
        EXPECT_TRUE(entry.save().ok);
    });
    // 250 of material leave 750 in stock, and the second product receives the remaining 40 %,
    // which is 100.
    EXPECT_EQ(stockText(20, 2), "750");
    EXPECT_EQ(stockText(41, 1), "100");
    ASSERT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 3 AND LOCKED = 1"), 1);

    ASSERT_TRUE(list.documents().locate("TYPE_PRODUCTION", kExtraction));
    // Validating left the header with LOCKED = 1; it has to be unlocked here before the removal is
    // tried. The answer to the confirmation is queued beforehand because remove asks for it during
    // the call.
    ASSERT_TRUE(list.doubleClick(true));
    ui.confirmAnswers = {true};
    EXPECT_TRUE(list.remove());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 0);
    // The consumption has its own header and lines. Both must go with the sheet, or the material
    // would stay deducted from the stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4"), 0);
    EXPECT_EQ(stockText(20, 2), "1000");
    closeProductionSheets(*dm);
}
