// Start-up of the program and the main menu loop with its processing error
// handler.
#pragma once

#include <functional>
#include <string>

namespace vendrax {

// An action of the main menu: runs to its end inside the call; failures
// unwind to the processing error handler.
using MenuAction = std::function<void()>;

// Plugs an operation into the menu table (menu 1..5, item counted without
// separators). Items without an action show a "not available yet" notice.
void setMenuAction(int menu, int item, MenuAction action);
// The operation behind F8 on the main screen (the notes pad).
void setNotesPadAction(MenuAction action);
// Back to the built-in table (tests).
void clearMenuActions();

// The notice the main screen shows on its bottom row after the action that
// set it (where an archive or a document went), until the next action
// (code page 437).
void setActionNotice(std::string notice);

// The menu bar, padded to 80 columns, and the five item strings.
std::string mainMenuBar();
std::string mainMenuItems(int menu);

// Start-up after the toolkit's: the date, the missing data
// files and the active client's record, in the data directory already set
// for the file layer. A failure here is not handled by the processing error
// handler: it propagates to the caller.
void startUp(const std::string& todayText);

// The main loop; ends only by ProgramExit (Esc, Esc at the password gate,
// or a stop of the window stack).
[[noreturn]] void mainLoop();

}  // namespace vendrax
