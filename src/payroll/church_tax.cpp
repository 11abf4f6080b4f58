/*
 * Works in Pfennig until the church-tax base is formed, then in DM, rounding to single precision
 * between steps; reordering them can change the last Pfennig.
 */
#include "payroll/church_tax.h"

#include <cmath>

#include "payroll/decimal_rounding.h"
#include "payroll/single_precision.h"
#include "payroll/wage_tax.h"

namespace vendrax {

namespace {

constexpr double reductionPerChild = 30000;  // Pfennig a year

}  // namespace

ChurchTax churchTax(float periodWageTax, float childAllowances, int taxClass, int periodCode,
                    float churchRate) {
  float reduction = single(childAllowances * reductionPerChild);
  if (taxClass == 4) reduction = singleQuotient(reduction, 2);
  // One allowance in class 4 by the month: 30000 / 2 / 12 = 1250 Pfennig; a fraction would be
  // dropped.
  if (periodCode != periodYear) reduction = std::floor(singleQuotient(reduction, 12));

  ChurchTax result;
  const float base = single(static_cast<double>(periodWageTax) - reduction);
  result.base = base < 0 ? 0.0f : singleQuotient(base, 100);
  if (churchRate != 0) {
    // DM times per cent is already Pfennig: 200 DM at 9 gives 1800, so no division by 100 follows.
    result.tax = single(std::floor(static_cast<double>(result.base) * churchRate));
  }
  if (taxClass < 1 || taxClass > 6) result.tax = 0;
  return result;
}

float specialTax(float wageTax, float surchargeRate) {
  // T / 100 × rate is formed as (T × rate) / 100: the product is exact.
  const float s = singleQuotient(static_cast<double>(wageTax) * surchargeRate, 100);
  return roundToPfennig(s);
}

}  // namespace vendrax
