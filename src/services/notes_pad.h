// The notes pad of the installation and the index card of each employee:
// free-text pages edited in the text editor over the current screen.
#pragma once

namespace vendrax {

// Opens the page in file "Notiz"; saves it when it was changed and leaves
// the screen as it was.
void showNotesPad();

// The same for the index card of employee employeeNo of client clientNo.
void showIndexCard(int clientNo, int employeeNo);

}  // namespace vendrax
