/*
 * Keeps the editor's display attributes and border style in one file-local table that the getters
 * read and the setters exchange. Its initial values are the colour set, which holds until
 * setupEditorColours or a setter replaces it.
 */
#include "editor/editor_colours.h"

#include <utility>

#include "ui/screen.h"

namespace vendrax {

namespace {

struct EditorColours {
  int frame = 23;
  int text = 112;
  int block = 64;
  int field = 112;
  int style = 1;
};
EditorColours colours;

}  // namespace

void setupEditorColours() {
  // On a monochrome screen frame and text share 7, so only the block attribute 112 makes marked
  // lines stand out.
  setEditFrameAttr(monoScreen() ? 7 : 23);
  setEditTextAttr(monoScreen() ? 7 : 112);
  setEditBlockAttr(monoScreen() ? 112 : 64);
  setEditFieldAttr(112);
  setEditStyle(1);
}

int editFrameAttr() {
  return colours.frame;
}
int editTextAttr() {
  return colours.text;
}
int editBlockAttr() {
  return colours.block;
}
int editFieldAttr() {
  return colours.field;
}
int editStyle() {
  return colours.style;
}

int setEditFrameAttr(int value) {
  return std::exchange(colours.frame, value);
}
int setEditTextAttr(int value) {
  return std::exchange(colours.text, value);
}
int setEditBlockAttr(int value) {
  return std::exchange(colours.block, value);
}
int setEditFieldAttr(int value) {
  return std::exchange(colours.field, value);
}
int setEditStyle(int value) {
  return std::exchange(colours.style, value);
}

}  // namespace vendrax
