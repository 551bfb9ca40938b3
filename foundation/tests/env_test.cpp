/*
 * Checks the environment table and the text expansion built on environment variables. The first
 * group writes through Env_Put or plain setenv, then compares what Env_Lookup, Env_Get and
 * std::getenv report. The Env_Expand group sets process variables and compares whole expanded
 * strings. Table and process environment outlive a single test, and a value once cached hides
 * later setenv calls, so a new test needs variable names of its own.
 */
#include "foundation/env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Turns null into visible text, so a failed lookup compares and prints like any other result;
// building a std::string straight from null is undefined.
std::string OrNull(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

}  // namespace

TEST(EnvTable, PutStoresInTableAndProcessEnvironment) {
    ASSERT_EQ(Env_Put("QMK_A", "one"), 1);
    EXPECT_EQ(OrNull(Env_Lookup("QMK_A")), "one");
    EXPECT_EQ(OrNull(std::getenv("QMK_A")), "one");
    ASSERT_EQ(Env_Put("QMK_A", "two"), 1);
    EXPECT_EQ(OrNull(Env_Lookup("QMK_A")), "two");
    EXPECT_EQ(OrNull(std::getenv("QMK_A")), "two");
    EXPECT_EQ(Env_Lookup("qmk_a"), nullptr) << "names compare case-sensitively";
}

// The limit counts name plus value: 8 + 1,015 = 1,023 characters fit, while 8 + 1,016 = 1,024 are
// refused. A refused put must leave both the table and the process environment without the name.
TEST(EnvTable, PutRefusesEntriesBeyondCapacity) {
    struct Row {
        const char* name;
        size_t value_len;
        int result;
        int err;
    } rows[] = {
        {"QMK_FITS", 1023 - 8, 1, 0},  // "QMK_FITS" + value = 1,023 characters
        {"QMK_LONG", 1024 - 8, 0, E2BIG},
    };
    for (const Row& row : rows) {
        errno = 0;
        const std::string value(row.value_len, 'v');
        EXPECT_EQ(Env_Put(row.name, value.c_str()), row.result) << row.name;
        if (!row.result) {
            EXPECT_EQ(errno, row.err) << row.name;
            EXPECT_EQ(Env_Lookup(row.name), nullptr) << row.name;
            EXPECT_EQ(std::getenv(row.name), nullptr) << row.name;
        }
    }
}

TEST(EnvTable, PutRefusesBadNames) {
    // The cast lets the braced list deduce one element type; a bare nullptr beside string literals
    // would not compile.
    for (const char* name : {static_cast<const char*>(nullptr), "", "A=B"}) {
        errno = 0;
        EXPECT_EQ(Env_Put(name, "x"), 0) << OrNull(name);
        EXPECT_EQ(errno, EINVAL) << OrNull(name);
    }
}

// setenv goes around the table, so the variable stays invisible to Env_Lookup until Env_Get has
// copied it in. From then on the cached text wins over the process value.
TEST(EnvTable, GetCachesProcessValueOnFirstRead) {
    setenv("QMK_CACHED", "first", 1);
    EXPECT_EQ(Env_Lookup("QMK_CACHED"), nullptr) << "lookup never asks the process";
    EXPECT_EQ(OrNull(Env_Get("QMK_CACHED")), "first");
    EXPECT_EQ(OrNull(Env_Lookup("QMK_CACHED")), "first");
    setenv("QMK_CACHED", "changed behind our back", 1);
    EXPECT_EQ(OrNull(Env_Get("QMK_CACHED")), "first");
}

