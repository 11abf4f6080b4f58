// Numbers as text: how every number is written into records, result items
// and number fields, and how such a text is read back.
//
// Writing (numberText): the value rounded to at most 7 significant digits
// (ties away from zero), trailing zeros and a trailing point dropped, a
// leading blank when the value is not negative and "-" otherwise. Values
// below 1 have no leading zero. Where the fixed form would need more than 7
// digits, the exponent form is written:
//   3000 -> " 3000"   -12.5 -> "-12.5"   0.5 -> " .5"   1e-7 -> " .0000001"
//   12345678 -> " 1.234568E+07"   1e-8 -> " 1E-08"   1/300 -> " 3.333333E-03"
// The 7 digits do not always tell the float apart: the float nearest 1E+28
// writes " 1E+28", which reads back as a neighbouring float (" 9.999999E+27");
// likewise near 1E-38. They are written so all the same: the 7 digits
// are the text of the records.
// numberTextDouble is the same for a double with up to 16 significant
// digits: the shortest such text that reads back as the same double
// (2003.125 -> " 2003.125", 0.1 -> " .1"); a double that needs 17 digits
// (DBL_MAX, 1.0000000000000002) is written rounded to 16 and reads back as
// a neighbour.
//
// Reading (readNumber, readNumberDouble): after leading blanks, the longest
// leading decimal number: an optional sign, digits, an optional "." and
// digits, and an optional exponent ("E" or "D", optional sign, digits).
// ".5" reads 0.5, "12,50" reads 12, "1.5E+03" reads 1500; an empty or
// non-numeric text reads 0. The value is the nearest float (double). A
// number too large for the type raises a ProcessingError (overflow); one
// too small reads 0.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

// " 3000", "-12.5", " .5", " 1.234568E+07".
std::string numberText(float value);

// numberText without the leading blank of a value that is not negative.
std::string trimmedNumberText(float value);

// The double form (up to 16 significant digits), leading blank as above.
std::string numberTextDouble(double value);

// The number at the start of the text, as float or as double.
float readNumber(std::string_view text);
double readNumberDouble(std::string_view text);

// The letters that start an exponent after the digits of a number text.
inline bool isExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// A value rounded to a number of significant digits: its magnitude is
// 0.d1 d2 ... dn × 10^exponent. digits has no trailing zeros and is empty
// for 0 (exponent then 0). The rounding works on the exact binary value,
// ties away from zero. Used for the roundings that the payroll does on a
// value's decimal text.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

DecimalDigits significantDigits(double value, int maxDigits);

// The float nearest to the decimal value (0 for empty digits).
float decimalToFloat(const DecimalDigits& decimal);

}  // namespace vendrax
