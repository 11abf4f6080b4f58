/*
 * Checks the stack that keeps the screen contents under windows: saveRect pushes a rectangle,
 * restoreRect pops it and puts the cells back. Saves and restores must pair up in reverse order.
 * Overflowing the buffer, nesting too deep and restoring from an empty stack all end in a
 * ProgramExit with the same message on screen. The last test covers the optional restore check,
 * which compares the screen after a restore with the one at the save and keeps a fault text for
 * takeRestoreFault.
 */
#include "ui/window_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/screen_test.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

using test::ScreenTest;

class WindowStack : public ScreenTest {
 protected:
  // A screen where every cell differs, so a misplaced restore shows.
  void fillPattern() {
    // Letter and colour both change from one column or row to the next. Column 20, row 8 gets 'A'
    // + 28 % 26 = 'C' and colour 148 % 128 = 20, values that the restore check test expects in its
    // fault text.
    for (int r = 1; r <= screenRows; ++r) {
      for (int c = 1; c <= screenCols; ++c) {
        screen().cell(c, r) = Cell{static_cast<unsigned char>('A' + (c + r) % 26),
                                   static_cast<unsigned char>((c * 7 + r) % 128)};
      }
    }
  }

  // The program ended with the buffer message alone on a cleared screen.
  void expectBufferMessageEnding(const ProgramExit& exit) {
    EXPECT_NE(exit.status, 0);
    // The message has 30 characters, so 24 blanks before and 26 after it make up the 80 columns of
    // the row.
    EXPECT_EQ(row(12),
              std::string(24, ' ') + "Window-Pufferspeicher zu klein" + std::string(26, ' '))
        << dump();
    EXPECT_EQ(attr(25, 12), 7);
    for (int r = 1; r <= screenRows; ++r) {
      if (r == 12) continue;
      EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r << "\n" << dump();
    }
  }
};

