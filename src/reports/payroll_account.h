// The yearly payroll account sheet of one or all employees of the active
// client: every stored month of the year's result file, one row per result
// item, twelve month columns and the year's sum, in condensed print.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "session/run_state.h"

namespace vendrax {

// The row captions by result item 1 to 46 (10 characters; blank rows are
// not printed).
const std::string& accountRowCaption(int item);

// One employee's sheet for the year (four digits) from the stored slots,
// under the owner's name (code page 437).
void printAccountSheet(PrintJob& job, const EmployeeRecord& employee, const FundRecord& fund,
                       const ClientRecord& client, const YearResults& year,
                       const std::string& yearText, std::string_view ownerName);

// One employee's year as its sheet shows it.
struct AccountSheet {
  int employeeNo = 0;
  EmployeeRecord employee;
  FundRecord fund;
  YearResults year;
  bool stored = false;  // the year result file exists
};

// The sheets of one client's year.
struct PayrollAccounts {
  std::string owner;  // code page 437
  ClientRecord client;
  std::string yearText;  // four digits
  std::vector<AccountSheet> sheets;
};

// True for an employee record that gets a sheet: in use, with a fund
// number 1 to 99.
bool getsAccountSheet(const EmployeeRecord& employee);

// Called before each sheet is read, with its employee's number; false ends
// the collection (the sheets before it stay).
using BeforeSheet = std::function<bool(int employeeNo)>;

// The sheets of employees first to last of the client: every employee
// record in use with a fund number 1 to 99, with its year result file (no
// file: no stored month). Reads the employee file once and the fund file
// once; shows nothing.
PayrollAccounts computePayrollAccounts(int clientNo, const ClientRecord& client,
                                       const std::string& owner, int year, int first, int last,
                                       const BeforeSheet& beforeSheet = {});

// The print job of every sheet, one page each.
PrintJob payrollAccountsJob(const PayrollAccounts& accounts);

inline constexpr std::string_view accountDocumentName = "Lohnkonto";

// The report for the run's active client and the year of its date:
// pickEmployee is the employee selection in its payroll-account form (a
// number, 0 for all employees, below 0 when left with Esc). Where the
// sheets went, or nothing when none was printed.
std::optional<Delivery> printPayrollAccounts(const RunState& run,
                                             const std::function<int()>& pickEmployee);

}  // namespace vendrax
