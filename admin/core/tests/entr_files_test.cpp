// Loading and saving the administrator's files: where each is written, with which mode, what is
// refused, and when the options files of deleted groups and users go.
#include "admin/core/entr_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/entr_records.h"
#include "admin/core/tests/admin_tree.h"
#include "foundation/entr.h"
#include "foundation/settings.h"
#include "testsupport/other_user.h"
#include "testsupport/test_env.h"

namespace {

using admin_test::AdminTree;
using admin_test::Golden;
using admin_test::ModeOf;
using qmk_test::ReadFile;

bool Exists(const std::string& path) {
    return ModeOf(path) >= 0;
}

// Runs body in a child process (its exit code is the result) after prepare has run there.
int InChild(const std::function<void()>& prepare, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        prepare();
        std::_Exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

enum class OptionsKind { kApplication, kGroup, kUser };

class EntrFiles : public AdminTree {
protected:
    StatusCode EditEnterprise(const std::function<void()>& edit) {
        return Admin_EditEnterprise([&] {
            edit();
            return true;
        });
    }

    // An installation with the group Sales and its user bob.
    void WriteSalesAndBob() const {
        Write(EntrFile(), {"[Enterprise.Group.Sales]", "Save = TRUE", "", "[Enterprise.User.bob]",
                           "Save = TRUE", "Group = Sales"});
    }

    struct OptionsFile {
        const char* name;
        OptionsKind kind;
        std::string path;
    };
    // The options files qmkadmin writes besides the enterprise file, in the estate program.
    std::vector<OptionsFile> OptionsFiles() const {
        return {{"application file", OptionsKind::kApplication, prog_ + "/tolvanes.ini"},
                {"group file", OptionsKind::kGroup, prog_ + "/Sales.tvg"},
                {"user file", OptionsKind::kUser, prog_ + "/bob.tvu"}};
    }

    // One options run of the kind, as the dialogs start it.
    static StatusCode EditOptions(OptionsKind kind, const AdminEditor& editor,
                                  const AdminConflict& on_conflict = {}) {
        if (kind == OptionsKind::kApplication) return Admin_EditApplOptions(0, editor, on_conflict);
        StatusCode rc = Admin_LoadEnterpriseFile();
        if (rc != kStatusOk) return rc;
        rc = kind == OptionsKind::kGroup
                 ? Admin_EditGroupOptions(0, "Sales", editor, on_conflict)
                 : Admin_EditUserOptions(0, "bob", "Sales", editor, on_conflict);
        Admin_EndEdit();
        return rc;
    }

    static StatusCode SetOption(OptionsKind kind, const char* key, const char* value) {
        return EditOptions(kind, [&] { return Setting_SetString("Probe", key, value) != 0; });
    }
};

bool Has(const std::string& path, const std::string& line) {
    return ReadFile(path).find(line + "\r\n") != std::string::npos;
}

TEST_F(EntrFiles, UnreadableEnterpriseFileIsRefusedAndLeftAsItIs) {
    const std::string before =
        admin_test::Ini({"[Enterprise.User.ann]", "Pass = Secret1", "Save = TRUE",
                         "[Enterprise.Group.Sales]", "Save = TRUE"});
    qmk_test::WriteFile(EntrFile(), before);
    ASSERT_EQ(chmod(EntrFile().c_str(), 0600), 0);
    // The folders open to everybody, so that only the refusal keeps the file as it is.
    for (std::string dir = prog_; dir.size() >= qmk_test::TempRoot().size();
         dir = dir.substr(0, dir.rfind('/')))
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0) << dir;
    // The file is unreadable to anybody but its owner: the suite may run as root, which reads
    // every file, so the edit runs as another user then.
    const bool as_root = geteuid() == 0;
    if (!as_root) {
        ASSERT_EQ(chmod(EntrFile().c_str(), 0), 0);
    }
    const auto edit = [&] {
        const StatusCode edited = EditEnterprise([] { (void)Entr_SetGroup("North", ""); });
        const std::string text = Status_GetText(kStatusAppError);
        const bool named = text.find(EntrFile()) != std::string::npos &&
                           text.find("Nothing was changed") != std::string::npos;
        if (edited != kStatusAppError) return 91;
        if (!named) return 92;
        // Nothing can be saved over it either.
        if (Entr_SaveFile() != kStatusBadArgument) return 93;
        return 0;
    };
    const int rc = as_root ? qmk_test::RunAsOtherUser(edit) : InChild([] {}, edit);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(chmod(EntrFile().c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(EntrFile()), before);
}

TEST_F(EntrFiles, MissingEnterpriseFileStartsEmpty) {
    ASSERT_EQ(EditEnterprise([] {
                  EXPECT_TRUE(Entr_ListGroups(false).empty());
                  EXPECT_EQ(Entr_SetGroup("Sales", "Sales Team"), kStatusOk);
              }),
              kStatusOk);
    EXPECT_EQ(ReadFile(EntrFile()),
              "[Enterprise.Group.Sales]\r\nSave = TRUE\r\nName = Sales Team\r\n");
}

TEST_F(EntrFiles, CancelWritesNothing) {
    const std::string before = admin_test::Ini({"[Enterprise.Group.Sales]", "Save = TRUE"});
    qmk_test::WriteFile(EntrFile(), before);
    EXPECT_EQ(Admin_EditEnterprise([] {
                  Admin_DeleteGroup("Sales");
                  (void)Entr_SetUserName("ann", "Ann");
                  return false;
              }),
              kStatusUserAbort);
    EXPECT_EQ(ReadFile(EntrFile()), before);
}

TEST_F(EntrFiles, NewFilesAreReadableByAllAndOldOnesKeepTheirMode) {
    const std::string appl = prog_ + "/tolvanes.ini";
    const std::string group = prog_ + "/Sales.tvg";
    const std::string user = prog_ + "/ann.tvu";
    // A value of each file's own, so that none equals the one beneath.
    auto set = [] {
        EXPECT_TRUE(Setting_SetString("Probe", "K", Admin_EditedFilePath().c_str()));
        return true;
    };
    auto save_all = [&] {
        ASSERT_EQ(EditEnterprise([] {
                      EXPECT_EQ(Entr_SetGroup("Sales", ""), kStatusOk);
                      EXPECT_EQ(Entr_SetUserName("ann", "Ann"), kStatusOk);
                  }),
                  kStatusOk);
        ASSERT_EQ(Admin_EditApplOptions(0, set), kStatusOk);
        ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
        ASSERT_EQ(Admin_EditGroupOptions(0, "Sales", set), kStatusOk);
        ASSERT_EQ(Admin_EditUserOptions(0, "ann", "Sales", set), kStatusOk);
        Admin_EndEdit();
    };
    save_all();
    for (const std::string& path : {EntrFile(), appl, group, user}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ModeOf(path), 0644);
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    save_all();
    for (const std::string& path : {EntrFile(), appl, group, user}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ModeOf(path), 0640);
        EXPECT_NE(ReadFile(path).find("\r\n"), std::string::npos);
    }
}

TEST_F(EntrFiles, FailedSaveLeavesThePreviousFile) {
    const std::string before = admin_test::Ini({"[Enterprise.Group.Sales]", "Save = TRUE"});
    qmk_test::WriteFile(EntrFile(), before);
    // A file-size limit makes the write fail half-way, also for root.
    const int rc = InChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64, 64};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(90);
        },
        [] {
            const StatusCode saved = Admin_EditEnterprise([] {
                (void)Entr_SetGroup("North", std::string(200, 'n').c_str());
                return true;
            });
            return saved == kStatusAppError ? 0 : 91;
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadFile(EntrFile()), before);
}

