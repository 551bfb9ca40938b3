/*
 * Checks how a run's settings are stacked from INI files, which file and folder each layer comes
 * from, and how logins, passwords and saves behave. The fixture builds a real folder tree and an
 * enterprise file, and the tests write product, group and user files into it. Most checks then
 * load the stack and read back one probe key, or compare files byte for byte. The loaded settings
 * are state shared by the whole process, so a test frees them before it builds the next stack, and
 * the fixture frees them at the end.
 */
#include "foundation/entr.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/appl.h"
#include "foundation/password.h"
#include "foundation/setting_place.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::MakeTempDir;
using qmk_test::ReadFile;

// INI lines joined with CR LF, as the administrator writes them.
std::string Ini(const std::vector<std::string>& lines) {
    // The last line gets its CR LF too, and an empty list gives empty text, which the tests use
    // for a file that sets nothing.
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

void Write(const std::string& path, const std::vector<std::string>& lines) {
    qmk_test::WriteFile(path, Ini(lines));
}

// Names of one folder level, with "." and ".." among them; changes inside subfolders do not show.
// A folder that cannot be opened gives an empty set.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Turns the null of a missing key into a word, so that "not set" can stand in a table of expected
// values like any other result.
const char* Probe() {
    const char* value = Setting_GetString("Probe", "K");
    return value ? value : "(absent)";
}

// A program folder, an install folder and a data folder, with the enterprise file naming the
// other two, users Ann (group "sales"), bob (no group), Carl (group without a section).
class EntrTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempDir("entr");
        prog_ = root_ + "/prog";
        install_ = root_ + "/install";
        data_ = root_ + "/data";
        // The three folders are siblings, so "../x" seen from any of them leads to the root, where
        // the tests can look for files read or written outside.
        for (const std::string& dir : {prog_, install_, data_}) mkdir(dir.c_str(), 0700);
        Appl_RegisterFolderAliases();
        Appl_SetProgramFolder(prog_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
    }
    // Runs also when an ASSERT leaves the test early, so that no loaded stack reaches the next
    // test.
    void TearDown() override { Setting_FreeAll(); }

    void WriteEnterprise(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines = {"[Enterprise.Install]",
                                          "Path = " + install_,
                                          "Data = " + data_,
                                          "Admin = Pat Admin",
                                          "[Enterprise.Group.Sales]",
                                          "Name = Sales Team",
                                          "Save = TRUE",
                                          "[Enterprise.User.Ann]",
                                          "Name = Ann Smith",
                                          "Pass = Secret1",
                                          "Group = sales",
                                          "Save = TRUE",
                                          "[Enterprise.User.bob]",
                                          "Pass = ",
                                          "Save = TRUE",
                                          "[Enterprise.User.Carl]",
                                          "Group = Ghost",
                                          "Save = TRUE"};
        // The extra lines follow Carl's section, so they must begin with a section header or their
        // keys would become Carl's. A section may be named again: a second "Enterprise.Install"
        // with another "Data" replaces the folder given above.
        lines.insert(lines.end(), extra.begin(), extra.end());
        Write(prog_ + "/qmk_entr.ini", lines);
    }

    // The log-in step of start-up: the enterprise file alone, the login as the file spells it,
    // then the layers of the run.
    StatusCode LogIn(const char* login) {
        // EXPECT and not ASSERT, because an ASSERT can only return from a function without a
        // result.
        EXPECT_EQ(Entr_LoadFile(), kStatusOk);
        const char* found = Entr_FindUser(login);
        // Copied before the settings are freed, since the name found must outlive them.
        const std::string user = found ? found : "";
        Setting_FreeAll();
        // An unknown login becomes null here, which is the same as nobody logging in; a test of a
        // refused login has to call Entr_LoadSettings itself.
        return Entr_LoadSettings(user.empty() ? nullptr : user.c_str());
    }

    std::string root_, prog_, install_, data_;
};

