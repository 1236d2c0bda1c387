// The sales analysis over the test company's documents: the quantities per customer and their
// details, and each analysis procedure and listing on small sets of documents written for the case.
#include "sales/analysis/sales_analysis.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/money_literals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace vorta;
using namespace vorta::sales::analysis;
using vorta::test::m;

namespace {

// One article line of a test document, built with designated initializers, so a caller must name
// the fields in the order they are declared here.
struct Line
{
    int article = 1;
    // Must not be 0: write() has the server compute the unit price as HT divided by this quantity.
    double quantity = 1;
    // Total of the line before tax, not a unit price. Nothing compares it with the header's
    // amount, so a test may give the two different values.
    const char* ht = "0";
    int family = 0; // SORTIES.ID_FAMILLE; 0: the article's
    int depot = 1;
};

// One document for write() to store. The defaults make an invoice of 10 March 2026 for customer 1,
// and a test names only what matters to its case, in declaration order.
struct Doc
{
    // Stored as NATURE_SORTIE. The tests use 1 for an invoice, 2 a delivery note, 3 a counter
    // sale, 4 a production consumption, 5 a credit note, 6 a cession invoice, 7 a customer return
    // and 10 an other exit.
    int kind = 1;
    QDate date = QDate(2026, 3, 10);
    int customer = 1;
    // A QVariant rather than an int so that a document can have no payment mode. In the expected
    // rows 1 reads "A terme" and 2 "Espèces".
    QVariant payment = 1; // ID_REGLEMENT, NULL allowed
    const char* ht = "0";
    const char* consumption = "0";
    std::vector<Line> lines;
    // Written to the header and repeated on each of its lines; with 0 the quantities per customer
    // leave the lines out.
    int addToReceivable = 1;
    const char* name = nullptr; // header DENOMINATION; nullptr: the customer's
    // Counts from 1 in writing order: 2 means header 102. The number is stored while the note is
    // written, before that invoice exists, so it holds only if m_headers stood at 100 before the
    // first document.
    int invoicedBy = 0;         // a note invoiced by the n-th document written after 100 (FACTURE 1)
};

// Gives each test its own company database, with write() to fill it and rows() to turn a result
// into text that can be compared whole. Header ids start at 101 and line ids at 1001, so expected
// piece numbers such as 00101 can be written by hand.
class SalesAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("analysis"));
        // Customers 1 and 2 get different wilayas so that the wilaya test has two groups to tell
        // apart.
        exec("UPDATE CLIENTS SET WILAYA = 'Bordj Bou Arreridj' WHERE ID_CLIENT = 1");
        exec("UPDATE CLIENTS SET WILAYA = 'Oran' WHERE ID_CLIENT = 2");
    }
    void TearDown() override { dm.reset(); }

    void exec(const QString& sql, const QVariantMap& p = {}) { db::executeSql(dm->TR_VORTA, sql, p); }

    // A header whose totals follow its HT (VAT 19 %, no stamp duty or discount) with its lines; the
    // lines' VAT and total follow their HT the same way.
    int write(const Doc& d)
    {
        // Incremented before use, so the first document is 101, and its piece number is the same
        // id padded to five digits.
        const int header = ++m_headers;
        const Money ht = m(d.ht);
        // Multiplied before dividing, then rounded to the centime: an HT of 10000 gives 1900.00.
        const Money tva = (ht * std::int64_t(19) / std::int64_t(100)).rounded(2);
        // With stamp duty and discount at 0, TOTAL_FACTURE equals TOTAL_TTC. A null :NAME falls
        // through COALESCE to the customer's own name.
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
             "TOTAL_FACTURE, TOTAL_CONSOMMATION, AJOUTER_CREANCE, DESTOCKER) "
             "VALUES (:ID, :K, :N, :D, :C, COALESCE(:NAME, (SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT "
             "= :C)), "
             "1, :R, :HT, :TVA, :HT + :TVA, 0, 0, :HT + :TVA, :CONS, :AC, 1)",
             {{"ID", header},
              {"K", d.kind},
              {"N", QString::number(header).rightJustified(5, '0')},
              {"D", d.date},
              {"C", d.customer},
              {"NAME", d.name ? QVariant(QString::fromUtf8(d.name)) : QVariant()},
              {"R", d.payment},
              {"HT", QVariant::fromValue(ht)},
              {"TVA", QVariant::fromValue(tva)},
              {"CONS", QVariant::fromValue(m(d.consumption))},
              {"AC", d.addToReceivable}});
        // A second statement marks the note, since the insert leaves FACTURE and ID_FACTURE unset
        // for ordinary documents.
        if (d.invoicedBy)
            exec("UPDATE ENTETE_SORTIES SET FACTURE = 1, ID_FACTURE = :F WHERE ID_ENT_SORT = :ID",
                 {{"F", 100 + d.invoicedBy}, {"ID", header}});
        for (const Line& l : d.lines) {
            const Money lht = m(l.ht);
            const Money ltva = (lht * std::int64_t(19) / std::int64_t(100)).rounded(2);
            // Selecting from ARTICLES brings in the article's designation and, when :F is null,
            // its family. An article id that does not exist selects no row, so the line would be
            // missing without an error.
            exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, "
                 "ID_ARTICLE, "
                 "DESIGNATION, ID_FAMILLE, ID_MAGAZIN, QUANTITE, PRIX_UNITAIRE, HT, TVA, TTC, DESTOCKER, "
                 "AJOUTER_CREANCE) "
                 "SELECT :ID, :H, :K, :D, :C, A.ID_ART, A.DESIGNATION, COALESCE(:F, A.ID_FAMILLE), :M, :Q, "
                 ":HT / :Q, :HT, :TVA, :HT + :TVA, 1, :AC FROM ARTICLES A WHERE A.ID_ART = :A",
                 {{"ID", ++m_lines},
                  {"H", header},
                  {"K", d.kind},
                  {"D", d.date},
                  {"C", d.customer},
                  {"A", l.article},
                  {"F", l.family ? QVariant(l.family) : QVariant()},
                  {"M", l.depot},
                  {"Q", l.quantity},
                  {"HT", QVariant::fromValue(lht)},
                  {"TVA", QVariant::fromValue(ltva)},
                  {"AC", d.addToReceivable}});
        }
        // The id lets a test change the stored document afterwards, as the listings test does for
        // its other exit.
        return header;
    }

    // The rows of a dataset as text, the named columns joined by " | " (amounts to two decimals).
    static std::vector<std::string> rows(data::Dataset& d, const QStringList& columns)
    {
        std::vector<std::string> out;
        // Everything is fetched before the rows are counted, so that the loop bound covers the
        // whole result.
        d.fetchAll();
        for (int r = 0; r < d.recordCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = d.valueAt(r, d.field(c).index());
                // Tested before the types, because a null amount would otherwise print as 0.00 and
                // could not be told from a real zero; the family columns rely on the difference.
                if (v.isNull())
                    cells << QStringLiteral("-");
                else if (v.userType() == qMetaTypeId<Money>())
                    cells << v.value<Money>().toString(2);
                else if (v.userType() == QMetaType::Double)
                    cells << QString::number(v.toDouble(), 'f', 2);
                else if (v.userType() == QMetaType::QDate)
                    cells << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                else
                    cells << v.toString();
            }
            out.push_back(cells.join(QStringLiteral(" | ")).toStdString());
        }
        return out;
    }

    std::unique_ptr<TDM> dm;
    // Last header id given out. Doc::invoicedBy counts from 100, so a test that writes several
    // sets of documents must put this back to 100 before each set.
    int m_headers = 100;
    // Last line id given out. It may keep growing between sets, since nothing refers to a line by
    // its id.
    int m_lines = 1000;
};

