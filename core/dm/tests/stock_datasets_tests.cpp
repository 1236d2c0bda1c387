/*
 * Runs the stock queries of TDM and TDM_REF_ENTREE on fresh database copies and checks their rows,
 * costs and display formats against small purchase and sale histories. The fixture writes the
 * documents through dm->TR_VORTA; a test then fetches a dataset by name from one of the two
 * modules, sets its parameters, opens it and reads the rows. A module hands out the same dataset
 * object for a name each time, so an open list is closed before it gets new parameters. The entry
 * module works on the open TDM and must be released before it.
 */
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/rows.h"

#include <gtest/gtest.h>
#include <set>

using namespace vorta;

namespace {

// Wraps whole units as a QVariant holding Money, the form the case tables use for column values,
// for the costing rate and for expected costs.
QVariant money(int units)
{
    // fromInt counts whole units while Money::fromUnits counts ten-thousandths, so money(2) equals
    // fromUnits(20000).
    return QVariant::fromValue(Money::fromInt(units));
}

// Starts each test with depots 1 and 2 and with article 1, code P1, kept in stock and without any
// movement. Quantities therefore come only from the purchases, sales and inventory rows a test
// adds itself.
class StockDatasetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copies are named after the running test, so that two tests don't work on the same
        // database file.
        const QString name = test::currentTestName();
        dm = test::openDataModule({test::freshCompanyCopy(name), test::freshListCopy(name)});
        // Needs the TDM already opened, because the entry module keeps a reference to it.
        ref = std::make_unique<TDM_REF_ENTREE>(*dm);
        test::addDepot(dm->TR_VORTA, 1, "PRINCIPALE");
        test::addDepot(dm->TR_VORTA, 2, "DEPOT 2");
        addArticle(1, "P1", 0, 1);
    }
    void TearDown() override
    {
        // ref holds a TDM& and datasets that run on its database, so it goes first; the other
        // order would leave that reference dangling.
        ref.reset();
        dm.reset();
    }

    // Runs on the same transaction the document helpers write in. Parameters carry a colon in the
    // text and none in the map, as :D and {"D", ...}.
    void sql(const QString& text, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, text, params);
    }
    void addArticle(int id, const QString& code, int matiere, int gestionStock)
    {
        // The list price is 80 for every article, different from the costs and from the sale price
        // of 100 used here, so a query that mixes up these columns gives a visibly wrong figure.
        test::addArticle(dm->TR_VORTA, id, code, matiere, gestionStock,
                         {{"PRIX_V1", money(80)}, {"TAUX_TVA", money(19)}});
    }
    // A stocked local purchase of one line carrying its entry reference.
    void purchase(int id, const QDate& d, int depot, const QString& refEntree, int quantity, int cost,
                  int article = 1)
    {
        test::EntryLine e;
        e.id = id;
        // The number is derived from the id, so id 1 becomes F1.
        e.number = QString("F%1").arg(id);
        e.date = d;
        e.article = article;
        e.depot = depot;
        e.quantity = quantity;
        e.cost = Money::fromInt(cost);
        e.refEntree = refEntree;
        test::StockDocuments(dm->TR_VORTA).entry(e);
    }
    // A sales invoice of one line drawn on an entry reference, costed at `cost`.
    void sale(int id, const QDate& d, int depot, const QString& refEntree, int quantity, int cost,
              int article = 1)
    {
        test::SaleLine s;
        s.id = id;
        // Pads the id with zeros to five digits: id 2 becomes 00002.
        s.number = QString("%1").arg(id, 5, 10, QChar('0'));
        s.date = d;
        s.article = article;
        s.depot = depot;
        s.quantity = quantity;
        // The cost is given by the caller and the selling price is fixed at 100, so stock valued
        // at the selling price by mistake would not match the expected cost.
        s.crU = Money::fromInt(cost);
        s.price = Money::fromInt(100);
        s.refEntree = refEntree;
        test::StockDocuments(dm->TR_VORTA).sale(s);
    }
    // Opens the entry module's list for depot 1 at 31 March 2026 as the given document sees it; 0
    // stands for no document. The result is the module's own dataset, so a second call replaces
    // the rows of the first.
    data::Dataset& picker(int document)
    {
        data::Dataset& d = ref->ds("PRODUIT_A_VENDRE");
        // The list may still be open from an earlier call, and the new parameters only count for
        // the next open.
        d.close();
        d.setParam("ID_MAGAZIN", 1);
        d.setParam("D", QDate(2026, 3, 31));
        d.setParam("ID_ENTET", document);
        d.open();
        return d;
    }
    // Rows of the open picker for one article: entry reference (trimmed) -> stock.
    static std::map<QString, double> references(data::Dataset& d, int article)
    {
        // Walks the whole list and leaves it past the last row, so a caller that reads fields
        // afterwards has to move it first.
        std::map<QString, double> out;
        for (d.first(); !d.eof(); d.next())
            if (d.field("ID_ART").asInt() == article) {
                // The map keeps one stock per key, so a duplicate reference is reported here
                // before the assignment below would overwrite the first one unnoticed.
                EXPECT_FALSE(out.count(d.field("REF_ENTREE").asString().trimmed()))
                    << "one row per reference";
                out[d.field("REF_ENTREE").asString().trimmed()] = d.field("STOCK").asDouble();
            }
        return out;
    }

    // Members are destroyed in reverse order, so with ref declared after dm the implicit
    // destruction also releases the entry module first.
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDM_REF_ENTREE> ref;
};

