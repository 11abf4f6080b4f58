// The printer check every report runs before it prints: while the printer
// is not ready a warning box is shown and the bell rings, until it becomes
// ready or the user gives up with Esc.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vendrax {

// The decision on a status byte: not ready when bit 7 XOR bit 6 is set
// (busy without acknowledge, or the reverse) or bit 5 (paper out).
bool printerStatusReady(int status);

// The status byte of port 1 or 2.
using PrinterStatusSource = std::function<int(int port)>;

// The answer of the check: the port checked ("LPT2" as given, in any case,
// otherwise "LPT1") and whether the printer is ready (false when the user
// gave up with Esc).
struct PrinterCheckResult {
  std::string portName;
  bool ready = false;
};

// portName "LPT2" (any case) selects the second port; any other name the
// first. The status comes from the print destination of the run, which
// serves both port names.
PrinterCheckResult checkPrinter(std::string_view portName);
PrinterCheckResult checkPrinter(std::string_view portName, const PrinterStatusSource& status);

// The check's warning for a printer that failed while it printed (a
// printer command that did not end): the tones and the warning box, then
// one key. True to try again, false when the user gave up with Esc.
bool printerFaultRetry(std::string_view portName);

}  // namespace vendrax
