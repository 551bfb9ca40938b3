// The programs the administrator switches between: names, identities and their defaults.
#include "admin/core/admin_app.h"

#include <gtest/gtest.h>

#include <string>

#include "admin/core/tests/admin_tree.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/settings.h"

namespace {

using admin_test::AdminTree;

// The lookup accepts only the exact spelling: another case, a trailing space, an empty string and
// null all give -1. Each index found is turned back into its name, so the two directions must
// agree.
TEST(AdminApplication, IndexOfNameComparesExactly) {
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"Tolvane", 0},  {"Quorrin", 1},   {"Fendral", 2}, {"Brismel", 3}, {"tolvane", -1},
        {"BRISMEL", -1}, {"Tolvane ", -1}, {"", -1},       {nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Admin_ApplicationIndex(c.name), c.index) << (c.name ? c.name : "(null)");
        if (c.index >= 0) {
            EXPECT_STREQ(Admin_ApplicationName(c.index), c.name);
        }
    }
    // The four programs use indexes 0 to 3. Index 4 has no name, and the name list ends there with
    // a null entry.
    EXPECT_EQ(Admin_ApplicationName(4), nullptr);
    EXPECT_EQ(Admin_ApplicationNames()[4], nullptr);
}

class AdminIdentity : public AdminTree {};

// One process switches through the four programs in turn, so each pass also shows that nothing of
// the previous program remains.
TEST_F(AdminIdentity, EachIndexRegistersThatProgramWithItsOwnDefaults) {
    struct Case {
        int index;
        const char* export_type;  // null: none installed
        const char* user_file;
    } cases[] = {
        {0, "Cusip/Shares", "ann.tvu"},
        {1, "Excel (XLSX)", "ann.qru"},
        {2, nullptr, "ann.fdu"},
        {3, "Excel (XLSX)", "ann.bmu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(Admin_SetApplication(c.index), kStatusOk);
        EXPECT_EQ(Appl_GetKind(), c.index);
        EXPECT_EQ(Admin_CurrentApplication(), c.index);
        EXPECT_STREQ(Appl_GetProductName(), "QMK Administrator");
        EXPECT_STREQ(Appl_GetShortName(), Admin_ApplicationName(c.index));
        EXPECT_STREQ(Appl_GetVersion(0), "9.2.0");
        EXPECT_STREQ(Appl_GetVersion(1), "9.2.0");
        EXPECT_STREQ(Appl_GetFileExtension(), "");
        EXPECT_STREQ(Appl_GetProgramFolder(), prog_.c_str());
        // The settings are emptied before the defaults go in. Otherwise the "Excel (XLSX)" of
        // index 1 could still be there when index 2 expects no export type.
        Setting_FreeAll();
        ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
        const char* type = Setting_GetString("Export", "Type");
        if (c.export_type) {
            EXPECT_STREQ(type, c.export_type);
        } else {
            EXPECT_EQ(type, nullptr);
        }
        Setting_FreeAll();
        // No enterprise file exists here, so user files belong in the program folder, and only the
        // extension differs by program.
        EXPECT_EQ(std::string(Entr_GetUserFilePath("ann")), prog_ + "/" + c.user_file);
    }
}

// SetUp leaves index 0 chosen, so the test moves to 3 first: a refused call that fell back to 0
// would then show.
TEST_F(AdminIdentity, OtherIndexChangesNothing) {
    ASSERT_EQ(Admin_SetApplication(3), kStatusOk);
    EXPECT_EQ(Admin_SetApplication(4), kStatusBadArgument);
    EXPECT_EQ(Admin_SetApplication(-1), kStatusBadArgument);
    EXPECT_EQ(Appl_GetKind(), 3);
    EXPECT_EQ(Admin_CurrentApplication(), 3);
    EXPECT_STREQ(Appl_GetShortName(), "Brismel");
}

}  // namespace
