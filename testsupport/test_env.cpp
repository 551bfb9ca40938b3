/*
 * Gives the test process its own folder tree and points HOME, the XDG variables and TMPDIR into
 * it, so that code under test reads and writes there. InitTestEnvironment has to run before the
 * other functions that use the root, and CleanTestEnvironment removes the tree at the end unless
 * QMK_KEEP_TEST_FILES is set.
 */
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qmk_test {
namespace {

std::string& Root() {
    static std::string root;
    return root;
}

}  // namespace

void InitTestEnvironment() {
    // Read before the loop below replaces TMPDIR with a folder inside the new root.
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qmktest-XXXXXX";
    std::string buf = templ;
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    Root() = buf;
    const char* dirs[][2] = {{"HOME", "/home"},
                             {"XDG_CONFIG_HOME", "/home/.config"},
                             {"XDG_DATA_HOME", "/home/.local/share"},
                             {"XDG_CACHE_HOME", "/home/.cache"},
                             {"XDG_RUNTIME_DIR", "/run"},
                             {"TMPDIR", "/tmp"}};
    for (auto& d : dirs) {
        std::string path = buf + d[1];
        // Creates the folders level by level, as mkdir makes only one: /home/.config needs /home
        // first. A level that exists already just makes mkdir fail, which is harmless.
        for (size_t i = buf.size() + 1; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
        }
        setenv(d[0], path.c_str(), 1);
    }
}

void CleanTestEnvironment() {
    if (Root().empty()) return;
    if (std::getenv("QMK_KEEP_TEST_FILES")) return;
    std::error_code ec;
    std::filesystem::remove_all(Root(), ec);
}

const std::string& TempRoot() {
    return Root();
}

std::string MakeTempDir(const std::string& prefix) {
    // The tmp folder comes from InitTestEnvironment; mkdtemp replaces the six X in place.
    std::string templ = Root() + "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(templ.data())) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return {};
    }
    return templ;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "could not write " << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace qmk_test
