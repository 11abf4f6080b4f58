#include "masterdata/employee_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "ui/charsets.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

const std::string pageStatus =
    " Esc = Menü         F5 = Kartei  F9 = Anzeige Kirchensteuer  F10 = speichern    ";

class EmployeeEntry : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    createFundFile();
    writeFund(1, test::fund1993());
    createEmployeeFile(1);
    EmployeeRecord known = test::employee3000();
    known.setName("Müller, Hans"_cp);
    known.setMaritalStatus("V");
    // Nine bytes: "Weg ", then 0x01, 0x1b and "[0m". The street begins at column 21 of row 8, so
    // the two control bytes belong in columns 25 and 26, which the page test reads.
    known.setStreet(std::string("Weg \x01\x1b[0m", 9));
    writeEmployee(1, 3, known);
  }

  void run(int page, int n, const std::string& script) {
    screen().type(script);
    employeeEntry(1, page, n, [this](int c, int e) { onIndexCard(c, e); });
    EXPECT_TRUE(screen().scriptDone()) << script;
    EXPECT_EQ(windowStackDepth(), 0);
  }
  void runUntilWaiting(int page, int n, const std::string& script) {
    screen().type(script);
    EXPECT_THROW(employeeEntry(1, page, n, [this](int c, int e) { onIndexCard(c, e); }),
                 KeyScriptExhausted);
    resetWindowStack();
  }
  void onIndexCard(int clientNo, int employeeNo) {
    cards.push_back(std::to_string(clientNo) + "/" + std::to_string(employeeNo));
    fileAtCard.push_back(readEmployee(1, employeeNo));
  }
  bool shown(const std::string& s) const { return dump().find(s) != std::string::npos; }

  std::vector<std::string> cards;
  std::vector<EmployeeRecord> fileAtCard;
};

TEST(EmployeeFieldChars, EachFieldAcceptsItsOwnCharacters) {
  const std::string numeric(charsNumeric);
  const std::string all(charsAll);
  // Fields 1 to 14 are on page 1, 15 to 19 on page 2, and page 3 starts at 20; the tests below
  // that count key presses rest on this numbering.
  const std::pair<int, std::string> cases[] = {
      {1, all},       {8, numeric},  {13, "01"},     {14, "0123"},    {15, numeric},
      {17, "GgHhFf"}, {19, "012"},   {20, "VvLlGg"}, {21, "0123456"}, {22, "0123456"},
      {30, all},      {33, numeric}, {35, all},      {48, all},       {57, all},
  };
  for (const int field : {9, 11, 12, 16, 18, 23, 24, 25, 26, 27, 28, 29, 31, 32}) {
    EXPECT_EQ(employeeFieldChars(field), numeric) << field;
  }
  for (const auto& [field, chars] : cases) EXPECT_EQ(employeeFieldChars(field), chars) << field;
}

TEST_F(EmployeeEntry, PageGeometry) {
  struct Case {
    int page;
    const char* firstLabel;
    int valueCol;
    const char* firstValue;
    int width;
    bool helpBox;
    const char* title;
    int bottomRow;
  };
  // The value follows the label directly: the 19 columns of "Fam.Stand.........:" from column 7
  // put it at column 26. The right frame is at 6 + width - 1, so column 51 for 46 and 55 for 50.
  const Case cases[] = {
      {1, "Name.........:", 21, "Müller, Hans", 46, true, " Persönliche Daten (Müller, Hans)", 21},
      {2, "Kassennr.....:", 21, "1 ", 46, true, " Zugehörigkeit Kasse (Müller, Hans)", 12},
      {3, "Fam.Stand.........:", 26, "V", 46, true, " Berechnungs-Grundlagen (Müller, Hans)", 22},
      {4, "Text steuerfrei.....:", 28, "  ", 50, false, " Sonstige Zulagen/Abzüge (Müller, Hans)",
       21},
  };
  for (const Case& c : cases) {
    clearScreen();
    runUntilWaiting(c.page, 3, "");
    const std::string label = c.firstLabel;
    EXPECT_EQ(text(7, 7, static_cast<int>(utf8ToCp437(label).size())), label) << c.page;
    // The width is counted after conversion to code page 437, one byte per cell; in UTF-8 the ü of
    // the name would count as two.
    EXPECT_EQ(text(c.valueCol, 7, static_cast<int>(utf8ToCp437(c.firstValue).size())), c.firstValue)
        << c.page << "\n"
        << dump();
    EXPECT_EQ(text(6 + c.width - 1, 6, 1), "╗") << c.page;
    EXPECT_EQ(text(50, 8, 1) == "╔", c.helpBox) << c.page << "\n" << dump();
    EXPECT_TRUE(shown(c.title)) << c.page << "\n" << dump();
    EXPECT_EQ(text(6, c.bottomRow, 2), "╚═") << c.page << "\n" << dump();
    EXPECT_EQ(attr(6, 6), 23);
    if (c.helpBox) {
      EXPECT_EQ(attr(50, 8), 74) << c.page;
    } else {
      // Nothing is written where the help box would be.
      EXPECT_EQ(text(6 + c.width - 1, 9, 1), "║") << dump();
    }
    EXPECT_EQ(attr(c.valueCol, 7), 74);  // the field being edited
    EXPECT_EQ(row(24), pageStatus);
  }
  // The last field's row: page 1 ends with field 14 on row 20.
  runUntilWaiting(1, 3, "");
  EXPECT_EQ(text(7, 20, 14), "Zahlungsart..:");
  EXPECT_EQ(text(6, 21, 1), "╚");
  // A damaged value shows its bytes as they are.
  EXPECT_EQ(screen().cell(25, 8).ch, 0x01);
  EXPECT_EQ(screen().cell(26, 8).ch, 0x1b);
  // Up on the first field of a page stays on it.
  runUntilWaiting(3, 3, "Up \"G\"");
  EXPECT_EQ(screen().cursorRow(), 7);
  EXPECT_EQ(text(26, 7, 1), "G");
}

