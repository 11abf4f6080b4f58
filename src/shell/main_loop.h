// Start-up of the program and the main menu loop with its processing error
// handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "session/run_state.h"

namespace vendrax {

// An action of the main menu: runs to its end inside the call; failures
// unwind to the processing error handler.
using MenuAction = std::function<void(RunState&)>;

// One line of a pull-down: an item or a separator.
struct MenuItem {
  // As the pull-down shows it (code page 437); "-" is a separator.
  std::string label{};
  // The name tests plug an action in by; empty for a separator.
  std::string name{};
  // None: the "not available yet" notice.
  MenuAction action{};
  // Refused with a notice while the active client is free.
  bool needsClient = false;
  // Runs only when the contribution statement's notice is not left with Esc.
  bool noticeFirst = false;
  // What the item changes in the data directory (German, UTF-8), for the
  // refusal of a read-only run; nullptr for an item that only reads.
  const char* writes = nullptr;

  bool isSeparator() const { return label == "-"; }
};

// One title of the bar with its pull-down.
struct Menu {
  // The title with the blanks before it on the bar.
  std::string title;
  std::vector<MenuItem> items;
};

// The main menu: the bar, its pull-downs and the operation behind F8 on the
// main screen.
struct MainMenu {
  std::vector<Menu> menus;
  MenuAction notesPad;

  // The bar, padded to 80 columns.
  std::string bar() const;
  // The pull-down of menu 1.., its items separated and ended by "#".
  std::string items(int menu) const;
  // Item 1.. of menu 1.., counted without separators; nullptr when there is
  // none.
  const MenuItem* item(int menu, int item) const;
  // Sets the action of the item named name; a name the menu lacks is a
  // logic error (std::invalid_argument).
  void plug(std::string_view name, MenuAction action);
  // The same menu with no action behind any item or F8.
  MainMenu withoutActions() const;
};

// Start-up after the toolkit's: the missing data files and the active
// client's record, in the data directory already set for the file layer,
// for the date and settings already in run. A failure here is not handled
// by the processing error handler: it propagates to the caller.
void startUp(RunState& run);

// The main loop; ends only by ProgramExit (Esc, Esc at the password gate,
// or a stop of the window stack).
[[noreturn]] void mainLoop(RunState& run, const MainMenu& menu);

}  // namespace vendrax
