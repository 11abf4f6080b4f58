// The whole program on the fixture's in-memory console and data directory.
// The main menu starts without actions; a test plugs in what it needs by
// name, or takes the real menu with menu = mainMenu().
#pragma once

#include <optional>
#include <string>

#include "data/calendar_date.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "support/screen_fixture.h"

namespace vendrax::test {

class ProgramFixture : public ScreenFixture {
 protected:
  // Runs the program on the keys of script. A run ends by Esc (a result) or
  // when the key script runs out (nullopt), leaving the screen as it was at
  // that moment.
  std::optional<ProgramResult> run(const std::string& script,
                                   const std::string& today = "15.03.1993") {
    screen().type(script);
    try {
      setDataDirectory(dir.path());
      return runProgram(screen(), {dir.path(), parseDate(today).value(), loadSettings()}, menu);
    } catch (const KeyScriptExhausted&) {
      return std::nullopt;
    }
  }

  MainMenu menu = mainMenu().withoutActions();
};

}  // namespace vendrax::test
