// The secure web request made from the settings: its secrets wiped once the exchange ends,
// whatever its result, for the tools host and the page fetch against loopback peers.
#include "comm/secure_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comm/tests/peers/web_peers.h"
#include "comm/tools_host.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

using Sent = std::vector<std::vector<std::string>>;

constexpr const char* kComm = "Communication";
constexpr const char* kKey = "fedcba9876543210fedcba9876543210fedcba98";
constexpr const char* kProxyUser = "wiper";
constexpr const char* kProxyPassword = "Proxy-Pw-42";

class SecureRequestTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
            unsetenv(v);
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        const std::string folder = qmk_test::MakeTempDir("secureprog");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder));
        Appl_SetProgramFolder(folder.c_str());
        // The identity takes the program folder: the bundle beside it.
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   "https://www.example.com/", nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Internet Proxy SSPI (Secure)", "FALSE"},
                                                  {"Web Tools Key", kKey}}),
                  1);
    }
    void TearDown() override {
        Setting_FreeAll();
        Appl_SetProgramFolder(nullptr);
    }
    // The secure proxy of the settings: the tinyproxy that asks for kProxyUser's password.
    void UseProxy(const std::string& host) {
        ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy_, kProxyUser, kProxyPassword));
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "HTTP"), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", host.c_str()), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Port (Secure)",
                                    std::to_string(proxy_.port()).c_str()),
                  1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy User (Secure)", kProxyUser), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass (Secure)", kProxyPassword), 1);
    }

    qmk_test::TestCa ca_;
    webapi_test::WebServer server_;
    webapi_test::Proxy proxy_;
};

TEST_F(SecureRequestTest, ToolsHostKeyAndProxyPasswordAreWipedOnceSent) {
    ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, {{"*", 200, 0, "text:ok", ""}}));
    ASSERT_EQ(Setting_SetString(kComm, "Web Tools Host", server_.host().c_str()), 1);
    UseProxy("127.0.0.1");
    webapi_test::SentSecrets sent;

    ToolsExchange ex;
    ex.path = "/doc";
    ASSERT_EQ(ToolsHost_ExchangeInThread(ex, "TEST"), kStatusOk);
    ASSERT_EQ(ex.result, 0) << ex.error;
    EXPECT_EQ(ex.status, 200);
    // A refused exchange wipes them as well.
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Host (Secure)", ""), 1);
    ToolsExchange refused;
    refused.path = "/doc";
    ASSERT_EQ(ToolsHost_Exchange(refused, "TEST"), kStatusOk);
    EXPECT_EQ(refused.error, "No proxy host");

    // The key signed the request and the password took it through the proxy.
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].token, "ok");
    EXPECT_NE(proxy_.Log("tinyproxy").find("CONNECT " + server_.host()), std::string::npos)
        << proxy_.Log("tinyproxy");
    const std::vector<std::string> wiped = {"40 bytes wiped", "11 bytes wiped"};
    EXPECT_EQ(sent.Requests(), (Sent{wiped, wiped}));
}

TEST_F(SecureRequestTest, PageFetchProxyPasswordIsWipedOnceFetched) {
    ASSERT_TRUE(server_.Start("", "", ""));
    UseProxy("127.0.0.1");
    webapi_test::SentSecrets sent;
    const std::string url = "http://" + server_.host() + "/page";
    EXPECT_EQ(Http_GetUrl(url.c_str(), true).value_or("none"), "ok");
    // Without the secure proxy the request holds no secret.
    EXPECT_EQ(Http_GetUrl(url.c_str(), false).value_or("none"), "ok");
    EXPECT_NE(proxy_.Log("tinyproxy").find("/page"), std::string::npos) << proxy_.Log("tinyproxy");
    EXPECT_EQ(sent.Requests(), (Sent{{"11 bytes wiped"}, {}}));
}

TEST_F(SecureRequestTest, CallersTextsAreWipedOnceCopiedAndTheCopiesOnceSent) {
    SecureRequestOptions options;
    options.detect_system_proxy = false;
    options.use_secure_proxy = false;
    // Port 1 of loopback: nothing listens, the exchange fails.
    SecureRequest request("http", "127.0.0.1:1", "/", options);
    std::string key = "key-1", user = "user-22", password = "password-333";
    request.SignWith(std::move(key));
    request.LogInAs(std::move(user), std::move(password));
    EXPECT_EQ(key, std::string(5, '\0'));
    EXPECT_EQ(user, std::string(7, '\0'));
    EXPECT_EQ(password, std::string(12, '\0'));
    auto texts = [&] {
        std::vector<std::string> out;
        for (std::string_view buffer : request.SecretBuffers()) out.emplace_back(buffer);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"key-1", "user-22", "password-333"}));
    EXPECT_EQ(request.Send(), -1);
    EXPECT_EQ(texts(), (std::vector<std::string>{std::string(5, '\0'), std::string(7, '\0'),
                                                 std::string(12, '\0')}));
}

}  // namespace
