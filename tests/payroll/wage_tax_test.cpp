#include "payroll/wage_tax.h"

#include <gtest/gtest.h>

#include "data/number_text.h"
#include "payroll/church_tax.h"
#include "payroll/decimal_rounding.h"

namespace vendrax {
namespace {

WageTaxInput month(float pfennig, int taxClass, float children = 0, float churchRate = 0) {
  WageTaxInput in;
  in.periodCode = periodMonth;
  in.taxableWage = pfennig;
  in.taxClass = taxClass;
  in.childAllowances = children;
  in.churchRate = churchRate;
  return in;
}

TEST(IncomeTaxTariff, SinglePrecisionConstantsAtTheZoneBounds) {
  const struct {
    float income;
    float tax;
  } cases[] = {
      {0, 0},
      {5500, 0},
      {5616, 0},
      {5617, 0},
      {6000, 72},  // 6000 x 0.19 - 1067 is 72.99998 in single precision
      {8100, 471},
      {8153.99f, 482},
      {8154, 482},
      {8200, 491},  // the progression; the lower zone's formula would give 490
      {10000, 838},
      {11556, 1146},
      {25650, 4274},
      {50000, 11100},
      {120041, 40780},
      {120042, 40780},
      {200000, 83157},
      // From 120042 on the upper zone, where the progression would give 40781.
      {120042.76f, 40780},
  };
  for (const auto& c : cases) EXPECT_EQ(incomeTaxTariff(c.income), c.tax) << c.income;
}

TEST(WageTaxSteps, RoundDownTo54) {
  EXPECT_EQ(roundDownTo54(0), 0);
  EXPECT_EQ(roundDownTo54(53.99f), 0);
  EXPECT_EQ(roundDownTo54(54), 54);
  EXPECT_EQ(roundDownTo54(35964), 35964);
  EXPECT_EQ(roundDownTo54(35965.9f), 35964);
  EXPECT_EQ(roundDownTo54(4151.96f), 4104);
}

TEST(WageTaxSteps, DecimalTextRoundings) {
  EXPECT_EQ(cutToTenth(36000.078125f), 36000.0f);
  EXPECT_EQ(cutToTenth(-12.39f), -12.3f);
  EXPECT_EQ(cutToTenth(0.0804f), 0.0f);
  EXPECT_EQ(cutToTenth(12345678.0f), 12345680.0f);  // exponent form: no decimals
  const struct {
    float value, raised;
  } tenths[] = {{1818.23f, 1818.3f},  {1234.95f, 1235.0f},  {1818.30f, 1818.3f},
                {1818.301f, 1818.3f}, {1818.209f, 1818.2f}, {0.05f, 0.1f},
                {5.0f, 5.0f},         {4321.0f, 4321.0f}};
  for (const auto& c : tenths) EXPECT_EQ(roundUpToTenth(c.value), c.raised) << c.value;
  const struct {
    float value, rounded;
  } pfennig[] = {{12.345f, 12.35f},   {12.395f, 12.40f},  {0.995f, 1.00f},
                 {-12.345f, -12.35f}, {12.3449f, 12.34f}, {2003.125f, 2003.13f},
                 {12.3f, 12.3f},      {26.712f, 26.71f},  {123456.785f, 123456.8f},
                 {0.004f, 0.0f},      {-0.005f, -0.01f}};
  for (const auto& c : pfennig) EXPECT_EQ(roundToPfennig(c.value), c.rounded) << c.value;
}

// The month of 3,000.00 DM with one child allowance, step by step: annual
// wage 36000.0, step 35966..36019, Vorsorgepauschale 4104 for classes 0 to 4
// (18 % of 36019 is 6483.42; advance deduction 236.96; the main maximum 2610
// and the half-amount maximum 1305 added; 4151.96 on the 54 grid). Class 0
// computes the tax of the single tariff and then pays none.
TEST(WageTax, MonthOf3000InEachClass) {
  EXPECT_EQ(annualWage(periodMonth, 300000), 36000.0f);
  const AnnualStep step = annualStep(36000.0f);
  EXPECT_EQ(step.base, 35966);
  EXPECT_EQ(step.top, 36019);

  const struct {
    int taxClass;
    float allowance, vorsorge, income, annualTax, monthlyTax, wageTax;
  } cases[] = {
      // 35966 - 4104 = 31862 on the grid 31860; tariff 5844 DM, 48700 Pfennig.
      {0, 0, 4104, 31860, 5844, 48700, 0},
      {1, 6212, 4104, 25650, 4274, 35616, 35616},
      // 4104 + 7724; 35966 - 11828 - 4104 = 20034; y = 1.1934: 2955 DM.
      {2, 11828, 4104, 20034, 2955, 24625, 24625},
      {3, 6320, 6480, 11556, 2292, 19100, 19100},
      // 2052 + 2108; 35966 - 4160 - 4104 = 27702; y = 1.9602: 4780 DM.
      {4, 4160, 4104, 27702, 4780, 39833, 39833},
      {5, 2000, 0, 33966, 9124, 76033, 76033},
      {6, 2, 0, 35964, 9878, 82316, 82316},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taxClass);
    const TableAllowance t = tableAllowance(c.taxClass, 1);
    EXPECT_EQ(t.allowance, c.allowance);
    const float v = vorsorgepauschale(c.taxClass, step.top, t.splittingFactor);
    EXPECT_EQ(v, c.vorsorge);
    const float x = tariffIncome(step.base, t.allowance, v, t.splittingFactor);
    EXPECT_EQ(x, c.income);
    const float annual = annualIncomeTax(c.taxClass, x, t.splittingFactor);
    EXPECT_EQ(annual, c.annualTax);
    EXPECT_EQ(periodTax(periodMonth, annual), c.monthlyTax);
    EXPECT_EQ(computeWageTax(month(300000, c.taxClass, 1)).wageTax, c.wageTax);
  }
}

// Other child allowances and tax-card allowances, each month step by step.
TEST(WageTax, ChildAndTaxCardAllowancesInEachClass) {
  const struct {
    float wage, cardAllowance;
    int taxClass;
    float children;
    float stepBase, allowance, vorsorge, income, annualTax, wageTax;
  } cases[] = {
      // 3,000.00 DM without children: step 35966..36019, V 4104 as above.
      {300000, 0, 2, 0, 35966, 7724, 4104, 24138, 3910, 32583},     // y = 1.6038
      {300000, 0, 4, 0, 35966, 2108, 4104, 29754, 5298, 44150},     // as class I
      {300000, 0, 4, 1.5f, 35966, 5186, 4104, 26676, 4525, 37708},  // 1.5 x 2052
      // 3,500.00 less 400.00 DM: 3100.00 DM, annual 37200.0, step 37154..37207;
      // 18 % 6697.26, advance deduction 46.88, 46.88 + 2610 + 1305 = 3961.88 -> 3942.
      {350000, 40000, 4, 0.5f, 37154, 3134, 3942, 30078, 5381, 44841},
      // 4,200.00 less 600.00 DM: annual 43200.0, step 43148..43201; the advance
      // deduction is used up, 18 % 7776.18 -> 2610 + 1305 = 3915 -> 3888.
      {420000, 60000, 2, 1.5f, 43148, 13880, 3888, 25380, 4208, 35066},
      // 2,500.00 less 250.00 DM: annual 27000.0, step 26948..27001; advance
      // deduction 1679.84, the half of the rest above 2610 raised to 285.2:
      // 4575.04 -> 4536.
      {250000, 25000, 0, 0, 26948, 0, 4536, 22410, 3502, 0},
      // Vorsorgepauschale next to the 54 grid, so that each of its amounts
      // counts. 2,370.00 DM: step 28406..28459, 1446.56 + 2610 + 533.1 =
      // 4589.66 just below 4590 -> 4536.
      {237000, 0, 1, 0, 28406, 2108, 4536, 21762, 3351, 27925},
      // 2,970.00 DM: step 35588..35641, 297.44 + 2610 + 1305 = 4212.44 -> 4212.
      {297000, 0, 1, 0, 35588, 2108, 4212, 29268, 5174, 43116},
      // 5,910.00 DM in class III: step 70904..70957, everything doubled:
      // 646.88 + 5220 + 2610 = 8476.88 just below 8478 -> 8424; 60264 / 2.
      {591000, 0, 3, 0, 70904, 2216, 8424, 30132, 10790, 89916},
      // 500.00 DM in class V: the tariff difference is 0, the minimum rate
      // gives INT(3996 x 0.19) = 759.
      {50000, 0, 5, 0, 5996, 2000, 0, 3996, 759, 6325},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wage << " class " << c.taxClass << " " << c.children);
    WageTaxInput in = month(c.wage, c.taxClass, c.children);
    in.periodAllowance = c.cardAllowance;
    const WageTaxResult r = computeWageTax(in);
    EXPECT_EQ(r.wageAfterAllowances, c.wage - c.cardAllowance);
    const AnnualStep step = annualStep(annualWage(periodMonth, r.wageAfterAllowances));
    EXPECT_EQ(step.base, c.stepBase);
    const TableAllowance t = tableAllowance(c.taxClass, c.children);
    EXPECT_EQ(t.allowance, c.allowance);
    const float v = vorsorgepauschale(c.taxClass, step.top, t.splittingFactor);
    EXPECT_EQ(v, c.vorsorge);
    const float x = tariffIncome(step.base, t.allowance, v, t.splittingFactor);
    EXPECT_EQ(x, c.income);
    EXPECT_EQ(annualIncomeTax(c.taxClass, x, t.splittingFactor), c.annualTax);
    EXPECT_EQ(r.wageTax, c.wageTax);
  }
}

