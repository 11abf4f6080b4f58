#include "ui/window_stack.h"

#include <array>

#include "platform/console.h"
#include "platform/errors.h"
#include "ui/screen.h"

namespace vendrax {

namespace {

constexpr int bufferCells = 4000;
constexpr int indexEntries = 10;

// Indexed from 1, as the saves count them: cells 1..4000, starts 1..10.
std::array<Cell, bufferCells + 1> buffer;
std::array<int, indexEntries + 2> start{};
int level = 1;

[[noreturn]] void bufferTooSmall() {
  setColour(7, 0);
  clearScreen();
  printAt(25, 12, "Window-Pufferspeicher zu klein", 7);
  console().present();
  throw ProgramExit{1, "Window-Pufferspeicher zu klein"};
}

}  // namespace

void resetWindowStack() {
  level = 1;
  start[1] = 1;
}

void saveRect(int col, int row, int width, int height) {
  const int first = start[level];
  const int end = first + width * height;
  // A tenth outstanding save has no index entry left: treated as overflow.
  if (end > bufferCells || level >= indexEntries) bufferTooSmall();
  copyRect(col, row, width, height, &buffer[first], RectCopy::screenToBuffer);
  start[level + 1] = end;
  ++level;
}

void restoreRect(int col, int row, int width, int height) {
  if (level <= 1) bufferTooSmall();
  --level;
  copyRect(col, row, width, height, &buffer[start[level]], RectCopy::bufferToScreen);
}

int windowStackDepth() {
  return level - 1;
}

}  // namespace vendrax
