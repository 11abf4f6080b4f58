/*
 * Tests the monthly contribution statements for the health funds, from the sums up to the finished
 * printout. The first tests add employees into accumulator files and lay out a single statement;
 * the next ones drive the whole run with scripted keys, from the month dialog to the print file;
 * the last ones call the computation without console or printer. The fixtures first store client,
 * funds, company numbers, employees and result months, since the run reads its input from those
 * files. A fund's totals pass from one employee to the next through its accumulator file, and the
 * tests check that no such file is left, even after a failed write.
 */
#include "reports/contribution_statement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "data/client_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "support/data_dir_test.h"
#include "support/sample_records.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/strings.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// The month's items of one employee: health, unemployment and pension
// shares of employee and employer, and the levies.
ResultItems month(float health, float healthAg, float unemployment, float unemploymentAg,
                  float pension, float pensionAg, float u1 = 0, float u2 = 0) {
  ResultItems items;
  namespace ri = resultitem;
  // Result items are texts, so the amounts go through the same number format that the accumulation
  // has to read back.
  items[ri::healthEmployee] = numberText(health);
  items[ri::healthEmployer] = numberText(healthAg);
  items[ri::unemploymentEmployee] = numberText(unemployment);
  items[ri::unemploymentEmployer] = numberText(unemploymentAg);
  items[ri::pensionEmployee] = numberText(pension);
  items[ri::pensionEmployer] = numberText(pensionAg);
  items[ri::levyU1] = numberText(u1);
  items[ri::levyU2] = numberText(u2);
  return items;
}

// The fields that steer the accumulation: the group picks the health total (G is 1, H is 2), the
// worker type picks between the pension totals of workers and of salaried employees, and the fund
// number ties the employee to a statement.
EmployeeRecord employee(const char* group, const char* workerType, const char* fund) {
  EmployeeRecord e;
  e.setName("Muster, Hans");
  e.setContributionGroup(group);
  e.setWorkerType(workerType);
  e.setFundNo(fund);
  return e;
}

using Statement = test::ScreenFixture;

