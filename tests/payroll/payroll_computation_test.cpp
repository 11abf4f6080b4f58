/*
 * Runs whole payroll computations for sample employees and compares the numbered result items as
 * exact text, so leading spaces, padding and single-precision digits count. The hours, overtime
 * and one-off inputs lie in the same ResultItems that receives the results, so they must be set
 * before computePayroll runs. compute() does both steps and expectItems() checks chosen items;
 * tests that care about what stays untouched fill the items themselves.
 */
#include "payroll/payroll_computation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/sample_records.h"

namespace vendrax {
namespace {

namespace ri = resultitem;

using test::employee3000;
using test::fund1993;

// Hours are stored as given, so a caller with a decimal comma converts them first. Overtime and
// one-off go through payrollInputText here, which is why "300,50" can be passed directly.
ResultItems compute(const EmployeeRecord& e, int month, const std::string& hours,
                    const std::string& overtime = "", const std::string& oneOff = "") {
  ResultItems items;
  items[ri::hoursWorked] = hours;
  items[ri::overtimeHours] = payrollInputText(overtime, overtimeInputWidth);
  items[ri::oneOffAllowance] = payrollInputText(oneOff, oneOffInputWidth);
  computePayroll(e, fund1993(), month, items);
  return items;
}

void expectItems(const ResultItems& items, const std::map<int, std::string>& expected) {
  for (const auto& [k, text] : expected) EXPECT_EQ(items[k], text) << "item " << k;
}

TEST(ComputePayroll, MonthOf3000) {
  const EmployeeRecord e = employee3000();
  ResultItems items;
  items[ri::hoursWorked] = "1";
  items[13] = "untouched";
  computePayroll(e, fund1993(), 5, items);
  // The deductions add up: 356.16 + 29.8 + 26.71 + 200.96 + 94.48 + 262.45 = 970.56 (item 37), and
  // 3000 − 970.56 = 2029.44 (item 40). Item 13 is preset because the computation must leave it
  // alone.
  expectItems(items, {
                         {4, " 3000"},    {5, " 0"},         {6, ""},         {12, " 3000"},
                         {14, " 0"},      {30, " 356.16"},   {31, " 29.8"},   {32, " 26.71"},
                         {33, " 200.96"}, {34, " 94.48"},    {35, " 262.45"}, {36, " 3000"},
                         {37, " 970.56"}, {38, " 3000"},     {39, " 3000"},   {40, " 2029.44"},
                         {41, " 200.96"}, {42, " 94.48"},    {43, " 262.45"}, {23, "81"},
                         {24, "9"},       {13, "untouched"},
                     });
  // Copied items are the field's text as stored.
  EXPECT_EQ(items[ri::vwlEmployerPay10], e.vwlEmployer10());
  // A blank field is copied as blanks in its full width, not as " 0" or an empty string.
  EXPECT_EQ(items[ri::taxCardAllowance], std::string(9, ' '));
  EXPECT_EQ(items[ri::adjustment2], std::string(10, ' '));
}

TEST(ComputePayroll, AWorkerTypeBeyondTheRangeOfIntIsNoCode) {
  // Any character may stand in the field; "9E9" and "3E9" are no worker
  // type and compute as any other number that is not 2 does.
  EmployeeRecord worker = employee3000();
  worker.setWorkerType("1");
  ResultItems expected;
  expected[ri::hoursWorked] = "1";
  computePayroll(worker, fund1993(), 5, expected);
  // 3E9 is too large for a signed 32-bit int but would fit an unsigned one; 9E9 fits neither.
  // Converting such a float to int is undefined in C++, so the range has to be checked before the
  // conversion.
  for (const char* type : {"9E9", "3E9"}) {
    EmployeeRecord e = employee3000();
    e.setWorkerType(type);
    ResultItems items;
    items[ri::hoursWorked] = "1";
    computePayroll(e, fund1993(), 5, items);
    for (int k = 1; k <= ri::childAllowancesText; ++k) {
      EXPECT_EQ(items[k], expected[k]) << type << ", item " << k;
    }
  }
}

TEST(ComputePayroll, HourlyPayAndOvertime) {
  EmployeeRecord e = employee3000();
  e.setPayRate("12.50");
  EXPECT_FALSE(isMonthlyPay(e));
  const std::string hours = payrollInputText("160,25", hoursInputWidth);
  EXPECT_EQ(hours, "160.25  ");
  // 12.50 × 160.25 = 2003.125 stays unrounded in items 4 and 36, while 12 and 39 are rounded to
  // the Pfennig. The levy follows the rounded wage: 2003.13 × 2.7 % = 54.08451.
  expectItems(compute(e, 1, hours), {{4, " 2003.125"},
                                     {12, " 2003.13"},
                                     {36, " 2003.125"},
                                     {39, " 2003.13"},
                                     {31, " 9.309999"},
                                     {23, "54.08451"},
                                     {24, "6.00939"}});
  // 4 overtime hours × 25 DM = 100 DM, 25 % of it taxable.
  expectItems(compute(employee3000(), 1, "1", "4"), {{5, " 25"},
                                                     {14, " 75"},
                                                     {12, " 3025"},
                                                     {36, " 3100"},
                                                     {39, " 3100"},
                                                     {37, " 997.9099"},
                                                     {40, " 2102.09"}});
  // The pay rate alone decides the kind of pay: from 200 up it is a monthly wage, below that an
  // hourly one.
  e.setPayRate("199.99");
  EXPECT_FALSE(isMonthlyPay(e));
  e.setPayRate("200");
  EXPECT_TRUE(isMonthlyPay(e));
}

TEST(ComputePayroll, OneOffAllowance) {
  EmployeeRecord above = employee3000();
  above.setPayRate("5000");
  // At exactly 300 item 30 stays at 356.16; at 300.50 the one-off tax is added, 356.16 + 92 =
  // 448.16. With 5000 regular wage the health ceiling of 5400 leaves 400 in January and the full
  // 1000 by June, so item 33 depends on the month. Item 35 does not, as the pension ceiling of
  // 7200 leaves 2200 even in January.
  const struct {
    const EmployeeRecord e;
    int month;
    const char* oneOff;
    std::map<int, std::string> expected;
  } cases[] = {
      // 300.00 DM: in the gross and the payout, no tax of its own.
      {employee3000(),
       1,
       "300",
       {{30, " 356.16"}, {36, " 3300"}, {39, " 3300"}, {33, " 221.16"}, {40, " 2273.62"}}},
      // 300.50 DM is taxed by the annual difference.
      {employee3000(), 1, "300,50", {{30, " 448.16"}, {31, " 38.08"}, {36, " 3300.5"}}},
      // 1,000 DM below the health ceiling: ordinary contributory wage.
      {employee3000(),
       1,
       "1000",
       {{30, " 647.16"}, {12, " 3000"}, {39, " 4000"}, {33, " 267.89"}, {35, " 350.07"}}},
      // Above the ceiling: what is left of the annual ceiling decides.
      {above, 1, "1000", {{39, " 6000"}, {33, " 361.82"}, {35, " 525.29"}, {34, " 189.1"}}},
      {above, 6, "1000", {{39, " 6000"}, {33, " 402.22"}, {35, " 525.29"}}},
      // INT(2781.96 × 100) of the exact product is 278195 Pfennig.
      {employee3000(),
       1,
       "2781.96",
       {{12, " 3000.01"}, {38, " 3000.01"}, {39, " 5781.97"}, {30, " 1106.16"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oneOff);
    expectItems(compute(c.e, c.month, "1", "", c.oneOff), c.expected);
  }
}

TEST(ComputePayroll, SavingsAndAdjustmentsChangeThePayout) {
  EmployeeRecord e = employee3000();
  e.setVwlEmployee10("52");
  e.setVwlEmployee20("78");
  // The sign in the text sets the direction: a negative adjustment lowers the payout, a positive
  // one raises it.
  e.setAdjustAmount1("-100");
  e.setAdjustAmount2("25");
  const ResultItems items = compute(e, 1, "1");
  // 2029.44 − (52 + 78) − 100 + 25; the taxes do not change.
  EXPECT_EQ(items[ri::payout], " 1824.44");
  EXPECT_EQ(items[ri::wageTaxAmount], " 356.16");
  EXPECT_EQ(items[ri::vwlSaving10], e.vwlEmployee10());
  EXPECT_EQ(items[ri::adjustment1], e.adjustAmount1());
}

TEST(ComputePayroll, ClassZeroPaysNoTaxButContributions) {
  // A blank class counts as "0". Only contributions are deducted: 3000 − 200.96 − 94.48 − 262.45 =
  // 2442.11.
  for (const char* taxClass : {"0", " "}) {
    EmployeeRecord e = employee3000();
    e.setTaxClass(taxClass);
    expectItems(compute(e, 1, "1"), {{30, " 0"},
                                     {31, " 0"},
                                     {32, " 0"},
                                     {12, " 3000"},
                                     {38, " 3000"},
                                     {39, " 3000"},
                                     {33, " 200.96"},
                                     {35, " 262.45"},
                                     {40, " 2442.11"}});
  }
}

TEST(ComputePayroll, LimitsCeilingsAndWorkerType) {
  // At 500 without the split the employer bears both halves (2 × 33.63 = 67.26) and the payout is
  // the full 500; with it each side pays one. The levies are blank at 500 but due at 600. Tax
  // method "1" uses the actual wage, 5400 × 6.7 % = 361.8, instead of the step middle 5397.90. At
  // 7200 health stops at its ceiling while pension takes the whole wage. Worker type "2" blanks
  // only item 23.
  const struct {
    const char *payRate, *split, *taxMethod, *workerType;
    std::map<int, std::string> expected;
  } cases[] = {
      {"500",
       "0",
       "0",
       "1",
       {{33, " 0"},
        {41, " 67.26"},
        {35, " 0"},
        {43, " 87.84"},
        {40, " 500"},
        {23, "     "},
        {24, "     "}}},
      {"500", "1", "0", "1", {{33, " 33.63"}, {41, " 33.63"}, {35, " 43.92"}, {40, " 406.64"}}},
      {"600", "0", "0", "1", {{33, " 0"}, {41, " 80.52"}, {23, "16.2"}, {24, "1.8"}}},
      {"5400", "0", "0", "1", {{33, " 361.66"}, {35, " 472.32"}}},
      {"5400", "0", "1", "1", {{33, " 361.8"}}},
      {"7200", "0", "0", "1", {{33, " 361.8"}, {35, " 630"}, {34, " 226.8"}}},
      {"3000", "0", "0", "2", {{23, "  "}, {24, "9"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.payRate) + " split " + c.split + " method " + c.taxMethod);
    EmployeeRecord e = employee3000();
    e.setPayRate(c.payRate);
    e.setLowEarnerSplit(c.split);
    e.setTaxMethod(c.taxMethod);
    e.setWorkerType(c.workerType);
    expectItems(compute(e, 1, "1"), c.expected);
  }
}

TEST(ComputePayroll, NoWage) {
  EmployeeRecord e = employee3000();
  e.setPayRate("12.50");
  // Zero hours at an hourly rate give a gross of 0. Amounts then read " 0", but the levy is blank
  // text.
  const ResultItems items = compute(e, 1, payrollInputText("0", hoursInputWidth));
  for (int k : {4, 12, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43}) {
    EXPECT_EQ(items[k], " 0") << "item " << k;
  }
  EXPECT_EQ(items[ri::levyU1], "     ");
}

TEST(ComputePayroll, RefusesAnInvalidContributionGroup) {
  for (const char* group : {" ", "g", "X"}) {
    EmployeeRecord e = employee3000();
    e.setContributionGroup(group);
    ResultItems items;
    items[ri::hoursWorked] = "1";
    // The snapshot proves that a refused group leaves the items as they were, so the group must be
    // checked before the first result is written.
    const ResultItems before = items;
    try {
      computePayroll(e, fund1993(), 1, items);
      ADD_FAILURE() << "group \"" << group << "\" accepted";
    } catch (const InvalidContributionGroup& error) {
      EXPECT_EQ(error.group(), group);
    }
    EXPECT_EQ(items, before);
  }
  EmployeeRecord h = employee3000();
  h.setContributionGroup("H");
  // Group H selects a different rate of the same fund: 14.2, not the 13.4 behind the 200.96 of the
  // 3000 DM month (2999.40 × 6.7 %).
  EXPECT_EQ(healthRate(h, fund1993()), 14.2f);
}

TEST(ComputePayroll, EmployeeTextItems) {
  EmployeeRecord e = employee3000();
  e.setChildAllowances("1.5");
  ResultItems items;
  // This works on empty items, with no inputs set and no computePayroll call before it; the texts
  // keep their padding.
  setEmployeeTextItems(e, items);
  EXPECT_EQ(items[ri::fundNumberText], "1 ");
  EXPECT_EQ(items[ri::taxClassText], "1");
  EXPECT_EQ(items[ri::childAllowancesText], "1.5  ");
}

}  // namespace
}  // namespace vendrax
