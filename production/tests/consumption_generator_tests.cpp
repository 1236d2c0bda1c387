// The consumption of production sheets on real company databases: the lines each run writes from the
// bills of materials, the stock check, the product's unit cost, the materials' average cost at the
// sheet's date, and runs repeated on the same sheet.
#include "core/stock/stock_procedures.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "production/consumption_generator.h"

#include "core/db/savepoint.h"

#include <QDate>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

// Readable values in the failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
namespace vorta {
// GoogleTest finds PrintTo through the namespace of the printed value, so these overloads cannot
// move into the anonymous namespace below. Four decimals keep a difference smaller than a cent
// visible: 1.005 and 1.01 print differently.
inline void PrintTo(const Money& v, std::ostream* os)
{
    *os << v.toString(4).toStdString();
}
} // namespace vorta
namespace vorta::production {
inline void PrintTo(const Decimal& d, std::ostream* os)
{
    *os << d.toString().toStdString();
}
} // namespace vorta::production

using namespace vorta;
using namespace vorta::production;
using vorta::test::m;

namespace {

constexpr int kMaterials = 1; // the depot the materials leave
constexpr int kProducts = 2;  // the depot the products enter
// The article the sheets make. The second article of a two-product sheet is kProduct + 1, and the
// materials use other numbers, so a bill row and a product do not meet by accident.
constexpr int kProduct = 100;
// bill() stores this in ID_PRODUIT_FINI unless told otherwise and product() gives it to the line
// as its norm, which is how a run finds its rows. Some biscuit-factory tests key the rows by
// kProduct instead and put this in ID_NORME.
constexpr int kNorm = 500;
// It falls after the opening stock of 1 January and inside the financial year that SetUp stores.
// Movements meant to be ignored by a run are dated after it.
const QDate kSheetDate(2026, 3, 10);

// Test figures are written as text so that 4.2 is exactly 4.2 and not the nearest binary fraction.
// The parsed value is dereferenced at once, so the text must be a valid decimal; callers test the
// fields that may be null before coming here.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// A bill row: its material, quantity and the options of the row.
struct BillLine
{
    // The cases fill this struct by position, as in {11, "2", 1, "5"}: material, quantity, raw
    // material or packaging, waste rate. A field added or moved in the middle would change the
    // meaning of those cases.
    int material = 0;
    const char* q = "1";
    // 1 is a raw material, counted per batch; 2 is packaging, counted per product whatever the
    // number of batches.
    int matEmb = 1;
    // A percentage of the need: 5 on a need of 4 adds 0.2.
    const char* wasteRate = "0";
    // Null stores an empty column. When given, the line records it once per product made, while
    // the stock check adds it a single time.
    const char* wasteQuantity = nullptr;
    // 1 leaves the quantity as it is, 2 rounds up, 3 rounds down, 4 takes the nearest whole number
    // with halves going to the even one: 2.5 gives 2 and 3.5 gives 4.
    int rounding = 1;
    // 1 makes a shortage of this material stop the run, 0 lets the run go on. It is a QVariant so
    // that a case can store an empty column, which counts as 1.
    QVariant strict = 1;
};

// A consumption line as stored.
struct Stored
{
    // Tests compare it from one run to the next to tell a line updated in place from a line
    // deleted and written again.
    qint64 id = 0;
    int material = 0;
    QString lot;
    // quantity is what leaves the depot, after rounding. needed is the need before rounding with
    // its waste included, and stock is what the line had to draw on before it took anything.
    Decimal quantity, needed, waste, stock;
    Money cost, ht;
    // The ENTREES line this consumption belongs to, which keeps apart two products of one sheet
    // using the same material.
    qint64 productLine = 0;
};

// Each test works in one transaction on a fresh copy of a company database. The documents come
// from the StockDocuments helpers (inventory, entry, purchase, sale, transfer), and the sheet, its
// product lines and its bills from the methods here, which write the rows a run reads.
class ConsumptionTest : public ::testing::Test, protected vorta::test::StockDocuments
{
protected:
    void SetUp() override
    {
        // The path comes first because attachment() opens the database it names.
        m_path = vorta::test::freshCompanyCopy(vorta::test::currentTestName());
        m_db = attachment();
        m_tr = std::make_unique<db::Transaction>(*m_db);
        // The StockDocuments helpers take no transaction of their own, so they must be given this
        // one before a test calls them; their movements are then seen by the run, uncommitted.
        attach(*m_tr);
        vorta::test::addDepot(tr(), kMaterials, QStringLiteral("MATIERES"));
        vorta::test::addDepot(tr(), kProducts, QStringLiteral("PRODUITS FINIS"));
        // The year covers the opening inventories of 1 January, the sheet's date and the 31
        // December date at which the average costs are compared.
        db::executeSql(tr(),
                       QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) "
                                      "VALUES (1, 2026, :DU, :AU)"),
                       {{"DU", QDate(2026, 1, 1)}, {"AU", QDate(2026, 12, 31)}});
        vorta::test::addArticle(tr(), kProduct, QStringLiteral("PF"), 4);
    }
    void TearDown() override
    {
        // The transaction was started on m_db, so it has to go before the connection is closed.
        m_tr.reset();
        // GoogleTest calls TearDown even when SetUp failed, so the database may be missing or not
        // connected at this point.
        if (m_db && m_db->isConnected())
            m_db->disconnect();
    }

    db::Transaction& tr() { return *m_tr; }
    // Opens the test's own copy of the database. The caller owns the connection.
    std::unique_ptr<db::Database> attachment()
    {
        auto d = std::make_unique<db::Database>();
        d->setParams(vorta::test::embeddedParams(m_path));
        d->connect();
        return d;
    }

    // A raw material or packaging article "M<id>" ("Article M<id>"), with `stock` in the materials
    // depot on 1 January at `cost` when given.
    void material(int id, const char* stock = nullptr, const char* cost = "10", const QVariantMap& more = {})
    {
        // The article's code is M and its number, and its designation is "Article M11" for 11; the
        // shortage messages checked below are built from these two texts.
        vorta::test::addArticle(tr(), id, QStringLiteral("M%1").arg(id), 3, 1, more);
        // Null means that no inventory is made at all, so the material has no average cost in the
        // depot, and `cost` is then unused. A negative quantity is accepted and gives an opening
        // stock below zero.
        if (stock)
            inventory(id, kMaterials, QDate(2026, 1, 1), dec(stock).toDouble(), m(cost));
    }
    // Rows can be keyed in two ways. By default the norm goes in ID_PRODUIT_FINI and ID_NORME
    // stays empty; with kProduct and kNorm as arguments the row is keyed by its product and the
    // norm stands beside it.
    void bill(const BillLine& b, int norm = kNorm, QVariant normColumn = {})
    {
        vorta::test::insertRow(
            tr(), QStringLiteral("NOMENCLATURES"),
            {{"ID_NOM", vorta::test::drawKey(tr(), "NOMENCLATURES_ID_NOM_GEN")},
             {"ID_PRODUIT_FINI", norm},
             {"ID_NORME", normColumn},
             {"ID_MATIERE", b.material},
             {"MAT_EMB", b.matEmb},
             {"QTE", dec(b.q).toDouble()},
             {"TX_DECHET", QVariant::fromValue(m(b.wasteRate))},
             {"QTE_DECHET", b.wasteQuantity ? QVariant(dec(b.wasteQuantity).toDouble()) : QVariant()},
             {"ARRONDI", b.rounding},
             {"PROD_STRICT", b.strict}});
    }

    // A production sheet (kind 3) numbered "7", stored in the transaction as the entry screen posts it.
    ProductionSheet sheet(ConsumptionRun run, db::Transaction* on = nullptr)
    {
        // Another transaction can be passed for a sheet stored outside the test's own; with none,
        // the sheet shares the fate of the test's transaction and of any savepoint open in it.
        db::Transaction& t = on ? *on : tr();
        ProductionSheet s;
        s.id = vorta::test::drawKey(t, "ENTETE_ENTREES_ID_ENT_ENT_GEN");
        // The lot runs name the product's lot after this number, hence the "P.F.7" expected below.
        s.number = QStringLiteral("7");
        s.date = kSheetDate;
        s.materialsDepot = kMaterials;
        s.run = run;
        s.user = QStringLiteral("ALI");
        // TYPE_PRODUCTION is stored here, but the productionType of the returned sheet keeps its
        // default: the tests of the biscuit-factory run set that field themselves before
        // generating.
        vorta::test::insertRow(t, QStringLiteral("ENTETE_ENTREES"),
                               {{"ID_ENT_ENT", s.id},
                                {"NATURE_ENTREE", 3},
                                {"NUM_FACT", s.number},
                                {"DATE_FACT", s.date},
                                {"ID_FOURN", -1},
                                {"ID_MAGAZIN", kProducts},
                                {"STOCKER", 1},
                                {"TYPE_PRODUCTION", run == ConsumptionRun::BiscuitFactory ? 1 : 2}});
        return s;
    }
    // Its product line: Q, R (empty when null), N (empty when 0), other charges per unit.
    ProductLine product(const ProductionSheet& s, const char* quantity, const char* perRecipe = "1",
                        int batches = 1, const char* chargePerUnit = nullptr, db::Transaction* on = nullptr,
                        int article = kProduct)
    {
        // The figures go both into the returned ProductLine and into the ENTREES row, because the
        // generator is given the first and updates the second. A test that changes a quantity
        // afterwards has to change it in both places.
        db::Transaction& t = on ? *on : tr();
        ProductLine p;
        p.id = vorta::test::drawKey(t, "ENTREES_ID_ENTREE_GEN");
        p.article = article;
        p.norm = kNorm;
        p.quantity = dec(quantity);
        // Left unset, and stored empty, when null: the run then counts it as 1 and writes 1 in the
        // row.
        if (perRecipe)
            p.perRecipe = dec(perRecipe);
        // 0 stands for an empty number of batches, which the run also counts and stores as 1.
        if (batches)
            p.batches = batches;
        if (chargePerUnit)
            p.otherChargePerUnit = m(chargePerUnit);
        // ID_NORME receives kNorm here whatever a test later puts in the norm of the returned
        // line.
        vorta::test::insertRow(
            t, QStringLiteral("ENTREES"),
            {{"ID_ENTREE", p.id},
             {"ID_ENTETE", s.id},
             {"NATURE_ENTREE", 3},
             {"DATE_ENTREE", s.date},
             {"ID_ARTICLE", *p.article},
             {"ID_MAGAZIN", kProducts},
             {"ID_NORME", kNorm},
             {"QUANTITE", p.quantity->toDouble()},
             {"QTE_RECETTE", perRecipe ? QVariant(dec(perRecipe).toDouble()) : QVariant()},
             {"NBRE_PREPARATION", batches ? QVariant(batches) : QVariant()},
             {"AUTRE_TAXE_U", chargePerUnit ? QVariant::fromValue(m(chargePerUnit)) : QVariant()},
             {"STOCKER", 1}});
        return p;
    }

    // The consumption lines of a sheet, found through the exit header whose ID_FP is the sheet.
    // They come in the order of their keys, that is, of their creation, so tests may rely on
    // positions.
    std::vector<Stored> stored(const ProductionSheet& s, db::Transaction* on = nullptr)
    {
        // NATURE_SORTIE 4 is the exit a production run writes; sales and other exits of the same
        // material do not appear here.
        db::Query q(on ? *on : tr(),
                    QStringLiteral("SELECT L.ID_SORTIE, L.ID_ARTICLE, L.REF_ENTREE, L.QUANTITE, "
                                   "L.QUANTITE_NECESSAIRE, L.DECHETS, L.STOCK, L.CR_U, L.HT, L.ID_LFP "
                                   "FROM SORTIES L JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = L.ID_ENTETE "
                                   "WHERE H.ID_FP = :S AND H.NATURE_SORTIE = 4 ORDER BY L.ID_SORTIE"));
        q.bind(QStringLiteral("S"), s.id);
        q.open();
        std::vector<Stored> out;
        // An empty decimal column reads as 0, so a test that must tell empty from 0 has to query
        // the column itself.
        while (q.next())
            out.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                           Decimal::fromVariant(q.value(3)).value_or(Decimal()),
                           Decimal::fromVariant(q.value(4)).value_or(Decimal()),
                           Decimal::fromVariant(q.value(5)).value_or(Decimal()),
                           Decimal::fromVariant(q.value(6)).value_or(Decimal()), moneyFromVariant(q.value(7)),
                           moneyFromVariant(q.value(8)), q.value(9).toLongLong()});
        return out;
    }
    // `check` once for each run, on a sheet of its own (the biscuit-factory formulas of type 2) that goes
    // with what the run wrote.
    void forEachRun(const std::function<void(const ProductionSheet&)>& check)
    {
        // A check passed here has to expect the same figures from the three runs, since it is told
        // only which sheet it works on.
        for (const ConsumptionRun run :
             {ConsumptionRun::AverageCost, ConsumptionRun::EntryLots, ConsumptionRun::BiscuitFactory}) {
            SCOPED_TRACE(int(run));
            // Opened before the sheet is stored, so that leaving the loop body takes back the
            // sheet, its product lines and its consumption, and the next run finds the stock
            // untouched.
            db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
            ProductionSheet s = sheet(run);
            // With type 2 the biscuit-factory run follows the product's quantity as the other runs
            // do: 2 a product for 5 products is 10. With type 1 a raw material follows the batches
            // alone.
            s.productionType = 2;
            check(s);
        }
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(tr(), sql, params);
    }
    // The day of the sheet is included, so after a run the consumption generated for that day is
    // already deducted.
    Decimal stockOf(int article, int depot)
    {
        return Decimal::fromDouble(stock::stockAt(tr(), article, depot, kSheetDate));
    }

