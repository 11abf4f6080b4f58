/*
 * Checks the conversion between floating-point numbers and their texts in both directions. Floats
 * are written with up to 7 significant digits and doubles with up to 16, with a blank or minus in
 * front. Reading takes the number at the start of a text and ignores what follows it.
 * significantDigits is tested on its own for the rounding, and decimalToFloat turns its digits
 * back into a float. Values that do not fit the type raise a ProcessingError.
 */
#include "data/number_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/errors.h"

namespace vendrax {
namespace {

TEST(NumberText, WritesFloatsAsTheProgramDoes) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {3000.0f, " 3000"},
      {-12.5f, "-12.5"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.1f, " .1"},
      {331.16f, " 331.16"},
      {36000.078125f, " 36000.08"},  // 300000 × 0.12 + 0.0804 in single precision
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {1e20f, " 1E+20"},
      {0.001f, " .001"},
      {1e-7f, " .0000001"},
      {1e-8f, " 1E-08"},
      {1.0f / 300.0f, " 3.333333E-03"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      // Ties are rounded away from zero, on the exact binary value.
      {1234567.5f, " 1234568"},
      {1234566.5f, " 1234567"},
      {12345.125f, " 12345.13"},
      {-12345.125f, "-12345.13"},
  };
  for (const auto& c : cases) {
    // Values stay plain while seven digits before the point, or seven decimals below 1, can show
    // them. So 9999999 is plain and 10000000 is 1E+07; .0000001 is plain and 1E-08 is not. The tie
    // 1234566.5 gives 1234567, where rounding to even would give 1234566.
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
  }
  // The trimmed form drops the blank of the sign position but keeps a minus.
  EXPECT_EQ(trimmedNumberText(3001.65f), "3001.65");
  EXPECT_EQ(trimmedNumberText(-0.25f), "-.25");
  EXPECT_EQ(trimmedNumberText(0.0f), "0");
}

TEST(NumberText, WritesDoublesAsShortestTextUpTo16Digits) {
  EXPECT_EQ(numberTextDouble(12.5 * 160.25), " 2003.125");
  EXPECT_EQ(numberTextDouble(0.1), " .1");
  EXPECT_EQ(numberTextDouble(-2.5), "-2.5");
  EXPECT_EQ(numberTextDouble(3000.0), " 3000");
  EXPECT_EQ(numberTextDouble(1.0 / 3.0), " .3333333333333333");
  // 0.1 + 0.2 needs 17 digits to read back; 16 give ".3".
  EXPECT_EQ(numberTextDouble(0.1 + 0.2), " .3");
  // 1E+16 has 17 digits before the point, one more than the plain form takes.
  EXPECT_EQ(numberTextDouble(1e16), " 1E+16");
  EXPECT_EQ(numberTextDouble(123456789012345678.0), " 1.234567890123457E+17");
  // 0.1f is slightly more than 0.1, and widening it to double keeps that difference. The product
  // therefore shows digits that 12.5 * 0.1 in double would not have.
  EXPECT_EQ(numberTextDouble(static_cast<double>(12.5f) * static_cast<double>(0.1f)),
            " 1.250000018626451");
}

TEST(NumberText, ReadsTheLeadingNumber) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"", 0.0f},
      {"     ", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"E5", 0.0f},
      {" 3000", 3000.0f},
      {"-12.5", -12.5f},
      {"+7", 7.0f},
      {".5", 0.5f},
      {"-.5", -0.5f},
      {"12,50", 12.0f},
      {"  12abc", 12.0f},
      {"1.2.3", 1.2f},
      {"1 2", 1.0f},
      {"007", 7.0f},
      {"0.1", 0.1f},
      {"1.234568E+07", 12345680.0f},
      {"1E-08", 1e-8f},
      {"1.5D3", 1500.0f},
      {"2e2", 200.0f},
      {"1E", 1.0f},
      {"1E+", 1.0f},
      {"1E-50", 0.0f},
      {"3001.65  ", 3001.65f},
  };
  for (const auto& c : cases) {
    // Reading stops at the first character that cannot continue the number, so "12,50" gives 12
    // and "1.2.3" gives 1.2. Without digits the result is 0. An exponent letter without digits is
    // ignored, and 1E-50, too small for a float, becomes 0 and no error.
    EXPECT_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
  }
  // The sign bit is checked because -0.0f compares equal to 0.0f, so a comparison of values would
  // not notice a negative zero.
  EXPECT_FALSE(std::signbit(readNumber("-0")));
}

// Short plain texts are read the quick way; with the point moved into an
// exponent, or padded past the quick way's digits, the same text goes the
// general way. Both must give the same value, bit for bit.
TEST(NumberText, EveryFormOfANumberReadsAlike) {
  std::mt19937 random(1993);
  for (int i = 0; i < 20000; ++i) {
    // Up to 16 digits are drawn, one more than the quick way takes for a double, so the plain text
    // does not go the quick way each time.
    const int digits = 1 + static_cast<int>(random() % 16);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + random() % 10);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    const std::string sign = random() % 3 == 0 ? "-" : "";
    // Mantissa 1234 with point 1 gives 1.234, then 1234E-3, then 1.234 followed by 24 zeros.
    const std::string plain = sign + mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
                              mantissa.substr(static_cast<std::size_t>(point));
    const std::string exponent = sign + mantissa + "E-" + std::to_string(digits - point);
    const std::string padded = plain + std::string(24, '0');
    ASSERT_EQ(readNumber(plain), readNumber(exponent)) << plain;
    ASSERT_EQ(readNumber(padded), readNumber(exponent)) << padded;
    ASSERT_EQ(readNumberDouble(plain), readNumberDouble(exponent)) << plain;
    ASSERT_EQ(readNumberDouble(padded), readNumberDouble(exponent)) << padded;
  }
}

