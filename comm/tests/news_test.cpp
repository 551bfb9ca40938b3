// The status and news service against the loopback HTTPS peer, which checks every token on its
// own; the answers are the fixtures under fixtures/news.
#include "comm/news.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comm/tests/peers/web_peers.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

using webapi_test::ScriptedAnswer;
using webapi_test::SeenRequest;
using webapi_test::WebServer;

namespace {

// Drives the News_ and Usage_ calls end to end: a scripted HTTPS peer answers, and the tests
// compare the requests it recorded and the values left in the News_ getters. Settings, application
// identity and news state outlive a single call, so SetUp builds them afresh and TearDown clears
// settings and news. SetUp leaves the tools host unset; a test must call Serve or set the host
// itself before a request can reach a peer. The tests without the fixture call the link check, the
// XML escaping and the answer parser directly, with no network.
constexpr const char* kComm = "Communication";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
// 2026-12-15 12:00:00 UTC: the same date in every time zone a CI machine uses.
constexpr std::time_t kNoon = 1797336000;

std::string Fixture(const std::string& name) {
    return qmk_test::ReadFile(qmk_test::PeersDir() + "/../fixtures/news/" + name);
}

// A body for the peer's script line (its own escapes for line ends, tabs and backslashes).
std::string ScriptText(const std::string& text) {
    // The backslash needs escaping too: otherwise a body holding a literal backslash followed by n
    // would reach the client as a line end. A line end after "a" becomes the three characters a,
    // backslash, n behind the "text:" prefix.
    std::string out = "text:";
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

class News : public testing::Test {
protected:
    void SetUp() override {
        // Proxy variables set on the machine running the tests could otherwise steer requests away
        // from the loopback peer.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"}) {
            unsetenv(v);
        }
        // The first test relies on this: it expects the state that exists before any request,
        // whatever ran earlier in the process.
        News_Reset();
        // Host and peer verification are switched on below, so the client needs the bundle of this
        // CA in its program folder to accept the peer's certificate.
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        folder_ = qmk_test::MakeTempDir("newsprog");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder_));
        Appl_SetProgramFolder(folder_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   "https://www.example.com/", nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        // These go into the main layer, so a test can still override one with Setting_SetString.
        // The account code and the user names hold '&', spaces and a slash on purpose: the query
        // must turn them into AC%261%20x, j%20doe and ent%2F1.
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Internet SSL Verify Host", "TRUE"},
                                                  {"Internet SSL Verify Peer", "TRUE"},
                                                  {"Web Tools Key", kKey},
                                                  {"Account Code", "AC&1 x"}}),
                  1);
        ASSERT_EQ(
            Setting_InstallDefaults(
                "Privacy", {{"Send User", "TRUE"}, {"User Name", "j doe"}, {"Send Usage", "TRUE"}}),
            1);
        Appl_SetEnterpriseUser("ent/1");
    }
    void TearDown() override {
        Setting_FreeAll();
        News_Reset();
    }

    // Starts the peer with the script and points the tools host at it.
    void Serve(const std::vector<ScriptedAnswer>& script) {
        // The peer gets the key that SetUp stored as "Web Tools Key", which lets it work out the
        // token independently. A failed ASSERT in this helper leaves only the helper, not the test
        // that called it.
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, script));
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Web Tools Host", server_.host().c_str()}}), 1);
    }

    qmk_test::TestCa ca_;
    std::string folder_;
    WebServer server_;
};

// Ends just before the last value, so that FailedAndOddAnswers can append a different user per row
// and get a distinct path for each request.
constexpr const char* kQueryBeforeUser =
    "/api/qmkoffice/status?appl=tolvane32/9.2.0&acct=AC%261%20x&user_win=j%20doe&user_qmk=";
const std::string kStatusQuery = std::string(kQueryBeforeUser) + "ent%2F1";

