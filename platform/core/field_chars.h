// The characters a typed one-line field takes: its kind (the low byte of its kind and flags)
// decides which characters may be typed or pasted; pasted text keeps only those, without line
// ends or other control bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum FieldKind : uint32_t {
    kStringInteger = 1,
    kStringReal = 2,
    kStringText = 3,
    kStringPath = 4,
    kStringFileName = 5,
    kStringAlnum = 6,
    kStringDate = 7,
    kStringIdentifier = 8,
    kStringCharSet = 9,
    kStringMasked = 16,
    kStringEmail = 17,
    kStringPhone = 18,
};

enum FieldFlag : uint32_t {
    kStringUpper = 0x100,
    kStringPassword = 0x200,
    kStringSpace = 0x400,
    kStringExtraFirst = 0x800,
};

// A kind with its flags, as FieldChars::kind_flags holds them.
constexpr uint32_t operator|(FieldKind kind, FieldFlag flag) {
    return static_cast<uint32_t>(kind) | static_cast<uint32_t>(flag);
}

// What a field allows besides its kind.
struct FieldChars {
    uint32_t kind_flags = kStringText;
    double minimum = 0;   // a '-' is allowed in number fields when below 0
    std::string charset;  // the characters of a character-set field
    std::string extra;    // with kStringExtraFirst: characters allowed first only
};

// True when ch may be typed (pasted: from the clipboard) with the selection starting at
// sel_start. Control bytes always pass (the editing keys).
bool FieldChars_Accepts(const FieldChars& field, int sel_start, char ch, bool pasted);

// The pasted text as the field takes it at sel_start: the accepted characters without control
// bytes, upper-cased for kStringUpper.
std::string FieldChars_FilterPaste(const FieldChars& field, int sel_start, std::string_view text);

}  // namespace plat
