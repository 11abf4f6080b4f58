/*
 * Drives selectEmployee with scripted keystrokes on an in-memory screen and checks what it draws,
 * what it returns and what it leaves behind. Each test first writes the employee file that the
 * selection reads. A run then ends in one of two ways: the script runs dry and an exception leaves
 * the windows open for inspection, or the dialog returns a number. After the first way the window
 * stack has to be reset before the next run.
 */
#include "masterdata/employee_selection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/employee_file.h"
#include "platform/console.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/screen_fixture.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

class EmployeeSelection : public test::ScreenFixture {
 protected:
  // The employee file of client 1: 99 records, free unless named.
  void writeEmployees(const std::map<int, std::string>& names) {
    // Records are joined in number order with no separator, so a record's position in the file is
    // its number.
    std::string bytes;
    for (int n = 1; n <= 99; ++n) {
      const auto it = names.find(n);
      bytes += it == names.end() ? EmployeeRecord::freeText() : EmployeeRecord(it->second).text();
    }
    dir.write("1arbne.dat", bytes);
  }

  // Runs the selection until the script runs out; the list stays shown.
  void runUntilWaiting(const std::string& script, int menuItem = 1) {
    screen().type(script);
    // The exception is the expected end here: it breaks out of the wait for a key before the
    // windows are closed.
    EXPECT_THROW(selectEmployee(state, menuItem), KeyScriptExhausted);
  }

  int select(const std::string& script, int menuItem = 1) {
    screen().type(script);
    const int n = selectEmployee(state, menuItem);
    // Keys left over mean the dialog returned earlier than the script intended.
    EXPECT_TRUE(screen().scriptDone()) << script;
    return n;
  }
};