// One dataset of the open check, with the parameters its text must take and the columns its result
// must have.
struct OpenCase
{
    // True takes the dataset from TDM_REF_ENTREE, false from TDM. The name alone is not enough, as
    // INVENTAIRES, for one, exists in both.
    bool entryModule;
    const char* dataset;
    std::vector<const char*> params; // every parameter of the text, as the screens set them
    // Columns that have to be present; further columns in the result are not reported.
    std::vector<const char*> columns;
    // Last and with a default, so that a case leaves it out unless its result must be empty, as
    // for STOCK_PROBLEME.
    bool rows = true; // finds the purchase of A1 or its sale
};

} // namespace

// Guards the agreement between the query texts and the code that sets their parameters. A
// parameter added to, renamed in or dropped from a text shows up as a difference between two sets
// of names, before the query is run.
TEST_F(StockDatasetsTest, EveryStockDatasetOpensWithItsParameters)
{
    // 10 in and 4 out leave 6 of A1 in depot 1, so a list limited to remaining stock has a row as
    // well.
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 50);
    sale(2, QDate(2026, 3, 5), 1, "A1", 4, 50);
    // Shared by the lists of both modules: screens that switch module by costing mode and keep the
    // dataset name need the same columns from either one.
    const std::vector<const char*> listColumns{"ID_ART", "REF",     "DESIGNATION", "COUT",
                                               "ST_INI", "ST_ENT",  "ST_SRT",      "STOCK",
                                               "VALEUR", "PRIX_HT", "PRIX_TTC"};
    const std::vector<const char*> cardColumns{"NUM",    "DATE_OPER", "LIBELLE", "ENTREE",
                                               "SORTIE", "STOCK",     "P_A_M_P"};
    const std::vector<const char*> balanceColumns{"ID_ART", "REF",   "INI_ST_INI", "ST_INI", "ST_ENT",
                                                  "ST_SRT", "STOCK", "COUT",       "VALEUR"};
    // Twins with the same name may take different parameters. The four stock cards of the entry
    // module ask for REF_ENTREE: FICHE_DE_STOCK has it in place of ID_MAG, while
    // FICHE_DE_STOCK_DEPOT takes both.
    const OpenCase cases[] = {
        {false, "EN_STOCK", {"ID_ART", "ID_MAG", "DATE_OP"}, {"STOCK"}},
        {false, "INVENTAIRE_DEPOT", {"ID_MAGAZIN", "D"}, listColumns},
        {false, "ETAT_STOCK_DEPOT", {"ID", "D"}, listColumns},
        {false, "INVENTAIRES", {"D"}, listColumns},
        {false, "INVENTAIRES_REF_ENTREE", {"D"}, listColumns},
        {false, "ETAT_STOCK", {"D"}, listColumns},
        {false, "BALANCE_STOCK", {"DU", "AU"}, balanceColumns},
        {false, "BALANCE_STOCK_DEPOT", {"ID_MAGAZIN", "DU", "AU"}, balanceColumns},
        {false,
         "PRODUIT_MUTLICOUT",
         {"ID_MAG", "D", "ID"},
         {"ID_ART", "REF", "DESIGNATION", "COUT", "STOCK", "PRIX"}},
        {false,
         "LISTE_PRODUITS",
         {"D"},
         {"ID_ART", "REF", "DESIGNATION", "UNITE", "FAMILLE", "STOCK", "COUT", "PHT", "PTTC"}},
        {false, "STOCK_PROBLEME", {"D"}, {"ID_ART", "ID_MAG", "STOCK", "VALEUR"}, false},
        {false, "STOCK_FAMILLE", {"D"}, {"FAMILLE", "STOCK", "VALEUR"}},
        {false, "FICHE_DE_STOCK", {"D", "ID", "ID_MAG"}, cardColumns},
        {false, "FICHE_DE_STOCK_DEPOT", {"D", "ID", "ID_MAG"}, cardColumns},
        {false, "FICHE_STOCK_DU_AU", {"DU", "AU", "ID_ARTICLE"}, cardColumns},
        {false, "FICHE_STOCK_DU_AU_DEPOT", {"ID_MAGAZIN", "DU", "AU", "ID_ART"}, cardColumns},
        {false, "cout_ref", {"REF", "ID_MAGAZIN", "D"}, {"COUT"}},
        {false, "DATE_MINIMALE", {"ID_ARTICLE", "REF_ENTREE"}, {"DATE_MINIMALE"}},
        {true, "INVENTAIRES", {"D"}, listColumns},
        {true, "INVENTAIRE_DEPOT", {"ID_MAGAZIN", "D"}, listColumns},
        {true, "ETAT_STOCK", {"D"}, listColumns},
        {true, "ETAT_STOCK_DEPOT", {"ID", "D"}, listColumns},
        {true, "FICHE_DE_STOCK", {"D", "ID", "REF_ENTREE"}, cardColumns},
        {true, "FICHE_DE_STOCK_DEPOT", {"D", "ID", "ID_MAG", "REF_ENTREE"}, cardColumns},
        {true, "FICHE_STOCK_DU_AU", {"DU", "AU", "ID_ARTICLE", "REF_ENTREE"}, cardColumns},
        {true, "FICHE_STOCK_DU_AU_DEPOT", {"ID_MAGAZIN", "DU", "AU", "ID_ART", "REF_ENTREE"}, cardColumns},
        {true, "BALANCE_STOCK", {"DU", "AU"}, balanceColumns},
        {true, "BALANCE_STOCK_DEPOT", {"ID_MAGAZIN", "DU", "AU"}, balanceColumns},
        {true, "ALL_CONSOMMATION", {"D1", "D2"}, {"ID_ART", "QTE", "COUT", "VALEUR", "REF_ENTREE"}},
        {true,
         "CONSOMMATION_DEPOT",
         {"DU", "AU", "ID_MAGAZIN"},
         {"ID_ART", "QTE", "COUT", "VALEUR", "REF_ENTREE"}},
        {true,
         "PRODUIT_A_VENDRE",
         {"ID_MAGAZIN", "D", "ID_ENTET"},
         {"ID_ART", "REF", "DESIGNATION", "COUT", "STOCK", "PRIX", "TOTAL", "REF_ENTREE"}},
        {true,
         "PRODUIT_A_TRANSFERER",
         {"ID_MAGAZIN", "D", "ID_ENTET"},
         {"ID_ART", "REF", "DESIGNATION", "COUT", "STOCK", "PRIX", "TOTAL", "REF_ENTREE"}},
        {true, "cout_ref", {"ID_MAGAZIN", "D", "REF", "REF_ENTREE"}, {"COUT"}},
        {true,
         "GET_COUT_REF_ENTREE",
         {"ID_MAGAZIN", "DATE_OPER", "ID_ARTICLE", "REF_ENTREE"},
         {"ID_ART", "REF_ENTREE", "COUT", "STOCK"}},
        {true,
         "STOCK_BY_REF_ENTREE",
         {"ID_ARTICLE", "DATE_OPER"},
         {"ID_ARTICLE", "REF_ENTREE", "MIN_DATE_OPER", "COUT", "EN_STOCK"}},
    };
    // Typical values per parameter name; the cases only say which names each text takes.
    const QVariantMap values{{"ID_ART", 1},
                             {"ID_MAG", 1},
                             {"DATE_OP", QDate(2026, 3, 31)},
                             {"ID_MAGAZIN", 1},
                             {"ID", 1},
                             {"D", QDate(2026, 3, 31)},
                             {"DU", QDate(2026, 1, 1)},
                             {"AU", QDate(2026, 12, 31)},
                             {"D1", QDate(2026, 1, 1)},
                             {"D2", QDate(2026, 12, 31)},
                             {"ID_ARTICLE", 1},
                             {"REF", "P1"},
                             {"REF_ENTREE", "A1"},
                             {"ID_ENTET", 2},
                             {"DATE_OPER", QDate(2026, 3, 31)}};
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(std::string(c.entryModule ? "TDM_REF_ENTREE." : "TDM.") + c.dataset);
        data::Dataset& d = c.entryModule ? ref->ds(c.dataset) : dm->ds(c.dataset);
        // Reads the names from the text itself, so the comparison does not depend on which
        // parameters were set on the dataset.
        const QStringList names = db::parseNamedParameters(d.selectText()).names;
        // Sets, because a name may occur several times in one text and its position doesn't
        // matter.
        std::set<QString> inText(names.begin(), names.end()), expected;
        for (const char* p : c.params) {
            expected.insert(QString(p));
            // Without this check a name missing from the table would be set to an empty QVariant
            // and the query would run with a null.
            ASSERT_TRUE(values.contains(p)) << p;
            d.setParam(p, values.value(p));
        }
        // Works in both directions: a parameter nobody listed fails as well as a listed one the
        // text doesn't have.
        EXPECT_EQ(inText, expected);
        // The checks below need an open dataset. A failure here leaves the whole test, so the
        // cases after it are not tried.
        ASSERT_NO_THROW(d.open());
        EXPECT_EQ(d.isEmpty(), !c.rows);
        for (const char* col : c.columns)
            EXPECT_NE(d.findField(col), nullptr) << col;
        d.close();
    }
}