// Bounds of the year that holds the default document date; tests date a document outside them, or
// pass a shorter period, to check the limits.
const QDate kJan1(2026, 1, 1);
const QDate kDec31(2026, 12, 31);

// ---------------------------------------------------------------- quantities per customer

TEST_F(SalesAnalysisTest, QuantitiesPerCustomerNetReturnsAndCreditNotesAndFollowTheFocusedCustomer)
{
    // El Nour: 10 tiles invoiced, 3 returned; 2 bags delivered, 2 credited back (net 0).
    write(
        {.kind = 1, .customer = 1, .ht = "10000", .lines = {{.article = 1, .quantity = 10, .ht = "10000"}}});
    // The return is taken off the invoice: 10 - 3 = 7 tiles and 10000 - 3000 = 7000.00 before tax,
    // hence 1330.00 of VAT and 8330.00 in all.
    write({.kind = 7,
           .date = QDate(2026, 3, 20),
           .customer = 1,
           .ht = "3000",
           .lines = {{.article = 1, .quantity = 3, .ht = "3000"}}});
    write({.kind = 2, .customer = 1, .ht = "1500", .lines = {{.article = 3, .quantity = 2, .ht = "1500"}}});
    // Cancels the delivery of cement exactly. The article stays in the customer's details with
    // 0.00, while the global list drops it.
    write({.kind = 5, .customer = 1, .ht = "1500", .lines = {{.article = 3, .quantity = 2, .ht = "1500"}}});
    // Atlas: 4 tiles from the Algiers depot; its lines that do not add to its balance are left out.
    write({.kind = 1,
           .customer = 2,
           .ht = "4000",
           .lines = {{.article = 1, .quantity = 4, .ht = "4000", .depot = 2}}});
    // If this line counted, Atlas would show 5.00 tiles and 4900.00 instead of 4.00 and 4000.00.
    write({.kind = 1,
           .customer = 2,
           .ht = "900",
           .lines = {{.article = 1, .quantity = 1, .ht = "900"}},
           .addToReceivable = 0});
    // The counter customer only ever buys without adding to a balance: not listed.
    write({.kind = 3,
           .customer = 0,
           .ht = "500",
           .lines = {{.article = 3, .quantity = 1, .ht = "500"}},
           .addToReceivable = 0});

    data::Dataset& list = openCustomerQuantities(*dm, kJan1, kDec31);
    // Opened along with the list by the call above and fetched here by name; its rows are those of
    // the customer the list stands on.
    data::Dataset& details = dm->ds(QLatin1String(kCustomerQuantityDetails));
    list.fetchAll();
    // Keyed by customer id, so the comparison does not depend on the order of the list.
    std::map<int, std::string> byCustomer;
    for (int r = 0; r < list.recordCount(); ++r)
        byCustomer[list.valueAt(r, list.field("ID_CLIENT").index()).toInt()] =
            rows(list, {"DENOMINATION", "QTE", "HT", "TVA", "TTC"})[size_t(r)];
    EXPECT_EQ(byCustomer,
              (std::map<int, std::string>{{1, "SARL El Nour | 7.00 | 7000.00 | 1330.00 | 8330.00"},
                                          {2, "EURL Atlas | 4.00 | 4000.00 | 760.00 | 4760.00"}}));

    // Each customer's rows are in alphabetical order, because the rows read are sorted before they
    // are compared.
    const std::map<int, std::vector<std::string>> expectedDetails{
        {1, {"Carreau 30x30 | CR30 | U | 7.00 | 7000.00", "Ciment 50 kg | CIM | SAC | 0.00 | 0.00"}},
        {2, {"Carreau 30x30 | CR30 | U | 4.00 | 4000.00"}}};
    for (int r = 0; r < list.recordCount(); ++r) {
        // Moving the list is what changes the details, so the move has to come before they are
        // read.
        list.moveTo(r);
        const int customer = list.field("ID_CLIENT").value().toInt();
        std::vector<std::string> got = rows(details, {"DESIGNATION", "REF", "UNITE", "QTE", "HT"});
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expectedDetails.at(customer)) << "customer " << customer;
    }

    // The global list leaves out the cement, sold and credited back.
    EXPECT_EQ(rows(openGlobalQuantities(*dm, kJan1, kDec31), {"REF", "UNITE", "QTE", "TTC"}),
              (std::vector<std::string>{"CR30 | U | 11.00 | 13090.00"}));

    // One depot: Atlas's tiles were taken from the Algiers depot.
    data::Dataset& depotList = openDepotCustomerQuantities(*dm, kJan1, kDec31, 2);
    // Only the four tiles taken from depot 2 count; El Nour's lines and Atlas's other line are all
    // in depot 1.
    EXPECT_EQ(rows(depotList, {"DENOMINATION", "QTE", "ID_MAGAZIN"}),
              (std::vector<std::string>{"EURL Atlas | 4.00 | 2"}));
    EXPECT_EQ(rows(dm->ds(QLatin1String(kDepotCustomerQuantityDetails)), {"REF", "QTE"}),
              (std::vector<std::string>{"CR30 | 4.00"}));
    // Depot 1 keeps El Nour's 10 - 3 = 7 tiles. Atlas's four are in depot 2, its single tile adds
    // to no balance, and the cement nets to 0.
    EXPECT_EQ(rows(openDepotGlobalQuantities(*dm, kJan1, kDec31, 1), {"REF", "QTE"}),
              (std::vector<std::string>{"CR30 | 7.00"}));

    // The details close with their list.
    list.close();
    EXPECT_FALSE(details.isActive());
}

