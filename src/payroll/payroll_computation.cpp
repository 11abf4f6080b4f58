#include "payroll/payroll_computation.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "data/number_text.h"
#include "payroll/church_tax.h"
#include "payroll/decimal_rounding.h"
#include "payroll/single_precision.h"
#include "payroll/wage_tax.h"

namespace vendrax {

namespace ri = resultitem;

namespace {

constexpr float oneOffTaxThreshold = 300.00f;  // DM; more than this is taxed by the year

float fieldNumber(const std::string& text) {
  return readNumber(text);
}

// The whole part of a code field (tax class, worker type, ...). A record may
// hold any number there ("9E9"); beyond the range of int it is held at the
// range's end, which like the number itself is none of the field's codes.
int fieldCode(const std::string& text) {
  const double value = std::floor(static_cast<double>(fieldNumber(text)));
  if (!(value >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// The sum of the items in the order given, one value at a time in single
// precision.
float sumItems(const ResultItems& items, std::initializer_list<int> numbers) {
  float sum = 0;
  for (int k : numbers) sum += readNumber(items[k]);
  return sum;
}

}  // namespace

float healthRate(const EmployeeRecord& employee, const FundRecord& fund) {
  const std::string group = employee.contributionGroup();
  if (group == "G") return fieldNumber(fund.healthRateG());
  if (group == "H") return fieldNumber(fund.healthRateH());
  if (group == "F") return fieldNumber(fund.healthRateF());
  throw InvalidContributionGroup(group);
}

bool isMonthlyPay(const EmployeeRecord& employee) {
  return fieldNumber(employee.payRate()) >= 200.00f;
}

std::string payrollInputText(std::string_view typed, int width) {
  std::string text(typed);
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  return fitText(text, static_cast<std::size_t>(width));
}

namespace {

// The employee's tax data, read once for the month. A class below 1 runs as
// class 0: no tax, but the wage after allowances all the same.
struct TaxData {
  int taxClass = 0;
  float childAllowances = 0;
  float churchRate = 0;
  float surchargeRate = 0;
};

TaxData taxData(const EmployeeRecord& employee) {
  TaxData t;
  t.taxClass = fieldCode(employee.taxClass());
  if (t.taxClass < 1) t.taxClass = 0;
  t.childAllowances = fieldNumber(employee.childAllowances());
  t.churchRate = fieldNumber(employee.churchTaxRate());
  t.surchargeRate = fieldNumber(employee.surchargeRate());
  return t;
}

float number(const ResultItems& items, int k) {
  return readNumber(items[k]);
}

void setNumber(ResultItems& items, int k, float value) {
  items[k] = numberText(value);
}

// Pay rate × hours, in double precision and not rounded.
void computeBasePay(const EmployeeRecord& employee, ResultItems& items) {
  items[ri::basePay] = numberTextDouble(readNumberDouble(employee.payRate()) *
                                        readNumberDouble(items[ri::hoursWorked]));
}

// The overtime pay split into its taxable share and the tax-free rest.
void computeOvertime(const EmployeeRecord& employee, ResultItems& items) {
  const float overtime =
      roundToPfennig(single(static_cast<double>(number(items, ri::overtimeHours)) *
                            fieldNumber(employee.overtimeRate())));
  setNumber(
      items, ri::overtimeTaxable,
      roundToPfennig(singleQuotient(
          static_cast<double>(overtime) * fieldNumber(employee.overtimeTaxablePercent()), 100)));
  setNumber(
      items, ri::overtimeTaxFree,
      roundToPfennig(single(static_cast<double>(overtime) - number(items, ri::overtimeTaxable))));
  items[ri::alwaysEmpty] = "";
}

// The record's amounts that are taxable, and the tax-card allowance.
void copyTaxableAmounts(const EmployeeRecord& employee, ResultItems& items) {
  items[ri::vwlEmployerPay10] = employee.vwlEmployer10();
  items[ri::vwlEmployerPay20] = employee.vwlEmployer20();
  items[ri::taxableSupplement1] = employee.taxableAmount1();
  items[ri::taxableSupplement2] = employee.taxableAmount2();
  items[ri::taxCardAllowance] = employee.taxAllowance();
}

// The taxable gross, rounded to Pfennig; the wage-tax step replaces it by
// the wage after the tax-card allowance.
void computeTaxableGross(ResultItems& items) {
  setNumber(items, ri::taxableAfterAllowance,
            roundToPfennig(sumItems(
                items, {ri::oneOffAllowance, ri::basePay, ri::overtimeTaxable, ri::vwlEmployerPay10,
                        ri::vwlEmployerPay20, ri::taxableSupplement1, ri::taxableSupplement2})));
}

// The record's tax-free amounts, the employee's savings and the adjustments.
void copyTaxFreeAmounts(const EmployeeRecord& employee, ResultItems& items) {
  items[ri::vwlSaving10] = employee.vwlEmployee10();
  items[ri::vwlSaving20] = employee.vwlEmployee20();
  items[ri::taxFreeSupplement1] = employee.taxFreeAmount1();
  items[ri::taxFreeSupplement2] = employee.taxFreeAmount2();
  items[ri::taxFreeSupplement3] = employee.taxFreeAmount3();
  items[ri::adjustment1] = employee.adjustAmount1();
  items[ri::adjustment2] = employee.adjustAmount2();
}

// Wage tax and church tax of the regular monthly wage (the taxable gross
// less the one-off allowance), then of a large one-off allowance by the
// year; the special tax on the wage tax.
void computeTaxes(const TaxData& t, ResultItems& items) {
  float regularWage = single(static_cast<double>(number(items, ri::taxableAfterAllowance)) * 100);
  if (regularWage < 1) regularWage = 0;
  const float oneOff = number(items, ri::oneOffAllowance);
  const float oneOffPfennig = single(std::floor(static_cast<double>(oneOff) * 100));
  regularWage = single(static_cast<double>(regularWage) - oneOffPfennig);
  const float monthlyAllowance =
      single(static_cast<double>(number(items, ri::taxCardAllowance)) * 100);

  WageTaxInput in;
  in.periodCode = periodMonth;
  in.taxableWage = regularWage;
  in.periodAllowance = monthlyAllowance;
  in.taxClass = t.taxClass;
  in.childAllowances = t.childAllowances;
  in.churchRate = t.churchRate;
  const WageTaxResult tax = computeWageTax(in);
  float wageTax = single(tax.wageTax * onePfennig);
  float churchTax = single(tax.churchTax * onePfennig);
  if (oneOff > oneOffTaxThreshold) {
    const OneOffTax extra = oneOffWageTax(regularWage, oneOffPfennig, monthlyAllowance, t.taxClass,
                                          t.childAllowances, t.churchRate);
    wageTax = single(static_cast<double>(wageTax) + extra.wageTax);
    churchTax = single(static_cast<double>(churchTax) + extra.churchTax);
  }
  setNumber(items, ri::taxableAfterAllowance, single(tax.wageAfterAllowances * onePfennig));
  setNumber(items, ri::wageTaxAmount, wageTax);
  setNumber(items, ri::churchTaxAmount, churchTax);
  setNumber(items, ri::specialTaxAmount, specialTax(wageTax, t.surchargeRate));
}

// "Gesamt - Brutto", "Steuer - Brutto" and "Sozial - Brutto". The one-off
// allowance is contributory wage.
void computeGrossTotals(ResultItems& items) {
  setNumber(items, ri::totalGross,
            sumItems(items, {ri::basePay, ri::vwlEmployerPay10, ri::vwlEmployerPay20,
                             ri::overtimeTaxable, ri::overtimeTaxFree, ri::oneOffAllowance,
                             ri::taxableSupplement1, ri::taxableSupplement2, ri::taxFreeSupplement1,
                             ri::taxFreeSupplement2, ri::taxFreeSupplement3}));
  items[ri::taxGross] = items[ri::taxableAfterAllowance];
  setNumber(items, ri::socialGross,
            sumItems(items, {ri::taxGross, ri::taxCardAllowance, ri::taxFreeSupplement1,
                             ri::taxFreeSupplement2, ri::taxFreeSupplement3, ri::overtimeTaxFree,
                             ri::oneOffAllowance}));
}

// What the contribution steps read: the contributory wage and the one-off
// allowance of the items, the fund's rates and limits, the employee's
// choices. The social gross must be set.
ContributionInputs contributionInputs(const EmployeeRecord& employee, const FundRecord& fund,
                                      float health, const TaxData& t, const ResultItems& items,
                                      int month) {
  ContributionInputs in;
  in.healthRate = health;
  in.socialGross = number(items, ri::socialGross);
  in.oneOff = number(items, ri::oneOffAllowance);
  in.month = month;
  in.pensionRate = fieldNumber(fund.pensionRate());
  in.unemploymentRate = fieldNumber(fund.unemploymentRate());
  in.healthCeiling = fieldNumber(fund.healthCeiling());
  in.pensionCeiling = fieldNumber(fund.pensionCeiling());
  in.lowEarnerLimit = fieldNumber(fund.lowEarnerLimit());
  in.marginalLimit = fieldNumber(fund.marginalLimit());
  in.levyRateU1 = fieldNumber(fund.levyRateU1());
  in.levyRateU2 = fieldNumber(fund.levyRateU2());
  in.lowEarnerSplit = fieldCode(employee.lowEarnerSplit());
  in.taxMethod = fieldCode(employee.taxMethod());
  in.workerType = fieldCode(employee.workerType());
  in.taxClass = t.taxClass;
  in.childAllowances = t.childAllowances;
  return in;
}

// Health, pension and unemployment insurance, employee's and employer's
// shares.
void computeContributions(const ContributionInputs& in, ResultItems& items) {
  const HealthContribution health = computeHealthContribution(in);
  setNumber(items, ri::healthEmployee, health.employee);
  setNumber(items, ri::healthEmployer, health.employer);
  const PensionAndUnemployment pension = computePensionAndUnemployment(in, health.oneOffSeparated);
  setNumber(items, ri::pensionEmployee, pension.pensionEmployee);
  setNumber(items, ri::unemploymentEmployee, pension.unemploymentEmployee);
  setNumber(items, ri::pensionEmployer, pension.pensionEmployer);
  setNumber(items, ri::unemploymentEmployer, pension.unemploymentEmployer);
}

// "gesetzl.Abzüge" and "Auszuzahlen": the net pay less the employee's
// savings, plus the adjustments (negative ones are deductions).
void computeDeductionsAndPayout(ResultItems& items) {
  setNumber(items, ri::statutoryDeductions,
            sumItems(items, {ri::wageTaxAmount, ri::churchTaxAmount, ri::specialTaxAmount,
                             ri::healthEmployee, ri::unemploymentEmployee, ri::pensionEmployee}));
  const float net = single(static_cast<double>(number(items, ri::totalGross)) -
                           number(items, ri::statutoryDeductions));
  float payout =
      single(static_cast<double>(net) - sumItems(items, {ri::vwlSaving10, ri::vwlSaving20}));
  payout = single(static_cast<double>(payout) + number(items, ri::adjustment1));
  payout = single(static_cast<double>(payout) + number(items, ri::adjustment2));
  setNumber(items, ri::payout, payout);
}

void setLevies(const ContributionInputs& in, ResultItems& items) {
  const Levies levies = computeLevies(in);
  items[ri::levyU1] = levies.u1;
  items[ri::levyU2] = levies.u2;
}

}  // namespace

void computePayroll(const EmployeeRecord& employee, const FundRecord& fund, int month,
                    ResultItems& items) {
  const float health = healthRate(employee, fund);  // refuses an invalid group first
  const TaxData tax = taxData(employee);
  computeBasePay(employee, items);
  computeOvertime(employee, items);
  copyTaxableAmounts(employee, items);
  computeTaxableGross(items);
  copyTaxFreeAmounts(employee, items);
  computeTaxes(tax, items);
  computeGrossTotals(items);
  const ContributionInputs contribution =
      contributionInputs(employee, fund, health, tax, items, month);
  computeContributions(contribution, items);
  computeDeductionsAndPayout(items);
  setLevies(contribution, items);
}

void setEmployeeTextItems(const EmployeeRecord& employee, ResultItems& items) {
  items[ri::fundNumberText] = employee.fundNo();
  items[ri::taxClassText] = employee.taxClass();
  items[ri::childAllowancesText] = employee.childAllowances();
}

}  // namespace vendrax
