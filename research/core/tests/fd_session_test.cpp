// The session model against the scripted server: the command procedure with its one retry,
// the modes and Go Back, the "#" rule, the charges and the bill file, and the charges that
// must survive a failed log-on or an unwritable bill file.
#include "research/core/fd_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "comm/session.h"
#include "comm/tests/peers/test_peers.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "research/core/fd_queries.h"
#include "research/core/tests/research_fixture.h"
#include "testsupport/other_user.h"
#include "testsupport/test_env.h"

namespace {

using fd_test::Box;
using fd_test::ResearchTest;
using fd_test::TakeBoxes;

// A script is a row of steps divided by ";", and "|" starts the part for the next connection.
// "read" takes one frame from the client, here the log-on, which "ok" accepts.
constexpr const char* kLogOn = "read;ok;";
// Two result rows, so row 0 is IBM and row 1 is IBMX. Type 5 ends the reply; without it the search
// would go on waiting for rows.
constexpr const char* kIbmRows = "symbols:IBM:INTL%20BUSINESS%20MACHINES:IBMX:IBM%20CREDIT;type:5;";
// Two actions of three fields each: number, date serial and text. The serials 460386 and 460400
// are 14 days apart and show as 03/16/2024 and 03/30/2024. Type 22 ends the reply.
constexpr const char* kIbmActions =
    "actions:48213:460386:Split%202-for-1:48214:460400:Dividend;type:22;";

TEST(FdSessionRules, HashNumbersGoToTheDetails) {
    struct Case {
        const char* text;
        bool details;
        std::int32_t number;
    };
    // 2147483647 is the largest signed 32-bit value; one more is treated as search text instead of
    // wrapping to a negative number. "#00" has enough digits but its value is 0, and a sign or a
    // blank after "#" also makes the text an ordinary search.
    const Case cases[] = {
        {"#12345", true, 12345}, {"#12", true, 12},         {"#2147483647", true, 2147483647},
        {"#5", false, 0},  // "#" and one digit stays a name search
        {"#AB", false, 0},       {"#1x", false, 0},         {"#0", false, 0},
        {"#00", false, 0},       {"#2147483648", false, 0}, {"#12345678901", false, 0},
        {"#-5", false, 0},       {"# 12", false, 0},        {"IBM", false, 0},
        {"12345", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t number = 0;
        EXPECT_EQ(FdSession::ParseActionNumber(c.text, &number), c.details) << c.text;
        // The number is compared for accepted texts alone; what it holds after a refusal is not
        // promised.
        if (c.details) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

// No StartSession is called here. The first attempt fails because there is no connection, and the
// command procedure's retry then logs on and repeats the search.
TEST_F(ResearchTest, FirstSearchLogsOnAndShowsTheResults) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows);
    FdSession session;
    int session_changes = 0;
    session.SetSessionHook([&] { ++session_changes; });
    EXPECT_TRUE(session.Search("IBM"));
    EXPECT_EQ(session.Mode(), kFdModeResults);
    const FdLines expected = {"IBM       INTL BUSINESS MACHINES", "IBMX      IBM CREDIT"};
    EXPECT_EQ(session.ShownLines(), expected);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(session_changes, 1) << "the retry's session start";
    EXPECT_TRUE(FdSession::Connected());
    ASSERT_NE(session.Record(), nullptr);
    EXPECT_STREQ(session.Record()->title, "Fendral 9.2.0 Billing Record");
    EXPECT_EQ(Bill_CountItems(session.Record()), 0) << "a search is never charged";
    (void)session.EndSession();
    EXPECT_FALSE(FdSession::Connected());
    EXPECT_TRUE(fd_test::ReadBills(bills_).empty()) << "a session of searches adds no record";
    const auto searches = FramesOfType(1, 3);
    // One search frame for two attempts: the attempt made before the log-on sent nothing.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0], fd_test::SearchFrame("IBM"));
    const auto record = Record(1);
    ASSERT_EQ(record.size(), 1u);
    const auto logon = qmk_test::ItemsOf(record[0][0]);
    bool code_two = false;
    // The log-on frame is taken apart into its tags; tag 7 has to carry the session code as a
    // short.
    for (const auto& [tag, value] : logon) {
        if (tag == 7) code_two = value == qmk_test::ShortValue(2);
    }
    EXPECT_TRUE(code_two) << "session code 2";
}

TEST_F(ResearchTest, DroppedConnectionAfterOneBatchLeavesNoDuplicateRows) {
    // The first connection closes after one row and without the end message, so the attempt fails
    // with ALPHA already received. The second connection sends the complete reply.
    StartServer(std::string(kLogOn) + "read;symbols:A:ALPHA;close|" + kLogOn +
                "read;symbols:A:ALPHA;symbols:B:BETA;type:5;");
    FdSession session;
    ASSERT_EQ(session.StartSession(), 0);
    EXPECT_TRUE(session.Search("A"));
    // If both attempts filled the same list, ALPHA would appear twice and there would be three
    // rows.
    const FdLines expected = {"A         ALPHA", "B         BETA"};
    EXPECT_EQ(session.ShownLines(), expected);
    (void)session.EndSession();
    EXPECT_EQ(FramesOfType(2, 3).size(), 2u) << "exactly two attempts";
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ResearchTest, ForeignReplyToDetailsShowsOneErrorAfterTwoAttempts) {
    // The script has one connection's part, which is played again for the retry's connection, so
    // both attempts meet the same foreign reply.
    StartServer(std::string(kLogOn) + "read;type:21");
    FdSession session;
    ASSERT_EQ(session.StartSession(), 0);
    EXPECT_FALSE(session.ShowDetails(48213));
    EXPECT_EQ(session.Mode(), kFdModeSearch) << "a failed query leaves the mode";
    // The first member of a box is its kind: 2 for a failed command, 1 for a message such as the
    // one for a search without matches.
    const std::vector<Box> expected = {
        {2, "Could not retrieve details: Unknown MESG_TYPE_RES_* response: 21!"}};
    EXPECT_EQ(TakeBoxes(), expected);
    EXPECT_EQ(Progress_GetDepth(), 0) << "the progress level is closed";
    EXPECT_EQ(Bill_CountItems(session.Record()), 0) << "nothing charged";
    (void)session.EndSession();
    const auto details = FramesOfType(2, 17);
    // Both attempts sent the request, yet one box was shown: the first failure is not reported to
    // the user.
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0], fd_test::DetailsFrame(48213));
    const std::vector<std::string> shown = progress_.texts();
    // The progress text is looked for among all shown texts, because logging on shows texts of its
    // own.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Getting details..."), shown.end());
}

