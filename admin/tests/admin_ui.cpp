#include "admin/tests/admin_ui.h"

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "foundation/appl.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/wnd.h"
#include "testsupport/test_env.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QWidget>

#include <set>

namespace admin_test {

void AdminUi::SetUp() {
    qmk_test::SetDpiState(96, 100, 1.0);
    FrameworkRes_Register();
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
    ASSERT_NE(window, nullptr);
    const QRect client = window->rect();
    const auto widgets = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : widgets) {
        if (w->isHidden()) continue;
        const int id = plat::CtrlIdOf(w);
        EXPECT_TRUE(client.contains(w->geometry())) << "item " << id << " leaves the window";
        QString text;
        int room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
            text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text().remove('&');
            room -= (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) ? 22 : 8;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
        // A text broken into lines needs room for its longest line.
        for (const QString& line : text.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts))
            EXPECT_LE(w->fontMetrics().horizontalAdvance(line), room)
                << "item " << id << " \"" << line.toStdString() << "\" is cut off";
    }
    for (QWidget* a : widgets) {
        for (QWidget* b : widgets) {
            if (a >= b || a->isHidden() || b->isHidden()) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << "items " << plat::CtrlIdOf(a) << " and " << plat::CtrlIdOf(b) << " overlap";
        }
    }
    const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window->grab().save(path));
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

}  // namespace admin_test
