/*
 * Draws into the console's cell grid in two ways. printAt and copyRect address cells through
 * videoCell, where a column past 80 runs into the next row, while scrollRect and printText test
 * inScreen and skip what lies outside. The display kind, the cursor shapes and the current colour
 * sit in one shared Display; initScreen fills the first two, so on a monochrome display it has to
 * run before the shapes are read.
 */
#include "ui/screen.h"

#include "platform/keys.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {

namespace {
// What initScreen found on the display, and the console colour.
struct Display {
  bool mono = false;
  CursorShape normalCursor{7, 7};
  CursorShape overwriteCursor{4, 7};
  int foreground = 7;
  int background = 0;
};
Display display;
}  // namespace

bool monoScreen() {
  return display.mono;
}

CursorShape normalCursorShape() {
  return display.normalCursor;
}

CursorShape overwriteCursorShape() {
  return display.overwriteCursor;
}

void initScreen() {
  display.mono = console().monochrome();
  if (display.mono) {
    display.normalCursor = {11, 12};
    display.overwriteCursor = {7, 12};
  } else {
    display.normalCursor = {7, 7};
    display.overwriteCursor = {4, 7};
  }
  resetWindowStack();
  setMouseButtonKeys(keyEnter, keyEsc);
  if (mouseReset()) mouseSetRatio(30, 20);
}

Cell* videoCell(int col, int row) {
  // The bound is on the linear offset, not on col and row: (81, 1) gives 80 and so cell (1, 2),
  // (0, 2) gives 79 and so cell (80, 1), and (0, 1) gives -1 and nullptr.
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

void copyRect(int col, int row, int width, int height, Cell* buffer, RectCopy direction) {
  for (int r = 0; r < height; ++r) {
    for (int i = 0; i < width; ++i) {
      Cell& stored = buffer[r * width + i];
      Cell* cell = videoCell(col + i, row + r);
      if (direction == RectCopy::screenToBuffer) {
        // A cell off the screen is stored as a blank to keep the buffer's row length; the copy
        // back skips it.
        stored = cell ? *cell : Cell{' ', 0};
      } else if (cell) {
        *cell = stored;
      }
    }
  }
}

void scrollRect(int col, int row, int width, int height, Scroll direction) {
  Console& c = console();
  auto copyRow = [&](int from, int to) {
    for (int i = 0; i < width; ++i) {
      if (Console::inScreen(col + i, from) && Console::inScreen(col + i, to)) {
        c.cell(col + i, to) = c.cell(col + i, from);
      }
    }
  };
  // The order lets each row be read before it is overwritten: with rows 5 to 8 going up, 6 goes to
  // 5, then 7 to 6, then 8 to 7.
  if (direction == Scroll::up) {
    for (int r = row; r < row + height - 1; ++r) copyRow(r + 1, r);
  } else {
    for (int r = row + height - 1; r > row; --r) copyRow(r - 1, r);
  }
}

void setColour(int foreground, int background) {
  display.foreground = foreground;
  display.background = background;
}

int consoleAttr() {
  const int blink = display.foreground >= 16 ? 128 : 0;
  // Foreground 20 on background 9 gives 128 | 16 | 4 = 148.
  return blink | ((display.background & 7) << 4) | (display.foreground & 15);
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
    // In the last row col keeps growing past 80, so the rest of the text is dropped, not scrolled,
    // and the cursor is held at column 80 afterwards.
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
  const CursorShape shape = overwrite ? display.overwriteCursor : display.normalCursor;
  c.setCursorShape(shape.start, shape.end);
  c.setCursorVisible(true);
}

void hideCursor() {
  console().setCursorVisible(false);
}

void setNormalCursorShape() {
  console().setCursorShape(display.normalCursor.start, display.normalCursor.end);
}

}  // namespace vendrax
