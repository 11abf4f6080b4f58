// The mouse as the program of old saw its driver: an invisible pointer in
// virtual coordinates (x 0..639, y 0..199, 8 units per cell) and two
// buttons. Emulated on the terminal's mouse reports: the virtual pointer
// moves by 8 units for every cell the terminal's pointer moves.
#pragma once

#include <string>

namespace vendrax {

// Nonzero when a mouse answered the last reset (initScreen's at start-up).
int mousePresent();
// Keys the buttons produce (set by initScreen to keyEnter and keyEsc).
const std::string& mouseLeftButtonKey();
const std::string& mouseOtherButtonKey();
void setMouseButtonKeys(std::string left, std::string other);

// Switches the mouse off for the whole run (installation setting); the next
// reset then reports no mouse.
void setMouseDisabled(bool disabled);

// -1 when the terminal reports the mouse (and it is not switched off), else 0;
// mousePresent answers the same until the next reset.
int mouseReset();
void mouseSetPosition(int x, int y);
// Sensitivity in mickeys per 8 pixels. Accepted and ignored: a terminal
// reports whole cells, so there is no sensitivity to set.
void mouseSetRatio(int horizontal, int vertical);
// Position of the virtual pointer and the buttons (bit 0 left, bit 1 right).
// Until the terminal has reported the pointer, its first report counts as
// the place where it was put, so a first click is no move.
void mouseRead(int& x, int& y, int& buttons);
// Drops the clicks made so far (pressed and released again): the next read
// sees only the buttons held then, and clicks made after this call.
void mouseForgetClicks();

}  // namespace vendrax
