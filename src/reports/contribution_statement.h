// The monthly contribution statement of each fund: the stored month of
// every employee of the active client is added into the groups of the
// employee's fund, one accumulator file per fund ("KK" + fund + client +
// month + ".kkm", 15 number texts), and one statement is printed per fund.
// The levies U1 and U2 of all employees appear on fund 1's statement.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// Removes every accumulator file of the data directory.
void removeAccumulatorFiles();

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

// The whole report for the run's active client (whose record it reads
// again) and the year of its date: printer check, month, collection, the
// statements. Where they went, or nothing when the user gave up.
std::optional<Delivery> printContributionStatements(RunState& run);

}  // namespace vendrax