TEST_F(ResearchTest, UnreachableServerShowsTheLogOnFailureOnce) {
    // A port where nothing listens.
    const int port = qmk_test::FreeLoopbackPort();
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address",
                                ("127.0.0.1:" + std::to_string(port)).c_str()),
              1);
    FdSession session;
    EXPECT_FALSE(session.Search("IBM"));
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, 2);
    // rfind with position 0 tests whether the text starts with the prefix. The rest depends on the
    // network error and is left open here.
    EXPECT_EQ(boxes[0].second.rfind("Could not perform search: Log-on failed: ", 0), 0u)
        << boxes[0].second;
    // The log-on failure passes through several layers on its way to the box, and the prefix has
    // to be put on once.
    EXPECT_EQ(boxes[0].second.find("Log-on failed: Log-on failed"), std::string::npos);
    // The record is created before the log-on is tried, so a failed log-on has one to get rid of.
    // It holds no charges, and nothing needs saving.
    EXPECT_EQ(session.Record(), nullptr) << "an empty record is dropped";
}

// Follows one session from the search to the bill file: a row chosen in the results gives the
// identifier and name for the actions request, and a row chosen in the actions gives the number
// for the details request.
TEST_F(ResearchTest, ActionsAndDetailsAreChargedAndBilled) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions +
                "read;details:Split%20two%20for%20one%0A%0AAT%26T%20Inc");
    FdSession session;
    // The title has to be set before the first command, because it is written into the record when
    // the session start creates it.
    session.SetTitle("Smith Estate");
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    EXPECT_EQ(session.Mode(), kFdModeActions);
    EXPECT_EQ(session.Identifier(), "IBM");
    const FdLines actions = {"03/16/2024  Split 2-for-1", "03/30/2024  Dividend"};
    EXPECT_EQ(session.ShownLines(), actions);
    ASSERT_TRUE(session.GetDetails(0));
    EXPECT_EQ(session.Mode(), kFdModeDetails);
    EXPECT_EQ(session.ActionNumber(), 48213);
    const FdLines details = {"Split two for one", "AT&T Inc"};
    EXPECT_EQ(session.ShownLines(), details);
    // Only rows 0 and 1 exist. The call returns before any request or charge, which is why the
    // bill below still has two items.
    EXPECT_FALSE(session.GetDetails(5)) << "no such row: nothing happens";
    (void)session.EndSession();
    // The request carries the name together with the identifier, both taken from the chosen result
    // row.
    EXPECT_EQ(FramesOfType(1, 20).at(0), fd_test::ActionsFrame("IBM", "INTL BUSINESS MACHINES"));
    const auto bills = fd_test::ReadBills(bills_);
    ASSERT_EQ(bills.size(), 1u);
    const BillRecord* bill = bills[0].get();
    EXPECT_STREQ(bill->title, "Fendral 9.2.0 Billing Record");
    // The report title fills both the name and the report field of the bill.
    EXPECT_STREQ(bill->name, "Smith Estate");
    EXPECT_STREQ(bill->report, "Smith Estate");
    EXPECT_STREQ(bill->code, "AC42");
    EXPECT_STREQ(bill->user_name, "Ann");
    EXPECT_STREQ(bill->heads[0], "         Query Information");
    // The items stand in the order of the commands. The search that opened the session left no
    // item.
    ASSERT_EQ(Bill_CountItems(bill), 2);
    EXPECT_EQ(Bill_GetItem(bill, 0)->code, kFdChargeActions);
    EXPECT_STREQ(Bill_GetItem(bill, 0)->line, "Actions for \"IBM\"");
    EXPECT_EQ(Bill_GetItem(bill, 1)->code, kFdChargeDetails);
    // The details charge quotes the action number even though the session also has an identifier
    // and a name.
    EXPECT_STREQ(Bill_GetItem(bill, 1)->line, "Details for \"48213\"");
}