private:
    QString m_path;
    // Declared before the transaction so that it is destroyed after it, whatever path ends the
    // test.
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Transaction> m_tr;
};

// ------------------------------------------------------------------ average-cost run

struct AverageCase
{
    const char* name;
    const char* quantity;  // Q
    const char* perRecipe; // R, null: empty
    int batches;           // N, 0: empty
    BillLine row;
    // Also the stock expected on the written line, which records what was there before the exit.
    const char* stock; // of the material in the materials depot, at 10.00
    ConsumptionOutcome outcome;
    // The exit quantity after the rounding code and without the waste. It is null, with the two
    // fields below, when the outcome is Short, because no line is then read.
    const char* lineQuantity;
    // The need before rounding with its waste added: 3.2 stays 3.2 even when the line takes 4.
    const char* needed;
    const char* waste;
};

// A raw material's need is Q / R x N x the row's quantity: 100 / 50 x 1 x 2 = 4. Packaging leaves
// N out. The line takes the need after the rounding code, whereas the stock must cover the need
// plus the waste.
TEST_F(ConsumptionTest, AverageCostRunWritesTheLinesOfTheBill)
{
    // Two kinds of waste are covered. A rate of 5 adds 4 x 5 % = 0.2, so 4.2 must be in stock. A
    // waste quantity of 1 is recorded as 1 x 100 products = 100, giving a need of 104, but the
    // stock check asks for 4 + 1 = 5 only. Each limit is tested exactly at the stock needed and
    // 0.1 below it.
    const AverageCase cases[] = {
        {"100 of a recipe of 50, 2 a recipe: 4",
         "100",
         "50",
         1,
         {11, "2"},
         "100",
         ConsumptionOutcome::Written,
         "4",
         "4",
         "0"},
        {"a waste rate of 5 % needs 4.2",
         "100",
         "50",
         1,
         {11, "2", 1, "5"},
         "4.2",
         ConsumptionOutcome::Written,
         "4",
         "4.2",
         "0.2"},
        {"a waste rate of 5 % short by 0.1",
         "100",
         "50",
         1,
         {11, "2", 1, "5"},
         "4.1",
         ConsumptionOutcome::Short,
         nullptr,
         nullptr,
         nullptr},
        {"a waste of 1 counts once for the stock",
         "100",
         "50",
         1,
         {11, "2", 1, "0", "1"},
         "5",
         ConsumptionOutcome::Written,
         "4",
         "104",
         "100"},
        {"a waste of 1 short by 0.1",
         "100",
         "50",
         1,
         {11, "2", 1, "0", "1"},
         "4.9",
         ConsumptionOutcome::Short,
         nullptr,
         nullptr,
         nullptr},
        {"round up 3.2",
         "32",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 2},
         "100",
         ConsumptionOutcome::Written,
         "4",
         "3.2",
         "0"},
        {"round up keeps 3",
         "30",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 2},
         "100",
         ConsumptionOutcome::Written,
         "3",
         "3",
         "0"},
        {"round down 3.8",
         "38",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 3},
         "100",
         ConsumptionOutcome::Written,
         "3",
         "3.8",
         "0"},
        {"nearest 2.5 goes to 2",
         "25",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 4},
         "100",
         ConsumptionOutcome::Written,
         "2",
         "2.5",
         "0"},
        {"nearest 3.5 goes to 4",
         "35",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 4},
         "100",
         ConsumptionOutcome::Written,
         "4",
         "3.5",
         "0"},
        {"no rounding keeps 3.8",
         "38",
         "10",
         1,
         {11, "1", 1, "0", nullptr, 1},
         "100",
         ConsumptionOutcome::Written,
         "3.8",
         "3.8",
         "0"},
        {"empty recipe quantity and batches count as 1",
         "3",
         nullptr,
         0,
         {11, "2"},
         "100",
         ConsumptionOutcome::Written,
         "6",
         "6",
         "0"},
        {"a raw material per batch",
         "10",
         "10",
         2,
         {11, "1"},
         "100",
         ConsumptionOutcome::Written,
         "2",
         "2",
         "0"},
        {"packaging per product, whatever the batches",
         "10",
         "10",
         2,
         {11, "1", 2},
         "100",
         ConsumptionOutcome::Written,
         "1",
         "1",
         "0"},
        {"a material that may run short",
         "100",
         "50",
         1,
         {11, "2", 1, "0", nullptr, 1, 0},
         "1",
         ConsumptionOutcome::Written,
         "4",
         "4",
         "0"},
        {"empty recipe quantity and batches stored as 1 when short",
         "3",
         nullptr,
         0,
         {11, "2"},
         "5",
         ConsumptionOutcome::Short,
         nullptr,
         nullptr,
         nullptr},
        {"an empty compulsory flag counts as compulsory",
         "100",
         "50",
         1,
         {11, "2", 1, "0", nullptr, 1, QVariant()},
         "1",
         ConsumptionOutcome::Short,
         nullptr,
         nullptr,
         nullptr},
        {"an exact decimal: 100 / 50 x 2.1",
         "100",
         "50",
         1,
         {11, "2.1"},
         "4.2",
         ConsumptionOutcome::Written,
         "4.2",
         "4.2",
         "0"},
    };
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse material 11 and the same norm. Taking everything back between them
        // leaves one bill row and one opening stock for each case.
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        material(c.row.material, c.stock);
        bill(c.row);
        const ProductionSheet s = sheet(ConsumptionRun::AverageCost);
        const ProductLine p = product(s, c.quantity, c.perRecipe, c.batches);

        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, p);
        ASSERT_EQ(r.outcome, c.outcome) << r.message.toStdString();
        const std::vector<Stored> lines = stored(s);
        // Checked before the outcomes part ways: an empty recipe quantity or number of batches is
        // stored as 1 even when the run ends Short and writes no consumption.
        EXPECT_EQ(value("SELECT QTE_RECETTE FROM ENTREES WHERE ID_ENTREE = :P", {{"P", p.id}}).toDouble(),
                  c.perRecipe ? dec(c.perRecipe).toDouble() : 1.0);
        EXPECT_EQ(value("SELECT NBRE_PREPARATION FROM ENTREES WHERE ID_ENTREE = :P", {{"P", p.id}}).toInt(),
                  c.batches ? c.batches : 1);
        if (c.outcome == ConsumptionOutcome::Short) {
            // The average-cost run names a short material by its code and designation, after a
            // blank line.
            EXPECT_EQ(r.message, shortMaterialsMessage() + QStringLiteral("\n\nM11 / Article M11"));
            EXPECT_TRUE(lines.empty());
            // A short run must not leave an empty exit header behind either.
            EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_FP = :S", {{"S", s.id}}).toInt(),
                      0);
            continue;
        }
        // The generated exit is stamped on the sheet's day, as every exit document is.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_FP = :S AND "
                        "CAST(DATETIME_PIECE AS DATE) = DATE_PIECE",
                        {{"S", s.id}})
                      .toInt(),
                  1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].quantity, dec(c.lineQuantity));
        EXPECT_EQ(lines[0].needed, dec(c.needed));
        EXPECT_EQ(lines[0].waste, dec(c.waste));
        // The stock before the exit, not what remains: 100 here for a line that takes 4.
        EXPECT_EQ(lines[0].stock, dec(c.stock));
        EXPECT_EQ(lines[0].cost, m("10"));
        // The line is valued on the quantity that leaves after rounding, not on the need: 3.8
        // rounded down takes 3, worth 30.
        const Money ht = (dec(c.lineQuantity) * dec("10")).toMoney();
        EXPECT_EQ(lines[0].ht, ht);
        EXPECT_EQ(r.consumed, ht);
        // The product's unit cost is the consumption spread over its quantity, to cents.
        const Money unit = (Decimal::fromMoney(ht) / dec(c.quantity)).toMoney().rounded(2);
        // For the 38 products of the round-down case, 30 / 38 = 0.789 gives 0.79. The result and
        // the stored purchase cost of the product line must carry the same rounded figure.
        EXPECT_EQ(r.unitCost, unit);
        EXPECT_EQ(
            moneyFromVariant(value("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ENTREE = :P", {{"P", p.id}})),
            unit);
    }
}