TEST_F(EmployeeEntry, ANewEmployeeIsLedThroughAllPagesAndWrittenAfterEach) {
  run(1, 8,
      "\"Neu, Anna\" F10 "
      "\"1\" F5 Enter \"123\" Enter \"G\" Enter \"0\" Enter \"2\" Enter "
      "\"L\" F5 Enter \"1\" Enter Enter \"0.5\" F10 "
      "F5 \"Zulage\" Enter \"50,5\" F10");
  ASSERT_EQ(cards, (std::vector<std::string>{"1/8", "1/8", "1/8"}));
  // Page 2 sees page 1 written; page 3 sees page 2; page 4 sees page 3.
  EXPECT_EQ(fileAtCard[0].text().substr(0, 9), "Neu, Anna");
  EXPECT_EQ(fileAtCard[0].fundNo(), "  ");
  EXPECT_EQ(fileAtCard[1].fundNo(), "1 ");
  EXPECT_EQ(fileAtCard[1].maritalStatus(), " ");
  EXPECT_EQ(fileAtCard[2].maritalStatus(), "L");
  EXPECT_EQ(fileAtCard[2].taxFreeText1(), std::string(25, ' '));

  EmployeeRecord expected;
  expected.setName("Neu, Anna");
  expected.setFundNo("1");
  expected.setMemberNo("123");
  expected.setContributionGroup("G");
  expected.setTaxMethod("0");
  expected.setWorkerType("2");
  expected.setMaritalStatus("L");
  expected.setTaxClass("1");
  expected.setChildAllowances("0.5");
  expected.setTaxFreeText1("Zulage");
  expected.setTaxFreeAmount1("50.5");
  EXPECT_EQ(readEmployee(1, 8), expected);
}

TEST_F(EmployeeEntry, ANewEmployeeOpenedOnPageTwoIsNoLongerFreeAndGetsPageTwoAgain) {
  // F10 writes page 2, after which the three Esc leave page 2, shown again, then page 3 with its
  // L, and page 4. The L is not stored.
  run(2, 8, "\"1\" F10 Esc \"L\" Esc Esc");
  EmployeeRecord expected;
  expected.setFundNo("1");
  EXPECT_EQ(readEmployee(1, 8), expected);
}

TEST_F(EmployeeEntry, EscWritesNothing) {
  const std::string before = dir.read("1arbne.dat");
  // A new employee: Esc on page 1 opens no further page.
  run(1, 8, "\"Neu, Anna\" Enter \"Weg 1\" Esc");
  // Up on the first field stays there; Esc after changes on a known one.
  run(3, 3, "Up \"G\" Enter \"3\" Esc");
  // The sequence of a new employee: page 2 left with Esc from field 16 on.
  EXPECT_EQ(dir.read("1arbne.dat"), before);
  // Once page 1 is written, Esc on page 2 or 3 drops that page's input but goes on to the next:
  // the three Esc belong to pages 2, 3 and 4. The name alone is stored.
  run(1, 9, "\"Neu\" F10 \"1\" Enter Esc \"L\" Esc Esc");
  EmployeeRecord expected;
  expected.setName("Neu");
  EXPECT_EQ(readEmployee(1, 9), expected);
}

