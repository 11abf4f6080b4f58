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

constexpr double onePfennig = 0.01f;
constexpr float oneOffTaxThreshold = 300.00f;  // DM; more than this is taxed by the year

inline float single(double exact) {
  return static_cast<float>(exact);
}

float fieldNumber(const std::string& text) {
  return readNumber(text);
}

// INT of a numeric code field (class, method, type, split). A record may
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

ContributionInputs contributionInputs(const EmployeeRecord& employee, const FundRecord& fund,
                                      const ResultItems& items, int month) {
  ContributionInputs in;
  in.healthRate = healthRate(employee, fund);
  in.socialGross = readNumber(items[ri::socialGross]);
  in.oneOff = readNumber(items[ri::oneOffAllowance]);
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
  in.taxClass = fieldCode(employee.taxClass());
  in.childAllowances = fieldNumber(employee.childAllowances());
  return in;
}

void computePayroll(const EmployeeRecord& employee, const FundRecord& fund, int month,
                    ResultItems& items) {
  healthRate(employee, fund);  // refuses an invalid group before anything changes
  const auto v = [&](int k) { return readNumber(items[k]); };
  const auto setNumber = [&](int k, float value) { items[k] = numberText(value); };

  // 1. Base pay, in double precision and not rounded.
  items[ri::basePay] =
      numberTextDouble(readNumberDouble(employee.payRate()) * readNumberDouble(items[1]));

  // 2. Overtime: the taxable share and the tax-free rest.
  const float overtime = roundToPfennig(
      single(static_cast<double>(v(ri::overtimeHours)) * fieldNumber(employee.overtimeRate())));
  setNumber(
      ri::overtimeTaxable,
      roundToPfennig(singleQuotient(
          static_cast<double>(overtime) * fieldNumber(employee.overtimeTaxablePercent()), 100)));
  setNumber(ri::overtimeTaxFree,
            roundToPfennig(single(static_cast<double>(overtime) - v(ri::overtimeTaxable))));
  items[6] = "";

  // 3. Taxable items from the record.
  items[ri::vwlEmployerPay10] = employee.vwlEmployer10();
  items[ri::vwlEmployerPay20] = employee.vwlEmployer20();
  items[ri::taxableSupplement1] = employee.taxableAmount1();
  items[ri::taxableSupplement2] = employee.taxableAmount2();
  items[ri::taxCardAllowance] = employee.taxAllowance();

  // 4. Taxable gross.
  setNumber(ri::taxableAfterAllowance, roundToPfennig(sumItems(items, {3, 4, 5, 6, 7, 8, 9, 10})));

  // 5. Tax-free items, savings and adjustments from the record.
  items[ri::vwlSaving10] = employee.vwlEmployee10();
  items[ri::vwlSaving20] = employee.vwlEmployee20();
  items[ri::taxFreeSupplement1] = employee.taxFreeAmount1();
  items[ri::taxFreeSupplement2] = employee.taxFreeAmount2();
  items[ri::taxFreeSupplement3] = employee.taxFreeAmount3();
  items[ri::adjustment1] = employee.adjustAmount1();
  items[ri::adjustment2] = employee.adjustAmount2();

  // 6. Wage tax and church tax of the regular wage, then of a large one-off
  // allowance. A class below 1 runs as class 0: no tax, but the wage after
  // allowances all the same.
  int taxClass = fieldCode(employee.taxClass());
  if (taxClass < 1) taxClass = 0;
  const float children = fieldNumber(employee.childAllowances());
  const float churchRate = fieldNumber(employee.churchTaxRate());
  float taxable = single(static_cast<double>(v(ri::taxableAfterAllowance)) * 100);
  if (taxable < 1) taxable = 0;
  const float oneOffPfennig = single(std::floor(static_cast<double>(v(ri::oneOffAllowance)) * 100));
  taxable = single(static_cast<double>(taxable) - oneOffPfennig);
  const float monthlyAllowance = single(static_cast<double>(v(ri::taxCardAllowance)) * 100);

  WageTaxInput in;
  in.periodCode = periodMonth;
  in.taxableWage = taxable;
  in.periodAllowance = monthlyAllowance;
  in.taxClass = taxClass;
  in.childAllowances = children;
  in.churchRate = churchRate;
  const WageTaxResult tax = computeWageTax(in);
  float wageTax = single(tax.wageTax * onePfennig);
  float churchTaxDm = single(tax.churchTax * onePfennig);
  if (v(ri::oneOffAllowance) > oneOffTaxThreshold) {
    const OneOffTax extra =
        oneOffWageTax(taxable, oneOffPfennig, monthlyAllowance, taxClass, children, churchRate);
    wageTax = single(static_cast<double>(wageTax) + extra.wageTax);
    churchTaxDm = single(static_cast<double>(churchTaxDm) + extra.churchTax);
  }
  setNumber(ri::taxableAfterAllowance, single(tax.wageAfterAllowances * onePfennig));
  setNumber(ri::wageTaxAmount, wageTax);
  setNumber(ri::churchTaxAmount, churchTaxDm);

  // 7. Special tax.
  setNumber(ri::specialTaxAmount, specialTax(wageTax, fieldNumber(employee.surchargeRate())));

  // 8 to 10. Gross totals. The one-off allowance is contributory wage.
  setNumber(ri::totalGross, sumItems(items, {4, 7, 8, 5, 14, 3, 9, 10, 17, 18, 19}));
  items[ri::taxGross] = items[ri::taxableAfterAllowance];
  setNumber(ri::socialGross, sumItems(items, {38, 11, 17, 18, 19, 14, 3}));

  // 11, 12. Contributions.
  const ContributionInputs contribution = contributionInputs(employee, fund, items, month);
  const HealthContribution health = computeHealthContribution(contribution);
  setNumber(ri::healthEmployee, health.employee);
  setNumber(ri::healthEmployer, health.employer);
  const PensionAndUnemployment pension =
      computePensionAndUnemployment(contribution, health.oneOffSeparated);
  setNumber(ri::pensionEmployee, pension.pensionEmployee);
  setNumber(ri::unemploymentEmployee, pension.unemploymentEmployee);
  setNumber(ri::pensionEmployer, pension.pensionEmployer);
  setNumber(ri::unemploymentEmployer, pension.unemploymentEmployer);

  // 13, 14. Statutory deductions and the payout.
  setNumber(ri::statutoryDeductions, sumItems(items, {30, 31, 32, 33, 34, 35}));
  const float net = single(static_cast<double>(v(ri::totalGross)) - v(ri::statutoryDeductions));
  float payout = single(static_cast<double>(net) - sumItems(items, {15, 16}));
  payout = single(static_cast<double>(payout) + v(ri::adjustment1));
  payout = single(static_cast<double>(payout) + v(ri::adjustment2));
  setNumber(ri::payout, payout);

  // 15. Levies.
  const Levies levies = computeLevies(contribution);
  items[ri::levyU1] = levies.u1;
  items[ri::levyU2] = levies.u2;
}

void setEmployeeTextItems(const EmployeeRecord& employee, ResultItems& items) {
  items[ri::fundNumberText] = employee.fundNo();
  items[ri::taxClassText] = employee.taxClass();
  items[ri::childAllowancesText] = employee.childAllowances();
}

}  // namespace vendrax