// Flattens an item to one line so that a mismatch shows all its fields at once, in the order id,
// type, kill mark, date, link, text; an item that is not withdrawn has "-" in the third place.
std::string Yell(const NewsYell& y) {
    return std::to_string(y.iden) + "|" + std::to_string(y.type) + "|" + (y.kill ? "kill" : "-") +
           "|" + Date_Format(y.date, kDateIso) + "|" + y.href + "|" + y.text;
}

}  // namespace

TEST_F(News, NothingBeforeTheFirstRequest) {
    EXPECT_FALSE(News_HasStatus());
    // No list at all, as opposed to an empty one: after a request, even a failed one, the pointer
    // is non-null. The intro behaves alike, with an error text here and an empty string after a
    // request that brought none.
    EXPECT_EQ(News_GetYells(), nullptr);
    EXPECT_STREQ(News_GetPersonIntro(), "[Error.]");
    EXPECT_STREQ(News_GetVersion(), "");
    EXPECT_EQ(News_GetPersonRequest(), kPersonRequestNone);
    EXPECT_STREQ(News_GetPersonFirstName(), "");
    EXPECT_STREQ(News_GetListName(0), "");
    EXPECT_EQ(News_GetListSubscribed(0), 0);
}

TEST_F(News, FullStatusAnswer) {
    // Fixes today as 2026-12-15, the date that the second and fourth expected items carry.
    qmk_test::ScopedClock clock(kNoon);
    ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Busy", "Progress"}}), 1);
    // A user value now hides the main layer's value for the same name. The answer removes the user
    // value, and the check near the end sees "main value" show through.
    ASSERT_EQ(Setting_SetString("Interface", "Dropped", "user value"), 1);
    ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Dropped", "main value"}}), 1);
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_full.xml")), ""}});

    ASSERT_EQ(News_Request(0, "Getting news...", nullptr), kStatusOk) << Status_GetText(-2);

    const std::vector<SeenRequest> seen = server_.Requests();
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, kStatusQuery);
    // The peer records its verdict on the token here, not the token itself.
    EXPECT_EQ(seen[0].token, "ok");
    EXPECT_EQ(seen[0].Header("User-Agent"), "tolvane32/9.2.0");

    const std::vector<NewsYell>* yells = News_GetYells();
    ASSERT_NE(yells, nullptr);
    // One line per item in the form Yell builds. The second and fourth have as link the home page
    // that SetUp passed to Appl_SetIdentity; the fourth, whose text speaks of an odd type and a
    // bad link, comes out as type 0 instead of being dropped.
    const std::vector<std::string> expected = {
        "101|1|-|2026-11-30|https://www.example.com/news/101|Data correction & <b>notice</b>",
        "-1|0|-|2026-12-15|https://www.example.com/|Plain item",
        "102|0|kill|2026-11-15|http://www.example.com/news/102|Withdrawn item",
        "103|0|-|2026-12-15|https://www.example.com/|Odd type, bad link",
    };
    ASSERT_EQ(yells->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Yell((*yells)[i]), expected[i]) << "item " << i;
    }

    EXPECT_STREQ(News_GetVersion(), "9.3.0");
    EXPECT_EQ(News_GetPersonRequest(), kPersonRequestFull);
    EXPECT_STREQ(News_GetPersonIntro(), "<p>Please check your details.</p>");
    struct Row {
        const char* name;
        const char* got;
        const char* want;  // code page 1252
    };
    // The getters hand out single-byte text: \xEB is an e with diaeresis and \x92 a curly
    // apostrophe. The '?' in the last name stands for a letter that code page 1252 does not have.
    const Row rows[] = {
        {"first", News_GetPersonFirstName(), "Zo\xEB"},
        {"last", News_GetPersonLastName(), "M\xFCller-?ukasz"},
        {"title", News_GetPersonTitle(), "Trust Officer"},
        {"mail", News_GetPersonMail(), "zoe@example.com"},
        {"phone", News_GetPersonPhone(), "+1 555 0100"},
        {"fax", News_GetPersonFax(), "555 0101"},
        {"addr1", News_GetPersonAddr1(), "1 Rue de l\x92\xC9glise"},
        {"addr2", News_GetPersonAddr2(), "Suite 5"},
        {"city", News_GetPersonCity(), "K\xF6ln"},
        {"state", News_GetPersonState(), "NY"},
        {"zip", News_GetPersonZip(), "10001-0001"},
        {"list 0", News_GetListName(0), "Upgrades"},
        {"list 1", News_GetListName(1), "Data Notes"},
        {"list 2", News_GetListName(2), "Tips"},
        {"list 3", News_GetListName(3), "\xC9v\xE9nements"},
        {"list 4", News_GetListName(4), ""},
    };
    for (const Row& row : rows) EXPECT_STREQ(row.got, row.want) << row.name;
    // The count covers all six lists of the answer, while names come back only for indexes 0 to 3.
    // Index 4 gives an empty name and 0 for subscribed.
    EXPECT_EQ(News_GetListCount(), 6);
    EXPECT_EQ((std::vector<int>{News_GetListSubscribed(0), News_GetListSubscribed(1),
                                News_GetListSubscribed(2), News_GetListSubscribed(3),
                                News_GetListSubscribed(4)}),
              (std::vector<int>{1, 0, 0, 1, 0}));

    // Pushed settings: set, deleted back to the main layer's value, refused, ignored.
    EXPECT_STREQ(Setting_GetString("Interface", "Busy"), "Quotes");
    EXPECT_STREQ(Setting_GetString("Interface", "Dropped"), "main value");
    EXPECT_STREQ(Setting_GetString("Report", "Title Text"), "Caf\xE9");
    // Null, unlike an empty string, means that no layer holds the setting, so the answer's value
    // was not stored anywhere.
    EXPECT_EQ(Setting_GetString(kComm, "Internet Address"), nullptr);
    EXPECT_EQ(Setting_GetString("", "Ignored"), nullptr);
}