TEST_F(Statement, AccumulatesEachEmployeeIntoTheGroupsOfItsFund) {
  struct Case {
    const char* name;
    const char* group;
    const char* type;
    ResultItems items;
    std::vector<std::pair<std::size_t, float>> totals;  // index, value; the rest stay 0
  };
  // Both shares of a branch are added into one total: in the first case 120 + 120 goes to 2, 150 +
  // 150 to 5 and 50 + 50 to 6. Where the employee's share is 0 and only the employer pays, the
  // amount goes to a total of its own instead: pension to 7 for workers or 8 for salaried
  // employees, unemployment to 9. The last case also shows that a small g counts as G.
  const std::vector<Case> cases = {
      {"salaried H", "H", "2", month(120, 120, 50, 50, 150, 150), {{2, 240}, {5, 300}, {6, 100}}},
      {"worker G", "G", "1", month(100, 100, 30, 30, 80, 80), {{1, 200}, {4, 160}, {6, 60}}},
      {"employer-only pension, worker", "F", "1", month(0, 0, 0, 0, 0, 40), {{7, 40}}},
      {"employer-only pension, salaried", "F", "2", month(0, 0, 0, 0, 0, 40), {{8, 40}}},
      {"employer-only unemployment", "G", "1", month(0, 0, 0, 15, 0, 0), {{9, 15}}},
      // Every worker type but 2 is a worker, in both places.
      {"type 0 with pension", "G", "0", month(0, 0, 0, 0, 70, 70), {{4, 140}}},
      {"type 0 employer-only", "G", "0", month(0, 0, 0, 0, 0, 40), {{7, 40}}},
      {"type 12", "g", "12", month(10, 10, 0, 0, 0, 5), {{1, 20}, {7, 5}}},
  };
  for (const Case& c : cases) {
    // The cases share client 1, month 5 and fund 4, and so one file; what a case left there would
    // be added to the next one.
    removeAccumulatorFiles();
    accumulateContributions(1, 5, 4, employee(c.group, c.type, "4"), c.items);
    ContributionTotals expected;
    // Totals not listed stay 0 in the expected value, so an amount that lands in a wrong group as
    // well as the right one fails the case.
    for (auto [i, v] : c.totals) expected.total[i] = v;
    EXPECT_EQ(readAccumulator("KK040105.kkm"), expected) << c.name;
  }
  // A second employee adds to the same file; the file holds 15 number texts.
  removeAccumulatorFiles();
  // The first line of the file is total 1, not total 0, so the health sum of group H, 240 + 1,
  // stands in the second line.
  accumulateContributions(1, 5, 4, employee("H", "2", "4"), month(120, 120, 50, 50, 150, 150));
  accumulateContributions(1, 5, 4, employee("H", "2", "4"), month(0.5f, 0.5f, 0, 0, 0, 0));
  EXPECT_EQ(dir.read("KK040105.kkm"),
            " 0 \r\n 241 \r\n 0 \r\n 0 \r\n 300 \r\n 100 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
            " 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
  // Each addition is exact and rounded once, and the totals pass through the
  // file's 7-digit text between employees: 100000.04 is kept as 100000.
  removeAccumulatorFiles();
  ContributionTotals old;
  old.total[2] = 73469.06f;
  writeAccumulator("KK040105.kkm", old);
  // These values tell one rounding from two. Near 74000 a float moves in steps of 1/128: 73469.06
  // + 90.7 + 503.02 rounded once is 74062.78125, written as 74062.78, while rounding after each
  // share in turn would end at 74062.7890625 and be written as 74062.79.
  accumulateContributions(1, 5, 4, employee("H", "2", "4"), month(90.7f, 503.02f, 0, 0, 0, 0));
  accumulateContributions(1, 5, 4, employee("G", "2", "4"),
                          month(50000.02f, 50000.02f, 0, 0, 0, 0));
  // Had the sum stayed in memory, 100000.04 + 0.02 would be written as 100000.1. Starting from the
  // text 100000 it becomes 100000.02, which 7 digits cut back to 100000.
  accumulateContributions(1, 5, 4, employee("G", "2", "4"), month(0.01f, 0.01f, 0, 0, 0, 0));
  EXPECT_EQ(dir.read("KK040105.kkm").substr(0, 22), " 100000 \r\n 74062.78 \r\n");
  // The name is KK, then fund, client and month with two digits each. The accumulating call takes
  // the same numbers in another order: client, month, fund.
  EXPECT_EQ(accumulatorFileName(3, 1, 5), "KK030105.kkm");
  EXPECT_EQ(accumulatorFileName(12, 34, 11), "KK123411.kkm");
}

// The raw lines of a statement, from a job's bytes after its opening 18.
std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  // Skips the opening 18 only when it is there; the caller checks that byte on its own.
  std::size_t pos = bytes.empty() || bytes[0] != 18 ? 0 : 1;
  // The comparison includes the end itself, so a stream that ends in CR LF yields a last empty
  // piece. What follows the last CR LF is kept too, which is how a closing form feed becomes an
  // entry.
  while (pos <= bytes.size()) {
    const std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(pos));
      break;
    }
    out.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

