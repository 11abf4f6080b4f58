// The two master-data printouts: the list of the active client's employees
// (a short list, or one index-card page per employee with its card text)
// and the list of all health-insurance funds. Both print in condensed mode
// under a common header in normal print.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "print/print_destination.h"
#include "print/print_job.h"
#include "session/run_state.h"

namespace vendrax {

enum class EmployeeList { shortList, indexCards };

// The print streams, from the employee file of the run's active client and
// "kasse.dat", with the run's owner, active client and date.
PrintJob employeeListJob(const RunState& run, EmployeeList kind);
PrintJob fundListJob(const RunState& run);

// The document names of the two lists.
std::string_view employeeListDocumentName(EmployeeList kind);
inline constexpr std::string_view fundListDocumentName = "Liste-Kassen";

// The menu items "Liste Arbeitnehmer drucken" and "Liste Kassen drucken":
// the questions, the printer check, the notice, then the job to the print
// destination; where it went, or nothing when the user left with Esc.
std::optional<Delivery> printEmployeeList(const RunState& run);
std::optional<Delivery> printFundList(const RunState& run);

}  // namespace vendrax
