/*
 * Expands typed identifiers in place, first through the shortcut settings and then through the
 * savings-bond form. The bond step reads the shortcut's result, so a shortcut may itself yield a
 * bond code. Check digits come from trying three calculators in turn on the same buffer.
 */
#include "engine/shortcuts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

// Counts the terminator: with a limit of 21 characters, a 64-byte buffer still yields 22.
std::size_t Capacity(std::size_t size) {
    return size < kPortIdentifierMax + 1 ? size : kPortIdentifierMax + 1;
}

void Append(char* identifier, std::size_t size, const char* digit) {
    if (!digit || !*digit) return;
    const std::size_t length = std::strlen(identifier);
    // The text is added whole or not at all; the extra 1 is the terminator.
    if (length + std::strlen(digit) + 1 > Capacity(size)) return;
    std::strcat(identifier, digit);
}

// Each calculator reads the buffer as the one before left it, so a digit just added changes what
// the next one sees.
void AppendCheckDigit(char* identifier, std::size_t size) {
    Append(identifier, size, Cusip_CheckDigit(identifier));
    Append(identifier, size, Sedol_CheckDigit(identifier));
    char isin[2] = {};
    Append(identifier, size, Isin_CheckDigit(identifier, isin));
}

// The savings-bond identifier for "E" or "H" and four characters whose leading digits give
// YYMM ("E101X" and "E0101" both name January 2001); empty when the text is not that form or
// no bond of the series was issued in the month.
std::string SavingsBond(const char* text) {
    if (std::strlen(text) != 5 || (text[0] != 'E' && text[0] != 'H')) return {};
    int n = 0;
    for (int i = 1; i < 5 && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    // "E101X" stops at X with n = 101 and gives 200101; "E9912" gives 199912. Without leading
    // digits n is 0, so the month is 0 and the text is rejected.
    const int month_code = n > 2700 ? n + 190000 : n + 200000;
    const int month = month_code % 100;
    if (month < 1 || month > 12) return {};
    char date_text[16];
    std::snprintf(date_text, sizeof date_text, "%06d01", month_code);
    const DateSerial issued = Date_Parse(date_text, kDateYyyymmdd);
    const char* bond = text[0] == 'E' ? SavingsBond_SeriesE(issued) : SavingsBond_SeriesH(issued);
    return bond ? std::string(bond) : std::string();
}

}  // namespace

StatusCode Port_ExpandShortcut(char* identifier, std::size_t size) {
    if (!identifier || size == 0) return kStatusBadArgument;
    StatusCode result = kStatusBadArgument;
    if (Setting_GetBool("Input", "Use Shortcuts")) {
        if (const char* value = Setting_GetString("Shortcut", identifier)) {
            Str_Copy(identifier, value, Capacity(size));
        }
        result = kStatusOk;
    }
    const std::string bond = SavingsBond(identifier);
    if (bond.empty()) return result;
    Str_Copy(identifier, bond.c_str(), Capacity(size));
    if (Setting_GetBool("Input", "Check Digit")) AppendCheckDigit(identifier, size);
    return kStatusOk;
}

void Port_AddCheckDigit(char* identifier, std::size_t size, int force) {
    if (!identifier || size == 0) return;
    if (!force && !Setting_GetBool("Input", "Check Digit")) return;
    AppendCheckDigit(identifier, size);
}
