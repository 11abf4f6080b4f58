// Single-precision arithmetic of the payroll: a step's value is formed
// exactly and rounded once to float when it is assigned. Sums and products
// of a few floats are exact in double; quotients are not, so these helpers
// round the exact quotient (or take its floor) with the remainder in hand.
#pragma once

#include <cmath>

namespace vendrax {

// An exactly formed value rounded once to single precision.
inline float single(double exact) {
  return static_cast<float>(exact);
}

// 0.01 as its nearest float, for Pfennig to DM.
inline constexpr double onePfennig = 0.01f;

// The exact quotient num / den rounded once to float; num and den must be
// exact doubles.
inline float singleQuotient(double num, double den) {
  const double q = num / den;
  const float f = static_cast<float>(q);
  if (static_cast<double>(f) == q || !std::isfinite(q)) return f;
  // q may be a rounded double that sits exactly halfway between two floats;
  // then the sign of the exact remainder decides the direction.
  const float other = std::nextafter(f, q > f ? HUGE_VALF : -HUGE_VALF);
  const double middle = (static_cast<double>(f) + static_cast<double>(other)) / 2;
  if (q != middle) return f;
  const double remainder = std::fma(-q, den, num);  // exact: num - q * den
  const bool exactAbove = (den > 0) == (remainder > 0);
  if (remainder == 0) return f;  // a true tie: the cast already rounded it to even
  return (exactAbove == (other > f)) ? other : f;
}

// floor of the exact quotient num / den (num and den exact doubles).
inline double floorQuotient(double num, double den) {
  const double q = num / den;
  double result = std::floor(q);
  // The rounded quotient may have reached an integer the exact one is below.
  if (q == result && std::fma(-result, den, num) != 0) {
    const double remainder = std::fma(-result, den, num);
    if ((den > 0) == (remainder < 0)) result -= 1;
  }
  return result;
}

// The same with truncation toward zero (FIX).
inline double truncQuotient(double num, double den) {
  const double q = num / den;
  return q < 0 ? -floorQuotient(-num, den) : floorQuotient(num, den);
}

}  // namespace vendrax
