// Tab through every dialog and option page of the administrator as a keyboard user does: each
// control in its place, the path fields with their "..." buttons where they stand, OK before
// Cancel.
#include "admin/core/admin_app.h"
#include "admin/qa_group.h"
#include "admin/qa_inst.h"
#include "admin/qa_pages.h"
#include "admin/qa_user.h"
#include "admin/tests/admin_ui.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/tab_walk.h"

#include <gtest/gtest.h>

#include <string>

namespace test = plat::test;

namespace {

class AdminTabOrder : public admin_test::AdminUi {};

TEST_F(AdminTabOrder, EveryDialogAndOptionPageIsWalkedInItsOrder) {
    test::ExpectModal([](test::ModalCtx& c) {
        test::ExpectModalTabOrder(c, "installation");
        c.end(plat::res::IDCANCEL);
    });
    (void)Admin_EditInstallation(nullptr);
    test::ExpectModal([](test::ModalCtx& c) {
        test::ExpectModalTabOrder(c, "groups");
        c.end(plat::res::IDCANCEL);
    });
    Admin_EditGroups(nullptr);
    test::ExpectModal([](test::ModalCtx& c) {
        test::ExpectModalTabOrder(c, "users");
        c.end(plat::res::IDCANCEL);
    });
    Admin_EditUsers(nullptr);
    for (int index = 0; Admin_ApplicationName(index); ++index) {
        const std::string name = Admin_ApplicationName(index);
        ASSERT_EQ(Admin_SetApplication(index), kStatusOk) << name;
        test::ExpectModal([&](test::ModalCtx& c) {
            test::ExpectModalTabOrder(c, name + " options");
            c.end(plat::res::IDCANCEL);
        });
        (void)Admin_RunOptionsSheet(index, name + " Options", nullptr);
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
