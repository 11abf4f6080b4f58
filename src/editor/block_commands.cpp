// Line blocks (mark, highlight, delete into the deleted-text buffer) and the
// drawing of box lines with the cursor.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_session.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "ui/input.h"

namespace vendrax {

namespace {

struct BoxCharacter {
  std::string_view styles;    // the character of line style 1..4
  std::string_view connects;  // the directions it joins, ascending
};

// Directions are 1 right, 2 down, 3 left, 4 up. The table has one row for each set of two or more
// directions, and the digits must stay ascending because the lookup compares whole strings.
constexpr std::array<BoxCharacter, 11> boxCharacters = {{
    {"─═─═"_cp, "13"},
    {"║││║"_cp, "24"},
    {"╓╒┌╔"_cp, "12"},
    {"╖╕┐╗"_cp, "23"},
    {"╜╛┘╝"_cp, "34"},
    {"╙╘└╚"_cp, "14"},
    {"╥╤┬╦"_cp, "123"},
    {"╢╡┤╣"_cp, "234"},
    {"╨╧┴╩"_cp, "134"},
    {"╟╞├╠"_cp, "124"},
    {"╫╪┼╬"_cp, "1234"},
}};

// Swaps 1 with 3 and 2 with 4: for 4, (4 + 1) % 4 + 1 = 2.
int opposite(int direction) {
  return (direction + 1) % 4 + 1;
}

// True when ch is a box character of the style that joins towards direction.
bool joinsTowards(char ch, int style, int direction) {
  for (const BoxCharacter& box : boxCharacters) {
    if (box.styles[static_cast<std::size_t>(style - 1)] == ch) {
      return box.connects.find(static_cast<char>('0' + direction)) != std::string_view::npos;
    }
  }
  return false;
}

// The character at column col (1-based) of a line, blank beyond its end.
char charAt(std::string_view line, int col) {
  return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)]
                                                          : ' ';
}

}  // namespace

// The block spans the anchor and the current line in either order, so the cursor may move up or
// down from here.
void EditorSession::toggleBlock() {
  blockMode_ = !blockMode_;
  anchor_ = curLine_;
}

void EditorSession::deleteBlock() {
  const int first = std::min(anchor_, curLine_);
  const int last = std::max(anchor_, curLine_);
  const int n = last - first + 1;
  deletedText_.clear();
  deletedLineCount_ = n;
  long total = 0;
  for (int i = first; i <= last; ++i) {
    // The extra 1 counts the carriage return stored after each line.
    total += lineLength(i) + 1;
    if ((i - first + 1) % 11 == 0 && (freeTextMemory() - 2 * total < minFree_ || total > 30000)) {
      deletedText_.clear();
      const std::vector<std::string> lines = {
          std::string("Der Puffer zum Speichern gelöschter Texte ist voll"_cp)};
      std::string answer = "n";
      const std::string key =
          inputDialog("", lines, "Kein Undo möglich. Block trotzdem löschen? "_cp, answer, 1, 1,
                      "jn", keyEsc + keyEnter);
      // Anything but Enter with "j" leaves the lines and the block mark as they are. With "j" the
      // loop ends and the deletion goes ahead with an empty buffer.
      if (key != keyEnter || answer != "j") return;
      break;
    }
    deletedText_ += line(i) + '\r';
  }
  const int anchorBefore = anchor_;
  deleteLines(first, n);
  if (curLine_ > anchorBefore) {
    cursorRow_ = std::max(textTop_, cursorRow_ - (curLine_ - anchorBefore));
    curLine_ = anchorBefore;
  }
  blockMode_ = false;
  changed_ = true;
  redrawAll();
}

// Expects the cursor column already moved, with oldCol the column just left, where the character
// is drawn. A column change outranks the key; with neither, the previous direction stays. copy
// must already reach oldCol, as the assignment does not lengthen it.
bool EditorSession::drawLineCharacter(std::string& copy, int oldCol, const std::string& key) {
  if (curCol_ > oldCol) {
    run_.carried.lastDirection = 1;
  } else if (curCol_ < oldCol) {
    run_.carried.lastDirection = 3;
  } else if (key == keyDown) {
    run_.carried.lastDirection = 2;
  } else if (key == keyUp) {
    run_.carried.lastDirection = 4;
  }
  const std::optional<char> box = boxCharacterAt(copy, oldCol);
  if (!box) return false;
  copy[static_cast<std::size_t>(oldCol - 1)] = *box;
  return true;
}

std::optional<char> EditorSession::boxCharacterAt(const std::string& copy, int col) const {
  // Neighbours right, down, left, up; line 100 has none below, line 1
  // none above.
  const std::array<char, 5> neighbour = {
      ' ',
      charAt(copy, col + 1),
      curLine_ < maxTextLines ? charAt(text_.lines[curLine_ + 1], col) : ' ',
      col > 1 ? charAt(copy, col - 1) : ' ',
      curLine_ > 1 ? charAt(text_.lines[curLine_ - 1], col) : ' ',
  };
  std::string joins;
  for (int d = 1; d <= 4; ++d) {
    // The direction of travel always joins; another one joins only if the neighbour there points
    // back. Moving right (1) beneath a style 3 "│" gives "14", hence "└".
    if (d == run_.carried.lastDirection ||
        joinsTowards(neighbour[static_cast<std::size_t>(d)], lineStyle_, opposite(d))) {
      joins += static_cast<char>('0' + d);
    }
  }
  // One direction alone has no character of its own and becomes a straight line.
  if (joins == "1" || joins == "3") joins = "13";
  if (joins == "2" || joins == "4") joins = "24";
  for (const BoxCharacter& box : boxCharacters) {
    if (box.connects == joins) return box.styles[static_cast<std::size_t>(lineStyle_ - 1)];
  }
  // Reached only when joins is empty, since every set of two or more directions has a row.
  return std::nullopt;
}

}  // namespace vendrax
