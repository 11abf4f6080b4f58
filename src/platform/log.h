// The program's log, "vendrax.log" in the data directory: the full system
// messages of failures, and reasons a device is not ready.
#pragma once

#include <string_view>

namespace vendrax {

// Appends one line with date and time. A log that cannot be written is left
// alone: it must not hide the failure itself.
void appendLog(std::string_view message);

}  // namespace vendrax
