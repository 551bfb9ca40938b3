// The session against a scripted message server on loopback that records what the client
// sends: log-on and log-off bytes, every failure text, replies, pushed settings, the proxies.
#include "comm/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/mesg.h"
#include "comm/modem.h"
#include "comm/sock.h"
#include "comm/tests/peers/session_support.h"
#include "comm/tests/peers/test_peers.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/os_version.h"
#include "foundation/pref.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::Bytes;
using qmk_test::Items;
using qmk_test::PeerProcess;

// The log-off frame, as the wire format gives it.
const char* const kLogOffHex =
    "00001a0000000000"
    "0000000000000000"
    "0000000000020001"
    "0001000000020009"
    "ffff";

// Gives each test its own folder for settings, server record and debug log, and a sink that keeps
// the progress texts. The session, the settings, the log and the progress levels belong to the
// process, not to the fixture, so what SetUp installs TearDown has to take away again before the
// next test.
class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::ResetSocketLayer();
        dir_ = qmk_test::MakeTempDir("session");
        record_ = dir_ + "/record.txt";
        qmk_test::SetUpSessionSettings(dir_);
        (void)Progress_SetWindow(&sink_);
        log_ = dir_ + "/debug.txt";
        Log_SetFile(log_.c_str());
        Log_SetLevel(3);
    }
    // Also runs after a failed ASSERT, when the session may still be connected and progress levels
    // still open. The log-off comes first, while settings and socket layer are still there; the
    // window is detached before the fixture, and sink_ with it, goes away.
    void TearDown() override {
        (void)Talk_LogOff(0);
        while (Progress_GetDepth() > 0) (void)Progress_Pop();
        (void)Progress_SetWindow(nullptr);
        Log_SetLevel(0);
        // ModemLogOnNeverCompletes points this at a temporary folder, which must not reach later
        // tests.
        Modem_SetClassFolder(nullptr);
        qmk_test::ResetSocketLayer();
        Setting_FreeAll();
    }

    // Starts the scripted server and points the first address at it.
    void StartServer(const std::string& script) {
        // In a script ';' separates the steps of one connection and '|' the scripts of successive
        // connections. A single script serves repeated connections too, which LogOnAndLogOffBytes
        // relies on. A failed ASSERT here leaves this helper but not the calling test, which goes
        // on with its next statement.
        ASSERT_TRUE(qmk_test::StartSessionPeer(&server_, script, record_)) << server_.error();
        SetAddress("Internet Address", server_.port());
    }

    // The setting calls report success as 1, whereas the Talk calls report it as 0; the expected
    // values in the tests differ for that reason.
    static void SetAddress(const char* key, int port) {
        ASSERT_EQ(
            Setting_SetString("Communication", key, ("127.0.0.1:" + std::to_string(port)).c_str()),
            1);
    }

    // The connections the server recorded, each a list of frames, once closed connections
    // reached count (at most 10 s).
    std::vector<std::vector<Bytes>> Recorded(int closed_connections) {
        // The count covers the whole test, not the latest log-on, because the record keeps its
        // earlier connections. Ask after the client has closed its side: a connection still open
        // is not counted, and the call would wait out its time.
        return qmk_test::ReadSessionRecord(record_, closed_connections);
    }

    // The log-on items this test's program sends with the given variable parts.
    static Items LogOnItems(const std::string& account, uint16_t code, const std::string& user,
                            const char* busy, const char* passthrough) {
        return qmk_test::ExpectedLogOnItems(account, code, user, "Internet", busy, passthrough);
    }

    std::string dir_;
    std::string record_;
    std::string log_;
    PeerProcess server_;
    qmk_test::RecordingSink sink_;
};

