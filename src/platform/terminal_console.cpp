#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/terminal_render.h"

namespace vendrax {

namespace {

using Clock = std::chrono::steady_clock;

// How long the rest of an escape sequence may take to arrive.
constexpr int escapeDelayMs = 25;
constexpr const char* tooSmallNotice = "Das Fenster ist zu klein: mindestens 80 × 25 Zeichen";
constexpr const char* anyMotionOn = "\x1b[?1003h";
constexpr const char* anyMotionOff = "\x1b[?1003l";

// State shared with the signal handlers: only flags, a pipe that wakes the
// wait, and what it takes to put the terminal back without the library.
volatile std::sig_atomic_t pendingTerminate = 0;  // the signal number
volatile std::sig_atomic_t pendingResize = 0;
volatile std::sig_atomic_t pendingSuspend = 0;
volatile std::sig_atomic_t pendingContinue = 0;
int wakeRead = -1;
int wakeWrite = -1;

struct EmergencyRestore {
  volatile std::sig_atomic_t armed = 0;
  int outFd = -1;
  int inFd = -1;
  char reset[512];
  std::size_t resetLength = 0;
  struct termios termios;
};
EmergencyRestore emergency;

TerminalConsole::Impl* activeConsole = nullptr;

void wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] auto n = ::write(wakeWrite, &byte, 1);
  errno = saved;
}

// Async-signal-safe: resets the modes the program set and the tty settings.
void emergencyRestore() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  const int saved = errno;
  [[maybe_unused]] auto n = ::write(emergency.outFd, emergency.reset, emergency.resetLength);
  ::tcsetattr(emergency.inFd, TCSANOW, &emergency.termios);
  errno = saved;
}

void dieBySignal(int sig) {
  emergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onTerminate(int sig) {
  // The first request unwinds at the next wait; a second one does not wait.
  if (pendingTerminate) dieBySignal(sig);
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

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A capability without its padding ("$<5>"): the delays of old terminals
// are the library's business, and a pseudo-terminal needs none.
std::string withoutPadding(std::string code) {
  for (std::size_t at = code.find("$<"); at != std::string::npos; at = code.find("$<", at)) {
    const std::size_t end = code.find('>', at);
    if (end == std::string::npos || code.find_first_not_of("0123456789.*/", at + 2) != end) {
      at += 2;
      continue;
    }
    code.erase(at, end - at + 1);
  }
  return code;
}

// A string capability of the terminal, or "" when it has none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return withoutPadding(s);
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing left to tell it
    done += static_cast<std::size_t>(n);
  }
}

void useUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    throw std::runtime_error("Der Zeichensatz C.UTF-8 ist nicht verfügbar.");
  }
}

// Keys the library reports by code, for the codes fixed in its header.
const std::map<int, std::string>& fixedKeyCodes() {
  static const std::map<int, std::string> codes = [] {
    std::map<int, std::string> m = {
        {KEY_UP, keyUp},       {KEY_SR, keyUp},        {KEY_DOWN, keyDown},
        {KEY_SF, keyDown},     {KEY_LEFT, keyLeft},    {KEY_SLEFT, keyLeft},
        {KEY_RIGHT, keyRight}, {KEY_SRIGHT, keyRight}, {KEY_HOME, keyHome},
        {KEY_SHOME, keyHome},  {KEY_A1, keyHome},      {KEY_FIND, keyHome},
        {KEY_END, keyEnd},     {KEY_SEND, keyEnd},     {KEY_C1, keyEnd},
        {KEY_SELECT, keyEnd},  {KEY_PPAGE, keyPgUp},   {KEY_SPREVIOUS, keyPgUp},
        {KEY_A3, keyPgUp},     {KEY_NPAGE, keyPgDn},   {KEY_SNEXT, keyPgDn},
        {KEY_C3, keyPgDn},     {KEY_IC, keyIns},       {KEY_SIC, keyIns},
        {KEY_DC, keyDel},      {KEY_SDC, keyDel},      {KEY_BACKSPACE, keyBackspace},
        {KEY_ENTER, keyEnter},
    };
    for (int i = 1; i <= 10; ++i) m[KEY_F(i)] = keyF[static_cast<std::size_t>(i)];
    return m;
  }();
  return codes;
}

