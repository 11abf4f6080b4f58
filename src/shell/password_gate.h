// The password gate, passed once per run before the first menu action.
#pragma once

#include "session/run_state.h"

namespace vendrax {

// Returns once the typed keys match the access password (letters a to z
// without regard to case, no Enter needed); Esc ends the program. With no
// password it returns at once, leaving the run's enteredPassword empty.
void passwordGate(RunState& run);

}  // namespace vendrax
