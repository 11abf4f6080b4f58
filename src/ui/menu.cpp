#include "ui/menu.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// Initial values, in force until setupMenuColours or a setter replaces them.
struct MenuColours {
  int bar = 112, barHighlight = 7, frame = 116, item = 112, highlight = 7, style = 1;
};
MenuColours colours;

// Position (1-based) of title n of the bar, or 0 when there is none: n
// times, go to the next blank and skip the blanks after it.
int titlePosition(std::string_view bar, int n) {
  int pos = 1;
  for (int k = 1; k <= n; ++k) {
    const auto blank = bar.find(' ', static_cast<std::size_t>(pos - 1));
    if (blank == std::string_view::npos) return 0;
    pos = static_cast<int>(blank) + 1;
    if (skipChars(pos, bar, " ") == 0) return 0;
  }
  return pos;
}

std::string_view titleAt(std::string_view bar, int pos) {
  const auto at = static_cast<std::size_t>(pos - 1);
  const auto end = bar.find(' ', at);
  return bar.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// One open pull-down: its items and geometry.
struct PullDown {
  // The title and items are views into the caller's bar and item strings, which must outlive the
  // pull-down.
  int titleCol = 0;
  std::string_view title;
  std::vector<std::string_view> items;  // items[0] is item 1
  int x = 0, width = 0, height = 0;

  bool separator(int j) const { return items[static_cast<std::size_t>(j - 1)] == "-"; }
  // Two blanks, the item, two blanks, padded to the inner width.
  std::string barText(int j) const {
    return padRight("  " + std::string(items[static_cast<std::size_t>(j - 1)]) + "  ", width - 2);
  }
};

PullDown pullDownOf(std::string_view bar, std::span<const std::string> items, int menu) {
  if (menu < 1 || static_cast<int>(items.size()) < menu) {
    throw std::out_of_range("pullDownMenu: no items for menu " + std::to_string(menu));
  }
  PullDown p;
  p.titleCol = titlePosition(bar, menu);
  p.title = titleAt(bar, p.titleCol);
  const std::string_view list = items[static_cast<std::size_t>(menu - 1)];
  std::size_t from = 0;
  for (auto hash = list.find('#'); hash != std::string_view::npos; hash = list.find('#', from)) {
    p.items.push_back(list.substr(from, hash - from));
    from = hash + 1;
  }
  std::size_t longest = 0;
  for (auto item : p.items) longest = std::max(longest, item.size());
  p.x = p.titleCol - 3;
  p.width = static_cast<int>(longest) + 6;
  p.height = static_cast<int>(p.items.size()) + 2;
  return p;
}

// The bar's title highlight changes while a pull-down is open.
void saveUnder(const PullDown& p) {
  static constexpr std::array<ScreenArea, 1> bar = {{{1, 1, screenCols, 1}}};
  saveWindowArea(p.x, 2, p.width + 1, p.height + 1, bar);
}

void restoreUnder(const PullDown& p) {
  restoreRect(p.x, 2, p.width + 1, p.height + 1);
}

void moveHighlight(const PullDown& p, int from, int to) {
  // Row 2 holds the top border, so item 1 is on row 3. The full inner width is written, which
  // wipes the old highlight completely.
  printAt(p.x + 1, from + 2, p.barText(from), colours.item);
  printAt(p.x + 1, to + 2, p.barText(to), colours.highlight);
}

void writeTitle(const PullDown& p, int attr) {
  printAt(p.titleCol - 1, 1, " " + std::string(p.title) + " ", attr);
}

// Closes the old pull-down and opens the new one with item 1 highlighted.
void switchMenu(PullDown& open, const PullDown& next, int& item) {
  restoreUnder(open);
  writeTitle(open, colours.bar);
  writeTitle(next, colours.barHighlight);
  open = next;
  saveUnder(open);
  drawWindow(open.x, 2, open.width, open.height, "", colours.frame, colours.item, colours.style, 1);
  std::string line(static_cast<std::size_t>(open.width), "─"_cp[0]);
  line.front() = "╟"_cp[0];
  line.back() = "╢"_cp[0];
  for (int j = 1; j <= open.height - 2; ++j) {
    if (open.separator(j)) {
      printAt(open.x, j + 2, line, colours.frame);
    } else {
      printAt(open.x + 3, j + 2, open.items[static_cast<std::size_t>(j - 1)], colours.item);
    }
  }
  item = 1;
  printAt(open.x + 1, 3, open.barText(1), colours.highlight);
}

// The first letter of each title of the bar.
std::string menuHotKeys(std::string_view bar) {
  std::string keys;
  for (int pos = titlePosition(bar, 1); pos != 0;
       pos = titlePosition(bar, static_cast<int>(keys.size()) + 1)) {
    keys += bar[static_cast<std::size_t>(pos - 1)];
  }
  return keys;
}

// The first letter of each item in lower case, a blank for an empty one.
std::string itemHotKeys(const PullDown& open) {
  std::string keys;
  for (auto text : open.items) {
    keys += text.empty() ? std::string(" ") : lowerCase(text.substr(0, 1));
  }
  return keys;
}

// The menu the key opens (a title's letter, Right, Left; both wrap
// around), or 0 for a key that opens none.
int menuAfterKey(const std::string& key, int menu, const std::string& hotKeys) {
  const int menus = static_cast<int>(hotKeys.size());
  if (inKeyList(hotKeys, key)) return static_cast<int>(hotKeys.find(key)) + 1;
  if (key == keyRight) return menu == menus ? 1 : menu + 1;
  if (key == keyLeft) return menu == 1 ? menus : menu - 1;
  return 0;
}

// The item one down or up from item, wrapping around and over a separator.
int itemAfterStep(const PullDown& open, int item, bool down) {
  const int last = open.height - 2;
  const auto step = [&](int j) {
    if (down) return j == last ? 1 : j + 1;
    return j == 1 ? last : j - 1;
  };
  int to = step(item);
  if (open.separator(to)) to = step(to);
  return to;
}

// Item j of the pull-down counted without the separators above it.
int itemWithoutSeparators(const PullDown& open, int j) {
  int item = j;
  for (int k = 1; k <= j; ++k) {
    if (open.separator(k)) --item;
  }
  return item;
}

}  // namespace