// The stored texts replace one another in PRODUIT_A_VENDRE, so each must accept that list's three
// parameters and return the same columns.
TEST_F(StockDatasetsTest, StoredTextsOfTheEntryModuleOpenWithThePickersParameters)
{
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 50);
    for (const char* name : {"PRIX_A_VENDRE_SORTIES", "PRIX_A_VENDRE_RETOUR", "PAVA", "PAVV"}) {
        SCOPED_TRACE(name);
        // A separate dataset for each text leaves the module's own list untouched, which the
        // comparison after the loop relies on.
        data::Dataset d("T", dm->TR_VORTA);
        d.setSelectSql(TDM_REF_ENTREE::storedText(name));
        d.setParam("ID_MAGAZIN", 1);
        d.setParam("D", QDate(2026, 3, 31));
        d.setParam("ID_ENTET", 0);
        ASSERT_NO_THROW(d.open());
        EXPECT_TRUE(d.locate("ID_ART", 1)); // every text offers the purchased article
        for (const char* col :
             {"ID_ART", "REF", "DESIGNATION", "COUT", "STOCK", "PRIX", "TOTAL", "REF_ENTREE"})
            EXPECT_NE(d.findField(col), nullptr) << col;
    }
    // The list starts out with this very text, so putting PRIX_A_VENDRE_SORTIES back undoes an
    // earlier swap.
    EXPECT_EQ(ref->ds("PRODUIT_A_VENDRE").selectSql(), TDM_REF_ENTREE::storedText("PRIX_A_VENDRE_SORTIES"));
    // An unknown name gives an empty list here, whereas ds() throws for one.
    EXPECT_TRUE(TDM_REF_ENTREE::storedText("UNKNOWN").isEmpty());
}

