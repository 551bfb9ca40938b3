// Requests and replies of an evaluation: reply handling, exchange-rate passes, readable failure
// texts, and the faults of a server on loopback (error replies, foreign types and dates,
// progress texts and pushed settings, a dropped connection, silence).
#include "engine/eval_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/eval_passes.h"
#include "engine/tests/eval_helpers.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/reftables.h"
#include "testsupport/test_env.h"

namespace {

using eval_test::AcceptLogOn;
using eval_test::Book;
using eval_test::EvalTest;
using eval_test::SendLog;
using qmk_test::Day;
using qmk_test::NewMesg;
using qmk_test::TrainPeer;

using Lines = std::vector<std::string>;

// Both the request date passed to the calls and the date inside the built replies. Expected texts
// such as "CURR JPY 2024-03-15" spell it out, and kDate + 1 appears as 2024-03-16, so a change
// here has to be carried into those literals.
const DateSerial kDate = Day(2024, 3, 15);

// Reads back the text last stored with Status_SetMessage(): asking for kStatusAppError gives that
// stored text, so a test can plant "sentinel" and see whether a call replaced it.
std::string Message() {
    return Status_GetText(kStatusAppError);
}

// A message carrying nothing beyond its type. It serves as a reply whose fields are missing and,
// with type 5, as the exact bytes expected of an end-of-batch request.
MesgPtr Typed(int type) {
    return NewMesg(type);
}

MesgPtr WithText(int type, const char* text) {
    MesgPtr m = NewMesg(type);
    (void)Mesg_PutString(m.get(), MESG_TAG_TEXT, text);
    return m;
}

// A negative date or a null text leaves that tag out, which is how the "without ..." rows get
// their incomplete replies.
MesgPtr Rate(const char* code, long date, const char* rate) {
    MesgPtr m = NewMesg(MESG_TYPE_RES_CURR);
    if (date >= 0) (void)Mesg_PutLong(m.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date));
    if (code != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_TV_CURRTYPE, code);
    if (rate != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_TV_CURRRATE, rate);
    return m;
}

// Null arguments leave their tag out. A section and key without a value is the form that deletes a
// setting, so a null value is a case of its own and not the same as an empty text.
MesgPtr Pref(const char* section, const char* key, const char* value) {
    MesgPtr m = NewMesg(MESG_TYPE_RES_PREF);
    if (section != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_PREF_SECTION, section);
    if (key != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_PREF_KEY, key);
    if (value != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_PREF_VALUE, value);
    return m;
}

class EvalRequests : public EvalTest {};

TEST_F(EvalRequests, EachReplyTypeIsHandledAsItsTableSays) {
    const long date = kDate;
    // The pair 4, 5 stands for reading data and 7, 8 for reading rates: the reply type wanted and
    // the type that ends the reading. The end type gives kStatusUserAbort, which here means "stop
    // reading" and stores no message. Type 8 during a 4, 5 reading also stops it, but leaves a
    // notice in the stored message.
    const struct {
        const char* name;
        std::function<MesgPtr()> reply;
        int wanted;
        int end;
        StatusCode rc;
        const char* message;  // the stored message afterwards ("sentinel": unchanged)
    } rows[] = {
        {"no type",
         [] {
             // Built by hand because NewMesg() takes a type, and this row needs a message that has
             // none.
             Mesg* raw = nullptr;
             (void)Mesg_Create(&raw);
             return MesgPtr(raw);
         },
         4, 5, kStatusAppError, "Missing MESG_TAG_TYPE"},
        {"server error", [] { return WithText(0, "Account 42 is closed"); }, 4, 5, kStatusAppError,
         "Account 42 is closed"},
        {"server error without text", [] { return Typed(0); }, 4, 5, kStatusAppError,
         "Undefined error"},
        {"unknown type", [] { return Typed(42); }, 4, 5, kStatusAppError,
         "Unrecognized MESG_TAG_TYPE: 42"},
        {"log-on type", [] { return Typed(1); }, 4, 5, kStatusAppError,
         "Unrecognized MESG_TAG_TYPE: 1"},
        {"end of batch", [] { return Typed(5); }, 4, 5, kStatusUserAbort, "sentinel"},
        {"end of rate while reading data", [] { return Typed(8); }, 4, 5, kStatusUserAbort,
         "Unxpected MESG_TAG_TYPE: 8; wanted 4 or 5"},
        {"progress", [] { return WithText(11, "Pricing 3 of 9"); }, 4, 5, kStatusOk, "sentinel"},
        {"security without identifier",
         [date] {
             // The date is present and correct, so the missing identifier is what the reply is
             // refused for.
             MesgPtr m = Typed(4);
             (void)Mesg_PutLong(m.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date));
             return m;
         },
         4, 5, kStatusAppError, "MESG_TYPE_RES_SYMBOL without MESG_TAG_SYMBOL"},
        {"rate without date", [] { return Rate("JPY", -1, "1.5"); }, 7, 8, kStatusAppError,
         "MESG_TYPE_RES_CURR without MESG_TAG_DATE"},
        {"rate of another date", [date] { return Rate("JPY", date + 1, "1.5"); }, 7, 8,
         kStatusAppError, "MESG_TYPE_RES_CURR MESG_TAG_DATE does not equal request date"},
        {"rate without currency", [date] { return Rate(nullptr, date, "1.5"); }, 7, 8,
         kStatusAppError, "MESG_TYPE_RES_CURR without MESG_TAG_TV_CURRTYPE"},
        {"rate without rate", [date] { return Rate("JPY", date, nullptr); }, 7, 8, kStatusAppError,
         "MESG_TYPE_RES_CURR without MESG_TAG_TV_CURRRATE"},
        {"rate while reading data", [date] { return Rate("JPY", date, "1.5"); }, 4, 5, kStatusOk,
         "Unxpected MESG_TAG_TYPE: 7; wanted 4 or 5"},
        {"rate", [date] { return Rate("JPY", date, "1.5"); }, 7, 8, kStatusOk, "sentinel"},
    };
    for (const auto& row : rows) {
        // A new book for each row, so that a rate stored by one row cannot influence the next.
        Book book(kPortKindTraining);
        // Return code and message have to be checked together: a rate that arrives while data is
        // read returns kStatusOk and still replaces this text with a notice, whereas a wanted rate
        // returns kStatusOk and leaves it alone.
        Status_SetMessage("sentinel");
        MesgPtr reply = row.reply();
        const StatusCode rc = Eval_HandleReply(reply.get(), row.wanted, row.end, kDate, book.get());
        EXPECT_EQ(rc, row.rc) << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
    }
}

