// Wage tax of one pay period by the 1993 rules: the period wage is put
// on the annual grid of 54-DM steps, the table allowances of the tax class
// and the Vorsorgepauschale are deducted, the income-tax tariff (single
// tariff, splitting for class III, own formula for classes V and VI) gives
// the annual tax, which is divided back to the period. The same pass yields
// the church tax and the bounds of the period's wage step.
//
// All arithmetic is single precision: each step's value is formed exactly
// and rounded once to float; decimal constants are their nearest floats
// unless stated. INT is floor, FIX truncation toward zero.
#pragma once

namespace vendrax {

inline constexpr int periodYear = 1;
inline constexpr int periodMonth = 2;

struct WageTaxInput {
  int periodCode = periodMonth;  // periodYear or periodMonth
  float taxableWage = 0;         // Pfennig
  float periodAllowance = 0;     // tax-card allowance of the period, Pfennig
  int taxClass = 0;              // 1..6; anything else is class 0 (no wage tax)
  float childAllowances = 0;     // 0, 0.5, 1, 1.5 ...
  float churchRate = 0;          // per cent, 0 = no church tax
};

struct WageTaxResult {
  float wageTax = 0;              // whole Pfennig
  float churchTax = 0;            // whole Pfennig
  float churchTaxBase = 0;        // DM
  float wageAfterAllowances = 0;  // Pfennig
  float stepLower = 0;            // DM
  float stepUpper = 0;            // DM
};

WageTaxResult computeWageTax(const WageTaxInput& input);

// Annual income tax in whole DM (FIX) of the single tariff.
float incomeTaxTariff(float income);

// INT(x / 54) × 54.
float roundDownTo54(float x);

// Annual tax of classes V and VI on the tariff income, whole DM.
float classFiveSixTax(float income);

// Extra wage tax and church tax (DM) that a one-off allowance causes by the
// annual-difference method; wages and allowance in Pfennig. The caller
// decides whether the one-off allowance is large enough to be taxed so.
struct OneOffTax {
  float wageTax = 0;
  float churchTax = 0;
};
OneOffTax oneOffWageTax(float regularMonthlyWage, float oneOff, float monthlyAllowance,
                        int taxClass, float childAllowances, float churchRate);
// The same from the regular wage and allowance of the year (Pfennig).
OneOffTax oneOffWageTaxOnYear(float regularAnnualWage, float oneOff, float annualAllowance,
                              int taxClass, float childAllowances, float churchRate);

// The steps of computeWageTax, in order.

// Annual wage in DM: the year's Pfennig / 100, or the month's Pfennig × 0.12
// + 0.0804 cut to one decimal.
float annualWage(int periodCode, float wageAfterAllowances);

// The annual 54-DM step holding the annual wage: base 54·k + 2, top base + 53.
struct AnnualStep {
  float base = 0;
  float top = 0;
};
AnnualStep annualStep(float annualWage);

// The step's bounds for the period, DM.
struct PeriodStep {
  float lower = 0;
  float upper = 0;
};
PeriodStep periodWageStep(int periodCode, float stepBase);

// Table allowance (DM a year) and splitting factor of the tax class.
struct TableAllowance {
  float allowance = 0;
  float splittingFactor = 1;
};
TableAllowance tableAllowance(int taxClass, float childAllowances);

// Vorsorgepauschale (DM a year) from the step top; 0 for classes V and VI.
float vorsorgepauschale(int taxClass, float stepTop, float splittingFactor);

// Tariff income X: step base less allowances, per splitting share, on the
// 54-DM grid; 0 when the allowances exceed the wage.
float tariffIncome(float stepBase, float allowance, float vorsorge, float splittingFactor);

// Annual tax in whole DM for the class.
float annualIncomeTax(int taxClass, float tariffIncome, float splittingFactor);

// Annual tax (DM) as the period's tax in whole Pfennig.
float periodTax(int periodCode, float annualTax);

}  // namespace vendrax
