// The sales recaps, the sales by article and family, the wholesale lists, the consumption by kind and
// origin and the direct production by weight, each on a few documents of the test company whose
// figures are worked out by hand below.
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

using namespace vorta;

namespace {

// Customers 1 "SARL El Nour" and 2 "EURL Atlas"; articles 1 "CR30" tile at 19 % and 3 "CIM" cement at
// 9 %, both of family 1 "MATERIAUX"; in depot 1 on 1 January 100 tiles at 600.00 and 50 bags at 500.00.
//
//   F1  invoice        10/03  El Nour  10 tiles  10 000.00 + 1 900.00 (cost 6 000.00)
//                                       4 bags    3 000.00 +   270.00 (cost 2 000.00)
//   B1  delivery note  10/03  Atlas     2 bags    1 500.00 +   135.00 (cost 1 000.00), invoiced by F2
//   F2  invoice        12/03  Atlas     made from B1: its line repeats B1's, stamp duty 16.35
//   A1  credit note    12/03  El Nour   1 tile    1 000.00 +   190.00 (cost   600.00)
//   P1  production     10/03            5 tiles   consumed (cost 3 000.00): not a sale
//   C1  counter sale   02/04  counter   1 tile    1 000.00 +   190.00, stamp duty 11.90
class RecapProcedures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany(vorta::test::currentTestName());
        db.setParams(vorta::test::embeddedParams(copies.company));
        db.connect();
        tr = std::make_unique<db::Transaction>(db);

        header(101, 1, "F1", QDate(2026, 3, 10), 1, "13000", "2170", "15170", "0", "15170");
        line(1011, 101, 1, QDate(2026, 3, 10), 1, 1, 10, "10000", "19", "1900", "11900", "6000");
        line(1012, 101, 1, QDate(2026, 3, 10), 1, 3, 4, "3000", "9", "270", "3270", "2000");
        header(102, 2, "B1", QDate(2026, 3, 10), 2, "1500", "135", "1635", "0", "1635");
        line(1021, 102, 2, QDate(2026, 3, 10), 2, 3, 2, "1500", "9", "135", "1635", "1000");
        header(103, 1, "F2", QDate(2026, 3, 12), 2, "1500", "135", "1635", "16.35", "1651.35");
        line(1031, 103, 1, QDate(2026, 3, 12), 2, 3, 2, "1500", "9", "135", "1635", "1000", 0);
        exec("UPDATE ENTETE_SORTIES SET FACTURE = 1, ID_FACTURE = 103 WHERE ID_ENT_SORT = 102");
        header(104, 5, "A1", QDate(2026, 3, 12), 1, "1000", "190", "1190", "0", "1190");
        line(1041, 104, 5, QDate(2026, 3, 12), 1, 1, 1, "1000", "19", "190", "1190", "600");
        header(105, 4, "P1", QDate(2026, 3, 10), 0, "0", "0", "0", "0", "0");
        line(1051, 105, 4, QDate(2026, 3, 10), 0, 1, 5, "0", "0", "0", "0", "3000");
        header(106, 3, "C1", QDate(2026, 4, 2), 0, "1000", "190", "1190", "11.90", "1201.90");
        line(1061, 106, 3, QDate(2026, 4, 2), 0, 1, 1, "1000", "19", "190", "1190", "600");
    }
    void TearDown() override
    {
        tr.reset();
        db.disconnect();
    }

    void exec(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }

    void header(int id, int kind, const char* number, const QDate& date, int customer, const char* ht,
                const char* tva, const char* ttc, const char* stamp, const char* total)
    {
        exec(
            QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                           "ID_CLIENT, ID_MAGAZIN, CESSION, DESTOCKER, AJOUTER_CREANCE, TOTAL_HT, TOTAL_TVA, "
                           "TOTAL_TTC, TIMBRE, REMISE, TOTAL_FACTURE) VALUES (:ID, :K, :N, :D, :C, 1, 0, 1, "
                           "1, %1, %2, %3, %4, 0, %5)")
                .arg(ht, tva, ttc, stamp, total),
            {{"ID", id}, {"K", kind}, {"N", QString::fromLatin1(number)}, {"D", date}, {"C", customer}});
    }

    void line(int id, int header, int kind, const QDate& date, int customer, int article, double quantity,
              const char* ht, const char* rate, const char* tva, const char* ttc, const char* cost,
              int destocker = 1)
    {
        exec(
            QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, "
                           "ID_ARTICLE, ID_MAGAZIN, QUANTITE, HT, TAUX_TVA, TVA, TTC, CONSOMATION, "
                           "DESTOCKER, CESSION, GROS, F_P) VALUES (:ID, :H, :K, :D, :C, :A, 1, :Q, %1, %2, "
                           "%3, %4, %5, :DES, 0, 0, 0)")
                .arg(ht, rate, tva, ttc, cost),
            {{"ID", id},
             {"H", header},
             {"K", kind},
             {"D", date},
             {"C", customer},
             {"A", article},
             {"Q", quantity},
             {"DES", destocker}});
    }

    // The rows of a statement whose one column is the row written out.
    QStringList rows(const QString& sql)
    {
        db::Query q(*tr, sql);
        q.open();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    vorta::test::CompanyCopies copies;
    db::Database db;
    std::unique_ptr<db::Transaction> tr;
};

