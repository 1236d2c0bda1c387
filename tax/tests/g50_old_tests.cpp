// The older G50 return: its record's totals as tables of cases (deductions, VAT to pay or credit
// carried, the total to pay rounded to the even dinar), then its builders and its prints on the test
// company.
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "tax/g50_a.h"
#include "tax/g50_old.h"
#include "tax/g50_old_prints.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Checks the older G50 return from its arithmetic up to its printed pages. The table tests set
// columns by name on a bare G50OldReturn and read back the totals it derives, without opening a
// database. The G50OldBuild tests work in a transaction on a fresh copy of the test company: they
// insert sales headers, call the builder or the row readers and compare amounts. The print tests
// take such data through a print class that prepares a layout, a runner that renders it to PDF and
// a search of the extracted text. The G 50 A form is tested here too, because its table is fed by
// the same g50TapRows.
struct OldDeductionCase
{
    const char* name;
    // Column and text pairs, applied in the order written. A vector rather than a map, because a
    // case may set the same column twice to see the second text replace the first.
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* deduction; // B
    const char* duties;    // C
    const char* toPay;
    const char* credit;
};

class G50OldDeductions : public ::testing::TestWithParam<OldDeductionCase>
{
};

// The record is given only its input columns; the totals are asked for by name through the same
// amount() call as a typed column. TVA_A_PAYER and PRECOMPTE are the two sides of one difference,
// duties less deductions: the positive side holds the amount and the other is zero.
TEST_P(G50OldDeductions, GiveTheVatToPayOrTheCredit)
{
    const OldDeductionCase& c = GetParam();
    G50OldReturn r;
    for (const auto& [column, value] : c.inputs)
        r.set(QLatin1String(column), QString::fromLatin1(value));
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_DEDUCTION")), m(c.deduction));
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_DROIS_DUS")), m(c.duties));
    EXPECT_EQ(r.amount(QStringLiteral("TVA_A_PAYER")), m(c.toPay));
    EXPECT_EQ(r.amount(QStringLiteral("PRECOMPTE")), m(c.credit));
}

