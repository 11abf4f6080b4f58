// The composition of the program: which operation runs behind each item of
// the main menu and behind F8 on the main screen.
#pragma once

namespace vendrax {

// Plugs every built operation into the main loop's menu table. Items
// without an operation show the "not available yet" notice.
void installMenuActions();

}  // namespace vendrax