// The weight of a product scaled by weight shares out its recipe: 25 of a recipe of 50 takes half of
// each row; a recipe weighing nothing is taken whole.
TEST_F(ConsumptionTest, AProductMadeByWeightScalesItsRecipe)
{
    // The product weighs 25. Rows of 30 and 20 make a recipe of 50, so the share is 25 / 50 and
    // the lines take 15 and 10. Rows of 3 and -3 add up to 0, by which nothing can be divided, so
    // the share is 1.
    const struct
    {
        const char* name;
        const char* first;
        const char* second;
        const char* firstLine;
        const char* secondLine;
    } cases[] = {
        {"rows of 30 and 20 weigh 50", "30", "20", "15", "10"},
        {"rows weighing 0 in all", "3", "-3", "3", "-3"},
    };
    // PROD_POIDS turns the scaling by weight on. It is set outside the savepoints, so both cases
    // run with it.
    vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), kProduct,
                        {{"PROD_POIDS", 1}, {"POIDS", QVariant::fromValue(m("25"))}});
    material(11, "100");
    material(12, "100");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        bill({11, c.first});
        bill({12, c.second});
        const ProductionSheet s = sheet(ConsumptionRun::AverageCost);
        // A quantity, recipe quantity and number of batches of 1 leave the weight as the only
        // thing that changes the rows' quantities.
        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, product(s, "1"));
        ASSERT_EQ(r.outcome, ConsumptionOutcome::Written);
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].quantity, dec(c.firstLine));
        // A negative row keeps its sign and its own line; it is neither dropped nor brought to 0.
        EXPECT_EQ(lines[1].quantity, dec(c.secondLine));
    }
}

