/*
 * Composes the sentence spoken for a grid row and reads the settings that govern the speech. The
 * identifier is first sorted into a kind, which decides both how it is spoken and which unit
 * follows the shares. The unit is added only when identifier and shares are read together. The
 * settings variant merely supplies the read field and leaves the composing to the main function.
 */
#include "valuation/core/read_aloud.h"

#include <cctype>

#include "engine/product_options.h"
#include "foundation/ident.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "valuation/core/grid_columns.h"

namespace {

// Picks the unit; kOther also covers extraction failures and placeholders, which are therefore
// counted in shares.
enum class Kind { kOther, kCash, kCrypto, kMetal, kCurrency };

// Currencies read without a plural "s": China yuan, Japan yen, the two won, baht and the rands.
bool CurrencyWithoutPlural(int code) {
    for (int c : {33, 80, 85, 86, 151, 175, 176})
        if (c == code) return true;
    return false;
}

// "Morning Gold" and the others by the metal table's code; nothing for the rest.
const char* MetalWords(int code) {
    static const char* const kWords[] = {"",
                                         "Morning Gold",
                                         "Afternoon Gold",
                                         "Silver",
                                         "Morning Platinum",
                                         "Afternoon Platinum",
                                         "Morning Palladium",
                                         "Afternoon Palladium"};
    // Code 0 has an empty entry so that the codes index the table directly; the range test keeps
    // other codes out of it.
    return code >= 1 && code <= 7 ? kWords[code] : "";
}

// The currency's unit: its name from the first later word in lower case other than "and".
std::string CurrencyUnit(const std::string& name) {
    // The first word is never tested. "Trinidad and Tobago dollar" would pass over "and" and the
    // capitalized "Tobago" and give "dollar"; a name with no such word gives an empty unit.
    for (std::size_t blank = name.find(' '); blank != std::string::npos;
         blank = name.find(' ', blank + 1)) {
        const std::size_t word = blank + 1;
        if (word >= name.size() || !std::islower(static_cast<unsigned char>(name[word]))) continue;
        if (name.substr(word, name.find(' ', word) - word) == "and") continue;
        return name.substr(word);
    }
    return {};
}

// Turns a shares text into words: "-12.345" becomes " negative 12 point 3 4 5", while "1.25" keeps
// its two decimals together as "1 point 25".
std::string Spelled(std::string_view shares) {
    std::string text(shares);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t end = point + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // Counts the digits right after the first point; whatever follows them is kept unchanged.
        if (end - point - 1 > 2) {
            std::string digits;
            for (std::size_t i = point + 1; i < end; ++i) {
                if (!digits.empty()) digits += ' ';
                digits += text[i];
            }
            text = text.substr(0, point + 1) + digits + text.substr(end);
        }
    }
    std::string out;
    for (char c : text) {
        if (c == '-') {
            out += " negative ";
        } else if (c == '.') {
            out += " point ";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ReadAloud_Text(std::string_view identifier, std::string_view shares,
                           std::string_view field, int column) {
    if (identifier.empty()) return {};
    const std::string id(identifier);
    // Reading both ignores the column. A single field is spoken only on its own column, and an
    // unknown field leaves all three flags false, so the text stays empty.
    const bool both = field == kReadIdentifierAndShares;
    const bool say_id = both || (field == kReadIdentifier && column == GridCol::kIdentifier);
    const bool say_shares = both || (field == kReadShares && column == GridCol::kShares);

    Kind kind = Kind::kOther;
    int currency = 0;
    std::string id_part;
    // These tests return 0 for a match, and the first match wins, so their order decides the kind.
    if (Ident_IsErrorCode(id.c_str()) == 0) {
        id_part = "Extraction failure";
    } else if (Ident_IsPlaceholder(id.c_str()) == 0) {
        id_part = "Identifier Placeholder";
    } else if (Ident_IsCash(id.c_str()) == 0) {
        kind = Kind::kCash;
        id_part = "Cash";
    } else if (Crypto_IsIdentifier(id.c_str()) == 0) {
        kind = Kind::kCrypto;
        // The lookups by text skip the identifier's first character; the identifier is not empty
        // here, so the pointer stays within the string.
        id_part = Crypto_GetName(Crypto_FromText(id.c_str() + 1), "");
    } else if (Metal_IsIdentifier(id.c_str()) == 0) {
        kind = Kind::kMetal;
        id_part = MetalWords(Metal_FromText(id.c_str() + 1));
    } else if (Currency_IsIdentifier(id.c_str()) == 0) {
        kind = Kind::kCurrency;
        currency = Currency_FromText(id.c_str() + 1);
        id_part = Currency_GetName(currency, "");
    } else {
        // Blanks between the characters make the voice spell them: "ABC" becomes "A B C".
        for (char c : id) {
            if (!id_part.empty()) id_part += ' ';
            id_part += c;
        }
    }

    std::string text;
    if (say_id) text = id_part + (both ? ", " : "");
    if (say_shares) text += Spelled(shares);
    if (both) {
        std::string unit;
        switch (kind) {
            case Kind::kCurrency:
                unit = CurrencyUnit(Currency_GetName(currency, ""));
                break;
            case Kind::kCash:
                unit = "dollar";
                break;
            case Kind::kMetal:
                unit = "troy ounce";
                break;
            case Kind::kCrypto:
                unit = "token";
                break;
            default:
                unit = "share";
                break;
        }
        // Compares the text, not the value, so "1.0" still takes the plural.
        const bool one = shares == "1" || shares == "-1";
        const bool no_plural = kind == Kind::kCurrency && CurrencyWithoutPlural(currency);
        // A currency whose name yields no unit is read as a bare number.
        if (!unit.empty()) text += " " + unit + (one || no_plural ? "" : "s");
    }
    return text;
}

std::string ReadAloud_TextBySettings(std::string_view identifier, std::string_view shares,
                                     int column) {
    const char* field = Setting_GetString("Input", "Read Field");
    // A missing or empty setting means the default; passing it on as it is would match no field
    // and say nothing.
    return ReadAloud_Text(identifier, shares, field && *field ? field : kReadIdentifierAndShares,
                          column);
}

int ReadAloud_Rate() {
    const char* speed = Setting_GetString("Input", "Read Speed");
    return Opt_ReadSpeedValue(speed && *speed ? speed : "Default");
}

bool ReadAloud_Enabled() {
    return Setting_GetBool("Input", "Read Grid");
}
