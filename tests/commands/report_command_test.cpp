#include "commands/report_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/demo_command.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "payrun/payroll_run.h"
#include "platform/cp437.h"
#include "print/print_destination.h"
#include "reports/contribution_statement.h"
#include "reports/master_data_lists.h"
#include "reports/payroll_account.h"
#include "session/run_state.h"
#include "shell/settings.h"
#include "support/screen_fixture.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

constexpr const char* dayOfTheRun = "15.03.1993";
constexpr int lastClient = 99;

// The lines of a print stream, CR LF taken off.
std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (std::size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    out.push_back(bytes.substr(pos, end - pos));
  }
  out.push_back(bytes.substr(pos));
  return out;
}

// The demo installation with raw print files, January to March stored for
// every employee as the computation gives them (but March of employee 2,
// left for a payroll run), and the last client, 99, with one employee and
// one month.
class ReportCommand : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    writeDemoInstallation();
    Settings settings;
    settings.ownerName = std::string("Beispiel Lohnbüro"_cp);
    settings.printer = "file";
    settings.date = dayOfTheRun;
    saveSettings(settings);
    state.settings.ownerName = settings.ownerName;
    state.today = {15, 3, 1993};
    setPrinterSetting(parsePrinterSetting("file"));
    for (int e = 1; e <= 5; ++e) {
      for (int m = 1; m <= 3; ++m) {
        if (e != 2 || m != 3) store(1, e, m);
      }
    }
    ClientRecord second = readClient(1);
    second.setNumber("99");
    second.setCompany("Zweite Firma");
    writeClient(lastClient, second);
    createEmployeeFile(lastClient);
    writeEmployee(lastClient, 1, readEmployee(1, 2));
    store(lastClient, 1, 2);
    state.client = {1, readClient(1)};
  }
  void TearDown() override {
    setPrinterSetting({});
    ScreenFixture::TearDown();
  }

  static void store(int client, int e, int month, int year = 1993) {
    const EmployeeRecord employee = readEmployee(client, e);
    int n = std::stoi(employee.fundNo());
    const FundRecord fund = readFund(n);
    ResultItems items;
    items[resultitem::hoursWorked] = " 160";
    computePayroll(employee, fund, month, items);
    setEmployeeTextItems(employee, items);
    items[resultitem::fundMarkerText] = fund.fundMarker();
    storeResultMonth(yearResultFileName(year, client, e), month, items);
  }

  // The files of a folder, by name, and the folder emptied.
  std::vector<std::pair<std::string, std::string>> take(const fs::path& folder) const {
    std::vector<std::pair<std::string, std::string>> files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      files.emplace_back(e.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove_all(folder);
    std::sort(files.begin(), files.end());
    return files;
  }
  // What the menu item printed into Druck.
  std::string menuStream(const std::string& keys, const std::function<void()>& item) {
    screen().type(keys);
    item();
    EXPECT_TRUE(screen().scriptDone()) << dump();
    const auto files = take(dir.path() / "Druck");
    EXPECT_EQ(files.size(), 1u) << keys;
    return files.empty() ? "" : files[0].second;
  }
  int report(std::vector<std::string> args) {
    args.insert(args.end(), {"--data", dir.path().string()});
    out.str("");
    err.str("");
    return runReportCommand(args, out, err);
  }
  fs::path output() const { return dir.path() / "aus"; }

  std::ostringstream out, err;
};

// Each report prints the very stream of its menu item.
TEST_F(ReportCommand, EachReportPrintsTheStreamOfItsMenuItem) {
  const struct {
    std::vector<std::string> args;
    std::string keys;
    std::function<void()> item;
  } cases[] = {
      {{"statement", "--month", "3"}, "Enter", [this] { printContributionStatements(state); }},
      {{"account"}, "Enter", [this] { printPayrollAccounts(state, [] { return 0; }); }},
      {{"account", "--employee", "3"},
       "Enter",
       [this] { printPayrollAccounts(state, [] { return 3; }); }},
      {{"employees"}, "Enter Enter", [this] { printEmployeeList(state); }},
      {{"employees", "--cards"}, "Enter \"j\" Enter", [this] { printEmployeeList(state); }},
      {{"funds"}, "Enter", [this] { printFundList(state); }},
  };
  for (const auto& c : cases) {
    const std::string menu = menuStream(c.keys, c.item);
    ASSERT_EQ(report(c.args), 0) << c.args[0] << err.str();
    const auto printed = take(dir.path() / "Druck");
    ASSERT_EQ(printed.size(), 1u) << c.args[0];
    EXPECT_EQ(printed[0].second, menu) << c.args[0];
    EXPECT_NE(err.str().find("1 Dokument in " + (dir.path() / "Druck").string() + "\n"),
              std::string::npos)
        << err.str();
  }
}

