#include "ui/mouse.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/screen_test.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

using test::ScreenTest;

class Mouse : public ScreenTest {};

TEST_F(Mouse, AbsentWithoutTerminalSupportOrWhenSwitchedOff) {
  EXPECT_EQ(mousePresent, 0);
  useConsole(false, true);
  EXPECT_EQ(mousePresent, -1);
  EXPECT_EQ(mouseLeftButtonKey, keyEnter);
  EXPECT_EQ(mouseOtherButtonKey, keyEsc);
  setMouseDisabled(true);
  useConsole(false, true);
  EXPECT_EQ(mousePresent, 0);
  setMouseDisabled(false);
}

TEST_F(Mouse, VirtualPointerMovesEightUnitsPerCellFromWhereItWasPlaced) {
  useConsole(false, true);
  screen().pushMouse({40, 12, 0});
  screen().readKey(0);
  mouseSetPosition(300, 100);
  screen().pushMouse({42, 11, 2});
  screen().readKey(0);
  int x = 0, y = 0, buttons = 0;
  mouseRead(x, y, buttons);
  EXPECT_EQ(x, 316);
  EXPECT_EQ(y, 92);
  EXPECT_EQ(buttons, 2);
  // Far moves are clamped to the virtual screen.
  screen().pushMouse({1, 80, 0});
  screen().readKey(0);
  mouseRead(x, y, buttons);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 199);
}

}  // namespace
}  // namespace vendrax
