// Decimal arithmetic of the valuation: decimal64 numbers (16 significant digits, exponents
// -398 to 369) with rounding half away from zero, on Intel's decimal floating-point library.
//
// Operands are decimal texts in the C locale ("2.675", "-0.1", "1E-2"); a text with more than
// 16 significant digits is rounded to 16 as it is read, before any operation (so
// "1234567.49499999999" reads as 1234567.495000000). Results come back as the double nearest to
// the decimal result's text. No state: safe on any thread. No other file sees the library.
#pragma once

#include <string>
#include <vector>

// The product of the two texts into *out. false (out unchanged) when a text is not a number
// or the product is not finite.
bool Decimal_Multiply(const char* a, const char* b, double* out);

// The text rescaled to `places` decimals (0 to 15) into *out. false (out unchanged) when the
// text is not a finite number, places is out of range, or the result needs more than 16
// digits (|x| >= 10^(16 - places)).
bool Decimal_Rescale(const char* text, int places, double* out);

// The sum of decimal texts in decimal128 (34 significant digits, so 10,000 texts of 11
// characters add exactly) into *out as plain digits: no exponent, a leading "-" kept, no
// trailing zeros after the point. An empty text counts as 0; a text that is not a number counts
// as 0 too and is counted in *not_numbers (may be null). false (out unchanged) when the sum is
// not finite.
bool Decimal_SumTexts(const std::vector<std::string>& texts, std::string* out, int* not_numbers);
