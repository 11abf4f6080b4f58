// The payslip ("Lohnabrechnung") of one employee's computed month: the copies
// dialog, the printer check, the printout and the question whether it is in
// order. The caller stores the month when the answer is "J".
#pragma once

#include <array>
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

// Who issues a payslip, and for which year.
struct PayslipIssue {
  std::string owner;  // code page 437
  ClientRecord client;
  int year = 0;
  // "TT.MM.JJJJ" of a reprint of a stored month, empty for the run's own.
  std::string reprintDate;
};

// The issue of the run: its owner, its active client and the year of its
// date.
PayslipIssue runPayslipIssue(const RunState& run);

// An amount line of the slip: the text and the amount's number text.
struct PayslipAmount {
  std::string label;
  std::string amount;
};

enum class PayslipPayment { cash, cheque, transfer, none };

// What a payslip prints, every text in code page 437 and every amount as
// its number text.
struct Payslip {
  std::string title;     // "Lohnabrechnung für Monat März 1993"
  std::string issuer;    // the owner's name
  std::string employer;  // company and postcode/town of the client
  std::array<std::string, 8> employeeFields;
  std::array<std::string, 4> fundFields;
  // Monthly pay prints the base pay alone, hourly pay rate times hours.
  bool monthlyPay = false;
  std::string payRate, hoursWorked, basePay;
  // The overtime lines when overtime hours were worked.
  bool overtime = false;
  std::string overtimeHours, overtimeRate, overtimeTaxablePercent, overtimeTaxable;
  std::vector<PayslipAmount> taxable;  // lines that are not zero
  std::vector<PayslipAmount> taxFree;
  std::optional<std::string> taxCardAllowance;
  std::string taxClass, childAllowances, churchTaxRate, surchargeRate, contributionGroup;
  float healthRate = 0;
  std::string unemploymentRate, pensionRate;
  // Wage, church and special tax; health, unemployment and pension shares.
  std::array<std::string, 6> deductions;
  // Total, social and tax gross; statutory deductions; the payout.
  std::array<std::string, 5> totals;
  PayslipPayment payment = PayslipPayment::none;
  std::string bankName, bankCode, accountNo;
  std::string reprintLine;  // "Nachdruck vom TT.MM.JJJJ", or empty
};

// The payslip of a computed or stored month (items 1 to 50) with the
// employee's and fund's records; an invalid contribution group raises
// InvalidContributionGroup.
Payslip computePayslip(const EmployeeRecord& employee, const FundRecord& fund,
                       const ResultItems& items, int month, const PayslipIssue& issue);

// The print job in copies copies, each starting with code 18 and ending
// with code 12 (code 14 before the title).
PrintJob payslipJob(const Payslip& payslip, int copies);
// The same for the run's issue.
PrintJob payslipJob(const RunState& run, const EmployeeRecord& employee, const FundRecord& fund,
                    const ResultItems& items, int month, int copies);
// The raw print stream of one copy, for the run's issue.
std::string payslipStream(const RunState& run, const EmployeeRecord& employee,
                          const FundRecord& fund, const ResultItems& items, int month);

// The month as the year result file of the employee holds it (items 1 to
// 50), when it is stored: its hours slot reads as a number other than 0.
std::optional<ResultItems> storedPayslipItems(int year, int clientNo, int employeeNo, int month);

// The longest employee part of a payslip's document name.
inline constexpr std::size_t maxDocumentNamePart = 30;

// "Lohnabrechnung_03_Beispiel-Karl": the month and the employee's name in
// letters, digits and single "-" (umlauts as two letters), at most
// maxDocumentNamePart characters of it.
std::string payslipDocumentName(int month, const EmployeeRecord& employee);

// How a printout reaches the printer.
struct PrinterAccess {
  // The printer check before the first line: true when ready, false when
  // the user gave up.
  std::function<bool()> check;
  // Hands a finished print job to its destination under a document name;
  // where it went.
  std::function<Delivery(const PrintJob& job, std::string_view document)> deliver;
};

// checkPrinter with "LPT1" and the destination of the run.
PrinterAccess standardPrinter();

struct PayslipAnswer {
  bool confirmed = false;            // "J"
  std::optional<Delivery> delivery;  // where the job went, renamed when rejected
};

// Asks for the number of copies (0 to 4); with copies above 0 checks the
// printer (a refusal returns at once, not confirmed) and delivers one job
// of that many copies before the confirmation; then asks "Ausdruck in
// Ordnung ?" until "J" or "N", while F3 (named on the status line) shows
// the job on the screen. On "N" the delivered document is marked as
// rejected (rejectDelivery). The notice box stays on the screen.
PayslipAnswer printPayslip(const RunState& run, const EmployeeRecord& employee,
                           const FundRecord& fund, const ResultItems& items, int month,
                           const PrinterAccess& printer);

// A stored month printed again: the copies dialog and, with copies above 0,
// the printer check and the delivery; no question, nothing stored. Where it
// went, or nothing.
std::optional<Delivery> reprintPayslip(const Payslip& payslip, const EmployeeRecord& employee,
                                       int month, const PrinterAccess& printer);

}  // namespace vendrax
