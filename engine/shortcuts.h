// Identifier shortcuts and check digits: turning what users type into the identifier the
// pricing service knows.
//
// Shortcuts are the settings of section "Shortcut" (typed text as key, compared without letter
// case; the identifier as value), used while "Input"/"Use Shortcuts" is true. A savings bond is
// typed as "E" (Series E/EE) or "H" (Series H/HH) and four characters whose leading digits are
// the issue month YYMM as a number (so "E101X" and "E801 " are January 2001 and January 2008);
// a number above 2700 means 19YY, else 20YY. "Input"/"Check Digit" makes both operations append
// check digits. Identifiers are changed in place and hold at most 21 characters (less when the
// buffer is smaller).
#pragma once

#include <cstddef>

#include "foundation/status.h"

// Applies the shortcut table and the savings-bond form to the identifier in a buffer of size
// bytes. 0 when the shortcut table is on or a savings-bond form was expanded, else -202.
[[nodiscard]] StatusCode Port_ExpandShortcut(char* identifier, std::size_t size);

template <std::size_t N>
[[nodiscard]] StatusCode Port_ExpandShortcut(char (&identifier)[N]) {
    return Port_ExpandShortcut(identifier, N);
}

// Appends at most one check digit (CUSIP for an 8-character base, then SEDOL for 6, then ISIN
// for 11) when "Input"/"Check Digit" is true or force is non-zero; a digit that would not fit
// the buffer of size bytes is not appended.
void Port_AddCheckDigit(char* identifier, std::size_t size, int force);

template <std::size_t N>
void Port_AddCheckDigit(char (&identifier)[N], int force) {
    Port_AddCheckDigit(identifier, N, force);
}
