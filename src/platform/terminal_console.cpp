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
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/terminal_capability.h"
#include "platform/terminal_input.h"
#include "platform/terminal_render.h"
#include "platform/terminal_signals.h"

namespace vendrax {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* tooSmallNotice = "Das Fenster ist zu klein: mindestens 80 × 25 Zeichen";

TerminalConsole::Impl* activeConsole = nullptr;

void useUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    throw std::runtime_error("Der Zeichensatz C.UTF-8 ist nicht verfügbar.");
  }
}

}  // namespace

// The terminal itself (its modes, the library's screen, the painter and
// the cursor); the signals and the input are parts of their own.
struct TerminalConsole::Impl {
  TerminalConsole& self;
  TerminalOptions options;
  TerminalSignals signals;
  TerminalInput input;
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  struct termios savedTermios {};
  bool haveTermios = false;

  ColourDepth depth = ColourDepth::none;
  std::unique_ptr<TerminalPainter> painter;
  std::string setCursorStyle;  // DECSCUSR, when the terminal has it
  std::string resetCursorStyle;

  bool tooSmall = false;
  bool lastShown = false;
  int lastBlock = -1;

  explicit Impl(TerminalConsole& console, const TerminalOptions& opts)
      : self(console), options(opts), input(opts.inputFd, opts.outputFd, signals) {}

  void start();
  void stop();
  void armEmergencyRestore();

  void makePainter();
  void present();
  // show: the cells are drawn at once (not at the start, where the first
  // frame the program draws is the first the terminal is sent).
  void updateSize(bool show = true);
  void showNotice();
  void repaintAll();

  void handleSignals();
  void suspend();
  void resume();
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

  // Before the library starts, so that it leaves these signals to us.
  signals.install();

  // The library's own copies of the terminal, which no program started
  // while it runs (a printer command) inherits.
  in = ::fdopen(::fcntl(options.inputFd, F_DUPFD_CLOEXEC, 0), "r");
  out = ::fdopen(::fcntl(options.outputFd, F_DUPFD_CLOEXEC, 0), "w");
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
  input.defineKeys();
  input.enableMouse(options.mouse);
  armEmergencyRestore();
  updateSize(false);
}

void TerminalConsole::Impl::armEmergencyRestore() {
  std::string reset = input.mouseReset();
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
  signals.armEmergencyRestore(reset, options.outputFd, options.inputFd, savedTermios);
}

void TerminalConsole::Impl::stop() {
  if (screen) {
    writeToTerminal(options.outputFd, capability("cnorm"));
    input.stopMouse();
    if (!resetCursorStyle.empty()) writeToTerminal(options.outputFd, resetCursorStyle);
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  in = out = nullptr;
  signals.disarmEmergencyRestore();
  if (haveTermios) ::tcsetattr(options.inputFd, TCSANOW, &savedTermios);
  signals.restore();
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
  // Only the VT100's own save (ESC 7, ESC 8) keeps the colours with the
  // place, which the painter counts on; the other form (CSI s, CSI u) keeps
  // only the place in some terminals.
  const std::string save = capability("sc");
  const std::string restore = capability("rc");
  if (save == "\x1b\x37" && restore == "\x1b\x38") {
    codes.saveCursor = save;
    codes.restoreCursor = restore;
  }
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
    painter->forgetSavedCursor();
  }
  writeToTerminal(options.outputFd, bytes);
}

void TerminalConsole::Impl::updateSize(bool show) {
  struct winsize ws {};
  if (::ioctl(options.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  tooSmall = LINES < screenRows || COLS < screenCols;
  input.setIgnoring(tooSmall);
  repaintAll();
  if (tooSmall) {
    showNotice();
  } else if (show) {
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
  writeToTerminal(options.outputFd, capability("civis"));
  if (painter) painter->forget();
  lastShown = false;
}

void TerminalConsole::Impl::handleSignals() {
  if (const int sig = signals.terminateSignal()) throw ProgramExit{128 + sig, ""};
  if (signals.takeSuspend()) suspend();
  if (signals.takeContinue()) {
    // Stopped and continued from outside: the shell may have changed the
    // terminal in between.
    endwin();
    resume();
  }
  if (signals.takeResize()) updateSize();
}

void TerminalConsole::Impl::suspend() {
  if (!signals.suspendAllowed()) return;
  writeToTerminal(options.outputFd, capability("cnorm"));
  input.pauseMouse();
  if (!resetCursorStyle.empty()) writeToTerminal(options.outputFd, resetCursorStyle);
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
  signals.takeContinue();
  resume();
}

void TerminalConsole::Impl::resume() {
  // The first update after endwin puts the terminal back into program mode
  // (and the library's mouse reporting); the size may have changed meanwhile.
  updateSize();
  input.resumeMouse();
}

void TerminalConsole::Impl::pause(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    handleSignals();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    struct pollfd fd = {signals.wakeFd(), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) > 0) signals.drainWake();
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
  if (timeoutMs != 0 || t.input.pending().empty()) t.present();
  for (;;) {
    if (!t.input.pending().empty()) {
      std::string key = std::move(t.input.pending().front());
      t.input.pending().pop_front();
      return key;
    }
    t.input.drainInput();
    t.handleSignals();
    if (!t.input.pending().empty()) continue;
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "";
      wait = static_cast<int>(left);
    }
    if (t.input.waitForInput(wait)) {
      // Readable but nothing to read, again and again: the input has ended.
      if (t.input.drainInput() > 0) {
        t.input.idleWakeups = 0;
      } else if (++t.input.idleWakeups > 100) {
        throw ProgramExit{128 + SIGHUP, ""};
      }
      t.handleSignals();
    }
  }
}

void TerminalConsole::takeWaitingInput() {
  impl_->handleSignals();
  impl_->input.drainInput();
  impl_->handleSignals();
}

bool TerminalConsole::mouseReportQueued() const {
  const auto& pending = impl_->input.pending();
  return std::find(pending.begin(), pending.end(), std::string()) != pending.end();
}

bool TerminalConsole::mouseAvailable() const {
  return impl_->input.mouseOn();
}

MouseState TerminalConsole::mouseState() {
  return impl_->input.takeMouseState();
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
