// Keyboard input: the one wait for a key (with the mouse acting as cursor
// keys, Return and Esc), the field editor of every entry screen, and the
// small dialog that asks for one value.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vendrax {

// True when key occurs in the key list (key strings joined): a substring
// test, so a list also holds the second characters of its two-character
// keys. An empty key is in no list.
bool inKeyList(std::string_view list, std::string_view key);

// True when key is one of the keys of the list itself: unlike inKeyList,
// the second character of a two-character key (";" of F1) does not count.
bool holdsKey(std::string_view list, std::string_view key);

// Waits for the next key. With a mouse, a move of more than one cell gives
// a cursor key (vertical wins), the left button keyEnter and any other
// button keyEsc.
std::string waitKey();

// Forgets a button seen held by an earlier wait, as at start-up: the next
// button down is a new press.
void forgetHeldButton();

// The key waiting now, or "" when there is none; never waits.
std::string pollKey();

// The editing state of one field between calls: cursor position 1..length;
// started false makes the first typed character at position 1 replace the
// old contents (set at the first key); overwrite false inserts, true
// overwrites (Ins toggles); changed is set when the text was touched.
// decimal: the field holds a number, so a typed "," is typed as "." (the
// decimal point the files hold).
struct FieldState {
  int cursorPos = 1;
  bool started = false;
  bool overwrite = true;
  bool changed = false;
  bool decimal = false;
};

// Edits a field of length characters in place at (col, row), showing
// visible of them (the field scrolls sideways when visible < length).
// text: in/out, at most length characters, returned without trailing
// blanks. allowed: the characters that may be typed. exitKeys: key strings
// joined; a two-character key in it ends the field at once, a one-character
// key after it has been handled (letters never end a field). Returns the
// key that ended the input.
std::string inputField(std::string& text, int col, int row, int length, int visible,
                       FieldState& state, std::string_view allowed, std::string_view exitKeys,
                       int attr);

// Typing one character into a field padded to length, as inputField does
// it: overwrite (or at the last position) replaces, insert shifts right and
// is refused when the last character is not a blank. The cursor moves on
// unless it is on the last position or the insert was refused.
void typeFieldChar(std::string& text, int length, int& cursorPos, int overwrite, char c);

// The editing keys of a field padded to length (Ins, cursor, Home, End,
// Del, Backspace, word moves, Ctrl+T, Ctrl+Y, Ctrl+P), with deleted as the
// buffer of Ctrl+T/Ctrl+Y/Ctrl+P. Returns true when the key counts as a
// change of the text; any other key has no effect.
bool applyFieldEditKey(std::string& text, int length, int& cursorPos, int& overwrite,
                       std::string_view key, std::string& deleted);

// A box with the lines, a prompt and one field of length characters
// (visible shown); bottom border on row 21. text: in/out. Returns the key
// that ended the field.
std::string inputDialog(std::string_view title, std::span<const std::string> lines,
                        std::string_view prompt, std::string& text, int length, int visible,
                        std::string_view allowed, std::string_view exitKeys);

}  // namespace vendrax
