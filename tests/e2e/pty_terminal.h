// A program in a pseudo-terminal, its output fed into a terminal emulator
// (libvterm), for end-to-end tests: send keys as a terminal would, read
// back cells, colours, cursor and bell.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vendrax::e2e {

class PtyTerminal {
 public:
  // Starts argv[0] (a path) with a small environment: PATH, HOME,
  // TERM=xterm-256color and LANG=C.UTF-8, then env on top (an empty value
  // removes the variable).
  PtyTerminal(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              int cols = 80, int rows = 25);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void send(std::string_view bytes);
  // Reads output until done() holds or timeoutMs pass; returns done().
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  bool waitForText(std::string_view utf8, int timeoutMs = 5000);
  // Waits for bytes in the raw output (what scrolled by or went to the
  // other screen counts too).
  bool waitForOutput(std::string_view bytes, int timeoutMs = 5000);
  // Reads whatever output arrives within ms.
  void settle(int ms);

  // Row r (1-based) as UTF-8, trailing blanks removed; the screen as rows.
  std::string row(int r) const;
  // width cells from (col, row), blanks kept.
  std::string text(int col, int row, int width) const;
  std::string screenText() const;
  VTermScreenCell cell(int col, int row) const;
  // The terminal's own colours; set before the program's output is read.
  void setDefaultColours(VTermColor fg, VTermColor bg);
  // A cell colour as the screen shows it: palette and defaults resolved.
  VTermColor shown(VTermColor c) const;
  // Palette index of a cell colour; -1 for the terminal's default colour.
  static int colourIndex(const VTermColor& c);

  // Waits for the program to end: its exit status, 128 + the signal that
  // killed it, or -1 when it is still running after timeoutMs.
  int waitExit(int timeoutMs = 5000);
  bool running();
  void resize(int cols, int rows);
  pid_t pid() const { return pid_; }

  const std::string& output() const { return output_; }
  // The output as text lines, escape sequences removed.
  std::vector<std::string> plainLines() const;
  int bells() const { return bells_; }
  int cursorShape() const { return cursorShape_; }
  bool cursorVisible() const { return cursorVisible_; }
  VTermPos cursor() const;
  bool altScreen() const { return altScreen_; }
  // The mouse reporting asked for now (VTERM_PROP_MOUSE_*), and the most
  // ever asked for.
  int mouseMode() const { return mouseMode_; }
  int mostMouseMode() const { return mostMouseMode_; }

 private:
  void readAvailable(int timeoutMs);
  static int onSetTermProp(VTermProp prop, VTermValue* val, void* user);
  static int onBell(void* user);
  static void onOutput(const char* s, size_t len, void* user);

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::string output_;
  int bells_ = 0;
  int cursorShape_ = 0;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  int mostMouseMode_ = 0;
};

}  // namespace vendrax::e2e
