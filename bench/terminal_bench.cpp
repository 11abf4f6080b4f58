// Measures the terminal console on a pseudo-terminal of 80 x 25:
//  (a) bytes sent for one key typed into a field with the cursor shown (the
//      cell at the cursor changes, the cursor moves on; target: at most 20),
//      and when one character changes elsewhere on an otherwise unchanged
//      screen, next to the bytes of a full repaint (target: at most 64);
//  (b) CPU time used while the program waits ten seconds for a key
//      (target: under 0.05 s);
//  (c) wake-ups of the program while a pull-down menu stays open ten
//      seconds with the mouse on (target: under 5).
//  (d) the notes pad's editor: bytes for one typed character (target: at
//      most 20 while the cursor's column has one digit, 40 in all), for
//      cursor down on the window's last row (one line scrolled; target: at
//      most 600 and under half of a repaint of the text area) and for
//      PgDn, alone and two in one burst (target: at most one repaint of
//      the text area);
//  (e) wake-ups of the program on its main screen, idle for ten seconds
//      (target: 0).
// Exits with status 1 when a target is missed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_colours.h"
#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/terminal_console.h"
#include "services/notes_pad.h"
#include "session/main_screen.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "ui/menu.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace {

using namespace vendrax;

// Counts what the program sends to the terminal, on the other side of the
// pseudo-terminal.
class ByteCounter {
 public:
  explicit ByteCounter(int master) : master_(master) {
    if (pipe(stopPipe_) != 0) std::perror("pipe");
    thread_ = std::thread([this] { loop(); });
  }
  ~ByteCounter() {
    const char byte = 0;
    [[maybe_unused]] auto n = write(stopPipe_[1], &byte, 1);
    thread_.join();
  }
  // Bytes so far, once the output has been quiet for a moment.
  long settled() {
    long before;
    do {
      before = bytes_;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (bytes_ != before);
    return before;
  }

 private:
  // Blocks until output or the stop, so that it costs no CPU while the
  // program waits.
  void loop() {
    char buf[4096];
    for (;;) {
      struct pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const auto n = read(master_, buf, sizeof buf);
      if (n > 0) bytes_ += n;
    }
  }

  int master_;
  int stopPipe_[2] = {-1, -1};
  std::atomic<long> bytes_{0};
  std::thread thread_;
};

// Voluntary context switches of the calling thread: one for every time a
// blocking wait of it ended.
long wakeUps() {
  struct rusage u {};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

double cpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A screen like the program's: a title bar, a framed mask of fields in
// several colours, the status line.
void drawMask(Console& c) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int col = 1; col <= screenCols; ++col) {
      Cell& cell = c.cell(col, row);
      cell.ch = static_cast<unsigned char>('A' + (col * 7 + row * 3) % 26);
      cell.attr = row == 1 ? 0x70 : row == 24 ? 0x17 : (col < 40 ? 0x1F : 0x30);
      if (col == 1 || col == 80) cell.ch = 0xBA;
    }
  }
}

