// The Installation Information dialog over a temporary installation: the values it shows, what
// OK stores and Cancel keeps, and the refusal of an enterprise file that cannot be read.
#include "admin/qa_inst.h"

#include "admin/admin_res.h"
#include "admin/tests/admin_ui.h"
#include "framework/framework_res.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>

#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

using admin_test::AdminUi;
using qmk_test::ReadFile;

// The path control's field and button carry ids 1 and 2 inside it: OK and Cancel are sent as
// commands, as their buttons send them.
QComboBox* PathCombo(const test::ModalCtx& c) {
    // Null when the item has no widget or holds no combo box, so a caller that cannot rely on the
    // layout asserts the result first.
    QWidget* path = c.item(kInstDataPath).widget();
    return path ? path->findChild<QComboBox*>() : nullptr;
}

class InstallationDialog : public AdminUi {};

// Starts without an enterprise file, so each value shown is a default, and OK has to create the
// file.
TEST_F(InstallationDialog, EmptyInstallationShowsDefaultsAndOkStoresOnlyTheName) {
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Installation Information");
        EXPECT_EQ(c.item(kInstName).text(), "QMK Office");
        EXPECT_EQ(c.item(kInstAdmin).text(), "QMK Administrator");
        EXPECT_EQ(c.item(kInstContact).text(), "");
        QComboBox* combo = PathCombo(c);
        ASSERT_NE(combo, nullptr);
        // With no Data key the field shows the real program folder, not the "<Installation Path>"
        // alias that the list offers for it.
        EXPECT_EQ(combo->currentText().toStdString(), prog_) << "the default data folder";
        ASSERT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->itemText(0).toStdString(), "<Installation Path>");
        EXPECT_EQ(combo->itemText(1).toStdString(), "<Application Data>/QMK Systems");
        EXPECT_EQ(combo->itemText(2).toStdString(), "<My Documents>/QMK Systems");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-installation");
        c.command(IDOK);
    });
    EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusOk);
    // The administrator's name and the data folder were shown as well, but as defaults they are
    // not written. Only the installation's name is stored even when left unchanged.
    EXPECT_EQ(ReadFile(EntrFile()), "[Enterprise.Install]\r\nName = QMK Office\r\n");
    struct stat info {};
    ASSERT_EQ(stat(EntrFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
    // else may only read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The file holds a clear password on purpose. A save would replace it with a hash, so identical
// bytes show that no save took place at all.
TEST_F(InstallationDialog, CancelLeavesTheFileByteIdentical) {
    const std::string before =
        "[Enterprise.Install]\r\nName = Main Office\r\n\r\n"
        "[Enterprise.User.ann]\r\nPass = Secret1\r\nSave = TRUE\r\n";
    qmk_test::WriteFile(EntrFile(), before);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInstName).text(), "Main Office");
        c.item(kInstName).setText("Other Office");
        c.item(kInstContact).setText("ext. 12");
        // Entry 1 is the <Application Data> alias, so Cancel has a changed path to discard besides
        // the two texts.
        PathCombo(c)->setCurrentIndex(1);
        c.command(IDCANCEL);
    });
    EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusUserAbort);
    EXPECT_EQ(ReadFile(EntrFile()), before);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The rows share one file and build on each other, so their order matters: the second removes the
// name the first one stored, and the third starts from the file this leaves empty.
TEST_F(InstallationDialog, EditedValuesFollowTheStoreRules) {
    struct Case {
        const char* name;
        std::string install_name;
        int path_index;  // -1 keeps the shown path
        std::string expected;
    } cases[] = {
        {"a new name is stored", "Main Office", -1,
         "[Enterprise.Install]\r\nName = Main Office\r\n"},
        {"a cleared name is removed", "", -1, ""},
        {"an alias path is stored unexpanded", "", 1,
         "[Enterprise.Install]\r\nData = <Application Data>/QMK Systems\r\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::ExpectModal([&](test::ModalCtx& c) {
            // Set in every row, so an empty string clears the shown name. That is why the third
            // row expects a Data key and no Name.
            c.item(kInstName).setText(row.install_name);
            // Index 1 picks "<Application Data>/QMK Systems". The alias must reach the file as it
            // stands, since expanding it here would store the administrator's own folder for
            // everyone.
            if (row.path_index >= 0) test::Probe(PathCombo(c)).select(row.path_index);
            c.command(IDOK);
        });
        EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusOk);
        EXPECT_EQ(ReadFile(EntrFile()), row.expected);
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(InstallationDialog, UnreadableEnterpriseFileIsRefusedWithAnError) {
    // A folder in the file's place cannot be read as a file, whoever runs the test.
    ASSERT_EQ(mkdir(EntrFile().c_str(), 0755), 0);
    // The only modal queued is the error box, so the installation dialog must not open over a file
    // that could not be read.
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        // The box wraps long lines: compare without its line breaks.
        std::string text;
        // The path of the temporary folder can be long enough to be broken across lines, and a
        // search for the whole path would then miss it.
        for (char ch : c.item(kInteractionText).text())
            if (ch != '\r' && ch != '\n') text += ch;
        EXPECT_NE(text.find("Could not read the settings file " + EntrFile()), std::string::npos)
            << text;
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-unreadable-file");
        c.command(IDOK);
    });
    // An application error, distinct from the kStatusUserAbort that Cancel gives, although the
    // user dismissed a box in both cases.
    EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusAppError);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

}  // namespace