TEST(WageTax, MonthlyWageSteps) {
  const struct {
    float pfennig;
    const char *lower, *upper;
  } cases[] = {
      {300000, "2997.15", "3001.65"}, {300165, "2997.15", "3001.65"},
      {300166, "3001.65", "3006.15"}, {0, ".15", "4.65"},
      {-5000, ".15", "4.65"},
  };
  for (const auto& c : cases) {
    const WageTaxResult r = computeWageTax(month(c.pfennig, 1));
    EXPECT_EQ(trimmedNumberText(r.stepLower), c.lower) << c.pfennig;
    EXPECT_EQ(trimmedNumberText(r.stepUpper), c.upper) << c.pfennig;
  }
  EXPECT_EQ(annualStep(annualWage(periodMonth, 300166)).base, 36020);
  // 9.16 DM: 109.92 + 0.0804 reaches 110.0, the first wage of the step from 110.
  EXPECT_EQ(annualWage(periodMonth, 916), 110.0f);
  EXPECT_EQ(annualStep(110.0f).base, 110);
  // The annual wage is cut from its 7-digit text: 131073.4375 is written
  // 131073.4, 255573.546875 is written 255573.5.
  EXPECT_EQ(annualWage(periodMonth, 1092278), 131073.4f);
  EXPECT_EQ(annualWage(periodMonth, 2129779), 255573.5f);
  // The year: 36,000.00 DM lies in the step 35966..36019, Pfennig bounds 53.88 DM apart.
  const PeriodStep year = periodWageStep(periodYear, 35966);
  EXPECT_EQ(trimmedNumberText(year.lower), "35965.99");
  EXPECT_EQ(trimmedNumberText(year.upper), "36019.88");
}