TEST_F(ResearchTest, GoBackWalksTheModesAndClearsTheLists) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions +
                "read;details:X;read;details:Y");
    FdSession session;
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(1));
    ASSERT_TRUE(session.GetDetails(1));
    // Each step back clears the list that is no longer shown, so the actions are gone once the
    // results are showing and the results once the search is.
    EXPECT_TRUE(session.GoBack());
    EXPECT_EQ(session.Mode(), kFdModeActions);
    EXPECT_TRUE(session.GoBack());
    EXPECT_EQ(session.Mode(), kFdModeResults);
    EXPECT_EQ(List_Count(session.Actions()), 0);
    EXPECT_TRUE(session.GoBack());
    EXPECT_EQ(session.Mode(), kFdModeSearch);
    EXPECT_EQ(List_Count(session.Results()), 0);
    // In the search mode there is nothing to leave, and false tells the view that it need not draw
    // anything again.
    EXPECT_FALSE(session.GoBack()) << "nothing from the search mode";
    // Details reached by "#" and a number go back to the search at once.
    EXPECT_TRUE(session.Search("#12345"));
    EXPECT_EQ(session.Mode(), kFdModeDetails);
    EXPECT_EQ(session.ActionNumber(), 12345);
    EXPECT_TRUE(session.GoBack());
    EXPECT_EQ(session.Mode(), kFdModeSearch);
    (void)session.EndSession();
    // back() picks the last details request, the one that came from "#12345"; the request for row
    // 1 of the actions stands before it.
    EXPECT_EQ(FramesOfType(1, 17).back(), fd_test::DetailsFrame(12345));
}

TEST_F(ResearchTest, NoMatchesTellsTheUserAndStaysInSearch) {
    StartServer(std::string(kLogOn) + "read;type:5");
    FdSession session;
    // True although the mode is the same as before: the view has to show the search again after
    // the message.
    EXPECT_TRUE(session.Search("NOTHING"));
    EXPECT_EQ(session.Mode(), kFdModeSearch);
    const std::vector<Box> expected = {{1, "No matches were found."}};
    EXPECT_EQ(TakeBoxes(), expected);
}

