#include "shell/compute_command.h"

#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax compute";

struct UsageError {
  std::string message;
};

// The month cannot be computed; the message is German, in UTF-8.
struct ComputeError {
  std::string message;
};

using OptionValues = std::map<std::string, std::string>;

OptionValues parseOptions(const CommandArgs& args) {
  static const char* known[] = {"--data",  "--client",   "--employee", "--month",
                                "--hours", "--overtime", "--one-off",  "--date"};
  OptionValues values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    if (!isKnown) throw UsageError{"unbekannte Option: " + name};
    if (i + 1 >= args.size()) throw UsageError{"Wert fehlt nach " + name};
    if (!values.emplace(name, args[i + 1]).second) {
      throw UsageError{"Option doppelt angegeben: " + name};
    }
    ++i;
  }
  return values;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int requiredNumber(const OptionValues& values, const std::string& name, int low, int high) {
  const auto it = values.find(name);
  if (it == values.end()) throw UsageError{"Option fehlt: " + name};
  const std::string& text = it->second;
  if (!allDigits(text) || text.size() > 3 || std::stoi(text) < low || std::stoi(text) > high) {
    throw UsageError{"ungültiger Wert für " + name + ": " + text + " (erlaubt " +
                     std::to_string(low) + " bis " + std::to_string(high) + ")"};
  }
  return std::stoi(text);
}

// DD.MM.YYYY with a day and month that exist.
bool isDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  const std::string day = text.substr(0, 2), month = text.substr(3, 2), year = text.substr(6);
  if (!allDigits(day) || !allDigits(month) || !allDigits(year)) return false;
  const int d = std::stoi(day), m = std::stoi(month), y = std::stoi(year);
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<std::string> typed(const OptionValues& values, const std::string& name) {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return utf8ToCp437(it->second);
}

std::string rightTrimmed(std::string text) {
  const std::size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

}  // namespace

int runComputeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const OptionValues options = parseOptions(args);
    const int clientNo = requiredNumber(options, "--client", 1, 99);
    const int employeeNo = requiredNumber(options, "--employee", 1, 99);
    const int month = requiredNumber(options, "--month", 1, 12);
    if (const auto date = options.find("--date"); date != options.end() && !isDate(date->second)) {
      throw UsageError{"ungültiges Datum (TT.MM.JJJJ): " + date->second};
    }
    if (const auto dir = options.find("--data"); dir != options.end()) {
      if (dir->second.empty()) throw UsageError{"leeres Verzeichnis für --data"};
      setDataDirectory(dir->second);
    }

    const EmployeeRecord employee = readEmployee(clientNo, employeeNo);
    if (employee.isFree()) {
      throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) + " von Mandant " +
                         std::to_string(clientNo) + " ist nicht angelegt."};
    }
    const double fundValue = std::floor(readNumber(employee.fundNo()));
    if (fundValue == 0) {
      throw ComputeError{"Für Arbeitnehmer " + std::to_string(employeeNo) +
                         " ist keine Krankenkasse eingetragen."};
    }
    const std::string fundName = rightTrimmed(cp437ToUtf8(employee.fundNo()));
    int fundNo = (fundValue >= 1 && fundValue <= fundCount) ? static_cast<int>(fundValue) : 0;
    FundRecord fund;
    if (fundNo != 0) fund = readFund(fundNo);
    if (fundNo == 0) {
      throw ComputeError{"Die Krankenkasse " + fundName + " von Arbeitnehmer " +
                         std::to_string(employeeNo) + " ist nicht angelegt."};
    }

    ResultItems items;
    const auto hours = typed(options, "--hours");
    if (hours) {
      items[resultitem::hoursWorked] = payrollInputText(*hours, hoursInputWidth);
    } else {
      items[resultitem::hoursWorked] =
          isMonthlyPay(employee) ? "1" : payrollInputText("", hoursInputWidth);
    }
    items[resultitem::overtimeHours] =
        payrollInputText(typed(options, "--overtime").value_or(""), overtimeInputWidth);
    items[resultitem::oneOffAllowance] =
        payrollInputText(typed(options, "--one-off").value_or(""), oneOffInputWidth);

    try {
      computePayroll(employee, fund, month, items);
    } catch (const InvalidContributionGroup& e) {
      throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) +
                         " hat keine gültige Beitragsgruppe (G, H oder F), sondern \"" +
                         rightTrimmed(cp437ToUtf8(e.group())) + "\"."};
    }
    setEmployeeTextItems(employee, items);

    for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
      std::string line = (k < 10 ? "0" : "") + std::to_string(k) + " " + items[k];
      out << cp437ToUtf8(rightTrimmed(line)) << '\n';
    }
    return 0;
  } catch (const UsageError& e) {
    err << commandName << ": " << e.message << '\n';
    return 2;
  } catch (const ComputeError& e) {
    err << commandName << ": " << e.message << '\n';
    return 1;
  } catch (const ProcessingError& e) {
    err << commandName << ": Verarbeitungsfehler " << e.code() << " (" << e.what() << ")\n";
    return 1;
  }
}

int runComputeCommand(const CommandArgs& args) {
  return runComputeCommand(args, std::cout, std::cerr);
}

}  // namespace vendrax
