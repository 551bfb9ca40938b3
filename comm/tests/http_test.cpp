// The web-API client against real peers on 127.0.0.1: the python HTTPS server (which records
// each request and recomputes the token on its own), tinyproxy and dante.
#include "comm/http.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comm/tests/peers/web_peers.h"
#include "foundation/log.h"
#include "platform/core/threads.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

using webapi_test::Proxy;
using webapi_test::ScriptedAnswer;
using webapi_test::SeenRequest;
using webapi_test::WebServer;

namespace {

// A made-up key of the shape the service uses (40 hex digits); not a real secret.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";

// Checks the form only: 16 characters, letters or digits. The cast matters because isalnum is
// undefined for negative values, which a plain char above 127 can have.
bool IsNonce(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string Base64Of(const std::string& text) {
    // Every 3 bytes begun take 4 characters, and EVP_EncodeBlock adds a closing NUL, hence the
    // extra 1. For the 10 bytes of alice:pw:1 this is 4 * 4 + 1 = 17; the function returns 16, and
    // the resize below drops the NUL.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The arguments of one request with test defaults; Run hands them to the client.
struct Call {
    const char* scheme = "https";
    std::string host;
    const char* user_agent = "QmkTest/1.0";
    const char* content_type = nullptr;
    std::vector<std::string> extras;
    std::string path = "/";
    const char* user = nullptr;
    const char* password = nullptr;
    // Null makes the request a GET; any text, even an empty one, makes it a POST.
    const char* body = nullptr;
    // With 0 the length is taken from the text up to its NUL, so a body that holds NUL bytes needs
    // its length given.
    std::size_t body_length = 0;
    int proxy_type = kSecureProxyNone;
    std::string proxy_host;
    std::string proxy_port;
    const char* proxy_user = nullptr;
    const char* proxy_password = nullptr;
    bool verify_host = true;
    bool verify_peer = true;
    // Run passes an empty name on as null, which stands for no bundle given.
    std::string ca_file;
    const char* token_key = nullptr;
    std::FILE* trace = nullptr;
    int timeout = 30;

    // The starting values are ones the client does not return, so a test can tell a written result
    // from an untouched one. After a failed request the status must be 0, which -1 here makes
    // visible.
    int result = 99;
    long status = -1;
    std::string answer;
    std::string error;

    // Both entry points take the same arguments, so one call through a function pointer serves for
    // the two, and a test picks the threaded one with a flag.
    int Run(bool in_thread = false) {
        // The client takes the extra headers as an array of pointers closed by a null. The
        // pointers refer to the strings in extras, which must stay unchanged until the call
        // returns.
        std::vector<const char*> lines;
        for (const std::string& e : extras) lines.push_back(e.c_str());
        lines.push_back(nullptr);
        auto fn = in_thread ? &Http_RequestInThread : &Http_Request;
        result = fn(scheme, host.c_str(), user_agent, content_type, lines.data(), path.c_str(),
                    user, password, body, body_length, proxy_type, proxy_host.c_str(),
                    proxy_port.c_str(), proxy_user, proxy_password, verify_host, verify_peer,
                    ca_file.empty() ? nullptr : ca_file.c_str(), nullptr, &status, &answer,
                    token_key, &error, trace, timeout);
        return result;
    }
};

// A CA made for this run and the HTTPS server with a certificate for 127.0.0.1 and localhost.
class WebApi : public testing::Test {
protected:
    // Each test makes a fresh CA before its body runs. When that fails, the fatal assertion keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_)); }

    // The server gets the same key the signed calls use, so it can compute the token by itself and
    // compare. An empty script leaves it with its standard answer, 200 and the text ok.
    void StartServer(const std::vector<ScriptedAnswer>& script = {}) {
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, script));
    }

    // Call this after StartServer: the host text is copied here, and it has to name the port of
    // the running server. The bundle is set too, so that both certificate checks pass unless a
    // test changes them.
    Call NewCall() {
        Call c;
        c.host = server_.host();
        c.ca_file = ca_.ca_file;
        return c;
    }

    qmk_test::TestCa ca_;
    WebServer server_;
};

// Names of `wanted` in the order they appear among `names` (compared without regard to case).
std::vector<std::string> InOrder(const std::vector<std::string>& names,
                                 const std::vector<std::string>& wanted) {
    // A name that occurs twice is listed twice. If the result equals the wanted list, each wanted
    // header was therefore sent exactly once and in that order; other headers in between are
    // ignored.
    std::vector<std::string> out;
    for (const std::string& n : names) {
        for (const std::string& w : wanted) {
            if (strcasecmp(n.c_str(), w.c_str()) == 0) out.push_back(w);
        }
    }
    return out;
}

}  // namespace