// A need that is a whole number in decimal is that whole number for the rounding codes and the stock
// check, whatever quotient of the recipe, the batches or the product's weight gave it: 3 x 2 / 3 is 2, not
// 2.000000000001 rounded up to 3 or short of a stock of 2; 30 x 1 / 3 is 10, not 9.999999999999 rounded
// down to 9.
TEST_F(ConsumptionTest, AWholeNeedStaysWholeUnderTheRoundingCodesAndTheStockCheck)
{
    // Each case passes through a quotient with no exact decimal form. In the third, 1 / 3 x 3 must
    // give 1: a third cut short would give slightly less than 1 and rounding down would take
    // nothing.
    const struct
    {
        const char* name;
        ConsumptionRun run;
        const char* weight; // POIDS of a product scaled by weight; null: not by weight
        const char* quantity;
        const char* perRecipe;
        int batches;
        const char* q;
        int rounding;
        // Equal to the need in the two cases rounded up, so the smallest excess in the computed
        // need would make the run Short.
        const char* stock;
        const char* line;
    } cases[] = {
        {"weight 2 of a recipe of 3, rounded up", ConsumptionRun::AverageCost, "2", "1", "1", 1, "3", 2, "2",
         "2"},
        {"weight 1 of a recipe of 3, rounded down", ConsumptionRun::AverageCost, "1", "10", "1", 1, "3", 3,
         "100", "10"},
        {"a third of a recipe in 3 batches, rounded down", ConsumptionRun::AverageCost, nullptr, "1", "3", 3,
         "1", 3, "100", "1"},
        {"weight 2 of a recipe of 3, by lot", ConsumptionRun::EntryLots, "2", "1", "1", 1, "3", 2, "2", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        // Done inside the savepoint, because the third case needs a product that is no longer made
        // by weight.
        if (c.weight)
            vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), kProduct,
                                {{"PROD_POIDS", 1}, {"POIDS", QVariant::fromValue(m(c.weight))}});
        // Created without stock, then given its stock in a named lot, which material() has no
        // argument for. The same setup then serves the average-cost run and the lot run.
        material(11);
        inventory(11, kMaterials, QDate(2026, 1, 1), dec(c.stock).toDouble(), m("10"), QStringLiteral("L1"));
        BillLine row{11, c.q};
        row.rounding = c.rounding;
        bill(row);
        const ProductionSheet s = sheet(c.run);
        const ConsumptionResult r =
            ConsumptionGenerator(tr()).generate(s, product(s, c.quantity, c.perRecipe, c.batches));
        ASSERT_EQ(r.outcome, ConsumptionOutcome::Written) << r.message.toStdString();
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].quantity, dec(c.line));
    }
}

// Each need is 10 / 10 x 2 = 2, against stocks of 1, 100 and 1.5. Materials 11 and 13 are short
// and 12 is not; that 12 gets no line either shows that one shortage holds back the whole bill.
TEST_F(ConsumptionTest, EveryShortMaterialIsListedAndNothingIsWritten)
{
    material(11, "1");
    material(12, "100");
    material(13, "1.5");
    bill({11, "2"});
    bill({12, "2"});
    // Packaging, so that the list is seen to gather both kinds of rows.
    bill({13, "2", 2});
    const struct
    {
        ConsumptionRun run;
        // The average-cost run gives code and designation, the lot run the designation alone.
        const char* message;
    } cases[] = {
        {ConsumptionRun::AverageCost, "\n\nM11 / Article M11\nM13 / Article M13"},
        {ConsumptionRun::EntryLots, "\n\nArticle M11\nArticle M13"},
    };
    // The cases need no savepoint: a short run writes no consumption, so the second finds the same
    // stocks.
    for (const auto& c : cases) {
        const ProductionSheet s = sheet(c.run);
        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, product(s, "10", "10"));
        EXPECT_EQ(r.outcome, ConsumptionOutcome::Short);
        EXPECT_FALSE(r.canValidate());
        EXPECT_EQ(r.message, shortMaterialsMessage() + QString::fromLatin1(c.message));
        ASSERT_EQ(r.shortages.size(), 2u);
        // Shortages follow the order of the bill, so the second one is material 13.
        EXPECT_EQ(r.shortages[1].need, dec("2"));
        EXPECT_EQ(r.shortages[1].stock, dec("1.5"));
        EXPECT_TRUE(stored(s).empty());
    }
}

// A quantity changed and the run made again: the same lines take the new figures; the same inputs give
// the same figures (the sheet's own consumption does not count against its stock).
TEST_F(ConsumptionTest, ARunMadeAgainUpdatesItsLinesInPlace)
{
    // The stock equals the need of the first run. Were the sheet's own exit of 10 counted, the
    // second run would see 0 and end Short.
    material(11, "10");
    material(12, "100", "2.5");
    bill({11, "1"});
    bill({12, "3", 2});
    const ProductionSheet s = sheet(ConsumptionRun::AverageCost);
    ProductLine p = product(s, "10", "1", 1, "1.5");
    ConsumptionGenerator generator(tr());
    ASSERT_EQ(generator.generate(s, p).outcome, ConsumptionOutcome::Written);
    const std::vector<Stored> first = stored(s);
    ASSERT_EQ(first.size(), 2u);

    // Nothing has changed since the first run, so keys, quantities and recorded stocks must all be
    // the same.
    const ConsumptionResult again = generator.generate(s, p);
    ASSERT_EQ(again.outcome, ConsumptionOutcome::Written) << again.message.toStdString();
    const std::vector<Stored> same = stored(s);
    ASSERT_EQ(same.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(same[i].id, first[i].id);
        EXPECT_EQ(same[i].quantity, first[i].quantity);
        EXPECT_EQ(same[i].stock, first[i].stock);
    }
    // Still 10, not the 0 left after the first run: the sheet's own exit is set aside before the
    // stock is read.
    EXPECT_EQ(same[0].stock, dec("10"));

    // The quantity changes in the line given to the generator and in its stored row, which must
    // agree.
    p.quantity = dec("6");
    db::executeSql(tr(), QStringLiteral("UPDATE ENTREES SET QUANTITE = 6 WHERE ID_ENTREE = :P"),
                   {{"P", p.id}});
    const ConsumptionResult changed = generator.generate(s, p);
    ASSERT_EQ(changed.outcome, ConsumptionOutcome::Written);
    const std::vector<Stored> after = stored(s);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, first[0].id);
    EXPECT_EQ(after[0].quantity, dec("6"));
    // 3 a product for 6 products.
    EXPECT_EQ(after[1].quantity, dec("18"));
    // (6 x 10.00 + 18 x 2.50 + 6 x 1.50 of other charges) / 6
    EXPECT_EQ(changed.unitCost, m("19"));
    // 6 products at 1.50 each; the charges follow the new quantity like the materials do.
    EXPECT_EQ(changed.otherCharges, m("9"));
}

// Two products of one sheet drawing on the same material each keep their own lines and are costed at
// them alone, in every run.
TEST_F(ConsumptionTest, EachProductLineHasItsOwnConsumption)
{
    // The inventory names no lot, and the lot run too is expected to draw on it with a single line
    // for each product.
    material(11, "100");
    vorta::test::addArticle(tr(), kProduct + 1, QStringLiteral("PF2"), 4);
    bill({11, "2"});
    forEachRun([&](const ProductionSheet& s) {
        const ProductLine a = product(s, "5");
        const ProductLine b = product(s, "7", "1", 1, nullptr, nullptr, kProduct + 1);
        // The lines of one sheet are generated together and the results come back in the order of
        // the lines given.
        const std::vector<ConsumptionResult> r = ConsumptionGenerator(tr()).generate(s, {a, b});
        ASSERT_EQ(r.size(), 2u);
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].productLine, a.id);
        EXPECT_EQ(lines[0].quantity, dec("10"));
        EXPECT_EQ(lines[1].productLine, b.id);
        EXPECT_EQ(lines[1].quantity, dec("14"));
        // The first product took 10 of the 100, and the second line records what was left to it.
        EXPECT_EQ(lines[1].stock, dec("90"));
        // The two products share one exit header; only the product line on each consumption line
        // tells them apart.
        EXPECT_EQ(r[0].consumptionHeader, r[1].consumptionHeader);
        // 10 x 10.00 / 5 for the first product and 14 x 10.00 / 7 for the second. Spreading the
        // sheet's whole 240 over either quantity would not give 20.
        EXPECT_EQ(r[0].unitCost, m("20"));
        EXPECT_EQ(r[1].unitCost, m("20"));
    });
}

