#include "commands/compute_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "commands/case_table.h"
#include "commands/command_options.h"
#include "commands/json_text.h"
#include "data/decimal_text.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/result_captions.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "shell/dates.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax compute";
constexpr const char* computeUsage =
    "Aufruf: vendrax compute [--data DIR] --client C --employee E --month M [--hours H]\n"
    "                        [--overtime O] [--one-off DM] [--date TT.MM.JJJJ]\n"
    "                        [--format items|table|json]\n"
    "        vendrax compute [--data DIR] [--date TT.MM.JJJJ] --table DATEI|-\n";

// The month cannot be computed; the message is German, in UTF-8.
struct ComputeError {
  std::string message;
};

enum class OutputFormat { items, table, json };

// The item's text without blanks at either end, in UTF-8.
std::string itemText(const ResultItems& items, int k) {
  const std::string text = trimRight(items[k]);
  return cp437ToUtf8(text.substr(std::min(text.size(), text.find_first_not_of(' '))));
}

// "NN text": today's line form, the item's text as stored.
void printItems(std::ostream& out, const ResultItems& items) {
  for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
    std::string line = (k < 10 ? "0" : "") + std::to_string(k) + " " + items[k];
    out << cp437ToUtf8(trimRight(line)) << '\n';
  }
}

// The items with a caption of the payroll account sheet: hours, amounts in
// DM with two decimals, the codes as stored.
void printTable(std::ostream& out, const ResultItems& items) {
  out << "Nr. Art           Wert\n";
  for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
    const std::string caption(accountRowCaption(k));
    if (trimRight(caption).empty()) continue;
    std::string value;
    const std::string text = itemText(items, k);
    if (k >= resultitem::fundNumberText) {
      value = text;
    } else if (!text.empty()) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%12s %s",
                    twoDecimals(readNumberDouble(items[k])).c_str(),
                    k <= resultitem::overtimeHours ? "Std" : "DM");
      value = buffer;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d", k);
    out << cp437ToUtf8(trimRight(std::string(number) + "  " + caption + " " + value)) << '\n';
  }
}

// The items by number and name: the text as stored (trimmed) and its value
// as a number (null for an empty item).
void printJson(std::ostream& out, const ResultItems& items, int clientNo, int employeeNo,
               int month) {
  out << "{\"client\": " << clientNo << ", \"employee\": " << employeeNo << ", \"month\": " << month
      << ", \"items\": [\n";
  for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
    const std::string text = itemText(items, k);
    const std::string_view name = resultItemName(k);
    const std::string caption = trimRight(cp437ToUtf8(accountRowCaption(k)));
    std::string value = "null";
    if (!text.empty()) {
      char buffer[32];
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, readNumberDouble(items[k]));
      value.assign(buffer, r.ptr);
    }
    out << "  {\"number\": " << k
        << ", \"name\": " << (name.empty() ? std::string("null") : jsonString(name))
        << ", \"caption\": " << (caption.empty() ? std::string("null") : jsonString(caption))
        << ", \"text\": " << jsonString(text) << ", \"value\": " << value << "}"
        << (k < resultitem::childAllowancesText ? ",\n" : "\n");
  }
  out << "]}\n";
}