TEST_F(WebApi, SignedGetCarriesTheHeadersInOrderAndAValidToken) {
    StartServer();
    // The clock is held at a fixed second, so the Date header can be compared as a whole text.
    qmk_test::ScopedClock clock(784111777);  // Sun, 06 Nov 1994 08:49:37 GMT
    Call c = NewCall();
    c.path = "/api/qmkoffice/status?appl=tv&acct=A1";
    c.token_key = kKey;
    c.extras = {"X-First: 1", "X-Second: two"};
    ASSERT_EQ(c.Run(), 0) << c.error;
    EXPECT_EQ(c.status, 200);
    EXPECT_EQ(c.answer, "ok");
    EXPECT_EQ(c.error, "");

    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    const SeenRequest& r = seen[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/api/qmkoffice/status?appl=tv&acct=A1");
    const std::vector<std::string> ours = {"Content-type", "Connection",  "Accept-Encoding",
                                           "Date",         "X-QMK-Nonce", "X-QMK-Token",
                                           "X-First",      "X-Second"};
    // The names the client library adds by itself, such as Host, are not in the list and may stand
    // anywhere.
    EXPECT_EQ(InOrder(r.HeaderNames(), ours), ours);
    EXPECT_EQ(r.Header("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Connection"), "close");
    EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
    EXPECT_EQ(r.Header("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(r.Header("User-Agent"), "QmkTest/1.0");
    EXPECT_EQ(r.Header("X-Second"), "two");
    EXPECT_TRUE(IsNonce(r.Header("X-QMK-Nonce"))) << r.Header("X-QMK-Nonce");
    // The server computed its own token from what it received. Agreement shows that the address,
    // key and nonce the client signed are the ones that went over the wire.
    EXPECT_EQ(r.token, "ok") << "sent " << r.Header("X-QMK-Token") << ", server computed "
                             << r.token_expected;
    // The test server answers an absent header with an empty text, so these two lines state that
    // no credential is sent when neither user nor password is given.
    EXPECT_EQ(r.Header("Authorization"), "");
    EXPECT_EQ(r.Header("X-Authorization"), "");
}

// The token has to be computed over exactly the bytes that are sent. A body cut at its NUL byte,
// or signed whole but sent as a prefix, would make the server's token differ.
TEST_F(WebApi, SignedPostTokenCoversTheBodyBytes) {
    StartServer();
    struct Row {
        const char* name;
        std::string body;
        std::size_t length;  // argument; 0 = text length
        std::string expected_sent;
    };
    const std::string with_nul("ab\0cd", 5);
    const std::vector<Row> rows = {
        {"text body", "a=1&b=2", 0, "a=1&b=2"},
        {"explicit length with a NUL byte", with_nul, 5, with_nul},
        {"explicit length takes a prefix", "abcdef", 3, "abc"},
        {"empty body is still a POST", "", 0, ""},
    };
    for (const Row& row : rows) {
        Call c = NewCall();
        c.path = "/api/qmkoffice/usage";
        c.content_type = "text/xml";
        c.body = row.body.c_str();
        c.body_length = row.length;
        c.token_key = kKey;
        EXPECT_EQ(c.Run(), 0) << row.name << ": " << c.error;
    }
    const auto seen = server_.Requests();
    // Fatal, because the loop below indexes seen by row number. It relies on the calls having been
    // made one after the other in row order.
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].body, rows[i].expected_sent);
        EXPECT_EQ(seen[i].token, "ok") << "server computed " << seen[i].token_expected;
        EXPECT_EQ(seen[i].Header("Content-type"), "text/xml");
        // Counts the header under any spelling. The client library adds a content type of its own
        // to a POST, and two such headers would leave the server to choose between them.
        int content_types = 0;
        for (const auto& name : seen[i].HeaderNames()) {
            content_types += strcasecmp(name.c_str(), "Content-Type") == 0;
        }
        EXPECT_EQ(content_types, 1) << "the caller's content type replaces libcurl's";
    }
}

// Checks the token function alone, without a server. The first and second rows show the shape: a
// GET leaves the place of the body digest empty, so two colons meet, while a POST has the MD5 of
// its body there.
TEST(HttpToken, MatchesDigestsComputedElsewhere) {
    // Expected values computed with python's hashlib.
    struct Row {
        const char* name;
        const char* url;
        const char* body;
        std::size_t length;
        const char* key;
        const char* nonce;
        const char* expected;
    };
    const Row rows[] = {
        {"GET: url, two colons, key, nonce", "https://tools.example/api/x?a=1", nullptr, 0, kKey,
         "ABCDEFGHIJKLMNOP", "fb987cb32801b331d736ed68b2d335fd"},
        {"POST: md5 of the body in the middle", "https://tools.example/api/x", "a=1&b=2", 0, kKey,
         "0123456789abcdef", "10b245fa582b2caed2358e88c97f67c3"},
        {"POST of an empty body digests the empty text", "https://tools.example/api/x", "", 0, kKey,
         "0123456789abcdef", "84823f359045637e067aa92111b1fca5"},
        {"explicit length", "http://h/p", "abcd", 2, "k", "n", "7f066584143df87fe877b1203a12b0a6"},
        {"all none", nullptr, nullptr, 0, nullptr, nullptr, "e441fcf4a7686817fe868bf38a5c2c07"},
    };
    for (const Row& row : rows) {
        // A null body and an empty one are different cases: the empty one still contributes a
        // digest. The row with abcd and length 2 covers the bytes ab only, and null texts are
        // accepted.
        EXPECT_EQ(Http_Token(row.url, row.body, row.length, row.key, row.nonce), row.expected)
            << row.name;
    }
}

