/*
 * Keeps reports from starting on a printer that reports a fault, by testing its status byte and
 * showing a warning until the fault is gone. The one-argument check passes the real status query
 * to the other overload, which loops over query, warning and key. A failure during printing takes
 * a shorter path that never queries the status and leaves the decision to one key.
 */
#include "print/printer_check.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "print/print_destination.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// Six tones of one clock tick each (1/18.2 s): the terminal rings its bell
// once and pauses for as long.
constexpr int sixTicksMs = 330;

// The falling tones and the red warning box.
void showNotReady(const std::string& portName) {
  console().tone(1100, sixTicksMs);
  setColour(7, 4);
  drawWindow(10, 10, 38, 6, " Warnung ", 79, 63, 1, 1);
  hideCursor();
  const std::string lines[] = {
      " Drucker auf " + portName + " ist nicht ok !    ",
      "     Bitte in Ordnung bringen       ",
      std::string("     oder mit ESC zurück !          "_cp),
      "   ***************************      ",
      "",
  };
  for (int i = 1; i <= 5; ++i) printAt(11, 9 + i, lines[i - 1], consoleAttr());
}

}  // namespace

// 0xD0 has bits 7 and 6 set and bit 5 clear, so it is ready; 0x90 fails on bit 6, 0xF0 on bit 5.
bool printerStatusReady(int status) {
  const bool b7 = (status & 0x80) != 0;
  const bool b6 = (status & 0x40) != 0;
  const bool b5 = (status & 0x20) != 0;
  return b7 == b6 && !b5;
}

PrinterCheckResult checkPrinter(std::string_view portName) {
  return checkPrinter(portName, [](int) { return printerStatus(); });
}

PrinterCheckResult checkPrinter(std::string_view portName, const PrinterStatusSource& status) {
  PrinterCheckResult check{std::string(portName), false};
  std::string upper = check.portName;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // "lpt2" selects port 2 and keeps its spelling in the result and the warning; "COM1" selects
  // port 1 and is renamed "LPT1".
  const int port = upper == "LPT2" ? 2 : 1;
  if (port == 1) check.portName = "LPT1";
  // Saved before the first warning is drawn; both ways out restore this same rectangle.
  saveRect(10, 10, 40, 8);
  while (!printerStatusReady(status(port))) {
    showNotReady(check.portName);
    // Any result but Esc, an empty one included, leads back to a new status query.
    if (console().readKey(0) == keyEsc) {
      setColour(0, 3);
      restoreRect(10, 10, 40, 8);
      return check;
    }
  }
  restoreRect(10, 10, 40, 8);
  setColour(0, 3);
  check.ready = true;
  return check;
}

bool printerFaultRetry(std::string_view portName) {
  saveRect(10, 10, 40, 8);
  showNotReady(std::string(portName));
  // An empty string means no key yet. Without the loop it would differ from Esc and count as a
  // retry.
  std::string key;
  while (key.empty()) key = console().readKey(-1);
  setColour(0, 3);
  restoreRect(10, 10, 40, 8);
  return key != keyEsc;
}

}  // namespace vendrax
