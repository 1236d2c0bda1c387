// Bills of materials on the test company: the rules of the bill rows (components entered twice by
// production type, the waste as a rate or a quantity, a new row's values), the copy of another norm's
// bill, the workbook of every bill and the print read back.
#include "production/bill_of_materials.h"

#include "core/db/database.h"
#include "core/excel/workbook_reader.h"
#include "core/report/report_runner.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::production;
using data::Dataset;
using namespace vorta::test::literals;

namespace {

// Articles of the bills (the test company's tile, article 1, is the product).
constexpr qint64 kFlour = 101, kSugar = 102, kDough = 103, kCarton = 104, kFilm = 105;
// Norms: 10 and 11 of the tile, 12 of the cement (article 3).
constexpr qint64 kStandard = 10, kEconomy = 11, kCementNorm = 12;

// Gives each test a company with five components and three norms already committed, and the bill
// rules installed on its data module. Tests seed rows with storeRow, put the product and norm
// lists in place with focus, then act through BillsOfMaterials and check the table by SQL on the
// same transaction, so uncommitted rows are seen too.
class BillsOfMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        dm->PARAMETRES().open();
        for (const auto& [id, ref, name, kind] :
             std::initializer_list<std::tuple<qint64, const char*, const char*, int>>{
                 {kFlour, "FAR", "Farine", 2},
                 {kSugar, "SUC", "Sucre", 2},
                 {kDough, "PATE", "Pâte", 6},
                 {kCarton, "CART", "Carton", 5},
                 {kFilm, "FILM", "Film", 5}})
            exec(
                "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
                "CONDITIONNEMENT) VALUES (:ID, :REF, :D, 1, :K, 1, 19, 0)",
                {{"ID", id}, {"REF", ref}, {"D", QString::fromUtf8(name)}, {"K", kind}});
        // ID_FAM_PROD holds the key of the product article here: norms 10 and 11 hang on article
        // 1, norm 12 on article 3. focus relies on it to find the norm after the product.
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (10, 1, 'Standard')");
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (11, 1, 'Economique')");
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (12, 3, 'Ciment')");
        // Commits but keeps the transaction usable, so a test that rolls back later loses its own
        // work and not these articles and norms.
        dm->TR_VORTA.commitRetaining();
        // The production type is passed as a function, not a value: a test can change
        // productionType after this call and the rules installed here follow it.
        installBillOfMaterialsRules(*dm, {&ui, [this] { return productionType; }});
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    qint64 count(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params).toLongLong();
    }
    // Inserts by SQL, past the dataset on which the bill rows are edited, so a test can prepare
    // any bill, even one with a repeated article. PROD_STRICT and the waste columns are left to
    // the table's defaults.
    void storeRow(qint64 id, qint64 norm, qint64 article, BillPart part, const QString& qte = "1")
    {
        exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, ARRONDI) "
             "VALUES (:ID, :N, :A, :K, :Q, 1)",
             {{"ID", id}, {"N", norm}, {"A", article}, {"K", int(part)}, {"Q", qte.toDouble()}});
    }
    // The product list on `product`, its norms on `norm`, the norm's bill open.
    void focus(BillsOfMaterials& bills, qint64 product, qint64 norm)
    {
        // The product comes first, then the norm, since the norm is looked up in the list the
        // focused product leaves in CAT_PROD. A failed ASSERT only leaves this helper; the calling
        // test goes on.
        Dataset& pf = dm->ds("PF");
        if (!pf.isActive())
            pf.open();
        ASSERT_TRUE(pf.locate("ID_ART", product));
        bills.productFocused();
        ASSERT_TRUE(dm->ds("CAT_PROD").locate("ID_CAT_PROD", norm));
        bills.normFocused();
    }
    // Lists the articles in key order, duplicates included, so a test can check both how many rows
    // a half of the bill has and which ones.
    QList<qint64> articlesOf(qint64 norm, BillPart part)
    {
        QList<qint64> list;
        db::Query q(dm->TR_VORTA,
                    "SELECT ID_MATIERE FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :N AND MAT_EMB = :K "
                    "ORDER BY ID_NOM");
        q.bind("N", norm);
        q.bind("K", int(part));
        q.open();
        while (q.next())
            list << q.value(0).toLongLong();
        return list;
    }

    // Declared before dm on purpose: members are destroyed in reverse order, so the data module,
    // whose rules hold a pointer to ui, goes first.
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    int productionType = 2;
};