TEST_F(Statement, PrintsTheStatementLayoutOfOneFund) {
  StatementHeader h;
  h.company = padRight("Beispiel GmbH", 30);
  h.postcodeTown = padRight("1000 Berlin", 30);
  h.companyNo = padRight("12345678", 15);
  // Longer than the 29 characters that the statement prints of a fund's name: the line ends after
  // "Umgebung " and "mit Zusatz" is lost.
  h.fundName = padRight("AOK Musterstadt und Umgebung mit Zusatz", 30);
  h.fundStreet = padRight("Hauptstr. 1", 30);
  h.fundPostcodeTown = padRight("2000 Hamburg", 30);
  h.period = "05.1993";
  ContributionTotals t;
  t.total[2] = 240;
  t.total[5] = 300;
  t.total[6] = 100;
  PrintJob job;
  printStatement(job, h, t, StatementLevies::printed, 12.5f, 1.25f);
  const auto l = lines(job.bytes());
  const std::string blank;
  std::vector<std::string> expected(8, blank);
  expected.push_back("   Arbeitgeber:" + h.company + "    Betriebsnr.:" + h.companyNo);
  expected.push_back("              :" + h.postcodeTown);
  expected.insert(expected.end(), 4, blank);
  expected.push_back(std::string(9, ' ') + h.fundName.substr(0, 29));
  expected.push_back(std::string(9, ' ') + h.fundStreet.substr(0, 29));
  expected.push_back(blank);
  expected.push_back(std::string(9, ' ') + h.fundPostcodeTown.substr(0, 29));
  expected.insert(expected.end(), 2, blank);
  expected.push_back(std::string(49, ' ') + "Zeitraum = Monat:05.1993");
  expected.push_back(blank);
  expected.push_back(std::string(49, ' ') + "Kennzeichen     :D");
  expected.insert(expected.end(), 3, blank);
  // The literal is split because B and e are hex digits: written in one piece, the escape would
  // swallow them. The code 0E starts double width, which ends with the line.
  expected.push_back(
      " \x0E"
      "Beitragsnachweis");
  expected.push_back(std::string(54, ' ') + "Beitragsgruppe   Betrag");
  // Entry i is total i + 1: the 240 of total 2 stands second, in the row of group H. Groups
  // without an amount are printed as 0.00 and not left out.
  const char* amounts[9] = {"        0.00", "      240.00", "        0.00",
                            "        0.00", "      300.00", "      100.00",
                            "        0.00", "        0.00", "        0.00"};
  const char* groups[9] = {
      " Beiträge zur Krankenversicherung - allgemeiner Beitrag-  G   100",
      "          zur Krankenversicherung - erhöhter Beitrag   -  H   200",
      "          zur Krankenversicherung - ermäßigter Beitrag -  F   300",
      "          zur Rentenversicherung der Arbeiter             K   010",
      "          zur Rentenversicherung der Angestellten         L   020",
      "          zur Bundesanstalt für Arbeit                    M   001",
      "          zur Rentenversicherung der Arbeiter AG-Anteil 1/2 K 030",
      "          zur Rentenversicherung der Angest.  AG-Anteil 1/2 L 040",
      "          zur Bundesanstalt für Arbeit        AG-Anteil 1/2 M 002",
  };
  // Only the labels need converting: the job holds code page 437, where an umlaut is one byte,
  // while in the UTF-8 source it is two.
  for (int i = 0; i < 9; ++i) expected.push_back(utf8ToCp437(groups[i]) + amounts[i]);
  expected.push_back(
      " Umlage nach dem Lohnfortzahl.-Gesetz -Krankheit-       U1  000         12.50");
  expected.push_back(
      " Umlage nach dem Lohnfortzahl.-Gesetz -Mutterschaft-    U2  009          1.25");
  expected.push_back(blank);
  // The sum covers the levies as well: 240 + 300 + 100 + 12.50 + 1.25 = 653.75.
  expected.push_back("   Gesamtsumme" + std::string(49, ' ') + "      653.75 DM");
  expected.push_back(std::string(63, ' ') + "================");
  expected.push_back(std::string(80, '\xCD'));
  expected.insert(expected.end(), 3, blank);
  expected.push_back(
      utf8ToCp437(" Es wird bestätigt,daß die Angaben mit denen der Lohn-und Gehaltsunterlagen"));
  expected.push_back(
      utf8ToCp437(" übereinstimmen und in diesen sämtliche Entgelte enthalten sind."));
  expected.insert(expected.end(), 2, blank);
  expected.push_back(" ____________________________________________________");
  expected.push_back("  (Datum,Unterschrift)");
  // The form feed comes without a line end after it, so it is the last piece of the split.
  expected.push_back("\x0C");
  EXPECT_EQ(l, expected);
  EXPECT_EQ(job.bytes()[0], '\x12');

  // Without levies four empty lines stand in their place.
  PrintJob other;
  // The levy amounts are passed here too, to show that the omitted setting keeps them out of the
  // sum as well as off the page: 640.00, not 653.75.
  printStatement(other, h, t, StatementLevies::omitted, 12.5f, 1.25f);
  const auto o = lines(other.bytes());
  // Four empty lines replace two levy lines, hence two more than before.
  ASSERT_EQ(o.size(), l.size() + 2);
  const std::string total = "   Gesamtsumme" + std::string(49, ' ') + "      640.00 DM";
  EXPECT_NE(std::find(o.begin(), o.end(), total), o.end());

  // The total is added up in single precision, groups first, then U1, U2:
  // in double it would be 77,235.32.
  ContributionTotals u;
  u.total[2] = 62394.41f;
  u.total[5] = 14632.04f;
  u.total[6] = 94.45f;
  PrintJob single;
  // The running sum moves in steps of 1/128: 77026.453125 after the pension, 77120.90625 after the
  // unemployment, 77165.546875 with U1 and 77235.328125 with U2, printed as 77,235.33. Another
  // order of adding or a wider type can change the last digit.
  printStatement(single, h, u, StatementLevies::printed, 44.64f, 69.78f);
  const auto s = lines(single.bytes());
  const std::string sum = "   Gesamtsumme" + std::string(49, ' ') + "   77,235.33 DM";
  EXPECT_NE(std::find(s.begin(), s.end(), sum), s.end()) << single.bytes();
}

