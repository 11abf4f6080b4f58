/*
 * Checks the printed lists of employees and health funds in two ways. The job builders are called
 * directly and their raw printer bytes compared with golden files; the menu functions are driven
 * by scripted keys, and the resulting PDF, notice and screen are examined. The fixture creates the
 * employee file of client 1 and the fund file without records, so a test adds the records it needs
 * before it prints. When the key script runs out, the waiting question throws KeyScriptExhausted,
 * which leaves its screen standing for inspection.
 */
#include "reports/master_data_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "platform/cp437.h"
#include "print/print_destination.h"
#include "session/run_state.h"
#include "support/command_output.h"
#include "support/screen_fixture.h"

namespace vendrax {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and the control codes as they are in the file. A golden file that cannot
// be opened reads as an empty string, so the comparison fails instead of the helper.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Lists : public test::ScreenFixture {
 protected:
  void SetUp() override {
    test::ScreenFixture::SetUp();
    // The printer setting lives outside the fixture. The tests here count on the default one,
    // which leaves PDF files in the folder Druck.
    setPrinterSetting({});
    state.settings.ownerName = "Muster GmbH";
    state.today = {15, 3, 1993};
    ClientRecord client;
    client.setNumber("1");
    client.setCompany("Muster GmbH");
    client.setStreet("Hauptstr. 1");
    state.client = {1, client};
    createEmployeeFile(1);
    createFundFile();
  }
  void TearDown() override {
    // Set back again so that no setting reaches the next test in the same process.
    setPrinterSetting({});
    test::ScreenFixture::TearDown();
  }

  void addEmployees() {
    // The outer key is the employee number, the inner key the field number given to setField.
    // Numbers 1, 3 and 4 stay free, so the lists have to step over gaps.
    const std::map<int, std::map<int, std::string>> employees = {
        {2,
         {{1, "Meier, Hans"},
          {2, "Weg 2"},
          {3, "12345 Stadt"},
          {4, "0123-4567"},
          {5, "01.02.1950"},
          {6, "12010250M123"},
          {15, "1"},
          {21, "1"},
          {31, "3000"},  // pay rate: not on the card
          {48, "50"}}},
        {5,
         {{1, "Schulz, Eva"},
          {2, "Ring 5"},
          {3, "54321 Dorf"},
          {5, "03.04.1960"},
          {15, "2"},
          {35, "Fahrgeld"},
          {36, "40"}}},
    };
    for (const auto& [n, fields] : employees) {
      EmployeeRecord e;
      for (const auto& [k, v] : fields) e.setField(k, v);
      writeEmployee(1, n, e);
    }
  }

  void addFunds() {
    FundRecord a;
    a.setNumber("1");
    a.setName("AOK Musterstadt");
    a.setStreet("Am Markt 1");
    a.setPostcodeTown("11111 Musterstadt");
    a.setHealthRateG("12.85");  // one decimal: 12.9
    a.setHealthRateH("13.4");
    a.setHealthRateF("11.8");
    a.setPensionRate("17.5");
    a.setUnemploymentRate("6.3");
    writeFund(1, a);
    // The second fund starts as a copy, so it keeps the pension and unemployment rates 17.5 and
    // 6.3 of the first. Number 2 is left out as a gap.
    FundRecord b = a;
    b.setNumber("3");
    b.setName("BKK Werk");
    b.setStreet("Werkstr. 9");
    b.setPostcodeTown("22222 Werkdorf");
    b.setHealthRateG("9.95");
    b.setHealthRateH("10");
    b.setHealthRateF("8");
    writeFund(3, b);
  }

  std::vector<fs::path> printed() const {
    std::vector<fs::path> files;
    // With an error code a missing folder gives an empty loop instead of an exception. The tests
    // that expect no printout depend on this, as nothing may have created Druck by then.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path() / "Druck", ec))
      files.push_back(e.path());
    return files;
  }

  static std::string pdfText(const fs::path& file) {
    // The option -layout keeps the columns of a table row side by side, so a test can search for
    // several rates as one string. The final "-" sends the text to standard output.
    return test::commandOutput("pdftotext -layout '" + file.string() + "' -");
  }
};

TEST_F(Lists, GoldenStreams) {
  addEmployees();
  addFunds();
  dir.write(indexCardFileName(1, 2), std::string("Karteikarte von Hans\r\näöü Zeile 2\r\n"_cp));
  EXPECT_EQ(employeeListJob(state, EmployeeList::shortList).bytes(),
            golden("employee_short_list.prn"));
  // Employee 2 has a card file, employee 5 none.
  EXPECT_EQ(employeeListJob(state, EmployeeList::indexCards).bytes(),
            golden("employee_index_cards.prn"));
  EXPECT_EQ(fundListJob(state).bytes(), golden("fund_list.prn"));
}

TEST_F(Lists, ClientWithoutEmployees) {
  // The end shared by both employee lists: code 18, a double rule of 80 columns, CR LF and a form
  // feed.
  const std::string closing = "\x12" + std::string(80, '\xCD') + "\r\n\x0c";
  // Without employees the card job is its own opening code 18 followed at once by the closing, so
  // code 18 stands there twice.
  EXPECT_EQ(employeeListJob(state, EmployeeList::indexCards).bytes(), "\x12" + closing);
  const std::string shortList = employeeListJob(state, EmployeeList::shortList).bytes();
  EXPECT_EQ(shortList.substr(shortList.size() - closing.size()), closing);
  EXPECT_NE(shortList.find("Kasse\r\n\x12"), std::string::npos);  // heading, then closing
}

