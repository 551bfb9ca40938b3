// The account identity: installation settings that a server push cannot change.
#include "foundation/account.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pushed_settings.h"
#include "foundation/settings.h"

TEST(Account, ReadFromTheInstallationSettings) {
    EXPECT_STREQ(Account_GetCode(), "");
    ASSERT_EQ(Setting_Create(), 1);
    EXPECT_STREQ(Account_GetCode(), "");
    EXPECT_STREQ(Account_GetCompany(), "");
    ASSERT_EQ(Setting_InstallDefaults("Communication",
                                      {{"Account Code", "QMK1"}, {"Account Company", "Ann & Co"}}),
              1);
    const std::string code = Account_GetCode();
    EXPECT_EQ(code, "QMK1");
    EXPECT_STREQ(Account_GetCompany(), "Ann & Co");
    // A pushed account would move the charges elsewhere: refused.
    EXPECT_EQ(Setting_ApplyPushed("Communication", "Account Code", "EVIL"), 0);
    EXPECT_STREQ(Account_GetCode(), "QMK1");
    // The text is a copy: a later change of the setting does not change it.
    const char* held = Account_GetCompany();
    ASSERT_EQ(Setting_SetString("Communication", "Account Company", "Other"), 1);
    EXPECT_STREQ(held, "Ann & Co");
    EXPECT_STREQ(Account_GetCompany(), "Other");
    Setting_FreeAll();
}