TEST(HttpNonce, SixteenCharactersOfTheAlphabetSpreadEvenly) {
    std::set<std::string> distinct;
    std::map<char, int> counts;
    constexpr int kDraws = 1000;
    for (int i = 0; i < kDraws; ++i) {
        const std::string n = Http_MakeNonce();
        // Fatal, so a broken generator stops at its first bad draw and does not print up to a
        // thousand failures.
        ASSERT_TRUE(IsNonce(n)) << "draw " << i << ": '" << n << "'";
        distinct.insert(n);
        for (char ch : n) ++counts[ch];
    }
    // With 62 symbols in 16 places there are about 4.8e28 nonces, so a repeat within 1,000 draws
    // would point to the source and not to chance.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kDraws));
    // 16,000 characters over 62 symbols: about 258 each. A biased or narrow source (such as
    // rand() % 62 with a fixed seed, or letters only) falls outside these wide bounds.
    EXPECT_EQ(counts.size(), 62u);
    for (const auto& [ch, n] : counts) {
        // The spread of such a count is about 16, the root of 16000 * (1/62) * (61/62). The bounds
        // 160 and 370 lie about 6 and 7 times that from the mean of 258, so a sound source
        // practically does not fail here.
        EXPECT_GT(n, 160) << "'" << ch << "'";
        EXPECT_LT(n, 370) << "'" << ch << "'";
    }
}