// Gives the same key a different value in each file, so the value that comes out names the layer
// that won. For Ann the order from weakest to strongest is enterprise, install, group, user: with
// the first three set the result is "group".
TEST_F(EntrTree, EveryLayerWinsInItsCase) {
    struct Case {
        const char* name;
        const char* login;             // null: nobody logs in
        std::set<std::string> levels;  // where "Probe"/"K" is set to the level's name
        const char* expected;
    };
    // Without a login the enterprise and install files do not count at all: the last row sets the
    // key in four files and still expects "(absent)", because only the product file in the program
    // folder would be read.
    const Case cases[] = {
        {"user file over all", "Ann", {"enterprise", "install", "group", "user"}, "user"},
        {"group file over install file", "Ann", {"enterprise", "install", "group"}, "group"},
        {"install file over enterprise file", "Ann", {"enterprise", "install"}, "install"},
        {"enterprise file over defaults", "Ann", {"enterprise"}, "enterprise"},
        {"defaults alone", "Ann", {}, "(absent)"},
        {"user without group reads no group file",
         "bob",
         {"enterprise", "install", "group"},
         "install"},
        {"group without section reads no group file", "Carl", {"enterprise", "install"}, "install"},
        {"login in other case reads the section's user file",
         "ANN",
         {"enterprise", "install", "group", "user"},
         "user"},
        {"no login: data product file",
         nullptr,
         {"enterprise", "install", "group", "user", "data"},
         "data"},
        {"no login: not the install folder's file outside program files",
         nullptr,
         {"enterprise", "install", "group", "user"},
         "(absent)"},
    };
    for (const Case& c : cases) {
        // A level the case does not name gives no lines, so its file is still rewritten, but
        // empty. This also wipes what the case before put there.
        auto level = [&](const char* name) {
            return c.levels.count(name)
                       ? std::vector<std::string>{"[Probe]", "K = " + std::string(name)}
                       : std::vector<std::string>{};
        };
        WriteEnterprise(level("enterprise"));
        Write(install_ + "/tolvanes.ini", level("install"));
        Write(install_ + "/Sales.tvg", level("group"));
        // Written in every case, so that Carl's row would show "ghost" if a group that has no
        // section were read after all.
        Write(install_ + "/Ghost.tvg", {"[Probe]", "K = ghost"});
        Write(data_ + "/Ann.tvu", level("user"));
        Write(data_ + "/bob.tvu", {});
        // The program folder's product file stands for the "data" level; it matters only in the
        // rows without a login.
        Write(prog_ + "/tolvanes.ini", level("data"));

        // Without a login the look-up step is skipped, as there is no name to find.
        const StatusCode rc = c.login ? LogIn(c.login) : Entr_LoadSettings(nullptr);
        EXPECT_EQ(rc, kStatusOk) << c.name;
        EXPECT_STREQ(Probe(), c.expected)
            << c.name << ": got " << Probe() << ", expected " << c.expected;
        // The next case must start from nothing, or values of this one could answer for it.
        Setting_FreeAll();
    }
}

// Only the enterprise file exists here, yet all four are expected: the list tells what was tried,
// not just what was found. The order is also the order of strength, the last one winning.
TEST_F(EntrTree, FilesOfTheStackAreTriedInOrder) {
    WriteEnterprise();
    ASSERT_EQ(LogIn("Ann"), kStatusOk);
    const std::vector<EntrLoadedFile> files = Entr_GetLoadedFiles();
    const std::vector<std::string> expected = {
        "main enterprise " + prog_ + "/qmk_entr.ini",
        "main install " + install_ + "/tolvanes.ini",
        "main group " + install_ + "/Sales.tvg",
        "user user " + data_ + "/Ann.tvu",
    };
    std::vector<std::string> got;
    for (const EntrLoadedFile& f : files) {
        got.push_back(std::string(f.layer == SettingLayer::kMain ? "main " : "user ") + f.role +
                      " " + f.path);
    }
    EXPECT_EQ(got, expected);
    EXPECT_STREQ(Entr_GetUserGroup("Ann"), "Sales") << "the group as its section spells it";
}