TEST(EnvTable, GetOfUnsetVariableIsNullWithErrno2) {
    unsetenv("QMK_UNSET");
    errno = 0;
    EXPECT_EQ(Env_Get("QMK_UNSET"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(EnvTable, GetOfOverlongValueIsHandedOutUncached) {
    // 2,000 characters exceed what an entry holds, so Env_Get still returns the full value but
    // leaves no entry behind.
    const std::string value(2000, 'x');
    setenv("QMK_HUGE", value.c_str(), 1);
    EXPECT_EQ(OrNull(Env_Get("QMK_HUGE")), value);
    EXPECT_EQ(Env_Lookup("QMK_HUGE"), nullptr);
}

TEST(EnvTable, ReturnedTextSurvivesLaterPut) {
    ASSERT_EQ(Env_Put("QMK_KEEP", "before"), 1);
    const char* held = Env_Get("QMK_KEEP");
    // The replacement is much longer than "before", so overwriting the old text in place would
    // show up in the held pointer.
    ASSERT_EQ(Env_Put("QMK_KEEP", std::string(500, 'z').c_str()), 1);
    EXPECT_STREQ(held, "before") << "a put must not change a text already handed out";
}

// Percent references are replaced first, dollar references second. An unset percent name stays as
// written and its closing percent may open the next pair: in "%QMK_NONE%QMK_X%" the first name is
// unset, then "%QMK_X%" gives "x", leaving "%QMK_NONEx". An unset dollar name vanishes instead.
TEST(EnvExpand, ReferenceTable) {
    setenv("QMK_HOME", "/home/ann", 1);
    setenv("QMK_X", "x", 1);
    setenv("QMK_EMPTY", "", 1);
    unsetenv("QMK_NONE");
    struct Row {
        const char* name;
        const char* text;
        const char* expected;  // null: the expansion fails
    } rows[] = {
        {"plain", "no references", "no references"},
        {"percent", "%QMK_HOME%/docs", "/home/ann/docs"},
        {"two percents", "%QMK_X%%QMK_X%", "xx"},
        {"unpaired percent", "50% done", "50% done"},
        {"unset percent kept", "%QMK_NONE%/a", "%QMK_NONE%/a"},
        {"unset percent, closing opens next", "%QMK_NONE%QMK_X%", "%QMK_NONEx"},
        {"text between percents is a name", "5% of %QMK_X%", "5% of x"},
        {"double percent", "100%%", "100%%"},
        {"dollar", "$QMK_HOME/docs", "/home/ann/docs"},
        {"dollar name ends at non-name char", "$QMK_X.txt", "x.txt"},
        {"braced", "${QMK_X}y", "xy"},
        {"unset dollar removed", "a$QMK_NONE/b", "a/b"},
        {"unset braced removed", "a${QMK_NONE}b", "ab"},
        {"empty value", "[$QMK_EMPTY]", "[]"},
        {"lone dollar kept", "cost $ 5", "cost $ 5"},
        {"trailing dollar kept", "end$", "end$"},
        {"empty braces kept", "a${}b", "a${}b"},
        {"unclosed brace fails", "${QMK_X", nullptr},
        {"percent result feeds dollar pass", "%QMK_DOLLAR%", "x"},
    };
    // Holds a dollar reference as its value: the percent pass yields "$QMK_X", which the dollar
    // pass then turns into "x".
    setenv("QMK_DOLLAR", "$QMK_X", 1);
    for (const Row& row : rows) {
        const char* got = Env_Expand(row.text);
        EXPECT_EQ(OrNull(got), OrNull(row.expected)) << row.name;
    }
}

TEST(EnvExpand, UnclosedBraceSetsEinval) {
    errno = 0;
    EXPECT_EQ(Env_Expand("a${B"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

TEST(EnvExpand, ResultBeyondPathCapacityIsRefused) {
    setenv("QMK_BIG", std::string(1000, 'b').c_str(), 1);
    // Five references make 5,000 characters and are refused; four make 4,000 and fit.
    const std::string five = "$QMK_BIG$QMK_BIG$QMK_BIG$QMK_BIG$QMK_BIG";
    errno = 0;
    EXPECT_EQ(Env_Expand(five.c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    const char* four = Env_Expand("$QMK_BIG$QMK_BIG$QMK_BIG$QMK_BIG");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(std::string(four).size(), 4000u);
}
