/*
 * Keeps the screen cells that boxes cover and puts them back when the boxes close. Saves lie one
 * after another in a single buffer, and each records where the next begins, so restores must come
 * in the reverse order of the saves and name the same rectangles. With checking on, a save also
 * keeps the whole screen; the matching restore compares against it and leaves its first complaint
 * as text until takeRestoreFault collects it.
 */
#include "ui/window_stack.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "ui/screen.h"

namespace vendrax {

namespace {

constexpr int bufferCells = 4000;
constexpr int indexEntries = 10;

// The restore check: the rectangle and the whole screen of each save.
struct SavedScreen {
  // False for a save made while checking was off; its restore is then not compared with cells left
  // by an earlier save at this level.
  bool kept = false;
  int col = 0, row = 0, width = 0, height = 0;
  std::array<Cell, screenCols * screenRows> cells{};
  // Areas that may change while the window is open, such as the menu bar above a pull-down.
  std::vector<ScreenArea> beside;
};

// The one window stack of the screen.
struct WindowStack {
  // Indexed from 1, as the saves count them: cells 1..4000, starts 1..10.
  std::array<Cell, bufferCells + 1> buffer;
  // start[level] is the first free cell, where the next save goes.
  std::array<int, indexEntries + 2> start{};
  // The level the next save will take, so 1 means that nothing is saved.
  int level = 1;
  bool checking = false;
  std::array<SavedScreen, indexEntries + 1> savedScreens;
  std::string restoreFault;
};
WindowStack stack;

std::string describeCell(const Cell& cell) {
  return "'" + cp437ToUtf8(std::string(1, static_cast<char>(cell.ch))) + "' attr " +
         std::to_string(cell.attr);
}

std::string describeRect(int col, int row, int width, int height) {
  return "(col " + std::to_string(col) + ", row " + std::to_string(row) + ", " +
         std::to_string(width) + " x " + std::to_string(height) + ")";
}

// After the restore of level k the screen must be the one of its save.
void checkRestore(const SavedScreen& saved, int col, int row, int width, int height) {
  // The first fault stays until it is taken; later ones do not replace it.
  if (!stack.restoreFault.empty()) return;
  const std::string rect = describeRect(saved.col, saved.row, saved.width, saved.height);
  if (saved.col != col || saved.row != row || saved.width != width || saved.height != height) {
    stack.restoreFault = "window stack level " + std::to_string(stack.level) + ": rectangle " +
                         rect + " saved, but " + describeRect(col, row, width, height) +
                         " restored";
    return;
  }
  const auto& now = console().cells();
  // Turns a cell index back into a 1-based position: 79 is column 80 of row 1, 80 is column 1 of
  // row 2. An area of 80 x 1 at (1, 1) therefore covers the first but not the second.
  const auto drawnBeside = [&](std::size_t i) {
    const int c = static_cast<int>(i % screenCols) + 1;
    const int r = static_cast<int>(i / screenCols) + 1;
    return std::any_of(saved.beside.begin(), saved.beside.end(), [&](const ScreenArea& a) {
      return c >= a.col && c < a.col + a.width && r >= a.row && r < a.row + a.height;
    });
  };
  int differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] == saved.cells[i] || drawnBeside(i)) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return;
  const int firstCol = static_cast<int>(first % screenCols) + 1;
  const int firstRow = static_cast<int>(first / screenCols) + 1;
  std::string wasRow, isRow;
  for (int c = 1; c <= screenCols; ++c) {
    const auto at = static_cast<std::size_t>((firstRow - 1) * screenCols + c - 1);
    wasRow += static_cast<char>(saved.cells[at].ch);
    isRow += static_cast<char>(now[at].ch);
  }
  stack.restoreFault = "window stack level " + std::to_string(stack.level) + ": rectangle " + rect +
                       " restored, but " + std::to_string(differing) +
                       " cells outside it differ from the screen it was saved from; first at col " +
                       std::to_string(firstCol) + ", row " + std::to_string(firstRow) + ": was " +
                       describeCell(saved.cells[first]) + ", is " + describeCell(now[first]);
  const std::string was = "\n    row " + std::to_string(firstRow) + " was |";
  // Lines up the two bars: for row 3, was has 16 characters including the line break, so 10 blanks
  // and the 5 of " is |" match its 15 visible ones.
  stack.restoreFault += was + cp437ToUtf8(wasRow) + "|\n" + std::string(was.size() - 6, ' ') +
                        " is |" + cp437ToUtf8(isRow) + "|";
}

// Ends the program for a full stack and also for a restore with nothing saved. The colour is set
// first because clearScreen fills with it.
[[noreturn]] void bufferTooSmall() {
  setColour(7, 0);
  clearScreen();
  printAt(25, 12, "Window-Pufferspeicher zu klein", 7);
  console().present();
  throw ProgramExit{1, "Window-Pufferspeicher zu klein"};
}

void saveRectOf(int col, int row, int width, int height, std::span<const ScreenArea> beside) {
  const int first = stack.start[static_cast<std::size_t>(stack.level)];
  // One past the last cell used: a first save of 10 x 5 from cell 1 gives 51. Since this value may
  // not exceed 4000, saves starting at cell 1 hold 3999 cells together at most.
  const int end = first + width * height;
  // A tenth outstanding save has no index entry left: treated as overflow.
  if (end > bufferCells || stack.level >= indexEntries) bufferTooSmall();
  copyRect(col, row, width, height, &stack.buffer[static_cast<std::size_t>(first)],
           RectCopy::screenToBuffer);
  stack.start[static_cast<std::size_t>(stack.level + 1)] = end;
  auto& saved = stack.savedScreens[static_cast<std::size_t>(stack.level)];
  saved.kept = stack.checking;
  if (stack.checking) {
    // Taken before the caller draws its box, so the save has to come before the drawing. The areas
    // are copied, and the caller's span need not outlive the call.
    saved = {true, col, row, width, height, console().cells(), {beside.begin(), beside.end()}};
  }
  ++stack.level;
}

}  // namespace

// Forgets outstanding saves without painting them back; the check setting and a recorded fault
// stay.
void resetWindowStack() {
  stack.level = 1;
  stack.start[1] = 1;
}

void saveRect(int col, int row, int width, int height) {
  saveRectOf(col, row, width, height, {});
}

void saveWindowArea(int col, int row, int width, int height, std::span<const ScreenArea> beside) {
  saveRectOf(col, row, width, height, beside);
}

void restoreRect(int col, int row, int width, int height) {
  if (stack.level <= 1) bufferTooSmall();
  // Stepping down first makes level name the latest save, both for its start cell and in the fault
  // text.
  --stack.level;
  copyRect(
      col, row, width, height,
      &stack.buffer[static_cast<std::size_t>(stack.start[static_cast<std::size_t>(stack.level)])],
      RectCopy::bufferToScreen);
  const auto& saved = stack.savedScreens[static_cast<std::size_t>(stack.level)];
  // Compared only after the copy, when the covered cells are back and the whole screen should
  // match.
  if (stack.checking && saved.kept) checkRestore(saved, col, row, width, height);
}

int windowStackDepth() {
  return stack.level - 1;
}

// Saves already outstanding when checking goes on keep no screen and are skipped at their restore.
void setRestoreCheck(bool on) {
  stack.checking = on;
  stack.restoreFault.clear();
}

std::string takeRestoreFault() {
  std::string fault;
  fault.swap(stack.restoreFault);
  return fault;
}

}  // namespace vendrax
