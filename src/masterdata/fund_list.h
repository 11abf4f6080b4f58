// The pick list of the recorded funds, fifteen at a time below the screen's
// own windows (the fund screen and the employee's fund field show it).
#pragma once

namespace vendrax {

// Draws the list window and the funds from start (below 1 counts as 1);
// start becomes the number after the last fund shown, or 1 once the list
// has reached the last fund. The window is not saved: it stays until
// something is drawn over it.
void showFundList(int& start);

}  // namespace vendrax