TEST_F(EmployeeEntry, ChecksRefuseWithTheirBox) {
  // Typing cannot enter a 9 here, since field 21 takes 0 to 6; it has to come from the file to
  // show that a stored value is checked on leaving the field too.
  EmployeeRecord damaged = test::employee3000();
  damaged.setTaxClass("9");
  writeEmployee(1, 4, damaged);
  struct Case {
    int page;
    int n;
    const char* script;
    const char* box;  // empty: accepted, the next field is edited
  };
  // The checks are stricter than the character sets: h, v and 0 can be typed into their fields but
  // are refused on Enter, where H, F and V pass.
  const Case cases[] = {
      {2, 8, "Enter", "Sie müssen eine gültige Krankenkassen-"},
      {2, 8, "\"7\" Enter", " muß eine Krankenkasse erfaßt sein."},
      {2, 8, "\"0\" Enter", " nummer eingeben.D.h. unter dieser Nummer"},
      {2, 3, "Enter Enter \"h\" Enter", "Sie müssen eine Beitragsgruppe"},
      {2, 3, "Enter Enter \"H\" Enter", ""},
      {2, 3, "Enter Enter \"F\" Enter", ""},
      {2, 3, "Enter Enter Enter Enter \"0\" Enter", "Sie müssen eine Zugehörigkeit"},
      {2, 3, "Enter Enter Enter Enter Ctrl+Y Enter", "Erlaubt sind 1 oder 2"},
      {2, 3, "Enter Enter Enter Enter \"12\" Up", ""},
      {2, 3, "Enter Enter Enter Enter \"20\" Up", ""},
      {3, 3, "\"v\" Enter", "Sie müssen den Familienstand"},
      {3, 3, "\"V\" Enter", ""},
      {3, 3, "\"V\" Enter \"6\" Enter", ""},
      {3, 4, "\"V\" Enter Enter", "Sie müssen die Lohnsteuerklasse"},
  };
  for (const Case& c : cases) {
    runUntilWaiting(c.page, c.n, c.script);
    if (*c.box) {
      EXPECT_TRUE(shown(c.box)) << c.script << "\n" << dump();
      EXPECT_TRUE(shown(" Warnung ")) << c.script;
      EXPECT_TRUE(shown("Drücken Sie eine beliebige Taste")) << c.script;
    } else {
      EXPECT_FALSE(shown(" Warnung ")) << c.script << "\n" << dump();
    }
  }
  // Letters never reach a number field; "7" never reaches the tax class.
  runUntilWaiting(3, 3, "Enter \"7x\"");
  EXPECT_EQ(text(26, 8, 1), "1");
}

TEST_F(EmployeeEntry, FieldsRefuseCharactersOutsideTheirSet) {
  struct Case {
    int page;
    int downs;     // from the first field of the page
    char refused;  // typed into the field, which keeps its value
    int col, row;
    const char* value;
  };
  // Every Down moves one field and one row, so the row is 7 + downs: 12 on page 1 reach field 13
  // on row 19, whose set "01" refuses the 2.
  const Case cases[] = {
      {1, 7, 'a', 21, 14, " "}, {1, 12, '2', 21, 19, "0"}, {1, 13, '4', 21, 20, " "},
      {2, 2, 'x', 21, 9, "G"},  {2, 3, 'a', 21, 10, "0"},  {2, 4, '3', 21, 11, "1"},
      {3, 0, 'x', 26, 7, "V"},  {3, 2, '7', 26, 9, " "},   {3, 13, 'a', 26, 20, "25"},
  };
  for (const Case& c : cases) {
    std::string script;
    for (int i = 0; i < c.downs; ++i) script += "Down ";
    script += std::string("\"") + c.refused + "\"";
    runUntilWaiting(c.page, 3, script);
    const std::string value = c.value;
    EXPECT_EQ(text(c.col, c.row, static_cast<int>(value.size())), value) << script << "\n"
                                                                         << dump();
  }
}

