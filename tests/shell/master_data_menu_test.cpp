/*
 * Types whole key scripts into the program, then checks the screen and the data files. The first
 * run runs out of keys, so its last screen can be read; the second types the same entries again,
 * adds a fund and leaves by Esc, which gives a result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/fund_file.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "shell/main_loop.h"
#include "shell/menu_table.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "support/screen_fixture.h"

namespace vendrax {
namespace {

// The master-data screens behind the real menu table, on a fresh data
// directory.
class MasterDataMenu : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // run hands over no menu of its own, so the actions must be installed beforehand.
    installMenuActions();
  }
  void TearDown() override {
    clearMenuActions();
    ScreenFixture::TearDown();
  }

  std::optional<ProgramResult> run(const std::string& script) {
    screen().type(script);
    try {
      setDataDirectory(dir.path());
      return runProgram(screen(), {dir.path(), "15.03.1993", loadSettings()});
    } catch (const KeyScriptExhausted&) {
      return std::nullopt;
    }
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
  // Client 2 has its own employee file: 99 records of 634 bytes, 62766 in all.
  EXPECT_EQ(dir.read("2arbne.dat").size(), 99u * 634);

  // Krankenkasse / Erfassen: fund 5 with a rate and the company number.
  const std::string fund =
      "\"x\" \"K\" Enter \"5\" Enter \"BKK Hafen\" Enter Enter Enter Enter \"555\" Enter "
      "\"13,2\" Esc Esc Esc";
  auto result = run(enter + select + fund);
  ASSERT_TRUE(result) << dump();
  // Three digits and twelve blanks fill the 15 characters; client 1's number for the same fund
  // stays blank.
  EXPECT_EQ(readCompanyNo(2, 5), "555" + std::string(12, ' '));
  EXPECT_EQ(readCompanyNo(1, 5), std::string(15, ' '));
  int n = 5;
  const FundRecord rec = readFund(n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(rec.name().substr(0, 9), "BKK Hafen");
  // Typed as 13,2, but kept with a point and padded to ten characters.
  EXPECT_EQ(rec.healthRateG(), "13.2      ");
}

}  // namespace
}  // namespace vendrax
