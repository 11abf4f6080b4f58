#include "ui/mouse.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"

namespace vendrax {

int mousePresent = 0;
std::string mouseLeftButtonKey;
std::string mouseOtherButtonKey;

namespace {
bool disabled = false;
int virtualX = 0;
int virtualY = 0;
// The terminal pointer's cell when the virtual pointer was last placed.
int anchorCol = 1;
int anchorRow = 1;
// Buttons pressed when the pointer was placed, still to be reported by the
// next read (placing it must not swallow a click).
int placedButtons = 0;
}  // namespace

void setMouseDisabled(bool off) {
  disabled = off;
}

int mouseReset() {
  placedButtons = 0;
  if (disabled || !console().mouseAvailable()) return 0;
  mouseSetPosition(320, 100);
  return -1;
}

void mouseSetPosition(int x, int y) {
  virtualX = x;
  virtualY = y;
  const MouseState now = console().mouseState();
  anchorCol = now.col;
  anchorRow = now.row;
  placedButtons |= now.buttons;
}

void mouseSetRatio(int /*horizontal*/, int /*vertical*/) {}

void mouseRead(int& x, int& y, int& buttons) {
  const MouseState now = console().mouseState();
  x = std::clamp(virtualX + (now.col - anchorCol) * 8, 0, 639);
  y = std::clamp(virtualY + (now.row - anchorRow) * 8, 0, 199);
  buttons = (now.buttons | std::exchange(placedButtons, 0)) & 3;
}

}  // namespace vendrax
