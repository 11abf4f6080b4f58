// "Dienste" -> "Jahr löschen": clears stored months of the active client's
// year result files (one month or all, one employee or all, of one year).
#pragma once

#include "session/run_state.h"

namespace vendrax {

// The dialog of year, employee and month with a warning to confirm, then
// the clearing with a progress line. Esc before the confirmation changes
// nothing; Esc while clearing stops after the file at hand (each file is
// cleared completely or not at all). Files are never created or removed.
// The run's active client and maxEmployees; the year asked first is that of
// the run's date.
void deleteResults(const RunState& run);

}  // namespace vendrax
