// A console in memory, for tests: keys come from a script, the screen is
// read back cell by cell or as text rows.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace vendrax {

// Thrown when a test's key script has run out while the program still waits
// for input (a poll with timeout 0 then just finds no key). Deliberately not a std::exception, so
// that no error handler of the program mistakes it for a processing error.
struct KeyScriptExhausted {
  std::string what() const { return "key script exhausted: the program waited for another key"; }
};

// Turns a readable script into key strings. Tokens, separated by blanks:
//   "text"        each character a key (UTF-8 in the script, code page 437 keys)
//   a name of a named key as keyName gives it (platform/keys.h): F1..F10
//   Esc Enter Tab Backspace CtrlEnter Up Down Left Right Home End PgUp PgDn
//   Ins Del CtrlLeft CtrlRight CtrlHome CtrlEnd CtrlPgUp CtrlPgDn AltX
//   Ctrl+X        the control key of letter X
// An unknown token throws std::invalid_argument.
std::vector<std::string> parseKeyScript(std::string_view script);

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(bool monochrome = false, bool mouse = false)
      : monochrome_(monochrome), mouse_(mouse) {}

  // Queues the keys of a script (see parseKeyScript), or one key string.
  void type(std::string_view script);
  void pushKey(std::string key);
  // Queues a mouse report that arrives while the program waits: the next
  // readKey applies it and returns "".
  void pushMouse(MouseState state);
  // Queues a report that has already arrived before the next wait: the
  // next takeWaitingInput applies it (as readKey does, when it comes first).
  void pushWaitingMouse(MouseState state);
  // Queues the end of a wait with a timeout: the next readKey returns ""
  // and nothing changes.
  void pushTimeout();
  // Nothing scripted is left (a report already taken in does not count).
  bool scriptDone() const;
  std::size_t pendingInputs() const { return input_.size(); }

  std::string readKey(int timeoutMs) override;
  void takeWaitingInput() override;
  bool mouseReportQueued() const override;
  bool mouseAvailable() const override { return mouse_; }
  // As a terminal: the buttons held, or pressed since the previous call.
  MouseState mouseState() override;
  bool monochrome() const override { return monochrome_; }
  void present() override { ++presents_; }
  void tone(int frequency, int durationMs) override { tones_.emplace_back(frequency, durationMs); }
  void sleep(int ms) override { sleptMs_ += ms; }
  void invalidate() override { ++invalidations_; }

  int presents() const { return presents_; }
  const std::vector<std::pair<int, int>>& tones() const { return tones_; }
  long sleptMs() const { return sleptMs_; }
  // Keys handed out so far.
  int keysRead() const { return keysRead_; }
  int invalidations() const { return invalidations_; }
  // The timeout of the last wait for a key (-1: without limit).
  int lastTimeoutMs() const { return lastTimeoutMs_; }

 private:
  bool monochrome_;
  bool mouse_;
  struct WaitingMouse {
    MouseState state;
  };
  struct Timeout {};
  // A waiting report that takeWaitingInput has applied: readKey still
  // hands it out as "".
  struct TakenMouse {};
  std::deque<std::variant<std::string, MouseState, WaitingMouse, Timeout, TakenMouse>> input_;
  void applyMouse(const MouseState& state);
  MouseState mouseNow_{.positionUnknown = true};
  int buttonsPressed_ = 0;
  int presents_ = 0;
  std::vector<std::pair<int, int>> tones_;
  long sleptMs_ = 0;
  int keysRead_ = 0;
  int lastTimeoutMs_ = 0;
  int invalidations_ = 0;
};

}  // namespace vendrax