// Each consumption line carries its material's unit, family and stock setting as the article holds
// them, in every run; a material missing from the articles leaves them empty.
TEST_F(ConsumptionTest, EveryLineCarriesItsMaterialsUnitFamilyAndStockSetting)
{
    material(11, "100", "10", {{"ID_UNITE", 3}, {"ID_FAMILLE", 8}});
    material(12, "100", "10");
    vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), 12,
                        {{"GESTION_STOCK", 0}});
    // Stock for a number that has no article behind it: the movement exists, while its unit,
    // family and stock setting have nowhere to come from.
    inventory(99, kMaterials, QDate(2026, 1, 1), 100, m("10"));
    bill({11, "2"});
    bill({12, "1", 2});
    // Not compulsory, so that the missing article cannot stop the runs.
    bill({99, "1", 1, "0", nullptr, 1, 0});
    const struct
    {
        int material;
        QVariant unit, family, stockSetting;
    } expected[] = {{11, 3, 8, 1}, {12, {}, {}, 0}, {99, {}, {}, {}}};
    forEachRun([&](const ProductionSheet& s) {
        // An ASSERT that fails in here leaves the lambda only, and forEachRun goes on with the
        // next run.
        ASSERT_EQ(ConsumptionGenerator(tr()).generate(s, product(s, "5")).outcome,
                  ConsumptionOutcome::Written);
        db::Query q(tr(),
                    QStringLiteral("SELECT L.ID_ARTICLE, L.ID_UNITE, L.ID_FAMILLE, L.GEST_STOCK "
                                   "FROM SORTIES L JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = L.ID_ENTETE "
                                   "WHERE H.ID_FP = :S ORDER BY L.ID_SORTIE"));
        q.bind(QStringLiteral("S"), s.id);
        q.open();
        std::set<int> seen;
        while (q.next()) {
            const int id = q.value(0).toInt();
            SCOPED_TRACE(id);
            seen.insert(id);
            const auto e = std::find_if(std::begin(expected), std::end(expected),
                                        [&](const auto& x) { return x.material == id; });
            ASSERT_NE(e, std::end(expected));
            for (int column = 1; column <= 3; ++column) {
                const QVariant want = column == 1 ? e->unit : column == 2 ? e->family : e->stockSetting;
                // Emptiness is compared before the value, since an empty column converts to 0 and
                // would pass for the stock setting 0 of material 12.
                EXPECT_EQ(q.value(column).isNull(), want.isNull()) << column;
                if (!want.isNull())
                    EXPECT_EQ(q.value(column).toInt(), want.toInt()) << column;
            }
        }
        // Material 99 is not asked for: a run may leave it without a line, but if it writes one,
        // the loop above requires its three columns to be empty.
        EXPECT_TRUE(seen.count(11) && seen.count(12));
    });
}

// A material twice in one bill: two lines, the second drawing on what the first left.
TEST_F(ConsumptionTest, AMaterialTwiceInTheBillIsConsumedTwice)
{
    material(11);
    // Lot L1 holds 6 and the later L2 holds 8. Rows of 4 and 3 are chosen so that the second row
    // has to cross from one lot to the other.
    entry({2, QStringLiteral("A1"), QDate(2026, 1, 2), 11, kMaterials, 6, m("10"), 1, QStringLiteral("L1")});
    entry({2, QStringLiteral("A2"), QDate(2026, 1, 5), 11, kMaterials, 8, m("12"), 1, QStringLiteral("L2")});
    bill({11, "4"});
    bill({11, "3"});
    struct Line
    {
        const char* lot;
        const char* quantity;
    };
    const struct
    {
        ConsumptionRun run;
        std::vector<Line> lines;
    } cases[] = {
        {ConsumptionRun::AverageCost, {{"", "4"}, {"", "3"}}},
        {ConsumptionRun::EntryLots, {{"L1", "4"}, {"L1", "2"}, {"L2", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.run));
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        const ProductionSheet s = sheet(c.run);
        const ProductLine p = product(s, "1");
        ConsumptionGenerator generator(tr());
        ASSERT_EQ(generator.generate(s, p).outcome, ConsumptionOutcome::Written);
        // The second run must match the existing lines one to one although several have the same
        // material; merging them or adding new ones would change the count below.
        ASSERT_EQ(generator.generate(s, p).outcome, ConsumptionOutcome::Written);
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // An average-cost line has no lot. Qt compares a null and an empty string as equal, so
            // either form matches "".
            EXPECT_EQ(lines[i].lot, QString::fromLatin1(c.lines[i].lot));
            EXPECT_EQ(lines[i].quantity, dec(c.lines[i].quantity));
        }
    }
}

// A material without a cost in the depot is consumed at 0; the stock and the product's cost read back
// from the committed database follow the sheet.
TEST_F(ConsumptionTest, CommittedSheetMovesStockAndCostsTheProduct)
{
    material(11, "100", "12.5");
    // No stock and, with the setting below, not kept in stock: its row is compulsory, yet the
    // empty depot does not make the run Short.
    material(12);
    vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), 12,
                        {{"GESTION_STOCK", 0}});
    bill({11, "2"});
    bill({12, "1", 2});
    const ProductionSheet s = sheet(ConsumptionRun::AverageCost);
    const ProductLine p = product(s, "20", "1", 1, "0.75");
    const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, p);
    ASSERT_EQ(r.outcome, ConsumptionOutcome::Written);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].unitCost, Money());
    // Committed before the stock and the costs are read, so that the checks below rest on what the
    // database keeps.
    tr().commit();

    // 100 less the 20 x 2 consumed.
    EXPECT_EQ(stockOf(11, kMaterials), dec("60"));
    EXPECT_EQ(stockOf(kProduct, kProducts), dec("20"));
    // (40 x 12.50 + 20 x 0.75) / 20
    EXPECT_EQ(r.unitCost, m("25.75"));
    // The product had no stock before, so its depot average is the unit cost of this one entry.
    EXPECT_EQ(stock::depotAverageCost(tr(), kProduct, kProducts, kSheetDate),
              std::optional<Money>(m("25.75")));
    // The header's total holds the materials only, 40 x 12.50; the charges of 15 belong to the
    // product.
    EXPECT_EQ(moneyFromVariant(
                  value("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES WHERE ID_FP = :S", {{"S", s.id}})),
              m("500"));
}

// The product enters stock at what its consumption lines are worth as stored, to the cent, plus its
// charges: two lines of 0.1 at 10.05 are stored at 1.01 each, so the product is worth 2.02 and not the
// 2.01 that the lines' unrounded values add up to.
TEST_F(ConsumptionTest, TheProductIsWorthItsStoredConsumptionAndItsCharges)
{
    // 0.1 x 10.05 = 1.005, just on the half cent, so rounding each line or rounding the sum gives
    // different totals.
    material(11, "100", "10.05");
    material(12, "100", "10.05");
    bill({11, "0.1"});
    bill({12, "0.1"});
    for (const ConsumptionRun run : {ConsumptionRun::AverageCost, ConsumptionRun::BiscuitFactory}) {
        SCOPED_TRACE(int(run));
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        ProductionSheet s = sheet(run);
        s.productionType = 2;
        // Moves the rows to the other keying, by product with the norm beside it. The savepoint
        // puts the first keying back.
        if (run == ConsumptionRun::BiscuitFactory)
            db::executeSql(tr(),
                           QStringLiteral("UPDATE NOMENCLATURES SET ID_PRODUIT_FINI = :P, ID_NORME = :N"),
                           {{"P", kProduct}, {"N", kNorm}});
        const ProductLine p = product(s, "1", "1", 1, "0.5");
        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, p);
        ASSERT_EQ(r.outcome, ConsumptionOutcome::Written) << r.message.toStdString();
        // Summed from the stored column rather than taken from the result, because the product's
        // value has to agree with the lines as the database holds them.
        const Money consumed = moneyFromVariant(
            value("SELECT SUM(L.CONSOMATION) FROM SORTIES L JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = "
                  "L.ID_ENTETE WHERE H.ID_FP = :S",
                  {{"S", s.id}}));
        EXPECT_EQ(consumed, m("2.02"));
        const Money charges =
            moneyFromVariant(value("SELECT AUTRES_CHARGES FROM ENTREES WHERE ID_ENTREE = :P", {{"P", p.id}}));
        // The product line's value is the stored consumption plus its charges: 2.02 + 0.50 = 2.52.
        EXPECT_EQ(
            moneyFromVariant(value("SELECT COUT_DINARS FROM ENTREES WHERE ID_ENTREE = :P", {{"P", p.id}})),
            consumed + charges);
        EXPECT_EQ(r.unitCost, (consumed + charges).rounded(2));
    }
}

// ------------------------------------------------------------------ lot run

// Lots L1 (2 January, 6 at 10.00) and L2 (5 January, 8 at 12.00) in the materials depot.
// ------------------------------------------------------------------ a material's average cost

// A movement of a material before a sheet's consumption is generated.
struct MaterialMove
{
    enum Kind {
        Purchase,
        Sale,
        CancelledSale,
        CustomerReturn,
        TransferIn,
        PurchaseElsewhere,
        PurchaseWithoutHeader, // a purchase whose document header was removed before its line
        SaleWithoutHeader,
    } kind;
    // Moves are recorded in the order listed in a case, which need not be the order of their dates
    // or that of an entry before an exit.
    QDate date;
    double quantity;
    // The cost written on the document: the price of an entry, or the cost at which an exit, a
    // return or a transfer carries the goods.
    const char* cost;
};

