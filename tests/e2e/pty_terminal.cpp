/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm emulator, so that
 * tests can ask what a user would see. The constructor sets up the emulator, forks and starts the
 * program. No thread reads along: the screen, the raw log and the state kept by the callbacks move
 * on only while a call that waits, settles or is held up in sending runs readAvailable. Queries
 * therefore show the state at the last read, and a test has to wait before it looks. The exit
 * status is collected once and kept in status_, which is negative until then.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"

extern char** environ;

namespace vendrax::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention: exit(3) gives 3, death by SIGTERM (15) gives 128 + 15 = 143.
int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, int cols, int rows) {
  std::map<std::string, std::string> vars = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* v = std::getenv(name)) vars[name] = v;
  }
  for (const auto& [k, v] : env) {
    if (v.empty()) {
      vars.erase(k);
    } else {
      vars[k] = v;
    }
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into envStrings, so they are taken only once that vector is complete; a
  // later push_back could move the strings.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, onOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = onSetTermProp;
  callbacks_.bell = onBell;
  // Registered before the reset, so that properties the reset reports already reach this object.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // libvterm keeps an alternate buffer only on request; without it a switch to that screen would
  // not be reported to altScreen_.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // The size is passed along so that the program finds the right dimensions at its very first
  // query.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    execve(argp[0], argp.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process; waitExit then returns 127.
    _exit(127);
  }
  // readAvailable reads until nothing is left, and with a blocking descriptor its last read would
  // hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // Only a program not yet reaped is killed: after waitpid its process id may belong to another
  // process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

int PtyTerminal::onSetTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORSHAPE:
      self->cursorShape_ = val->number;
      break;
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = val->boolean;
      break;
    case VTERM_PROP_ALTSCREEN:
      self->altScreen_ = val->boolean;
      break;
    case VTERM_PROP_MOUSE:
      self->mouseMode_ = val->number;
      // Keeps the highest mode seen, so that reporting switched on briefly and off again still
      // shows.
      self->mostMouseMode_ = std::max(self->mostMouseMode_, val->number);
      break;
    default:
      break;
  }
  return 1;
}

int PtyTerminal::onBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

// Called from within vterm_input_write, that is, while readAvailable is running.
void PtyTerminal::onOutput(const char* s, size_t len, void* user) {
  // The emulator's answers to queries go back to the program.
  auto* self = static_cast<PtyTerminal*>(user);
  [[maybe_unused]] auto n = write(self->master_, s, len);
}

void PtyTerminal::send(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The terminal's input queue is full. The program may itself be stuck writing output nobody
      // reads, so draining that output is what lets it get back to its input.
      readAvailable(5);
      continue;
    }
    if (n < 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

void PtyTerminal::readAvailable(int timeoutMs) {
  struct pollfd fd = {master_, POLLIN, 0};
  // The timeout covers only the wait for the first bytes; 0 takes just what is already there.
  if (poll(&fd, 1, timeoutMs) <= 0) return;
  char buf[4096];
  for (;;) {
    const auto n = read(master_, buf, sizeof buf);
    if (n <= 0) return;  // EAGAIN, or EIO once the program has closed the terminal
    output_.append(buf, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the deadline, so the condition is checked at least once, and once more after
    // the last read.
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    readAvailable(10);
  }
}

// Searches the rows joined by line feeds with trailing blanks cut, so text that wraps onto the
// next row is not found.
bool PtyTerminal::waitForText(std::string_view utf8, int timeoutMs) {
  return waitUntil([&] { return screenText().find(utf8) != std::string::npos; }, timeoutMs);
}

bool PtyTerminal::waitForOutput(std::string_view bytes, int timeoutMs) {
  // output_ is never cleared, so bytes from long before the call match too.
  return waitUntil([&] { return output_.find(bytes) != std::string::npos; }, timeoutMs);
}

void PtyTerminal::settle(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) readAvailable(10);
}

std::string PtyTerminal::text(int col, int row, int width) const {
  std::string text;
  for (int c = col; c < col + width; ++c) {
    VTermScreenCell cell;
    // Callers count columns and rows from 1, libvterm from 0.
    vterm_screen_get_cell(screen_, {row - 1, c - 1}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        vendrax::appendUtf8(text, cell.chars[i]);
      }
    }
  }
  return text;
}

std::string PtyTerminal::row(int r) const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  std::string line = text(1, r, cols);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string PtyTerminal::screenText() const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  std::string text;
  for (int r = 1; r <= rows; ++r) text += row(r) + "\n";
  return text;
}

VTermScreenCell PtyTerminal::cell(int col, int row) const {
  VTermScreenCell c;
  vterm_screen_get_cell(screen_, {row - 1, col - 1}, &c);
  return c;
}

void PtyTerminal::setDefaultColours(VTermColor fg, VTermColor bg) {
  vterm_state_set_default_colors(vterm_obtain_state(vt_), &fg, &bg);
}

VTermColor PtyTerminal::shown(VTermColor c) const {
  vterm_screen_convert_color_to_rgb(screen_, &c);
  return c;
}

int PtyTerminal::colourIndex(const VTermColor& c) {
  // Defaults are tested first, because the default mark comes on top of the RGB or palette kind.
  // Direct RGB colours end up as -2.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

// Counts from 0, unlike the other queries: column 40 of row 3 is col 39, row 2.
VTermPos PtyTerminal::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

bool PtyTerminal::running() {
  if (status_ >= 0) return false;
  int status;
  // A successful waitpid uses up the exit status, so it is stored, and later calls answer from
  // status_.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = decodeStatus(status);
    return false;
  }
  return true;
}

int PtyTerminal::waitExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (running()) {
    if (Clock::now() >= deadline) return -1;
    // Reading goes on during the wait, since a program blocked on a full terminal buffer would
    // never end.
    readAvailable(10);
  }
  // Fetches what was written between the last read and the end.
  readAvailable(0);
  return status_;
}

void PtyTerminal::resize(int cols, int rows) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // The emulator changes size before the program hears of it, so the redraw lands in the new
  // dimensions.
  vterm_set_size(vt_, rows, cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

std::vector<std::string> PtyTerminal::plainLines() const {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < output_.size(); ++i) {
    const char c = output_[i];
    if (c == '\x1b' && i + 1 < output_.size()) {
      const char kind = output_[++i];
      if (kind == '[') {
        while (i + 1 < output_.size() && !(output_[i + 1] >= 0x40 && output_[i + 1] <= 0x7E)) ++i;
        // Steps onto the final byte, which the loop then passes: in "\x1b[1;5Hok" the scan stops
        // before H, skips it and goes on with o.
        ++i;
      } else if (kind == ']') {
        while (i + 1 < output_.size() && output_[i + 1] != '\a' && output_[i + 1] != '\x1b') ++i;
        ++i;
      } else if (kind == '(' || kind == ')') {
        ++i;
      }
    } else if (c == '\n') {
      lines.push_back(line);
      // The cast keeps UTF-8 bytes, which are negative where char is signed and would fail the
      // comparison.
      line.clear();
    } else if (c != '\r' && static_cast<unsigned char>(c) >= 0x20) {
      line += c;
    }
  }
  // Keeps a last line that has no line feed, such as a prompt.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace vendrax::e2e