// ---------------------------------------------------------------- rules of the bill rows

TEST_F(BillsOfMaterialsTest, ARowAddedBelongsToTheFocusedNormWithItsHalfNoRoundingAndCompulsory)
{
    BillsOfMaterials bills(*dm, ui);
    focus(bills, 1, kEconomy);
    for (BillPart part : {BillPart::Materials, BillPart::Packaging}) {
        SCOPED_TRACE(int(part));
        ASSERT_TRUE(bills.appendRow(part));
        Dataset& rows = billRows(*dm, part);
        // Only the article and the quantity are filled in; the norm, the half, the rounding and
        // the compulsory flag checked below must come from appending the row.
        rows.field("ID_MATIERE").setValue(part == BillPart::Materials ? kFlour : kCarton);
        rows.field("QTE").setValue(2.5);
        rows.post();
        // Counted in the table rather than read from the dataset, which proves the values were
        // stored. Norm 11 is the focused one, and MAT_EMB separates the two passes, so each finds
        // exactly one row.
        EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 11 AND MAT_EMB = :K "
                        "AND ARRONDI = 1 AND PROD_STRICT = 1 AND QTE = 2.5",
                        {{"K", int(part)}}),
                  1);
    }
}

TEST_F(BillsOfMaterialsTest, AComponentEnteredTwiceIsRefusedForPackagingAlwaysAndForMaterialsInTransformation)
{
    struct Case
    {
        int productionType;
        BillPart part;
        bool onStoredRow; // the second article is chosen on a stored row rather than on a new one
        bool refused;
    };
    // Materials are refused under type 2 and accepted under 1 and 3; packaging is refused under 1,
    // 2 and 5. Both ways of entering the article, new row and stored row, appear for each half.
    const Case cases[] = {
        {2, BillPart::Materials, false, true},  {2, BillPart::Materials, true, true},
        {1, BillPart::Materials, false, false}, {3, BillPart::Materials, true, false},
        {1, BillPart::Packaging, false, true},  {2, BillPart::Packaging, true, true},
        {5, BillPart::Packaging, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.productionType << " half " << int(c.part)
                                        << " stored " << c.onStoredRow);
        exec("DELETE FROM NOMENCLATURES");
        productionType = c.productionType;
        const bool materials = c.part == BillPart::Materials;
        const qint64 first = materials ? kFlour : kCarton, other = materials ? kSugar : kFilm;
        storeRow(1001, kStandard, first, c.part);
        storeRow(1002, kStandard, other, c.part);
        storeRow(1003, kEconomy, first, c.part); // another norm's bill does not count
        ui.messages.clear();
        BillsOfMaterials bills(*dm, ui);
        focus(bills, 1, kStandard);
        Dataset& rows = billRows(*dm, c.part);
        if (c.onStoredRow) {
            // Row 1002 holds the other article, so giving it the first one repeats the article of
            // row 1001.
            ASSERT_TRUE(rows.locate("ID_NOM", 1002));
            rows.edit();
        } else {
            ASSERT_TRUE(bills.appendRow(c.part));
        }
        // The check answers as soon as the field is set: the row is never posted in this test.
        rows.field("ID_MATIERE").setValue(first);
        // What the field must hold afterwards. Type 2, materials, stored row: sugar (102) is put
        // back. The same on a new row: empty again. Type 1, new row: flour (101) stays although
        // row 1001 already has it.
        const QVariant kept = c.refused ? (c.onStoredRow ? QVariant(other) : QVariant()) : QVariant(first);
        EXPECT_EQ(rows.field("ID_MATIERE").value().isNull(), kept.isNull());
        if (!kept.isNull())
            EXPECT_EQ(rows.field("ID_MATIERE").asInt(), kept.toLongLong());
        const QStringList said =
            c.refused ? QStringList{QString::fromUtf8(materials ? kMaterialTwice : kPackagingTwice)}
                      : QStringList{};
        EXPECT_EQ(ui.messages, said);
        // The dataset belongs to the data module and is shared by all cases, so the pending edit
        // is dropped before the next one deletes and seeds rows.
        rows.cancel();
    }
}

