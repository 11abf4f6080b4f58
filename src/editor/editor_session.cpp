/*
 * Runs an editing session in a framed window. run() alternates between editLine(), which edits a
 * blank-padded copy of the current line until a command key or a sideways scroll ends it, and
 * command(), which carries out that key. Text lines count from 1, and curLine_ is the line shown
 * on screen row cursorRow_. redrawFrom() derives the lines of the other rows from this pair, so a
 * command has to bring both up to date before it repaints. hScroll_ is the text column shown at
 * the left edge of the text area.
 */
#include "editor/editor_session.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "editor/editor_colours.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

// The window measures include the border: row 1 and height 25 give textTop_ 2, textHeight_ 23 and
// bottomRow_ 24. text and run are held by reference and must outlive the session; lastLine_ refers
// to text.lastLine, so the caller sees the line count change.
EditorSession::EditorSession(EditorText& text, const EditorWindow& window,
                             const EditorOptions& options, EditorRunState& run)
    : text_(text),
      run_(run),
      lastLine_(text.lastLine),
      textLeft_(window.col + 1),
      textTop_(window.row + 1),
      textWidth_(window.width - 2),
      textHeight_(window.height - 2),
      bottomRow_(window.row + window.height - 2),
      maxLineLength_(options.maxLineLength),
      exitKeys_(options.exitKeys),
      lineStyle_(std::clamp(options.lineStyle, 1, 4)),
      cursorRow_(window.row + 1) {
  // These keys end editLine() wherever the cursor stands. Backspace and Del are missing because
  // they are commands only in column 1 and in block mode; editLine() tests for that itself.
  commandKeys_ = exitKeys_ + keyDown + keyUp + keyCtrlHome + keyCtrlEnd + keyPgUp + keyPgDn +
                 keyCtrlPgUp + keyCtrlPgDn + keyEnter + keyTab + keyCtrlS + keyCtrlB + keyCtrlE +
                 keyCtrlY + keyCtrlP + keyCtrlN + keyCtrlL + keyCtrlW;
}

void EditorSession::drawFrame(std::string_view title, std::string_view info) {
  drawWindow(textLeft_ - 1, textTop_ - 1, textWidth_ + 2, textHeight_ + 2, title, editFrameAttr(),
             editTextAttr(), editStyle(), 0);
  std::string label = " " + std::string(info) + " ";
  // A label that is too long keeps its tail: a text width of 78 leaves room for its last 43
  // characters, put after " ...".
  const int room = textWidth_ - 35;
  if (static_cast<int>(label.size()) > room) {
    label = room <= 0 ? " ... "
                      : " ..." + label.substr(label.size() - static_cast<std::size_t>(room)) + " ";
  }
  printAt(textLeft_ + textWidth_ - static_cast<int>(label.size()) - 5, textTop_ - 1, label,
          editFrameAttr());
  redrawAll();
}

// Display --------------------------------------------------------------

int EditorSession::lineAttr(int line) const {
  // With the anchor on the current line nothing is marked here; editLine() itself paints the
  // current line in the block colour while block mode is on.
  if (blockMode_ && anchor_ != curLine_ && line >= std::min(anchor_, curLine_) &&
      line <= std::max(anchor_, curLine_)) {
    return editBlockAttr();
  }
  return editTextAttr();
}

void EditorSession::drawLine(int line, int screenRow) {
  drawLineIn(line, screenRow, lineAttr(line));
}

void EditorSession::drawLineIn(int line, int screenRow, int attr) {
  const std::string& s = text_.lines[line];
  // substr throws when it starts past the end of the string, so a line that ends left of the
  // visible columns is shown as blanks.
  const std::string_view shown =
      static_cast<int>(s.size()) >= hScroll_
          ? std::string_view(s).substr(static_cast<std::size_t>(hScroll_ - 1),
                                       static_cast<std::size_t>(textWidth_))
          : std::string_view();
  printAt(textLeft_, screenRow, padRight(shown, textWidth_), attr);
}

void EditorSession::redrawFrom(int firstRow) {
  int line = curLine_ + (firstRow - cursorRow_);
  for (int row = firstRow; row <= bottomRow_; ++row, ++line) {
    // Past the last line the inner loop blanks the remaining rows and the repaint is finished.
    if (line > lastLine_) {
      const std::string blanks(static_cast<std::size_t>(textWidth_), ' ');
      for (; row <= bottomRow_; ++row) printAt(textLeft_, row, blanks, editTextAttr());
      return;
    }
    if (line < 1) {
      printAt(textLeft_, row, std::string(static_cast<std::size_t>(textWidth_), ' '),
              editTextAttr());
    } else {
      drawLine(line, row);
    }
  }
}

void EditorSession::showPosition() {
  const std::string lineNo = padRight(" " + std::to_string(curLine_), 4);
  const std::string colNo = padRight(" " + std::to_string(curCol_), 5);
  printAt(textLeft_ + 5, textTop_ - 1, " Zeile" + lineNo + "Spalte" + colNo, editFrameAttr());
}

