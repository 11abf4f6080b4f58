/*
 * Takes deleteResults through its four questions, year, employee, month and warning, with typed
 * keys, then compares the result files by content and the screen by text and colour. The files are
 * fixed-width text made by fullYear, so a blanked slot can be told from its neighbours by its
 * offset. When a script ends early, run returns false with the question still on screen, which is
 * how single questions are examined. Deleting here means overwriting slots with spaces; the files
 * themselves stay. The last test types Esc from a file hook in the middle of the clearing.
 */
#include "services/result_deletion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "data/client_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// A stored year: every slot holds its item and month, so that any blanked
// character shows.
std::string fullYear(char mark) {
  // Each item is followed by its twelve months, so a slot starts at ((item - 1) * 12 + month - 1)
  // * resultSlotWidth. With 20 characters a slot, item 2, month 3 starts at 280 and reads " 2/3"
  // filled up with the mark.
  std::string file;
  for (int item = 1; item <= resultItemCount; ++item) {
    for (int month = 1; month <= 12; ++month) {
      std::string slot = " " + std::to_string(item) + "/" + std::to_string(month) + mark;
      slot.resize(resultSlotWidth, mark);
      file += slot;
    }
  }
  return file;
}

// Not owned. The test that wants the Esc sets it, and the hook resets it to null after one use, so
// a single key is typed however many writes follow.
MemoryConsole* typingConsole = nullptr;