// Logs on and off once per row against one server and compares both frames byte for byte. Null or
// -1 arguments show what the session fills in by itself, the other rows what a caller or a privacy
// setting changes.
TEST_F(SessionTest, LogOnAndLogOffBytes) {
    StartServer("read;ok");
    const std::string long_name(200, 'n');
    const struct {
        const char* name;
        const char* enterprise_user;
        const char* user_name;
        bool send_user;
        const char* account;
        // -1 and 0xFFFF, which are the same value in 16 bits, both leave the choice to the
        // session, which then sends 3. In the same way a null account is sent as ACCT42.
        int code;
        const char* busy;
        const char* passthrough;
        std::string user_text;
        const char* account_sent;
        uint16_t code_sent;
        const char* busy_sent;  // null: no MESG_TAG_BUSY
    } rows[] = {
        {"session defaults", nullptr, "", true, nullptr, -1, nullptr, nullptr, "?", "ACCT42", 3,
         nullptr},
        {"busy Quotes and a pass-through", nullptr, "", true, "A-9", 12, "Quotes", "Matter 12", "?",
         "A-9", 12, "Quotes"},
        {"busy Progress is not sent", nullptr, "", true, nullptr, 0xFFFF, "Progress", nullptr, "?",
         "ACCT42", 3, nullptr},
        {"user name sent", nullptr, "Jane Doe", true, nullptr, -1, nullptr, nullptr, "?/Jane Doe",
         "ACCT42", 3, nullptr},
        {"user name withheld", nullptr, "Jane Doe", false, nullptr, -1, nullptr, nullptr, "?/*",
         "ACCT42", 3, nullptr},
        {"enterprise user 7 withheld name", "7", "N", false, nullptr, -1, nullptr, nullptr, "7/*",
         "ACCT42", 3, nullptr},
        {"enterprise user without a name", "jdoe", "", true, nullptr, -1, nullptr, nullptr, "jdoe",
         "ACCT42", 3, nullptr},
        {"long name cut to 127 characters", nullptr, long_name.c_str(), true, nullptr, -1, nullptr,
         nullptr, "?/" + long_name.substr(0, 125), "ACCT42", 3, nullptr},
    };
    int connections = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qmk_test::SetEnterpriseUser(row.enterprise_user);
        ASSERT_EQ(Setting_SetString("Privacy", "User Name", row.user_name), 1);
        ASSERT_EQ(Setting_SetBool("Privacy", "Send User", row.send_user), 1);
        ASSERT_EQ(Talk_LogOn(row.account, row.code, row.busy, row.passthrough), 0)
            << Status_GetText(kStatusAppError);
        // This returns a status, not a truth value: 0 means connected and kStatusBadArgument means
        // not connected.
        EXPECT_EQ(Talk_IsConnected(), 0);
        EXPECT_EQ(Talk_LogOff(0), 0);
        EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
        ++connections;
        // The log-off above closed the connection, so the server can count it. Row by row the
        // record grows by one connection, and the last entry is the one of this row.
        const auto recorded = Recorded(connections);
        ASSERT_EQ(recorded.size(), static_cast<size_t>(connections));
        const auto& frames = recorded.back();
        ASSERT_EQ(frames.size(), 2u);
        const Items expected = LogOnItems(row.account_sent, row.code_sent, row.user_text,
                                          row.busy_sent, row.passthrough);
        EXPECT_EQ(qmk_test::Hex(frames[0]), qmk_test::Hex(qmk_test::FrameOf(expected)))
            << "computed items:\n"
            << qmk_test::Describe(qmk_test::ItemsOf(frames[0])) << "expected items:\n"
            << qmk_test::Describe(expected);
        EXPECT_EQ(qmk_test::Hex(frames[1]), kLogOffHex);
    }
}

// Checks the items whose values come from the machine and the program rather than from the
// arguments. The loop passes silently over a tag that was not sent, so the item count at the end
// is what notices a missing one.
TEST_F(SessionTest, LogOnItemsNameThisSystem) {
    StartServer("read;ok");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), 0) << Status_GetText(kStatusAppError);
    (void)Talk_LogOff(0);
    const auto recorded = Recorded(1);
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_FALSE(recorded[0].empty());
    const Items items = qmk_test::ItemsOf(recorded[0][0]);
    // Asked at run time, so that the test holds on whatever kernel it runs on.
    int major = 0;
    int minor = 0;
    Os_GetVersionNumbers(&major, &minor);
    const std::string os = "Linux " + std::to_string(major) + "." + std::to_string(minor);
    for (const auto& [tag, value] : items) {
        if (tag == MESG_TAG_OS) {
            EXPECT_EQ(qmk_test::TextOf(value), os);
        }
        if (tag == MESG_TAG_APPL) {
            EXPECT_EQ(qmk_test::TextOf(value), "tolvane32 24.1.0");
        }
        if (tag == MESG_TAG_METHOD) {
            EXPECT_EQ(qmk_test::TextOf(value), "Internet");
        }
        if (tag == MESG_TAG_SERIAL) {
            // The serial must equal what the system call reports and also consist of upper-case
            // hexadecimal digits, so a change of format in both places would still show.
            EXPECT_EQ(qmk_test::TextOf(value), Sys_GetVolumeSerial("/"));
            EXPECT_EQ(qmk_test::TextOf(value).find_first_not_of("0123456789ABCDEF"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(items.size(), 10u) << qmk_test::Describe(items);
}

TEST_F(SessionTest, LogOnWhileConnectedSendsNothing) {
    StartServer("read;ok");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), 0) << Status_GetText(kStatusAppError);
    EXPECT_EQ(Talk_LogOn("other", 9, "Quotes", "x"), 0);
    // The first log-on gave no busy choice, for which this returns kStatusBadArgument. Had the
    // second one's "Quotes" taken effect it would be 0, as in ProgressOfTheLogOnAndLogOff.
    EXPECT_EQ(Talk_UsesProgressWindow(), kStatusBadArgument) << "the first log-on's choice stays";
    (void)Talk_LogOff(0);
    const auto recorded = Recorded(1);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].size(), 2u) << "log-on and log-off only";
}

