// The totals of the 2025 return: each case sets its inputs on a new return and compares the computed
// boxes with amounts written here.
#include "core/testing/money_literals.h"
#include "tax/g50_return.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace vorta::tax {
namespace {

using vorta::test::m;
using Values = std::vector<std::pair<const char*, const char*>>;

// One row of the table. Amounts stay as text until m() turns them into money values, so a box is
// written with the digits of the return. Inputs are set in the order listed, and expected needs to
// name only the boxes a case is about.
struct EngineCase
{
    const char* name;
    Values inputs;
    Values expected;
};

// GoogleTest finds this overload through the namespace of EngineCase, so it has to stay beside the
// type. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

class G50Totals : public ::testing::TestWithParam<EngineCase>
{
};

// No recalcAll here: the expected boxes have to come from the setAmount calls alone, so these
// cases also hold that each total follows its inputs as they are entered.
TEST_P(G50Totals, ComputedBoxesFollowTheInputs)
{
    G50Return r;
    // setAmount returns false both for a value already in the box and for a column it doesn't
    // know. The second test lets the equal value pass, while a misspelled column with a non-zero
    // amount still stops the case before any total is compared.
    for (const auto& [column, value] : GetParam().inputs)
        ASSERT_TRUE(r.setAmount(column, m(value)) || r.amount(column) == m(value)) << column;
    for (const auto& [column, value] : GetParam().expected) {
        SCOPED_TRACE(column);
        // amount() can read zero for a column that holds nothing, so an expected "0" proves a
        // computed zero only together with this check.
        EXPECT_FALSE(r.isEmpty(column));
        // Four decimals are printed because amounts differ down to a ten-thousandth, which a
        // two-decimal message would hide.
        EXPECT_EQ(r.amount(column), m(value)) << r.amount(column).toString(4).toStdString();
    }
}

// Withholding is rounded to the cent and VAT to the whole dinar: 7.01 at 50% is 3.505, giving
// 3.51, while 250 at 9% is 22.5, giving 23. VAT is rounded once, from the exact product: 2.63 at
// 19% is 0.4997 and gives 0, where a first rounding to 0.50 would give 1. VAT due less deductions
// goes to one of two boxes, the other being zero: 1640 - 2165 leaves 0 to pay and 525 carried
// forward. That credit doesn't reduce the other taxes in MONTANT_A_PAYER.
const EngineCase kEngineCases[] = {
    {"withholding_15_percent_rounds_down_below_half",
     {{"P1_IRG_E1L40_BASE", "100.03"}},
     {{"P1_IRG_E1L40_MT", "15.00"}, {"P1_IRG_TOT_MT", "15.00"}, {"MONTANT_A_PAYER", "15.00"}}},
    {"withholding_15_percent_rounds_half_up",
     {{"P1_IRG_E1L40_BASE", "100.05"}},
     {{"P1_IRG_E1L40_MT", "15.01"}, {"P1_IRG_TOT_MT", "15.01"}}},
    {"negative_base_rounds_half_away_from_zero",
     {{"P1_IRG_E1L40_BASE", "-100.05"}},
     {{"P1_IRG_E1L40_MT", "-15.01"}}},
    {"page1_totals_and_fixed_rates",
     {{"P1_IBS_ICBS_L1_MT", "1000"},
      {"P1_IBS_ICBS_L2_MT", "200"},
      {"P1_IBS_ICBS_L3_MT", "30"},
      {"P1_IBS_ICBS_L4_MT", "4"},
      {"P1_IRS_E1M30_BASE", "10000"},
      {"P1_IRS_E1M30_TX", "24"},
      {"P1_IRS_E1M40_BASE", "333.33"},
      {"P1_IRS_E1M40_TX", "20"},
      {"P1_IRG_BIC_BNC_RA_ACPT_MT", "500"},
      {"P1_IRG_BIC_BNC_RA_SOLD_MT", "250"},
      {"P1_IRG_E1L20_BASE", "90000"},
      {"P1_IRG_E1L20_MT", "12345"},
      {"P1_IRG_E1L30_BASE", "1000"},
      {"P1_IRG_E1L60_BASE", "7.01"},
      {"P1_IRG_ETRANG_MT", "11"},
      {"P1_IRG_E1L80_MT", "9"}},
     {{"P1_IBS_ICBS_TOT_MT", "1234"},
      {"P1_IRS_E1M30_MT", "2400"},
      {"P1_IRS_E1M40_MT", "66.67"},
      {"P1_IRS_TOT_MT", "2466.67"},
      {"P1_IRG_BIC_BNC_RA_TOT_MT", "750"},
      {"P1_IRG_E1L30_MT", "100"},
      {"P1_IRG_E1L60_MT", "3.51"},
      {"P1_IRG_TOT_MT", "12468.51"},
      {"MONTANT_A_PAYER", "16919.18"}}},
    {"vat_half_dinar_rounds_up",
     {{"P4_A_E3B11_CAIMP", "250"}, {"P4_A_E3B11_TX", "9"}},
     {{"P4_A_E3B11_DRT", "23"}, {"P4_C_TOT_DROITS_DUS", "23"}, {"P4_C_E3B00_TVA_PAY", "23"}}},
    {"negative_turnover_from_credit_notes",
     {{"P4_A_E3B11_CATOT", "-250"}, {"P4_A_E3B11_CAIMP", "-250"}, {"P4_A_E3B11_TX", "9"}},
     {{"P4_A_E3B11_DRT", "-23"},
      {"P4_C_TOT_DROITS_CATOT", "-250"},
      {"P4_C_TOT_DROITS_DUS", "-23"},
      {"P4_C_TOT_A_RAPPEL", "-23"},
      {"P4_C_E3B00_TVA_PAY", "0"},
      {"P4_C_E3B99_PREC_RPT", "23"},
      {"MONTANT_A_PAYER", "0"}}},
    {"vat_line_without_rate_counts_turnover_only",
     {{"P4_A_E3B12_CATOT", "5000"}, {"P4_A_E3B12_CAIMP", "5000"}},
     {{"P4_A_E3B12_DRT", "0"}, {"P4_C_TOT_DROITS_CAIMP", "5000"}, {"P4_C_TOT_DROITS_DUS", "0"}}},
    {"vat_just_below_half_dinar",
     {{"P4_A_E3B21_CAIMP", "2.63"}, {"P4_A_E3B21_TX", "19"}},
     {{"P4_A_E3B21_DRT", "0"}}},
    {"deductions_equal_to_the_recall",
     {{"P4_A_E3B11_CAIMP", "100000"},
      {"P4_A_E3B11_TX", "19"},
      {"P4_B_E3B92_MT", "15000"},
      {"P4_B_E3B93_MT", "4000"}},
     {{"P4_C_TOT_DED_B", "19000"}, {"P4_C_E3B00_TVA_PAY", "0"}, {"P4_C_E3B99_PREC_RPT", "0"}}},
    {"deductions_over_the_vat_due_carry_a_credit",
     {{"P4_A_E3B22_CATOT", "10000"},
      {"P4_A_E3B22_CAEXO", "2000"},
      {"P4_A_E3B22_CAIMP", "8000"},
      {"P4_A_E3B22_TX", "19"},
      {"P4_C_E3B97_MT", "100"},
      {"P4_C_E3B98_MT", "20"},
      {"P4_B_E3B91_MT", "1250"},
      {"P4_B_E3B92_MT", "900"},
      {"P4_B_E3B95_MT", "10"},
      {"P4_B_E3B96_MT", "5"}},
     {{"P4_A_E3B22_DRT", "1520"},
      {"P4_C_TOT_DROITS_CATOT", "10000"},
      {"P4_C_TOT_DROITS_CAEXO", "2000"},
      {"P4_C_TOT_A_RAPPEL", "1640"},
      {"P4_C_TOT_DED_B", "2165"},
      {"P4_C_E3B00_TVA_PAY", "0"},
      {"P4_C_E3B99_PREC_RPT", "525"},
      {"MONTANT_A_PAYER", "0"}}},
    {"carried_credit_lowers_the_vat_to_pay",
     {{"P4_A_E3B11_CAIMP", "20000"}, {"P4_A_E3B11_TX", "19"}, {"P4_B_E3B91_MT", "1250"}},
     {{"P4_C_E3B00_TVA_PAY", "2550"}, {"P4_C_E3B99_PREC_RPT", "0"}, {"MONTANT_A_PAYER", "2550"}}},
    {"credit_alone_is_no_negative_payment",
     {{"P4_B_E3B91_MT", "5000"}},
     {{"P4_C_E3B99_PREC_RPT", "5000"}, {"MONTANT_A_PAYER", "0"}}},
    {"page2_sums_every_regime_line",
     {{"P2_M_TRANSP_CA", "1000"},
      {"P2_M_TRANSP_BASE", "900"},
      {"P2_M_TRANSP_MT", "27"},
      {"P2_M_AUTRES_CA", "50"},
      {"P2_A_MINACT_CA", "7"},
      {"P2_A_MINSLD_MT", "3"}},
     {{"P2_TOTAL_CA_5", "1057"},
      {"P2_TOTAL_BASE_5", "900"},
      {"P2_TOTAL_MT_5", "30"},
      {"MONTANT_A_PAYER", "30"}}},
    {"page3_stamp_lines_declare_the_duty_charged",
     {{"P3_TIMBRE_L1_CA", "29999.99"},
      {"P3_TIMBRE_L1_TX", "1"},
      {"P3_TIMBRE_L1_MT", "300"},
      {"P3_TIMBRE_L2_CA", "30000.01"},
      {"P3_TIMBRE_L2_TX", "1.5"},
      {"P3_TIMBRE_L2_MT", "450"},
      {"P3_TIMBRE_L3_CA", "100000.33"},
      {"P3_TIMBRE_L3_TX", "2"},
      {"P3_TIMBRE_L3_MT", "1000.01"},
      {"P3_AUTRES_L1_CA", "1000"},
      {"P3_AUTRES_L1_TX", "2.5"}},
     {{"P3_TIMBRE_L1_MT", "300"},
      {"P3_TIMBRE_L2_MT", "450"},
      {"P3_TIMBRE_L3_MT", "1000.01"},
      {"P3_TIMBRE_TOT_MT", "1750.01"},
      {"P3_AUTRES_L1_MT", "25"},
      {"P3_AUTRES_TOT_MT", "25"},
      {"MONTANT_A_PAYER", "1775.01"}}},
    {"a_month_with_a_carried_credit_and_every_page",
     {{"P1_IRG_E1L20_BASE", "250000"},
      {"P1_IRG_E1L20_MT", "31000"},
      {"P2_M_AUTRES_CA", "1500000"},
      {"P2_M_AUTRES_BASE", "1500000"},
      {"P3_TIMBRE_L1_CA", "120000"},
      {"P3_TIMBRE_L1_TX", "1"},
      {"P3_TIMBRE_L1_MT", "1200"},
      {"P4_A_E3B22_CATOT", "1500000"},
      {"P4_A_E3B22_CAIMP", "1500000"},
      {"P4_A_E3B22_TX", "19"},
      {"P4_B_E3B91_MT", "12500"},
      {"P4_B_E3B92_MT", "180000"}},
     {{"P1_IRG_TOT_MT", "31000"},
      {"P2_TOTAL_MT_5", "0"},
      {"P3_TIMBRE_TOT_MT", "1200"},
      {"P4_C_TOT_DROITS_DUS", "285000"},
      {"P4_C_E3B00_TVA_PAY", "92500"},
      {"MONTANT_A_PAYER", "124700"}}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores. The Cases prefix keeps these tests in a suite apart from the plain G50Totals
// tests below, which use another fixture class.
INSTANTIATE_TEST_SUITE_P(Cases, G50Totals, ::testing::ValuesIn(kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(G50Totals, ANewReturnGetsZerosNotEmptyTotals)
{
    G50Return r;
    EXPECT_TRUE(r.isEmpty("MONTANT_A_PAYER"));
    // Nothing has been entered, so no setAmount has triggered a calculation; this call alone turns
    // the empty totals into zeros.
    r.recalcAll();
    for (const char* column :
         {"P1_IBS_ICBS_TOT_MT", "P1_IRS_E1M30_MT", "P1_IRG_E1L30_MT", "P1_IRG_TOT_MT", "P2_TOTAL_CA_5",
          "P3_TIMBRE_L2_MT", "P3_AUTRES_TOT_MT", "P4_A_AUTRES_DRT", "P4_C_TOT_DED_B", "P4_C_E3B00_TVA_PAY",
          "P4_C_E3B99_PREC_RPT", "MONTANT_A_PAYER"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(r.isEmpty(column));
        EXPECT_EQ(r.amount(column), m("0"));
    }
    // Inputs stay empty: only computed boxes are written.
    EXPECT_TRUE(r.isEmpty("P4_A_E3B11_TX"));
    // Despite its ending this box is an input: the withholding is entered beside its base, with no
    // rate applied, and so must not be filled with a zero.
    EXPECT_TRUE(r.isEmpty("P1_IRG_E1L20_MT"));
}

TEST(G50Totals, ATypedComputedAmountReturnsToItsRule)
{
    G50Return r;
    r.setAmount("P1_IRG_E1L30_BASE", m("1000"));
    // The typed 500 gives way to 10% of the base, 100, within the same call.
    r.setAmount("P1_IRG_E1L30_MT", m("500"));
    EXPECT_EQ(r.amount("P1_IRG_E1L30_MT"), m("100"));
    r.setAmount("P4_A_E3B11_CAIMP", m("1000"));
    r.setAmount("P4_A_E3B11_TX", m("19"));
    r.setAmount("P4_A_E3B11_DRT", m("1"));
    EXPECT_EQ(r.amount("P4_A_E3B11_DRT"), m("190"));
    r.setAmount("P3_AUTRES_L1_CA", m("1000"));
    r.setAmount("P3_AUTRES_L1_TX", m("1"));
    r.setAmount("P3_AUTRES_L1_MT", m("77"));
    EXPECT_EQ(r.amount("P3_AUTRES_L1_MT"), m("10"));
    // A stamp line's amount is the duty charged, not its band's rate times its turnover: it stays.
    r.setAmount("P3_TIMBRE_L1_CA", m("1000"));
    r.setAmount("P3_TIMBRE_L1_TX", m("1"));
    // The rule would give 1% of 1000, which is 10; 7.77 differs from it so that a recalculation of
    // the line would show.
    r.setAmount("P3_TIMBRE_L1_MT", m("7.77"));
    EXPECT_EQ(r.amount("P3_TIMBRE_L1_MT"), m("7.77"));
    // The total adds the amount as entered, not one worked out from the rate.
    EXPECT_EQ(r.amount("P3_TIMBRE_TOT_MT"), m("7.77"));
}

TEST(G50Totals, AnEqualValueIsNotWrittenAndATenThousandthIs)
{
    G50Return r;
    r.setAmount("P4_B_E3B92_MT", m("100"));
    // Clears the record of the first write and of the totals it moved, so that the list below
    // holds only what the later calls change.
    r.forgetChanges();
    EXPECT_FALSE(r.setAmount("P4_B_E3B92_MT", m("100")));
    EXPECT_TRUE(r.changedColumns().empty());
    EXPECT_TRUE(r.setAmount("P4_B_E3B92_MT", m("100.0001")));
    // The deduction, its total, the credit carried forward: what changed and nothing else.
    const std::vector<QString> expected{"P4_B_E3B92_MT", "P4_C_TOT_DED_B", "P4_C_E3B99_PREC_RPT"};
    // The comparison includes the order: the box that was set, then the totals that depend on it.
    // With no VAT due the whole deduction becomes credit, so 100.0001 passes through unrounded,
    // while the VAT to pay and the final amount stay at 0 and are not listed.
    EXPECT_EQ(r.changedColumns(), expected);
}

// A refused column has no side effect: setAmount returns false, reading the unknown one gives
// zero, and no change is recorded.
TEST(G50Totals, AColumnOfNoReturnChangesNothing)
{
    G50Return r;
    EXPECT_FALSE(r.setAmount("P4_A_XYZ_CAIMP", m("10")));
    EXPECT_FALSE(r.setAmount("P1_DIRECTION", m("10")));
    EXPECT_EQ(r.amount("P4_A_XYZ_CAIMP"), m("0"));
    EXPECT_TRUE(r.changedColumns().empty());
}

// Both results are worked out from value itself, not one from the other: 99.5 gives 100 to the
// dinar but 90 to the ten.
struct RoundingCase
{
    const char* value;
    const char* toDinar;
    const char* toTen;
};

// The negative rows tell the two rules apart from rounding down: -2.5 goes to -3, away from zero,
// while -15 goes to -10, where a floor would give -20.
TEST(G50Rounding, DinarsHalfAwayAndTensTowardZero)
{
    const RoundingCase cases[] = {
        {"2.5", "3", "0"},     {"-2.5", "-3", "0"},
        {"2.4999", "2", "0"},  {"12345.67", "12346", "12340"},
        {"-15", "-15", "-10"}, {"-19.9999", "-20", "-10"},
        {"99.5", "100", "90"}, {"0", "0", "0"},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundToDinar(m(c.value)), m(c.toDinar));
        EXPECT_EQ(truncToTen(m(c.value)), m(c.toTen));
    }
}

TEST(G50Rounding, RateAmountIsExactAtTheHalfCent)
{
    // Each row holds the rate and the base, then the expected amount; the last string only fills
    // the pair and is not read. 19% of 0.0263 is 0.004997 and must give 0.00: cutting the product
    // to four decimals first would make it 0.0050 and then 0.01. 0.5% of 1 is exactly half a cent
    // and goes to 0.01, or to -0.01 for a base of -1.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"15", "100.05"}, {"15.01", ""}}, {{"15", "100.03"}, {"15.00", ""}},
        {{"19", "0.0263"}, {"0.00", ""}},  {{"0.5", "1"}, {"0.01", ""}},
        {{"0.5", "-1"}, {"-0.01", ""}},    {{"9", "123456789.99"}, {"11111111.10", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].second);
        // The rate comes first and is a percentage, so 15 stands for 15%, not 0.15.
        EXPECT_EQ(rateAmount(m(c[0].first), m(c[0].second)), m(c[1].first));
    }
}

} // namespace
} // namespace vorta::tax
