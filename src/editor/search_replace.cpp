// Search, search again and replace, with their settings form.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/editor_session.h"
#include "editor/form_dialog.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr int formLabelColumn = 15;
constexpr int formFirstRow = 15;

// A length of 1 makes a yes/no field, a greater one a text field showing 20 characters. index
// counts the rows from formFirstRow, so index 2 stands on row 17.
FormDialogField formField(const char* label, std::string value, int index, int length) {
  return {std::string(utf8ToCp437(label)),
          std::move(value),
          formLabelColumn,
          formFirstRow + index,
          length,
          length == 1 ? 1 : 20,
          std::string(length == 1 ? charsYesNo : charsAll),
          editFieldAttr()};
}

// A found place counts for "whole words only" when the characters around it
// are separators (or the line ends there).
bool isWholeWord(const std::string& line, std::size_t pos, std::size_t length) {
  const auto separator = [](char c) { return wordSeparators.find(c) != std::string_view::npos; };
  if (pos > 0 && !separator(line[pos - 1])) return false;
  const std::size_t after = pos + length;
  return after >= line.size() || separator(line[after]);
}

}  // namespace

// The lengths of the texts kept in run_.carried; freeTextMemory() takes them off the budget.
long searchTextsLength(const EditorRunState& run) {
  return static_cast<long>(run.carried.searchText.size() + run.carried.replaceSearch.size() +
                           run.carried.replaceWith.size());
}

// The next place of pattern in line lineNo from 0-based position from on,
// or npos; with ignoreCase the line is compared in lower case.
std::size_t EditorSession::findIn(int lineNo, const std::string& pattern, std::size_t from,
                                  bool ignoreCase, bool wholeWord) {
  // With ignoreCase the pattern must already be in lower case, which both callers see to. A
  // position found in the lower-case copy is used in the line itself, so lowerCase has to keep the
  // length. A start past the end of the line finds nothing.
  const std::string& original = line(lineNo);
  const std::string haystack = ignoreCase ? lowerCase(original) : original;
  // After a place rejected by the whole word test the search goes on one character later, so
  // overlapping places are not missed.
  for (std::size_t pos = haystack.find(pattern, from); pos != std::string::npos;
       pos = haystack.find(pattern, pos + 1)) {
    if (!wholeWord || isWholeWord(haystack, pos, pattern.size())) return pos;
  }
  return std::string::npos;
}

void EditorSession::showPlace(std::size_t textLength) {
  // Scrolls right until the end of the place fits. With 78 columns, hScroll_ 1, the cursor in
  // column 76 and 5 characters, 81 >= 79 sets hScroll_ to 4, which shows columns 4 to 81.
  if (static_cast<int>(textLength) + curCol_ >= hScroll_ + textWidth_) {
    hScroll_ = static_cast<int>(textLength) + curCol_ - textWidth_ + 1;
  }
  if (curCol_ < hScroll_) hScroll_ = 1;
}