// Buys 10 at 50 and sells 4, which leaves 6 worth 6 x 50 = 300. The picker and both cost look-ups
// have to agree on the cost of 50.
TEST_F(StockDatasetsTest, SaleDrawnOnAnEntryReferenceLeavesItsStockAtItsCost)
{
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 50);
    sale(2, QDate(2026, 3, 5), 1, "A1", 4, 50);
    data::Dataset& list = picker(0);
    ASSERT_TRUE(list.locate("REF_ENTREE", "A1"));
    EXPECT_DOUBLE_EQ(list.field("STOCK").asDouble(), 6);
    EXPECT_EQ(list.field("COUT").asMoney(), Money::fromInt(50));
    EXPECT_EQ(list.field("PRIX").asMoney(), Money::fromInt(80));   // the article's list price
    EXPECT_EQ(list.field("TOTAL").asMoney(), Money::fromInt(300)); // cost x stock
    // The document that drew on A1 still sees one row of it, with its stock.
    EXPECT_EQ(references(picker(2), 1), (std::map<QString, double>{{"A1", 6}}));

    // The two look-ups identify the article differently, GET_COUT_REF_ENTREE by its id 1 and
    // cout_ref by its code P1.
    struct CostCase
    {
        const char* dataset;
        QVariantMap params;
    } costs[] = {
        {"GET_COUT_REF_ENTREE",
         {{"ID_MAGAZIN", 1}, {"DATE_OPER", QDate(2026, 3, 31)}, {"ID_ARTICLE", 1}, {"REF_ENTREE", "A1"}}},
        {"cout_ref", {{"ID_MAGAZIN", 1}, {"D", QDate(2026, 3, 31)}, {"REF", "P1"}, {"REF_ENTREE", "A1"}}},
    };
    for (const CostCase& c : costs) {
        SCOPED_TRACE(c.dataset);
        data::Dataset& d = ref->ds(c.dataset);
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        ASSERT_EQ(d.recordCount(), 1);
        EXPECT_EQ(d.field("COUT").asMoney(), Money::fromInt(50));
        d.close();
    }
    // Once the reference is used up, its cost is still the one it came in with.
    sale(3, QDate(2026, 3, 20), 1, "A1", 6, 50);
    data::Dataset& cost = ref->ds("GET_COUT_REF_ENTREE");
    cost.setParam("ID_MAGAZIN", 1);
    cost.setParam("DATE_OPER", QDate(2026, 3, 31));
    cost.setParam("ID_ARTICLE", 1);
    cost.setParam("REF_ENTREE", "A1");
    cost.open();
    // 10 - 4 - 6 leaves 0, and the row must still be there. Were it limited to positive stock, the
    // cost of a used-up reference could no longer be found.
    ASSERT_EQ(cost.recordCount(), 1);
    EXPECT_DOUBLE_EQ(cost.field("STOCK").asDouble(), 0);
    EXPECT_EQ(cost.field("COUT").asMoney(), Money::fromInt(50));
}

