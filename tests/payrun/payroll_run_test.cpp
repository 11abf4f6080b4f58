#include "payrun/payroll_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <string>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "session/run_state.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/window_stack.h"

namespace vendrax {
namespace {

// Employee 7 of client 1 paid 12.50 an hour, employee 8 the sample employee
// of 3,000.00 DM a month; both in fund 1. Today is 15.03.1993.
class PayrollRun : public test::ScreenFixture {
 protected:
  // The order counts: client 1 is read back from the file just created, and the fund and employee
  // files exist before records are written to them. The fixed date decides much of what the tests
  // expect: month 03 offered in the dialog, 93 in the year file's name and 15.03.1993 on a
  // reprint.
  void SetUp() override {
    ScreenFixture::SetUp();
    state.today = {15, 3, 1993};
    state.settings.ownerName = "Beispiel Lohnbuero";
    createClientFile(state.settings.ownerName);
    state.client.record = readClient(1);
    createEmployeeFile(1);
    createFundFile();
    writeFund(1, test::fund1993());
    writeEmployee(1, 7, hourly());
    writeEmployee(1, 8, test::employee3000());
  }

  // The rates give results that need rounding: 160.25 hours at 12.50 are 2003.125, shown as
  // 2003.13, and 10 overtime hours at 18.75 are 187.50.
  static EmployeeRecord hourly() {
    EmployeeRecord e = test::employee3000();
    e.setName("Beispiel, Paul");
    e.setPayRate("12.5");
    e.setOvertimeRate("18.75");
    return e;
  }

  // Runs the payroll of employeeNo with the keys; false when the script ran
  // out while the run still waited.
  bool run(int employeeNo, const std::string& keys) {
    // The whole script is queued before the run starts, so a key too few shows as
    // KeyScriptExhausted instead of a test that hangs.
    screen().type(keys);
    PayrollRunServices services;
    services.selectEmployee = [employeeNo] { return employeeNo; };
    services.showIndexCard = [this](int n) { indexCards.push_back(n); };
    services.showNotesPad = [this] { ++notesPads; };
    services.printer.check = [] { return true; };
    services.printer.deliver = [this](const PrintJob& job, std::string_view) {
      jobs.push_back(job.bytes());
      return Delivery{};
    };
    try {
      runPayroll(state, services);
      return true;
    } catch (const KeyScriptExhausted&) {
      // The exception leaves the screen as the run had drawn it. That is why tests expect false
      // when they want to look at an open form or box, and true when the keys lead out of the run.
      return false;
    }
  }

  // One file holds a whole year of one employee, so each test finds all its months under this
  // name.
  std::string yearFile(int employeeNo) const { return yearResultFileName(93, 1, employeeNo); }
  bool exists(const std::string& name) const { return findDosFile(name).has_value(); }
  bool has(const std::string& text) const { return dump().find(text) != std::string::npos; }

