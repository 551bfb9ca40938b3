// Http_GetUrl: the plain fetch with the Communication settings, against loopback peers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "comm/http.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

using webapi_test::ScriptedAnswer;
using webapi_test::WebServer;

namespace {

constexpr const char* kComm = "Communication";

// The tests here share process-wide state: the settings store and the proxy variables of the
// environment. Each test begins with the same defaults, changes the settings its case needs and
// then calls Http_GetUrl, so no test depends on what another one stored.
class GetUrl : public testing::Test {
protected:
    void SetUp() override {
        // libcurl reads these variables on its own, so a value inherited from the shell that runs
        // the tests could send a request through some other proxy.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"}) {
            unsetenv(v);
        }
        ASSERT_EQ(Setting_Create(), 1);
        // The starting point is a direct connection with both certificate checks on. Single
        // sign-on is on as well, so a test that wants a stored proxy password sent has to switch
        // it off first.
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Internet Proxy SSPI (Secure)", "TRUE"},
                                                  {"Internet SSL Verify Host", "TRUE"},
                                                  {"Internet SSL Verify Peer", "TRUE"}}),
                  1);
    }
    void TearDown() override {
        unsetenv("https_proxy");
        Setting_FreeAll();
    }
};

// The quotes keep an empty answer apart from no answer: an empty body shows as two quote
// characters, a failed fetch as the bare word none. Comparing texts also gives readable failure
// messages.
std::string Show(const std::optional<std::string>& v) {
    return v ? "\"" + *v + "\"" : "none";
}

}  // namespace

// Only a 200 answer yields a text here; 404 and 301 give none although the server sent a body. The
// scheme is matched without regard to case, and an address with no scheme is refused rather than
// guessed.
TEST_F(GetUrl, PlainHttpSchemesStatusesAndPaths) {
    WebServer server;
    ASSERT_TRUE(server.Start("", "", "",
                             {{"/", 200, 0, "text:root page", ""},
                              {"/page", 200, 0, "text:the page", ""},
                              {"/gone", 404, 0, "text:not here", ""},
                              {"/moved", 301, 0, "text:moved", "Location: /page"}}));
    const std::string base = "127.0.0.1:" + std::to_string(server.port());
    struct Row {
        std::string url;
        std::optional<std::string> expected;
        // Tells two kinds of failure apart: /gone reaches the server and is turned down by its
        // status, while an ftp address must fail before anything is sent to the server.
        const char* requested;  // the path the server saw, or null for no request
    };
    const std::vector<Row> rows = {
        {"http://" + base + "/page", "the page", "/page"},
        {"HTTP://" + base, "root page", "/"},
        {"http://" + base + "/gone", std::nullopt, "/gone"},
        {"http://" + base + "/moved", std::nullopt, "/moved"},
        {"ftp://" + base + "/page", std::nullopt, nullptr},
        {"gopher://" + base + "/page", std::nullopt, nullptr},
        {base + "/page", std::nullopt, nullptr},
    };
    std::vector<std::string> expected_paths;
    for (const Row& row : rows) {
        EXPECT_EQ(Show(Http_GetUrl(row.url.c_str(), false)), Show(row.expected)) << row.url;
        if (row.requested) expected_paths.push_back(row.requested);
    }
    // A null address is an ordinary failure, and it adds nothing to the list of requests compared
    // below.
    EXPECT_EQ(Show(Http_GetUrl(nullptr, false)), "none");
    std::vector<std::string> seen;
    for (const auto& r : server.Requests()) seen.push_back(r.path);
    // The lists must agree in order and length. A followed redirect would show up as an extra
    // /page after /moved, and a request sent for a refused scheme as an entry nobody expects.
    EXPECT_EQ(seen, expected_paths);
}

// Local files go through the same function, with the scheme in either case. A file that does not
// exist gives none, not an empty text.
TEST_F(GetUrl, FileUrls) {
    const std::string dir = qmk_test::MakeTempDir("geturl");
    qmk_test::WriteFile(dir + "/page.html", "<p>local</p>");
    EXPECT_EQ(Show(Http_GetUrl(("file://" + dir + "/page.html").c_str(), false)),
              "\"<p>local</p>\"");
    EXPECT_EQ(Show(Http_GetUrl(("FILE://" + dir + "/page.html").c_str(), false)),
              "\"<p>local</p>\"");
    EXPECT_EQ(Show(Http_GetUrl(("file://" + dir + "/missing.html").c_str(), false)), "none");
}

TEST_F(GetUrl, HttpsFollowsTheCertificateSettings) {
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, ""));
    const std::string url = "https://" + server.host() + "/x";
    // The test CA is in no bundle the program knows: only with the peer check off does it pass.
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "none");
    // The change works on the next call without any other step, so the check settings are read
    // anew for each fetch.
    ASSERT_EQ(Setting_SetString(kComm, "Internet SSL Verify Peer", "FALSE"), 1);
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "\"ok\"");
    // A missing check setting counts as on.
    ASSERT_EQ(Setting_Delete(kComm, "Internet SSL Verify Peer"), 1);
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "none");
}

