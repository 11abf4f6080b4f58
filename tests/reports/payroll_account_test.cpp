/*
 * Follows the yearly payroll account from stored months to paper and screen. Most tests write
 * employee, fund and result records, answer the message box with scripted keys and split the raw
 * file left in Druck into lines. Others lay out a sheet directly, show it in the viewer, or run
 * the computation without console and printer. The employee and fund files have to be created
 * before records are written to them. Months without stored results appear as dashes, and sums are
 * formed from the stored values, not from the rounded ones on the sheet.
 */
#include "reports/payroll_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "print/print_viewer.h"
#include "support/data_dir_test.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

class PayrollAccount : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    PrinterSetting raw;
    // This printer kind writes the job's bytes unchanged to a file, so the control codes can be
    // compared.
    raw.kind = PrinterKind::file;
    setPrinterSetting(raw);
    state.settings.ownerName = "Beispiel";
    state.today = {15, 5, 1993};
    ClientRecord client = ClientRecord::freeRecord();
    client.setNumber("1");
    client.setCompany("Beispiel GmbH");
    client.setStreet("Am Markt 3");
    client.setPostcodeTown("1000 Berlin");
    state.client = {1, client};
    createFundFile();
    writeFund(1, test::fund1993());
    createEmployeeFile(1);
  }
  void TearDown() override {
    // The setting outlives the fixture, so it goes back to the default for the next test.
    setPrinterSetting(PrinterSetting{});
    ScreenFixture::TearDown();
  }

  // Stores January and March of employee e.
  void storeTwoMonths(int e) {
    ResultItems jan;
    jan[resultitem::hoursWorked] = " 160";
    // More decimals than the sheet shows: a month prints 4906.72, but two months add up to
    // 9813.45, not to twice the rounded value, 9813.44.
    jan[resultitem::basePay] = " 4906.724569999999";
    jan[resultitem::childAllowancesText] = " 1";
    jan[resultitem::fundNumberText] = " 1";
    storeResultMonth(yearResultFileName(1993, 1, e), 1, jan);
    // March keeps January's base pay and fund number and changes the hours and the child
    // allowances. February is not stored and leaves a gap between two filled months.
    ResultItems mar = jan;
    mar[resultitem::hoursWorked] = " 151.5";
    mar[resultitem::childAllowancesText] = " .5";
    storeResultMonth(yearResultFileName(1993, 1, e), 3, mar);
  }

  // The lines of a message box as the screen shows them: centred, the last
  // one on row 24.
  void expectBox(const std::vector<std::string>& lines) const {
    std::size_t longest = 0;
    // Measured in code page 437, where each character is one byte and one screen cell; in UTF-8 an
    // umlaut would count twice.
    for (const auto& l : lines) longest = std::max(longest, utf8ToCp437(l).size());
    // Eight lines start on row 25 - 8 = 17 and end on row 24. With a longest line of 38 the text
    // starts in column 40 - 42 / 2 + 2 = 21. An odd width is halved downwards: 33 gives 40 - 18 +
    // 2 = 24.
    expectRows(25 - static_cast<int>(lines.size()), lines,
               40 - static_cast<int>(longest + 4) / 2 + 2);
  }

  std::string job() const {
    // Returns the first file found, so a test must have printed exactly one job. Unlike an empty
    // folder, a missing one throws.
    for (const auto& e : fs::directory_iterator(dir.path() / "Druck")) {
      return dir.read("Druck/" + e.path().filename().string());
    }
    return "";
  }
};

std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (std::size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    out.push_back(bytes.substr(pos, end - pos));
  }
  // Whatever follows the last CR LF becomes a line of its own. A job ending in a form feed
  // therefore has "\x0C" as its last element, and empty input gives one empty line.
  out.push_back(bytes.substr(pos));
  return out;
}

