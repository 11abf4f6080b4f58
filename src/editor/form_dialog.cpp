#include "editor/form_dialog.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {
int labelLength(const FormDialogField& f) {
  return static_cast<int>(f.label.size());
}
}  // namespace

std::string formDialog(std::string_view title, std::span<FormDialogField> fields,
                       std::string_view exitKeys, int margin, bool& overwrite, bool& changed) {
  changed = false;
  if (fields.empty()) return "";
  int left = fields[0].col, top = fields[0].row, bottom = fields[0].row, right = 0;
  for (const auto& f : fields) {
    left = std::min(left, f.col);
    top = std::min(top, f.row);
    bottom = std::max(bottom, f.row);
    right = std::max(right, f.col + labelLength(f) + f.visible);
  }
  int width = right - left;
  int height = bottom - top + 1;
  if (margin != 0) {
    left -= 2 * margin;
    top -= 1;
    width += 4 * margin;
    height += 2;
  }
  saveRect(left, top, width + 1, height + 1);
  if (margin != 0) {
    drawWindow(left, top, width, height, title, searchFrameAttr(), searchTextAttr(), searchStyle(),
               1);
  }
  for (const auto& f : fields) {
    printAt(f.col, f.row, f.label, searchTextAttr());
    printAt(f.col + labelLength(f), f.row, padRight(f.value, f.visible).substr(0, f.visible),
            f.attr);
  }

  const std::string navigation =
      std::string(exitKeys) + keyEnter + keyDown + keyUp + keyCtrlHome + keyCtrlEnd + keyCtrlY;
  const int last = static_cast<int>(fields.size()) - 1;
  int current = 0;
  int cursorPos = 1;
  std::string key;
  for (;;) {
    FormDialogField& f = fields[current];
    FieldState state{.cursorPos = std::clamp(cursorPos, 1, std::min(f.visible, f.length)),
                     .started = true,
                     .overwrite = overwrite};
    key = inputField(f.value, f.col + labelLength(f), f.row, f.length, f.visible, state, f.allowed,
                     navigation, f.attr);
    cursorPos = state.cursorPos;
    overwrite = state.overwrite;
    if (state.changed) changed = true;
    if (inKeyList(exitKeys, key)) break;
    if (key == keyDown) {
      current = std::min(current + 1, last);
    } else if (key == keyEnter) {
      current = std::min(current + 1, last);
      cursorPos = 1;
    } else if (key == keyUp) {
      current = std::max(current - 1, 0);
    } else if (key == keyCtrlHome) {
      current = 0;
    } else if (key == keyCtrlEnd) {
      current = last;
    }
  }
  restoreRect(left, top, width + 1, height + 1);
  return key;
}

}  // namespace vendrax
