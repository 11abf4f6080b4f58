/*
 * Checks the year result files, which hold 50 items for 12 months in slots of 20 characters. Most
 * tests store, clear or read through the year result functions and compare the raw bytes, so that
 * a write outside the intended month is noticed. File names match without regard to case, and a
 * missing file reads as blank. One test makes file steps fail on purpose and expects the old
 * content to survive. The last tests use the item list and the in-memory year without any file.
 */
#include "data/year_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fixed_record.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using YearResultsTest = test::DataDirTest;

ResultItems sampleItems() {
  ResultItems items;
  // The value tells its item number, 7 giving " 700", so items stored in the wrong order show up.
  for (int k = 1; k <= resultItemCount; ++k) items[k] = " " + std::to_string(k * 100);
  items[13].clear();                   // never set
  items[4] = " 2003.125000000000012";  // 21 characters, longer than a slot
  return items;
}

// A complete file whose every byte says where it is, to see stray writes.
std::string patternFile() {
  std::string bytes(yearResultFileLength, ' ');
  // The characters run from '!' to 'z' and never include a blank, so a cleared slot differs from
  // the pattern in all its bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('!' + i % 90);
  return bytes;
}

// Item and month count from 1, the result from 0. An item's 12 months lie together in 240 bytes:
// item 4, month 3 starts at 3 * 240 + 2 * 20 = 760, and the last slot at 11980, ending the file at
// 12000.
std::size_t offset(int item, int month) {
  return static_cast<std::size_t>(item - 1) * 240 + static_cast<std::size_t>(month - 1) * 20;
}

TEST_F(YearResultsTest, ANewFileHoldsBlanksOnly) {
  createYearResultFile("Ja9317.dat");
  EXPECT_EQ(dir.read("Ja9317.dat"), std::string(12000, ' '));
  EXPECT_THROW(createYearResultFile("JA9317.DAT"), ProcessingError);
}

TEST_F(YearResultsTest, AMissingFileMeansNothingIsStored) {
  EXPECT_EQ(readResultSlot("Ja9317.dat", 1, 3), std::string(20, ' '));
  EXPECT_EQ(readResultMonth("Ja9317.dat", 3)[1], std::string(20, ' '));
  EXPECT_EQ(readResultYear("Ja9317.dat").slot(50, 12), std::string(20, ' '));
  // Clearing what is not stored must succeed without creating a file.
  clearResultMonth("Ja9317.dat", 3);
  clearResultYear("Ja9317.dat");
  EXPECT_TRUE(realNames().empty());
}

TEST_F(YearResultsTest, StoringJanuaryCreatesTheFile) {
  const ResultItems items = sampleItems();
  storeResultMonth("Ja9317.dat", 1, items);
  const std::string bytes = dir.read("Ja9317.dat");
  ASSERT_EQ(bytes.size(), 12000u);
  for (int k = 1; k <= 50; ++k) {
    EXPECT_EQ(bytes.substr(offset(k, 1), 20), fitText(items[k], 20)) << k;
    // The 220 bytes from February on are the item's other eleven months.
    EXPECT_EQ(bytes.substr(offset(k, 2), 220), std::string(220, ' ')) << k;
  }
  // A text too long for its slot is cut, not rounded: the 21st character is simply lost.
  EXPECT_EQ(bytes.substr(offset(4, 1), 20), " 2003.12500000000001");
  EXPECT_EQ(bytes.substr(offset(13, 1), 20), std::string(20, ' '));

  const ResultItems back = readResultMonth("Ja9317.dat", 1);
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(back[k], fitText(items[k], 20)) << k;
  EXPECT_EQ(readResultSlot("ja9317.dat", 2, 1), fitText(" 200", 20));
  EXPECT_EQ(readResultYear("Ja9317.dat").slot(50, 1), fitText(" 5000", 20));
}

TEST_F(YearResultsTest, StoringMarchChangesOnlyTheMarchSlots) {
  const std::string before = patternFile();
  dir.write("JA9317.DAT", before);
  storeResultMonth("Ja9317.dat", 3, sampleItems());

  EXPECT_EQ(realNames(), std::vector<std::string>{"JA9317.DAT"});
  const std::string after = dir.read("JA9317.DAT");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The remainder is the place within an item's 240 bytes, and dividing by 20 gives the month
    // counted from 0. March is 2, bytes 40 to 59 of each item.
    const bool march = (i % 240) / 20 == 2;
    if (!march) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after.substr(offset(7, 3), 20), fitText(" 700", 20));
  const YearResults year = readResultYear("Ja9317.dat");
  EXPECT_EQ(year.slot(7, 3), fitText(" 700", 20));
  EXPECT_EQ(year.slot(7, 4), before.substr(offset(7, 4), 20));
}