// In the case of six deductions each amount is a different power of two, so 63 can only come from
// taking all six once: 1 + 2 + 4 + 8 + 16 + 32. The duties are 1000 + 200.50 + 0.25 = 1200.75,
// which leaves 1137.75 to pay with the centimes kept, as rounding belongs to MNT_G50. In the last
// case the empty text clears the 900 set just before it, so the whole 300 is due.
INSTANTIATE_TEST_SUITE_P(
    Cases, G50OldDeductions,
    ::testing::Values(
        OldDeductionCase{"Empty", {}, "0", "0", "0", "0"},
        OldDeductionCase{"DutiesOnly", {{"TOTAL_TVA_DU", "1900"}}, "0", "1900", "1900", "0"},
        OldDeductionCase{"CreditExceedsBy500",
                         {{"TOTAL_TVA_DU", "1000"}, {"PRECOMPTE_ANT", "700"}, {"TVA_ACHATS", "800"}},
                         "1500",
                         "1000",
                         "0",
                         "500"},
        OldDeductionCase{
            "EqualGiveNothing", {{"TOTAL_TVA_DU", "1200"}, {"TVA_INVEST", "1200"}}, "1200", "1200", "0", "0"},
        OldDeductionCase{"EverySixDeductionsAndThreeDuties",
                         {{"PRECOMPTE_ANT", "1"},
                          {"TVA_ACHATS", "2"},
                          {"TVA_INVEST", "4"},
                          {"PRORATA_ACHATS", "8"},
                          {"AVOIR_VENTES", "16"},
                          {"AUTRES_DEDUCTION", "32"},
                          {"TOTAL_TVA_DU", "1000"},
                          {"PRORATA_VENTE", "200.50"},
                          {"REVERSMENT_DEDUCTION", "0.25"}},
                         "63",
                         "1200.75",
                         "1137.75",
                         "0"},
        OldDeductionCase{"ClearedAmountCountsAsZero",
                         {{"TOTAL_TVA_DU", "300"}, {"TVA_ACHATS", "900"}, {"TVA_ACHATS", ""}},
                         "0",
                         "300",
                         "300",
                         "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The total is what remains after each part is rounded by itself, so a case needs amounts whose
// rounding differs from that of their sum.
struct OldPayableCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* total; // MNT_G50
};

class G50OldPayable : public ::testing::TestWithParam<OldPayableCase>
{
};

// Rounding comes before adding. With 100.50 and 200.50 the parts become 100 and 200, hence 300;
// adding first would give 301, and rounding halves upward would give 302.
TEST_P(G50OldPayable, AddsEachAmountRoundedToTheEvenDinar)
{
    G50OldReturn r;
    for (const auto& [column, value] : GetParam().inputs)
        r.set(QLatin1String(column), QString::fromLatin1(value));
    EXPECT_EQ(r.amount(QStringLiteral("MNT_G50")), m(GetParam().total));
}

// In HalvesUpToEven 101.50 goes up to 102 and 202.50 goes down to 202, hence 304, where halves
// always rounded upward would give 305. The IRG lines are summed before their single rounding, and
// so are the other taxes. The last case has deductions of 400 against duties of 100: the 300 left
// over is a credit and must not lower the total below zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, G50OldPayable,
    ::testing::Values(
        OldPayableCase{"HalvesToEven", {{"TOTAL_TAP", "100.50"}, {"TOTAL_TVA_DU", "200.50"}}, "300"},
        OldPayableCase{"HalvesUpToEven", {{"TOTAL_TAP", "101.50"}, {"TOTAL_TVA_DU", "202.50"}}, "304"},
        OldPayableCase{"IrgLinesAndOthers",
                       {{"MNT_E1L20", "1000.40"},
                        {"MNT_E1L30", "10"},
                        {"MNT_E1M40", "5"},
                        {"MNT_AUTRE_02", "99.60"},
                        {"MNT_E2E00", "250"}},
                       // IRG 1015.40 -> 1015, others 99.60 -> 100, stamp 250
                       "1365"},
        OldPayableCase{"InstalmentCounts", {{"MNT_E1M10", "5000"}, {"TOTAL_TAP", "10"}}, "5010"},
        OldPayableCase{"CreditPaysNothing", {{"TOTAL_TVA_DU", "100"}, {"TVA_ACHATS", "400"}}, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each withholding line feeds the general IRG total, and some feed a narrower total as well. The
// test finds out which lines go where from the sums alone.
TEST(G50OldRecord, KeepsTheWithholdingAndOtherTaxTotals)
{
    G50OldReturn r;
    const char* lines[] = {"E1L20", "E1L30", "E1L40", "E1L60", "E1L80", "E1M30", "E1M40"};
    // k doubles on each turn, from 1 for E1L20 to 64 for E1M40, so a sum identifies the lines that
    // made it. The bases are a hundred times the amounts: 127 and 12700 mean that all seven lines
    // were counted once.
    int k = 1;
    for (const char* l : lines) {
        r.setAmount(QStringLiteral("ASSIETTE_%1").arg(QLatin1String(l)), Money::fromInt(100 * k));
        r.setAmount(QStringLiteral("MNT_%1").arg(QLatin1String(l)), Money::fromInt(k));
        k *= 2;
    }
    r.setAmount(QStringLiteral("ASSIETTE_AUTRE_01"), m("10"));
    r.setAmount(QStringLiteral("ASSIETTE_AUTRE_03"), m("30"));
    r.setAmount(QStringLiteral("MNT_AUTRE_02"), m("7"));
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_ASSIETTE_IRG")), m("12700"));
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_MNT_IRG")), m("127"));
    // E1L20, worth 1, is in TOTAL_MNT_IRG but in neither of the two narrower totals: 30 + 96 + 1 =
    // 127.
    EXPECT_EQ(r.amount(QStringLiteral("IRG_RET_SOURCE")), m("30"));   // 2 + 4 + 8 + 16
    EXPECT_EQ(r.amount(QStringLiteral("IBS_RET_A_SOURCE")), m("96")); // 32 + 64
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_ASSIETTE_AUTRES")), m("40"));
    // TOTAL_AUTRES and MNT_AUTRES are two names that must give the same sum, here the single
    // amount of 7.
    EXPECT_EQ(r.amount(QStringLiteral("TOTAL_AUTRES")), m("7"));
    EXPECT_EQ(r.amount(QStringLiteral("MNT_AUTRES")), m("7"));
    // A text that is not a number is refused with an exception, unlike the empty text, which
    // counts as zero.
    EXPECT_THROW(r.set(QStringLiteral("MNT_E1L20"), QStringLiteral("douze")), std::invalid_argument);
    // The month name is compared letter for letter, and IrgListNamesTheMonths expects the same
    // spelling. A number past 12 gives an empty text rather than an error.
    EXPECT_EQ(frenchMonthName(11), QStringLiteral("NOMVEMBRE"));
    EXPECT_TRUE(frenchMonthName(13).isEmpty());
}

// What the form's parameters carry: the period in "MOIS" or "TR", each VAT code's figures or empty
// texts for a code the period has none of, no code at all on a stamp-only return.
TEST(G50OldPrintParameters, PeriodAndVatCodes)
{
    // Only code N has figures, while the calls below ask for N and R, so R stands for a code of
    // the company without sales. The turnover is the taxable part plus the exempt part: 1 234 560
    // + 7 = 1 234 567.
    G50OldFigures f;
    procedures::VatCodeTurnover n;
    n.code = QStringLiteral("N");
    n.turnover = 1234567;
    n.taxable = 1234560;
    n.exempt = 7;
    n.vat = 234566;
    f.vat.push_back(n);
    struct Case
    {
        const char* name;
        G50Period period;
        bool stampOnly;
        // A null nCat means that the key itself must be missing, which is not the same as a key
        // holding an empty text.
        const char *tr, *mois, *nCat, *nMnt;
        bool hasR;
    } cases[] = {
        {"month", {"M", 5, 2026}, false, "", "M 5/2026", "1 234 567", "234 566", true},
        {"quarter", {"T", 2, 2026}, false, "T 2/2026", "", "1 234 567", "234 566", true},
        {"stamp only", {"M", 5, 2026}, true, "", "M 5/2026", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap p = g50OldPrintParameters(f, {"N", "R"}, c.period, "caption", "BP 12", c.stampOnly);
        EXPECT_EQ(p.value("TR").toString(), c.tr);
        EXPECT_EQ(p.value("MOIS").toString(), c.mois);
        EXPECT_EQ(p.value("periode").toString(), "caption");
        EXPECT_EQ(p.value("BP").toString(), "BP 12");
        EXPECT_EQ(p.contains("N_CAT"), c.nCat != nullptr);
        // The stamp-only case has null expected texts, so the values are compared only where the
        // key should exist.
        if (c.nCat) {
            EXPECT_EQ(p.value("N_CAT").toString(), c.nCat);
            EXPECT_EQ(p.value("N_EXO").toString(), "7");
            EXPECT_EQ(p.value("N_IMP").toString(), "1 234 560");
            EXPECT_EQ(p.value("N_MNT").toString(), c.nMnt);
        }
        // An absent key and an empty value both read as an empty text, so contains() is needed to
        // tell the month and quarter cases, where R is present but blank, from the stamp-only
        // case.
        EXPECT_EQ(p.contains("R_MNT"), c.hasR);
        EXPECT_EQ(p.value("R_MNT").toString(), "");
    }
}

// Gives the tests a company with two communes, one TAP code and a known opening credit. A test
// adds its own documents inside the open transaction, and the code under test reads them through
// that same transaction.
class G50OldBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("g50old");
        database.setParams(vorta::test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        tr->start();
        // Ids 71 and 72 are what document() writes into a header, while the builder is given the
        // code '1901' and finds the commune from it.
        run("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (71, '1901', 'SETIF')");
        run("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (72, '1902', 'EL EULMA')");
        // The TAP figures below follow from this rate of 2 and this reduction of 30: a turnover of
        // 10000 leaves 70 %, or 7000, taxable, and 2 % of that is 140.
        run("INSERT INTO CODE_TAP (ID_TAP, CODE, LIBELLE, TAUX, TAUX_REFACT) VALUES (61, 'P1', 'Production', "
            "2, "
            "30)");
        // The two DIRECTION texts differ on purpose of comparison: the old return is expected to
        // carry the one from PARAMETRES, with its (P), and establishmentIn the one from MAGAZINS.
        run("UPDATE PARAMETRES SET PRECOMPTE = 4321, DIRECTION = 'DIW SETIF (P)'");
        run("UPDATE MAGAZINS SET DIRECTION = 'DIW SETIF', INSPECTION = 'INSP. SETIF', RECETTE = 'REC. SETIF' "
            "WHERE INITIAL = 'O'");
    }

    void run(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }

    // A sales header (kind 1 invoice, 5 credit note) of `ht` before tax in `commune`.
    void document(int kind, const QDate& date, const char* ht, int commune, const char* stamp = "0",
                  int cession = 0)
    {
        const Money h = m(ht);
        // TOTAL_TTC is the same as TOTAL_HT since no VAT is charged, and AUTRES_TAXES is fixed at
        // 10, which is why a stamp base comes out 10 above the amount passed. A test needing VAT
        // must add its own SORTIES line. In the parameters the ID comes first: braces are
        // evaluated from left to right, so the number in N already uses the increased header.
        run("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, "
            "CESSION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, AUTRES_TAXES, ID_CODE_TAP, ID_CODE_COMMUNE) "
            "VALUES (:ID, :K, :N, :D, 1, 1, :C, :HT, 0, :HT, :T, 10, 61, :CO)",
            {{"ID", ++header},
             {"K", kind},
             {"N", QStringLiteral("O%1").arg(header)},
             {"D", date},
             {"C", cession},
             {"HT", QVariant::fromValue(h)},
             {"T", QVariant::fromValue(m(stamp))},
             {"CO", commune}});
    }

    G50Company company() { return readG50Company(*tr, QStringLiteral("SETIF"), QString()); }

    // Members are destroyed in reverse order, so the transaction goes before the database it was
    // opened on. Keep tr declared after database.
    vorta::test::CompanyCopies copies;
    db::Database database;
    std::unique_ptr<db::Transaction> tr;
    // Incremented before use, so the first document gets 9501. After a call to document() it holds
    // the id of the last header, which a test can use to attach lines to it.
    int header = 9500;
};

// The second quarter runs from April to June, so the document of 30 April counts and that of 1
// July does not. The last argument asks for the other communes to be listed after the rows of
// commune 71.
TEST_F(G50OldBuild, TapOfTheCommuneWithCreditNotesAndOtherCommunes)
{
    const QDate may(2026, 5, 3);
    document(1, may, "10000", 71);
    document(5, may, "1000", 71);
    document(1, may, "999", 71, "0", 1);        // a cession stays out
    document(1, QDate(2026, 7, 1), "5000", 71); // out of the quarter
    document(1, QDate(2026, 4, 30), "2500", 72);
    const std::vector<G50TapRow> rows = g50TapRows(*tr, G50Period{"T", 2, 2026}, 2026, 71, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].code, QStringLiteral("P1"));
    EXPECT_EQ(rows[0].turnover, m("10000"));
    EXPECT_EQ(rows[0].taxable, m("7000"));
    EXPECT_EQ(rows[0].tap, m("140"));
    // The credit note keeps a row of its own with its amounts negated, instead of being deducted
    // from the invoices: -1000 gives -700 taxable and -14 of TAP.
    EXPECT_EQ(rows[1].turnover, m("-1000"));
    EXPECT_EQ(rows[1].taxable, m("-700"));
    EXPECT_EQ(rows[1].tap, m("-14"));
    // A row for another commune has no TAP code, carries the commune's name as its label and shows
    // a turnover without tax, so it cannot add to the total due.
    EXPECT_TRUE(rows[2].code.isEmpty());
    EXPECT_EQ(rows[2].label, QStringLiteral("EL EULMA"));
    EXPECT_EQ(rows[2].turnover, m("2500"));
    EXPECT_EQ(rows[2].tap, Money());

    // A commune code matching nothing: no own-commune rows, every commune of the invoices listed.
    const std::vector<G50TapRow> none =
        g50TapRows(*tr, G50Period{"T", 2, 2026}, 2026, communeIdByCode(*tr, "9999"), true);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].label, QStringLiteral("EL EULMA"));
    EXPECT_EQ(none[1].label, QStringLiteral("SETIF"));
    // In this group the turnover of SETIF is the 10000 of its invoice alone: neither the credit
    // note of 1000 nor the cession of 999 changes it.
    EXPECT_EQ(none[1].turnover, m("10000"));
}

// Follows one row through build, typing, storing and rebuilding: the computed totals must be
// refreshed, the typed columns kept, and the credit handed on to the next period.
TEST_F(G50OldBuild, WithoutStampCarriesTheCreditAndKeepsTypedLinesOnARebuild)
{
    document(1, QDate(2026, 1, 10), "10000", 71, "150");
    const G50Period january{"M", 1, 2026};
    G50OldReturn first = buildG50OldReturn(*tr, G50Type::WithoutStamp, january, company(), "1901", nullptr);
    EXPECT_EQ(first.text("M_T_G50"), QStringLiteral("M"));
    // No earlier return exists, so January opens with the PRECOMPTE of PARAMETRES set up by the
    // fixture.
    EXPECT_EQ(first.amount("PRECOMPTE_ANT"), m("4321"));
    EXPECT_EQ(first.amount("TOTAL_TAP"), m("140"));
    // The invoice does carry a stamp of 150, but this variant leaves it out.
    EXPECT_EQ(first.amount("MNT_E2E00"), Money());
    EXPECT_EQ(first.text("DIRECTION"), QStringLiteral("DIW SETIF (P)"));

    // Typed lines survive a second build of the same period, which edits the same row.
    first.setAmount("MNT_E1L20", m("900"));
    first.set("DATE_G50", QDate(2026, 2, 15));
    // The typed values live only in the object until this call; the second build reads them back
    // from the stored row.
    storeG50OldReturn(*tr, first);
    document(1, QDate(2026, 1, 20), "5000", 71);
    const G50OldReturn again =
        buildG50OldReturn(*tr, G50Type::WithoutStamp, january, company(), "1901", nullptr);
    EXPECT_EQ(again.id(), first.id());
    EXPECT_EQ(again.amount("MNT_E1L20"), m("900"));
    EXPECT_EQ(again.value("DATE_G50").toDate(), QDate(2026, 2, 15));
    // Recomputed with the added invoice: 15000 leaves 10500 taxable, and 2 % of it is 210.
    EXPECT_EQ(again.amount("TOTAL_TAP"), m("210"));
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM G50").toInt(), 1);

    // February takes January's credit; March, whose February was never built, takes 0.
    const G50OldReturn feb =
        buildG50OldReturn(*tr, G50Type::WithoutStamp, {"M", 2, 2026}, company(), "1901", nullptr);
    EXPECT_EQ(feb.amount("PRECOMPTE_ANT"), again.amount("PRECOMPTE"));
    // Only January and February have been built, so a return for period 4 finds nothing stored for
    // period 3. The 4321 passed in does not replace the missing credit.
    EXPECT_EQ(g50OldCreditIn(*tr, {"M", 4, 2026}, m("4321")), Money());
}

// The third quarter has one stamped invoice of 10000 and one of 2000 whose stamp is zero; the
// second adds nothing to the stamp or to its base. The TAP and the earlier credit stay at zero
// although the fixture has both a TAP code and a credit.
TEST_F(G50OldBuild, StampOnlyHoldsTheStampAlone)
{
    document(1, QDate(2026, 8, 10), "10000", 71, "150");
    document(1, QDate(2026, 9, 10), "2000", 72, "0");
    const G50OldReturn r =
        buildG50OldReturn(*tr, G50Type::StampOnly, {"T", 3, 2026}, company(), "1901", nullptr);
    EXPECT_EQ(r.text("M_T_G50"), QStringLiteral("T"));
    EXPECT_EQ(r.value("PERIODE").toInt(), 3);
    EXPECT_EQ(r.amount("MNT_E2E00"), m("150"));
    EXPECT_EQ(r.amount("ASSIETTE_E2E00"), m("10010")); // TTC plus other taxes
    EXPECT_EQ(r.amount("TOTAL_TAP"), Money());
    EXPECT_EQ(r.amount("PRECOMPTE_ANT"), Money());
    EXPECT_EQ(r.amount("MNT_G50"), m("150"));
    // Building has already stored the return, so it can be found by period and type without a call
    // to storeG50OldReturn.
    const std::optional<G50OldReturn> stored = findG50OldReturn(*tr, "T", 3, G50Type::StampOnly);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->amount("MNT_G50"), m("150"));
}