TEST_F(PayrollAccount, SheetWithTwoStoredMonths) {
  EmployeeRecord e = test::employee3000();
  e.setStreet("Lindenweg 2");
  writeEmployee(1, 1, e);
  storeTwoMonths(1);
  // An empty script makes the first wait for a key throw, so the message box stays on the screen
  // and can be compared.
  screen().type("");
  // The callback supplies the employee to print: a number prints that one, 0 prints all.
  EXPECT_THROW(printPayrollAccounts(state, [] { return 1; }), KeyScriptExhausted);
  expectBox({" Ich drucke jetzt das Lohnkonto für", std::string(35, ' '), "       " + e.name(),
             "       " + e.street(), "       " + e.postcodeTown(), std::string(38, ' '),
             "    Drücken Sie eine beliebige Taste", "       Esc = zurück zum Menü"});
  screen().type("Enter");
  printPayrollAccounts(state, [] { return 1; });
  ASSERT_TRUE(screen().scriptDone()) << dump();
  // The notice stays until the menu draws its screen again.
  EXPECT_NE(dump().find(" Kontenblätter drucken "), std::string::npos) << dump();
  expectRows(12, {" Ich drucke.Bitte warten ..."}, 24);

  const auto l = lines(job());
  // Normal print, the owner centred on column 36, the title in double width,
  // the employee's and the fund's fields, the client line.
  const std::string wide(80, '\xCD');
  const std::string thin(79, '\xC4');
  std::vector<std::string> head = {
      "\x12\x12" + std::string(35, ' ') + "Beispiel", wide, "\x0E Lohnkonto 1993", wide,
      "Arbeitnehmer " + std::string(26, ' ') + "Aktuelle Krankenkasse "};
  const FundRecord fund = test::fund1993();
  // Eight rows of employee fields: the label filled to 12 columns, a colon, the value. The first
  // four are filled to 39 columns and followed by a fund field, which therefore starts in column
  // 40.
  for (int k = 1; k <= 8; ++k) {
    std::string row = padRight(std::string(employeeFieldLabel(k)), 12) + ":" + e.field(k);
    if (k <= 4) row = padRight(row, 39) + fund.field(k);
    head.push_back(row);
  }
  head.push_back(thin);
  // Company, street and town start in columns 1, 28 and 55 and fill the line to 80 columns.
  head.push_back("Beispiel GmbH" + std::string(14, ' ') + "Am Markt 3" + std::string(17, ' ') +
                 "1000 Berlin" + std::string(15, ' '));
  head.push_back(thin);
  // Five heading lines, eight field rows, and the client line between two thin rules make 16.
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 16), head);

  // Condensed: the header, 35 amount rows and 3 code rows, then normal print.
  std::size_t header = 0;
  while (header < l.size() && l[header].find('\x0F') == std::string::npos) ++header;
  ASSERT_LT(header + 39, l.size());
  // Month names are cut or filled to eight columns to match the amounts below; \x84 is "ä" in code
  // page 437.
  std::string expectedHeader = "\x0F Art        ";
  for (const char* m : {"Januar  ", "Februar ", "M\x84rz    ", "April   ", "Mai     ", "Juni    ",
                        "Juli    ", "August  ", "Septembe", "Oktober ", "November", "Dezember"}) {
    expectedHeader += std::string(" ") + m;
  }
  EXPECT_EQ(l[header], expectedHeader + "   Summen");
  std::string dashes;
  // April to December are not stored: nine columns of dashes.
  for (int m = 4; m <= 12; ++m) dashes += " --------";
  EXPECT_EQ(l[header + 1], "A.Stunden    160.00 --------   151.50" + dashes + "     311.50");
  EXPECT_EQ(l[header + 4], "Gehalt      4906.72 --------  4906.72" + dashes + "    9813.45");
  for (std::size_t r = header + 1; r <= header + 38; ++r) {
    // An amount row is 10 columns of label, 12 months of 9 columns and a sum of 11, together 129.
    // The three code rows have no sum and end at 118.
    EXPECT_EQ(l[r].size(), r <= header + 35 ? 129u : 118u) << r << ": " << l[r];
  }
  EXPECT_EQ(l[header + 35].substr(0, 10), utf8ToCp437("Rente AG  "));
  // Codes keep their own form instead of two decimals, so the stored " .5" prints as 0.5.
  EXPECT_EQ(l[header + 38], "Zahl Kfb          1 --------      0.5" + dashes);
  EXPECT_EQ(l[header + 39], "\x12" + std::string(80, '\xCD'));
  EXPECT_EQ(l[header + 40], "\x0C");
}

TEST_F(PayrollAccount, OwnerCentredAndYearSumInSinglePrecision) {
  YearResults year;
  for (int m = 1; m <= 12; ++m) year.setSlot(resultitem::totalGross, m, " 8173.48");
  // Half columns go to the even neighbour: 5.5 and 6.5 both give 6.
  for (const auto& [owner, start] :
       {std::pair{"Beispiel", 36}, {"Beispiel KG", 34}, {"Beispiel GmbH", 34}}) {
    PrintJob job;
    printAccountSheet(job, test::employee3000(), test::fund1993(), state.client.record, year,
                      "1993", owner);
    const auto l = lines(job.bytes());
    // The start is column 40 less half the length: 8 characters start at 36, while 11 and 13 both
    // start at 34.
    EXPECT_EQ(l[0], "\x12\x12" + std::string(static_cast<std::size_t>(start - 1), ' ') + owner);
    // Twelve times 8173.48 added up in single precision (98081.76 in double).
    const auto row = std::find_if(
        l.begin(), l.end(), [](const std::string& r) { return r.rfind("Brutto G. ", 0) == 0; });
    ASSERT_NE(row, l.end());
    // The sum begins after 118 columns: the label of 10 and twelve months of 9.
    EXPECT_EQ(row->substr(118), "   98081.75");
  }
}

