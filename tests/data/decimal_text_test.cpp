/*
 * Checks which texts count as numbers, how amounts are rounded to two decimals, and how a decimal
 * text is split into digits, point and exponent. Scanning finds the number's parts and its end;
 * parsing goes further and shifts the point by the exponent.
 */
#include "data/decimal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrax {
namespace {

// An empty or blank field counts as a number, but a sign, point or exponent letter without its
// digits does not.
TEST(DecimalText, ANumberFieldHoldsANumberAndNothingElse) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"", true},
      {"     ", true},
      {" 12.50 ", true},
      {"-5", true},
      {"+.5", true},
      {"5.", true},
      {" 1.234568E+07", true},
      {"12,50", false},  // the program reads 12
      {"1x.5", false},
      {"-", false},
      {".", false},
      {"12E", false},
      {"1.2.3", false},
      {"- 5", false},
      {"ABCDEFG", false},
      {"12 3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNumberText(c.text), c.number) << '"' << c.text << '"';
}

TEST(DecimalText, TwoDecimalsRoundHalfAwayFromZeroOnTheDecimalDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2003.125, "2003.13"},     {-2003.125, "-2003.13"},
      {0.005, "0.01"},           {0.0049, "0.00"},
      {-0.004, "0.00"},          {0, "0.00"},
      {99.995, "100.00"},        {1e-9, "0.00"},
      {1234567.5, "1234567.50"}, {123456789012345.6, "123456789012345.60"},
  };
  // A negative value that rounds to zero loses its sign: -0.004 gives 0.00.
  for (const auto& c : cases) EXPECT_EQ(twoDecimals(c.value), c.text) << c.value;
}

TEST(DecimalText, ScanAndParseTakeTheExponentIntoThePoint) {
  const DecimalSpan span = scanDecimal("  -12.5E+02xyz");
  EXPECT_TRUE(span.negative);
  EXPECT_EQ(span.exponent, 2);
  // Two blanks and the nine characters of -12.5E+02 put the end at index 11, on the x.
  EXPECT_EQ(span.end, 11u);
  const DecimalText d = parseDecimal("  -12.5E+02xyz");
  EXPECT_EQ(d.integer, "1250");
  EXPECT_EQ(d.fraction, "");
  EXPECT_EQ(plainDecimal(parseDecimal(" .0025D1"), ','), "0,025");
  // An exponent beyond any amount is no amount, though it still scans.
  EXPECT_EQ(exactDecimal("1E400", '.'), std::string("1") + std::string(400, '0'));
  EXPECT_EQ(exactDecimal("1E401", '.'), std::nullopt);
  EXPECT_EQ(exactDecimal("1E-401", '.'), std::nullopt);
  // The scanned exponent is capped at 9999.
  EXPECT_EQ(scanDecimal("1E99999").exponent, 9999);
}

}  // namespace
}  // namespace vendrax
