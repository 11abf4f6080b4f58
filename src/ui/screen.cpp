#include "ui/screen.h"

#include "platform/keys.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {

bool monoScreen = false;
int cursorNormalStart = 7, cursorNormalEnd = 7;
int cursorOverwriteStart = 4, cursorOverwriteEnd = 7;

namespace {
int foregroundColour = 7;
int backgroundColour = 0;
}  // namespace

void initScreen() {
  monoScreen = console().monochrome();
  if (monoScreen) {
    cursorNormalStart = 11;
    cursorNormalEnd = 12;
    cursorOverwriteStart = 7;
    cursorOverwriteEnd = 12;
  } else {
    cursorNormalStart = 7;
    cursorNormalEnd = 7;
    cursorOverwriteStart = 4;
    cursorOverwriteEnd = 7;
  }
  resetWindowStack();
  mouseLeftButtonKey = keyEnter;
  mouseOtherButtonKey = keyEsc;
  mousePresent = mouseReset();
  if (mousePresent) mouseSetRatio(30, 20);
}

Cell* videoCell(int col, int row) {
  const int offset = (row - 1) * screenCols + (col - 1);
  if (offset < 0 || offset >= screenCols * screenRows) return nullptr;
  return &console().cell(offset % screenCols + 1, offset / screenCols + 1);
}

void printAt(int col, int row, std::string_view text, int attr) {
  for (char ch : text) {
    if (Cell* cell = videoCell(col, row)) {
      cell->ch = static_cast<unsigned char>(ch);
      cell->attr = static_cast<unsigned char>(attr);
    }
    ++col;
  }
}

void copyRect(int col, int row, int width, int height, Cell* buffer, int direction) {
  for (int r = 0; r < height; ++r) {
    for (int i = 0; i < width; ++i) {
      Cell& stored = buffer[r * width + i];
      Cell* cell = videoCell(col + i, row + r);
      if (direction == 0) {
        stored = cell ? *cell : Cell{' ', 0};
      } else if (cell) {
        *cell = stored;
      }
    }
  }
}

void scrollRect(int col, int row, int width, int height, int down) {
  Console& c = console();
  auto copyRow = [&](int from, int to) {
    for (int i = 0; i < width; ++i) {
      if (Console::inScreen(col + i, from) && Console::inScreen(col + i, to)) {
        c.cell(col + i, to) = c.cell(col + i, from);
      }
    }
  };
  if (down == 0) {
    for (int r = row; r < row + height - 1; ++r) copyRow(r + 1, r);
  } else {
    for (int r = row + height - 1; r > row; --r) copyRow(r - 1, r);
  }
}

void setColour(int foreground, int background) {
  foregroundColour = foreground;
  backgroundColour = background;
}

int consoleAttr() {
  const int blink = foregroundColour >= 16 ? 128 : 0;
  return blink | ((backgroundColour & 7) << 4) | (foregroundColour & 15);
}

void locate(int col, int row) {
  console().setCursorPosition(col, row);
}

void printText(std::string_view text) {
  Console& c = console();
  int col = c.cursorCol();
  int row = c.cursorRow();
  for (char ch : text) {
    if (Console::inScreen(col, row)) {
      c.cell(col, row) =
          Cell{static_cast<unsigned char>(ch), static_cast<unsigned char>(consoleAttr())};
    }
    if (++col > screenCols && row < screenRows) {
      col = 1;
      ++row;
    }
  }
  c.setCursorPosition(col > screenCols ? screenCols : col, row);
}

void clearScreen() {
  Console& c = console();
  const Cell blank{' ', static_cast<unsigned char>(consoleAttr())};
  for (int row = 1; row <= screenRows; ++row) {
    for (int col = 1; col <= screenCols; ++col) c.cell(col, row) = blank;
  }
  c.setCursorPosition(1, 1);
}

void showCursor(int col, int row, bool overwrite) {
  Console& c = console();
  c.setCursorPosition(col, row);
  if (overwrite) {
    c.setCursorShape(cursorOverwriteStart, cursorOverwriteEnd);
  } else {
    c.setCursorShape(cursorNormalStart, cursorNormalEnd);
  }
  c.setCursorVisible(true);
}

void hideCursor() {
  console().setCursorVisible(false);
}

void setNormalCursorShape() {
  console().setCursorShape(cursorNormalStart, cursorNormalEnd);
}

}  // namespace vendrax