TEST(HttpDate, RfcDatesWithEnglishNames) {
    struct Row {
        std::time_t when;
        const char* expected;
    };
    const Row rows[] = {
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {1, "Thu, 01 Jan 1970 00:00:01 GMT"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {1767225599, "Wed, 31 Dec 2025 23:59:59 GMT"},
        {1000000000, "Sun, 09 Sep 2001 01:46:40 GMT"},
    };
    for (const Row& row : rows) {
        // The clock is set for this pass of the loop only; the object gives it back at the closing
        // brace. Http_Date takes no argument and reads the time from there.
        qmk_test::ScopedClock clock(row.when);
        // The rows include a leap day, the last second of a year and a one-digit day, which must
        // be padded to two places as in 09 Sep.
        EXPECT_EQ(Http_Date(), row.expected) << "at " << row.when;
    }
}

// The escape works byte by byte and knows no character set: the two UTF-8 bytes of the umlaut
// become two escapes, the single byte E9 becomes one. Hex digits are capitals, a space becomes %20
// and not a plus sign, and null gives an empty text.
TEST(HttpEscape, EscapesEverythingButUnreservedCharacters) {
    struct Row {
        const char* in;
        const char* expected;
    };
    const Row rows[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e?f", "a%20b%26c%3Dd%2Fe%3Ff"},
        {"J\xC3\xBCrgen", "J%C3%BCrgen"},
        {"\xE9", "%E9"},  // a Windows-1252 byte stays one byte
        {"", ""},
        {nullptr, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Http_Escape(row.in), row.expected) << (row.in ? row.in : "(null)");
    }
}

// Without a scheme the address counts as http. A missing port is filled in for http (80) and https
// (443) but stays empty for socks4. The brackets of an IPv6 host are kept, so its colons are not
// taken for the one before the port.
TEST(HttpSplitUrl, PartsOfProxyUrls) {
    struct Row {
        const char* url;
        int result;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        const char* port;
    };
    // The length limits are tested at their edge: a host of 256 characters is accepted and one of
    // 257 refused, and a user of 129 characters is refused too.
    const std::string long_host = "http://" + std::string(257, 'h') + ":1";
    const std::string long_user = "http://" + std::string(129, 'u') + ":p@h:1";
    // Named variables, because the rows keep bare pointers into these strings. Temporaries would
    // be gone before the loop reads them.
    const std::string max_host_name(256, 'h');
    const std::string max_host = "http://" + max_host_name + ":1";
    const Row rows[] = {
        {"http://u:p@127.0.0.1:3128", 1, "http", "u", "p", "127.0.0.1", "3128"},
        {"socks5://127.0.0.1:1080", 1, "socks5", "", "", "127.0.0.1", "1080"},
        {"https://proxy.example", 1, "https", "", "", "proxy.example", "443"},
        {"http://proxy.example", 1, "http", "", "", "proxy.example", "80"},
        {"socks4://proxy.example", 1, "socks4", "", "", "proxy.example", ""},
        {"proxy.example:8080", 1, "http", "", "", "proxy.example", "8080"},
        {"http://corp%5Cann:p%3Ass%40@h:1", 1, "http", "corp\\ann", "p:ss@", "h", "1"},
        {"http://ann@h:1", 1, "http", "ann", "", "h", "1"},
        {"http://[::1]:3128", 1, "http", "", "", "[::1]", "3128"},
        {max_host.c_str(), 1, "http", "", "", max_host_name.c_str(), "1"},
        {long_host.c_str(), 0, "", "", "", "", ""},
        {long_user.c_str(), 0, "", "", "", "", ""},
        {"http://h:99999", 0, "", "", "", "", ""},
        {"http://", 0, "", "", "", "", ""},
        {"", 0, "", "", "", "", ""},
        {nullptr, 0, "", "", "", "", ""},
    };
    for (const Row& row : rows) {
        // A recognisable text in each output shows whether the function wrote to it. An empty
        // start would look the same as a part that was set to empty.
        std::string s = "untouched", u = "untouched", p = "untouched", h = "untouched",
                    port = "untouched";
        const int got = Http_SplitUrl(row.url, &s, &u, &p, &h, &port);
        // Cuts the long test addresses to 40 characters in failure messages and avoids building a
        // string from null.
        const std::string name = row.url ? std::string(row.url).substr(0, 40) : "(null)";
        EXPECT_EQ(got, row.result) << name;
        if (row.result == 1) {
            EXPECT_EQ(s, row.scheme) << name;
            EXPECT_EQ(u, row.user) << name;
            // Escapes are decoded after the address has been taken apart: p%3Ass%40 becomes p:ss@,
            // and neither its colon nor its at sign is read as a separator.
            EXPECT_EQ(p, row.password) << name;
            EXPECT_EQ(h, row.host) << name;
            EXPECT_EQ(port, row.port) << name;
        } else {
            for (const std::string* out : {&s, &u, &p, &h, &port}) {
                EXPECT_EQ(*out, "untouched") << name << ": a refused URL leaves the outputs alone";
            }
        }
    }
    // A caller may pass null for the parts it does not want.
    EXPECT_EQ(Http_SplitUrl("http://h:1", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// The result says whether an answer arrived, and the status says what the server thought of the
// request. A caller that needs success therefore has to look at both.
TEST_F(WebApi, HttpErrorStatusIsAnAnswerNotAFailure) {
    StartServer({{"/missing", 404, 0, "text:no such thing", ""},
                 {"/moved", 302, 0, "text:see there", "Location: /elsewhere"},
                 {"/broken", 500, 0, "text:oops", ""}});
    struct Row {
        const char* path;
        long status;
        const char* body;
    };
    const Row rows[] = {
        {"/missing", 404, "no such thing"}, {"/moved", 302, "see there"}, {"/broken", 500, "oops"}};
    for (const Row& row : rows) {
        Call c = NewCall();
        c.path = row.path;
        EXPECT_EQ(c.Run(), 0) << row.path << ": " << c.error;
        EXPECT_EQ(c.status, row.status) << row.path;
        EXPECT_EQ(c.answer, row.body) << row.path;
        EXPECT_EQ(c.error, "") << row.path;
    }
    // The redirect was not followed: the server saw exactly the three requests.
    const auto seen = server_.Requests();
    // The client hands a redirect back to the caller with its own status and body, and the
    // Location is left for the caller to use or ignore.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) EXPECT_NE(r.path, "/elsewhere");
}

TEST_F(WebApi, MissingSchemeMeansHttpsAndOnlyHttpSchemesAreSpoken) {
    StartServer();
    Call c = NewCall();
    c.scheme = nullptr;
    EXPECT_EQ(c.Run(), 0) << c.error;
    EXPECT_EQ(c.status, 200);

    // The refusal must come from the choice of protocols. With file allowed, an empty host and
    // this path would read a local file. Code 1 is libcurl's unsupported protocol.
    for (const char* scheme : {"file", "ftp", "gopher", "dict"}) {
        Call bad = NewCall();
        bad.scheme = scheme;
        bad.host = "";
        bad.path = "/etc/passwd";
        EXPECT_EQ(bad.Run(), -1) << scheme;
        EXPECT_NE(bad.error.find("(CURL Error 1)"), std::string::npos)
            << scheme << ": " << bad.error;
        EXPECT_EQ(bad.answer, "") << scheme;
    }
    // The one request is that of the call without a scheme.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(WebApi, TlsChecksFollowTheFlagsAndTheBundle) {
    // Another CA that nobody trusts, and a certificate for another host name signed by a CA
    // the client is given.
    qmk_test::TestCa untrusted, wrong_name;
    ASSERT_TRUE(webapi_test::MakeCa("untrusted", &untrusted));
    ASSERT_TRUE(webapi_test::MakeCa("wrongname", &wrong_name, "DNS:wrong.invalid"));
    // Each server presents one certificate, so each kind of fault needs a server of its own.
    WebServer untrusted_server, wrong_name_server;
    ASSERT_TRUE(untrusted_server.Start(untrusted.cert_file, untrusted.key_file, kKey));
    ASSERT_TRUE(wrong_name_server.Start(wrong_name.cert_file, wrong_name.key_file, kKey));
    StartServer();

    struct Row {
        const char* name;
        WebServer* server;
        bool verify_host;
        bool verify_peer;
        std::string ca_file;
        int result;
    };
    // A path that does not exist must end in a refusal like that of no bundle at all. It must not
    // switch the check off.
    const std::string missing_bundle = ca_.ca_file + ".missing";
    const std::vector<Row> rows = {
        {"trusted CA, both checks", &server_, true, true, ca_.ca_file, 0},
        {"no bundle: the system store does not know the test CA", &server_, true, true, "", -1},
        {"missing bundle file falls back to the system store", &server_, true, true, missing_bundle,
         -1},
        {"untrusted CA", &untrusted_server, true, true, ca_.ca_file, -1},
        {"untrusted CA, peer check off", &untrusted_server, true, false, ca_.ca_file, 0},
        {"wrong host name", &wrong_name_server, true, true, wrong_name.ca_file, -1},
        {"wrong host name, host check off", &wrong_name_server, false, true, wrong_name.ca_file, 0},
    };
    // The two checks are independent. An untrusted CA passes with the peer check off while the
    // host check stays on, and a wrong name passes with the host check off while the CA is still
    // checked.
    for (const Row& row : rows) {
        Call c = NewCall();
        c.host = row.server->host();
        c.verify_host = row.verify_host;
        c.verify_peer = row.verify_peer;
        c.ca_file = row.ca_file;
        EXPECT_EQ(c.Run(), row.result) << row.name << ": " << c.error;
        if (row.result == -1) {
            // Code 60 is libcurl's failed peer verification. It covers an unknown CA as well as a
            // wrong host name, so the rows tell the two apart by their flags and not by the code.
            EXPECT_NE(c.error.find(" (CURL Error 60)"), std::string::npos)
                << row.name << ": " << c.error;
            // The client sets the status to 0 when no answer came; the field started at -1.
            EXPECT_EQ(c.status, 0) << row.name;
        } else {
            EXPECT_EQ(c.status, 200) << row.name;
        }
    }
}

TEST_F(WebApi, TimeOutBoundsAStallingServer) {
    StartServer({{"/stall", 200, 4000, "text:late", ""}, {"/slow", 200, 1200, "text:slow", ""}});
    Call c = NewCall();
    c.path = "/stall";
    c.timeout = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.Run(), -1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_NE(c.error.find(" (CURL Error 28)"), std::string::npos) << c.error;
    // The limit is 1 second and the server answers after 4. The lower bound leaves 100 ms for
    // timer tolerance, and the upper one lies below the server's delay, so the call must have
    // ended by itself.
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);

    // -1 (and 0, which would otherwise mean "wait forever") choose the default, which is
    // longer than this slow answer.
    for (int timeout : {-1, 0}) {
        // The answer takes 1.2 seconds, so these calls would fail if the value were taken as a
        // very short limit.
        Call slow = NewCall();
        slow.path = "/slow";
        slow.timeout = timeout;
        EXPECT_EQ(slow.Run(), 0) << timeout << ": " << slow.error;
        EXPECT_EQ(slow.answer, "slow");
    }
}

// The same credential goes out in the standard header and in X-Authorization. A missing user or
// password counts as empty, but the colon between them stays.
TEST_F(WebApi, BasicCredentialsGoInBothAuthorizationHeaders) {
    StartServer();
    struct Row {
        const char* name;
        const char* user;
        std::optional<std::string> password;
        // The text before Base64. Readers split it at the first colon, so the colon inside the
        // password pw:1 needs no escape.
        std::string credential;
    };
    const std::vector<Row> rows = {
        {"user and password", "alice", "pw:1", "alice:pw:1"},
        {"user without password", "alice", std::nullopt, "alice:"},
        {"password without user", nullptr, "only", ":only"},
        {"credential longer than 128 characters", "u", std::string(200, 'p'),
         "u:" + std::string(200, 'p')},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Call c = NewCall();
        c.user = rows[i].user;
        c.password = rows[i].password ? rows[i].password->c_str() : nullptr;
        EXPECT_EQ(c.Run(), 0) << rows[i].name << ": " << c.error;
    }
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // For the long row 202 bytes become 4 * 68 = 272 characters, and they must arrive as one
        // line without a break or a cut.
        const std::string expected = "Basic " + Base64Of(rows[i].credential);
        EXPECT_EQ(seen[i].Header("X-Authorization"), expected);
        EXPECT_EQ(seen[i].Header("Authorization"), expected);
        // X-Authorization has to come before the content type, and the comparison also fails if
        // either header is sent twice.
        const std::vector<std::string> order = {"X-Authorization", "Content-type"};
        EXPECT_EQ(InOrder(seen[i].HeaderNames(), order), order);
    }
}

TEST(WebApiPlain, AnswerAboveTheCapIsRefused) {
    // Plain HTTP: the cap does not depend on TLS, and 32 MiB through python's TLS is slow.
    WebServer server;
    // The two answers differ by one byte: the cap itself is still accepted, and one byte more is
    // refused.
    ASSERT_TRUE(
        server.Start("", "", "",
                     {{"/huge", 200, 0, "size:" + std::to_string(kHttpMaxAnswerBytes + 1), ""},
                      {"/full", 200, 0, "size:" + std::to_string(kHttpMaxAnswerBytes), ""}}));
    Call c;
    c.scheme = "http";
    c.host = server.host();
    c.path = "/huge";
    // Gives the large transfers ample time, so a slow machine does not turn the expected refusal
    // into a time-out.
    c.timeout = 120;
    EXPECT_EQ(c.Run(), -1);
    // The number is 32 * 1024 * 1024. Code 23 is libcurl's write error, which it reports when the
    // receiving side does not take the data.
    EXPECT_NE(c.error.find("Answer larger than 33554432 bytes (CURL Error 23)"), std::string::npos)
        << c.error;
    // What had arrived before the cap was reached is not handed out, so a caller cannot take a cut
    // answer for a whole one.
    EXPECT_EQ(c.answer, "");

    // The copy keeps the host, scheme and time-out, so the path is the one input that differs.
    Call full = c;
    full.path = "/full";
    EXPECT_EQ(full.Run(), 0) << full.error;
    EXPECT_EQ(full.answer.size(), kHttpMaxAnswerBytes);
}

TEST_F(WebApi, HeaderTextWithALineBreakIsRefusedUnsent) {
    StartServer();
    Call c = NewCall();
    // CR LF ends a header line, so the rest of this text would reach the server as a header of its
    // own.
    c.extras = {"X-Note: a\r\nX-Injected: 1"};
    EXPECT_EQ(c.Run(), -1);
    EXPECT_NE(c.error.find("Line break"), std::string::npos) << c.error;
    Call agent = NewCall();
    // The user agent is passed as a separate argument and not among the extra lines, so it needs
    // the same check.
    agent.user_agent = "Qmk\r\nX-Injected: 1";
    EXPECT_EQ(agent.Run(), -1);
    EXPECT_TRUE(server_.Requests().empty());
}

// The server is reached over https, so the proxy is asked for a tunnel with CONNECT and the TLS
// session runs inside it. The proxy's password and the server's answer are therefore judged at two
// separate stages.
TEST_F(WebApi, ThroughTinyproxyWithHttpConnect) {
    StartServer();
    Proxy open_proxy, auth_proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&open_proxy));
    ASSERT_TRUE(webapi_test::StartTinyproxy(&auth_proxy, "proxyuser", "proxy-pw"));
    struct Row {
        const char* name;
        Proxy* proxy;
        const char* user;
        const char* password;
        int result;
    };
    const Row rows[] = {
        {"open proxy, no credential configured", &open_proxy, nullptr, nullptr, 0},
        {"open proxy, empty user sends none", &open_proxy, "", nullptr, 0},
        {"proxy with authentication, right password", &auth_proxy, "proxyuser", "proxy-pw", 0},
        {"proxy with authentication, wrong password", &auth_proxy, "proxyuser", "wrong", -1},
        {"proxy with authentication, no credential", &auth_proxy, "", nullptr, -1},
    };
    for (const Row& row : rows) {
        Call c = NewCall();
        c.proxy_type = kSecureProxyHttp;
        c.proxy_host = "127.0.0.1";
        c.proxy_port = std::to_string(row.proxy->port());
        c.proxy_user = row.user;
        c.proxy_password = row.password;
        c.token_key = kKey;
        EXPECT_EQ(c.Run(), row.result) << row.name << ": " << c.error;
        if (row.result == 0) {
            EXPECT_EQ(c.status, 200) << row.name;
        } else {
            // tinyproxy refuses with 401 or 407; either way the tunnel is not made.
            EXPECT_NE(c.error.find("CONNECT tunnel failed"), std::string::npos)
                << row.name << ": " << c.error;
            // Code 56 is libcurl's failure while receiving, used here for a refused tunnel. It
            // differs from the code 7 for a proxy that cannot be reached.
            EXPECT_NE(c.error.find("(CURL Error 56)"), std::string::npos) << row.name;
        }
    }
    const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(server_.port());
    // The logs show that the requests went through the proxies. The server's own record could not
    // tell, since a direct request would look the same to it.
    EXPECT_NE(open_proxy.Log("tinyproxy").find(connect), std::string::npos)
        << open_proxy.Log("tinyproxy");
    EXPECT_NE(auth_proxy.Log("tinyproxy").find(connect), std::string::npos)
        << auth_proxy.Log("tinyproxy");
    const auto seen = server_.Requests();
    // Three of the five rows get a tunnel. The two refused ones leave no trace at the server, so
    // the client did not fall back to a direct connection.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) EXPECT_EQ(r.token, "ok");
}