struct Case
{
    const char* what;
    const char* sql;
    QStringList expected;
};

} // namespace

// March nets 13 000 + 1 500 - 1 000 before tax; F2 is B1 written again and counts through B1, on
// B1's day; the production consumption is not a sale.
TEST_F(RecapProcedures, TheSalesRecapsCountEachSaleOnceAndNetTheCreditNotes)
{
    const Case cases[] = {
        {"turnover of March",
         "SELECT HT || '|' || TVA || '|' || TTC FROM CHIFRRE_AFFAIRES('2026-03-01', '2026-03-31')",
         {"13500.00|2115.00|15615.00"}},
        {"turnover of a month without sales",
         "SELECT HT || '|' || TVA || '|' || TTC FROM CHIFRRE_AFFAIRES('2026-05-01', '2026-05-31')",
         {"0.00|0.00|0.00"}},
        {"by kind: the invoice made from B1 is left out, the credit note is negative",
         "SELECT NATURE_SORTIE || '|' || NBRE || '|' || HT || '|' || TVA || '|' || TTC || '|' || "
         "TOTAL_FACTURE "
         "FROM RECAP_VENTE('2026-03-01', '2026-03-31')",
         {"1|1|13000.00|2170.00|15170.00|15170.00", "2|1|1500.00|135.00|1635.00|1635.00",
          "5|1|-1000.00|-190.00|-1190.00|-1190.00"}},
        {"10 March: F1 and B1",
         "SELECT NBRE || '|' || HT || '|' || TVA || '|' || TTC || '|' || TIMBRE || '|' || TOTAL_FACTURE "
         "FROM RECAP_FACTURE_VENTE_JOUR('2026-03-10')",
         {"2|14500.00|2305.00|16805.00|0.00|16805.00"}},
        {"12 March: the credit note only",
         "SELECT NBRE || '|' || HT || '|' || TVA || '|' || TTC || '|' || TIMBRE || '|' || TOTAL_FACTURE "
         "FROM RECAP_FACTURE_VENTE_JOUR('2026-03-12')",
         {"0|-1000.00|-190.00|-1190.00|0.00|-1190.00"}},
        {"2 April: the counter sale and its stamp duty",
         "SELECT NBRE || '|' || HT || '|' || TIMBRE || '|' || TOTAL_FACTURE FROM "
         "RECAP_FACTURE_VENTE_JOUR('2026-04-02')",
         {"1|1000.00|11.90|1201.90"}},
        {"the documents of 10 March",
         "SELECT ID_ENT_SORT || '|' || NUM_PIECE || '|' || DENOMINATION || '|' || HT || '|' || TVA || '|' || "
         "TTC "
         "|| '|' || TOTAL_FACTURE FROM VENTE_JOUR('2026-03-10')",
         {"102|B1|EURL Atlas|1500.00|135.00|1635.00|1635.00",
          "101|F1|SARL El Nour|13000.00|2170.00|15170.00|15170.00"}},
        {"the documents of 12 March",
         "SELECT NUM_PIECE || '|' || HT FROM VENTE_JOUR('2026-03-12')",
         {"A1|-1000.00"}},
        {"by VAT rate, with TTC",
         "SELECT TAUX_TVA || '|' || HT || '|' || TVA || '|' || TTC FROM RECAP_VENTE_TAUX_TVA('2026-03-01', "
         "'2026-03-31')",
         {"9.00|4500.00|405.00|4905.00", "19.00|9000.00|1710.00|10710.00"}},
        {"by VAT rate",
         "SELECT TAUX_TVA || '|' || HT || '|' || TVA FROM CA_TVA('2026-03-01', '2026-03-31')",
         {"9.00|4500.00|405.00", "19.00|9000.00|1710.00"}},
        {"by month",
         "SELECT CODE_MOIS || '|' || MOIS || '|' || HT || '|' || TVA || '|' || TTC FROM "
         "CHIFRRE_AFFAIRES_MOIS "
         "WHERE CODE_MOIS IN (2, 3, 4)",
         {"2|Février|0.00|0.00|0.00", "3|Mars|13500.00|2115.00|15615.00", "4|Avril|1000.00|190.00|1190.00"}},
        {"twelve months", "SELECT COUNT(*) FROM CHIFRRE_AFFAIRES_MOIS", {"12"}},
        {"documents by month: F1 and B1 in March, C1 in April",
         "SELECT CODE_MOIS || '|' || MOIS || '|' || NBRE || '|' || TOTAL_FACTURE FROM FACTURES_MOIS "
         "WHERE CODE_MOIS IN (2, 3, 4)",
         {"2|Février|0|0.00", "3|Mars|2|15615.00", "4|Avril|1|1201.90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.expected);
    }
}

// Per article: tiles 10 - 1 sold for 9 000 at a cost of 6 000 - 600; bags 4 + 2 for 4 500 at 3 000.
// Per document, the articles of the period in reference order: CIM then CR30.
TEST_F(RecapProcedures, SalesByArticleFamilyAndDocument)
{
    const Case cases[] = {
        {"by article",
         "SELECT ID_ART || '|' || REF || '|' || DESIGNATION || '|' || QTE || '|' || HT || '|' || "
         "CONSOMMATION || "
         "'|' || MARGE FROM VENTE_PRODUIT('2026-03-01', '2026-03-31')",
         {"3|CIM|Ciment 50 kg|6.000000|4500.00|3000.00|1500.00",
          "1|CR30|Carreau 30x30|9.000000|9000.00|5400.00|3600.00"}},
        {"by family",
         "SELECT ID_FAMILLE || '|' || FAMILLE || '|' || QTE || '|' || HT || '|' || CONSOMMATION || '|' || "
         "MARGE "
         "FROM VENTE_FAM_PRODUIT('2026-03-01', '2026-03-31')",
         {"1|MATERIAUX|15.000000|13500.00|8400.00|5100.00"}},
        {"by document",
         "SELECT ID_ENT_SORT || '|' || NUM_PIECE || '|' || DATE_PIECE || '|' || DENOMINATION || '|' || ART1 "
         "|| "
         "'|' || ART2 || '|' || ART3 || '|' || ART10 || '|' || TOTAL_FACTURE "
         "FROM RECAP_VENTES('2026-03-01', '2026-03-31')",
         {"102|B1|2026-03-10|EURL Atlas|2.000000|0.000000|0.000000|0.000000|1635.00",
          "101|F1|2026-03-10|SARL El Nour|4.000000|10.000000|0.000000|0.000000|15170.00",
          "104|A1|2026-03-12|SARL El Nour|0.000000|-1.000000|0.000000|0.000000|-1190.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.expected);
    }
}

// The wholesale lists: El Nour's invoice F1 less its credit note; Atlas's note B1 under its invoice's
// number F2. A private customer's invoice is not a wholesale sale.
TEST_F(RecapProcedures, TheWholesaleListsShowTheInvoicedSalesOfTheCompaniesUnderTheInvoicesNumbers)
{
    header(107, 1, "F3", QDate(2026, 3, 11), 0, "2000", "380", "2380", "0", "2380");
    line(1071, 107, 1, QDate(2026, 3, 11), 0, 1, 2, "2000", "19", "380", "2380", "1200");
    exec("UPDATE CLIENTS SET PARTICULIER = 1 WHERE ID_CLIENT = 0");
    const Case cases[] = {
        {"by family",
         "SELECT ID_CLIENT || '|' || DENOMINATION || '|' || ID_FAMILLE || '|' || FAMILLES || '|' || "
         "QUANTITES || "
         "'|' || MONTANTS || '|' || NUM_FACTS FROM ETAT_VENTES_DCP_FAMILLES('2026-03-01', '2026-03-31')",
         {"2|EURL Atlas|1|MATERIAUX|2.00|1500.00|F2", "1|SARL El Nour|1|MATERIAUX|13.00|12000.00|F1"}},
        {"by article",
         "SELECT ID_CLIENT || '|' || ID_ARTICLE || '|' || PRODUITS || '|' || QUANTITES || '|' || MONTANTS || "
         "'|' "
         "|| NUM_FACTS FROM ETAT_VENTES_DCP_PRODUITS('2026-03-01', '2026-03-31')",
         {"2|3|Ciment 50 kg|2.00|1500.00|F2", "1|1|Carreau 30x30|9.00|9000.00|F1",
          "1|3|Ciment 50 kg|4.00|3000.00|F1"}},
        {"the address and register of the customer",
         "SELECT FIRST 1 ADRESSE || '|' || R_C FROM ETAT_VENTES_DCP_FAMILLES('2026-03-01', '2026-03-31') "
         "WHERE ID_CLIENT = 1",
         {"Cité 20 Août Bordj|34/00-0011223B19"}},
        // The recap table is the dashboard's: its sales of each day are the net sales before tax.
        {"the recap table",
         "SELECT DATE_OP || '|' || VENTES FROM DASHBOARD('2026-03-10', '2026-03-12')",
         {"2026-03-10|14500.00", "2026-03-11|2000.00", "2026-03-12|-1000.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.expected);
    }
}

// From 10 to 11 March: tiles 10 sold + 5 consumed at 600.00; bags 4 + 2 at 500.00. The cement is made
// an imported raw material here, so that each procedure keeps one of the two articles.
TEST_F(RecapProcedures, TheConsumptionByArticleKindAndOrigin)
{
    exec("UPDATE ARTICLES SET MATIERE = 2, IMPORTATION = 1 WHERE ID_ART = 3");
    exec("UPDATE ARTICLES SET IMPORTATION = 0 WHERE ID_ART = 1");
    const Case cases[] = {
        {"finished products",
         "SELECT ARTICLE || '|' || COUT || '|' || QTE || '|' || VALEUR FROM CONSOMMATION(4, '2026-03-10', "
         "'2026-03-11')",
         {"Carreau 30x30|600.00|15.000000|9000.00"}},
        {"raw materials",
         "SELECT ARTICLE || '|' || COUT || '|' || QTE || '|' || VALEUR FROM CONSOMMATION(2, '2026-03-10', "
         "'2026-03-11')",
         {"Ciment 50 kg|500.00|6.000000|3000.00"}},
        {"packaging", "SELECT ARTICLE FROM CONSOMMATION(5, '2026-03-10', '2026-03-11')", {}},
        {"imported",
         "SELECT ARTICLE || '|' || COUT || '|' || QTE || '|' || VALEUR FROM "
         "CONSOMMATION_IMPORT('2026-03-10', "
         "'2026-03-11')",
         {"Ciment 50 kg|500.00|6.000000|3000.00"}},
        {"local",
         "SELECT ARTICLE || '|' || COUT || '|' || QTE || '|' || VALEUR FROM CONSOMMATION_LOCAL('2026-03-10', "
         "'2026-03-11')",
         {"Carreau 30x30|600.00|15.000000|9000.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.expected);
    }
}

// A product of 25 kg made of cement (2 parts by weight) and tiles (3 parts), packed in one carton.
// Per product it needs 25 x 2 / 5 = 10 bags, 25 x 3 / 5 = 15 tiles and 1 carton; on 1 February the
// depot holds 50 bags, 100 tiles and 40 cartons: 5, 6.666667 and 40 products, hence 5, at
// 10 x 500 + 15 x 600 + 1 x 10 = 14 010.00 a product. Four products consume, of the 6 parts of the
// whole recipe, 25 / 6 x parts x 4.
TEST_F(RecapProcedures, DirectProductionByWeight)
{
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) VALUES (60, 'CART', "
         "'Carton', "
         "5, 1)");
    exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) "
         "VALUES (3, '2026-01-01', 60, 1, 40, 10, 400)");
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, QTE_DECHET) VALUES "
         "(1, 50, 3, 1, 2, 1)");
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, QTE_DECHET) VALUES "
         "(2, 50, 1, 1, 3, 1)");
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, QTE_DECHET) VALUES "
         "(3, 50, 60, 2, 1, 0)");
    const Case cases[] = {
        {"per line",
         "SELECT ID_MAT || '|' || QTE_NOM || '|' || SUM_QTE || '|' || EN_STK || '|' || COUT || '|' || "
         "IS_POIDS || "
         "'|' || QTE FROM PROD_DIR_STOCK(1, '2026-02-01', 50, 25)",
         {"3|2.000000|5.000000|50.000000|500.00|1.000000|5.000000",
          "1|3.000000|5.000000|100.000000|600.00|1.000000|6.666667",
          "60|1.000000|5.000000|40.000000|10.00|0.000000|40.000000"}},
        {"products the stock allows",
         "SELECT QTE || '|' || COUT FROM POD_DIR_STOCK(1, '2026-02-01', 50, 25)",
         {"5.000000|14010.00"}},
        {"the same",
         "SELECT QTE || '|' || COUT FROM QTE_POD_DIR_STOCK(1, '2026-02-01', 50, 25)",
         {"5.000000|14010.00"}},
        {"another depot holds nothing",
         "SELECT QTE || '' FROM POD_DIR_STOCK(2, '2026-02-01', 50, 25)",
         {"0.000000"}},
        {"a product without recipe",
         "SELECT QTE || '|' || COUT FROM POD_DIR_STOCK(1, '2026-02-01', 99, 25)",
         {"0.000000|0.00"}},
        {"consumed by four products",
         "SELECT ID_MAT || '|' || SUM_QTE || '|' || QTE_CONS || '|' || CONS FROM CONS_POD_DIR_STOCK(1, "
         "'2026-02-01', 50, 25, 4)",
         {"3|6.000000|33.333333|16666.67", "1|6.000000|50.000000|30000.00", "60|6.000000|16.666667|166.67"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.expected);
    }
}

// A recipe whose quantities sum to nothing consumes nothing instead of failing on a division by zero.
TEST_F(RecapProcedures, ARecipeOfNoQuantityConsumesNothing)
{
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, QTE_DECHET) VALUES "
         "(1, 51, 3, 1, 0, 1)");
    EXPECT_EQ(rows("SELECT QTE_CONS || '|' || CONS FROM CONS_POD_DIR_STOCK(1, '2026-02-01', 51, 25, 4)"),
              QStringList{"0.000000|0.00"});
    EXPECT_EQ(rows("SELECT QTE || '' FROM PROD_DIR_STOCK(1, '2026-02-01', 51, 25)"), QStringList{"0.000000"});
}