TEST(WageTax, NoWageOrAllowancesAboveTheWage) {
  for (float wage : {0.0f, 100000.0f}) {
    WageTaxInput in = month(wage, 1, 0, 9);
    in.periodAllowance = 150000;
    const WageTaxResult r = computeWageTax(in);
    EXPECT_EQ(r.wageAfterAllowances, wage - 150000);
    EXPECT_EQ(r.wageTax, 0);
    EXPECT_EQ(r.churchTax, 0);
    EXPECT_EQ(r.churchTaxBase, 0);
  }
  const AnnualStep low = annualStep(annualWage(periodMonth, -50000));
  EXPECT_EQ(low.base, 2);
  EXPECT_EQ(low.top, 55);
  EXPECT_EQ(vorsorgepauschale(1, low.top, 1), 0);
}

TEST(WageTax, AllowanceIsDeductedBeforeTheStep) {
  WageTaxInput in = month(350000, 1, 1);
  in.periodAllowance = 50000;
  const WageTaxResult r = computeWageTax(in);
  EXPECT_EQ(r.wageAfterAllowances, 300000);
  EXPECT_EQ(r.wageTax, 35616);
  EXPECT_EQ(trimmedNumberText(r.stepLower), "2997.15");
}

TEST(WageTax, ClassZeroPaysNoTaxButKeepsItsSteps) {
  const WageTaxResult r = computeWageTax(month(300000, 0, 1, 9));
  EXPECT_EQ(r.wageTax, 0);
  EXPECT_EQ(r.churchTax, 0);
  EXPECT_EQ(r.wageAfterAllowances, 300000);
  EXPECT_GT(r.churchTaxBase, 0);  // the base of the computed (class-0) tax stays
  EXPECT_EQ(trimmedNumberText(r.stepUpper), "3001.65");
  // A class outside 1..6 is treated as class 0.
  EXPECT_EQ(computeWageTax(month(300000, 7, 1, 9)).wageTax, 0);
}

