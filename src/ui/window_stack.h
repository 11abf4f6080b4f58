// The window stack: the screen under every overlapping element is saved
// here and put back when the element goes away. 4000 cells and ten start
// indices; saves and restores are strictly nested.
#pragma once

#include <span>
#include <string>

namespace vendrax {

// Empties the stack (start-up, and the processing error handler).
void resetWindowStack();

// Copies the screen rectangle onto the stack. Ends the program with
// "Window-Pufferspeicher zu klein" when the buffer or the index table is
// full.
void saveRect(int col, int row, int width, int height);

// A screen rectangle: top-left cell and size.
struct ScreenArea {
  int col;
  int row;
  int width;
  int height;
};

// saveRect for a window whose screen draws beside it on purpose while it is
// open: the menu bar's title highlight of a pull-down; the bar and status
// line beside the information windows of the main loop; the status line,
// and the help box of pages 1 to 3 and the fund list of page 2 beside an
// employee page, which stay until the main screen is drawn again. The
// restore check lets the cells of those areas differ.
void saveWindowArea(int col, int row, int width, int height, std::span<const ScreenArea> beside);

// Puts the rectangle saved last back at (col, row) and removes it. A
// restore from an empty stack ends the program like an overflow.
void restoreRect(int col, int row, int width, int height);

// Number of rectangles on the stack.
int windowStackDepth();

// The restore check of the tests and the fuzzer; off in the program. While
// it is on, every save also keeps the whole screen, and every restore
// compares the whole screen with it: an element that drew outside the
// rectangle it saved, or a restore of another rectangle than the one saved,
// leaves cells that differ. The first such restore is kept as a text that
// names the rectangle and the first differing cell; the program goes on.
void setRestoreCheck(bool on);
// The first wrong restore since the check was switched on or last taken;
// empty when every restore put the screen back. Clears it.
std::string takeRestoreFault();

}  // namespace vendrax
