// The signals the terminal console takes over while it owns the terminal:
// the handlers only set flags and wake the wait through a pipe, and a crash
// or a second request to end puts the terminal back without the library.
#pragma once

#include <csignal>
#include <map>
#include <string>

#include <termios.h>

namespace vendrax {

class TerminalSignals {
 public:
  // Makes the wake pipe and installs the handlers: SIGINT, SIGTERM and
  // SIGHUP ask to end, the crash signals end at once, SIGWINCH, SIGTSTP and
  // SIGCONT are taken as requests. A signal the caller ignores stays ignored
  // (SIGTSTP then never suspends).
  void install();
  // The old handlers back, the pipe closed, the emergency restore disarmed.
  void restore();

  // What a crash, a second request to end or exit() write to the terminal
  // and the tty settings they set again, without the library.
  void armEmergencyRestore(const std::string& reset, int outputFd, int inputFd,
                           const struct termios& settings);
  void disarmEmergencyRestore();

  // The descriptor that becomes readable when a signal came; drainWake
  // empties it.
  int wakeFd() const;
  void drainWake() const;

  // The signal that asks to end, or 0.
  int terminateSignal() const;
  // Each returns whether its request came and clears it.
  bool takeSuspend();
  bool takeContinue();
  bool takeResize();
  // Requests made by the keys (Ctrl+Z) and by the library (a resize).
  void requestSuspend();
  void requestResize();

  bool suspendAllowed() const { return suspendAllowed_; }

 private:
  std::map<int, struct sigaction> savedActions_;
  bool suspendAllowed_ = true;
};

}  // namespace vendrax
