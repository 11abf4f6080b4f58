#include "payroll/social_insurance.h"

#include <gtest/gtest.h>

#include <string>

#include "data/number_text.h"

namespace vendrax {
namespace {

// A fund of 1993: health 13.4 %, pension 17.5 %, unemployment 6.3 %,
// ceilings 5,400 and 7,200 DM, low-earner limit 610 DM, marginal 530 DM.
ContributionInputs inputs(float socialGross, float oneOff = 0, int month = 1) {
  ContributionInputs in;
  in.socialGross = socialGross;
  in.oneOff = oneOff;
  in.month = month;
  in.healthRate = 13.4f;
  in.pensionRate = 17.5f;
  in.unemploymentRate = 6.3f;
  in.healthCeiling = 5400;
  in.pensionCeiling = 7200;
  in.lowEarnerLimit = 610;
  in.marginalLimit = 530;
  in.levyRateU1 = 2.7f;
  in.levyRateU2 = 0.3f;
  in.taxClass = 1;
  in.childAllowances = 1;
  return in;
}

std::string text(float value) {
  return trimmedNumberText(value);
}

TEST(StepMiddle, MiddleOfTheMonthlyWageStep) {
  EXPECT_EQ(text(stepMiddle(300000, 1, 1)), "2999.4");
  EXPECT_EQ(text(stepMiddle(0, 1, 1)), "2.4");
  EXPECT_EQ(text(stepMiddle(-5000, 1, 1)), "2.4");
  // The class does not move the step.
  EXPECT_EQ(stepMiddle(300000, 0, 0), stepMiddle(300000, 6, 2));
}

TEST(HealthContribution, StepMiddleOrActualWage) {
  HealthContribution h = computeHealthContribution(inputs(3000));
  EXPECT_EQ(text(h.employee), "200.96");  // FIX(40191.96) = 40191, odd: 40192
  EXPECT_EQ(text(h.employer), "200.96");
  EXPECT_TRUE(h.oneOffSeparated);

  ContributionInputs actual = inputs(3000);
  actual.taxMethod = 1;
  h = computeHealthContribution(actual);
  EXPECT_EQ(text(h.employee), "201");
  EXPECT_EQ(text(h.employer), "201");
  EXPECT_FALSE(h.oneOffSeparated);
}

TEST(HealthContribution, CeilingAndOneOffAboveIt) {
  const struct {
    float wage, oneOff;
    int month, taxMethod;
    const char* share;
  } cases[] = {
      // At the ceiling: the step middle (5397.90) stays below it.
      {5400, 0, 1, 0, "361.66"},
      {5400, 0, 1, 1, "361.8"},
      {9000, 0, 1, 0, "361.8"},  // capped at the ceiling
      // Regular 5,000 DM and 1,000 DM one-off: in January only 400 DM of the
      // annual ceiling are left (middle 398.40), in June the whole 1,000 DM.
      {6000, 1000, 1, 0, "361.82"},
      {6000, 1000, 6, 0, "402.22"},
      // By actual wage the base is the regular wage, not W with the one-off.
      {6000, 1000, 6, 1, "402.09"},
      // Below the ceiling the one-off allowance is ordinary wage.
      {4000, 1000, 6, 0, "267.89"},
      // 5 Pfennig of the annual ceiling left: the one-off allowance's step
      // middle 2.40 adds FIX(32.16) = 32 Pfennig; none left: nothing added.
      {5400.95f, 1, 1, 0, "361.82"},
      {5401, 1, 1, 0, "361.66"},
  };
  for (const auto& c : cases) {
    ContributionInputs in = inputs(c.wage, c.oneOff, c.month);
    in.taxMethod = c.taxMethod;
    const HealthContribution h = computeHealthContribution(in);
    EXPECT_EQ(text(h.employee), c.share) << c.wage << " " << c.oneOff << " " << c.month;
    EXPECT_EQ(h.employer, h.employee);
  }
}

TEST(HealthContribution, LowEarnerAndMarginalLimits) {
  const struct {
    float wage, lowEarnerLimit;
    int split;
    const char *employee, *employer;
  } cases[] = {
      {610, 610, 0, "0", "81.72"},      // at the limit counts as below
      {610, 610, 1, "40.86", "40.86"},  // halved as usual
      {611, 610, 0, "40.86", "40.86"},  // the step of 611 DM is that of 610 DM
      {500, 610, 0, "0", "67.26"},      //
      {520, 500, 0, "0", "34.83"},      // marginal only: employer keeps its half
      {520, 500, 1, "34.83", "34.83"},  //
      {0.05f, 610, 1, ".16", ".16"},    // 5 Pfennig: the step middle 2.40 is the base
      {0, 610, 1, "0", "0"},            // no wage
      {-100, 610, 1, "0", "0"},         //
  };
  for (const auto& c : cases) {
    ContributionInputs in = inputs(c.wage);
    in.lowEarnerLimit = c.lowEarnerLimit;
    in.lowEarnerSplit = c.split;
    const HealthContribution h = computeHealthContribution(in);
    EXPECT_EQ(text(h.employee), c.employee) << c.wage << " split " << c.split;
    EXPECT_EQ(text(h.employer), c.employer) << c.wage << " split " << c.split;
  }
}

TEST(PensionAndUnemployment, HalvesRoundedOnTheirOwn) {
  PensionAndUnemployment p = computePensionAndUnemployment(inputs(3000), true);
  EXPECT_EQ(text(p.pensionEmployee), "262.45");  // 26244.75 -> 26245
  EXPECT_EQ(text(p.pensionEmployer), "262.45");
  EXPECT_EQ(text(p.unemploymentEmployee), "94.48");  // 9448.11 -> 9448
  EXPECT_EQ(text(p.unemploymentEmployer), "94.48");
  // Half up in single precision: the step middle 956.40 gives 8368.5 and
  // 8369; 632.40 gives 5533.4995 (5533.5 in decimals) and 5533.
  EXPECT_EQ(text(computePensionAndUnemployment(inputs(956), true).pensionEmployee), "83.69");
  EXPECT_EQ(text(computePensionAndUnemployment(inputs(632), true).pensionEmployee), "55.33");

  // At the ceiling the ceiling itself is the base: 7200 × 17.5 / 2.
  p = computePensionAndUnemployment(inputs(7200), true);
  EXPECT_EQ(text(p.pensionEmployee), "630");
  EXPECT_EQ(text(p.unemploymentEmployee), "226.8");
  // A ceiling of 0 puts every wage above it.
  ContributionInputs noCeiling = inputs(3000);
  noCeiling.pensionCeiling = 0;
  EXPECT_EQ(computePensionAndUnemployment(noCeiling, true).pensionEmployee, 0);
}

TEST(PensionAndUnemployment, OneOffPartRoundedDown) {
  // Separated (the health step used the step middle): R = 5,000 DM, the
  // 1,000 DM one-off has its own step middle 1001.40: INT(8762.25) and
  // INT(3154.41) are added to the rounded regular shares.
  PensionAndUnemployment p = computePensionAndUnemployment(inputs(6000, 1000, 6), true);
  EXPECT_EQ(text(p.pensionEmployee), "525.29");
  EXPECT_EQ(text(p.unemploymentEmployee), "189.1");
  EXPECT_EQ(p.pensionEmployer, p.pensionEmployee);
  // Not separated: the whole 6,000 DM is regular wage.
  p = computePensionAndUnemployment(inputs(6000, 1000, 6), false);
  EXPECT_EQ(text(p.pensionEmployee), "525.08");
  // Nothing left of the annual ceiling: R × month already exceeds it.
  p = computePensionAndUnemployment(inputs(9000, 1000, 3), true);
  EXPECT_EQ(text(p.pensionEmployee), "630");
  // The regular wage uses the ceiling up exactly: nothing is added.
  p = computePensionAndUnemployment(inputs(7210, 10, 1), true);
  EXPECT_EQ(text(p.pensionEmployee), "630");
  // A one-off allowance of one Pfennig has the step middle 2.40: the regular
  // 525.08 of 5,999.99 DM plus INT(21.0) Pfennig.
  p = computePensionAndUnemployment(inputs(6000, 0.01f, 6), true);
  EXPECT_EQ(text(p.pensionEmployee), "525.29");
  // 8,434.56 DM with 1,234.56 DM one-off in January: in single precision the
  // regular wage is 719999.9375 Pfennig, a sixteenth of a Pfennig below the
  // ceiling. Its step middle 7197.90 is the base (62982 Pfennig a half), and
  // the sixteenth left of the annual ceiling still adds INT(21.0) and INT(7.56).
  p = computePensionAndUnemployment(inputs(8434.56f, 1234.56f, 1), true);
  EXPECT_EQ(text(p.pensionEmployee), "630.03");
  EXPECT_EQ(text(p.unemploymentEmployee), "226.8");
}

TEST(PensionAndUnemployment, LimitsAtTheirBounds) {
  const struct {
    float wage, lowEarnerLimit;
    int split;
    const char *pensionEmployee, *pensionEmployer, *unemploymentEmployee, *unemploymentEmployer;
  } cases[] = {
      // Step middle 609.90: 5336.625 -> 5337 and 1921.185 -> 1921 Pfennig a half.
      // At the low-earner limit the employer pays both halves, above it each
      // side one; below it but above the marginal limit the employer pays both.
      {610, 610, 0, "0", "106.74", "0", "38.42"},
      {611, 610, 0, "53.37", "53.37", "19.21", "19.21"},
      {600, 610, 0, "0", "105.16", "0", "37.86"},
      // Marginal limit 530 with a low-earner limit of 500 (step middles 528.90
      // and 533.40): at it the employer keeps its own half only.
      {530, 500, 0, "0", "46.28", "0", "16.66"},
      {535, 500, 0, "46.67", "46.67", "16.8", "16.8"},
      // One Pfennig: step middle 2.40, 21.0 and 7.56 a half.
      {0.01f, 610, 1, ".21", ".21", ".08", ".08"},
      // A twentieth of a Pfennig is still a wage: only none pays nothing.
      {0.0005f, 610, 1, ".21", ".21", ".08", ".08"},
  };
  for (const auto& c : cases) {
    ContributionInputs in = inputs(c.wage);
    in.lowEarnerLimit = c.lowEarnerLimit;
    in.lowEarnerSplit = c.split;
    const PensionAndUnemployment p = computePensionAndUnemployment(in, true);
    EXPECT_EQ(text(p.pensionEmployee), c.pensionEmployee) << c.wage;
    EXPECT_EQ(text(p.pensionEmployer), c.pensionEmployer) << c.wage;
    EXPECT_EQ(text(p.unemploymentEmployee), c.unemploymentEmployee) << c.wage;
    EXPECT_EQ(text(p.unemploymentEmployer), c.unemploymentEmployer) << c.wage;
  }
}

TEST(PensionAndUnemployment, LowEarnerMarginalAndNoWage) {
  ContributionInputs in = inputs(500);
  PensionAndUnemployment p = computePensionAndUnemployment(in, true);
  EXPECT_EQ(text(p.pensionEmployee), "0");
  EXPECT_EQ(text(p.pensionEmployer), "87.84");
  EXPECT_EQ(text(p.unemploymentEmployer), "31.62");
  in.lowEarnerSplit = 1;
  p = computePensionAndUnemployment(in, true);
  EXPECT_EQ(text(p.pensionEmployee), "43.92");
  EXPECT_EQ(text(p.pensionEmployer), "43.92");
  // Marginal above the low-earner limit: the employee pays nothing, the
  // employer keeps its own half.
  in = inputs(520);
  in.lowEarnerLimit = 500;
  p = computePensionAndUnemployment(in, true);
  EXPECT_EQ(text(p.pensionEmployee), "0");
  EXPECT_EQ(text(p.pensionEmployer), "45.49");
  // No or negative wage: nothing at all.
  for (float wage : {0.0f, -250.0f}) {
    in = inputs(wage);
    in.lowEarnerSplit = 1;
    p = computePensionAndUnemployment(in, true);
    EXPECT_EQ(p.pensionEmployee, 0);
    EXPECT_EQ(p.pensionEmployer, 0);
    EXPECT_EQ(p.unemploymentEmployee, 0);
    EXPECT_EQ(p.unemploymentEmployer, 0);
  }
}

TEST(Levies, UnroundedBlankForSalariedAndMarginal) {
  Levies l = computeLevies(inputs(2003.13f));
  EXPECT_EQ(l.u1, "54.08451");
  EXPECT_EQ(l.u2, "6.00939");
  ContributionInputs salaried = inputs(3000);
  salaried.workerType = 2;
  l = computeLevies(salaried);
  EXPECT_EQ(l.u1, "  ");
  EXPECT_EQ(l.u2, "9");
  l = computeLevies(inputs(530));
  EXPECT_EQ(l.u1, "     ");
  EXPECT_EQ(l.u2, "     ");
  l = computeLevies(inputs(530.01f));
  EXPECT_EQ(l.u1, "14.31027");
}

}  // namespace
}  // namespace vendrax
