// The pull-down menu bar on row 1, described by plain strings: the bar
// holds the titles separated by blanks (beginning and ending with a blank,
// padded to 80), items[m] the items of menu m, each ended by "#"; an item
// "-" is a separator line.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vendrax {

// Shows the bar and lets the user choose; always starts at menu 1, item 1
// (the values passed in are not used). items holds the item strings of
// menu 1, 2, ... in order. On return menu is the open menu and item the
// highlighted item counted without separators; the result is keyEnter for
// a choice (Return, an item's lower-case hot key, the left mouse button),
// otherwise the key of exitKeys that was pressed (a substring match).
std::string pullDownMenu(std::string_view bar, std::span<const std::string> items, int& menu,
                         int& item, std::string_view exitKeys);

// Attribute table of the menu, for colour or monochrome display.
void setupMenuColours();

int menuBarAttr();           // bar and titles not selected
int menuBarHighlightAttr();  // selected title
int menuFrameAttr();         // pull-down frame and separator lines
int menuItemAttr();          // pull-down inside and items not selected
int menuHighlightAttr();     // selected item bar
int menuStyle();             // pull-down border style

// Setters: store the new value and return the previous one.
int setMenuBarAttr(int value);
int setMenuBarHighlightAttr(int value);
int setMenuFrameAttr(int value);
int setMenuItemAttr(int value);
int setMenuHighlightAttr(int value);
int setMenuStyle(int value);

}  // namespace vendrax
