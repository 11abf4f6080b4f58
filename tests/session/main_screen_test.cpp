/*
 * Draws the program window through showActiveClient and compares it row by row; between the two
 * cases only the settings flag changes.
 */
#include "session/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_files.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

class MainScreen : public test::ScreenFixture {};

TEST_F(MainScreen, TheProgramWindowSaysWhetherTheInstallationIsSetUp) {
  struct Case {
    bool setUp;
    // Expected text of row 18, as the rows count from 13; all 42 columns are blank once setup is
    // done.
    std::string line6;
  };
  for (const Case& c : {Case{true, std::string(42, ' ')},
                        Case{false, "  Nicht eingerichtet: vendrax setup       "}}) {
    SCOPED_TRACE(c.setUp);
    state.settings.setUp = c.setUp;
    setDataDirectory("/daten/lohn");
    showActiveClient(state);
    expectRows(
        13,
        {std::string(43, ' '), "              Vendrax V3.2                ",
         "                 1993                     ", "  Lohn- und Gehaltsabrechnung 1993        ",
         "  Lohnsteuer und Sozialversicherung       ", c.line6,
         "  Daten: /daten/lohn                      "},
        17);
    // Takes the window off again, so that the second case also starts at depth 0.
    restoreRect(16, 4, 46, 20);
    EXPECT_EQ(windowStackDepth(), 0);
  }
}

}  // namespace
}  // namespace vendrax