// A client with fund 4 (company number 87654321) and optionally fund 1, and
// employee 1 of fund 4 with May 1993 stored.
class StatementRun : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    PrinterSetting raw;
    // Printing to files lets the tests read the finished jobs back from the folder Druck.
    raw.kind = PrinterKind::file;
    setPrinterSetting(raw);
    createClientFile("");
    ClientRecord client = ClientRecord::freeRecord();
    client.setNumber("1");
    client.setCompany("Beispiel GmbH");
    client.setPostcodeTown("1000 Berlin");
    writeClient(1, client);
    createFundFile();
    createCompanyNumberFile();
    FundRecord fund4 = test::fund1993();
    fund4.setNumber("4");
    fund4.setName("BKK Beispiel");
    writeFund(4, fund4);
    writeCompanyNo(1, 4, "87654321");
    createEmployeeFile(1);
    writeEmployee(1, 1, employee("H", "2", "4"));
    // The file name takes year, client and employee; the month is chosen inside the file. The
    // amounts add up to 640 for fund 4, plus 7.5 and 1.5 of levies that belong on the statement of
    // fund 1.
    storeResultMonth(yearResultFileName(1993, 1, 1), 5,
                     month(120, 120, 50, 50, 150, 150, 7.5f, 1.5f));
    state.client = {1, readClient(1)};
    // The date supplies the year and the month that the dialog offers, so a bare Enter runs May
    // 1993.
    state.today = {15, 5, 1993};
  }
  void TearDown() override {
    // The printer setting is set through a free function and not held by the fixture, so it is put
    // back to its default for the tests that follow.
    setPrinterSetting(PrinterSetting{});
    ScreenFixture::TearDown();
  }
  // Not part of the set-up, because without fund 1 the levies have nowhere to go, and one test
  // needs just that.
  void recordFund1() { writeFund(1, test::fund1993()); }

  // The print files the run left, and whether any accumulator is left.
  std::vector<std::string> printed() const {
    std::vector<std::string> jobs;
    // A run that prints nothing need not create the folder, so a missing one counts as no jobs.
    if (!fs::exists(dir.path() / "Druck")) return jobs;
    for (const auto& e : fs::directory_iterator(dir.path() / "Druck")) {
      jobs.push_back(dir.read("Druck/" + e.path().filename().string()));
    }
    return jobs;
  }
  bool accumulatorsLeft() const {
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (e.path().extension() == ".kkm") return true;
    }
    return false;
  }
  // The lines of a message box as the screen shows them: centred, the last
  // one on row 24.
  void expectBox(const std::vector<std::string>& lines) const {
    std::size_t longest = 0;
    // Measured in code page 437, where one byte is one screen column; in UTF-8 each umlaut would
    // make the box seem wider.
    for (const auto& l : lines) longest = std::max(longest, utf8ToCp437(l).size());
    // Five lines of 50 characters, for example, are expected on rows 20 to 24 from column 40 - 27
    // + 2 = 15.
    expectRows(25 - static_cast<int>(lines.size()), lines,
               40 - static_cast<int>(longest + 4) / 2 + 2);
  }
  void run(std::string_view script) {
    screen().type(script);
    printContributionStatements(state);
    // Keys left over mean that the run ended before a question the script meant to answer; too few
    // keys end in KeyScriptExhausted instead.
    EXPECT_TRUE(screen().scriptDone()) << dump();
  }
};