// The modified keys: their terminfo names and the xterm sequences, which
// some entries (screen, screen-256color) lack.
struct ModifiedKey {
  const char* capability;
  const char* xterm;
  const std::string& key;
};
const ModifiedKey modifiedKeys[] = {
    {"kLFT5", "\x1b[1;5D", keyCtrlLeft}, {"kRIT5", "\x1b[1;5C", keyCtrlRight},
    {"kHOM5", "\x1b[1;5H", keyCtrlHome}, {"kEND5", "\x1b[1;5F", keyCtrlEnd},
    {"kPRV5", "\x1b[5;5~", keyCtrlPgUp}, {"kNXT5", "\x1b[6;5~", keyCtrlPgDn},
};

}  // namespace

struct TerminalConsole::Impl {
  TerminalConsole& self;
  TerminalOptions options;
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  struct termios savedTermios {};
  bool haveTermios = false;

  ColourDepth depth = ColourDepth::none;
  std::unique_ptr<TerminalPainter> painter;
  std::string setCursorStyle;  // DECSCUSR, when the terminal has it
  std::string resetCursorStyle;
  bool mouseOn = false;
  bool anyMotion = false;
  bool suspendAllowed = true;

  bool tooSmall = false;
  bool lastShown = false;
  int lastBlock = -1;

  KeyDecoder decoder;
  std::map<int, std::string> keyCodes;
  std::deque<std::string> pending;  // keys, and "" for a mouse report
  MouseState mouse;
  int buttonsHeld = 0;
  int buttonsPressed = 0;
  int idleWakeups = 0;

  std::map<int, struct sigaction> savedActions;

  explicit Impl(TerminalConsole& console, const TerminalOptions& opts)
      : self(console), options(opts) {}

  void start();
  void stop();
  void installSignals();
  void restoreSignals();
  void armEmergencyRestore();
  void defineModifiedKeys();
  void enableMouse();

  void makePainter();
  void present();
  void updateSize();
  void showNotice();
  void repaintAll();

  void handleSignals();
  void suspend();
  void resume();
  // Reads what has arrived; returns how many codes the library gave.
  int drainInput();
  void handleCode(int code);
  void takeDecodedKeys();
  void handleMouse();
  // Waits for input (true) or a signal or the timeout (false).
  bool waitForInput(int timeoutMs);
  void pause(int ms);
};

void TerminalConsole::Impl::start() {
  if (!::isatty(options.inputFd) || !::isatty(options.outputFd)) {
    throw std::runtime_error("Die Ein- und Ausgabe ist kein Terminal.");
  }
  const char* term = options.termType.empty() ? std::getenv("TERM") : options.termType.c_str();
  if (!term || !*term) throw std::runtime_error("Der Terminaltyp (TERM) ist nicht gesetzt.");
  useUtf8CharacterType();

  if (::tcgetattr(options.inputFd, &savedTermios) != 0) {
    throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
  }
  haveTermios = true;
  // Eight-bit input, or UTF-8 would lose its high bits.
  struct termios eightBit = savedTermios;
  eightBit.c_cflag = (eightBit.c_cflag & ~tcflag_t{CSIZE}) | tcflag_t{CS8};
  eightBit.c_iflag &= ~tcflag_t{ISTRIP};
  ::tcsetattr(options.inputFd, TCSANOW, &eightBit);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  pendingTerminate = 0;
  pendingResize = 0;
  pendingSuspend = 0;
  pendingContinue = 0;
  // Before the library starts, so that it leaves these signals to us.
  installSignals();

  in = ::fdopen(::dup(options.inputFd), "r");
  out = ::fdopen(::dup(options.outputFd), "w");
  if (in) screen = newterm(term, out, in);
  if (!screen) {
    throw std::runtime_error(std::string("Unbekannter Terminaltyp: ") + term);
  }
  set_term(screen);
  if (capability("cup").empty()) {
    throw std::runtime_error(std::string("Das Terminal kann den Cursor nicht setzen: ") + term);
  }
  raw();  // no signals, no flow control (Ctrl+S, Ctrl+Q), no literal-next (Ctrl+V)
  noecho();
  nonl();  // Enter stays 13, Ctrl+J stays 10
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // finish every update even while keys are waiting
  set_escdelay(escapeDelayMs);

  if (!envSet("NO_COLOR") && has_colors() && !capability("setaf").empty() &&
      !capability("setab").empty()) {
    depth = tigetnum("colors") >= 16 ? ColourDepth::sixteen : ColourDepth::eight;
  }
  makePainter();
  if (!capability("Ss").empty()) {
    setCursorStyle = capability("Ss");
    resetCursorStyle = capability("Se");
    if (resetCursorStyle.empty()) resetCursorStyle = "\x1b[0 q";
  }
  defineModifiedKeys();
  enableMouse();
  armEmergencyRestore();
  updateSize();
}