// ---------------------------------------------------------------- monthly recap by payment mode

TEST_F(SalesAnalysisTest, MonthlyRecapByPaymentModeSetsCreditNotesApart)
{
    // One set of documents with the recap rows expected from it, in the order the procedure
    // returns them.
    struct Case
    {
        const char* name;
        std::vector<Doc> docs;
        std::vector<std::string> expected; // MOIS | MODE | HT | AVOIRS | CONSOM. | MARGE | TTC | VENTES
    };
    // HT is the sales before credit notes, AVOIRS the credit notes, and the other amounts are net
    // of them. In the second case March has a consumption of 600 - 60 = 540, a margin of 1000 -
    // 100 - 540 = 360 and a total of 900 x 1.19 = 1071.00. In the fourth, sales are 100 + 300 =
    // 400, the return 50 and the consumption 40 + 300 - 20 = 320, which leaves a margin of 30; the
    // lone other exit of April gives no row.
    const std::vector<Case> cases{
        {"invoices only: no credit note, margin = sales - consumption",
         {{.kind = 1, .payment = 1, .ht = "1000", .consumption = "600"},
          {.kind = 1, .date = QDate(2026, 3, 25), .payment = 1, .ht = "500", .consumption = "200"}},
         {"Mars | A terme | 1500.00 | 0.00 | 800.00 | 700.00 | 1785.00 | 1785.00"}},
        {"a credit note of the month nets out, each mode and month apart",
         {{.kind = 1, .payment = 2, .ht = "1000", .consumption = "600"},
          {.kind = 5, .date = QDate(2026, 3, 28), .payment = 2, .ht = "100", .consumption = "60"},
          {.kind = 2, .date = QDate(2026, 4, 2), .payment = 1, .ht = "300", .consumption = "100"}},
         {"Mars | Espèces | 1000.00 | 100.00 | 540.00 | 360.00 | 1071.00 | 1071.00",
          "Avril | A terme | 300.00 | 0.00 | 100.00 | 200.00 | 357.00 | 357.00"}},
        {"documents without payment mode keep their amounts under an empty mode",
         {{.kind = 1, .payment = QVariant(), .ht = "200", .consumption = "50"}},
         {"Mars | - | 200.00 | 0.00 | 50.00 | 150.00 | 238.00 | 238.00"}},
        {"counter sales and cession invoices are sales, a customer return nets them as a credit note does; a "
         "production consumption and an other exit are none",
         {{.kind = 3, .payment = 2, .ht = "100", .consumption = "40"},
          {.kind = 6, .payment = 2, .ht = "300", .consumption = "300"},
          {.kind = 4, .payment = 2, .ht = "700", .consumption = "700"},
          {.kind = 7, .payment = 2, .ht = "50", .consumption = "20"},
          {.kind = 10, .payment = 2, .ht = "900", .consumption = "900"},
          {.kind = 10, .date = QDate(2026, 4, 2), .payment = 1, .ht = "80", .consumption = "80"}},
         {"Mars | Espèces | 400.00 | 50.00 | 320.00 | 30.00 | 416.50 | 416.50"}},
        {"a delivery note and the invoice made from it are one sale, in the note's month",
         {{.kind = 2, .payment = 1, .ht = "300", .consumption = "100", .invoicedBy = 2},
          {.kind = 1,
           .date = QDate(2026, 4, 2),
           .payment = 1,
           .ht = "300",
           .consumption = "100",
           .addToReceivable = 0}},
         {"Mars | A terme | 300.00 | 0.00 | 100.00 | 200.00 | 357.00 | 357.00"}},
    };
    for (const Case& c : cases) {
        // The cases share one database, so each starts by removing the previous documents, lines
        // before the headers they belong to.
        exec("DELETE FROM SORTIES");
        exec("DELETE FROM ENTETE_SORTIES");
        // Without this reset the last case's invoicedBy = 2 would still point to 102, but the
        // invoice would have a later id.
        m_headers = 100;
        for (const Doc& d : c.docs)
            write(d);
        EXPECT_EQ(rows(openMonthlyByPaymentMode(*dm),
                       {"MOIS", "MODE_REGLEMENT", "HT", "AVOIRS", "CONSOMMATIONS", "MARGE", "TTC", "VENTES"}),
                  c.expected)
            << c.name;
    }
}

