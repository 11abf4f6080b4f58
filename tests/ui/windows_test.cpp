/*
 * Checks the framed boxes drawn on the screen: border styles, title placement, shadows, and the
 * message box that waits for a key and then puts the screen back. The fixture covers the screen
 * with dots in a known colour, so a cell touched outside a box shows up. Dialog colours and styles
 * are kept outside the fixture, so a test that changes them has to set them back before it ends.
 */
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "support/screen_test.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using test::ScreenTest;

constexpr int background = 48;  // black on cyan, as the main screen

class Windows : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    fillBackground();
  }
  void fillBackground() {
    for (int r = 1; r <= screenRows; ++r) printAt(1, r, std::string(80, '.'), background);
  }
};

TEST_F(Windows, BorderSetsAndStyleBelowOneBecomesOne) {
  struct Case {
    int style;
    const char* top;
    const char* side;
    const char* bottom;
  };
  const Case cases[] = {
      {0, "╓────╖", "║    ║", "╙────╜"}, {1, "╓────╖", "║    ║", "╙────╜"},
      {2, "╒════╕", "│    │", "╘════╛"}, {3, "┌────┐", "│    │", "└────┘"},
      {4, "╔════╗", "║    ║", "╚════╝"},
  };
  for (const Case& c : cases) {
    // Each box is drawn over the previous one at the same place, so a border character left
    // unwritten would show the older style.
    drawWindow(5, 3, 6, 4, "", 116, 112, c.style, 0);
    EXPECT_EQ(text(5, 3, 6), c.top) << "style " << c.style << "\n" << dump();
    EXPECT_EQ(text(5, 4, 6), c.side) << "style " << c.style;
    EXPECT_EQ(text(5, 5, 6), c.side) << "style " << c.style;
    EXPECT_EQ(text(5, 6, 6), c.bottom) << "style " << c.style;
  }
  EXPECT_EQ(attr(5, 3), 116);
  EXPECT_EQ(attr(10, 5), 116);
  EXPECT_EQ(attr(6, 4), 112);
  EXPECT_EQ(attr(9, 5), 112);
  // Nothing outside the box.
  EXPECT_EQ(text(4, 3, 1), ".");
  EXPECT_EQ(text(11, 3, 1), ".");
  EXPECT_EQ(text(5, 7, 6), "......");
  EXPECT_EQ(attr(11, 4), background);
}

TEST_F(Windows, TitleIsCentredWithHalvesToTheEvenColumn) {
  struct Case {
    int col, width;
    std::string title;
    int expectedCol;
  };
  // The title starts at col + (width - length) / 2, and a half goes to the even neighbour. That is
  // why 24.5 goes down to 24 but 25.5 goes up to 26; plain rounding up would fail the first case.
  const Case cases[] = {
      {10, 40, "abcdefghijk", 24},  // 10 + 14.5 = 24.5
      {11, 40, "abcdefghijk", 26},  // 11 + 14.5 = 25.5
      {10, 40, "abcdefghij", 25},   // 10 + 15
      {1, 7, "ab", 4},              // 1 + 2.5 = 3.5
  };
  for (const Case& c : cases) {
    fillBackground();
    drawWindow(c.col, 5, c.width, 3, c.title, 116, 112, 3, 0);
    const int length = static_cast<int>(c.title.size());
    EXPECT_EQ(text(c.expectedCol, 5, length), c.title) << dump();
    EXPECT_EQ(text(c.expectedCol - 1, 5, 1), "─") << "col " << c.col << "\n" << dump();
    EXPECT_EQ(text(c.expectedCol + length, 5, 1), "─") << "col " << c.col << "\n" << dump();
  }
}

TEST_F(Windows, LongTitleIsCutAndNeverCoversTheCorners) {
  int style = 4;
  // At most width - 4 characters of a title are shown, here 8 of 15, so a piece of the frame stays
  // between the title and each corner.
  drawWindow(1, 1, 12, 3, "123456789012345", 116, 112, style, 0);
  EXPECT_EQ(text(1, 1, 12), "╔═12345678═╗") << dump();
  // A title as wide as the inside is cut too.
  drawWindow(1, 10, 12, 3, "ABCDEFGHIJ", 116, 112, style, 0);
  EXPECT_EQ(text(1, 10, 12), "╔═ABCDEFGH═╗") << dump();
}

