#include "session/run_state.h"

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/memory_console.h"
#include "support/temp_dir.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

int failEveryStep(FileStep, const std::filesystem::path&) {
  return 5;
}

// Every piece of the run that a screen or a command may leave behind is back
// at its start-up value, so that the next test in the process starts clean.
TEST(SessionState, ResetLeavesNothingOfTheRunBehind) {
  MemoryConsole console(false, true);
  setConsole(&console);
  test::TempDir dir;

  saveRect(1, 1, 10, 2);
  setMouseDisabled(true);
  setDataDirectory(dir.path());
  setFileFaultHook(failEveryStep);

  resetSessionState();

  EXPECT_EQ(windowStackDepth(), 0);
  EXPECT_EQ(mouseReset(), -1);
  EXPECT_EQ(dataDirectory(), ".");
  EXPECT_EQ(injectedFileFault(FileStep::write, "x"), 0);
  setConsole(nullptr);
}

// A button still down from one run is a new press in the next: Enter at
// once, not a wait for the release of an earlier click.
TEST(SessionState, AButtonHeldBeforeTheResetIsANewPressAfterIt) {
  MemoryConsole console(false, true);
  setConsole(&console);
  ASSERT_EQ(mouseReset(), -1);
  setMouseButtonKeys(keyEnter, keyEsc);
  console.pushMouse({40, 12, 0});
  console.readKey(0);
  console.pushMouse({40, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);

  resetSessionState();
  console.type("\"x\"");
  EXPECT_EQ(waitKey(), keyEnter);
  EXPECT_EQ(waitKey(), "x");
  resetSessionState();
  setConsole(nullptr);
}

}  // namespace
}  // namespace vendrax
