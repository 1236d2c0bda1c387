// The 2025 return built from a month of the test company's documents: sales invoices with stamp duty
// in each band, a credit note, a counter sale, purchases and expenses; the figures compared with
// amounts written here and with the documents summed by hand-written queries.
#include "core/db/database_error.h"
#include "core/procedures/update_scripts.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "tax/g50_builder.h"
#include "tax/g50_old.h"
#include "tax/g50_session.h"
#include "tax/vat_recovery.h"

#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Holds a fresh company whose codes and settings name lines of the return, and the helpers that
// write documents into it. Set-up, documents and returns share one transaction, so a test that
// lets a session undo its work must commit the documents first. The payroll is replaced by a
// function that records its calls and can be made to fail.
class G50Build : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("g50");
        database.setParams(vorta::test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        tr->start();
        // The company's codes name lines of the return.
        exec("UPDATE CODE_TVA SET CODE = 'E3B22' WHERE ID_TVA = 1");
        exec("UPDATE CODE_TVA SET CODE = 'E3B21' WHERE ID_TVA = 2");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (3, 'E3B11', 'Exonéré', 0)");
        // Article 3 goes to E3B21 and the other existing ones to E3B22; article 4, added next, is
        // the exempt one on E3B11. The article passed to sale() therefore chooses the VAT line of
        // the return.
        exec("UPDATE ARTICLES SET ID_CODE_TVA = CASE WHEN ID_ART = 3 THEN 2 ELSE 1 END");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
             "ID_CODE_TVA) VALUES (4, 'LIVRE', 'Livre', 1, 1, 0, 0, 3)");
        // Code 8 is the default of sale(): a rate of 1.5 with a rebate of 30, so 1000 of turnover
        // is taxed on 700 and gives 10.50.
        exec("INSERT INTO CODE_TLS (ID_TLS, CODE, LIBELLE, TAUX, TAUX_REFACT) VALUES (8, 'AUTRES', 'Autres', "
             "1.5, 30)");
        exec("INSERT INTO CODE_TLS (ID_TLS, CODE, LIBELLE, TAUX, TAUX_REFACT) VALUES (9, 'NEANT', 'Néant', "
             "0, 0)");
        // 4321 is the opening credit that a January or yearly return is expected to carry; the
        // label is expected back on the first line of the other taxes.
        exec("UPDATE PARAMETRES SET PRECOMPTE = 4321, AUTRES_CHARGES_LIB = 'TAXE SUR LES PNEUS'");
        exec("UPDATE MAGAZINS SET DIRECTION = 'DIW SETIF', INSPECTION = 'INSP. EL EULMA', RECETTE = 'REC. EL "
             "EULMA' "
             "WHERE ID_MAG = 1");
    }

    void exec(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(*tr, sql, params);
    }
    // Goes by the company's file and not through the fixture's transaction, so it shows only what
    // has been committed.
    QVariant committed(const QString& sql) { return vorta::test::committedValue(copies.company, sql); }

    // Amounts are kept as text and turned into Money by m(), so no binary rounding creeps in
    // between a figure written here and the stored one.
    struct Line
    {
        int article;
        const char* ht;
        const char* rate;
    };

    // A sales document (kind 1 invoice, 5 credit note) with its lines; the header sums them.
    void sale(int kind, const QDate& date, std::initializer_list<Line> lines, const char* stamp = "0",
              int cession = 0, QVariant tls = 8)
    {
        const int id = ++m_header;
        Money ht, tva;
        for (const Line& l : lines) {
            // VAT is rounded on each line and then summed, which decides the stamp band to the
            // centime: 25210.08 at 19 % is 4789.92, so the total is 30 000.00, while one centime
            // more before tax gives 30 000.01.
            const Money lineVat = (m(l.ht) * m(l.rate) / m("100")).rounded(2);
            exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DATE_PIECE, "
                 "QUANTITE, HT, "
                 "TAUX_TVA, TVA, TTC, ID_MAGAZIN, DESTOCKER, CESSION) VALUES (:ID, :H, :K, :A, :D, 1, :HT, "
                 ":R, :TVA, "
                 ":TTC, 1, 0, :C)",
                 {{"ID", ++m_line},
                  {"H", id},
                  {"K", kind},
                  {"A", l.article},
                  {"D", date},
                  {"HT", QVariant::fromValue(m(l.ht))},
                  {"R", QVariant::fromValue(m(l.rate))},
                  {"TVA", QVariant::fromValue(lineVat)},
                  {"TTC", QVariant::fromValue(m(l.ht) + lineVat)},
                  {"C", cession}});
            ht += m(l.ht);
            tva += lineVat;
        }
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "ID_MAGAZIN, "
             "CESSION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, ID_CODE_TLS) VALUES (:ID, :K, :N, :D, 1, 1, "
             ":C, :HT, "
             ":TVA, :TTC, :T, :TLS)",
             {{"ID", id},
              {"K", kind},
              {"N", QStringLiteral("G%1").arg(id)},
              {"D", date},
              {"C", cession},
              {"HT", QVariant::fromValue(ht)},
              {"TVA", QVariant::fromValue(tva)},
              {"TTC", QVariant::fromValue(ht + tva)},
              {"T", QVariant::fromValue(m(stamp))},
              {"TLS", tls}});
    }

    // A purchase (kind 2) invoiced on `date`, recorded for `month`, with lines of (VAT, investment flag)
    // whose goods entered on `entered` (the invoice date when not given).
    void purchase(const QDate& date, int month, std::initializer_list<std::pair<const char*, int>> lines,
                  QDate entered = {})
    {
        // Without a date of its own the goods enter on the invoice date; the two differ only in
        // the test that tells them apart.
        if (!entered.isValid())
            entered = date;
        const int id = ++m_header;
        // The month recorded for recovery is separate from the invoice date, and its year is
        // always 2026. An invoice of November 2025 can thus be recorded for March 2026.
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
             "ID_MAGAZIN, "
             "MOIS, ANNEE) VALUES (:ID, 2, :N, :D, 10, 1, :M, 2026)",
             {{"ID", id}, {"N", QStringLiteral("FA%1").arg(id)}, {"D", date}, {"M", month}});
        for (const auto& [vat, invest] : lines)
            exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                 "ID_MAGAZIN, "
                 "QUANTITE, TVA, INVESTISSEMENT, STOCKER) VALUES (:ID, :H, 2, :D, 2, 1, 1, :TVA, :I, 0)",
                 {{"ID", ++m_line},
                  {"H", id},
                  {"D", entered},
                  {"TVA", QVariant::fromValue(m(vat))},
                  {"I", invest}});
    }

    // Uses one date for both the expense and its invoice. The flag makes it an investment, and the
    // state lets a test write a cancelled one.
    void expense(const QDate& date, int month, const char* vat, int invest = 0, const char* state = "Ok")
    {
        exec(
            "INSERT INTO DEPENSES (ID_DEP, DATE_DEP, DATE_FACT, MONTANT_TVA, MOIS, ANNEE, IS_INVESTISSEMENT, "
            "ETAT) VALUES (:ID, :D, :D, :TVA, :M, 2026, :I, :E)",
            {{"ID", ++m_header},
             {"D", date},
             {"TVA", QVariant::fromValue(m(vat))},
             {"M", month},
             {"I", invest},
             {"E", QString::fromUtf8(state)}});
    }

    // A month of documents: March 2026, with documents of February and April around it.
    void writeMarch()
    {
        const QDate d(2026, 3, 10);
        // The first four invoices sit on the edges of the stamp bands: the first has exactly the
        // upper limit of band 1 and the second goes past it by one centime.
        sale(1, d, {{1, "25210.08", "19"}}, "300");                 // TTC 30 000.00: band 1
        sale(1, d, {{1, "25210.09", "19"}}, "300");                 // TTC 30 000.01: band 2
        sale(1, d, {{3, "91743.12", "9"}}, "1500");                 // TTC 100 000.00: band 2
        sale(1, d, {{1, "84033.62", "19"}, {4, "5", "0"}}, "2000"); // TTC 100 005.01: band 3
        // Falls on the last day of the month and bears no stamp: it counts for the VAT and the
        // turnover but for no stamp band.
        sale(1, QDate(2026, 3, 31), {{2, "12345.67", "19"}, {4, "1000", "0"}});
        sale(1, d, {{1, "999", "19"}}, "0", 1);                // a transfer of assets
        sale(5, d, {{1, "2000", "19"}});                       // credit note
        // The last day of February and the first of April frame the month, so a period bound that
        // is off by one day changes the turnover and the stamp totals.
        sale(1, QDate(2026, 2, 28), {{1, "777", "19"}}, "50"); // another month
        sale(1, QDate(2026, 4, 1), {{1, "888", "19"}}, "50");
        purchase(QDate(2026, 3, 5), 3, {{"1900.40", 0}, {"380", 1}});
        purchase(QDate(2025, 11, 5), 3, {{"150.50", 0}}); // recorded late: omitted
        purchase(QDate(2026, 2, 27), 2, {{"999", 0}});    // February's
        expense(QDate(2026, 3, 12), 3, "95.10");
    }

    // Gathers what a build needs from the company as it stands at the time of the call. Codes
    // changed by a test are therefore seen, provided that the change comes first.
    G50BuildInput input(const G50Period& period, G50Type type = G50Type::WithStamp)
    {
        G50BuildInput in;
        in.period = period;
        in.type = type;
        // A fixed day, because the return prints it: it comes back as "15/04/2026".
        in.today = QDate(2026, 4, 15);
        in.company = readG50Company(*tr, QStringLiteral("Sétif"), payrollCode);
        in.tlsCodes = tlsCodes(*tr);
        in.vatCodes = vatCodes(*tr);
        // Captures the fixture, so a test can set payrollFailure before the build and read the
        // recorded calls after it.
        in.payroll = [this](const QString& code, int m1, int m2, int year) {
            payrollCalls << QStringLiteral("%1 %2-%3 %4").arg(code).arg(m1).arg(m2).arg(year);
            if (payrollFailure)
                throw PayrollError(*payrollFailure);
            // The centimes are there to be dropped: the return shows 250000 and 31000, where
            // rounding would give 250001 and 31001.
            return PayrollIrg{m("250000.75"), m("31000.99")};
        };
        return in;
    }

    // Takes the stored return of the period and variant when there is one, else an empty one, then
    // fills, stores and reads it back. What the tests check has thus been through the table's
    // columns and not only through memory.
    G50Return build(const G50Period& period, G50Type type = G50Type::WithStamp)
    {
        G50Return r = findG50Return(*tr, period.kindLetter(), period.number, type).value_or(G50Return());
        fillG50Return(r, input(period, type), *tr);
        storeG50Return(*tr, r);
        return *findG50Return(*tr, period.kindLetter(), period.number, type);
    }

    vorta::test::CompanyCopies copies;
    db::Database database;
    std::unique_ptr<db::Transaction> tr;
    QString payrollCode = QStringLiteral("001");
    // Empty while the payroll answers; a text here makes it throw PayrollError with that message.
    std::optional<QString> payrollFailure;
    QStringList payrollCalls;
    int m_header = 9000;
    int m_line = 9000;
};