TEST_F(EmployeeSelection, ShowsFifteenAPageAndPagesBothWays) {
  std::map<int, std::string> names;
  // Every third record is named, and each name is longer than the 17 columns shown, so cutting is
  // tested too: number 1 appears as "Mitarbeiter Nr 1 ".
  for (int n = 1; n <= 99; n += 3) names[n] = "Mitarbeiter Nr " + std::to_string(n) + " und mehr";
  writeEmployees(names);
  const std::string free17(17, '_');

  struct Case {
    const char* script;
    int first;  // first number shown
  };
  // Pages start at 1, 16, 31 and so on up to 91. PgUp stops at the first page, while PgDn on the
  // last wraps round to it.
  for (const Case& c :
       {Case{"", 1}, Case{"PgDn", 16}, Case{"PgDn PgDn", 31}, Case{"PgDn PgUp", 1}, Case{"PgUp", 1},
        Case{"PgDn PgDn PgDn PgUp", 31}, Case{"PgDn PgDn PgDn PgDn PgDn PgDn", 91},
        Case{"PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 1}}) {
    runUntilWaiting(c.script);
    for (int k = 0; k < 15; ++k) {
      const int n = c.first + k;
      std::string entry = std::to_string(n);
      entry.resize(3, ' ');
      entry += ">";
      // The last page has room for 91 to 105, so its six places after 99 must be blank, not marked
      // free.
      if (n > 99) {
        entry += std::string(17, ' ');
      } else if (names.count(n)) {
        entry += names[n].substr(0, 17);
      } else {
        entry += free17;
      }
      // Entries run down three columns of five: k = 7 is at column 6 + 22 = 28, row 5 + 2 = 7. The
      // width 21 is number 3, ">" 1 and name 17.
      EXPECT_EQ(text(6 + 22 * (k / 5), 5 + k % 5, 21), entry) << c.script << "\n" << dump();
    }
    resetWindowStack();
  }
}

TEST_F(EmployeeSelection, WindowDialogAndStatusLine) {
  writeEmployees({{7, "Meier, Hans"}});
  runUntilWaiting("", 3);
  EXPECT_EQ(text(5, 4, 1), "╓");
  EXPECT_NE(row(4).find(" Bisher erfaßte Arbeitnehmer "), std::string::npos) << dump();
  EXPECT_EQ(attr(5, 4), 27);
  EXPECT_EQ(attr(6, 5), 112);
  EXPECT_EQ(row(24), " Esc = Menü       PgUP/PgDown = Blättern" + std::string(40, ' '));
  EXPECT_EQ(attr(1, 24), 23);
  EXPECT_NE(dump().find(" Lohnkonto"), std::string::npos) << dump();
  EXPECT_NE(dump().find(" 0 = alle Arbeitnehmer"), std::string::npos) << dump();
  EXPECT_NE(dump().find("Arbeitnehmer:"), std::string::npos) << dump();
  resetWindowStack();

  runUntilWaiting("", 1);
  EXPECT_EQ(dump().find(" 0 = alle Arbeitnehmer"), std::string::npos) << dump();
  EXPECT_NE(row(13).find("║ Arbeitnehmer: ║  ║"), std::string::npos) << dump();
  std::string rule;
  // The line character takes several bytes, so it is appended as a string; the fill constructor
  // repeats a single char only.
  for (int i = 0; i < 37; ++i) rule += "═";
  EXPECT_NE(row(19).find("║ " + rule + "  ║"), std::string::npos) << dump();
  EXPECT_NE(row(20).find("║      Verlassen mit der Taste >Esc<     ║"), std::string::npos)
      << dump();
  resetWindowStack();

  // The dialog's title follows the menu item; other items have none.
  struct Case {
    int item;
    std::string title;  // framed by the border on both sides
  };
  for (const Case& c : {Case{1, "─ Lohnabrechnung─"}, Case{2, "─ Lohnabrechnung ─"},
                        Case{3, "─ Lohnkonto─"}, Case{4, "─ Lohnsteuerkarte─"}, Case{5, "╓────"}}) {
    runUntilWaiting("", c.item);
    EXPECT_NE(row(11).find(c.title), std::string::npos) << c.item << "\n" << dump();
    // Compares two truth values: "Lohn" must be missing for item 5 and present for the others.
    EXPECT_EQ(row(11).find("Lohn") == std::string::npos, c.item == 5) << c.item;
    resetWindowStack();
  }
}

TEST_F(EmployeeSelection, ResultsOfTheDialog) {
  writeEmployees({{7, "Meier, Hans"}});
  struct Case {
    const char* script;
    int result;
  };
  // Empty input counts as 0, decimals are cut off, and a negative number comes back unchanged.
  // Paging keeps the typed digits, and Esc gives -1 whatever was typed.
  for (const Case& c :
       {Case{"\"7\" Enter", 7}, Case{"Enter", 0}, Case{"\"0\" Enter", 0}, Case{"\"99\" Enter", 99},
        Case{"\"-3\" Enter", -3}, Case{"\"9.\" Enter", 9}, Case{"\".5\" Enter", 0},
        Case{"\"12\" PgDn Enter", 12}, Case{"\"7\" Esc", -1}}) {
    EXPECT_EQ(select(c.script), c.result) << c.script;
  }
  // Set after the loop because 99 must still be accepted there. A number above the maximum returns
  // 0 at once, without a second prompt.
  state.settings.maxEmployees = 20;
  EXPECT_EQ(select("\"21\" Enter"), 0);
}

TEST_F(EmployeeSelection, LeavesTheScreenAsItWas) {
  writeEmployees({});
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Neighbours in a row or column differ in letter, and the second value differs by row, so a
      // block restored one cell off is noticed.
      screen().cell(c, r) =
          Cell{static_cast<unsigned char>('a' + (c + r) % 26), static_cast<unsigned char>(r)};
    }
  }
  auto before = screen().cells();
  for (const char* script : {"Esc", "PgDn \"3\" Enter"}) {
    select(script);
    // The status line is the caller's to redraw; everything else is back.
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        // The saved cells lie row by row, 80 to a row: column 1 of row 2 is index 80.
        ASSERT_EQ(screen().cell(c, r), before[static_cast<std::size_t>((r - 1) * 80 + c - 1)])
            << script << " at " << c << "," << r;
      }
    }
    // Checked without a reset, since the selection must have closed its own windows.
    EXPECT_EQ(windowStackDepth(), 0);
  }
}

TEST_F(EmployeeSelection, ADamagedOrShortFileShowsAsText) {
  // The explicit length 10 keeps the zero byte and the "zz" after it; without it the string would
  // end after seven bytes.
  std::string bytes = EmployeeRecord(std::string("\x01\x1b[2J\x07\xff\x00zz", 10)).text();
  dir.write("1arbne.dat", bytes + EmployeeRecord::freeText().substr(0, 100));
  runUntilWaiting("");
  // The name starts at column 10, after the number and ">". Control bytes must arrive as plain
  // cell contents, not act as screen commands.
  EXPECT_EQ(screen().cell(10, 5).ch, 0x01);
  EXPECT_EQ(screen().cell(11, 5).ch, 0x1b);
  EXPECT_EQ(text(6, 6, 21), "2  >_________________");
  // Record 3 lies past the end of the file: free, as in a full file.
  EXPECT_EQ(text(6, 7, 21), "3  >_________________");
}

}  // namespace
}  // namespace vendrax