// A lower file that names other folders moves neither the reading nor the writing of the file
// the administrator edits: every path comes from the enterprise file.
TEST_F(EntrFiles, LowerFilesCannotMoveWhereTheAdministratorWrites) {
    const std::string data = root_ + "/data";
    const std::string elsewhere = root_ + "/elsewhere";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    Write(EntrFile(), {"[Enterprise.Install]", "Data = " + data, "[Enterprise.Group.Sales]",
                       "Save = TRUE", "[Enterprise.User.bob]", "Group = Sales", "Save = TRUE"});
    const std::vector<std::string> redirect = {"[Enterprise.Install]", "Data = " + elsewhere,
                                               "Path = " + elsewhere};
    struct Case {
        const char* name;
        std::string redirecting_file;
    } cases[] = {
        {"the user's own file", data + "/bob.tvu"},
        {"the user's group file", prog_ + "/Sales.tvg"},
        {"the application file", prog_ + "/tolvanes.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file :
             {data + "/bob.tvu", prog_ + "/Sales.tvg", prog_ + "/tolvanes.ini"})
            std::remove(file.c_str());
        Write(c.redirecting_file, redirect);
        ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
        ASSERT_EQ(Admin_EditUserOptions(0, "bob", "Sales",
                                        [] {
                                            EXPECT_TRUE(Setting_SetString("Export", "Type",
                                                                          "Excel (XLSX)"));
                                            return true;
                                        }),
                  kStatusOk);
        Admin_EndEdit();
        EXPECT_NE(ReadFile(data + "/bob.tvu").find("Type = Excel (XLSX)"), std::string::npos);
        EXPECT_FALSE(Exists(elsewhere + "/bob.tvu"));
        EXPECT_FALSE(Exists(elsewhere + "/qmk_entr.ini"));
    }
}

