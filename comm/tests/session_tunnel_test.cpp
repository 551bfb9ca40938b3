// The log-on through the TLS tunnel, on the fixed ports the tunnel uses (443 and 60000), inside
// a network namespace that the test makes for itself: nothing binds those ports outside it.
//
// stunnel4 (TLS on 127.0.0.1:443 with a test CA) -> tinyproxy (CONNECT with Basic login "qmk")
// -> the scripted message server on 127.0.0.1:60000.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "comm/session.h"
#include "comm/sock.h"
#include "comm/tests/peers/session_support.h"
#include "comm/tests/peers/test_peers.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::PeerProcess;

// Differs from the 0 and 1 that the child returns for a finished scenario, so the parent can tell
// "no namespace here" from a failed check and skip the test.
constexpr int kExitNoNamespace = 77;
constexpr const char* kTunnelSecret = "Qmk7tst";  // the shape of the real one: 7 characters

const char* const kLogOffHex =
    "00001a000000000000000000000000000000000000020001"
    "0001000000020009ffff";

bool BringLoopbackUp() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &req) == 0;
    if (ok) {
        // SIOCSIFFLAGS replaces the whole set of flags, so the present ones are read first and the
        // new bits are added to them.
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ioctl(s, SIOCSIFFLAGS, &req) == 0;
    }
    close(s);
    return ok;
}

// A failed ASSERT returns from this helper only, and the scenario goes on. The failure stays
// recorded, so the child still exits with 1.
void SetSecure(const char* key, const char* value) {
    ASSERT_EQ(Setting_SetString("Communication", key, value), 1) << key;
}