// Both addresses are checked for their form before either is tried: a bad second address fails the
// log-on even though the first one would answer. An empty address is skipped, not an error, as
// long as the other one can be used. The port's digits are checked later, when that address is
// tried, so "12ab" gives a "Log-on failed" text and not the parse text.
TEST_F(SessionTest, AddressRules) {
    StartServer("read;ok");
    // No one listens on a port that was just found free, so a connection to it is refused at once
    // instead of running into a timeout.
    const std::string closed = "127.0.0.1:" + std::to_string(qmk_test::FreeLoopbackPort());
    const std::string open = "127.0.0.1:" + std::to_string(server_.port());
    const struct {
        const char* name;
        std::string first;
        std::string second;
        int result;
        std::string detail;
    } rows[] = {
        {"first address without ':'", "localhost", open, kStatusAppError,
         "Could not parse Internet address: the expected form is host:port, not \"localhost\" "
         "(setting \"Internet Address\" in [Communication])"},
        {"second address without ':'", open, "backup", kStatusAppError,
         "Could not parse Internet address: the expected form is host:port, not \"backup\" "
         "(setting \"Internet Address.1\" in [Communication])"},
        {"first refused, second used", closed, open, 0, ""},
        {"no first address, second used", "", open, 0, ""},
        {"both refused", closed, closed, kStatusAppError,
         "Log-on failed: connection refused by " + closed},
        {"second port not a number", "", "127.0.0.1:12ab", kStatusAppError,
         "Log-on failed: \"12ab\" is not a port: \"Internet Address.1\" in [Communication]"},
        {"no address at all", "", "", kStatusAppError,
         "Log-on failed: no server address is set: \"Internet Address\" in [Communication]"},
    };
    int connected = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Address", row.first.c_str()), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Address.1", row.second.c_str()), 1);
        const int rc = Talk_LogOn(nullptr, -1, nullptr, nullptr);
        EXPECT_EQ(rc, row.result);
        if (rc != 0) {
            // The text belongs to the latest failure, so it is compared before another session
            // call can replace it.
            EXPECT_EQ(Status_GetText(kStatusAppError), row.detail);
            EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
        } else {
            ++connected;
        }
        (void)Talk_LogOff(0);
    }
    // Two of the seven rows connect. The row with a good first and a malformed second address is
    // the telling one: if the first were tried before the second is parsed, the server would have
    // a third connection on record.
    EXPECT_EQ(Recorded(connected).size(), static_cast<size_t>(connected))
        << "a parse error opens no connection";
}

TEST_F(SessionTest, LogOnFailureTexts) {
    // One connection per row, each with its own script.
    const struct {
        const char* name;
        const char* script;
        // Several causes share one text on purpose of the comparison: an answer lacking its text
        // or its type is incomplete, while a close, a reset and a frame cut off all read as a
        // closed connection. A frame that arrives with a wrong head is told apart from these.
        std::string detail;
    } rows[] = {
        {"refused with a text", "read;answer:Account%20closed",
         "Log-on failed: Error from server: Account closed"},
        {"answer without a text", "read;notext", "Log-on failed: Incomplete response from server"},
        {"answer without a type", "read;notype", "Log-on failed: Incomplete response from server"},
        {"connection dropped", "read;close", "Log-on failed: the server closed the connection"},
        {"connection reset", "read;reset", "Log-on failed: the server closed the connection"},
        {"frame head not 0", "read;badhead",
         "Log-on failed: the server's answer could not be read"},
        {"frame cut off", "read;cut", "Log-on failed: the server closed the connection"},
    };
    std::string scripts;
    // Joins the rows' scripts so that the nth connection plays the nth row. Each row must
    // therefore open exactly one connection; a row that opened none or two would shift the script
    // of every row after it.
    for (const auto& row : rows) scripts += std::string(scripts.empty() ? "" : "|") + row.script;
    StartServer(scripts);
    int count = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No log-off follows in this loop: a failed log-on has to close its connection by itself,
        // which the record checked below confirms.
        EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
        EXPECT_EQ(Status_GetText(kStatusAppError), row.detail);
        EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
        EXPECT_EQ(Progress_GetDepth(), 0) << "the log-on's level is closed";
        ++count;
        // The client closed its side: the server saw the end of the connection.
        const auto recorded = Recorded(count);
        ASSERT_EQ(recorded.size(), static_cast<size_t>(count));
        EXPECT_EQ(recorded.back().size(), 1u) << "only the log-on was sent";
    }
    // The failure text also goes to the debug log that SetUp opened, there with "TALK: " in front.
    const std::string log = qmk_test::ReadFile(log_);
    EXPECT_NE(log.find("TALK: Log-on failed: Error from server: Account closed"),
              std::string::npos);
}