TEST_F(News, FailedAndOddAnswers) {
    // Each row asks as another enterprise user, so the peer tells the requests apart by path.
    struct Row {
        const char* user;
        int status;
        std::string body;
        int result;
        const char* detail;  // the -2 text, or null
        const char* version;
        std::size_t yells;
    };
    // An HTTP error gives -2 and its body is not used: r500 carries version 7.0, yet the version
    // stays empty. A body that does not parse gives -202, but whatever was read before the error
    // is kept, as the malformed row shows with version 9.4.1 and one item. A document that
    // declares an entity yields no version at all.
    const std::vector<Row> rows = {
        {"r500", 500, "<status><version>7.0</version></status>", -2,
         "Got 500 response from XML source", "", 0},
        {"r404", 404, "", -2, "Got 404 response from XML source", "", 0},
        {"noxml", 200, Fixture("status_noxml.txt"), -202, nullptr, "", 0},
        {"empty", 200, "", -202, nullptr, "", 0},
        {"malformed", 200, Fixture("status_malformed.xml"), -202, nullptr, "9.4.1", 1},
        {"deep", 200, Fixture("status_deep.xml"), 0, nullptr, "9.5.0", 0},
        {"entity", 200, "<!DOCTYPE s [<!ENTITY e \"x\">]><status><version>&e;</version></status>",
         -202, nullptr, "", 0},
    };
    std::vector<ScriptedAnswer> script;
    for (const Row& row : rows) {
        // The users in the table are plain letters and digits, so they appear unencoded in the
        // path and can simply be appended.
        script.push_back(
            {kQueryBeforeUser + std::string(row.user), row.status, 0, ScriptText(row.body), ""});
    }
    Serve(script);
    for (const Row& row : rows) {
        // Without this, a version or item list left by the previous row could satisfy the checks
        // of this one.
        News_Reset();
        Appl_SetEnterpriseUser(row.user);
        const StatusCode rc = News_Request(0, "Getting news...", nullptr);
        EXPECT_EQ(rc, row.result) << row.user;
        if (row.detail) {
            EXPECT_STREQ(Status_GetText(-2), row.detail) << row.user;
        }
        EXPECT_STREQ(News_GetVersion(), row.version) << row.user;
        ASSERT_NE(News_GetYells(), nullptr) << row.user;
        EXPECT_EQ(News_GetYells()->size(), row.yells) << row.user;
    }
    // One request per row also shows that an error answer is not followed by a second try.
    EXPECT_EQ(server_.Requests().size(), rows.size());
}

