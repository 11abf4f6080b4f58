// Search, search again and replace, with their settings form.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/editor_session.h"
#include "editor/form_dialog.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "session/state.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr int formLabelColumn = 15;
constexpr int formFirstRow = 15;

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

long searchTextsLength() {
  return static_cast<long>(editorRun.carried.searchText.size() +
                           editorRun.carried.replaceSearch.size() +
                           editorRun.carried.replaceWith.size());
}

// The next place of pattern in line lineNo from 0-based position from on,
// or npos; with ignoreCase the line is compared in lower case.
std::size_t EditorSession::findIn(int lineNo, const std::string& pattern, std::size_t from,
                                  bool ignoreCase, bool wholeWord) {
  const std::string& original = line(lineNo);
  const std::string haystack = ignoreCase ? lowerCase(original) : original;
  for (std::size_t pos = haystack.find(pattern, from); pos != std::string::npos;
       pos = haystack.find(pattern, pos + 1)) {
    if (!wholeWord || isWholeWord(haystack, pos, pattern.size())) return pos;
  }
  return std::string::npos;
}

void EditorSession::showPlace(std::size_t textLength) {
  if (static_cast<int>(textLength) + curCol_ >= hScroll_ + textWidth_) {
    hScroll_ = static_cast<int>(textLength) + curCol_ - textWidth_ + 1;
  }
  if (curCol_ < hScroll_) hScroll_ = 1;
}

void EditorSession::search(bool askSettings) {
  if (askSettings) {
    std::array<FormDialogField, 3> fields = {
        formField("Suchen nach           : ", editorRun.carried.searchText, 0, 80),
        formField("Groß-/Klein ignorieren: ", editorRun.carried.searchIgnoreCase, 1, 1),
        formField("Nur Wort              : ", editorRun.carried.searchWholeWord, 2, 1),
    };
    bool overwrite = overwrite_ == 1;
    bool formChanged = false;
    const std::string key = formDialog(" Suchen (Start mit CTRL+RETURN) ", fields,
                                       keyEsc + keyCtrlEnter, 4, overwrite, formChanged);
    overwrite_ = overwrite ? 1 : 0;
    if (key == keyEsc) return;
    editorRun.carried.searchText = fields[0].value;
    editorRun.carried.searchIgnoreCase = fields[1].value;
    editorRun.carried.searchWholeWord = fields[2].value;
  }
  const bool ignoreCase = editorRun.carried.searchIgnoreCase == "j";
  std::string pattern = editorRun.carried.searchText.empty() ? " " : editorRun.carried.searchText;
  if (ignoreCase) pattern = lowerCase(pattern);
  std::size_t from = static_cast<std::size_t>(curCol_);  // the place under the cursor is passed
  for (int l = curLine_; l <= lastLine_; ++l, from = 0) {
    const std::size_t pos =
        findIn(l, pattern, from, ignoreCase, editorRun.carried.searchWholeWord == "j");
    if (pos == std::string::npos) continue;
    curLine_ = l;
    curCol_ = static_cast<int>(pos) + 1;
    showPlace(editorRun.carried.searchText.size());
    break;
  }
  redrawAll();
}

void EditorSession::replace() {
  std::array<FormDialogField, 6> fields = {
      formField("Suchen nach           : ", editorRun.carried.replaceSearch, 0, 80),
      formField("Ersetzen durch        : ", editorRun.carried.replaceWith, 1, 80),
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
  if (key == keyEsc) return;
  editorRun.carried.replaceSearch = fields[0].value;
  editorRun.carried.replaceWith = fields[1].value;
  const std::string& replacement = fields[1].value;
  const bool ignoreCase = fields[2].value == "j";
  const bool wholeWord = fields[3].value == "j";
  const bool ask = fields[4].value == "j";
  const bool show = fields[5].value == "j";
  std::string pattern = fields[0].value.empty() ? " " : fields[0].value;
  if (ignoreCase) pattern = lowerCase(pattern);

  const int savedLine = curLine_;
  const int savedCol = curCol_;
  int skipped = 0;
  bool stop = false;
  for (int l = curLine_; l <= lastLine_ && !stop; ++l) {
    std::size_t from = 0;
    for (std::size_t pos;
         !stop && (pos = findIn(l, pattern, from, ignoreCase, wholeWord)) != std::string::npos;) {
      curLine_ = l;
      curCol_ = static_cast<int>(pos) + 1;
      showPlace(fields[0].value.size());
      if (ask || show) {
        redrawAll();
        // The text found, in the line's own letters, highlighted where it
        // is visible.
        const int first = std::max(curCol_, hScroll_);
        const int end = std::min(curCol_ + static_cast<int>(pattern.size()), hScroll_ + textWidth_);
        if (end > first) {
          printAt(textLeft_ + first - hScroll_, cursorRow_, line(l).substr(first - 1, end - first),
                  editBlockAttr());
        }
      }
      if (ask) {
        std::string answer = "j";
        const std::string reply =
            inputDialog("", {}, "Ersetzen: ", answer, 1, 1, "jn", keyEsc + keyEnter);
        if (reply == keyEsc) {
          stop = true;
          break;
        }
        if (answer != "j") {
          from = pos + 1;  // passed over: go on after this place
          continue;
        }
      }
      if (++editorRun.carried.replacements % 11 == 0 && freeTextMemory() < minFree_) {
        const std::vector<std::string> notice = {"        Zu wenig Speicher",
                                                 "Der Ersetzvorgang wird abgebrochen"};
        messageBox("", notice);
        stop = true;
        break;
      }
      std::string& text = line(l);
      std::string replaced = text.substr(0, pos) + replacement + text.substr(pos + pattern.size());
      if (static_cast<int>(replaced.size()) <= maxLineLength_) {
        text = std::move(replaced);
        changed_ = true;
        from = pos + replacement.size();
      } else {
        ++skipped;
        from = pos + 1;
      }
    }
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

}  // namespace vendrax
