#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/editor_test_support.h"
#include "platform/cp437.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

using test::numbered;
using test::repeat;

class Blocks : public test::EditorFixture {
 protected:
  // Rows of the text area shown in the block colour.
  std::vector<int> highlightedRows() const {
    std::vector<int> rows;
    for (int r = 8; r <= 20; ++r) {
      if (attr(3, r) == editBlockAttr()) rows.push_back(r);
    }
    return rows;
  }
};

TEST_F(Blocks, DeletedAndPutBack) {
  const Lines twelve = numbered(12);
  Lines without5to9 = twelve;
  without5to9.erase(without5to9.begin() + 4, without5to9.begin() + 9);
  struct Case {
    const char* name;
    std::string script;
    Lines after;
  };
  const Case cases[] = {
      {"marked downwards", repeat("Down", 4) + "Ctrl+B " + repeat("Down", 4) + "Del", without5to9},
      {"marked upwards", repeat("Down", 8) + "Ctrl+B " + repeat("Up", 4) + "Del", without5to9},
      {"put back with Ctrl+P", repeat("Down", 4) + "Ctrl+B " + repeat("Down", 4) + "Del Ctrl+P",
       twelve},
      {"one line",
       "Down Ctrl+B Del",
       {"Zeile 1", "Zeile 3", "Zeile 4", "Zeile 5", "Zeile 6", "Zeile 7", "Zeile 8", "Zeile 9",
        "Zeile 10", "Zeile 11", "Zeile 12"}},
      {"Tab ends block mode", "Ctrl+B Down Tab Del",
       [&] {
         Lines l = twelve;
         l[1] = "      eile 2";
         return l;
       }()},
      {"Ctrl+B twice, then Del deletes a character", "Ctrl+B Ctrl+B Del",
       [&] {
         Lines l = twelve;
         l[0] = "eile 1";
         return l;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(twelve);
    ASSERT_TRUE(edit(c.script + " Esc"));
    EXPECT_EQ(lines(), c.after);
    EXPECT_TRUE(changed);
  }
}

TEST_F(Blocks, CursorEndsOnTheFirstLineAtItsRow) {
  start(numbered(30));
  // Line 11 on the top row; block from line 15 (row 12) to line 19.
  ASSERT_TRUE(edit(repeat("Down", 22) + "CtrlHome " + repeat("Down", 4) + "Ctrl+B " +
                   repeat("Down", 4) + "Del \"!\" Esc"));
  EXPECT_EQ(page.lines[15], "!Zeile 20");
  EXPECT_EQ(text(3, 12, 9), "!Zeile 20") << dump();
  EXPECT_EQ(highlightedRows(), std::vector<int>{});
  // A block from line 2, above the window by now, to line 20 on the bottom
  // row: the cursor goes to the top row, not above it.
  start(numbered(30));
  ASSERT_TRUE(edit("Down Ctrl+B " + repeat("Down", 18) + "Del \"!\" Esc"));
  EXPECT_EQ(page.lines[2], "!Zeile 21");
  EXPECT_EQ(text(3, 8, 9), "!Zeile 21") << dump();
  EXPECT_EQ(text(8, 7, 9), " Zeile 2 ");
}

TEST_F(Blocks, HighlightFollowsTheCursor) {
  start(numbered(12));
  EXPECT_FALSE(edit("Down Ctrl+B"));
  EXPECT_EQ(highlightedRows(), std::vector<int>{9});
  start(numbered(12));
  EXPECT_FALSE(edit("Down Ctrl+B Down Down"));
  EXPECT_EQ(highlightedRows(), (std::vector<int>{9, 10, 11}));
  start(numbered(12));
  EXPECT_FALSE(edit("Down Ctrl+B Down Down Up"));
  EXPECT_EQ(highlightedRows(), (std::vector<int>{9, 10}));
  // Ctrl+Home in block mode moves up line by line.
  start(numbered(12));
  EXPECT_FALSE(edit("Down Ctrl+B Down Down Down CtrlHome"));
  EXPECT_EQ(highlightedRows(), (std::vector<int>{8, 9}));
  start(numbered(12));
  EXPECT_FALSE(edit("Down Ctrl+B Down Down Ctrl+B"));
  EXPECT_EQ(highlightedRows(), std::vector<int>{});
  // Lines inserted before the anchor move it with its line; deleted ones
  // too.
  start(numbered(12));
  ASSERT_TRUE(
      edit("Down Down Ctrl+B Down Down CtrlPgUp Ctrl+N Ctrl+N " + repeat("Down", 6) + "Esc"));
  EXPECT_EQ(page.lines[5], "Zeile 3");
  EXPECT_EQ(highlightedRows(), (std::vector<int>{12, 13, 14, 15, 16}));
  start(numbered(12));
  ASSERT_TRUE(
      edit("Down Down Down Ctrl+B Down Down CtrlPgUp Ctrl+Y Ctrl+Y " + repeat("Down", 3) + "Esc"));
  EXPECT_EQ(highlightedRows(), (std::vector<int>{9, 10, 11}));
}

TEST_F(Blocks, WithoutRoomForUndoTheEleventhLineAsks) {
  const Lines twelve = numbered(12);
  struct Case {
    const char* name;
    std::string script;
    Lines after;
  };
  const Case cases[] = {
      {"ten lines never ask", "Ctrl+B " + repeat("Down", 9) + "Del", {"Zeile 11", "Zeile 12"}},
      {"eleven lines, preset n", "Ctrl+B " + repeat("Down", 10) + "Del Enter", twelve},
      {"j not confirmed with Enter", "Ctrl+B " + repeat("Down", 10) + "Del \"j\" Esc", twelve},
      // Deleted without a way back: Ctrl+P finds nothing to put back.
      {"j confirmed", "Ctrl+B " + repeat("Down", 10) + "Del \"j\" Enter Ctrl+P", {"Zeile 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(twelve);
    // Short of room for the deleted lines, enough for the text itself.
    state.editor.textMemoryBudget = 2100;
    ASSERT_TRUE(edit(c.script + " Esc"));
    EXPECT_EQ(lines(), c.after);
  }
  // The question, and the block still marked after a refusal.
  start(twelve);
  EXPECT_FALSE(edit("Ctrl+B " + repeat("Down", 10) + "Del"));
  EXPECT_NE(dump().find("Der Puffer zum Speichern gelöschter Texte ist voll"), std::string::npos)
      << dump();
  EXPECT_NE(dump().find("Kein Undo möglich. Block trotzdem löschen? "), std::string::npos);
  start(twelve);
  EXPECT_FALSE(edit("Ctrl+B " + repeat("Down", 10) + "Del Enter"));
  EXPECT_EQ(highlightedRows(), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(Blocks, AnchorStaysOnLine100) {
  start({"a"});
  // Anchor on line 100; a line inserted above cannot push it past 100, nor
  // leaves it short of it. The block 2..100 is deleted and put back whole,
  // so the text ends on line 100 again.
  ASSERT_TRUE(edit(repeat("Down", 99) + "Ctrl+B CtrlPgUp Ctrl+N Del Ctrl+P CtrlPgDn \"!\" Esc"));
  Lines expected(100);
  expected[1] = "a";
  expected[99] = "!";
  EXPECT_EQ(lines(), expected);
}

class LineDrawing : public test::EditorFixture {};

TEST_F(LineDrawing, MovesLeaveJoinedBoxCharacters) {
  struct Case {
    const char* name;
    Lines before;
    std::string script;
    Lines after;
  };
  const Case cases[] = {
      // The key that ends a line (Esc too) draws on the cell it leaves.
      {"a stroke and a corner", {}, "Ctrl+L Right Right Right Down", {"═══╗", "   ║"}},
      {"a small box",
       {},
       "Ctrl+L Right Right Down Down Left Left Up Up Ctrl+L",
       {"╠═╗", "║ ║", "╚═╝"}},
      {"the crossing",
       {},
       "Ctrl+L Right Right Right Ctrl+L Down Left Left Ctrl+L Up Up",
       {"═╬══", " ║"}},
      {"letters are ignored", {"xy"}, "Ctrl+L \"abc\"", {"xy"}},
      {"off again: typing works", {}, "Ctrl+L Right Ctrl+L \"a\"", {"═a═"}},
      {"letters do not join", {"x", "", "x"}, "Down Right Ctrl+L Left", {"x", "══", "x"}},
      {"a corner above joins only where it points", {"╗"}, "Down Ctrl+L Right", {"╗", "╚═"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.editor.carried = {};
    Lines before;
    for (const auto& line : c.before) before.emplace_back(utf8ToCp437(line));
    start(before);
    ASSERT_TRUE(edit(c.script + " Esc"));
    Lines expected;
    for (const auto& line : c.after) expected.emplace_back(utf8ToCp437(line));
    EXPECT_EQ(lines(), expected);
  }
}

TEST_F(LineDrawing, WhatIsSavedOnLeavingIsWhatTheScreenShowedBefore) {
  // The cell under the pen shows the character that leaving line drawing
  // there writes into the text.
  const std::string scripts[] = {
      "Ctrl+L Right Right Right",      "Ctrl+L Right Right Down Down Left Left Up Up",
      "Ctrl+L Right Right Right Down", "Ctrl+L Right Right Left",
      "Down Down Ctrl+L Up Up Right",
  };
  for (const std::string& script : scripts) {
    for (const char* leave : {"Esc", "Ctrl+L Esc"}) {
      SCOPED_TRACE(script + " " + leave);
      state.editor.carried = {};
      start({});
      EXPECT_FALSE(edit(script));
      Lines shown;
      for (int r = 8; r <= 10; ++r) shown.push_back(utf8ToCp437(trimRight(text(3, r, 72))));
      while (!shown.empty() && shown.back().empty()) shown.pop_back();
      state.editor.carried = {};
      start({});
      ASSERT_TRUE(edit(script + " " + leave));
      EXPECT_EQ(lines(), shown) << dump();
    }
  }
}

TEST_F(LineDrawing, AGridUsesEveryBoxCharacterOfEachStyle) {
  // Outline, then the middle column, then the middle row; each stroke ends
  // with a step back so that its last cell gets its proper joint.
  const std::string script =
      "Ctrl+L Down Down Down Down Right Right Right Right Up Up Up Up Left Left Left Left Down "
      "Ctrl+L Up Right Right Ctrl+L Down Down Down Down Left Ctrl+L Up Up Left Ctrl+L Right Right "
      "Right Right Up Ctrl+L Esc";
  const Lines grids[4] = {
      {"╓─╥─╖", "║ ║ ║", "╟─╫─╢", "║ ║ ║", "╙─╨─╜"},
      {"╒═╤═╕", "│ │ │", "╞═╪═╡", "│ │ │", "╘═╧═╛"},
      {"┌─┬─┐", "│ │ │", "├─┼─┤", "│ │ │", "└─┴─┘"},
      {"╔═╦═╗", "║ ║ ║", "╠═╬═╣", "║ ║ ║", "╚═╩═╝"},
  };
  for (int style = 1; style <= 4; ++style) {
    SCOPED_TRACE(style);
    state.editor.carried = {};
    start({});
    ASSERT_TRUE(edit(script, style));
    Lines expected;
    for (const auto& line : grids[style - 1]) expected.emplace_back(utf8ToCp437(line));
    EXPECT_EQ(lines(), expected);
  }
}

TEST_F(LineDrawing, OnLine100NothingBelowIsRead) {
  start({});
  ASSERT_TRUE(edit(repeat("Down", 99) + "Ctrl+L Right Right Down Esc"));
  EXPECT_EQ(page.lines[100], utf8ToCp437("══╗"));
  EXPECT_EQ(page.lastLine, 100);
}

}  // namespace
}  // namespace vendrax
