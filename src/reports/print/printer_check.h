// The printer check every report runs before it prints: while the printer
// is not ready a warning box is shown and the bell rings, until it becomes
// ready or the user gives up with Esc.
#pragma once

#include <functional>
#include <string>

namespace vendrax {

// The decision on a status byte: not ready when bit 7 XOR bit 6 is set
// (busy without acknowledge, or the reverse) or bit 5 (paper out).
bool printerStatusReady(int status);

// The status byte of port 1 or 2.
using PrinterStatusSource = std::function<int(int port)>;

// portName "LPT2" (any case) selects the second port; any other name the
// first, and becomes "LPT1". ready: 1 when the printer is ready, 0 when the
// user gave up. The status comes from the print destination of the run,
// which serves both port names.
void checkPrinter(std::string& portName, int& ready);
void checkPrinter(std::string& portName, int& ready, const PrinterStatusSource& status);

}  // namespace vendrax