// The notes pad over the main screen, driven by keys written to the
// terminal's other side; the bytes the program sends for each.
bool measureEditor(TerminalConsole& term, int master, ByteCounter& counter) {
  char pattern[] = "/tmp/vendrax-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  setDataDirectory(pattern);
  std::string notes;
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) {
    std::string line = "Zeile " + std::to_string(i) + ": ";
    while (line.size() < 60) line += static_cast<char>('a' + (line.size() * 7 + i * 5) % 23);
    lines.push_back(line);
    notes += line + "\r\n";
  }
  replaceFileAtomically("Notiz", notes);

  setConsole(&term);
  initScreen();
  setupDialogColours();
  setupEditorColours();
  RunState run;
  run.today = {15, 5, 1993};
  const std::string bar = mainMenu().bar();
  drawMainScreen(bar, run);
  term.setCursorVisible(false);
  term.present();
  counter.settled();

  // Reference: the text area of the editor painted over the main screen.
  long before = counter.settled();
  for (int row = 8; row <= 20; ++row) {
    std::string shown = lines[row - 8 + 13];
    shown.resize(72, ' ');
    printAt(3, row, shown, editTextAttr());
  }
  term.present();
  const long textArea = counter.settled() - before;
  drawMainScreen(bar, run);
  term.present();
  counter.settled();

  std::thread editor([&run] {
    try {
      showNotesPad(run.editor);
    } catch (...) {
    }
  });
  counter.settled();
  const auto send = [&](const std::string& keys) {
    const long start = counter.settled();
    [[maybe_unused]] auto n = write(master, keys.data(), keys.size());
    return counter.settled() - start;
  };
  send("\x1b[6;5~");  // Ctrl+PgDn: the empty line after the text
  long typed = 0;
  long typedShort = 0;  // while the cursor's screen column has one digit
  int column = 0;
  for (const char* c : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}) {
    const long bytes = send(c);  // columns 1 to 12: one and two digits
    typed = std::max(typed, bytes);
    // The first character sets the text's colours; the text starts at
    // screen column 3.
    if (++column > 1 && column + 3 < 10) typedShort = std::max(typedShort, bytes);
  }
  send("\x1b[5;5~");  // Ctrl+PgUp
  long inserted = 0;
  for (const char* c : {"x", "y"}) inserted = std::max(inserted, send(c));
  send("\x1b[1;5F");  // Ctrl+End: the window's last row
  long scrolled = 0;
  for (int i = 0; i < 5; ++i) scrolled = std::max(scrolled, send("\x1b[B"));
  send("\x1b[5;5~");
  const long pageDown = send("\x1b[6~");
  send("\x1b[5;5~");
  const long burst = send("\x1b[6~\x1b[6~");
  send("\x1b");
  editor.join();
  setConsole(nullptr);
  std::filesystem::remove_all(pattern);

  std::printf(
      "(d) editor: one typed character %ld bytes while the cursor's column has one digit "
      "(target <= 20), %ld bytes at most (target <= 40; %ld when inserted before a line of 60); "
      "cursor down on the last row %ld bytes (target <= 600 and < %ld / 2); PgDn %ld bytes, "
      "two PgDn in one burst %ld bytes (target <= %ld, one repaint of the text area)\n",
      typedShort, typed, inserted, scrolled, textArea, pageDown, burst, textArea);
  return typedShort <= 20 && typed <= 40 && scrolled <= 600 && scrolled * 2 < textArea &&
         pageDown <= textArea && burst <= textArea;
}

// Voluntary context switches of one thread of this process, read from
// another thread.
long voluntarySwitches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// The whole program on its main screen, left alone for ten seconds, then
// ended with Esc.
bool measureMainScreen(TerminalConsole& term, int master, ByteCounter& counter) {
  char pattern[] = "/tmp/vendrax-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  ProgramOptions options;
  options.dataDirectory = pattern;
  options.today = {15, 5, 1993};
  options.settings.ownerName = "Beispiel GmbH";
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  long wakes = -1;
  std::thread watcher([&] {
    // Once the main screen stands: ten seconds of nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    counter.settled();
    const long before = voluntarySwitches(self);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    wakes = voluntarySwitches(self) - before;
    [[maybe_unused]] auto n = write(master, "\x1b", 1);
  });
  const ProgramResult result = runProgram(term, options, mainMenu().withoutActions());
  watcher.join();
  std::filesystem::remove_all(pattern);
  std::printf("(e) wake-ups on the main screen, idle for 10 s: %ld; target 0%s\n", wakes,
              result.status == 0 ? "" : " (the program did not end on Esc!)");
  return wakes == 0 && result.status == 0;
}

}  // namespace