// Covers the three ways into the picker: a reference with stock left in the depot, an article
// without stock keeping or a service, which needs no purchase, and a reference the current
// document itself has used up.
TEST_F(StockDatasetsTest, PickerOffersReferencesInStockNonStockArticlesAndTheDocumentsOwnLines)
{
    addArticle(2, "S1", 0, 0);  // not kept in stock
    // Its stock flag is 1 like that of article 1, so it is the third argument that brings it into
    // the list without a purchase.
    addArticle(3, "SRV", 1, 1); // a service
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 50);
    purchase(2, QDate(2026, 3, 2), 1, "A2", 5, 60);
    sale(3, QDate(2026, 3, 6), 1, "A2", 5, 60);     // A2 used up by document 3
    purchase(4, QDate(2026, 3, 3), 2, "B9", 5, 70); // another depot

    struct Case
    {
        int document;
        std::map<QString, double> article1;
    } cases[] = {
        {0, {{"A1", 10}}},            // A2 is used up, B9 is in depot 2
        {3, {{"A1", 10}, {"A2", 0}}}, // the document drawing on A2 gets it back with stock 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        data::Dataset& list = picker(c.document);
        // Compares the whole map, so a reference too many, such as B9 from depot 2, fails just
        // like a missing one.
        EXPECT_EQ(references(list, 1), c.article1);
        for (int article : {2, 3}) {
            SCOPED_TRACE(article);
            // These articles have no entry to draw on, so they appear once, with a blank reference
            // and stock 0.
            EXPECT_EQ(references(list, article), (std::map<QString, double>{{"", 0}}));
        }
        // Sorted on the designation.
        QStringList designations;
        for (list.first(); !list.eof(); list.next())
            designations << list.field("DESIGNATION").asString();
        // The designations come from the article helper, so the list is compared with a sorted
        // copy of itself and not with fixed texts.
        QStringList sorted = designations;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(designations, sorted);
    }
}