TEST_F(WebApi, ThroughAnHttpsProxyCheckedLikeTheServer) {
    StartServer();
    Proxy tinyproxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&tinyproxy));
    // TLS in front of tinyproxy, with a certificate of the same CA as the server's.
    qmk_test::PeerProcess stunnel;
    const std::string dir = qmk_test::MakeTempDir("stunnel");
    // The client connects to stunnel, which ends the TLS layer and passes the plain bytes on to
    // tinyproxy. Tinyproxy must be running first because its port is an argument here.
    ASSERT_TRUE(qmk_test::StartStunnel(&stunnel, dir, ca_, tinyproxy.port())) << stunnel.error();
    qmk_test::TestCa other;
    ASSERT_TRUE(webapi_test::MakeCa("other", &other));
    struct Row {
        const char* name;
        std::string ca_file;
        bool verify_peer;
        int result;
    };
    const std::vector<Row> rows = {
        {"proxy certificate from the bundle's CA", ca_.ca_file, true, 0},
        {"bundle of another CA: the proxy is refused", other.ca_file, true, -1},
        {"peer checks off", other.ca_file, false, 0},
    };
    for (const Row& row : rows) {
        Call c = NewCall();
        c.ca_file = row.ca_file;
        // The flag and the bundle hold for both certificates, the proxy's and the server's. The
        // last row shows it: its bundle knows neither of them, and the request still passes with
        // the peer check off.
        c.verify_peer = row.verify_peer;
        c.proxy_type = kSecureProxyHttps;
        c.proxy_host = "127.0.0.1";
        c.proxy_port = std::to_string(stunnel.port());
        c.proxy_user = "";
        c.token_key = kKey;
        EXPECT_EQ(c.Run(), row.result) << row.name << ": " << c.error;
        if (row.result != 0) {
            EXPECT_NE(c.error.find("(CURL Error 60)"), std::string::npos)
                << row.name << ": " << c.error;
        }
    }
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& r : seen) EXPECT_EQ(r.token, "ok");
    const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(server_.port());
    // Confirms that the path led through tinyproxy behind the TLS layer and not straight to the
    // server.
    EXPECT_NE(tinyproxy.Log("tinyproxy").find(connect), std::string::npos);
}

