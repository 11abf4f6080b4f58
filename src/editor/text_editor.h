// The full-screen text editor of the notes pad and the index cards: a text
// of up to 100 lines in memory, edited in a framed window, and the text file
// it is loaded from and saved to.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "session/run_state.h"

namespace vendrax {

inline constexpr int maxTextLines = 100;

// Lines 1 .. 100 of a text. Any other index is a processing error, so a
// command that miscounts fails instead of writing outside the text.
class TextLines {
 public:
  std::string& operator[](int i) { return lines_[index(i)]; }
  const std::string& operator[](int i) const { return lines_[index(i)]; }
  auto begin() { return lines_.begin(); }
  auto end() { return lines_.end(); }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

 private:
  static std::size_t index(int i);
  std::array<std::string, maxTextLines> lines_;
};

// The text of one editor call, owned by the caller.
struct EditorText {
  TextLines lines;
  // The highest line that belongs to the text; every line after it is empty.
  int lastLine = 1;
  // The lines of the file that loadText did not take in, as they stood
  // there; saveText writes them back after the text so they are not lost.
  std::string unreadRest;
};

// Every line empty, lastLine 1, nothing unread.
void clearText(EditorText& text);

// Reads the text file into lines 1.. (lines longer than maxLineLength cut),
// at most 100 lines and as far as the free text memory of the run's budget
// allows (otherwise with the notice "Zu wenig Speicher"); lastLine is the
// line after the last one read, at most 100. A missing file is a processing
// error.
void loadText(EditorText& text, std::string_view fileName, int maxLineLength,
              const EditorRunState& run);

// Writes lines 1 .. the last non-empty line, each with CR LF, then the
// unread rest, replacing the file all or nothing.
void saveText(const EditorText& text, std::string_view fileName);

// The editor's window, frame included: the text area is two columns and
// two rows smaller. The title is centred on the top border, info shown at
// its right.
struct EditorWindow {
  int col = 2;
  int row = 7;
  int width = 74;
  int height = 15;
  std::string_view title;
  std::string_view info;
};

struct EditorOptions {
  // The longest line.
  int maxLineLength = 74;
  // The keys that end the editor.
  std::string_view exitKeys;
  // The border set of the line drawing, 1..4.
  int lineStyle = 4;
};

struct EditorResult {
  // The key of the exit keys that ended the editor.
  std::string lastKey;
  // Whether the text was changed (the caller then saves it).
  bool changed = false;
};

// Edits text in the window until a key of the exit keys. The caller saves
// and restores the screen around the call. The search and replace
// settings and the last line-drawing direction are taken from run and left
// there for the next call.
EditorResult editText(EditorText& text, const EditorWindow& window, const EditorOptions& options,
                      EditorRunState& run);

}  // namespace vendrax