// The number comes first, then the identifier, then the name; -1 means that there is no number.
// "International Widgets Corp" is cut to its first 11 characters, "Internation", and gets "...",
// while "Acme Corp" with nine stays whole.
TEST_F(ResearchTest, ChargeTextsQuoteNumberIdentifierOrName) {
    StartServer(kLogOn);
    FdSession session;
    ASSERT_EQ(session.StartSession(), 0);
    EXPECT_EQ(session.AddCharge(kFdChargeActions, "", "International Widgets Corp", -1), 0);
    EXPECT_EQ(session.AddCharge(kFdChargeActions, "", "Acme Corp", -1), 0);
    EXPECT_EQ(session.AddCharge(kFdChargeDetails, "IBM", "INTL", 48213), 0);
    ASSERT_EQ(Bill_CountItems(session.Record()), 3);
    EXPECT_STREQ(Bill_GetItem(session.Record(), 0)->line, "Actions for \"Internation...\"");
    EXPECT_STREQ(Bill_GetItem(session.Record(), 1)->line, "Actions for \"Acme Corp\"");
    EXPECT_STREQ(Bill_GetItem(session.Record(), 2)->line, "Details for \"48213\"");
}

// A failed re-log-on used to free a record that held charges: they vanished unbilled.
TEST_F(ResearchTest, FailedReLogOnSavesTheChargesAlready) {
    // The first connection closes where the details request would be answered. The second one
    // refuses the log-on, so the retry fails before it can send the request again.
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions +
                "close|read;error:Account%20locked");
    FdSession session;
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    EXPECT_FALSE(session.GetDetails(0));
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second.rfind("Could not retrieve details: Log-on failed: ", 0), 0u)
        << boxes[0].second;
    // The record is already saved and released at this point, while the session object still
    // exists; the bills read below do not depend on its destructor.
    EXPECT_EQ(session.Record(), nullptr);
    const auto bills = fd_test::ReadBills(bills_);
    ASSERT_EQ(bills.size(), 1u);
    // One item: the actions were delivered and charged, the failed details were not.
    ASSERT_EQ(Bill_CountItems(bills[0].get()), 1);
    EXPECT_STREQ(Bill_GetItem(bills[0].get(), 0)->line, "Actions for \"IBM\"");
}

// A bill file that could not be written used to lose the record with its charges.
TEST_F(ResearchTest, UnwritableBillFileKeepsTheRecordForTheNextSessionEnd) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions + "|" + kLogOn);
    // A file where the billing folder should be: the bill file cannot be made.
    qmk_test::WriteFile(bills_, "not a folder");
    FdSession session;
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    (void)session.EndSession();
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, 1);
    EXPECT_EQ(boxes[0].second.rfind("Could not save billing record!\r\r", 0), 0u);
    EXPECT_NE(boxes[0].second.find(FdSession::PendingPath()), std::string::npos)
        << "the box says where the charges wait: " << boxes[0].second;
    // The record waits in the pending file rather than in memory, so it would also outlast the
    // program.
    EXPECT_EQ(fd_test::ReadBillFile(FdSession::PendingPath()).size(), 1u);
    // Removing the plain file clears the way for the billing folder. The next session start can
    // then move what waits into the bill file.
    ASSERT_EQ(std::remove(bills_.c_str()), 0);
    ASSERT_EQ(session.StartSession(), 0);
    (void)session.EndSession();
    EXPECT_EQ(session.KeptRecords(), 0);
    const auto bills = fd_test::ReadBills(bills_);
    ASSERT_EQ(bills.size(), 1u);
    // The second session had no charges of its own, so the single bill with its single item is the
    // record that waited.
    EXPECT_EQ(Bill_CountItems(bills[0].get()), 1);
    EXPECT_FALSE(File_Exists(FdSession::PendingPath().c_str())) << "saved, it leaves";
}

