// The shared tools-host exchange against the loopback HTTPS peer: answers by method and in
// sequence, extra headers sent but never logged, nothing sent without a host.
#include "comm/tools_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

using webapi_test::SeenRequest;
using webapi_test::WebServer;

namespace {

constexpr const char* kComm = "Communication";
constexpr const char* kKey = "fedcba9876543210fedcba9876543210fedcba98";

class ToolsHost : public testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
            unsetenv(v);
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        const std::string folder = qmk_test::MakeTempDir("toolsprog");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder));
        Appl_SetProgramFolder(folder.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   "https://www.example.com/", nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Web Tools Key", kKey},
                                                  {"Account Code", "ACCT-77"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Privacy", {{"Send User", "TRUE"}, {"User Name", "ann"}}),
                  1);
    }
    void TearDown() override { Setting_FreeAll(); }

    qmk_test::TestCa ca_;
    WebServer server_;
};

TEST_F(ToolsHost, AnswersByMethodInSequenceWithHeadersKeptOutOfTheLog) {
    const std::string log = qmk_test::MakeTempDir("toolslog") + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey,
                              {{"GET /doc", 404, 0, "text:no", ""},
                               {"GET /doc", 206, 0, "text:working 50 reading", ""},
                               {"GET /doc", 200, 0, "text:done", ""},
                               {"POST /doc", 201, 0, "text:", ""}}));
    ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Web Tools Host", server_.host().c_str()}}), 1);

    std::vector<long> statuses;
    for (bool post : {false, true, false, false, false}) {
        ToolsExchange ex;
        ex.path = "/doc?" + ToolsHost_Query();
        ex.extra_headers = {"X-QMK-Password: pw-secret-1"};
        ex.content_type = "octet/stream";
        if (post) ex.body = std::string("bytes\0inside", 12);
        ASSERT_EQ(ToolsHost_ExchangeInThread(ex, "TEST"), kStatusOk);
        ASSERT_EQ(ex.result, 0) << ex.error;
        statuses.push_back(ex.status);
    }
    Log_SetLevel(0);
    EXPECT_EQ(statuses, (std::vector<long>{404, 201, 206, 200, 200}));

    const std::vector<SeenRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, std::string("bytes\0inside", 12));
    EXPECT_EQ(seen[1].Header("Content-Type"), "octet/stream");
    for (const SeenRequest& r : seen) {
        EXPECT_EQ(r.Header("X-QMK-Password"), "pw-secret-1");
        EXPECT_EQ(r.token, "ok");
        EXPECT_EQ(r.path, "/doc?appl=tolvane32/9.2.0&acct=ACCT-77&user_win=ann&user_qmk=");
    }
    const std::string text = qmk_test::ReadFile(log);
    EXPECT_NE(text.find("TEST: Calling HTTP POST with host"), std::string::npos) << text;
    EXPECT_NE(text.find("path /doc?..."), std::string::npos) << text;
    for (const char* secret : {kKey, "pw-secret-1", "ACCT-77", "user_win=ann"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(ToolsHost, NothingIsSentWithoutAHost) {
    ToolsExchange ex;
    ex.path = "/doc";
    EXPECT_EQ(ToolsHost_Exchange(ex, "TEST"), kStatusBadConfig);
    EXPECT_EQ(ToolsHost_ExchangeInThread(ex, "TEST"), kStatusBadConfig);
    EXPECT_EQ(ex.status, 0);
}

TEST_F(ToolsHost, KeyAndProxyPasswordAreWipedOnceSent) {
    ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, {{"*", 200, 0, "text:ok", ""}}));
    ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Web Tools Host", server_.host().c_str()}}), 1);
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "wiper", "Proxy-Pw-42"));
    ASSERT_TRUE(webapi_test::StoreSecureProxy(proxy, "wiper", "Proxy-Pw-42"));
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
    const std::vector<SeenRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].token, "ok");
    EXPECT_NE(proxy.Log("tinyproxy").find("CONNECT " + server_.host()), std::string::npos)
        << proxy.Log("tinyproxy");
    const std::vector<std::string> wiped = {"40 bytes wiped", "11 bytes wiped"};
    EXPECT_EQ(sent.Requests(), (std::vector<std::vector<std::string>>{wiped, wiped}));
}

}  // namespace
