// The opening inventory on the test company: its field rules, Valider and Annuler, and the
// workbook import of articles and opening stock, with workbooks made by the project's own writer,
// by LibreOffice (data/) and broken or hostile ones made byte by byte.
#include "core/dm/tdm.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/data_module.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/rules.h"
#include "stock/inventory_import.h"
#include "stock/inventory_rules.h"
#include "stock/opening_inventory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <zip.h>

namespace vorta::stock {
namespace {

using data::Dataset;
using ::testing::HasSubstr;
using namespace vorta::test::literals;

// The key this article has in the test company. The import test finds it again through its
// reference CR30: 20 more pieces on top of these 100 make the 120 it expects.
constexpr qint64 kTile = 1; // "CR30", 100 in depot 1

// Gives each test its own fresh company with the inventory rules installed and the inventory
// datasets open. The company starts with two committed rows in INVENTAIRE, so the tests expect a
// count of 2 wherever nothing may remain written. A change to the test company's opening stock
// changes those counts.
class InventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("inventory"));
        // The rules receive the address of `ui` and the folder's path, so both members have to
        // outlive the data module.
        masterdata::installMasterDataRules(*dm, {&ui, folder.path()});
        installInventoryRules(*dm);
        dm->PARAMETRES().open();
        vorta::test::setRow(dm->TR_VORTA, "ARTICLES", "ID_ART", kTile,
                            {{"CONDITIONNEMENT", 12}, {"PALETTES", 120}});
        // Commits the pack sizes so that they belong to the starting state: a test that cancels or
        // rolls back returns to 12 per carton and 120 per pallet, not to the sizes the company was
        // created with.
        dm->TR_VORTA.commitRetaining();
        openInventoryDatasets(*dm);
    }
    // Drops the data module while `ui` and `folder` still exist. The member order below gives the
    // same result, since members are destroyed from last to first, so `dm` should stay declared
    // after the two others.
    void TearDown() override { dm.reset(); }

    Dataset& rows() { return dm->ds(QStringLiteral("INVENTAIRE")); }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        // Reads through TR_VORTA, the transaction the import writes in, so a test sees rows that
        // are still pending as well as committed ones. The rows held by the open datasets are a
        // separate view, which some tests check through `rows()` or `ds()`.
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    qint64 count(const char* table)
    {
        // The table name is pasted into the SQL text because a name cannot be bound as a
        // parameter; callers pass literals only.
        return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    QString file(const QString& name) const { return folder.filePath(name); }

    ScriptedInteraction ui;
    QTemporaryDir folder;
    std::unique_ptr<TDM> dm;
};

// ------------------------------------------------------------------ rules

TEST_F(InventoryTest, NewRowTakesTheYearStartAndTheArticlesPackSizes)
{
    rows().append();
    // Setting the article is what fills the rest of the row: family, unit and pack sizes are read
    // back below without having been typed. The row is not posted, as the rules act while it is
    // being edited.
    rows().field("ID_ARTICLE").setValue(kTile);
    EXPECT_EQ(rows().field("DATE_INVENTAIRE").asDate(), QDate(2026, 1, 1));
    EXPECT_EQ(rows().field("IMPORTATION").asInt(), 0);
    EXPECT_EQ(rows().field("FONCTIONNEMENT").asInt(), 0);
    EXPECT_EQ(rows().field("ID_FAMILLE").asInt(), 1);
    EXPECT_EQ(rows().field("ID_UNITE").asInt(), 1);
    // 12 and 120 are the sizes SetUp gave to the article, copied into the row under other field
    // names.
    EXPECT_EQ(rows().field("QUANTITE_CONDITIONNE").asDouble(), 12);
    EXPECT_EQ(rows().field("UNITE_PALETTE").asDouble(), 120);
}

// One typed value and the three figures the row must show after it. The typed field is itself
// among the three, which proves that it keeps what was typed.
struct PackCase
{
    // Becomes the end of the test's name, so it has to be unique in the list and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    // Both sizes count pieces. A pallet size is not a number of cartons: with 12 and 60, three
    // pallets are 180 pieces and therefore 15 cartons. A size of 0 means the article has none.
    double perCarton, perPallet; // the article's
    const char* typed;           // QUANTITE, CARTONS or PALETTES
    double value;
    double quantity, cartons, pallets;
};

// Adds the parameter to the inventory fixture, so every case starts from its own fresh company and
// the sizes set by one case cannot reach the next.
class InventoryPacks : public InventoryTest, public ::testing::WithParamInterface<PackCase>
{
};