const G50Period kMarch{"M", 3, 2026};

// Checks a whole month, line by line, against amounts worked out by hand, so that a change of
// rounding shows at the line where it happens and not only in the final sum.
TEST_F(G50Build, AMonthOfDocumentsGivesItsFigures)
{
    writeMarch();
    const G50Return r = build(kMarch);
    // Rounding differs by step. Turnover is cut to tens: 146 799.46 gives 146790, and the exempt 1
    // 005 gives 1000. Duty is rounded to the unit: 91740 at 9 % is 8256.60, so 8257. Deductions
    // are rounded too: 1 900.40 and 95.10 make 1 995.50, so 1996. They total 2907, and 36147 less
    // 2907 leaves 33240. The amount to pay adds 33240, 2515, 31000 and 4100.
    const std::pair<const char*, const char*> expected[] = {
        {"P3_TIMBRE_L1_CA", "30000.00"},
        {"P3_TIMBRE_L1_TX", "1"},
        {"P3_TIMBRE_L1_MT", "300.00"},
        {"P3_TIMBRE_L2_CA", "130000.01"},
        {"P3_TIMBRE_L2_TX", "1.5"},
        {"P3_TIMBRE_L2_MT", "1800.00"}, // charged 300 + 1 500, not 1.5 % of the band's turnover
        {"P3_TIMBRE_L3_CA", "100005.01"},
        {"P3_TIMBRE_L3_MT", "2000.00"},
        {"P3_TIMBRE_TOT_MT", "4100.00"},
        // E3B22 at 19 %: 25 210.08 + 25 210.09 + 84 033.62 + 12 345.67 = 146 799.46
        {"P4_A_E3B22_CATOT", "146790"},
        {"P4_A_E3B22_CAIMP", "146790"},
        {"P4_A_E3B22_CAEXO", "0"},
        {"P4_A_E3B22_TX", "19"},
        {"P4_A_E3B22_DRT", "27890"},
        {"P4_A_E3B21_CATOT", "91740"},
        {"P4_A_E3B21_DRT", "8257"},
        {"P4_A_E3B11_CATOT", "1000"},
        {"P4_A_E3B11_CAEXO", "1000"},
        {"P4_A_E3B11_CAIMP", "0"},
        {"P4_A_E3B11_DRT", "0"},
        {"P4_C_TOT_DROITS_DUS", "36147"},
        {"P4_B_E3B91_MT", "0"},
        {"P4_B_E3B92_MT", "1996"},
        {"P4_B_E3B93_MT", "380"},
        {"P4_B_E3B95_MT", "380"},
        {"P4_B_E3B96_MT", "151"},
        {"P4_C_TOT_DED_B", "2907"},
        {"P4_C_E3B00_TVA_PAY", "33240"},
        // TLS: 239 547.58 of invoices (the credit note counts no turnover), 30 % rebate, 1.5 %.
        {"P2_M_AUTRES_CA", "239547"},
        {"P2_M_AUTRES_BASE", "167683"},
        {"P2_M_AUTRES_MT", "2515"},
        {"P2_TOTAL_MT_5", "2515"},
        {"P1_IRG_E1L20_BASE", "250000"},
        {"P1_IRG_E1L20_MT", "31000"},
        {"P1_IRG_TOT_MT", "31000"},
        {"MONTANT_A_PAYER", "70855.00"},
    };
    for (const auto& [column, amount] : expected) {
        SCOPED_TRACE(column);
        // m() is applied to the expected text as well, so "146790" and "146790.00" compare as the
        // same amount.
        EXPECT_EQ(r.amount(column), m(amount)) << r.amount(column).toString(4).toStdString();
    }
    EXPECT_EQ(r.text("PERIODE"), "M 3/2026");
    EXPECT_EQ(r.text("M_T_G50"), "M");
    EXPECT_EQ(r.integer("MOIS"), 3);
    EXPECT_EQ(r.integer("ANNEE"), 2026);
    EXPECT_EQ(r.text("P1_PERIODE_A"), "Sétif");
    EXPECT_EQ(r.text("P1_PERIODE_LE"), "15/04/2026");
    EXPECT_EQ(r.text("P1_INSPECTION"), "INSP. EL EULMA");
    // The label writes the rate with a decimal comma, while the rate column next to it holds the
    // number 1.5.
    EXPECT_EQ(r.text("P3_TIMBRE_L2_LIB"), "TIMBRE SUR VENTES TAUX : 1,5 %");
    EXPECT_EQ(r.text("P3_AUTRES_L1_LIB"), "TAXE SUR LES PNEUS");
    // One call for the build, with the month as both ends of the range.
    EXPECT_EQ(payrollCalls, QStringList{"001 3-3 2026"});
}

