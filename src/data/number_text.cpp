#include "data/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "platform/errors.h"

namespace vendrax {

namespace {

// Significant digits of the exact value of a finite, positive double in
// scientific form: "d.ddd...e±x" split into digits and the power of ten of
// the first digit.
struct Expansion {
  std::string digits;
  int firstPower = 0;
};

Expansion expand(double magnitude, int precision) {
  // 767 significant digits are the most a double can need; 800 covers it.
  std::array<char, 832> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, precision);
  Expansion out;
  const char* p = buffer.data();
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p != '.') out.digits.push_back(*p);
  }
  if (p != result.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, out.firstPower);
  return out;
}

// The decision to round up at digit n needs only the digits after it; 12
// more digits decide it unless they look like a tie (5000... or 4999...),
// when the exact expansion is taken.
Expansion expansionFor(double magnitude, int maxDigits) {
  constexpr int guard = 12;
  Expansion e = expand(magnitude, maxDigits + guard - 1);
  const std::string_view tail =
      std::string_view(e.digits).substr(static_cast<std::size_t>(maxDigits));
  if (!tail.empty() && (tail[0] == '4' || tail[0] == '5')) {
    const std::string_view rest = tail.substr(1);
    if (rest.find_first_not_of('0') == std::string_view::npos ||
        rest.find_first_not_of('9') == std::string_view::npos) {
      e = expand(magnitude, 800);
    }
  }
  return e;
}

[[noreturn]] void throwOverflow(const char* what) {
  throw ProcessingError(errorcode::overflow, std::string("Zahlenüberlauf: ") + what);
}

__extension__ typedef unsigned __int128 Uint128;

// The exact decimal digits of a positive finite double, written into buffer
// (at least 40 characters) when its value m·2^q needs at most 127 bits as an
// integer times a power of ten; returns their number (0 when it does not
// fit) and sets the power of ten of the first digit. Covers every float of
// the payroll's range without the slower general conversion.
int exactDigits(double magnitude, char* buffer, int& firstPower) {
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int q = binaryExponent - 53;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;
  const int bits = static_cast<int>(std::bit_width(m));
  Uint128 n = m;
  int pointShift = 0;  // magnitude = n × 10^-pointShift
  if (q >= 0) {
    if (bits + q > 127) return 0;
    n <<= q;
  } else {
    // 5^k needs k·log2(5) < 2.33·k bits.
    const int k = -q;
    if (bits * 100 + k * 233 > 12700) return 0;
    for (int i = 0; i < k; ++i) n *= 5;
    pointShift = k;
  }
  constexpr std::uint64_t chunk = 10000000000000000000ull;  // 10^19
  std::uint64_t parts[3];
  int count = 0;
  do {
    parts[count++] = static_cast<std::uint64_t>(n % chunk);
    n /= chunk;
  } while (n != 0);
  char* p = std::to_chars(buffer, buffer + 20, parts[count - 1]).ptr;
  for (int i = count - 2; i >= 0; --i) {
    char piece[20];
    char* end = std::to_chars(piece, piece + 20, parts[i]).ptr;
    const int width = static_cast<int>(end - piece);
    for (int pad = width; pad < 19; ++pad) *p++ = '0';
    for (char* c = piece; c != end; ++c) *p++ = *c;
  }
  const int length = static_cast<int>(p - buffer);
  firstPower = length - 1 - pointShift;
  return length;
}

// The float nearest to digits × 10^power for short digit strings and small
// powers, without text: the integer and the power of ten are exact doubles,
// so one product or one quotient (with its remainder checked at a float
// midpoint) gives the correctly rounded float.
std::optional<float> smallDecimalToFloat(const DecimalDigits& d) {
  if (d.digits.size() > 15) return std::nullopt;
  const int power = d.exponent - static_cast<int>(d.digits.size());
  if (power < -22 || power > 22) return std::nullopt;
  std::uint64_t integer = 0;
  for (char c : d.digits) integer = integer * 10 + static_cast<std::uint64_t>(c - '0');
  const double num = static_cast<double>(integer);
  double scale = 1;
  for (int i = 0; i < (power < 0 ? -power : power); ++i) scale *= 10;
  float result;
  if (power >= 0) {
    const double product = num * scale;
    if (product > 9007199254740992.0) return std::nullopt;  // 2^53: may be inexact
    result = static_cast<float>(product);
  } else {
    const double q = num / scale;
    result = static_cast<float>(q);
    if (static_cast<double>(result) != q) {
      // Only a quotient rounded onto a float midpoint can round the wrong way.
      const float other = std::nextafter(result, q > result ? HUGE_VALF : -HUGE_VALF);
      if ((static_cast<double>(result) + other) / 2 == q) {
        const double remainder = std::fma(-q, scale, num);
        if (remainder != 0) result = ((remainder > 0) == (other > result)) ? other : result;
      }
    }
  }
  return d.negative ? -result : result;
}

