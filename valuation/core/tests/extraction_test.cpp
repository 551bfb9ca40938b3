// Extraction from a document: the exchange over a scripted host, the answer, the dialog rows,
// the insertion text and the room check.
#include "valuation/core/extraction.h"

#include <gtest/gtest.h>

#include <deque>

#include "valuation/core/tests/grid_fixture.h"

namespace {

// A host answering from a script of (status, answer) and recording what was asked.
class ScriptHost : public ExtractionHost {
public:
    explicit ScriptHost(std::deque<std::pair<long, std::string>> script)
        : script_(std::move(script)) {}
    // The request is stored before the answer is filled in, so sent shows what the exchange asked.
    StatusCode Send(ToolsExchange& ex) override {
        sent.push_back(ex);
        if (script_.empty()) {
            // An exhausted script acts as a failed connection: the call itself returns kStatusOk
            // and the failure is in ex.result.
            ex.result = -1;
            ex.error = "no answer";
            return kStatusOk;
        }
        ex.result = 0;
        ex.status = script_.front().first;
        ex.answer = script_.front().second;
        script_.pop_front();
        return kStatusOk;
    }
    void Progress(const std::string& text, int percent) override {
        progress.push_back(text + "|" + std::to_string(percent));
    }
    bool AskPassword(const std::string& prompt, std::string* password) override {
        prompts.push_back(prompt);
        // No password left stands for a cancelled prompt.
        if (passwords.empty()) return false;
        *password = passwords.front();
        passwords.pop_front();
        return true;
    }
    void Wait(int ms) override {
        waits.push_back(ms);
        // Moves the script's clock instead of sleeping, so an hour of polling takes no real time
        // and now equals the sum of the waits.
        now += ms;
    }
    long long NowMs() override { return now; }

    std::vector<ToolsExchange> sent;
    std::vector<std::string> progress;
    std::vector<std::string> prompts;
    std::deque<std::string> passwords;
    std::vector<int> waits;
    long long now = 0;

private:
    std::deque<std::pair<long, std::string>> script_;
};

using Extraction = GridRules;

// The cases sit on both sides of each step: polls 1 to 10 wait 3 seconds, up to 64 wait 5, up to
// 124 wait 10, up to 244 wait 15, and later ones 30.
TEST(ExtractionRules, PollWaitsBySchedule) {
    const std::pair<int, int> cases[] = {{1, 3000},    {10, 3000},   {11, 5000},   {64, 5000},
                                         {65, 10000},  {124, 10000}, {125, 15000}, {244, 15000},
                                         {245, 30000}, {1000, 30000}};
    for (const auto& [poll, ms] : cases) EXPECT_EQ(Extraction_PollWaitMs(poll), ms) << poll;
}

// Rows count from 0 and lots from 1, so the lots numbered above row move by n. Both row + n and,
// if a lot moves, highest + n must stay within maximum. With row 990 and n 10, lot 5 stays and the
// new rows end at 1000, but lot 991 would go to 1001.
TEST(ExtractionRules, RoomForTheRows) {
    const struct Row {
        const char* name;
        int maximum, highest, row, n;
        bool fits;
    } rows[] = {
        {"lot 995 would move to 1005", 1000, 995, 0, 10, false},
        {"lot 991 would move to 1001", 1000, 991, 1, 10, false},
        {"lot 990 moves to 1000", 1000, 990, 0, 10, true},
        {"no lots, the last ten rows", 1000, 0, 990, 10, true},
        {"no lots, one row too many", 1000, 0, 991, 10, false},
        {"lots above stay where they are", 1000, 5, 990, 10, true},
        {"the last lot is in the start row", 1000, 991, 990, 10, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Extraction_Fits(r.maximum, r.highest, r.row, r.n), r.fits) << r.name;
}

// A 404 means not cached, so the document is uploaded; 206 means still working and 200 carries the
// answer. A 206 text is read as word, percent and message; "odd" does not fit that form and adds
// no progress line.
TEST_F(Extraction, UploadsAfter404AndShowsTheProgressTexts) {
    ScriptHost host({{404, ""},
                     {201, ""},
                     {206, "WORKING 40 Reading page 2"},
                     {206, "odd"},
                     {200, "FREE\nIBM,,10,1\n"}});
    const ExtractionOutcome out = Extraction_Exchange(host, "document bytes", false);
    EXPECT_EQ(out.code, 0) << out.message;
    EXPECT_EQ(out.answer, "FREE\nIBM,,10,1\n");
    EXPECT_EQ(host.progress,
              (std::vector<std::string>{"Checking cache...|-1", "Uploading document...|-1",
                                        "Reading page 2|40"}));
    ASSERT_EQ(host.sent.size(), 5u);
    EXPECT_NE(host.sent[0].path.find("&cache=false"), std::string::npos);
    EXPECT_FALSE(host.sent[0].body.has_value());
    EXPECT_EQ(host.sent[0].timeout_seconds, 10);
    EXPECT_EQ(host.sent[1].body, "document bytes");
    EXPECT_EQ(host.sent[1].timeout_seconds, 120);
    EXPECT_EQ(host.sent[1].path.find("&cache=false"), std::string::npos);  // removed for good
    EXPECT_EQ(host.sent[4].path.find("&cache=false"), std::string::npos);
    // Finding the text at position 0 proves that the path starts with it. The hash comes from the
    // document, so the same bytes ask for the same path.
    EXPECT_EQ(
        host.sent[0].path.rfind(
            "/api/qmkoffice/extraction/" + std::string(Str_Md5Hex("document bytes", 14)) + "?", 0),
        0u);
    // One wait for each 206, both from the first step of the schedule.
    EXPECT_EQ(host.waits, (std::vector<int>{3000, 3000}));
}

TEST_F(Extraction, CachedAnswerUploadsNothing) {
    ScriptHost host({{200, "NONE\n"}});
    EXPECT_EQ(Extraction_Exchange(host, "x", true).code, 0);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].path.find("cache=false"), std::string::npos);
}

