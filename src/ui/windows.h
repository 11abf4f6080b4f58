// Framed boxes, the standard message box and the attribute table of the
// toolkit's dialogs. Boxes only draw: the caller saves the area under them
// on the window stack first (one column wider and one row higher when the
// box has a shadow) and restores it afterwards.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vendrax {

// Border sets by style 1..4: top-left, top-right, bottom-left,
// bottom-right corner, horizontal line, vertical line (code page 437).
std::string_view borderSet(int style);

// Draws the box with top-left corner (col, row) and outer size width x
// height: frame and title in frameAttr, blank inside in fillAttr. The title
// is cut to width - 4 characters and centred on the top border. A style
// below 1 draws as style 1. With shadow nonzero the row below and
// the column right of the box keep their characters on a black background.
void drawWindow(int col, int row, int width, int height, std::string_view title, int frameAttr,
                int fillAttr, int style, int shadow);

// Shows the lines in a box centred on the bottom of the screen, waits for
// one key and returns it.
std::string messageBox(std::string_view title, std::span<const std::string> lines);

// Attribute table of the dialogs, for colour or monochrome display.
void setupDialogColours();

// Frame/title and inside/text of messageBox, and its border style.
int msgFrameAttr();
int msgTextAttr();
int msgStyle();
// Frame/title/field frame and inside/prompt/lines of inputDialog, style.
int inputFrameAttr();
int inputTextAttr();
int inputStyle();
// Frame, inside and style of the editor's search and replace dialog.
int searchFrameAttr();
int searchTextAttr();
int searchStyle();

// Setters: store the new value and return the previous one.
int setMsgFrameAttr(int value);
int setMsgTextAttr(int value);
int setMsgStyle(int value);
int setInputFrameAttr(int value);
int setInputTextAttr(int value);
int setInputStyle(int value);
int setSearchFrameAttr(int value);
int setSearchTextAttr(int value);
int setSearchStyle(int value);

}  // namespace vendrax