TEST_F(EntrFiles, DeletedGroupAndUserLoseTheirFilesOnlyWhenSaved) {
    Write(EntrFile(), {"[Enterprise.Group.sales]", "Save = TRUE", "[Enterprise.User.Ann]",
                       "Save = TRUE", "[Enterprise.User.bob]", "Save = TRUE"});
    const std::vector<std::string> files = {prog_ + "/sales.tvg", prog_ + "/sales.fdg",
                                            prog_ + "/Ann.tvu", prog_ + "/Ann.fdu",
                                            prog_ + "/bob.tvu"};
    for (const std::string& file : files) Write(file, {"[Probe]", "K = v"});

    // Cancelled: every file stays.
    EXPECT_EQ(Admin_EditEnterprise([] {
                  Admin_DeleteGroup("Sales");
                  Admin_DeleteUser("ann");
                  return false;
              }),
              kStatusUserAbort);
    for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;

    // Deleted and added again: the file belongs to the group that is saved.
    ASSERT_EQ(EditEnterprise([] {
                  Admin_DeleteUser("BOB");
                  EXPECT_EQ(Entr_SetUserName("bob", "Bob"), kStatusOk);
              }),
              kStatusOk);
    EXPECT_TRUE(Exists(prog_ + "/bob.tvu"));

    // Saved: the current program's files go, the research program's stay.
    ASSERT_EQ(EditEnterprise([] {
                  Admin_DeleteGroup("Sales");
                  Admin_DeleteUser("ann");
              }),
              kStatusOk);
    EXPECT_FALSE(Exists(prog_ + "/sales.tvg"));
    EXPECT_FALSE(Exists(prog_ + "/Ann.tvu"));
    EXPECT_TRUE(Exists(prog_ + "/sales.fdg"));
    EXPECT_TRUE(Exists(prog_ + "/Ann.fdu"));
}

TEST_F(EntrFiles, IdThatCouldLeaveItsFolderLosesItsSectionOnly) {
    const std::string outside = root_ + "/evil.tvu";
    Write(outside, {"[Probe]", "K = v"});
    Write(EntrFile(),
          {"[Enterprise.User.../evil]", "Save = TRUE", "[Enterprise.User.ann]", "Save = TRUE"});
    ASSERT_EQ(EditEnterprise([] { Admin_DeleteUser("../evil"); }), kStatusOk);
    EXPECT_EQ(ReadFile(EntrFile()), "[Enterprise.User.ann]\r\nSave = TRUE\r\n");
    EXPECT_TRUE(Exists(outside));
    EXPECT_EQ(Admin_LoadUserFile("../evil"), kStatusBadArgument);
    EXPECT_EQ(Entr_LoadGroupFile("a/b"), kStatusBadArgument);
}

