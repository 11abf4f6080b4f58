#include "ui/window_stack.h"

#include <gtest/gtest.h>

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
  saveRect(1, 1, 80, 25);
  saveRect(1, 1, 1999, 1);
  EXPECT_EQ(windowStackDepth(), 2);
}

}  // namespace
}  // namespace vendrax