// The window closes while the bill file cannot be written: the program ends, the charges do not.
TEST_F(ResearchTest, ChargesOfTheLastSessionWaitForTheNextRun) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions + "read;" +
                kIbmActions + "|" + kLogOn);
    qmk_test::WriteFile(bills_, "not a folder");
    {
        FdSession session;
        ASSERT_TRUE(session.Search("IBM"));
        ASSERT_TRUE(session.GetActions(0));
        // The results are still held while the actions are shown, so the same row can be asked for
        // again. The repeat is charged too, which gives the record two items.
        ASSERT_TRUE(session.GetActions(0));
        (void)session.EndSession();  // as the main window's close does
        ASSERT_EQ(TakeBoxes().size(), 1u);
    }
    // The pending file holds the record in the bill file's format, read by its own reader.
    const auto pending = fd_test::ReadBillFile(FdSession::PendingPath());
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(Bill_CountItems(pending[0].get()), 2);
    EXPECT_STREQ(Bill_GetItem(pending[0].get(), 0)->line, "Actions for \"IBM\"");
    // Still unwritable at the next start: the record stays where it waits.
    {
        FdSession session;
        // The waiting record still cannot be saved, but that does not fail the session start: the
        // log-on goes ahead and returns 0.
        EXPECT_EQ(session.StartSession(), 0);
        (void)session.EndSession();
    }
    // Still one record: the failed save neither lost it nor added a copy, and the second session's
    // record without charges was not parked beside it.
    EXPECT_EQ(fd_test::ReadBillFile(FdSession::PendingPath()).size(), 1u);
    // The next run's session start saves it.
    ASSERT_EQ(std::remove(bills_.c_str()), 0);
    FdSession next;
    EXPECT_EQ(next.SaveKeptRecords(), 0);
    const auto bills = fd_test::ReadBills(bills_);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(Bill_CountItems(bills[0].get()), 2);
    // The time decides which month's file a record belongs to. A fresh time at the move would bill
    // charges of one month in another.
    EXPECT_EQ(bills[0]->time, pending[0]->time) << "the record keeps its time and month";
    EXPECT_FALSE(File_Exists(FdSession::PendingPath().c_str()));
    // Later failures to move the waiting record show no box; the user was told once, when it was
    // parked.
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ResearchTest, KeptRecordIsSavedWhenTheModelGoes) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions);
    qmk_test::WriteFile(bills_, "not a folder");
    {
        FdSession session;
        ASSERT_TRUE(session.Search("IBM"));
        ASSERT_TRUE(session.GetActions(0));
        (void)session.EndSession();
        EXPECT_EQ(fd_test::ReadBillFile(FdSession::PendingPath()).size(), 1u);
        TakeBoxes();
        // The obstacle goes while the session object still lives, so the destructor at the end of
        // this block is the first to find the bill folder usable.
        ASSERT_EQ(std::remove(bills_.c_str()), 0);
    }
    // No further session was started or ended, so the record can only have come here through the
    // destructor.
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 1u);
    EXPECT_FALSE(File_Exists(FdSession::PendingPath().c_str()));
}

// A failed re-log-on saves the charges as a session end does, and sends the bill as it does.
TEST_F(ResearchTest, FailedReLogOnSendsTheSavedBill) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions +
                "close|read;error:Account%20locked");
    FdSession session;
    std::vector<int> sent;
    session.SetBillHook([&](BillRecord& record) { sent.push_back(Bill_CountItems(&record)); });
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    EXPECT_FALSE(session.GetDetails(0));
    // The hook ran once, with the one actions charge, although EndSession was not called: the
    // failed log-on finishes the record by the same path.
    EXPECT_EQ(sent, std::vector<int>{1});
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 1u);
    TakeBoxes();
}

