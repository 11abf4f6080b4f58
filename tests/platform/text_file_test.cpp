/*
 * Checks how text files are cut into lines and put together again. splitTextLines and
 * TextLineReader accept CR LF, LF or CR as a line end and stop at Ctrl+Z (0x1A), while
 * joinTextLines writes CR LF only. readTextLines does the same for a file on disk, and gives no
 * value when there is none.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFile, SplitsAtEveryKindOfLineEndAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // A line end closes a line and does not open another: "abc" and "abc\r\n" are both one line. The
  // last line counts even without an end.
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"\x1a"
       "abc",
       {}},
      {"\x81\x94\xe1\t x \r\n", {"\x81\x94\xe1\t x "}},  // bytes and blanks kept
  };
  for (const Case& c : cases) EXPECT_EQ(splitTextLines(c.bytes), c.lines) << c.bytes;
}

TEST(TextFile, ReaderKeepsTheUnreadRestAsItStands) {
  TextLineReader reader("one\r\ntwo\nthree\rfour\x1atrailer");
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "one");
  // The rest keeps its original line ends but stops before Ctrl+Z, so "trailer" never appears.
  EXPECT_EQ(reader.rest(), "two\nthree\rfour");
  ASSERT_TRUE(reader.next(line));
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(reader.rest(), "four");
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "four");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.rest(), "");
  EXPECT_FALSE(reader.next(line));
}

TEST(TextFile, WritesEveryLineWithCrLf) {
  const Lines lines = {"a", "", "b c"};
  EXPECT_EQ(joinTextLines(lines), "a\r\n\r\nb c\r\n");
  EXPECT_EQ(splitTextLines(joinTextLines(lines)), lines);
  EXPECT_EQ(joinTextLines(Lines{}), "");
}

using TextFileOnDisk = test::DataDirTest;

TEST_F(TextFileOnDisk, FoundWithoutRegardToCase) {
  dir.write("K112.KAR", "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(readTextLines("k112.kar"), (Lines{"Zeile 1", "Zeile 2"}));
  EXPECT_EQ(readTextLines("K113.kar"), std::nullopt);
}

}  // namespace
}  // namespace vendrax