TEST_F(WebApi, ThroughDanteWithSocks) {
    StartServer();
    Proxy dante;
    ASSERT_TRUE(webapi_test::StartDante(&dante, true));
    struct Row {
        const char* name;
        int type;
        const char* host;
    };
    const Row rows[] = {
        {"SOCKS5, host name resolved by the proxy", kSecureProxySocks5, "localhost"},
        {"SOCKS5 with an address", kSecureProxySocks5, "127.0.0.1"},
        {"SOCKS4", kSecureProxySocks4, "127.0.0.1"},
    };
    for (const Row& row : rows) {
        Call c = NewCall();
        c.host = std::string(row.host) + ":" + std::to_string(server_.port());
        c.proxy_type = row.type;
        c.proxy_host = "127.0.0.1";
        c.proxy_port = std::to_string(dante.port());
        c.proxy_user = "";
        c.token_key = kKey;
        EXPECT_EQ(c.Run(), 0) << row.name << ": " << c.error;
        EXPECT_EQ(c.status, 200) << row.name;
    }
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) EXPECT_EQ(r.token, "ok") << r.Header("Host");
    // Each exchange passed through dante to the server's port.
    const std::string log = dante.Log("danted");
    std::size_t passes = 0;
    // The dante log joins address and port with a dot, not a colon.
    const std::string target = "127.0.0.1." + std::to_string(server_.port());
    for (std::size_t at = log.find(target); at != std::string::npos;
         at = log.find(target, at + 1)) {
        ++passes;
    }
    // A lower bound, because the log may name the target more than once for one exchange.
    EXPECT_GE(passes, 3u) << log;
    // The SOCKS5 request named the host: the proxy, not the client, resolved it.
    EXPECT_NE(log.find("ATYP: 3 address: localhost." + std::to_string(server_.port())),
              std::string::npos);
}