// The stored rates are keyed by currency and date. The second reply has the same key as the first,
// so 151.5 takes the place of 150.25; the third differs in its date and becomes an entry of its
// own.
TEST_F(EvalRequests, RateReplyReplacesTheStoredRate) {
    Book book(kPortKindTraining);
    MesgPtr first = Rate("JPY", kDate, "150.25");
    ASSERT_EQ(Eval_HandleReply(first.get(), 7, 8, kDate, book.get()), kStatusOk);
    MesgPtr second = Rate("JPY", kDate, "151.5");
    // Calls the rate handler directly, without the dispatch by type that the first reply went
    // through; both ways must end in the same table.
    ASSERT_EQ(SetCurr(second.get(), kDate, book.get()), kStatusOk);
    MesgPtr other_day = Rate("JPY", kDate + 1, "152");
    // The request date moves along with the reply's date. With kDate here the reply would be
    // refused as belonging to another date.
    ASSERT_EQ(SetCurr(other_day.get(), kDate + 1, book.get()), kStatusOk);
    const int jpy = Currency_FromText("JPY");
    EXPECT_EQ(book.Rates(), (Lines{std::to_string(jpy) + " 2024-03-15 151.5",
                                   std::to_string(jpy) + " 2024-03-16 152"}));
}

TEST_F(EvalRequests, ProgressTextsShowInTheBusyWindow) {
    Book book(kPortKindTraining);
    // The second reply has no text tag, and the window then shows the placeholder "[Missing
    // data!]" instead of staying at the previous text.
    std::vector<MesgPtr> replies;
    replies.push_back(WithText(11, "Pricing IBM"));
    replies.push_back(Typed(11));
    for (const MesgPtr& reply : replies) {
        EXPECT_EQ(Eval_HandleReply(reply.get(), 4, 5, kDate, book.get()), kStatusOk);
    }
    // Stops the test before the index size() - 2 below could wrap around. The texts are counted
    // from the end, so anything shown earlier does not matter.
    ASSERT_GE(sink_.texts().size(), 2u);
    EXPECT_EQ(sink_.texts()[sink_.texts().size() - 2], "Pricing IBM");
    EXPECT_EQ(sink_.texts().back(), "[Missing data!]");
}

TEST_F(EvalRequests, PushedSettingsAreSetDeletedOrRefused) {
    // A default of Arial below a stored value of Times: deleting the stored value must uncover the
    // default, not leave the key absent.
    ASSERT_EQ(Setting_InstallDefaults("Report", {{"Font", "Arial"}}), 1);
    ASSERT_EQ(Setting_SetString("Report", "Font", "Times"), 1);
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address", "127.0.0.1:7"), 1);
    // The rows run in order against the same settings. The two incomplete rows expect "Arial"
    // because the delete row before them has already removed "Times"; moved ahead of it, they
    // would fail.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* expected_section;
        const char* expected_key;
        const char* expected;  // null: absent
    } rows[] = {
        {"set", "Calc", "Hilo Mode", "Primary", "Calc", "Hilo Mode", "Primary"},
        {"delete: the default comes back", "Report", "Font", nullptr, "Report", "Font", "Arial"},
        {"new key", "News", "Channel", "World", "News", "Channel", "World"},
        {"without key: nothing", "Report", nullptr, "Courier", "Report", "Font", "Arial"},
        {"without section: nothing", nullptr, "Font", "Courier", "Report", "Font", "Arial"},
        {"server address refused", "Communication", "Internet Address", "evil.example:1",
         "Communication", "Internet Address", "127.0.0.1:7"},
    };
    Book book(kPortKindTraining);
    for (const auto& row : rows) {
        MesgPtr reply = Pref(row.section, row.key, row.value);
        // A refused or incomplete setting also returns kStatusOk, so reading goes on. Whether it
        // was applied shows solely in the setting read back below.
        EXPECT_EQ(Eval_HandleReply(reply.get(), 4, 5, kDate, book.get()), kStatusOk) << row.name;
        const char* now = Setting_GetString(row.expected_section, row.expected_key);
        EXPECT_STREQ(now, row.expected) << row.name;
    }
}

