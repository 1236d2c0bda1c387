// The VAT-recovery statement: which pass lists an invoice declared in a period (the month rule of
// omitted VAT, across a year boundary too), and the view RECUP_TVA read by both passes on the test
// company.
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/test_company.h"
#include "tax/vat_recovery.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Checks how a declaration period becomes a range of months, then which invoices the two passes of
// the recovery statement list for it. The database tests insert purchases and an expense into a
// fresh copy of the test company and read them back through the statement, the declared list and
// the view. Inserts and reads share one open transaction, so the rows are visible to the reads
// without a commit.
TEST(OmittedVatMonthRule, ThePeriodTypeGivesTheMonths)
{
    // The number 3 plays no part for a year: the range is 1 to 12.
    const RecoveryMonths year = recoveryMonths(G50Period{QStringLiteral("A"), 3, 2025});
    EXPECT_EQ(std::make_tuple(year.m1, year.m2, year.year), std::make_tuple(1, 12, 2025));
    // Quarter n runs from month 3n - 2 to 3n, so 4 gives 10 to 12.
    const RecoveryMonths quarter = recoveryMonths(G50Period{QStringLiteral("T"), 4, 2025});
    EXPECT_EQ(std::make_tuple(quarter.m1, quarter.m2), std::make_tuple(10, 12));
    const RecoveryMonths month = recoveryMonths(G50Period{QStringLiteral("M"), 7, 2025});
    EXPECT_EQ(std::make_tuple(month.m1, month.m2), std::make_tuple(7, 7));
    EXPECT_EQ(recoveryPeriodLabel(G50Period{QStringLiteral("T"), 2, 2024}), QStringLiteral("T / 2 / 2024"));
}

// Gives each test its own company copy and a started transaction, which run and the statement
// functions both use.
class RecupTvaView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("recup_tva");
        database.setParams(vorta::test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        tr->start();
    }
    void run(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }

    // A purchase invoice (kind 2) of two lines, declared for `month` of `year`.
    void purchaseInvoice(const QString& number, const QDate& date, int month, int year, const char* vat,
                         int invest = 0)
    {
        // Kept aside because the counter moves on for the lines: the first invoice takes 9001 for
        // its header, 9002 and 9003 for its lines.
        const int id = ++m_id;
        // DATE_FACT and the pair MOIS, ANNEE are set independently; the month rule rests on the
        // gap between the invoice date and the declared period.
        run("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
            "ID_MAGAZIN, "
            "MOIS, ANNEE) VALUES (:ID, 2, :N, :D, 10, 1, :M, :A)",
            {{"ID", id}, {"N", number}, {"D", date}, {"M", month}, {"A", year}});
        // Both lines carry HT 100 and the full given VAT, so the invoice totals are 200 and twice
        // the VAT passed in.
        for (int i = 0; i < 2; ++i)
            run("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                "ID_MAGAZIN, "
                "QUANTITE, HT, TVA, INVESTISSEMENT, STOCKER) VALUES (:ID, :H, 2, :D, 2, 1, 1, 100, :TVA, :I, "
                "0)",
                {{"ID", ++m_id},
                 {"H", id},
                 {"D", date},
                 {"TVA", QVariant::fromValue(m(vat))},
                 {"I", invest}});
    }

    vorta::test::CompanyCopies copies;
    db::Database database;
    // Declared after the database, so it is destroyed first, while the connection it uses still
    // exists.
    std::unique_ptr<db::Transaction> tr;
    // One counter for headers and lines, so no id is used twice within a test.
    int m_id = 9000;
};

// None stands for an invoice that neither pass lists.
enum class Pass { None, Month, Omitted };

// The year serves twice: as the year of the period and as the year the invoice is declared in.
struct PassCase
{
    const char* what;
    const char* type;
    int number, year;
    QDate invoice;
    int declared; // the document's "Récupération T.V.A." month, in the period
    Pass pass;
};

