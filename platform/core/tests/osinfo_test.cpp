/*
 * Checks the kernel version and login name queries against a second source on the running machine,
 * and the release text parser against fixed samples. The expected values are worked out at run
 * time, so the tests do not depend on a particular kernel or user.
 */
#include "platform/core/osinfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/test_env.h"

TEST(OsInfo, ParsesKernelReleaseTexts) {
    struct Row {
        const char* release;
        bool ok;
        int major;
        int minor;
    } rows[] = {
        {"6.1.0-18-amd64", true, 6, 1},
        {"5.15.153.1-microsoft-standard-WSL2", true, 5, 15},
        {"4.19", true, 4, 19},
        {"10.0-rc1", true, 10, 0},
        {"6", false, 0, 0},
        {"6.", false, 0, 0},
        {"v6.1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Row& row : rows) {
        // Starting at -1 exposes a parse that reports success without writing its outputs.
        int major = -1;
        int minor = -1;
        const bool ok = plat::ParseKernelRelease(row.release, &major, &minor);
        EXPECT_EQ(ok, row.ok) << row.release;
        // After a failure the outputs are not looked at, so the zeros in those rows are just
        // fillers.
        if (row.ok) {
            EXPECT_EQ(major, row.major) << row.release;
            EXPECT_EQ(minor, row.minor) << row.release;
        }
    }
}

TEST(OsInfo, KernelVersionMatchesProcOsrelease) {
    const std::string release = qmk_test::ReadFile("/proc/sys/kernel/osrelease");
    int want_major = 0;
    int want_minor = 0;
    ASSERT_EQ(std::sscanf(release.c_str(), "%d.%d", &want_major, &want_minor), 2) << release;
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(plat::KernelVersion(&major, &minor));
    EXPECT_EQ(major, want_major);
    EXPECT_EQ(minor, want_minor);
}

TEST(OsInfo, LoginNameIsTheUserIdsName) {
    // id -un looks up the name of the effective user id, so a name taken from a differing USER
    // variable would not match.
    std::FILE* p = popen("id -un", "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    // Checked after pclose because ASSERT leaves the function at once and would otherwise keep the
    // pipe open.
    ASSERT_TRUE(got);
    std::string expected = buf;
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(plat::LoginName(), expected);
}
