#include "data/number_picture.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "data/number_text.h"

namespace vendrax {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number as its decimal digits: integer and fraction digits, no point.
struct DecimalText {
  bool negative = false;
  std::string integer;   // no leading zeros
  std::string fraction;  // as many as the text has
};

// The leading number of a text, as the program reads it, kept in decimal:
// blanks, sign, digits, ".", digits, an exponent with "E" or "D".
DecimalText parseDecimal(std::string_view text) {
  DecimalText out;
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return out;
  if (text[pos] == '+' || text[pos] == '-') out.negative = text[pos++] == '-';
  std::string digits;
  long pointAt = -1;
  while (pos < text.size() && isDigit(text[pos])) digits += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    pointAt = static_cast<long>(digits.size());
    ++pos;
    while (pos < text.size() && isDigit(text[pos])) digits += text[pos++];
  }
  if (pointAt < 0) pointAt = static_cast<long>(digits.size());
  if (!digits.empty() && pos < text.size() && isExponentLetter(text[pos])) {
    std::size_t p = pos + 1;
    bool expNegative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) expNegative = text[p++] == '-';
    long exponent = 0;
    while (p < text.size() && isDigit(text[p])) {
      if (exponent < 1000) exponent = exponent * 10 + (text[p] - '0');
      ++p;
    }
    pointAt += expNegative ? -exponent : exponent;
  }
  // Move the point into the digit string, padding with zeros either side.
  if (pointAt < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
    pointAt = 0;
  }
  const auto point = static_cast<std::size_t>(pointAt);
  if (point > digits.size()) digits.resize(point, '0');
  out.integer = digits.substr(0, point);
  out.fraction = digits.substr(point);
  out.integer.erase(0, out.integer.find_first_not_of('0') == std::string::npos
                           ? out.integer.size()
                           : out.integer.find_first_not_of('0'));
  return out;
}

// Rounds to decimals fraction digits, half away from zero on the digits.
void roundTo(DecimalText& d, std::size_t decimals) {
  const bool up = d.fraction.size() > decimals && d.fraction[decimals] >= '5';
  d.fraction.resize(decimals, '0');
  if (!up) return;
  std::string all = d.integer + d.fraction;
  int i = static_cast<int>(all.size()) - 1;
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

std::string grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

using Field = NumberPicture::Field;

Field findField(std::string_view picture) {
  Field f;
  std::size_t start = picture.find('#');
  if (start == std::string_view::npos) return f;
  if (start > 0 && picture[start - 1] == '.') --start;
  std::size_t pos = start;
  std::size_t lastInteger = start;  // one past the last "#" before the point
  while (pos < picture.size() && (picture[pos] == '#' || picture[pos] == ',')) {
    if (picture[pos] == '#') lastInteger = pos + 1;
    ++pos;
  }
  // Commas after the last "#" belong to the field only when the point follows.
  if (pos < picture.size() && picture[pos] == '.') {
    f.point = true;
    lastInteger = pos;
    ++pos;
    while (pos < picture.size() && picture[pos] == '#') {
      ++f.decimals;
      ++pos;
    }
    f.end = pos;
  } else {
    f.end = lastInteger;
  }
  for (std::size_t i = start; i < lastInteger; ++i) {
    if (picture[i] == '#') ++f.positions;
    if (picture[i] == ',') {
      ++f.positions;
      f.comma = true;
    }
  }
  f.begin = start;
  return f;
}

// The plain texts the fast formatting takes: digits without exponent, at
// most this many of them and of decimals.
constexpr std::size_t plainDigitLimit = 30;

// formatGeneral for a plain decimal text, built in the buffer without a
// string: nullopt for any other text, or for a result longer than the
// buffer.
std::optional<std::string_view> formatPlain(std::string_view picture, const Field& field,
                                            std::string_view text, NumberBuffer& buffer) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < n && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::size_t intBegin = pos;
  while (pos < n && isDigit(text[pos])) ++pos;
  const std::size_t intEnd = pos;
  std::size_t fracBegin = pos;
  if (pos < n && text[pos] == '.') {
    fracBegin = ++pos;
    while (pos < n && isDigit(text[pos])) ++pos;
  }
  const std::size_t fracLength = pos - fracBegin;
  const std::size_t decimals = field.decimals;
  if ((intEnd - intBegin) + fracLength > plainDigitLimit || decimals > plainDigitLimit) {
    return std::nullopt;
  }
  const bool anyDigit = intEnd > intBegin || fracLength > 0;
  if (anyDigit && pos < n && isExponentLetter(text[pos])) {
    return std::nullopt;
  }
  while (intBegin < intEnd && text[intBegin] == '0') ++intBegin;

  // The digits rounded to decimals, half away from zero, with one place in
  // front for a carry.
  char digits[2 * plainDigitLimit + 2];
  std::size_t intLength = intEnd - intBegin;
  std::size_t size = 1;
  digits[0] = '0';
  for (std::size_t i = intBegin; i < intEnd; ++i) digits[size++] = text[i];
  for (std::size_t i = 0; i < decimals; ++i) {
    digits[size++] = i < fracLength ? text[fracBegin + i] : '0';
  }
  std::size_t first = 1;
  if (fracLength > decimals && text[fracBegin + decimals] >= '5') {
    std::size_t i = size;
    while (digits[i - 1] == '9') digits[--i] = '0';
    ++digits[i - 1];
    if (i == 1) {
      first = 0;
      ++intLength;
    }
  }
  const char* integer = digits + first;
  const char* fraction = integer + intLength;
  if (intLength == 0) {
    bool zero = true;
    for (std::size_t i = 0; i < decimals; ++i) zero = zero && fraction[i] == '0';
    if (zero) negative = false;
  }

  char* out = buffer.fixed;
  std::size_t used = 0;
  const std::size_t commas = field.comma && intLength > 0 ? (intLength - 1) / 3 : 0;
  const std::size_t signSize = negative ? 1 : 0;
  const std::size_t before = field.begin == std::string_view::npos ? picture.size() : field.begin;
  const std::size_t after = field.begin == std::string_view::npos ? 0 : picture.size() - field.end;
  const std::size_t room = static_cast<std::size_t>(field.positions);
  std::size_t shown = signSize + intLength + commas;
  const bool leadingZero = intLength == 0 && signSize + 1 <= room;
  if (leadingZero) shown = signSize + 1;
  const bool overflow = field.begin == std::string_view::npos || shown > room;
  // The longest result: the picture's texts, "%", sign, digits, point.
  if (before + after + 2 + shown + 1 + decimals + (overflow ? 1 : room) > sizeof buffer.fixed) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < before; ++i) out[used++] = picture[i];
  if (overflow) {
    out[used++] = '%';
  } else {
    for (std::size_t i = shown; i < room; ++i) out[used++] = ' ';
  }
  if (negative) out[used++] = '-';
  if (intLength == 0) {
    if (overflow || leadingZero) out[used++] = '0';
  } else {
    for (std::size_t i = 0; i < intLength; ++i) {
      if (commas > 0 && i > 0 && (intLength - i) % 3 == 0) out[used++] = ',';
      out[used++] = integer[i];
    }
  }
  if (field.point) {
    out[used++] = '.';
    for (std::size_t i = 0; i < decimals; ++i) out[used++] = fraction[i];
  }
  for (std::size_t i = picture.size() - after; i < picture.size(); ++i) out[used++] = picture[i];
  return std::string_view(out, used);
}