// A 403 on the first check asks for a password and goes straight to the upload. A 412 on the poll
// means the password was wrong, so the exchange asks again and uploads once more; sent holds
// check, upload, poll, upload, poll.
TEST_F(Extraction, PasswordThenWrongPasswordAsksAgain) {
    ScriptHost host({{403, ""}, {201, ""}, {412, ""}, {201, ""}, {200, "BILL\n"}});
    host.passwords = {"first-pw", "second-pw"};
    EXPECT_EQ(Extraction_Exchange(host, "x", true).code, 0);
    ASSERT_EQ(host.prompts.size(), 2u);
    EXPECT_EQ(host.prompts[0],
              "Extracting lots from this document requires a password. Please enter it below.");
    EXPECT_EQ(host.prompts[1],
              "The password you entered for the document was incorrect. Please re-enter it.");
    EXPECT_TRUE(host.sent[0].extra_headers.empty());
    EXPECT_EQ(host.sent[1].extra_headers, (std::vector<std::string>{"X-QMK-Password: first-pw"}));
    // The new password replaces the old one in the headers, and polls carry it too.
    EXPECT_EQ(host.sent[4].extra_headers, (std::vector<std::string>{"X-QMK-Password: second-pw"}));
}

TEST_F(Extraction, FailuresCancelAndTheHourLimit) {
    struct Case {
        std::deque<std::pair<long, std::string>> script;
        int code;
        const char* message;
    };
    // The server's text is quoted if there is any; otherwise the message shows the HTTP status and
    // the transport result. The empty script gives 0 / -1 because no status was received. With no
    // password in the host, a 403 ends as cancelled: code -4 and no message.
    const Case cases[] = {
        {{{500, "Service down"}}, -2, "The extraction failed with the message: Service down"},
        {{{418, ""}}, -2, "The extraction failed with status 418 / 0."},
        {{{404, ""}, {500, ""}}, -2, "The upload failed with status 500 / 0."},
        {{{404, ""}, {413, "Too big"}}, -2, "The upload failed with the message: Too big"},
        {{}, -2, "The extraction failed with status 0 / -1."},
        {{{403, ""}}, -4, ""},
    };
    for (const Case& c : cases) {
        ScriptHost host(c.script);
        const ExtractionOutcome out = Extraction_Exchange(host, "x", true);
        EXPECT_EQ(out.code, c.code) << c.message;
        EXPECT_EQ(out.message, c.message);
    }
    // More answers than the hour allows: by the schedule 244 waits take 45 minutes, and 30 more of
    // 30 seconds complete the hour.
    std::deque<std::pair<long, std::string>> forever(400, {206, "W 1 still"});
    ScriptHost slow(forever);
    const ExtractionOutcome out = Extraction_Exchange(slow, "x", true);
    EXPECT_EQ(out.message, "The extraction did not finish within an hour.");
    EXPECT_LE(slow.now, kExtractMaxMs);
}