// At the edges of the short way: 7 and 8 digits, 15 and 16, a point 10 or
// 11 places in (a float), 22 or 23 (a double). Past them one division would
// round twice, as it does for .00000002147 (a float) and 1E-23 (a double).
TEST(NumberText, TheShortWaysEdgesReadAsTheGeneralWay) {
  // Each pair is the same number, first plain and then with an exponent. 16777217 is 2^24 + 1 and
  // 9007199254740993 is 2^53 + 1, the first whole numbers that a float and a double cannot hold
  // exactly, so their digits must be rounded.
  const std::pair<const char*, const char*> forms[] = {
      {"1234567", "1234567D0"},
      {"1677721.7", "16777217E-1"},
      {".0000002147", "2147E-10"},
      {".00000002147", "2147E-11"},
      {"000.000000021490", "2149e-11"},
      {"123456789012345", "123456789012345E0"},
      {"9007199254.740993", "9007199254740993E-6"},
      {".0000000000000000000001", "1E-22"},
      {".00000000000000000000001", "1E-23"},
      {".00000000000000000000007", "7d-23"},
  };
  for (const auto& [plain, exponent] : forms) {
    // The signs run through both forms, one of them with a blank before the minus.
    for (const std::string sign : {"", " -", "+"}) {
      SCOPED_TRACE(sign + plain);
      const float f = readNumber(sign + plain);
      const float fe = readNumber(sign + exponent);
      // Comparing the bytes also catches a zero with the wrong sign, which == would accept.
      EXPECT_EQ(std::memcmp(&f, &fe, sizeof f), 0) << f << " " << fe;
      const double d = readNumberDouble(sign + plain);
      const double de = readNumberDouble(sign + exponent);
      EXPECT_EQ(std::memcmp(&d, &de, sizeof d), 0) << d << " " << de;
    }
  }
}

TEST(NumberText, ReadsDoublesToFullPrecision) {
  EXPECT_EQ(readNumberDouble("0.1"), 0.1);
  EXPECT_EQ(readNumberDouble(" 2003.125"), 2003.125);
  EXPECT_EQ(readNumberDouble("12,50"), 12.0);
  // 1E39 is beyond the largest float, about 3.4E38, but well within a double.
  EXPECT_EQ(readNumberDouble("1E39"), 1e39);
  EXPECT_EQ(readNumberDouble(numberTextDouble(1.0 / 3.0)), 1.0 / 3.0);
}

TEST(NumberText, ANumberTooLargeForTheTypeIsAnOverflow) {
  // The exception is caught by hand because its code matters too. FAIL is reached if readNumber
  // returns normally.
  try {
    readNumber("1E39");
    FAIL() << "no overflow";
  } catch (const ProcessingError& e) {
    EXPECT_EQ(e.code(), errorcode::overflow);
  }
  EXPECT_THROW(readNumberDouble("1E400"), ProcessingError);
  // Infinity has no digits to write, so the writing direction must raise an error as well.
  EXPECT_THROW(numberText(std::numeric_limits<float>::infinity()), ProcessingError);
}

TEST(NumberText, SignificantDigitsRoundTheExactValue) {
  const DecimalDigits d = significantDigits(0.0804f, 7);  // 0.0804000017...
  EXPECT_FALSE(d.negative);
  EXPECT_EQ(d.digits, "804");
  // The point stands before the first digit: 0.0804 is 0.804 * 10^-1. Zeros at the end are
  // dropped, so seven digits shrink to 804.
  EXPECT_EQ(d.exponent, -1);
  // A tie moves away from zero, so 2.5 becomes 3; the sign is kept apart from the digits.
  EXPECT_EQ(significantDigits(-2.5, 1).digits, "3");
  EXPECT_TRUE(significantDigits(-2.5, 1).negative);
  // 0.35 is 0.34999999999999997... in binary: not a tie, rounds down.
  EXPECT_EQ(significantDigits(0.35, 1).digits, "3");
  // Rounding 9.96 to two digits carries over to 10. The last zero is dropped, which leaves digit 1
  // with exponent 2, or 0.1 * 10^2.
  EXPECT_EQ(significantDigits(9.96, 2).digits, "1");
  EXPECT_EQ(significantDigits(9.96, 2).exponent, 2);
  // Zero has no digits at all, so code that uses the digits must allow for an empty text.
  EXPECT_TRUE(significantDigits(0.0, 7).digits.empty());
  EXPECT_EQ(decimalToFloat(significantDigits(0.0804f, 7)), 0.0804f);
}

}  // namespace
}  // namespace vendrax
