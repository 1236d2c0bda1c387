/*
 * Seeds an in-transaction sales table and checks how the VAT summaries filter, group and round it.
 * The fixture inserts two VAT codes and three articles, the test adds its lines through one
 * helper, and the procedures then aggregate them by the code of each line's article. Expected
 * figures are whole numbers, so the amounts are chosen to show at which step the rounding happens.
 */
#include "company_db.h"
#include "core/procedures/tax_summaries.h"

using namespace vorta;
using namespace vorta::procedures;
using vorta::test::CompanyDb;
using vorta::test::dinars;
using vorta::test::money;

namespace {

class VatPeriod : public CompanyDb
{
protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (1, 'T19', 'Taux normal', 19)");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (2, 'E00', 'Exonéré', 0)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, ID_CODE_TVA) VALUES (1, 'A1', 1)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, ID_CODE_TVA) VALUES (2, 'A2', 2)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, ID_CODE_TVA) VALUES (3, 'A3', NULL)");
    }
    // Amounts and rate are stored as given, with no check that the VAT equals base times rate, so
    // a test has to pass consistent figures.
    void line(int nature, int article, const char* ht, const char* rate, const char* vat, const QDate& date,
              int cession = 0)
    {
        exec("INSERT INTO SORTIES (ID_SORTIE, NATURE_SORTIE, ID_ARTICLE, HT, TAUX_TVA, TVA, DATE_PIECE, "
             "CESSION) "
             "VALUES (:ID, :N, :A, :HT, :R, :V, :D, :C)",
             {{"ID", nextId()},
              {"N", nature},
              {"A", article},
              {"HT", money(ht)},
              {"R", money(rate)},
              {"V", money(vat)},
              {"D", date},
              {"C", cession}});
    }
};

} // namespace

TEST_F(VatPeriod, WholeDinarsAndATaxableBaseCutToTens)
{
    const QDate march(2025, 3, 15);
    line(1, 1, "12000.00", "19", "2280.00", march);
    // The last day of April shows that the closing month counts in full.
    line(1, 1, "345.67", "19", "65.68", QDate(2025, 4, 30));
    line(1, 1, "100.50", "0", "0", march); // an exempt line of a taxable code
    line(1, 2, "49.49", "0", "0", march);
    // Brings the exempt sum to 49.50, which gives 50; rounding each line first would give 49 + 0 =
    // 49.
    line(1, 2, "0.01", "0", "0", march);
    // Left out: another month, another year, a cession, a credit note, an article without a VAT code.
    line(1, 1, "5000.00", "19", "950.00", QDate(2025, 5, 1));
    line(1, 1, "5000.00", "19", "950.00", QDate(2024, 3, 1));
    line(1, 1, "5000.00", "19", "950.00", march, 1);
    line(5, 1, "300.00", "19", "57.00", march);
    // Carries a 19 rate of its own, yet stays out because article 3 has no code to group under.
    line(1, 3, "5000.00", "19", "950.00", march);

    const std::vector<VatCodeTurnover> rows = vatTurnover(*tr, 3, 4, 2025);
    ASSERT_EQ(rows.size(), 2u);
    // Ordered by code: E00 before T19.
    EXPECT_EQ(rows[0].code, "E00");
    EXPECT_EQ(rows[0].taxable, 0);
    EXPECT_EQ(rows[0].exempt, 50); // 49.50 rounds half away from zero
    EXPECT_EQ(rows[0].turnover, 50);
    EXPECT_EQ(rows[0].rate, Money());
    EXPECT_EQ(rows[1].code, "T19");
    EXPECT_EQ(rows[1].label, "Taux normal");
    EXPECT_EQ(rows[1].taxable, 12340); // 12345.67 -> 12346 -> 12340
    EXPECT_EQ(rows[1].exempt, 101);    // 100.50 -> 101
    // Adds the figures already rounded, 12340 + 101, and not the raw 12446.17.
    EXPECT_EQ(rows[1].turnover, 12441);
    EXPECT_EQ(rows[1].vat, 2346); // 2345.68 -> 2346
    EXPECT_EQ(rows[1].rate, dinars("19"));

    // Picks up the nature 5 line that the turnover left out.
    const std::vector<VatCodeTurnover> credit = vatCreditNotes(*tr, 3, 3, 2025);
    ASSERT_EQ(credit.size(), 1u);
    EXPECT_EQ(credit[0].taxable, 300);
    EXPECT_EQ(credit[0].vat, 57);

    EXPECT_TRUE(vatTurnover(*tr, 6, 12, 2025).empty());
    // A first month after the last is an error, unlike a period without sales, which gives no
    // rows.
    EXPECT_THROW(vatTurnover(*tr, 4, 3, 2025), db::DatabaseError);
}