// ---------------------------------------------------------------- by wilaya

TEST_F(SalesAnalysisTest, SalesByWilayaCountDocumentsAndProductQuantities)
{
    write({.kind = 1, .customer = 1, .ht = "1000", .lines = {{.article = 1, .quantity = 2, .ht = "1000"}}});
    // The tile line has an amount of 0 but still counts as one unit, which makes 2 + 1 = 3 tiles
    // for the wilaya. The amount comes from the headers: (1000 + 500) x 1.19 = 1785.00.
    write({.kind = 2,
           .customer = 1,
           .ht = "500",
           .lines = {{.article = 3, .quantity = 5, .ht = "500"}, {.article = 1, .quantity = 1, .ht = "0"}}});
    write({.kind = 1, .customer = 2, .ht = "2000", .lines = {{.article = 1, .quantity = 4, .ht = "2000"}}});

    EXPECT_EQ(rows(openSalesByWilaya(*dm), {"WILAYA", "NBRE", "MONTANT"}),
              (std::vector<std::string>{"Bordj Bou Arreridj | 2 | 1785.00", "Oran | 1 | 2380.00"}));
    // In this result MONTANT holds a quantity, unlike the MONTANT of the previous one: 5.00 is
    // five bags of cement.
    std::vector<std::string> products =
        rows(openProductsByWilaya(*dm), {"WILAYA", "REF", "DESIGNATION", "MONTANT"});
    // Sorted because the test does not fix the order in which the products come back.
    std::sort(products.begin(), products.end());
    EXPECT_EQ(products, (std::vector<std::string>{"Bordj Bou Arreridj | CIM | Ciment 50 kg | 5.00",
                                                  "Bordj Bou Arreridj | CR30 | Carreau 30x30 | 3.00",
                                                  "Oran | CR30 | Carreau 30x30 | 4.00"}));
}

