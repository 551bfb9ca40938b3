// Secrets at rest: sealed with the user's own key, plain values of older files still read, a
// value that cannot be opened reads as empty and its log line names only the key.
#include "foundation/secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

// The settings layers are created for each test because some tests keep their sealed values in
// them.
class Secret : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Setting_Create(), 1); }
    void TearDown() override { Setting_FreeAll(); }
};

TEST_F(Secret, SealedTextHidesThePlainTextAndOpensBack) {
    // The same text is sealed twice on purpose: equal results would show which stored secrets are
    // alike.
    const std::string a = Secret_Protect("hunter2");
    const std::string b = Secret_Protect("hunter2");
    ASSERT_EQ(a.rfind(kSecretPrefix, 0), 0u) << a;
    EXPECT_EQ(a.find("hunter2"), std::string::npos);
    EXPECT_NE(a, b) << "each seal takes a fresh nonce";
    std::string plain;
    EXPECT_EQ(Secret_Reveal(a, &plain), 1);
    EXPECT_EQ(plain, "hunter2");
    EXPECT_EQ(Secret_Reveal(b, &plain), 1);
    EXPECT_EQ(plain, "hunter2");
    // Empty text is not sealed, so an empty secret stays recognisable as empty in the store.
    EXPECT_EQ(Secret_Protect(""), "");
}

TEST_F(Secret, KeyFileIsTheUsersAloneWithModeSixHundred) {
    // Sealing needs the key, so after this call the key file must exist and can be examined.
    ASSERT_FALSE(Secret_Protect("x").empty());
    struct stat st {};
    ASSERT_EQ(stat(Secret_KeyPath().c_str(), &st), 0) << Secret_KeyPath();
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(Secret, RevealTable) {
    std::string sealed = Secret_Protect("p@ss word");
    std::string flipped = sealed;
    // Changes the last digit whatever it was: "0" becomes "1" and anything else becomes "0", so
    // the stored text differs in one place.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    // Text without the prefix is returned as it stands. With the prefix it must decode and pass
    // the tag check, otherwise the result is 0.
    struct Row {
        const char* name;
        std::string stored;
        int ok;
        const char* plain;
    } rows[] = {
        {"sealed", sealed, 1, "p@ss word"},
        {"plain value of an older file", "old-clear", 1, "old-clear"},
        {"empty", "", 1, ""},
        {"tag broken", flipped, 0, ""},
        {"not hex", std::string(kSecretPrefix) + "zz", 0, ""},
        {"too short for nonce and tag", std::string(kSecretPrefix) + "00ff", 0, ""},
    };
    for (const Row& row : rows) {
        // Starts with a leftover text to show that a failed reveal also empties the output.
        std::string plain = "left over";
        EXPECT_EQ(Secret_Reveal(row.stored, &plain), row.ok) << row.name;
        EXPECT_EQ(plain, row.plain) << row.name;
    }
}

TEST_F(Secret, SettingsStoreSealedAndReadPlain) {
    ASSERT_EQ(Setting_SetSecret("Communication", "Internet Proxy Pass (Secure)", "Pw-1"), 1);
    // The ordinary getter returns the stored form, while Setting_GetSecret opens it.
    const std::string raw = Setting_GetString("Communication", "Internet Proxy Pass (Secure)");
    EXPECT_EQ(raw.rfind(kSecretPrefix, 0), 0u);
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass (Secure)"), "Pw-1");
    ASSERT_STREQ(Setting_GetSecureProxyPass(), "Pw-1");

    // The secure proxy password is withheld when the system's log-on is used.
    ASSERT_EQ(Setting_SetBool("Communication", "Internet Proxy SSPI (Secure)", 1), 1);
    EXPECT_EQ(Setting_GetSecureProxyPass(), nullptr);
    ASSERT_EQ(Setting_SetBool("Communication", "Internet Proxy SSPI (Secure)", 0), 1);

    // A plain setter stores the text unsealed, and the secret getter still reads it.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass", "typed-before"), 1);
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass"), "typed-before");
    EXPECT_EQ(Setting_GetSecret("Communication", "Missing"), "");
    // Storing an empty secret leaves an empty string in place of the old value.
    ASSERT_EQ(Setting_SetSecret("Communication", "Internet Proxy Pass", ""), 1);
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Proxy Pass"), "");
}

TEST_F(Secret, ValueSealedUnderAnotherKeyReadsEmpty) {
    const std::string sealed = Secret_Protect("other-users");
    ASSERT_FALSE(sealed.empty());
    const std::string key_path = Secret_KeyPath();
    const std::string saved = key_path + ".saved";
    // With the key file moved away, the next seal has to make a new one.
    ASSERT_EQ(std::rename(key_path.c_str(), saved.c_str()), 0);
    // A new key: what the old one sealed no longer opens.
    ASSERT_FALSE(Secret_Protect("mine").empty());
    // Stored through the plain setter so the text sealed under the old key is not sealed again.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass", sealed.c_str()), 1);
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass"), "");
    // The rename replaces the new key with the old one. The same stored value then opens, so the
    // failed read left it untouched and the key change took effect within the running process.
    ASSERT_EQ(std::rename(saved.c_str(), key_path.c_str()), 0);
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass"), "other-users");
}

}  // namespace
