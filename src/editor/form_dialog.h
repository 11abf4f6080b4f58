// A small form: labelled fields one below the other in an optional framed
// box, moved through with the cursor keys and ended by one of its exit keys.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vendrax {

struct FormDialogField {
  std::string label;
  std::string value;  // in/out
  int col = 1;        // of the label; the field follows it
  int row = 1;
  int length = 1;
  int visible = 1;
  std::string allowed;
  int attr = 7;
};

// Shows the fields (in a box of the search dialog's colours when margin is
// not 0) and edits them until a key of exitKeys, which it returns. Enter
// and cursor down go to the next field, cursor up to the previous one,
// Ctrl+Home / Ctrl+End to the first / last, Ctrl+Y empties the field.
// overwrite is the typing mode of all fields (Ins changes it); changed
// tells whether any field was changed. The screen under the box comes back.
std::string formDialog(std::string_view title, std::span<FormDialogField> fields,
                       std::string_view exitKeys, int margin, bool& overwrite, bool& changed);

}  // namespace vendrax
