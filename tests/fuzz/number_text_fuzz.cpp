// The number texts: reading any text, and writing any float or double so
// that the text reads back as a value within its 7 (16) digits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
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