// The order follows the entry date and not the order of insertion or the depot: R1 of 10 January
// in depot 2 comes before R2 of 1 February in depot 1. R0 is older than both but has no stock
// left.
TEST_F(StockDatasetsTest, ProductionDrawsOnTheOldestReferenceOfEveryDepot)
{
    purchase(1, QDate(2026, 2, 1), 1, "R2", 5, 40);
    purchase(2, QDate(2026, 1, 10), 2, "R1", 3, 30);
    purchase(3, QDate(2026, 1, 5), 1, "R0", 2, 20);
    sale(4, QDate(2026, 2, 2), 1, "R0", 2, 20);     // R0 used up
    purchase(5, QDate(2026, 4, 1), 2, "R3", 4, 45); // after the sheet's date
    data::Dataset& d = ref->ds("STOCK_BY_REF_ENTREE");
    d.setParam("ID_ARTICLE", 1);
    // Lies between the entry of R2 and that of R3 on 1 April, so R3 must not be offered yet.
    d.setParam("DATE_OPER", QDate(2026, 3, 1));
    d.open();
    QStringList refs;
    for (d.first(); !d.eof(); d.next())
        refs << d.field("REF_ENTREE").asString();
    EXPECT_EQ(refs, (QStringList{"R1", "R2"}));
    // The loop ended past the last row; this returns to R1, whose values are checked next.
    d.first();
    EXPECT_EQ(d.field("MIN_DATE_OPER").asDate(), QDate(2026, 1, 10));
    EXPECT_DOUBLE_EQ(d.field("EN_STOCK").asDouble(), 3);
    EXPECT_EQ(d.field("COUT").asMoney(), Money::fromInt(30));
}

// TDM's cout_ref takes no entry reference and averages all entries of the article in a depot,
// while DATE_MINIMALE looks at a single reference.
TEST_F(StockDatasetsTest, AverageCostAndFirstEntryDateOfAReference)
{
    // An inventory row counts as an entry too. It dates from 1 January, before the A1 purchase of
    // 1 March, so it sets the first date of A1.
    sql("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
        "VALEUR, "
        "REF_ENTREE) VALUES (1, :D, 1, 1, 10, 100, 1000, 'A1')",
        {{"D", QDate(2026, 1, 1)}});
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 130);
    purchase(2, QDate(2026, 2, 1), 1, "A2", 1, 10); // (1000 + 10 + 1300) / 21 = 110 over every reference
    // A second article with the same reference must not break the cost look-up.
    addArticle(9, "P1", 0, 1);

    // An empty expected value means that the row is there and its column is null.
    struct Case
    {
        const char* dataset;
        QVariantMap params;
        const char* column;
        QVariant expected;
    } cases[] = {
        {"cout_ref", {{"REF", "P1"}, {"ID_MAGAZIN", 1}, {"D", QDate(2026, 3, 31)}}, "COUT", money(110)},
        {"cout_ref", {{"REF", "P1"}, {"ID_MAGAZIN", 2}, {"D", QDate(2026, 3, 31)}}, "COUT", QVariant()},
        {"cout_ref", {{"REF", "NONE"}, {"ID_MAGAZIN", 1}, {"D", QDate(2026, 3, 31)}}, "COUT", QVariant()},
        {"DATE_MINIMALE", {{"ID_ARTICLE", 1}, {"REF_ENTREE", "A1"}}, "DATE_MINIMALE", QDate(2026, 1, 1)},
        {"DATE_MINIMALE", {{"ID_ARTICLE", 1}, {"REF_ENTREE", "A2"}}, "DATE_MINIMALE", QDate(2026, 2, 1)},
        {"DATE_MINIMALE", {{"ID_ARTICLE", 1}, {"REF_ENTREE", "ZZ"}}, "DATE_MINIMALE", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataset) + " " +
                     c.params.value("REF", c.params.value("REF_ENTREE")).toString().toStdString() + " " +
                     c.params.value("ID_MAGAZIN").toString().toStdString());
        data::Dataset& d = dm->ds(c.dataset);
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        // A look-up that finds nothing, such as article NONE or reference ZZ, still returns one
        // row, so callers must test the column for null and not the dataset for being empty.
        ASSERT_EQ(d.recordCount(), 1);
        // The type of the expected value picks the accessor. Null is tested first, since an empty
        // QVariant is neither a date nor Money.
        if (c.expected.isNull())
            EXPECT_TRUE(d.field(c.column).isNull());
        else if (c.expected.typeId() == QMetaType::QDate)
            EXPECT_EQ(d.field(c.column).asDate(), c.expected.toDate());
        else
            EXPECT_EQ(d.field(c.column).asMoney(), c.expected.value<Money>());
        d.close();
    }
}

