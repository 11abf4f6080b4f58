#include "platform/terminal_input.h"

#include <curses.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/terminal_capability.h"
#include "platform/terminal_signals.h"

namespace vendrax {

namespace {

// How long the rest of an escape sequence may take to arrive.
constexpr int escapeDelayMs = 25;
constexpr const char* anyMotionOn = "\x1b[?1003h";
constexpr const char* anyMotionOff = "\x1b[?1003l";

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

void TerminalInput::defineKeys() {
  set_escdelay(escapeDelayMs);
  keyCodes_ = fixedKeyCodes();
  int nextFree = KEY_MAX + 1;
  const auto freeCode = [&] {
    for (;; ++nextFree) {
      char* bound = keybound(nextFree, 0);
      const bool used = bound != nullptr || keyCodes_.count(nextFree);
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
      if (code > 0) keyCodes_[code] = mk.key;
    }
  }
}

void TerminalInput::enableMouse(bool wanted) {
  const mmask_t reports = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                          REPORT_MOUSE_POSITION;
  if (wanted && !envSet("VENDRAX_NO_MOUSE")) {
    mouseinterval(0);  // presses and releases as they come, no click detection
    mouseOn_ = mousemask(reports, nullptr) != 0 && has_mouse();
  }
  if (!mouseOn_) {
    // Without the mouse its reports are no key of the library's: the
    // decoder then drops a stray one whole.
    if (const std::string kmous = capability("kmous"); !kmous.empty()) define_key(kmous.c_str(), 0);
    return;
  }
  // The library asks for clicks only; xterm-style terminals also report
  // every motion (mode 1003), which the pointer emulation needs.
  anyMotion_ = capability("kmous").rfind("\x1b[", 0) == 0;
  resumeMouse();
}

void TerminalInput::pauseMouse() const {
  if (anyMotion_) writeToTerminal(outputFd_, anyMotionOff);
}

void TerminalInput::resumeMouse() const {
  if (anyMotion_) writeToTerminal(outputFd_, anyMotionOn);
}

void TerminalInput::stopMouse() const {
  pauseMouse();
  if (mouseOn_) mousemask(0, nullptr);
}

std::string TerminalInput::mouseReset() const {
  std::string reset;
  if (anyMotion_) reset += anyMotionOff;
  if (mouseOn_) reset += "\x1b[?1000l\x1b[?1006l";
  return reset;
}

bool TerminalInput::waitForInput(int timeoutMs) {
  struct pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
  const int n = ::poll(fds, 2, timeoutMs);
  if (n < 0) {
    if (errno == EINTR) return false;
    throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
  }
  if (fds[1].revents & POLLIN) signals_.drainWake();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw ProgramExit{128 + SIGHUP, ""};  // the terminal is gone
  }
  return (fds[0].revents & POLLIN) != 0;
}

void TerminalInput::handleMouse() {
  // Reports that arrived together are all queued; the library hands out
  // the newest first, so they are applied in reverse, oldest first.
  std::vector<MEVENT> events;
  MEVENT event;
  while (events.size() < 64 && getmouse(&event) == OK) events.push_back(event);
  if (!mouseOn_ || events.empty()) return;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    mouse_.col = std::clamp(it->x + 1, 1, screenCols);
    mouse_.row = std::clamp(it->y + 1, 1, screenRows);
    mouse_.positionUnknown = false;
    const auto button = [&](mmask_t pressed, mmask_t released, int bit) {
      if (it->bstate & pressed) {
        buttonsHeld_ |= bit;
        buttonsPressed_ |= bit;
      }
      if (it->bstate & released) buttonsHeld_ &= ~bit;
    };
    button(BUTTON1_PRESSED, BUTTON1_RELEASED, 1);
    button(BUTTON3_PRESSED, BUTTON3_RELEASED, 2);
  }
  if (!ignoring_ && (pending_.empty() || !pending_.back().empty())) pending_.emplace_back();
}

MouseState TerminalInput::takeMouseState() {
  MouseState state = mouse_;
  state.buttons = buttonsHeld_ | buttonsPressed_;
  buttonsPressed_ = 0;
  return state;
}

void TerminalInput::takeDecodedKeys() {
  while (decoder_.hasKey()) {
    std::string key = decoder_.takeKey();
    if (key == "\x03") throw ProgramExit{130, ""};  // Ctrl+C
    if (key == "\x1a") {                            // Ctrl+Z
      signals_.requestSuspend();
      continue;
    }
    if (!ignoring_) pending_.push_back(std::move(key));
  }
}

void TerminalInput::handleCode(int code) {
  if (code >= 0 && code < 256) {
    decoder_.feed(static_cast<unsigned char>(code));
  } else if (code == KEY_MOUSE) {
    decoder_.feedKey("");
    takeDecodedKeys();
    handleMouse();
  } else if (code == KEY_RESIZE) {
    signals_.requestResize();
  } else if (auto it = keyCodes_.find(code); it != keyCodes_.end()) {
    decoder_.feedKey(it->second);
  } else {
    decoder_.feedKey("");  // a key the program has no use for
  }
  takeDecodedKeys();
}

int TerminalInput::drainInput() {
  int count = 0;
  for (;;) {
    int code;
    while ((code = wgetch(stdscr)) != ERR) {
      ++count;
      handleCode(code);
    }
    if (decoder_.sequencePending() && waitForInput(escapeDelayMs)) continue;
    // A lone Esc has already waited out the escape delay in the library.
    decoder_.flush();
    takeDecodedKeys();
    return count;
  }
}

}  // namespace vendrax