TEST_F(WebApi, ProxySettingsThatCannotWorkFailWithoutGoingDirect) {
    StartServer();
    struct Row {
        const char* name;
        int type;
        std::string host;
        std::string port;
        const char* error;
    };
    // A port that was free a moment ago and that this test leaves without a listener, so the
    // connection is refused at once and gives code 7, could not connect.
    const int dead = qmk_test::FreeLoopbackPort();
    const std::vector<Row> rows = {
        {"nobody listens on the proxy port", kSecureProxyHttp, "127.0.0.1", std::to_string(dead),
         "(CURL Error 7)"},
        {"no proxy host", kSecureProxySocks5, "", "1080", "No proxy host"},
        {"port is not a number", kSecureProxyHttp, "127.0.0.1", "80a", "Illegal proxy port"},
        {"port out of range", kSecureProxyHttp, "127.0.0.1", "70000", "Illegal proxy port"},
    };
    for (const Row& row : rows) {
        Call c = NewCall();
        c.proxy_type = row.type;
        c.proxy_host = row.host;
        c.proxy_port = row.port;
        EXPECT_EQ(c.Run(), -1) << row.name;
        // The texts without a code come from the client's own checks of the host and port: 80a has
        // a trailing letter, and 70000 is above the highest port, 65535.
        EXPECT_NE(c.error.find(row.error), std::string::npos) << row.name << ": " << c.error;
    }
    // Going direct after a proxy fault would show the request to a network the user meant to
    // avoid, so the server must have seen nothing.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(WebApi, NoProxyMeansDirectWhateverTheEnvironmentSays) {
    StartServer();
    // A proxy address where nobody listens: if any of these variables were followed, the call
    // would fail to connect and not return 0.
    const std::string dead = "http://127.0.0.1:" + std::to_string(qmk_test::FreeLoopbackPort());
    setenv("https_proxy", dead.c_str(), 1);
    setenv("HTTPS_PROXY", dead.c_str(), 1);
    setenv("all_proxy", dead.c_str(), 1);
    Call c = NewCall();
    // Not fatal on purpose: an ASSERT would return here and leave the variables set for the tests
    // that follow.
    EXPECT_EQ(c.Run(), 0) << c.error;
    unsetenv("https_proxy");
    unsetenv("HTTPS_PROXY");
    unsetenv("all_proxy");
    EXPECT_EQ(server_.Requests().size(), 1u);
}

// One request carries every kind of secret at once: a login, a proxy login, a signing key, and
// personal data in both the query and the body. The log must still show the course of the
// exchange.
TEST_F(WebApi, TraceInTheDebugLogHoldsNoSecret) {
    StartServer();
    Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "proxyuser", "Proxy-Secret-9"));
    const std::string log_path = qmk_test::MakeTempDir("log") + "/debug.txt";
    Log_SetFile(log_path.c_str());
    Log_SetLevel(3);
    Log_Write(3, "TEST: start");

    Call c = NewCall();
    c.path = "/api/qmkoffice/usage?appl=tv&acct=ACCT-778899&user_win=ann.person";
    c.user = "alice-login";
    c.password = "Alice-Secret-1";
    c.body = "<usage>person data: Ann Person</usage>";
    c.token_key = kKey;
    c.proxy_type = kSecureProxyHttp;
    c.proxy_host = "127.0.0.1";
    c.proxy_port = std::to_string(proxy.port());
    c.proxy_user = "proxyuser";
    c.proxy_password = "Proxy-Secret-9";
    // The trace goes to the same stream the log writes to, so it needs the log file and level set
    // above.
    c.trace = Log_GetFile();
    ASSERT_NE(c.trace, nullptr);
    // Uses the threaded entry point, so the trace is written while the request runs on the worker.
    ASSERT_EQ(c.Run(true), 0) << c.error;
    Log_SetLevel(0);

    const auto seen = server_.Requests();
    // Must hold before the list of secrets is built, since that list takes the nonce and token
    // from entry 0.
    ASSERT_EQ(seen.size(), 1u);
    const std::string log = qmk_test::ReadFile(log_path);
    // The trace is there...
    for (const char* expected :
         {"HTTP POST: Start", "HTTP POST: End", "CURL: > POST /api/qmkoffice/usage?[redacted]",
          "CURL: > X-Authorization: [redacted]", "CURL: > Authorization: [redacted]",
          "CURL: > Proxy-Authorization: [redacted]", "CURL: > X-QMK-Token: [redacted]",
          "CURL: > Connection: close", "CURL: < HTTP/1.0 200", "bytes received (not shown)"}) {
        EXPECT_NE(log.find(expected), std::string::npos) << "missing '" << expected << "' in\n"
                                                         << log;
    }
    // ...and none of the secrets.
    const std::vector<std::string> secrets = {
        "Alice-Secret-1",
        "alice-login",
        Base64Of("alice-login:Alice-Secret-1"),
        "Proxy-Secret-9",
        "proxyuser",
        Base64Of("proxyuser:Proxy-Secret-9"),
        kKey,
        seen[0].Header("X-QMK-Token"),
        seen[0].Header("X-QMK-Nonce"),
        "ACCT-778899",
        "ann.person",
        "Ann Person",
    };
    for (const std::string& secret : secrets) {
        // An empty text is found in any string at position 0, so a header that was not sent would
        // otherwise be reported as a secret in the log.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(log.find(secret), std::string::npos) << "'" << secret << "' leaked into\n" << log;
    }
}