// ---------------------------------------------------------------- customer bands

TEST_F(SalesAnalysisTest, CustomerBandsIncludeBothBoundsAndNeverAZeroTotal)
{
    // Totals including tax: El Nour 119 000.00 (two documents), Atlas 595 000.00; the counter customer's
    // sale and its credit note sum to 0, and a production consumption is no sale.
    write({.kind = 1, .customer = 1, .ht = "60000"});
    // Brings El Nour to (60000 + 40000) x 1.19 = 119000.00, so the band applies to the customer's
    // sum and not to each document.
    write({.kind = 2, .date = QDate(2026, 6, 1), .customer = 1, .ht = "40000"});
    write({.kind = 1, .customer = 2, .ht = "500000"});
    write({.kind = 3, .customer = 0, .ht = "1000"});
    // Takes back the counter sale of the same amount, so the customer has documents but a total of
    // 0.00.
    write({.kind = 5, .customer = 0, .ht = "1000"});
    write({.kind = 4, .customer = 1, .ht = "55000"});
    // Its 1.19 would lift Atlas to 595001.19, and the bands ending at 595000 would lose it, if the
    // period were ignored.
    write({.kind = 1, .date = QDate(2025, 12, 30), .customer = 2, .ht = "1"}); // outside the period

    struct Case
    {
        const char* mt1;
        const char* mt2;
        std::vector<std::string> expected;
    };
    // The third band sits exactly on both totals and keeps both customers; the fourth is one
    // centime tighter at each end and keeps neither. The first and last contain 0, yet the counter
    // customer appears in neither.
    for (const Case& c : {Case{"0", "1000000", {"SARL El Nour | 119000.00", "EURL Atlas | 595000.00"}},
                          Case{"100000", "500000", {"SARL El Nour | 119000.00"}},
                          Case{"119000", "595000", {"SARL El Nour | 119000.00", "EURL Atlas | 595000.00"}},
                          Case{"119000.01", "594999.99", {}}, Case{"-10", "10", {}}}) {
        EXPECT_EQ(rows(openCustomerBands(*dm, kJan1, kDec31, m(c.mt1), m(c.mt2)), {"CLIENT", "MONTANT"}),
                  c.expected)
            << c.mt1 << " .. " << c.mt2;
    }
}

// ---------------------------------------------------------------- rotation

