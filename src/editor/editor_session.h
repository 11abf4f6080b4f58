// Inside the editor: the state of one editText call and its commands. The
// core (display, line editor, cursor and page movement) and each group of
// commands live in their own source file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/text_editor.h"
#include "ui/screen.h"

namespace vendrax {

// Free text memory a line may not push below while editing and loading.
inline constexpr long minFreeEditing = 2000;
inline constexpr long minFreeLoading = 3000;

// The texts the search and replace settings hold, for the free text memory.
long searchTextsLength(const EditorRunState& run);

class EditorSession {
 public:
  EditorSession(EditorText& text, const EditorWindow& window, const EditorOptions& options,
                EditorRunState& run);

  // The window with its frame, title and info label, and the text area.
  void drawFrame(std::string_view title, std::string_view info);
  // The command loop; returns the exit key.
  std::string run();
  bool changed() const { return changed_; }

 private:
  // Display.
  // Line `line` on a screen row, in the attribute of the block display
  // rule, or in attr.
  void drawLine(int line, int screenRow);
  void drawLineIn(int line, int screenRow, int attr);
  void redrawFrom(int firstRow);
  void redrawAll() { redrawFrom(textTop_); }
  int lineAttr(int line) const;
  void showPosition();
  void scrollArea(int firstRow, Scroll direction);

  // The line editor on line curLine_; returns the key that ended it.
  std::string editLine(bool& lineChanged);
  std::string nextKey();
  void command(const std::string& key);

  // Cursor and page movement.
  void moveDown();
  void moveUp();
  void toWindowTop();
  void toWindowBottom();
  void toTextStart();
  void toTextEnd();
  void pageUp();
  void pageDown();
  void repeatPaging(const std::string& key);

  // Line commands.
  bool insertLines(int p, int n);
  // An empty line at the cursor, its text one line down (Enter, Ctrl+N).
  bool openLineAtCursor();
  void deleteLines(int p, int n);
  void splitLine();
  void joinLine();
  void insertEmptyLine();
  void deleteLine();
  void putBackDeleted();
  void tab();

  // Line blocks and line drawing.
  void toggleBlock();
  void deleteBlock();
  // Puts the box character for the cursor's move from oldCol (key the key
  // that moved it or ended the line editor) into the working copy of the
  // current line; false when no character fits.
  bool drawLineCharacter(std::string& copy, int oldCol, const std::string& key);
  // The box character the cell at col of the current line (working copy
  // copy) gets after the last move; none when no character fits.
  std::optional<char> boxCharacterAt(const std::string& copy, int col) const;
  // The visible columns of the working copy; while line drawing is on, the
  // cell under the cursor shows the box character that leaving line drawing
  // there would write.
  std::string shownCopy(const std::string& copy) const;

  // Search, with the settings form first (Ctrl+S) or again with the last
  // settings (Ctrl+W), and replace.
  enum class SearchStart { askSettings, lastSettings };
  void search(SearchStart start);
  void replace();
  // The steps of a replace: the form (none after Esc), the places of one
  // line (false when the replace ends there), the place found shown, the
  // memory check, and one replacement (false when the line would get too
  // long).
  struct ReplaceSettings;
  std::optional<ReplaceSettings> askReplaceSettings();
  bool replaceInLine(int lineNo, const ReplaceSettings& settings, int& skipped);
  void showFoundPlace(std::size_t length);
  bool memoryAllowsReplacement();
  bool replaceAt(int lineNo, std::size_t pos, const ReplaceSettings& settings);
  std::size_t findIn(int lineNo, const std::string& pattern, std::size_t from, bool ignoreCase,
                     bool wholeWord);
  // hScroll so that a found text of textLength at curCol can be seen.
  void showPlace(std::size_t textLength);

  // Free text memory, and the notice when it is short.
  long freeTextMemory() const;
  void textMemoryFull();
  // lastLine follows a line after it that became non-empty.
  void noteLine(int line);
  std::string& line(int i) { return text_.lines[i]; }
  int lineLength(int i) const { return static_cast<int>(text_.lines[i].size()); }

  EditorText& text_;
  // What the run keeps from one call to the next.
  EditorRunState& run_;
  int& lastLine_;
  int textLeft_, textTop_, textWidth_, textHeight_, bottomRow_;
  int maxLineLength_;
  std::string exitKeys_;
  std::string commandKeys_;
  int lineStyle_;

  int curLine_ = 1;
  int curCol_ = 1;
  int cursorRow_;
  int hScroll_ = 1;
  int overwrite_ = 0;
  bool blockMode_ = false;
  int anchor_ = 1;
  bool lineDrawing_ = false;
  std::string deletedText_;
  int deletedLineCount_ = 0;
  int tabTarget_ = 0;
  bool changed_ = false;
  long minFree_ = minFreeEditing;
  // A key read while paging keys were coalesced, handed to the next read.
  std::string pendingKey_;
};

}  // namespace vendrax
