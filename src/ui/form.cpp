/*
 * Edits one field at a time with inputField and uses the key that ended it to choose the next
 * field, through the table of moves. A key outside that table goes back to the caller, unless the
 * leave hook keeps the field.
 */
#include "ui/form.h"

#include <algorithm>

#include "platform/keys.h"

namespace vendrax {

const FormKeys& entryFormKeys() {
  static const FormKeys keys{
      .moves = {{keyEnter, FieldMove::next},
                {keyDown, FieldMove::next},
                {keyUp, FieldMove::previous}},
      .leaveAfterLast = true,
  };
  return keys;
}

std::string editForm(std::span<FormField> fields, std::size_t& current, std::string_view exitKeys,
                     const FormHooks& hooks, const FormKeys& keys) {
  std::string formKeys;
  for (const MoveKey& m : keys.moves) formKeys += m.key;
  formKeys += exitKeys;
  while (current < fields.size()) {
    FormField& f = fields[current];
    if (hooks.enter) hooks.enter(current);
    const int visible = f.visible > 0 ? f.visible : f.length;
    // A fresh copy on every pass: a field edited again after a failed check starts from its
    // initial state, whereas a shared state carries over.
    FieldState own = f.initial;
    FieldState& state = hooks.shared != nullptr ? *hooks.shared : own;
    if (hooks.shared != nullptr) {
      state.decimal = f.initial.decimal;
      // With 5 visible characters, a cursor coming from position 12 of a longer field starts at 5.
      state.cursorPos = std::clamp(state.cursorPos, 1, std::min(visible, f.length));
      state.started = true;
    }
    const std::string fieldKeys = formKeys + f.exitKeys;
    const std::string key =
        inputField(f.text, f.col, f.row, f.length, visible, state, f.allowed, fieldKeys, f.attr);
    if (hooks.leave && !hooks.leave(current, key)) continue;
    // The leave hook above has already seen this key.
    if (!holdsKey(fieldKeys, key)) {
      // A character that ended the field as the second byte of a function
      // key (";" of F1 .. "@" of F6) is no key of the screen.
      continue;
    }
    const auto move = std::find_if(keys.moves.begin(), keys.moves.end(),
                                   [&](const MoveKey& m) { return m.key == key; });
    if (move == keys.moves.end()) return key;
    // Cannot wrap around, since the loop runs only while there is a field at current.
    const std::size_t last = fields.size() - 1;
    switch (move->move) {
      case FieldMove::next:
        // On the last field this makes current equal fields.size() and ends the loop; keyEnter is
        // returned even if cursor down was pressed.
        if (current < last || keys.leaveAfterLast) ++current;
        break;
      case FieldMove::previous:
        if (current > 0) {
          --current;
        } else if (hooks.returnUpOnFirst) {
          return key;
        }
        break;
      case FieldMove::first:
        current = 0;
        break;
      case FieldMove::last:
        current = last;
        break;
      case FieldMove::same:
        break;
    }
    if (move->toFirstPosition && hooks.shared != nullptr) hooks.shared->cursorPos = 1;
  }
  return keyEnter;
}

}  // namespace vendrax
