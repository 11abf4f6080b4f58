#include "payroll/wage_tax.h"

#include <cmath>

#include "payroll/church_tax.h"
#include "payroll/decimal_rounding.h"
#include "payroll/single_precision.h"

namespace vendrax {

namespace {

// Decimal constants as the program holds them: nearest floats.
constexpr double rate019 = 0.19f;
constexpr double rate053 = 0.53f;
constexpr double coefficient15194 = 151.94f;
constexpr double monthToYear = 0.12f;
constexpr double monthToYearOffset = 0.0804f;
constexpr double vorsorgeRate = 0.18f;
constexpr double advanceReductionRate = 0.16f;

// The two double constants.
constexpr double upperZoneStart = 120042.0;
constexpr double classFiveSixLimit = 60048.0;
constexpr double classFiveSixUpperOffset = -31825.43828201294;

int effectiveClass(int taxClass) {
  return (taxClass >= 1 && taxClass <= 6) ? taxClass : 0;
}

}  // namespace

float roundDownTo54(float x) {
  return single(floorQuotient(x, 54) * 54);
}

float incomeTaxTariff(float income) {
  const double x = income;
  if (x < 5617) return 0;
  if (x < 8154) return std::trunc(single(x * rate019 - 1067));
  if (x < upperZoneStart) {
    const float y = singleQuotient(x - 8100, 10000);
    float t = single(y * coefficient15194);
    t = single(static_cast<double>(t) + 1900);
    t = single(static_cast<double>(t) * y);
    t = single(static_cast<double>(t) + 472);
    return std::trunc(t);
  }
  return std::trunc(single(x * rate053 - 22842));
}

float classFiveSixTax(float income) {
  const bool aboveLimit = static_cast<double>(income) > classFiveSixLimit;
  const float k = aboveLimit ? static_cast<float>(classFiveSixLimit) : income;
  const float a1 = incomeTaxTariff(single(static_cast<double>(k) * 2.5 / 2)) * 2;
  const float a2 = incomeTaxTariff(single(static_cast<double>(k) * 1.5 / 2)) * 2;
  const float d = a1 - a2;
  const float m = single(std::floor(static_cast<double>(k) * rate019));
  float tax = m > d ? m : d;
  if (aboveLimit) {
    // 53 per cent of the income above the limit, in double precision.
    tax = single(std::floor(static_cast<double>(tax) +
                            (static_cast<double>(income) * rate053 + classFiveSixUpperOffset)));
  }
  return tax;
}

float annualWage(int periodCode, float wageAfterAllowances) {
  if (periodCode == periodYear) return singleQuotient(wageAfterAllowances, 100);
  return cutToTenth(single(wageAfterAllowances * monthToYear + monthToYearOffset));
}

AnnualStep annualStep(float annualWage) {
  float s = single(static_cast<double>(annualWage) - 2);
  s = s < 0 ? 0.0f : roundDownTo54(s);
  AnnualStep step;
  step.base = single(static_cast<double>(s) + 2);
  step.top = single(static_cast<double>(step.base) + 53);
  return step;
}

PeriodStep periodWageStep(int periodCode, float stepBase) {
  float l = single(static_cast<double>(stepBase) * 100);
  double widthLessOnePfennig = 5388;
  if (periodCode != periodYear) {
    l = single(floorQuotient(l, 12));
    widthLessOnePfennig = 449;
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
      t.allowance = single(children * 4104 + 2108);
      break;
    case 2:
      t.allowance = single(children * 4104 + 7724);
      break;
    case 3:
      t.allowance = single(children * 4104 + 2216);
      t.splittingFactor = 2;
      break;
    case 4:
      t.allowance = single(children * 2052 + 2108);
      break;
    case 5:
      t.allowance = 2000;
      break;
    case 6:
      t.allowance = 2;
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
  const float v18 = single(w * vorsorgeRate);
  float vw = single(f * 6000 - w * advanceReductionRate);
  if (vw < 0) vw = 0;
  const float gh = single(f * 2610);
  const float hb = single(f * 1305);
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
  const float v = vorsorgepauschale(input.taxClass, step.top, table.splittingFactor);
  const float x = tariffIncome(step.base, table.allowance, v, table.splittingFactor);
  const float annual = annualIncomeTax(input.taxClass, x, table.splittingFactor);
  result.wageTax = periodTax(input.periodCode, annual);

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
  WageTaxInput in;
  in.periodCode = periodYear;
  in.taxableWage = single(static_cast<double>(regularMonthlyWage) * 12);
  in.periodAllowance = single(static_cast<double>(monthlyAllowance) * 12);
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
