#include "ui/form.h"

#include "platform/keys.h"

namespace vendrax {

std::string editForm(std::span<FormField> fields, std::size_t& current, std::string_view exitKeys,
                     const FormHooks& hooks) {
  const std::string keys = keyEnter + keyDown + keyUp + std::string(exitKeys);
  while (current < fields.size()) {
    FormField& f = fields[current];
    if (hooks.enter) hooks.enter(current);
    FieldState state = f.initial;
    const std::string fieldKeys = keys + f.exitKeys;
    const std::string key =
        inputField(f.text, f.col, f.row, f.length, f.visible > 0 ? f.visible : f.length, state,
                   f.allowed, fieldKeys, f.attr);
    if (hooks.leave && !hooks.leave(current, key)) continue;
    if (!holdsKey(fieldKeys, key)) {
      // A character that ended the field as the second byte of a function
      // key (";" of F1 .. "@" of F6) is no key of the screen: the field is
      // edited again.
      continue;
    }
    if (key == keyEnter || key == keyDown) {
      ++current;
    } else if (key == keyUp) {
      if (current > 0) {
        --current;
      } else if (hooks.returnUpOnFirst) {
        return key;
      }
    } else {
      return key;
    }
  }
  return keyEnter;
}

}  // namespace vendrax
