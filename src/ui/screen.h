// Direct screen output: the cell writes, rectangle copies and scrolls that
// every box, menu, field and the editor use, the screen start-up, and the
// console output (colour, cursor, print, clear) that application code mixes
// with them. Positions are (column, row), 1-based.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace vendrax {

// A cursor shape: its start and end scan line.
struct CursorShape {
  int start;
  int end;
};

// Set by initScreen from the display: true on a display without colours.
bool monoScreen();
// Cursor shapes for normal and overwrite typing, set by initScreen.
CursorShape normalCursorShape();
CursorShape overwriteCursorShape();

// Start-up of the toolkit: display kind and cursor shapes, the empty window
// stack, the mouse buttons' keys, mouse reset and sensitivity.
void initScreen();

// The cell at (col, row) addressed as video memory is: a column past 80
// runs on into the next row; nullptr for a position outside the 25 rows.
Cell* videoCell(int col, int row);

// Writes text into consecutive cells from (col, row) in attr; past column 80
// it continues in column 1 of the next row. Cells below row 25 are dropped.
// Neither the cursor nor the console colour changes.
void printAt(int col, int row, std::string_view text, int attr);

enum class RectCopy { screenToBuffer, bufferToScreen };

// The screen rectangle into buffer (width x height cells, row after row), or
// buffer back onto the screen.
void copyRect(int col, int row, int width, int height, Cell* buffer, RectCopy direction);

enum class Scroll { up, down };

// Moves the rectangle's contents one line up or down. The vacated row keeps
// its old contents.
void scrollRect(int col, int row, int width, int height, Scroll direction);

// Console output. Colours as foreground 0..15 (16..31 blink) and background;
// a background above 7 shows as background - 8 (so 9 is blue).
void setColour(int foreground, int background);
int consoleAttr();
void locate(int col, int row);
// Prints at the cursor in the console colour and moves the cursor on.
void printText(std::string_view text);
// Blanks in the console colour everywhere; cursor to (1, 1).
void clearScreen();

// Shows the cursor at (col, row) with the normal or the overwrite shape.
void showCursor(int col, int row, bool overwrite);
void hideCursor();
void setNormalCursorShape();

}  // namespace vendrax
