#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/editor_test_support.h"
#include "platform/cp437.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

using test::repeat;

class Display : public test::EditorFixture {
 protected:
  // "Zeile 01" .. for the lines of a longer text.
  static Lines numbered(int count) {
    Lines out;
    for (int i = 1; i <= count; ++i) out.push_back("Zeile " + std::to_string(100 + i).substr(1));
    return out;
  }
  // Line number and column of the position display.
  std::string position() const { return text(8, 7, 21); }
};

TEST_F(Display, WindowFramePositionAndText) {
  start({"erste Zeile", "zweite"});
  EXPECT_FALSE(edit("Down End"));
  expectRows(7,
             {
                 "╓───── Zeile 2  Spalte 7   ───  Notizblock ───────────────────────  ─────╖",
                 "║erste Zeile                                                             ║",
                 "║zweite                                                                  ║",
                 "║                                                                        ║",
             },
             2);
  EXPECT_EQ(attr(2, 7), editFrameAttr());
  EXPECT_EQ(attr(3, 8), editTextAttr());
  EXPECT_EQ(attr(74, 20), editTextAttr());
  EXPECT_EQ(screen().cursorCol(), 9);
  EXPECT_EQ(screen().cursorRow(), 9);
  EXPECT_TRUE(screen().cursorVisible());
  EXPECT_FALSE(screen().cursorIsBlock());  // insert typing at the start

  start({});
  EXPECT_FALSE(edit(""));
  EXPECT_EQ(position(), " Zeile 1  Spalte 1   ");
}

TEST_F(Display, ColumnsPastTheWindowScrollItSidewaysAndBack) {
  std::string line;
  for (int i = 0; i < 74; ++i) line += static_cast<char>('A' + i % 26);
  std::string toColumn73;
  for (int i = 1; i < 73; ++i) toColumn73 += " Right";
  std::string lefts72;
  for (int i = 0; i < 72; ++i) lefts72 += " Left";
  struct Case {
    std::string script;
    int firstShown;  // line column shown in the first window column
  };
  const Case cases[] = {
      {toColumn73, 2},
      {toColumn73 + " Right", 3},
      {toColumn73 + " Right Right", 3},  // column 74 is the last
      {toColumn73 + " Right Home", 1},
      {"End", 3},
      {"End" + lefts72, 2},  // one column back at a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start({line, line});
    EXPECT_FALSE(edit(c.script));
    for (int row : {8, 9}) {
      EXPECT_EQ(text(3, row, 72), line.substr(static_cast<std::size_t>(c.firstShown - 1), 72))
          << dump();
    }
  }
  // Overwrite at column 74 keeps replacing the last character.
  start({line});
  ASSERT_TRUE(edit("End Ins \"x\" \"y\" Esc"));
  EXPECT_EQ(lines(), Lines{line.substr(0, 73) + "y"});
}