// Puts the two folder values straight into the settings, without any file, and checks the paths
// derived from them. Group files follow the install folder and user files follow the data folder.
TEST_F(EntrTree, FoldersFollowTheEnterpriseFile) {
    const std::string docs = plat::DocumentsFolder();
    const std::string home = plat::HomeFolder();
    struct Case {
        const char* name;
        std::string path;  // "Enterprise.Install"/"Path"
        std::string data;  // "Enterprise.Install"/"Data"
        std::string install_folder;
        std::string user_file;
    };
    // The fallbacks differ. An empty "Data" means the install folder, so the user file is
    // install_/Ann.tvu, while a Windows "Data" path means the program folder, prog_/Ann.tvu. An
    // empty or Windows "Path" also ends at the program folder. Behind an alias a backslash becomes
    // a slash: "<My Documents>\QMK Systems" gives docs/QMK Systems.
    const Case cases[] = {
        {"as written", install_, data_, install_, data_ + "/Ann.tvu"},
        {"documents alias", install_, "<My Documents>\\QMK Systems", install_,
         docs + "/QMK Systems/Ann.tvu"},
        {"empty data is the install folder", install_, "", install_, install_ + "/Ann.tvu"},
        {"installation alias", install_, "<Installation Path>/users", install_,
         install_ + "/users/Ann.tvu"},
        {"windows data folder falls back to the default", install_, "C:\\QMK\\Data", install_,
         prog_ + "/Ann.tvu"},
        {"windows install folder is the program folder", "C:\\QMK", data_, prog_,
         data_ + "/Ann.tvu"},
        {"home folder", "~/inst", data_, home + "/inst", data_ + "/Ann.tvu"},
        {"empty path is the program folder", "", data_, prog_, data_ + "/Ann.tvu"},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so that the two defaults installed next are its only
        // values.
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults("Enterprise.Install",
                                          {{"Path", c.path.c_str()}, {"Data", c.data.c_str()}}),
                  1);
        EXPECT_EQ(std::string(Entr_GetInstallFolder()), c.install_folder) << c.name;
        EXPECT_EQ(std::string(Entr_GetUserFilePath("Ann")), c.user_file) << c.name;
        EXPECT_EQ(std::string(Entr_GetGroupFilePath("Sales")), c.install_folder + "/Sales.tvg")
            << c.name;
        // Once "Path" is set, the enterprise file's own path follows it too, although the log-in
        // tests place that file in the program folder.
        EXPECT_EQ(std::string(Entr_GetFilePath()), c.install_folder + "/qmk_entr.ini") << c.name;
        Setting_FreeAll();
    }
}

