// The program's log, "vendrax.log" in the data directory (in a read-only run
// in the state folder, see read_only.h, else on standard error): full
// messages of failures and warnings that the screen shows only briefly or
// not at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vendrax {

class ProcessingError;

inline constexpr std::string_view logFileName = "vendrax.log";
// The longest line the log takes, in characters (date and time included).
inline constexpr std::size_t maxLogLineLength = 1000;

// Appends "<date time> <message>" to the log as one line: control bytes,
// the C1 controls and bytes that are no UTF-8 become "?", and a line longer
// than maxLogLineLength is cut, ending in " [gekürzt]". A log that cannot be
// written (or is no regular file) is left alone: it must not hide the
// failure itself.
void appendLog(std::string_view message);

// appendLog of "Warnung: <message>".
void logWarning(const std::string& message);

// appendLog of a failure in German: its number and name, the file, what to
// do, then the system's own message.
void logProcessingError(const ProcessingError& error);

}  // namespace vendrax