// Changes the decimals setting several times within one session, to show that the lists follow the
// current value and don't keep the first one applied.
TEST_F(StockDatasetsTest, QuantityDecimalsReachTheStockListsAndCards)
{
    purchase(1, QDate(2026, 3, 1), 1, "A1", 10, 50);
    sale(2, QDate(2026, 3, 5), 1, "A1", 4, 50);
    sql("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, ORDER_ASC, TAILLE_VIRGULE) VALUES (1, '2026', 0, 3)");
    dm->PARAMETRES().open();
    struct Case
    {
        int decimals;
        const char* stock; // ETAT_STOCK's STOCK as shown
    } cases[] = {{3, "6.000"}, {0, "6"}, {2, "6.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        // PARAMETRES stays open throughout the loop; the value is posted before the switches are
        // applied.
        dm->PARAMETRES().edit();
        dm->PARAMETRES().field("TAILLE_VIRGULE").setValue(c.decimals);
        dm->PARAMETRES().post();
        // The stock lists are closed at this point, and the new format must show once they are
        // opened again.
        dm->applyCompanySwitches();
        const QString format = TDM::quantityFormat(c.decimals);
        data::Dataset& etat = dm->ds("ETAT_STOCK");
        etat.setParam("D", QDate(2026, 3, 31));
        etat.open();
        ASSERT_EQ(etat.recordCount(), 1);
        // Stock is 10 - 4 = 6 in every case, so only the number of decimals differs.
        EXPECT_EQ(etat.field("STOCK").displayText(), c.stock);
        for (const char* f : {"ST_INI", "ST_ENT", "ST_SRT", "STOCK"})
            EXPECT_EQ(etat.field(f).displayFormat(), format) << f;
        etat.close();
        for (const char* name : {"ETAT_STOCK_DEPOT", "FICHE_DE_STOCK", "FICHE_DE_STOCK_DEPOT"}) {
            data::Dataset& d = dm->ds(name);
            // 1 is the id of both the article and the depot, so the same values serve all three
            // datasets, whichever of the two ID means in a text.
            d.setParam("ID", 1);
            d.setParam("ID_MAG", 1);
            d.setParam("D", QDate(2026, 3, 31));
            d.open();
            EXPECT_EQ(d.field("STOCK").displayFormat(), format) << name;
            d.close();
        }
    }
}

// The dataset belongs to the entry module but the connection to TDM, so the disconnect has to
// reach across modules.
TEST_F(StockDatasetsTest, ClosingTheCompanyFileClosesTheEntryModulesLists)
{
    data::Dataset& d = ref->ds("INVENTAIRES");
    d.setParam("D", QDate(2026, 3, 31));
    d.open();
    dm->VORTA.disconnect();
    EXPECT_FALSE(d.isActive());
    dm->VORTA.connect();
    // The parameter D set before the disconnect is still in place, so the list opens again without
    // setting it.
    EXPECT_NO_THROW(d.open());
}

// Only a rate of exactly 2 selects entry references. A closed DOSSIERS, an empty one or a null
// rate gives false and must not fail.
TEST_F(StockDatasetsTest, CostingModeFollowsTheOpenCompanyRow)
{
    auto& tr = dm->T_GEST_DOS;
    db::executeSql(tr, "INSERT INTO USERS (ID_USERS, USERS) VALUES (7, 'ali')");
    // The link to file 1 is written before file 1 exists, so that DOSSIERS can first be opened
    // without a row.
    db::executeSql(tr, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 7, 1)");
    dm->setCurrentUserId(7);
    EXPECT_FALSE(entryReferenceMode(*dm)); // DOSSIERS closed
    dm->DOSSIERS().open();
    EXPECT_FALSE(entryReferenceMode(*dm)); // no company row
    dm->DOSSIERS().close();
    db::executeSql(tr, "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION) VALUES (1, 'D1', 'Société')");
    // 25000 units are 2.5, which conversion to a whole number would cut to 2 and so take for
    // entry-reference mode.
    struct Case
    {
        QVariant taux;
        bool entryReference;
    } cases[] = {{money(2), true},
                 {money(1), false},
                 {QVariant::fromValue(Money::fromUnits(25000)), false},
                 {QVariant(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taux.isNull() ? std::string("null") : c.taux.value<Money>().toString().toStdString());
        // The row changes while DOSSIERS is closed, so the open that follows reads the new rate.
        db::executeSql(tr, "UPDATE LISTE_DOS SET TAUX_IFU = :T WHERE ID_DOS = 1", {{"T", c.taux}});
        dm->DOSSIERS().open();
        EXPECT_EQ(entryReferenceMode(*dm), c.entryReference);
        dm->DOSSIERS().close();
    }
}