// The list is made from stored returns and keeps those with IRG: the record for period 3 has none
// and must give no row. The amount stays 4200.50, without rounding.
TEST_F(G50OldBuild, IrgListNamesTheMonths)
{
    G50OldReturn r;
    r.set("TYPE_G50", 2);
    r.set("M_T_G50", "M");
    r.set("PERIODE", 11);
    r.setAmount("ASSIETTE_E1L20", m("50000"));
    r.setAmount("MNT_E1L20", m("4200.50"));
    storeG50OldReturn(*tr, r);
    G50OldReturn noIrg;
    noIrg.set("PERIODE", 3);
    storeG50OldReturn(*tr, noIrg);
    const std::vector<IrgsRow> rows = irgsRows(*tr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].month, QStringLiteral("NOMVEMBRE"));
    EXPECT_EQ(rows[0].irg, m("4200.50"));
}

// The cases fill these members by position, so a member added or moved here shifts each expected
// text after it.
struct G50ACase
{
    const char* name;
    const char *irg1, *irg2, *irg3, *mirg1, *mirg2, *mirg3;
    std::vector<const char*> tap; // TAP of each row of the table
    G50Period period;
    // All are texts as printed, with a space between thousands, which is why they are not compared
    // as money.
    const char *bases, *amounts, *toPay, *tapSum, *tr, *mois;
};