// One command does both jobs and goes by the connection's state: the first call logs on and
// creates the record, the second logs off and frees it.
TEST_F(ResearchTest, ConnectTogglesTheSession) {
    StartServer(kLogOn);
    FdSession session;
    session.ToggleConnection();
    EXPECT_TRUE(FdSession::Connected());
    EXPECT_NE(session.Record(), nullptr);
    session.ToggleConnection();
    EXPECT_FALSE(FdSession::Connected());
    EXPECT_EQ(session.Record(), nullptr);
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace

namespace {

// The bill hook sees the record once it is in the bill file, and only then.
TEST_F(ResearchTest, BillHookSeesOnlySavedRecordsWithCharges) {
    // Three connections, one for each session below: one with a charge, one without, and one whose
    // bill cannot be saved.
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions + "|" + kLogOn +
                "|" + kLogOn + "read;" + kIbmRows + "read;" + kIbmActions);
    FdSession session;
    std::vector<int> seen;  // items of each record the hook saw
    session.SetBillHook([&](BillRecord& record) {
        seen.push_back(Bill_CountItems(&record));
        // The bills are read while the hook is running. One hook call has to find one bill in the
        // file, which would fail if the record were handed on before it was written.
        EXPECT_EQ(fd_test::ReadBills(bills_).size(), seen.size()) << "saved before it is sent";
    });
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    (void)session.EndSession();
    EXPECT_EQ(seen, std::vector<int>{1});

    // A session without charges sends nothing.
    ASSERT_EQ(session.StartSession(), 0);
    (void)session.EndSession();
    EXPECT_EQ(seen, std::vector<int>{1});

    // A record that could not be saved is not sent.
    ASSERT_EQ(std::rename(bills_.c_str(), (bills_ + ".old").c_str()), 0);
    qmk_test::WriteFile(bills_, "not a folder");
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    (void)session.EndSession();
    // The list is the same as after the first session, so the third record did not reach the hook.
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(fd_test::ReadBillFile(FdSession::PendingPath()).size(), 1u) << "kept, not sent";
    TakeBoxes();
    ASSERT_EQ(std::remove(bills_.c_str()), 0);
}

// A peer that closes in the middle of a search, on both attempts: the user reads what happened.
TEST_F(ResearchTest, PeerClosingMidSearchReadsConnectionLost) {
    // The first attempt loses the connection after one row, the second before any. Both have to
    // end in the same message, with no partial result shown.
    StartServer(std::string(kLogOn) + "read;symbols:A:ALPHA;close|" + kLogOn + "read;close");
    FdSession session;
    ASSERT_EQ(session.StartSession(), 0);
    EXPECT_FALSE(session.Search("A"));
    const std::vector<Box> expected = {{2, "Could not perform search: Connection to server lost"}};
    EXPECT_EQ(TakeBoxes(), expected);
    (void)session.EndSession();
}

// A refused log-on: the box says which server refused; the steps that failed go to the log.
TEST_F(ResearchTest, RefusedLogOnNamesTheServerAndLogsTheSteps) {
    // The address with its port is kept in a string because the expected box has to name exactly
    // this server.
    const std::string address = "127.0.0.1:" + std::to_string(qmk_test::FreeLoopbackPort());
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address", address.c_str()), 1);
    const std::string log = dir_ + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    FdSession session;
    EXPECT_FALSE(session.Search("IBM"));
    // The level goes back down before the checks, so that logging does not stay raised for the
    // tests that follow.
    Log_SetLevel(0);
    const std::vector<Box> expected = {
        {2, "Could not perform search: Log-on failed: connection refused by " + address}};
    EXPECT_EQ(TakeBoxes(), expected);
    const std::string text = qmk_test::ReadFile(log);
    // The box gives the user the cause and the server, while the log holds the chain of calls that
    // failed. -111 is the negated Linux error number for a refused connection.
    EXPECT_NE(text.find("TALK: Log-on failed: Talk_CreateTcpClient() failed: "
                        "Sock_Handle_OpenClient() failed (-111)"),
              std::string::npos)
        << text;
}

}  // namespace

