/*
 * Turns signals into requests that the program's wait loop picks up at a time of its own choosing.
 * A handler stores its flag and writes a byte to a pipe; the loop sees wakeFd() become readable,
 * empties it with drainWake() and then asks for the flags. Fatal signals skip the loop: they write
 * back the terminal state stored by armEmergencyRestore() and let the signal end the process.
 * Flags, pipe and stored state are process-wide, so only the saved actions belong to an object,
 * and install() has to come before the pipe is used.
 */
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vendrax {

namespace {

// State shared with the signal handlers: only flags, a pipe that wakes the
// wait, and what it takes to put the terminal back without the library.
volatile std::sig_atomic_t pendingTerminate = 0;  // the signal number
volatile std::sig_atomic_t pendingResize = 0;
volatile std::sig_atomic_t pendingSuspend = 0;
volatile std::sig_atomic_t pendingContinue = 0;
int wakeRead = -1;
int wakeWrite = -1;

// Filled in ahead of time with a fixed buffer, so that a handler needs no allocation and only
// calls write and tcsetattr.
struct EmergencyRestore {
  volatile std::sig_atomic_t armed = 0;
  int outFd = -1;
  int inFd = -1;
  char reset[512];
  std::size_t resetLength = 0;
  struct termios termios;
};
EmergencyRestore emergency;

void wake() {
  // A handler may interrupt code between a failing call and its look at errno, so the value is put
  // back.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] auto n = ::write(wakeWrite, &byte, 1);
  errno = saved;
}

// Async-signal-safe: resets the modes the program set and the tty settings.
void emergencyRestore() {
  if (!emergency.armed) return;
  // Cleared before the work, so that a fatal signal arriving during the write, or the later exit
  // handler, does not restore twice.
  emergency.armed = 0;
  const int saved = errno;
  [[maybe_unused]] auto n = ::write(emergency.outFd, emergency.reset, emergency.resetLength);
  ::tcsetattr(emergency.inFd, TCSANOW, &emergency.termios);
  errno = saved;
}

// Raising the signal again with its default action lets the parent process see the true cause of
// death. From onTerminate the signal is still blocked, so it takes effect when the handler
// returns.
void dieBySignal(int sig) {
  emergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onTerminate(int sig) {
  // The first request unwinds at the next wait; a second one does not wait.
  if (pendingTerminate) dieBySignal(sig);
  // The flag is set before the wake, so a loop woken by the byte finds it. Only install() clears
  // it again.
  pendingTerminate = sig;
  wake();
}

void onResize(int) {
  pendingResize = 1;
  wake();
}

void onStop(int) {
  pendingSuspend = 1;
  wake();
}

void onContinue(int) {
  pendingContinue = 1;
  wake();
}

void onFatal(int sig) {
  dieBySignal(sig);
}

void restoreAtExit() {
  emergencyRestore();
}

constexpr int terminateSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int fatalSignals[] = {SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE, SIGSEGV,
                                SIGSYS,  SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM};

// Requests are not counted: three SIGWINCH before one call give true once, then false.
bool takeFlag(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

void TerminalSignals::install() {
  int pipeFds[2];
  // Non-blocking on both ends: a full pipe cannot hang a handler, and drainWake() stops once the
  // pipe is empty.
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  pendingTerminate = 0;
  pendingResize = 0;
  pendingSuspend = 0;
  pendingContinue = 0;
  const auto install = [&](int sig, void (*handler)(int), bool onlyOverDefault) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) {
      if (sig == SIGTSTP) suspendAllowed_ = false;
      return;
    }
    // A handler already in place stays, and restore() leaves it alone because it is not recorded.
    if (onlyOverDefault && old.sa_handler != SIG_DFL) return;
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    // SA_NODEFER lets the signal raised inside onFatal act at once; SA_RESTART resumes many
    // interrupted system calls for the others.
    act.sa_flags = handler == onFatal ? static_cast<int>(SA_RESETHAND | SA_NODEFER) : SA_RESTART;
    ::sigaction(sig, &act, &old);
    savedActions_[sig] = old;
  };
  for (int sig : terminateSignals) install(sig, onTerminate, true);
  for (int sig : fatalSignals) install(sig, onFatal, true);
  install(SIGWINCH, onResize, false);
  install(SIGTSTP, onStop, false);
  install(SIGCONT, onContinue, false);
}

void TerminalSignals::restore() {
  emergency.armed = 0;
  // Handlers go back before the pipe is closed, so that none of them writes to a closed
  // descriptor.
  for (auto& [sig, action] : savedActions_) ::sigaction(sig, &action, nullptr);
  savedActions_.clear();
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void TerminalSignals::armEmergencyRestore(const std::string& reset, int outputFd, int inputFd,
                                          const struct termios& settings) {
  // Bytes beyond the buffer are dropped: of a 600-byte sequence the first 512 are kept.
  emergency.resetLength = std::min(reset.size(), sizeof emergency.reset);
  std::memcpy(emergency.reset, reset.data(), emergency.resetLength);
  emergency.outFd = outputFd;
  emergency.inFd = inputFd;
  emergency.termios = settings;
  emergency.armed = 1;
  // An exit handler cannot be taken back, so it is registered once and does nothing while
  // disarmed.
  static bool atexitRegistered = false;
  if (!atexitRegistered) {
    std::atexit(restoreAtExit);
    atexitRegistered = true;
  }
}

void TerminalSignals::disarmEmergencyRestore() {
  emergency.armed = 0;
}

int TerminalSignals::wakeFd() const {
  return wakeRead;
}

void TerminalSignals::drainWake() const {
  char buf[64];
  while (::read(wakeRead, buf, sizeof buf) > 0) {
  }
}

int TerminalSignals::terminateSignal() const {
  return pendingTerminate;
}

bool TerminalSignals::takeSuspend() {
  return takeFlag(pendingSuspend);
}

bool TerminalSignals::takeContinue() {
  return takeFlag(pendingContinue);
}

bool TerminalSignals::takeResize() {
  return takeFlag(pendingResize);
}

void TerminalSignals::requestSuspend() {
  // No byte goes into the pipe here, so a wait already running is not woken by this.
  pendingSuspend = 1;
}

void TerminalSignals::requestResize() {
  pendingResize = 1;
}

}  // namespace vendrax
