/*
 * Checks the registry calls against the one text file behind them, both through reads and by
 * comparing the file's exact bytes. A key becomes a bracketed section and its values become lines
 * below it, while profile strings are mapped to a key built from the program's identity. The tests
 * share that file, so those that depend on its content first remove it, write to it or take a
 * copy. The last test changes it from two threads.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/appl.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::ReadFile;

// Turns a null result into "(null)", so a missing value can stand in a table and be compared as a
// string.
std::string Text(const char* value) {
    return value ? value : "(null)";
}

TEST(Registry, LivesInTheUsersConfigFolder) {
    // XDG_CONFIG_HOME has to be set before this runs, because a std::string cannot be built from a
    // null pointer.
    EXPECT_EQ(Reg_GetFilePath(),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/QMK Systems/registry.ini");
}

TEST(Registry, ValuesRoundTripThroughTheFile) {
    // The exact file comparison below holds only if no entries of other tests are left in the
    // file.
    std::remove(Reg_GetFilePath().c_str());
    EXPECT_EQ(Reg_GetValue("HKEY_CLASSES_ROOT\\.htm", nullptr), nullptr) << "no file yet";
    ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\.htm", nullptr, "htmlfile"), 1);
    ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\.htm", "Content Type", "text/html"), 1);
    ASSERT_EQ(
        Reg_SetValue("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", "browser \"%1\""), 1);
    // A default value, named by null or by "", is written as "@", and a blank line parts two
    // sections.
    EXPECT_EQ(ReadFile(Reg_GetFilePath()),
              "[HKEY_CLASSES_ROOT\\.htm]\r\n@ = htmlfile\r\nContent Type = text/html\r\n\r\n"
              "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@ = browser \"%1\"\r\n");
    struct stat st {};
    ASSERT_EQ(stat(Reg_GetFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    struct Case {
        const char* key;
        const char* name;
        const char* expected;
    };
    // Key and value names match in any case, and null and "" both reach the default value. A key
    // is not matched by prefix: ".html" finds nothing although ".htm" exists.
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT\\.htm", nullptr, "htmlfile"},
        {"hkey_classes_root\\.HTM", "", "htmlfile"},
        {"HKEY_CLASSES_ROOT\\.htm", "content type", "text/html"},
        {"HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", nullptr, "browser \"%1\""},
        {"HKEY_CLASSES_ROOT\\.html", nullptr, "(null)"},
        {"HKEY_CLASSES_ROOT\\.htm", "Missing", "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(Reg_GetValue(c.key, c.name)), c.expected)
            << c.key << " / " << (c.name ? c.name : "(default)");
    }
    ASSERT_EQ(Reg_DeleteValue("HKEY_CLASSES_ROOT\\.htm", "Content Type"), 1);
    EXPECT_EQ(Reg_GetValue("HKEY_CLASSES_ROOT\\.htm", "Content Type"), nullptr);
    EXPECT_EQ(Reg_DeleteValue("HKEY_CLASSES_ROOT\\.htm", "Content Type"), 1) << "absent is fine";
    EXPECT_EQ(Text(Reg_GetValue("HKEY_CLASSES_ROOT\\.htm", nullptr)), "htmlfile");
}

TEST(Registry, NamesThatWouldNotReadBackAreRefused) {
    // One accepted write makes sure there is a file whose bytes can be compared after the
    // refusals.
    ASSERT_EQ(Reg_SetValue("K", "ok", "1"), 1);
    const std::string before = ReadFile(Reg_GetFilePath());
    struct Case {
        const char* name;
        const char* key;
        const char* value_name;
        const char* value;
    };
    // Lines have the form "name = value", so a separator in the name or a line break anywhere
    // would read back as a different entry or section.
    const Case cases[] = {
        {"empty key", "", "x", "1"},
        {"null key", nullptr, "x", "1"},
        {"= in name", "K", "a=b", "1"},
        {": in name", "K", "a:b", "1"},
        {"line break in value", "K", "x", "1\r\n[Evil]"},
        {"line break in key", "K\n", "x", "1"},
        {"null value", "K", "x", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so an EINVAL left by the row before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(Reg_SetValue(c.key, c.value_name, c.value), 0) << c.name;
        EXPECT_EQ(errno, EINVAL) << c.name;
    }
    EXPECT_EQ(ReadFile(Reg_GetFilePath()), before);
}

TEST(Registry, ProfileStringsLiveUnderTheProgramsName) {
    // The program's name becomes part of the key, so the identity must be set before profile
    // strings are used.
    ASSERT_EQ(
        Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1", "1", "", nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        kStatusOk);
    ASSERT_EQ(Reg_WriteProfileString("Enterprise", "User", "Ann"), 1);
    EXPECT_STREQ(Reg_GetProfileString("Enterprise", "User"), "Ann");
    EXPECT_STREQ(
        Reg_GetValue("HKEY_CURRENT_USER\\Software\\QMK Systems\\Tolvane\\Enterprise", "User"),
        "Ann");
    // Writing null removes the entry.
    ASSERT_EQ(Reg_WriteProfileString("Enterprise", "User", nullptr), 1);
    EXPECT_EQ(Reg_GetProfileString("Enterprise", "User"), nullptr);
}

TEST(Registry, ConcurrentChangesAreAllKept) {
    constexpr int kPerWriter = 25;
    // Captures nothing: kPerWriter is a constant expression and can be read inside without it.
    auto writer = [](int id) {
        for (int i = 0; i < kPerWriter; ++i) {
            const std::string name = "w" + std::to_string(id) + "." + std::to_string(i);
            EXPECT_EQ(Reg_SetValue("Concurrent", name.c_str(), "x"), 1) << name;
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    a.join();
    b.join();
    int found = 0;
    for (int id : {1, 2}) {
        for (int i = 0; i < kPerWriter; ++i) {
            const std::string name = "w" + std::to_string(id) + "." + std::to_string(i);
            found += Reg_GetValue("Concurrent", name.c_str()) ? 1 : 0;
        }
    }
    // Names differ between writers, so a change overwritten by the other thread would leave fewer
    // than 2 * 25 = 50.
    EXPECT_EQ(found, 2 * kPerWriter);
}

}  // namespace