// Any number text, digit strings of any length and exponents included.
std::string formatGeneral(std::string_view picture, const Field& field,
                          std::string_view numberText) {
  DecimalText d = parseDecimal(numberText);
  roundTo(d, field.decimals);
  if (d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos) {
    d.negative = false;
  }
  const std::string sign = d.negative ? "-" : "";
  const std::string integer = field.comma ? grouped(d.integer) : d.integer;
  const std::string decimals = field.point ? "." + d.fraction : "";

  if (field.begin == std::string_view::npos) {
    return std::string(picture) + "%" + sign + (integer.empty() ? "0" : integer) + decimals;
  }
  const std::string before(picture.substr(0, field.begin));
  const std::string after(picture.substr(field.end));
  const int room = field.positions;
  std::string shown = sign + integer;
  if (integer.empty() && static_cast<int>(sign.size()) + 1 <= room) shown = sign + "0";
  if (static_cast<int>(shown.size()) > room) {
    return before + "%" + sign + (integer.empty() ? "0" : integer) + decimals + after;
  }
  return before + std::string(static_cast<std::size_t>(room) - shown.size(), ' ') + shown +
         decimals + after;
}

}  // namespace

NumberPicture::NumberPicture(std::string_view picture)
    : picture_(picture), field_(findField(picture)) {}

std::string_view NumberPicture::format(std::string_view numberText, NumberBuffer& buffer) const {
  if (const auto plain = formatPlain(picture_, field_, numberText, buffer)) return *plain;
  buffer.spill = formatGeneral(picture_, field_, numberText);
  return buffer.spill;
}

std::string formatNumber(std::string_view picture, std::string_view numberText) {
  NumberBuffer buffer;
  return std::string(NumberPicture(picture).format(numberText, buffer));
}

std::string formatNumber(std::string_view picture, float value) {
  return formatNumber(picture, numberText(value));
}

std::string unformattedNumber(float value) {
  return numberText(value) + " ";
}

}  // namespace vendrax
