// Connections through real proxies and a real TLS endpoint, all on the loopback interface.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "comm/connection.h"
#include "comm/sock.h"
#include "comm/tests/peers/test_peers.h"
#include "foundation/log.h"
#include "foundation/status.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::PeerProcess;

class TransportTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::ResetSocketLayer();
        dir_ = qmk_test::MakeTempDir("peers");
        ASSERT_TRUE(qmk_test::StartProtocolPeer(&server_, "echo")) << server_.error();
        server_port_ = std::to_string(server_.port());
    }
    void TearDown() override {
        (void)Sock_Handle_Close(&handle_);
        qmk_test::ResetSocketLayer();
    }

    // Opens a connection to the echo server (through whatever is configured) and exchanges a
    // message; empty when that worked, else the failure.
    std::string OpenAndExchange(const char* host, const char* tls_url) {
        const int rc = Sock_Handle_OpenClient(&handle_, host, server_port_.c_str(), tls_url);
        if (rc != 0) {
            return std::string("open gave ") + std::to_string(rc) + ": " + Status_GetText(rc) +
                   " / " + Sock_GetErrorText();
        }
        return qmk_test::EchoRoundTrip(handle_);
    }

    // Opens a connection that must fail; the detail stored.
    std::string OpenFailure(const char* host, const char* port, const char* tls_url) {
        const int rc = Sock_Handle_OpenClient(&handle_, host, port, tls_url);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(handle_, nullptr);
        return Status_GetText(kStatusAppError);
    }

    std::string ClosedPort() { return std::to_string(qmk_test::FreeLoopbackPort()); }

    std::string dir_;
    PeerProcess server_;
    std::string server_port_;
    SockHandle* handle_ = nullptr;
};

TEST_F(TransportTest, Socks4ThroughDante) {
    PeerProcess dante;
    ASSERT_TRUE(qmk_test::StartDante(&dante, dir_)) << qmk_test::ReadFile(dir_ + "/danted.log");
    ASSERT_EQ(Sock_SetProxy(kProxySocks4, "127.0.0.1", std::to_string(dante.port()).c_str(),
                            "tolvane32/1.0", "", ""),
              0);
    EXPECT_EQ(OpenAndExchange("127.0.0.1", nullptr), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    // Nobody listens behind the proxy: it refuses (reply 91).
    EXPECT_EQ(OpenFailure("127.0.0.1", ClosedPort().c_str(), nullptr),
              "Sock_Handle_OpenClient() failed (-4181)");
}

TEST_F(TransportTest, Socks5ThroughDante) {
    PeerProcess dante;
    ASSERT_TRUE(qmk_test::StartDante(&dante, dir_)) << qmk_test::ReadFile(dir_ + "/danted.log");
    ASSERT_EQ(Sock_SetProxy(kProxySocks5, "127.0.0.1", std::to_string(dante.port()).c_str(),
                            "tolvane32/1.0", "", ""),
              0);
    // The proxy resolves the name.
    EXPECT_EQ(OpenAndExchange("localhost", nullptr), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    // Connection refused behind the proxy: reply code 5.
    EXPECT_EQ(OpenFailure("127.0.0.1", ClosedPort().c_str(), nullptr),
              "Sock_Handle_OpenClient() failed (-5115)");
}

TEST_F(TransportTest, HttpTunnelThroughTinyproxy) {
    PeerProcess proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&proxy, dir_))
        << qmk_test::ReadFile(dir_ + "/tinyproxy.log");
    ASSERT_EQ(Sock_SetProxy(kProxyHttpTunnel, "127.0.0.1", std::to_string(proxy.port()).c_str(),
                            "tolvane32/1.0", "", ""),
              0);
    EXPECT_EQ(OpenAndExchange("127.0.0.1", nullptr), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    EXPECT_EQ(OpenFailure("127.0.0.1", ClosedPort().c_str(), nullptr),
              "Sock_Handle_OpenClient() failed (-500)");
    EXPECT_EQ(Sock_GetErrorText().rfind("Unexpected HTTP proxy response:\n\nHTTP/1.1 500", 0), 0u)
        << Sock_GetErrorText();
}

TEST_F(TransportTest, HttpTunnelWithBasicAuthorization) {
    PeerProcess proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&proxy, dir_, "qmk", "Tunnel7"))
        << qmk_test::ReadFile(dir_ + "/tinyproxy.log");
    const std::string port = std::to_string(proxy.port());
    const struct {
        const char* name;
        int type;
        const char* user;
        const char* password;
        int status;  // 0: connects
    } rows[] = {
        {"right login", kProxyHttpTunnelAuth, "qmk", "Tunnel7", 0},
        // tinyproxy answers a wrong login with 401, a missing one with 407.
        {"wrong password", kProxyHttpTunnelAuth, "qmk", "Tunnel8", 401},
        {"login not sent without the authorization type", kProxyHttpTunnel, "qmk", "Tunnel7", 407},
        {"authorization type with an empty user", kProxyHttpTunnelAuth, "", "Tunnel7", 407},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Sock_SetProxy(row.type, "127.0.0.1", port.c_str(), "tolvane32/1.0", row.user,
                                row.password),
                  0);
        if (row.status == 0) {
            EXPECT_EQ(OpenAndExchange("127.0.0.1", nullptr), "");
            ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
        } else {
            const std::string code = std::to_string(-row.status);
            EXPECT_EQ(OpenFailure("127.0.0.1", server_port_.c_str(), nullptr),
                      "Sock_Handle_OpenClient() failed (" + code + ")");
            const std::string start =
                "Unexpected HTTP proxy response:\n\nHTTP/1.0 " + std::to_string(row.status) + " ";
            EXPECT_EQ(Sock_GetErrorText().rfind(start, 0), 0u) << Sock_GetErrorText();
        }
    }
}

class TlsTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        ASSERT_TRUE(qmk_test::MakeTestCa(dir_, "trusted", &ca_))
            << qmk_test::ReadFile(dir_ + "/trusted.log");
    }

    // A TLS endpoint in front of forward_port; its URL.
    std::string StartEndpoint(PeerProcess* tls, int forward_port) {
        if (!qmk_test::StartStunnel(tls, dir_, ca_, forward_port)) {
            ADD_FAILURE() << qmk_test::ReadFile(dir_ + "/stunnel.stderr");
            return {};
        }
        return "https://127.0.0.1:" + std::to_string(tls->port());
    }

    qmk_test::TestCa ca_;
};

TEST_F(TlsTest, ConnectsWithTheTestCaAndRefusesAnUnknownOne) {
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, server_.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    EXPECT_EQ(OpenAndExchange("localhost", url.c_str()), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);

    qmk_test::TestCa other;
    ASSERT_TRUE(qmk_test::MakeTestCa(dir_, "other", &other));
    ASSERT_EQ(Sock_SetCaFile(other.ca_file.c_str()), 0);
    EXPECT_EQ(OpenFailure("localhost", "60000", url.c_str()),
              "Sock_Handle_OpenClient() failed (-100)");
    EXPECT_NE(Sock_GetErrorText().find("certificate"), std::string::npos) << Sock_GetErrorText();
    // Nothing stayed open.
    EXPECT_EQ(Sock_SetTunnelUrl(nullptr), 0);
}

TEST_F(TlsTest, FramesBufferedInsideTheTlsLayerAreNotLeftWaiting) {
    // Two frames in one write arrive in one TLS record: after the first is read, the second
    // sits decrypted in the TLS layer, where no poll on the socket can see it.
    PeerProcess twoframes;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&twoframes, "twoframes")) << twoframes.error();
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, twoframes.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    ASSERT_EQ(Sock_Handle_OpenClient(&handle_, "localhost", "60000", url.c_str()), 0);
    for (uint16_t expected : {MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL}) {
        SockHandle* from = nullptr;
        int event = 0;
        ASSERT_EQ(Talk_Wait(&from, 3000, &event), 0) << Status_GetText(-2);
        ASSERT_EQ(event, kTalkEventMessage);
        Mesg* m = nullptr;
        ASSERT_EQ(Talk_TakeMessage(handle_, &m), 0);
        uint16_t type = 0;
        EXPECT_EQ(Mesg_GetShort(m, MESG_TAG_TYPE, &type), 1);
        EXPECT_EQ(type, expected);
        Mesg_Destroy(m);
    }
}

TEST_F(TlsTest, SilentServerBehindTlsEndsTheWaitInTime) {
    PeerProcess silent;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&silent, "silence")) << silent.error();
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, silent.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    ASSERT_EQ(Sock_Handle_OpenClient(&handle_, "localhost", "60000", url.c_str()), 0);
    SockHandle* from = nullptr;
    int event = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Talk_Wait(&from, 1000, &event), -200);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.9);
    EXPECT_LE(took, 2.7);
}

TEST_F(TlsTest, ChecksTurnedOffAcceptAnUnknownCaAndAreLogged) {
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, server_.port());
    ASSERT_FALSE(url.empty());
    qmk_test::TestCa other;
    ASSERT_TRUE(qmk_test::MakeTestCa(dir_, "other", &other));
    ASSERT_EQ(Sock_SetCaFile(other.ca_file.c_str()), 0);
    const std::string log = dir_ + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    ASSERT_EQ(Sock_SetSslVerify(false, false), 0);
    EXPECT_EQ(OpenAndExchange("localhost", url.c_str()), "");
    Log_SetLevel(0);
    EXPECT_NE(qmk_test::ReadFile(log).find("SOCK: Warning: TLS"), std::string::npos);
}