void EditorSession::search(SearchStart start) {
  if (start == SearchStart::askSettings) {
    std::array<FormDialogField, 3> fields = {
        formField("Suchen nach           : ", run_.carried.searchText, 0, 80),
        formField("Groß-/Klein ignorieren: ", run_.carried.searchIgnoreCase, 1, 1),
        formField("Nur Wort              : ", run_.carried.searchWholeWord, 2, 1),
    };
    // The form works with the editor's own typing mode, and a change made there stays in force
    // even after Esc.
    bool overwrite = overwrite_ == 1;
    bool formChanged = false;
    const std::string key = formDialog(" Suchen (Start mit CTRL+RETURN) ", fields,
                                       keyEsc + keyCtrlEnter, 4, overwrite, formChanged);
    overwrite_ = overwrite ? 1 : 0;
    // Leaves before the settings are stored, so what was typed into the form is dropped and the
    // next Ctrl+W uses the old ones.
    if (key == keyEsc) return;
    run_.carried.searchText = fields[0].value;
    run_.carried.searchIgnoreCase = fields[1].value;
    run_.carried.searchWholeWord = fields[2].value;
  }
  const bool ignoreCase = run_.carried.searchIgnoreCase == "j";
  // An empty search text looks for a blank.
  std::string pattern = run_.carried.searchText.empty() ? " " : run_.carried.searchText;
  if (ignoreCase) pattern = lowerCase(pattern);
  std::size_t from = static_cast<std::size_t>(curCol_);  // the place under the cursor is passed
  // Later lines are searched from their start. The search ends at the last line without wrapping
  // round, and without a hit the cursor stays where it was.
  for (int l = curLine_; l <= lastLine_; ++l, from = 0) {
    const std::size_t pos =
        findIn(l, pattern, from, ignoreCase, run_.carried.searchWholeWord == "j");
    if (pos == std::string::npos) continue;
    // cursorRow_ is left alone, so the line found appears on the row where the cursor already
    // stands.
    curLine_ = l;
    curCol_ = static_cast<int>(pos) + 1;
    showPlace(run_.carried.searchText.size());
    break;
  }
  redrawAll();
}

// What the replace form asked for.
struct EditorSession::ReplaceSettings {
  // A blank for an empty search text; in lower case when ignoring case.
  std::string pattern;
  // The search text as typed, for scrolling the window to a place.
  std::size_t searchLength = 0;
  // May be empty; the places found are then simply removed.
  std::string replacement;
  bool ignoreCase = true;
  bool wholeWord = false;
  // Asks before each replacement; the place is then shown even when show is off.
  bool ask = true;
  bool show = true;
};

// Goes from the start of the cursor's line, not from its column, to the last line. replaceInLine()
// moves the cursor to each place, so line and column are saved first and put back at the end.
// Replacements already made stay when the run is broken off.
void EditorSession::replace() {
  const std::optional<ReplaceSettings> settings = askReplaceSettings();
  if (!settings) return;
  const int savedLine = curLine_;
  const int savedCol = curCol_;
  int skipped = 0;
  for (int l = curLine_; l <= lastLine_; ++l) {
    if (!replaceInLine(l, *settings, skipped)) break;
  }
  curLine_ = savedLine;
  curCol_ = savedCol;
  redrawAll();
  if (skipped > 0) {
    const std::vector<std::string> notice = {
        std::string("Nicht ersetzt, weil die Zeile zu lang würde: "_cp) + std::to_string(skipped)};
    messageBox("", notice);
  }
}

std::optional<EditorSession::ReplaceSettings> EditorSession::askReplaceSettings() {
  std::array<FormDialogField, 6> fields = {
      formField("Suchen nach           : ", run_.carried.replaceSearch, 0, 80),
      formField("Ersetzen durch        : ", run_.carried.replaceWith, 1, 80),
      formField("Groß-/Klein ignorieren: ", "j", 2, 1),
      formField("Nur Wort              : ", "n", 3, 1),
      formField("Nachfragen            : ", "j", 4, 1),
      formField("Positionsanzeige      : ", "j", 5, 1),
  };
  bool overwrite = overwrite_ == 1;
  bool formChanged = false;
  const std::string key = formDialog(" Ersetzen (Start mit CTRL+RETURN) ", fields,
                                     keyEsc + keyCtrlEnter, 4, overwrite, formChanged);
  overwrite_ = overwrite ? 1 : 0;
  if (key == keyEsc) return std::nullopt;
  // Only the two texts are kept for the next call; the four yes/no fields start again from their
  // defaults.
  run_.carried.replaceSearch = fields[0].value;
  run_.carried.replaceWith = fields[1].value;
  // For an empty search text pattern is one blank while searchLength is 0, so code that cuts the
  // line must use the pattern's size.
  ReplaceSettings settings{
      .pattern = fields[0].value.empty() ? " " : fields[0].value,
      .searchLength = fields[0].value.size(),
      .replacement = fields[1].value,
      .ignoreCase = fields[2].value == "j",
      .wholeWord = fields[3].value == "j",
      .ask = fields[4].value == "j",
      .show = fields[5].value == "j",
  };
  if (settings.ignoreCase) settings.pattern = lowerCase(settings.pattern);
  return settings;
}