TEST_F(EmployeeEntry, ACommaTypedIntoANumberIsStoredAsThePoint) {
  struct Case {
    int page;
    int field;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {3, 23, "0,5", "0.5"},      // child allowances: half a child, not five
      {3, 31, "12,50", "12.50"},  // an hourly rate, not a salary of 1250
      {3, 33, "18,75", "18.75"},
      {4, 36, "30,50", "30.50"},            // tax-free amount 1
      {4, 35, "Fahrt, Bus", "Fahrt, Bus"},  // a text keeps its comma
      {1, 8, "1,2", "12"},                  // a date is no number: the comma is refused as before
  };
  for (const Case& c : cases) {
    const int first = c.page == 1 ? 1 : c.page == 3 ? 20 : 35;
    std::string script;
    for (int i = first; i < c.field; ++i) script += "Down ";
    run(c.page, 3, script + "\"" + c.typed + "\" F10");
    EXPECT_EQ(trimRight(readEmployee(1, 3).field(c.field)), c.stored) << c.field;
  }
  // What the payroll reads from them: 12.50 DM an hour, 30.50 DM tax-free.
  const EmployeeRecord e = readEmployee(1, 3);
  EXPECT_FALSE(isMonthlyPay(e));
  ResultItems items;
  items[resultitem::hoursWorked] = "160";
  int fundNo = 1;
  computePayroll(e, readFund(fundNo), 3, items);
  EXPECT_EQ(readNumber(items[resultitem::basePay]), 2000.0f);
  EXPECT_EQ(readNumber(items[resultitem::taxFreeSupplement1]), 30.5f);
}

// Every field wide enough for "1,5" on every page: the fields the payroll
// reads as numbers take the comma as the point; texts keep it; dates and
// digit fields refuse it. (Fields of one or two characters, and those of
// fixed letters or digits, cannot hold the point at all.)
TEST_F(EmployeeEntry, EveryNumberFieldAndNoOtherTakesTheCommaAsThePoint) {
  const std::vector<int> numbers = {23, 24, 25, 26, 27, 28, 29, 31, 32,
                                    33, 34, 36, 38, 40, 42, 44, 46, 48};
  const std::vector<int> texts = {1, 2, 3, 4, 5, 6, 7, 10, 30, 35, 37, 39, 41, 43, 45, 47};
  const std::vector<int> digits = {8, 9, 11, 12, 16};
  const auto firstOfPage = [](int field) {
    return field < 15 ? 1 : field < 20 ? 15 : field < 35 ? 20 : 35;
  };
  const auto pageOf = [](int field) {
    return field < 15 ? 1 : field < 20 ? 2 : field < 35 ? 3 : 4;
  };
  const std::pair<const std::vector<int>*, const char*> kinds[] = {
      {&numbers, "1.5"}, {&texts, "1,5"}, {&digits, "15"}};
  for (const auto& [fields, stored] : kinds) {
    for (const int field : *fields) {
      std::string script;
      for (int i = firstOfPage(field); i < field; ++i) script += "Down ";
      run(pageOf(field), 3, script + "\"1,5\" F10");
      EXPECT_EQ(trimRight(readEmployee(1, 3).field(field)), stored) << "field " << field;
    }
  }
}

TEST_F(EmployeeEntry, ABlankFundNumberCannotBeLeft) {
  const std::string before = dir.read("1arbne.dat");
  // Each x answers the warning box that the key before it brings up, so the box is gone at the end
  // and the cursor is back on the fund number.
  runUntilWaiting(2, 8, "Esc \"x\" Up \"x\" F10 \"x\" Enter \"x\"");
  EXPECT_EQ(screen().cursorRow(), 7);
  EXPECT_EQ(screen().cursorCol(), 21);
  EXPECT_FALSE(shown(" Warnung "));
  EXPECT_EQ(dir.read("1arbne.dat"), before);
  // A number without a recorded fund is refused, but Esc leaves the page
  // without writing (no fund may be recorded yet).
  runUntilWaiting(2, 8, "\"7\" F10 \"x\" Up");
  EXPECT_TRUE(shown(" Warnung ")) << dump();
  run(2, 8, "\"7\" Esc");
  EXPECT_EQ(dir.read("1arbne.dat"), before);
}