// The month of one employee, computed from the form's inputs.
ResultItems computeCase(const CommandOptions& options, std::ostream& err) {
  const int clientNo = options.integer("--client", 1, 99);
  const int employeeNo = options.integer("--employee", 1, 99);
  const int month = options.integer("--month", 1, 12);
  const std::string hours = options.formInput("--hours", hoursInputWidth);
  const std::string overtime = options.formInput("--overtime", overtimeInputWidth);
  const std::string oneOff = options.formInput("--one-off", oneOffInputWidth);
  const EmployeeRecord employee = [&] {
    try {
      return readEmployee(clientNo, employeeNo);
    } catch (const ProcessingError& e) {
      if (e.code() != errorcode::fileNotFound) throw;
      // A wrong --data is no missing client.
      std::error_code ec;
      if (!std::filesystem::is_directory(dataDirectory(), ec)) {
        throw ComputeError{"Das Datenverzeichnis " + dataDirectory().string() +
                           " fehlt; geben Sie mit --data das Verzeichnis der Daten an."};
      }
      // No employee file: the client was never set up.
      throw ComputeError{"Mandant " + std::to_string(clientNo) + " ist nicht angelegt."};
    }
  }();
  if (employee.isFree()) {
    throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) + " von Mandant " +
                       std::to_string(clientNo) + " ist nicht angelegt."};
  }
  const double fundValue = std::floor(readNumber(employee.fundNo()));
  if (fundValue == 0) {
    throw ComputeError{"Für Arbeitnehmer " + std::to_string(employeeNo) +
                       " ist keine Krankenkasse eingetragen."};
  }
  const std::string fundName = trimRight(cp437ToUtf8(employee.fundNo()));
  int fundNo = (fundValue >= 1 && fundValue <= fundCount) ? static_cast<int>(fundValue) : 0;
  FundRecord fund;
  if (fundNo != 0) fund = readFund(fundNo);
  if (fundNo == 0) {
    throw ComputeError{"Die Krankenkasse " + fundName + " von Arbeitnehmer " +
                       std::to_string(employeeNo) + " ist nicht angelegt."};
  }

  ResultItems items;
  if (isMonthlyPay(employee)) {
    // The form puts 1 for a monthly wage; other hours would multiply it.
    if (options.has("--hours") && readNumber(payrollInputText(hours, hoursInputWidth)) != 1) {
      throw UsageError{"Arbeitnehmer " + std::to_string(employeeNo) +
                       " hat ein Monatsgehalt; --hours gilt nur für Stundenlohn (lassen Sie "
                       "--hours weg)."};
    }
    items[resultitem::hoursWorked] = "1";
  } else {
    items[resultitem::hoursWorked] = payrollInputText(hours, hoursInputWidth);
  }
  items[resultitem::overtimeHours] = payrollInputText(overtime, overtimeInputWidth);
  items[resultitem::oneOffAllowance] = payrollInputText(oneOff, oneOffInputWidth);

  try {
    computePayroll(employee, fund, month, items);
  } catch (const InvalidContributionGroup& e) {
    throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) +
                       " hat keine gültige Beitragsgruppe (G, H oder F), sondern \"" +
                       trimRight(cp437ToUtf8(e.group())) + "\"."};
  }
  setEmployeeTextItems(employee, items);
  if (!isMonthlyPay(employee) && !options.has("--hours")) {
    err << commandName << ": Hinweis: Arbeitnehmer " << employeeNo
        << " hat Stundenlohn; ohne --hours wurde mit 0 Stunden gerechnet.\n";
  }

  return items;
}

// A table line: the items by name, each text as the items format prints it.
CaseResults computeTableCase(const CommandArgs& args, std::ostream& err) {
  const CommandOptions options(
      args, {"--client", "--employee", "--month", "--hours", "--overtime", "--one-off"});
  try {
    const ResultItems items = computeCase(options, err);
    CaseResults results;
    for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
      const std::string_view name = resultItemName(k);
      results.emplace_back(name.empty() ? "item" + std::to_string(k) : std::string(name),
                           cp437ToUtf8(trimRight(items[k])));
    }
    return results;
  } catch (const ComputeError& e) {
    throw CaseError{e.message};
  }
}

}  // namespace

int runComputeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    if (std::find(args.begin(), args.end(), "--table") != args.end()) {
      const CommandOptions options(args, {"--table", "--data", "--date"});
      options.date();
      if (const auto dir = options.dataDirectory()) setDataDirectory(*dir);
      // The employee and fund files are looked up without a listing per case.
      const DirectoryIndexScope lookups;
      return runCaseTable(
          commandName, *options.text("--table"),
          {"client", "employee", "month", "hours", "overtime", "one-off"},
          [&](const CommandArgs& line) { return computeTableCase(line, err); }, std::cin, out, err);
    }
    const CommandOptions options(args, {"--data", "--client", "--employee", "--month", "--hours",
                                        "--overtime", "--one-off", "--date", "--format"});
    const int clientNo = options.integer("--client", 1, 99);
    const int employeeNo = options.integer("--employee", 1, 99);
    const int month = options.integer("--month", 1, 12);
    options.date();
    const auto format =
        static_cast<OutputFormat>(options.choice("--format",
                                                 {{"items", static_cast<int>(OutputFormat::items)},
                                                  {"table", static_cast<int>(OutputFormat::table)},
                                                  {"json", static_cast<int>(OutputFormat::json)}},
                                                 static_cast<int>(OutputFormat::items)));
    if (const auto dir = options.dataDirectory()) setDataDirectory(*dir);
    const ResultItems items = computeCase(options, err);
    switch (format) {
      case OutputFormat::items:
        printItems(out, items);
        break;
      case OutputFormat::table:
        printTable(out, items);
        break;
      case OutputFormat::json:
        printJson(out, items, clientNo, employeeNo, month);
        break;
    }
    return 0;
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, computeUsage);
  } catch (const ComputeError& e) {
    err << commandName << ": " << e.message << '\n';
    return 1;
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << '\n';
    return 1;
  }
}

}  // namespace vendrax
