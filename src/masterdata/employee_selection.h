// The pick list of the active client's employees: fifteen entries a page
// and a small dialog asking for the number.
#pragma once

#include "session/run_state.h"

namespace vendrax {

// Shows the list and asks for an employee number. menuItem is the number of
// the menu item that led here; it chooses the dialog's title (item 3 also
// offers 0 for all employees). Returns the typed number rounded down when
// left with Enter (0 for an empty entry, "0" or a number above
// the run's maxEmployees; negative for a typed minus sign), or -1 for Esc.
// The screen under the list is restored either way.
int selectEmployee(const RunState& run, int menuItem);

}  // namespace vendrax
