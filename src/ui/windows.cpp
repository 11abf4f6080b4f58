/*
 * Draws framed boxes with a title and an optional shadow, and shows a message box that waits for a
 * key. drawWindow takes its line characters from borderSet and paints straight over the screen;
 * messageBox calls it between saveRect and restoreRect, so the area under the box is back before
 * the key is returned. Attributes and styles sit in one shared table, which setupDialogColours
 * fills for the display in use and the setters change for boxes drawn later.
 */
#include "ui/windows.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {

namespace {

// The index is the style itself, so entry 0 is empty and borderSet refuses it. The other entries
// must be six single bytes, because drawWindow picks the pieces by position.
constexpr std::array<std::string_view, 5> borderSets = {
    "", "╓╖╙╜─║"_cp, "╒╕╘╛═│"_cp, "┌┐└┘─│"_cp, "╔╗╚╝═║"_cp,
};

// The starting values equal the colour branch of setupDialogColours, so a box drawn before that
// call gets colour attributes.
struct DialogColours {
  int msgFrame = 116, msgText = 112, msgStyle = 4;
  int inputFrame = 112, inputText = 112, inputStyle = 1;
  int searchFrame = 75, searchText = 75, searchStyle = 1;
};
DialogColours colours;

// (a + b / 2) rounded to the nearest integer, halves to the even neighbour;
// written as the half of twice the value to stay in integers.
int roundHalfEven(int twice) {
  // Rounds down for negative values too, where plain division would cut toward zero: -3 gives -2.
  // An odd value is a half, so 35 (17.5) has the odd down 17 and becomes 18, while 33 (16.5) stays
  // at 16.
  const int down = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
  if (twice % 2 == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}

// Darkens the background of one cell, addressed as video memory is.
void darken(int col, int row) {
  // The low four bits hold the character's colour and stay; clearing the others makes the
  // background black, so 116 becomes 4. Where videoCell gives no cell, nothing is done.
  if (Cell* cell = videoCell(col, row)) cell->attr = static_cast<unsigned char>(cell->attr & 15);
}

}  // namespace

std::string_view borderSet(int style) {
  if (style < 1 || style > 4) throw std::out_of_range("border style " + std::to_string(style));
  return borderSets[static_cast<std::size_t>(style)];
}

void drawWindow(int col, int row, int width, int height, std::string_view title, int frameAttr,
                int fillAttr, int style, int shadow) {
  // Only low styles are corrected; one above 4 makes borderSet throw before anything is drawn.
  if (style < 1) style = 1;
  const std::string_view border = borderSet(style);
  const std::string horizontal(static_cast<std::size_t>(std::max(width - 2, 0)), border[4]);

  printAt(col, row, std::string(1, border[0]) + horizontal + border[1], frameAttr);
  if (!title.empty()) {
    const std::string_view shown =
        title.substr(0, static_cast<std::size_t>(std::max(width - 4, 0)));
    const int length = static_cast<int>(shown.size());
    // Passes twice the start column col + (width - length) / 2: column 10, width 20 and 5
    // characters give 35, so the title starts in column 18.
    printAt(roundHalfEven(2 * col + width - length), row, shown, frameAttr);
  }
  const std::string_view side = border.substr(5, 1);
  for (int v = 1; v <= height - 2; ++v) {
    printAt(col, row + v, side, frameAttr);
    printAt(col + width - 1, row + v, side, frameAttr);
  }
  printAt(col, row + height - 1, std::string(1, border[2]) + horizontal + border[3], frameAttr);
  const std::string inside(static_cast<std::size_t>(std::max(width - 2, 0)), ' ');
  for (int r = row + 1; r <= row + height - 2; ++r) printAt(col + 1, r, inside, fillAttr);

  if (shadow != 0) {
    for (int c = col + 1; c <= col + width; ++c) darken(c, row + height);
    for (int r = row + 1; r <= row + height; ++r) darken(col + width, r);
  }
}

std::string messageBox(std::string_view title, std::span<const std::string> lines) {
  const int count = static_cast<int>(lines.size());
  int longest = 0;
  for (const auto& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  const int height = count + 2;
  // Leaves room for the border and one blank on each side. The title does not widen the box;
  // drawWindow cuts it to the length of the longest line.
  const int width = longest + 4;
  const int col = 40 - width / 2;
  // Puts the bottom border in row 25 for any number of lines: three lines give height 5 and row
  // 21.
  const int row = 26 - height;

  saveRect(col, row, width + 1, height + 1);
  drawWindow(col, row, width, height, title, colours.msgFrame, colours.msgText, colours.msgStyle,
             1);
  for (int i = 0; i < count; ++i)
    printAt(col + 2, row + 1 + i, lines[static_cast<std::size_t>(i)], colours.msgText);
  std::string key = waitKey();
  restoreRect(col, row, width + 1, height + 1);
  return key;
}

void setupDialogColours() {
  // Overwrites whatever the setters stored before. The two displays differ only in the message
  // frame and the two search attributes.
  if (monoScreen()) {
    setMsgFrameAttr(112);
    setMsgTextAttr(112);
    setMsgStyle(4);
    setInputFrameAttr(112);
    setInputTextAttr(112);
    setInputStyle(1);
    setSearchFrameAttr(7);
    setSearchTextAttr(7);
    setSearchStyle(1);
  } else {
    setMsgFrameAttr(116);
    setMsgTextAttr(112);
    setMsgStyle(4);
    setInputFrameAttr(112);
    setInputTextAttr(112);
    setInputStyle(1);
    setSearchFrameAttr(75);
    setSearchTextAttr(75);
    setSearchStyle(1);
  }
}

int msgFrameAttr() {
  return colours.msgFrame;
}
int msgTextAttr() {
  return colours.msgText;
}
int msgStyle() {
  return colours.msgStyle;
}
int inputFrameAttr() {
  return colours.inputFrame;
}
int inputTextAttr() {
  return colours.inputText;
}
int inputStyle() {
  return colours.inputStyle;
}
int searchFrameAttr() {
  return colours.searchFrame;
}
int searchTextAttr() {
  return colours.searchText;
}
int searchStyle() {
  return colours.searchStyle;
}

int setMsgFrameAttr(int value) {
  return std::exchange(colours.msgFrame, value);
}
int setMsgTextAttr(int value) {
  return std::exchange(colours.msgText, value);
}
int setMsgStyle(int value) {
  return std::exchange(colours.msgStyle, value);
}
int setInputFrameAttr(int value) {
  return std::exchange(colours.inputFrame, value);
}
int setInputTextAttr(int value) {
  return std::exchange(colours.inputText, value);
}
int setInputStyle(int value) {
  return std::exchange(colours.inputStyle, value);
}
int setSearchFrameAttr(int value) {
  return std::exchange(colours.searchFrame, value);
}
int setSearchTextAttr(int value) {
  return std::exchange(colours.searchText, value);
}
int setSearchStyle(int value) {
  return std::exchange(colours.searchStyle, value);
}

}  // namespace vendrax
