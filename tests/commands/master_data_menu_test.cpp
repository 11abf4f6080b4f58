/*
 * Drives the master-data screens with scripted keys and checks what reaches the screen, the data
 * files and the payroll figures. The fixture puts the real menu table in place, and the tests
 * build key scripts from pieces and hand them to run. Its result is expected to be false where a
 * script stops inside the program and true where its last Esc leaves it. Stored values are read
 * back through the record readers or as raw file bytes, and the last test also runs the compute
 * command on the files the screens wrote.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/compute_command.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "shell/program_fixture.h"
#include "shell/settings.h"
#include "support/sample_records.h"

namespace vendrax {
namespace {

// The master-data screens behind the real menu table, on a fresh data
// directory.
class MasterDataMenu : public test::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    menu = mainMenu();
  }
};

TEST_F(MasterDataMenu, AClientIsEnteredAndSelectedAndItsFundDataRecorded) {
  // Mandant / Erfassen: client 2; Mandant / Auswählen: client 2.
  const std::string enter =
      "\"x\" \"M\" \"e\" \"2\" Enter \"Zweite KG\" Enter \"Hafenweg 2\" Enter "
      "\"20095 Hamburg\" Enter Enter Enter ";
  const std::string select = "\"x\" \"M\" Enter \"2\" Enter ";
  ASSERT_FALSE(run(enter + select));
  EXPECT_NE(row(25).find("Aktiv :2   = Zweite KG 20095 Hamburg"), std::string::npos) << dump();
  EXPECT_NE(dump().find("Name  :Zweite KG"), std::string::npos) << dump();
  // The file has its full size, 99 * 634 = 62766 bytes, although no employee of client 2 has been
  // entered.
  EXPECT_EQ(dir.read("2arbne.dat").size(), 99u * 634);

  // Krankenkasse / Erfassen: fund 5 with a rate and the company number.
  const std::string fund =
      "\"x\" \"K\" Enter \"5\" Enter \"BKK Hafen\" Enter Enter Enter Enter \"555\" Enter "
      "\"13,2\" Esc Esc Esc";
  // The script starts again from the menu, so client 2 has to be selected once more before the
  // fund: the company number is stored for the active client.
  auto result = run(enter + select + fund);
  ASSERT_TRUE(result) << dump();
  // The number is kept per client, padded to 15 characters (3 digits and 12 blanks); client 1
  // still has 15 blanks for the same fund.
  EXPECT_EQ(readCompanyNo(2, 5), "555" + std::string(12, ' '));
  EXPECT_EQ(readCompanyNo(1, 5), std::string(15, ' '));
  int n = 5;
  const FundRecord rec = readFund(n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(rec.name().substr(0, 9), "BKK Hafen");
  // The rate typed as "13,2" is stored with a point and padded to ten characters.
  EXPECT_EQ(rec.healthRateG(), "13.2      ");
}

// Each case runs twice, first only up to the field and then with the same keys plus the window, so
// the screen before opening can be compared with the one after Esc.
TEST_F(MasterDataMenu, IndexCardAndNotesPadReturnToTheFieldWithTheScreenRestored) {
  struct Case {
    std::string upToField;  // keys that leave the cursor in a field
    std::string open;       // F5 or F8, a line typed, Esc
    const char* file;
    const char* fileText;
    // Given as a number because the first run leaves the cursor behind the typed text, so its
    // column cannot serve for comparison.
    int fieldCol;  // the field is edited again from its start
  };
  const Case cases[] = {
      {"\"x\" \"M\" \"e\" \"1\" Enter \"Muster\" Enter \"Weg\" ", "F8 \"Notiz 1\" Esc ", "Notiz",
       "Notiz 1\r\n", 32},
      {"\"x\" \"A\" Enter \"1\" Enter \"Abc\" ", "F5 \"Karte 1\" Esc ", "K11.kar", "Karte 1\r\n",
       21},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(run(c.upToField));
    // Taken before the second run, which changes the screen; the cursor row likewise.
    const std::string before = dump();
    const int row = screen().cursorRow();
    ASSERT_FALSE(run(c.upToField + c.open));
    EXPECT_EQ(dump(), before) << c.open;
    EXPECT_EQ(screen().cursorCol(), c.fieldCol);
    EXPECT_EQ(screen().cursorRow(), row);
    EXPECT_EQ(dir.read(c.file), c.fileText);
  }
}

// The 46 lines of "vendrax compute" for an employee of client 1.
std::vector<std::string> compute(const test::TempDir& dir, CommandArgs args) {
  // Goes in front of the caller's options; args is a copy, so the caller's list stays as it was.
  args.insert(args.begin(), {"--data", dir.path().string(), "--client", "1"});
  std::ostringstream out, err;
  // EXPECT and not ASSERT, as ASSERT only works in functions returning void. Callers therefore
  // check the number of lines before they index them.
  EXPECT_EQ(runComputeCommand(args, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(MasterDataMenu, FundAndEmployeesEnteredOnTheScreensAreComputed) {
  // Krankenkasse / Erfassen: fund 1 with the rates of 1993.
  std::string script =
      "\"x\" \"K\" Enter \"1\" Enter \"AOK Musterstadt\" Enter Enter Enter Enter Enter "
      "\"13.4\" Enter \"14.2\" Enter \"11.8\" Enter \"17.5\" Enter \"6.3\" Enter \"5400\" Enter "
      "\"7200\" Enter \"610\" Enter \"530\" Enter \"2,7\" Enter \".3\" Enter Esc ";
  // Arbeitnehmer / Persönliche Daten: a new employee led through all pages.
  const auto employee = [](int n, const std::string& payRate) {
    std::string keys = "\"x\" \"A\" Enter \"" + std::to_string(n) + "\" Enter \"Muster, Erika\"";
    // From the name in field 1, twelve steps down reach field 13.
    for (int i = 0; i < 12; ++i) keys += " Down";
    keys += " \"0\" Enter Enter ";                                     // fields 13, 14
    keys += "\"1\" Enter Enter \"G\" Enter \"0\" Enter \"1\" Enter ";  // page 2
    keys += "\"L\" Enter \"1\" Enter Enter \"1\" Enter \"7.5\" Enter Enter Enter Enter Enter ";
    keys += "\"9\" Enter Enter \"" + payRate + "\" Enter Enter \"25\" Enter \"25\" Enter ";
    keys += "F10 ";  // page 4 as it is
    return keys;
  };
  script += employee(1, "3000") + employee(6, "12.50") + "Esc";
  auto result = run(script);
  ASSERT_TRUE(result) << dump();

  int n = 1;
  EXPECT_EQ(readFund(n), test::fund1993());
  EmployeeRecord salaried = test::employee3000();
  // The script types "L" on the screen, so the sample record is adjusted to it before the whole
  // records are compared.
  salaried.setMaritalStatus("L");
  EXPECT_EQ(readEmployee(1, 1), salaried);
  EmployeeRecord hourly = salaried;
  // Both employees are entered with the same keys but for number and pay rate, so the rate is the
  // only difference expected.
  hourly.setPayRate("12.50");
  EXPECT_EQ(readEmployee(1, 6), hourly);

  auto month = compute(dir, {"--employee", "1", "--month", "5", "--overtime", "4"});
  ASSERT_EQ(month.size(), 46u);
  EXPECT_EQ(month[3], "04  3000");
  EXPECT_EQ(month[29], "30  363.83");
  EXPECT_EQ(month[39], "40  2102.09");
  month =
      compute(dir, {"--employee", "6", "--month", "1", "--hours", "160,25", "--one-off", "300"});
  ASSERT_EQ(month.size(), 46u);
  EXPECT_EQ(month[3], "04  2003.125");
  EXPECT_EQ(month[38], "39  2303.13");
}

}  // namespace
}  // namespace vendrax
