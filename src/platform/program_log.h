// The program's log, "vendrax.log" in the data directory: full messages of
// failures and warnings that the screen shows only briefly or not at all.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

inline constexpr std::string_view logFileName = "vendrax.log";

// Appends "<date time> <message>" to the log. A log that cannot be written
// (or is no regular file) is left alone: it must not hide the failure itself.
void appendLog(std::string_view message);

// appendLog of "Warnung: <message>".
void logWarning(const std::string& message);

}  // namespace vendrax