class G50ATotalsCases : public ::testing::TestWithParam<G50ACase>
{
};

// Tests the parameters of the form without rendering it: the bases and the amounts are summed
// apart, and the amount to pay is the sum of the amounts plus that of the TAP rows.
TEST_P(G50ATotalsCases, SumTheLinesAndTheTap)
{
    const G50ACase& c = GetParam();
    G50AForm f;
    f.periode = QStringLiteral("tapé");
    f.irg1 = m(c.irg1);
    f.irg2 = m(c.irg2);
    f.irg3 = m(c.irg3);
    f.mirg1 = m(c.mirg1);
    f.mirg2 = m(c.mirg2);
    f.mirg3 = m(c.mirg3);
    for (const char* t : c.tap) {
        G50TapRow r;
        r.tap = m(t);
        // Fifty times the TAP is the turnover that a plain 2 % rate would need. It fills the row
        // and enters none of the totals compared below.
        r.turnover = m(t) * std::int64_t(50);
        f.tap.push_back(r);
    }
    const QVariantMap p = g50aPrintParameters(f, c.period);
    EXPECT_EQ(p.value("IRG").toString(), QString::fromUtf8(c.bases));
    EXPECT_EQ(p.value("MIRG").toString(), QString::fromUtf8(c.amounts));
    EXPECT_EQ(p.value("A_PAYER").toString(), QString::fromUtf8(c.toPay));
    EXPECT_EQ(p.value("total_tap").toString(), QString::fromUtf8(c.tapSum));
    // For a quarter TR takes the text typed in periode and MOIS the period itself; for a month TR
    // takes the period and MOIS stays empty.
    EXPECT_EQ(p.value("TR").toString(), QString::fromUtf8(c.tr));
    EXPECT_EQ(p.value("MOIS").toString(), QString::fromUtf8(c.mois));
    EXPECT_EQ(p.value("titre").toString(), QStringLiteral("SERIE G 50 A"));
}

