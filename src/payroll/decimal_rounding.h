// Roundings that the payroll does on a value's decimal text: the value is
// written with at most 7 significant digits (as numberText does) and its
// decimals are cut or raised; the result is the float of the new text.
#pragma once

namespace vendrax {

// Every digit after the first decimal dropped (36000.08 -> 36000.0,
// -12.39 -> -12.3).
float cutToTenth(float value);

// Raised to the next tenth when the second decimal is not 0 (1818.23 ->
// 1818.3, 1234.95 -> 1235.0); otherwise cut to the first decimal (1818.301
// -> 1818.3). A whole number stays unchanged.
float roundUpToTenth(float value);

// Two decimals kept; a third decimal of 5 or more raises the second with
// carry (12.345 -> 12.35, 0.995 -> 1.00, -12.345 -> -12.35); later digits
// are ignored.
float roundToPfennig(float value);

}  // namespace vendrax
