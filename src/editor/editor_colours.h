// The attribute table of the text editor, for colour or monochrome display.
#pragma once

namespace vendrax {

// Sets the table from monoScreen(); called once at start-up after initScreen.
void setupEditorColours();

// Frame, title and position display; text lines; marked block and found
// text; the fields of the search and replace form; the window's border style.
int editFrameAttr();
int editTextAttr();
int editBlockAttr();
int editFieldAttr();
int editStyle();

// Setters: store the new value and return the previous one.
int setEditFrameAttr(int value);
int setEditTextAttr(int value);
int setEditBlockAttr(int value);
int setEditFieldAttr(int value);
int setEditStyle(int value);

}  // namespace vendrax
