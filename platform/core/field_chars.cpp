/*
 * Decides byte by byte what a one-line field takes. FieldChars_Accepts first passes control bytes,
 * then what the flags add, then what the kind allows. FieldChars_FilterPaste runs each pasted byte
 * through it and keeps no state between calls.
 */
#include "platform/core/field_chars.h"

#include <cstring>

namespace plat {
namespace {

// Pasted numbers may carry the operators of an expression and grouping characters.
constexpr const char* kPasteExtras = "()*+-./Xx";

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiAlnum(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool In(const char* set, char c) {
    // strchr also finds the terminator, so without the first test a zero byte would belong to
    // every set.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool IsControl(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    // Where char is signed, bytes from 0x80 up would be negative and count as control without the
    // cast.
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool FieldChars_Accepts(const FieldChars& field, int sel_start, char ch, bool pasted) {
    if (IsControl(ch)) return true;
    const uint32_t kind_flags = field.kind_flags;
    if (kind_flags & kStringSpace) {
        if (ch == ' ') return true;
    } else if ((kind_flags & kStringExtraFirst) && sel_start == 0 && In(field.extra.c_str(), ch)) {
        return true;
    }
    // The mask drops the flags: 0x801 gives 1, kStringInteger.
    switch (kind_flags & 0xFF) {
        case kStringInteger:
            // Characters are judged singly, not the number they form: with a minimum of -5, "1-2"
            // passes.
            return IsAsciiDigit(ch) || (ch == '-' && field.minimum < 0) ||
                   (pasted && In(kPasteExtras, ch));
        case kStringReal:
            return IsAsciiDigit(ch) || ch == '.' || (ch == '-' && field.minimum < 0) ||
                   (pasted && In(kPasteExtras, ch));
        case kStringText:
        case kStringDate:
        case kStringMasked:
            return true;
        case kStringPath:
        case kStringFileName:
            return !In("\"*<>?|", ch);
        case kStringAlnum:
            return IsAsciiAlnum(ch);
        case kStringIdentifier:
            return IsAsciiAlnum(ch) || In("-._", ch);
        case kStringCharSet:
            // An empty charset refuses every character that gets this far.
            return In(field.charset.c_str(), ch);
        case kStringEmail:
            return IsAsciiAlnum(ch) || In("-._@", ch);
        case kStringPhone:
            return IsAsciiDigit(ch) || In(kPasteExtras, ch);
        default:
            return false;
    }
}

std::string FieldChars_FilterPaste(const FieldChars& field, int sel_start, std::string_view text) {
    std::string filtered;
    for (const char ch : text) {
        // Line ends and other control bytes never go into a one-line field.
        if (IsControl(ch) || !FieldChars_Accepts(field, sel_start, ch, true)) continue;
        // Only ASCII letters change: 'a' (97) becomes 'A' (65), while accented bytes stay as they
        // are.
        const bool upper = (field.kind_flags & kStringUpper) && ch >= 'a' && ch <= 'z';
        filtered += upper ? static_cast<char>(ch - 32) : ch;
    }
    return filtered;
}

}  // namespace plat
