// The administrator's main dialog: what it shows, that starting and leaving it writes nothing,
// and that its installation button runs the Installation dialog.
#include "admin/qa_main.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/tests/admin_ui.h"
#include "foundation/appl.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QWidget>

using namespace plat::res;
namespace test = plat::test;

namespace {

using admin_test::AdminUi;

class MainDialog : public AdminUi {};

TEST_F(MainDialog, ShowsVersionDateAndEditorsAndExitWritesNothing) {
    (void)Admin_SetApplication(2);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "QMK Administrator");
        EXPECT_EQ(c.item(kAdminVersion).text(), "Version 9.2.0");
        EXPECT_EQ(c.item(kAdminDate).text(), "May 14 2026");
        EXPECT_EQ(Admin_CurrentApplication(), 0) << "the estate program's identity at start";
        EXPECT_STREQ(Appl_GetShortName(), "Tolvane");
        EXPECT_TRUE(c.item(kAdminEditInstallation).isEnabled());
        // Editors nobody registered stay disabled.
        EXPECT_FALSE(c.item(kAdminEditApplication).isEnabled());
        EXPECT_FALSE(c.item(kAdminEditGroups).isEnabled());
        EXPECT_FALSE(c.item(kAdminEditUsers).isEnabled());
        EXPECT_FALSE(c.window->windowIcon().isNull());
        auto* logo = qobject_cast<QLabel*>(c.item(kAdminLogo).widget());
        ASSERT_NE(logo, nullptr);
        EXPECT_FALSE(logo->pixmap().isNull());
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-main");
        c.item(kAdminExit).click();
    });
    CQaMain dialog;
    // Exit quits the program: the modal loop ends without an end code.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(Listing(), "");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(MainDialog, CloseBoxEndsWithoutWriting) {
    // The caption's close box.
    test::ExpectModal([&](test::ModalCtx& c) { c.window->close(); });
    CQaMain dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Listing(), "");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(MainDialog, RegisteredEditorIsEnabledAndRunsOverTheDialog) {
    QWidget* parent_seen = nullptr;
    QWidget* main_window = nullptr;
    test::ExpectModal([&](test::ModalCtx& c) {
        main_window = c.window;
        EXPECT_TRUE(c.item(kAdminEditGroups).isEnabled());
        c.item(kAdminEditGroups).click();
        c.window->close();
    });
    CQaMain dialog;
    dialog.SetEditor(kAdminEditGroups, [&](QWidget* parent) { parent_seen = parent; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(parent_seen, main_window);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(MainDialog, InstallationButtonRunsTheInstallationDialog) {
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kAdminEditInstallation).click();
        c.window->close();
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgAdminInstallation);
        c.item(kInstName).setText("Main Office");
        c.command(IDOK);
    });
    CQaMain dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(qmk_test::ReadFile(EntrFile()), "[Enterprise.Install]\r\nName = Main Office\r\n");
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