TEST_F(SessionTest, ProgressOfTheLogOnAndLogOff) {
    StartServer("read;ok");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, "Quotes", nullptr), 0) << Status_GetText(kStatusAppError);
    EXPECT_EQ(Progress_GetDepth(), 0);
    // The texts are listed in the order shown, so this also fixes the order of the log-on's
    // phases. One caption for three texts means that the caption was reported once, not with each
    // text.
    EXPECT_EQ(sink_.texts(),
              (std::vector<std::string>{"Setting up...", "Connecting...", "Logging-on..."}));
    EXPECT_EQ(sink_.captions(), std::vector<std::string>{"Progress"});
    EXPECT_EQ(Talk_UsesProgressWindow(), 0) << "busy choice Quotes";
    // Empties the sink, so that the next comparison sees the log-off's text alone.
    sink_.Clear();
    EXPECT_EQ(Talk_LogOff(1), 0);
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"Logging-off..."});
    EXPECT_EQ(Progress_GetDepth(), 0);
    sink_.Clear();
    // A repeated log-off succeeds and shows nothing, which is why TearDown can log off without
    // asking whether a session is open.
    EXPECT_EQ(Talk_LogOff(1), 0) << "logged off already: nothing happens";
    EXPECT_TRUE(sink_.texts().empty());
}

TEST_F(SessionTest, ProgressRepliesThenData) {
    // Each progress reply comes 800 ms after the last: more than the 1 s wait allows in all,
    // less than it allows between two replies.
    StartServer(
        "read;ok;read;sleep:800;progress:Step%201;sleep:800;progress;sleep:800;"
        "progress:Step%203;sleep:800;rows:4:2");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, "Quotes", nullptr), 0) << Status_GetText(kStatusAppError);
    ASSERT_EQ(qmk_test::WriteRequest("IBM"), 0);
    // The level on top while the replies arrive; at the end of the test the top level's text is
    // "Step 3" instead of "Evaluating". The test leaves it open, and the loop in TearDown pops it.
    ASSERT_EQ(Progress_Push(kProgressKeepPercent, 0, "Evaluating"), 0);
    sink_.Clear();
    int event = 0;
    int type = -1;
    Mesg* reply = nullptr;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Talk_ReadResponse(1000, &event, &type, &reply), 0) << Status_GetText(kStatusAppError);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Four pauses of 800 ms make 3.2 s, far more than the 1000 ms passed as the wait, so the wait
    // must have started afresh with each progress reply. The bound of 3.0 leaves 0.2 s because the
    // server may begin its first pause before the clock is read.
    EXPECT_GE(took, 3.0);
    // Event 5 brings a reply, which the caller then owns and destroys. Event 4, expected in
    // ReadResponseFailures, means that the connection has ended, and it comes without a reply.
    EXPECT_EQ(event, 5);
    EXPECT_EQ(type, MESG_TYPE_RES_SYMBOL);
    const char* symbol = nullptr;
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Mesg_GetString(reply, MESG_TAG_SYMBOL, &symbol), 1);
    EXPECT_STREQ(symbol, "REPLY");
    // Destroyed after the symbol was compared, since the string may lie inside the message.
    Mesg_Destroy(reply);
    // The second progress reply carries no text and is shown with a placeholder rather than left
    // out. The captions come from the busy choice given at log-on.
    EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"Step 1", "[Missing data!]", "Step 3"}));
    EXPECT_EQ(sink_.captions(), (std::vector<std::string>{"Quotes", "Quotes", "Quotes"}));
    EXPECT_EQ(Progress_GetLevel().text, "Step 3");
}