bool EditorSession::replaceInLine(int lineNo, const ReplaceSettings& settings, int& skipped) {
  std::size_t from = 0;
  // The line is searched afresh after each step because a replacement shifts what follows it.
  for (std::size_t pos; (pos = findIn(lineNo, settings.pattern, from, settings.ignoreCase,
                                      settings.wholeWord)) != std::string::npos;) {
    curLine_ = lineNo;
    curCol_ = static_cast<int>(pos) + 1;
    showPlace(settings.searchLength);
    if (settings.ask || settings.show) showFoundPlace(settings.pattern.size());
    if (settings.ask) {
      // "j" is preset, so Enter alone replaces.
      std::string answer = "j";
      const std::string reply =
          inputDialog("", {}, "Ersetzen: ", answer, 1, 1, "jn", keyEsc + keyEnter);
      // Esc ends the whole replace, not just this line; any answer other than "j" passes over this
      // one place.
      if (reply == keyEsc) return false;
      if (answer != "j") {
        from = pos + 1;  // passed over: go on after this place
        continue;
      }
    }
    if (!memoryAllowsReplacement()) return false;
    if (replaceAt(lineNo, pos, settings)) {
      // Goes on behind the inserted text, so it is not searched itself. Replacing "a" with "aa" at
      // position 0 continues at 2; otherwise the loop would never end.
      from = pos + settings.replacement.size();
    } else {
      // The place is left unreplaced but the line is searched further; replace() reports the count
      // at the end.
      ++skipped;
      from = pos + 1;
    }
  }
  return true;
}

void EditorSession::showFoundPlace(std::size_t length) {
  redrawAll();
  // The text found, in the line's own letters, highlighted where it is
  // visible.
  const int first = std::max(curCol_, hScroll_);
  // end lies one past the last highlighted column. Column 76 with 5 characters, hScroll_ 4 and 78
  // columns gives min(81, 82) = 81, so five cells are printed from textLeft_ + 72.
  const int end = std::min(curCol_ + static_cast<int>(length), hScroll_ + textWidth_);
  if (end > first) {
    printAt(textLeft_ + first - hScroll_, cursorRow_,
            line(curLine_).substr(static_cast<std::size_t>(first - 1),
                                  static_cast<std::size_t>(end - first)),
            editBlockAttr());
  }
}

// The count lives in run_.carried, so it runs on from one replace to the next and includes places
// that replaceAt() then refuses. freeTextMemory() goes through the whole line table, and the ||
// spares that work on the other ten calls.
bool EditorSession::memoryAllowsReplacement() {
  // Looked at before every eleventh replacement of the run.
  if (++run_.carried.replacements % 11 != 0 || freeTextMemory() >= minFree_) return true;
  const std::vector<std::string> notice = {"        Zu wenig Speicher",
                                           "Der Ersetzvorgang wird abgebrochen"};
  messageBox("", notice);
  return false;
}

bool EditorSession::replaceAt(int lineNo, std::size_t pos, const ReplaceSettings& settings) {
  std::string& text = line(lineNo);
  // Built apart from the line, so a result that is too long leaves the text untouched. The
  // pattern's size is what is cut out, which is right for the blank that stands in for an empty
  // search text too.
  std::string replaced =
      text.substr(0, pos) + settings.replacement + text.substr(pos + settings.pattern.size());
  if (static_cast<int>(replaced.size()) > maxLineLength_) return false;
  text = std::move(replaced);
  changed_ = true;
  return true;
}

}  // namespace vendrax
