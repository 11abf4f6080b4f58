#include "reports/payroll_account.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/memory_console.h"
#include "reports/print_destination.h"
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
    raw.kind = PrinterKind::file;
    setPrinterSetting(raw);
    ownerName = "Beispiel";
    today = "15.05.1993";
    activeClientNo = 1;
    ClientRecord client = ClientRecord::freeRecord();
    client.setNumber("1");
    client.setCompany("Beispiel GmbH");
    client.setStreet("Am Markt 3");
    client.setPostcodeTown("1000 Berlin");
    activeClient = client.text();
    createFundFile();
    writeFund(1, test::fund1993());
    createEmployeeFile(1);
  }
  void TearDown() override {
    setPrinterSetting(PrinterSetting{});
    ScreenFixture::TearDown();
  }

  // Stores January and March of employee e.
  void storeTwoMonths(int e) {
    ResultItems jan;
    jan[resultitem::hoursWorked] = " 160";
    jan[resultitem::basePay] = " 4906.724569999999";
    jan[resultitem::childAllowancesText] = " 1";
    jan[resultitem::fundNumberText] = " 1";
    storeResultMonth(yearResultFileName(1993, 1, e), 1, jan);
    ResultItems mar = jan;
    mar[resultitem::hoursWorked] = " 151.5";
    mar[resultitem::childAllowancesText] = " .5";
    storeResultMonth(yearResultFileName(1993, 1, e), 3, mar);
  }

  std::string job() const {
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
  out.push_back(bytes.substr(pos));
  return out;
}

TEST_F(PayrollAccount, SheetWithTwoStoredMonths) {
  EmployeeRecord e = test::employee3000();
  e.setStreet("Lindenweg 2");
  writeEmployee(1, 1, e);
  storeTwoMonths(1);
  screen().type("Enter");
  printPayrollAccounts([] { return 1; });
  ASSERT_TRUE(screen().scriptDone()) << dump();

  const auto l = lines(job());
  // Normal print, the owner centred on column 36, the title in double width.
  EXPECT_EQ(l[0], "\x12\x12" + std::string(35, ' ') + "Beispiel");
  EXPECT_EQ(l[2], "\x0E Lohnkonto 1993");
  EXPECT_EQ(l[4], "Arbeitnehmer " + std::string(26, ' ') + "Aktuelle Krankenkasse ");
  EXPECT_EQ(l[5].substr(0, 13), padRight(std::string(employeeFieldLabel(1)), 12) + ":");
  EXPECT_EQ(l[14], "Beispiel GmbH" + std::string(14, ' ') + "Am Markt 3" + std::string(17, ' ') +
                       "1000 Berlin" + std::string(15, ' '));

  // Condensed: the header, 35 amount rows and 3 code rows, then normal print.
  std::size_t header = 0;
  while (header < l.size() && l[header].find('\x0F') == std::string::npos) ++header;
  ASSERT_LT(header + 39, l.size());
  std::string expectedHeader = "\x0F Art        ";
  for (const char* m : {"Januar  ", "Februar ", "M\x84rz    ", "April   ", "Mai     ", "Juni    ",
                        "Juli    ", "August  ", "Septembe", "Oktober ", "November", "Dezember"}) {
    expectedHeader += std::string(" ") + m;
  }
  EXPECT_EQ(l[header], expectedHeader + "   Summen");
  std::string dashes;
  for (int m = 4; m <= 12; ++m) dashes += " --------";
  EXPECT_EQ(l[header + 1], "A.Stunden    160.00 --------   151.50" + dashes + "     311.50");
  EXPECT_EQ(l[header + 4], "Gehalt      4906.72 --------  4906.72" + dashes + "    9813.45");
  for (std::size_t r = header + 1; r <= header + 38; ++r) {
    EXPECT_EQ(l[r].size(), r <= header + 35 ? 129u : 118u) << r << ": " << l[r];
  }
  EXPECT_EQ(l[header + 35].substr(0, 10), utf8ToCp437("Rente AG  "));
  EXPECT_EQ(l[header + 38], "Zahl Kfb          1 --------      0.5" + dashes);
  EXPECT_EQ(l[header + 39], "\x12" + std::string(80, '\xCD'));
  EXPECT_EQ(l[header + 40], "\x0C");
}

TEST_F(PayrollAccount, AllEmployeesSkipsFreeBlankAndFundlessRecords) {
  writeEmployee(1, 1, test::employee3000());
  EmployeeRecord blank = test::employee3000();
  blank.setName(" Leer");
  writeEmployee(1, 3, EmployeeRecord(" " + blank.text().substr(1)));
  EmployeeRecord noFund = test::employee3000();
  noFund.setFundNo("");
  writeEmployee(1, 4, noFund);
  EmployeeRecord hostile = test::employee3000();
  hostile.setFundNo("-1");
  writeEmployee(1, 5, hostile);
  writeEmployee(1, 6, test::employee3000());
  storeTwoMonths(6);
  screen().type("Enter");
  printPayrollAccounts([] { return 0; });
  const std::string printed = job();
  std::size_t sheets = 0;
  for (std::size_t p = 0; (p = printed.find("Lohnkonto 1993", p)) != std::string::npos; ++p) {
    ++sheets;
  }
  EXPECT_EQ(sheets, 2u);
  // Employee 1 has no year file: dashes in every month and zero sums.
  EXPECT_NE(printed.find("A.Stunden  --------"), std::string::npos);
  EXPECT_NE(printed.find("       0.00\r\n"), std::string::npos);
}

TEST_F(PayrollAccount, EscAndFreeRecordsPrintNothing) {
  writeEmployee(1, 1, test::employee3000());
  screen().type("Esc");
  printPayrollAccounts([] { return 1; });
  screen().type("Esc");
  printPayrollAccounts([] { return 0; });
  printPayrollAccounts([] { return 2; });  // free record: no box, no sheet
  printPayrollAccounts([] { return -1; });
  EXPECT_TRUE(screen().scriptDone());
  EXPECT_FALSE(fs::exists(dir.path() / "Druck"));
}

}  // namespace
}  // namespace vendrax