void EditorSession::scrollArea(int firstRow, Scroll direction) {
  if (bottomRow_ > firstRow)
    scrollRect(textLeft_, firstRow, textWidth_, bottomRow_ - firstRow + 1, direction);
}

// Line editor and command loop ------------------------------------------

std::string EditorSession::nextKey() {
  // The exchange empties pendingKey_, so a key kept by repeatPaging() is delivered once.
  if (!pendingKey_.empty()) return std::exchange(pendingKey_, std::string());
  return waitKey();
}

std::string EditorSession::shownCopy(const std::string& copy) const {
  // The box character goes into a display copy only; the working copy gets it from
  // drawLineCharacter().
  std::string shown = copy;
  if (lineDrawing_) {
    if (const std::optional<char> box = boxCharacterAt(copy, curCol_))
      shown[static_cast<std::size_t>(curCol_ - 1)] = *box;
  }
  return padRight(std::string_view(shown).substr(static_cast<std::size_t>(hScroll_ - 1),
                                                 static_cast<std::size_t>(textWidth_)),
                  textWidth_);
}

std::string EditorSession::editLine(bool& lineChanged) {
  // Padding to the full length lets the cursor stand and type to the right of the text; trimRight
  // removes the blanks again when the line is stored.
  std::string copy = padRight(line(curLine_), maxLineLength_);
  lineChanged = false;
  std::string lastKey = " ";
  for (;;) {
    // The cursor left the visible columns: the window scrolls sideways. The
    // key that moved it has been handled, so it is no command any more (a
    // Backspace that scrolls back must not join lines).
    if (curCol_ >= hScroll_ + textWidth_) {
      // The cursor ends up in the last visible column: with 78 columns and the cursor in column
      // 79, hScroll_ becomes 2.
      hScroll_ = curCol_ - textWidth_ + 1;
      lastKey = " ";
      break;
    }
    if (curCol_ < hScroll_) {
      hScroll_ = curCol_;
      lastKey = " ";
      break;
    }
    printAt(textLeft_, cursorRow_, shownCopy(copy), blockMode_ ? editBlockAttr() : editTextAttr());
    showCursor(curCol_ + textLeft_ - hScroll_, cursorRow_, overwrite_ == 1);
    showPosition();

    const std::string key = nextKey();
    lastKey = key;
    const int oldCol = curCol_;
    bool stop = false;
    if (key.size() == 1 && inKeyList(charsAll, key)) {
      if (!lineDrawing_) {
        typeFieldChar(copy, maxLineLength_, curCol_, overwrite_, key[0]);
        lineChanged = true;
      }
      lastKey = " ";
    } else if (inKeyList(commandKeys_, key) || (key == keyDel && blockMode_) ||
               (key == keyBackspace && curCol_ == 1)) {
      // Backspace in column 1 joins lines and Del in block mode deletes the block, so both leave
      // the line editor here instead of editing the copy.
      stop = true;
    } else if (applyFieldEditKey(copy, maxLineLength_, curCol_, overwrite_, key, deletedText_)) {
      lineChanged = true;
    }
    if (lineDrawing_ && (curCol_ != oldCol || stop)) {
      if (drawLineCharacter(copy, oldCol, key)) lineChanged = true;
      // After a stop the loop does not come back to the print at its top, so the new box character
      // has to be shown here.
      printAt(textLeft_, cursorRow_, shownCopy(copy),
              blockMode_ ? editBlockAttr() : editTextAttr());
    }
    if (stop) break;
  }
  line(curLine_) = trimRight(copy);
  return lastKey;
}

std::string EditorSession::run() {
  std::string lastKey;
  for (;;) {
    // Kept so that an edit which leaves too little free memory can be taken back. Only a line that
    // has grown is tested, so text can still be shortened when memory is short.
    const std::string before = line(curLine_);
    const int hScrollBefore = hScroll_;
    const bool blockBefore = blockMode_;
    bool lineChanged = false;
    lastKey = editLine(lineChanged);
    hideCursor();
    if (lineChanged) {
      changed_ = true;
      if (lineLength(curLine_) > static_cast<int>(before.size()) && freeTextMemory() < minFree_) {
        textMemoryFull();
        line(curLine_) = before;
      }
      noteLine(curLine_);
    }
    command(lastKey);
    // After a sideways scroll the other rows still show the old columns, and after block mode ends
    // they still show the marking.
    if (hScroll_ != hScrollBefore || (blockBefore && !blockMode_)) redrawAll();
    // Tested after command(), so an exit key that is also a command is carried out before the loop
    // ends.
    if (inKeyList(exitKeys_, lastKey)) break;
  }
  setNormalCursorShape();
  return lastKey;
}

