/*
 * Checks the fixed table from system codes to names, then the answers for the running system. The
 * second test passes only on Linux and takes its expected version from the kernel's own release
 * text.
 */
#include "foundation/os_version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/test_env.h"

// Codes outside the table give Unknown rather than null, including the neighbours 215, just after
// Windows 11, and 399, just before Linux.
TEST(OsVersion, KindNameTable) {
    struct Row {
        int code;
        const char* name;
    } rows[] = {
        {101, "PC-DOS"},
        {103, "OS/2-DOS"},
        {201, "Win32s"},
        {207, "Windows XP"},
        {208, "Windows XP (64-Bit)"},
        {213, "Windows 10"},
        {214, "Windows 11"},
        {301, "HP-UX"},
        {304, "Irix"},
        {400, "Linux"},
        {0, "Unknown"},
        {215, "Unknown"},
        {-1, "Unknown"},
        {399, "Unknown"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Os_GetKindName(row.code), row.name) << row.code;
    }
}

TEST(OsVersion, RunningSystemIsLinuxWithKernelNumbers) {
    EXPECT_EQ(Os_GetKind(), 400);
    EXPECT_STREQ(Os_GetName(), "Linux");

    const std::string release = qmk_test::ReadFile("/proc/sys/kernel/osrelease");
    int want_major = 0;
    int want_minor = 0;
    // Only the first two numbers of the release are read: 6.8.0-generic would give 6 and 8.
    ASSERT_EQ(std::sscanf(release.c_str(), "%d.%d", &want_major, &want_minor), 2);
    // Starting at -1 makes an output that is not written show up as a difference.
    int major = -1;
    int minor = -1;
    Os_GetVersionNumbers(&major, &minor);
    EXPECT_EQ(major, want_major);
    EXPECT_EQ(minor, want_minor);
    EXPECT_EQ(Os_GetMajorVersion(), want_major);
    EXPECT_EQ(Os_GetMinorVersion(), want_minor);
    Os_GetVersionNumbers(nullptr, nullptr);  // either output may be null
    Os_GetVersionNumbers(&major, nullptr);
    EXPECT_EQ(major, want_major);
}
