// The console on a real terminal, through ncursesw: the cell model stays
// ours, the library reads the keys and the mouse and sets the terminal's
// modes, and the painter (terminal_render.h) sends the cells that changed.
//
// Ways out: Ctrl+C (as Ctrl+Break did) and SIGINT, SIGTERM, SIGHUP make the
// next readKey, sleep or tone throw ProgramExit{128 + signal} (Ctrl+C: 130),
// so that the program unwinds and the destructor restores the terminal; a
// second such signal before that, a crash signal or exit() restore the
// terminal at once. Ctrl+Z suspends the program (and SIGTSTP does at the next
// wait); on resume the whole screen is drawn afresh.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace vendrax {

struct TerminalOptions {
  // Report the mouse when the terminal can. The environment variable
  // VENDRAX_NO_MOUSE, set to anything but "", also switches it off.
  bool mouse = true;
  // Tones ring the terminal bell; false keeps them silent (their durations
  // still pass).
  bool bell = true;
  // The terminal's descriptors and its type ("" takes $TERM).
  int inputFd = 0;
  int outputFd = 1;
  std::string termType;
};

class TerminalConsole : public Console {
 public:
  // Takes over the terminal: UTF-8 character type (C.UTF-8 when the locale
  // is not UTF-8), raw mode without flow control, alternate screen, mouse.
  // Throws std::runtime_error when the descriptors are no terminal or its
  // type is unknown. Only one may exist at a time.
  explicit TerminalConsole(const TerminalOptions& options = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // timeoutMs < 0 waits without limit.
  std::string readKey(int timeoutMs) override;
  void takeWaitingInput() override;
  bool mouseReportQueued() const override;
  bool mouseAvailable() const override;
  MouseState mouseState() override;
  bool monochrome() const override;
  void present() override;
  void tone(int frequency, int durationMs) override;
  void sleep(int ms) override;

  // Draws every cell afresh at the next present, not only the changed ones.
  void invalidate() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vendrax
