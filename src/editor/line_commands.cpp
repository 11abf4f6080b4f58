// The commands that change the line structure: insert and delete lines,
// split and join, delete a line and put deleted text back, tab.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_session.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "ui/input.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

// Column of the first non-blank character, 0 for a blank line.
int indentOf(const std::string& line) {
  const auto pos = line.find_first_not_of(' ');
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

}  // namespace

bool EditorSession::insertLines(int p, int n) {
  bool full = lastLine_ + n > maxTextLines || p + n - 1 > maxTextLines;
  // Lines at the end of the table would be pushed out, so they must be empty; with n = 1 the last
  // two are looked at. All tests come before the first move, so a refused insert leaves the text
  // as it was.
  for (int i = std::max(0, maxTextLines - n); i <= maxTextLines && !full; ++i) {
    full = !line(i).empty();
  }
  if (full) {
    textMemoryFull();
    return false;
  }
  // Runs from the end upwards so that no line is overwritten before it has moved.
  for (int i = lastLine_; i >= p; --i) line(i + n) = std::move(line(i));
  // A moved-from string has no defined content, so the opened lines are cleared explicitly.
  for (int i = p; i < p + n; ++i) line(i).clear();
  lastLine_ += n;
  // An anchor below p goes down with its line; one at p or above keeps its number.
  if (blockMode_ && p < anchor_) anchor_ = std::min(anchor_ + n, maxTextLines);
  return true;
}

bool EditorSession::openLineAtCursor() {
  // The cursor's line moves down with its text; line 100 has no line below.
  if (curLine_ == maxTextLines) {
    textMemoryFull();
    return false;
  }
  return insertLines(curLine_, 1);
}

void EditorSession::deleteLines(int p, int n) {
  // Only lines inside the text count: p = 8 and n = 5 with a last line of 10 give m = 3. For p
  // past the last line m is not positive and nothing happens.
  const int m = std::min(p + n - 1, lastLine_) - p + 1;
  if (m <= 0) return;
  for (int i = p; i + m <= lastLine_; ++i) line(i) = std::move(line(i + m));
  for (int i = lastLine_ - m + 1; i <= lastLine_; ++i) line(i).clear();
  // An emptied text still has one line.
  lastLine_ = std::max(1, lastLine_ - m);
  // The anchor moves up with its line; on a removed line it goes to p.
  if (blockMode_ && anchor_ > p) anchor_ = anchor_ >= p + m ? anchor_ - m : p;
}

void EditorSession::splitLine() {
  // A copy is needed because openLineAtCursor() moves the text down and clears this line.
  const std::string current = line(curLine_);
  curCol_ = std::min(curCol_, static_cast<int>(current.size()) + 1);
  int indent = curLine_ > 1 ? indentOf(line(curLine_ - 1)) : 0;
  if (indent == 0) indent = indentOf(current);
  if (indent == 0) indent = 1;
  // The indent comes from the line above, else from the line itself, else it is column 1. Limiting
  // it to the cursor column (indent 5 with the cursor in column 3 gives 3) also keeps the new line
  // from getting longer than the old one.
  indent = std::min(indent, curCol_);
  if (!openLineAtCursor()) return;

  line(curLine_) = current.substr(0, static_cast<std::size_t>(curCol_ - 1));
  line(curLine_ + 1) = trimRight(std::string(static_cast<std::size_t>(indent - 1), ' ') +
                                 current.substr(static_cast<std::size_t>(curCol_ - 1)));
  noteLine(curLine_ + 1);
  curCol_ = indent;
  changed_ = true;

  drawLine(curLine_, cursorRow_);
  ++curLine_;
  if (cursorRow_ == bottomRow_) {
    scrollArea(textTop_, Scroll::up);
  } else {
    scrollArea(cursorRow_, Scroll::down);
    ++cursorRow_;
  }
}

void EditorSession::joinLine() {
  if (curLine_ == 1 || lineLength(curLine_ - 1) + lineLength(curLine_) > maxLineLength_) return;
  curCol_ = std::max(1, lineLength(curLine_ - 1));
  line(curLine_ - 1) += line(curLine_);
  // Below the last line there is only an empty line to join, which changes no text.
  if (curLine_ <= lastLine_) changed_ = true;
  deleteLines(curLine_, 1);
  --curLine_;
  // In the top row the joined line takes the place of the old one, and the rows below already show
  // the right lines.
  if (cursorRow_ == textTop_) return;
  if (cursorRow_ < bottomRow_) scrollArea(cursorRow_, Scroll::up);
  --cursorRow_;
  // Needs curLine_ and cursorRow_ already moved, since the line for the bottom row is worked out
  // from them.
  redrawFrom(bottomRow_);
}

