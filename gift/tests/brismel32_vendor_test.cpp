// brismel32 takes no part in the vendor exchange: a vendor word on its command line changes
// nothing, the program starts with its window as usual.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "gift/tests/program_window.h"
#include "gift/tv_app_gift.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "testsupport/test_env.h"

namespace {

TEST(Brismel32, AVendorWordIsNotAnExchangeForTheGiftProgram) {
    const std::string folder = qmk_test::MakeTempDir("bmvendor");
    qmk_test::WriteFile(folder + "/in", "459200101,100\r\n");
    {
        program_test::TestApp<CTvAppGift> app(folder);
        app.SetCommandWords({"NCAS", "DOD", "20240315", folder + "/in", folder + "/out"});
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->widget(), nullptr);
        EXPECT_TRUE(frame->widget()->isVisible());
        frame->Close();
        app.ExitInstance(0);
    }
    EXPECT_EQ(qmk_test::ReadFile(folder + "/out"), "") << "no answer written";
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

}  // namespace
