/*
 * Checks how reports reach a registered callback and what is answered when none is registered. The
 * callbacks append to the shared g_seen, so a test can tell a delivered report from one the
 * default handler answered with -4. The fixture empties that record before a test and unregisters
 * the callback afterwards.
 */
#include "foundation/error_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    int kind;
    std::string text;
};
std::vector<Seen> g_seen;

// Answers 0 to a question, unlike the default's -4, which proves that the callback's answer
// reaches the caller. The text must not be null, since it is copied into a std::string.
int Recording(int kind, const char* text) {
    g_seen.push_back({kind, text});
    return kind == kSinkQuestion ? 0 : -4;
}

// Turns the default's -4 for the nested report into -3, an answer neither the default nor
// Recording gives.
int Reentrant(int kind, const char* text) {
    g_seen.push_back({kind, text});
    // A report from inside the sink must not come back here.
    return ErrorSink_Report(kSinkError, "inner") == -4 ? -3 : 99;
}

class ErrorSinkTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen.clear(); }
    void TearDown() override { ErrorSink_Register(nullptr); }
};

TEST_F(ErrorSinkTest, DefaultAnswersAsCancelledWithoutWaiting) {
    EXPECT_EQ(ErrorSink_Report(kSinkQuestion, "Delete everything?"), -4);
    EXPECT_EQ(ErrorSink_Report(kSinkError, nullptr), -4);
}

TEST_F(ErrorSinkTest, RegisteredSinkGetsKindAndText) {
    EXPECT_EQ(ErrorSink_Register(Recording), nullptr);
    EXPECT_EQ(ErrorSink_Report(kSinkQuestion, "Go on?"), 0);
    EXPECT_EQ(ErrorSink_Format(kSinkWarning, "%d files, %s", 3, "left"), -4);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].kind, kSinkQuestion);
    EXPECT_EQ(g_seen[0].text, "Go on?");
    EXPECT_EQ(g_seen[1].kind, kSinkWarning);
    EXPECT_EQ(g_seen[1].text, "3 files, left");
    // Registering returns the callback it replaces, and null brings the default back.
    EXPECT_EQ(ErrorSink_Register(nullptr), Recording);
    EXPECT_EQ(ErrorSink_Report(kSinkInformation, "after"), -4);
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(ErrorSinkTest, ReportFromInsideSinkGoesToDefault) {
    ErrorSink_Register(Reentrant);
    EXPECT_EQ(ErrorSink_Report(kSinkInformation, "outer"), -3);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].text, "outer");
}

TEST_F(ErrorSinkTest, FormatCutsLongTexts) {
    ErrorSink_Register(Recording);
    const std::string big(20000, 'x');
    ErrorSink_Format(kSinkError, "%s", big.c_str());
    ASSERT_EQ(g_seen.size(), 1u);
    // Of 20,000 formatted characters, the first 8,191 are delivered.
    EXPECT_EQ(g_seen[0].text.size(), 8191u);
}

}  // namespace
