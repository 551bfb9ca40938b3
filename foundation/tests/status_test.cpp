/*
 * Pins down the texts that Status_GetText returns: fixed ones for known codes, the text of errno
 * for kStatusSystemError, and the message last stored by Status_SetMessage for kStatusAppError.
 * The stored message is shared between test cases and threads, so the case that needs it empty
 * runs in a fresh process.
 */
#include "foundation/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "testsupport/fresh_process.h"

TEST(Status, DetailIsEmptyBeforeFirstStore) {
    if (!qmk_test::InFreshProcess()) return;  // any earlier case may have stored one
    EXPECT_STREQ(Status_GetText(kStatusAppError), "");
}

TEST(Status, TextsOfTheTable) {
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {0, "No error"},
        {-3, "Unknown error"},
        {-4, "User abort"},
        {-100, "Out of memory"},
        {-101, "Incorrect configuration"},
        {-102, "Illegal baud rate"},
        {-200, "Time-out"},
        {-201, "Busy"},
        {-202, "Illegal argument"},
        {-203, "Does not exist"},
        {-204, "Communications link dropped"},
        {-300, "Down"},
        {-301, "Re-try count exceeded"},
        {-302, "Illegal format"},
        {-400, "Condition already exists"},
        {7, "REALLY Unknown Error (7)"},
        {-5, "REALLY Unknown Error (-5)"},
    };
    for (const auto& row : rows) EXPECT_STREQ(Status_GetText(row.code), row.text) << row.code;
}

TEST(Status, SystemErrorAfterFailedOpenOfMissingFile) {
    std::FILE* f = std::fopen("/nonexistent-folder/missing.txt", "r");
    ASSERT_EQ(f, nullptr);
    // The lookup reads errno at the time of the call, so nothing that might change errno may come
    // between the failed open and this line.
    EXPECT_STREQ(Status_GetText(kStatusSystemError), "No such file, directory or device");
    errno = EACCES;
    EXPECT_STREQ(Status_GetText(kStatusSystemError), "Permission denied");
}

TEST(Status, SetMessageStoresDetailAndCutsLongText) {
    EXPECT_EQ(Status_SetMessage("Could not open '%s': %s", "a.qmk", "gone"), 29);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Could not open 'a.qmk': gone");
    const std::string longer(5000, 'x');
    // The result counts the terminator: 28 characters gave 29 above, and 1027 kept characters give
    // 1028 here.
    EXPECT_EQ(Status_SetMessage("%s", longer.c_str()), 1028);
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError)), std::string(1027, 'x'));
}

TEST(Status, ReaderKeepsItsCopyWhileAnotherThreadStores) {
    Status_SetMessage("first");
    const char* held = Status_GetText(kStatusAppError);
    std::thread([] { Status_SetMessage("second from a worker"); }).join();
    // Checked before the next lookup, because a later call on this thread may reuse the storage
    // behind held.
    EXPECT_STREQ(held, "first");
    EXPECT_STREQ(Status_GetText(kStatusAppError), "second from a worker");
}