TEST_F(News, CapacitiesCutEveryField) {
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_long.xml")), ""}});
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk);
    struct Row {
        const char* name;
        // Held as std::string so that EXPECT_EQ compares the contents; with plain pointers it
        // would compare addresses.
        std::string got;
        std::string want;
    };
    // The wanted values spell out the capacities: the version keeps 35 bytes ("9." and 33 digits),
    // the state 2, the zip 10. The city keeps 64 characters of code page 1252, where each \xFC is
    // one byte; in UTF-8 the same text would take 128.
    const Row rows[] = {
        {"version", News_GetVersion(), "9." + std::string(33, '1')},
        {"first", News_GetPersonFirstName(), std::string(64, 'F')},
        {"last", News_GetPersonLastName(), std::string(128, 'L')},
        {"mail", News_GetPersonMail(), std::string(64, 'm')},
        {"phone", News_GetPersonPhone(), std::string(20, '1')},
        {"fax", News_GetPersonFax(), std::string(14, '2')},
        {"state", News_GetPersonState(), "Ne"},
        {"zip", News_GetPersonZip(), std::string(10, '3')},
        {"city", News_GetPersonCity(), std::string(64, '\xFC')},
        {"list", News_GetListName(0), std::string(64, 'N')},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.name;
}

TEST_F(News, AttributesBeyondTwentyAreIgnored) {
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_attrs.xml")), ""}});
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk);
    // Surplus attributes are lost without failing the request or disturbing the earlier ones, so
    // the request kind and the first name still arrive.
    EXPECT_EQ(News_GetPersonRequest(), kPersonRequestMail);
    EXPECT_STREQ(News_GetPersonFirstName(), "Ann");
    // The 22nd attribute: beyond what an element keeps.
    EXPECT_STREQ(News_GetPersonMail(), "");
}

TEST_F(News, FailureEmptiesTheNewsAndKeepsTheRest) {
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_full.xml")), ""}});
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk);
    ASSERT_EQ(News_GetYells()->size(), 4u);
    // A port where nobody listens any more.
    std::string host;
    {
        WebServer gone;
        ASSERT_TRUE(gone.Start(ca_.cert_file, ca_.key_file, kKey));
        // Copied out while the peer is alive; the end of this scope destroys the peer and leaves
        // only its former address.
        host = gone.host();
    }
    // A user value takes precedence over the host that Serve put into the main layer.
    ASSERT_EQ(Setting_SetString(kComm, "Web Tools Host", host.c_str()), 1);
    EXPECT_EQ(News_Request(0, nullptr, nullptr), kStatusAppError);
    EXPECT_STREQ(Status_GetText(-2), "No response from news endpoint");
    // Only the items go, from four to none. Version and lists still come from the first answer, so
    // after a failure they may be older than the last request.
    EXPECT_EQ(News_GetYells()->size(), 0u);
    EXPECT_STREQ(News_GetVersion(), "9.3.0");
    EXPECT_EQ(News_GetListCount(), 6);
}

TEST_F(News, NoToolsHostIsAConfigurationError) {
    // Serve is not called, so the tools host is missing and the request ends with its own code,
    // distinct from the kStatusAppError of a host that does not answer.
    EXPECT_EQ(News_Request(0, nullptr, nullptr), kStatusBadConfig);
    // Even a request that could not be sent counts as having a status, which moves the intro from
    // "[Error.]" to an empty string.
    EXPECT_TRUE(News_HasStatus());
    EXPECT_STREQ(News_GetPersonIntro(), "");
}

