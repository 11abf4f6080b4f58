#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, LineEndsAndEndOfText) {
  const struct {
    std::string contents;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},    // LF alone, CR alone, last line without end
      {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line
      {"a\n\rb", {"a", "", "b"}},      // LF then CR: two ends
      {"a\r\nb\x1A"
       "c\r\n",
       {"a", "b"}},  // Ctrl+Z ends the text
      {"", {}},
      {"\x84\x94\x81\xE1\r\n", {"\x84\x94\x81\xE1"}},  // code page 437 kept
  };
  for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.contents), c.lines) << c.contents;
}

using TextFile = test::DataDirTest;

TEST_F(TextFile, FoundWithoutRegardToCase) {
  dir.write("K112.KAR", "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(readTextLines("k112.kar"), (Lines{"Zeile 1", "Zeile 2"}));
  EXPECT_EQ(readTextLines("K113.kar"), std::nullopt);
}

}  // namespace
}  // namespace vendrax
