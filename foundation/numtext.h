// Number texts: the fixed-decimal, grouped, money and short forms that files, bills and reports
// write, always in the C locale ('.' point, ',' groups).
//
// Each function hands back a buffer of the calling thread, valid until that thread calls it
// again (Num_ToTextGrouped also overwrites the Num_ToText buffer).
#pragma once

#include <cstddef>
#include <string>

// The value with `places` decimals, cut to its first `places` characters (sign and point
// included; places above 64 count as 64), then trailing zeros and a trailing point dropped.
// Places of 0 or less: 8 decimals and no cut. Values within 0.00001 of zero keep fixed notation
// ("-0.000001"); above 100 with more than 9 places a nudge of 1e-9 rounds x.xx5 up.
const char* Num_ToText(int places, double value);
// Num_ToText's text appended to out, without the thread's buffer (for writers of many numbers).
void Num_AppendText(std::string* out, int places, double value);
// The most characters Num_ToText gives (a 309-digit integer part, a point, 64 places, a sign).
inline constexpr std::size_t kNumTextMax = 400;
// Num_ToText's text written at out, which has room for kNumTextMax characters; no terminator.
// The count of characters written.
std::size_t Num_WriteText(char* out, int places, double value);
// As Num_ToText of the absolute value, with ',' between groups of three integer digits and '-'
// in front for a negative value.
const char* Num_ToTextGrouped(int places, double value);
// The absolute value printed with format (one floating conversion such as "%.2f", with
// optional flags, width, precision and literal text), ".00" added when there is no point, ','
// between groups of three integer digits, '-' in front when negative. "" when the format is not
// exactly one floating conversion.
const char* Num_FormatMoney(double value, const char* format);
// A numeric text grouped with ',' (".00" added when it has no point), then trailing zeros and a
// trailing point dropped; '-' kept in front. Null for a null text.
const char* Num_GroupText(const char* text);
// The value with digits significant digits ("%.*g") cut to digits characters; digits of 0 or
// less: 16 decimals without trailing zeros and point.
const char* Num_ToShortText(int digits, double value);
// The integer as "%d".
const char* Num_IntToText(int value);
// The leading number of the text read in the C locale whatever the process's locale ('.'
// point; leading blanks skipped, the rest ignored); 0 for null or a text without one.
double Num_FromText(const char* text);
