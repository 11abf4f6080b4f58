#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "editor/editor_colours.h"
#include "editor/editor_test_support.h"
#include "platform/cp437.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

struct ScriptCase {
  const char* name;
  Lines before;
  std::string script;  // "!" typed at the end marks where the cursor is
  Lines after;
};

class Search : public test::EditorFixture {
 protected:
  // Each case on a fresh run: its script, then Esc, leaves its lines.
  void expectLines(std::span<const ScriptCase> cases) {
    for (const ScriptCase& c : cases) {
      SCOPED_TRACE(c.name);
      state.editor.carried = {};
      start(c.before);
      ASSERT_TRUE(edit(c.script + " Esc"));
      EXPECT_EQ(lines(), c.after);
    }
  }
};

TEST_F(Search, FindsTheNextPlaceAfterTheCursor) {
  const ScriptCase cases[] = {
      {"the place under the cursor is passed over",
       {"Tag Tag"},
       "Ctrl+S \"Tag\" CtrlEnter \"!\"",
       {"Tag !Tag"}},
      {"whole words only",
       {"Tagung am Tag"},
       "Ctrl+S \"Tag\" Down Down \"j\" CtrlEnter \"!\"",
       {"Tagung am !Tag"}},
      {"whole words only: a letter before does not count",
       {"amTag Tag"},
       "Ctrl+S \"Tag\" Down Down \"j\" CtrlEnter \"!\"",
       {"amTag !Tag"}},
      {"case ignored by default, on a later line",
       {"abc", "xABC"},
       "Ctrl+S \"abc\" CtrlEnter \"!\"",
       {"abc", "x!ABC"}},
      {"case respected", {"xABC abc"}, "Ctrl+S \"abc\" Down \"n\" CtrlEnter \"!\"", {"xABC !abc"}},
      {"Ctrl+W before any search looks for a blank", {"ab cd"}, "Ctrl+W \"!\"", {"ab! cd"}},
      {"Ctrl+W goes on with the same text",
       {"x a a"},
       "Ctrl+S \"a\" CtrlEnter Ctrl+W \"!\"",
       {"x a !a"}},
      {"nothing found: the cursor stays",
       {"abc", "def"},
       "Down Right Ctrl+S \"zz\" CtrlEnter \"!\"",
       {"abc", "d!ef"}},
      {"Esc in the form searches nothing and keeps the settings",
       {"a b"},
       "Ctrl+S \"b\" Esc \"!\" Ctrl+W \"?\"",
       {"!a? b"}},
      {"Enter on the last field stays there",
       {"Tagung Tag"},
       "Ctrl+S \"Tag\" Enter Enter \"n\" Enter Enter \"j\" CtrlEnter \"!\"",
       {"Tagung !Tag"}},
      {"lines after the text are not searched",
       {"a"},
       "Down Down Down Ctrl+W \"!\"",
       {"a", "", "", "!"}},
      {"Ins in the form is the editor's typing mode afterwards",
       {"abc"},
       "Ctrl+S Ins Esc \"x\"",
       {"xbc"}},
  };
  expectLines(cases);
}

TEST_F(Search, AFoundPlaceRightOfTheWindowScrollsIt) {
  start({std::string(65, '.') + "Zielwort"});
  EXPECT_FALSE(edit("Ctrl+S \"Zielwort\" CtrlEnter"));
  // Column 66 plus the 8 letters: the window starts at column 3.
  EXPECT_EQ(text(3, 8, 72), std::string(63, '.') + "Zielwort" + " ");
  EXPECT_EQ(screen().cursorCol(), 3 + 66 - 3);
  // A place left of the window scrolls it back to column 1.
  start({std::string(65, '.') + "Zielwort", " ziel"});
  EXPECT_FALSE(edit("Ctrl+S Ctrl+Y \"Zielwort\" CtrlEnter Ctrl+S Ctrl+Y \"ziel\" CtrlEnter"));
  EXPECT_EQ(text(3, 8, 6), " ziel ") << dump();  // on the cursor's row
  EXPECT_EQ(screen().cursorCol(), 4);
  // Column 65 plus the 8 letters reach the column after the window: it
  // starts at column 2.
  start({std::string(64, '.') + "Zielwort"});
  EXPECT_FALSE(edit("Ctrl+S Ctrl+Y \"Zielwort\" CtrlEnter"));
  EXPECT_EQ(text(3, 8, 71), std::string(63, '.') + "Zielwort") << dump();
}

