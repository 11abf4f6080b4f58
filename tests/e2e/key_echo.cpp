// A small program for the end-to-end tests of the terminal console: draws a
// title, a few coloured sample cells and its process id, then writes the
// name of every key it receives on the screen, and the mouse state on row
// 24. Esc ends it.
//   F2  sounds a tone        F3  switches normal / overwrite cursor
//   F4  hides / shows the cursor
//   F7  throws what nobody catches (abort)   F8  crashes (SIGSEGV)
//   F9  fails with an exception (exit status 1)
// Options: --no-mouse, --no-bell.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/terminal_console.h"

namespace {

using namespace vendrax;

void put(Console& c, int col, int row, std::string_view text, int attr) {
  for (char ch : text) {
    if (!Console::inScreen(col, row)) return;
    c.cell(col, row) = {static_cast<unsigned char>(ch), static_cast<unsigned char>(attr)};
    if (++col > screenCols) {
      col = 1;
      ++row;
    }
  }
}

void fill(Console& c, int fromRow, int toRow, int attr) {
  for (int row = fromRow; row <= toRow; ++row) put(c, 1, row, std::string(screenCols, ' '), attr);
}

void run(TerminalConsole& term) {
  fill(term, 1, 1, 0x1F);
  put(term, 2, 1, "Tastenprobe", 0x1F);
  // Samples: a box corner, a DOS smiley, o-umlaut, blinking green, the
  // section sign, a shade, and a cell in the bottom right corner.
  put(term, 1, 2, "\xC9", 0x1F);
  put(term, 2, 2, "\x01", 0x4E);
  put(term, 3, 2, "\x94", 0x70);
  put(term, 4, 2, "B", 0x8A);
  put(term, 5, 2, "\x15", 0x07);
  put(term, 6, 2, "\xB0", 0x36);
  put(term, 7, 2, "x", 0x00);
  put(term, 80, 25, "Z", 0x4F);
  put(term, 1, 3,
      "pid " + std::to_string(::getpid()) + " Maus " + (term.mouseAvailable() ? "ja" : "nein") +
          " Farbe " + (term.monochrome() ? "nein" : "ja"),
      0x07);
  term.setCursorPosition(40, 3);
  term.setCursorShape(7, 7);

  std::string log;
  MouseState shownMouse{0, 0, -1};
  bool overwrite = false;
  for (;;) {
    const std::string key = term.readKey(1000);
    if (key.empty()) {
      const MouseState m = term.mouseState();
      if (term.mouseAvailable() && !(m == shownMouse)) {
        fill(term, 24, 24, 0x07);
        put(term, 1, 24,
            "Maus " + std::to_string(m.col) + "," + std::to_string(m.row) + "," +
                std::to_string(m.buttons),
            0x07);
        shownMouse = m;
      }
      continue;
    }
    if (key == keyEsc) return;
    if (key == keyF[2]) term.tone(440, 50);
    if (key == keyF[3]) {
      overwrite = !overwrite;
      term.setCursorShape(overwrite ? 4 : 7, 7);
    }
    if (key == keyF[4]) term.setCursorVisible(!term.cursorVisible());
    if (key == keyF[7]) throw 7;
    if (key == keyF[8]) std::raise(SIGSEGV);
    if (key == keyF[9]) throw std::runtime_error("Testfehler");
    log += keyName(key) + " ";
    fill(term, 5, 22, 0x07);
    put(term, 1, 5, log, 0x07);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-mouse") {
      options.mouse = false;
    } else if (arg == "--no-bell") {
      options.bell = false;
    } else {
      std::fprintf(stderr, "key_echo: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  try {
    TerminalConsole term(options);
    run(term);
    return 0;
  } catch (const ProgramExit& e) {
    if (!e.message.empty()) std::fprintf(stderr, "%s\n", e.message.c_str());
    return e.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_echo: %s\n", e.what());
    return 1;
  }
}