// "0.<digits>e<exponent>" with the sign, for from_chars.
std::string scientificText(const DecimalDigits& d) {
  std::string text = d.negative ? "-0." : "0.";
  text += d.digits;
  text += 'e';
  text += std::to_string(d.exponent);
  return text;
}

double decimalToDouble(const DecimalDigits& d) {
  if (d.digits.empty()) return 0.0;
  const std::string text = scientificText(d);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The fixed or exponent form of a rounded value, as the writer shows it.
std::string formatDigits(const DecimalDigits& d, int limit) {
  std::string out = d.negative ? "-" : " ";
  if (d.digits.empty()) return out + "0";
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e > limit || (e <= 0 && n - e > limit)) {
    out += d.digits[0];
    if (n > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    const int power = e - 1;
    out += power < 0 ? "E-" : "E+";
    const int absPower = std::abs(power);
    if (absPower < 10) out += '0';
    out += std::to_string(absPower);
  } else if (e >= 1) {
    if (n <= e) {
      out += d.digits;
      out.append(static_cast<std::size_t>(e - n), '0');
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(e));
      out += '.';
      out.append(d.digits, static_cast<std::size_t>(e));
    }
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-e), '0');
    out += d.digits;
  }
  return out;
}

// Exact powers of ten: 10^k is a float up to k = 10 and a double up to
// k = 22, since 5^k fits the mantissa.
template <typename T>
struct ExactPowers;
template <>
struct ExactPowers<float> {
  static constexpr int maxDigits = 7;  // below 2^24
  static constexpr int maxScale = 10;
};
template <>
struct ExactPowers<double> {
  static constexpr int maxDigits = 15;  // below 2^53
  static constexpr int maxScale = 22;
};

template <typename T>
T exactPowerOfTen(int k) {
  T p = 1;
  for (int i = 0; i < k; ++i) p *= 10;  // exact at every step
  return p;
}

// A plain decimal text (no exponent) of few significant digits: its digits
// and the power of ten are exact in T, so one division rounds the decimal
// value correctly, as the general conversion does. nullopt for any other
// text. pos is at the first digit or point after the sign.
template <typename T>
std::optional<T> plainDecimal(std::string_view text, std::size_t pos, bool negative) {
  const std::size_t n = text.size();
  std::uint64_t mantissa = 0;
  int digits = 0;  // significant ones
  const auto take = [&](char c) {
    if (mantissa == 0 && c == '0') return true;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    return ++digits <= ExactPowers<T>::maxDigits;
  };
  const std::size_t intBegin = pos;
  for (; pos < n && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (!take(text[pos])) return std::nullopt;
  }
  bool anyDigit = pos > intBegin;
  int scale = 0;
  if (pos < n && text[pos] == '.') {
    const std::size_t fracBegin = ++pos;
    for (; pos < n && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      if (!take(text[pos])) return std::nullopt;
    }
    scale = static_cast<int>(pos - fracBegin);
    anyDigit = anyDigit || scale > 0;
  }
  if (pos < n && anyDigit && isExponentLetter(text[pos])) {
    return std::nullopt;
  }
  if (mantissa == 0) return T(0);
  if (scale > ExactPowers<T>::maxScale) return std::nullopt;
  const T value = static_cast<T>(mantissa) / exactPowerOfTen<T>(scale);
  return negative ? -value : value;
}

template <typename T>
T readLeadingNumberInGeneral(std::string_view text, std::size_t pos, bool negative);

