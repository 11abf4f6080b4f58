/*
 * Lays out labelled fields, optionally in a framed box, and hands them to editForm for editing.
 * The fields' own positions determine the box; the screen under it is saved before drawing and
 * restored at the end. Values are copied into the form's field type and back again, while a shared
 * state carries the typing mode from field to field.
 */
#include "editor/form_dialog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "ui/form.h"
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

// Enter and cursor down to the next field (Enter to its start), cursor up
// to the previous one, Ctrl+Home and Ctrl+End to the first and the last;
// the last field keeps the cursor. Ctrl+Y has emptied the field.
const FormKeys& formDialogKeys() {
  static const FormKeys keys{
      .moves = {{keyEnter, FieldMove::next, true},
                {keyDown, FieldMove::next},
                {keyUp, FieldMove::previous},
                {keyCtrlHome, FieldMove::first},
                {keyCtrlEnd, FieldMove::last},
                {keyCtrlY, FieldMove::same}},
      .leaveAfterLast = false,
  };
  return keys;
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
    // right lies one past the last cell. A label of 24 characters at column 15 with 20 visible
    // cells gives 59, so width is 44; a margin of 4 then makes left 7 and width 60.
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
  // One column and one row more than the box are saved; restoreRect must get the same four
  // numbers.
  saveRect(left, top, width + 1, height + 1);
  if (margin != 0) {
    drawWindow(left, top, width, height, title, searchFrameAttr(), searchTextAttr(), searchStyle(),
               1);
  }
  for (const auto& f : fields) {
    printAt(f.col, f.row, f.label, searchTextAttr());
    printAt(f.col + labelLength(f), f.row,
            padRight(f.value, f.visible).substr(0, static_cast<std::size_t>(f.visible)), f.attr);
  }

  std::vector<FormField> edited;
  for (const auto& f : fields) {
    FormField e;
    e.col = f.col + labelLength(f);
    e.row = f.row;
    e.length = f.length;
    e.visible = f.visible;
    e.allowed = f.allowed;
    e.attr = f.attr;
    e.text = f.value;
    edited.push_back(std::move(e));
  }
  FieldState shared{.cursorPos = 1, .started = true, .overwrite = overwrite};
  FormHooks hooks;
  hooks.shared = &shared;
  hooks.leave = [&](std::size_t, const std::string&) {
    // changed is only ever set here, so leaving an unchanged field later does not clear it.
    if (shared.changed) changed = true;
    return true;
  };
  std::size_t current = 0;
  const std::string key = editForm(edited, current, exitKeys, hooks, formDialogKeys());
  // The values go back whatever key ended the form, so a caller that treats Esc as cancel has to
  // discard them itself.
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].value = edited[i].text;
  overwrite = shared.overwrite;
  restoreRect(left, top, width + 1, height + 1);
  return key;
}

}  // namespace vendrax
