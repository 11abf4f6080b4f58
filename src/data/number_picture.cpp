#include "data/number_picture.h"

#include <cstddef>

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
  if (!digits.empty() && pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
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
  if (pointAt > static_cast<long>(digits.size())) digits.resize(pointAt, '0');
  out.integer = digits.substr(0, pointAt);
  out.fraction = digits.substr(pointAt);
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
  while (i >= 0 && all[i] == '9') all[i--] = '0';
  if (i >= 0) {
    ++all[i];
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

// Where the numeric field lies in the picture and what it asks for.
struct Field {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  int positions = 0;  // "#" and "," before the point
  bool point = false;
  std::size_t decimals = 0;
  bool comma = false;
};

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

}  // namespace

std::string formatNumber(std::string_view picture, std::string_view numberText) {
  const Field field = findField(picture);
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
  return before + std::string(room - shown.size(), ' ') + shown + decimals + after;
}

std::string formatNumber(std::string_view picture, float value) {
  return formatNumber(picture, numberText(value));
}

std::string unformattedNumber(float value) {
  return numberText(value) + " ";
}

}  // namespace vendrax
