// "Dienste" -> "Jahr löschen": clears stored months of the active client's
// year result files (one month or all, one employee or all, of one year).
#pragma once

#include "data/client_file.h"

namespace vendrax {

// The dialog of year, employee and month with a warning to confirm, then
// the clearing with a progress line. Esc before the confirmation changes
// nothing; Esc while clearing stops after the file at hand (each file is
// cleared completely or not at all). Files are never created or removed.
void deleteResults(int clientNo, const ClientRecord& client, int employeeLimit);

}  // namespace vendrax