namespace {

// How often a text occurs in a file's bytes (read without the bill file reader).
int Occurrences(const std::string& path, const std::string& text) {
    const std::string bytes = qmk_test::ReadFile(path);
    int count = 0;
    // The search goes on one byte after each hit. Reading the raw bytes shows leftovers that a
    // reader of whole records might pass over.
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        ++count;
    return count;
}

std::string ThisMonthsBill(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The name holds two digits
    // each of year and month, as in FD-2401.QMB for January 2024.
    return folder + "/" + Bill_GetFileName(kApplChanges, local.tm_year + 1900, local.tm_mon + 1);
}

// A research record of now with one details charge quoting the number.
BillRecordPtr WaitingRecord(const char* number) {
    BillRecord* raw = nullptr;
    // The check is an EXPECT because the function returns a value. The raw pointer goes into an
    // owning one straight after the call.
    EXPECT_EQ(Bill_CreateRecordFor(&raw, kApplChanges, "Fendral Billing Record", nullptr, "Smith",
                                   "AC42", nullptr, "Ann", "Smith", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
              kStatusOk);
    BillRecordPtr record(raw);
    const std::string line = std::string("Details for \"") + number + "\"";
    EXPECT_EQ(Bill_AddCharge(record.get(), kFdChargeDetails, 0, line.c_str(), 0, ""), kStatusOk);
    return record;
}

// Runs the body as another user when the tests run as root (giving it the paths it must write),
// else as this user; the pending file's folder takes no new file and no removal meanwhile.
int InChildWithoutRoom(const std::vector<std::string>& theirs, const std::string& locked_folder,
                       const std::function<int()>& body) {
    // Root is not held back by permission bits, so the read-only folder would have no effect on
    // it; the body then has to run as an ordinary user.
    const bool root = qmk_test::CanSwitchUser();
    for (const std::string& path : theirs) {
        qmk_test::OpenWayTo(path);
        // The other user has to be able to write the existing files. -1 reports a failed
        // preparation and cannot be mistaken for one of the body's own codes.
        if (root && chown(path.c_str(), qmk_test::kUserAnn, qmk_test::kUserAnn) != 0) return -1;
    }
    qmk_test::OpenWayTo(locked_folder);
    struct stat st {};
    if (stat(locked_folder.c_str(), &st) != 0) return -1;
    // Without write permission on the folder, files can be neither created in it nor removed from
    // it. A file that is already there can still be written and shortened, and the test below
    // depends on that difference.
    if (chmod(locked_folder.c_str(), 0555) != 0) return -1;
    const int rc =
        root ? qmk_test::RunAsUser(qmk_test::kUserAnn, qmk_test::kUserAnn, {}, body) : [&] {
            const pid_t pid = fork();
            // _Exit ends the child without exit handlers or flushing of inherited buffers, so the
            // parent's test output is not written twice.
            if (pid == 0) std::_Exit(body());
            int status = 0;
            waitpid(pid, &status, 0);
            // A child ended by a signal gives 128, which the caller sees as a failure.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }();
    // The old permissions come back whatever the body returned, so the parent can remove the
    // pending file later. The mask drops the file-type bits that stat reports along with the
    // permissions.
    chmod(locked_folder.c_str(), st.st_mode & 07777);
    return rc;
}

// A full disk: the bill file takes one more record and the pending file's folder no new file.
// The waiting charges reach the bill file as room allows, each exactly once, and a pending file
// that cannot be removed is left empty rather than saved again.
TEST_F(ResearchTest, FullDiskSavesEveryWaitingChargeOnce) {
    const std::string pending = FdSession::PendingPath();
    ASSERT_TRUE(Path_MakeFolders(Path_GetFolder(pending.c_str())));
    const std::string pending_folder = Path_GetFolder(pending.c_str());
    ASSERT_EQ(mkdir(bills_.c_str(), 0755), 0);
    const std::string bill = ThisMonthsBill(bills_);
    // Both numbers have five digits, so the two records take the same space and half the file is
    // the size of one.
    for (const char* number : {"11111", "22222"}) {
        BillRecordPtr record = WaitingRecord(number);
        ASSERT_EQ(Bill_SavePrivateRecord(record.get(), pending.c_str()), kStatusOk);
    }
    const off_t one_record = static_cast<off_t>(qmk_test::ReadFile(pending).size() / 2);

    const int first = InChildWithoutRoom({pending, bills_}, pending_folder, [&] {
        // Writing past the file size limit raises SIGXFSZ, which would end the child. Ignored, it
        // leaves the write to fail with an error, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        // One and a half records: the first record fits into the bill file and the second does
        // not. The limit is set in the child and ends with it, so the parent's own files are not
        // affected.
        limit.rlim_cur = static_cast<rlim_t>(one_record + one_record / 2);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        FdSession session;
        // 0 means the save failed as expected; 10 and 11 tell a limit that could not be set from a
        // save with another result.
        return session.SaveKeptRecords() == kStatusAppError ? 0 : 11;
    });
    ASSERT_EQ(first, 0) << "the second record does not fit";
    EXPECT_EQ(Occurrences(bill, "Details for \"22222\""), 1) << "the last record went first";
    EXPECT_EQ(Occurrences(bill, "Details for \"11111\""), 0);
    const auto waiting = fd_test::ReadBillFile(pending);
    // The folder takes no new file, so the pending file cannot be replaced by a shorter copy: the
    // saved record has to be taken off in place. Record 11111 is still whole and waits for the
    // next try.
    EXPECT_EQ(waiting.size(), 1u) << "the saved record left the pending file";
    EXPECT_EQ(Occurrences(pending, "Details for \"11111\""), 1);

    // Room again, but the pending file still cannot be removed: it is emptied.
    const int second = InChildWithoutRoom({pending, bills_}, pending_folder, [] {
        FdSession session;
        return session.SaveKeptRecords() == kStatusOk ? 0 : 12;
    });
    // The save counts as successful although the file could not be removed, because no charge
    // waits in it any more.
    ASSERT_EQ(second, 0);
    EXPECT_EQ(qmk_test::ReadFile(pending), "") << "left empty where it could not be removed";

    // The next start saves nothing twice and removes the empty file.
    FdSession next;
    EXPECT_EQ(next.SaveKeptRecords(), kStatusOk);
    EXPECT_EQ(Occurrences(bill, "Details for \"11111\""), 1);
    EXPECT_EQ(Occurrences(bill, "Details for \"22222\""), 1);
    // Two records after three runs: neither the interrupted save nor the file left behind led to a
    // second copy.
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 2u);
    EXPECT_FALSE(File_Exists(pending.c_str()));
    EXPECT_TRUE(TakeBoxes().empty());
}

// Waiting records of several months go to their own months' files, in their order.
TEST_F(ResearchTest, WaitingRecordsOfSeveralMonthsKeepTheirOrder) {
    const std::string pending = FdSession::PendingPath();
    ASSERT_TRUE(Path_MakeFolders(Path_GetFolder(pending.c_str())));
    std::vector<BillRecordPtr> records;
    for (const char* number : {"101", "102", "201", "103"}) {
        // The record is added before its time is set, so size() runs from 1 to 4 and gives each a
        // later second than its position alone would: 101 gets 1705000001 and 103 gets 1705000004.
        // Both base times lie days away from a month's end, so the time zone does not change the
        // month.
        records.push_back(WaitingRecord(number));
        // 101 and 102 of January 2024, 201 of February, 103 of January again.
        records.back()->time = (number[0] == '2' ? 1707000000 : 1705000000) + records.size();
        ASSERT_EQ(Bill_SavePrivateRecord(records.back().get(), pending.c_str()), kStatusOk);
    }
    FdSession session;
    ASSERT_EQ(session.SaveKeptRecords(), kStatusOk) << Status_GetText(kStatusAppError);
    // The records are sorted by their own time, not by the day of the save: both files belong to
    // months of 2024 whenever the test runs.
    const auto january = fd_test::ReadBillFile(bills_ + "/FD-2401.QMB");
    const auto february = fd_test::ReadBillFile(bills_ + "/FD-2402.QMB");
    ASSERT_EQ(january.size(), 3u);
    ASSERT_EQ(february.size(), 1u);
    std::vector<std::string> lines;
    // The pending file is worked through from its end in runs of one month: 103, then 201, then
    // 101 with 102. Within a run the order is kept, but a later run of the same month comes first
    // in its file.
    for (const auto& record : january) lines.push_back(Bill_GetItem(record.get(), 0)->line);
    // The last run (103) went first, then 101 and 102 in one write.
    EXPECT_EQ(lines, (std::vector<std::string>{"Details for \"103\"", "Details for \"101\"",
                                               "Details for \"102\""}));
    EXPECT_STREQ(Bill_GetItem(february[0].get(), 0)->line, "Details for \"201\"");
    EXPECT_FALSE(File_Exists(pending.c_str()));
}

// The pending file holds the account code, the user's name and what was looked up.
TEST_F(ResearchTest, PendingChargesAreReadableByTheirOwnerOnly) {
    StartServer(std::string(kLogOn) + "read;" + kIbmRows + "read;" + kIbmActions);
    qmk_test::WriteFile(bills_, "not a folder");
    // This mask by itself would leave a new file readable by everyone (0644), so the 0600 found
    // below has to come from the code that makes the pending file.
    const mode_t old_mask = umask(022);
    FdSession session;
    ASSERT_TRUE(session.Search("IBM"));
    ASSERT_TRUE(session.GetActions(0));
    (void)session.EndSession();
    umask(old_mask);
    ASSERT_EQ(TakeBoxes().size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat(FdSession::PendingPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The charge stands in the file as plain text, which is why its permissions matter.
    EXPECT_EQ(Occurrences(FdSession::PendingPath(), "Actions for \"IBM\""), 1);
    ASSERT_EQ(std::remove(bills_.c_str()), 0);
}

// A server that sends rows without end is cut off, and the user is told the result was cut.
TEST_F(ResearchTest, AnEndlessReplyIsCutWithAMessage) {
    // 1000 times 101 makes 101,000 rows, a little over the 100,000 that the message names. The end
    // message would follow, but the client stops reading before it.
    const std::string flood = std::string(kLogOn) + "read;flood:4:1000:101;type:5";
    // The retry gets the same flood, so it is cut as well and the command ends with one box.
    StartServer(flood + "|" + flood);
    FdSession session;
    EXPECT_FALSE(session.Search("IBM"));
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second,
              "Could not perform search: The server's reply was cut after 100000 rows: the "
              "result is not complete");
    // The 100,000 rows received are not shown as a result: the attempt counts as failed and its
    // list is dropped.
    EXPECT_EQ(session.Mode(), kFdModeSearch);
    EXPECT_FALSE(FdSession::Connected()) << "the rest of the reply cannot be read as another";
}

}  // namespace