// Compares the builder with a query that knows nothing of it, so a document dropped or counted
// twice shows even when the written amounts above were adapted to the builder.
TEST_F(G50Build, TheVatLinesAgreeWithTheDocumentsSummedByHand)
{
    writeMarch();
    const G50Return r = build(kMarch);
    // Every invoice line of March that is no transfer of assets, by its article's code.
    db::Query q(
        *tr,
        "SELECT C.CODE, SUM(S.HT), SUM(IIF(S.TAUX_TVA = 0, S.HT, 0)), MAX(C.TAUX) FROM SORTIES S "
        "JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = S.ID_ENTETE JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
        "JOIN CODE_TVA C ON C.ID_TVA = A.ID_CODE_TVA WHERE E.NATURE_SORTIE = 1 AND E.CESSION = 0 "
        "AND EXTRACT(MONTH FROM E.DATE_PIECE) = 3 AND EXTRACT(YEAR FROM E.DATE_PIECE) = 2026 "
        "GROUP BY C.CODE");
    q.open();
    int codes = 0;
    Money dues;
    while (q.next()) {
        ++codes;
        // The code itself gives the column's name, so "E3B22" leads to P4_A_E3B22_CATOT and its
        // neighbours. It is trimmed because a blank at its end would name no column.
        const QString line = "P4_A_" + q.value(0).toString().trimmed();
        SCOPED_TRACE(line.toStdString());
        const Money total = moneyFromVariant(q.value(1)), exempt = moneyFromVariant(q.value(2));
        EXPECT_EQ(r.amount(line + "_CATOT"), truncToTen(total));
        EXPECT_EQ(r.amount(line + "_CAEXO"), truncToTen(exempt));
        // The subtraction comes before the cut to tens. Cutting both terms first could give
        // another figure: 1019 less 15 is 1004, so 1000, but 1010 less 10 would be 1000 as well,
        // while 1020 less 15 is 1005, so 1000 against 1010.
        EXPECT_EQ(r.amount(line + "_CAIMP"), truncToTen(total - exempt));
        dues += r.amount(line + "_DRT");
    }
    // Also makes sure that the loop ran, since a query without rows would check no line at all.
    EXPECT_EQ(codes, 3);
    EXPECT_EQ(r.amount("P4_C_TOT_DROITS_DUS"), dues);
    const Money stamps =
        moneyFromVariant(value("SELECT SUM(TOTAL_TTC) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1 "
                               "AND CESSION = 0 AND TIMBRE <> 0 AND DATE_PIECE BETWEEN '2026-03-01' "
                               "AND '2026-03-31'"));
    // The bands share out every stamped invoice without loss or overlap: 30 000.00, 130 000.01 and
    // 100 005.01 make 260 005.02. The invoice of 31 March has no stamp and stays out of both
    // sides.
    EXPECT_EQ(r.amount("P3_TIMBRE_L1_CA") + r.amount("P3_TIMBRE_L2_CA") + r.amount("P3_TIMBRE_L3_CA"),
              stamps);
}

