// The notes pad of the installation and the index card of each employee:
// free-text pages edited in the text editor over the current screen.
#pragma once

#include "session/run_state.h"

namespace vendrax {

// Opens the page in file "Notiz"; saves it when it was changed and leaves
// the screen as it was. The editor's carried state is the run's.
void showNotesPad(EditorRunState& editor);

// The same for the index card of employee employeeNo of client clientNo.
void showIndexCard(EditorRunState& editor, int clientNo, int employeeNo);

}  // namespace vendrax