// Checks the file name and the group and user endings that go with each product. The store is
// empty, so no install or data folder is named and each path falls back to the program folder.
TEST_F(EntrTree, ProductFilesNameThePrograms) {
    struct Case {
        int kind;
        const char* main_file;
        const char* group_file;
        const char* user_file;
    };
    const Case cases[] = {
        {kApplEstate, "tolvanes.ini", "g.tvg", "u.tvu"},
        {kApplBasis, "quorrin32.ini", "g.qrg", "u.qru"},
        {kApplChanges, "fendral32.ini", "g.fdg", "u.fdu"},
        {kApplGift, "brismel32.ini", "g.bmg", "u.bmu"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Appl_SetIdentity(c.kind, "P", "P", "1", "1", "", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        EXPECT_EQ(std::string(Entr_GetProductFilePath(1)), prog_ + "/" + c.main_file) << c.kind;
        EXPECT_EQ(std::string(Entr_GetProductFilePath(0)), prog_ + "/" + c.main_file) << c.kind;
        EXPECT_EQ(std::string(Entr_GetGroupFilePath("g")), prog_ + "/" + c.group_file) << c.kind;
        EXPECT_EQ(std::string(Entr_GetUserFilePath("u")), prog_ + "/" + c.user_file) << c.kind;
        Setting_FreeAll();
    }
    // Numbers outside the range of products must give null, both above and below it.
    EXPECT_EQ(Entr_GetProductPrefFiles(4), nullptr);
    EXPECT_EQ(Entr_GetProductPrefFiles(-1), nullptr);
}

// Needs no folders, hence no fixture. Single dots and spaces are accepted, even a leading dot.
// Refused are two dots in a row anywhere ("x..y"), both kinds of slash, control characters
// including DEL, the empty id and null.
TEST(EntrIds, OnlyIdsThatStayInTheirFolderAreSafe) {
    struct Case {
        const char* id;
        int safe;
    };
    const Case cases[] = {
        {"Ann", 1}, {"a.b", 1},    {".hidden", 1}, {"Ann Smith", 1}, {"../x", 0},
        {"..", 0},  {"x..y", 0},   {"a/b", 0},     {"a\\b", 0},      {"/etc", 0},
        {"", 0},    {"tab\tx", 0}, {"nl\n", 0},    {"del\x7f", 0},   {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entr_IsSafeId(c.id), c.safe) << (c.id ? c.id : "(null)");
    }
}

TEST_F(EntrTree, LoginOutsideItsFolderIsRefusedAndNothingOutsideIsTouched) {
    // The section exists and its password is right, so a refusal can only come from the id itself.
    // From the data folder, "../x" would lead to root_/x.tvu, the file written next.
    WriteEnterprise({"[Enterprise.User.../x]", "Pass = pw", "Save = TRUE"});
    Write(root_ + "/x.tvu", {"[Probe]", "K = outside"});
    const std::string outside_before = ReadFile(root_ + "/x.tvu");
    const std::set<std::string> listing_before = Listing(root_);

    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CheckPassword("../x", "pw"), kStatusBadArgument);
    EXPECT_EQ(Entr_FindUser("../x"), nullptr);
    Setting_FreeAll();

    EXPECT_EQ(Entr_LoadSettings("../x"), kStatusBadArgument);
    EXPECT_TRUE(Entr_GetLoadedFiles().empty()) << "no file is read for a refused login";
    EXPECT_STRNE(Probe(), "outside");
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Illegal login \"../x\": it may not name a file");

    // The refused load leaves nothing to rely on, so a new store with a value to write is made;
    // otherwise the save might fail for want of settings and prove nothing.
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_SetString("Probe", "K", "written"), 1);
    EXPECT_EQ(Entr_SaveSettings("../x"), kStatusBadArgument);
    EXPECT_STREQ(Entr_GetUserFilePath("../x"), "");
    // Taken after x.tvu was created, so the first listing already holds it: a file added to or
    // removed from the root would make the two differ.
    EXPECT_EQ(Listing(root_), listing_before);
    EXPECT_EQ(ReadFile(root_ + "/x.tvu"), outside_before);
}

// The group has a section, so its id is the only reason not to read it. From the install folder
// "../g" would lead to root_/g.tvg, which holds the probe key. Unlike a bad login, a bad group
// does not stop the load.
TEST_F(EntrTree, GroupOutsideItsFolderIsNotRead) {
    WriteEnterprise({"[Enterprise.Group.../g]", "Save = TRUE", "[Enterprise.User.Dan]",
                     "Group = ../g", "Save = TRUE"});
    Write(root_ + "/g.tvg", {"[Probe]", "K = outside group"});
    ASSERT_EQ(LogIn("Dan"), kStatusOk);
    EXPECT_STREQ(Probe(), "(absent)");
    // The group keeps its entry in the list, with an empty path and not read. The flag makes sure
    // that the checks in the loop ran at all.
    bool group_tried = false;
    for (const EntrLoadedFile& f : Entr_GetLoadedFiles()) {
        if (f.role != "group") continue;
        group_tried = true;
        EXPECT_TRUE(f.path.empty());
        EXPECT_FALSE(f.read);
    }
    EXPECT_TRUE(group_tried);
}