TEST_F(Search, FormKeysMoveBetweenTheFieldsAndLeaveTheScreenAsItWas) {
  start({"a"});
  EXPECT_FALSE(edit(""));
  const auto before = screen().cells();
  // Up on the first field stays there; Ctrl+End to the last field,
  // Ctrl+Home back to the first, where typing inserts before the text;
  // Down keeps the cursor position.
  EXPECT_FALSE(edit("Ctrl+E Up \"a\" CtrlEnd \"n\" CtrlHome \"b\" Down \"c\""));
  expectRows(15,
             {
                 "║       Suchen nach           : ba                         ║",
                 "║       Ersetzen durch        :  c                         ║",
                 "║       Groß-/Klein ignorieren: j                          ║",
                 "║       Nur Wort              : n                          ║",
                 "║       Nachfragen            : j                          ║",
                 "║       Positionsanzeige      : n                          ║",
             },
             7);
  start({"a"});
  EXPECT_FALSE(edit("Ctrl+S Esc"));
  EXPECT_EQ(screen().cells(), before) << dump();

  // The cursor keeps to the 20 visible places of the next field: "y" lands
  // on place 20 of the replacement, not on place 26.
  state.editor.carried = {};
  start({"a"});
  EXPECT_FALSE(edit("Ctrl+E \"" + std::string(25, 'x') + "\" Down \"y\" CtrlEnter Ctrl+E"));
  EXPECT_EQ(text(39, 16, 20), std::string(19, ' ') + "y") << dump();
  // Ctrl+Y empties the field and ends its edit, so Ctrl+P has nothing to
  // put back.
  start({"a"});
  EXPECT_FALSE(edit("Ctrl+S Ctrl+Y \"abc\" Ctrl+Y Ctrl+P"));
  EXPECT_EQ(text(39, 15, 3), "   ") << dump();
}

TEST_F(Search, FormShowsTheSearchSettingsAgainAndTheReplaceDefaults) {
  start({"a"});
  EXPECT_FALSE(edit("Ctrl+S \"abc\" Down \"n\" CtrlEnter Ctrl+S"));
  expectRows(14,
             {
                 "╓───────────── Suchen (Start mit CTRL+RETURN) ─────────────╖",
                 "║       Suchen nach           : abc                        ║",
                 "║       Groß-/Klein ignorieren: n                          ║",
                 "║       Nur Wort              : n                          ║",
                 "╙──────────────────────────────────────────────────────────╜",
             },
             7);
  EXPECT_EQ(attr(39, 15), editFieldAttr());
  EXPECT_EQ(attr(7, 14), searchFrameAttr());

  start({"a"});
  EXPECT_FALSE(
      edit("Ctrl+E \"a\" Enter \"b\" Down \"n\" Down \"j\" Down \"n\" Down \"n\" "
           "CtrlEnter Ctrl+E"));
  expectRows(15,
             {
                 "║       Suchen nach           : a                          ║",
                 "║       Ersetzen durch        : b                          ║",
                 "║       Groß-/Klein ignorieren: j                          ║",
                 "║       Nur Wort              : n                          ║",
                 "║       Nachfragen            : j                          ║",
                 "║       Positionsanzeige      : j                          ║",
             },
             7);
}

