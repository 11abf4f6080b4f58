// The keys and the mouse of the terminal console: the codes the library
// reads, decoded into the program's key strings (key_decoder.h), and the
// mouse reports turned into a mouse state.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace vendrax {

class TerminalSignals;

class TerminalInput {
 public:
  TerminalInput(int inputFd, int outputFd, TerminalSignals& signals)
      : inputFd_(inputFd), outputFd_(outputFd), signals_(signals) {}

  // The library's codes of the keys the program knows, the modified keys
  // (Ctrl+arrows and so on) defined where the terminal's entry lacks them.
  void defineKeys();
  // Asks for mouse reports when wanted and the terminal can give them.
  void enableMouse(bool wanted);
  // Mode 1003 (every motion) switched off or on again around a suspend and
  // at the end.
  void pauseMouse() const;
  void resumeMouse() const;
  // The library no longer reports the mouse.
  void stopMouse() const;
  // The bytes that switch the mouse reports off, for the emergency restore.
  std::string mouseReset() const;

  // Reads what has arrived; returns how many codes the library gave.
  int drainInput();
  // Waits for input (true) or a signal or the timeout (false).
  bool waitForInput(int timeoutMs);

  // Keys taken in, and "" for a mouse report. While ignoring, keys and
  // reports are dropped (the window is too small to show the screen).
  std::deque<std::string>& pending() { return pending_; }
  void setIgnoring(bool ignoring) { ignoring_ = ignoring; }

  bool mouseOn() const { return mouseOn_; }
  // The mouse's place and buttons; a press since the last look counts as held.
  MouseState takeMouseState();

  // Wake-ups with nothing to read, which tell that the input has ended.
  int idleWakeups = 0;

 private:
  void handleCode(int code);
  void takeDecodedKeys();
  void handleMouse();

  int inputFd_;
  int outputFd_;
  TerminalSignals& signals_;
  KeyDecoder decoder_;
  std::map<int, std::string> keyCodes_;
  std::deque<std::string> pending_;
  bool ignoring_ = false;
  bool mouseOn_ = false;
  bool anyMotion_ = false;
  MouseState mouse_{.positionUnknown = true};
  int buttonsHeld_ = 0;
  int buttonsPressed_ = 0;
};

}  // namespace vendrax