// Where a text starts in a job, npos when it is not there.
std::size_t at(const std::string& job, std::string_view text) {
  // Jobs hold code page 437, so a text with umlauts is converted before the search.
  return job.find(utf8ToCp437(std::string(text)));
}

TEST_F(StatementRun, FundsInDescendingOrderWithTheLeviesOnFundOne) {
  recordFund1();
  // The last fund and the last employee count as the others do.
  FundRecord fund99 = test::fund1993();
  fund99.setNumber("99");
  fund99.setName("IKK Letzte");
  writeFund(99, fund99);
  writeCompanyNo(1, 99, "99887766");
  writeEmployee(1, 99, employee("G", "1", "99"));
  storeResultMonth(yearResultFileName(1993, 1, 99), 5, month(10, 10, 0, 0, 0, 0, 0.25f, 0.5f));
  // An accumulator left by an earlier run is not added to.
  dir.write("KK040105.kkm", " 1000 \r\n 1000 \r\n");
  run("Enter");
  const auto jobs = printed();
  ASSERT_EQ(jobs.size(), 1u);
  const std::string& job = jobs[0];
  // Fund 99, fund 4, then fund 1 with zero groups and the levies of all.
  const std::size_t fund99At = at(job, "IKK Letzte");
  const std::size_t fund4 = at(job, "BKK Beispiel");
  const std::size_t fund1 = at(job, "AOK Musterstadt");
  ASSERT_NE(fund99At, std::string::npos);
  ASSERT_NE(fund4, std::string::npos);
  ASSERT_NE(fund1, std::string::npos);
  EXPECT_LT(fund99At, fund4);
  EXPECT_LT(fund4, fund1);
  EXPECT_NE(at(job.substr(0, fund4), "Betriebsnr.:99887766       "), std::string::npos);
  EXPECT_NE(at(job.substr(0, fund4), "       20.00 DM"), std::string::npos);
  // A statement prints the company number above the fund's name. The number of fund 4 therefore
  // lies before the position of its name, and the search starts at the name of fund 99, which
  // leaves out that fund's own number.
  EXPECT_NE(at(job.substr(fund99At, fund1 - fund99At), "Betriebsnr.:87654321       "),
            std::string::npos);
  EXPECT_NE(at(job, "Zeitraum = Monat:05.1993"), std::string::npos);
  EXPECT_EQ(at(job.substr(0, fund1), "U1  000"), std::string::npos);
  // U1 is 7.5 from the employee of fund 4 plus 0.25 from the one of fund 99; U2 is 1.5 + 0.5. Fund
  // 1 has no employees here, so its total of 9.75 is the levies alone.
  EXPECT_NE(at(job.substr(fund1), "-Krankheit-       U1  000          7.75"), std::string::npos);
  EXPECT_NE(at(job.substr(fund1), "-Mutterschaft-    U2  009          2.00"), std::string::npos);
  // 240 + 300 + 100; with the 1000 that the leftover file holds for group H it would be 1640 or
  // more.
  EXPECT_NE(at(job.substr(fund4), "      640.00 DM"), std::string::npos);
  EXPECT_NE(at(job.substr(fund1), "        9.75 DM"), std::string::npos);
  EXPECT_FALSE(accumulatorsLeft());
}