std::string pullDownMenu(std::string_view bar, std::span<const std::string> items, int& menu,
                         int& item, std::string_view exitKeys) {
  printAt(1, 1, bar, colours.bar);
  const std::string titleKeys = menuHotKeys(bar);
  if (titleKeys.empty()) throw std::invalid_argument("pullDownMenu: the bar has no title");

  menu = 1;
  PullDown open = pullDownOf(bar, items, menu);
  saveUnder(open);
  switchMenu(open, open, item);
  std::string hotKeys = itemHotKeys(open);

  std::string key;
  for (;;) {
    key = waitKey();
    if (key == keyEnter || inKeyList(exitKeys, key)) break;
    if (inKeyList(hotKeys, key)) {
      item = static_cast<int>(hotKeys.find(key)) + 1;
      key = keyEnter;
      break;
    }
    if (const int next = menuAfterKey(key, menu, titleKeys); next != 0) {
      menu = next;
      switchMenu(open, pullDownOf(bar, items, menu), item);
      hotKeys = itemHotKeys(open);
    } else if (key == keyDown || key == keyUp) {
      const int to = itemAfterStep(open, item, key == keyDown);
      moveHighlight(open, item, to);
      item = to;
    }
  }

  printAt(1, 1, bar, colours.bar);
  restoreUnder(open);
  item = itemWithoutSeparators(open, item);
  return key;
}

void setupMenuColours() {
  setMenuBarAttr(112);
  setMenuBarHighlightAttr(7);
  // The frame is the only entry that differs on a monochrome screen.
  setMenuFrameAttr(monoScreen() ? 112 : 116);
  setMenuItemAttr(112);
  setMenuHighlightAttr(7);
  setMenuStyle(1);
}

int menuBarAttr() {
  return colours.bar;
}
int menuBarHighlightAttr() {
  return colours.barHighlight;
}
int menuFrameAttr() {
  return colours.frame;
}
int menuItemAttr() {
  return colours.item;
}
int menuHighlightAttr() {
  return colours.highlight;
}
int menuStyle() {
  return colours.style;
}

// Returning the old value lets a caller change a colour for a while and put it back with the same
// setter.
int setMenuBarAttr(int value) {
  return std::exchange(colours.bar, value);
}
int setMenuBarHighlightAttr(int value) {
  return std::exchange(colours.barHighlight, value);
}
int setMenuFrameAttr(int value) {
  return std::exchange(colours.frame, value);
}
int setMenuItemAttr(int value) {
  return std::exchange(colours.item, value);
}
int setMenuHighlightAttr(int value) {
  return std::exchange(colours.highlight, value);
}
int setMenuStyle(int value) {
  return std::exchange(colours.style, value);
}

}  // namespace vendrax