// The leading number of the text: the short plain ones at once, the rest
// the general way.
template <typename T>
T readLeadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size()) return 0;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  if (const std::optional<T> plain = plainDecimal<T>(text, pos, negative)) return *plain;
  return readLeadingNumberInGeneral<T>(text, pos, negative);
}

// The longest leading number of the text from pos (after blanks and sign),
// parsed into type T.
template <typename T>
[[gnu::noinline]] T readLeadingNumberInGeneral(std::string_view text, std::size_t pos,
                                               bool negative) {
  const auto digitAt = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  std::string mantissa;
  std::size_t pointIndex = std::string::npos;
  while (digitAt(pos)) mantissa += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    pointIndex = mantissa.size();
    ++pos;
    while (digitAt(pos)) mantissa += text[pos++];
  }
  if (mantissa.empty()) return 0;
  if (pointIndex == std::string::npos) pointIndex = mantissa.size();

  long exponent = 0;
  if (pos < text.size() && isExponentLetter(text[pos])) {
    std::size_t p = pos + 1;
    bool expNegative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      expNegative = text[p] == '-';
      ++p;
    }
    if (digitAt(p)) {
      while (digitAt(p)) {
        if (exponent < 100000) exponent = exponent * 10 + (text[p] - '0');
        ++p;
      }
      if (expNegative) exponent = -exponent;
    }
  }

  const std::size_t firstNonZero = mantissa.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  std::string normal = negative ? "-" : "";
  normal += mantissa;
  normal += 'e';
  normal += std::to_string(exponent - static_cast<long>(mantissa.size() - pointIndex));

  T value = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  // Power of ten of the first significant digit decides between too large
  // and too small when the type cannot hold the value.
  const long magnitude = static_cast<long>(pointIndex) - static_cast<long>(firstNonZero) + exponent;
  if (result.ec == std::errc::result_out_of_range || std::isinf(value) || value == 0) {
    if (magnitude > 0) throwOverflow(normal.c_str());
    return 0;
  }
  return value;
}

}  // namespace

DecimalDigits significantDigits(double value, int maxDigits) {
  if (!std::isfinite(value)) throwOverflow("der Wert ist keine endliche Zahl");
  DecimalDigits out;
  if (value == 0) return out;
  out.negative = value < 0;
  const double magnitude = std::fabs(value);
  std::array<char, 48> exact;
  std::string_view all;
  int firstPower = 0;
  Expansion slow;
  if (const int length = exactDigits(magnitude, exact.data(), firstPower); length > 0) {
    all = std::string_view(exact.data(), static_cast<std::size_t>(length));
  } else {
    slow = expansionFor(magnitude, maxDigits);
    all = slow.digits;
    firstPower = slow.firstPower;
  }
  std::string digits(all.substr(0, static_cast<std::size_t>(maxDigits)));
  int exponent = firstPower + 1;
  if (static_cast<int>(all.size()) > maxDigits && all[static_cast<std::size_t>(maxDigits)] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  const std::size_t last = digits.find_last_not_of('0');
  digits.erase(last + 1);
  out.digits = std::move(digits);
  out.exponent = exponent;
  return out;
}

float decimalToFloat(const DecimalDigits& decimal) {
  if (decimal.digits.empty()) return 0.0f;
  if (const auto quick = smallDecimalToFloat(decimal)) return *quick;
  const std::string text = scientificText(decimal);
  float value = 0.0f;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range || std::isinf(value)) {
    if (decimal.exponent > 0) throwOverflow(text.c_str());
    return 0.0f;
  }
  return value;
}

std::string numberText(float value) {
  return formatDigits(significantDigits(value, 7), 7);
}

std::string trimmedNumberText(float value) {
  std::string text = numberText(value);
  if (text[0] == ' ') text.erase(0, 1);
  return text;
}

std::string numberTextDouble(double value) {
  DecimalDigits d;
  for (int n = 1; n <= 16; ++n) {
    d = significantDigits(value, n);
    if (decimalToDouble(d) == value) break;
  }
  return formatDigits(d, 16);
}

float readNumber(std::string_view text) {
  return readLeadingNumber<float>(text);
}

double readNumberDouble(std::string_view text) {
  return readLeadingNumber<double>(text);
}

}  // namespace vendrax
