/*
 * Checks the registry that maps names such as "<Desktop>" to folders, and the path expansion that
 * uses it. Tests register aliases, set environment variables and compare the expanded path.
 * Expansion replaces aliases first and environment references afterwards, and also resolves a
 * leading "~" and turns backslashes into slashes. Test bodies run only where InFreshProcess
 * answers true, which keeps registrations apart.
 */
#include "foundation/folder_alias.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/paths.h"
#include "testsupport/fresh_process.h"

namespace {

std::string OrNull(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

// HOME must be set, because a std::string cannot be built from null.
std::string Home() {
    return std::getenv("HOME");
}

}  // namespace

// The alias registry is process-wide and only grows: each case registers into an empty one
// and leaves nothing behind for other cases.
TEST(FolderAlias, ExpansionTable) {
    if (!qmk_test::InFreshProcess()) return;
    ASSERT_EQ(Path_AddAlias("<Desktop>", "/home/ann/Desktop", 1), 1);
    ASSERT_EQ(Path_AddAlias("<Application Data>", "/home/ann/.config", 1), 1);
    ASSERT_EQ(Path_AddAlias("<Unflagged>", "/srv/unflagged", 0), 1);
    // Aliases are tried once each in order of registration. "<Desktop>" has had its turn by the
    // time "<Chain>" inserts it again, so it stays in the result as plain text.
    ASSERT_EQ(Path_AddAlias("<Chain>", "<Desktop>/chained", 1), 1);
    setenv("QMK_SUB", "reports", 1);
    unsetenv("QMK_NONE");
    // The unclosed brace row shows two things: failed environment expansion does not discard the
    // alias result, and the doubled slash is still reduced to one.
    struct Row {
        const char* name;
        const char* path;
        int only_flagged;
        std::string expected;
    } rows[] = {
        {"alias", "<Desktop>\\estate.qmk", 0, "/home/ann/Desktop/estate.qmk"},
        {"dot folder kept", "<Application Data>\\QMK Systems", 0, "/home/ann/.config/QMK Systems"},
        {"every occurrence", "<Desktop>|<Desktop>", 0, "/home/ann/Desktop|/home/ann/Desktop"},
        {"unflagged skipped when asked", "<Unflagged>/x", 1, "<Unflagged>/x"},
        {"unflagged used otherwise", "<Unflagged>/x", 0, "/srv/unflagged/x"},
        {"later alias sees earlier result only in order", "<Chain>", 0, "<Desktop>/chained"},
        {"environment after aliases", "<Desktop>/%QMK_SUB%/$QMK_SUB", 0,
         "/home/ann/Desktop/reports/reports"},
        {"unset percent kept", "<Desktop>/%QMK_NONE%", 0, "/home/ann/Desktop/%QMK_NONE%"},
        {"unclosed brace keeps alias result", "<Desktop>//${QMK_SUB", 0,
         "/home/ann/Desktop/${QMK_SUB"},
        {"unknown alias stays", "<Nowhere>/x", 0, "<Nowhere>/x"},
        {"alias names are case-sensitive", "<desktop>", 0, "<desktop>"},
        {"home", "~/x", 0, Home() + "/x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OrNull(Path_ExpandAliases(row.path, row.only_flagged)), row.expected) << row.name;
    }
    EXPECT_EQ(OrNull(Path_Expand("<Unflagged>")), "/srv/unflagged");
}

// Only alias and environment replacements count. "~/x" and "relative\x" answer 0 although
// Path_ExpandAliases rewrites a leading "~" and backslashes; an unset percent name stays unchanged
// and answers 0 as well.
TEST(FolderAlias, HasAliasesWhenExpansionChangesThePath) {
    if (!qmk_test::InFreshProcess()) return;
    ASSERT_EQ(Path_AddAlias("<My Documents>", "/home/ann/Documents", 1), 1);
    setenv("QMK_D", "/d", 1);
    struct Row {
        const char* path;
        int expected;
    } rows[] = {
        {"<My Documents>\\x", 1}, {"%QMK_D%/x", 1}, {"${QMK_D}", 1},      {"/plain/path", 0},
        {"relative\\x", 0},       {"~/x", 0},       {"%QMK_UNSET_X%", 0}, {"", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Path_HasAliases(row.path), row.expected) << row.path;
    }
}

// The limits include the brackets and the leading slash: an alias may have 1 + 62 + 1 = 64
// characters and a folder 1 + 1,025 = 1,026. One more character in either is refused with
// ENAMETOOLONG.
TEST(FolderAlias, RegistrationRefusesWhatItCannotHold) {
    if (!qmk_test::InFreshProcess()) return;
    struct Row {
        const char* name;
        std::string alias;
        std::string folder;
        int result;
        int err;
    } rows[] = {
        {"longest alias", "<" + std::string(62, 'a') + ">", "/x", 1, 0},
        {"alias too long", "<" + std::string(63, 'a') + ">", "/x", 0, ENAMETOOLONG},
        {"longest folder", "<F>", "/" + std::string(1025, 'f'), 1, 0},
        {"folder too long", "<G>", "/" + std::string(1026, 'f'), 0, ENAMETOOLONG},
        {"empty alias", "", "/x", 0, EINVAL},
    };
    for (const Row& row : rows) {
        errno = 0;
        EXPECT_EQ(Path_AddAlias(row.alias.c_str(), row.folder.c_str(), 1), row.result) << row.name;
        if (!row.result) {
            EXPECT_EQ(errno, row.err) << row.name;
        }
    }
    EXPECT_EQ(OrNull(Path_Expand("<G>")), "<G>") << "a refused alias is not registered";
    EXPECT_EQ(std::string(OrNull(Path_Expand("<F>"))).size(), 1026u);
}

TEST(FolderAlias, ExpansionBeyondPathCapacityIsRefused) {
    if (!qmk_test::InFreshProcess()) return;
    // The longest folder that can be registered, 1,026 characters. Four copies make 4,104 and are
    // refused, three make 3,078 and fit.
    const std::string folder = "/" + std::string(1025, 'f');
    ASSERT_EQ(Path_AddAlias("<Big>", folder.c_str(), 1), 1);
    errno = 0;
    EXPECT_EQ(Path_Expand("<Big><Big><Big><Big>"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_NE(Path_Expand("<Big><Big><Big>"), nullptr);
}
