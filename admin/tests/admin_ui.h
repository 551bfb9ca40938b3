// Shared by the administrator's dialog tests: a temporary installation the program takes as its
// own folder, and the check that a dialog's texts fit and its controls do not overlap, with its
// screenshot saved under the build's ui-demo/.
#pragma once

#include <gtest/gtest.h>

#include <string>

class QWidget;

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

}  // namespace admin_test