TEST_F(BillsOfMaterialsTest, TheWasteIsEitherARateOrAQuantity)
{
    struct Case
    {
        const char* firstField;
        QVariant firstValue;
        const char* secondField;
        QVariant secondValue;
        Money rate;
        double quantity;
    };
    // The waste field set last wins and the other goes to zero: rate 5 then quantity 2 leaves 0
    // and 2, the reverse order leaves 5 and 0. The third case shows that QTE, which is no waste
    // field, leaves the rate of 3.5 alone.
    const Case cases[] = {
        {"TX_DECHET", QVariant::fromValue(5_m), "QTE_DECHET", 2.0, 0_m, 2.0},
        {"QTE_DECHET", 2.0, "TX_DECHET", QVariant::fromValue(5_m), 5_m, 0.0},
        {"TX_DECHET", QVariant::fromValue(3.5_m), "QTE", 4.0, 3.5_m, 0.0},
    };
    BillsOfMaterials bills(*dm, ui);
    focus(bills, 1, kStandard);
    Dataset& rows = billRows(*dm, BillPart::Materials);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstField << " then " << c.secondField);
        ASSERT_TRUE(bills.appendRow(BillPart::Materials));
        rows.field("ID_MATIERE").setValue(kFlour);
        rows.field(c.firstField).setValue(c.firstValue);
        rows.field(c.secondField).setValue(c.secondValue);
        rows.post();
        // The test never sets the key; it is read after the post to find the stored row again.
        const QVariant key = rows.field("ID_NOM").value();
        EXPECT_EQ(moneyFromVariant(db::selectValue(
                      dm->TR_VORTA, "SELECT TX_DECHET FROM NOMENCLATURES WHERE ID_NOM = :K", {{"K", key}})),
                  c.rate);
        EXPECT_DOUBLE_EQ(db::selectValue(dm->TR_VORTA,
                                         "SELECT QTE_DECHET FROM NOMENCLATURES WHERE ID_NOM = :K",
                                         {{"K", key}})
                             .toDouble(),
                         c.quantity);
        // The row is deleted behind the dataset's back, so the dataset is closed and the norm
        // focused again before the next case appends to it.
        exec("DELETE FROM NOMENCLATURES");
        rows.close();
        bills.normFocused();
    }
}

// ---------------------------------------------------------------- copy of another norm's bill

