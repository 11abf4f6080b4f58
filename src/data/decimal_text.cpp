/*
 * Handles number texts digit by digit, so that no binary rounding creeps in. scanDecimal only
 * marks where the parts of a number lie; parseDecimal copies those parts into digit strings and
 * moves the point by the exponent. roundDecimal and plainDecimal then work on these strings.
 * exactDecimal chains scanning, parsing and output, while twoDecimals starts from the significant
 * digits of a double and joins the same path at the rounding step.
 */
#include "data/decimal_text.h"

#include <algorithm>
#include <cstdio>

#include "data/number_text.h"

namespace vendrax {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos;
}

// The exponent after its letter at pos: sign and digits. Sets end past
// them when there are digits.
void scanExponent(std::string_view text, std::size_t pos, DecimalSpan& span) {
  std::size_t p = pos + 1;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  const std::size_t digits = p;
  long exponent = 0;
  for (; p < text.size() && isDigit(text[p]); ++p) {
    // The value stops growing at the bound, which keeps it from overflowing, but the loop still
    // steps over the remaining digits: "12345" yields 1234, and span.end lies behind the 5.
    if (exponent < exponentBound) exponent = exponent * 10 + (text[p] - '0');
  }
  span.exponent = negative ? -exponent : exponent;
  // For "5E" or "5E+" the end stays at the letter, so isNumberText refuses such a text.
  if (p > digits) span.end = p;
}

}  // namespace

DecimalSpan scanDecimal(std::string_view text) {
  DecimalSpan span;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    span.negative = text[pos++] == '-';
  }
  span.intBegin = pos;
  pos = span.intEnd = skipDigits(text, pos);
  // Without a point the fraction is an empty range here. For "-1.5E+03" the integer range is 1 to
  // 2, the fraction 3 to 4, the exponent 3 and the end 8.
  span.fracBegin = span.fracEnd = pos;
  if (pos < text.size() && text[pos] == '.') {
    span.fracBegin = pos + 1;
    pos = span.fracEnd = skipDigits(text, pos + 1);
  }
  span.end = pos;
  if (span.hasDigits() && pos < text.size() && isExponentLetter(text[pos])) {
    span.exponentLetter = true;
    scanExponent(text, pos, span);
  }
  return span;
}

DecimalText parseDecimal(std::string_view text) {
  const DecimalSpan span = scanDecimal(text);
  DecimalText out;
  out.negative = span.negative;
  std::string digits(text.substr(span.intBegin, span.intEnd - span.intBegin));
  digits += text.substr(span.fracBegin, span.fracEnd - span.fracBegin);
  // "1.5E+03" has the digits "15" and the point at 1 + 3 = 4, so they are padded to "1500".
  // "1.5E-03" puts it at -2, so two zeros go in front and the fraction becomes "0015".
  long pointAt = static_cast<long>(span.intEnd - span.intBegin) + span.exponent;
  // Move the point into the digit string, padding with zeros either side.
  if (pointAt < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
    pointAt = 0;
  }
  const auto point = static_cast<std::size_t>(pointAt);
  if (point > digits.size()) digits.resize(point, '0');
  out.integer = digits.substr(0, point);
  out.fraction = digits.substr(point);
  // With nothing but zeros the search returns npos; min turns that into the full length and the
  // integer part becomes empty.
  out.integer.erase(0, std::min(out.integer.find_first_not_of('0'), out.integer.size()));
  return out;
}

void roundDecimal(DecimalText& d, std::size_t decimals) {
  // Decided before the resize, which cuts off the deciding digit. The sign plays no part, hence
  // half away from zero.
  const bool up = d.fraction.size() > decimals && d.fraction[decimals] >= '5';
  d.fraction.resize(decimals, '0');
  if (!up) return;
  std::string all = d.integer + d.fraction;
  int i = static_cast<int>(all.size()) - 1;
  // The carry runs through trailing nines. 9.995 at two decimals gives "999", which becomes "000"
  // and, with no digit left to raise, "1000": integer "10", fraction "00".
  while (i >= 0 && all[static_cast<std::size_t>(i)] == '9')
    all[static_cast<std::size_t>(i--)] = '0';
  if (i >= 0) {
    ++all[static_cast<std::size_t>(i)];
  } else {
    all.insert(all.begin(), '1');
  }
  d.integer = all.substr(0, all.size() - decimals);
  d.fraction = all.substr(all.size() - decimals);
}

bool isZero(const DecimalText& d) {
  return d.integer.find_first_not_of('0') == std::string::npos &&
         d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string plainDecimal(const DecimalText& d, char point) {
  std::string out = d.negative && !isZero(d) ? "-" : "";
  out += d.integer.empty() ? "0" : d.integer;
  if (!d.fraction.empty()) out += point + d.fraction;
  return out;
}

std::optional<std::string> exactDecimal(std::string_view text, char point) {
  const DecimalSpan span = scanDecimal(text);
  if (!span.hasDigits()) return std::nullopt;
  // Tested before parseDecimal, which would write out a zero for each place the exponent moves the
  // point beyond the digits.
  if (span.exponent > amountExponentLimit || span.exponent < -amountExponentLimit) {
    return std::nullopt;
  }
  return plainDecimal(parseDecimal(text), point);
}

bool isNumberText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  const std::string_view value = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const DecimalSpan span = scanDecimal(value);
  // The scan must reach the end of the trimmed text: "12 34" stops at 2 and is refused.
  return span.hasDigits() && span.end == value.size();
}

std::string twoDecimals(double value) {
  const DecimalDigits d = significantDigits(value, 16);
  const int keep = d.exponent + 2;
  // Beyond 16 digits before the point the digits are the double's own.
  if (keep > 17) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
  }
  DecimalText text;
  text.negative = d.negative;
  // The exponent counts the digits before the point: 2003.125 has 4, giving "2003" and "125",
  // rounded to "2003.13". A negative one counts zeros after the point, so -2 puts "00" before the
  // digits.
  if (d.exponent >= 0) {
    const auto point = static_cast<std::size_t>(d.exponent);
    text.integer = d.digits.substr(0, std::min(point, d.digits.size()));
    text.integer.resize(point, '0');
    text.fraction = d.digits.substr(std::min(point, d.digits.size()));
  } else {
    text.fraction = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
  }
  text.integer.erase(0, std::min(text.integer.find_first_not_of('0'), text.integer.size()));
  roundDecimal(text, 2);
  return plainDecimal(text, '.');
}

}  // namespace vendrax
