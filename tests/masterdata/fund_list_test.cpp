/*
 * Checks the on-screen fund list. One call draws up to fifteen entries from a start number and
 * writes the start of the next page back into the caller's variable. The page test first writes a
 * data file with four recorded funds, then reads entries back from fixed screen columns and rows.
 */
#include "masterdata/fund_list.h"

#include <gtest/gtest.h>

#include <string>

#include "data/fund_file.h"
#include "support/screen_fixture.h"

namespace vendrax {
namespace {

using FundList = test::ScreenFixture;

// "kasse.dat" with funds 1, 7, 20, 99 recorded, the rest free.
void writeFunds(const test::TempDir& dir) {
  // Free numbers get a record too, so the n-th record in the file belongs to fund n.
  std::string bytes;
  for (int n = 1; n <= 99; ++n) {
    if (n == 1 || n == 7 || n == 20 || n == 99) {
      FundRecord f;
      f.setNumber(std::to_string(n));
      f.setName("Betriebskrankenkasse Nr " + std::to_string(n));
      bytes += f.text();
    } else {
      bytes += FundRecord::freeText();
    }
  }
  dir.write("kasse.dat", bytes);
}

TEST_F(FundList, ShowsFifteenFromThePositionAndStopsAtTheLastFund) {
  writeFunds(dir);
  struct Case {
    int start;
    int next;
    int row, col;  // place of the fund checked
    const char* entry;
  };
  // Entries run down rows 16 to 20, then on through columns 6, 28 and 50: from 1, fund 7 is the
  // seventh entry, so column 28, row 17. A start below 1 counts as 1, and once 99 has been shown
  // the next start wraps to 1.
  const Case cases[] = {
      {1, 16, 16, 6, "1  > Betriebskrankenk"},  {1, 16, 17, 28, "7  > Betriebskrankenk"},
      {-4, 16, 16, 6, "1  > Betriebskrankenk"}, {16, 31, 20, 6, "20 > Betriebskrankenk"},
      {91, 1, 19, 28, "99 > Betriebskrankenk"}, {91, 1, 16, 6, "91 >                 "},
      {85, 1, 20, 50, "99 > Betriebskrankenk"},
  };
  for (const Case& c : cases) {
    int start = c.start;
    showFundList(start);
    EXPECT_EQ(start, c.next) << c.start;
    EXPECT_EQ(text(c.col, c.row, 21), c.entry) << c.start << "\n" << dump();
    EXPECT_EQ(attr(c.col, c.row), 112);
  }
  // From 91 only nine funds: the places after 99 stay empty.
  int start = 91;
  showFundList(start);
  EXPECT_EQ(text(28, 19, 21), "99 > Betriebskrankenk");
  EXPECT_EQ(text(50, 16, 21), std::string(21, ' '));
  EXPECT_EQ(text(5, 15, 1), "╔");
  EXPECT_NE(row(15).find(" Bisher erfaßte Krankenkassen "), std::string::npos) << dump();
  EXPECT_EQ(attr(5, 15), 27);
}

TEST_F(FundList, AMissingFundFileIsAFailure) {
  int start = 1;
  EXPECT_THROW(showFundList(start), ProcessingError);
}

}  // namespace
}  // namespace vendrax