TEST_F(EntrTree, PasswordsCompareExactlyAndHashedOnesWork) {
    const std::string hashed = Password_Hash("Hashed Pw", 1000);
    // Without this Eve's rows could pass as a plain text comparison and say nothing about hashes.
    ASSERT_TRUE(Password_IsHashed(hashed.c_str()));
    WriteEnterprise({"[Enterprise.User.Eve]", "Pass = " + hashed, "Save = TRUE"});
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    struct Case {
        const char* login;
        const char* password;
        StatusCode expected;
    };
    // A missing "Pass" and a missing user are different things: Carl, who has a section but no
    // password, gets in with "", while "Nobody" is refused with the same input. For clear
    // passwords case and a trailing space count.
    const Case cases[] = {
        {"Ann", "Secret1", kStatusOk},
        {"ann", "Secret1", kStatusOk},  // sections compare without case
        {"Ann", "secret1", kStatusBadArgument},
        {"Ann", "Secret1 ", kStatusBadArgument},
        {"Ann", "", kStatusBadArgument},
        {"bob", "", kStatusOk},
        {"bob", "x", kStatusBadArgument},
        {"Carl", "", kStatusOk},  // no "Pass": only an empty password
        {"Eve", "Hashed Pw", kStatusOk},
        {"Eve", "hashed pw", kStatusBadArgument},
        {"Eve", hashed.c_str(), kStatusBadArgument},  // the stored text is no password
        {"Nobody", "", kStatusBadArgument},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entr_CheckPassword(c.login, c.password), c.expected)
            << c.login << " / \"" << c.password << "\"";
    }
}

TEST_F(EntrTree, ClearPasswordsAreReplacedByHashesThatStillMatch) {
    WriteEnterprise();
    // A store of its own, apart from the settings of the run: the file is read, changed and
    // written back through it, and it is freed before the file is loaded the usual way.
    PrefStore* store = nullptr;
    ASSERT_EQ(Pref_Create(&store), 1);
    ASSERT_EQ(Pref_Read(store, (prog_ + "/qmk_entr.ini").c_str(), nullptr, 1), 1);
    EXPECT_EQ(Entr_HashClearPasswords(store, 1000), 1) << "Ann's; bob's empty one stays empty";
    // Values already hashed must be recognised and skipped. Hashing a hash would leave Ann unable
    // to log in with "Secret1".
    EXPECT_EQ(Entr_HashClearPasswords(store, 1000), 0) << "a second pass changes nothing";
    ASSERT_EQ(Pref_Write(store, (prog_ + "/qmk_entr.ini").c_str()), 1);
    Pref_Free(&store);

    const std::string file = ReadFile(prog_ + "/qmk_entr.ini");
    EXPECT_EQ(file.find("Secret1"), std::string::npos);
    EXPECT_NE(file.find("Pass = $pbkdf2-sha512$1000$"), std::string::npos);
    // Loaded again from disk, so the checks below work on what was written and not on the store in
    // memory.
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CheckPassword("Ann", "Secret1"), kStatusOk);
    EXPECT_EQ(Entr_CheckPassword("Ann", "Secret2"), kStatusBadArgument);
    EXPECT_EQ(Entr_CheckPassword("bob", ""), kStatusOk);
}

// The expected order ignores case: by bytes "Carl" would come before "bob". Two of the added
// sections give no user, the one with nothing after the last dot and the one whose whole name is
// in lower case. The count must agree with the list.
TEST_F(EntrTree, UsersAreListedWithoutRegardToCase) {
    WriteEnterprise({"[Enterprise.User.zed]", "Save = TRUE", "[enterprise.user.lower]",
                     "Save = TRUE", "[Enterprise.User.]", "Save = TRUE"});
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    const std::vector<std::string> expected = {"Ann", "bob", "Carl", "zed"};
    EXPECT_EQ(Entr_ListUsers(), expected);
    EXPECT_EQ(Entr_CountUsers(), 4);
    EXPECT_STREQ(Entr_FindUser("ZED"), "zed");
    EXPECT_EQ(Entr_FindUser("nobody"), nullptr);
}

