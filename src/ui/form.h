// The field loop of the entry screens: a screen describes its fields as data
// and lets one loop edit them with the field editor. Enter and cursor down
// go to the next field, cursor up to the previous one; every other exit key
// is handed back to the screen.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ui/input.h"

namespace vendrax {

// One field of an entry screen.
struct FormField {
  int col = 1;
  int row = 1;
  int length = 1;
  // Characters shown; 0 shows the whole length.
  int visible = 0;
  std::string allowed;
  // Keys that end this field besides the form's own (a pick list's paging).
  std::string exitKeys;
  int attr = 112;
  // The value, in/out (returned without trailing blanks).
  std::string text;
  // The editor state each time the field is entered (cursor 1, not started,
  // overwrite, unless the screen says otherwise).
  FieldState initial{};
};

// What a screen adds to the loop.
struct FormHooks {
  // Called before each edit of a field (help text, status line, pick list).
  std::function<void(std::size_t field)> enter;
  // Called when a field was left with key; false edits the same field again
  // (a failed check), whatever the key was.
  std::function<bool(std::size_t field, const std::string& key)> leave;
  // Cursor up on the first field is handed back instead of staying there.
  bool returnUpOnFirst = false;
};

// Edits fields from fields[current] on. Returns the key that left the loop
// with current on the field it was pressed in; moving past the last field
// returns keyEnter with current == fields.size().
std::string editForm(std::span<FormField> fields, std::size_t& current, std::string_view exitKeys,
                     const FormHooks& hooks = {});

}  // namespace vendrax
