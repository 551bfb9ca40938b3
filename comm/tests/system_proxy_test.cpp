// System proxy discovery with the real libproxy, driven by the proxy environment variables
// (the test environment has no desktop session, so libproxy reads only those).
#include "comm/system_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comm/http.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

constexpr const char* kComm = "Communication";

const char* const kProxyVariables[] = {
    "http_proxy",          "https_proxy",     "HTTP_PROXY",       "HTTPS_PROXY",
    "all_proxy",           "ALL_PROXY",       "no_proxy",         "NO_PROXY",
    "ftp_proxy",           "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
    "XDG_CURRENT_DESKTOP",
};

// The secure-proxy settings as one comparable line.
std::string Stored() {
    auto get = [](const char* key) {
        const char* v = Setting_GetString(kComm, key);
        return std::string(v ? v : "(none)");
    };
    return get("Internet Proxy Type (Secure)") + "|" + get("Internet Proxy Host (Secure)") + "|" +
           get("Internet Proxy Port (Secure)") + "|" + get("Internet Proxy User (Secure)") + "|" +
           Setting_GetSecret(kComm, "Internet Proxy Pass (Secure)");
}

class SystemProxy : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProxyVariables) unsetenv(name);
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "TRUE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Internet Proxy Host (Secure)", "proxy"},
                                                  {"Internet Proxy Port (Secure)", "1080"},
                                                  {"Internet Proxy SSPI (Secure)", "TRUE"},
                                                  {"Internet Proxy User (Secure)", ""},
                                                  {"Internet Proxy Pass (Secure)", ""}}),
                  1);
    }
    void TearDown() override {
        for (const char* name : kProxyVariables) unsetenv(name);
        Setting_FreeAll();
    }
};

}  // namespace

TEST_F(SystemProxy, EnvironmentProxiesBecomeTheSecureProxy) {
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        const char* stored;
    };
    const std::vector<Row> rows = {
        {"HTTP proxy with credentials",
         {{"https_proxy", "http://u:p@127.0.0.1:3128"}},
         "HTTP|127.0.0.1|3128|u|p"},
        {"escaped credentials are stored decoded",
         {{"https_proxy", "http://corp%5Cann:p%40ss@127.0.0.1:3128"}},
         "HTTP|127.0.0.1|3128|corp\\ann|p@ss"},
        {"SOCKS5", {{"https_proxy", "socks5://127.0.0.1:1080"}}, "SOCKS5|127.0.0.1|1080||"},
        {"SOCKS4", {{"https_proxy", "socks4://127.0.0.1:1081"}}, "SOCKS4|127.0.0.1|1081||"},
        {"HTTPS proxy", {{"https_proxy", "https://127.0.0.1:8443"}}, "HTTPS|127.0.0.1|8443||"},
        {"only http_proxy set: libproxy falls back to it",
         {{"http_proxy", "http://127.0.0.1:8080"}},
         "HTTP|127.0.0.1|8080||"},
        {"the host is excluded by no_proxy",
         {{"https_proxy", "http://127.0.0.1:3128"}, {"no_proxy", "tools.example"}},
         "None|proxy|1080||"},
        {"no proxy configured", {}, "None|proxy|1080||"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_FreeAll(), 1);
        SetUp();
        for (const auto& [name, value] : row.env) setenv(name, value, 1);
        Setting_DetectSystemProxy("https://tools.example/api/qmkoffice/status", 0);
        EXPECT_EQ(Stored(), row.stored) << row.name;
        for (const auto& [name, value] : row.env) unsetenv(name);
    }
}

TEST_F(SystemProxy, AutoOffWithoutForceChangesNothing) {
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Auto (Secure)", "FALSE"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "SOCKS4"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", "mine.example"), 1);
    setenv("https_proxy", "http://127.0.0.1:3128", 1);
    const std::string before = Stored();
    Setting_DetectSystemProxy("https://tools.example/", 0);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(before, "SOCKS4|mine.example|1080||");
    // The detect command of the option page forces the discovery all the same.
    Setting_DetectSystemProxy("https://tools.example/", 1);
    EXPECT_EQ(Stored(), "HTTP|127.0.0.1|3128||");
}