void EditorSession::insertEmptyLine() {
  if (!openLineAtCursor()) return;
  changed_ = true;
  ++curLine_;
  // In the bottom row the cursor stays put and the window moves on by one line instead.
  if (cursorRow_ < bottomRow_) ++cursorRow_;
  redrawAll();
}

void EditorSession::deleteLine() {
  // The deleted line is kept for putBackDeleted(). If that would leave less than minFree_, the
  // user must confirm with "j" and Enter, and the buffer keeps its earlier content.
  if (freeTextMemory() < lineLength(curLine_) + minFree_) {
    const std::vector<std::string> lines = {
        std::string("Der Puffer zum Speichern gelöschter Texte ist voll"_cp)};
    std::string answer = "n";
    const std::string key = inputDialog("", lines, "Kein Undo möglich. Zeile trotzdem löschen? "_cp,
                                        answer, 1, 1, "jn", keyEsc + keyEnter);
    if (key != keyEnter || answer != "j") return;
  } else {
    // The '\r' marks a whole line; putBackDeleted() inserts text without one into the current
    // line.
    deletedText_ = line(curLine_) + '\r';
    deletedLineCount_ = 1;
  }
  if (curLine_ <= lastLine_) changed_ = true;
  deleteLines(curLine_, 1);
  if (cursorRow_ < bottomRow_) scrollArea(cursorRow_, Scroll::up);
  redrawFrom(bottomRow_);
}

void EditorSession::putBackDeleted() {
  if (deletedText_.empty()) return;
  // The buffer is not emptied, so it can be put back again; each time costs its full size.
  if (freeTextMemory() < static_cast<long>(deletedText_.size()) + minFree_) {
    textMemoryFull();
    return;
  }
  if (deletedText_.find('\r') != std::string::npos) {
    if (!insertLines(curLine_, deletedLineCount_)) return;
    int target = curLine_;
    std::size_t start = 0;
    // Each '\r' ends a line, and deletedLineCount_ limits the loop to the lines just opened.
    for (std::size_t cr; (cr = deletedText_.find('\r', start)) != std::string::npos &&
                         target < curLine_ + deletedLineCount_;
         start = cr + 1) {
      line(target) = deletedText_.substr(start, cr - start);
      noteLine(target++);
    }
  } else {
    std::string& current = line(curLine_);
    if (current.size() + deletedText_.size() > static_cast<std::size_t>(maxLineLength_)) {
      textMemoryFull();
      return;
    }
    current = insertChars(current, deletedText_, curCol_, false);
    noteLine(curLine_);
  }
  changed_ = true;
  redrawFrom(cursorRow_);
}

void EditorSession::tab() {
  tabTarget_ = curLine_ > 1 ? nextWordStart(line(curLine_ - 1), curCol_) : 0;
  // The cursor goes to the word start found in the line above, else to the next multiple of 8:
  // column 3 moves on by 5, column 8 by 8.
  int e = curCol_ < tabTarget_ ? tabTarget_ - curCol_ : 8 - curCol_ % 8;
  const int length = lineLength(curLine_);
  if (length + e > maxLineLength_) e = maxLineLength_ - length;
  if (curCol_ + e > maxLineLength_ || length + e > maxLineLength_) return;
  std::string padded = padRight(line(curLine_), maxLineLength_);
  padded.insert(static_cast<std::size_t>(curCol_ - 1),
                std::string(static_cast<std::size_t>(e), ' '));
  std::string result = trimRight(padded.substr(0, static_cast<std::size_t>(maxLineLength_)));
  // With the cursor to the right of the text only blanks were inserted and trimmed away again: the
  // cursor moves but the text does not count as changed.
  if (result != line(curLine_)) {
    line(curLine_) = std::move(result);
    changed_ = true;
  }
  curCol_ += e;
  // run() notices that block mode has ended and repaints the window.
  blockMode_ = false;
}

}  // namespace vendrax