TEST_F(EmployeeEntry, TheFundListOnTheFundField) {
  std::string shade;
  for (int i = 0; i < 70; ++i) shade += "░";
  // Shown on field 15; gone once field 16 is reached; back from fund 1 on Up.
  runUntilWaiting(2, 3, "");
  EXPECT_EQ(text(6, 16, 21), "1  > AOK Musterstadt ");
  runUntilWaiting(2, 3, "Enter");
  for (int r = 15; r <= 21; ++r) EXPECT_EQ(text(5, r, 70), shade) << r << "\n" << dump();
  EXPECT_EQ(attr(5, 15), 48);
  runUntilWaiting(2, 3, "PgDn Enter Up");
  EXPECT_EQ(text(6, 16, 21), "1  > AOK Musterstadt ");
  EXPECT_EQ(screen().cursorRow(), 7);
  // PgDn and PgUp page it and stay on the blank field without its check.
  runUntilWaiting(2, 8, "PgDn");
  EXPECT_EQ(text(6, 16, 4), "16 >");
  // A page of the list holds 15 funds: the starts are 1, 16, 31 and back to 16.
  runUntilWaiting(2, 8, "PgDn PgDn PgUp");
  EXPECT_EQ(text(6, 16, 4), "16 >");
  EXPECT_FALSE(shown(" Warnung "));
  EXPECT_EQ(screen().cursorRow(), 7);
}

TEST_F(EmployeeEntry, ChurchTaxRatesOnF9) {
  // Nine Enter lead from field 20 to field 29 on row 16, where the 8 is typed before F9.
  runUntilWaiting(3, 3, "Enter Enter Enter Enter Enter Enter Enter Enter Enter \"8\" F9");
  EXPECT_TRUE(shown(" Information Kirchensteuer in den Bundesländern ")) << dump();
  expectRows(13,
             {"Baden-Württemberg          = 8%          Niedersachsen       = 9%  ",
              "Bayern                     = 8%          Nordrhein-Westfalen = 9%  ",
              "Berlin                     = 9%          Rheinland-Pfalz     = 9%  ",
              "Brandenburg                = 9%          Saarland            = 9%  ",
              "Bremen                     = 8%          Sachsen             = 9%  ",
              "Hamburg                    = 8%          Sachsen-Anhalt      = 9%  ",
              "Hessen                     = 9%          Schleswig-Holstein  = 9%  ",
              "Mecklenburg-Vorpommern     = 9%          Thüringen           = 9%  "},
             4);
  // The window casts a shadow: the cells right of and below it keep only
  // their foreground.
  EXPECT_EQ(attr(77, 13), 74 & 15);  // the help box's frame
  // In a text attribute the low four bits are the foreground, so & 15 drops the background: 74
  // becomes 10 and 23 becomes 7.
  EXPECT_EQ(attr(10, 22), 23 & 15);  // the page's lower frame
  EXPECT_EQ(row(24),
            "                  Zurück durch drücken einer beliebigen Taste                   ");
  // The usual 23 with bit 7 set, the blink bit of a text attribute.
  EXPECT_EQ(attr(1, 24), 128 + 16 + 7);

  // Any key: the page is back, on the same field with its value.
  runUntilWaiting(3, 3, "Enter Enter Enter Enter Enter Enter Enter Enter Enter \"8\" F9 \"x\"");
  EXPECT_FALSE(shown("Kirchensteuer in den")) << dump();
  EXPECT_EQ(row(24), pageStatus);
  EXPECT_EQ(screen().cursorRow(), 16);
  EXPECT_EQ(text(26, 16, 3), "8  ");
}

TEST_F(EmployeeEntry, IndexCardOnF5KeepsTheField) {
  run(1, 3, "\"Abc\" F5 \"d\" F10");
  EXPECT_EQ(cards, (std::vector<std::string>{"1/3"}));
  // The value typed before F5 is kept; the next character starts afresh.
  EXPECT_EQ(readEmployee(1, 3).name(), "d" + std::string(24, ' '));
  runUntilWaiting(1, 3, "\"Abc\" F5");
  EXPECT_EQ(text(21, 7, 4), "Abc ");
  EXPECT_EQ(screen().cursorRow(), 7);
}

TEST_F(EmployeeEntry, HelpBoxFollowsTheField) {
  runUntilWaiting(1, 3, "");
  expectRows(9, {std::string(26, ' '), std::string(26, ' ')}, 51);
  runUntilWaiting(1, 3, "Down Down Down Down Down Down Down Down Down Down Down Down");
  expectRows(
      9,
      {"Wenn Geringverdienergrenze", "unterschritten wird gilt  ",
       "Beitragsverteilung:       ", " 0=AN nichts AG voll      ", " 1=AN 1/2    AG 1/2       "},
      51);
  runUntilWaiting(2, 3, "Enter Enter");
  expectRows(9, {std::string(26, ' '), "Zugehörigkeit Gruppe      ", "F = ermäßigter Satz      "},
             51);
  runUntilWaiting(3, 3, "");
  expectRows(9, {"V = Verheiratet           ", "L = Ledig                 "}, 51);
}

}  // namespace
}  // namespace vendrax