TEST_F(Display, PagingThroughFortyLines) {
  const Lines forty = numbered(40);
  struct Case {
    std::string script;
    int firstLine;   // shown on the top row
    int cursorLine;  // shown in the position display
    int cursorRow;
  };
  const Case cases[] = {
      {"PgDn", 14, 14, 8},
      {"Down Down PgDn", 14, 16, 10},
      {"PgDn PgDn PgDn", 40, 40, 8},  // keys of one burst
      {"CtrlPgDn", 37, 41, 12},
      {"CtrlPgDn PgUp", 24, 28, 12},
      {"CtrlPgDn PgUp PgUp", 11, 15, 12},
      {"CtrlPgDn PgUp PgUp PgUp", 1, 1, 8},
      {"CtrlPgDn CtrlPgUp", 1, 1, 8},
      {"CtrlEnd", 1, 13, 20},
      {"CtrlEnd Down", 2, 14, 20},
      {"CtrlEnd Down CtrlHome", 2, 2, 8},
      {"Down Up Up", 1, 1, 8},
      // PgDn reaching line 100 exactly goes to the end of the text.
      {repeat("Down", 8) + repeat("PgDn", 7), 37, 41, 12},
      // PgUp compares the line with the screen row number: line 21 on row
      // 20 goes to the start, line 22 on row 20 does not.
      {"CtrlEnd " + repeat("Down", 21) + "PgUp", 1, 1, 8},
      {"CtrlEnd " + repeat("Down", 22) + "PgUp", 10, 22, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start(forty);
    ASSERT_TRUE(edit(c.script + " \"!\" Esc")) << "Esc after paging was lost";
    const int shownLine = c.cursorLine;
    std::string expected =
        shownLine <= 40 ? "!" + forty[static_cast<std::size_t>(shownLine - 1)] : "!";
    EXPECT_EQ(page.lines[shownLine], expected);
    EXPECT_EQ(text(3, 8, 8), c.firstLine == shownLine
                                 ? expected.substr(0, 8)
                                 : forty[static_cast<std::size_t>(c.firstLine - 1)].substr(0, 8))
        << dump();
    EXPECT_EQ(text(3, c.cursorRow, 1), "!") << dump();
    EXPECT_EQ(text(8, 7, 10), " Zeile " + std::to_string(shownLine) +
                                  std::string(3 - std::to_string(shownLine).size(), ' '));
  }
}

TEST_F(Display, LinesAfterTheTextStayEmptyUntilTyped) {
  start({"a"});
  std::string script;
  for (int i = 1; i < 60; ++i) script += "Down ";
  ASSERT_TRUE(edit(script + "\"x\" Esc"));
  EXPECT_EQ(page.lastLine, 60);
  EXPECT_EQ(page.lines[60], "x");
  for (int i = 2; i < 60; ++i) EXPECT_EQ(page.lines[i], "");
  // Line 100 is the last: Down there does nothing, nor does Up on line 1.
  start({});
  std::string down120;
  for (int i = 0; i < 120; ++i) down120 += "Down ";
  ASSERT_TRUE(edit(down120 + "\"y\" CtrlPgUp Up \"z\" Esc"));
  EXPECT_EQ(page.lines[100], "y");
  EXPECT_EQ(page.lines[1], " z");  // the column stays where "y" left it
}

TEST_F(Display, ALongFileFillsTheHundredLines) {
  std::string file;
  for (int i = 1; i <= 150; ++i) file += "Zeile " + std::to_string(i) + "\r\n";
  dir.write("lang.txt", file);
  EXPECT_THROW(loadText(page, "lang.txt", 74, state.editor),
               KeyScriptExhausted);  // the notice waits
  EXPECT_NE(dump().find("Datei konnte nicht vollständig geladen werden"), std::string::npos);
  resetWindowStack();
  screen().type("Enter");
  loadText(page, "lang.txt", 74, state.editor);
  EXPECT_EQ(page.lastLine, 100);
  EXPECT_EQ(page.lines[100], "Zeile 100");
}

TEST_F(Display, ShortMemoryUndoesTheGrowingLine) {
  start({"abc"});
  state.editor.textMemoryBudget = 2000 + 3;
  // Down ends the line; the notice waits for a key (Enter); the line keeps
  // its text.
  ASSERT_TRUE(edit("\"x\" Down Enter Esc"));
  EXPECT_EQ(lines(), Lines{"abc"});
  // Shrinking is always allowed, even with the memory already short.
  state.editor.textMemoryBudget = 2000;
  ASSERT_TRUE(edit("Del Down Esc"));
  EXPECT_EQ(lines(), Lines{"bc"});
}

TEST_F(Display, ShortMemoryNoticeText) {
  start({"abc"});
  state.editor.textMemoryBudget = 2000 + 3;
  EXPECT_FALSE(edit("\"x\" Down"));
  EXPECT_NE(dump().find("Der Textspeicher ist voll"), std::string::npos) << dump();
}

}  // namespace
}  // namespace vendrax