TEST_F(EntrFiles, UnchangedOptionsEditRewritesTheSameBytes) {
    const std::string appl = prog_ + "/tolvanes.ini";
    const std::string before = Golden("appl_options.ini");
    qmk_test::WriteFile(appl, before);
    // Confirmed without a change, and with every value set again as a page writes it back.
    for (bool write_back : {false, true}) {
        SCOPED_TRACE(write_back ? "values written back" : "nothing touched");
        ASSERT_EQ(Admin_EditApplOptions(
                      0,
                      [&] {
                          if (write_back) {
                              EXPECT_TRUE(Setting_SetString("Export", "Type", "Excel (XLSX)"));
                              EXPECT_TRUE(Setting_SetString("Export", "Path", "/srv/exports"));
                              EXPECT_TRUE(Setting_SetBool("Input", "Check Digit", 0));
                              EXPECT_TRUE(Setting_SetString("Report", "Name Text", "Trust of"));
                          }
                          return true;
                      }),
                  kStatusOk);
        EXPECT_EQ(ReadFile(appl), before);
    }
}

TEST_F(EntrFiles, OptionsStoreOnlyWhatDiffersFromTheFilesBeneath) {
    Write(EntrFile(), {"[Enterprise.Group.Sales]", "Save = TRUE", "[Enterprise.User.bob]",
                       "Group = Sales", "Save = TRUE"});
    struct Case {
        const char* name;
        int index;
        const char* value;
        bool stored;
    } cases[] = {
        {"Excel (XLSX) over the estate program's Cusip/Shares", 0, "Excel (XLSX)", true},
        {"Cusip/Shares is the estate program's default", 0, "Cusip/Shares", false},
        {"Excel (XLSX) is the cost-basis program's default", 1, "Excel (XLSX)", false},
        {"Excel (XLSX) is the gift program's default", 3, "Excel (XLSX)", false},
    };
    const char* files[] = {"tolvanes.ini", "quorrin32.ini", "fendral32.ini", "brismel32.ini"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string appl = prog_ + "/" + files[c.index];
        ASSERT_EQ(
            Admin_EditApplOptions(c.index,
                                  [&] {
                                      EXPECT_TRUE(Setting_SetString("Export", "Type", c.value));
                                      return true;
                                  }),
            kStatusOk);
        EXPECT_EQ(ReadFile(appl).find(std::string("Type = ") + c.value) != std::string::npos,
                  c.stored);
    }
    // The group beneath the user: a value equal to the group's is not stored again.
    ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
    ASSERT_EQ(Admin_EditGroupOptions(0, "Sales",
                                     [] {
                                         EXPECT_TRUE(
                                             Setting_SetString("Report", "Name Text", "Trust of"));
                                         return true;
                                     }),
              kStatusOk);
    ASSERT_EQ(Admin_EditUserOptions(
                  0, "bob", "Sales",
                  [] {
                      EXPECT_STREQ(Setting_GetString("Report", "Name Text"), "Trust of");
                      EXPECT_TRUE(Setting_SetString("Report", "Name Text", "Trust of"));
                      EXPECT_TRUE(Setting_SetString("Report", "Title All", "TRUE"));
                      return true;
                  }),
              kStatusOk);
    Admin_EndEdit();
    EXPECT_EQ(ReadFile(prog_ + "/bob.tvu"), "[Report]\r\nTitle All = TRUE\r\n");
    EXPECT_EQ(Admin_CurrentApplication(), 0);
}

