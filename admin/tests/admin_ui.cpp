/*
 * Gives each dialog test a temporary program folder and fixed screen settings, and offers helpers
 * that turn dialogs into strings, layout checks and pictures. SetUp points the program at the
 * folder and selects application 0; TearDown ends any edit before it takes the folder away again.
 */
#include "admin/tests/admin_ui.h"

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "foundation/appl.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/ui/wnd.h"
#include "testsupport/test_env.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QWidget>

#include <set>

namespace admin_test {

void AdminUi::SetUp() {
    // Fixed so that text widths and layout checks do not depend on the machine's screen.
    qmk_test::SetDpiState(96, 100, 1.0);
    Program_RegisterResources();
    root_ = qmk_test::MakeTempDir("adminui");
    prog_ = root_ + "/prog";
    ASSERT_EQ(mkdir(prog_.c_str(), 0755), 0);
    Appl_SetProgramFolder(prog_.c_str());
    ASSERT_EQ(Admin_SetApplication(0), kStatusOk);
}

void AdminUi::TearDown() {
    Admin_EndEdit();
    Appl_SetProgramFolder(nullptr);
}

std::string AdminUi::Listing() const {
    // A set, because readdir returns names in no particular order. A folder that cannot be opened
    // gives "", the same as an empty one.
    std::set<std::string> names;
    if (DIR* dir = opendir(prog_.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    std::string out;
    for (const std::string& name : names) out += name + "\n";
    return out;
}

void CheckLayoutAndSave(QWidget* window, const std::string& name) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(window, nullptr);
    plat::test::CheckLayout(window);
    const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window->grab().save(path));
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

std::string BoxText(const plat::test::ModalCtx& c) {
    std::string text;
    for (char ch : c.item(kInteractionText).text()) {
        // Breaks are dropped without a space in their place: "one \ntwo" becomes "one two".
        if (ch != '\r' && ch != '\n') text += ch;
    }
    return text;
}

std::vector<std::string> ListRows(QWidget* list) {
    std::vector<std::string> rows;
    // A null pointer or another kind of widget fails the cast and gives no rows.
    if (auto* widget = qobject_cast<QListWidget*>(list)) {
        for (int i = 0; i < widget->count(); ++i)
            rows.push_back(widget->item(i)->text().toStdString());
    }
    return rows;
}

}  // namespace admin_test