TEST_F(BillsOfMaterialsTest, CopyingANormAddsItsBillToTheFocusedOneAndCommits)
{
    // The source has three materials and one packaging row under another product's norm; the
    // target already holds flour and sugar, so the copy meets two articles it has.
    storeRow(1001, kCementNorm, kFlour, BillPart::Materials, "1.5");
    storeRow(1002, kCementNorm, kSugar, BillPart::Materials);
    storeRow(1003, kCementNorm, kDough, BillPart::Materials);
    storeRow(1004, kCementNorm, kCarton, BillPart::Packaging);
    // These values differ from the ones storeRow writes, so a copy that carried only article and
    // quantity would be caught.
    exec("UPDATE NOMENCLATURES SET TX_DECHET = 4, PROD_STRICT = 0, ARRONDI = 3 WHERE ID_NOM = 1001");
    storeRow(1005, kEconomy, kFlour, BillPart::Materials);
    storeRow(1006, kEconomy, kSugar, BillPart::Materials);
    // Committed before the copy, so that the rollback further down could undo nothing but the copy
    // itself.
    dm->TR_VORTA.commitRetaining();

    BillsOfMaterials bills(*dm, ui);
    focus(bills, 1, kEconomy);
    EXPECT_TRUE(bills.copyFromNorm([] { return std::pair<QVariant, QVariant>(3, kCementNorm); }));
    dm->TR_VORTA.rollbackRetaining(); // the copy was committed

    QList<qint64> materials = articlesOf(kEconomy, BillPart::Materials);
    std::sort(materials.begin(), materials.end());
    // Two rows of its own plus three copied make five. Flour and sugar appear twice although the
    // production type is 2, where choosing them by hand would be refused: the copy adds rows and
    // doesn't merge them.
    EXPECT_EQ(materials, (QList<qint64>{kFlour, kFlour, kSugar, kSugar, kDough}));
    EXPECT_EQ(articlesOf(kEconomy, BillPart::Packaging), QList<qint64>{kCarton});
    // The target's own flour row has quantity 1, so only the copied row can match, and exactly one
    // must.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = 11 AND ID_MATIERE = :A "
                    "AND QTE = 1.5 AND TX_DECHET = 4 AND PROD_STRICT = 0 AND ARRONDI = 3",
                    {{"A", kFlour}}),
              1);
    EXPECT_EQ(billRows(*dm, BillPart::Materials).recordCount(), 5); // the bill shown again
    // The source norm keeps its three materials: rows are copied, not moved.
    EXPECT_EQ(articlesOf(kCementNorm, BillPart::Materials).size(), 3);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(BillsOfMaterialsTest, CopyingIsRefusedWithoutANormAndOntoItself)
{
    storeRow(1001, kStandard, kFlour, BillPart::Materials);
    dm->TR_VORTA.commitRetaining();
    struct Case
    {
        qint64 product;
        qint64 norm; // 0: the product has none
        qint64 pickedProduct, pickedNorm;
        const char* said;
        bool picked;
    };
    // The two refusals come at different moments. Copying a norm onto itself can only be known
    // once the picker has answered, while a missing norm is refused before the picker is shown.
    const Case cases[] = {
        {1, kStandard, 1, kStandard, kCopyOntoItself, true},
        {2, 0, 1, kStandard, kCreateNormFirst, false}, // article 2 is no product: focus the empty list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ui.messages.clear();
        BillsOfMaterials bills(*dm, ui);
        if (c.norm) {
            focus(bills, c.product, c.norm);
        } else {
            // No norm of the fixture has product 999, so the list opens empty and normFocused is
            // called with no current norm.
            Dataset& norms = dm->ds("CAT_PROD");
            norms.close();
            norms.setParam("ID_FAM_PROD", 999);
            norms.open();
            bills.normFocused();
        }
        bool pickerShown = false;
        EXPECT_FALSE(bills.copyFromNorm([&] {
            pickerShown = true;
            return std::pair<QVariant, QVariant>(c.pickedProduct, c.pickedNorm);
        }));
        EXPECT_EQ(pickerShown, c.picked);
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.said)});
        // Still the single seeded row; a norm copied onto itself would have made two.
        EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES"), 1);
    }
}

// ---------------------------------------------------------------- workbook and print

class BillsOutputTest : public BillsOfMaterialsTest
{
protected:
    // Adds four rows over two norms to the base fixture. Sugar is stored before flour, so key
    // order differs from the order the workbook test expects. No norm is focused: the outputs
    // cover every bill.
    void SetUp() override
    {
        BillsOfMaterialsTest::SetUp();
        storeRow(1001, kStandard, kSugar, BillPart::Materials, "2.5");
        storeRow(1002, kStandard, kFlour, BillPart::Materials, "10");
        storeRow(1003, kStandard, kCarton, BillPart::Packaging, "1");
        storeRow(1004, kCementNorm, kDough, BillPart::Materials, "0.75");
        exec("UPDATE NOMENCLATURES SET TX_DECHET = 5 WHERE ID_NOM = 1002");
        exec("UPDATE NOMENCLATURES SET QTE_DECHET = 0.5, ARRONDI = 2, PROD_STRICT = 0 WHERE ID_NOM = 1004");
        dm->TR_VORTA.commitRetaining();
        dm->ds("PF").open();
    }
    QTemporaryDir dir;
};