TEST_F(Lists, FundListFromTheMenuLeavesAPdf) {
  addFunds();
  screen().type("Enter");
  const auto delivery = printFundList(state);
  const auto files = printed();
  // Stops the test here if the count is wrong, because files[0] is read below.
  ASSERT_EQ(files.size(), 1u);
  const std::string text = pdfText(files[0]);
  EXPECT_NE(text.find("Liste Krankenkassen"), std::string::npos) << text;
  EXPECT_NE(text.find("AOK Musterstadt"), std::string::npos) << text;
  // The rates of fund 1 in the order G, H, F and pension; 12.85 appears rounded as 12.9.
  EXPECT_NE(text.find("12.9 13.4 11.8 17.5"), std::string::npos) << text;
  ASSERT_TRUE(delivery);
  EXPECT_EQ(deliveryNotice(*delivery), "Gedruckt: Druck/" + files[0].filename().string());
  expectRows(12, {"     Drucke Liste Krankenkassen"}, 11);
  // attr takes the column first and then the row, while expectRows takes the row first and the
  // column last.
  EXPECT_EQ(attr(11, 12), 112);
  EXPECT_EQ(attr(10, 11), 27);  // the notice's frame
}

TEST_F(Lists, EmployeeListFromTheMenuInBothForms) {
  addEmployees();
  screen().type("Enter Enter");  // start, no index cards
  printEmployeeList(state);
  screen().type("Enter \"j\" Enter");  // small "j" counts as "J"
  printEmployeeList(state);
  auto files = printed();
  ASSERT_EQ(files.size(), 2u);
  // A directory is read in no fixed order. Sorted by name, the short list comes first and the
  // cards second, as the checks below assume.
  std::sort(files.begin(), files.end());
  const std::string shortList = pdfText(files[0]);
  EXPECT_NE(shortList.find("Num. Name"), std::string::npos) << shortList;
  EXPECT_NE(shortList.find("2 Meier, Hans"), std::string::npos) << shortList;
  const std::string cards = pdfText(files[1]);
  EXPECT_NE(cards.find(":Schulz, Eva"), std::string::npos) << cards;
  EXPECT_NE(files[1].filename().string().find("Karteikarten"), std::string::npos);
}

TEST_F(Lists, QuestionsAndNotices) {
  addEmployees();
  // No key is typed, so the function stops at its first question and the screen shows that box.
  EXPECT_THROW(printEmployeeList(state), KeyScriptExhausted);
  expectRows(13, {" Beginn Drucken:"}, 20);
  expectRows(15,
             {std::string(34, ' '), "   Liste aller Arbeitnehmer drucken. ",
              "   Mandant:Muster GmbH" + std::string(19, ' '), std::string(27, ' '),
              "      Bestätigen Sie mit der Taste >J<", "       Verlassen mit der Taste >Esc<"},
             20);

  // One Enter passes the start question; the script then ends at the question about the index
  // cards.
  screen().type("Enter");
  EXPECT_THROW(printEmployeeList(state), KeyScriptExhausted);
  expectRows(5, {" Hinweis "}, 36);
  EXPECT_EQ(attr(5, 5), 74);
  expectRows(6,
             {"Wenn Sie auch die Karteikarte ausdrucken lassen,wird  ",
              "pro Arbeitnehmer eine Seite mit allen Daten ausgedruckt.",
              "Ansonsten erhalten Sie eine Kurzliste der Arbeitnehmer."},
             12);
  EXPECT_EQ(attr(12, 6), 112);
  expectRows(15, {"Karteikarte mitausdrucken (J/N):"}, 22);
  expectRows(17,
             {" Möchten Sie auch die Karteikarte", " der Arbeitnehmer mit ausdrucken ?",
              std::string(34, ' '), "  Verlassen mit der Taste >Esc<"},
             22);

  EXPECT_THROW(printFundList(state), KeyScriptExhausted);
  expectRows(15,
             {std::string(34, ' '), "   Liste aller Krankenkassen drucken. ", std::string(32, ' '),
              std::string(27, ' '), "    Bestätigen Sie mit der Taste >J<",
              "     Verlassen mit der Taste >Esc<"},
             21);
}

TEST_F(Lists, AFailureWhileTheListRunsPrintsNothing) {
  // Both questions are still answered normally; the missing employee file makes the list fail
  // afterwards. No partly finished list may remain in Druck.
  fs::remove(dir.path() / employeeFileName(1));
  screen().type("Enter Enter");
  EXPECT_THROW(printEmployeeList(state), ProcessingError);
  EXPECT_TRUE(printed().empty());
}

TEST_F(Lists, EscPrintsNothing) {
  addEmployees();
  addFunds();
  screen().type("Esc");
  printFundList(state);
  // Enter passes the start question, so this Esc answers the one about the cards. That the script
  // is used up at the end shows that both questions were asked.
  screen().type("Enter Esc");
  printEmployeeList(state);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(screen().scriptDone());
}

}  // namespace
}  // namespace vendrax
