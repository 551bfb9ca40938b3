/*
 * Gives each administrator test its own program folder and puts the process-wide state back
 * afterwards, with helpers that build or read the CR LF text and file modes the tests compare.
 */
#include "admin/core/tests/admin_tree.h"

#include <sys/stat.h>

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "foundation/appl.h"
#include "testsupport/test_env.h"

namespace admin_test {

std::string Ini(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::string Golden(const std::string& name) {
    const std::string text = qmk_test::ReadFile(std::string(QMK_ADMIN_CORE_TEST_DATA) + "/" + name);
    EXPECT_FALSE(text.empty()) << "missing golden file " << name;
    std::string out;
    for (char c : text) {
        // "a\n" becomes "a\r\n", so golden files must be kept with bare LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

int ModeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    // The mask drops the file type: 0100644 gives 0644.
    return static_cast<int>(info.st_mode & 07777);
}

void AdminTree::SetUp() {
    root_ = qmk_test::MakeTempDir("admin");
    prog_ = root_ + "/prog";
    ASSERT_EQ(mkdir(prog_.c_str(), 0755), 0);
    Appl_SetProgramFolder(prog_.c_str());
    ASSERT_EQ(Admin_SetApplication(0), kStatusOk);
}

void AdminTree::TearDown() {
    // A failed ASSERT leaves a test early, so an edit may still be open here.
    Admin_EndEdit();
    Appl_SetProgramFolder(nullptr);
}

void AdminTree::Write(const std::string& path, const std::vector<std::string>& lines) const {
    qmk_test::WriteFile(path, Ini(lines));
}

}  // namespace admin_test