// The first case pays 100 + 200 + 300 = 600 plus a TAP of 1 234, hence 1 834. With no TAP row the
// TAP total is printed as an empty text, not as 0, while the amount to pay is still 10 + 5 = 15. A
// negative row counts with its sign: 140 - 14 = 126.
INSTANTIATE_TEST_SUITE_P(Cases, G50ATotalsCases,
                         ::testing::Values(G50ACase{"BasesAmountsAndTap",
                                                    "1000",
                                                    "2000",
                                                    "3000",
                                                    "100",
                                                    "200",
                                                    "300",
                                                    {"1234"},
                                                    {"T", 3, 2026},
                                                    "6 000",
                                                    "600",
                                                    "1 834",
                                                    "1 234",
                                                    "tapé",
                                                    "T 3/2026"},
                                           G50ACase{"EmptyTapCountsZero",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "10",
                                                    "0",
                                                    "5",
                                                    {},
                                                    {"M", 7, 2026},
                                                    "0",
                                                    "15",
                                                    "15",
                                                    "",
                                                    "M 7/2026",
                                                    ""},
                                           G50ACase{"CreditNoteRowLowersTheTap",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    {"140", "-14"},
                                                    {"M", 1, 2026},
                                                    "0",
                                                    "0",
                                                    "126",
                                                    "126",
                                                    "M 1/2026",
                                                    ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The commune given by id, 71, is left out of its own list. August alone gives an empty list
// because the only document of commune 72 inside the quarter dates from September.
TEST_F(G50OldBuild, OtherCommunesAndTheirDepot)
{
    document(1, QDate(2026, 8, 3), "1000", 71);
    document(5, QDate(2026, 9, 3), "300", 72);  // any kind lists its commune
    document(1, QDate(2026, 10, 3), "800", 72); // October: out of the quarter
    const std::vector<OtherCommune> list = otherCommunes(*tr, 71, {"T", 3, 2026}, 2026);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("EL EULMA"));
    EXPECT_TRUE(otherCommunes(*tr, 71, {"M", 8, 2026}, 2026).empty());

    // No depot in the commune: none given back, never another depot's identity.
    EXPECT_FALSE(establishmentIn(*tr, 72));
    EXPECT_TRUE(noEstablishmentMessage("EL EULMA").contains("EL EULMA"));
    // Moving the main depot to commune 72 is enough for it to be found, and its tax number and
    // direction are then read from that row.
    run("UPDATE MAGAZINS SET ID_COMMUNE = 72, I_F = '000119000111' WHERE INITIAL = 'O'");
    const std::optional<G50AEstablishment> e = establishmentIn(*tr, 72);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->nif, QStringLiteral("000119000111"));
    EXPECT_EQ(e->direction, QStringLiteral("DIW SETIF"));

    // The commune's TAP without the other communes' group, its credit note negated.
    const std::vector<G50TapRow> tap = g50TapRows(*tr, {"T", 3, 2026}, 2026, 72, false);
    ASSERT_EQ(tap.size(), 1u);
    // 300 less 30 % is 210, and 2 % of that is 4.20, negative for a credit note. The centimes are
    // kept in the row.
    EXPECT_EQ(tap[0].tap, m("-4.20"));
}

// Joins typed amounts and TAP rows read from the database on one printed page. The TAP of 140 and
// the IRG amounts of 600 give the 740 to pay.
TEST_F(G50OldBuild, TheG50APrintsTheCommuneAndItsTotals)
{
    document(1, QDate(2026, 8, 3), "10000", 72);
    G50AForm f;
    f.commune = QStringLiteral("EL EULMA");
    f.nif = QStringLiteral("000119000111");
    f.periode = QStringLiteral("3eme trimestre");
    f.irg1 = m("1000");
    f.irg2 = m("2000");
    f.irg3 = m("3000");
    f.mirg1 = m("100");
    f.mirg2 = m("200");
    f.mirg3 = m("300");
    f.tap = g50TapRows(*tr, {"T", 3, 2026}, 2026, 72, false);
    report::ReportRunner runner(
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    G50APrint print(runner);
    const QString path = vorta::test::tempRoot() + "/g50a.pdf";
    runner.renderToPdf(print.prepare(f, {"T", 3, 2026}), path);
    // Runs of spaces and tabs become one space, but line breaks stay, so a text searched below
    // must stand on a single printed line.
    const QString text = vorta::test::pdfText(path).replace(QRegularExpression("[ \\t]+"), " ");
    EXPECT_TRUE(text.contains("SERIE G 50 A")) << text.toStdString();
    EXPECT_TRUE(text.contains("COMMUNE : EL EULMA"));
    EXPECT_TRUE(text.contains("NIF : 000119000111"));
    EXPECT_TRUE(text.contains("3eme trimestre")) << text.toStdString();
    EXPECT_TRUE(text.contains("T 3/2026"));
    EXPECT_TRUE(text.contains("P1 Production 10 000 7 000 140"));
    EXPECT_TRUE(text.contains("TOTAL 6 000 600"));
    EXPECT_TRUE(text.contains("MONTANT TOTAL A PAYER : 740 DA"));
}

// Prints one built return twice from the same record and figures, changing only the stampOnly
// argument, so what disappears from the second print is due to that argument alone.
TEST_F(G50OldBuild, TheFormPrintsTheReturnItsTapAndEveryVatCode)
{
    document(1, QDate(2026, 2, 3), "10000", 71);
    // The VAT figures need an article line, which document() does not write. This one belongs to
    // the header just inserted and carries 1900 of VAT on 10000.
    run("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DATE_PIECE, QUANTITE, HT, "
        "TAUX_TVA, TVA, TTC, ID_MAGAZIN, DESTOCKER, CESSION) VALUES (9601, :H, 1, 1, '2026-02-03', 1, 10000, "
        "19, 1900, 11900, 1, 0, 0)",
        {{"H", header}});
    // Gives the articles one VAT code, so the sale falls under N and the code R has nothing to
    // show.
    run("UPDATE ARTICLES SET ID_CODE_TVA = 1");
    const G50Period quarter{"T", 1, 2026};
    G50OldFigures figures;
    G50OldReturn r = buildG50OldReturn(*tr, G50Type::WithoutStamp, quarter, company(), "1901", &figures);
    // Typed after the build and printed straight from the object; this test does not need them
    // stored.
    r.setAmount("MNT_E1L20", m("500"));
    r.set("DATE_G50", QDate(2026, 7, 12));
    G50Identity id;
    id.denomination = QStringLiteral("SARL DES HAUTS PLATEAUX");
    id.commune = QStringLiteral("SETIF");
    id.nif = QStringLiteral("000119000111");
    id.bp = QStringLiteral("BP 44");
    report::ReportRunner runner(
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    auto printed = [&](bool stampOnly) {
        G50OldPrints prints(runner, id);
        const QString path = vorta::test::tempRoot() + QStringLiteral("/g50old_%1.pdf").arg(int(stampOnly));
        runner.renderToPdf(
            prints.prepareReturn(r, figures, vatCodes(*tr), quarter, quarter.text(), stampOnly), path);
        return vorta::test::pdfText(path).replace(QRegularExpression("[ \\t]+"), " ");
    };
    const QString text = printed(false);
    EXPECT_TRUE(text.contains(QString::fromUtf8("DECLARATION SERIE G N° 50"))) << text.toStdString();
    EXPECT_TRUE(text.contains("DIRECTION : DIW SETIF (P)"));
    EXPECT_TRUE(text.contains("Trimestre : T 1/2026"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Dénomination : SARL DES HAUTS PLATEAUX")));
    EXPECT_TRUE(text.contains("A SETIF, le 12/07/2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("P1 Production 10 000 7 000 140"));
    EXPECT_TRUE(text.contains("TOTAL TAP 10 000 7 000 140"));
    EXPECT_TRUE(text.contains("[E1L20] 0.00 500")) << text.toStdString();
    // Each VAT code of the company has its line, the one without sales left empty.
    EXPECT_TRUE(text.contains("N 10 000 0 10 000 1 900")) << text.toStdString();
    // The line must hold R and nothing else. A form feed is accepted before it because the line
    // may be the first of a page.
    EXPECT_TRUE(text.contains(QRegularExpression("[\\n\\f]R\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Précompte antérieur 4 321")));
    // The credit of 4 321 exceeds the VAT due of 1 900 by 2 421, so no VAT is paid and the total
    // is the typed 500 plus the TAP of 140, or 640.
    EXPECT_TRUE(text.contains("PRECOMPTE A REPORTER (B - C) 2 421"));
    EXPECT_TRUE(text.contains("MONTANT TOTAL A PAYER 640"));

    // A stamp-only return prints neither the TAP nor the VAT lines.
    const QString stamp = printed(true);
    EXPECT_TRUE(stamp.contains(QString::fromUtf8("DECLARATION SERIE G N° 50")));
    EXPECT_FALSE(stamp.contains("P1 Production"));
    EXPECT_FALSE(stamp.contains("N 10 000"));
}

// Both variants may exist for one month, and the recap gives each its own line before the total.
TEST_F(G50OldBuild, TheRecapListsEachVariantOfThePeriod)
{
    document(1, QDate(2026, 5, 3), "10000", 71, "150");
    const G50Period may{"M", 5, 2026};
    G50OldReturn without = buildG50OldReturn(*tr, G50Type::WithoutStamp, may, company(), "1901", nullptr);
    without.setAmount("MNT_E1L20", m("500"));
    // The recap reads its returns from the database, so the typed 500 must be stored first. The
    // stamp-only variant needs no such call, since its build has stored it.
    storeG50OldReturn(*tr, without);
    buildG50OldReturn(*tr, G50Type::StampOnly, may, company(), "1901", nullptr);
    report::ReportRunner runner(
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    G50Identity id;
    id.denomination = QStringLiteral("SARL DES HAUTS PLATEAUX");
    G50OldPrints prints(runner, id);
    const QString path = vorta::test::tempRoot() + QStringLiteral("/g50old_recap.pdf");
    runner.renderToPdf(prints.prepareRecap(may.text(), periodOldReturns(*tr, may)), path);
    const QString text = vorta::test::pdfText(path).replace(QRegularExpression("[ \\t]+"), " ");
    EXPECT_TRUE(text.contains("RECAPITULATIF G50 : M 5/2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("TAP")) << text.toStdString();
    EXPECT_FALSE(text.contains("TLS"));
    // The amounts run across as IRG, TAP, stamp, VAT and total. The stamp of 150 appears only on
    // the second line, so 640 + 150 = 790 counts it once.
    EXPECT_TRUE(text.contains("G50 sans timbre 500 140 0 0 640")) << text.toStdString();
    EXPECT_TRUE(text.contains("G50 uniquement timbre 0 0 150 0 150"));
    EXPECT_TRUE(text.contains("TOTAL 790"));
}

} // namespace
} // namespace vorta::tax
