#include "services/notes_pad.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "data/file_names.h"
#include "editor/editor_colours.h"
#include "editor/editor_test_support.h"
#include "editor/text_editor.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "session/main_screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

class NotesPad : public test::EditorFixture {
 protected:
  // Runs the notes pad; false when the script ran out first.
  bool notesPad(const std::string& script) {
    screen().type(script);
    try {
      showNotesPad(state.editor);
      return true;
    } catch (const KeyScriptExhausted&) {
      resetWindowStack();
      return false;
    }
  }
  static std::string numberedLines(int from, int to, const char* end) {
    std::string out;
    for (int i = from; i <= to; ++i) out += "Zeile " + std::to_string(i) + end;
    return out;
  }
};

TEST_F(NotesPad, OpenedAndLeftWithoutTypingWritesNothingAndRestoresTheScreen) {
  drawMainScreen("  Menü"_cp, state);
  const auto before = screen().cells();
  ASSERT_TRUE(notesPad("Down PgDn Esc"));
  EXPECT_EQ(screen().cells(), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(NotesPad, ShowsTheEmptyPageWithItsStatusLine) {
  drawMainScreen("  Menü"_cp, state);
  EXPECT_FALSE(notesPad(""));
  EXPECT_EQ(row(24), padRight(" ESC=verlassen des Notizblockes", 80));
  EXPECT_EQ(attr(80, 24), 7 + 16 * 1);
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(text(2, 7, 74),
            "╓───── Zeile 1  Spalte 1   ───  Notizblock ───────────────────────  ─────╖");
  EXPECT_EQ(text(3, 8, 72), std::string(72, ' '));
}

TEST_F(NotesPad, ATypedPageIsSavedWithCrLf) {
  ASSERT_TRUE(notesPad("\"Ärger\" Enter \"  zwei\" Esc"));
  // The umlaut becomes the single CP437 byte 8E, and the last line gets a line end too.
  EXPECT_EQ(dir.read("Notiz"), "\x8erger\r\n  zwei\r\n");
  // Opened again, it shows the text; Enter alone changes it.
  ASSERT_TRUE(notesPad("End Enter Esc"));
  EXPECT_EQ(dir.read("Notiz"), "\x8erger\r\n\r\n  zwei\r\n");
  // Every line deleted: the file is empty.
  ASSERT_TRUE(notesPad("Ctrl+Y Ctrl+Y Ctrl+Y Esc"));
  EXPECT_EQ(dir.read("Notiz"), "");
}

TEST_F(NotesPad, ReadsEveryLineEndAndCutsLongLines) {
  // LF, CR and CR LF each end a line, and byte 1A ends the text, so "rest" is dropped. The 80 x
  // are cut to 74.
  dir.write("notiz", "eins\ntwo\rdrei\r\n" + std::string(80, 'x') +
                         "\x1a"
                         "rest");
  // Ctrl+N inserts an empty line at the top, so that the page counts as changed and is written.
  ASSERT_TRUE(notesPad("Ctrl+N Esc"));
  EXPECT_EQ(dir.read("notiz"), "\r\neins\r\ntwo\r\ndrei\r\n" + std::string(74, 'x') + "\r\n");
}

TEST_F(NotesPad, ALongFileKeepsTheLinesNotLoadedOnSave) {
  dir.write("Notiz", numberedLines(1, 100, "\r\n") + numberedLines(101, 150, "\n"));
  // The notice about the part not loaded waits for a key.
  EXPECT_FALSE(notesPad(""));
  EXPECT_NE(dump().find("Datei konnte nicht vollständig geladen werden"), std::string::npos)
      << dump();
  // CtrlPgDn reaches line 100, the last one loaded.
  ASSERT_TRUE(notesPad("Enter CtrlPgDn \"!\" Esc"));
  EXPECT_EQ(dir.read("Notiz"),
            numberedLines(1, 99, "\r\n") + "!Zeile 100\r\n" + numberedLines(101, 150, "\n"));
}

TEST_F(NotesPad, LoadingStopsWhereTheMemoryRunsShort) {
  // Ten lines of 8 bytes leave 2999 bytes before the eleventh line.
  state.editor.textMemoryBudget = 3000 + 80 - 1;
  dir.write("Notiz", numberedLines(11, 30, "\r\n"));
  ASSERT_TRUE(notesPad("Enter \"!\" Esc"));
  EXPECT_EQ(dir.read("Notiz"), "!" + numberedLines(11, 30, "\r\n"));
  state.editor.textMemoryBudget = 3000 + 80;
  dir.write("Notiz", numberedLines(11, 30, "\r\n"));
  EXPECT_FALSE(notesPad(""));  // enough memory: no notice, the editor waits
  EXPECT_EQ(dump().find("Zu wenig Speicher"), std::string::npos) << dump();
}

TEST_F(NotesPad, AFailedSaveLeavesTheOldPage) {
  dir.write("Notiz", "alt\r\n");
  // Only the write step fails; returning 0 lets the other steps go ahead.
  setFileFaultHook([](FileStep step, const std::filesystem::path&) {
    return step == FileStep::write ? ENOSPC : 0;
  });
  try {
    notesPad("\"neu\" Esc");
    ADD_FAILURE() << "the failed save was not reported";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::diskFull);
  }
  EXPECT_EQ(dir.read("Notiz"), "alt\r\n");
}

TEST_F(NotesPad, IndexCardsOfClientsOneAndElevenAreKeptApart) {
  EXPECT_THROW(showIndexCard(state.editor, 1, 12), KeyScriptExhausted);
  EXPECT_EQ(row(24), padRight(" ESC=verlassen der Karteikarte", 80));
  resetWindowStack();
  screen().type("\"Karte 1/12\" Esc");
  showIndexCard(state.editor, 1, 12);
  screen().type("\"Karte 11/2\" Esc");
  showIndexCard(state.editor, 11, 2);
  EXPECT_EQ(dir.read("K112.kar"), "Karte 1/12\r\n");
  EXPECT_EQ(dir.read("K1102.kar"), "Karte 11/2\r\n");
  screen().type("End \"!\" Esc");
  showIndexCard(state.editor, 1, 12);
  EXPECT_EQ(dir.read("K112.kar"), "Karte 1/12!\r\n");
}

TEST_F(NotesPad, SearchReplaceBlockAndBoxEndUpInTheFile) {
  dir.write("Notiz", "Hallo Welt\r\nzweite Zeile\r\ndritte Zeile\r\n");
  ASSERT_TRUE(notesPad(
      // Find "welt", replace "Zeile" by "Reihe" in line 2 only (asked).
      "Ctrl+S \"welt\" CtrlEnter \"!\" "
      "Ctrl+E \"Zeile\" Enter \"Reihe\" CtrlEnter Enter \"n\" Enter "
      // Lines 2 and 3 deleted as a block and put back.
      "Down Ctrl+B Down Del Ctrl+P "
      // A corner drawn on line 5.
      "Down Down Down Home Ctrl+L Right Right Right Down Ctrl+L Esc"));
  // The search ignores case, so "welt" finds "Welt" and the mark goes in front of it. Three steps
  // right and one down draw three horizontal lines, a corner in column 4 and a vertical line below
  // it.
  EXPECT_EQ(dir.read("Notiz"),
            "Hallo !Welt\r\nzweite Reihe\r\ndritte Zeile\r\n\r\n\xcd\xcd\xcd\xbb\r\n   \xba\r\n");
}

// The search text typed in the notes pad is the one Ctrl+W looks for in an
// index card opened later in the run: both take the editor state of the run.
TEST_F(NotesPad, TheSearchTextGoesOnFromTheNotesPadToAnIndexCard) {
  dir.write("Notiz", "Termin Lohn\r\n");
  ASSERT_TRUE(notesPad("Ctrl+S \"lohn\" CtrlEnter Esc"));
  EXPECT_EQ(state.editor.carried.searchText, "lohn");
  dir.write(indexCardFileName(1, 12), "Urlaub, dann Lohn\r\n");
  screen().type("Ctrl+W \"!\" Esc");
  showIndexCard(state.editor, 1, 12);
  EXPECT_EQ(dir.read(indexCardFileName(1, 12)), "Urlaub, dann !Lohn\r\n");
}

}  // namespace
}  // namespace vendrax