TEST_F(Windows, ShadowDarkensRowBelowAndColumnRightKeepingCharacters) {
  printAt(1, 1, std::string(80, 'x'), 0x1E);
  for (int r = 2; r <= 25; ++r) printAt(1, r, std::string(80, 'x'), 0x1E);
  int style = 1;
  // The shadow keeps the low four bits of a cell's colour, the foreground, and clears the
  // background: 0x1E becomes 0x0E.
  drawWindow(10, 5, 8, 4, "", 116, 112, style, 1);
  // Box columns 10..17, rows 5..8; shadow row 9 cols 11..18, col 18 rows 6..9.
  EXPECT_EQ(attr(18, 5), 0x1E) << "right of the top-right corner";
  EXPECT_EQ(attr(10, 9), 0x1E) << "below the bottom-left corner";
  EXPECT_EQ(attr(18, 9), 0x0E) << "diagonally below the bottom-right corner";
  for (int c = 11; c <= 18; ++c) EXPECT_EQ(attr(c, 9), 0x0E) << "col " << c;
  for (int r = 6; r <= 9; ++r) EXPECT_EQ(attr(18, r), 0x0E) << "row " << r;
  EXPECT_EQ(text(10, 9, 10), "xxxxxxxxxx") << "characters are kept";
  EXPECT_EQ(text(18, 5, 1), "x");
  EXPECT_EQ(attr(19, 6), 0x1E);
  EXPECT_EQ(attr(11, 10), 0x1E);
  // No shadow: the surroundings are untouched.
  drawWindow(40, 5, 8, 4, "", 116, 112, style, 0);
  // This box covers columns 40 to 47 and rows 5 to 8, so both cells checked here would be darkened
  // if it had a shadow.
  EXPECT_EQ(attr(48, 9), 0x1E);
  EXPECT_EQ(attr(41, 9), 0x1E);
}

TEST_F(Windows, MessageBoxGeometryOnTheBottomRows) {
  // The longest line has 30 characters, and a frame and a blank on either side make the width 34.
  // Two lines plus the frame rows make the height 4, which puts the top at row 22 when the box
  // ends on row 25. The title of 9 characters starts at 23 + 12.5 = 35.5, which goes to column 36.
  const std::array<std::string, 2> lines = {"0123456789", std::string(30, '*')};
  // While the box waits for its key (the script is empty), it is on screen.
  EXPECT_THROW(messageBox(" Hinweis ", lines), KeyScriptExhausted);
  // Width 34, height 4: columns 23..56, rows 22..25.
  EXPECT_EQ(text(22, 22, 36), ".╔════════════ Hinweis ═══════════╗.") << dump();
  EXPECT_EQ(text(22, 23, 36), ".║ 0123456789                     ║.") << dump();
  EXPECT_EQ(text(22, 24, 36), ".║ " + std::string(30, '*') + " ║.") << dump();
  EXPECT_EQ(text(22, 25, 36), ".╚════════════════════════════════╝.") << dump();
  EXPECT_EQ(row(21), std::string(80, '.'));
  EXPECT_EQ(attr(23, 22), msgFrameAttr());
  EXPECT_EQ(attr(30, 22), msgFrameAttr()) << "title";
  EXPECT_EQ(attr(25, 23), msgTextAttr());
  EXPECT_EQ(attr(24, 24), msgTextAttr());
  // Shadow column 57 on rows 23..25 only; row 26 is off the screen.
  EXPECT_EQ(attr(57, 22), background);
  for (int r = 23; r <= 25; ++r) EXPECT_EQ(attr(57, r), background & 15) << "row " << r;
  // The exception left messageBox before it could restore the screen, so its save is still on the
  // stack.
  EXPECT_EQ(windowStackDepth(), 1);
}

TEST_F(Windows, MessageBoxReturnsTheKeyAndRestoresTheScreen) {
  // This is a copy of the cells, not a reference, so it keeps the state from before the box is
  // drawn.
  const auto before = screen().cells();
  const std::vector<std::string> lines = {"Frage?"};
  screen().type("\"j\"");
  EXPECT_EQ(messageBox(" Achtung ", lines), "j");
  EXPECT_EQ(screen().cells(), before) << dump();
  EXPECT_EQ(windowStackDepth(), 0);

  screen().type("F1");
  // A box with neither title nor lines still waits for its key and restores what it covered.
  EXPECT_EQ(messageBox("", {}), keyF[1]);
  EXPECT_EQ(screen().cells(), before);
}

TEST_F(Windows, DialogColoursForColourAndMonochromeAndSettersReturnThePrevious) {
  // msg frame, text, style; input frame, text, style; search frame, text, style.
  const auto current = [] {
    return std::vector<int>{msgFrameAttr(),    msgTextAttr(),    msgStyle(),
                            inputFrameAttr(),  inputTextAttr(),  inputStyle(),
                            searchFrameAttr(), searchTextAttr(), searchStyle()};
  };
  setupDialogColours();
  EXPECT_EQ(current(), (std::vector<int>{116, 112, 4, 112, 112, 1, 75, 75, 1}));
  useConsole(true);
  setupDialogColours();
  // On a monochrome display the message frame goes from 116 to 112 and both search colours from 75
  // to 7; the styles stay the same.
  EXPECT_EQ(current(), (std::vector<int>{112, 112, 4, 112, 112, 1, 7, 7, 1}));

  // Each setter hands back the old value, so a caller can change a setting for a while and then
  // put it back, as these pairs of calls do.
  EXPECT_EQ(setSearchFrameAttr(99), 7);
  EXPECT_EQ(searchFrameAttr(), 99);
  EXPECT_EQ(setSearchFrameAttr(7), 99);
  EXPECT_EQ(setMsgStyle(2), 4);
  EXPECT_EQ(setMsgStyle(4), 2);
  useConsole(false);
  // The colours are chosen when this is called, so it has to follow the switch back to the colour
  // console; otherwise the monochrome set would stay in force.
  setupDialogColours();
}

}  // namespace
}  // namespace vendrax
