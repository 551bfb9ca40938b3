// The research requests on the wire and their row handlers: golden request bytes recorded by
// the scripted server, rows cut to the record widths, missing tags and foreign reply types.
#include "research/core/fd_queries.h"

#include <gtest/gtest.h>

#include "comm/mesg.h"
#include "comm/session.h"
#include "foundation/list.h"
#include "research/core/tests/research_fixture.h"

namespace {

using fd_test::ResearchTest;
using qmk_test::Bytes;

// Takes two digits at a time, so an odd digit at the end is ignored; std::stoi throws on a pair
// that does not start with a hex digit.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// An empty reply message of the type.
MesgPtr Reply(uint16_t type) {
    // EXPECT is used because ASSERT needs a function that returns void; the caller owns the
    // message through the returned pointer.
    Mesg* reply = nullptr;
    EXPECT_EQ(Mesg_Create(&reply), 1);
    EXPECT_EQ(Mesg_PutShort(reply, MESG_TAG_TYPE, type), 1);
    return MesgPtr(reply);
}

// Each inner vector becomes one message of tag and text pairs. The list holds bare pointers and
// the messages belong to keep, so keep has to live as long as the rows are read.
ListPtr RowList(const std::vector<std::vector<std::pair<uint16_t, std::string>>>& rows,
                std::vector<MesgPtr>* keep) {
    ListPtr list = List_Make();
    for (const auto& row : rows) {
        Mesg* mesg = nullptr;
        EXPECT_EQ(Mesg_Create(&mesg), 1);
        for (const auto& [tag, text] : row) EXPECT_EQ(Mesg_PutString(mesg, tag, text.c_str()), 1);
        keep->emplace_back(mesg);
        List_Append(list.get(), mesg);
    }
    return list;
}

// The handler fills one record per row: tag 106 becomes the identifier, cut from 12 to 8
// characters, and tag 107 the name, cut from 120 to 80. A row that lacks one of the tags still
// gives a record, so row and record positions stay the same.
TEST(FdQueries, SearchRowsAreCutToTheirWidths) {
    std::vector<MesgPtr> keep;
    ListPtr rows = RowList({{{106, "123456789012"}, {107, std::string(120, 'N')}},
                            {{107, "ONLY A NAME"}},
                            {{106, "IBM"}}},
                           &keep);
    ListPtr results = List_Make();
    MesgPtr reply = Reply(4);
    EXPECT_EQ(Research_OnSearchRows(results.get(), reply.get(), rows.get()), 0);
    const auto records = List_Items<FdQueryRecord>(results.get());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0]->identifier, "12345678");
    EXPECT_EQ(std::string(records[0]->name), std::string(80, 'N'));
    EXPECT_STREQ(records[1]->identifier, "") << "a missing tag gives an empty field";
    EXPECT_STREQ(records[1]->name, "ONLY A NAME");
    EXPECT_STREQ(records[2]->name, "");
}

TEST(FdQueries, ActionRowsTakeNumberDateAndText) {
    std::vector<MesgPtr> keep;
    ListPtr rows = RowList({{{104, "Merger with a very long text"}}}, &keep);
    // RowList writes string tags alone, so the number and the date are added to the finished row
    // afterwards, through the pointer that the list holds.
    Mesg* row = nullptr;
    ASSERT_EQ(List_GetAt(rows.get(), 0, &row), 1);
    ASSERT_EQ(Mesg_PutLong(row, MESG_TAG_FD_NUMBER, 48213), 1);
    ASSERT_EQ(Mesg_PutLong(row, MESG_TAG_FD_DATE, 460386), 1);
    ListPtr actions = List_Make();
    MesgPtr reply = Reply(21);
    EXPECT_EQ(Research_OnActionRows(actions.get(), reply.get(), rows.get()), 0);
    FdActionRecord* action = nullptr;
    ASSERT_EQ(List_GetAt(actions.get(), 0, &action), 1);
    EXPECT_EQ(action->number, 48213);
    EXPECT_EQ(action->date, 460386);
    // 15 characters remain, the last place of the 16-byte field being the terminator.
    EXPECT_STREQ(action->text, "Merger with a v");
}