TEST_F(StatementRun, TheTotalsPassThroughTheAccumulatorTextBetweenEmployees) {
  // 100000.04 is kept as the file's 7 digits, 100000, before the next one;
  // fund 1 collects its own employees as any fund does.
  recordFund1();
  writeEmployee(1, 2, employee("G", "2", "1"));
  storeResultMonth(yearResultFileName(1993, 1, 2), 5, month(50000.02f, 50000.02f, 0, 0, 0, 0));
  writeEmployee(1, 3, employee("G", "2", "1"));
  storeResultMonth(yearResultFileName(1993, 1, 3), 5, month(0.01f, 0.01f, 0, 0, 0, 0));
  run("Enter");
  const auto jobs = printed();
  ASSERT_EQ(jobs.size(), 1u);
  // Even the last addition is read back from the text: straight from memory the amount would be
  // 100000.02, and without any text in between 100000.06.
  EXPECT_NE(at(jobs[0], "allgemeiner Beitrag-  G   100   100000.00"), std::string::npos);
}

// The period is the month typed, not the month of the run's date.
TEST_F(StatementRun, ThePeriodIsTheMonthChosen) {
  recordFund1();
  // Employee 1 has only May stored. April needs an employee with that month, or the run would end
  // in the notice that there is nothing to print.
  writeEmployee(1, 2, employee("G", "2", "1"));
  storeResultMonth(yearResultFileName(1993, 1, 2), 4, month(1000, 1000, 0, 0, 0, 0));
  run("Ctrl+Y \"4\" Enter");
  const auto jobs = printed();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(at(jobs[0], "Zeitraum = Monat:04.1993"), std::string::npos) << jobs[0];
}

TEST_F(StatementRun, LeviesWithoutARecordedFundOneAreReported) {
  // The script stops after the month, so the box still waits for its key when the exception comes
  // and its rows can be read from the screen. The accumulators are already gone by then.
  screen().type("Enter");
  EXPECT_THROW(printContributionStatements(state), KeyScriptExhausted);
  expectBox({std::string(50, ' '), "      Die Umlagen U1 und U2 konnten keiner Kasse  ",
             "      zugeordnet werden: Kasse 1 ist nicht erfaßt.", std::string(50, ' '),
             "         Drücken Sie eine beliebige Taste."});
  EXPECT_FALSE(accumulatorsLeft());
  // The second run answers the box with a key and goes on to print, without the levy lines.
  run("Enter \"x\"");
  const auto jobs = printed();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(at(jobs[0], "U1  000"), std::string::npos);
}

TEST_F(StatementRun, NoStoredMonthsGiveTheNoticeAndNoPrintout) {
  // This was the only result file of the client, so no employee has anything to add.
  fs::remove(dir.path() / yearResultFileName(1993, 1, 1));
  screen().type("Enter");
  EXPECT_THROW(printContributionStatements(state), KeyScriptExhausted);
  expectBox({std::string(50, ' '), "      Es sind für diesen Monat und für diesen     ",
             "      Mandanten keine Lohnabrechnungen vorhanden. ", std::string(50, ' '),
             "         Drücken Sie eine beliebige Taste."});
  // The notice of the collection stays under the box.
  expectRows(13, {"Ich drucke Ihre Meldungen."}, 27);
  expectRows(15, {"     Bitte warten ...     "}, 27);
  EXPECT_TRUE(printed().empty());
}

