/*
 * Checks the import of a month's hours from a time-recording file. The first item of the
 * configuration file is a DOS path prefix, which is mapped to a host path through the drive map.
 * The file name, built from the number and year passed in, is appended to it, and the month
 * selects the record to read. When the drive is not mapped or the file is missing, the result is 0
 * hours and a note instead of an exception.
 */
#include "data/hours_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using HoursImportTest = test::DataDirTest;

// A time-recording file of 43 records whose record r holds r as its value,
// except the ones given.
std::string tmqFile(int specialRecord = 0, const std::string& special = "") {
  std::string bytes;
  for (int r = 1; r <= 43; ++r) {
    std::string rec = r == specialRecord ? special : std::to_string(r);
    // Each record is 6 characters wide; resize pads a shorter value with blanks and would cut a
    // longer one.
    rec.resize(6, ' ');
    bytes += rec;
  }
  return bytes;
}

TEST(FirstInputItem, ReadsTheFirstListItem) {
  const struct {
    std::string text, item;
  } cases[] = {
      {"", ""},
      {"\r\n", ""},
      {"C:\\ZEIT\\\r\nsecond line", "C:\\ZEIT\\"},
      {"   D:\\TEMPRA\\  ,rest", "D:\\TEMPRA\\"},
      {"\"C:\\A, B\\\",x", "C:\\A, B\\"},
      {"\"  open quote", "  open quote"},
      {"DATA\\\rnext", "DATA\\"},
      {"DATA\\\nnext", "DATA\\"},
      {"AB\x1a"
       "CD",
       "AB"},
  };
  // A comma, line end or the character 1A hex ends an unquoted item, and the blanks around it are
  // dropped. Within quotes, commas and blanks are kept, even if the closing quote is missing.
  for (const auto& c : cases) EXPECT_EQ(firstInputItem(c.text), c.item) << c.text;
}

TEST(MapDosPrefix, DrivesBackslashesAndRelativePaths) {
  const DriveMap drives = {{'c', "/srv/zeit"}, {'d', "/mnt/d/"}};
  const struct {
    std::string prefix;
    bool ok;
    std::string path;
  } cases[] = {
      {"", true, ""},
      {"C:\\TEMPRA\\", true, "/srv/zeit/TEMPRA/"},
      {"c:\\", true, "/srv/zeit/"},
      {"d:daten", true, "/mnt/d/daten"},
      {"d:", true, "/mnt/d/"},
      {"zeit\\monat", true, "zeit/monat"},
      {"zeit", true, "zeit"},
      {"\\TEMPRA\\", true, "/srv/zeit/TEMPRA/"},
      {"E:\\TEMPRA\\", false, ""},
  };
  // Drive letters match in either case, and a slash at the end of a mapped directory is not
  // doubled. A path from the root without a drive letter uses drive C.
  for (const auto& c : cases) {
    const MappedPrefix m = mapDosPrefix(c.prefix, drives);
    EXPECT_EQ(m.ok, c.ok) << c.prefix;
    EXPECT_EQ(m.path, c.path) << c.prefix;
  }
}

TEST_F(HoursImportTest, EmptyPrefixReadsTheMonthRecordInTheDataDirectory) {
  dir.write("TEMPRA.CFG", "\r\n");
  dir.write("S71993.tmq", tmqFile(36, "12.5"));
  // Month m is in record 31 + m, so January reads record 32, May 36 and December 43.
  EXPECT_EQ(importMonthHours(7, 1, "1993", {}).hours, 32.0f);
  EXPECT_EQ(importMonthHours(7, 12, "1993", {}).hours, 43.0f);
  const HoursImport may = importMonthHours(7, 5, "1993", {});
  EXPECT_EQ(may.hours, 12.5f);
  EXPECT_TRUE(may.note.empty());
  EXPECT_EQ(dir.read("S71993.tmq"), tmqFile(36, "12.5"));
}

TEST_F(HoursImportTest, MappedDriveAndCaseOfDirectories) {
  test::TempDir drive;
  std::filesystem::create_directories(drive.path() / "Tempra");
  drive.write("Tempra/s121994.TMQ", tmqFile());
  dir.write("Tempra.cfg", "\"C:\\TEMPRA\\\"\r\n");
  // The prefix says TEMPRA and the directory is Tempra, so the lookup must ignore case. March is
  // record 34.
  EXPECT_EQ(importMonthHours(12, 3, "1994", {{'c', drive.path().string()}}).hours, 34.0f);
}

TEST_F(HoursImportTest, PrefixWithoutSeparatorStartsTheFileName) {
  dir.write("Tempra.cfg", "z\r\n");
  dir.write("zs71993.TMQ", tmqFile(36, "7.5"));
  // The prefix is joined to the name as it stands: "z" and s71993.TMQ give zs71993.TMQ.
  EXPECT_EQ(importMonthHours(7, 5, "1993", {}).hours, 7.5f);
  dir.write("Tempra.cfg", "zeit\r\n");
  EXPECT_NE(importMonthHours(1, 5, "1993", {}).note.find(" zeits11993.TMQ fehlt"),
            std::string::npos);
}

TEST(MapDosPrefix, RootWithoutDriveNeedsDriveC) {
  // With just drive D mapped, the path must fail and not fall back to D.
  EXPECT_FALSE(mapDosPrefix("\\TEMPRA\\", {{'d', "/mnt/d"}}).ok);
}

TEST_F(HoursImportTest, MissingFileOrUnmappedDriveGiveZeroAndCreateNothing) {
  dir.write("Tempra.cfg", "\r\n");
  const HoursImport missing = importMonthHours(7, 1, "1993", {});
  EXPECT_EQ(missing.hours, 0.0f);
  EXPECT_NE(missing.note.find("s71993.TMQ"), std::string::npos);
  dir.write("Tempra.cfg", "X:\\ZEIT\\\r\n");
  const HoursImport unmapped = importMonthHours(7, 1, "1993", {{'c', "/"}});
  EXPECT_EQ(unmapped.hours, 0.0f);
  EXPECT_NE(unmapped.note.find("X:\\ZEIT\\"), std::string::npos);
  // A failed import must not leave an empty data file behind.
  EXPECT_EQ(realNames(), std::vector<std::string>{"Tempra.cfg"});
}

}  // namespace
}  // namespace vendrax