TEST_P(InventoryPacks, QuantityCartonsAndPalletsFollowOneAnother)
{
    const PackCase& c = GetParam();
    // The sizes must be in the article before ID_ARTICLE is set on the row, because that is the
    // moment the row takes them. This replaces the 12 and 120 of SetUp.
    vorta::test::setRow(dm->TR_VORTA, "ARTICLES", "ID_ART", kTile,
                        {{"CONDITIONNEMENT", c.perCarton}, {"PALETTES", c.perPallet}});
    rows().append();
    rows().field("ID_ARTICLE").setValue(kTile);
    // The cost goes in before the typed figure, so the value has to follow the quantity when the
    // quantity is worked out from cartons or pallets.
    rows().field("COUT").set(600_m);
    rows().field(QLatin1String(c.typed)).setValue(c.value);
    EXPECT_DOUBLE_EQ(rows().field("QUANTITE").asDouble(), c.quantity);
    EXPECT_DOUBLE_EQ(rows().field("CARTONS").asDouble(), c.cartons);
    EXPECT_DOUBLE_EQ(rows().field("PALETTES").asDouble(), c.pallets);
    // The value comes from the full quantity and not from the rounded cartons or pallets. For one
    // carton of 12 with 7 per pallet it is 12 x 600 = 7200; going back through 1.71 pallets would
    // give 11.97 x 600 = 7182.
    EXPECT_EQ(rows().field("VALEUR").asMoney(), Money::fromDouble(c.quantity * 600));
    // Posting comes last to show that the row can also be stored with these figures; an exception
    // here fails the case.
    rows().post();
}