TEST_F(WindowStack, NestedSavesComeBackInReverseOrder) {
  fillPattern();
  const auto original = screen().cells();
  saveRect(10, 5, 20, 6);
  printAt(10, 5, std::string(20, '1'), 23);
  const auto afterFirst = screen().cells();
  // This rectangle overlaps the first one in columns 15 to 29 of rows 7 to 10, so it saves some of
  // the 1s. Restoring in the wrong order would leave them on the screen.
  saveRect(15, 7, 30, 10);
  for (int r = 7; r <= 16; ++r) printAt(15, r, std::string(30, '2'), 64);
  EXPECT_EQ(windowStackDepth(), 2);

  restoreRect(15, 7, 30, 10);
  EXPECT_EQ(screen().cells(), afterFirst) << dump();
  restoreRect(10, 5, 20, 6);
  EXPECT_EQ(screen().cells(), original) << dump();
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(WindowStack, FullScreenAnd1999CellsFit) {
  fillPattern();
  const auto original = screen().cells();
  saveRect(1, 1, 80, 25);
  // The full screen takes 80 * 25 = 2000 cells, and this brings the total to 3999. Two full
  // screens, 4000 cells, no longer fit, as the next test shows.
  saveRect(1, 1, 1999, 1);
  EXPECT_EQ(windowStackDepth(), 2);
  restoreRect(1, 1, 1999, 1);
  restoreRect(1, 1, 80, 25);
  EXPECT_EQ(screen().cells(), original);
}

TEST_F(WindowStack, TwoFullScreensOverflow) {
  saveRect(1, 1, 80, 25);
  try {
    saveRect(1, 1, 80, 25);
    FAIL() << "second full screen was accepted";
  } catch (const ProgramExit& exit) {
    expectBufferMessageEnding(exit);
  }
}

TEST_F(WindowStack, NineSavesFitAndATenthEndsTheProgram) {
  // Nine saves of 4 cells use only 36, so it is the number of open saves that the tenth exceeds,
  // not the space for cells.
  for (int i = 0; i < 9; ++i) saveRect(1, 1, 2, 2);
  EXPECT_EQ(windowStackDepth(), 9);
  try {
    saveRect(1, 1, 2, 2);
    FAIL() << "tenth outstanding save was accepted";
  } catch (const ProgramExit& exit) {
    expectBufferMessageEnding(exit);
  }
}

TEST_F(WindowStack, RestoreFromEmptyStackEndsTheProgram) {
  saveRect(3, 3, 4, 4);
  restoreRect(3, 3, 4, 4);
  try {
    restoreRect(3, 3, 4, 4);
    FAIL() << "restore without a save was accepted";
  } catch (const ProgramExit& exit) {
    expectBufferMessageEnding(exit);
  }
}

TEST_F(WindowStack, ResetEmptiesTheStackAndFreesTheBuffer) {
  saveRect(1, 1, 80, 25);
  saveRect(1, 1, 10, 10);
  resetWindowStack();
  EXPECT_EQ(windowStackDepth(), 0);
  // These two saves need 3999 cells, which fit only if the reset gave back the 2100 cells taken
  // before it.
  saveRect(1, 1, 80, 25);
  saveRect(1, 1, 1999, 1);
  EXPECT_EQ(windowStackDepth(), 2);
}

// The restore check of the tests: what each way of covering the screen
// leaves as the first fault.
TEST_F(WindowStack, RestoreCheckNamesTheFirstRectangleThatLeftCellsBehind) {
  // Columns 50 to 77 of rows 8 to 14, and the whole of row 24. Being static, it can be used in the
  // lambdas below without a capture.
  static constexpr std::array<ScreenArea, 2> beside = {{{50, 8, 28, 7}, {1, 24, 80, 1}}};
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string fault;  // a part of it; empty for none
  };
  const std::vector<Case> cases = {
      {"drawing inside the saved rectangles",
       [] {
         saveRect(10, 5, 20, 6);
         printAt(10, 5, std::string(20, '1'), 23);
         saveRect(15, 7, 5, 2);
         printAt(15, 8, "22222", 64);
         restoreRect(15, 7, 5, 2);
         restoreRect(10, 5, 20, 6);
       },
       ""},
      {"an inner box one column wider than its save",
       [] {
         saveRect(10, 5, 20, 6);
         saveRect(15, 7, 5, 2);
         // Six characters from column 15 reach column 20, one past the inner save. The outer
         // restore would repair that cell, so the fault has to be found at the inner restore, at
         // level 2.
         printAt(15, 8, "222222", 64);
         restoreRect(15, 7, 5, 2);
         restoreRect(10, 5, 20, 6);
       },
       "window stack level 2: rectangle (col 15, row 7, 5 x 2) restored, but 1 cells outside it "
       "differ from the screen it was saved from; first at col 20, row 8: was 'C' attr 20, is "
       "'2' attr 64"},
      {"a restore of a smaller rectangle",
       [] {
         saveRect(15, 7, 5, 2);
         restoreRect(15, 7, 5, 1);
       },
       "rectangle (col 15, row 7, 5 x 2) saved, but (col 15, row 7, 5 x 1) restored"},
      {"a window area whose screen draws beside it",
       [] {
         saveWindowArea(15, 7, 5, 2, beside);
         printAt(1, 24, std::string(80, 'x'), 7);
         printAt(50, 8, "help", 7);
         restoreRect(15, 7, 5, 2);
       },
       ""},
      {"a window area with a box past the areas beside it",
       [] {
         saveWindowArea(15, 7, 5, 2, beside);
         // Column 49 lies just left of the first area, while columns 50 and 51 are inside it, so
         // one cell counts.
         printAt(49, 9, "box", 7);
         restoreRect(15, 7, 5, 2);
       },
       "window stack level 1: rectangle (col 15, row 7, 5 x 2) restored, but 1 cells outside it "
       "differ from the screen it was saved from; first at col 49, row 9"},
      {"a window area restored with another size",
       [] {
         saveWindowArea(15, 7, 5, 2, beside);
         restoreRect(15, 7, 4, 2);
       },
       "(col 15, row 7, 5 x 2) saved, but (col 15, row 7, 4 x 2) restored"},
  };
  for (const auto& c : cases) {
    fillPattern();
    setRestoreCheck(true);
    c.run();
    const std::string fault = takeRestoreFault();
    setRestoreCheck(false);
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "") << c.name;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
    EXPECT_EQ(windowStackDepth(), 0) << c.name;
  }
  // Off, and for a save made while it was off, nothing is compared.
  saveRect(15, 7, 5, 2);
  setRestoreCheck(true);
  printAt(1, 1, "x", 7);
  restoreRect(15, 7, 5, 2);
  setRestoreCheck(false);
  saveRect(15, 7, 5, 2);
  // The x from above is still in this cell, so a different letter is needed to make a change that
  // the check could notice.
  printAt(1, 1, "y", 7);
  restoreRect(15, 7, 5, 2);
  EXPECT_EQ(takeRestoreFault(), "");
}

}  // namespace
}  // namespace vendrax