// Everything below runs in the child, inside its own network namespace.
void RunTunnelScenario() {
    // The servers start from the far end backwards, because stunnel must be told the port that the
    // inner proxy got. The function returns void, as ASSERT needs, and a failed ASSERT leaves it
    // at once: the later steps build on the settings and the connection count of the earlier ones.
    const std::string dir = qmk_test::MakeTempDir("tunnel");
    const std::string program = dir + "/program";
    ASSERT_EQ(mkdir(program.c_str(), 0700), 0);
    qmk_test::TestCa ca;
    ASSERT_TRUE(qmk_test::MakeTestCa(dir, "tunnel", &ca))
        << qmk_test::ReadFile(dir + "/tunnel.log");
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, program));

    const std::string record = dir + "/record.txt";
    PeerProcess server;
    ASSERT_TRUE(qmk_test::StartSessionPeer(&server, "read;ok", record, 60000)) << server.error();
    PeerProcess proxy;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&proxy, dir, "qmk", kTunnelSecret))
        << qmk_test::ReadFile(dir + "/tinyproxy.log");
    PeerProcess tls;
    ASSERT_TRUE(qmk_test::StartStunnel(&tls, dir, ca, proxy.port(), 443))
        << qmk_test::ReadFile(dir + "/stunnel.stderr");

    qmk_test::ResetSocketLayer();
    qmk_test::SetUpSessionSettings(program);
    const std::string log = dir + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    SetSecure("Internet Secure Connection", "TRUE");
    SetSecure("Internet Secure Host", "localhost");
    // Names under .invalid never resolve, so a log-on that picks the wrong one of the two host
    // keys fails instead of passing by luck.
    SetSecure("Internet Secure Host IPv6", "nowhere.invalid");
    SetSecure("Internet Secure Tunnel Password", kTunnelSecret);
    // The classic proxy and the addresses play no part in the tunnel.
    SetSecure("Internet Proxy Type", "SOCKS5");
    SetSecure("Internet Address", "nowhere.invalid:1");

    // Both rows below log on with the same arguments, so one expected frame serves for each.
    const auto expected = qmk_test::FrameOf(
        qmk_test::ExpectedLogOnItems("ACCT42", 3, "?", "Internet", "Quotes", "Matter 7"));
    struct Row {
        const char* name;
        const char* ipv6;
        const char* host;
        const char* ipv6_host;
    };
    // Each row puts the working name under one key and the dead name under the other. With
    // "Internet Secure IPv6" at TRUE, only a log-on that reads the IPv6 key can connect.
    const Row rows[] = {
        {"server's host name", "FALSE", "localhost", "nowhere.invalid"},
        {"server's IPv6 host name", "TRUE", "nowhere.invalid", "localhost"},
    };
    // The record file gathers all connections of the scenario, so this count must grow with each
    // log-on that reaches the message server. The refused log-ons further down come after its last
    // use.
    int connections = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSecure("Internet Secure IPv6", row.ipv6);
        SetSecure("Internet Secure Host", row.host);
        SetSecure("Internet Secure Host IPv6", row.ipv6_host);
        ASSERT_EQ(Talk_LogOn(nullptr, -1, "Quotes", "Matter 7"), 0)
            << Status_GetText(kStatusAppError);
        // Zero means connected here; after a refused log-on the same call gives
        // kStatusBadArgument, as checked below.
        EXPECT_EQ(Talk_IsConnected(), 0);
        EXPECT_EQ(Talk_LogOff(0), 0);
        ++connections;
        const auto recorded = qmk_test::ReadSessionRecord(record, connections);
        ASSERT_EQ(recorded.size(), static_cast<size_t>(connections));
        // One connection leaves two messages, the log-on frame and then the log-off frame, and
        // nothing between them.
        ASSERT_EQ(recorded.back().size(), 2u);
        EXPECT_EQ(qmk_test::Hex(recorded.back()[0]), qmk_test::Hex(expected))
            << qmk_test::Describe(qmk_test::ItemsOf(recorded.back()[0]));
        EXPECT_EQ(qmk_test::Hex(recorded.back()[1]), kLogOffHex);
    }
    SetSecure("Internet Secure IPv6", "FALSE");
    SetSecure("Internet Secure Host", "localhost");

    // The system's proxy, found before the tunnel opens, carries the TLS connection.
    const std::string finder_dir = qmk_test::MakeTempDir("system-proxy");
    // This second proxy stands in front of stunnel and asks for no login. It gets its own
    // directory because both proxies write a log named tinyproxy.log.
    PeerProcess finder;
    ASSERT_TRUE(qmk_test::StartTinyproxy(&finder, finder_dir))
        << qmk_test::ReadFile(finder_dir + "/tinyproxy.log");
    // Any of these variables left over from the caller's environment could choose another proxy or
    // exempt localhost. Only the child's environment changes, so the parent test program keeps its
    // own.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(finder.port())).c_str(), 1);
    SetSecure("Internet Proxy Auto (Secure)", "TRUE");
    EXPECT_EQ(Talk_LogOn(nullptr, -1, "Quotes", "Matter 7"), 0) << Status_GetText(kStatusAppError);
    EXPECT_EQ(Talk_LogOff(0), 0);
    unsetenv("https_proxy");
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Proxy Type (Secure)"), "HTTP");
    // The outer proxy sees the TLS end point, port 443. The CONNECT for the message server travels
    // inside the TLS connection and so does not show in this log.
    EXPECT_NE(qmk_test::ReadFile(finder_dir + "/tinyproxy.log").find("CONNECT localhost:443"),
              std::string::npos)
        << qmk_test::ReadFile(finder_dir + "/tinyproxy.log");
    ++connections;
    EXPECT_EQ(qmk_test::ReadSessionRecord(record, connections).size(),
              static_cast<size_t>(connections));
    SetSecure("Internet Proxy Auto (Secure)", "FALSE");
    // The search left "HTTP" under this key, as the check above shows, so turning the search off
    // is not enough to get back to a direct connection.
    SetSecure("Internet Proxy Type (Secure)", "None");

    // A wrong tunnel password: the tunnel's proxy refuses, its answer is the detail.
    SetSecure("Internet Secure Tunnel Password", "Wrong12");
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    std::string detail = Status_GetText(kStatusAppError);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix; the rest of the proxy's answer is left open.
    EXPECT_EQ(detail.rfind("Log-on failed: Unexpected HTTP proxy response:\n\nHTTP/1.0 401 ", 0),
              0u)
        << detail;
    EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
    SetSecure("Internet Secure Tunnel Password", kTunnelSecret);

    // A server whose certificate the bundle does not vouch for.
    qmk_test::TestCa other;
    ASSERT_TRUE(qmk_test::MakeTestCa(dir, "other", &other));
    // stunnel keeps running with the certificate from the first CA, while the program's bundle now
    // comes from the second one, so the verification has to fail.
    ASSERT_TRUE(webapi_test::PlaceCaBundle(other, program));
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    detail = Status_GetText(kStatusAppError);
    EXPECT_EQ(detail.rfind("Log-on failed: ", 0), 0u) << detail;
    EXPECT_NE(detail.find("certificate"), std::string::npos) << detail;

    // No secure host configured.
    SetSecure("Internet Secure Host", "");
    EXPECT_EQ(Talk_LogOn(nullptr, -1, nullptr, nullptr), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "Log-on failed: no secure server host is set: \"Internet Secure Host\" in "
                 "[Communication]");

    // The secret never reaches the log, neither as it is nor as the login's base64.
    Log_SetLevel(0);
    const std::string text = qmk_test::ReadFile(log);
    // An empty log would let both searches below succeed without proving anything.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(kTunnelSecret), std::string::npos);
    char login[64];
    const std::string pair = std::string("qmk:") + kTunnelSecret;
    // The pair "qmk:Qmk7tst" has 11 bytes, which become 16 base64 characters and a NUL, well
    // within the 64 bytes.
    ASSERT_EQ(Base64_Encode(login, sizeof login, pair.data(), pair.size()), 0);
    EXPECT_EQ(text.find(login), std::string::npos);
    qmk_test::ResetSocketLayer();
    Setting_FreeAll();
}

// A forked child enters the new namespace and plays the scenario, so the test program itself stays
// in its own network. Failures recorded in the child are lost to the parent's memory; only the
// exit status brings the outcome back.
TEST(SessionTunnel, LogOnThroughTheTlsTunnelInItsOwnNetwork) {
    // Text still in the buffer would be copied by fork and printed twice. The child flushes by
    // hand before each _exit for the opposite reason: _exit drops what is buffered.
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0) {
            std::printf("unshare(CLONE_NEWNET): %s\n", std::strerror(errno));
            std::fflush(stdout);
            _exit(kExitNoNamespace);
        }
        if (!BringLoopbackUp()) {
            std::printf("cannot bring up the namespace's loopback: %s\n", std::strerror(errno));
            std::fflush(stdout);
            _exit(kExitNoNamespace);
        }
        RunTunnelScenario();
        std::fflush(stdout);
        // Leaving through _exit keeps the child from returning into the test runner and running
        // the remaining tests a second time.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // With WNOHANG the call gives 0 as long as the child runs, so the loop looks every 20 ms and
    // can give up after 90 s.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            // SIGKILL cannot be ignored, so this blocking wait ends soon, and it collects the
            // child so that no zombie is left.
            waitpid(child, &status, 0);
            FAIL() << "the tunnel scenario did not end within 90 s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the scenario ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kExitNoNamespace) {
        GTEST_SKIP() << "this sandbox does not let the test make its own network namespace "
                        "(unshare -n), and ports 443 and 60000 are only ever bound inside one";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the scenario's failures are printed above";
}

}  // namespace