// Which pass lists an invoice declared in a period, read from the procedure every deduction reads.
TEST_F(RecupTvaView, TheInvoiceDateChoosesThePass)
{
    // The age is counted in whole months back from the last month of the period, whatever the day
    // or the declared month. For quarter 1 of 2026, April 2024 is 23 months before March and is
    // taken; March 2024 is 24 and is not, though it is declared in January. Invoices dated inside
    // the period's months go to the month pass, earlier ones to the omitted pass, later ones to
    // neither.
    const PassCase cases[] = {
        {"March: an invoice of March", "M", 3, 2026, QDate(2026, 3, 31), 3, Pass::Month},
        {"March: 10 January is two months back", "M", 3, 2026, QDate(2026, 1, 10), 3, Pass::Omitted},
        {"March: the previous March is twelve back", "M", 3, 2026, QDate(2025, 3, 1), 3, Pass::Omitted},
        {"March: 23 months back is still taken", "M", 3, 2026, QDate(2024, 4, 30), 3, Pass::Omitted},
        {"March: 24 months back is not", "M", 3, 2026, QDate(2024, 3, 31), 3, Pass::None},
        {"March: a later month", "M", 3, 2026, QDate(2026, 4, 1), 3, Pass::None},
        {"quarter 2: 30 March declared in May", "T", 2, 2026, QDate(2026, 3, 30), 5, Pass::Omitted},
        {"quarter 2: 2 April declared in June", "T", 2, 2026, QDate(2026, 4, 2), 6, Pass::Month},
        {"quarter 2: the next year", "T", 2, 2026, QDate(2027, 5, 1), 5, Pass::None},
        {"year: the previous December", "A", 1, 2026, QDate(2025, 12, 31), 1, Pass::Omitted},
        {"year: 23 months before December", "A", 1, 2026, QDate(2025, 1, 1), 12, Pass::Omitted},
        {"year: 24 months before December", "A", 1, 2026, QDate(2024, 12, 31), 12, Pass::None},
        {"year: its own November", "A", 1, 2026, QDate(2026, 11, 5), 12, Pass::Month},
        {"January: the previous December", "M", 1, 2026, QDate(2025, 12, 31), 1, Pass::Omitted},
        {"January: February two years back", "M", 1, 2026, QDate(2024, 2, 1), 1, Pass::Omitted},
        {"January: January two years back", "M", 1, 2026, QDate(2024, 1, 31), 1, Pass::None},
        {"quarter 1: October of the year before", "T", 1, 2026, QDate(2025, 10, 1), 2, Pass::Omitted},
        {"quarter 1: April two years back", "T", 1, 2026, QDate(2024, 4, 1), 3, Pass::Omitted},
        {"quarter 1: March two years back", "T", 1, 2026, QDate(2024, 3, 31), 1, Pass::None},
    };
    int n = 0;
    // All invoices are inserted before the first read, so a statement may also list those of other
    // cases with the same period; hence the search by number below.
    for (const PassCase& c : cases)
        purchaseInvoice(QStringLiteral("C%1").arg(++n), c.invoice, c.declared, c.year, "1");
    // Counting restarts so that C1, C2 and so on meet the same cases as in the insertion loop.
    n = 0;
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = QStringLiteral("C%1").arg(++n);
        const RecoveryMonths months =
            recoveryMonths(G50Period{QString::fromLatin1(c.type), c.number, c.year});
        // Runs one pass for the case's period and tells whether this case's invoice is among its
        // lines.
        const auto lists = [&](bool omitted) {
            const std::vector<RecoveryLine> lines = recoveryStatement(*tr, months, omitted);
            return std::any_of(lines.begin(), lines.end(),
                               [&](const RecoveryLine& l) { return l.number == number; });
        };
        // Together with the next check this proves that the passes exclude each other: no invoice
        // may appear in both.
        EXPECT_EQ(lists(false), c.pass == Pass::Month);
        EXPECT_EQ(lists(true), c.pass == Pass::Omitted);
        // Both passes together are what the declaration deducts.
        const std::vector<RecoveryLine> declared = recoveryDeclared(*tr, months);
        EXPECT_EQ(std::any_of(declared.begin(), declared.end(),
                              [&](const RecoveryLine& l) { return l.number == number; }),
                  c.pass != Pass::None);
    }
}

TEST_F(RecupTvaView, BothPassesReadTheDocumentsDeclaredInThePeriod)
{
    purchaseInvoice("JAN", QDate(2026, 1, 20), 1, 2026, "19");
    purchaseInvoice("DEC", QDate(2025, 12, 30), 1, 2026, "38", 1); // declared late, an investment
    purchaseInvoice("OLD", QDate(2024, 1, 15), 1, 2026, "5");      // 24 months back: too old
    purchaseInvoice("FEB", QDate(2026, 2, 2), 1, 2026, "7");       // invoiced after the period
    purchaseInvoice("OTHER", QDate(2026, 1, 5), 2, 2026, "9");     // declared in February
    // An expense comes from another table and holds its VAT in a single row, with no lines to add
    // up.
    run("INSERT INTO DEPENSES (ID_DEP, NUM_FACT, DATE_DEP, DATE_FACT, MONTANT, MONTANT_TVA, MOIS, ANNEE) "
        "VALUES (1, 'DEP', '2026-01-25', '2026-01-25', 1190, 190, 1, 2026)");

    const RecoveryMonths january = recoveryMonths(G50Period{QStringLiteral("M"), 1, 2026});
    const std::vector<RecoveryLine> month = recoveryStatement(*tr, january, false);
    // Stops the test here on a wrong count, since the indexes below would run past the end.
    ASSERT_EQ(month.size(), 2u);
    // Reading by index also fixes the order: the purchase comes before the expense.
    EXPECT_EQ(month[0].number, QStringLiteral("JAN"));
    EXPECT_EQ(month[0].vat, m("38"));  // its two lines in one row
    // Twice HT 100 plus twice VAT 19.
    EXPECT_EQ(month[0].ttc, m("238")); // all taxes included
    EXPECT_EQ(month[1].number, QStringLiteral("DEP"));
    EXPECT_EQ(month[1].vat, m("190"));

    const std::vector<RecoveryLine> omitted = recoveryStatement(*tr, january, true);
    // Only DEC remains: OLD is past the age limit, FEB is dated after January and OTHER is
    // declared in February.
    ASSERT_EQ(omitted.size(), 1u);
    EXPECT_EQ(omitted[0].number, QStringLiteral("DEC"));
    // Two lines of 38.
    EXPECT_EQ(omitted[0].vat, m("76"));
    // Reads the investment flag straight from the view, by the invoice number.
    EXPECT_EQ(db::selectValue(*tr, "SELECT INVEST FROM RECUP_TVA WHERE NUM_FACT = 'DEC'").toInt(), 1);
}

} // namespace
} // namespace vorta::tax