TEST_F(Search, ReplaceWithTheAnswersGiven) {
  // Fields: search, replacement, ignore case, whole word, ask, show.
  const std::string noAsking = " Down Down Down \"n\" CtrlEnter";
  const ScriptCase cases[] = {
      {"j, n, j",
       {"a a a"},
       "Ctrl+E \"a\" Enter \"b\" CtrlEnter Enter \"n\" Enter Enter \"!\"",
       {"!b a b"}},
      {"a place passed over: the next one may start right after it",
       {"aa"},
       "Ctrl+E \"a\" Enter \"b\" CtrlEnter \"n\" Enter Enter",
       {"ab"}},
      {"Esc ends the whole replace",
       {"a a", "a"},
       "Ctrl+E \"a\" Enter \"b\" CtrlEnter Enter Esc",
       {"b a", "a"}},
      {"a by aa ends", {"a a"}, "Ctrl+E \"a\" Enter \"aa\"" + noAsking, {"aa aa"}},
      {"asked, a by aa ends too", {"a"}, "Ctrl+E \"a\" Enter \"aa\" CtrlEnter Enter", {"aa"}},
      {"from column 1 of the current line, never above; the cursor comes back",
       {"a", "xa a"},
       "Down End Ctrl+E \"a\" Enter \"b\"" + noAsking + " \"!\"",
       {"a", "xb b!"}},
      {"whole words",
       {"Tag Tagung Tag"},
       "Ctrl+E \"Tag\" Enter \"Nacht\" Down Down \"j\" Down \"n\" CtrlEnter",
       {"Nacht Tagung Nacht"}},
      {"case ignored", {"ABC abc"}, "Ctrl+E \"abc\" Enter \"x\"" + noAsking, {"x x"}},
      {"empty search text replaces blanks", {"a b c"}, "Ctrl+E Enter \"_\"" + noAsking, {"a_b_c"}},
      {"Esc in the form replaces nothing", {"a"}, "Ctrl+E \"a\" Enter \"b\" Esc", {"a"}},
  };
  expectLines(cases);
}

TEST_F(Search, AskingShowsThePlaceInTheBlockColour) {
  start({"eins zwei"});
  EXPECT_FALSE(edit("Ctrl+E \"ZWEI\" Enter \"drei\" CtrlEnter"));
  EXPECT_EQ(text(8, 8, 4), "zwei");
  EXPECT_EQ(attr(8, 8), editBlockAttr());
  EXPECT_EQ(attr(11, 8), editBlockAttr());
  EXPECT_EQ(attr(12, 8), editTextAttr());
  EXPECT_NE(dump().find("Ersetzen: "), std::string::npos) << dump();
  // A place right of the window scrolls it so that the whole text found
  // can be seen (column 66 plus 8 letters: the window starts at column 3).
  start({std::string(65, '.') + "Zielwort"});
  EXPECT_FALSE(edit("Ctrl+E Ctrl+Y \"Zielwort\" Enter \"x\" CtrlEnter"));
  EXPECT_EQ(text(66, 8, 8), "Zielwort") << dump();
  EXPECT_EQ(attr(73, 8), editBlockAttr());
}

TEST_F(Search, ReplacementsTooLongAreSkippedAndCounted) {
  const std::string full = std::string(73, 'x') + "a";
  start({full, "a"});
  EXPECT_FALSE(edit("Ctrl+E \"a\" Enter \"bb\" Down Down Down \"n\" CtrlEnter"));
  EXPECT_NE(dump().find("Nicht ersetzt, weil die Zeile zu lang würde: 1"), std::string::npos)
      << dump();
  state.editor.carried = {};
  start({full, "a"});
  ASSERT_TRUE(edit("Ctrl+E \"a\" Enter \"bb\" Down Down Down \"n\" CtrlEnter Enter Esc"));
  EXPECT_EQ(lines(), (Lines{full, "bb"}));
}

TEST_F(Search, ReplaceStopsWhenMemoryRunsShort) {
  start({"a a a a a a a a a a a a a a"});
  // Free: the budget less the text and the two search texts, 1999.
  state.editor.textMemoryBudget = 1999 + 27 + 2;
  // The eleventh replacement finds the memory short: ten are made.
  EXPECT_FALSE(edit("Ctrl+E \"a\" Enter \"b\" Down Down Down \"n\" CtrlEnter"));
  EXPECT_NE(dump().find("        Zu wenig Speicher"), std::string::npos) << dump();
  EXPECT_NE(dump().find("Der Ersetzvorgang wird abgebrochen"), std::string::npos);
  resetWindowStack();
  state.editor.carried = {};
  start({"a a a a a a a a a a a a a a"});
  ASSERT_TRUE(edit("Ctrl+E \"a\" Enter \"b\" Down Down Down \"n\" CtrlEnter Enter Esc"));
  EXPECT_EQ(lines(), Lines{"b b b b b b b b b b a a a a"});
}

}  // namespace
}  // namespace vendrax
