/*
 * Turns a period wage in Pfennig into wage tax and church tax. computeWageTax passes the value
 * down a chain of small functions: annual wage, 54-DM step, allowances, tariff income, annual tax
 * and back to the period. They hold no state, but the order is fixed, since later ones take what
 * earlier ones returned. Intermediate values are rounded to float at set places, so merging or
 * reordering two operations can push a result across a step or a whole DM. The tax on a one-off
 * amount is the difference between two such runs over a year.
 */
#include "payroll/wage_tax.h"

#include <cmath>

#include "payroll/church_tax.h"
#include "payroll/decimal_rounding.h"
#include "payroll/single_precision.h"

namespace vendrax {

namespace {

// Constants of the 1993 wage tax, annual DM unless stated. Decimal rates
// are held as their nearest floats.

// Income-tax tariff: tax-free below the limit, then a lower proportional
// zone, the progression zone (a quadratic in y = (x - origin) / scale) and
// the upper proportional zone.
constexpr double tariffTaxFreeLimit = 5617;
constexpr double lowerZoneEnd = 8154;
constexpr double lowerZoneRate = 0.19f;
constexpr double lowerZoneDeduction = 1067;
constexpr double progressionOrigin = 8100;
constexpr double progressionScale = 10000;
constexpr double progressionQuadratic = 151.94f;
constexpr double progressionLinear = 1900;
constexpr double progressionConstant = 472;
constexpr double upperZoneStart = 120042.0;  // a double, not a float
constexpr double upperZoneRate = 0.53f;
constexpr double upperZoneDeduction = 22842;

// The grid of annual wage steps: 54 DM wide, beginning at 54·k + 2.
constexpr double stepWidth = 54;
constexpr double stepOffset = 2;
constexpr double stepTopOffset = 53;
// The step width less one Pfennig, for the upper bound of the period's step.
constexpr double yearStepWidthLessOnePfennig = 5388;
constexpr double monthStepWidthLessOnePfennig = 449;

// Monthly Pfennig to annual DM: × 0.12 + 0.0804.
constexpr double monthToYear = 0.12f;
// The offset lifts the first Pfennig of a step onto that step: 299716 × 0.12 + 0.0804 is about
// 35966.0, a step base, while 299715 gives 35965.88 and stays one step lower.
constexpr double monthToYearOffset = 0.0804f;

// Table allowances of the tax classes and the child allowances.
constexpr double childAllowanceFull = 4104;  // classes I to III
constexpr double childAllowanceHalf = 2052;  // class IV
// The table allowances are multiples of 54 plus 2, as 2108 = 39 × 54 + 2, which cancels the 2 in
// the step base; the child allowances are 76 and 38 times 54. An amount off this grid would lose
// its remainder when tariffIncome rounds down.
constexpr double tableAllowanceOneAndFour = 2108;
constexpr double tableAllowanceTwo = 7724;
constexpr double tableAllowanceThree = 2216;
constexpr float tableAllowanceFive = 2000;
constexpr float tableAllowanceSix = 2;

// Vorsorgepauschale: its rate of the step top, the advance deduction
// (Vorwegabzug, reduced by a share of the wage), the main maximum
// (Grundhöchstbetrag) and the half-amount maximum, each per splitting share.
constexpr double vorsorgeRate = 0.18f;
constexpr double advanceDeduction = 6000;
constexpr double advanceDeductionReductionRate = 0.16f;
constexpr double mainMaximum = 2610;
constexpr double halfAmountMaximum = 1305;

// Classes V and VI: the income limit of the capped formula, the multipliers
// of the two tariff arguments, the minimum rate, and the rate and offset of
// the part above the limit. Limit and offset are doubles, not floats.
constexpr double classFiveSixLimit = 60048.0;
constexpr double classFiveSixHigherMultiplier = 2.5;
constexpr double classFiveSixLowerMultiplier = 1.5;
constexpr double classFiveSixMinimumRate = 0.19f;
constexpr double classFiveSixUpperRate = 0.53f;
// The offset is the limit times the rate, negated (60048 × 0.53f), so the added part is 0 at the
// limit and the tax does not jump there. A new limit or rate needs a new offset.
constexpr double classFiveSixUpperOffset = -31825.43828201294;

int effectiveClass(int taxClass) {
  return (taxClass >= 1 && taxClass <= 6) ? taxClass : 0;
}

}  // namespace

float roundDownTo54(float x) {
  return single(floorQuotient(x, stepWidth) * stepWidth);
}

// The zones meet without a jump: at 8154 the lower zone gives 8154 × 0.19 - 1067 = 482.26, and the
// progression with y = 0.0054 gives 482.26 as well. New zone limits have to keep this.
float incomeTaxTariff(float income) {
  const double x = income;
  if (x < tariffTaxFreeLimit) return 0;
  if (x < lowerZoneEnd) return std::trunc(single(x * lowerZoneRate - lowerZoneDeduction));
  if (x < upperZoneStart) {
    // The polynomial is built up with a rounding to float after each operation. For 29754 DM y is
    // 2.1654, t runs through about 329.01, 2229.01, 4826.70 and 5298.70, and the tax is 5298.
    const float y = singleQuotient(x - progressionOrigin, progressionScale);
    float t = single(y * progressionQuadratic);
    t = single(static_cast<double>(t) + progressionLinear);
    t = single(static_cast<double>(t) * y);
    t = single(static_cast<double>(t) + progressionConstant);
    return std::trunc(t);
  }
  return std::trunc(single(x * upperZoneRate - upperZoneDeduction));
}

float classFiveSixTax(float income) {
  const bool aboveLimit = static_cast<double>(income) > classFiveSixLimit;
  const float k = aboveLimit ? static_cast<float>(classFiveSixLimit) : income;
  // The tax is the difference between twice the tariff on 1.25 and on 0.75 times the income, but
  // at least the minimum rate. For 2052 DM the arguments 2565 and 1539 are both tax-free, so
  // floor(389.88) = 389 applies.
  const float a1 =
      incomeTaxTariff(single(static_cast<double>(k) * classFiveSixHigherMultiplier / 2)) * 2;
  const float a2 =
      incomeTaxTariff(single(static_cast<double>(k) * classFiveSixLowerMultiplier / 2)) * 2;
  const float d = a1 - a2;
  const float m = single(std::floor(static_cast<double>(k) * classFiveSixMinimumRate));
  float tax = m > d ? m : d;
  if (aboveLimit) {
    // 53 per cent of the income above the limit, in double precision.
    tax = single(
        std::floor(static_cast<double>(tax) + (static_cast<double>(income) * classFiveSixUpperRate +
                                               classFiveSixUpperOffset)));
  }
  return tax;
}

float annualWage(int periodCode, float wageAfterAllowances) {
  if (periodCode == periodYear) return singleQuotient(wageAfterAllowances, 100);
  return cutToTenth(single(wageAfterAllowances * monthToYear + monthToYearOffset));
}

AnnualStep annualStep(float annualWage) {
  float s = single(static_cast<double>(annualWage) - stepOffset);
  // A wage under 2 DM, negative ones included, falls into the first step, 2 to 55. For 36000 DM,
  // 35998 is cut to 666 × 54 = 35964, so the base is 35966 and the top 36019, one below the next
  // base.
  s = s < 0 ? 0.0f : roundDownTo54(s);
  AnnualStep step;
  step.base = single(static_cast<double>(s) + stepOffset);
  step.top = single(static_cast<double>(step.base) + stepTopOffset);
  return step;
}

PeriodStep periodWageStep(int periodCode, float stepBase) {
  float l = single(static_cast<double>(stepBase) * 100);
  double widthLessOnePfennig = yearStepWidthLessOnePfennig;
  if (periodCode != periodYear) {
    // Base 35966 gives 3596600 / 12 = 299716.67, cut to 299716, and bounds of 2997.15 and 3001.65
    // DM. The lower bound lies one Pfennig under the first amount of the step.
    l = single(floorQuotient(l, 12));
    widthLessOnePfennig = monthStepWidthLessOnePfennig;
  }
  const double lowPfennig = std::floor(l);
  PeriodStep step;
  step.upper = single(std::floor(widthLessOnePfennig + lowPfennig) * onePfennig);
  step.lower = single(lowPfennig * onePfennig - onePfennig);
  return step;
}

TableAllowance tableAllowance(int taxClass, float childAllowances) {
  const double children = childAllowances;
  TableAllowance t;
  switch (effectiveClass(taxClass)) {
    case 1:
      t.allowance = single(children * childAllowanceFull + tableAllowanceOneAndFour);
      break;
    case 2:
      t.allowance = single(children * childAllowanceFull + tableAllowanceTwo);
      break;
    case 3:
      t.allowance = single(children * childAllowanceFull + tableAllowanceThree);
      t.splittingFactor = 2;
      break;
    case 4:
      t.allowance = single(children * childAllowanceHalf + tableAllowanceOneAndFour);
      break;
    case 5:
      t.allowance = tableAllowanceFive;
      break;
    case 6:
      t.allowance = tableAllowanceSix;
      break;
    default:
      t.allowance = 0;
      break;
  }
  return t;
}

float vorsorgepauschale(int taxClass, float stepTop, float splittingFactor) {
  const int cls = effectiveClass(taxClass);
  if (cls == 5 || cls == 6) return 0;
  const double w = stepTop;
  const double f = splittingFactor;
  // For a step top of 36019 and factor 1, v18 is 6483.42 and the advance deduction 6000 - 5763.04
  // = 236.96. Of the remaining 6246.46, 2610 count in full and half of the other 3636.46 up to
  // 1305; the sum 4151.96 is cut to 4104.
  const float v18 = single(w * vorsorgeRate);
  float vw = single(f * advanceDeduction - w * advanceDeductionReductionRate);
  if (vw < 0) vw = 0;
  const float gh = single(f * mainMaximum);
  const float hb = single(f * halfAmountMaximum);
  float v;
  if (v18 <= vw) {
    v = v18;
  } else {
    v = vw;
    const float rest = single(static_cast<double>(v18) - vw);
    if (rest <= gh) {
      v = single(static_cast<double>(v) + rest);
    } else {
      v = single(static_cast<double>(v) + gh);
      const float half = roundUpToTenth(single((static_cast<double>(rest) - gh) / 2));
      v = single(static_cast<double>(v) + (half > hb ? hb : half));
    }
  }
  return roundDownTo54(v);
}

float tariffIncome(float stepBase, float allowance, float vorsorge, float splittingFactor) {
  const float z = single(static_cast<double>(stepBase) - static_cast<double>(allowance) - vorsorge);
  if (z < 0) return 0;
  // With factor 2, half of an odd multiple of 54 lies between two steps, so the rounding has to
  // follow the division.
  return roundDownTo54(singleQuotient(z, splittingFactor));
}

float annualIncomeTax(int taxClass, float tariffIncome, float splittingFactor) {
  const int cls = effectiveClass(taxClass);
  if (cls == 5 || cls == 6) return classFiveSixTax(tariffIncome);
  return single(static_cast<double>(incomeTaxTariff(tariffIncome)) * splittingFactor);
}

float periodTax(int periodCode, float annualTax) {
  const float p = single(static_cast<double>(annualTax) * 100);
  if (periodCode == periodYear) return p;
  // Fractions of a Pfennig are dropped: 5299 DM a year is 529900 / 12 = 44158.33, so 44158 Pfennig
  // a month.
  return std::floor(singleQuotient(p, 12));
}

WageTaxResult computeWageTax(const WageTaxInput& input) {
  WageTaxResult result;
  result.wageAfterAllowances =
      single(static_cast<double>(input.taxableWage) - input.periodAllowance);
  const float a = annualWage(input.periodCode, result.wageAfterAllowances);
  const AnnualStep step = annualStep(a);
  const PeriodStep period = periodWageStep(input.periodCode, step.base);
  result.stepLower = period.lower;
  result.stepUpper = period.upper;

  const TableAllowance table = tableAllowance(input.taxClass, input.childAllowances);
  // The Vorsorgepauschale comes from the top of the step and the income from its base, so wages
  // within one step are taxed alike.
  const float v = vorsorgepauschale(input.taxClass, step.top, table.splittingFactor);
  const float x = tariffIncome(step.base, table.allowance, v, table.splittingFactor);
  const float annual = annualIncomeTax(input.taxClass, x, table.splittingFactor);
  result.wageTax = periodTax(input.periodCode, annual);

  // Church tax is computed before the class check below clears the wage tax, so for class 0
  // churchTaxBase keeps its value while both taxes become 0.
  const ChurchTax church = churchTax(result.wageTax, input.childAllowances, input.taxClass,
                                     input.periodCode, input.churchRate);
  result.churchTaxBase = church.base;
  result.churchTax = church.tax;
  if (effectiveClass(input.taxClass) == 0) {
    result.wageTax = 0;
    result.churchTax = 0;
  }
  return result;
}

OneOffTax oneOffWageTax(float regularMonthlyWage, float oneOff, float monthlyAllowance,
                        int taxClass, float childAllowances, float churchRate) {
  return oneOffWageTaxOnYear(single(static_cast<double>(regularMonthlyWage) * 12), oneOff,
                             single(static_cast<double>(monthlyAllowance) * 12), taxClass,
                             childAllowances, churchRate);
}

// Both passes share the allowance and differ in the wage alone, so the difference is what the
// one-off amount adds. It is 0 when both wages land in the same 54-DM step.
OneOffTax oneOffWageTaxOnYear(float regularAnnualWage, float oneOff, float annualAllowance,
                              int taxClass, float childAllowances, float churchRate) {
  WageTaxInput in;
  in.periodCode = periodYear;
  in.taxableWage = regularAnnualWage;
  in.periodAllowance = annualAllowance;
  in.taxClass = taxClass;
  in.childAllowances = childAllowances;
  in.churchRate = churchRate;
  const WageTaxResult first = computeWageTax(in);
  in.taxableWage = single(static_cast<double>(in.taxableWage) + oneOff);
  const WageTaxResult second = computeWageTax(in);
  OneOffTax extra;
  extra.wageTax = single(second.wageTax * onePfennig - first.wageTax * onePfennig);
  extra.churchTax = single(second.churchTax * onePfennig - first.churchTax * onePfennig);
  return extra;
}

}  // namespace vendrax
