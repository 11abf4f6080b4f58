/*
 * Plays key scripts into the client dialog and checks what it leaves on the screen, in the client
 * and employee files, in the tones and in the active client. A fixture writes a client file of 99
 * slots, one in three recorded, and makes client 1 active. Scripts that should end the dialog go
 * through `run`; scripts that should leave it waiting go through `runUntilWaiting`, so the open
 * screen can be inspected. Where nothing may be written, the file's bytes are compared before and
 * after.
 */
#include "masterdata/client_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

class ClientDialog : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Clients 1 to 99 with every third one recorded.
    std::string bytes;
    // Recorded are 1, 4, 7 and so on up to 97. Multiples of 3, such as 6 and 99, are free, as are
    // 2, 5 and 8; the tests pick their numbers by this rule.
    for (int n = 1; n <= 99; ++n) {
      if (n % 3 == 1) {
        ClientRecord rec;
        std::string number = std::to_string(n);
        number.resize(3, ' ');
        rec.setNumber(number);
        rec.setCompany("Firma " + std::to_string(n));
        rec.setPostcodeTown("Ort " + std::to_string(n));
        bytes += rec.text();
      } else {
        // A free client still takes a full record, so client n stays at slot n - 1.
        bytes += ClientRecord::freeText();
      }
    }
    dir.write("mandant.dat", bytes);
    clientNo = 1;
    client = readClient(1);
  }

  void run(ClientDialogMode mode, const std::string& script) {
    // The keys are queued before the call, since the dialog reads them while it runs. A key left
    // over means the dialog returned earlier than the script expected.
    screen().type(script);
    clientDialog(mode, 99, active, [this] { ++notesPadCalls; });
    EXPECT_TRUE(screen().scriptDone()) << script;
  }
  // The dialog must still want a key when the script ends. The exception gets out of its input
  // loop and leaves the screen as it was at that moment.
  void runUntilWaiting(ClientDialogMode mode, const std::string& script) {
    screen().type(script);
    EXPECT_THROW(clientDialog(mode, 99, active, [this] { ++notesPadCalls; }), KeyScriptExhausted);
  }

  ActiveClient active;
  // These two are references into `active`, so a change by the dialog shows here at once. `active`
  // has to be declared before them.
  int& clientNo = active.number;
  ClientRecord& client = active.record;
  int notesPadCalls = 0;
};

// The 34 cells of one list entry: the number right-aligned in 3, a blank, and the company padded
// to 30. A free client shows its number alone, so entry(2) is "  2" and 31 blanks.
std::string entry(int n) {
  std::string number = std::to_string(n);
  number.insert(0, 3 - number.size(), ' ');
  std::string company = n % 3 == 1 ? "Firma " + std::to_string(n) : "";
  company.resize(30, ' ');
  return number + " " + company;
}

TEST_F(ClientDialog, ListsTwentyClientsAPage) {
  struct Case {
    const char* script;
    int first;
  };
  // The last page is held at 80 to 99: a fourth PgDn from 61 would start at 81 and run past 99, so
  // it starts at 80, and further ones change nothing.
  for (const Case& c : {Case{"", 1}, Case{"PgDn", 21}, Case{"PgDn PgUp", 1}, Case{"PgUp", 1},
                        Case{"PgDn PgDn PgDn", 61}, Case{"PgDn PgDn PgDn PgDn", 80},
                        Case{"PgDn PgDn PgDn PgDn PgDn PgDn", 80}}) {
    runUntilWaiting(ClientDialogMode::select, c.script);
    for (int k = 0; k < 20; ++k) {
      // Ten entries go down the left column from row 12, the next ten down the right one.
      EXPECT_EQ(text(k < 10 ? 3 : 40, 12 + k % 10, 34), entry(c.first + k)) << c.script << "\n"
                                                                            << dump();
    }
  }
  // A start of 85 is also pulled back to 80, which puts 99 in the last cell, right column, row 21.
  // The start comes back as 100, one past the last client shown.
  int start = 85;
  showClientList(start);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(text(40, 21, 34), entry(99));
}

