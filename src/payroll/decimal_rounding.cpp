#include "payroll/decimal_rounding.h"

#include <cstdint>
#include <string>

#include "data/number_text.h"

namespace vendrax {

namespace {

// The decimal text of the value, cut after `places` decimals, as a count of
// units of 10^-places; `nextDigit` is the first decimal that was cut.
struct CutDecimal {
  DecimalDigits text;
  bool whole = false;  // no decimals at all: nothing to cut
  std::int64_t units = 0;
  char nextDigit = '0';
};

CutDecimal cutAt(float value, int places) {
  CutDecimal cut;
  cut.text = significantDigits(value, 7);
  const std::string& digits = cut.text.digits;
  const int n = static_cast<int>(digits.size());
  const int e = cut.text.exponent;
  if (n <= e || digits.empty()) {
    cut.whole = true;
    return cut;
  }
  // Digit k after the point (k >= 1) is digits[e + k - 1], 0 outside.
  const auto decimal = [&](int k) {
    const int i = e + k - 1;
    return (i >= 0 && i < n) ? digits[static_cast<std::size_t>(i)] : '0';
  };
  for (int i = 0; i < e + places; ++i) {
    cut.units = cut.units * 10 + (i < n ? digits[static_cast<std::size_t>(i)] - '0' : 0);
  }
  cut.nextDigit = decimal(places + 1);
  return cut;
}

float fromUnits(bool negative, std::int64_t units, int places) {
  if (units == 0) return 0.0f;
  DecimalDigits d;
  d.negative = negative;
  d.digits = std::to_string(units);
  d.exponent = static_cast<int>(d.digits.size()) - places;
  return decimalToFloat(d);
}

}  // namespace

float cutToTenth(float value) {
  const CutDecimal cut = cutAt(value, 1);
  if (cut.whole) return decimalToFloat(cut.text);
  return fromUnits(cut.text.negative, cut.units, 1);
}

float roundUpToTenth(float value) {
  const CutDecimal cut = cutAt(value, 1);
  if (cut.whole) return decimalToFloat(cut.text);
  return fromUnits(cut.text.negative, cut.units + (cut.nextDigit != '0' ? 1 : 0), 1);
}

float roundToPfennig(float value) {
  const CutDecimal cut = cutAt(value, 2);
  if (cut.whole) return decimalToFloat(cut.text);
  return fromUnits(cut.text.negative, cut.units + (cut.nextDigit >= '5' ? 1 : 0), 2);
}

}  // namespace vendrax