void TerminalConsole::Impl::installSignals() {
  const auto install = [&](int sig, void (*handler)(int), bool onlyOverDefault) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) {
      if (sig == SIGTSTP) suspendAllowed = false;
      return;
    }
    if (onlyOverDefault && old.sa_handler != SIG_DFL) return;
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    act.sa_flags = handler == onFatal ? static_cast<int>(SA_RESETHAND | SA_NODEFER) : SA_RESTART;
    ::sigaction(sig, &act, &old);
    savedActions[sig] = old;
  };
  for (int sig : terminateSignals) install(sig, onTerminate, true);
  for (int sig : fatalSignals) install(sig, onFatal, true);
  install(SIGWINCH, onResize, false);
  install(SIGTSTP, onStop, false);
  install(SIGCONT, onContinue, false);
}

void TerminalConsole::Impl::restoreSignals() {
  for (auto& [sig, action] : savedActions) ::sigaction(sig, &action, nullptr);
  savedActions.clear();
}

void TerminalConsole::Impl::armEmergencyRestore() {
  std::string reset;
  if (anyMotion) reset += anyMotionOff;
  if (mouseOn) reset += "\x1b[?1000l\x1b[?1006l";
  reset += resetCursorStyle;
  reset += capability("sgr0");
  reset += capability("cnorm");
  reset += capability("rmkx");
  if (const std::string rmcup = capability("rmcup"); !rmcup.empty()) {
    reset += rmcup;
  } else if (const std::string cup = capability("cup"); !cup.empty()) {
    reset += tiparm(cup.c_str(), LINES - 1, 0);
  }
  reset += "\r\n";
  emergency.resetLength = std::min(reset.size(), sizeof emergency.reset);
  std::memcpy(emergency.reset, reset.data(), emergency.resetLength);
  emergency.outFd = options.outputFd;
  emergency.inFd = options.inputFd;
  emergency.termios = savedTermios;
  emergency.armed = 1;
  static bool atexitRegistered = false;
  if (!atexitRegistered) {
    std::atexit(restoreAtExit);
    atexitRegistered = true;
  }
}

void TerminalConsole::Impl::defineModifiedKeys() {
  keyCodes = fixedKeyCodes();
  int nextFree = KEY_MAX + 1;
  const auto freeCode = [&] {
    for (;; ++nextFree) {
      char* bound = keybound(nextFree, 0);
      const bool used = bound != nullptr || keyCodes.count(nextFree);
      std::free(bound);
      if (!used) return nextFree++;
    }
  };
  for (const auto& mk : modifiedKeys) {
    std::vector<std::string> sequences = {mk.xterm};
    if (const std::string fromTerminfo = capability(mk.capability); !fromTerminfo.empty()) {
      sequences.push_back(fromTerminfo);
    }
    for (const auto& seq : sequences) {
      int code = key_defined(seq.c_str());
      if (code == 0) {
        define_key(seq.c_str(), freeCode());
        code = key_defined(seq.c_str());
      }
      // -1: the sequence is a prefix of another; the decoder still knows it.
      if (code > 0) keyCodes[code] = mk.key;
    }
  }
}