TEST_F(ClientDialog, WindowsAndStatusLine) {
  runUntilWaiting(ClientDialogMode::enter, "");
  EXPECT_NE(row(11).find(" Information  Mandanten (maximal: 99) "), std::string::npos) << dump();
  EXPECT_NE(row(4).find(" Auswahl  Mandanten "), std::string::npos);
  EXPECT_EQ(text(13, 6, 49), "   Welchen Mandant wollen Sie erfassen/ändern ?  ");
  EXPECT_EQ(text(13, 7, 24), "       Mandant Nummer:  ");
  EXPECT_EQ(attr(35, 7), 48);
  EXPECT_EQ(attr(12, 4), 74);
  EXPECT_EQ(attr(2, 11), 23);
  // The text takes 57 cells and the blanks 23, so the whole row of 80 is compared and leftovers
  // would show.
  EXPECT_EQ(row(24),
            " Esc = Menü              Bild ↑↓ = Blättern      F8=Notiz" + std::string(23, ' '));
}

TEST_F(ClientDialog, SelectionTakesOnlyRecordedClientsInRange) {
  struct Case {
    const char* script;
    int tones;
    int clientNo;
  };
  const Case cases[] = {
      {"\"4\" Enter", 0, 4},
      {"\"10\" Enter", 0, 10},
      {"\"7.\" Enter", 0, 7},
      {"\"2\" Enter Esc", 1, 1},   // free record
      {"\"0\" Enter Esc", 1, 1},   // out of range
      {"\".5\" Enter Esc", 1, 1},  // whole part 0
      {"Enter Esc", 1, 1},         // empty
      {"\"-1\" Enter Esc", 1, 1},  // negative
      {"\"3\" Enter \"97\" Enter", 1, 97},
  };
  for (const Case& c : cases) {
    // Every case starts from client 1 again, because an accepted number changes the active client.
    clientNo = 1;
    client = readClient(1);
    // Tones pile up over the runs, so only the increase belongs to this case.
    const std::size_t tonesBefore = screen().tones().size();
    run(ClientDialogMode::select, c.script);
    EXPECT_EQ(screen().tones().size() - tonesBefore, static_cast<std::size_t>(c.tones)) << c.script;
    EXPECT_EQ(clientNo, c.clientNo) << c.script;
    EXPECT_EQ(client.text(), readClient(c.clientNo).text()) << c.script;
  }
  EXPECT_EQ(screen().tones().back(), (std::pair<int, int>{500, 55}));
  // No active client yet: Esc makes client 1 the active one.
  clientNo = 0;
  run(ClientDialogMode::select, "Esc");
  EXPECT_EQ(clientNo, 1);
  EXPECT_EQ(client.text(), readClient(1).text());
}

TEST_F(ClientDialog, SelectingAClientCreatesItsEmployeeFile) {
  run(ClientDialogMode::select, "\"13\" Enter");
  // Room for 99 employees of 634 bytes, all created at once; the last one reads back as free.
  EXPECT_EQ(dir.read("13arbne.dat").size(), 99u * 634);
  EXPECT_EQ(readEmployee(13, 99).text(), EmployeeRecord::freeText());
  // An existing file is left alone.
  EmployeeRecord rec;
  rec.setName("Meier");
  writeEmployee(13, 1, rec);
  const std::string before = dir.read("13arbne.dat");
  run(ClientDialogMode::select, "\"13\" Enter");
  EXPECT_EQ(dir.read("13arbne.dat"), before);
}

TEST_F(ClientDialog, EntryOnAFreeRecordWritesItWithItsNumber) {
  const std::string before = dir.read("mandant.dat");
  run(ClientDialogMode::enter,
      "\"5\" Enter \"Neue Firma\" Enter \"Weg 1\" Down \"12345 Ort\" Enter \"0123\" F8 Enter "
      "\"0456\" Enter");
  ClientRecord expected;
  expected.setNumber("5");
  expected.setCompany("Neue Firma");
  expected.setStreet("Weg 1");
  expected.setPostcodeTown("12345 Ort");
  expected.setPhone("0123");
  expected.setFax("0456");
  std::string after = before;
  // Client 5 is the fifth record, at byte 4 * 153 = 612. Comparing the whole file also shows that
  // its neighbours are unchanged.
  after.replace(4 * 153, 153, expected.text());
  EXPECT_EQ(dir.read("mandant.dat"), after);
  EXPECT_EQ(notesPadCalls, 1);
  // The active client is still client 1 with its own record.
  EXPECT_EQ(clientNo, 1);
  EXPECT_EQ(client.text(), readClient(1).text());

  // Up keeps what was typed in the field it leaves out of the record.
  run(ClientDialogMode::enter, "\"8\" Enter \"A\" Enter \"B\" Up Enter Enter Enter Enter Enter");
  EXPECT_EQ(readClient(8).company(), "A" + std::string(29, ' '));
  EXPECT_EQ(readClient(8).street(), std::string(30, ' '));
}