TEST_F(BillsOutputTest, TheWorkbookHoldsEveryBillRowByNormAndComponent)
{
    BillsOfMaterials bills(*dm, ui);
    const QString path = dir.filePath("nomenclatures.xlsx");
    // The result counts bill rows, 4 here, without the heading row that the sheet also contains.
    EXPECT_EQ(bills.exportWorkbook([&] { return path; }, nullptr), 4);
    const auto sheet = excel::WorkbookReader(path).sheet(0);
    ASSERT_TRUE(sheet);
    QList<QStringList> rows;
    // Cells are compared as text, so a quantity of 10 must read back as "10" and 2.5 as "2.5".
    for (const excel::SheetRow& r : sheet->rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        rows << cells;
    }
    // Within the Standard norm the components follow their reference, CART, FAR, SUC, whichever
    // half they belong to; MAT EMB tells the halves apart, 1 for materials and 2 for packaging.
    // The cement's bill comes after.
    const QList<QStringList> expected{
        {"REF PRODUIT FINI", "PRODUIT FINI", "REF MATIERE", "MATIERE", "MAT EMB", "QTE"},
        {"CR30", "Carreau 30x30", "CART", "Carton", "2", "1"},
        {"CR30", "Carreau 30x30", "FAR", "Farine", "1", "10"},
        {"CR30", "Carreau 30x30", "SUC", "Sucre", "1", "2.5"},
        {"CIM", "Ciment 50 kg", "PATE", QString::fromUtf8("Pâte"), "1", "0.75"},
    };
    EXPECT_EQ(rows, expected);
    // The export must leave its query closed, as it was before.
    EXPECT_FALSE(dm->ds("all_nom").isActive());
}

TEST_F(BillsOutputTest, NoBillRowAsksForNoFile)
{
    exec("DELETE FROM NOMENCLATURES");
    BillsOfMaterials bills(*dm, ui);
    bool asked = false;
    // With no row to write the export returns 0 before calling the path function, so the user
    // isn't asked for a file name that would serve nothing.
    EXPECT_EQ(bills.exportWorkbook(
                  [&] {
                      asked = true;
                      return dir.filePath("vide.xlsx");
                  },
                  nullptr),
              0);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(dir.filePath("vide.xlsx")));
}

TEST_F(BillsOutputTest, ThePrintListsEachNormWithItsMaterialsAndPackaging)
{
    report::ReportRunner runner(report::ReportProject::load(QDir(test::runtimeDir()).filePath("reports")));
    BillsOfMaterials bills(*dm, ui);
    const QString pdf = dir.filePath("nomenclatures.pdf");
    {
        // The sources live only in this block: they last through the rendering and are released
        // before the final check that LISTE_NOMENCLATURES is closed.
        const auto sources = bills.preparePrint(runner);
        ASSERT_TRUE(sources);
        runner.renderToPdf(QLatin1String(kBillsLayout), pdf);
    }
    QStringList lines;
    // Runs of spaces are reduced to one and blank lines dropped, so the checks depend on the words
    // of a printed line and not on the column gaps.
    for (const QString& l : test::pdfText(pdf).split('\n'))
        if (!l.simplified().isEmpty())
            lines << l.simplified();
    const QString text = lines.join('\n');
    // Quantities print with three decimals and the waste rate with two: flour, 10 with a rate of
    // 5, gives "10.000 5.00", while sugar, 2.5, gives "2.500".
    for (const char* expected :
         {"NOMENCLATURES", "Norme : Standard", "Norme : Ciment", "MATIERES", "EMBALLAGES",
          "SUC Sucre U 2.500", "FAR Farine U 10.000 5.00", "CART Carton U 1.000", "Arrondi Sup +", "Non"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
    // The product heads its norm, materials before packaging.
    EXPECT_LT(text.indexOf("Norme : Standard"), text.indexOf("SUC Sucre"));
    // indexOf returns the first occurrence, and -1 for a text not found, which would count as
    // coming before. The loop above has already required these texts, so the comparisons really
    // test order.
    EXPECT_LT(text.indexOf("MATIERES"), text.indexOf("EMBALLAGES"));
    EXPECT_LT(text.indexOf("FAR Farine"), text.indexOf("CART Carton"));
    EXPECT_FALSE(dm->ds("LISTE_NOMENCLATURES").isActive());
}

} // namespace