TEST_F(EvalRequests, ReadableTextsOfKnownFailures) {
    (void)Appl_SetIdentity(kApplEstate, "Estate Valuation", "tolvane32", "24.1.0", "24.1",
                           "Copyright", nullptr, "qmk", "Portfolio", nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    // The expected texts are put together from the identity set above: the blocked texts name the
    // program as given in the third argument, the supplier texts use the second. Changing the
    // identity changes what must be expected here.
    const std::string dropped =
        "The connection was unexpectedly dropped. Please wait a little while and try again.";
    const std::string blocked_send =
        "The connection opened but sending data was blocked. This is usually the result of your "
        "firewall settings; please contact your IT Department to change them or use "
        "tolvane32's proxy settings.";
    const std::string blocked =
        "The connection was blocked. This is usually the result of your firewall settings; "
        "please contact your IT Department to change them or use tolvane32's proxy settings.";
    const std::string direct =
        "The server name could not be resolved. Does your computer have Internet access?";
    const std::string proxy =
        "The proxy hostname could not be resolved. Is it correct? Does your computer have "
        "Internet access?";
    const std::string unavailable =
        "Estate Valuation's data supplier is currently unavailable. Please wait a little while "
        "and try again.";
    const std::string down =
        "Estate Valuation's data supplier is currently down. Please wait a little while and try "
        "again.";
    // The number in parentheses after this prefix decides the text: -10061 and -111, the
    // connection-refused codes of Windows and Linux, give the blocked text, -3 gives the
    // name-resolution text, and -2 leaves the message as it is.
    const std::string logon = "Log-on failed: Talk_CreateTcpClient() failed: ";
    // A leading digit from 1 to 7 in a row's name is the number of the comparison it aims at, the
    // same number that the log test below sees as "Error 1" to "Error 7". Several other rows are
    // near misses, such as event 3 instead of 4, errno 104 instead of 2 or HTTP 503 instead of
    // 502, and must come back unchanged.
    const struct {
        const char* name;
        std::string failure;
        // The same failure reads differently by proxy type: code -3 under "None" asks about
        // Internet access, under "SOCKS5" it asks first whether the proxy's host name is correct.
        const char* proxy_type;
        // For comparison 7 the expected text is a tail of the failure: "Error 17: Prices not
        // available! 100% ..." loses everything before "Prices", and a text that already starts
        // there stays whole.
        std::string expected;  // equal to failure: unchanged
    } rows[] = {
        {"1 closed by the server", "Unexpected event from evaluation loop: 4", "None", dropped},
        {"1 wait failed", "Event loop error: No message in Talk_Wait(): Event 3", "None", dropped},
        {"1 wait failed without event", "Event loop error: No message in Talk_Wait()", "None",
         dropped},
        {"another event", "Unexpected event from evaluation loop: 3", "None",
         "Unexpected event from evaluation loop: 3"},
        {"2 write blocked",
         "Sock_Handle_Write() failed on write (Expected: 34, actual: -1, errno: 2)", "None",
         blocked_send},
        {"write failed otherwise",
         "Sock_Handle_Write() failed on write (Expected: 34, actual: -1, errno: 104)", "None",
         "Sock_Handle_Write() failed on write (Expected: 34, actual: -1, errno: 104)"},
        {"3 refused", logon + "Sock_Handle_OpenClient() failed (-10061)", "None", blocked},
        {"3 refused here", logon + "Sock_Handle_OpenClient() failed (-111)", "None", blocked},
        {"4 direct", logon + "Sock_Handle_OpenClient() failed (-3)", "None", direct},
        {"4 proxy", logon + "Sock_Handle_OpenClient() failed (-3)", "SOCKS5", proxy},
        {"3 refused, as shown now", "Log-on failed: connection refused by server.example:443",
         "None", blocked},
        {"4 direct, as shown now",
         "Log-on failed: the server name server.example could not be found", "None", direct},
        {"4 proxy, as shown now",
         "Log-on failed: the proxy's host name or the server name server.example could not be "
         "found",
         "SOCKS5", proxy},
        {"found elsewhere in the text", "Log-on failed: the server name x could not be found.",
         "None", "Log-on failed: the server name x could not be found."},
        {"port not resolved", logon + "Sock_Handle_OpenClient() failed (-2)", "None",
         logon + "Sock_Handle_OpenClient() failed (-2)"},
        {"5 bad gateway", "mantv_QueryCusip() failed: Got HTTP 502", "None", unavailable},
        {"5 gateway time-out", "mantv_QueryCusip() failed: Got HTTP 504", "None", unavailable},
        {"HTTP 503", "mantv_QueryCusip() failed: Got HTTP 503", "None",
         "mantv_QueryCusip() failed: Got HTTP 503"},
        {"6 down", "mantv_QueryCusip() failed: Re-try count exceeded", "None", down},
        {"7 prices", "Error 17: Prices not available! 100% of %s lots %d", "None",
         "Prices not available! 100% of %s lots %d"},
        {"7 at the start", "Prices not available!", "None", "Prices not available!"},
        {"no match", "Something else went wrong", "None", "Something else went wrong"},
    };
    for (const auto& row : rows) {
        // Set anew for each row because the value persists; otherwise the "SOCKS5" of one row
        // would still hold in the next.
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type", row.proxy_type), 1);
        // The failure goes in as an argument, not as the format. One row contains "100% of %s lots
        // %d", which as a format would make the call read arguments that were not passed.
        Status_SetMessage("%s", row.failure.c_str());
        // Rewrites the stored message in place when a comparison matches, so the result is read
        // back with Message().
        Query_ShowError(kStatusAppError);
        EXPECT_EQ(Message(), row.expected) << row.name;
    }
    // Another code's text is compared too, and leaves the stored message alone.
    Status_SetMessage("kept");
    Query_ShowError(kStatusTimeout);
    EXPECT_EQ(Message(), "kept");
}

// The messages of the debug log, without their time stamps, from the given file.
Lines LogMessages(const std::string& path) {
    // Cuts the file at its line feeds and drops the first nine characters of each line, so
    // "12:34:56 WIN/QUERY: Show error" becomes "WIN/QUERY: Show error". The traces can then be
    // compared whatever the time of day.
    Lines out;
    const std::string text = qmk_test::ReadFile(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed still counts: it ends at the end of the text, and start
        // then moves past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Files written in text mode on Windows end their lines with a carriage return too, which
        // would otherwise stay on the message and break the comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of nine characters or fewer hold no message after the stamp and are left out, so
        // blank lines do not show up in a trace.
        if (line.size() > 9) out.push_back(line.substr(9));  // "hh:mm:ss "
        start = end + 1;
    }
    return out;
}

// Pins the order in which Query_ShowError() tries its comparisons. It logs the number of a
// comparison as it reaches it and stops at the first that matches: code -3 passes 1, 2 and 3 and
// is set by 4, while an unknown text runs through to 7.
TEST_F(EvalRequests, ShowErrorTracesEachTestInTheLog) {
    const std::string dir = qmk_test::MakeTempDir("eval-log");
    // The trace is written at this level; it is set back to 0 at the end so that later tests do
    // not log.
    Log_SetLevel(3);
    const struct {
        const char* name;
        const char* proxy_type;
        std::string failure;
        // Compared as a whole, so an additional, missing or reordered log line fails the row.
        Lines trace;
    } rows[] = {
        {"dropped",
         "None",
         "Unexpected event from evaluation loop: 4",
         {"WIN/QUERY: Show error", "ERROR: Error 1", "ERROR: Error 1: Set",
          "ERROR: Error 1: Done"}},
        {"name not resolved through a proxy",
         "HTTP Tunnel",
         "Log-on failed: Talk_CreateTcpClient() failed: Sock_Handle_OpenClient() failed (-3)",
         {"WIN/QUERY: Show error", "ERROR: Error 1", "ERROR: Error 2", "ERROR: Error 3",
          "ERROR: Error 4", "ERROR: Error 4: Set", "ERROR: Error 4: Set: Proxy",
          "ERROR: Error 4: Set: Proxy: Done"}},
        {"name not resolved",
         "None",
         "Log-on failed: Talk_CreateTcpClient() failed: Sock_Handle_OpenClient() failed (-3)",
         {"WIN/QUERY: Show error", "ERROR: Error 1", "ERROR: Error 2", "ERROR: Error 3",
          "ERROR: Error 4", "ERROR: Error 4: Set", "ERROR: Error 4: Set: Direct",
          "ERROR: Error 4: Set: Direct: Done"}},
        {"no match",
         "None",
         "Nothing known",
         {"WIN/QUERY: Show error", "ERROR: Error 1", "ERROR: Error 2", "ERROR: Error 3",
          "ERROR: Error 4", "ERROR: Error 5", "ERROR: Error 6", "ERROR: Error 7"}},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type", row.proxy_type), 1);
        // One file per row, named after it, since LogMessages() reads a file from its start and
        // would otherwise return the earlier traces as well.
        const std::string log = dir + "/" + row.name + ".txt";
        Log_SetFile(log.c_str());
        Status_SetMessage("%s", row.failure.c_str());
        Query_ShowError(kStatusAppError);
        EXPECT_EQ(LogMessages(log), row.trace) << row.name;
    }
    Log_SetLevel(0);
}

// Exchange rates in Training Mode: one request per unknown rate, never USD or no currency.
TEST_F(EvalRequests, RateListAsksEachUnknownRateOnce) {
    Book book(kPortKindTraining);
    CurrRate gbp{Currency_FromText("GBP"), kDate, 1.27};
    // Stored before the first request, so GBP counts as known for kDate and must keep its 1.27
    // instead of being asked again.
    ASSERT_EQ(CurrRate_Store(&gbp, book.get()->rates), kStatusOk);
    List* codes = nullptr;
    ASSERT_EQ(List_Create(&codes), 1);
    // Of these seven codes two lead to a request. USD is skipped, GBP is already stored, the
    // second JPY finds the rate fetched for the first, and "XYZ" and the empty text are no
    // currencies. That leaves JPY and CAD, asked in list order.
    for (const char* code : {"USD", "JPY", "GBP", "JPY", "XYZ", "", "CAD"}) {
        // The length includes the terminating zero, so the copied entry can be read as a C string.
        List_AppendCopy(codes, code, std::strlen(code) + 1);
    }
    SendLog sent;
    EXPECT_EQ(GetCurrList(codes, kDate, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(), (Lines{"CURR JPY 2024-03-15", "CURR CAD 2024-03-15"}));
    EXPECT_EQ(book.Rates(), (Lines{std::to_string(gbp.currency) + " 2024-03-15 1.27",
                                   std::to_string(Currency_FromText("JPY")) + " 2024-03-15 1.25",
                                   std::to_string(kCurrencyCad) + " 2024-03-15 1.25"}));
    // The end reply was taken from the queue as well. One left behind would end the next reading
    // before its own replies.
    EXPECT_EQ(Train_QueuedCount(), 0);
    sent.Clear();
    EXPECT_EQ(GetCurrList(codes, kDate, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(), Lines{}) << "known rates are not asked again";
    // Another date is another rate.
    EXPECT_EQ(GetCurrList(codes, kDate + 1, book.get()), kStatusOk);
    // GBP is asked this time because its stored rate belongs to kDate, not to the day after.
    EXPECT_EQ(sent.lines(),
              (Lines{"CURR JPY 2024-03-16", "CURR GBP 2024-03-16", "CURR CAD 2024-03-16"}));
    List_Free(&codes);
}

// The four passes share one book, so each finds the rates fetched by those before it, and the
// order of the rows is part of what is expected.
TEST_F(EvalRequests, RatePassesPickTheirCurrencies) {
    const int usd = kCurrencyUsd;
    const int jpy = Currency_FromText("JPY");
    const int gbp = Currency_FromText("GBP");
    const int eur = Currency_FromText("EUR");
    const int cad = kCurrencyCad;
    const int chf = Currency_FromText("CHF");
    const int sek = Currency_FromText("SEK");
    Book book(kPortKindTraining);
    // A: a JPY stock with a price; a GBP dividend between ex-date and record date, a CHF one
    // between record and pay date, and a JPY one (its own currency) between ex and record.
    book.Put("A", 0, [&](Qsip& r) {
        r.sec_type = 1;
        r.currency = jpy;
    });
    book.Put("A", kDate, [&](Qsip& r) {
        r.price.currency = jpy;
        r.price.last = {kDate, 101, 100, 0, 0, 1};
        // The second, third and fourth values are the ex-date, record date and pay date. This one
        // runs from 13 to 16 March with a pay date of 24 March, so 15 March lies before the record
        // date and GBP belongs to the first pass, not the second.
        r.dividends[0] = {kDate, kDate - 2, kDate + 1, kDate + 9, 0, 1, 0, gbp, 0, 0, ""};
        r.dividends[1] = {kDate, kDate - 9, kDate - 1, kDate + 3, 0, 1, 0, chf, 0, 0, ""};
        // Also open on 15 March, but in the stock's own currency. The first pass leaves it out,
        // and JPY is first asked by the price pass.
        r.dividends[2] = {kDate, kDate - 1, kDate + 2, kDate + 5, 0, 1, 0, jpy, 0, 0, ""};
    });
    // B: a USD stock with only a close in EUR; a CAD dividend between ex and record date.
    book.Put("B", 0, [&](Qsip& r) {
        r.sec_type = 1;
        r.currency = usd;
    });
    book.Put("B", kDate, [&](Qsip& r) {
        // No last price is set, so the price pass falls back on the close and asks for its
        // currency, EUR, although the stock itself is in USD.
        r.close = {kDate, 55.5, 1, eur};
        // The ex-date is the request date itself, which pins the edge: a dividend counts from its
        // ex-date on, not from the day after.
        r.dividends[0] = {kDate, kDate, kDate + 1, kDate + 2, 0, 1, 0, cad, 0, 0, ""};
    });
    // C: a CAD security without a price or close.
    book.Put("C", 0, [&](Qsip& r) {
        r.sec_type = 1;
        r.currency = cad;
    });
    // D: a SEK stock whose record of the date holds no quote (the date of death of an alternate
    // run), with its SEK dividend between record and pay date.
    book.Put("D", 0, [&](Qsip& r) {
        r.sec_type = 1;
        r.currency = sek;
    });
    book.Put("D", kDate, [&](Qsip& r) {
        r.currency = sek;
        // SEK is the stock's own currency and is asked in the second pass all the same, unlike the
        // JPY dividend of A, because this record has no quote.
        r.dividends[0] = {kDate, kDate - 3, kDate - 1, kDate + 1, 0, 2, 0, sek, 0, 0, ""};
    });
    book.SetIds({"A", "B", "C", "D"});
    const struct {
        const char* name;
        std::function<StatusCode()> pass;
        Lines expected;
    } rows[] = {
        {"dividends before the record date",
         [&] { return GetCurrDivi(book.ids(), kDate, book.get()); },
         {"CURR GBP 2024-03-15", "CURR CAD 2024-03-15"}},
        {"dividends before the pay date, also of a record without quotes",
         [&] { return GetCurrPaid(book.ids(), kDate, book.get()); },
         {"CURR CHF 2024-03-15", "CURR SEK 2024-03-15"}},
        {"price currencies, and the close's of a record priced from its close",
         [&] { return GetCurrPric(book.ids(), kDate, book.get()); },
         {"CURR JPY 2024-03-15", "CURR EUR 2024-03-15"}},
        {"own currencies: JPY is known by now",
         [&] { return GetCurrData(book.ids(), kDate, book.get()); },
         {}},
    };
    // By the last row nothing is left to ask: CAD came with the first pass, SEK with the second,
    // JPY with the third, and USD needs no rate.
    for (const auto& row : rows) {
        // A new log for each pass, so that its lines show the requests of that pass alone.
        SendLog sent;
        EXPECT_EQ(row.pass(), kStatusOk) << row.name;
        EXPECT_EQ(sent.lines(), row.expected) << row.name;
    }
}

// In Training Mode replies come from a queue. Nothing was sent here, so no end reply can turn up,
// and the reading must fail at once instead of waiting as it would for a server. The bound of one
// second tells the two apart.
TEST_F(EvalRequests, EmptyTrainingQueueEndsTheReadingAtOnce) {
    Book book(kPortKindTraining);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Eval_ReadReplies(4, 5, kDate, book.get()), kStatusAppError);
    EXPECT_EQ(Message(), "Event loop error: no Training Mode reply before the end reply");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(EvalRequests, SendRefusesNullArguments) {
    Book book(kPortKindTraining);
    MesgPtr end = Typed(5);
    EXPECT_EQ(Eval_Send(nullptr, book.get()), kStatusBadArgument);
    EXPECT_EQ(Eval_Send(end.get(), nullptr), kStatusBadArgument);
    // A refused call must not have queued a reply, which a later reading would take for its own.
    EXPECT_EQ(Train_QueuedCount(), 0);
}

// The wire form of the three requests, byte for byte against a hand-built message.
TEST_F(EvalRequests, RequestTagsInOrder) {
    Book book(kPortKindTraining);
    std::uint8_t want[kWantSize] = {};
    want[kWantPrice] = 2;
    want[kWantClose] = 1;
    std::vector<MesgPtr> seen;
    // The observer receives a borrowed message and a context pointer. It rebuilds each message
    // from its bytes, so the copies can be compared after the sending is over. The lambda captures
    // nothing and reaches the vector through the context.
    Eval_SetSendObserver(
        [](const Mesg* m, void* context) {
            Mesg* copy = nullptr;
            const std::vector<std::uint8_t> bytes = qmk_test::Bytes(m);
            // This assertion leaves just the lambda, not the test; a message that could not be
            // copied is then missing from the count checked below.
            ASSERT_EQ(Mesg_CreateFromBuffer(&copy, bytes.data(),
                                            static_cast<std::uint32_t>(bytes.size())),
                      1);
            static_cast<std::vector<MesgPtr>*>(context)->emplace_back(copy);
        },
        &seen);
    ASSERT_EQ(Eval_SendDataRequest("VFINX", kDate, want, "Primary", book.get()), kStatusOk);
    // Date 0 and a null mode mean "not given": their tags are left out altogether, not sent with a
    // zero or empty value.
    ASSERT_EQ(Eval_SendDataRequest("VFINX", 0, want, nullptr, book.get()), kStatusOk);
    ASSERT_EQ(Eval_SendEndOfBatch(book.get()), kStatusOk);
    // The context points at a local vector, so the observer has to be taken off before the test
    // returns.
    Eval_SetSendObserver(nullptr, nullptr);
    // The sends also queued Training Mode replies that nobody reads here; left in place they would
    // reach the next test.
    Train_ClearQueue();
    ASSERT_EQ(seen.size(), 3u);
    // Filled in the order expected on the wire: type, date, symbol, wanted fields, mode. The byte
    // comparison fails on a different order even when the values agree.
    MesgPtr dated = qmk_test::NewMesg(MESG_TYPE_REQ_SYMBOL);
    (void)Mesg_PutLong(dated.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(kDate));
    (void)Mesg_PutString(dated.get(), MESG_TAG_SYMBOL, "VFINX");
    (void)Mesg_PutBytes(dated.get(), MESG_TAG_WANT, want, kWantSize);
    (void)Mesg_PutString(dated.get(), MESG_TAG_HILO, "Primary");
    EXPECT_EQ(qmk_test::Bytes(seen[0].get()), qmk_test::Bytes(dated.get()));
    EXPECT_EQ(qmk_test::Tags(seen[1].get()),
              (std::vector<int>{MESG_TAG_TYPE, MESG_TAG_SYMBOL, MESG_TAG_WANT}));
    EXPECT_EQ(qmk_test::Bytes(seen[2].get()), qmk_test::Bytes(Typed(5).get()));
}

// ---- Against a server on loopback ----

class EvalServer : public EvalTest {
protected:
    // A stock without any price, for a price pass.
    void PrepareStock(Book* book) {
        // Just the undated record is stored. With no record for kDate, the price pass has
        // something to ask for.
        book->Put("IBM", 0, [](Qsip& r) { r.sec_type = 1; });
        book->SetIds({"IBM"});
    }
};

// Replaces the replies of data requests by what make() gives.
TrainPeer::Script OnDataRequest(std::function<void(std::vector<MesgPtr>*)> make) {
    // The peer calls this after the function has returned, hence the capture of make by value. The
    // replies arrive already filled with the regular answer, so make() may add to them, replace
    // them or empty them. Returning true keeps the connection open.
    return AcceptLogOn([make](const Mesg& request, std::vector<MesgPtr>* replies) {
        if (qmk_test::Short(&request, MESG_TAG_TYPE) == MESG_TYPE_REQ_SYMBOL) make(replies);
        return true;
    });
}

TEST_F(EvalServer, FaultyRepliesFailTheBatchWithTheirMessage) {
    // The error rows remove the regular answer, while the last row puts the unknown type in front
    // of it: the batch must fail on that reply even though good data follows.
    const struct {
        const char* name;
        std::function<void(std::vector<MesgPtr>*)> make;
        const char* message;
    } rows[] = {
        {"error reply",
         [](std::vector<MesgPtr>* r) {
             r->clear();
             r->push_back(WithText(0, "Your account is suspended"));
         },
         "Your account is suspended"},
        {"error reply without text",
         [](std::vector<MesgPtr>* r) {
             r->clear();
             r->push_back(Typed(0));
         },
         "Undefined error"},
        {"unknown type", [](std::vector<MesgPtr>* r) { r->insert(r->begin(), Typed(42)); },
         "Unrecognized MESG_TAG_TYPE: 42"},
    };
    for (const auto& row : rows) {
        TrainPeer peer(TrainPeer::Mode::kAnswer, OnDataRequest(row.make));
        UsePeer(peer);
        Book book(kPortKindNormal);
        PrepareStock(&book);
        EXPECT_EQ(GetQsipPric(book.ids(), kDate, book.get(), nullptr), kStatusAppError) << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
        // Ends the session with this row's peer before the peer goes out of scope, so the next row
        // logs on to its own.
        EXPECT_EQ(Talk_LogOff(0), kStatusOk);
    }
}

TEST_F(EvalServer, RateOfAnotherDateFailsTheBatch) {
    TrainPeer peer(TrainPeer::Mode::kAnswer,
                   AcceptLogOn([](const Mesg& request, std::vector<MesgPtr>* replies) {
                       // Moves the date of an otherwise regular rate reply one day back; requests
                       // of other types are answered unchanged.
                       if (qmk_test::Short(&request, MESG_TAG_TYPE) == MESG_TYPE_REQ_CURR) {
                           (void)Mesg_PutLong((*replies)[0].get(), MESG_TAG_DATE,
                                              static_cast<std::uint32_t>(kDate - 1));
                       }
                       return true;
                   }));
    UsePeer(peer);
    Book book(kPortKindNormal);
    List* codes = nullptr;
    ASSERT_EQ(List_Create(&codes), 1);
    List_AppendCopy(codes, "JPY", 4);
    EXPECT_EQ(GetCurrList(codes, kDate, book.get()), kStatusAppError);
    EXPECT_EQ(Message(), "MESG_TYPE_RES_CURR MESG_TAG_DATE does not equal request date");
    // The refused rate must not have been stored, since a later pass would take it as known and
    // not ask again.
    EXPECT_EQ(book.Rates(), Lines{});
    List_Free(&codes);
}

TEST_F(EvalServer, ProgressTextsAndPushedSettingsWhileReading) {
    ASSERT_EQ(Setting_InstallDefaults("Report", {{"Font", "Arial"}}), 1);
    ASSERT_EQ(Setting_SetString("Report", "Font", "Times"), 1);
    TrainPeer peer(TrainPeer::Mode::kAnswer, OnDataRequest([](std::vector<MesgPtr>* r) {
                       // Each insertion goes to the front, so the order on the wire is the reverse
                       // of the order here: the address, the News setting, the Font deletion, the
                       // progress text, then the data. The progress reply without text is appended
                       // after the data.
                       r->insert(r->begin(), WithText(11, "Looking up IBM..."));
                       r->insert(r->begin(), Pref("Report", "Font", nullptr));
                       r->insert(r->begin(), Pref("News", "Channel", "World"));
                       r->insert(r->begin(), Pref("Communication", "Internet Address", "x:1"));
                       r->push_back(Typed(11));
                   }));
    UsePeer(peer);
    // Read after UsePeer() and copied into a string, so the comparison at the end does not depend
    // on a pointer into the settings.
    const std::string address = Setting_GetString("Communication", "Internet Address");
    Book book(kPortKindNormal);
    PrepareStock(&book);
    ASSERT_EQ(GetQsipPric(book.ids(), kDate, book.get(), nullptr), kStatusOk) << Message();
    EXPECT_STREQ(Setting_GetString("Report", "Font"), "Arial");
    EXPECT_STREQ(Setting_GetString("News", "Channel"), "World");
    EXPECT_EQ(Setting_GetString("Communication", "Internet Address"), address);
    const std::vector<std::string>& texts = sink_.texts();
    // Gives the position of the first occurrence, or texts.size() when the text was not shown. The
    // three comparisons below form a chain that ends below size(), so they prove both the order
    // and that none of the texts is missing.
    const auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at("Getting price information..."), at("Looking up IBM..."));
    EXPECT_LT(at("Looking up IBM..."), at("[Missing data!]"));
    EXPECT_LT(at("[Missing data!]"), static_cast<long>(texts.size()));
    // The data arrived all the same.
    EXPECT_NE(book.Get("IBM", kDate).price.last.date, 0);
}

TEST_F(EvalServer, DroppedConnectionShowsTheDroppedText) {
    // The peer closes instead of answering the first data request.
    TrainPeer dropping(TrainPeer::Mode::kAnswer,
                       AcceptLogOn([](const Mesg& request, std::vector<MesgPtr>*) {
                           // Returning false for the data request makes the peer close the
                           // connection; the log-on before it is still answered, so the drop
                           // happens within a running session.
                           return qmk_test::Short(&request, MESG_TAG_TYPE) != MESG_TYPE_REQ_SYMBOL;
                       }));
    UsePeer(dropping);
    Book book(kPortKindNormal);
    PrepareStock(&book);
    const StatusCode rc = GetQsipPric(book.ids(), kDate, book.get(), nullptr);
    ASSERT_EQ(rc, kStatusAppError);
    // Kept because Query_ShowError() replaces the stored message; the original text is then still
    // there for the failure output.
    const std::string failure = Message();
    Query_ShowError(rc);
    EXPECT_EQ(Message(),
              "The connection was unexpectedly dropped. Please wait a little while and try again.")
        << "failure was: " << failure;
}

TEST_F(EvalServer, SilentServerEndsWithTheTimeOut) {
    ASSERT_EQ(Setting_SetString("Communication", "Reply Timeout", "1"), 1);
    TrainPeer peer(TrainPeer::Mode::kAnswer,
                   AcceptLogOn([](const Mesg&, std::vector<MesgPtr>* replies) {
                       // The log-on is answered by AcceptLogOn(); after that the requests are
                       // received but get no reply, so the connection stays open and the wait has
                       // to run out by itself.
                       replies->clear();
                       return true;
                   }));
    UsePeer(peer);
    Book book(kPortKindNormal);
    PrepareStock(&book);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetQsipPric(book.ids(), kDate, book.get(), nullptr), kStatusTimeout);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Message(), "No reply from the server within 1 seconds");
    // A little under the configured second, to allow for timer tolerance, and still enough to show
    // that the call really waited. The upper bound is generous for slow machines.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(6));
    // The end of batch is sent before the replies are read, so it arrives even though the data
    // request was not answered.
    EXPECT_EQ(peer.requests(), 3) << "log-on, request, end of batch";
}

