// Old clear passwords are replaced by their hashes when the enterprise file is saved. That takes
// about a tenth of a second each, so it runs on a worker while the window keeps serving events.
#include "admin/qa_inst.h"

#include "admin/admin_res.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"
#include "admin/tests/admin_ui.h"
#include "foundation/password.h"
#include "foundation/progress.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

using admin_test::AdminUi;

// Counts the timer's ticks while the progress level holds the window busy.
class BusyWatch : public ProgressSink {
public:
    void SetBusyModal(bool on) override {
        busy_ = on;
        if (on) ++levels;
    }
    void ArmTimer(int) override {}
    void HideWindow() override {}
    void ShowLevel(const ProgressLevel& level) override { texts += level.text + "\n"; }
    void SetCaption(const char*) override {}
    void Tick() {
        if (busy_) ++ticks_while_busy;
    }

    int levels = 0;
    int ticks_while_busy = 0;
    std::string texts;

private:
    bool busy_ = false;
};

class PasswordSave : public AdminUi {};

TEST_F(PasswordSave, ClearPasswordsAreHashedOnAWorkerWhileTheWindowLives) {
    qmk_test::WriteFile(EntrFile(),
                        "[Enterprise.User.ann]\r\nPass = Secret1\r\nSave = TRUE\r\n\r\n"
                        "[Enterprise.User.bob]\r\nPass = Other2\r\nSave = TRUE\r\n");
    BusyWatch watch;
    ASSERT_EQ(Progress_SetWindow(&watch), kStatusOk);
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { watch.Tick(); });
    timer.start();
    test::ExpectModal([&](test::ModalCtx& c) { c.command(IDOK); });
    EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusOk);
    timer.stop();
    (void)Progress_SetWindow(nullptr);
    EXPECT_GE(watch.levels, 1);
    EXPECT_GT(watch.ticks_while_busy, 0) << "the UI thread served no event while hashing";

    ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);
    for (const auto& [login, password] : {std::pair{"ann", "Secret1"}, {"bob", "Other2"}}) {
        const std::string stored = Entr_GetUserPass(login);
        EXPECT_TRUE(Password_IsHashed(stored.c_str())) << login;
        EXPECT_TRUE(Password_Matches(stored.c_str(), password)) << login;
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