TEST_F(SessionTest, PushedSettingsAreAppliedExceptSecurityOnes) {
    // The font gets a default, Arial, and a user value, Courier. The push names the font without a
    // value, so afterwards the default must show through; if the push were ignored, Courier would
    // remain.
    ASSERT_EQ(Setting_InstallDefaults("Report", {{"Font", "Arial"}}), 1);
    ASSERT_EQ(Setting_SetString("Report", "Font", "Courier"), 1);
    StartServer(
        "read;ok;read;pref:Interface:Busy:Quotes;pref:Report:Font;"
        "pref:Communication:Internet%20SSL%20Verify%20Peer:FALSE;pref:File:Path:%2Ftmp%2Fx;"
        "pref:Privacy:Send%20User:FALSE;type:5");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), 0) << Status_GetText(kStatusAppError);
    ASSERT_EQ(qmk_test::WriteRequest("IBM"), 0);
    int event = 0;
    int type = -1;
    Mesg* reply = nullptr;
    ASSERT_EQ(Talk_ReadResponse(5000, &event, &type, &reply), 0) << Status_GetText(kStatusAppError);
    Mesg_Destroy(reply);
    // The script's five pushes all come before "type:5", the reply that ends this single read.
    // They are handled on the way and not returned to the caller.
    EXPECT_EQ(type, MESG_TYPE_END_SYMBOL) << "pushed settings never end a read";

    PrefStore* user = Setting_GetLayer(SettingLayer::kUser);
    // Reads the user layer itself: Setting_GetString would not tell from which layer a value came.
    // The "(absent)" text keeps a null pointer out of the comparison and makes the failure
    // readable.
    const char* busy = Pref_GetString(user, "Interface", "Busy");
    EXPECT_STREQ(busy ? busy : "(absent)", "Quotes") << "applied to the user layer";
    EXPECT_STREQ(Setting_GetString("Report", "Font"), "Arial")
        << "a push without a value deletes the user's value";
    // Each refused push carried a value unlike the present one, so an accepted one would show: the
    // peer check and Send User would turn FALSE, and File/Path would come into being.
    EXPECT_STREQ(Setting_GetString("Communication", "Internet SSL Verify Peer"), "TRUE");
    EXPECT_EQ(Setting_Exists("File", "Path"), 0);
    EXPECT_EQ(Setting_GetBool("Privacy", "Send User"), 1);
    const std::string log = qmk_test::ReadFile(log_);
    for (const char* line :
         {"PREF PUSH: refused Communication/Internet SSL Verify Peer",
          "PREF PUSH: refused File/Path", "PREF PUSH: refused Privacy/Send User"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// Separates two kinds of failure. An error reported by the server, or a reply that lacks its type,
// makes the call fail with a text; a connection that ends or can no longer be read makes it
// succeed with event 4. In both cases reply stays null, so there is nothing to destroy.
TEST_F(SessionTest, ReadResponseFailures) {
    const struct {
        const char* name;
        const char* script;  // after the log-on and the request
        int result;
        // Compared when the result is 0; the rows that fail carry a 0 here as a filler.
        int event;
        std::string detail;
    } rows[] = {
        {"server error with a text", "error:No%20such%20security", kStatusAppError, 0,
         "No such security"},
        {"server error without a text", "error", kStatusAppError, 0, "Undefined error"},
        {"server error with an empty text", "error:", kStatusAppError, 0, "Undefined error"},
        {"reply without a type", "untyped", kStatusAppError, 0, "Response missing MESG_TAG_TYPE"},
        {"frame head not 0: the server is gone", "badhead", 0, 4, ""},
        {"closed mid-frame", "cut", 0, 4, ""},
        {"closed between frames", "close", 0, 4, ""},
    };
    std::string scripts;
    for (const auto& row : rows) {
        // The first "read" takes the log-on, "ok" accepts it and the second "read" takes the
        // request. The row's own step thus runs after WriteRequest, not before.
        scripts += std::string(scripts.empty() ? "" : "|") + "read;ok;read;" + row.script;
    }
    StartServer(scripts);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), 0) << Status_GetText(kStatusAppError);
        ASSERT_EQ(qmk_test::WriteRequest("IBM"), 0);
        int event = 0;
        int type = -1;
        Mesg* reply = nullptr;
        EXPECT_EQ(Talk_ReadResponse(5000, &event, &type, &reply), row.result);
        EXPECT_EQ(reply, nullptr);
        if (row.result == 0) {
            EXPECT_EQ(event, row.event);
        }
        if (row.result != 0) {
            EXPECT_EQ(Status_GetText(kStatusAppError), row.detail);
        }
        (void)Talk_LogOff(0);
    }
}

// The context that ReadReplies passes through Talk_ReadReplies to CollectRows: the handler adds to
// calls and returns answer, so a row can steer the reading from outside.
struct Collected {
    std::vector<std::vector<std::string>> calls;  // the row symbols of each call
    StatusCode answer = 0;                        // what the handler returns
};

// Adds one list per call, an empty one for a reply without rows, so that the number of calls can
// be checked as well as their content. It reads the rows and the reply and frees neither.
StatusCode CollectRows(void* context, const Mesg* reply, List* rows) {
    auto* c = static_cast<Collected*>(context);
    std::vector<std::string> symbols;
    void* p = nullptr;
    // List_First already delivers an item, hence the do-while; on an empty list it returns 0 and
    // symbols stays empty.
    if (List_First(rows, &p)) {
        do {
            const char* symbol = nullptr;
            symbols.push_back(Mesg_GetString(static_cast<Mesg*>(p), MESG_TAG_SYMBOL, &symbol)
                                  ? symbol
                                  : "(no symbol)");
        } while (List_Next(rows, &p));
    }
    uint16_t type = 0;
    // The extra entry spoils the comparison when the handler gets a reply of another type. It
    // works for the floods too, where it raises the number of rows by one.
    if (!Mesg_GetShort(reply, MESG_TAG_TYPE, &type) || type != MESG_TYPE_RES_SYMBOL) {
        symbols.push_back("(wrong reply)");
    }
    c->calls.push_back(symbols);
    return c->answer;
}