void EditorSession::command(const std::string& key) {
  if (key == keyDown) {
    moveDown();
  } else if (key == keyUp) {
    moveUp();
  } else if (key == keyCtrlHome) {
    toWindowTop();
  } else if (key == keyCtrlEnd) {
    toWindowBottom();
  } else if (key == keyCtrlPgUp) {
    toTextStart();
  } else if (key == keyCtrlPgDn) {
    toTextEnd();
  } else if (key == keyPgUp || key == keyPgDn) {
    repeatPaging(key);
  } else if (key == keyEnter) {
    splitLine();
  } else if (key == keyBackspace) {
    joinLine();
  } else if (key == keyCtrlN) {
    insertEmptyLine();
  } else if (key == keyCtrlY) {
    deleteLine();
  } else if (key == keyCtrlP) {
    putBackDeleted();
  } else if (key == keyTab) {
    tab();
  } else if (key == keyCtrlB) {
    toggleBlock();
  } else if (key == keyDel && blockMode_) {
    deleteBlock();
  } else if (key == keyCtrlL) {
    // editLine() has already written the box character under the cursor by now, because it ran
    // while line drawing was still on.
    lineDrawing_ = !lineDrawing_;
  } else if (key == keyCtrlS) {
    search(SearchStart::askSettings);
  } else if (key == keyCtrlW) {
    search(SearchStart::lastSettings);
  } else if (key == keyCtrlE) {
    replace();
  }
}

// Cursor and page movement ----------------------------------------------

void EditorSession::moveDown() {
  // The limit is the size of the table, not lastLine_: the cursor may go below the text, and
  // noteLine() extends the text once something is typed there.
  if (curLine_ >= maxTextLines) return;
  if (blockMode_)
    drawLineIn(curLine_, cursorRow_, anchor_ <= curLine_ ? editBlockAttr() : editTextAttr());
  if (cursorRow_ == bottomRow_) {
    scrollArea(textTop_, Scroll::up);
  } else {
    ++cursorRow_;
  }
  ++curLine_;
}

void EditorSession::moveUp() {
  if (curLine_ <= 1) return;
  if (blockMode_)
    drawLineIn(curLine_, cursorRow_, anchor_ >= curLine_ ? editBlockAttr() : editTextAttr());
  if (cursorRow_ == textTop_) {
    scrollArea(textTop_, Scroll::down);
  } else {
    --cursorRow_;
  }
  --curLine_;
}

void EditorSession::toWindowTop() {
  // In block mode single steps recolour each line passed; otherwise the window's contents stay and
  // only the cursor moves.
  if (blockMode_) {
    for (int n = cursorRow_ - textTop_; n > 0; --n) moveUp();
  } else {
    curLine_ -= cursorRow_ - textTop_;
    cursorRow_ = textTop_;
  }
}

void EditorSession::toWindowBottom() {
  for (int n = bottomRow_ - cursorRow_; n > 0; --n) moveDown();
}

void EditorSession::toTextStart() {
  curLine_ = 1;
  cursorRow_ = textTop_;
  redrawAll();
}

void EditorSession::toTextEnd() {
  // A third of the window, rounded to the nearest whole row.
  const int k = (textHeight_ + 1) / 3;
  curLine_ = std::max(1, lastLine_ - k);
  cursorRow_ = textTop_;
  redrawAll();
  for (int i = 0; i < k; ++i) moveDown();
}

void EditorSession::pageUp() {
  curLine_ -= textHeight_;
  if (curLine_ - cursorRow_ <= 1) {
    toTextStart();
  } else {
    redrawAll();
  }
}

void EditorSession::pageDown() {
  curLine_ += textHeight_;
  if (curLine_ >= maxTextLines) {
    toTextEnd();
  } else {
    redrawAll();
  }
}

void EditorSession::repeatPaging(const std::string& key) {
  const auto page = [&] { key == keyPgUp ? pageUp() : pageDown(); };
  page();
  // Keys repeated by the keyboard (or arriving in a burst) are taken at
  // once; the first other key is kept for the line editor.
  int pages = 1;
  for (;;) {
    std::string next = console().readKey(0);
    if (next.size() == 2 && next[1] == key[1]) {
      page();
      ++pages;
      continue;
    }
    // An empty result also ends up here; nextKey() takes it as no pending key and waits.
    pendingKey_ = std::move(next);
    break;
  }
  if (pages > 1) redrawAll();
}

// Memory ------------------------------------------------------------------

long EditorSession::freeTextMemory() const {
  // Added up afresh on each call, so no running total has to follow the edits. The deleted text
  // and the search texts draw on the same budget as the lines.
  long used = static_cast<long>(deletedText_.size()) + searchTextsLength(run_);
  for (int i = 1; i <= maxTextLines; ++i) used += static_cast<long>(text_.lines[i].size());
  return run_.textMemoryBudget - used;
}

void EditorSession::textMemoryFull() {
  const std::vector<std::string> lines = {"Der Textspeicher ist voll"};
  messageBox("", lines);
}

void EditorSession::noteLine(int line) {
  // This only raises lastLine_; an emptied last line still counts until deleteLines() removes it.
  if (line > lastLine_ && !text_.lines[line].empty()) lastLine_ = line;
}

}  // namespace vendrax
