// The field loop of the entry screens and the small forms: a screen
// describes its fields, and the keys that move between them, as data and
// lets one loop edit them with the field editor. On the entry screens Enter
// and cursor down go to the next field, cursor up to the previous one;
// every other exit key is handed back to the screen.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Where a key moves the cursor: the next, previous, first or last field, or
// the same field again.
enum class FieldMove { next, previous, first, last, same };

struct MoveKey {
  std::string key;
  FieldMove move;
  // With a shared editing state, the cursor starts the field it moves to at
  // its first position.
  bool toFirstPosition = false;
};

struct FormKeys {
  std::vector<MoveKey> moves;
  // Moving on from the last field leaves the loop; otherwise the cursor
  // stays on it.
  bool leaveAfterLast = true;
};

// Enter and cursor down to the next field (past the last one leaves),
// cursor up to the previous one.
const FormKeys& entryFormKeys();

// What a screen adds to the loop.
struct FormHooks {
  // Called before each edit of a field (help text, status line, pick list).
  std::function<void(std::size_t field)> enter;
  // Called when a field was left with key; false edits the same field again
  // (a failed check), whatever the key was.
  std::function<bool(std::size_t field, const std::string& key)> leave;
  // Cursor up on the first field is handed back instead of staying there.
  bool returnUpOnFirst = false;
  // One editing state for all fields (the cursor position, kept within
  // the visible part of each field, and the typing mode; typing never
  // clears a field) instead of each field's initial state.
  FieldState* shared = nullptr;
};

// Edits fields from fields[current] on. Returns the key that left the loop
// (an exit key that moves nowhere) with current on the field it was pressed
// in; moving past the last field returns keyEnter with current ==
// fields.size(). A character that ended a field only as the second byte of
// a two-byte exit key moves nowhere: the field is edited again.
std::string editForm(std::span<FormField> fields, std::size_t& current, std::string_view exitKeys,
                     const FormHooks& hooks = {}, const FormKeys& keys = entryFormKeys());

}  // namespace vendrax