TEST_F(StatementRun, MonthsOutsideOneToTwelveAreAskedAgain) {
  // The dialog offers the month of today.
  screen().type("");
  EXPECT_THROW(printContributionStatements(state), KeyScriptExhausted);
  EXPECT_NE(dump().find(" Drucken Kassenmeldungen "), std::string::npos) << dump();
  expectRows(15, {"     Monat:"}, 22);
  expectRows(15, {"05"}, 35);
  expectRows(17,
             {"   Für welchen Monat möchten Sie", " die Krankenkassenmeldungen drucken ?",
              std::string(35, ' '), "    0 = zurück"},
             22);
  // 13 and -1 each sound one tone and bring the question back; Esc then leaves. The 0 in the next
  // run leaves as well, without being taken for a wrong month.
  run("Ctrl+Y \"13\" Enter Ctrl+Y \"-1\" Enter Esc");
  EXPECT_EQ(screen().tones().size(), 2u);
  EXPECT_TRUE(printed().empty());
  run("Ctrl+Y \"0\" Enter");
  EXPECT_TRUE(printed().empty());
}

TEST_F(StatementRun, APrinterGivenUpAsksForNoMonth) {
  PrinterSetting missing;
  missing.kind = PrinterKind::command;
  // A command that does not exist makes the printer check fail, so its warning comes up.
  missing.command = {(dir.path() / "no-such-program").string()};
  setPrinterSetting(missing);
  // Esc ends the printer warning (its tones sounded); no dialog follows.
  run("Esc");
  EXPECT_FALSE(screen().tones().empty());
  EXPECT_FALSE(accumulatorsLeft());
}

// Fails the second write to an accumulator as if the disk were full; 0 lets a step go ahead. Other
// steps and other files are not counted. With the second write the failure comes when one
// accumulator is already there, so the run has something to clear away.
int failSecondAccumulatorWrite(FileStep step, const fs::path& file) {
  static int writes = 0;
  if (step != FileStep::write || file.filename().string().rfind("KK", 0) != 0) return 0;
  return ++writes == 2 ? ENOSPC : 0;
}

TEST_F(StatementRun, AFailureLeavesNoAccumulatorAndPrintsNothing) {
  recordFund1();
  // A second employee, in another fund, makes sure that there is a second accumulator write to
  // fail.
  writeEmployee(1, 2, employee("G", "1", "1"));
  storeResultMonth(yearResultFileName(1993, 1, 2), 5, month(10, 10, 5, 5, 8, 8));
  setFileFaultHook(failSecondAccumulatorWrite);
  screen().type("Enter");
  EXPECT_THROW(printContributionStatements(state), ProcessingError);
  EXPECT_FALSE(accumulatorsLeft());
  EXPECT_TRUE(printed().empty());
}

// The computation alone: no console, no printer, the accumulators in a
// folder of the caller's.
class StatementComputation : public test::DataDirTest {
 protected:
  // Client 2 and July 1994 differ from the numbers of the run's fixture, and no application state
  // is set up: the computation gets client, year, month and folder as arguments.
  void SetUp() override {
    DataDirTest::SetUp();
    createClientFile("Beispiel");
    ClientRecord client = ClientRecord::freeRecord();
    client.setNumber("2");
    client.setCompany("Beispiel GmbH");
    client.setPostcodeTown("1000 Berlin");
    writeClient(2, client);
    createFundFile();
    createCompanyNumberFile();
    FundRecord fund4 = test::fund1993();
    fund4.setNumber("4");
    fund4.setName("BKK Beispiel");
    writeFund(4, fund4);
    writeCompanyNo(2, 4, "87654321");
    createEmployeeFile(2);
    writeEmployee(2, 1, employee("H", "2", "4"));
    storeResultMonth(yearResultFileName(1994, 2, 1), 7,
                     month(120, 120, 50, 50, 150, 150, 7.5f, 1.5f));
  }
  test::TempDir scratch;
};