struct AverageCostCase
{
    const char* name;
    const char* opening; // stock on 1 January at 10.00, null: none
    std::vector<MaterialMove> moves;
    const char* cost; // the consumption's unit cost, null: the material has no average (costed at 0)
};

// The average cost the consumption takes for a material is the depot card's: the running average of
// the card's row of the latest date up to the sheet's and, on that date, of the highest line key,
// replayed here from the card itself (FICHE_DE_STOCK_DEPOT) row by row.
TEST_F(ConsumptionTest, ConsumptionIsCostedAtTheDepotCardsAverageOfTheSheetsDate)
{
    using M = MaterialMove;
    const QDate mar(2026, 3, 1);
    // Worked averages: 100 at 10 and 100 at 20 give 15; 100 at 10 and 50 at 16 give 12. On the
    // sheet's own day the sale is recorded before the purchase, yet the purchase averages first:
    // (100 x 10 + 50 x 30) / 150 = 16.67. Taking the sale first would give 20.
    const AverageCostCase cases[] = {
        {"a material with no entry", nullptr, {}, nullptr},
        {"a sheet dated before later purchases costs at its own date",
         "100",
         {{M::Purchase, mar.addDays(4), 100, "20"},
          {M::Sale, mar.addDays(7), 50, "15"},
          {M::Purchase, mar.addDays(19), 100, "40"}},
         "15"},
        {"a transfer in averages at the cost it carries",
         "100",
         {{M::TransferIn, mar.addDays(1), 50, "16"}},
         "12"},
        {"a cancelled exit leaves the stock the next entry averages with",
         "10",
         {{M::CancelledSale, mar.addDays(2), 10, "10"}, {M::Purchase, mar.addDays(4), 10, "20"}},
         "15"},
        {"an exit emptying the stock starts the average again",
         "10",
         {{M::Sale, mar.addDays(2), 10, "10"}, {M::Purchase, mar.addDays(4), 10, "20"}},
         "20"},
        {"a customer return averages at the cost it left with",
         "100",
         {{M::CustomerReturn, mar.addDays(3), 50, "16"}},
         "12"},
        {"another depot's entries do not count",
         "100",
         {{M::PurchaseElsewhere, mar.addDays(1), 100, "50"}},
         "10"},
        {"the entries of the sheet's own day count, before its exits",
         "100",
         {{M::Sale, mar.addDays(9), 50, "10"}, {M::Purchase, mar.addDays(9), 50, "30"}},
         "16.67"},
        {"lines whose document header is gone do not count",
         "100",
         {{M::PurchaseWithoutHeader, mar.addDays(1), 100, "40"},
          {M::SaleWithoutHeader, mar.addDays(2), 100, "10"},
          {M::Purchase, mar.addDays(3), 100, "20"}},
         "15"},
    };
    // The card's own answer: its rows in their order, the last of the latest date and highest key kept.
    auto cardAverage = [this](int article, const QDate& at) -> std::optional<Money> {
        // The card is asked for its movements up to the date, for one article in the materials
        // depot.
        db::Query q(tr(),
                    QStringLiteral("SELECT DATE_OPER, ID_ES, P_A_M_P FROM FICHE_DE_STOCK_DEPOT(:D, :A, :M)"));
        q.bind(QStringLiteral("D"), at);
        q.bind(QStringLiteral("A"), article);
        q.bind(QStringLiteral("M"), kMaterials);
        q.open();
        std::optional<Money> average;
        QDate bestDate;
        qint64 bestKey = 0;
        while (q.next()) {
            const QDate date = q.value(0).toDate();
            const qint64 key = q.value(1).toLongLong();
            // Rows need not come in order of date and key. On an equal date and key the later row
            // replaces the earlier one, because the running average after the last row is the one
            // wanted.
            if (!average || date > bestDate || (date == bestDate && key >= bestKey)) {
                bestDate = date;
                bestKey = key;
                average = moneyFromVariant(q.value(2));
            }
        }
        // Empty when the card has no row, which is how a material without any average is told from
        // one averaging 0.
        return average;
    };
    // The same average from the database's own procedure, to be compared with the replayed card.
    // An empty result stays empty instead of becoming 0.
    auto depotAverage = [this](int article, const QDate& at) -> std::optional<Money> {
        const QVariant v = value(QStringLiteral("SELECT P_PAMP FROM PAMP_DEPOT(:A, :M, :D)"),
                                 {{"A", article}, {"M", kMaterials}, {"D", at}});
        if (v.isNull())
            return std::nullopt;
        return moneyFromVariant(v);
    };

    // Each case gets a new article and a new norm instead of a savepoint: earlier cases stay in
    // the database, but neither their movements nor their bills touch the next material.
    int article = 30;
    int norm = kNorm + 30;
    for (const AverageCostCase& c : cases) {
        SCOPED_TRACE(c.name);
        material(article, c.opening);
        int n = 0;
        for (const MaterialMove& mv : c.moves) {
            // Unique across the cases, such as 30-1 and 30-2 for the first moves of article 30.
            const QString number = QStringLiteral("%1-%2").arg(article).arg(++n);
            switch (mv.kind) {
            case M::Purchase:
                purchase(mv.date, mv.quantity, m(mv.cost), article, kMaterials, number);
                break;
            case M::PurchaseWithoutHeader:
                // The purchase is recorded first and its line key is used to find and delete the
                // header, so the line is left alone in ENTREES.
                db::executeSql(
                    tr(),
                    "DELETE FROM ENTETE_ENTREES WHERE ID_ENT_ENT = (SELECT ID_ENTETE FROM ENTREES "
                    "WHERE ID_ENTREE = :L)",
                    {{"L", purchase(mv.date, mv.quantity, m(mv.cost), article, kMaterials, number)}});
                break;
            case M::SaleWithoutHeader:
                // The same for an exit: the line of SORTIES stays and its header goes.
                db::executeSql(
                    tr(),
                    "DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = (SELECT ID_ENTETE FROM SORTIES "
                    "WHERE ID_SORTIE = :L)",
                    {{"L", sale({1, number, mv.date, article, kMaterials, mv.quantity, m(mv.cost), 1})}});
                break;
            case M::PurchaseElsewhere:
                // The same purchase into the products' depot, whose cost must not reach the
                // materials' average.
                purchase(mv.date, mv.quantity, m(mv.cost), article, kProducts, number);
                break;
            case M::Sale:
            case M::CancelledSale:
            case M::CustomerReturn:
                // Nature 7 is the customer return and 1 the sale; the last value, 0 for a
                // cancelled sale, keeps the document from moving the stock.
                sale({mv.kind == M::CustomerReturn ? 7 : 1, number, mv.date, article, kMaterials, mv.quantity,
                      m(mv.cost), mv.kind == M::CancelledSale ? 0 : 1});
                break;
            case M::TransferIn:
                // Leaves the products' depot and enters the materials depot at the cost given.
                transfer({number, mv.date, article, kProducts, kMaterials, mv.quantity, m(mv.cost)});
                break;
            }
        }
        // Not compulsory, so that the material with no entry still gets its line instead of a
        // Short outcome.
        bill({article, "1", 1, "0", nullptr, 1, 0}, norm);
        // At the end of the year the later movements count too: in the second case (150 x 15 + 100
        // x 40) / 250 = 25, against 15 at the sheet's date.
        for (const QDate& at : {kSheetDate, QDate(2026, 12, 31)})
            EXPECT_EQ(depotAverage(article, at), cardAverage(article, at)) << at.toString().toStdString();
        // Average and stock are read before the run, whose own exit would otherwise be among the
        // movements on the card.
        const std::optional<Money> before = cardAverage(article, kSheetDate);
        const Decimal stockBefore = stockOf(article, kMaterials);

        const ProductionSheet s = sheet(ConsumptionRun::AverageCost);
        ProductLine p = product(s, "1");
        // The run finds the bill through the norm of the line it is given, which here is the
        // case's own and no longer the kNorm stored in the row.
        p.norm = norm;
        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, p);
        ASSERT_EQ(r.outcome, ConsumptionOutcome::Written);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].unitCost, c.cost ? m(c.cost) : Money());
        // Checked twice: against the figure worked out by hand in the case, then against the card,
        // so a wrong card cannot hide behind a matching result.
        EXPECT_EQ(r.lines[0].unitCost, before.value_or(Money()));
        EXPECT_EQ(r.lines[0].stock, stockBefore);
        ++article;
        ++norm;
    }
}