TEST_F(News, FewerListsDoNotKeepEarlierNames) {
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_full.xml")), ""}});
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk);
    // Feeds a second answer straight to the parser, on top of the state from the first. The full
    // answer had four names and a subscription at index 3, so the one list here must also clear
    // the three slots it does not fill.
    ASSERT_EQ(
        News_ReadAnswer("<status><person request=\"mail\"><mailinglists><mailinglist "
                        "name=\"Only\" subscribed=\"true\"/></mailinglists></person></status>"),
        kStatusOk);
    EXPECT_EQ(News_GetListCount(), 1);
    EXPECT_EQ(News_GetListNames(), (std::array<std::string, kNewsLists>{"Only", "", "", ""}));
    EXPECT_EQ(News_GetListSubscribed(0), 1);
    EXPECT_EQ(News_GetListSubscribed(3), 0);
}

TEST_F(News, PostedBodyIsSigned) {
    Serve({{"/api/qmkoffice/status", 200, 0, "text:<status><version>9.9</version></status>", ""}});
    const std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<person>\n</person>\n";
    // A document as third argument turns the request from GET into POST. The answer is then read
    // the same way, which the version check at the end shows.
    ASSERT_EQ(News_Request(0, "Sending user information...", doc.c_str()), kStatusOk);
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, doc);
    EXPECT_EQ(seen[0].token, "ok");
    EXPECT_STREQ(News_GetVersion(), "9.9");
}

TEST_F(News, RunThreadRefreshesAfterTheRequest) {
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(Fixture("status_full.xml")), ""}});
    struct Seen {
        int calls = 0;
        std::size_t yells = 0;
        std::string version;
    } seen;
    // The lambda captures nothing so that it can be passed as a plain function pointer; its state
    // travels through the user pointer instead.
    News_SetRefreshCallback(
        [](void* user) {
            auto* s = static_cast<Seen*>(user);
            ++s->calls;
            // Reading the getters inside the callback proves the order: the four items and the
            // version are already in place when it runs.
            s->yells = News_GetYells() ? News_GetYells()->size() : 0;
            s->version = News_GetVersion();
        },
        &seen);
    EXPECT_EQ(News_RunThread(), kStatusOk);
    // The callback points at a local variable, so it must be removed before the test returns.
    News_SetRefreshCallback(nullptr, nullptr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.yells, 4u);
    EXPECT_EQ(seen.version, "9.3.0");
}