// Only users call for a login, so a file with groups alone counts 0. The run without a login then
// takes its settings from the program folder, although "Path" names another folder that holds a
// product file too.
TEST_F(EntrTree, GroupsWithoutUsersAskForNoLogin) {
    Write(prog_ + "/qmk_entr.ini", {"[Enterprise.Install]", "Path = " + install_, "Data = " + data_,
                                    "[Enterprise.Group.Sales]", "Save = TRUE"});
    Write(prog_ + "/tolvanes.ini", {"[Probe]", "K = program folder"});
    Write(install_ + "/tolvanes.ini", {"[Probe]", "K = install folder"});
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CountUsers(), 0);
    Setting_FreeAll();
    ASSERT_EQ(Entr_LoadSettings(nullptr), kStatusOk);
    EXPECT_STREQ(Probe(), "program folder");
    // The enterprise file's "Path" is not part of this run, so the install folder is the default
    // one.
    EXPECT_EQ(std::string(Entr_GetInstallFolder()), prog_);
}

// A missing file is not an error for Entr_LoadFile; it just yields no users. With no "Data" value
// the user file is looked for in the program folder, which is why Ann.tvu is put there.
TEST_F(EntrTree, MissingEnterpriseFileGivesNoUsersAndALoginStillBuilds) {
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CountUsers(), 0);
    Setting_FreeAll();
    Write(prog_ + "/Ann.tvu", {"[Probe]", "K = user"});
    ASSERT_EQ(Entr_LoadSettings("Ann"), kStatusOk);
    EXPECT_STREQ(Probe(), "user");
}

TEST_F(EntrTree, DisplayNamesAndAdministrator) {
    WriteEnterprise({"[Enterprise.User.Gil]", "Name = ", "Save = TRUE", "[Enterprise.Group.Empty]",
                     "Name = ", "Save = TRUE"});
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    struct Case {
        const char* name;
        std::string got;
        const char* expected;
    };
    // The usual form is "name (id)". A user whose "Name" is present but empty keeps that form,
    // giving " (Gil)", while a group with an empty name shows its id alone. The results are held
    // as strings, so later calls cannot change them before they are compared.
    const Case cases[] = {
        {"user with name", Entr_GetUserDisplayName("Ann"), "Ann Smith (Ann)"},
        {"user without name key", Entr_GetUserDisplayName("bob"), "bob"},
        {"user with empty name", Entr_GetUserDisplayName("Gil"), " (Gil)"},
        {"group with name", Entr_GetGroupDisplayName("Sales"), "Sales Team (Sales)"},
        {"group with empty name", Entr_GetGroupDisplayName("Empty"), "Empty"},
        {"no group", Entr_GetGroupDisplayName(""), "[None]"},
        {"group of a user", Entr_GetUserGroup("ANN"), "Sales"},
        {"group without section", Entr_GetUserGroup("Carl"), ""},
        {"user value", Entr_GetUserValue("Ann", "Group"), "sales"},
        {"value of empty login", Entr_GetUserValue("", "Group"), ""},
        {"install name default", Entr_GetInstallName(), "QMK Office"},
        {"admin", Entr_GetAdminName(), "Pat Admin"},
        {"admin without contact", Entr_GetAdminContact(), "Pat Admin"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;

    // With a contact set the two are joined by " at "; without one, as in the last row above, the
    // administrator's name stands alone.
    ASSERT_EQ(Setting_SetString("Enterprise.Install", "Contact", "ext. 42"), 1);
    EXPECT_STREQ(Entr_GetAdminContact(), "Pat Admin at ext. 42");
}

// Nothing sets this back to 0, so the test that expects exactly 1 must be the only one to register
// the callback.
int g_saves = 0;
// Sets a value as well as counting: its presence in the saved file proves that the callback runs
// before the settings are written.
void CountSave() {
    ++g_saves;
    (void)Setting_SetString("Probe", "Saved", "by callback");
}

// Neither "new" nor "new/data" exists, so the save has to create two levels of folder. The second
// "Enterprise.Install" section overrides the data folder of the first.
TEST_F(EntrTree, SaveWritesTheUserFileAndCreatesItsFolder) {
    const std::string data = root_ + "/new/data";
    WriteEnterprise({"[Enterprise.Install]", "Data = " + data});
    ASSERT_EQ(
        Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1", "1", "", nullptr, nullptr, nullptr,
                         nullptr, nullptr, CountSave, nullptr, nullptr, nullptr, nullptr),
        kStatusOk);
    ASSERT_EQ(LogIn("ann"), kStatusOk);
    ASSERT_EQ(Setting_SetString("Probe", "K", "mine"), 1);
    ASSERT_EQ(Entr_SaveSettings("Ann"), kStatusOk);
    EXPECT_EQ(g_saves, 1);
    const std::string path = data + "/Ann.tvu";
    // The whole file is compared: only values set during the run belong in it. Keys that came from
    // the enterprise file must not be copied into the user's file.
    EXPECT_EQ(ReadFile(path), "[Probe]\r\nK = mine\r\nSaved = by callback\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Dropping the settings first makes the next load fetch "mine" from disk.
    Setting_FreeAll();
    ASSERT_EQ(LogIn("Ann"), kStatusOk);
    EXPECT_STREQ(Probe(), "mine");
}

// A plain file stands where a parent folder is needed, so the folder "sub" below it cannot be
// made.
TEST_F(EntrTree, SaveFailsWhenTheDataFolderIsAFile) {
    WriteEnterprise();
    ASSERT_EQ(LogIn("Ann"), kStatusOk);
    const std::string blocker = root_ + "/blocker";
    Write(blocker, {"not a folder"});
    // Changed after the login, which works because the save derives its path from the current
    // settings and not from the one used at loading.
    ASSERT_EQ(Setting_SetString("Enterprise.Install", "Data", (blocker + "/sub").c_str()), 1);
    EXPECT_EQ(Entr_SaveSettings("Ann"), kStatusAppError);
    // Finding the text at position 0 is a test for "starts with"; the reason after the colon is
    // left open, and the message is printed if the check fails.
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError))
                  .rfind("Could not save settings to " + blocker + "/sub/Ann.tvu: ", 0),
              0u)
        << Status_GetText(kStatusAppError);
    EXPECT_EQ(ReadFile(blocker), "not a folder\r\n");
}

