/*
 * Checks the basic screen calls: text printed at a given place, rectangles copied and scrolled,
 * and output at the cursor. The tests draw through the free functions and then read cells, colours
 * and the cursor back from the fixture's console. Console colour and cursor shapes outlast a
 * single call, so a test sets the ones it relies on first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/screen_test.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

using test::ScreenTest;

class ScreenOutput : public ScreenTest {};

TEST_F(ScreenOutput, PrintAtWrapsIntoNextRowAndLeavesCursorAndColourAlone) {
  setColour(14, 1);
  locate(5, 7);
  // Six characters exactly fill columns 75 to 80, so nothing may wrap. The seven printed on row 5
  // push their last one to column 1 of row 6.
  printAt(75, 3, "abcdef", 23);
  EXPECT_EQ(text(75, 3, 6), "abcdef") << dump();
  EXPECT_EQ(text(1, 4, 1), " ");
  printAt(75, 5, "abcdefg", 23);
  EXPECT_EQ(text(1, 6, 1), "g") << dump();
  EXPECT_EQ(attr(80, 5), 23);
  EXPECT_EQ(screen().cursorCol(), 5);
  EXPECT_EQ(screen().cursorRow(), 7);
  EXPECT_EQ(consoleAttr(), 1 * 16 + 14);
}

TEST_F(ScreenOutput, PrintAtBelowTheScreenIsDropped) {
  const auto before = screen().cells();
  printAt(1, 26, "shadow", 0);
  printAt(78, 25, "", 0);
  EXPECT_EQ(screen().cells(), before);
  // Only columns 78 to 80 are left in the last row; the rest of the text has no row to wrap into.
  printAt(78, 25, "xyz-more", 112);
  EXPECT_EQ(text(78, 25, 3), "xyz");
}

TEST_F(ScreenOutput, CopyRectRoundTrip) {
  printAt(10, 10, "hello", 64);
  printAt(10, 11, "world", 74);
  // Cells are stored row by row without gaps: at width 5, index 5 is the first cell of the second
  // row.
  std::vector<Cell> buffer(5 * 2);
  copyRect(10, 10, 5, 2, buffer.data(), RectCopy::screenToBuffer);
  EXPECT_EQ(buffer[0], (Cell{'h', 64}));
  EXPECT_EQ(buffer[5], (Cell{'w', 74}));
  printAt(10, 10, "xxxxx", 7);
  printAt(10, 11, "yyyyy", 7);
  copyRect(10, 10, 5, 2, buffer.data(), RectCopy::bufferToScreen);
  EXPECT_EQ(text(10, 10, 5), "hello");
  EXPECT_EQ(text(10, 11, 5), "world");
  EXPECT_EQ(attr(14, 11), 74);
}

TEST_F(ScreenOutput, ScrollRectKeepsTheVacatedRow) {
  // Row 10 gets a colon, the ASCII character after 9, so each row carries its own mark.
  for (int r = 5; r <= 10; ++r) printAt(1, r, std::string(1, static_cast<char>('0' + r)), 7);
  scrollRect(1, 5, 3, 6, Scroll::up);
  EXPECT_EQ(text(1, 5, 1), "6");
  EXPECT_EQ(text(1, 9, 1), ":");   // old row 10
  EXPECT_EQ(text(1, 10, 1), ":");  // vacated, unchanged
  scrollRect(1, 5, 3, 6, Scroll::down);
  EXPECT_EQ(text(1, 5, 1), "6");  // vacated top row keeps its contents
  EXPECT_EQ(text(1, 6, 1), "6");
  EXPECT_EQ(text(1, 10, 1), ":");
}

TEST_F(ScreenOutput, ConsoleOutputPrintsAtTheCursorAndClearsInTheConsoleColour) {
  setColour(7, 9);  // background 9 shows as blue
  clearScreen();
  // The background keeps its low three bits: 9 becomes 1, and 1 * 16 + 7 is 23.
  EXPECT_EQ(attr(40, 12), 23);
  locate(79, 2);
  printText("abc");
  EXPECT_EQ(text(79, 2, 2), "ab");
  EXPECT_EQ(text(1, 3, 1), "c");
  EXPECT_EQ(screen().cursorCol(), 2);
  EXPECT_EQ(screen().cursorRow(), 3);
}

TEST_F(ScreenOutput, MonochromeDisplaySetsMonoCursorShapes) {
  useConsole(true);
  EXPECT_TRUE(monoScreen());
  EXPECT_EQ(normalCursorShape().start, 11);
  EXPECT_EQ(normalCursorShape().end, 12);
  EXPECT_EQ(overwriteCursorShape().start, 7);
  EXPECT_EQ(overwriteCursorShape().end, 12);
  useConsole(false);
  EXPECT_FALSE(monoScreen());
  EXPECT_EQ(normalCursorShape().start, 7);
  EXPECT_EQ(overwriteCursorShape().start, 4);
  showCursor(3, 4, true);
  EXPECT_TRUE(screen().cursorIsBlock());
  setNormalCursorShape();
  EXPECT_FALSE(screen().cursorIsBlock());
}

}  // namespace
}  // namespace vendrax
