// The fixture of screen tests: an in-memory console with the toolkit and its
// colours started, a fresh data directory, a run state of its own, and the
// process-wide state reset before and after each test, so that no test sees
// what another one left.
// For tests of the session layer and the screens above it.
#pragma once

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "session/run_state.h"
#include "support/screen_test.h"
#include "support/temp_dir.h"
#include "ui/menu.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax::test {

class ScreenFixture : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setupDialogColours();
    setupMenuColours();
    resetSessionState();
    setDataDirectory(dir.path());
  }
  void TearDown() override {
    resetSessionState();
    ScreenTest::TearDown();
  }

  TempDir dir;
  // What runProgram would hand the screens.
  RunState state;
};

}  // namespace vendrax::test