TEST_F(StatementComputation, FundsDownwardsLeviesOnFundOneAndNoAccumulatorLeft) {
  writeFund(1, test::fund1993());
  writeEmployee(2, 2, employee("G", "1", "1"));
  storeResultMonth(yearResultFileName(1994, 2, 2), 7, month(10, 10, 0, 0, 0, 0, 0.5f, 0.25f));
  // Taken after the last file is stored and before the computation, so any name added or missing
  // afterwards comes from the computation.
  const std::vector<std::string> before = realNames();
  // An accumulator left by a run that broke off counts for nothing.
  ContributionTotals stale;
  stale.total[1] = 999;
  // The file is for fund 5, which has neither a record nor employees. It must give no statement,
  // and it must be cleared although this computation has no reason to write it.
  writeAccumulator((scratch.path() / accumulatorFileName(5, 2, 7)).string(), stale);

  const ContributionStatements s = computeContributionStatements(2, 1994, 7, scratch.path());
  ASSERT_EQ(s.statements.size(), 2u);
  EXPECT_EQ(s.statements[0].fundNo, 4);
  EXPECT_EQ(s.statements[1].fundNo, 1);
  EXPECT_EQ(s.statements[0].levies, StatementLevies::omitted);
  EXPECT_EQ(s.statements[1].levies, StatementLevies::printed);
  // 7.5 + 0.5 and 1.5 + 0.25 have exact binary values, so comparing the floats for equality is
  // sound.
  EXPECT_EQ(s.levyU1, 8.0f);
  EXPECT_EQ(s.levyU2, 1.75f);
  EXPECT_FALSE(s.leviesUnassigned);
  const StatementHeader& h = s.statements[0].header;
  EXPECT_EQ(trimRight(h.company), "Beispiel GmbH");
  EXPECT_EQ(trimRight(h.fundName), "BKK Beispiel");
  EXPECT_EQ(trimRight(h.companyNo), "87654321");
  EXPECT_EQ(h.period, "07.1994");
  // Health group H, salaried: pension of salaried employees, unemployment.
  EXPECT_EQ(s.statements[0].totals.total[2], 240.0f);
  EXPECT_EQ(s.statements[0].totals.total[5], 300.0f);
  EXPECT_EQ(s.statements[0].totals.total[6], 100.0f);
  EXPECT_EQ(s.statements[1].totals.total[1], 20.0f);
  // Neither the private folder nor the data directory keeps a file of it.
  EXPECT_TRUE(fs::is_empty(scratch.path()));
  EXPECT_EQ(realNames(), before);
}

TEST_F(StatementComputation, LeviesWithoutFundOneAndMonthsNotStored) {
  const ContributionStatements s = computeContributionStatements(2, 1994, 7, scratch.path());
  ASSERT_EQ(s.statements.size(), 1u);
  EXPECT_EQ(s.statements[0].fundNo, 4);
  // The levies of 7.5 and 1.5 exist but fund 1 is not recorded. The flag reports this to the
  // caller, and the statement of fund 4 is still delivered.
  EXPECT_TRUE(s.leviesUnassigned);
  // Another year and a client without employees: nothing.
  EXPECT_TRUE(computeContributionStatements(2, 1993, 7, scratch.path()).statements.empty());
  // An employee file was created for client 2 only; for client 5 the result is empty and not an
  // error.
  EXPECT_TRUE(computeContributionStatements(5, 1994, 7, scratch.path()).statements.empty());
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

}  // namespace
}  // namespace vendrax
