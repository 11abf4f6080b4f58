// The monthly contribution statement of each fund: the stored month of
// every employee of the active client is added into the groups of the
// employee's fund, one accumulator file per fund ("KK" + fund + client +
// month + ".kkm", 15 number texts), and one statement is printed per fund.
// The levies U1 and U2 of all employees appear on fund 1's statement.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/employee_file.h"
#include "data/year_results.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "session/run_state.h"

namespace vendrax {

// Totals 1 to 15 (index 0 unused): health G, H, F; pension of workers and of
// salaried employees; unemployment; the employer-only pension of workers and
// of salaried employees; the employer-only unemployment; 10 to 15 zero.
struct ContributionTotals {
  std::array<float, 16> total{};
  friend bool operator==(const ContributionTotals&, const ContributionTotals&) = default;
};

// "KK030105.kkm" for fund 3, client 1, month 5.
std::string accumulatorFileName(int fundNo, int clientNo, int monthNo);

// The totals of an accumulator file (all 0 when it does not exist).
ContributionTotals readAccumulator(std::string_view fileName);
void writeAccumulator(std::string_view fileName, const ContributionTotals& totals);

// Adds one employee's month (items) to the accumulator file of its fund.
void accumulateContributions(int clientNo, int monthNo, int fundNo, const EmployeeRecord& employee,
                             const ResultItems& items);

// Removes every accumulator file of folder (empty: the data directory).
void removeAccumulatorFiles(const std::filesystem::path& folder = {});

// What one statement prints besides the fund's totals.
struct StatementHeader {
  std::string company;       // ClientRecord.company, 30 characters
  std::string postcodeTown;  // ClientRecord.postcodeTown, 30 characters
  std::string companyNo;     // 15 characters
  std::string fundName, fundStreet, fundPostcodeTown;
  std::string period;  // "05.1993"
};

enum class StatementLevies { omitted, printed };

// One fund's statement; the levies are printed (and added to the sum) on
// fund 1's statement only.
void printStatement(PrintJob& job, const StatementHeader& header, const ContributionTotals& totals,
                    StatementLevies levies, float levyU1, float levyU2);

// One fund's statement as it is printed.
struct FundStatement {
  int fundNo = 0;
  StatementHeader header;
  ContributionTotals totals;  // 11 to 15 zero
  StatementLevies levies = StatementLevies::omitted;
};

// The statements of one client and month, in descending fund order, with
// the levies U1 and U2 of all its employees.
struct ContributionStatements {
  std::vector<FundStatement> statements;
  float levyU1 = 0;
  float levyU2 = 0;
  // Levies were owed, but fund 1 is not recorded to take them.
  bool leviesUnassigned = false;
};

// Collects the stored month of every employee of the client (employees 1
// to employeeCount) into the accumulator files of their funds, kept in accumulatorFolder (empty:
// the data directory) while it runs and removed afterwards, whatever happens. Reads the employee,
// fund, client and company-number files and the year result files of year; shows nothing.
ContributionStatements computeContributionStatements(
    int clientNo, int year, int month, const std::filesystem::path& accumulatorFolder = {},
    int employeeCount = employeeFileRecordCount);

// The print job of every statement, one page each.
PrintJob contributionStatementsJob(const ContributionStatements& statements);

// The document name of the statements of a month ("Kassenmeldung-05").
std::string statementDocumentName(int month);

// The whole report for the run's active client (whose record it reads
// again) and the year of its date: printer check, month, collection, the
// statements. Where they went, or nothing when the user gave up.
std::optional<Delivery> printContributionStatements(RunState& run);

}  // namespace vendrax
