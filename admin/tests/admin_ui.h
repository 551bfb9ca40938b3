// Shared by the administrator's dialog tests: a temporary installation the program takes as its
// own folder, and the check that a dialog's texts fit and its controls do not overlap, with its
// screenshot saved under the build's ui-demo/.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class QWidget;

namespace plat::test {
struct ModalCtx;
}

namespace admin_test {

class AdminUi : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string EntrFile() const { return prog_ + "/qmk_entr.ini"; }
    // The names in the program folder, sorted.
    std::string Listing() const;

    std::string root_;
    std::string prog_;
};

// Fails when a visible text is cut off, a control leaves the window or two overlap; saves the
// window as ui-demo/<name>.png.
void CheckLayoutAndSave(QWidget* window, const std::string& name);

// A message box's text without the line breaks it wrapped it with.
std::string BoxText(const plat::test::ModalCtx& c);

// The row texts of a list box.
std::vector<std::string> ListRows(QWidget* list);

}  // namespace admin_test
