// The Installation Information dialog's data folder is typed as well as chosen: a typed folder
// reaches the enterprise file as typed.
#include "admin/qa_inst.h"

#include "admin/admin_res.h"
#include "admin/tests/admin_ui.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <string>

namespace test = plat::test;

namespace {

class InstallationDataFolder : public admin_test::AdminUi {};

TEST_F(InstallationDataFolder, FolderTypedIntoThePathListIsStored) {
    test::ExpectModal([&](test::ModalCtx& c) {
        // The dialog item is a compound control, so the editable list has to be looked up among
        // its children.
        QWidget* path = c.item(kInstDataPath).widget();
        QComboBox* combo = path ? path->findChild<QComboBox*>() : nullptr;
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr) << "the folder list takes typing";
        // Selecting everything makes the typed text replace the folder shown instead of being
        // inserted into it.
        combo->lineEdit()->selectAll();
        test::Probe(combo->lineEdit()).type("/srv/qmk data");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-installation-typed-folder");
        c.command(plat::res::IDOK);
    });
    EXPECT_EQ(Admin_EditInstallation(nullptr), kStatusOk);
    // The space in the folder is kept without quotes or escapes. The name is stored too although
    // nobody touched it, because the file did not hold the default the dialog shows.
    EXPECT_EQ(qmk_test::ReadFile(EntrFile()),
              "[Enterprise.Install]\r\nName = QMK Office\r\nData = /srv/qmk data\r\n");
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
