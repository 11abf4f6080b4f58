/*
 * Checks the editing commands by typing key scripts into the editor and comparing the lines they
 * leave. start() fills page and edit() runs a script over it. A script that ends the editor with
 * Esc gives true and a finished text to compare; one that runs out earlier gives false and leaves
 * the screen standing, so that a notice, a question or the window's rows can be read from it. The
 * limits tried are 74 characters to a line, 100 lines to a text and the memory budget. One test
 * works without the editor, on the index range of the lines alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_test_support.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "ui/screen.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

class Editing : public test::EditorFixture {};

TEST_F(Editing, KeyScriptsLeaveTheseLines) {
  struct Case {
    const char* name;
    Lines before;
    std::string script;
    Lines after;
    // What the editor must report, which is not the same as before differing from after: Ctrl+Y
    // followed by Ctrl+P restores the text and still counts as a change, while a refused join does
    // not.
    bool changed;
  };
  // 40 characters, so that joining 34 more gives exactly the 74 allowed and joining 35 gives 75,
  // one too many.
  const std::string wide(40, 'a');
  // From column 74, 71 steps left end in column 3, the first column shown while the window is
  // scrolled sideways. Backspace there removes the character in column 2 and scrolls back, so 73
  // characters become 72 and the line above stays separate.
  std::string lefts71;
  for (int i = 0; i < 71; ++i) lefts71 += " Left";
  // Some results worked out: Enter in column 2 below a line indented by 4 indents by 1 only,
  // giving " bc". The first Tab goes to column 11, under "Betrag"; after the "1" the cursor is in
  // column 12, and with no further word above, the next Tab goes to column 16. Ctrl+T takes "eins
  // " with its space, 5 characters, which do not fit on a line of 72.
  const Case cases[] = {
      {"typing and Enter", {}, "\"abc\" Enter \"def\"", {"abc", "def"}, true},
      {"insert mode at start", {"bc"}, "\"a\"", {"abc"}, true},
      {"Ins switches to overwrite", {"xyz"}, "Ins \"ab\"", {"abz"}, true},
      {"at sign is no key", {"ab"}, "\"@\"", {"ab"}, false},
      {"only moving", {"ab", "cd"}, "Down Right Up End", {"ab", "cd"}, false},
      {"split, indent limited by the cursor column",
       {"    Summe", "abc"},
       "Down Right Enter",
       {"    Summe", "a", " bc"},
       true},
      {"Enter in column 1 moves the line down",
       {"  x", "abc"},
       "Down Enter",
       {"  x", "", "abc"},
       true},
      {"Enter after the end indents the new line",
       {"  abc"},
       "End Enter \"x\"",
       {"  abc", "  x"},
       true},
      {"Backspace in column 1 joins, cursor on the last character of the upper line",
       {"abc", "def"},
       "Down Backspace \"X\"",
       {"abXcdef"},
       true},
      {"join longer than 74 does nothing",
       {wide, std::string(35, 'b')},
       "Down Backspace",
       {wide, std::string(35, 'b')},
       false},
      {"join to exactly 74 characters",
       {wide, std::string(34, 'b')},
       "Down Backspace",
       {wide + std::string(34, 'b')},
       true},
      {"Backspace that scrolls back does not join",
       {"x", std::string(73, 'b')},
       "Down End Home End" + lefts71 + " Backspace",
       {"x", std::string(72, 'b')},
       true},
      {"Ctrl+Y keeps the text of the last line",
       {"a", "b", "c"},
       "Down Down Ctrl+Y",
       {"a", "b"},
       true},
      {"Ctrl+Y then Ctrl+P restores", {"a", "b", "c"}, "Down Ctrl+Y Ctrl+P", {"a", "b", "c"}, true},
      {"Ctrl+P twice inserts twice",
       {"a", "b", "c"},
       "Down Ctrl+Y Ctrl+P Ctrl+P",
       {"a", "b", "b", "c"},
       true},
      {"Ctrl+Y after the end changes nothing", {"a"}, "Down Down Down Ctrl+Y", {"a"}, false},
      {"Ctrl+T word put back on another line",
       {"eins zwei", "drei"},
       "Ctrl+T Down Ctrl+P",
       {"zwei", "eins drei"},
       true},
      {"Ctrl+T piece put back at the cursor column",
       {"eins zwei", "drei"},
       "Ctrl+T Down Right Ctrl+P",
       {"zwei", "deins rei"},
       true},
      {"a piece too long for the line is refused (the notice takes the Enter)",
       {"eins zwei", std::string(72, 'x')},
       "Ctrl+T Down Ctrl+P Enter",
       {"zwei", std::string(72, 'x')},
       true},
      {"Ctrl+N inserts above the cursor's text",
       {"a", "b"},
       "Down Ctrl+N \"x\"",
       {"a", "", "xb"},
       true},
      {"Tab under the next word, then to a multiple of 8",
       {"Name      Betrag", "x"},
       "Down Tab \"1\" Tab \"2\"",
       {"Name      Betrag", std::string(10, ' ') + "1    2x"},
       true},
      {"Tab on a long line inserts only the room left",
       {std::string(70, 'a')},
       "Tab",
       {std::string(4, ' ') + std::string(70, 'a')},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.before);
    // edit() sets changed and lastKey only when the editor ends, so a script that runs out must
    // stop the test here, or the checks below would read values of an earlier case.
    ASSERT_TRUE(edit(c.script + " Esc"));
    EXPECT_EQ(lines(), c.after);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(lastKey, keyEsc);
  }
}

TEST_F(Editing, RefusedWhenTheLinesOrTheMemoryRunOut) {
  // 99 lines used: no room for another one.
  Lines full(99, "x");
  // start() sets lastLine one past the text, so 99 lines give 100.
  start(full);
  // The script runs out while the notice waits for its key, which keeps the notice on the screen
  // for dump().
  EXPECT_FALSE(edit("Ctrl+N"));
  EXPECT_NE(dump().find("Der Textspeicher ist voll"), std::string::npos) << dump();
  start(full);
  ASSERT_TRUE(edit("Ctrl+N Enter Esc"));
  EXPECT_EQ(lines(), full);
  // Text typed on line 99 fills it too, though lastLine is only 99: the
  // notice takes the Enter.
  start({});
  std::string toLine99;
  for (int i = 0; i < 98; ++i) toLine99 += " Down";
  ASSERT_TRUE(edit(toLine99 + " \"x\" Ctrl+N Enter Esc"));
  EXPECT_EQ(page.lines[99], "x");
  EXPECT_EQ(page.lines[100], "");
  // Line 100 typed on and emptied again: lastLine stays 100, still full.
  start({});
  ASSERT_TRUE(edit(toLine99 + " Down \"x\" Up Down Backspace CtrlPgUp Ctrl+N Enter Esc"));
  EXPECT_EQ(page.lastLine, 100);
  EXPECT_EQ(lines(), Lines{});

  // Three deleted lines put back on line 99 would run past line 100.
  start({"a", "b", "c"});
  ASSERT_TRUE(edit("Ctrl+B Down Down Del" + toLine99 + " Ctrl+P Enter CtrlPgUp Ctrl+P Esc"));
  EXPECT_EQ(lines(), (Lines{"a", "b", "c"}));
}

using test::numbered;

// The lines with text on line `line`.
Lines at(Lines lines, int line, const std::string& text) {
  if (static_cast<int>(lines.size()) < line) lines.resize(static_cast<std::size_t>(line));
  lines[static_cast<std::size_t>(line - 1)] = text;
  return lines;
}

// Each case runs twice from the same text: once stopping after the command, to see whether the
// notice appears, and once to the end, to see where the cursor and the text are left.
TEST_F(Editing, CommandsThatAddLinesStopAtLine100) {
  struct Case {
    const char* name;
    Lines before;
    // Up to and including the command.
    std::string script;
    bool refused;
    // After the command (and the notice's key), "!" is typed.
    Lines after;
  };
  const std::string to99 = test::repeat("Down", 98);
  const std::string to100 = test::repeat("Down", 99);
  const Lines shortText = {"abc", "def"};
  const Lines full = numbered(100);
  Lines fullLess1 = numbered(100);
  fullLess1.erase(fullLess1.begin());
  Lines fullLess2 = fullLess1;
  fullLess2.erase(fullLess2.begin());
  const Case cases[] = {
      {"Enter on line 99", shortText, to99 + "Enter", false, at(shortText, 100, "!")},
      {"Enter on line 100", shortText, to100 + "Enter", true, at(shortText, 100, "!")},
      {"Ctrl+N on line 99", shortText, to99 + "Ctrl+N", false, at(shortText, 100, "!")},
      {"Ctrl+N on line 100", shortText, to100 + "Ctrl+N", true, at(shortText, 100, "!")},
      {"a deleted line put back on line 99", shortText, "Ctrl+Y " + to99 + "Ctrl+P", false,
       at({"def"}, 99, "!abc")},
      {"a deleted line put back on line 100", shortText, "Ctrl+Y " + to100 + "Ctrl+P", false,
       at({"def"}, 100, "!abc")},
      {"a block of two put back on line 99", shortText, "Ctrl+B Down Del " + to99 + "Ctrl+P", false,
       at(at({}, 99, "!abc"), 100, "def")},
      {"a block of two put back on line 100", shortText, "Ctrl+B Down Del " + to100 + "Ctrl+P",
       true, at({}, 100, "!")},
      {"Enter on line 99 of a full text", full, to99 + "Enter", true, at(full, 99, "!Zeile 99")},
      {"Enter on line 100 of a full text", full, to100 + "Enter", true,
       at(full, 100, "!Zeile 100")},
      {"Ctrl+N on line 99 of a full text", full, to99 + "Ctrl+N", true, at(full, 99, "!Zeile 99")},
      {"Ctrl+N on line 100 of a full text", full, to100 + "Ctrl+N", true,
       at(full, 100, "!Zeile 100")},
      // A line deleted, the text filled up to line 100 again, then put back.
      {"a deleted line put back on line 99 of a full text", full,
       "Ctrl+Y " + to100 + "\"z\" Up Ctrl+P", true, at(at(fullLess1, 99, "Z!eile 100"), 100, "z")},
      {"a deleted line put back on line 100 of a full text", full,
       "Ctrl+Y " + to100 + "\"z\" Ctrl+P", true, at(fullLess1, 100, "z!")},
      {"a block put back on line 99 of a full text", full,
       "Ctrl+B Down Del " + to99 + "\"y\" Down \"z\" Up Ctrl+P", true,
       at(at(fullLess2, 99, "y !"), 100, " z")},
      {"a block put back on line 100 of a full text", full,
       "Ctrl+B Down Del " + to99 + "\"y\" Down \"z\" Ctrl+P", true,
       at(at(fullLess2, 99, "y"), 100, " z!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto begin = [&] {
      // A notice left open by the script before goes.
      resetWindowStack();
      // dump() is searched for the notice, so text left over from the run before would pass for a
      // refusal.
      clearScreen();
      start(c.before);
      // For 100 lines start() sets lastLine to 101, past the last line there is.
      page.lastLine = std::min(page.lastLine, maxTextLines);
    };
    begin();
    EXPECT_FALSE(edit(c.script));
    EXPECT_EQ(dump().find("Der Textspeicher ist voll") != std::string::npos, c.refused) << dump();
    begin();
    // Enter goes only to an open notice; without one it would reach the editor and split the line.
    ASSERT_TRUE(edit(c.script + (c.refused ? " Enter" : "") + " \"!\" Esc"));
    EXPECT_EQ(lines(), c.after);
    EXPECT_LE(page.lastLine, maxTextLines);
  }
}

TEST(TextLines, AnIndexOutsideTheTextIsAProcessingError) {
  EditorText text;
  text.lines[1] = "eins";
  text.lines[100] = "hundert";
  EXPECT_EQ(std::as_const(text).lines[100], "hundert");
  // Lines count from 1, so 0 is outside as well. Both the const and the non-const access must
  // check.
  for (const int outside : {0, 101, -1}) {
    EXPECT_THROW(text.lines[outside], ProcessingError) << outside;
    EXPECT_THROW(std::as_const(text).lines[outside], ProcessingError) << outside;
  }
}

TEST_F(Editing, DeletingALineWithoutRoomForUndoAsksFirst) {
  struct Case {
    const char* answer;
    Lines after;
  };
  const Case cases[] = {
      {"Enter", {"undo", "abc"}},      // preset "n"
      {"\"j\" Esc", {"undo", "abc"}},  // not confirmed with Enter
      // The buffer keeps "undo": Ctrl+P puts that back.
      {"\"j\" Enter Ctrl+P", {"undo", "undo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    start({"undo", "abc"});
    // Room for "undo" in the buffer (and for putting it back), not for
    // "abc" as well: the text, "undo" + CR, two of the three bytes.
    state.editor.textMemoryBudget = 2000 + 7 + 5 + 2;
    // The first Ctrl+Y and Ctrl+P leave the text as it was but "undo" in the buffer; the second
    // Ctrl+Y, on "abc", then brings the question. In the case with "j" Esc, the first Esc closes
    // the question and the appended one ends the editor.
    ASSERT_TRUE(edit("Ctrl+Y Ctrl+P Down Ctrl+Y " + std::string(c.answer) + " Esc"));
    EXPECT_EQ(lines(), c.after);
  }
  start({"abc"});
  state.editor.textMemoryBudget = 2000;
  EXPECT_FALSE(edit("Ctrl+Y"));
  EXPECT_NE(dump().find("Der Puffer zum Speichern gelöschter Texte ist voll"), std::string::npos)
      << dump();
  EXPECT_NE(dump().find("Kein Undo möglich. Zeile trotzdem löschen? "), std::string::npos);
}

TEST_F(Editing, WindowShowsTheTextAfterLineCommands) {
  const Lines thirty = numbered(30);
  std::string toBottom;
  // Twelve steps lead from row 8, the top row of the text, to row 20, the bottom one, where a
  // further line makes the window scroll.
  for (int i = 0; i < 12; ++i) toBottom += " Down";
  // Each script ends with the editor waiting on a line; every row of the
  // window must then show the line the cursor row implies.
  const std::string scripts[] = {
      "Down Right Enter",
      toBottom + " Right Enter",
      "Down Down Ctrl+Y",
      toBottom + " Ctrl+Y",
      "Down Down Backspace",
      toBottom + " Backspace",
      "Down Down Ctrl+N",
      toBottom + " Ctrl+N",
      toBottom + " Ctrl+Y Up Up Ctrl+P",
      "Down Ctrl+B Down Down Del" + toBottom + " Ctrl+P",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    start(thirty);
    EXPECT_FALSE(edit(script));
    const int cursorRow = screen().cursorRow();
    ASSERT_GE(cursorRow, 8);
    ASSERT_LE(cursorRow, 20);
    const int curLine = std::stoi(text(14, 7, 3));
    for (int r = 8; r <= 20; ++r) {
      const int shown = curLine + r - cursorRow;
      const std::string expected = shown >= 1 && shown <= 100 ? page.lines[shown] : "";
      // Padding to the full 72 columns also catches remains of a longer line shown there before.
      EXPECT_EQ(text(3, r, 72), expected + std::string(72 - expected.size(), ' '))
          << "row " << r << "\n"
          << dump();
    }
  }
}

}  // namespace
}  // namespace vendrax
