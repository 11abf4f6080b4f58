#include "ui/mouse.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/keys.h"
#include "platform/memory_console.h"
#include "support/screen_test.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

using test::ScreenTest;

class Mouse : public ScreenTest {};

TEST_F(Mouse, AbsentWithoutTerminalSupportOrWhenSwitchedOff) {
  EXPECT_EQ(mousePresent(), 0);
  useConsole(false, true);
  EXPECT_EQ(mousePresent(), -1);
  EXPECT_EQ(mouseLeftButtonKey(), keyEnter);
  EXPECT_EQ(mouseOtherButtonKey(), keyEsc);
  setMouseDisabled(true);
  useConsole(false, true);
  EXPECT_EQ(mousePresent(), 0);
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

// A console whose buttons count as pressed until they are asked for once,
// as a terminal reports a click that came and went between two reads.
class ClickConsole : public MemoryConsole {
 public:
  ClickConsole() : MemoryConsole(false, true) {}
  MouseState mouseState() override {
    MouseState state = MemoryConsole::mouseState();
    state.buttons |= std::exchange(clicked, 0);
    return state;
  }
  int clicked = 0;
};

TEST(MouseClick, PlacingThePointerDoesNotSwallowAClick) {
  ClickConsole console;
  setConsole(&console);
  mouseReset();
  console.clicked = 1;
  mouseSetPosition(300, 100);
  int x = 0, y = 0, buttons = 0;
  mouseRead(x, y, buttons);
  EXPECT_EQ(buttons, 1);
  // Seen once.
  mouseRead(x, y, buttons);
  EXPECT_EQ(buttons, 0);
  setConsole(nullptr);
}

}  // namespace
}  // namespace vendrax