TEST_F(YearResultsTest, AShortFileIsCompletedAndALongOneKeepsItsTail) {
  dir.write("Ja9317.dat", "short");
  storeResultMonth("Ja9317.dat", 12, sampleItems());
  std::string bytes = dir.read("Ja9317.dat");
  // Five bytes grow to the full length. The text already there stays, and the gap up to the stored
  // month is filled with blanks.
  ASSERT_EQ(bytes.size(), 12000u);
  EXPECT_EQ(bytes.substr(0, 20), fitText("short", 20));
  EXPECT_EQ(bytes.substr(offset(50, 12), 20), fitText(" 5000", 20));

  dir.write("Ja9318.dat", patternFile() + "tail");
  clearResultMonth("Ja9318.dat", 1);
  bytes = dir.read("Ja9318.dat");
  // Bytes past the 12000 of the layout are carried over when the file is rewritten.
  EXPECT_EQ(bytes.size(), 12004u);
  EXPECT_EQ(bytes.substr(12000), "tail");
}

TEST_F(YearResultsTest, ClearingBlanksAMonthOrTheWholeYear) {
  const std::string before = patternFile();
  dir.write("Ja9317.dat", before);
  clearResultMonth("Ja9317.dat", 2);
  std::string after = dir.read("Ja9317.dat");
  ASSERT_EQ(after.size(), 12000u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool february = (i % 240) / 20 == 1;
    ASSERT_EQ(after[i], february ? ' ' : before[i]) << "byte " << i;
  }
  clearResultYear("Ja9317.dat");
  EXPECT_EQ(dir.read("Ja9317.dat"), std::string(12000, ' '));
}

// The hook is a plain function and cannot capture anything, so the step that is to fail is handed
// over in this variable.
FileStep failingStep;
int failAt(FileStep step, const std::filesystem::path&) {
  // A value other than 0 is taken as the error number of the step. ENOSPC must come out as
  // errorcode::diskFull.
  return step == failingStep ? ENOSPC : 0;
}

TEST_F(YearResultsTest, AFailedStoreLeavesTheOldFileIntact) {
  const std::string before = patternFile();
  dir.write("Ja9317.dat", before);
  for (FileStep step : {FileStep::write, FileStep::rename}) {
    failingStep = step;
    setFileFaultHook(failAt);
    try {
      storeResultMonth("Ja9317.dat", 5, sampleItems());
      // ADD_FAILURE and the EXPECT checks let the test run on, so the hook is still removed after
      // a failed check.
      ADD_FAILURE() << "the store did not fail";
    } catch (const ProcessingError& e) {
      EXPECT_EQ(e.code(), errorcode::diskFull);
    }
    EXPECT_EQ(dir.read("Ja9317.dat"), before);
    // A single name in the directory shows that the failed store left no partly written file
    // beside the old one.
    EXPECT_EQ(realNames(), std::vector<std::string>{"Ja9317.dat"});
  }
  // The hook stays in force until it is replaced. Without this the next store, and later tests,
  // would fail as well.
  setFileFaultHook(nullptr);
  storeResultMonth("Ja9317.dat", 5, sampleItems());
  EXPECT_EQ(readResultSlot("Ja9317.dat", 1, 5), fitText(" 100", 20));
}

TEST(ResultItemsTest, AreIndexedFrom1To50) {
  ResultItems items;
  items[1] = "first";
  items[50] = "last";
  EXPECT_EQ(items[1], "first");
  EXPECT_EQ(items[50], "last");
  EXPECT_THROW(items[0], ProcessingError);
  EXPECT_THROW(items[51], ProcessingError);
  // Both bounds are included in the range; item 50 lies outside it and keeps its text.
  items.clear(1, 43);
  EXPECT_EQ(items[1], "");
  EXPECT_EQ(items[50], "last");
}

// The file's bytes held whole: a slot set is cut or filled to its 20
// characters and moves no other; a short file's missing part is blank.
TEST(YearResultsSlots, ASlotKeepsItsTwentyCharacters) {
  YearResults year(std::string(" 1"));
  year.setSlot(4, 2, " 12.5");
  year.setSlot(4, 3, std::string(25, '7'));
  EXPECT_EQ(year.slot(1, 1), fitText(" 1", 20));
  EXPECT_EQ(year.slot(4, 1), std::string(20, ' '));
  EXPECT_EQ(year.slot(4, 2), fitText(" 12.5", 20));
  EXPECT_EQ(year.slot(4, 3), std::string(20, '7'));
  EXPECT_EQ(year.slot(4, 4), std::string(20, ' '));
  EXPECT_EQ(year.slot(50, 12), std::string(20, ' '));
  EXPECT_THROW(year.slot(51, 1), ProcessingError);
  // A month 13 let through would reach byte 240, which is January of item 2.
  EXPECT_THROW(year.setSlot(1, 13, ""), ProcessingError);
}

}  // namespace
}  // namespace vendrax