// L1 holds 6 at 10.00 and L2, three days younger, 8 at 12.00. A need is filled from L1 first and
// the rest from L2, with one line for each lot at that lot's own cost.
TEST_F(ConsumptionTest, LotRunTakesTheOldestLotsFirst)
{
    struct LotLine
    {
        const char* lot;
        const char* quantity;
        const char* cost;
    };
    const struct
    {
        const char* name;
        const char* q; // with Q = 1
        const char* perRecipe;
        int batches;
        QVariant strict;
        ConsumptionOutcome outcome;
        // The whole need of the row, repeated on each of its lines: with 20 needed and 14 in
        // stock, the two lines take 6 and 8 and both record 20.
        const char* need;
        // Empty for the compulsory material that runs short: 14 in stock for 20, and no partial
        // exit is written.
        std::vector<LotLine> lines;
    } cases[] = {
        {"10 across the two lots",
         "10",
         "1",
         1,
         1,
         ConsumptionOutcome::Written,
         "10",
         {{"L1", "6", "10"}, {"L2", "4", "12"}}},
        {"6 from the oldest lot alone",
         "6",
         "1",
         1,
         1,
         ConsumptionOutcome::Written,
         "6",
         {{"L1", "6", "10"}}},
        {"20 of a material that may run short",
         "20",
         "1",
         1,
         0,
         ConsumptionOutcome::Written,
         "20",
         {{"L1", "6", "10"}, {"L2", "8", "12"}}},
        {"20 of a compulsory material", "20", "1", 1, 1, ConsumptionOutcome::Short, "20", {}},
        {"4 a batch, 2 batches: 8 once",
         "4",
         "1",
         2,
         1,
         ConsumptionOutcome::Written,
         "8",
         {{"L1", "6", "10"}, {"L2", "2", "12"}}},
        {"10 a recipe of 2", "10", "2", 1, 1, ConsumptionOutcome::Written, "5", {{"L1", "5", "10"}}},
    };
    material(11);
    entry({2, QStringLiteral("A1"), QDate(2026, 1, 2), 11, kMaterials, 6, m("10"), 1, QStringLiteral("L1")});
    entry({2, QStringLiteral("A2"), QDate(2026, 1, 5), 11, kMaterials, 8, m("12"), 1, QStringLiteral("L2")});
    // An older lot in the products' depot: the materials leave the materials depot only.
    entry({2, QStringLiteral("A0"), QDate(2026, 1, 1), 11, kProducts, 5, m("9"), 1, QStringLiteral("L0")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lots are entered once outside the savepoint; only the bill, the sheet and its exits
        // are taken back, so each case finds both lots whole.
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        bill({11, c.q, 1, "0", nullptr, 1, c.strict});
        const ProductionSheet s = sheet(ConsumptionRun::EntryLots);
        const ConsumptionResult r =
            ConsumptionGenerator(tr()).generate(s, product(s, "1", c.perRecipe, c.batches));
        ASSERT_EQ(r.outcome, c.outcome);
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), c.lines.size());
        Money total;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // With 4 a batch and 2 batches the need is 8, the batches counted once; with 10 for a
            // recipe of 2 it is 10 / 2 = 5.
            EXPECT_EQ(lines[i].needed, dec(c.need));
            EXPECT_EQ(lines[i].lot, QString::fromLatin1(c.lines[i].lot));
            EXPECT_EQ(lines[i].quantity, dec(c.lines[i].quantity));
            EXPECT_EQ(lines[i].cost, m(c.lines[i].cost));
            total += lines[i].ht;
        }
        // The product's lot and the consumed total are checked for written runs only.
        if (c.outcome != ConsumptionOutcome::Written)
            continue;
        // The total of the lines as stored: for the need of 10, 6 x 10 + 4 x 12 = 108.
        EXPECT_EQ(r.consumed, total);
        EXPECT_EQ(r.productLot, QStringLiteral("P.F.7"));
        // The name of the product's lot is also written on its entry line, which lets later exits
        // draw on that lot.
        EXPECT_EQ(value("SELECT REF_ENTREE FROM ENTREES WHERE ID_ENTETE = :S", {{"S", s.id}}).toString(),
                  QStringLiteral("P.F.7"));
    }
}

// A run made again after another sheet took the oldest lot draws on the next one, and the line of the
// lot it no longer takes goes.
TEST_F(ConsumptionTest, LotRunMadeAgainLeavesNoLineOnALotItNoLongerTakes)
{
    material(11);
    entry({2, QStringLiteral("A1"), QDate(2026, 1, 2), 11, kMaterials, 6, m("10"), 1, QStringLiteral("L1")});
    entry({2, QStringLiteral("A2"), QDate(2026, 1, 5), 11, kMaterials, 8, m("12"), 1, QStringLiteral("L2")});
    bill({11, "5"});
    const ProductionSheet s = sheet(ConsumptionRun::EntryLots);
    const ProductLine p = product(s, "1");
    ConsumptionGenerator generator(tr());
    // The need of 5 fits in L1's 6, hence a single line.
    ASSERT_EQ(generator.generate(s, p).outcome, ConsumptionOutcome::Written);
    ASSERT_EQ(stored(s).size(), 1u);
    // The sale is dated before the sheet and leaves 3 in L1 once the sheet's own 5 are set aside.
    sale({1, QStringLiteral("V1"), QDate(2026, 2, 1), 11, kMaterials, 3, m("10"), 1, 0, QStringLiteral("L1"),
          m("15")});

    const ConsumptionResult second = generator.generate(s, p);
    ASSERT_EQ(second.outcome, ConsumptionOutcome::Written) << second.message.toStdString();
    const std::vector<Stored> lines = stored(s);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lot, QStringLiteral("L1"));
    // The line already on L1 drops from 5 to 3, and a new line takes the missing 2 from L2.
    EXPECT_EQ(lines[0].quantity, dec("3"));
    EXPECT_EQ(lines[1].lot, QStringLiteral("L2"));
    EXPECT_EQ(lines[1].quantity, dec("2"));

    // Raises the need to 8, which is what L2 holds, just as the sale below takes the last 3 of L1.
    db::executeSql(tr(), QStringLiteral("UPDATE NOMENCLATURES SET QTE = 8"));
    sale({1, QStringLiteral("V2"), QDate(2026, 2, 2), 11, kMaterials, 3, m("10"), 1, 0, QStringLiteral("L1"),
          m("15")});
    ASSERT_EQ(generator.generate(s, p).outcome, ConsumptionOutcome::Written);
    const std::vector<Stored> last = stored(s);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].lot, QStringLiteral("L2"));
    EXPECT_EQ(last[0].quantity, dec("8"));
    // The line on L2 is the one of the previous run, updated from 2 to 8, while the line on L1 is
    // gone.
    EXPECT_EQ(last[0].id, lines[1].id);
}

// ------------------------------------------------------------------ biscuit-factory run

