#include "ui/input.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "support/screen_test.h"
#include "ui/charsets.h"
#include "ui/screen.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {
namespace {

using test::ScreenTest;

class WaitKey : public ScreenTest {
 protected:
  // A console with a mouse whose pointer rests on (40, 12).
  void useMouseAt40x12() {
    useConsole(false, true);
    screen().pushMouse({40, 12, 0});
    // This read takes in the report, so the pointer already rests on (40, 12) when the wait under
    // test begins.
    screen().readKey(0);
  }
};

// The default console has no mouse, so the button report, which would give Enter with one, has no
// effect and the typed x comes back.
TEST_F(WaitKey, WithoutMouseReportsAreIgnored) {
  screen().pushMouse({60, 20, 1});
  screen().type("\"x\"");
  EXPECT_EQ(waitKey(), "x");
  EXPECT_TRUE(screen().scriptDone());
}

TEST_F(WaitKey, MouseMovesOfMoreThanOneCellAndButtonsBecomeKeys) {
  struct Case {
    MouseState mouse;
    std::string expected;
  };
  // Distances count from (40, 12): two cells give an arrow key, while (41, 13) is one cell each
  // way and lets the typed x through. Buttons 3 has both button bits set, and Esc wins over Enter.
  const Case cases[] = {
      {{42, 12, 0}, keyRight}, {{38, 12, 0}, keyLeft}, {{40, 14, 0}, keyDown},
      {{40, 10, 0}, keyUp},    {{42, 14, 0}, keyDown},  // vertical wins
      {{38, 10, 0}, keyUp},    {{41, 13, 0}, "x"},      // one cell is not enough
      {{40, 12, 1}, keyEnter}, {{40, 12, 2}, keyEsc},  {{40, 12, 3}, keyEsc},
  };
  for (const Case& c : cases) {
    // A new console for each case also drops the x that stays unread when the mouse report has
    // already given a key.
    useMouseAt40x12();
    screen().pushMouse(c.mouse);
    screen().type("\"x\"");
    EXPECT_EQ(keyName(waitKey()), keyName(c.expected))
        << "mouse at " << c.mouse.col << "," << c.mouse.row << " buttons " << c.mouse.buttons;
  }
}

TEST_F(WaitKey, EachCallStartsFromTheRestingPointAndAHeldButtonRepeats) {
  useMouseAt40x12();
  screen().pushMouse({42, 12, 0});
  screen().pushMouse({44, 12, 0});
  EXPECT_EQ(waitKey(), keyRight);
  EXPECT_EQ(waitKey(), keyRight);
  // The pointer rests on (44, 12) by now, so this report brings a button and no movement.
  screen().pushMouse({44, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);
  // The button stays down: once the short wait for its release has run
  // out, Enter again, and again.
  screen().pushTimeout();
  EXPECT_EQ(waitKey(), keyEnter);
  screen().pushTimeout();
  EXPECT_EQ(waitKey(), keyEnter);
  EXPECT_TRUE(screen().scriptDone());
}

TEST_F(WaitKey, AClickGivesOneEnterWhenItsReleaseIsWaitingOrComesSoon) {
  // The release is already waiting when the next box asks for a key.
  useMouseAt40x12();
  screen().pushMouse({40, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);
  // pushWaitingMouse queues a report that is there before the wait begins, pushMouse one that
  // arrives during it.
  screen().pushWaitingMouse({40, 12, 0});
  screen().type("\"x\"");
  EXPECT_EQ(waitKey(), "x");
  // The release comes while the next wait gives it a moment.
  screen().pushMouse({40, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);
  screen().pushMouse({40, 12, 0});
  screen().type("\"y\"");
  EXPECT_EQ(waitKey(), "y");
  // A key typed in that moment is not lost.
  screen().pushMouse({40, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);
  screen().type("\"z\"");
  EXPECT_EQ(waitKey(), "z");
  EXPECT_TRUE(screen().scriptDone());
}

TEST_F(WaitKey, AMoveBeforeTheWaitIsWhereThePointerRests) {
  useMouseAt40x12();
  // Four columns would be enough for an arrow key, but this report comes before the wait and so
  // only sets the point from which moves are measured.
  screen().pushWaitingMouse({44, 12, 0});
  screen().type("\"y\"");
  EXPECT_EQ(waitKey(), "y");
  // A button down when the wait begins gives Enter at once.
  screen().pushWaitingMouse({44, 12, 1});
  EXPECT_EQ(waitKey(), keyEnter);
  EXPECT_TRUE(screen().scriptDone());
}

TEST_F(WaitKey, AClickTheProgramSawBeforeTheWaitIsNoKey) {
  useMouseAt40x12();
  forgetHeldButton();
  // Pressed and released while a screen read keys without the mouse.
  screen().pushMouse({40, 12, 1});
  screen().pushMouse({40, 12, 0});
  EXPECT_EQ(screen().readKey(-1), "");
  EXPECT_EQ(screen().readKey(-1), "");
  screen().type("\"x\"");
  EXPECT_EQ(waitKey(), "x");
  // A click made during the wait is Enter, once.
  screen().pushMouse({40, 12, 1});
  screen().pushMouse({40, 12, 0});
  EXPECT_EQ(waitKey(), keyEnter);
  screen().type("\"y\"");
  EXPECT_EQ(waitKey(), "y");
  // So is one whose reports arrived with the last key but were not handed
  // out yet: it came as the wait began.
  forgetHeldButton();
  screen().pushWaitingMouse({40, 12, 1});
  screen().pushWaitingMouse({40, 12, 0});
  EXPECT_EQ(waitKey(), keyEnter);
  screen().type("\"z\"");
  EXPECT_EQ(waitKey(), "z");
  EXPECT_TRUE(screen().scriptDone());
}

TEST_F(WaitKey, TheFirstReportOfARunIsWhereThePointerWasPut) {
  useConsole(false, true);
  // No report yet: the click's cell is the start, not a move from (1, 1).
  screen().pushMouse({40, 12, 1});
  EXPECT_EQ(keyName(waitKey()), keyName(keyEnter));
  screen().pushMouse({42, 12, 0});
  EXPECT_EQ(keyName(waitKey()), keyName(keyRight));
  // Only the first report: a move after it in the same wait is a move.
  useConsole(false, true);
  screen().pushMouse({40, 12, 0});
  screen().pushMouse({42, 12, 0});
  EXPECT_EQ(keyName(waitKey()), keyName(keyRight));
}

// The field state a screen keeps, with defaults for a 10-character field.
struct Field {
  std::string text{};
  int length = 10;
  int visible = 10;
  int cursorPos = 1;
  int started = 1;
  int overwrite = 0;
  std::string_view allowed = charsAll;
  std::string exitKeys = keyEnter;
  std::string lastKey{};
  int changed = -1;
  bool decimal = false;
};

class InputField : public ScreenTest {
 protected:
  static constexpr int col = 5;
  static constexpr int fieldRow = 10;

  // Calls the field editor with the field's state and copies it back.
  static void run(Field& f) {
    FieldState state{.cursorPos = f.cursorPos,
                     .started = f.started != 0,
                     .overwrite = f.overwrite != 0,
                     .decimal = f.decimal};
    f.changed = -1;
    const auto copyBack = [&] {
      f.cursorPos = state.cursorPos;
      f.started = state.started ? 1 : 0;
      f.overwrite = state.overwrite ? 1 : 0;
      f.changed = state.changed ? 1 : 0;
    };
    try {
      f.lastKey =
          inputField(f.text, col, fieldRow, f.length, f.visible, state, f.allowed, f.exitKeys, 112);
    } catch (...) {
      copyBack();
      throw;
    }
    copyBack();
  }

  // Runs the field editor on the keys of script, which must all be used.
  void edit(Field& f, std::string_view script) {
    screen().type(script);
    run(f);
    EXPECT_TRUE(screen().scriptDone()) << "keys left after the field ended: " << script;
  }
};

TEST_F(InputField, FirstTypedCharacterAtPositionOneReplacesTheOldContents) {
  struct Case {
    int started, cursorPos;
    const char* script;
    const char* expected;
  };
  // Only started 0 with the cursor at 1 lets the first character clear the text: S typed on Meier
  // leaves S. With started 1 the same key is inserted and gives SMeier.
  const Case cases[] = {
      {0, 1, "\"S\" Enter", "S"},
      {1, 1, "\"S\" Enter", "SMeier"},
      {0, 3, "\"S\" Enter", "MeSier"},        // not at position 1
      {0, 1, "Right \"S\" Enter", "MSeier"},  // the first key was no character
      {0, 1, "Enter", "Meier"},
  };
  for (const Case& c : cases) {
    Field f{.text = "Meier", .cursorPos = c.cursorPos, .started = c.started};
    edit(f, c.script);
    EXPECT_EQ(f.text, c.expected) << c.script << " started " << c.started;
    // Enter marks the field as started even when nothing was typed before it.
    EXPECT_EQ(f.started, 1);
  }
}

TEST_F(InputField, RefusedInsertKeepsTextAndCursorButCountsAsChange) {
  // All 10 positions are taken, so an insert would push the J out; the x is dropped instead.
  Field f{.text = "ABCDEFGHIJ", .cursorPos = 3};
  edit(f, "\"x\" Enter");
  EXPECT_EQ(f.text, "ABCDEFGHIJ");
  EXPECT_EQ(f.cursorPos, 3);
  EXPECT_EQ(f.changed, 1);

  // Overwriting needs no room: the x replaces the C at position 3 and the cursor moves on to 4.
  Field over{.text = "ABCDEFGHIJ", .cursorPos = 3, .overwrite = 1};
  edit(over, "\"x\" Enter");
  EXPECT_EQ(over.text, "ABxDEFGHIJ");
  EXPECT_EQ(over.cursorPos, 4);
}

TEST_F(InputField, TypingAtTheLastPositionReplacesItAndTheCursorStays) {
  Field f{.text = "abc", .cursorPos = 10};
  // x, y and z land on position 10 one after the other, so only z remains. The gap at positions 4
  // to 9 is filled with six blanks.
  edit(f, "\"xyz\" Enter");
  EXPECT_EQ(f.text, "abc      z");
  EXPECT_EQ(f.cursorPos, 10);
  EXPECT_EQ(screen().cursorCol(), col + 9);
}

TEST_F(InputField, EditingKeysAndWhetherTheyCountAsChange) {
  struct Case {
    std::string text;
    int cursorPos;
    const char* script;
    std::string expected;
    int cursorAfter;
    // A character outside the allowed set leaves this at 0, unlike one refused for lack of room,
    // which counts as a change.
    int changed;
  };
  // Counted from 1, its words start at 1, 6 and 12. Ctrl+Right from 2 therefore stops at 6,
  // Ctrl+Left from 13 skips the start of its own word and goes to 6, and Ctrl+T at 6 removes
  // "Meier " with the blank behind it.
  const std::string hans = "Hans Meier GmbH";  // in a field of 20
  // End goes one past the text, to 4 for abc, but not beyond the field: with 20 characters in a
  // field of 20 it stops at 20.
  const Case cases[] = {
      {"abc", 1, "End Enter", "abc", 4, 0},
      {std::string(20, 'x'), 1, "End Enter", std::string(20, 'x'), 20, 0},
      {"", 5, "End Enter", "", 1, 0},
      {hans, 1, "Del Enter", "ans Meier GmbH", 1, 1},
      {hans, 1, "Backspace Enter", hans, 1, 1},  // nothing to delete, still a change
      {hans, 6, "Backspace Enter", "HansMeier GmbH", 5, 1},
      {hans, 5, "Left Left Right Enter", hans, 4, 0},
      {hans, 1, "Left Enter", hans, 1, 0},
      {hans, 20, "Right Enter", hans, 20, 0},
      {hans, 7, "Home Enter", hans, 1, 0},
      {hans, 2, "CtrlRight Enter", hans, 6, 0},
      {hans, 12, "CtrlRight Enter", hans, 12, 0},  // no word follows
      {hans, 13, "CtrlLeft Enter", hans, 6, 0},    // start of the word before
      {hans, 6, "CtrlLeft Enter", hans, 1, 0},
      {hans, 1, "Ctrl+T Enter", "Meier GmbH", 1, 1},
      {hans, 6, "Ctrl+T Enter", "Hans GmbH", 6, 1},
      {hans, 8, "Ctrl+Y Enter", "", 1, 1},
      {hans, 1, "PgUp F5 Enter", hans, 1, 0},    // keys without meaning
      {hans, 1, "\"@{}|~\" Enter", hans, 1, 0},  // not in charsAll
  };
  for (const Case& c : cases) {
    Field f{.text = c.text, .length = 20, .visible = 20, .cursorPos = c.cursorPos};
    edit(f, c.script);
    EXPECT_EQ(f.text, c.expected) << c.script << " from " << c.cursorPos;
    EXPECT_EQ(f.cursorPos, c.cursorAfter) << c.script << " from " << c.cursorPos;
    EXPECT_EQ(f.changed, c.changed) << c.script << " from " << c.cursorPos;
  }
}

TEST_F(InputField, CutAndPasteWithinOneCall) {
  Field f{.text = "Hans Meier"};
  edit(f, "Ctrl+Y Ctrl+P Enter");
  EXPECT_EQ(f.text, "Hans Meier");

  Field moved{.text = "Hans Meier"};
  // Ctrl+T cuts "Hans " with its blank and End goes behind Meier. The paste makes "MeierHans ",
  // and the trim at the end of the call takes the blank off.
  edit(moved, "Ctrl+T End Ctrl+P Enter");
  EXPECT_EQ(moved.text, "MeierHans");

  Field nothingDeleted{.text = "Meier", .cursorPos = 3};
  edit(nothingDeleted, "Ctrl+P Enter");
  EXPECT_EQ(nothingDeleted.text, "Meier");
  // A paste with nothing in the buffer is not a change.
  EXPECT_EQ(nothingDeleted.changed, 0);

  // The deleted text does not fit: the paste does nothing.
  Field full{.text = "Hans Meier"};
  // The cut text alone fills the 10 positions; with the x it would need 11.
  edit(full, "Ctrl+Y \"x\" Ctrl+P Enter");
  EXPECT_EQ(full.text, "x");

  // The buffer lives for one call only.
  Field later{.text = "Meier"};
  edit(later, "Ctrl+P Enter");
  EXPECT_EQ(later.text, "Meier");
}

TEST_F(InputField, LongFieldScrollsSoThatTheCursorStaysVisible) {
  // The dots and their attribute 48 show whether the field writes outside its 10 cells.
  printAt(1, fieldRow, std::string(80, '.'), 48);
  Field f{.length = 40, .visible = 10};
  edit(f, "\"abcdefghijklmno\" Enter");
  EXPECT_EQ(f.text, "abcdefghijklmno");
  // After 15 letters the cursor is at 16, so the 10 cells show positions 7 to 16: g to o and a
  // blank, with the cursor in the last cell.
  EXPECT_EQ(f.cursorPos, 16);
  EXPECT_EQ(row(fieldRow).substr(0, 16), "....ghijklmno ..") << dump();
  EXPECT_EQ(screen().cursorCol(), col + 9);
  EXPECT_EQ(screen().cursorRow(), fieldRow);

  edit(f, "Home Enter");
  EXPECT_EQ(row(fieldRow).substr(0, 16), "....abcdefghij..") << dump();
  EXPECT_EQ(screen().cursorCol(), col);
  EXPECT_EQ(attr(col, fieldRow), 112);
  EXPECT_EQ(attr(col + 10, fieldRow), 48);
}

TEST_F(InputField, TwoByteExitKeysEndAtOnceAndTheirLettersAreTyped) {
  const std::string enterUp = keyEnter + keyUp;
  Field typed{.text = "Meier", .started = 0, .exitKeys = enterUp};
  // The second byte of Up is the letter H. A typed H must go into the text and not be taken for
  // half of that exit key.
  edit(typed, "\"H\" Enter");
  EXPECT_EQ(typed.text, "H");
  EXPECT_EQ(typed.lastKey, keyEnter);

  // Up ends before it is handled: the field counts as not started.
  Field up{.text = "Meier", .started = 0, .exitKeys = enterUp};
  edit(up, "Up");
  EXPECT_EQ(up.lastKey, keyUp);
  EXPECT_EQ(up.text, "Meier");
  EXPECT_EQ(up.started, 0);
  EXPECT_EQ(up.changed, 0);
  EXPECT_TRUE(screen().cursorVisible());
}

TEST_F(InputField, SemicolonEndsAFieldWhoseExitKeysHoldF1) {
  // The second byte of F1 is a semicolon. Here the typed character does end the field, after going
  // into the text if the field allows it, and it is handed back as the last key.
  Field f{.exitKeys = keyEnter + keyF[1]};
  edit(f, "\"a;\"");
  EXPECT_EQ(f.text, "a;");
  EXPECT_EQ(f.lastKey, ";");

  // Not typeable, but it still ends the field.
  Field numeric{.allowed = charsNumeric, .exitKeys = keyEnter + keyF[1]};
  edit(numeric, "\"1;\"");
  EXPECT_EQ(numeric.text, "1");
  EXPECT_EQ(numeric.lastKey, ";");
}

TEST(KeyLists, HoldsOnlyWholeKeysWhereInKeyListAlsoFindsSecondCharacters) {
  const std::string list = keyEnter + keyF[1] + keyF[5] + keyEsc;
  for (const std::string& key : {keyEnter, keyF[1], keyF[5], keyEsc}) {
    EXPECT_TRUE(holdsKey(list, key)) << keyName(key);
  }
  // The semicolon and the question mark are the second bytes of F1 and F5, which are in the list,
  // but neither is a whole key; the empty key is not found either.
  for (const std::string& key : {std::string(";"), std::string("?"), keyF[2], std::string()}) {
    EXPECT_FALSE(holdsKey(list, key)) << key;
  }
  EXPECT_TRUE(inKeyList(list, ";"));
}

TEST_F(InputField, ANumberFieldTakesACommaAsTheDecimalPoint) {
  struct Case {
    std::string_view allowed;
    bool decimal;
    const char* expected;
  };
  const Case cases[] = {
      {charsNumeric, true, "12.50"},
      {charsAll, true, "12.50"},
      {charsNumeric, false, "1250"},  // a comma is no character of the set
      {charsAll, false, "12,50"},
  };
  for (const Case& c : cases) {
    Field f{.text = "3000", .started = 0, .allowed = c.allowed, .decimal = c.decimal};
    edit(f, "\"12,50\" Enter");
    EXPECT_EQ(f.text, c.expected) << c.decimal;
    EXPECT_EQ(f.lastKey, keyEnter);
  }
  // A comma that ends a field is still the key that ended it.
  Field ends{.allowed = charsNumeric, .exitKeys = keyEnter + ",", .decimal = true};
  edit(ends, "\"1,\"");
  EXPECT_EQ(ends.text, "1.");
  EXPECT_EQ(ends.lastKey, ",");
}

TEST_F(InputField, ResultIsRightTrimmed) {
  Field f{.text = "ab   "};
  edit(f, "Enter");
  EXPECT_EQ(f.text, "ab");
  Field blank{.text = "    "};
  edit(blank, "Enter");
  EXPECT_EQ(blank.text, "");
}

TEST_F(InputField, InsToggleIsHandedBackAndTheNormalShapeRestored) {
  Field f{.text = "abc"};
  screen().type("Ins");
  // The script holds no exit key, so the call throws while the field is still being edited. That
  // is what lets the next line see the overwrite shape before the normal one returns.
  EXPECT_THROW(run(f), KeyScriptExhausted);
  EXPECT_EQ(screen().cursorStart(), overwriteCursorShape().start) << "overwrite shape while typing";

  Field g{.text = "abc"};
  // Ins switches this field from inserting to overwriting, so the x takes the place of the a.
  edit(g, "Ins \"x\" Enter");
  EXPECT_EQ(g.overwrite, 1);
  EXPECT_EQ(g.text, "xbc");
  EXPECT_EQ(screen().cursorStart(), normalCursorShape().start);
  EXPECT_EQ(screen().cursorEnd(), normalCursorShape().end);
}

TEST_F(InputField, TextLongerThanTheFieldIsRefused) {
  // Eleven characters in a field of ten: the editor throws and does not cut the text.
  Field f{.text = "12345678901"};
  EXPECT_THROW(edit(f, "Enter"), std::invalid_argument);
}

class InputDialog : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setupDialogColours();
    // A background of dots with attribute 48 makes each cell that the dialog covers, shades or
    // fails to restore stand out.
    for (int r = 1; r <= screenRows; ++r) printAt(1, r, std::string(80, '.'), 48);
  }
  void ask(std::string_view script) {
    screen().type(script);
    lastKey = inputDialog(" Frage ", lines, "Weiter (j/n) ?", answer, 1, 1, charsYesNo,
                          keyEnter + keyEsc);
  }
  const std::array<std::string, 1> lines = {std::string(40, '-')};
  std::string answer;
  std::string lastKey{};
};

TEST_F(InputDialog, GeometryWithTheBottomBorderOnRow21) {
  // With no keys the dialog throws at its first wait, which leaves it drawn on the screen for the
  // checks below.
  EXPECT_THROW(ask(""), KeyScriptExhausted);
  // Prompt of 14, visible 1, a line of 40: width 44, height 6, columns
  // 18..61, rows 16..21; the field frame right of the prompt.
  const std::string expected[] = {
      "................................................",
      "..╓───────────────── Frage ──────────────────╖..",
      "..║                ╓─╖                       ║..",
      "..║ Weiter (j/n) ? ║ ║                       ║..",
      "..║                ╙─╜                       ║..",
      "..║ ---------------------------------------- ║..",
      "..╙──────────────────────────────────────────╜..",
  };
  // The cut-out starts at column 16 and row 15, so it includes two columns of background on each
  // side and one row above the frame.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(text(16, 15 + i, 48), expected[i]) << dump();
  EXPECT_EQ(attr(18, 16), inputFrameAttr());
  EXPECT_EQ(attr(35, 17), inputFrameAttr()) << "field frame";
  EXPECT_EQ(attr(20, 18), inputTextAttr()) << "prompt";
  EXPECT_EQ(attr(20, 20), inputTextAttr()) << "line";
  EXPECT_EQ(attr(36, 18), 7) << "field";
  EXPECT_EQ(attr(62, 16), 48);
  // 48 & 15 is 0: the shadow keeps the foreground bits and clears the background. It starts one
  // row below the top edge and one column right of the left edge, so (62, 16) and (18, 22) stay at
  // 48.
  EXPECT_EQ(attr(62, 17), 48 & 15) << "shadow column";
  EXPECT_EQ(attr(19, 22), 48 & 15) << "shadow row";
  EXPECT_EQ(attr(18, 22), 48);
  // The prompt takes columns 20 to 33, then come a blank and the field frame at 35, which puts the
  // field itself at 36.
  EXPECT_EQ(screen().cursorCol(), 36);
  EXPECT_EQ(screen().cursorRow(), 18);
}

TEST_F(InputDialog, HandsBackTextAndKeyAndRestoresTheScreen) {
  const auto before = screen().cells();
  answer = "n";
  // The answer holds a single character, so the j takes the place of the n.
  ask("\"x\" \"j\" Enter");
  EXPECT_EQ(answer, "j");
  EXPECT_EQ(lastKey, keyEnter);
  // The cells are compared with their attributes, so the shadow must be undone as well as the
  // text.
  EXPECT_EQ(screen().cells(), before) << dump();
  EXPECT_EQ(windowStackDepth(), 0);

  ask("Esc");
  EXPECT_EQ(lastKey, keyEsc);
  // Nothing was typed before Esc, so the answer of the first call is still there.
  EXPECT_EQ(answer, "j");
}

}  // namespace
}  // namespace vendrax