// The redaction belongs to the trace itself and not to the log, so it must also work on a plain
// stream that the caller opened and still owns.
TEST_F(WebApi, TraceToAnOtherStreamIsRedactedToo) {
    StartServer();
    const std::string path = qmk_test::MakeTempDir("trace") + "/trace.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    Call c = NewCall();
    c.user = "bob";
    c.password = "Bob-Secret-2";
    c.trace = f;
    EXPECT_EQ(c.Run(), 0) << c.error;
    // Closing writes out what is still buffered, so it has to come before the file is read back.
    std::fclose(f);
    const std::string trace = qmk_test::ReadFile(path);
    EXPECT_NE(trace.find("CURL: > Authorization: [redacted]"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Bob-Secret-2"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(Base64Of("bob:Bob-Secret-2")), std::string::npos) << trace;
}

namespace {
// A stand-in for the user interface's wait: it "dispatches events" until the worker ends.
std::atomic<int> g_waits{0};
// Counts the turns of the waiting loop, while g_waits counts the calls of the hook. Together they
// show that the hook was entered once per request and kept going during it.
std::atomic<int> g_passes{0};
std::thread::id g_ui_thread;
void WaitLikeTheUi(plat::Worker& worker) {
    // The hook is set for the whole process, so a call from another thread is possible. It returns
    // at once and is not counted.
    if (std::this_thread::get_id() != g_ui_thread) return;
    ++g_waits;
    while (!worker.Done()) {
        ++g_passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
}  // namespace

TEST_F(WebApi, InThreadWaitsThroughTheWaitingHookAndCopiesTheResults) {
    StartServer({{"/slow", 200, 400, "text:done", ""}, {"/stall", 200, 3000, "text:late", ""}});
    // Set before the hook is installed, because the hook compares against it.
    g_ui_thread = std::this_thread::get_id();
    plat::UiHooks hooks;
    hooks.wait_pumping = WaitLikeTheUi;
    plat::SetUiHooks(hooks);
    Call c = NewCall();
    c.path = "/slow";
    c.body = "x=1";
    c.token_key = kKey;
    EXPECT_EQ(c.Run(true), 0) << c.error;
    EXPECT_EQ(c.answer, "done");
    EXPECT_EQ(c.status, 200);
    // One threaded request means one wait. The failing call below raises the count to 2, so a
    // request that times out is waited for in the same way.
    EXPECT_EQ(g_waits.load(), 1);
    // 400 ms of waiting in passes of 5 ms: the caller's events went on meanwhile.
    EXPECT_GE(g_passes.load(), 10);

    Call failing = NewCall();
    failing.path = "/stall";
    failing.timeout = 1;
    EXPECT_EQ(failing.Run(true), -1);
    EXPECT_NE(failing.error.find(" (CURL Error 28)"), std::string::npos) << failing.error;
    // The results of a failed request are copied back from the worker too: the error text above
    // and the status 0, which replaces the starting -1.
    EXPECT_EQ(failing.status, 0);
    EXPECT_EQ(g_waits.load(), 2);
    // Empty hooks put the process back, so later tests do not wait through this function.
    plat::SetUiHooks(plat::UiHooks{});
    EXPECT_EQ(server_.Requests().at(0).token, "ok");
}

TEST_F(WebApi, ConcurrentRequestsFromSeveralThreads) {
    // The star answers for any path. The delay of 50 ms makes requests of different threads
    // overlap.
    StartServer({{"*", 200, 50, "text:fine", ""}});
    constexpr int kThreads = 4;
    constexpr int kEach = 3;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run. The rest is shared by reference and outlives them thanks to the joins
        // below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Call c = NewCall();
                c.path = "/t" + std::to_string(t) + "/" + std::to_string(i);
                c.token_key = kKey;
                // Threads 0 and 2 use the threaded entry point and 1 and 3 the direct one, so both
                // run side by side. Results are counted in an atomic and checked after the joins.
                if (c.Run(t % 2 == 0) == 0 && c.answer == "fine") ++ok;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), kThreads * kEach);
    const auto seen = server_.Requests();
    // 4 threads with 3 requests each make 12. The order in which they arrive is open, so the
    // checks below do not depend on it.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
    std::set<std::string> nonces;
    for (const auto& r : seen) {
        EXPECT_EQ(r.token, "ok") << r.path;
        nonces.insert(r.Header("X-QMK-Nonce"));
    }
    // A set drops duplicates, so equal sizes mean that no nonce was used twice, even by threads
    // drawing at the same moment.
    EXPECT_EQ(nonces.size(), seen.size());
}
