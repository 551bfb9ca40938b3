// A temporary installation for the administrator's tests: a program folder that the
// administrator takes as its own (and so as install and data folder unless the enterprise file
// names others), under the test process's private HOME and XDG folders. Nothing outside it is
// read or written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace admin_test {

// INI lines joined with CR LF, as the settings store writes them.
std::string Ini(const std::vector<std::string>& lines);

// A golden file of tests/data with its LF line ends turned into CR LF.
std::string Golden(const std::string& name);

// The file's permission bits; -1 when it does not exist.
int ModeOf(const std::string& path);

class AdminTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string EntrFile() const { return prog_ + "/qmk_entr.ini"; }
    void Write(const std::string& path, const std::vector<std::string>& lines) const;

    std::string root_;
    std::string prog_;
};

}  // namespace admin_test
