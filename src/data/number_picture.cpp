#include "data/number_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "data/decimal_text.h"
#include "data/number_text.h"

namespace vendrax {

namespace {

std::string grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is still to come: "1234567" becomes
    // "1,234,567".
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
  // A point directly before the first "#" opens the field, so ".##" has no integer positions and
  // 0.5 prints as ".50".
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
    // A comma switches grouping on and is a position itself: "#,###" has 5 positions, just enough
    // for "1,234".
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

// The digits of a plain text rounded to some decimals, half away from zero,
// held with one place in front for a carry.
struct RoundedDigits {
  char digits[2 * plainDigitLimit + 2];
  const char* integer = nullptr;
  std::size_t intLength = 0;
  const char* fraction = nullptr;
  bool negative = false;
};

void roundPlain(std::string_view text, const DecimalSpan& span, std::size_t decimals,
                RoundedDigits& r) {
  std::size_t intBegin = span.intBegin;
  while (intBegin < span.intEnd && text[intBegin] == '0') ++intBegin;
  const std::size_t fracLength = span.fracEnd - span.fracBegin;
  r.intLength = span.intEnd - intBegin;
  std::size_t size = 1;
  r.digits[0] = '0';
  for (std::size_t i = intBegin; i < span.intEnd; ++i) r.digits[size++] = text[i];
  for (std::size_t i = 0; i < decimals; ++i) {
    r.digits[size++] = i < fracLength ? text[span.fracBegin + i] : '0';
  }
  std::size_t first = 1;
  if (fracLength > decimals && text[span.fracBegin + decimals] >= '5') {
    std::size_t i = size;
    while (r.digits[i - 1] == '9') r.digits[--i] = '0';
    ++r.digits[i - 1];
    if (i == 1) {
      first = 0;
      ++r.intLength;
    }
  }
  r.integer = r.digits + first;
  r.fraction = r.integer + r.intLength;
  r.negative = span.negative;
  if (r.intLength == 0 &&
      std::all_of(r.fraction, r.fraction + decimals, [](char c) { return c == '0'; })) {
    r.negative = false;
  }
}

// Where the parts of a laid-out number go: the picture's text before and
// after the field, and how the number fills the field's positions.
struct PlainLayout {
  std::size_t before = 0;
  std::size_t after = 0;
  std::size_t room = 0;
  std::size_t shown = 0;  // positions the sign and the integer digits take
  std::size_t commas = 0;
  bool leadingZero = false;
  bool overflow = false;
};

PlainLayout planLayout(std::string_view picture, const Field& field, const RoundedDigits& r) {
  PlainLayout l;
  const bool noField = field.begin == std::string_view::npos;
  l.before = noField ? picture.size() : field.begin;
  l.after = noField ? 0 : picture.size() - field.end;
  l.room = static_cast<std::size_t>(field.positions);
  l.commas = field.comma && r.intLength > 0 ? (r.intLength - 1) / 3 : 0;
  const std::size_t signSize = r.negative ? 1 : 0;
  l.shown = signSize + r.intLength + l.commas;
  l.leadingZero = r.intLength == 0 && signSize + 1 <= l.room;
  if (l.leadingZero) l.shown = signSize + 1;
  l.overflow = noField || l.shown > l.room;
  return l;
}

// The integer digits, grouped when the layout asks for it.
std::size_t writeInteger(const RoundedDigits& r, const PlainLayout& l, char* out) {
  std::size_t used = 0;
  if (r.intLength == 0) {
    if (l.overflow || l.leadingZero) out[used++] = '0';
    return used;
  }
  for (std::size_t i = 0; i < r.intLength; ++i) {
    if (l.commas > 0 && i > 0 && (r.intLength - i) % 3 == 0) out[used++] = ',';
    out[used++] = r.integer[i];
  }
  return used;
}

// formatGeneral for a plain decimal text, built in the buffer without a
// string: nullopt for any other text, or for a result longer than the
// buffer.
std::optional<std::string_view> formatPlain(std::string_view picture, const Field& field,
                                            std::string_view text, NumberBuffer& buffer) {
  const DecimalSpan span = scanDecimal(text);
  const std::size_t decimals = field.decimals;
  const std::size_t digits = (span.intEnd - span.intBegin) + (span.fracEnd - span.fracBegin);
  if (digits > plainDigitLimit || decimals > plainDigitLimit) return std::nullopt;
  if (span.exponentLetter) return std::nullopt;
  RoundedDigits r;
  roundPlain(text, span, decimals, r);
  const PlainLayout l = planLayout(picture, field, r);
  // The longest result: the picture's texts, "%", sign, digits, point.
  if (l.before + l.after + 2 + l.shown + 1 + decimals + (l.overflow ? 1 : l.room) >
      sizeof buffer.fixed) {
    return std::nullopt;
  }
  char* out = buffer.fixed;
  std::size_t used = 0;
  for (std::size_t i = 0; i < l.before; ++i) out[used++] = picture[i];
  if (l.overflow) {
    out[used++] = '%';
  } else {
    for (std::size_t i = l.shown; i < l.room; ++i) out[used++] = ' ';
  }
  if (r.negative) out[used++] = '-';
  used += writeInteger(r, l, out + used);
  if (field.point) {
    out[used++] = '.';
    for (std::size_t i = 0; i < decimals; ++i) out[used++] = r.fraction[i];
  }
  for (std::size_t i = picture.size() - l.after; i < picture.size(); ++i) out[used++] = picture[i];
  return std::string_view(out, used);
}

// Any number text, digit strings of any length and exponents included.
std::string formatGeneral(std::string_view picture, const Field& field,
                          std::string_view numberText) {
  DecimalText d = parseDecimal(numberText);
  roundDecimal(d, field.decimals);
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
  // Copied into a string here because the view points into the local buffer, which ends with this
  // function.
  return std::string(NumberPicture(picture).format(numberText, buffer));
}

std::string formatNumber(std::string_view picture, float value) {
  // Going through the text makes the rounding work on the digits numberText gives, not on the
  // binary value.
  return formatNumber(picture, numberText(value));
}

std::string unformattedNumber(float value) {
  return numberText(value) + " ";
}

}  // namespace vendrax