// A stored month reissued holds every line of the payslip the run printed,
// and one more below: "Nachdruck vom" and the day of the run.
TEST_F(ReportCommand, AReprintHoldsEveryLineOfTheRunsPayslip) {
  screen().type("Enter \"160\" Enter Enter Enter \"d\" Enter Enter \"j\"");
  std::string printed;
  PayrollRunServices services;
  services.selectEmployee = [] { return 2; };
  services.printer.check = [] { return true; };
  services.printer.deliver = [&](const PrintJob& job, std::string_view) {
    printed = job.bytes();
    return Delivery{};
  };
  runPayroll(state, services);
  ASSERT_FALSE(printed.empty()) << dump();

  ASSERT_EQ(report({"payslip", "--employee", "2", "--month", "3", "--output", output().string()}),
            0)
      << err.str();
  const auto files = take(output());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].first.find("_Lohnabrechnung_03_Beispiel-Anna.prn"), std::string::npos)
      << files[0].first;
  const std::vector<std::string> run = lines(printed);
  const std::vector<std::string> reprint = lines(files[0].second);
  // Every line of the run's payslip, in its order, and the one line more
  // before the page ends.
  auto at = reprint.begin();
  for (const std::string& line : run) {
    at = std::find(at, reprint.end(), line);
    ASSERT_NE(at, reprint.end()) << cp437ToUtf8(line);
    ++at;
  }
  ASSERT_EQ(reprint.size(), run.size() + 1);
  EXPECT_EQ(reprint[reprint.size() - 2], "Nachdruck vom 15.03.1993");
}