int main() {
  struct winsize ws {};
  ws.ws_col = screenCols;
  ws.ws_row = screenRows;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 2;
  }
  ByteCounter counter(master);
  TerminalOptions options;
  options.inputFd = slave;
  options.outputFd = slave;
  options.termType = "xterm-256color";
  bool ok = true;
  {
    TerminalConsole term(options);
    drawMask(term);
    term.setCursorVisible(false);
    term.present();
    counter.settled();

    // (a) one character, at several places; then with the cursor shown,
    // which the terminal must put back after the change.
    long worstHidden = 0;
    for (int i = 0; i < 20; ++i) {
      const long before = counter.settled();
      term.cell(3 + i * 3, 2 + i).ch = static_cast<unsigned char>('0' + i % 10);
      term.present();
      worstHidden = std::max(worstHidden, counter.settled() - before);
    }
    term.setCursorPosition(10, 5);
    term.setCursorVisible(true);
    term.present();
    counter.settled();
    long worstShown = 0;
    for (int i = 0; i < 20; ++i) {
      const long before = counter.settled();
      term.cell(60 - i * 2, 3 + i).ch = static_cast<unsigned char>('a' + i);
      term.present();
      worstShown = std::max(worstShown, counter.settled() - before);
    }
    // A field of 20 cells on row 12 in black on grey, typed into.
    for (int col = 30; col < 50; ++col) term.cell(col, 12) = Cell{' ', 0x70};
    term.setCursorPosition(30, 12);
    term.present();
    counter.settled();
    long worstTyped = 0;
    for (int i = 0; i < 10; ++i) {
      const long before = counter.settled();
      term.cell(30 + i, 12).ch = static_cast<unsigned char>('k' + i);
      term.setCursorPosition(31 + i, 12);
      term.present();
      worstTyped = std::max(worstTyped, counter.settled() - before);
    }
    long before = counter.settled();
    term.cell(41, 13).attr = 0x4E;
    term.present();
    const long attrOnly = counter.settled() - before;

    before = counter.settled();
    term.invalidate();
    term.present();
    const long fullRepaint = counter.settled() - before;

    std::printf(
        "(a) one key typed into a field, cursor shown: %ld bytes, worst of 10; target <= 20\n"
        "    one changed character elsewhere: %ld bytes (cursor hidden), %ld bytes (cursor "
        "shown), worst of 20 each; one changed attribute: %ld bytes; target <= 64\n",
        worstTyped, worstHidden, worstShown, attrOnly);
    std::printf("    full repaint of the screen: %ld bytes\n", fullRepaint);
    ok = ok && worstTyped <= 20 && worstHidden <= 64 && worstShown <= 64 && attrOnly <= 64;

    // (b) one wait of ten seconds, and the same time as 100 waits of 100 ms
    // (a key loop that also watches the mouse).
    double start = cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    const std::string key = term.readKey(10000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double oneWait = cpuSeconds() - start;
    start = cpuSeconds();
    for (int i = 0; i < 100; ++i) term.readKey(100);
    const double manyWaits = cpuSeconds() - start;
    std::printf(
        "(b) CPU time while waiting %.1f s for a key: %.4f s in one wait, %.4f s in 100 "
        "waits of 100 ms; target < 0.05 s%s\n",
        wall, oneWait, manyWaits, key.empty() ? "" : " (a key arrived!)");
    ok = ok && oneWait < 0.05 && manyWaits < 0.05 && key.empty() && wall >= 9.9;

    // (c) an open menu, idle, with the mouse on; Esc after ten seconds.
    setConsole(&term);
    initScreen();
    setupMenuColours();
    const std::string bar = padRight(" Lohn  Stamm ", 80);
    const std::string items[] = {"abrechnen#drucken#", "Mandant#Kasse#"};
    int menu = 1;
    int item = 1;
    std::thread escape([master] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      [[maybe_unused]] auto n = write(master, "\x1b", 1);
    });
    // The menu's first drawing and read are not idle time.
    const long wakesBefore = wakeUps();
    const std::string result = pullDownMenu(bar, items, menu, item, keyEsc);
    const long wakes = wakeUps() - wakesBefore;
    escape.join();
    setConsole(nullptr);
    std::printf("(c) wake-ups in an open menu for 10 s with the mouse %s: %ld; target < 5%s\n",
                mousePresent() ? "on" : "OFF", wakes,
                result == keyEsc ? "" : " (the menu did not end on Esc!)");
    ok = ok && mousePresent() && wakes < 5 && result == keyEsc;
    ok = measureEditor(term, master, counter) && ok;
    ok = measureMainScreen(term, master, counter) && ok;
  }
  close(slave);
  std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
  return ok ? 0 : 1;
}