TEST_F(ConsumptionTest, BiscuitFactoryRunTakesWhatTheStockHoldsOrStops)
{
    const struct
    {
        const char* name;
        // The sheet's own setting decides here, not the row's: the bill rows keep their compulsory
        // flag of 1 in the cases that are allowed to run short.
        bool strict;
        const char* stock;
        ConsumptionOutcome outcome;
        // What is taken of the 6 needed: the whole 6, the 4 in stock, or 0 when the run stops or
        // the stock is already below zero.
        const char* rawQuantity;
        const char* packQuantity;
    } cases[] = {
        {"stock enough", true, "100", ConsumptionOutcome::Written, "6", "10"},
        {"short, the setting lets it run short", false, "4", ConsumptionOutcome::Written, "4", "10"},
        {"short, the setting stops the run", true, "4", ConsumptionOutcome::Stopped, "0", "0"},
        {"below zero, nothing is taken back", false, "-2", ConsumptionOutcome::Written, "0", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(tr(), QStringLiteral("CASE_POINT"));
        material(11, c.stock, "3");
        material(13, "100", "0.5");
        bill({11, "2"});
        bill({13, "1", 2, "0", nullptr, 2});
        ProductionSheet s = sheet(ConsumptionRun::BiscuitFactory);
        // Type 1 counts raw materials by batch and packaging by product, so the 3 batches give 6
        // and the 10 products give 10.
        s.productionType = 1;
        s.strict = c.strict;
        const ProductLine p = product(s, "10", "1", 3);
        const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, p);
        ASSERT_EQ(r.outcome, c.outcome);
        const std::vector<Stored> lines = stored(s);
        // Two lines in every case, the stopped one included: unlike a Short outcome, Stopped
        // leaves the lines with their needs and quantities of 0.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].needed, dec("6")); // 2 a batch, 3 batches
        EXPECT_EQ(lines[0].quantity, dec(c.rawQuantity));
        EXPECT_EQ(lines[1].needed, dec("10")); // 1 a product
        EXPECT_EQ(lines[1].quantity, dec(c.packQuantity));
        if (c.outcome == ConsumptionOutcome::Stopped) {
            // The message stands without the list of materials that the other two runs add to it.
            EXPECT_EQ(r.message, shortMaterialsMessage());
            continue;
        }
        // Valued on what was taken, not on the need: 6 x 3 + 10 x 0.5 = 23 with stock enough, and
        // 4 x 3 + 5 = 17 when 4 are taken.
        const Money consumed = (dec(c.rawQuantity) * dec("3") + dec("10") * dec("0.5")).toMoney();
        EXPECT_EQ(r.consumed, consumed);
        EXPECT_EQ(r.unitCost, (Decimal::fromMoney(consumed) / dec("10")).toMoney().rounded(2));
    }
}

// In a company keeping stock by entry lot the biscuit-factory sheet too takes its materials lot by
// lot, oldest first, each at its lot's cost, and its product enters under the sheet's lot: no exit
// leaves a lot whole while a nameless one goes below zero.
TEST_F(ConsumptionTest, BiscuitFactoryRunDrawsOnTheOldestLotsInALotCompany)
{
    material(11);
    entry({2, QStringLiteral("A1"), QDate(2026, 1, 2), 11, kMaterials, 6, m("10"), 1, QStringLiteral("L1")});
    entry({2, QStringLiteral("A2"), QDate(2026, 1, 5), 11, kMaterials, 8, m("12"), 1, QStringLiteral("L2")});
    bill({11, "2"}, kProduct, kNorm);
    ProductionSheet s = sheet(ConsumptionRun::BiscuitFactory);
    s.productionType = 2;
    // Makes this run draw on lots. Without it the lines would not be split between L1 and L2.
    s.entryLots = true;
    const ProductLine p = product(s, "5");
    ConsumptionGenerator generator(tr());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run); // made again, the run finds the same lots
        const ConsumptionResult r = generator.generate(s, p);
        ASSERT_EQ(r.outcome, ConsumptionOutcome::Written) << r.message.toStdString();
        const std::vector<Stored> lines = stored(s);
        ASSERT_EQ(lines.size(), 2u);
        const struct
        {
            const char* lot;
            const char* quantity;
            const char* cost;
        } expected[] = {{"L1", "6", "10"}, {"L2", "4", "12"}};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].lot, QString::fromLatin1(expected[i].lot));
            EXPECT_EQ(lines[i].quantity, dec(expected[i].quantity));
            EXPECT_EQ(lines[i].cost, m(expected[i].cost));
        }
        // 6 x 10 + 4 x 12 for the need of 5 x 2 = 10, the same after the second run.
        EXPECT_EQ(r.consumed, m("108"));
        EXPECT_EQ(r.productLot, QStringLiteral("P.F.7"));
    }
    EXPECT_EQ(value("SELECT REF_ENTREE FROM ENTREES WHERE ID_ENTETE = :S", {{"S", s.id}}).toString(),
              QStringLiteral("P.F.7"));
    // Stock of each lot from its movements, opening plus entries less exits. An exit without a lot
    // would show up as an extra "-" group, so the exact text proves that the lots alone were drawn
    // on, and once only after two runs.
    EXPECT_EQ(value("SELECT LIST(COALESCE(REF_ENTREE, '-') || '=' || CAST(STOCK AS INTEGER), ' ') FROM "
                    "(SELECT REF_ENTREE, SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) AS STOCK FROM "
                    "VIEW_MOUVEMENTS WHERE ID_ARTICLE = 11 GROUP BY REF_ENTREE ORDER BY REF_ENTREE)")
                  .toString(),
              QStringLiteral("L1=0 L2=4"));
}

// Rows keyed by the product with the norm beside it, and a material kept out of stock and never bought
// into the depot, costed at its last purchase price.
TEST_F(ConsumptionTest, BiscuitFactoryRunReadsRowsKeyedByProductAndCostsAtTheLastPrice)
{
    // Without an opening stock there is no depot average to use, which leaves the last purchase
    // price of 7; the default cost of 10 is not stored anywhere.
    material(11, nullptr, "10", {{"DERNIER_P_ACHAT", QVariant::fromValue(m("7"))}});
    vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), 11,
                        {{"GESTION_STOCK", 0}});
    bill({11, "2"}, kProduct, kNorm);
    ProductionSheet s = sheet(ConsumptionRun::BiscuitFactory);
    s.productionType = 2;
    const ConsumptionResult r = ConsumptionGenerator(tr()).generate(s, product(s, "5"));
    ASSERT_EQ(r.outcome, ConsumptionOutcome::Written);
    ASSERT_EQ(r.lines.size(), 1u);
    // The full 5 x 2 is taken although the depot holds nothing, because the article is kept out of
    // stock.
    EXPECT_EQ(r.lines[0].quantity, dec("10"));
    EXPECT_EQ(r.lines[0].unitCost, m("7"));
    // 10 x 7 spread over 5 products.
    EXPECT_EQ(r.unitCost, m("14"));
}

// The bill's material rows and its packaging rows, each with the component's quantity, stock and
// average cost in the depot at the date, as STOCK_NOMENCLATURE gives them.
TEST_F(ConsumptionTest, TheBillsMaterialsAndPackagingComeApartWithTheirStockAndCost)
{
    material(11, "10", "10");
    material(12, "5", "3");
    // A material without any movement must still be listed, with a stock of 0 and an empty average
    // rather than a cost of 0.
    material(13);
    bill({11, "2"});
    bill({12, "4", 2});
    bill({13, "1"});
    struct Row
    {
        int material;
        const char* q;
        const char* stock;
        const char* cost; // null: none
    };
    const struct
    {
        const char* procedure;
        std::vector<Row> rows;
    } cases[] = {
        {"STOCK_NOMENCLATURE_MATIERE", {{11, "2", "10", "10"}, {13, "1", "0", nullptr}}},
        {"STOCK_NOMENCLATURE_EMBALLAGE", {{12, "4", "5", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        // The procedure's name is set into the text because SQL parameters stand for values, not
        // for names.
        db::Query q(tr(), QStringLiteral("SELECT ID_MAT, QTE, STOCK, P_PAMP FROM %1(:P, :D, :M, :NORME)")
                              .arg(QLatin1String(c.procedure)));
        q.bind(QStringLiteral("P"), kProduct);
        q.bind(QStringLiteral("D"), kSheetDate);
        q.bind(QStringLiteral("M"), kMaterials);
        q.bind(QStringLiteral("NORME"), kNorm);
        q.open();
        std::size_t n = 0;
        while (q.next()) {
            // Stops before reading past the expected rows when the procedure returns too many; the
            // count after the loop catches too few.
            ASSERT_LT(n, c.rows.size());
            const Row& want = c.rows[n++];
            EXPECT_EQ(q.value(0).toInt(), want.material);
            EXPECT_EQ(Decimal::fromVariant(q.value(1)), dec(want.q));
            EXPECT_EQ(Decimal::fromVariant(q.value(2)), dec(want.stock));
            // Both sides are compared as optional values, so that an empty cost and a cost of 0
            // are not taken for each other.
            EXPECT_EQ(q.value(3).isNull() ? std::optional<Money>()
                                          : std::optional<Money>(moneyFromVariant(q.value(3))),
                      want.cost ? std::optional<Money>(m(want.cost)) : std::optional<Money>());
        }
        EXPECT_EQ(n, c.rows.size());
    }
}

} // namespace