TEST_F(SalesAnalysisTest, RotationCategoriesCountMonthsBackFromToday)
{
    // Turnover of the year: 1 000 + 600 + 400 + 200 - 200 (credit note) = 2 000.00.
    write({.kind = 1, .date = QDate(2026, 1, 10), .customer = 1, .ht = "600"});
    // Written after the invoice but dated before it: DTE must show the latest date, 10/01/2026,
    // and not that of the last document stored.
    write({.kind = 2, .date = QDate(2026, 1, 5), .customer = 1, .ht = "400"});
    write({.kind = 1, .date = QDate(2025, 12, 10), .customer = 2, .ht = "200"});
    write({.kind = 1, .date = QDate(2026, 3, 2), .customer = 0, .ht = "1000"});
    // Lowers the turnover that the shares are divided by, but not the customer's own CA, which
    // stays at 1000.00 with one document. The shares therefore add up to 110 here: 50 + 50 + 10.
    write({.kind = 5, .date = QDate(2026, 3, 3), .customer = 0, .ht = "200"});

    struct Case
    {
        // Given to the procedure as an argument, so the categories do not depend on the day the
        // tests run.
        QDate today;
        std::vector<std::string> expected; // DENOMINATION | DTE | NBRE | CA | P100CA | CAT
    };
    // CAT is 2 for a last sale in today's month, 1 for one or two months away and 0 beyond. From
    // 15 March 2026, March gives 2, January 1 and December 0. From 20 January 2026, March lies two
    // months ahead and also gives 1. In January 2027 the sale of January 2026 gives 0, so the year
    // counts as well as the month.
    const std::vector<Case> cases{
        {QDate(2026, 3, 15),
         {"Client comptoire | 02/03/2026 | 1 | 1000.00 | 50.00 | 2",
          "SARL El Nour | 10/01/2026 | 2 | 1000.00 | 50.00 | 1",
          "EURL Atlas | 10/12/2025 | 1 | 200.00 | 10.00 | 0"}},
        // Across the turn of the year: December is one month back from January.
        {QDate(2026, 1, 20),
         {"Client comptoire | 02/03/2026 | 1 | 1000.00 | 50.00 | 1",
          "SARL El Nour | 10/01/2026 | 2 | 1000.00 | 50.00 | 2",
          "EURL Atlas | 10/12/2025 | 1 | 200.00 | 10.00 | 1"}},
        {QDate(2027, 1, 5),
         {"Client comptoire | 02/03/2026 | 1 | 1000.00 | 50.00 | 0",
          "SARL El Nour | 10/01/2026 | 2 | 1000.00 | 50.00 | 0",
          "EURL Atlas | 10/12/2025 | 1 | 200.00 | 10.00 | 0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(openRotation(*dm, c.today), {"DENOMINATION", "DTE", "NBRE", "CA", "P100CA", "CAT"}),
                  c.expected)
            << c.today.toString(Qt::ISODate).toStdString();

    // The share is the quotient cut to four decimals, times 100, rounded to two: 2/3 gives 66.66.
    exec("UPDATE ENTETE_SORTIES SET TOTAL_HT = 1000 WHERE NATURE_SORTIE = 5");
    // Sales become 1000 + 600 + 400 + 200 + 1800 = 4000, less the credit note now at 1000, which
    // leaves 3000 to share. Atlas has 2000 / 3000 = 0.6666 and the other two 0.3333 each; plain
    // rounding would give 66.67 for Atlas.
    write({.kind = 1, .date = QDate(2026, 3, 5), .customer = 2, .ht = "1800"});
    EXPECT_EQ(rows(openRotation(*dm, QDate(2026, 3, 15)), {"DENOMINATION", "CA", "P100CA"}),
              (std::vector<std::string>{"EURL Atlas | 2000.00 | 66.66", "Client comptoire | 1000.00 | 33.33",
                                        "SARL El Nour | 1000.00 | 33.33"}));

    // A year whose credit notes cancel its sales has no turnover to share: every share is 0.
    exec("UPDATE ENTETE_SORTIES SET TOTAL_HT = 4000 WHERE NATURE_SORTIE = 5");
    // The credit note at 4000 brings the turnover to 4000 - 4000 = 0. The three customers must
    // still be listed, with no division by that zero.
    EXPECT_EQ(rows(openRotation(*dm, QDate(2026, 3, 15)), {"P100CA"}),
              (std::vector<std::string>{"0.00", "0.00", "0.00"}));
}

// ---------------------------------------------------------------- customer share of an article

TEST_F(SalesAnalysisTest, ProductCustomerShareIsOfTheArticlesWholeYear)
{
    // 800.00 of tiles sold in the year: 200.00 to El Nour in March, 600.00 to Atlas in June; a credit
    // note and a counter sale count in neither figure.
    write({.kind = 1, .customer = 1, .ht = "200", .lines = {{.article = 1, .quantity = 2, .ht = "200"}}});
    // Dated in June so that a period limited to March leaves it out of the customer rows while the
    // article's yearly total still includes it.
    write({.kind = 2,
           .date = QDate(2026, 6, 1),
           .customer = 2,
           .ht = "600",
           .lines = {{.article = 1, .quantity = 6, .ht = "600"}}});
    // Were it deducted, Atlas would show 500.00 and the article 700.00.
    write({.kind = 5,
           .date = QDate(2026, 6, 2),
           .customer = 2,
           .ht = "100",
           .lines = {{.article = 1, .quantity = 1, .ht = "100"}}});
    write({.kind = 3,
           .date = QDate(2026, 3, 2),
           .customer = 0,
           .ht = "100",
           .lines = {{.article = 1, .quantity = 1, .ht = "100"}}});

    struct Case
    {
        // First and last day of the period, both included: the third case uses the same day for
        // both and still finds the sale of 1 June.
        QDate du, au;
        std::vector<std::string> expected; // DENOMINATION | REF_PRO | QTE | CACP | CAP | P100CA
    };
    // The period limits QTE and CACP but not CAP, which stays at 800.00: March alone gives 200 /
    // 800 = 25.00 and not 100. A period without sales gives no row, rather than a row of zeros.
    const std::vector<Case> cases{
        {QDate(2026, 3, 1), QDate(2026, 3, 31), {"SARL El Nour | CR30 | 2.00 | 200.00 | 800.00 | 25.00"}},
        {kJan1,
         kDec31,
         {"EURL Atlas | CR30 | 6.00 | 600.00 | 800.00 | 75.00",
          "SARL El Nour | CR30 | 2.00 | 200.00 | 800.00 | 25.00"}},
        {QDate(2026, 6, 1), QDate(2026, 6, 1), {"EURL Atlas | CR30 | 6.00 | 600.00 | 800.00 | 75.00"}},
        {QDate(2026, 7, 1), kDec31, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = rows(openProductCustomerTurnover(*dm, c.du, c.au),
                                            {"DENOMINATION", "REF_PRO", "QTE", "CACP", "CAP", "P100CA"});
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << c.du.toString(Qt::ISODate).toStdString();
    }
}

// ---------------------------------------------------------------- quantities by family

TEST_F(SalesAnalysisTest, FamilySalesNameTheTenFirstFamiliesOfThePeriod)
{
    // Twelve families (ids 11 to 22, one article each, the 12th numbered first) sold on invoices:
    // El Nour buys i units of family i, Atlas one unit of the last three; a delivery note brings
    // a thirteenth family, which is no invoice.
    for (int i = 1; i <= 13; ++i) {
        // Families get ids 11 to 23 and names FAM01 to FAM13, padded to two digits.
        exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (:F, :N)",
             {{"F", 10 + i}, {"N", QStringLiteral("FAM%1").arg(i, 2, 10, QChar('0'))}});
        // Article ids run down as family ids go up, from 199 for family 11 to 187 for family 23,
        // so numbering the columns in article order would give a different result.
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE) VALUES (:A, :R, :R, 1, "
             ":F)",
             {{"A", 200 - i}, {"R", QStringLiteral("ART%1").arg(i)}, {"F", 10 + i}});
    }
    Doc nour{.kind = 1, .customer = 1, .ht = "0"};
    Doc atlas{.kind = 1, .customer = 2, .ht = "0"};
    for (int i = 1; i <= 12; ++i) {
        nour.lines.push_back({.article = 200 - i, .quantity = double(i)});
        // Atlas buys from families 10, 11 and 12, but only the tenth has a column, so its row has
        // a single quantity, in QTE10.
        if (i >= 10)
            atlas.lines.push_back({.article = 200 - i, .quantity = 1});
    }
    write(nour);
    write(atlas);
    // Article 187 belongs to family 23, which is sold on this delivery note alone.
    write({.kind = 2, .customer = 2, .lines = {{.article = 187, .quantity = 5}}});
    // Fills the customer columns the listing shows: the second address line is joined to the first
    // by a space. Atlas keeps its empty activity, which reads as "-".
    exec("UPDATE CLIENTS SET ADRESSE2 = 'Bordj Bou Arreridj', AI = '34011', ACTIVITE = 'Commerce' WHERE "
         "ID_CLIENT = 1");

    data::Dataset& sales = openFamilySales(*dm, kJan1, kDec31);
    // Filled by the same opening as the sales; it names the family behind each numbered column,
    // row 1 for QTE1 and so on.
    data::Dataset& families = dm->ds(QLatin1String(kPeriodFamilies));
    std::vector<std::string> expectedFamilies;
    for (int i = 1; i <= 10; ++i)
        expectedFamilies.push_back(
            QStringLiteral("%1 | FAM%2").arg(10 + i).arg(i, 2, 10, QChar('0')).toStdString());
    EXPECT_EQ(rows(families, {"ID_FAMILLE", "FAMILLE"}), expectedFamilies);
    // El Nour bought i units of family i, so each quantity equals its column number, which would
    // reveal a shifted column.
    EXPECT_EQ(
        rows(sales, {"DENOMINATION", "ADRESSE", "ACTIVITE", "R_C", "A_I", "QTE1", "QTE2", "QTE9", "QTE10"}),
        (std::vector<std::string>{
            "EURL Atlas | Oran | - | 31/00-9988776B18 | - | - | - | - | 1.00",
            "SARL El Nour | Cité 20 Août Bordj Bou Arreridj | Commerce | 34/00-0011223B19 | "
            "34011 | 1.00 | 2.00 | 9.00 | 10.00"}));

    // A period with three families: the other numbered columns stay empty.
    exec("UPDATE SORTIES SET DATE_PIECE = '2026-02-01' WHERE ID_ARTICLE IN (197, 198, 199)");
    // Articles 199, 198 and 197 belong to families 11, 12 and 13. Only their lines were moved to
    // February while the header stays in March, so the period is matched on the line's date.
    EXPECT_EQ(rows(openFamilySales(*dm, QDate(2026, 2, 1), QDate(2026, 2, 28)),
                   {"DENOMINATION", "QTE1", "QTE3", "QTE4"}),
              (std::vector<std::string>{"SARL El Nour | 1.00 | 3.00 | -"}));
    // The reference taken before the second opening is still valid and now shows the new period's
    // families.
    EXPECT_EQ(rows(families, {"FAMILLE"}), (std::vector<std::string>{"FAM01", "FAM02", "FAM03"}));
}

// ---------------------------------------------------------------- listings over the lines

TEST_F(SalesAnalysisTest, LineListingsKeepTheirDocumentsAndOrder)
{
    // Gives the cement a strength and a volume for the alcohol journal: 2 units x 0.75 x 40 % =
    // 0.60. The statistics flag is set on this article only.
    exec("UPDATE ARTICLES SET ALCOOL = 40, VOLUME = 0.75, STATISTIQUE = 1 WHERE ID_ART = 3");
    exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Chantier Nord')");
    // The line amounts do not add up to the header's 1000, so the 1400.00 expected below can come
    // only from the line.
    write({.kind = 1,
           .customer = 1,
           .ht = "1000",
           .lines = {{.article = 3, .quantity = 2, .ht = "1400"},
                     {.article = 1, .quantity = 1, .ht = "1000"}}});
    // Has no payment mode, and must still be listed, with "-" in that column.
    write({.kind = 2,
           .date = QDate(2026, 3, 12),
           .customer = 2,
           .payment = QVariant(),
           .ht = "700",
           .lines = {{.article = 3, .quantity = 1, .ht = "700"}}});
    write({.kind = 5,
           .date = QDate(2026, 3, 12),
           .customer = 2,
           .ht = "700",
           .lines = {{.article = 3, .quantity = 1, .ht = "700"}}});
    const int other = write(
        {.kind = 10, .date = QDate(2026, 3, 11), .customer = 0, .lines = {{.article = 1, .quantity = 4}}});
    // The line was written with an amount of 0, so the 600.00 and 2400.00 expected from the other
    // exits come from these cost columns: 4 x 600 = 2400.
    exec("UPDATE SORTIES SET ID_AUTRES_SORTIES = 1, CR_U = 600, CONSOMATION = 2400 WHERE ID_ENTETE = :H",
         {{"H", other}});

    // Both cement lines come before the tile, although the tile is on the first document: rows are
    // grouped by article. The credit note and the other exit are not listed.
    EXPECT_EQ(
        rows(openProductSales(*dm, kJan1, kDec31), {"CLIENT", "REF", "NUM_PIECE", "REGLEMENT", "QTE", "HT"}),
        (std::vector<std::string>{"SARL El Nour | CIM | 00101 | A terme | 2.00 | 1400.00",
                                  "EURL Atlas | CIM | 00102 | - | 1.00 | 700.00",
                                  "SARL El Nour | CR30 | 00101 | A terme | 1.00 | 1000.00"}));
    EXPECT_EQ(rows(openOtherExits(*dm, kJan1, kDec31), {"PROJET", "REF", "QTE", "PRIX_UNITAIRE", "TTC"}),
              (std::vector<std::string>{"Chantier Nord | CR30 | 4.00 | 600.00 | 2400.00"}));
    // A period of one day isolates the other exit, the only document dated 11 March.
    EXPECT_EQ(rows(openCustomerProductLines(*dm, QDate(2026, 3, 11), QDate(2026, 3, 11)),
                   {"DESIGNATION", "QUANTITE"}),
              (std::vector<std::string>{"Carreau 30x30 | 4.00"}));
    // A customer with one address line shows it.
    EXPECT_EQ(rows(openCustomerProductLines(*dm, QDate(2026, 3, 12), QDate(2026, 3, 12)),
                   {"DENOMINATION", "ADRESSE"}),
              (std::vector<std::string>{"EURL Atlas | Oran", "EURL Atlas | Oran"}));
    // Two rows are the invoice's two lines; the delivery note, the credit note and the other exit
    // add none.
    EXPECT_EQ(rows(openInvoicedProducts(*dm), {"NUM_PIECE", "ADRESSE", "UNITE", "QUANTITE"}).size(), 2u);
    EXPECT_EQ(
        rows(openAlcoholJournal(*dm, kJan1, kDec31), {"REF", "DATE_PIECE", "QUANTITE", "QUANTITE_ALCOOL"}),
        (std::vector<std::string>{"CIM | 10/03/2026 | 2.00 | 0.60", "CIM | 12/03/2026 | 2.00 | 0.60"}));
    // The article appears on three documents of the year but is listed once.
    EXPECT_EQ(rows(openStatisticalArticles(*dm, kJan1, kDec31), {"ID_ARTICLE"}),
              (std::vector<std::string>{"3"}));
    // The flag alone is not enough: without a line from April on, the article is left out.
    EXPECT_TRUE(rows(openStatisticalArticles(*dm, QDate(2026, 4, 1), kDec31), {"ID_ARTICLE"}).empty());
}

} // namespace