TEST_F(SessionTest, ReadReplies) {
    using Calls = std::vector<std::vector<std::string>>;
    const struct {
        const char* name;
        const char* script;  // after the log-on and the request
        // The type of the reply that ends the reading. With -1 there is none, and the call returns
        // after one row reply: of "rows:4:2;rows:4:5" the handler sees the first two rows and not
        // the five.
        int end_type;
        // A handler result other than 0 stops the reading, so the second row reply never reaches
        // it. kStatusUserAbort counts as a wish to stop and becomes 0, while kStatusBadFormat is
        // passed on to the caller.
        StatusCode answer;
        int result;
        Calls calls;
        // The limit is 100,000 rows. "flood:4:1000:100" sends 100 replies of 1000 rows, exactly
        // the limit, and passes; a 101st reply exceeds it and is not handed on, so the handler
        // still has 100 calls. A reply without rows counts as one, otherwise an endless run of
        // them would never reach the limit: of 100,001 such replies 100,000 are handed on.
        std::string detail;
    } rows[] = {
        {"rows until the end type",
         "rows:4:3;progress:x;pref:Interface:Busy:Quotes;rows:4:0;type:5", MESG_TYPE_END_SYMBOL, 0,
         0, Calls{{"ROW0", "ROW1", "ROW2"}, {}}, ""},
        {"end type -1 takes exactly one row reply", "rows:4:2;rows:4:5", -1, 0, 0,
         Calls{{"ROW0", "ROW1"}}, ""},
        {"handler's -4 ends the reading with 0", "rows:4:1;rows:4:1;type:5", MESG_TYPE_END_SYMBOL,
         kStatusUserAbort, 0, Calls{{"ROW0"}}, ""},
        {"handler's failure ends the reading", "rows:4:1;rows:4:1;type:5", MESG_TYPE_END_SYMBOL,
         kStatusBadFormat, kStatusBadFormat, Calls{{"ROW0"}}, ""},
        {"unknown type", "rows:4:1;type:7", MESG_TYPE_END_SYMBOL, 0, kStatusAppError,
         Calls{{"ROW0"}}, "Unknown MESG_TYPE_RES_* response: 7"},
        {"connection lost", "rows:4:1;badhead", MESG_TYPE_END_SYMBOL, 0, kStatusAppError,
         Calls{{"ROW0"}}, "Connection to server lost"},
        {"connection closed", "rows:4:1;close", MESG_TYPE_END_SYMBOL, 0, kStatusAppError,
         Calls{{"ROW0"}}, "Connection to server lost"},
        {"server error", "error:Quota%20exceeded", MESG_TYPE_END_SYMBOL, 0, kStatusAppError,
         Calls{}, "Quota exceeded"},
        {"100,000 rows are read whole", "flood:4:1000:100;type:5", MESG_TYPE_END_SYMBOL, 0, 0,
         Calls(100, std::vector<std::string>(1000)), ""},
        {"more rows are cut", "flood:4:1000:101;type:5", MESG_TYPE_END_SYMBOL, 0, kStatusAppError,
         Calls(100, std::vector<std::string>(1000)),
         "The server's reply was cut after 100000 rows: the result is not complete"},
        {"replies without rows count as one", "flood:4:0:100001;type:5", MESG_TYPE_END_SYMBOL, 0,
         kStatusAppError, Calls(100000),
         "The server's reply was cut after 100000 rows: the result is not complete"},
    };
    std::string scripts;
    for (const auto& row : rows) {
        scripts += std::string(scripts.empty() ? "" : "|") + "read;ok;read;" + row.script;
    }
    StartServer(scripts);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), 0) << Status_GetText(kStatusAppError);
        ASSERT_EQ(qmk_test::WriteRequest("IBM"), 0);
        Collected collected;
        collected.answer = row.answer;
        EXPECT_EQ(Talk_ReadReplies(MESG_TYPE_RES_SYMBOL, row.end_type, &collected, CollectRows),
                  row.result);
        // The floods' expected lists hold empty strings, right in number but not in content, so a
        // direct comparison would fail. Calls and total rows are compared instead, for example 100
        // lists of 1000 for 100,000 rows. The other rows expect two calls at most and take the
        // direct comparison.
        if (collected.calls.size() >= 100) {
            // Only the numbers of a flood: its rows are all alike.
            EXPECT_EQ(collected.calls.size(), row.calls.size());
            std::size_t rows_handed = 0;
            for (const auto& call : collected.calls) rows_handed += call.size();
            std::size_t rows_sent = 0;
            for (const auto& call : row.calls) rows_sent += call.size();
            EXPECT_EQ(rows_handed, rows_sent);
        } else {
            EXPECT_EQ(collected.calls, row.calls);
        }
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix. After a cut, unread replies would still stand in the stream ahead of any later
        // answer, so the session must be closed.
        if (row.result == kStatusAppError &&
            row.detail.rfind("The server's reply was cut", 0) == 0) {
            EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument) << "the rest cannot be read";
        }
        // Rows without a detail are skipped, since the stored text could be that of an earlier
        // row.
        if (!row.detail.empty()) {
            EXPECT_EQ(Status_GetText(kStatusAppError), row.detail);
        }
        (void)Talk_LogOff(0);
    }
    EXPECT_EQ(Talk_ReadReplies(MESG_TYPE_RES_SYMBOL, -1, nullptr, nullptr), kStatusBadArgument);
}

