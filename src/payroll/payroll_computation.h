// The computation of one employee's month: from result items 1 to 3 (hours,
// overtime hours, one-off allowance as typed) and the employee's and fund's
// master data it fills result items 4 to 43: gross pay, taxable gross, wage,
// church and special tax, the contributions, the totals and the levies.
// Numbers are written as number texts; items copied from the employee record
// are the field's text as stored. Arithmetic is single precision, sums
// formed one value at a time; only the base pay (item 4) is double.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "payroll/social_insurance.h"

namespace vendrax {

// The employee's contribution group is not "G", "H" or "F": the month
// cannot be computed. The payroll run shows it as a message.
class InvalidContributionGroup : public std::runtime_error {
 public:
  explicit InvalidContributionGroup(std::string group)
      : std::runtime_error("invalid contribution group \"" + group + "\""),
        group_(std::move(group)) {}
  // The field's text as stored (one character, possibly a blank).
  const std::string& group() const { return group_; }

 private:
  std::string group_;
};

// The health rate of the employee's group: "G", "H" or "F" (upper case
// only) choose the fund's rate; anything else raises InvalidContributionGroup.
float healthRate(const EmployeeRecord& employee, const FundRecord& fund);

// A pay rate of 200.00 or more is a monthly wage, below it an hourly rate.
bool isMonthlyPay(const EmployeeRecord& employee);

// A typed input of the payroll form as its item stores it: the first comma
// becomes a point, the text is filled with blanks or cut to width (8 for
// the hours and overtime hours, 9 for the one-off allowance).
std::string payrollInputText(std::string_view typed, int width);
inline constexpr int hoursInputWidth = 8;
inline constexpr int overtimeInputWidth = 8;
inline constexpr int oneOffInputWidth = 9;

// Fills items 4 to 43 from items 1 to 3 for the month (1 to 12). Raises
// InvalidContributionGroup before anything is changed.
void computePayroll(const EmployeeRecord& employee, const FundRecord& fund, int month,
                    ResultItems& items);

// Items 44 to 46, as the payroll run sets them after the computation: the
// texts of the fund number, the tax class and the child allowances.
void setEmployeeTextItems(const EmployeeRecord& employee, ResultItems& items);

}  // namespace vendrax