  // Refers to the run's own results in state, so it shows what the latest run left there. The
  // three recorders below it belong to the fixture and add up over several runs within one test.
  ResultItems& items = state.results;
  std::vector<int> indexCards;
  int notesPads = 0;
  std::vector<std::string> jobs;
};

TEST_F(PayrollRun, MonthDialogAsksUntilAMonthIsGiven) {
  const struct {
    std::string keys;
    std::string title;
  } cases[] = {
      {"\"5\" Enter", "Lohnabrechnung für Monat :Mai"},
      {"\"05\" Enter", "Lohnabrechnung für Monat :Mai"},
      {"Enter", "Lohnabrechnung für Monat :März"},
      {"\"0\" Enter \"13\" Enter Ctrl+Y Enter \".5\" Enter \"12\" Enter",
       "Lohnabrechnung für Monat :Dezember"},
  };
  // "5" and "05" both mean May, and Enter alone takes March from the run's date. In the last
  // script 0, 13, an emptied field and ".5" are each refused and the dialog asks again, until 12
  // is accepted.
  for (const auto& c : cases) {
    // The added Esc leaves the form, so the run ends while the title in row 1 can still be read.
    EXPECT_TRUE(run(7, c.keys + " Esc")) << c.keys;
    EXPECT_EQ(text(40, 1, 40).substr(0, c.title.size()), c.title) << c.keys;
  }
  // Leaving the form by Esc stores nothing, whichever month was chosen.
  EXPECT_FALSE(exists(yearFile(7)));
}

TEST_F(PayrollRun, AStoredMonthIsRefusedAndTheFileLeftAlone) {
  // Each result item takes 240 bytes, twelve months of 20 bytes. Item 1, the hours, comes first,
  // so March starts at (3 - 1) * 20 = 40 and April at 60.
  std::string bytes(yearResultFileLength, ' ');
  bytes.replace(40, 3, "160");  // March hours of employee 7
  bytes.replace(60, 2, " 0");   // April hours 0: not stored
  dir.write(yearFile(7), bytes);
  // Enter takes the offered March and "x" closes the warning. That ends the run; there is no way
  // on to the form.
  EXPECT_TRUE(run(7, "Enter \"x\""));
  EXPECT_TRUE(has("wurde schon eine Lohnabrechnung durch-"));
  EXPECT_EQ(dir.read(yearFile(7)), bytes);

  // Hours of 0 count as a free month, so April reaches the form although its cell is not blank.
  EXPECT_TRUE(run(7, "\"4\" Enter Esc"));
  EXPECT_EQ(text(40, 1, 31), "Lohnabrechnung für Monat :April");
  EXPECT_EQ(dir.read(yearFile(7)), bytes);
}

TEST_F(PayrollRun, FreeFundAndInvalidGroupAreRefusedBeforeTheMonthDialog) {
  EmployeeRecord freeFund = hourly();
  freeFund.setFundNo("5");
  writeEmployee(1, 9, freeFund);
  EmployeeRecord badGroup = hourly();
  badGroup.setContributionGroup("x");
  writeEmployee(1, 10, badGroup);
  EmployeeRecord noFund = hourly();
  noFund.setFundNo("0");
  writeEmployee(1, 11, noFund);
  EmployeeRecord deleted = hourly();
  deleted.setName("@eispiel, Paul");
  writeEmployee(1, 12, deleted);

  // The box waits for its key; the next key ends the run.
  EXPECT_FALSE(run(9, ""));
  // The number in the message comes from the employee's record, where fund 5 was never written.
  EXPECT_TRUE(has("Die Krankenkasse 5 des Arbeitnehmers 9 ist nicht erfaßt."));
  EXPECT_TRUE(run(9, "\"x\""));
  EXPECT_FALSE(has("Abrechnungs-Monat"));
  // The run that stopped at its box left the window open; the next case has to start without it.
  resetWindowStack();
  EXPECT_FALSE(run(10, ""));
  EXPECT_TRUE(has("Die Beitragsgruppe \"x\" des Arbeitnehmers 10 ist ungültig."));
  EXPECT_TRUE(run(10, "\"x\""));
  EXPECT_FALSE(has("Abrechnungs-Monat"));
  resetWindowStack();
  // Fund number 0 and a free employee, also one whose data stayed behind
  // the "@", end the run without a word.
  EXPECT_TRUE(run(11, ""));
  EXPECT_TRUE(run(12, ""));
  // A fund past the end of a short kasse.dat is free, not one of blank
  // rates.
  freeFund.setFundNo("2");
  writeEmployee(1, 9, freeFund);
  // Cut to one record, the file still holds fund 1 but ends exactly where fund 2 would begin.
  dir.write("kasse.dat", dir.read("kasse.dat").substr(0, FundRecord::length));
  EXPECT_FALSE(run(9, ""));
  EXPECT_TRUE(has("Die Krankenkasse 2 des Arbeitnehmers 9 ist nicht erfaßt."));
}

TEST_F(PayrollRun, ChangeKeepsTheTypedInputs) {
  // "a" in the choice box goes back to the form, where the script runs out on the first field. The
  // comma of "160,5" has become a point, and the texts stay padded to the width of their fields.
  EXPECT_FALSE(run(7, "Enter \"160,5\" Enter \"4\" Enter \"50\" Enter \"a\" Enter"));
  EXPECT_EQ(text(14, 3, 8), "160.5   ");
  EXPECT_EQ(items[1], "160.5   ");
  EXPECT_EQ(items[2], "4       ");
  EXPECT_EQ(items[3], "50       ");
}

TEST_F(PayrollRun, ForgetAndNotInOrderStoreNothing) {
  // The two short ways out of the choice box, "V" and Esc, come before any printing, so no job may
  // exist.
  EXPECT_TRUE(run(7, "Enter \"160\" Enter Enter Enter \"v\" Enter"));
  EXPECT_TRUE(run(7, "Enter \"160\" Enter Enter Enter Esc"));
  EXPECT_TRUE(jobs.empty());
  // "N" shows the choice again; "V" then leaves the month free.
  EXPECT_TRUE(run(7,
                  "Enter \"160\" Enter Enter Enter \"d\" Enter Enter \"n\" \"d\" Enter Enter \"n\" "
                  "\"v\" Enter"));
  // Each "D" prints before the question is asked. Both refused prints have therefore reached the
  // printer, while the year file was never made.
  EXPECT_EQ(jobs.size(), 2u);
  EXPECT_FALSE(exists(yearFile(7)));
  // Every box put back what it covered.
  EXPECT_EQ(windowStackDepth(), 0);
}

TEST_F(PayrollRun, PrintOneCopyAndConfirmStoresTheMonth) {
  // Every byte of the old file says where it is, to see stray writes.
  std::string old(yearResultFileLength, ' ');
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('A' + i % 26);
  // Blanks the March cell of all 50 items, for item 2 bytes 280 to 299. Without this the letters
  // would stay in the cells the run is to fill, and the hours cell would not be an empty one.
  for (int k = 1; k <= 50; ++k)
    old.replace(static_cast<std::size_t>(k - 1) * 240 + 40, 20, 20, ' ');
  dir.write(yearFile(7), old);
  const std::string employees = dir.read("1arbne.dat");

  // Enter after "D" accepts the single copy offered in the copies dialog; "J" needs no Enter.
  EXPECT_TRUE(run(7, "Enter \"160,25\" Enter \"10\" Enter \"300\" Enter \"D\" Enter Enter \"J\""));

  // Builds the items from the same functions the payroll is made of, so this checks what the run
  // hands on and not the arithmetic itself. The three inputs must be set before computePayroll,
  // which works on them.
  ResultItems expected;
  expected[1] = payrollInputText("160.25", hoursInputWidth);
  expected[2] = payrollInputText("10", overtimeInputWidth);
  expected[3] = payrollInputText("300", oneOffInputWidth);
  computePayroll(hourly(), test::fund1993(), 3, expected);
  setEmployeeTextItems(hourly(), expected);
  expected[47] = test::fund1993().fundMarker();
  EXPECT_EQ(items, expected);

  const std::string bytes = dir.read(yearFile(7));
  ASSERT_EQ(bytes.size(), old.size());
  // The 240 bytes of an item split into 40 for January and February, 20 for March and 180 for
  // April to December. Just the middle part may change.
  for (int k = 1; k <= 50; ++k) {
    const std::size_t at = static_cast<std::size_t>(k - 1) * 240;
    EXPECT_EQ(bytes.substr(at + 40, 20), fitText(expected[k], 20)) << k;
    EXPECT_EQ(bytes.substr(at, 40), old.substr(at, 40)) << k;
    EXPECT_EQ(bytes.substr(at + 60, 180), old.substr(at + 60, 180)) << k;
  }
  EXPECT_EQ(jobs.size(), 1u);
  // No tax-free item was changed on the form, so the employee file must keep its bytes.
  EXPECT_EQ(dir.read("1arbne.dat"), employees);
  EXPECT_EQ(windowStackDepth(), 0);
}

// A fault hook that reports a full disk at the rename step; 0 lets the other steps go ahead.
int failRename(FileStep step, const std::filesystem::path&) {
  return step == FileStep::rename ? ENOSPC : 0;
}

TEST_F(PayrollRun, AFailedStoreKeepsTheOldFile) {
  const std::string old(yearResultFileLength, '.');
  // March's hours are dots here. They must count as a free month, or the run would stop at the
  // warning and never come to the store.
  dir.write(yearFile(7), std::string(40, ' ') + old.substr(40));
  const std::string before = dir.read(yearFile(7));
  setFileFaultHook(failRename);
  screen().type("Enter \"160\" Enter Enter Enter \"d\" Enter Enter \"j\"");
  // The index card and notes pad services stay unset, which is fine as long as the script presses
  // neither F5 nor F8.
  PayrollRunServices services;
  services.selectEmployee = [] { return 7; };
  services.printer = {[] { return true; },
                      [](const PrintJob&, std::string_view) { return Delivery{}; }};
  EXPECT_THROW(runPayroll(state, services), ProcessingError);
  // The hook stays set after the run and would hit later tests. EXPECT_THROW does not leave the
  // test when it fails, so this line is reached either way.
  setFileFaultHook(nullptr);
  EXPECT_EQ(dir.read(yearFile(7)), before);
}

TEST_F(PayrollRun, AFailureWhilePrintingStoresNothing) {
  screen().type("Enter \"160\" Enter Enter Enter \"d\" Enter Enter \"j\"");
  PayrollRunServices services;
  services.selectEmployee = [] { return 7; };
  services.printer = {[] { return true; },
                      [](const PrintJob&, std::string_view) -> Delivery {
                        // Thrown in place of a delivery, before the question is asked: the "j" at
                        // the end of the script must not lead to a store.
                        throw ProcessingError(errorcode::deviceFault, "printer stopped");
                      }};
  EXPECT_THROW(runPayroll(state, services), ProcessingError);
  EXPECT_FALSE(exists(yearFile(7)));
}

TEST_F(PayrollRun, IndexCardAndNotesPadFromFormAndChoice) {
  // F5 is pressed on the hours field, F8 on the overtime field, and both again in the choice box
  // before Esc ends the run. That makes two calls of each service.
  EXPECT_TRUE(run(7, "Enter F5 \"160\" Enter F8 \"4\" Enter Enter F8 F5 Esc"));
  EXPECT_EQ(indexCards, (std::vector<int>{7, 7}));
  EXPECT_EQ(notesPads, 2);
  // F5 on the hours field and F8 on the overtime field return to them: the
  // hours are typed there.
  EXPECT_EQ(readNumber(items[resultitem::hoursWorked]), 160);
  EXPECT_EQ(readNumber(items[resultitem::overtimeHours]), 4);
}

// The first form takes the overtime hours of the month from the
// time-recording file of the run's year, on the drive the settings map.
TEST_F(PayrollRun, TheOvertimeHoursComeFromTheMappedDriveOfTheSettings) {
  test::TempDir drive;
  std::filesystem::create_directories(drive.path() / "TEMPRA");
  std::string records;
  // Records are six characters wide, and a month's overtime is in record 31 + month: 34 for March,
  // 43 for December. The other records hold 0, so reading a wrong one would show.
  for (int r = 1; r <= 43; ++r) records += fitText(r == 31 + 3 ? "7.5" : "0", 6);
  drive.write("TEMPRA/s71993.tmq", records);
  dir.write("Tempra.cfg", "\"C:\\TEMPRA\\\"\r\n");
  // The configuration names drive C in upper case and the map has 'c'; the two must still match.
  state.settings.drives = {{'c', drive.path().string()}};
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(readNumber(items[resultitem::overtimeHours]), 7.5f);
  // The configuration still names C:, but nothing maps it now, so the file cannot be found and the
  // hours fall back to 0.
  state.settings.drives.clear();
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(readNumber(items[resultitem::overtimeHours]), 0);
}

TEST_F(PayrollRun, CursorUpStaysOnTheFirstFieldAndReturnsToTheTaxFreeText) {
  EmployeeRecord e = hourly();
  e.setTaxFreeText1("Essen");
  e.setTaxFreeAmount1("30");
  writeEmployee(1, 7, e);
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(attr(14, 3), 112);  // the field being edited
  // The first Up has no field above the hours and stays. After "4" one Up goes back to the hours
  // and the next stays there; three times Enter then passes hours, overtime and one-off pay to the
  // tax-free text, and Enter after "Kantine" moves to its amount.
  EXPECT_FALSE(run(7, "Enter Up \"160\" Enter \"4\" Up Up Enter Enter Enter \"Kantine\" Enter"));
  EXPECT_EQ(items[1], "160     ");
  EXPECT_EQ(items[2], "4       ");
  // On the amount: the text is shown in attribute 49.
  EXPECT_EQ(screen().cursorRow(), 12);
  EXPECT_EQ(screen().cursorCol(), 28);
  EXPECT_EQ(attr(2, 12), 49);
  // Five times Enter passes the month, the three inputs and the text; Up on the amount then
  // returns to the text in column 2.
  EXPECT_FALSE(run(7, "Enter Enter Enter Enter Enter Up"));
  EXPECT_EQ(screen().cursorRow(), 12);
  EXPECT_EQ(screen().cursorCol(), 2);
}

TEST_F(PayrollRun, TaxFreeItemChangedForTheMonthIsSaved) {
  EmployeeRecord e = hourly();
  e.setTaxFreeText1("Essen");
  e.setTaxFreeAmount1("30");
  writeEmployee(1, 7, e);
  const std::string unchanged = dir.read("1arbne.dat");
  EXPECT_FALSE(run(7, "Enter \"160\" Enter Enter Enter Enter Enter"));
  // Passing both fields with Enter, without typing, must leave the employee file byte for byte the
  // same.
  EXPECT_EQ(dir.read("1arbne.dat"), unchanged);
  // The change is made in two visits: "45" is left with Up, and the text and amount are then
  // passed again. The record is already saved while the run waits in the choice box, before the
  // payroll is printed or dropped.
  EXPECT_FALSE(run(7, "Enter \"160\" Enter Enter Enter \"Kantine\" Enter \"45\" Up Enter Enter"));
  EXPECT_EQ(readEmployee(1, 7).taxFreeText1(), fitText("Kantine", 25));
  EXPECT_EQ(readEmployee(1, 7).taxFreeAmount1(), fitText("45", 10));
  EXPECT_EQ(items[resultitem::taxFreeSupplement1], fitText("45", 10));
  // A comma typed into the amount is its decimal point.
  EXPECT_FALSE(run(7, "Enter \"160\" Enter Enter Enter Enter \"30,50\" Enter Enter"));
  EXPECT_EQ(readEmployee(1, 7).taxFreeAmount1(), fitText("30.50", 10));
  EXPECT_EQ(readNumber(items[resultitem::taxFreeSupplement1]), 30.5f);
}

TEST_F(PayrollRun, FormShowsInputsBasisAndResults) {
  EmployeeRecord e = hourly();
  e.setTaxFreeText1("Essen");
  e.setTaxFreeAmount1("30");
  e.setTaxableText1("Fahrgeld");
  e.setTaxableAmount1("40");
  e.setAdjustText2("Vorschuss");
  e.setAdjustAmount2("-100");
  e.setTaxAllowance("150");
  writeEmployee(1, 7, e);
  // The totals can be checked by hand. Total gross: 2003.13 + 187.50 + 300 + 40 + 30 = 2560.63.
  // Tax gross: 2003.13 + 46.88 + 40 - 150 = 1940.01, without the one-off pay and the tax-free
  // parts. Paid out: 2560.63 - 611.72 - 100 = 1848.91.
  EXPECT_FALSE(run(7, "Enter \"160,25\" Enter \"10\" Enter \"300\" Enter Enter Enter"));
  expectRows(1,
             {
                 "Beispiel, Paul                         Lohnabrechnung für Monat :März           ",
                 "                                                                                ",
                 " Stunden    :160.25       12.50   ------------------------------>     2003.13   ",
                 " Überstunden:10           18.75 ->    187.50 DM davon   25.0%   =       46.88   ",
                 " Einmalige Zulage    :300         VWL AG 10% >   0.00 VWL AG 20% >       0.00   ",
                 " Fahrgeld                      40.00            Freibetrag      DM  _  150.00   ",
                 "                                0.00            Steuer - Brutto DM    1940.01   ",
                 "════════════════════════════════════════════════════════════════════════════════",
                 " Steuerfr.Überstunden       140.62    Gesamt - Brutto         2,560.63 DM       ",
                 " VWL AN 1                     0.00    gesetzl.Abzüge            611.72 DM       ",
                 " VWL AN 2   .                 0.00    Steuer - Brutto         1,940.01 DM       ",
                 " Essen                       30.00    Sozial - Brutto         2,560.63 DM       ",
                 "                              0.00    Auszuzahlen             1,848.91 DM       ",
                 "                              0.00                        ===============       ",
             });
  // These rows end before column 47, where the choice box covers the form. The six deductions
  // shown here add up to the 611.72 above.
  expectRows(15, {
                     "                              0.00            ",
                     " Vorschuss                 -100.00            ",
                     " Lohnsteuer Klasse  1 /1    118.33            ",
                     " Kirchensteuer   9.0 %        8.39  Anteil    ",
                     " Sondersteuer    7.5 %        8.87    AG      ",
                     " Krankenkasse   13.4 % G    171.41     171.41 ",
                     " Arbeitslosen    6.3 %       80.66      80.66 ",
                     " Rentenvers.    17.5 %      224.06     224.06 ",
                     " AOK Musterstadt               ◄       552.95 ",
                 });
  // An attribute is background * 16 + foreground, so 7 * 16 + 4 = 116 is red on grey.
  EXPECT_EQ(attr(69, 3), 7 * 16);       // results black on grey
  EXPECT_EQ(attr(36, 20), 7 * 16);      // employer shares too
  EXPECT_EQ(attr(26, 17), 7 * 16 + 4);  // deductions red on grey
  EXPECT_EQ(attr(60, 9), 7 * 16 + 4);   // totals red on grey
  EXPECT_EQ(attr(2, 9), 48);            // labels
  EXPECT_EQ(attr(14, 3), 48);           // a typed input shown again
  EXPECT_EQ(attr(36, 12), 48);          // the tax-free amount field cleared
  EXPECT_EQ(attr(33, 23), 4 * 16 + 7);  // employer total grey on red
  EXPECT_EQ(attr(23, 3), 3 * 16 + 6);   // the employee's data brown on cyan
}

TEST_F(PayrollRun, MonthlyPayStartsOnTheOvertimeField) {
  EXPECT_FALSE(run(8, "Enter"));
  // With monthly pay the hours are not asked: item 1 is set to "1" and the cursor starts one row
  // lower, on the overtime.
  EXPECT_EQ(items[1], "1");
  expectRows(3,
             {" Lohn/Gehalt:           3000.00   ------------------------------>   ______.__   "});
  EXPECT_EQ(screen().cursorRow(), 4);
}

TEST_F(PayrollRun, HoursImportOnTheFirstFormOnly) {
  std::string tmq(43 * 6, ' ');
  tmq.replace(33 * 6, 4, "12.5");  // record 34: March
  // No configuration: item 2 keeps its text.
  dir.write("s71993.tmq", tmq);
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(items[2], "");
  // An empty path in the configuration is enough to turn the import on; the file is then looked
  // for in the data directory.
  dir.write("TEMPRA.CFG", "\r\n");
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(items[2], " 12.5");
  // Ctrl+Y empties the imported 12.5 before "3" is typed. "A" then opens the form a second time,
  // and another import there would overwrite the 3.
  EXPECT_FALSE(run(7, "Enter \"160\" Enter Ctrl+Y \"3\" Enter Enter \"A\" Enter"));
  EXPECT_EQ(items[2], "3       ");
  // A missing file gives 0 and stays missing.
  std::filesystem::remove(dir.path() / "s71993.tmq");
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(items[2], " 0");
  EXPECT_FALSE(exists("s71993.TMQ"));
}

TEST_F(PayrollRun, MonthDialogStoredMonthWarningAndChoiceBox) {
  EmployeeRecord e = hourly();
  e.setStreet("Hafenstr. 3");
  e.setPostcodeTown("2000 Hamburg 11");
  e.setPhone("040/123456");
  e.setBirthDate("01.02.1960");
  writeEmployee(1, 7, e);
  FundRecord f = test::fund1993();
  f.setStreet("Kassenweg 1");
  f.setPostcodeTown("2000 Hamburg 1");
  f.setPhone("040/1111");
  writeFund(1, f);

  // With no keys at all the run stops in the month dialog, with the notice about employee and fund
  // above it.
  EXPECT_FALSE(run(7, ""));
  expectRows(4,
             {
                 "╓────────────────────────────── Hinweis ─────────────────────────────╖",
                 "║              Sie führen die Lohnabrechnung durch für :             ║",
                 "║ Beispiel, Paul                   AOK Musterstadt                   ║",
                 "║ Hafenstr. 3                      Kassenweg 1                       ║",
                 "║ 2000 Hamburg 11                  2000 Hamburg 1                    ║",
                 "║ 040/123456                       040/1111                          ║",
                 "║ 01.02.1960                                                         ║",
                 "╙────────────────────────────────────────────────────────────────────╜",
             },
             5);
  expectRows(16,
             {
                 "║                                                    ║",
                 "║  Geben Sie den gewünschten Abrechnungs-Monat ein . ║",
                 "║                                                    ║",
                 "║ ══════════════════════════════════════════════════ ║",
                 "║      Verlassen mit der Taste >Esc<                 ║",
             },
             13);
  EXPECT_EQ(row(24), " Esc = Menü" + std::string(69, ' '));
  // The month field offers the month of the run's date, in two digits.
  EXPECT_NE(row(14).find("Abrechnungs-Monat: ║03║"), std::string::npos) << dump();
  EXPECT_EQ(attr(5, 4), 27);   // frame
  EXPECT_EQ(attr(7, 6), 112);  // the employee's data
  resetWindowStack();

  // Stores hours for March, so the same employee now gets the warning instead of the form.
  std::string bytes(yearResultFileLength, ' ');
  bytes.replace(40, 3, "160");
  dir.write(yearFile(7), bytes);
  EXPECT_FALSE(run(7, "Enter"));
  EXPECT_EQ(row(5), std::string(80, ' '));  // the month dialog is cleared away
  expectRows(10,
             {
                 "╔═══════════ A C H T U N G ════════════╗",
                 "║Für diesen Mandant/Arbeitnehmer/Monat ║",
                 "║wurde schon eine Lohnabrechnung durch-║",
                 "║geführt.Wenn Sie diese korrigieren    ║",
                 "║möchten, müßen Sie zuerst diesen Man- ║",
                 "║dant/Arbeitnehmer/Monat löschen.      ║",
                 "║     D = Nachdruck  F3 = Ansicht      ║",
                 "║   Drücken Sie eine beliebige Taste   ║",
                 "╚══════════════════════════════════════╝",
             },
             20);
  EXPECT_EQ(attr(20, 10), 202);
  EXPECT_EQ(attr(21, 11), 112);
  resetWindowStack();

  // Employee 8 has monthly pay, so three times Enter is enough: month, overtime and one-off pay
  // lead straight to the choice box.
  EXPECT_FALSE(run(8, "Enter Enter Enter"));
  expectRows(15,
             {
                 "╔══════════ Auswahl ══════════╗",
                 "║                             ║",
                 "║═════════════════════════════║",
                 "║  D = Abrechnung drucken     ║",
                 "║  V = Abrechnung vergessen   ║",
                 "║  A = Abrechnung ändern      ║",
                 "║═════════════════════════════║",
                 "║   Ihre Wahl:                ║",
                 "╚═════════════════════════════╝",
             },
             47);
  EXPECT_EQ(row(24), " F5=Karteikarte  F8=Notiz" + std::string(55, ' '));
  EXPECT_EQ(screen().cursorCol(), 61);
  EXPECT_EQ(screen().cursorRow(), 22);
  EXPECT_EQ(attr(47, 15), 106);
  EXPECT_EQ(attr(48, 18), 112);
  EXPECT_EQ(attr(61, 22), 74);
}

// At the warning of a stored month, "D" prints the stored payslip again
// (copies dialog, printer, no question, nothing stored) and F3 shows it
// first; any other key ends the run.
TEST_F(PayrollRun, TheStoredMonthIsReprintedOrShownFromTheWarning) {
  // Hours and base pay are all that is stored; the hours alone make March count as done.
  ResultItems march;
  march[resultitem::hoursWorked] = " 160";
  march[resultitem::basePay] = " 2000";
  storeResultMonth(yearFile(7), 3, march);
  const std::string before = dir.read(yearFile(7));
  const struct {
    std::string keys;
    std::size_t jobs;
    int copies;
  } cases[] = {
      {"Enter \"d\" Enter", 1, 1},
      {"Enter F3 Esc \"D\" \"2\" Enter", 1, 2},
      {"Enter \"d\" \"0\" Enter", 0, 0},
      {"Enter F3 Esc \"x\"", 0, 0},
      {"Enter Esc", 0, 0},
  };
  // F3 returns to the warning after Esc, where "D" still prints and "x" still ends the run. Asking
  // for 0 copies prints nothing.
  for (const auto& c : cases) {
    // The recorder keeps the jobs of earlier cases, and the checks below read jobs[0].
    jobs.clear();
    resetWindowStack();
    screen().type(c.keys);
    PayrollRunServices services;
    services.selectEmployee = [] { return 7; };
    services.printer.check = [] { return true; };
    std::string document;
    services.printer.deliver = [&](const PrintJob& job, std::string_view name) {
      jobs.push_back(job.bytes());
      document = name;
      return Delivery{};
    };
    const std::optional<Delivery> delivered = runPayroll(state, services);
    // With the run ended and no key left over, the last key of the script is the one that ended
    // it.
    EXPECT_TRUE(screen().scriptDone()) << c.keys;
    // Two copies are still one job; they are counted inside its bytes further down.
    ASSERT_EQ(jobs.size(), c.jobs) << c.keys;
    EXPECT_EQ(delivered.has_value(), c.jobs == 1) << c.keys;
    EXPECT_EQ(dir.read(yearFile(7)), before) << c.keys;
    if (c.jobs == 0) continue;
    // Built from the two-digit month and the name, with the comma and blank of "Beispiel, Paul"
    // turned into a hyphen.
    EXPECT_EQ(document, "Lohnabrechnung_03_Beispiel-Paul");
    // Each copy ends with the reprint line and its page.
    std::size_t copies = 0;
    // The form feed is part of the search text, so a copy counts only if its page ends right after
    // the reprint line.
    for (std::size_t at = jobs[0].find("Nachdruck vom 15.03.1993\r\n\x0c"); at != std::string::npos;
         at = jobs[0].find("Nachdruck vom 15.03.1993\r\n\x0c", at + 1)) {
      ++copies;
    }
    EXPECT_EQ(copies, static_cast<std::size_t>(c.copies)) << c.keys;
    // The stored " 2000" is formatted again for the payslip, which shows that the figures come
    // from the year file.
    EXPECT_NE(jobs[0].find("2000.00 DM"), std::string::npos) << c.keys;
  }
}

}  // namespace
}  // namespace vendrax