TEST(FdQueries, DetailsAreCutTo2051Characters) {
    MesgPtr reply = Reply(18);
    const std::string long_text(3000, 'x');
    ASSERT_EQ(Mesg_PutString(reply.get(), MESG_TAG_FD_TEXT, long_text.c_str()), 1);
    // The old text shows that the handler replaces the string instead of appending to it. The
    // second call below starts from 2051 characters and has to end with none.
    std::string details = "old";
    EXPECT_EQ(Research_OnDetails(&details, reply.get(), nullptr), 0);
    EXPECT_EQ(details, std::string(2051, 'x'));
    MesgPtr empty = Reply(18);
    EXPECT_EQ(Research_OnDetails(&details, empty.get(), nullptr), 0);
    EXPECT_EQ(details, "") << "a reply without tag 100";
}

// A plain TEST without the server fixture: with no session open the request is refused before it
// can add a row, and this is the failure that makes a model's first command log on.
TEST(FdQueries, NotConnectedSendsNothing) {
    ListPtr results = List_Make();
    EXPECT_EQ(Research_Search(results.get(), "IBM"), kStatusBadArgument);
    EXPECT_EQ(List_Count(results.get()), 0);
}

TEST_F(ResearchTest, SearchIbmIsTheGoldenFrame) {
    // The script reads the log-on and accepts it, reads the search, sends one batch of two rows
    // and ends the reply with type 5. "~" stands for an empty field.
    StartServer("read;ok;read;symbols:IBM:INTL%20BUSINESS%20MACHINES:~:NO%20ID;type:5");
    ASSERT_EQ(Talk_LogOn("AC42", 2, "Progress", nullptr), 0);
    ListPtr results = List_Make();
    ASSERT_EQ(Thread_RunSearch(results.get(), "IBM"), 0);
    ASSERT_EQ(List_Count(results.get()), 2);
    (void)Talk_LogOff(0);
    const auto record = Record(1);
    // One connection was made. Its frame 0 is the log-on, so the search is frame 1.
    ASSERT_EQ(record.size(), 1u);
    ASSERT_GE(record[0].size(), 2u);
    // These bytes are spelled out independently of SearchFrame. The comparison after them ties the
    // helper to the same bytes, so tests that use SearchFrame rest on this frame.
    const Bytes golden = FromHex(
        "00001c0000000000"
        "0000000000000000"
        "0001000000020003"
        "006400000004"
        "49424d00"
        "ffff");
    EXPECT_EQ(qmk_test::Hex(record[0][1]), qmk_test::Hex(golden));
    EXPECT_EQ(record[0][1], fd_test::SearchFrame("IBM"));
}

TEST_F(ResearchTest, ActionsAndDetailsRequestsOnTheWire) {
    // The actions reply is a batch of rows closed by type 22, while the details come as a single
    // reply without a closing message. %0A in a script is a line feed within the text.
    StartServer("read;ok;read;actions:48213:460386:Split:7:0:~;type:22;read;details:A%0AB");
    ASSERT_EQ(Talk_LogOn("AC42", 2, "Progress", nullptr), 0);
    ListPtr actions = List_Make();
    ASSERT_EQ(Thread_RunActions(actions.get(), "IBM", ""), 0);
    ASSERT_EQ(List_Count(actions.get()), 2);
    FdActionRecord* second = nullptr;
    ASSERT_EQ(List_GetAt(actions.get(), 1, &second), 1);
    EXPECT_EQ(second->number, 7);
    EXPECT_STREQ(second->text, "");
    std::string details;
    ASSERT_EQ(Thread_RunDetails(&details, 48213), 0);
    EXPECT_EQ(details, "A\nB");
    (void)Talk_LogOff(0);
    const auto record = Record(1);
    ASSERT_EQ(record.size(), 1u);
    // Frame 0 is the log-on, frame 1 the actions request and frame 2 the details request, in the
    // order they were run.
    ASSERT_GE(record[0].size(), 3u);
    EXPECT_EQ(record[0][1], fd_test::ActionsFrame("IBM", "")) << "an empty name is still sent";
    EXPECT_EQ(qmk_test::Hex(record[0][2]),
              "00001c0000000000"
              "0000000000000000"
              "00010000000200110067000000040000bc55ffff");
}

// Type 21 is known as the reply that carries action rows, but it does not answer a details
// request. The request has to stop with an error that names the type, rather than wait for more or
// return empty details.
TEST_F(ResearchTest, ForeignReplyTypeEndsTheRequest) {
    StartServer("read;ok;read;type:21");
    ASSERT_EQ(Talk_LogOn("AC42", 2, "Progress", nullptr), 0);
    std::string details;
    EXPECT_EQ(Thread_RunDetails(&details, 5), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown MESG_TYPE_RES_* response: 21");
}

}  // namespace