class ResultDeletion : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The year question offers the year of this date, so a bare Enter picks 1993.
    state.today = {15, 3, 1993};
    ClientRecord& client = state.client.record;
    client = ClientRecord();
    client.setNumber("1");
    client.setCompany("Muster GmbH");
    client.setPostcodeTown("12345 Musterstadt");
  }

  // Runs the dialog for client 1; false when the keys ran out while it
  // waited.
  bool run(const std::string& keys) {
    screen().type(keys);
    try {
      deleteResults(state);
      // Also reached after Esc or N, so true says nothing about deletion; the tests read the files
      // for that.
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  int files() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(ResultDeletion, OneMonthOfOneEmployeeBlanksOnlyItsSlots) {
  // The digits after Ja are the year 93, client 1 and employee 5. The file of employee 4 must stay
  // as it is.
  dir.write("Ja9315.dat", fullYear('x'));
  dir.write("Ja9314.dat", fullYear('y'));
  ASSERT_TRUE(run("Enter \"5\" Enter \"3\" Enter \"J\" Enter"));

  const std::string before = fullYear('x');
  const std::string after = dir.read("Ja9315.dat");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t record = 0; record < resultItemCount; ++record) {
    // A record is one item with 12 slots of 20 characters, 240 in all. March is the third slot, so
    // characters 40 to 59 turn blank and the 180 from 60 on stay.
    const std::string expected = before.substr(record * 240, 40) + std::string(20, ' ') +
                                 before.substr(record * 240 + 60, 180);
    EXPECT_EQ(after.substr(record * 240, 240), expected) << "record " << record + 1;
  }
  EXPECT_EQ(dir.read("Ja9314.dat"), fullYear('y'));

  // The month no longer counts as stored, and can be stored again.
  EXPECT_EQ(readNumber(readResultSlot("Ja9315.dat", resultitem::hoursWorked, 3)), 0.0f);
  ResultItems items;
  items[resultitem::hoursWorked] = " 1";
  storeResultMonth("Ja9315.dat", 3, items);
  EXPECT_EQ(readResultSlot("Ja9315.dat", resultitem::hoursWorked, 3), " 1" + std::string(18, ' '));

  expectRows(10,
             {
                 "╔═════════ Sie haben gewählt ══════════╗",
                 "║Jahr  : 1993 Arbeitnehmer:   5        ║",
                 "║Monat :März                           ║",
             },
             20);
  EXPECT_EQ(text(21, 19, 33), "Bearbeite Arbeitnehmer  5  von  5");
}

TEST_F(ResultDeletion, AllEmployeesAndMonthsBlankEveryFileOfTheClientAndYearAndCreateNone) {
  // Employees 1, 99 and 27 of client 1. The second name is in capitals and must still be found.
  const std::vector<std::string> cleared = {"Ja9311.dat", "JA93199.DAT", "Ja93127.dat"};
  // The tail lies behind 50 items * 12 months * 20 characters = 12000 and has to survive the
  // blanking.
  for (const auto& name : cleared) dir.write(name, fullYear('x') + "rest");
  dir.write("Ja9327.dat", fullYear('c'));  // client 2, employee 7
  dir.write("Ja9211.dat", fullYear('o'));  // 1992
  const int before = files();

  ASSERT_TRUE(run("Enter \"0\" Enter \"0\" Enter \"j\" Enter"));
  for (const auto& name : cleared) {
    EXPECT_EQ(dir.read(name), std::string(12000, ' ') + "rest") << name;
  }
  EXPECT_EQ(dir.read("Ja9327.dat"), fullYear('c'));
  EXPECT_EQ(dir.read("Ja9211.dat"), fullYear('o'));
  EXPECT_EQ(files(), before);
  EXPECT_EQ(text(28, 11, 5), " 1993");
  EXPECT_EQ(text(47, 11, 4), "alle");
  EXPECT_EQ(text(28, 12, 11), "alle Monate");
}

// Refused answers ask the same question again, with its tone.
TEST_F(ResultDeletion, RefusedAnswersAskAgain) {
  // 2093 shares the digits 93 with the stored file's name, so the full year has to be checked to
  // refuse it.
  const struct {
    std::string keys;
    std::string title;  // of the question that must be asked again
    std::size_t tones;  // one per question asked
  } cases[] = {
      {"\"1989\" Enter", "Zu löschendes Jahr auswählen", 2},
      {"\"2093\" Enter", "Zu löschendes Jahr auswählen", 2},
      {"Enter \"-1\" Enter", "Zu löschenden Arbeitnehmer", 3},
      {"Enter \".5\" Enter", "Zu löschenden Arbeitnehmer", 3},
      {"Enter Ctrl+Y Enter", "Zu löschenden Arbeitnehmer", 3},
      {"Enter \"5\" Enter \"13\" Enter", "Zu löschender Monat", 4},
      {"Enter \"5\" Enter \"-1\" Enter", "Zu löschender Monat", 4},
  };
  dir.write("Ja9315.dat", fullYear('x'));
  for (const auto& c : cases) {
    // The tones are compared as a whole list, so each case needs a new console without those of
    // the case before.
    useConsole(false);
    EXPECT_FALSE(run(c.keys)) << c.keys;
    EXPECT_NE(dump().find(c.title), std::string::npos) << c.keys << "\n" << dump();
    // The repeated question sounds its tone too: 13 as the month gives year, employee, month and
    // month again, so four equal pairs. The parentheses pick the constructor that takes a count
    // and a value.
    const std::vector<std::pair<int, int>> tones(c.tones, {600, 55});
    EXPECT_EQ(screen().tones(), tones) << c.keys;
  }
  EXPECT_EQ(dir.read("Ja9315.dat"), fullYear('x'));
}

TEST_F(ResultDeletion, EscOrNoBeforeTheLastConfirmationChangesNothing) {
  dir.write("Ja9315.dat", fullYear('x'));
  // With J typed, Esc still cancels. In the last script N already stands in the field, so Enter
  // alone refuses as well.
  for (const char* keys : {
           "Esc",
           "Enter Esc",
           "Enter \"5\" Enter Esc",
           "Enter \"5\" Enter \"3\" Enter \"J\" Esc",
           "Enter \"5\" Enter \"3\" Enter \"N\" Enter",
           "Enter \"5\" Enter \"3\" Enter Enter",
       }) {
    ASSERT_TRUE(run(keys)) << keys;
    EXPECT_EQ(dir.read("Ja9315.dat"), fullYear('x')) << keys;
  }
}

TEST_F(ResultDeletion, CursorUpStepsBackWithTheChoicesStillShown) {
  dir.write("Ja9315.dat", fullYear('x'));
  EXPECT_FALSE(run("Enter \"5\" Enter \"3\" Enter Up"));
  EXPECT_NE(dump().find("Zu löschender Monat"), std::string::npos) << dump();
  EXPECT_EQ(text(21, 11, 32), "Jahr  : 1993 Arbeitnehmer:   5  ");
  EXPECT_EQ(text(21, 12, 18), "Monat :März       ");

  // Warning -> month -> employee -> year, then forward to another month.
  useConsole(false);
  ASSERT_TRUE(
      run("Enter \"5\" Enter \"3\" Enter Up Up Up Enter \"5\" Enter \"4\" Enter \"j\" Enter"));
  EXPECT_EQ(text(28, 12, 11), "April      ");
  // Only item 1 is looked at: month 3 starts at 2 * 20 = 40, month 4 at 60.
  const std::string after = dir.read("Ja9315.dat");
  EXPECT_EQ(after.substr(40, 20), fullYear('x').substr(40, 20));  // March kept
  EXPECT_EQ(after.substr(60, 20), std::string(20, ' '));          // April cleared
}

// Each question as it stands on the screen, with its status line.
TEST_F(ResultDeletion, QuestionsShowTheirTextsAndKeys) {
  const struct {
    std::string keys;
    std::string status;
    std::vector<std::string> dialog;  // rows 14 to 21
    int col;
  } cases[] = {
      {"",
       " Esc = Menü",
       {
           "╓──────── Zu löschendes Jahr auswählen ────────╖",
           "║           ╓────╖                             ║",
           "║     Jahr: ║1993║                             ║",
           "║           ╙────╜                             ║",
           "║                                              ║",
           "║  Geben Sie bitte das zu löschende Jahr ein.  ║",
           "║                                              ║",
           "╙──────────────────────────────────────────────╜",
       },
       16},
      {"Enter",
       " Esc = Menü      Cursor Up = Jahr wählen",
       {
           "╓───────────── Zu löschenden Arbeitnehmer ─────────────╖",
           "║               ╓──╖                                   ║",
           "║ Arbeitnehmer: ║1 ║                                   ║",
           "║               ╙──╜                                   ║",
           "║                                                      ║",
           "║  Geben Sie bitte den zu löschenden Arbeitnehmer ein. ║",
           "║  Für alle Arbeitnehmer geben Sie bitte 0 ein.        ║",
           "╙──────────────────────────────────────────────────────╜",
       },
       12},
      {"Enter \"5\" Enter",
       " Esc = Menü      Cursor Up = Arbeitnehmer wählen",
       {
           "╓───────────── Zu löschender Monat ─────────────╖",
           "║        ╓──╖                                   ║",
           "║ Monat: ║1 ║                                   ║",
           "║        ╙──╜                                   ║",
           "║                                               ║",
           "║  Geben Sie bitte den zu löschenden Monat ein. ║",
           "║  Für alle Monate geben Sie bitte 0 ein.       ║",
           "╙───────────────────────────────────────────────╜",
       },
       16},
      {"Enter \"5\" Enter \"3\" Enter",
       " Esc = Menü      Cursor Up = Monat wählen",
       {
           "╓────────────────────── Warnung ──────────────────────╖",
           "║                   ╓─╖                               ║",
           "║     löschen (J/N) ║N║                               ║",
           "║                   ╙─╜                               ║",
           "║                                                     ║",
           "║  Wollen Sie wirklich alle angegeben Daten löschen ? ║",
           "║                                                     ║",
           "╙─────────────────────────────────────────────────────╜",
       },
       13},
  };
  for (const auto& c : cases) {
    useConsole(false);
    EXPECT_FALSE(run(c.keys)) << c.keys;
    expectRows(14, c.dialog, c.col);
    // The padding is counted in screen columns, not bytes: ü takes two bytes in UTF-8 but one in
    // code page 437. " Esc = Menü" has 12 bytes and 11 columns, so 69 spaces follow.
    EXPECT_EQ(row(24), c.status + std::string(80 - utf8ToCp437(c.status).size(), ' ')) << c.keys;
  }
}

// The last employee and month are valid choices; the windows and the
// progress line in their places and colours.
TEST_F(ResultDeletion, WindowsAndProgressLine) {
  dir.write("Ja93199.dat", fullYear('x'));
  // The main screen's background, on which a shadow shows.
  for (int r = 1; r <= 25; ++r) printAt(1, r, std::string(80, ' '), 48);
  ASSERT_TRUE(run("Enter \"99\" Enter \"12\" Enter \"J\" Enter"));
  // December of item 1 is the last slot of the first record: 11 * 20 = 220.
  EXPECT_EQ(dir.read("Ja93199.dat").substr(220, 20), std::string(20, ' '));
  expectRows(4,
             {
                 "╔═══════════ Aktiver Mandant ══════════╗",
                 "║Nummer:1                              ║",
                 "║Name  :Muster GmbH                    ║",
                 "║Ort   :12345 Musterstadt              ║",
                 "╚══════════════════════════════════════╝",
                 "",
                 "╔═════════ Sie haben gewählt ══════════╗",
                 "║Jahr  : 1993 Arbeitnehmer:  99        ║",
                 "║Monat :Dezember                       ║",
                 "╚══════════════════════════════════════╝",
             },
             20);
  expectRows(17,
             {
                 "╔═══════ Setze Dateien auf Null ═══════╗",
                 "║                                      ║",
                 "║Bearbeite Arbeitnehmer  99 von  99    ║",
                 "║                                      ║",
                 "╚══════════════════════════════════════╝",
             },
             20);
  // Column, row and attribute, the last being background * 16 + foreground: 23 is light grey on
  // blue, 112 black on light grey, 74 light green on red. 48 is the background printed above and 0
  // a shadow. The windows span columns 20 to 59, so column 60 is the first beside them.
  const std::tuple<int, int, int> attributes[] = {
      {20, 4, 23},
      {21, 5, 112},
      {20, 10, 23},
      {21, 11, 112},
      {28, 11, 74},
      {47, 11, 74},
      {50, 11, 74},
      {28, 12, 74},
      {38, 12, 74},
      {20, 17, 23},
      {21, 19, 112},
      // Only the choices cast a shadow on the background.
      {60, 5, 48},
      {21, 9, 48},
      {60, 11, 0},
      {21, 14, 0},
      {60, 18, 48},
      {21, 22, 48}};
  for (const auto& [col, row, attribute] : attributes) {
    EXPECT_EQ(attr(col, row), attribute) << col << "," << row;
  }
}

// Esc pressed while the files are cleared: it arrives while the first file
// is written, which is finished; the others stay as they were.
int pressEscOnFirstWrite(FileStep step, const fs::path&) {
  // The pointer is null from the second write on, so later writes type nothing. Returning 0 lets
  // the write go ahead; an errno value would make it fail.
  if (step == FileStep::write && typingConsole != nullptr) {
    typingConsole->type("Esc");
    typingConsole = nullptr;
  }
  return 0;
}

TEST_F(ResultDeletion, EscWhileClearingStopsAfterTheCurrentFile) {
  for (const char* name : {"Ja9311.dat", "Ja9312.dat", "Ja9313.dat"}) {
    dir.write(name, fullYear('x'));
  }
  // Set before the run, since the hook types nothing while the pointer is null. An Esc placed in
  // the script below would already be waiting before the first write began.
  typingConsole = &screen();
  setFileFaultHook(pressEscOnFirstWrite);
  ASSERT_TRUE(run("Enter \"0\" Enter \"0\" Enter \"J\" Enter"));
  // Employee 1 comes first, so its file is the one being written when Esc arrives, and it is still
  // blanked completely.
  EXPECT_EQ(dir.read("Ja9311.dat"), std::string(12000, ' '));
  EXPECT_EQ(dir.read("Ja9312.dat"), fullYear('x'));
  EXPECT_EQ(dir.read("Ja9313.dat"), fullYear('x'));
  // Shows that the clearing itself read the Esc and did not leave it for the next dialog.
  EXPECT_TRUE(screen().scriptDone());
}

}  // namespace
}  // namespace vendrax