TEST_F(News, LogHoldsLengthsNotPersonDataOrSecrets) {
    const std::string log = qmk_test::MakeTempDir("newslog") + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    // The proxy type stays "None", so this user name is never needed for the connection; it is
    // there only to be found if settings were written to the log.
    ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Type (Secure)", "None"},
                                              {"Internet Proxy User (Secure)", "proxy-user-x"}}),
              1);
    const std::string answer = Fixture("status_full.xml");
    Serve({{"/api/qmkoffice/status", 200, 0, ScriptText(answer), ""}});
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk);
    ASSERT_EQ(Usage_Report("export", 0, "%s", Usage_ExportElement("csv", "r", "", "file").c_str()),
              kStatusOk);
    // Logging stops before the file is read, and the level does not carry over into later tests.
    Log_SetLevel(0);
    const std::string text = qmk_test::ReadFile(log);
    // The size is that of the fixture itself, not of the longer escaped script text, so it counts
    // the bytes that came over the wire.
    EXPECT_NE(text.find("NEWS: Returned with result 0, status 200, " +
                        std::to_string(answer.size()) + " bytes"),
              std::string::npos)
        << text;
    // The query is replaced by dots because it holds the account code and both user names.
    EXPECT_NE(text.find("NEWS: Using path /api/qmkoffice/status?..."), std::string::npos);
    EXPECT_NE(text.find("NEWS: Returning with 0"), std::string::npos);
    // Values are searched in each form they pass through: "AC&1" and "AC%261" before and after
    // encoding, and the first name both as UTF-8 and as code page 1252.
    for (const char* secret : {kKey, "zoe@example.com", "Zo\xC3\xAB", "Zo\xEB", "Upgrades", "AC&1",
                               "AC%261", "j%20doe", "ent%2F1", "proxy-user-x", "Please check"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

TEST_F(News, UsageReport) {
    Serve({});
    // The element is passed through "%s" because the third argument is a format: a percent sign in
    // a report name would otherwise be taken as a conversion.
    ASSERT_EQ(
        Usage_Report("export", -202, "%s",
                     Usage_ExportElement("Smith & Sons \"CSV\"", "Estate <Full>", "caf\xE9", "file")
                         .c_str()),
        kStatusOk);
    ASSERT_EQ(Usage_Report("import", 0, "%s", Usage_ImportElement("Vendor's", nullptr).c_str()),
              kStatusOk);
    ASSERT_EQ(Usage_Report("a\"b", 1, nullptr), kStatusOk);
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    // In the order of the calls above. All five XML special characters are escaped, the code page
    // 1252 byte \xE9 goes out as the UTF-8 pair C3 A9, a null method becomes an empty attribute,
    // and a null format leaves the usage element empty.
    const std::vector<std::string> bodies = {
        decl +
            "<usage function=\"export\" status=\"-202\"><export type=\"Smith &amp; Sons "
            "&quot;CSV&quot;\" report=\"Estate &lt;Full&gt;\" extra=\"caf\xC3\xA9\" "
            "method=\"file\" /></usage>",
        decl +
            "<usage function=\"import\" status=\"0\"><import type=\"Vendor&apos;s\" "
            "method=\"\" /></usage>",
        decl + "<usage function=\"a&quot;b\" status=\"1\"></usage>",
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, "POST") << i;
        EXPECT_EQ(seen[i].path,
                  "/api/qmkoffice/usage?appl=tolvane32/9.2.0&acct=AC%261%20x&user_win=j%20doe"
                  "&user_qmk=ent%2F1")
            << i;
        EXPECT_EQ(seen[i].token, "ok") << i;
        EXPECT_EQ(seen[i].body, bodies[i]) << i;
    }
    EXPECT_TRUE(Usage_IsAllowed());
    // The user value overrides the "TRUE" that SetUp put into the main layer.
    ASSERT_EQ(Setting_SetString("Privacy", "Send Usage", "FALSE"), 1);
    EXPECT_FALSE(Usage_IsAllowed());
}

TEST_F(News, UsageReportNeverFails) {
    // No tools host, then a host where nobody answers.
    EXPECT_EQ(Usage_Report("export", 0, nullptr), kStatusOk);
    ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Web Tools Host", "127.0.0.1:9"}}), 1);
    EXPECT_EQ(Usage_Report("export", 0, nullptr), kStatusOk);
}

TEST_F(News, QueryWithoutUserNames) {
    ASSERT_EQ(Setting_SetString("Privacy", "Send User", "FALSE"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Account Code", ""), 1);
    Appl_SetEnterpriseUser("");
    Serve({});
    (void)News_Request(0, nullptr, nullptr);
    // The result of the request is ignored, since the script holds no answer for it; only the
    // query that the peer recorded matters.
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // The parameters stay in the query with empty values rather than being left out.
    EXPECT_EQ(seen[0].path, "/api/qmkoffice/status?appl=tolvane32/9.2.0&acct=&user_win=&user_qmk=");
}

TEST(NewsLinks, OnlyWebAddresses) {
    struct Row {
        const char* href;
        bool ok;
    };
    const Row rows[] = {
        {"https://www.example.com/a?b=c", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"https://example.com/a b", false},
        {"https://example.com/\x01", false},
        {"https://example.com\\evil", false},
        {"", false},
        {nullptr, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(News_IsWebLink(row.href), row.ok) << (row.href ? row.href : "(null)");
    }
}

TEST(NewsText, EscapedThenUtf8) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Escaping and conversion both apply: \x80 is the euro sign in code page 1252 and becomes the
    // three bytes E2 82 AC. Null gives an empty string.
    const Row rows[] = {
        {"plain", "plain"},
        {"A & B <c> 'd' \"e\"", "A &amp; B &lt;c&gt; &apos;d&apos; &quot;e&quot;"},
        {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {nullptr, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(News_XmlText(row.in), row.out) << row.out;
}

TEST(NewsAnswer, VersionCutOnACharacterBoundary) {
    // No fixture here, so the test resets the shared news state itself, before and after.
    News_Reset();
    struct Row {
        std::string version;
        std::string want;
    };
    const std::string e = "\xC3\xA9";  // two bytes
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += e;
    // The limit is 35 bytes, and a two-byte letter is never split. After "9.2." 31 bytes remain,
    // enough for 15 accents (30 bytes); after "9.2.0." 29 remain, enough for 14 (28 bytes). Both
    // results are 34 bytes long. Unlike the person fields, the version stays in UTF-8.
    const Row rows[] = {
        {"9.3.0", "9.3.0"},
        {std::string(35, '7'), std::string(35, '7')},
        {std::string(36, '7'), std::string(35, '7')},
        {"9.2." + accents, "9.2." + accents.substr(0, 30)},
        {"9.2.0." + accents, "9.2.0." + accents.substr(0, 28)},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(News_ReadAnswer("<status><version>" + row.version + "</version></status>"), 0);
        EXPECT_EQ(std::string(News_GetVersion()), row.want) << row.version.size();
    }
    News_Reset();
}

TEST_F(News, RunThreadRefreshesAfterAFailureToo) {
    int calls = 0;
    News_SetRefreshCallback([](void* user) { ++*static_cast<int*>(user); }, &calls);
    // No host is set, so the request fails at once, yet the callback still runs exactly once and
    // finds an empty list rather than a null one.
    EXPECT_EQ(News_RunThread(), kStatusBadConfig);
    News_SetRefreshCallback(nullptr, nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(News_GetYells(), nullptr);
    EXPECT_TRUE(News_GetYells()->empty());
}

TEST_F(News, ThroughTheSecureProxyAndTheDiscoveredOne) {
    // This single entry answers both requests below.
    Serve(
        {{"/api/qmkoffice/status", 200, 0, "text:<status><version>9.3.1</version></status>", ""}});
    // The proxy's log must contain this line; a request that went to the peer directly would
    // succeed as well but leave no trace there.
    const std::string connect = "CONNECT " + server_.host();

    // The secure proxy of the settings, with its credential.
    webapi_test::Proxy stored;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&stored, "newsproxy", "News-Pw-1"));
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "HTTP"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", "127.0.0.1"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Port (Secure)",
                                std::to_string(stored.port()).c_str()),
              1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy User (Secure)", "newsproxy"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass (Secure)", "News-Pw-1"), 1);
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk) << Status_GetText(-2);
    EXPECT_STREQ(News_GetVersion(), "9.3.1");
    EXPECT_NE(stored.Log("tinyproxy").find(connect), std::string::npos) << stored.Log("tinyproxy");

    // Discovery runs first: the proxy of the environment replaces the stored one.
    webapi_test::Proxy discovered;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&discovered));
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Auto (Secure)", "TRUE"), 1);
    const std::string env = "http://127.0.0.1:" + std::to_string(discovered.port());
    setenv("https_proxy", env.c_str(), 1);
    // Clears version 9.3.1 of the first request, so that the check below can only be met by the
    // second.
    News_Reset();
    ASSERT_EQ(News_Request(0, nullptr, nullptr), kStatusOk) << Status_GetText(-2);
    unsetenv("https_proxy");
    EXPECT_STREQ(News_GetVersion(), "9.3.1");
    EXPECT_NE(discovered.Log("tinyproxy").find(connect), std::string::npos)
        << discovered.Log("tinyproxy");
    // Discovery writes its result back: the stored port is now that of the discovered proxy.
    EXPECT_STREQ(Setting_GetString(kComm, "Internet Proxy Port (Secure)"),
                 std::to_string(discovered.port()).c_str());
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& r : seen) EXPECT_EQ(r.token, "ok");
}