TEST_F(ClientDialog, CursorUpLeavesTheTypedValueUnstored) {
  // "Weg 9" typed on the street and left with Up is not stored, but stays
  // on the screen as typed until the street is edited again (it then starts
  // from the record); the firm typed before it stays.
  runUntilWaiting(ClientDialogMode::enter, "\"5\" Enter \"Neue Firma\" Enter \"Weg 9\" Up");
  // 39 cells are the label's 9 and the value's 30.
  EXPECT_EQ(text(23, 16, 39), "Straße  :Weg 9" + std::string(25, ' ')) << dump();
  EXPECT_EQ(screen().cursorRow(), 15);
  runUntilWaiting(ClientDialogMode::enter, "\"5\" Enter \"Neue Firma\" Enter \"Weg 9\" Up Enter");
  EXPECT_EQ(text(23, 16, 39), "Straße  :" + std::string(30, ' ')) << dump();
  run(ClientDialogMode::enter,
      "\"5\" Enter \"Neue Firma\" Enter \"Weg 9\" Up Enter Enter Enter Enter Enter");
  const ClientRecord stored = readClient(5);
  EXPECT_EQ(trimRight(stored.company()), "Neue Firma");
  EXPECT_EQ(trimRight(stored.street()), "");
}

TEST_F(ClientDialog, EditingTheActiveClientRereadsItsRecord) {
  // Five Enters pass company, street, town, phone and fax; the last one saves. The caller's copy
  // must then match the file, or it would keep the old name.
  run(ClientDialogMode::enter, "\"1\" Enter \"Neuer Name\" Enter Enter Enter Enter Enter");
  EXPECT_EQ(client.company(), "Neuer Name" + std::string(20, ' '));
  EXPECT_EQ(readClient(1).text(), client.text());
  EXPECT_EQ(client.text().substr(0, 3), "1  ");
}

TEST_F(ClientDialog, UpOnTheFirstFieldAndEscWriteNothing) {
  const std::string before = dir.read("mandant.dat");
  runUntilWaiting(ClientDialogMode::enter, "\"4\" Enter \"Anders\" Up");
  // Back at the number input, with the form gone under the information window.
  EXPECT_EQ(screen().cursorRow(), 7);
  EXPECT_EQ(screen().cursorCol(), 35);
  // Client 4 is the fourth entry of the left column, row 12 + 3, and still has its old company.
  EXPECT_EQ(text(3, 15, 34), entry(4));
  EXPECT_EQ(dir.read("mandant.dat"), before);

  // Esc is tried on the street, at the number input after leaving the form with Up, on the fax as
  // the last field, and after the notes pad.
  for (const char* script :
       {"\"4\" Enter \"Anders\" Enter \"Str\" Esc", "\"4\" Enter Enter \"x\" Up \"y\" Up Esc",
        "\"6\" Enter \"A\" Enter \"B\" Enter \"C\" Enter \"D\" Enter Esc",
        "\"4\" Enter \"Anders\" Up Esc", "F8 Esc"}) {
    run(ClientDialogMode::enter, script);
    EXPECT_EQ(dir.read("mandant.dat"), before) << script;
    EXPECT_EQ(clientNo, 1);
    EXPECT_EQ(client.text(), readClient(1).text());
  }
}

TEST_F(ClientDialog, TheFormShowsTheRecordAndFreshNumber) {
  runUntilWaiting(ClientDialogMode::enter, "\"6\" Enter");
  // Record 6 is free, yet the form already shows the number typed for it.
  expectRows(
      14, {"Nummer  :6  ", "Firma   :" + std::string(30, ' '), "Straße  :" + std::string(30, ' ')},
      23);
  EXPECT_NE(row(13).find(" Mandant ändern/erfassen "), std::string::npos) << dump();
  EXPECT_EQ(screen().cursorRow(), 15);
  // The input starts right after the label: column 23 + 9.
  EXPECT_EQ(screen().cursorCol(), 32);
  EXPECT_EQ(attr(22, 13), 30);
  EXPECT_EQ(attr(23, 14), 112);  // labels and values
  // The highest client number is open to entry.
  runUntilWaiting(ClientDialogMode::enter, "\"99\" Enter");
  EXPECT_EQ(text(23, 14, 12), "Nummer  :99 ") << dump();
}

}  // namespace
}  // namespace vendrax