TEST_F(SystemProxy, ProxyListTexts) {
    struct Row {
        const char* text;
        const char* stored;
    };
    const Row rows[] = {
        {"http=a.example:1;https=b.example:2", "HTTP|a.example|1||"},
        {"https=b.example:2", "HTTPS|b.example|2||"},
        {"socks=s.example:1080", "SOCKS5|s.example|1080||"},
        {"socks4=s.example:1080;http=a.example:1", "SOCKS4|s.example|1080||"},
        {"socks5h://s.example:1080", "SOCKS5|s.example|1080||"},
        {"socks4a://s.example:1080", "SOCKS4|s.example|1080||"},
        {"SOCKS5://s.example:1080", "SOCKS5|s.example|1080||"},
        {"http://a.example:1 http://b.example:2", "HTTP|a.example|1||"},
        {"a.example:8080", "HTTP|a.example|8080||"},
        {"http://ann@a.example:1", "HTTP|a.example|1|ann|"},
        {"socks5://a.example", "SOCKS5|a.example|||"},
        {"direct://", "None|proxy|1080||"},
        {"", "None|proxy|1080||"},
        {"http://", "None|proxy|1080||"},
        {"http://a.example:99999", "None|proxy|1080||"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_FreeAll(), 1);
        SetUp();
        Setting_StoreSystemProxy(row.text);
        EXPECT_EQ(Stored(), row.stored) << "'" << row.text << "'";
    }
}

TEST_F(SystemProxy, NoProxyFoundKeepsTheStoredHostAndCredential) {
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "HTTP"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", "old.example"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy User (Secure)", "ann"), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass (Secure)", "pw"), 1);
    Setting_StoreSystemProxy("direct://");
    EXPECT_EQ(Stored(), "None|old.example|1080|ann|pw");
    // A proxy without a user leaves the stored credential alone.
    Setting_StoreSystemProxy("http://new.example:3128");
    EXPECT_EQ(Stored(), "HTTP|new.example|3128|ann|pw");
}

TEST_F(SystemProxy, DiscoveredProxyCarriesARealRequest) {
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, ""));
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "finder", "Found-Pw"));
    const std::string env = "http://finder:Found-Pw@127.0.0.1:" + std::to_string(proxy.port());
    setenv("https_proxy", env.c_str(), 1);
    const std::string url = "https://" + server.host() + "/";
    Setting_DetectSystemProxy(url.c_str(), 0);
    unsetenv("https_proxy");
    ASSERT_EQ(Stored(), "HTTP|127.0.0.1|" + std::to_string(proxy.port()) + "|finder|Found-Pw");
    // The password is kept sealed in the user's settings, never as typed.
    const std::string raw = Setting_GetString(kComm, "Internet Proxy Pass (Secure)");
    EXPECT_EQ(raw.rfind(kSecretPrefix, 0), 0u) << raw;
    EXPECT_EQ(raw.find("Found-Pw"), std::string::npos) << raw;

    long status = 0;
    std::string body, error;
    const int rc = Http_Request(
        "https", server.host().c_str(), nullptr, nullptr, nullptr, "/", nullptr, nullptr, nullptr,
        0, kSecureProxyHttp, Setting_GetString(kComm, "Internet Proxy Host (Secure)"),
        Setting_GetString(kComm, "Internet Proxy Port (Secure)"),
        Setting_GetString(kComm, "Internet Proxy User (Secure)"),
        Setting_GetSecret(kComm, "Internet Proxy Pass (Secure)").c_str(), true, true,
        ca.ca_file.c_str(), nullptr, &status, &body, nullptr, &error, nullptr, 10);
    EXPECT_EQ(rc, 0) << error;
    EXPECT_EQ(status, 200);
    EXPECT_NE(proxy.Log("tinyproxy").find("CONNECT 127.0.0.1:" + std::to_string(server.port())),
              std::string::npos);
}
