/*
 * Checks how numbers are laid out in a picture, where # stands for a digit position and other text
 * is printed as it is. formatNumber takes a number as text or as a float, rounds it to the
 * picture's decimals and fills it in from the right. A number that needs more room is printed in
 * full behind a % sign. unformattedNumber writes a float without a picture.
 */
#include "data/number_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

// A decimal text written three ways: plain (the short way), with its point
// moved into an exponent, and padded to more digits than the short way takes.
// All three must lay out alike under every picture.
TEST(NumberPicture, EveryFormOfANumberLaysOutAlike) {
  const std::string pictures[] = {
      "######.##",
      "######,.## DM",
      "#####.##",
      "##.#",
      "########",
      "#.##",
      ".##",
      "###.",
      "#,###",
      "####",
      "#.####",
      "Lohn: ####.## DM",
      "###",
      std::string(150, '#') + ".##",
      // Longer than the room of the short way, and more decimals than it takes.
      std::string(170, '=') + " ####.##",
      "#." + std::string(80, '#'),
      ",##.#",
  };
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937 random(1993);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 12);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + random() % 10);
    // The point may stand before the first digit, after the last or anywhere between. Mantissa
    // 12345 with point 2 gives 12.345, and 12345E-3 as its exponent form.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    const std::string sign = random() % 3 == 0 ? "-" : " ";
    const std::string plain = sign + mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
                              mantissa.substr(static_cast<std::size_t>(point));
    const std::string exponent = sign + mantissa + "E-" + std::to_string(digits - point);
    const std::string padded = plain + std::string(32, '0');
    const std::string& picture = pictures[random() % std::size(pictures)];
    // The exponent form sets the expected text, and the plain and padded forms are held against
    // it.
    const std::string expected = formatNumber(picture, exponent);
    ASSERT_EQ(formatNumber(picture, plain), expected) << picture << " " << plain;
    ASSERT_EQ(formatNumber(picture, padded), expected) << picture << " " << padded;
  }
}

TEST(NumberPicture, FloatsGoThroughTheirSevenDigitText) {
  // The nearest float to 999999.99 is 1000000, which no longer fits the picture and so gets the %.
  EXPECT_EQ(formatNumber("######,.## DM", 999999.99f), "%1,000,000.00 DM");
  EXPECT_EQ(formatNumber("##.#", 12.85f), "12.9");
  EXPECT_EQ(formatNumber("######.##", 2003.125f), "  2003.13");
  EXPECT_EQ(formatNumber("###", 0.0f), "  0");
}

TEST(NumberPicture, UnformattedHasSignPositionAndTrailingBlank) {
  // A positive number has a blank where the minus would stand, and a blank follows the last digit.
  // No zero is written before the point.
  EXPECT_EQ(unformattedNumber(12.5f), " 12.5 ");
  EXPECT_EQ(unformattedNumber(-3.0f), "-3 ");
  EXPECT_EQ(unformattedNumber(0.25f), " .25 ");
}

}  // namespace
}  // namespace vendrax