// The deductions of a return are the VAT-recovery statements of its period, for a month and a quarter:
// the invoice date chooses between the period's purchases and the omitted VAT, not the day the goods
// entered, an expense of an investment is an investment and a cancelled expense deducts nothing.
TEST_F(G50Build, TheDeductionsAreTheRecoveryStatementsOfThePeriod)
{
    // The two purchases added below have their invoice and their goods in different months, so
    // using the wrong date moves 500 or 40 from one deduction line to the other.
    writeMarch();
    purchase(QDate(2026, 2, 25), 3, {{"500", 0}}, QDate(2026, 3, 2)); // February's invoice, in late
    purchase(QDate(2026, 3, 3), 3, {{"40", 0}}, QDate(2026, 2, 26));  // March's, its goods earlier
    expense(QDate(2026, 3, 20), 3, "60", 1);
    expense(QDate(2026, 3, 21), 3, "70", 0, "Annulé"); // a cancelled expense deducts nothing
    struct Case
    {
        G50Period period;
        const char *purchases, *investments, *omitted; // E3B92, E3B93, E3B96
        const char *monthList, *omittedList;           // the statements' VAT
    };
    // The return rounds to the unit and the statements keep the centimes: for March 1 900.40,
    // 95.10 and 40 make 2 035.50, declared as 2036, and with the 440 of investments the list sums
    // to 2 475.50. The purchase of 500 is absent from February because it is recorded for March.
    const Case cases[] = {
        {{"M", 2, 2026}, "999", "0", "0", "999", "0"},
        // 1 900.40 + 95.10 + 40; 380 + 60; 150.50 + 500
        {kMarch, "2036", "440", "651", "2475.50", "650.50"},
        // February's 999 and 500 join the quarter's own invoices; only November's is late
        {{"T", 1, 2026}, "3535", "440", "151", "3974.50", "150.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period.text().toStdString());
        G50Return r;
        // Filled but never stored, so no case leaves a return behind that the next one could find.
        fillG50Return(r, input(c.period), *tr);
        EXPECT_EQ(r.amount("P4_B_E3B92_MT"), m(c.purchases));
        EXPECT_EQ(r.amount("P4_B_E3B93_MT"), m(c.investments));
        EXPECT_EQ(r.amount("P4_B_E3B96_MT"), m(c.omitted));
        // Sums the recovery lines of the period: with false its own purchases and investments
        // together, with true the omitted ones.
        const auto vat = [&](bool omitted) {
            Money sum;
            for (const RecoveryLine& l : recoveryLines(*tr, c.period, omitted))
                sum += l.vat;
            return sum;
        };
        EXPECT_EQ(vat(false), m(c.monthList));
        EXPECT_EQ(vat(true), m(c.omittedList));
        // The older return deducts the same.
        const G50OldFigures old = readG50OldFigures(*tr, c.period, 0);
        // The older figures keep the centimes, so they are compared with the statements and not
        // with the rounded lines of the new return.
        EXPECT_EQ(old.purchaseVat + old.investmentVat, m(c.monthList));
        EXPECT_EQ(old.omittedVat, m(c.omittedList));
    }
}

// A stamp line declares the duty its band's invoices charged: one invoice of 109 956 charged 1 099.56
// under the company's stamp rules, which the band's 2 % of its turnover would make 2 199.12.
TEST_F(G50Build, TheStampLinesDeclareTheDutyCharged)
{
    sale(1, QDate(2026, 5, 6), {{1, "92400", "19"}}, "1099.56"); // TTC 109 956
    sale(1, QDate(2026, 5, 7), {{1, "8403.36", "19"}}, "100");   // TTC 9 999.99, charged 1 %
    const G50Return r = build({"M", 5, 2026});
    // 92400 with 19 % VAT makes 109 956, which falls in the third band; the second band stays
    // empty and has to show zeros.
    EXPECT_EQ(r.amount("P3_TIMBRE_L3_CA"), m("109956"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L3_TX"), m("2"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L3_MT"), m("1099.56"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L1_MT"), m("100"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L2_CA"), m("0"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L2_MT"), m("0"));
    // 1 099.56 and 100 charged make 1 199.56, the sum of the two documents' own stamps.
    EXPECT_EQ(r.amount("P3_TIMBRE_TOT_MT"), m("1199.56"));
    // The period's documents charged what the sales recap of the period sums.
    EXPECT_EQ(
        r.amount("P3_TIMBRE_TOT_MT"),
        moneyFromVariant(value("SELECT TIMBRE FROM RECAP_FACTURE_VENTE('2026-05-01', '2026-05-31', 1)")));
}

// Places three earlier returns in the table by hand and fills each case without storing it, so the
// credit found can come only from these rows or from the company's opening credit.
TEST_F(G50Build, TheCreditCarriedComesFromTheNearestEarlierReturn)
{
    struct Case
    {
        G50Period period;
        G50Type type;
        const char* expected;
    };
    // January carries the year's opening credit; a later month the credit of the nearest earlier
    // return of its kind and variant; a quarter never sees the monthly returns.
    exec("INSERT INTO G50_2025 (ID_G50_2025, TYPE_G50, M_T_G50, MOIS, ANNEE, P4_C_E3B99_PREC_RPT) VALUES "
         "(-1, 1, 'M', 1, 2026, 1250)");
    exec("INSERT INTO G50_2025 (ID_G50_2025, TYPE_G50, M_T_G50, MOIS, ANNEE, P4_C_E3B99_PREC_RPT) VALUES "
         "(-2, 2, 'M', 1, 2026, 700)");
    // February has a return but a NULL credit. March is still expected to carry 1250, so the
    // search passes over this row and goes back to January.
    exec("INSERT INTO G50_2025 (ID_G50_2025, TYPE_G50, M_T_G50, MOIS, ANNEE, P4_C_E3B99_PREC_RPT) VALUES "
         "(-3, 1, 'M', 2, 2026, NULL)");
    // January and the yearly return take the opening 4321, even though a January return is stored.
    // The variant without stamp finds its own 700 and not the 1250 of the other. The second
    // quarter gets 0, as no quarterly return exists and the monthly ones do not count for it.
    const Case cases[] = {
        {{"M", 1, 2026}, G50Type::WithStamp, "4321"}, {{"M", 2, 2026}, G50Type::WithStamp, "1250"},
        {{"M", 3, 2026}, G50Type::WithStamp, "1250"}, {{"M", 3, 2026}, G50Type::WithoutStamp, "700"},
        {{"T", 2, 2026}, G50Type::WithStamp, "0"},    {{"A", 1, 2026}, G50Type::WithStamp, "4321"},
    };
    for (const Case& c : cases) {
        // The variant belongs in the trace, as March appears twice and the period alone would not
        // tell which case failed.
        SCOPED_TRACE(c.period.text().toStdString() + " " + std::to_string(int(c.type)));
        G50Return r;
        fillG50Return(r, input(c.period, c.type), *tr);
        EXPECT_EQ(r.amount("P4_B_E3B91_MT"), m(c.expected));
    }
}

// Uses March's documents again: February's, left out of the monthly return, now belong to the
// period, while the invoice of 1 April still does not.
TEST_F(G50Build, AQuarterSpansItsThreeMonths)
{
    writeMarch();
    G50Return r;
    fillG50Return(r, input({"T", 1, 2026}), *tr);
    EXPECT_EQ(r.text("M_T_G50"), "T");
    // For a quarter this column holds the number of the quarter, here 1, and not a month; M_T_G50
    // says how to read it.
    EXPECT_EQ(r.integer("MOIS"), 1);
    EXPECT_EQ(r.text("PERIODE"), "T 1/2026");
    // February's invoice of 777 joins March's 146 799.46 on the normal rate.
    EXPECT_EQ(r.amount("P4_A_E3B22_CATOT"), m("147570"));
    // February's purchase of 999 joins March's: the late one of November stays omitted VAT.
    EXPECT_EQ(r.amount("P4_B_E3B92_MT"), m("2995"));
    // 150.50 rounded. November is before the quarter as it is before March, so the omitted VAT is
    // the same as in the monthly return.
    EXPECT_EQ(r.amount("P4_B_E3B96_MT"), m("151"));
    // The quarter is read from the payroll in one call covering months 1 to 3, not in three calls.
    EXPECT_EQ(payrollCalls, QStringList{"001 1-3 2026"});
}

TEST_F(G50Build, TheVariantsFillTheirOwnPages)
{
    writeMarch();
    const G50Return without = build(kMarch, G50Type::WithoutStamp);
    // Left empty, not zero: this variant does not touch the stamp lines, not even their labels.
    EXPECT_TRUE(without.isEmpty("P3_TIMBRE_L1_LIB"));
    EXPECT_EQ(without.amount("P3_TIMBRE_TOT_MT"), m("0"));
    EXPECT_EQ(without.amount("P4_A_E3B22_CATOT"), m("146790"));
    EXPECT_EQ(without.integer("TYPE_G50"), 2);

    // The build before this one has called the payroll; clearing the list lets the check below
    // speak of the stamp variant alone.
    payrollCalls.clear();
    const G50Return stampOnly = build(kMarch, G50Type::StampOnly);
    EXPECT_EQ(stampOnly.amount("P3_TIMBRE_TOT_MT"), m("4100"));
    EXPECT_TRUE(stampOnly.isEmpty("P4_A_E3B22_CATOT"));
    EXPECT_TRUE(stampOnly.isEmpty("P4_B_E3B92_MT"));
    EXPECT_TRUE(stampOnly.isEmpty("P1_IRG_E1L20_MT"));
    EXPECT_TRUE(payrollCalls.isEmpty());
    // With the other pages empty, the amount to pay is the stamp duty alone.
    EXPECT_EQ(stampOnly.amount("MONTANT_A_PAYER"), m("4100"));
}

TEST_F(G50Build, ARebuildReplacesWhatItFillsAndKeepsWhatTheUserEntered)
{
    writeMarch();
    G50Return first = build(kMarch);
    // The first three amounts are in columns the build does not fill, and the fourth is in one
    // that it does. The rebuild has to keep the former and replace the latter.
    first.setAmount("P1_IBS_ICBS_L1_MT", m("10000"));
    first.setAmount("P4_C_E3B97_MT", m("500"));
    first.setAmount("P4_A_E3B33_TX", m("19"));
    first.setAmount("P4_B_E3B92_MT", m("1"));
    storeG50Return(*tr, first);
    const qint64 id = first.integer("ID_G50_2025");

    const G50Return again = build(kMarch);
    // The same id and a single row show that storing again updates the return in place and does
    // not add a second one for the period.
    EXPECT_EQ(again.integer("ID_G50_2025"), id);
    EXPECT_EQ(value("SELECT COUNT(*) FROM G50_2025").toInt(), 1);
    EXPECT_EQ(again.amount("P1_IBS_ICBS_L1_MT"), m("10000"));
    EXPECT_EQ(again.amount("P4_C_E3B97_MT"), m("500"));
    EXPECT_EQ(again.amount("P4_A_E3B33_TX"), m("19"));
    EXPECT_EQ(again.amount("P4_B_E3B92_MT"), m("1996"));
    // The kept entries count in the new total, which is therefore worked out from the whole return
    // and not from the filled lines only: 70855, 10000 and 500 make 81355.
    EXPECT_EQ(again.amount("MONTANT_A_PAYER"), m("70855") + m("10000") + m("500"));
}

TEST_F(G50Build, APayrollFailureStopsTheBuildInFrench)
{
    writeMarch();
    G50Return stored = build(kMarch);
    // Differs from the 31000 that the payroll gives, so an amount lost or overwritten by the
    // failed build can be seen.
    stored.setAmount("P1_IRG_E1L20_MT", m("999"));
    storeG50Return(*tr, stored);
    // Read again from the table, so the record starts without pending changes and the check on
    // changedColumns sees only what the failed build did.
    G50Return r = *findG50Return(*tr, "M", 3, G50Type::WithStamp);
    payrollFailure = QStringLiteral("Base PAIE introuvable : /paie/DOS001.fdb");
    try {
        fillG50Return(r, input(kMarch), *tr);
        // Reached only when nothing was thrown; the test would otherwise pass without having
        // checked any message.
        FAIL() << "built on a payroll that could not be read";
    } catch (const G50BuildError& e) {
        EXPECT_TRUE(e.message().contains("IRG sur salaires")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Base PAIE introuvable : /paie/DOS001.fdb"));
    }
    // Nothing may be half filled: the payroll has to be read before the first column of the record
    // is set.
    EXPECT_TRUE(r.changedColumns().empty());
    EXPECT_EQ(r.amount("P1_IRG_E1L20_MT"), m("999"));
}

TEST_F(G50Build, ACompanyWithoutPayrollKeepsWhatTheUserTyped)
{
    // Blanks only, which has to count as no code at all: the payroll is not asked, and the typed
    // amount stays as it is.
    payrollCode = QStringLiteral("  ");
    G50Return r;
    r.setAmount("P1_IRG_E1L20_MT", m("1234"));
    fillG50Return(r, input(kMarch), *tr);
    EXPECT_TRUE(payrollCalls.isEmpty());
    EXPECT_EQ(r.amount("P1_IRG_E1L20_MT"), m("1234"));
}

// July has no documents, yet the stamp lines keep their labels and rates and show zero turnover.
TEST_F(G50Build, APeriodWithoutSalesStillLabelsItsStampLines)
{
    G50Return r;
    fillG50Return(r, input({"M", 7, 2026}), *tr);
    EXPECT_EQ(r.text("P3_TIMBRE_L1_LIB"), "TIMBRE SUR VENTES TAUX : 1 %");
    EXPECT_EQ(r.text("P3_TIMBRE_L3_LIB"), "TIMBRE SUR VENTES TAUX : 2 %");
    EXPECT_EQ(r.amount("P3_TIMBRE_L2_TX"), m("1.5"));
    // The column holds a zero and is not NULL; amount() alone could not tell, since an empty
    // column also reads as 0.
    EXPECT_FALSE(r.isEmpty("P3_TIMBRE_L2_CA"));
    // The payroll's tax is all that remains to pay: no sales, no stamps and no earlier return to
    // carry a credit from.
    EXPECT_EQ(r.amount("MONTANT_A_PAYER"), m("31000"));
}

TEST_F(G50Build, ACodeNamingNoLineStopsTheBuild)
{
    // The first does not have the form of a line's code. The second has the form, but names the
    // credit carried forward and no line of sales. The third holds a quote and dashes, which must
    // not reach an SQL text built from the code.
    const char* codes[] = {"N", "E3B99", "A'--"};
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        exec("UPDATE CODE_TVA SET CODE = :C WHERE ID_TVA = 3", {{"C", QString::fromLatin1(code)}});
        G50Return r;
        try {
            fillG50Return(r, input(kMarch), *tr);
            FAIL() << "built";
        } catch (const G50BuildError& e) {
            // The message has to quote the code as it was typed, so that the user can find it in
            // the table; none of the three is longer than five characters.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(code).left(5))) << e.message().toStdString();
            // What the return expects, and where the user gives it.
            EXPECT_TRUE(e.message().contains("E3B11, E3B12")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("« Tables » > « Code T.V.A. »")))
                << e.message().toStdString();
        }
    }
}

TEST_F(G50Build, AStoredReturnIsChangedOnlyWhenTheUserSaysSo)
{
    writeMarch();
    ScriptedInteraction ui;
    {
        // The block ends the first session before the next one is opened on the same transaction.
        G50Session first(*tr, ui);
        first.start(input(kMarch));
        first.record().setAmount("P1_IBS_ICBS_L1_MT", m("777"));
        first.validate();
    }
    // No question is asked when the period has no stored return yet.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM G50_2025").toInt(), 1);
    // A purchase typed since: a rebuild would change the deductions.
    purchase(QDate(2026, 3, 20), 3, {{"1000", 0}});
    // Commits the purchase by itself, so that it stays whatever a later session undoes.
    tr->commitRetaining();

    struct Case
    {
        bool answer;
        const char* deductions;
        bool rebuilt;
    };
    // The refusal has to come first: it must leave the 1996 stored, and only then can the consent
    // change it. The rebuild adds the purchase of 1000 to 1 995.50, so 2 995.50 is declared as
    // 2996.
    for (const Case& c : {Case{false, "1996", false}, Case{true, "2996", true}}) {
        SCOPED_TRACE(c.answer);
        ui.messages.clear();
        ui.confirmAnswers = {c.answer};
        G50Session again(*tr, ui);
        again.start(input(kMarch));
        // Compared letter for letter with the text that the user sees, including its spelling.
        EXPECT_EQ(ui.messages, QStringList{"G50 existe voullez vous la modifiée...?"});
        EXPECT_EQ(again.rebuilt(), c.rebuilt);
        // A session that left the return alone has nothing to keep, while a rebuilt one waits for
        // validate() or close().
        EXPECT_EQ(again.pending(), c.rebuilt);
        EXPECT_EQ(again.record().amount("P4_B_E3B92_MT"), m(c.deductions));
        EXPECT_EQ(again.record().amount("P1_IBS_ICBS_L1_MT"), m("777"));
        EXPECT_EQ(value("SELECT COUNT(*) FROM G50_2025").toInt(), 1);
        // The table already agrees with the record before validate(): start() stores the rebuilt
        // return within the transaction.
        EXPECT_EQ(moneyFromVariant(value("SELECT P4_B_E3B92_MT FROM G50_2025")), m(c.deductions));
        again.validate();
    }
    EXPECT_EQ(moneyFromVariant(committed("SELECT P4_B_E3B92_MT FROM G50_2025")), m("2996"));
}

TEST_F(G50Build, ClosingWithoutKeepingUndoesTheBuild)
{
    writeMarch();
    // The documents are committed first; otherwise undoing the session's work would take them away
    // too, and the second pass would build an empty month.
    tr->commitRetaining();
    struct Case
    {
        bool keep;
        int stored;
    };
    // Refusing comes first and leaves no return, so the second session starts from an empty table
    // and is not asked whether to change an existing one.
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.keep);
        ScriptedInteraction ui;
        ui.confirmAnswers = {c.keep};
        G50Session session(*tr, ui);
        session.start(input(kMarch));
        // The return is in the table as soon as the session has started, before any answer, but
        // only inside the transaction.
        EXPECT_EQ(value("SELECT COUNT(*) FROM G50_2025").toInt(), 1);
        session.close();
        EXPECT_EQ(ui.messages, QStringList{"Enregistrer les modifications?"});
        EXPECT_EQ(value("SELECT COUNT(*) FROM G50_2025").toInt(), c.stored);
        // Checked from outside the transaction as well: keeping has to commit the return, not just
        // leave it in place.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM G50_2025").toInt(), c.stored);
    }
}