TEST_F(EntrTree, SaveOverAFolderFailsAndLeavesItAlone) {
    WriteEnterprise();
    ASSERT_EQ(LogIn("Ann"), kStatusOk);
    ASSERT_EQ(mkdir((data_ + "/Ann.tvu").c_str(), 0700), 0);
    // A file inside shows whether the folder was emptied or replaced; an empty folder could vanish
    // and be made again unseen.
    qmk_test::WriteFile(data_ + "/Ann.tvu/inside", "kept");
    EXPECT_EQ(Entr_SaveSettings("Ann"), kStatusAppError);
    EXPECT_EQ(ReadFile(data_ + "/Ann.tvu/inside"), "kept");
}

// The program's own save at exit writes the files the administrator writes: a file changed after
// the program read it (an administrator's save meanwhile) is left as it is and the failure told;
// the next run reads it and saves as usual.
TEST_F(EntrTree, SaveAtExitLeavesAFileChangedSinceItWasRead) {
    struct Case {
        const char* name;
        const char* login;  // null: nobody logs in, the data product file is saved
        std::string path;
    };
    WriteEnterprise();
    const Case cases[] = {
        {"user file", "Ann", data_ + "/Ann.tvu"},
        {"data product file", nullptr, prog_ + "/tolvanes.ini"},
    };
    const std::string theirs = "[Probe]\r\nAdmin = theirs\r\n";
    for (const Case& c : cases) {
        // Names the case in any failure below, also in one reported from inside LogIn.
        SCOPED_TRACE(c.name);
        Write(c.path, {"[Probe]", "Old = 1"});
        ASSERT_EQ(c.login ? LogIn(c.login) : Entr_LoadSettings(nullptr), kStatusOk);
        ASSERT_EQ(Setting_SetString("Probe", "Mine", "1"), 1);
        // Written behind the program's back, after its load and before its save; the save must
        // notice that the file is no longer the one it read.
        qmk_test::WriteFile(c.path, theirs);
        const StatusCode rc = Entr_SaveSettings(c.login);
        EXPECT_EQ(rc, kStatusAppError);
        const std::string message = Status_GetText(rc);
        EXPECT_NE(message.find("Could not save settings to " + c.path), std::string::npos)
            << message;
        EXPECT_NE(message.find("changed the file"), std::string::npos) << message;
        EXPECT_EQ(ReadFile(c.path), theirs);

        // A new run reads the other side's file, so from here on the save has an up-to-date base.
        // The value "1" set in the refused run is lost with its settings.
        Setting_FreeAll();
        ASSERT_EQ(c.login ? LogIn(c.login) : Entr_LoadSettings(nullptr), kStatusOk);
        ASSERT_EQ(Setting_SetString("Probe", "Mine", "2"), 1);
        ASSERT_EQ(Entr_SaveSettings(c.login), kStatusOk);
        // Saved twice in a run: the second compares with what the first wrote.
        ASSERT_EQ(Setting_SetString("Probe", "Mine", "3"), 1);
        ASSERT_EQ(Entr_SaveSettings(c.login), kStatusOk);
        // "Admin" came from the file and is kept, "Mine" holds the last value, and "Old" is gone
        // because the other side's file no longer had it.
        EXPECT_EQ(ReadFile(c.path), "[Probe]\r\nAdmin = theirs\r\nMine = 3\r\n");
        Setting_FreeAll();
    }
}

}  // namespace