TEST_F(EntrFiles, OptionsRunSavesTheEnterpriseChangesFirst) {
    ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
    ASSERT_EQ(Entr_SetGroup("Sales", "Sales Team"), kStatusOk);
    ASSERT_EQ(Entr_SetUserName("bob", "Bob"), kStatusOk);
    ASSERT_EQ(Admin_EditUserOptions(2, "bob", "Sales", [] { return false; }), kStatusUserAbort);
    // The enterprise run goes on under the chosen program, with the file as saved.
    EXPECT_EQ(Admin_EditedFileKind(), AdminFileKind::kEnterprise);
    EXPECT_EQ(Admin_CurrentApplication(), 2);
    EXPECT_EQ(Entr_GetUserGroup("bob"), std::string("Sales"));
    Admin_EndEdit();
    EXPECT_EQ(ReadFile(EntrFile()),
              "[Enterprise.Group.Sales]\r\nSave = TRUE\r\nName = Sales Team\r\n\r\n"
              "[Enterprise.User.bob]\r\nName = Bob\r\nSave = TRUE\r\nGroup = Sales\r\n");
    EXPECT_FALSE(Exists(prog_ + "/bob.fdu"));
}

TEST_F(EntrFiles, FileChangedByAnotherAdministratorIsNotOverwritten) {
    qmk_test::WriteFile(EntrFile(), admin_test::Ini({"[Enterprise.Group.Sales]", "Save = TRUE"}));
    // The other administrator's save lands while this one's dialog is open.
    const std::string theirs = admin_test::Ini(
        {"[Enterprise.Group.Sales]", "Save = TRUE", "", "[Enterprise.Group.North]", "Save = TRUE"});
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> shown;  // the groups each run of the editor saw
    const StatusCode rc = Admin_EditEnterprise(
        [&] {
            shown.push_back(Entr_ListGroups(false));
            if (shown.size() == 1) qmk_test::WriteFile(EntrFile(), theirs);
            return Entr_SetGroup("South", "") == kStatusOk;
        },
        [&](const char* message) {
            messages.emplace_back(message);
            EXPECT_EQ(ReadFile(EntrFile()), theirs) << "refused: nothing written";
            return true;
        });
    EXPECT_EQ(rc, kStatusOk);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(EntrFile()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Another administrator changed"), std::string::npos) << messages[0];
    // The dialog came back over the file as it is now; the edit made again kept both.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Sales"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"North", "Sales"}));
    const std::string saved = ReadFile(EntrFile());
    for (const char* group : {"[Enterprise.Group.North]", "[Enterprise.Group.South]"})
        EXPECT_NE(saved.find(group), std::string::npos) << saved;
    EXPECT_TRUE(Exists(EntrFile() + ".lock"));
}

TEST_F(EntrFiles, ConflictWithoutAHandlerIsReportedAndWritesNothing) {
    qmk_test::WriteFile(EntrFile(), admin_test::Ini({"[Enterprise.Group.Sales]", "Save = TRUE"}));
    const std::string theirs = admin_test::Ini({"[Enterprise.Group.Sales]", "Save = FALSE"});
    const StatusCode rc = EditEnterprise([&] {
        qmk_test::WriteFile(EntrFile(), theirs);
        (void)Entr_SetGroup("South", "");
    });
    EXPECT_EQ(rc, kStatusAppError);
    const std::string message = Status_GetText(rc);
    EXPECT_NE(message.find("Another administrator changed"), std::string::npos) << message;
    EXPECT_NE(message.find(EntrFile()), std::string::npos) << message;
    EXPECT_EQ(ReadFile(EntrFile()), theirs);
}

TEST_F(EntrFiles, SaveWaitsWhileAnotherHoldsTheLock) {
    qmk_test::WriteFile(EntrFile(), admin_test::Ini({"[Enterprise.Group.Sales]", "Save = TRUE"}));
    const std::string before = ReadFile(EntrFile());
    // Another process holds the lock for longer than a save waits.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open((EntrFile() + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) std::_Exit(1);
        (void)!write(ready[1], "x", 1);
        sleep(8);
        std::_Exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const StatusCode rc = EditEnterprise([] { (void)Entr_SetGroup("South", ""); });
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(rc, kStatusAppError);
    const std::string message = Status_GetText(rc);
    EXPECT_NE(message.find("another process holds its lock file " + EntrFile() + ".lock"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadFile(EntrFile()), before);
}

// amy's section, then bob's header without its "]": bob's entries are read into amy's section.
const std::vector<std::string> kDamagedHeader = {
    "[Enterprise.User.amy]", "Name = Amy", "Pass = amypw", "Save = TRUE",
    "[Enterprise.User.bob",  "Name = Bob", "Pass = bobpw", "Save = TRUE"};

TEST_F(EntrFiles, DamagedSectionHeaderIsRefusedWithItsLine) {
    Write(EntrFile(), kDamagedHeader);
    const std::string before = ReadFile(EntrFile());
    bool edited = false;
    const StatusCode rc = EditEnterprise([&] { edited = true; });
    EXPECT_EQ(rc, kStatusAppError);
    EXPECT_FALSE(edited) << "the dialog never opens over the damaged file";
    const std::string message = Status_GetText(rc);
    EXPECT_NE(message.find(EntrFile()), std::string::npos) << message;
    EXPECT_NE(message.find("line 5"), std::string::npos) << message;
    EXPECT_NE(message.find("[Enterprise.User.bob"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(EntrFile()), before);
}

TEST_F(EntrFiles, DamagedSectionHeaderMatchesNoPassword) {
    Write(EntrFile(), kDamagedHeader);
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    for (const char* login : {"amy", "bob"}) {
        for (const char* password : {"amypw", "bobpw"})
            EXPECT_NE(Entr_CheckPassword(login, password), kStatusOk) << login << " " << password;
    }
    Admin_EndEdit();
    // A sound file still logs in.
    Write(EntrFile(), {"[Enterprise.User.amy]", "Pass = amypw", "Save = TRUE"});
    ASSERT_EQ(Entr_LoadFile(), kStatusOk);
    EXPECT_EQ(Entr_CheckPassword("amy", "amypw"), kStatusOk);
    Admin_EndEdit();
}

// A change another administrator saved while this one's options sheet was open is reported and
// kept; the sheet opens again over the file as it is now, and the change made again keeps both.
TEST_F(EntrFiles, EveryOptionsFileRefusesAChangeMadeSinceItWasRead) {
    WriteSalesAndBob();
    const std::string theirs = admin_test::Ini({"[Probe]", "Old = 1", "Theirs = 2"});
    for (const OptionsFile& c : OptionsFiles()) {
        SCOPED_TRACE(c.name);
        // The files beneath hold nothing of the probe's, so that each value is stored.
        for (const OptionsFile& other : OptionsFiles()) std::remove(other.path.c_str());
        Write(c.path, {"[Probe]", "Old = 1"});
        StatusCode rc = EditOptions(c.kind, [&] {
            qmk_test::WriteFile(c.path, theirs);
            return Setting_SetString("Probe", "Mine", "3") != 0;
        });
        EXPECT_EQ(rc, kStatusAppError);
        const std::string message = Status_GetText(rc);
        EXPECT_NE(message.find("Another administrator changed"), std::string::npos) << message;
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_EQ(ReadFile(c.path), theirs);

        Write(c.path, {"[Probe]", "Old = 1"});
        std::vector<std::string> seen;  // "Theirs" as each run of the sheet found it
        std::vector<std::string> messages;
        rc = EditOptions(
            c.kind,
            [&] {
                const char* value = Setting_GetString("Probe", "Theirs");
                seen.emplace_back(value ? value : "");
                if (seen.size() == 1) qmk_test::WriteFile(c.path, theirs);
                return Setting_SetString("Probe", "Mine", "3") != 0;
            },
            [&](const char* text) {
                messages.emplace_back(text);
                EXPECT_EQ(ReadFile(c.path), theirs) << "refused: nothing written";
                return true;
            });
        EXPECT_EQ(rc, kStatusOk);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.path), std::string::npos) << messages[0];
        EXPECT_EQ(seen, (std::vector<std::string>{"", "2"}));
        EXPECT_TRUE(Has(c.path, "Theirs = 2")) << ReadFile(c.path);
        EXPECT_TRUE(Has(c.path, "Mine = 3")) << ReadFile(c.path);
    }
}

// A group's or user's options file is deleted with the saved enterprise file only while it is
// as it was when its deletion was chosen; otherwise nothing is saved or deleted.
TEST_F(EntrFiles, DeletionRefusesAFileChangedSinceItWasChosen) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> remove;
    } cases[] = {
        {"group file", prog_ + "/Sales.tvg", [] { Admin_DeleteGroup("Sales"); }},
        {"user file", prog_ + "/bob.tvu", [] { Admin_DeleteUser("bob"); }},
    };
    const std::string theirs = admin_test::Ini({"[Probe]", "K = theirs"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSalesAndBob();
        Write(c.path, {"[Probe]", "K = v"});
        const std::string before = ReadFile(EntrFile());
        StatusCode rc = EditEnterprise([&] {
            c.remove();
            qmk_test::WriteFile(c.path, theirs);
        });
        EXPECT_EQ(rc, kStatusAppError);
        const std::string message = Status_GetText(rc);
        EXPECT_NE(message.find("Another administrator changed"), std::string::npos) << message;
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_EQ(ReadFile(EntrFile()), before);
        EXPECT_EQ(ReadFile(c.path), theirs);
        // Unchanged since it was chosen, it goes with the save.
        rc = EditEnterprise([&] { c.remove(); });
        EXPECT_EQ(rc, kStatusOk) << Status_GetText(rc);
        EXPECT_FALSE(Exists(c.path));
    }
}