TEST_F(EvalServer, RefusedLogOnShowsTheBlockedText) {
    (void)Appl_SetIdentity(kApplEstate, "Estate Valuation", "tolvane32", "24.1.0", "24.1",
                           "Copyright", nullptr, "qmk", "Portfolio", nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    int port = 0;
    {
        // A port that was free a moment ago and has no listener now.
        TrainPeer gone;
        // The number is taken while the peer still listens; leaving the block destroys the peer
        // and closes its port, so the log-on below is refused.
        port = std::stoi(gone.port());
    }
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address",
                                ("127.0.0.1:" + std::to_string(port)).c_str()),
              1);
    Book book(kPortKindNormal);
    PrepareStock(&book);
    // The log-on comes first and fails, so the observer must see neither the data request nor the
    // end of batch.
    SendLog sent;
    const StatusCode rc = GetQsipPric(book.ids(), kDate, book.get(), nullptr);
    ASSERT_EQ(rc, kStatusAppError);
    EXPECT_EQ(sent.lines(), Lines{}) << "nothing is handed on without a session";
    const std::string failure = Message();
    Query_ShowError(rc);
    EXPECT_EQ(Message(),
              "The connection was blocked. This is usually the result of your firewall settings; "
              "please contact your IT Department to change them or use tolvane32's proxy settings.")
        << "failure was: " << failure;
}

}  // namespace