TEST(WageTax, ClassThreeHalvesBeforeRoundingAndDoubles) {
  // Z = 23166 is halved to 11583 before the grid (11556), not put on the grid
  // first (23166 -> 23166, halved 11583 -> tariff 1153 DM).
  EXPECT_EQ(tariffIncome(35966, 6320, 6480, 2), 11556);
  EXPECT_EQ(annualIncomeTax(3, 11556, 2), 2 * incomeTaxTariff(11556));
}

TEST(WageTax, ClassesFiveAndSixAboveTheLimit) {
  // Up to 60048 DM the capped formula; above it 53 % of the excess is added.
  EXPECT_EQ(classFiveSixTax(60048), 20888);
  EXPECT_EQ(classFiveSixTax(60047.5f), 20888);  // below the limit: capped formula only
  EXPECT_EQ(classFiveSixTax(60102), 20916);     // 20888 + INT(28.62)
  EXPECT_EQ(classFiveSixTax(70092), 26211);     // 20888 + INT(5323.32)
  // A month of 12,000.00 DM in class VI.
  EXPECT_EQ(computeWageTax(month(1200000, 6)).wageTax, 544691);
}

TEST(ChurchTax, MonthlyReductionAndRate) {
  const WageTaxResult r = computeWageTax(month(300000, 1, 1, 9));
  EXPECT_EQ(r.wageTax, 35616);
  EXPECT_EQ(trimmedNumberText(r.churchTaxBase), "331.16");
  EXPECT_EQ(r.churchTax, 2980);

  const struct {
    int taxClass;
    float children, rate, base, tax;
  } cases[] = {
      {1, 1, 9, 331.16f, 2980}, {4, 1, 9, 343.66f, 3092}, {4, 1.5f, 9, 337.41f, 3036},
      {5, 1, 8, 331.16f, 2649}, {1, 1, 0, 331.16f, 0},    {1, 20, 9, 0, 0},
      {0, 1, 9, 331.16f, 0},
  };
  for (const auto& c : cases) {
    const ChurchTax k = churchTax(35616, c.children, c.taxClass, periodMonth, c.rate);
    EXPECT_EQ(k.base, c.base) << c.taxClass << " " << c.children;
    EXPECT_EQ(k.tax, c.tax) << c.taxClass << " " << c.children;
  }
  // The year deducts the whole 300 DM per child allowance.
  EXPECT_EQ(churchTax(427400, 1, 1, periodYear, 9).base, 3974.0f);
}

TEST(SpecialTax, PercentOfTheWageTaxRoundedToPfennig) {
  EXPECT_EQ(specialTax(356.16f, 7.5f), 26.71f);
  EXPECT_EQ(specialTax(356.16f, 0), 0);
  EXPECT_EQ(specialTax(0, 7.5f), 0);
  EXPECT_EQ(specialTax(123.3f, 7.5f), 9.25f);  // 9.2475 -> 9.25
}

TEST(OneOffWageTax, AnnualDifference) {
  // 3,000.00 DM a month, class I, one child: annual wage 36,000.00 DM.
  const OneOffTax none = oneOffWageTax(300000, 0, 0, 1, 1, 9);
  EXPECT_EQ(none.wageTax, 0);
  EXPECT_EQ(none.churchTax, 0);
  const OneOffTax big = oneOffWageTax(300000, 100000, 0, 1, 1, 9);
  EXPECT_EQ(trimmedNumberText(big.wageTax), "291");
  EXPECT_EQ(trimmedNumberText(big.churchTax), "26.19");
  // 300.00 and 300.50 DM: the function taxes whatever it is given.
  EXPECT_EQ(trimmedNumberText(oneOffWageTax(300000, 30000, 0, 1, 1, 9).wageTax), "92");
  EXPECT_EQ(trimmedNumberText(oneOffWageTax(300000, 30050, 0, 1, 1, 9).wageTax), "92");
  // Class 0 never pays.
  EXPECT_EQ(oneOffWageTax(300000, 100000, 0, 0, 1, 9).wageTax, 0);
}

}  // namespace
}  // namespace vendrax
