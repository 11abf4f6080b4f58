// The console: the machine's 80 x 25 text screen, cursor, keyboard, mouse
// and speaker, as the toolkit sees it. The cell model lives here; an
// implementation only brings it to a real terminal (or keeps it in memory
// for tests) and delivers input.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vendrax {

inline constexpr int screenCols = 80;
inline constexpr int screenRows = 25;

// One screen cell: a code page 437 character and its attribute
// (background x 16 + foreground, bit 7 blink).
struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What the mouse last reported: the pointer's cell (1-based) and the
// buttons held (bit 0 left, bit 1 right). positionUnknown: no report has
// come yet, so col and row say nothing.
struct MouseState {
  int col = 1;
  int row = 1;
  int buttons = 0;
  bool positionUnknown = false;
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // Cell at (col, row), 1-based. Positions outside the screen (row 26 and
  // beyond, the shadow row of message boxes) have no cell: inScreen tells,
  // and cell() must not be called for them.
  static bool inScreen(int col, int row) {
    return col >= 1 && col <= screenCols && row >= 1 && row <= screenRows;
  }
  Cell& cell(int col, int row) { return cells_[index(col, row)]; }
  const Cell& cell(int col, int row) const { return cells_[index(col, row)]; }
  const std::array<Cell, screenCols * screenRows>& cells() const { return cells_; }

  // Cursor: position (1-based), visibility and shape as start and end scan
  // lines (normal 7,7 / overwrite 4,7 on colour, 11,12 / 7,12 on mono).
  void setCursorPosition(int col, int row) {
    cursorCol_ = col;
    cursorRow_ = row;
  }
  void setCursorVisible(bool on) { cursorVisible_ = on; }
  void setCursorShape(int startLine, int endLine) {
    cursorStart_ = startLine;
    cursorEnd_ = endLine;
  }
  int cursorCol() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStart() const { return cursorStart_; }
  int cursorEnd() const { return cursorEnd_; }
  // True when the shape is a block-ish overwrite cursor (starts above the
  // bottom line), false for the thin normal one.
  bool cursorIsBlock() const { return cursorEnd_ - cursorStart_ >= 3; }

  // Waits at most timeoutMs (without limit when negative) for input, never
  // spinning, and returns the next key string, or "" when none arrived. A
  // mouse report also ends the wait early with ""; mouseState() then tells
  // the new state. Brings the screen up to date first, except for a look
  // without waiting (timeoutMs 0) while keys are already queued: the next
  // read brings it.
  virtual std::string readKey(int timeoutMs) = 0;

  // Takes in the input that has already arrived, without waiting: keys stay
  // queued for readKey in their order, mouse reports update mouseState()
  // (a release that is waiting ends the held button).
  virtual void takeWaitingInput() = 0;

  // True when a mouse report has arrived (taken in by takeWaitingInput or a
  // read) that readKey has not yet handed out as "".
  virtual bool mouseReportQueued() const = 0;

  // True when the terminal reports the mouse.
  virtual bool mouseAvailable() const = 0;
  // The pointer's cell and the buttons: those held now, or pressed since
  // the previous call, so that a click between two calls is seen once.
  virtual MouseState mouseState() = 0;

  // True when the display has no colours (the monochrome adapter of old).
  virtual bool monochrome() const = 0;

  // Brings changed cells and the cursor to the display.
  virtual void present() = 0;

  // A tone of the given frequency (Hz) and duration; shows the screen first.
  virtual void tone(int frequency, int durationMs) = 0;

  // Pauses; shows the screen first.
  virtual void sleep(int ms) = 0;

  // Another program may have written to the display (one the program
  // started, which can reach the terminal itself): every cell is drawn
  // afresh at the next present.
  virtual void invalidate() {}

  // The screen as 25 UTF-8 text rows, for tests and diagnostics.
  std::vector<std::string> textRows() const;
  std::string textRow(int row) const;

 protected:
  static std::size_t index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * screenCols + (col - 1));
  }

 private:
  std::array<Cell, screenCols * screenRows> cells_{};
  int cursorCol_ = 1;
  int cursorRow_ = 1;
  bool cursorVisible_ = true;
  int cursorStart_ = 7;
  int cursorEnd_ = 7;
};

// The process's one console. Set once by main (terminal) or by a test
// (memory); everything that draws or reads keys goes through it.
Console& console();
void setConsole(Console* c);
// Whether a console is set (the sub-commands run without one).
bool hasConsole();

}  // namespace vendrax
