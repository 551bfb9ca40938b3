// The enterprise file's installation values, groups and users as the administrator writes them.
#include "admin/core/entr_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "admin/core/edit_cycles.h"
#include "admin/core/entr_files.h"
#include "admin/core/tests/admin_tree.h"
#include "foundation/entr.h"
#include "foundation/password.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

using admin_test::AdminTree;
using admin_test::Golden;
using qmk_test::ReadFile;

// Test bodies call the Entr_ setters and getters inside the edit callback of EditAndSave, and
// compare the file on disk only after that call has returned and the run has saved. What a getter
// shows inside the callback is therefore the state before saving.
class EntrRecords : public AdminTree {
protected:
    // One enterprise run over the file as the lines give it (none: no file), confirmed with OK.
    void EditAndSave(const std::vector<std::string>& start, const std::function<void()>& edit) {
        // An empty start writes nothing and also removes nothing. A second call in the same test
        // thus goes on from the file the first one saved, and a loop that needs a fresh
        // installation has to remove the file itself.
        if (!start.empty()) Write(EntrFile(), start);
        // Returning true stands for the OK button. A failed ASSERT in here or in an edit leaves
        // only that function, so the test body still goes on to its own file checks.
        ASSERT_EQ(Admin_EditEnterprise([&] {
                      edit();
                      return true;
                  }),
                  kStatusOk)
            << Status_GetText(kStatusAppError);
    }

