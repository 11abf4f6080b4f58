#include "ui/mouse.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"

namespace vendrax {

namespace {
struct Mouse {
  int present = 0;
  std::string leftButtonKey;
  std::string otherButtonKey;
  bool disabled = false;
  int virtualX = 0;
  int virtualY = 0;
  // The terminal pointer's cell when the virtual pointer was last placed.
  int anchorCol = 1;
  int anchorRow = 1;
  // No report had come when it was placed: the first report's cell is
  // where the pointer was placed.
  bool anchorUnknown = true;
  // Buttons pressed when the pointer was placed, still to be reported by
  // the next read (placing it must not swallow a click).
  int placedButtons = 0;
};
Mouse mouse;
}  // namespace

int mousePresent() {
  return mouse.present;
}

const std::string& mouseLeftButtonKey() {
  return mouse.leftButtonKey;
}

const std::string& mouseOtherButtonKey() {
  return mouse.otherButtonKey;
}

void setMouseButtonKeys(std::string left, std::string other) {
  mouse.leftButtonKey = std::move(left);
  mouse.otherButtonKey = std::move(other);
}

void setMouseDisabled(bool off) {
  mouse.disabled = off;
}

int mouseReset() {
  mouse.placedButtons = 0;
  mouse.present = 0;
  if (mouse.disabled || !console().mouseAvailable()) return 0;
  mouseSetPosition(320, 100);
  mouse.present = -1;
  return -1;
}

void mouseSetPosition(int x, int y) {
  mouse.virtualX = x;
  mouse.virtualY = y;
  const MouseState now = console().mouseState();
  mouse.anchorCol = now.col;
  mouse.anchorRow = now.row;
  mouse.anchorUnknown = now.positionUnknown;
  mouse.placedButtons |= now.buttons;
}

void mouseForgetClicks() {
  mouse.placedButtons = 0;
  if (mouse.present != 0) console().mouseState();
}

void mouseSetRatio(int /*horizontal*/, int /*vertical*/) {}

void mouseRead(int& x, int& y, int& buttons) {
  const MouseState now = console().mouseState();
  if (mouse.anchorUnknown && !now.positionUnknown) {
    mouse.anchorCol = now.col;
    mouse.anchorRow = now.row;
    mouse.anchorUnknown = false;
  }
  x = std::clamp(mouse.virtualX + (now.col - mouse.anchorCol) * 8, 0, 639);
  y = std::clamp(mouse.virtualY + (now.row - mouse.anchorRow) * 8, 0, 199);
  buttons = (now.buttons | std::exchange(mouse.placedButtons, 0)) & 3;
}

}  // namespace vendrax