// The second argument of Http_GetUrl decides whether the stored proxy settings are used. The same
// settings stay in place for the direct request at the end, so the flag alone makes the
// difference.
TEST_F(GetUrl, SecureProxyOnlyWhenAskedFor) {
    WebServer server;
    ASSERT_TRUE(server.Start("", "", ""));
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "getter", "Getter-Pw"));
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "HTTP"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", "127.0.0.1"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Port (Secure)",
                                std::to_string(proxy.port()).c_str()),
              1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy User (Secure)", "getter"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass (Secure)", "Getter-Pw"), 1);
    const std::string url = "http://" + server.host() + "/via";

    // With single sign-on on, the stored credential is not sent: the proxy refuses.
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), true)), "none");
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy SSPI (Secure)", "FALSE"), 1);
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), true)), "\"ok\"");
    // The log is taken before the second fetch because a search for /via would also match /via2.
    const std::string log_before = proxy.Log("tinyproxy");
    EXPECT_NE(log_before.find("/via"), std::string::npos) << log_before;
    // Without the flag the request goes direct.
    EXPECT_EQ(Show(Http_GetUrl((url + "2").c_str(), false)), "\"ok\"");
    EXPECT_EQ(proxy.Log("tinyproxy").find("/via2"), std::string::npos);
    // Three fetches, two requests: one through the proxy and one direct. The attempt the proxy
    // refused did not get as far as the server.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(GetUrl, SystemProxyDetectionRunsFirst) {
    WebServer server;
    ASSERT_TRUE(server.Start("", "", ""));
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy));
    // With this setting on, the proxy comes from the environment. The type is still None at this
    // point, so the fetch can pass through the proxy only if detection runs before the settings
    // are used.
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Auto (Secure)", "TRUE"), 1);
    const std::string env = "http://127.0.0.1:" + std::to_string(proxy.port());
    setenv("http_proxy", env.c_str(), 1);
    const std::string url = "http://" + server.host() + "/found";
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), true)), "\"ok\"");
    // Removed here because TearDown clears only https_proxy. The check above is an EXPECT, so this
    // line is reached even when the fetch fails.
    unsetenv("http_proxy");
    // Detection stores what it found: the type was None before the fetch and is HTTP after it.
    EXPECT_STREQ(Setting_GetString(kComm, "Internet Proxy Type (Secure)"), "HTTP");
    EXPECT_NE(proxy.Log("tinyproxy").find("/found"), std::string::npos) << proxy.Log("tinyproxy");
}

TEST_F(GetUrl, ProgramIdentityGivesTheUserAgentAndTheBundleBesideTheProgram) {
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, ""));
    const std::string url = "https://" + server.host() + "/identified";

    // Before the identity: no user agent, and the executable's folder holds no bundle with the
    // test CA, so the peer check refuses the server.
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "none");

    const std::string program = qmk_test::MakeTempDir("program");
    // The bundle has to lie in the folder that is then named as the program's own. No setting is
    // changed between the two fetches, so the peer check stays on and passes because of the
    // bundle.
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, program));
    Appl_SetProgramFolder(program.c_str());
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "\"ok\"");
    const auto seen = server.Requests();
    // The first fetch broke off at the certificate check and left no request, so entry 0 belongs
    // to the second one. Its user agent is the short name and the version of the identity, joined
    // by a slash.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Header("User-Agent"), "Tolvane/9.2.0");
}

TEST_F(GetUrl, ProxyPasswordIsWipedOnceFetched) {
    WebServer server;
    ASSERT_TRUE(server.Start("", "", ""));
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "getter", "Getter-Pw"));
    ASSERT_TRUE(webapi_test::StoreSecureProxy(proxy, "getter", "Getter-Pw"));
    // The recorder has to exist before the first fetch, since it reports on the requests made
    // while it is there.
    webapi_test::SentSecrets sent;
    const std::string url = "http://" + server.host() + "/page";
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), true)), "\"ok\"");
    // Without the secure proxy the request holds no secret.
    EXPECT_EQ(Show(Http_GetUrl(url.c_str(), false)), "\"ok\"");
    EXPECT_NE(proxy.Log("tinyproxy").find("/page"), std::string::npos) << proxy.Log("tinyproxy");
    // One inner list per request, in order. The password has 9 characters, which gives the 9 bytes
    // of the first; the second list is empty.
    EXPECT_EQ(sent.Requests(), (std::vector<std::vector<std::string>>{{"9 bytes wiped"}, {}}));
}