// Cartons and pallets are the quantity divided by their size and rounded to two decimals: 100
// pieces give 100 / 12 = 8.33 cartons and 100 / 120 = 0.83 pallet. Where a size is 0 the matching
// count is 0 and no division takes place, while the other count is still worked out: 50 pieces at
// 100 per pallet give 0.5.
INSTANTIATE_TEST_SUITE_P(
    InventoryRules, InventoryPacks,
    ::testing::Values(PackCase{"ten_cartons", 12, 120, "CARTONS", 10, 120, 10, 1},
                      PackCase{"quantity_to_both", 12, 60, "QUANTITE", 120, 120, 10, 2},
                      PackCase{"three_pallets", 12, 60, "PALETTES", 3, 180, 15, 3},
                      PackCase{"no_pallet_size", 12, 0, "QUANTITE", 240, 240, 20, 0},
                      PackCase{"no_carton_size", 0, 100, "QUANTITE", 50, 50, 0, 0.5},
                      PackCase{"cartons_to_cents", 12, 120, "QUANTITE", 100, 100, 8.33, 0.83},
                      // The carton count taken from half a pallet (4.17) must not compute the quantity back
                      // (4.17 x 12 = 50.04), nor the pallets from a carton the quantity (1.71 x 7 = 11.97).
                      PackCase{"pallets_not_computed_back", 12, 100, "PALETTES", 0.5, 50, 4.17, 0.5},
                      PackCase{"cartons_not_computed_back", 12, 7, "CARTONS", 1, 12, 1, 1.71}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, ValueIsQuantityTimesCostToCents)
{
    rows().append();
    // 2.5 x 3.33 is 8.325, exactly half a cent, and must go up to 8.33; rounding halves to the
    // even digit would give 8.32.
    rows().field("QUANTITE").setValue(2.5);
    rows().field("COUT").set(3.33_m);
    EXPECT_EQ(rows().field("VALEUR").asMoney(), 8.33_m);
    // The cost's third decimal has to count: 3 x 0.335 = 1.005, which rounds up to 1.01. Rounding
    // the cost to 0.34 first would give 1.02.
    EXPECT_EQ(inventoryValue(3, 0.335_m), 1.01_m);
}

// ------------------------------------------------------------------ the screen's datasets, Valider, Annuler

TEST_F(InventoryTest, ServicesAreNotOfferedWhileTheInventoryIsOpen)
{
    // Opening the inventory datasets in SetUp has already narrowed this list, so the tile is found
    // and the service is not.
    Dataset& articles = dm->ARTICLES();
    EXPECT_TRUE(articles.locate("ID_ART", kTile));
    EXPECT_FALSE(articles.locate("REF", "POSE")); // the laying service
    closeInventoryDatasets(*dm);
    EXPECT_FALSE(rows().isActive());
    // Closing must put a neutral filter back on the shared ARTICLES dataset; otherwise whatever
    // opens it next would still lack the services.
    EXPECT_EQ(articles.sqlLine(1), "WHERE ID_ART IS NOT NULL");
}

TEST_F(InventoryTest, DateShownIsTheFirstRowsOrTheYearStart)
{
    // This SQL goes round the dataset, which keeps the rows it has already fetched; without the
    // reopen, the date would still be read from the old rows.
    db::executeSql(dm->TR_VORTA, "UPDATE INVENTAIRE SET DATE_INVENTAIRE = '2025-12-31'");
    rows().reopen();
    EXPECT_EQ(inventoryDate(*dm), QDate(2025, 12, 31));
    // With no row left there is no first row to take a date from, so the date falls back to the
    // start of the company's year.
    db::executeSql(dm->TR_VORTA, "DELETE FROM INVENTAIRE");
    rows().reopen();
    EXPECT_EQ(inventoryDate(*dm), QDate(2026, 1, 1));
}

TEST_F(InventoryTest, ValiderDatesEveryRowAtTheYearStartAndCommits)
{
    // Moves the two existing rows away from the year start, and the new row below gets a third
    // date, so the final check can only pass if every row was dated again.
    db::executeSql(dm->TR_VORTA, "UPDATE INVENTAIRE SET DATE_INVENTAIRE = '2025-06-30'");
    rows().append();
    rows().field("ID_ARTICLE").setValue(kTile);
    rows().field("DATE_INVENTAIRE").setValue(QDate(2026, 5, 5));
    // The row is deliberately left unposted: validating has to post it before dating and
    // committing, or the count below would be 2.
    rows().field("QUANTITE").setValue(7);
    validateInventory(*dm);
    // Shows that the work was really committed: had the changes only been posted, this rollback
    // would take them away and both counts would fail.
    dm->TR_VORTA.rollbackRetaining(); // nothing of it is left to undo
    EXPECT_EQ(count("INVENTAIRE"), 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM INVENTAIRE WHERE DATE_INVENTAIRE = '2026-01-01'").toLongLong(), 3);
}

TEST_F(InventoryTest, AnnulerUndoesEverySinceTheLastCommit)
{
    rows().append();
    rows().field("ID_ARTICLE").setValue(kTile);
    rows().field("QUANTITE").setValue(7);
    rows().post();
    // Leaves a second row open on top of the posted one. Cancelling has to drop the row being
    // edited as well as roll back the posted one, which the two checks below verify separately.
    rows().append();
    cancelInventory(*dm);
    EXPECT_EQ(count("INVENTAIRE"), 2);
    EXPECT_FALSE(rows().isEditing());
}

// ------------------------------------------------------------------ import

// A minimal .xlsx of one sheet part (and a shared-strings part when given), made byte by byte.
void writeWorkbookZip(const QString& path, const std::string& sheet, const std::string& sharedStrings)
{
    // A reader finds the sheet by following relations: this part leads to xl/workbook.xml, whose
    // sheet carries r:id rId1, and the workbook's own relations resolve that rId1 to
    // worksheets/sheet1.xml. The two rId1 are independent, as ids count within one relations part.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    std::string workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The relation is added only together with its part, so that a workbook without shared strings
    // does not point to a part that is not in the archive.
    if (!sharedStrings.empty())
        workbookRels +=
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    // Holds pointers, not copies: the strings have to live until zip_close, which is when libzip
    // reads them.
    std::vector<std::pair<std::string, const std::string*>> parts = {
        {"_rels/.rels", &rels},
        {"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &workbookRels},
        {"xl/worksheets/sheet1.xml", &sheet}};
    if (!sharedStrings.empty())
        parts.push_back({"xl/sharedStrings.xml", &sharedStrings});
    int error = 0;
    // ZIP_TRUNCATE ignores whatever the file held before, so a path can be reused without keeping
    // old parts.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT marks the test as failed but only leaves this function; the calling test
    // goes on. ASSERT also requires the function to return void.
    ASSERT_NE(z, nullptr);
    // The last argument 0 of zip_source_buffer tells libzip not to free the bytes, which belong to
    // the strings. zip_file_add returns the new entry's index, or -1 on failure, hence the
    // comparison with 0.
    for (const auto& [name, content] : parts)
        ASSERT_GE(zip_file_add(z, name.c_str(), zip_source_buffer(z, content->data(), content->size(), 0), 0),
                  0);
    // The archive is compressed and written here, not by the calls above, so this result is the
    // one that tells whether the file exists.
    ASSERT_EQ(zip_close(z), 0);
}

// Columns of the workbooks below: A ref, B designation, C family, D depot, E unit, F quantity,
// G cost, H value, I kind, J purchase price, K wholesale price, L retail price, M VAT rate,
// N entry reference.
ImportColumns allColumns(int lastRow)
{
    // Columns count from 1, as A is 1, whereas the workbook writer counts rows and columns from 0.
    // A column number of 0 means that the workbook has no such column, which differs from a mapped
    // column whose cell is empty.
    ImportColumns c;
    c.lastRow = lastRow;
    c.reference = 1;
    c.designation = 2;
    c.family = 3;
    c.depot = 4;
    c.unit = 5;
    c.quantity = 6;
    c.cost = 7;
    c.value = 8;
    c.kind = 9;
    c.purchasePrice = 10;
    c.wholesalePrice = 11;
    c.retailPrice = 12;
    c.vatRate = 13;
    c.entryReference = 14;
    c.defaultDepot = 1; // the rows whose depot cell is empty
    return c;
}

void writeRows(const QString& path, const QList<QVariantList>& rows)
{
    // Item 0 of the list becomes row 1 of the sheet, so the item at index r is the row that
    // messages call r + 1. Lists may be of unequal length; the cells past a short one are not
    // written.
    excel::WorkbookWriter w(path);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            w.writeValue(r, c, rows[r][c]);
    // The workbook must be complete on disk before the import opens it.
    w.close();
}

// The rows of the LibreOffice workbooks of data/ too.
const QList<QVariantList> kStockRows = {
    {"Ref", "Designation", "Famille", "Depot", "Unite", "Qte", "Cout", "Valeur", "Type", "PA", "PVG", "PVD",
     "TVA", "Ref entree"},
    {"CR30", "Carreau 30x30", "MATERIAUX", "Dépôt central", "U", 20, 600, 12000},
    {"PB01", "Peinture blanche", "PEINTURES", "Dépôt Oran", "POT", 10, 150.5, 1505, 3, 120, 170, 180, 19},
    {"PB01", "Peinture blanche", "PEINTURES", "dépôt oran", "POT", 5, 150.5},
    {"GL02", "Gants latex", "PEINTURES", "Dépôt Oran", "BOITE", 0, 0, 0, 5},
    {"XX09", "Ligne fausse", "PEINTURES", "Dépôt Oran", "POT", "douze"},
    {"", "Sans référence", "PEINTURES", "Dépôt Oran", "POT", 3},
    {"RS10", "Rouleau", {}, {}, {}, 4, 95, 380, 3, {}, {}, {}, {}, "ENTREE-2026-0001-LONGUE"},
};

// Checks one import of kStockRows, whichever program made the workbook. It must run before the
// import is cancelled, because it reads the pending rows by SQL.
void expectStockRowsImported(InventoryTest& t, TDM& dm, const ImportResult& result)
{
    // The eight rows include the header, which is skipped like any row whose quantity is text. The
    // counts add up: 3 skipped, 4 with stock, and GL02, whose quantity 0 creates the article but
    // no inventory row.
    EXPECT_EQ(result.rowsRead, 8);
    EXPECT_EQ(result.rowsSkipped, 3);     // the header, the text quantity, the empty reference
    EXPECT_EQ(result.articlesCreated, 3); // PB01 once, GL02 without stock, RS10
    EXPECT_EQ(result.inventoryRows, 4);
    auto v = [&](const QString& sql) { return db::selectValue(dm.TR_VORTA, sql); };
    // Depot names are matched with their case, so the two spellings give two depots.
    EXPECT_EQ(v("SELECT COUNT(*) FROM MAGAZINS WHERE MAGAZIN IN ('Dépôt Oran', 'dépôt oran')").toInt(), 2);
    EXPECT_EQ(v("SELECT COUNT(*) FROM MAGAZINS WHERE MAGAZIN = 'Dépôt central'").toInt(), 1);
    // The second PB01 row finds the article the first one created and only adds stock to it.
    EXPECT_EQ(v("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'PB01'").toInt(), 1);
    // The price fields are in the opposite order to the columns: the retail price of column L
    // (180) goes to PRIX_V1 and the wholesale price of column K (170) to PRIX_V2. The second PB01
    // row has empty price cells and must not blank these.
    EXPECT_EQ(v("SELECT MATIERE || '/' || TAUX_TVA || '/' || DERNIER_P_ACHAT || '/' || PRIX_V1 || '/' || "
                "PRIX_V2 || "
                "'/' || U.UNITE || '/' || F.FAMILLE FROM ARTICLES A JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE "
                "JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE WHERE REF = 'PB01'")
                  .toString(),
              "3/19.00/120.00/180.00/170.00/POT/PEINTURES");
    EXPECT_EQ(v("SELECT MATIERE FROM ARTICLES WHERE REF = 'GL02'").toInt(), 5);
    // A skipped row leaves nothing behind, not even its article, although its reference and
    // designation are sound.
    EXPECT_EQ(v("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'XX09'").toInt(), 0);
    // Imported stock is added as a new row beside the existing one: 100 already there and 20 from
    // the workbook. It does not replace it.
    EXPECT_EQ(v("SELECT SUM(I.QUANTITE) FROM INVENTAIRE I WHERE I.ID_ARTICLE = 1").toDouble(), 120);
    // When the value column is mapped, its cell decides: 1505 is taken as it stands, and the empty
    // cell of the second row gives 0.00 and not 5 x 150.5 = 752.50.
    EXPECT_EQ(v("SELECT LIST(M.MAGAZIN || ':' || I.QUANTITE || ':' || I.VALEUR, ' ') FROM INVENTAIRE I "
                "JOIN MAGAZINS M ON M.ID_MAG = I.ID_MAGAZIN WHERE I.REF = 'PB01'")
                  .toString(),
              "Dépôt Oran:10.00000000000000:1505.00 dépôt oran:5.000000000000000:0.00");
    // The entry reference is cut to its first 12 characters, unlike an article reference, which
    // stops the import when too long. Depot 1 is the default of allColumns, as the row's depot
    // cell is empty. COALESCE is needed because joining a null to text would make the whole result
    // null.
    EXPECT_EQ(
        v("SELECT REF_ENTREE || '/' || COALESCE(ID_MAGAZIN, 0) || '/' || DATE_INVENTAIRE FROM INVENTAIRE "
          "WHERE REF = 'RS10'")
            .toString(),
        "ENTREE-2026-/1/2026-01-01");
    (void)t;
}

TEST_F(InventoryTest, ImportMakesDepotsUnitsFamiliesArticlesAndStock)
{
    writeRows(file("stock.xlsx"), kStockRows);
    const ImportResult result = importArticlesAndStock(*dm, file("stock.xlsx"), allColumns(8));
    expectStockRowsImported(*this, *dm, result);
    // The import must post its last row; one left open would be caught up in whatever the screen
    // does next.
    EXPECT_FALSE(rows().isEditing());
    // Everything stays pending: Annuler takes it all back.
    cancelInventory(*dm);
    // The articles have to go along with the stock rows, so both are written in the one
    // transaction that cancelling rolls back.
    EXPECT_EQ(count("INVENTAIRE"), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ARTICLES WHERE REF IN ('PB01', 'GL02', 'RS10')").toInt(), 0);
}

TEST_F(InventoryTest, ImportReadsWorkbooksMadeByLibreOffice)
{
    // The variable has to name the root of the source tree; when it is not set, the path starts at
    // /stock and the workbooks are not found.
    const QString data = qEnvironmentVariable("VORTA_SOURCE_DIR") + QStringLiteral("/stock/tests/data/");
    for (const char* name : {"stock_libreoffice.xlsx", "stock_libreoffice.xls"}) {
        SCOPED_TRACE(name);
        const ImportResult result = importArticlesAndStock(*dm, data + QLatin1String(name), allColumns(8));
        expectStockRowsImported(*this, *dm, result);
        // Undoes the first workbook before the second is read. Otherwise PB01, GL02 and RS10 would
        // already exist and the second round would not create the 3 articles it expects.
        cancelInventory(*dm);
    }
}

TEST_F(InventoryTest, ImportWithoutValueOrKindColumnsKeepsQuantityTimesCostAndGoodsForResale)
{
    // One row and no header, so the data starts at row 1 of the sheet.
    writeRows(file("short.xlsx"), {{"AB1", "Abrasif", 4, 2.5}});
    // The fields not set here keep their defaults, so the import has no value, kind, VAT or depot
    // column to read.
    ImportColumns c;
    c.reference = 1;
    c.designation = 2;
    c.quantity = 3;
    c.cost = 4;
    c.defaultDepot = 2;
    importArticlesAndStock(*dm, file("short.xlsx"), c);
    // With no value column the value is worked out: 4 x 2.5 = 10. An empty cell in a mapped column
    // would have given 0 instead.
    EXPECT_EQ(value("SELECT VALEUR FROM INVENTAIRE WHERE REF = 'AB1'").value<Money>(), 10_m);
    // Without the columns an article gets kind 3 and a VAT rate of 0.
    EXPECT_EQ(value("SELECT MATIERE || '/' || TAUX_TVA FROM ARTICLES WHERE REF = 'AB1'").toString(),
              "3/0.00");
    // A workbook without depots: the rows enter the depot chosen for the import.
    EXPECT_EQ(value("SELECT ID_MAGAZIN FROM INVENTAIRE WHERE REF = 'AB1'").toInt(), 2);
}

// Stock never enters no depot: a row that names none while no depot is chosen for the import stops
// it, by its row, and nothing is written.
TEST_F(InventoryTest, ImportWithoutAnyDepotForARowWritesNothing)
{
    // The first row is sound and names a depot that does not exist yet, so the test also shows
    // that the fault in row 2 leaves no trace of row 1.
    writeRows(file("sans_depot.xlsx"), {{"AB1", "Abrasif", "Dépôt Oran", 4}, {"AB2", "Brosse", {}, 3}});
    // No default depot is set, which is what turns the empty depot cell of row 2 into an error.
    ImportColumns c;
    c.lastRow = 2;
    c.reference = 1;
    c.designation = 2;
    c.depot = 3;
    c.quantity = 4;
    const qint64 articles = count("ARTICLES");
    // The exception is caught by hand, not with EXPECT_THROW, so that its message can be compared.
    // Reaching ADD_FAILURE means nothing was thrown; any other type of exception escapes and fails
    // the test.
    try {
        importArticlesAndStock(*dm, file("sans_depot.xlsx"), c);
        ADD_FAILURE() << "a stock row was stored without a depot";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(
                                   "la ligne 2 de la feuille « Feuil1 » ne nomme pas de dépôt et aucun dépôt "
                                   "n'est choisi pour l'import : choisissez le dépôt sur le formulaire et "
                                   "recommencez. Rien n'a été importé."));
    }
    EXPECT_EQ(count("ARTICLES"), articles);
    EXPECT_EQ(count("INVENTAIRE"), 2);
    // The depot named by the sound first row must not remain either.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MAGAZINS WHERE MAGAZIN = 'Dépôt Oran'").toInt(), 0);
}

TEST_F(InventoryTest, ImportCancelledOrRefusedLeavesNothingWritten)
{
    QList<QVariantList> rows = kStockRows;
    // Makes row 9 of the sheet, with a reference of 30 characters where the column accepts 20,
    // after eight rows that import without error on their own.
    rows.append(
        {QString(30, QLatin1Char('Z')), "Référence trop longue", "PEINTURES", "Dépôt Oran", "POT", 1, 1});
    writeRows(file("stock.xlsx"), rows);
    const qint64 articles = count("ARTICLES"), depots = count("MAGAZINS"), units = count("UNITES");

    // The callback returns false once the row number reaches 4, which asks the import to stop.
    // That is a normal end: the result says `cancelled` and no exception is thrown.
    const ImportResult cancelled =
        importArticlesAndStock(*dm, file("stock.xlsx"), allColumns(9), [](int row, int) { return row < 4; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(count("ARTICLES"), articles);

    // The same workbook again, now refused because of its contents. Only the presence of a message
    // is checked here; ARowTheDatabaseRefusesIsToldInFrenchByItsNumber compares its exact text.
    try {
        importArticlesAndStock(*dm, file("stock.xlsx"), allColumns(9));
        ADD_FAILURE() << "a reference longer than the column was stored";
    } catch (const ImportError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(count("ARTICLES"), articles);
    EXPECT_EQ(count("MAGAZINS"), depots);
    EXPECT_EQ(count("UNITES"), units);
    EXPECT_EQ(count("INVENTAIRE"), 2);
    // Asks the open dataset and not the database: the SQL counts above could be right while the
    // list still showed depots that were rolled back.
    EXPECT_EQ(dm->ds("MAGAZINS").recordCount(), depots); // the lists show the undone rows no more
}

TEST_F(InventoryTest, FormulaCellsGiveTheirResult)
{
    // A workbook written by a program that keeps the formula's result beside it, as Excel does.
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>FM1</t></is></c><c r=\"B1\" "
        "t=\"inlineStr\"><is><t>Formule"
        "</t></is></c><c r=\"C1\"><f>2*3</f><v>6</v></c></row></sheetData></worksheet>";
    // No shared strings are needed, as the text cells carry their text inline.
    writeWorkbookZip(file("formula.xlsx"), sheet, {});
    ImportColumns c;
    c.reference = 1;
    c.designation = 2;
    c.quantity = 3;
    c.defaultDepot = 1;
    importArticlesAndStock(*dm, file("formula.xlsx"), c);
    // The 6 is the stored result in the cell's v element. Formulas are not calculated: one without
    // a stored result is refused, as the case formula_without_result shows.
    EXPECT_EQ(value("SELECT QUANTITE FROM INVENTAIRE WHERE REF = 'FM1'").toDouble(), 6);
}

// One way to spoil a workbook and a part of the message it must give.
struct BrokenCase
{
    const char* name;
    // Writes the file at the given path. It runs inside the test and not when the list of cases is
    // built, since the folder exists only then.
    std::function<void(const QString& path)> make;
    const char* message;
};

class BrokenWorkbooks : public InventoryTest, public ::testing::WithParamInterface<BrokenCase>
{
};

// Every file is named broken.xlsx whatever it holds, so the differing messages must come from the
// contents and not from the extension.
TEST_P(BrokenWorkbooks, GiveAClearErrorAndWriteNothing)
{
    const BrokenCase& c = GetParam();
    const QString path = file(QStringLiteral("broken.xlsx"));
    c.make(path);
    const qint64 articles = count("ARTICLES"), depots = count("MAGAZINS");
    try {
        importArticlesAndStock(*dm, path, allColumns(8));
        ADD_FAILURE() << "the workbook was imported";
    } catch (const ImportError& e) {
        // Only a part is compared, because the rest of the message may name the file or its sizes;
        // UnholdableCells compares whole messages.
        EXPECT_THAT(e.message().toStdString(), HasSubstr(c.message));
    }
    EXPECT_EQ(count("ARTICLES"), articles);
    EXPECT_EQ(count("MAGAZINS"), depots);
    EXPECT_EQ(count("INVENTAIRE"), 2);
}

// The file is flushed and closed when `f` goes out of scope, so it is complete by the time the
// import reads it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const std::string kSheetStart =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const std::string kSheetEnd = "</sheetData></worksheet>";

INSTANTIATE_TEST_SUITE_P(
    InventoryImport, BrokenWorkbooks,
    ::testing::Values(
        BrokenCase{"truncated",
                   [](const QString& path) {
                       // Cutting a sound workbook in half removes the archive's directory, which a
                       // zip file keeps at its end, so it can no longer be opened as an archive.
                       writeRows(path, kStockRows);
                       QFile f(path);
                       ASSERT_TRUE(f.resize(f.size() / 2));
                   },
                   "n'est pas un classeur Excel"},
        BrokenCase{"empty", [](const QString& path) { writeBytes(path, {}); }, "est vide"},
        BrokenCase{"not_a_workbook", [](const QString& path) { writeBytes(path, "Ref;Designation;Qte\n"); },
                   "n'est pas un classeur Excel"},
        BrokenCase{"damaged_xls",
                   [](const QString& path) {
                       // The first eight bytes are enough for the file to be taken for an old .xls
                       // despite its name, and the filler after them makes it unreadable. That is
                       // why the message says damaged and not, as for the plain text above, that
                       // it is no workbook.
                       writeBytes(path, QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x7f'));
                   },
                   "endommagé"},
        BrokenCase{"zip_bomb",
                   [](const QString& path) {
                       // 64 MiB of spaces between the tags shrink to a very small archive. The
                       // import must refuse it from the size it would unpack to, as the wording of
                       // the message says, and not after unpacking it.
                       writeWorkbookZip(path, kSheetStart + std::string(size_t(64) << 20, ' ') + kSheetEnd,
                                        {});
                   },
                   "se décompresserait"},
        BrokenCase{"huge_shared_strings",
                   [](const QString& path) {
                       // The table announces 90 million texts but holds one, and the sheet is
                       // empty, so only the announced count can stop the import. It must not be
                       // used to reserve memory.
                       writeWorkbookZip(
                           path, kSheetStart + kSheetEnd,
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "count=\"90000000\" uniqueCount=\"90000000\"><si><t>a</t></si></sst>");
                   },
                   "textes partagés"},
        BrokenCase{"formula_without_result",
                   [](const QString& path) {
                       // F2 has a formula but no v element, so there is no stored result to read.
                       // A quantity of 0 or a silent skip would lose stock without a word.
                       writeWorkbookZip(path,
                                        kSheetStart +
                                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>F1</t></is></c>"
                                            "<c r=\"B2\" t=\"inlineStr\"><is><t>Formule</t></is></c>"
                                            "<c r=\"F2\"><f>G2*2</f></c></row>" +
                                            kSheetEnd,
                                        {});
                   },
                   "La cellule F2 contient une formule"},
        BrokenCase{"date_as_quantity",
                   [](const QString& path) {
                       // The writer counts from 0, so row 1 and column 5 are the cell F2 of the
                       // message. A date is normally kept in a workbook as a day number, 46082 for
                       // 1 March 2026, so without looking at the cell's type or format it would
                       // pass for a quantity.
                       excel::WorkbookWriter w(path);
                       w.writeText(1, 0, QStringLiteral("DT1"));
                       w.writeText(1, 1, QStringLiteral("Date prise pour une quantité"));
                       w.writeDate(1, 5, QDate(2026, 3, 1));
                       w.close();
                   },
                   "la cellule F2 (colonne « Qte ») contient une date"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cell of row 3 that no column can hold, after a sound row 2, as a producer may write it.
struct UnholdableCase
{
    const char* name;
    // A single letter: it also orders the cells of the row, and a name such as AA would sort
    // before B.
    const char* column; // the cell's column letter
    // Is placed straight after the r attribute of the opening tag, so it starts either with ">" or
    // with a space and further attributes, and stops before the closing tag.
    std::string cell;   // the cell's attributes and content
    // The whole message, compared for equality: cell, sheet, row, column title and what the cell
    // holds.
    const char* message;
};

class UnholdableCells : public InventoryTest, public ::testing::WithParamInterface<UnholdableCase>
{
};

TEST_P(UnholdableCells, StopTheImportByCellAndWriteNothing)
{
    const UnholdableCase& c = GetParam();
    // Builds a cell with inline text. The text is not escaped, so it must not contain XML
    // characters such as & or <.
    auto text = [](const char* ref, const char* t) {
        return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    auto number = [](const char* ref, const char* v) {
        return std::string("<c r=\"") + ref + "\"><v>" + v + "</v></c>";
    };
    // The row's cells in column order, the refused one in its place.
    std::map<std::string, std::string> cells{{"A", text("A3", "HL01")},
                                             {"B", text("B3", "Hors limites")},
                                             {"F", number("F3", "2")},
                                             {"G", number("G3", "3")}};
    // Replaces the sound cell when the column is one of A, B, F and G, and adds a cell otherwise.
    // The map keeps the letters sorted, so the loop below writes the cells from left to right.
    cells[c.column] = std::string("<c r=\"") + c.column + "3\"" + c.cell + "</c>";
    std::string bad;
    for (const auto& [column, cell] : cells)
        bad += cell;
    // Row 2 is sound and would create the article OK01. The unchanged counts at the end show that
    // a bad cell further down keeps that row out as well.
    writeWorkbookZip(file("hors_limites.xlsx"),
                     kSheetStart + "<row r=\"1\">" + text("A1", "Ref") + text("B1", "Designation") +
                         "</row>" + "<row r=\"2\">" + text("A2", "OK01") + text("B2", "Ligne juste") +
                         number("F2", "5") + number("G2", "10") + "</row><row r=\"3\">" + bad + "</row>" +
                         kSheetEnd,
                     {});
    const qint64 articles = count("ARTICLES"), depots = count("MAGAZINS");
    try {
        importArticlesAndStock(*dm, file("hors_limites.xlsx"), allColumns(3));
        ADD_FAILURE() << "the workbook was imported";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count("ARTICLES"), articles);
    EXPECT_EQ(count("MAGAZINS"), depots);
    EXPECT_EQ(count("INVENTAIRE"), 2);
    // The open dataset must agree with the database and show no row of the refused import.
    EXPECT_EQ(rows().recordCount(), 2);
}

// The cases sit just past a limit where they can: 129 characters for 128, 21 for 20, 65 for 64,
// and 1E+13 for a quantity limit of 9 223 372 036 854. Others use nan or infinity, which range
// comparisons alone handle badly, since every comparison with nan is false. Numbers stored as text
// are held to the same limits and shown in quotation marks; long texts are cut with an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    InventoryImport, UnholdableCells,
    ::testing::Values(
        UnholdableCase{
            "quantity_nan", "F", "><v>NaN</v>",
            "la cellule F3 de la feuille « Feuil1 » (ligne 3, colonne « Qte ») contient nan, qui n'est "
            "pas un nombre : corrigez le classeur et recommencez."},
        UnholdableCase{
            "quantity_beyond_the_stock", "F", "><v>1E+13</v>",
            "la cellule F3 de la feuille « Feuil1 » (ligne 3, colonne « Qte ») contient 10000000000000, "
            "une quantité hors des limites (plus ou moins 9 223 372 036 854) : corrigez le classeur et "
            "recommencez."},
        UnholdableCase{
            "cost_past_the_largest_amount", "G", "><v>9.3E+14</v>",
            "la cellule G3 de la feuille « Feuil1 » (ligne 3, colonne « Coût ») contient 930000000000000, "
            "un montant hors des limites (plus ou moins 922 337 203 685 477,58) : corrigez le classeur et "
            "recommencez."},
        UnholdableCase{
            "value_1e308", "H", "><v>1E+308</v>",
            "la cellule H3 de la feuille « Feuil1 » (ligne 3, colonne « Valeur ») contient 1e+308, un "
            "montant hors des limites (plus ou moins 922 337 203 685 477,58) : corrigez le classeur et "
            "recommencez."},
        UnholdableCase{
            "purchase_price_inf_as_text", "J", " t=\"inlineStr\"><is><t>inf</t></is>",
            "la cellule J3 de la feuille « Feuil1 » (ligne 3, colonne « Pu Achat ») contient « inf », un "
            "nombre infini : corrigez le classeur et recommencez."},
        UnholdableCase{
            "retail_price_1e300_as_text", "L", " t=\"inlineStr\"><is><t>1e300</t></is>",
            "la cellule L3 de la feuille « Feuil1 » (ligne 3, colonne « Pu Detail ») contient « 1e300 », "
            "un montant hors des limites (plus ou moins 922 337 203 685 477,58) : corrigez le classeur et "
            "recommencez."},
        UnholdableCase{"designation_over_128", "B",
                       " t=\"inlineStr\"><is><t>" + std::string(129, 'D') + "</t></is>",
                       "la cellule B3 de la feuille « Feuil1 » (ligne 3, colonne « Designation ») : « "
                       "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD… » a 129 "
                       "caractères, la zone en accepte 128 : corrigez le classeur et recommencez."},
        UnholdableCase{"reference_over_20", "A",
                       " t=\"inlineStr\"><is><t>" + std::string(21, 'R') + "</t></is>",
                       "la cellule A3 de la feuille « Feuil1 » (ligne 3, colonne « Ref ») : « "
                       "RRRRRRRRRRRRRRRRRRRRR » a 21 "
                       "caractères, la zone en accepte 20 : corrigez le classeur et recommencez."},
        UnholdableCase{"unit_over_64", "E", " t=\"inlineStr\"><is><t>" + std::string(65, 'U') + "</t></is>",
                       "la cellule E3 de la feuille « Feuil1 » (ligne 3, colonne « Unité ») : « "
                       "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU… » a 65 "
                       "caractères, la zone en accepte 64 : corrigez le classeur et recommencez."},
        UnholdableCase{
            "kind_40000", "I", "><v>40000</v>",
            "la cellule I3 de la feuille « Feuil1 » (ligne 3, colonne « Type article ») : 40 000 dépasse ce "
            "que la zone peut contenir (au plus 32 767) : corrigez le classeur et recommencez."},
        UnholdableCase{
            "kind_infinite", "I", "><v>-INF</v>",
            "la cellule I3 de la feuille « Feuil1 » (ligne 3, colonne « Type article ») contient -inf, un "
            "nombre infini : corrigez le classeur et recommencez."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, NumbersTypedAsTextWithADecimalCommaAreRead)
{
    // The numbers are strings here, with a decimal comma and, in the price, a space between the
    // thousands. The price is the twelfth item, so it lands in column L, the retail price.
    writeRows(file("virgules.xlsx"),
              {{"VG1", "Vis à bois", {}, {}, {}, "1,5", "2,5", {}, {}, {}, {}, "1 200,25"}});
    ImportColumns c = allColumns(1);
    // Takes the value column out. Left mapped, its empty cell would store a value of 0.00, and the
    // 3.75 expected below (1.5 x 2.5) would not be worked out.
    c.value = 0;
    const ImportResult result = importArticlesAndStock(*dm, file("virgules.xlsx"), c);
    EXPECT_EQ(result.rowsSkipped, 0);
    EXPECT_EQ(result.inventoryRows, 1);
    // Joining the fields in SQL compares the stored figures in one go; the quantity's many
    // decimals are how the database writes a floating-point number as text.
    EXPECT_EQ(
        value("SELECT QUANTITE || '/' || COUT || '/' || VALEUR FROM INVENTAIRE WHERE REF = 'VG1'").toString(),
        "1.500000000000000/2.50/3.75");
    EXPECT_EQ(value("SELECT PRIX_V1 FROM ARTICLES WHERE REF = 'VG1'").value<Money>(), 1200.25_m);
}

TEST_F(InventoryTest, ARowTheDatabaseRefusesIsToldInFrenchByItsNumber)
{
    QList<QVariantList> rows = kStockRows;
    // The ninth item of the list, hence the cell A9 in the message. Its 30 characters are shown
    // whole, where UnholdableCells has longer texts cut.
    rows.append(
        {QString(30, QLatin1Char('Z')), "Référence trop longue", "PEINTURES", "Dépôt Oran", "POT", 1, 1});
    writeRows(file("stock.xlsx"), rows);
    const qint64 articles = count("ARTICLES");
    try {
        importArticlesAndStock(*dm, file("stock.xlsx"), allColumns(9));
        ADD_FAILURE() << "a reference longer than the column was stored";
    } catch (const ImportError& e) {
        // Checked against the column before the database sees it: the cell and the length are named.
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("la cellule A9 de la feuille « Feuil1 » (ligne 9, colonne « Ref ») : "
                                    "« ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ » a 30 caractères, la zone en accepte "
                                    "20 : corrigez le classeur et recommencez."));
    }
    EXPECT_EQ(count("ARTICLES"), articles);
    EXPECT_EQ(count("INVENTAIRE"), 2);
}

} // namespace

} // namespace vorta::stock