TEST_F(PayrollAccount, AllEmployeesSkipsFreeBlankAndFundlessRecords) {
  writeEmployee(1, 1, test::employee3000());
  EmployeeRecord blank = test::employee3000();
  blank.setName(" Leer");
  // The first character of the record's text is set to a blank. Such a record must be passed over
  // although its other fields are filled in.
  writeEmployee(1, 3, EmployeeRecord(" " + blank.text().substr(1)));
  EmployeeRecord noFund = test::employee3000();
  noFund.setFundNo("");
  writeEmployee(1, 4, noFund);
  EmployeeRecord hostile = test::employee3000();
  // A negative fund number has to be skipped like an empty one and must not stop the run.
  hostile.setFundNo("-1");
  writeEmployee(1, 5, hostile);
  writeEmployee(1, 6, test::employee3000());
  storeTwoMonths(6);
  screen().type("");
  EXPECT_THROW(printPayrollAccounts(state, [] { return 0; }), KeyScriptExhausted);
  expectBox({std::string(33, ' '), " Sie drucken jetzt Kontenblätter",
             " für alle Arbeitnehmer.Drücken", " Sie eine beliebige Taste um den",
             " Ausdruck zu starten.",
             " ===============================", "      Esc = zurück zum Menü"});
  screen().type("Enter");
  printPayrollAccounts(state, [] { return 0; });
  const std::string printed = job();
  std::size_t sheets = 0;
  // Each sheet carries the title once, so counting titles counts sheets. Moving on by one
  // character after a hit is enough, as the title cannot overlap itself.
  for (std::size_t p = 0; (p = printed.find("Lohnkonto 1993", p)) != std::string::npos; ++p) {
    ++sheets;
  }
  // Only employees 1 and 6 get a sheet: 2 is free, 3 is blank, 4 has no fund and 5 a negative fund
  // number.
  EXPECT_EQ(sheets, 2u);
  // Employee 1 has no year file: dashes in every month and zero sums.
  EXPECT_NE(printed.find("A.Stunden  --------"), std::string::npos);
  EXPECT_NE(printed.find("       0.00\r\n"), std::string::npos);
}

TEST_F(PayrollAccount, EscAndFreeRecordsPrintNothing) {
  writeEmployee(1, 1, test::employee3000());
  screen().type("Esc");
  printPayrollAccounts(state, [] { return 1; });
  screen().type("Esc");
  printPayrollAccounts(state, [] { return 0; });
  printPayrollAccounts(state, [] { return 2; });  // free record: no box, no sheet
  // No keys are left at this point, so a box shown for a free or negative number would throw.
  printPayrollAccounts(state, [] { return -1; });
  EXPECT_TRUE(screen().scriptDone());
  // Even the folder must be missing: it may not be created before there is something to print.
  EXPECT_FALSE(fs::exists(dir.path() / "Druck"));
}

}  // namespace
}  // namespace vendrax

