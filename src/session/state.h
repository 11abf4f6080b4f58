// Process-wide state, held for the whole run and shared by every screen.
#pragma once

#include <array>
#include <string>

#include "data/year_results.h"

namespace vendrax {

// Number of the active client (prefix of its employee file's name) and its
// 153-character client record; "@" first when the record is free.
extern int activeClientNo;
extern std::string activeClient;
// The date of the run as dd.mm.yyyy (the system date, or --date).
extern std::string today;
extern int maxClients;
extern int maxEmployees;
// Installation settings: the owner's name (code page 437) and the hash of
// the access password (empty: no password).
extern std::string ownerName;
extern std::string accessPasswordHash;
// True when an installation settings file exists.
extern bool installationSetUp;
// The accepted password once the gate has been passed (kept in memory only).
extern std::string enteredPassword;
// monthName[1] .. monthName[12], code page 437.
extern const std::array<std::string, 13> monthName;
// infoLines[1] .. infoLines[7]: lines of the information window and the
// field help box.
extern std::array<std::string, 8> infoLines;
// The monthly result table of the run: the result items of the employee and
// month being computed, printed and stored. The main loop empties items 1
// to 43 after every action.
extern ResultItems resultItems;

// The text editor's state of the run.
struct EditorRunState {
  // What one call leaves for the next.
  struct Carried {
    // The search form's values.
    std::string searchText;
    std::string searchIgnoreCase = "j";
    std::string searchWholeWord = "n";
    // The replace form's two texts and the replacements made so far.
    std::string replaceSearch;
    std::string replaceWith;
    long replacements = 0;
    // Direction of the last line-drawing move: 1 right, 2 down, 3 left,
    // 4 up; 0 none yet.
    int lastDirection = 0;
  } carried;
  // The free text memory is this budget less the text, the deleted-text
  // buffer and the search texts (tests set it small to reach the "memory
  // full" messages).
  long textMemoryBudget = 64 * 1024;
};
extern EditorRunState editorRun;

// The run back to its state before start-up, for every layer up to this
// one: client 1 without its record, no date, owner or password, blank
// information lines, the editor's run state as at start, an empty result
// table, no backup drives and no drive map, an empty window stack, the mouse
// not switched off and no button held, the current directory as the data directory and no file
// fault hook (tests run screens one after another in one process).
void resetSessionState();

}  // namespace vendrax
