// The number texts: reading any text, and writing any float or double so
// that the text reads back as a value within its 7 (16) digits. A plain
// leading number (the quick way of reading and laying out) must read and lay
// out as its exponent form does (the general way).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "data/decimal_text.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "platform/errors.h"

namespace {

// A value read back from a written text may differ from the value by half
// a unit of the last digit written, plus the rounding of the reading.
template <typename T>
bool closeEnough(T value, T back, T relative) {
  if (value == back) return true;
  const T tolerance =
      std::max(std::fabs(value) * relative, std::numeric_limits<T>::denorm_min() * 2);
  return std::fabs(value - back) <= tolerance;
}

void checkFloat(float value) {
  if (!std::isfinite(value)) return;
  const std::string text = vendrax::numberText(value);
  float back;
  try {
    back = vendrax::readNumber(text);
  } catch (const vendrax::ProcessingError&) {
    std::abort();  // a written text must read back
  }
  if (!closeEnough(value, back, 6e-7f)) std::abort();
  // The text of the value read back reads back close as well.
  if (!closeEnough(back, vendrax::readNumber(vendrax::numberText(back)), 6e-7f)) std::abort();
}

void checkDouble(double value) {
  if (!std::isfinite(value)) return;
  const std::string text = vendrax::numberTextDouble(value);
  double back;
  try {
    back = vendrax::readNumberDouble(text);
  } catch (const vendrax::ProcessingError&) {
    // Rounded to 16 digits, a value next to the largest double reads past it.
    if (std::fabs(value) < 1.797693134862315e308) std::abort();
    return;
  }
  if (!closeEnough(value, back, 6e-16)) std::abort();
}

// The text's leading plain number with its point moved into an exponent,
// the rest of the text after it; nullopt when the text has no plain one.
std::optional<std::string> exponentForm(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string out(text.substr(0, pos));
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) out += text[pos++];
  std::string digits;
  long scale = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') digits += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      digits += text[pos++];
      ++scale;
    }
  }
  if (digits.empty()) return std::nullopt;
  const char next = pos < text.size() ? text[pos] : ' ';
  if (vendrax::isExponentLetter(next)) return std::nullopt;
  return out + digits + "E-" + std::to_string(scale) + " " + std::string(text.substr(pos));
}

template <typename Read>
void sameReading(Read read, std::string_view a, std::string_view b) {
  bool failedA = false, failedB = false;
  decltype(read(a)) valueA{}, valueB{};
  try {
    valueA = read(a);
  } catch (const vendrax::ProcessingError&) {
    failedA = true;
  }
  try {
    valueB = read(b);
  } catch (const vendrax::ProcessingError&) {
    failedB = true;
  }
  if (failedA != failedB || (!failedA && std::memcmp(&valueA, &valueB, sizeof valueA) != 0)) {
    std::abort();
  }
}

void checkForms(std::string_view text, std::uint8_t pick) {
  const std::optional<std::string> form = exponentForm(text);
  if (!form) return;
  sameReading([](std::string_view t) { return vendrax::readNumber(t); }, text, *form);
  sameReading([](std::string_view t) { return vendrax::readNumberDouble(t); }, text, *form);
  static const std::string pictures[] = {
      "######.##", "######,.## DM", "##.#", "########", "#.##", ".##", "###.", "#,###",
      "Lohn: ####.## DM", "ohne Feld",
      // Past the short way's room and decimals, commas before and after.
      std::string(170, '=') + " ####.##", "#." + std::string(80, '#'), ",##,#.#", " #####.##"};
  const std::string& picture = pictures[pick % std::size(pictures)];
  if (vendrax::formatNumber(picture, text) != vendrax::formatNumber(picture, *form)) std::abort();
  // The exact decimal of both forms is the same, while the exponent is one
  // of an amount.
  if (vendrax::scanDecimal(*form).exponent >= -vendrax::amountExponentLimit &&
      vendrax::exactDecimal(text, '.') != vendrax::exactDecimal(*form, '.')) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkForms(text, size > 0 ? data[0] : 0);
  try {
    checkFloat(vendrax::readNumber(text));
  } catch (const vendrax::ProcessingError&) {
    // too large for a float: the overflow error
  }
  try {
    checkDouble(vendrax::readNumberDouble(text));
  } catch (const vendrax::ProcessingError&) {
  }
  // The bytes as the bits of a float and a double.
  if (size >= sizeof(float)) {
    float f;
    std::memcpy(&f, data, sizeof f);
    checkFloat(f);
  }
  if (size >= sizeof(double)) {
    double d;
    std::memcpy(&d, data, sizeof d);
    checkDouble(d);
  }
  return 0;
}