void TerminalConsole::Impl::enableMouse() {
  const mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                         REPORT_MOUSE_POSITION;
  if (options.mouse && !envSet("VENDRAX_NO_MOUSE")) {
    mouseinterval(0);  // presses and releases as they come, no click detection
    mouseOn = mousemask(wanted, nullptr) != 0 && has_mouse();
  }
  if (!mouseOn) {
    // Without the mouse its reports are no key of the library's: the
    // decoder then drops a stray one whole.
    if (const std::string kmous = capability("kmous"); !kmous.empty()) define_key(kmous.c_str(), 0);
    return;
  }
  // The library asks for clicks only; xterm-style terminals also report
  // every motion (mode 1003), which the pointer emulation needs.
  anyMotion = capability("kmous").rfind("\x1b[", 0) == 0;
  if (anyMotion) writeAll(options.outputFd, anyMotionOn);
}

void TerminalConsole::Impl::stop() {
  if (screen) {
    writeAll(options.outputFd, capability("cnorm"));
    if (anyMotion) writeAll(options.outputFd, anyMotionOff);
    if (mouseOn) mousemask(0, nullptr);
    if (!resetCursorStyle.empty()) writeAll(options.outputFd, resetCursorStyle);
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  in = out = nullptr;
  emergency.armed = 0;
  if (haveTermios) ::tcsetattr(options.inputFd, TCSANOW, &savedTermios);
  restoreSignals();
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void TerminalConsole::Impl::makePainter() {
  TerminalCodes codes;
  const std::string cup = capability("cup");
  codes.moveTo = [cup](int row, int col) {
    return withoutPadding(tiparm(cup.c_str(), row - 1, col - 1));
  };
  codes.resetAttributes = capability("sgr0");
  codes.bold = capability("bold");
  codes.blink = capability("blink");
  codes.reverse = capability("rev");
  codes.underline = capability("smul");
  if (depth != ColourDepth::none) {
    const std::string setaf = capability("setaf");
    const std::string setab = capability("setab");
    const int foregrounds = depth == ColourDepth::sixteen ? 16 : 8;
    for (int i = 0; i < foregrounds; ++i) {
      codes.foreground[static_cast<std::size_t>(i)] = withoutPadding(tiparm(setaf.c_str(), i));
    }
    for (int i = 0; i < 8; ++i) {
      codes.background[static_cast<std::size_t>(i)] = withoutPadding(tiparm(setab.c_str(), i));
    }
  }
  if (const std::string csr = capability("csr"); !csr.empty()) {
    codes.scrollRegion = [csr](int top, int bottom) {
      return withoutPadding(tiparm(csr.c_str(), top - 1, bottom - 1));
    };
    codes.wholeRegion = [csr] { return withoutPadding(tiparm(csr.c_str(), 0, LINES - 1)); };
    codes.scrollUp = capability("ind");
    codes.scrollDown = capability("ri");
  }
  if (tigetflag("am") > 0 && tigetflag("xenl") <= 0) {
    codes.lastCellScrolls = [] { return LINES == screenRows && COLS == screenCols; };
  }
  codes.hideCursor = capability("civis");
  codes.showCursor = capability("cnorm");
  lastBlock = -1;
  painter = std::make_unique<TerminalPainter>(std::move(codes), depth);
}

void TerminalConsole::Impl::repaintAll() {
  // The library clears the terminal (in its default colours, also beyond
  // the 80 x 25 cells); every cell is then drawn anew.
  werase(stdscr);
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  if (painter) painter->forget();
  lastShown = false;
  lastBlock = -1;
}

void TerminalConsole::Impl::present() {
  if (!screen || tooSmall || !painter) return;
  const bool visible = self.cursorVisible();
  const int col = std::clamp(self.cursorCol(), 1, screenCols);
  const int row = std::clamp(self.cursorRow(), 1, screenRows);
  std::string bytes = painter->update(self.cells(), visible, row, col);
  if (visible && !lastShown) lastBlock = -1;  // showing the cursor may reset its style
  lastShown = visible;
  const int block = self.cursorIsBlock();
  if (visible && block != lastBlock && !setCursorStyle.empty()) {
    // Blinking block for overwrite, blinking underline for normal typing.
    bytes += tiparm(setCursorStyle.c_str(), block ? 1 : 3);
    lastBlock = block;
  }
  writeAll(options.outputFd, bytes);
}

void TerminalConsole::Impl::updateSize() {
  struct winsize ws {};
  if (::ioctl(options.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  tooSmall = LINES < screenRows || COLS < screenCols;
  repaintAll();
  if (tooSmall) {
    showNotice();
  } else {
    present();
  }
}

void TerminalConsole::Impl::showNotice() {
  const std::vector<std::string> lines = wrapText(tooSmallNotice, COLS);
  const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
    const std::string& line = lines[i];
    const int width = static_cast<int>(
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    mvwaddstr(stdscr, top + static_cast<int>(i), std::max(0, (COLS - width) / 2), line.c_str());
  }
  wnoutrefresh(stdscr);
  doupdate();
  writeAll(options.outputFd, capability("civis"));
  if (painter) painter->forget();
  lastShown = false;
}

void TerminalConsole::Impl::handleSignals() {
  if (pendingTerminate) throw ProgramExit{128 + pendingTerminate, ""};
  if (pendingSuspend) {
    pendingSuspend = 0;
    suspend();
  }
  if (pendingContinue) {
    // Stopped and continued from outside: the shell may have changed the
    // terminal in between.
    pendingContinue = 0;
    endwin();
    resume();
  }
  if (pendingResize) {
    pendingResize = 0;
    updateSize();
  }
}

void TerminalConsole::Impl::suspend() {
  if (!suspendAllowed) return;
  writeAll(options.outputFd, capability("cnorm"));
  if (anyMotion) writeAll(options.outputFd, anyMotionOff);
  if (!resetCursorStyle.empty()) writeAll(options.outputFd, resetCursorStyle);
  endwin();
  // Stop the whole process group, as the terminal's own Ctrl+Z would.
  struct sigaction ours {};
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &old);
  ::kill(0, SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  pendingContinue = 0;
  resume();
}

void TerminalConsole::Impl::resume() {
  // The first update after endwin puts the terminal back into program mode
  // (and the library's mouse reporting); the size may have changed meanwhile.
  updateSize();
  if (anyMotion) writeAll(options.outputFd, anyMotionOn);
}

bool TerminalConsole::Impl::waitForInput(int timeoutMs) {
  struct pollfd fds[2] = {{options.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  const int n = ::poll(fds, 2, timeoutMs);
  if (n < 0) {
    if (errno == EINTR) return false;
    throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
  }
  if (fds[1].revents & POLLIN) {
    char buf[64];
    while (::read(wakeRead, buf, sizeof buf) > 0) {
    }
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw ProgramExit{128 + SIGHUP, ""};  // the terminal is gone
  }
  return (fds[0].revents & POLLIN) != 0;
}

void TerminalConsole::Impl::handleMouse() {
  // Reports that arrived together are all queued; the library hands out
  // the newest first, so they are applied in reverse, oldest first.
  std::vector<MEVENT> events;
  MEVENT event;
  while (events.size() < 64 && getmouse(&event) == OK) events.push_back(event);
  if (!mouseOn || events.empty()) return;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    mouse.col = std::clamp(it->x + 1, 1, screenCols);
    mouse.row = std::clamp(it->y + 1, 1, screenRows);
    const auto button = [&](mmask_t pressed, mmask_t released, int bit) {
      if (it->bstate & pressed) {
        buttonsHeld |= bit;
        buttonsPressed |= bit;
      }
      if (it->bstate & released) buttonsHeld &= ~bit;
    };
    button(BUTTON1_PRESSED, BUTTON1_RELEASED, 1);
    button(BUTTON3_PRESSED, BUTTON3_RELEASED, 2);
  }
  if (!tooSmall && (pending.empty() || !pending.back().empty())) pending.emplace_back();
}

void TerminalConsole::Impl::takeDecodedKeys() {
  while (decoder.hasKey()) {
    std::string key = decoder.takeKey();
    if (key == "\x03") throw ProgramExit{130, ""};  // Ctrl+C
    if (key == "\x1a") {                            // Ctrl+Z
      pendingSuspend = 1;
      continue;
    }
    if (!tooSmall) pending.push_back(std::move(key));
  }
}

void TerminalConsole::Impl::handleCode(int code) {
  if (code >= 0 && code < 256) {
    decoder.feed(static_cast<unsigned char>(code));
  } else if (code == KEY_MOUSE) {
    decoder.feedKey("");
    takeDecodedKeys();
    handleMouse();
  } else if (code == KEY_RESIZE) {
    pendingResize = 1;
  } else if (auto it = keyCodes.find(code); it != keyCodes.end()) {
    decoder.feedKey(it->second);
  } else {
    decoder.feedKey("");  // a key the program has no use for
  }
  takeDecodedKeys();
}

int TerminalConsole::Impl::drainInput() {
  int count = 0;
  for (;;) {
    int code;
    while ((code = wgetch(stdscr)) != ERR) {
      ++count;
      handleCode(code);
    }
    if (decoder.sequencePending() && waitForInput(escapeDelayMs)) continue;
    // A lone Esc has already waited out the escape delay in the library.
    decoder.flush();
    takeDecodedKeys();
    return count;
  }
}

void TerminalConsole::Impl::pause(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    handleSignals();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    struct pollfd fd = {wakeRead, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) > 0) {
      char buf[64];
      while (::read(wakeRead, buf, sizeof buf) > 0) {
      }
    }
  }
}

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : impl_(std::make_unique<Impl>(*this, options)) {
  if (activeConsole) throw std::logic_error("only one terminal console at a time");
  try {
    impl_->start();
  } catch (...) {
    impl_->stop();
    throw;
  }
  activeConsole = impl_.get();
}

TerminalConsole::~TerminalConsole() {
  impl_->stop();
  activeConsole = nullptr;
}

std::string TerminalConsole::readKey(int timeoutMs) {
  Impl& t = *impl_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  t.handleSignals();
  // A look without waiting while keys of a burst are still queued leaves
  // the update to the next read, so that the burst is drawn once.
  if (timeoutMs != 0 || t.pending.empty()) t.present();
  for (;;) {
    if (!t.pending.empty()) {
      std::string key = std::move(t.pending.front());
      t.pending.pop_front();
      return key;
    }
    t.drainInput();
    t.handleSignals();
    if (!t.pending.empty()) continue;
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "";
      wait = static_cast<int>(left);
    }
    if (t.waitForInput(wait)) {
      // Readable but nothing to read, again and again: the input has ended.
      if (t.drainInput() > 0) {
        t.idleWakeups = 0;
      } else if (++t.idleWakeups > 100) {
        throw ProgramExit{128 + SIGHUP, ""};
      }
      t.handleSignals();
    }
  }
}

void TerminalConsole::takeWaitingInput() {
  impl_->handleSignals();
  impl_->drainInput();
  impl_->handleSignals();
}

bool TerminalConsole::mouseAvailable() const {
  return impl_->mouseOn;
}

MouseState TerminalConsole::mouseState() {
  Impl& t = *impl_;
  MouseState state = t.mouse;
  state.buttons = t.buttonsHeld | t.buttonsPressed;
  t.buttonsPressed = 0;
  return state;
}

bool TerminalConsole::monochrome() const {
  return impl_->depth == ColourDepth::none;
}

void TerminalConsole::present() {
  impl_->present();
}

void TerminalConsole::tone(int /*frequency*/, int durationMs) {
  impl_->handleSignals();
  impl_->present();
  if (impl_->options.bell) beep();
  impl_->pause(durationMs);
}

void TerminalConsole::sleep(int ms) {
  impl_->handleSignals();
  impl_->present();
  impl_->pause(ms);
}

void TerminalConsole::invalidate() {
  impl_->repaintAll();
}

}  // namespace vendrax