// Each file's save takes its own lock file, open to nobody else in a private folder; a lock
// file an older build left open to every user is narrowed by the administrator's next save.
TEST_F(EntrFiles, SavesNarrowALockFileOpenToAll) {
    WriteSalesAndBob();
    std::vector<std::string> files = {EntrFile()};
    for (const OptionsFile& c : OptionsFiles()) files.push_back(c.path);
    for (const std::string& path : files) {
        qmk_test::WriteFile(path + ".lock", "");
        ASSERT_EQ(chmod((path + ".lock").c_str(), 0666), 0);
    }
    ASSERT_EQ(EditEnterprise([] { (void)Entr_SetGroup("North", ""); }), kStatusOk);
    for (const OptionsFile& c : OptionsFiles())
        ASSERT_EQ(SetOption(c.kind, "K", c.name), kStatusOk) << c.name;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ModeOf(path + ".lock"), 0600);
        EXPECT_EQ(ModeOf(path), 0644);
    }
}

// Another local user who may create names in the installation folder can no longer open the
// lock file, so cannot hold it to block every administrator's save.
TEST_F(EntrFiles, AnotherLocalUserCannotHoldTheSaveLock) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
    ASSERT_EQ(chmod(prog_.c_str(), 0777), 0);
    qmk_test::OpenWayTo(prog_);
    ASSERT_EQ(EditEnterprise([] { (void)Entr_SetGroup("North", ""); }), kStatusOk);
    const std::string lock = EntrFile() + ".lock";
    const int rc = qmk_test::RunAsOtherUser([&] {
        const int fd = open(lock.c_str(), O_RDONLY);
        return fd < 0 && errno == EACCES ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(EditEnterprise([] { (void)Entr_SetGroup("South", ""); }), kStatusOk);
}

// A link planted in the shared folders in place of one of the administrator's files is not
// followed: the save is refused naming it, and the file it names stays as it was. A link of the
// folder's owner (root's, made for every administrator) is followed as before.
TEST_F(EntrFiles, AnotherUsersLinkToAnAdministratorFileIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
    WriteSalesAndBob();
    const std::string elsewhere = root_ + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    std::vector<OptionsFile> files = OptionsFiles();
    files.insert(files.begin(), {"enterprise file", OptionsKind::kApplication, EntrFile()});
    for (const OptionsFile& c : files) {
        SCOPED_TRACE(c.name);
        const bool enterprise = c.path == EntrFile();
        const std::string victim = elsewhere + "/" + c.name;
        const std::string held =
            enterprise ? ReadFile(EntrFile()) : admin_test::Ini({"[Probe]", "K = victim"});
        qmk_test::WriteFile(victim, held);
        std::remove(c.path.c_str());
        ASSERT_EQ(symlink(victim.c_str(), c.path.c_str()), 0);
        // A value of each case's own: one equal to the file beneath would not be stored.
        const auto save = [&](const std::string& value) {
            return enterprise ? EditEnterprise([&] { (void)Entr_SetGroup(value.c_str(), ""); })
                              : SetOption(c.kind, "K", (value + c.name).c_str());
        };
        ASSERT_EQ(lchown(c.path.c_str(), qmk_test::kOtherUid, static_cast<gid_t>(-1)), 0);
        const StatusCode rc = save("Planted");
        EXPECT_EQ(rc, kStatusAppError);
        const std::string message = Status_GetText(rc);
        EXPECT_NE(message.find("link " + c.path), std::string::npos) << message;
        EXPECT_NE(message.find("belongs to another user"), std::string::npos) << message;
        EXPECT_EQ(ReadFile(victim), held);

        ASSERT_EQ(lchown(c.path.c_str(), 0, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(save("Rooted"), kStatusOk) << Status_GetText(kStatusAppError);
        EXPECT_NE(ReadFile(victim).find("Rooted"), std::string::npos) << ReadFile(victim);
        struct stat st {};
        ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // The real file again for the next case.
        const std::string now = ReadFile(victim);
        std::remove(c.path.c_str());
        qmk_test::WriteFile(c.path, now);
    }
}

// amy's section, a damaged line where bob's header should be, then bob's entries: whatever the
// damage, and also once a save kept it as a "Bad.N" entry, the file is refused for editing naming
// the line and its fault, and no password opens the section.
TEST_F(EntrFiles, EveryDamagedLineInAUserSectionIsRefusedAndMatchesNoPassword) {
    struct Case {
        const char* line;
        const char* fault;
    } cases[] = {
        {"[Enterprise.User.bob", "has no closing \"]\""},
        {"Enterprise.User.bob]", "is neither a section header"},
        {"Enterprise.User.bob", "is neither a section header"},
        {"(Enterprise.User.bob)", "is neither a section header"},
        {"[Enterprise.User.bob] ; comment", "has text after its closing \"]\""},
        {"Bad.0 = [Enterprise.User.bob", "is a damaged line that an earlier save kept"},
        {"Bad.0 = Enterprise.User.bob]", "is a damaged line that an earlier save kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Write(EntrFile(), {"[Enterprise.User.amy]", "Name = Amy", "Pass = amypw", "Save = TRUE",
                           c.line, "Name = Bob", "Pass = bobpw", "Save = TRUE"});
        const std::string before = ReadFile(EntrFile());
        bool opened = false;
        const StatusCode rc = EditEnterprise([&] { opened = true; });
        EXPECT_EQ(rc, kStatusAppError);
        EXPECT_FALSE(opened);
        const std::string message = Status_GetText(rc);
        EXPECT_NE(message.find("line 5: \"" + std::string(c.line) + "\" " + c.fault),
                  std::string::npos)
            << message;
        EXPECT_EQ(ReadFile(EntrFile()), before);
        ASSERT_EQ(Entr_LoadFile(), kStatusOk);
        for (const char* password : {"amypw", "bobpw"})
            EXPECT_NE(Entr_CheckPassword("amy", password), kStatusOk) << password;
        Admin_EndEdit();
    }
}

// The same damage inside a group's section is refused too.
TEST_F(EntrFiles, DamagedLineInAGroupSectionIsRefused) {
    Write(EntrFile(), {"[Enterprise.Group.Sales]", "Save = TRUE", "Enterprise.User.bob",
                       "Pass = bobpw", "Save = TRUE"});
    const StatusCode rc = EditEnterprise([] {});
    EXPECT_EQ(rc, kStatusAppError);
    EXPECT_NE(std::string(Status_GetText(rc)).find("line 3"), std::string::npos)
        << Status_GetText(rc);
}

}  // namespace