// A reprint is of the year asked for, and its amounts are those of the
// stored month even when the record holds others today.
TEST_F(ReportCommand, AReprintOfAnotherYearShowsTheAmountsOfItsMonth) {
  EmployeeRecord employee = readEmployee(1, 1);
  employee.setTaxFreeText1("Fahrgeld");
  employee.setTaxFreeAmount1("  50.00");
  employee.setAdjustText1("Vorschuss");
  employee.setAdjustAmount1(" -20.00");
  employee.setTaxClass("1");
  employee.setChildAllowances("0.5");
  writeEmployee(1, 1, employee);
  store(1, 1, 2, 1992);
  employee.setTaxFreeAmount1("  75.00");
  employee.setAdjustAmount1("   0");
  employee.setTaxClass("3");
  employee.setChildAllowances("2");
  writeEmployee(1, 1, employee);

  ASSERT_EQ(report({"payslip", "--employee", "1", "--month", "2", "--year", "1992"}), 0)
      << err.str();
  const auto files = take(dir.path() / "Druck");
  ASSERT_EQ(files.size(), 1u);
  const std::vector<std::string> printed = lines(files[0].second);
  const auto has = [&](const std::string& text) {
    return std::any_of(printed.begin(), printed.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has(utf8ToCp437("Lohnabrechnung für Monat Februar 1992"))) << files[0].second;
  EXPECT_TRUE(has("Fahrgeld")) << files[0].second;
  EXPECT_TRUE(has("50.00 DM")) << files[0].second;
  EXPECT_FALSE(has("75.00 DM")) << files[0].second;
  EXPECT_TRUE(has("-20.00 DM")) << files[0].second;
  // The tax class and child allowances the month was computed with.
  EXPECT_TRUE(has(std::string(9, ' ') + "1/0.5  ")) << files[0].second;
}

// An employee whose payslip cannot be laid out (no fund recorded, a
// contribution group that is none) is named on the standard error; the
// others are printed.
TEST_F(ReportCommand, APayslipThatCannotBeMadeIsNamed) {
  EmployeeRecord noFund = readEmployee(1, 3);
  noFund.setFundNo(" 0");
  writeEmployee(1, 3, noFund);
  EmployeeRecord badGroup = readEmployee(1, 4);
  badGroup.setContributionGroup("X");
  writeEmployee(1, 4, badGroup);
  ASSERT_EQ(report({"payslip", "--employee", "all", "--month", "1"}), 0) << err.str();
  EXPECT_EQ(take(dir.path() / "Druck").size(), 3u);
  EXPECT_NE(err.str().find("Die Krankenkasse des Arbeitnehmers 3 ist nicht erfasst"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("Die Beitragsgruppe \"X\" des Arbeitnehmers 4 ist ungültig"),
            std::string::npos)
      << err.str();
}

// With --output the documents take the file form of the settings' kind
// of printer: PDF, or raw for the raw destinations; a second run into the
// same folder replaces nothing.
TEST_F(ReportCommand, TheOutputFolderTakesTheFileFormOfThePrinter) {
  const struct {
    std::string printer;
    std::string extension;
  } cases[] = {
      {"pdf", ".pdf"},
      {"file", ".prn"},
      {"device /dev/null", ".prn"},
      {"command cat", ".pdf"},
      {"command-raw cat", ".prn"},
  };
  for (const auto& c : cases) {
    Settings settings = loadSettings();
    settings.printer = c.printer;
    saveSettings(settings);
    ASSERT_EQ(report({"funds", "--output", output().string()}), 0) << c.printer << err.str();
    ASSERT_EQ(report({"funds", "--output", output().string()}), 0) << c.printer << err.str();
    const auto files = take(output());
    ASSERT_EQ(files.size(), 2u) << c.printer;
    for (const auto& [name, contents] : files) {
      EXPECT_TRUE(name.ends_with("_Liste-Kassen" + c.extension)) << c.printer << " " << name;
      EXPECT_EQ(contents.starts_with("%PDF"), c.extension == ".pdf") << c.printer;
    }
    // A PDF names the second it was made: two runs may differ there only.
    const auto withoutCreationDate = [](std::string bytes) {
      constexpr std::string_view key = "/CreationDate (D:";
      if (const auto at = bytes.find(key); at != std::string::npos) {
        bytes.erase(at + key.size(), bytes.find(')', at) - at - key.size());
      }
      return bytes;
    };
    EXPECT_EQ(withoutCreationDate(files[0].second), withoutCreationDate(files[1].second))
        << c.printer;
  }
}

// Every payslip of a selection a document of its own; every client in
// use walked with its progress; the folder of --output made for the owner
// alone.
TEST_F(ReportCommand, SelectionsClientsAndTheOutputFolder) {
  ASSERT_EQ(report({"payslip", "--employee", "all", "--month", "all", "--client", "all", "--output",
                    output().string()}),
            0)
      << err.str();
  struct stat st;
  ASSERT_EQ(::stat(output().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto files = take(output());
  EXPECT_EQ(files.size(), 15u);  // 5 employees x 3 months but one, and client 99's month
  EXPECT_NE(err.str().find("Mandant 2 von 2 \xE2\x80\xA6\n"), std::string::npos) << err.str();
  // Client 1's five employees counted, not the 99 places of its file.
  EXPECT_NE(err.str().find("Arbeitnehmer 5 von 5 \xE2\x80\xA6\n"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("15 Dokumente in " + output().string() + "\n"), std::string::npos)
      << err.str();

  ASSERT_EQ(report({"account", "--client", "all", "--output", output().string()}), 0);
  EXPECT_EQ(take(output()).size(), 2u);
  EXPECT_NE(err.str().find("Lohnkonto 5 von 5 \xE2\x80\xA6\n"), std::string::npos) << err.str();
  ASSERT_EQ(report({"statement", "--month", "2", "--client", "all"}), 0);
  EXPECT_EQ(take(dir.path() / "Druck").size(), 2u);
  // The accumulators lived elsewhere.
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_NE(e.path().extension(), ".kkm") << e.path();
  }
}

// Nothing stored for the selection is status 1 with a German message; a
// malformed command line is status 2 and prints nothing.
TEST_F(ReportCommand, NothingStoredAndMalformedCommandLines) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"payslip", "--employee", "2", "--month", "3"},
       1,
       "Für März 1993 ist bei Mandant 1 keine Lohnabrechnung gespeichert."},
      {{"statement", "--month", "2", "--year", "1994"}, 1, "Für Februar 1994 ist bei Mandant 1"},
      {{"account", "--client", "99", "--employee", "2"}, 1, "ist bei Mandant 99 keine"},
      // Employee 1 of client 99 is in use, but has no year file for 1994.
      {{"account", "--client", "99", "--year", "1994"},
       1,
       "Für 1994 ist bei Mandant 99 keine Lohnabrechnung gespeichert."},
      {{"account", "--client", "100"}, 2, "--client"},
      {{"account", "--client", "7"}, 1, "Mandant 7 ist nicht erfasst"},
      {{}, 2, "der Bericht fehlt"},
      {{"liste"}, 2, "unbekannter Bericht"},
      {{"statement"}, 2, "--month"},
      {{"statement", "--month", "13"}, 2, "--month"},
      {{"payslip", "--month", "all"}, 2, "--employee"},
      {{"account", "--client", "x"}, 2, "--client"},
      {{"funds", "--year", "1993"}, 2, "--year"},
      {{"employees", "--cards", "--cards"}, 2, "--cards"},
      {{"funds", "--output", (dir.path() / "mandant.dat").string()}, 2, "ist kein Ordner"},
      {{"funds", "--output", (dir.path() / "mandant.dat" / "aus").string()},
       2,
       "kann nicht angelegt werden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report(c.args), c.status) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  EXPECT_FALSE(fs::exists(dir.path() / "Druck"));

  // A data directory that is missing or no folder is named, status 2, and
  // nothing is made in its place.
  for (const fs::path& data : {dir.path() / "fehlt", dir.path() / "mandant.dat"}) {
    const bool existed = fs::exists(data);
    err.str("");
    EXPECT_EQ(runReportCommand({"funds", "--data", data.string()}, out, err), 2) << data;
    EXPECT_NE(err.str().find("Das Datenverzeichnis " + data.string()), std::string::npos)
        << err.str();
    EXPECT_EQ(fs::exists(data), existed) << data;
  }
}

}  // namespace
}  // namespace vendrax