    std::string Upper(std::string text) const {
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char can hold for non-ASCII path bytes.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
    std::string Backslashed(std::string text) const {
        // The path changes in two ways at once, separators and a trailing one: "/a/b" becomes
        // "\a\b\".
        std::replace(text.begin(), text.end(), '/', '\\');
        return text + "\\";
    }
};

TEST_F(EntrRecords, InstallValuesFollowTheirRemovalRules) {
    // All three values are present at the start, so a comparison of the whole file shows both that
    // the intended one went and that the other two stayed.
    const std::vector<std::string> office = {"[Enterprise.Install]", "Name = Old Office",
                                             "Admin = Pat Admin", "Contact = ext. 12"};
    // A null golden marks the case whose expected text contains prog_; it can't be a fixed file
    // and is put together in the loop.
    struct Case {
        const char* name;
        std::function<StatusCode()> set;
        const char* golden;
    };
    const Case cases[] = {
        {"empty name removes Name", [] { return Entr_SetInstallName(""); }, "install_no_name.ini"},
        {"QMK Office is stored like any name", [] { return Entr_SetInstallName("QMK Office"); },
         "install_qmk_office.ini"},
        {"the own folder in other case removes Name",
         [&] { return Entr_SetInstallName(Upper(prog_).c_str()); }, "install_no_name.ini"},
        {"the own folder with other separators removes Name",
         [&] { return Entr_SetInstallName(Backslashed(prog_).c_str()); }, "install_no_name.ini"},
        {"a folder beside the own one is a name",
         [&] { return Entr_SetInstallName((prog_ + "x").c_str()); }, nullptr},
        {"QMK Administrator removes Admin", [] { return Entr_SetAdminName("QMK Administrator"); },
         "install_no_admin.ini"},
        {"empty contact removes Contact", [] { return Entr_SetContact(""); },
         "install_no_contact.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes the office lines again, so a value removed by one case is back for the
        // next.
        EditAndSave(office, [&] { EXPECT_EQ(c.set(), kStatusOk); });
        const std::string written = ReadFile(EntrFile());
        if (c.golden) {
            EXPECT_EQ(written, Golden(c.golden));
        } else {
            // The line end is part of the search, so the value has to stop right after the added
            // "x".
            EXPECT_NE(written.find("Name = " + prog_ + "x\r\n"), std::string::npos) << written;
        }
    }
}

TEST_F(EntrRecords, DataPathIsStoredUnlessItIsTheDefaultBeneath) {
    struct Case {
        const char* name;
        std::string path;
        std::string expected;  // the file written on an empty installation
    };
    // The program folder counts as the default and leaves nothing in the file, while an empty path
    // is a value of its own and is written as an empty Data line. The alias has to arrive in the
    // file with its angle brackets.
    const Case cases[] = {
        {"the default data folder", prog_, ""},
        {"an alias path, unexpanded", "<Application Data>/QMK Systems",
         "[Enterprise.Install]\r\nData = <Application Data>/QMK Systems\r\n"},
        {"empty: the install folder", "", "[Enterprise.Install]\r\nData = \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file would otherwise be the start of this one. The result is ignored
        // because on the first pass there may be nothing to remove.
        std::remove(EntrFile().c_str());
        EditAndSave({}, [&] { EXPECT_EQ(Entr_SetDataPath(c.path.c_str()), kStatusOk); });
        EXPECT_EQ(ReadFile(EntrFile()), c.expected);
    }
}

TEST_F(EntrRecords, GroupWithoutNameIsKeptByItsSaveKey) {
    // The first call gives the group a name so that the second one really has something to take
    // away; the section must outlive it.
    EditAndSave({}, [] {
        EXPECT_EQ(Entr_SetGroup("Sales", "Sales Team"), kStatusOk);
        EXPECT_EQ(Entr_SetGroup("Sales", ""), kStatusOk);
    });
    EXPECT_EQ(ReadFile(EntrFile()), Golden("group_without_name.ini"));
}

TEST_F(EntrRecords, GroupsAreListedWithoutCaseAndNoneFirst) {
    // The groups are added out of order, and the lists are read before anything is saved, so the
    // order must come from the listing and not from the file.
    EditAndSave({}, [] {
        for (const char* id : {"beta", "Alpha", "gamma"})
            EXPECT_EQ(Entr_SetGroup(id, ""), kStatusOk);
        EXPECT_EQ(Entr_ListGroups(false), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
        EXPECT_EQ(Entr_ListGroups(true),
                  (std::vector<std::string>{"[None]", "Alpha", "beta", "gamma"}));
        // Positions count from 0 in the list without "[None]": 1 is "beta", whereas in the longer
        // list it would be "Alpha". Position 3 is one past the end and gives an empty string, not
        // an error.
        EXPECT_EQ(Entr_GetGroupAt(1), "beta");
        EXPECT_EQ(Entr_GetGroupAt(3), "");
        EXPECT_EQ(Entr_GroupExists("GAMMA"), kStatusOk);
        EXPECT_EQ(Entr_GroupExists("delta"), kStatusNotFound);
    });
}

TEST_F(EntrRecords, NoneGroupInAnyCaseStoresNoGroup) {
    for (const char* none : {"[None]", "[none]", "[NONE]", ""}) {
        SCOPED_TRACE(none);
        std::remove(EntrFile().c_str());
        EditAndSave({}, [&] {
            // A group is stored first so that the last call has to remove it. The name gives the
            // user something else to keep, and all four spellings must end in the same file.
            EXPECT_EQ(Entr_SetUserGroup("ann", "Sales"), kStatusOk);
            EXPECT_EQ(Entr_SetUserName("ann", "Ann Smith"), kStatusOk);
            EXPECT_EQ(Entr_SetUserGroup("ann", none), kStatusOk);
        });
        EXPECT_EQ(ReadFile(EntrFile()), Golden("user_without_group.ini"));
    }
}

TEST_F(EntrRecords, PasswordIsKeptHashedAndRemovedWhenEmptied) {
    // Declared outside the callback because the saved file is compared with the stored form after
    // the run.
    std::string stored;
    EditAndSave({}, [&] {
        ASSERT_EQ(Entr_SetUserPass("ann", "Secret1"), kStatusOk);
        stored = Entr_GetUserPass("ann");
        EXPECT_TRUE(Password_IsHashed(stored.c_str()));
        EXPECT_TRUE(Password_Matches(stored.c_str(), "Secret1"));
        // The password is case-sensitive, unlike the login, which is found below as "ANN" although
        // it was stored as "ann".
        EXPECT_FALSE(Password_Matches(stored.c_str(), "secret1"));
        // The stored form handed back keeps the password.
        ASSERT_EQ(Entr_SetUserPass("ann", stored.c_str()), kStatusOk);
        EXPECT_EQ(Entr_GetUserPass("ann"), stored);
    });
    const std::string written = ReadFile(EntrFile());
    EXPECT_EQ(written.find("Secret1"), std::string::npos);
    EXPECT_NE(written.find("Pass = " + stored + "\r\n"), std::string::npos) << written;
    // Loading again makes the check run on what the file holds and not on what the edit left in
    // memory.
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CheckPassword("ANN", "Secret1"), kStatusOk);

    // Starts from the file saved above, so there is a password to remove. The user's section
    // stays, held by its Save key alone.
    EditAndSave({}, [] { EXPECT_EQ(Entr_SetUserPass("ann", ""), kStatusOk); });
    EXPECT_EQ(ReadFile(EntrFile()), "[Enterprise.User.ann]\r\nSave = TRUE\r\n");
}

TEST_F(EntrRecords, SavingReplacesOldClearPasswords) {
    // The edit does nothing, so the hashing must come from the saving itself. Bob's empty password
    // has to stay empty and not turn into the hash of an empty text.
    EditAndSave({"[Enterprise.User.ann]", "Name = Ann", "Pass = Secret1", "Save = TRUE",
                 "[Enterprise.User.bob]", "Pass = ", "Save = TRUE"},
                [] {});
    ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
    const std::string ann = Entr_GetUserPass("ann");
    EXPECT_TRUE(Password_IsHashed(ann.c_str()));
    EXPECT_TRUE(Password_Matches(ann.c_str(), "Secret1"));
    EXPECT_EQ(Entr_GetUserPass("bob"), "");
    EXPECT_EQ(Entr_GetUserName("ann"), "Ann");
}

TEST_F(EntrRecords, DeletingSalesRemovesTheSectionSpelledSales) {
    // The section is spelled "sales" and the calls say "Sales", so the deletion must ignore case.
    // "Nowhere" has no section, and deleting it must leave the rest of the file as it is.
    EditAndSave({"[Enterprise.Group.sales]", "Name = Sales Team", "Save = TRUE",
                 "[Enterprise.Group.North]", "Save = TRUE"},
                [] {
                    EXPECT_EQ(Entr_GroupExists("Sales"), kStatusOk);
                    Entr_DeleteGroup("Sales");
                    Entr_DeleteGroup("Nowhere");
                });
    EXPECT_EQ(ReadFile(EntrFile()), Golden("group_sales_deleted.ini"));
}

TEST_F(EntrRecords, UserRowsAndCountsFollowTheGroupSections) {
    // Ann and bob spell their group differently from the section "Sales", carl names a group that
    // has no section, and dora names none.
    EditAndSave({"[Enterprise.Group.Sales]", "Save = TRUE", "[Enterprise.User.carl]",
                 "Group = ghost", "Save = TRUE", "[Enterprise.User.Ann]", "Name = Ann Smith",
                 "Group = SALES", "Save = TRUE", "[Enterprise.User.bob]", "Group = sales",
                 "Save = TRUE", "[Enterprise.User.dora]", "Save = TRUE"},
                [] {
                    const std::vector<EntrUserRow> rows = Entr_ListUserRows();
                    // The size is asserted first because the checks below index the rows directly;
                    // sorted without case they are Ann, bob, carl, dora.
                    ASSERT_EQ(rows.size(), 4u);
                    const std::vector<std::string> logins = Entr_ListUsers();
                    for (size_t i = 0; i < rows.size(); ++i) {
                        SCOPED_TRACE(logins[i]);
                        EXPECT_EQ(rows[i].login, logins[i]);
                        EXPECT_EQ(rows[i].name, Entr_GetUserName(logins[i].c_str()));
                        EXPECT_EQ(rows[i].group, Entr_GetUserGroup(logins[i].c_str()));
                    }
                    EXPECT_EQ(rows[0].login, "Ann");
                    // The file says "SALES" for Ann, but the row carries the spelling of the
                    // group's section.
                    EXPECT_EQ(rows[0].group, "Sales");
                    EXPECT_EQ(rows[2].group, "") << "a group without section is none";
                    EXPECT_EQ(Entr_CountGroupUsers("sales"), 2);
                    // Carl's entry says "ghost", yet he is not counted, since a group without a
                    // section has no users.
                    EXPECT_EQ(Entr_CountGroupUsers("ghost"), 0);
                    EXPECT_EQ(Entr_GetUserAt(1), "bob");
                    EXPECT_EQ(Entr_UserExists("DORA"), kStatusOk);
                    EXPECT_EQ(Entr_UserExists("eve"), kStatusNotFound);
                });
}

TEST_F(EntrRecords, IdsThatCouldNameOtherFilesAreRefused) {
    EditAndSave({}, [] {
        for (const char* id : {"", "../x", "a/b", "a\\b"}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(Entr_SetGroup(id, "G"), kStatusBadArgument);
            EXPECT_EQ(Entr_SetUserName(id, "U"), kStatusBadArgument);
        }
    });
    // The refused calls must not leave a section behind, not even an empty one.
    EXPECT_EQ(ReadFile(EntrFile()), "");
}

// Case, separator style, doubled separators and a trailing separator make no difference. A common
// beginning is not enough ("/opt/qmk2" differs from "/opt/qmk"), and an empty path equals only
// another empty one.
TEST(PathEqual, ComparesNormalisedLowerCasePaths) {
    struct Case {
        const char* a;
        const char* b;
        int equal;
    } cases[] = {
        {"/opt/QMK", "/opt/qmk", 1},   {"/opt/qmk/", "/opt/qmk", 1},
        {"\\opt\\qmk", "/opt/qmk", 1}, {"/opt//qmk", "/opt/qmk", 1},
        {"/opt/qmk2", "/opt/qmk", 0},  {"QMK Office", "/opt/qmk", 0},
        {"", "/opt/qmk", 0},           {"", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path_Equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

}  // namespace
