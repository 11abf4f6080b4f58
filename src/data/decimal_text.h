// Number texts taken as decimals, without the rounding of a binary number:
// the one scanner of a text's leading number (as the program reads it) and
// the plain decimal forms built from it, for the printouts' pictures, the
// export, the check of stored texts and the command line's amounts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vendrax {

// Where the leading number of a text lies: blanks, an optional sign, digits,
// an optional "." and digits, an optional exponent ("E" or "D", a sign,
// digits). Positions are offsets into the text.
struct DecimalSpan {
  bool negative = false;
  std::size_t intBegin = 0;  // the digits before the point
  std::size_t intEnd = 0;
  std::size_t fracBegin = 0;  // the digits after it
  std::size_t fracEnd = 0;
  // An exponent letter follows the digits (whether digits follow it or not).
  bool exponentLetter = false;
  // The exponent's value; a larger one counts as this bound or more.
  long exponent = 0;
  // One past the number, its exponent included when it has digits.
  std::size_t end = 0;

  bool hasDigits() const { return intEnd > intBegin || fracEnd > fracBegin; }
};

// An exponent grows no further once it is this large: no number text of the
// program comes near, and the digits it would add stay bounded.
inline constexpr long exponentBound = 1000;

DecimalSpan scanDecimal(std::string_view text);

// A number as its decimal digits, the point moved by the exponent.
struct DecimalText {
  bool negative = false;
  std::string integer;   // no leading zeros ("" for a zero integer part)
  std::string fraction;  // as many digits as the text has
};

// The leading number of a text; no digits give an empty integer and
// fraction.
DecimalText parseDecimal(std::string_view text);

// Rounds to decimals fraction digits, half away from zero on the digits.
void roundDecimal(DecimalText& d, std::size_t decimals);

// True when every digit is zero.
bool isZero(const DecimalText& d);

// "-" (unless zero), the integer digits ("0" for none), point and fraction
// when there is one: "-12", "0,25".
std::string plainDecimal(const DecimalText& d, char point);

// A stored number text as a plain decimal with the given decimal point,
// exactly as written (" 1.5E+03" -> "1500", " .25" -> "0,25" with ',');
// nullopt for a text that holds no number or one with an exponent beyond
// any amount.
std::optional<std::string> exactDecimal(std::string_view text, char point);

// Exponents beyond this are no amount of a payroll: exactDecimal takes
// such a text for none.
inline constexpr long amountExponentLimit = 400;

// True when the text is blanks, or a number and nothing else (blanks
// around it allowed), as a number field should hold it.
bool isNumberText(std::string_view text);

// The value with two decimals, the third deciding half away from zero on
// its 16 significant decimal digits (2003.125 -> "2003.13"), as the amount
// pictures show it.
std::string twoDecimals(double value);

}  // namespace vendrax