// Checks the text that tells where a key comes from: the strongest file that holds it, with its
// layer. If no file does, it names a product file as the place for it.
TEST_F(EntrTree, SettingPlaceNamesTheFileThatGivesTheKeyOrWhereItWouldBeRead) {
    struct Case {
        const char* name;
        const char* login;             // null: nobody logs in
        std::set<std::string> levels;  // the files that hold "Probe"/"K"
        std::string expected;
    };
    const std::string key = "\"K\" in [Probe] of ";
    // With all three levels set for Ann the answer is her user file. With none it is the product
    // file in the install folder, main layer; with nobody logged in it is the one in the program
    // folder, which counts as user layer.
    const Case cases[] = {
        {"user file over the main layer",
         "Ann",
         {"enterprise", "install", "user"},
         key + data_ + "/Ann.tvu (user layer)"},
        {"the group file over the install file",
         "Ann",
         {"install", "group"},
         key + install_ + "/Sales.tvg (main layer)"},
        {"the enterprise file alone",
         "Ann",
         {"enterprise"},
         key + prog_ + "/qmk_entr.ini (main layer)"},
        {"nowhere: the installation's product file",
         "Ann",
         {},
         key + install_ + "/tolvanes.ini (main layer)"},
        {"no login, nowhere: the data product file",
         nullptr,
         {},
         key + prog_ + "/tolvanes.ini (user layer)"},
    };
    for (const Case& c : cases) {
        // A level not named still gets a file with other content, so the answer has to depend on
        // the key and not on whether the file exists or is empty.
        auto level = [&](const char* name) {
            return c.levels.count(name)
                       ? std::vector<std::string>{"[Probe]", "K = " + std::string(name)}
                       : std::vector<std::string>{"[Other]", "K = x"};
        };
        WriteEnterprise(level("enterprise"));
        Write(install_ + "/tolvanes.ini", level("install"));
        Write(install_ + "/Sales.tvg", level("group"));
        Write(data_ + "/Ann.tvu", level("user"));
        Write(prog_ + "/tolvanes.ini", level("data"));
        ASSERT_EQ(c.login ? LogIn(c.login) : Entr_LoadSettings(nullptr), kStatusOk) << c.name;
        EXPECT_EQ(Setting_DescribePlace("Probe", "K"), c.expected) << c.name;
        Setting_FreeAll();
    }
}