// A purchase, attached invoice or expense of the period without its recovery month is deducted by no
// return: the build says how many there are and the VAT they leave out.
TEST_F(G50Build, ABuildSaysHowManyPurchasesItLeftOutForAMissingMonth)
{
    writeMarch();
    purchase(QDate(2026, 3, 12), 3, {{"25000", 0}, {"650", 0}});
    purchase(QDate(2026, 3, 14), 3, {{"0", 0}});  // no VAT: nothing lost
    purchase(QDate(2026, 4, 2), 4, {{"100", 0}}); // April's
    expense(QDate(2026, 3, 20), 3, "190");
    // For the purchases it is the month that is missing and for the expense below the year; either
    // gap is enough to keep a document out of the returns.
    exec("UPDATE ENTETE_ENTREES SET MOIS = NULL WHERE DATE_FACT IN ('2026-03-12', '2026-03-14', "
         "'2026-04-02')");
    exec("UPDATE DEPENSES SET ANNEE = NULL WHERE DATE_FACT = '2026-03-20'");
    ScriptedInteraction ui;
    G50Session session(*tr, ui);
    session.start(input(kMarch));
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join("\n").toStdString();
    // Two documents, not three lines: the purchase counts once for its 25 000 and 650, the expense
    // adds 190, together 25 840. The purchase without VAT is not counted, and April's belongs to
    // another period.
    EXPECT_TRUE(ui.messages[0].startsWith(QString::fromUtf8(
        "2 achat(s) de la période (T.V.A. 25 840.00 DA) n'ont pas de « Récupération T.V.A. Mois / Année »")))
        << ui.messages[0].toStdString();
    const RecoveryGap april =
        recoveryWithoutMonth(*tr, returnMonths(G50Period{QStringLiteral("M"), 4, 2026}));
    EXPECT_EQ(april.documents, 1);
    EXPECT_EQ(april.vat, m("100"));
    // Once the month is given, the return deducts it and says nothing more.
    exec("UPDATE ENTETE_ENTREES SET MOIS = 3 WHERE MOIS IS NULL AND DATE_FACT < '2026-04-01'");
    exec("UPDATE DEPENSES SET ANNEE = 2026");
    // April's purchase still has no month. It must not be counted here, since the gap is looked
    // for by the dates of the period asked for.
    EXPECT_EQ(recoveryWithoutMonth(*tr, returnMonths(G50Period{QStringLiteral("M"), 3, 2026})).documents, 0);
}

