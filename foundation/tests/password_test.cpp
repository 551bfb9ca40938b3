/*
 * Checks that a password is stored as a salted hash and compared correctly with what is typed.
 * Password_Hash writes scheme, iteration count, salt and hash as fields separated by dollar signs,
 * so Password_Matches needs only the stored text and the typed one. A stored text may also be
 * clear, and an empty password stays empty instead of being hashed.
 */
#include "foundation/password.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Few iterations keep the tests fast; the count travels with the hash.
constexpr int kFast = 1000;

TEST(Password, HashHasTheStoredFormAndAFreshSalt) {
    const std::string a = Password_Hash("correct horse", kFast);
    // In base64, 22 characters and two pads are a salt of 16 bytes, and 86 and two pads are the 64
    // bytes of a SHA-512 result.
    const std::regex form(R"(\$pbkdf2-sha512\$1000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{86}==)");
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(Password_Hash("correct horse", kFast), a) << "each hash gets its own salt";
    EXPECT_EQ(a.find("correct"), std::string::npos);
    EXPECT_EQ(Password_IsHashed(a.c_str()), 1);
    EXPECT_EQ(Password_Matches(a.c_str(), "correct horse"), 1);
}

// The same call handles hashed and clear stored texts, and null counts as empty on either side.
TEST(Password, MatchesExactlyThePasswordHashedOrClear) {
    const std::string hashed = Password_Hash("Tr0ub4dor&3", kFast);
    struct Case {
        const char* name;
        const char* stored;
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {"hashed, same", hashed.c_str(), "Tr0ub4dor&3", 1},
        {"hashed, other case", hashed.c_str(), "tr0ub4dor&3", 0},
        {"hashed, prefix only", hashed.c_str(), "Tr0ub4dor", 0},
        {"hashed, longer", hashed.c_str(), "Tr0ub4dor&33", 0},
        {"hashed, empty typed", hashed.c_str(), "", 0},
        {"clear, same", "Secret", "Secret", 1},
        {"clear, other case", "Secret", "secret", 0},
        {"clear, trailing blank", "Secret", "Secret ", 0},
        {"clear, empty stored needs empty", "", "", 1},
        {"clear, empty stored refuses text", "", "x", 0},
        {"null stored counts as empty", nullptr, "", 1},
        {"null typed counts as empty", "x", nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Password_Matches(c.stored, c.typed), c.expected) << c.name;
    }
}

TEST(Password, DamagedHashesMatchNothing) {
    const std::string good = Password_Hash("pw", kFast);
    const size_t last = good.rfind('$');
    // The scheme with its two dollar signs takes positions 0 to 14, so a search from 15 skips the
    // count and finds the dollar sign before the salt.
    const std::string salt_and_hash = good.substr(good.find('$', 15));  // "$salt$hash"
    struct Case {
        const char* name;
        std::string stored;
    };
    // Each row damages one part of a good hash. Cutting four characters leaves 84, still
    // well-formed base64 but only 63 bytes. The changed byte picks B if the hash starts with A, so
    // it really differs.
    const Case cases[] = {
        {"no fields", "$pbkdf2-sha512$"},
        {"count not a number", "$pbkdf2-sha512$abc" + salt_and_hash},
        {"count zero", "$pbkdf2-sha512$0" + salt_and_hash},
        {"count beyond the bound", "$pbkdf2-sha512$99999999999" + salt_and_hash},
        {"hash not base64", good.substr(0, last + 1) + "!!!!"},
        {"hash cut", good.substr(0, good.size() - 4)},
        {"hash empty", good.substr(0, last + 1)},
        {"one byte changed",
         good.substr(0, last + 1) + (good[last + 1] == 'A' ? "B" : "A") + good.substr(last + 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Password_Matches(c.stored.c_str(), "pw"), 0) << c.name << ": " << c.stored;
    }
    // The undamaged hash still matches, so the refusals above come from the damage.
    EXPECT_EQ(Password_Matches(good.c_str(), "pw"), 1);
}

TEST(Password, EmptyPasswordStaysEmpty) {
    EXPECT_EQ(Password_Hash(""), "");
    EXPECT_EQ(Password_Hash(nullptr), "");
    EXPECT_EQ(Password_Hash("x", 0), "");
    EXPECT_EQ(Password_IsHashed(""), 0);
    EXPECT_EQ(Password_IsHashed("$pbkdf2-sha256$1$a$b"), 0);
}

}  // namespace