TEST_F(SessionTest, SendOnALostConnectionSaysSoAndLogsTheSocketDetail) {
    StartServer("read;ok;close");
    ASSERT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusOk);
    // The peer's close arrives as the closed event.
    int event = 0;
    int type = 0;
    Mesg* reply = nullptr;
    // Waiting for the close to arrive makes the order certain: the writes below start after the
    // server has gone.
    ASSERT_EQ(Talk_ReadResponse(10000, &event, &type, &reply), kStatusOk);
    ASSERT_EQ(event, 4);
    Mesg* m = nullptr;
    ASSERT_EQ(Mesg_Create(&m), 1);
    // Frees the message on every way out, a failed ASSERT included.
    MesgPtr owned(m);
    const std::vector<uint8_t> value(60000, 'v');
    ASSERT_EQ(Mesg_PutBytes(m, MESG_TAG_WANT, value.data(), 60000), 1);
    StatusCode rc = kStatusOk;
    // A write to a closed peer can still succeed, because the system accepts the bytes before it
    // learns that the other side is gone. So the loop repeats, with up to 50 writes of 60,000
    // bytes, about 3 MB, until one fails.
    for (int i = 0; i < 50 && rc == kStatusOk; ++i) rc = Talk_Write(m);
    // Not the kStatusBadArgument of WritesNeedAConnection: losing the peer is reported as a failed
    // send, not as a missing session.
    EXPECT_EQ(rc, kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "Could not send to the server: the connection was lost");
    (void)Talk_LogOff(0);
}

TEST_F(SessionTest, WritesNeedAConnection) {
    Mesg* m = nullptr;
    ASSERT_EQ(Mesg_Create(&m), 1);
    // A refused write leaves the message with the caller, which can offer it again and must
    // destroy it itself.
    EXPECT_EQ(Talk_Write(m), kStatusBadArgument);
    EXPECT_EQ(Talk_Send(m), kStatusBadArgument);
    Mesg_Destroy(m);
    EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
    EXPECT_EQ(Talk_LogOff(1), 0);
    EXPECT_EQ(Progress_GetDepth(), 0);
}

TEST_F(SessionTest, ModemLogOnNeverCompletes) {
    const std::string none = qmk_test::MakeTempDir("tty-none");
    const std::string one = qmk_test::MakeTempDir("tty-one");
    // An entry of this name in the class folder is enough to be listed as the modem /dev/ttyACM0;
    // no device is opened before the log-on fails.
    ASSERT_EQ(mkdir((one + "/ttyACM0").c_str(), 0700), 0);
    ASSERT_EQ(Setting_SetString("Communication", "Method", "Modem"), 1);
    const struct {
        const char* name;
        std::string folder;
        const char* modem_name;
        // The texts show the order of the checks: the folder must be readable, it must list a
        // modem, the named one must be among them, and the phone number comes last. An empty name
        // takes the first modem. An empty folder and a folder that does not exist give different
        // texts.
        std::string detail;
    } rows[] = {
        {"no modems", none, "", "Log-on failed: No modems detected"},
        {"first modem, no phone number", one, "",
         "Log-on failed: no phone number is set for the modem"},
        {"named modem, no phone number", one, "/dev/ttyACM0",
         "Log-on failed: no phone number is set for the modem"},
        {"named modem missing", one, "/dev/ttyUSB3",
         "Log-on failed: Modem '/dev/ttyUSB3' not found"},
        {"modems cannot be listed", none + "/missing", "", "Log-on failed: Could not list modems"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Modem_SetClassFolder(row.folder.c_str());
        ASSERT_EQ(Setting_SetString("Communication", "Modem Name", row.modem_name), 1);
        EXPECT_EQ(Talk_LogOn(nullptr, -1, "Quotes", nullptr), kStatusAppError);
        EXPECT_EQ(Status_GetText(kStatusAppError), row.detail);
        EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
        EXPECT_EQ(Talk_UsesProgressWindow(), kStatusBadArgument) << "a modem keeps Progress";
        EXPECT_EQ(Progress_GetDepth(), 0);
    }
}

}  // namespace