// Fields over their length are cut, not refused: the 25-character ticker to 21 and page 12345 to
// 1234.
TEST_F(Extraction, AnswerBillingWordAndRows) {
    ExtractionAnswer answer;
    std::string error;
    ASSERT_TRUE(
        Extraction_ReadAnswer("FREE\r\nIBM,459200101,\"1,234,567.89\",3\n,037833100,"
                              "5\nTOOLONGTICKERXXXXXXXXXXXX,,1,12345\n",
                              &answer, &error));
    EXPECT_EQ(answer.billing, 2);
    ASSERT_EQ(answer.rows.size(), 3u);
    EXPECT_EQ(answer.rows[0].shares, "1234567.89");  // commas gone before the cut to 11
    EXPECT_EQ(answer.rows[1].page, "");
    EXPECT_EQ(answer.rows[2].ticker.size(), 21u);
    EXPECT_EQ(answer.rows[2].page, "1234");
    ASSERT_TRUE(Extraction_ReadAnswer("IBM,,1,1\n", &answer, &error));
    EXPECT_EQ(answer.billing, 1);  // no word counts as BILL
    // The same answer object is read into again; 1 shows that the three earlier rows are gone.
    EXPECT_EQ(answer.rows.size(), 1u);
    EXPECT_FALSE(Extraction_ReadAnswer("NONE\n\"IBM,,1\n", &answer, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Extraction, DialogRowsTickersSumsAndInsertText) {
    const std::vector<ExtractedHolding> rows = {{"AAA", "111", "1,234,567.89", "1"},
                                                {"AAA", "111", "0.1", "2"},
                                                {"AAA", "111", "0.2", "2"},
                                                {"", "222", "5", "-1"},
                                                {"CCC", "", "1000", "3"}};
    EXPECT_TRUE(Extraction_TickerChoice(rows));
    EXPECT_TRUE(Extraction_SumChoice(rows));
    // The first flag prefers the ticker, the second adds up equal holdings: 1,234,567.89 + 0.1 +
    // 0.2 is 1,234,568.19, on the first row's page. A holding without the preferred identifier
    // falls back to the other, as 222 does here and CCC below.
    const auto summed = Extraction_DialogRows(rows, true, true);
    ASSERT_EQ(summed.size(), 3u);
    EXPECT_EQ(summed[0].identifier, "AAA");
    EXPECT_EQ(summed[0].shares, "1,234,568.19");
    EXPECT_EQ(summed[0].page, "1");
    EXPECT_EQ(summed[1].identifier, "222");
    EXPECT_EQ(summed[2].shares, "1,000");
    const auto plain = Extraction_DialogRows(rows, false, false);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[0].identifier, "111");
    EXPECT_EQ(plain[0].shares, "1,234,567.89");
    EXPECT_EQ(plain[4].identifier, "CCC");
    // The grouping commas go, because a comma separates the two fields of a line.
    EXPECT_EQ(Extraction_InsertText({plain[0], plain[4]}), "111,1234567.89\r\nCCC,1000\r\n");
    EXPECT_EQ(Extraction_CountText(1), "Insert 1 lot into the grid?");
    EXPECT_EQ(Extraction_CountText(3), "Insert 3 lots into the grid?");
    // Two different securities leave nothing to add up, and with no row holding both identifiers
    // there is nothing to choose.
    EXPECT_FALSE(Extraction_SumChoice({{"A", "1", "1", ""}, {"B", "2", "1", ""}}));
    EXPECT_FALSE(Extraction_TickerChoice({{"A", "", "1", ""}, {"", "2", "1", ""}}));
}

TEST_F(Extraction, RenumbersTheLotsFromTheRow) {
    for (int i = 1; i <= 10; ++i) Lot(("L" + std::to_string(i)).c_str());
    // Lots numbered above 4 move up by 3, which leaves 5 to 7 free for the inserted rows.
    Extraction_Renumber(portfolio.get(), 4, 3);
    EXPECT_EQ(Numbers(), "1:L1 2:L2 3:L3 4:L4 8:L5 9:L6 10:L7 11:L8 12:L9 13:L10");
}

}  // namespace