TEST_F(G50Build, AFailedBuildLeavesNothingStored)
{
    writeMarch();
    ScriptedInteraction ui;
    payrollFailure = QStringLiteral("Clé [PAIE] Serveur absente ou vide.");
    G50Session session(*tr, ui);
    // The error leaves start() and reaches the caller; the session does not turn it into a message
    // of its own.
    EXPECT_THROW(session.start(input(kMarch)), G50BuildError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM G50_2025").toInt(), 0);
    // With nothing built there is nothing to keep, so closing the window must not lead to the
    // question about saving.
    EXPECT_FALSE(session.pending());
}

// Holds the code's list of columns against the table as the database describes it: names, order,
// decimals, precision and text lengths. A column added on one side only fails here.
TEST(G50Tables, TheCompanyTableHoldsEveryColumnOfTheReturn)
{
    const QString path = vorta::test::freshCompanyCopy("g50_columns");
    db::Database database;
    database.setParams(vorta::test::embeddedParams(path));
    database.connect();
    db::Transaction tr(database);
    tr.start();
    db::Query q(tr,
                "SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
                "F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                "R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'G50_2025' ORDER BY R.RDB$FIELD_POSITION");
    q.open();
    QStringList stored;
    while (q.next()) {
        const QString name = q.value(0).toString();
        stored << name;
        const G50Column* c = g50Column(name);
        // A name unknown to the code gives a null pointer, so the test has to stop before using
        // it.
        ASSERT_NE(c, nullptr) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        if (c->kind == G50ColumnKind::Amount || c->kind == G50ColumnKind::Rate) {
            // Firebird gives the number of decimals as a negative scale, so -2 means two decimals;
            // the precision is 9 digits for a rate and 18 for an amount.
            EXPECT_EQ(q.value(2).toInt(), -2);
            EXPECT_EQ(q.value(3).toInt(), c->kind == G50ColumnKind::Rate ? 9 : 18);
        }
        if (c->kind == G50ColumnKind::Text) {
            EXPECT_EQ(q.value(4).toInt(), c->size);
        }
    }
    QStringList expected;
    for (const G50Column& c : g50Columns())
        expected << c.name;
    // The loop above finds columns that the code lacks; this finds those that the table lacks, and
    // a different order as well, since the query sorts by position.
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(expected.size(), 251);
}

TEST(G50Tables, TheUpdateGivesAnOlderTableTheColumnsItLacks)
{
    const QString path = vorta::test::freshCompanyCopy("g50_update");
    // Takes text and number columns alike, so that the update is checked for giving back the right
    // type and not just the name.
    const char* dropped[] = {"P4_C_E3B99_PREC_RPT", "P3_AUTRES_L3_LIB", "P1_IRS_E1M30_TX", "MONTANT_A_PAYER"};
    {
        db::Database database;
        database.setParams(vorta::test::embeddedParams(path));
        database.connect();
        db::Transaction tr(database);
        tr.start();
        // The audit trigger names every column; the update writes it again afterwards.
        db::executeSql(tr, "DROP TRIGGER AUD_G50_2025");
        // The trigger's removal has to be committed before the columns go, as the trigger depends
        // on them until then.
        tr.commitRetaining();
        for (const char* column : dropped)
            db::executeSql(tr, QStringLiteral("ALTER TABLE G50_2025 DROP %1").arg(QLatin1String(column)));
        tr.commit();
    }
    db::Database database;
    database.setParams(vorta::test::embeddedParams(path));
    database.connect();
    db::Transaction tr(database);
    tr.start();
    // The scripts are those of the runtime folder, run on a new connection, after the first one
    // has committed the reduced table and closed.
    const procedures::UpdateReport report =
        procedures::runUpdateScripts(tr, procedures::UpdateScripts::load(vorta::test::runtimeDir()));
    ASSERT_TRUE(report.ok());
    // Commits the new columns before the catalogue is read and a return is written into them.
    tr.commitRetaining();
    for (const char* column : dropped) {
        SCOPED_TRACE(column);
        db::Query q(tr, "SELECT F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH FROM "
                        "RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                        "WHERE R.RDB$RELATION_NAME = 'G50_2025' AND R.RDB$FIELD_NAME = :C");
        q.bind("C", QString::fromLatin1(column));
        q.open();
        // No row means that the update did not give the column back.
        ASSERT_TRUE(q.next());
        const G50Column* c = g50Column(QString::fromLatin1(column));
        if (c->kind == G50ColumnKind::Text) {
            EXPECT_EQ(q.value(2).toInt(), c->size);
        } else {
            EXPECT_EQ(q.value(0).toInt(), -2);
            EXPECT_EQ(q.value(1).toInt(), c->kind == G50ColumnKind::Rate ? 9 : 18);
        }
    }
    // A return stores and reads back every column again.
    G50Return r;
    // A credit of 5000 with no duty against it has to be carried forward whole. It is set in one
    // column and read from another, which is one of those just added again.
    r.setAmount("P4_B_E3B91_MT", m("5000"));
    r.setText("P3_AUTRES_L3_LIB", "TAXE");
    storeG50Return(tr, r);
    EXPECT_EQ(moneyFromVariant(db::selectValue(tr, "SELECT P4_C_E3B99_PREC_RPT FROM G50_2025")), m("5000"));
    EXPECT_EQ(db::selectValue(tr, "SELECT P3_AUTRES_L3_LIB FROM G50_2025").toString(), "TAXE");
}

} // namespace
} // namespace vorta::tax
