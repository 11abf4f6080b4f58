/*
 * Holds a report back until its printer is ready or the user presses Esc. Each pass asks for the
 * status, and while it is bad, rings the bell, redraws the warning and looks at the keyboard.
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

}  // namespace

// 0x00 and 0xC0 are ready because bits 7 and 6 agree; 0x80 is not, nor is 0xE0, where bit 5 is
// set.
bool printerStatusReady(int status) {
  const bool b7 = (status & 0x80) != 0;
  const bool b6 = (status & 0x40) != 0;
  const bool b5 = (status & 0x20) != 0;
  return b7 == b6 && !b5;
}

void checkPrinter(std::string& portName, int& ready) {
  checkPrinter(portName, ready, [](int) { return printerStatus(); });
}

void checkPrinter(std::string& portName, int& ready, const PrinterStatusSource& status) {
  ready = 0;
  // Both ways out restore this rectangle, so a new exit must do the same.
  saveRect(10, 10, 40, 8);
  for (;;) {
    int port = 1;
    std::string upper = portName;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "LPT2") {
      port = 2;
    } else {
      // Changes the caller's string, which the warning also shows; "lpt2" keeps its spelling.
      portName = "LPT1";
    }
    if (printerStatusReady(status(port))) {
      restoreRect(10, 10, 40, 8);
      setColour(0, 3);
      ready = 1;
      return;
    }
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
    // Any other key just leads to the next status query.
    if (console().readKey(0) == keyEsc) {
      ready = 0;
      setColour(0, 3);
      restoreRect(10, 10, 40, 8);
      return;
    }
  }
}

}  // namespace vendrax
