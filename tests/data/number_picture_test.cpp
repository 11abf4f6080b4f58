#include "data/number_picture.h"

#include <gtest/gtest.h>

namespace vendrax {
namespace {

TEST(NumberPicture, LaysOutNumberTexts) {
  const struct {
    const char* picture;
    const char* text;
    const char* printed;
  } cases[] = {
      {"######.##", " 2003.125", "  2003.13"},
      {"######,.## DM", " 999999.99", "999,999.99 DM"},
      {"######,.## DM", " 1000000", "%1,000,000.00 DM"},
      {"######,.## DM", " 99999.99", " 99,999.99 DM"},
      {"######,.## DM", "-99999.99", "-99,999.99 DM"},
      {"######,.## DM", "-999999.99", "%-999,999.99 DM"},
      {"######,.## DM", "-9999.99", " -9,999.99 DM"},
      {"#####.##", " 4906.724569999999", " 4906.72"},
      {"##.#", " 12.85", "12.9"},
      {"##.#", "12.85     ", "12.9"},  // a record field as typed
      {"#####.##", "-5", "   -5.00"},
      {"########", " 1.5", "       2"},
      {"########", "-1.5", "      -2"},
      {"####", "-.4", "   0"},
      {"##.##", "-.004", " 0.00"},
      {"##.##", "-.5", "-0.50"},
      {"#.##", "-.5", "-.50"},  // no position left for the "0"
      {".##", " .125", ".13"},
      {"###", " 7", "  7"},
      {"###", " 1000", "%1000"},
      {"#,###", " 1234", "1,234"},
      {"###.", " 12.5", " 13."},
      {"##.##", " 9.995", "10.00"},
      {"#####", " 1.234568E+07", "%12345680"},
      {"#.####", " 3.333333E-03", "0.0033"},
      {"Lohn: ####.## DM", " 12", "Lohn:   12.00 DM"},
      {"####", "", "   0"},
      {"####", "abc", "   0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.picture, c.text), c.printed) << c.picture << " " << c.text;
  }
}

TEST(NumberPicture, FloatsGoThroughTheirSevenDigitText) {
  EXPECT_EQ(formatNumber("######,.## DM", 999999.99f), "%1,000,000.00 DM");
  EXPECT_EQ(formatNumber("##.#", 12.85f), "12.9");
  EXPECT_EQ(formatNumber("######.##", 2003.125f), "  2003.13");
  EXPECT_EQ(formatNumber("###", 0.0f), "  0");
}

TEST(NumberPicture, UnformattedHasSignPositionAndTrailingBlank) {
  EXPECT_EQ(unformattedNumber(12.5f), " 12.5 ");
  EXPECT_EQ(unformattedNumber(-3.0f), "-3 ");
  EXPECT_EQ(unformattedNumber(0.25f), " .25 ");
}

}  // namespace
}  // namespace vendrax