TEST_F(TlsTest, HostNameMustMatchTheCertificate) {
    // A certificate from the trusted test CA's sibling that names another host.
    qmk_test::TestCa misnamed;
    ASSERT_TRUE(qmk_test::MakeTestCa(dir_, "misnamed", &misnamed, "DNS:elsewhere.test"));
    PeerProcess tls;
    ASSERT_TRUE(qmk_test::StartStunnel(&tls, dir_, misnamed, server_.port()));
    const std::string url = "https://127.0.0.1:" + std::to_string(tls.port());
    ASSERT_EQ(Sock_SetCaFile(misnamed.ca_file.c_str()), 0);
    EXPECT_EQ(OpenFailure("localhost", "60000", url.c_str()),
              "Sock_Handle_OpenClient() failed (-100)");
    EXPECT_NE(Sock_GetErrorText().find("127.0.0.1"), std::string::npos) << Sock_GetErrorText();
    // Only the host check off: the name may differ, the CA still counts.
    ASSERT_EQ(Sock_SetSslVerify(false, true), 0);
    EXPECT_EQ(OpenAndExchange("localhost", url.c_str()), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    EXPECT_EQ(OpenFailure("localhost", "60000", url.c_str()),
              "Sock_Handle_OpenClient() failed (-100)");
}

TEST_F(TlsTest, ModeCannotChangeWhileAConnectionIsOpen) {
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, server_.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    EXPECT_EQ(OpenAndExchange("localhost", url.c_str()), "");
    EXPECT_EQ(Sock_SetTunnelUrl(nullptr), -1);
    EXPECT_EQ(Sock_SetTunnelUrl(url.c_str()), 0);
    SockHandle* second = nullptr;
    EXPECT_EQ(Sock_Handle_OpenClient(&second, "127.0.0.1", server_port_.c_str(), nullptr), -2);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "Cannot change socket mode with open connections");
    // One TLS connection at a time.
    EXPECT_EQ(Sock_Handle_OpenClient(&second, "localhost", "60000", url.c_str()), -2);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Sock_Handle_OpenClient() failed (-1)");
    EXPECT_EQ(second, nullptr);
    // The open connection still works.
    EXPECT_EQ(qmk_test::EchoRoundTrip(handle_), "");
}

TEST_F(TlsTest, TunnelThroughHttpConnectInsideTls) {
    // The message server's tunnel: TLS to the endpoint, and inside it a CONNECT with a login.
    PeerProcess proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&proxy, dir_, "qmk", "Tunnel7"));
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, proxy.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    ASSERT_EQ(
        Sock_SetProxy(kProxyHttpTunnelAuth, "127.0.0.1", "443", "tolvane32/1.0", "qmk", "Tunnel7"),
        0);
    EXPECT_EQ(OpenAndExchange("127.0.0.1", url.c_str()), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);

    ASSERT_EQ(
        Sock_SetProxy(kProxyHttpTunnelAuth, "127.0.0.1", "443", "tolvane32/1.0", "qmk", "wrong"),
        0);
    EXPECT_EQ(OpenFailure("127.0.0.1", server_port_.c_str(), url.c_str()),
              "Sock_Handle_OpenClient() failed (-401)");
    EXPECT_EQ(Sock_SetTunnelUrl(nullptr), 0);
}

TEST_F(TlsTest, SecureProxies) {
    PeerProcess tls;
    const std::string url = StartEndpoint(&tls, server_.port());
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(Sock_SetCaFile(ca_.ca_file.c_str()), 0);
    PeerProcess dante;
    ASSERT_TRUE(qmk_test::StartDante(&dante, dir_, true));
    PeerProcess http;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&http, dir_));
    const struct {
        const char* name;
        int type;
        int port;
        const char* user;  // null: none
    } rows[] = {
        {"SOCKS4", kSecureProxySocks4, dante.port(), ""},
        {"SOCKS5, user none", kSecureProxySocks5, dante.port(), nullptr},
        {"SOCKS5, empty user", kSecureProxySocks5, dante.port(), ""},
        {"HTTP", kSecureProxyHttp, http.port(), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Sock_SetSecureProxy(row.type, "127.0.0.1", std::to_string(row.port).c_str(),
                                      "tolvane32/1.0", row.user, row.user),
                  0);
        EXPECT_EQ(OpenAndExchange("localhost", url.c_str()), "");
        ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    }
    // A SOCKS5 secure proxy resolves the TLS URL's host name itself, as the socket layer's own
    // SOCKS5 handshake lets it: dante is asked for the name, not for an address.
    const std::string by_name = "https://localhost:" + std::to_string(tls.port());
    ASSERT_EQ(
        Sock_SetSecureProxy(kSecureProxySocks5, "127.0.0.1", std::to_string(dante.port()).c_str(),
                            "tolvane32/1.0", nullptr, nullptr),
        0);
    EXPECT_EQ(OpenAndExchange("localhost", by_name.c_str()), "");
    ASSERT_EQ(Sock_Handle_Close(&handle_), 0);
    const std::string dante_log = qmk_test::ReadFile(dir_ + "/danted.log");
    EXPECT_NE(dante_log.find("ATYP: 3 address: localhost." + std::to_string(tls.port())),
              std::string::npos);
    // A secure proxy that is not there.
    ASSERT_EQ(Sock_SetSecureProxy(kSecureProxyHttp, "127.0.0.1", ClosedPort().c_str(), "A", "", ""),
              0);
    EXPECT_EQ(OpenFailure("localhost", "60000", url.c_str()),
              "Sock_Handle_OpenClient() failed (-100)");
    EXPECT_NE(Sock_GetErrorText(), "");
}

}  // namespace
