/*
 * Splits a month's social-insurance cost into employee and employer shares and works out the two
 * levy texts. The health step runs first: its flag tells the pension and unemployment step whether
 * to take the one-off allowance out of the wage. Both get their base from stepMiddle, which runs
 * the wage-tax computation just for its step bounds. Health is reckoned in DM, pension and
 * unemployment in Pfennig until the end.
 */
#include "payroll/social_insurance.h"

#include <algorithm>
#include <cmath>

#include "data/number_text.h"
#include "payroll/single_precision.h"
#include "payroll/wage_tax.h"

namespace vendrax {

namespace {

// FIX of the total in Pfennig, raised to an even number so that it halves
// exactly, in DM.
float evenTotal(float base, float rate) {
  // DM times per cent is already Pfennig: 2999.40 DM at 13.4 per cent is 40191.96, cut to 40191
  // and raised to 40192, so 401.92 DM splits into two shares of 200.96.
  double total = std::trunc(single(static_cast<double>(base) * rate));
  if (std::fmod(total, 2) != 0) total += 1;
  return singleQuotient(total, 100);
}

// Half up to a whole Pfennig.
float roundHalfUp(float pfennig) {
  return single(std::floor(static_cast<double>(pfennig) + 0.5));
}

}  // namespace

// The bounds follow from the wage alone, so tax class and child allowances do not move the middle.
// 3,000.00 DM lies between 2997.15 and 3001.65, which gives 2999.40.
float stepMiddle(float wagePfennig, int taxClass, float childAllowances) {
  WageTaxInput in;
  in.periodCode = periodMonth;
  in.taxableWage = wagePfennig;
  in.taxClass = taxClass;
  in.childAllowances = childAllowances;
  const WageTaxResult r = computeWageTax(in);
  const double upper = r.stepUpper;
  return single(upper - (upper - r.stepLower) / 2);
}

HealthContribution computeHealthContribution(const ContributionInputs& in) {
  HealthContribution out;
  const float w = in.socialGross;
  const float e = in.oneOff;
  const float ceiling = in.healthCeiling;
  const bool separate = w > ceiling;
  const float r = separate ? single(static_cast<double>(w) - e) : w;

  // By actual wage the base is the regular wage: with the one-off allowance
  // treated separately, W would count it twice.
  float base;
  if (in.taxMethod == 1) {
    base = r;
  } else {
    base = stepMiddle(single(static_cast<double>(r) * 100), in.taxClass, in.childAllowances);
    out.oneOffSeparated = true;
  }
  // The step middle can lie slightly above the wage, so the cap has to come after it.
  if (base > ceiling) base = ceiling;
  float total = evenTotal(base, in.healthRate);

  if (separate && e != 0) {
    // Room left under the ceiling up to this month, taking the regular wage as equal in each:
    // ceiling 5,400, wage 5,000 and month 3 leave 1,200 DM, so an allowance of 2,000 is charged on
    // 1,200.
    const float remaining =
        single(static_cast<double>(ceiling) * in.month - static_cast<double>(r) * in.month);
    const float amount = std::min({e, remaining, ceiling});
    if (amount > 0) {
      const float middle =
          stepMiddle(single(static_cast<double>(amount) * 100), in.taxClass, in.childAllowances);
      total = single(static_cast<double>(total) + evenTotal(middle, in.healthRate));
    }
  }

  if (in.lowEarnerSplit == 0 && r <= in.lowEarnerLimit) {
    out.employee = 0;
    out.employer = total;
  } else {
    out.employee = singleQuotient(total, 2);
    out.employer = out.employee;
  }
  if (r <= in.marginalLimit && in.lowEarnerSplit == 0) out.employee = 0;
  // Needed because the step middle of a zero wage is 2.40 DM, which would still yield a
  // contribution.
  if (r <= 0) {
    out.employee = 0;
    out.employer = 0;
  }
  return out;
}

PensionAndUnemployment computePensionAndUnemployment(const ContributionInputs& in,
                                                     bool oneOffSeparated) {
  // Pfennig until the last step.
  const float w = single(static_cast<double>(in.socialGross) * 100);
  const float e = single(static_cast<double>(in.oneOff) * 100);
  const float c = single(std::trunc(static_cast<double>(in.pensionCeiling) * 100));
  const float r = oneOffSeparated ? single(static_cast<double>(w) - e) : w;

  const float base =
      r >= c ? single(c * onePfennig) : stepMiddle(r, in.taxClass, in.childAllowances);
  // The base is DM again, so base times per cent gives Pfennig: 2999.40 at 17.5 per cent halves to
  // 26244.75, rounded to 26245.
  float pensionEmployee = roundHalfUp(single(static_cast<double>(base) * in.pensionRate / 2));
  float unemploymentEmployee =
      roundHalfUp(single(static_cast<double>(base) * in.unemploymentRate / 2));
  float pensionEmployer = pensionEmployee;
  float unemploymentEmployer = unemploymentEmployee;

  if (oneOffSeparated && e != 0) {
    const float remaining =
        single(static_cast<double>(c) * in.month - static_cast<double>(r) * in.month);
    const float amount = std::min({e, remaining, c});
    if (amount > 0) {
      const double middle = stepMiddle(amount, in.taxClass, in.childAllowances);
      // The one-off part is floored, not rounded half up, and is added before the low-earner rules
      // so that they shift it too.
      pensionEmployee =
          single(static_cast<double>(pensionEmployee) + std::floor(middle * in.pensionRate / 2));
      unemploymentEmployee = single(static_cast<double>(unemploymentEmployee) +
                                    std::floor(middle * in.unemploymentRate / 2));
      pensionEmployer = pensionEmployee;
      unemploymentEmployer = unemploymentEmployee;
    }
  }

  if (r <= static_cast<double>(in.lowEarnerLimit) * 100 && in.lowEarnerSplit == 0) {
    pensionEmployer = single(static_cast<double>(pensionEmployee) * 2);
    unemploymentEmployer = single(static_cast<double>(unemploymentEmployee) * 2);
    pensionEmployee = 0;
    unemploymentEmployee = 0;
  }
  // Changes something only where the marginal limit lies above the low-earner limit; the employer
  // amounts stay as they are.
  if (r <= static_cast<double>(in.marginalLimit) * 100 && in.lowEarnerSplit == 0) {
    pensionEmployee = 0;
    unemploymentEmployee = 0;
  }

  const auto toDm = [](float share) { return singleQuotient(std::trunc(share), 100); };
  PensionAndUnemployment out;
  // A contributory wage of 0 or less pays nothing, as for health.
  if (r <= 0) return out;
  out.pensionEmployee = toDm(pensionEmployee);
  out.pensionEmployer = toDm(pensionEmployer);
  out.unemploymentEmployee = toDm(unemploymentEmployee);
  out.unemploymentEmployer = toDm(unemploymentEmployer);
  return out;
}

Levies computeLevies(const ContributionInputs& in) {
  Levies out;
  const float w = in.socialGross;
  // The levies take the whole wage, one-off allowance included and without a ceiling: 3,000 DM at
  // 2.5 per cent gives 75 DM.
  if (w > in.marginalLimit) {
    out.u1 = trimmedNumberText(singleQuotient(static_cast<double>(w) * in.levyRateU1, 100));
    out.u2 = trimmedNumberText(singleQuotient(static_cast<double>(w) * in.levyRateU2, 100));
    if (in.workerType == 2) out.u1 = "  ";
  } else {
    out.u1 = "     ";
    out.u2 = "     ";
  }
  return out;
}

}  // namespace vendrax