namespace vendrax {
namespace {

// The condensed sheet is 130 columns wide: the viewer scrolls sideways to
// the year's sums and no further.
TEST_F(PayrollAccount, TheViewerScrollsTheCondensedSheetSideways) {
  EmployeeRecord e = test::employee3000();
  writeEmployee(1, 1, e);
  storeTwoMonths(1);
  PrintJob job;
  printAccountSheet(job, e, test::fund1993(), state.client.record,
                    readResultYear(yearResultFileName(1993, 1, 1)), "1993",
                    state.settings.ownerName);
  const PrintView view = layoutPrintView(job.bytes());
  EXPECT_EQ(view.width, 130);
  EXPECT_EQ(view.pages, 1);
  const auto hours = std::find_if(view.rows.begin(), view.rows.end(), [](const PrintViewRow& r) {
    return r.text.rfind("A.Stunden", 0) == 0;
  });
  ASSERT_NE(hours, view.rows.end());
  // Rows on the screen count from 1, the iterator difference from 0.
  const int hoursRow = static_cast<int>(hours - view.rows.begin()) + 1;
  ASSERT_LE(hoursRow, printViewRows);

  struct Case {
    std::string keys;
    int repaints;
    int left;  // first column shown
  };
  // The first paint counts as one and each step moves 10 columns, so two steps give 3 paints and
  // column 21. Of seven steps five take effect: the last start is 130 - 80 + 1 = 51, and keys that
  // move nothing repaint nothing, which gives 6 paints.
  for (const Case& c : {Case{"", 1, 1}, Case{"Right Right", 3, 21},
                        Case{"Right Right Right Right Right Right Right", 6, 51},
                        Case{"Right Right Left Home", 5, 1}}) {
    PrintViewer viewer(job.bytes(), "Lohnkonto");
    screen().type(c.keys);
    // No script contains Esc, so the viewer is still open when the keys run out and its last
    // picture can be read.
    EXPECT_THROW(viewer.run(), KeyScriptExhausted);
    EXPECT_EQ(viewer.repaints(), c.repaints) << c.keys;
    EXPECT_EQ(text(1, hoursRow, 80),
              padRight(hours->text, 130).substr(static_cast<std::size_t>(c.left - 1), 80))
        << c.keys;
    EXPECT_NE(row(24).find("Spalte " + std::to_string(c.left) + " von 130"), std::string::npos)
        << row(24);
    // At the right edge the year's sum of the hours is on the screen.
    if (c.left == 51) {
      // With column 51 at the left edge, screen column 69 is sheet column 119, where the sum
      // starts. It takes 11 columns, and one blank fills the row to 130.
      EXPECT_EQ(text(69, hoursRow, 12), "     311.50 ");
    }
  }
}

// The computation alone, without console or printer: the sheets of the
// employees in use with a fund, until the hook says stop.
class AccountComputation : public test::DataDirTest {};

TEST_F(AccountComputation, SheetsOfEmployeesWithAFundUntilStopped) {
  createFundFile();
  writeFund(1, test::fund1993());
  createEmployeeFile(3);
  writeEmployee(3, 1, test::employee3000());
  EmployeeRecord fundless = test::employee3000();
  fundless.setFundNo("");
  writeEmployee(3, 2, fundless);
  writeEmployee(3, 4, test::employee3000());  // no year file: no stored month
  ResultItems may;
  may[resultitem::basePay] = " 3000";
  storeResultMonth(yearResultFileName(1994, 3, 1), 5, may);
  ClientRecord client = ClientRecord::freeRecord();
  client.setCompany("Beispiel GmbH");

  std::vector<int> asked;
  const PayrollAccounts all =
      computePayrollAccounts(3, client, "Beispiel", 1994, 1, 99, [&](int e) {
        asked.push_back(e);
        return true;
      });
  // The hook is asked just for employees who get a sheet, so neither the fundless employee 2 nor
  // the free number 3 appears.
  EXPECT_EQ(asked, (std::vector<int>{1, 4}));
  ASSERT_EQ(all.sheets.size(), 2u);
  EXPECT_EQ(all.yearText, "1994");
  EXPECT_EQ(all.sheets[0].employeeNo, 1);
  EXPECT_TRUE(all.sheets[0].stored);
  EXPECT_EQ(readNumber(all.sheets[0].year.slot(resultitem::basePay, 5)), 3000.0f);
  EXPECT_EQ(all.sheets[1].employeeNo, 4);
  // An employee without a year file still gets a sheet. It is marked as not stored, and its slots
  // read as 0.
  EXPECT_FALSE(all.sheets[1].stored);
  EXPECT_EQ(readNumber(all.sheets[1].year.slot(resultitem::basePay, 5)), 0.0f);
  EXPECT_EQ(trimRight(all.sheets[1].fund.name()), "AOK Musterstadt");

  const PayrollAccounts stopped =
      computePayrollAccounts(3, client, "Beispiel", 1994, 1, 99, [](int e) { return e < 4; });
  EXPECT_EQ(stopped.sheets.size(), 1u);
  // One employee alone, and its layout: the same sheet as in the whole.
  const PayrollAccounts one = computePayrollAccounts(3, client, "Beispiel", 1994, 4, 4);
  ASSERT_EQ(one.sheets.size(), 1u);
  const std::string both = payrollAccountsJob(all).bytes();
  const std::string alone = payrollAccountsJob(one).bytes();
  // The first byte opens the job and not the sheet, so it is dropped before the single sheet is
  // compared with the end of the larger job.
  EXPECT_EQ(both.substr(both.size() - (alone.size() - 1)), alone.substr(1));
}

}  // namespace
}  // namespace vendrax