namespace {

// Through every kind of classic proxy, the server sees the same log-on bytes.
TEST_F(SessionTest, LogOnThroughEachProxyKind) {
    StartServer("read;ok");
    PeerProcess dante;
    ASSERT_TRUE(qmk_test::StartDante(&dante, dir_)) << qmk_test::ReadFile(dir_ + "/danted.log");
    PeerProcess open_proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&open_proxy, dir_))
        << qmk_test::ReadFile(dir_ + "/tinyproxy.log");
    // A folder of its own, because both tinyproxy instances name their log tinyproxy.log and would
    // share it in dir_.
    const std::string login_dir = qmk_test::MakeTempDir("login-proxy");
    PeerProcess login_proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&login_proxy, login_dir, "agent", "Proxy5ecret"))
        << qmk_test::ReadFile(login_dir + "/tinyproxy.log");
    const struct {
        const char* type;
        int port;
        const char* user;
        const char* password;
    } rows[] = {
        {"SOCKS4", dante.port(), "", ""},
        {"SOCKS5", dante.port(), "", ""},
        {"HTTP Tunnel", open_proxy.port(), "", ""},
        {"HTTP Tunnel with Authorization", login_proxy.port(), "agent", "Proxy5ecret"},
        // A gateway that forwards without a handshake: here the server itself.
        {"Network Address Trans. (NAT)", server_.port(), "", ""},
    };
    int connections = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type", row.type), 1);
        // The proxy settings change from row to row, while the server's address set by StartServer
        // stays the destination. For the NAT row the connection goes to this host and port as they
        // are, which is why the row gives the server's own port.
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Host", "127.0.0.1"), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Port",
                                    std::to_string(row.port).c_str()),
                  1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy User", row.user), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass", row.password), 1);
        ASSERT_EQ(Talk_LogOn(nullptr, -1, "Quotes", nullptr), 0) << Status_GetText(kStatusAppError);
        EXPECT_EQ(Talk_LogOff(0), 0);
        ++connections;
        const auto recorded = Recorded(connections);
        ASSERT_EQ(recorded.size(), static_cast<size_t>(connections));
        ASSERT_EQ(recorded.back().size(), 2u);
        // The expected frame is the same in every row. A handshake byte left in the stream, or one
        // taken too many, would shift the log-on or break its answer, so this holds the whole
        // proxy road to account.
        EXPECT_EQ(
            qmk_test::Hex(recorded.back()[0]),
            qmk_test::Hex(qmk_test::FrameOf(LogOnItems("ACCT42", 3, "?", "Quotes", nullptr))));
        EXPECT_EQ(qmk_test::Hex(recorded.back()[1]), kLogOffHex);
    }
    // The login proxy refuses a wrong password: the proxy's answer is the detail.
    ASSERT_EQ(
        Setting_SetString("Communication", "Internet Proxy Type", "HTTP Tunnel with Authorization"),
        1);
    // The last row left the port on the server itself, so it is pointed at the login proxy again.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Port",
                                std::to_string(login_proxy.port()).c_str()),
              1);
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy User", "agent"), 1);
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass", "wrong"), 1);
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    const std::string detail = Status_GetText(kStatusAppError);
    // Compares the beginning up to the status 401 and not the proxy's further wording, which is
    // its own.
    EXPECT_EQ(detail.rfind("Log-on failed: Unexpected HTTP proxy response:\n\nHTTP/1.0 401 ", 0),
              0u)
        << detail;
    const std::string refused =
        "\n\nThe proxy refused the tunnel's user name or password: Options > Communication.";
    // Compares the end of the text. If the text were shorter than the expected ending, the plain
    // difference would wrap round and substr would throw; with the smaller size the whole text is
    // compared and the check fails normally.
    EXPECT_EQ(detail.substr(detail.size() - std::min(detail.size(), refused.size())), refused);
    // A proxy type the socket layer cannot take.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Host", ""), 1);
    // The proxy type is still set while its host is empty. The log-on has to fail here instead of
    // going to the server directly, although the server would accept it.
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "Log-on failed: the proxy settings are incomplete: Options > Communication");
}

}  // namespace

namespace {

// Talk_Connect takes a finished route, so a method number can be tried that the settings cannot
// produce. The method is rejected before the address is used, and no progress level stays open.
TEST_F(SessionTest, ConnectWithAnUnknownMethod) {
    TalkRoute route;
    route.method = 7;
    route.host[0] = "127.0.0.1";
    route.port[0] = "1";
    EXPECT_EQ(Talk_Connect(route, nullptr, -1, nullptr, nullptr), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown log-on method: 7");
    EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
    EXPECT_EQ(Progress_GetDepth(), 0);
    // A method name the list does not know reads as the first one, Internet.
    ASSERT_EQ(Setting_SetString("Communication", "Method", "Carrier Pigeon"), 1);
    // The malformed address shows which road was taken: its parse error belongs to the Internet
    // method, and no server is needed to see it.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address", "no-colon"), 1);
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "Could not parse Internet address: the expected form is host:port, not "
                 "\"no-colon\" (setting \"Internet Address\" in [Communication])");
}

}  // namespace
