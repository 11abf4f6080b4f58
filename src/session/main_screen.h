// The main screen: menu bar, header, dotted background, status line, the
// active client on the bottom row, and the two information windows.
#pragma once

#include <string>
#include <string_view>

#include "session/run_state.h"

namespace vendrax {

// Status line text of the main screen (row 24).
std::string mainStatusLine();

// Writes a status line: from column 1 of row 24, filled with blanks or cut
// to 80 characters, in the status colours (7 on 9).
void writeStatusLine(std::string_view text);

// Paints the frame of the main screen with the padded menu bar on row 1,
// the run's date, owner and active client.
void drawMainScreen(std::string_view bar, const RunState& run);

// Saves the rectangle (16, 4, 46, 20) and shows the active-client and the
// program window (seven lines: the program, whether it is set up, and the
// data directory; for a read-only run "Nur lesen" and where printouts go);
// the caller removes them with restoreRect(16, 4, 46, 20).
void showActiveClient(const RunState& run);

}  // namespace vendrax
