/*
 * Checks the socket layer from the outside: return codes, the bytes that go over the wire and the
 * error text. Most tests start a scripted peer process on the loopback, choose a route with
 * Sock_SetProxy, open it with Sock_Connect and then exchange data. The proxy settings, the table
 * of open sockets and the tunnel URL are shared by the whole process, so the fixture resets the
 * layer before and after each test. The handshake tests are tables run by one helper, which
 * compares what the peer recorded with the expected request and then sends data through the opened
 * tunnel.
 */
#include "comm/sock.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "comm/tests/peers/test_peers.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::PeerProcess;

// Gives two lower-case digits for each byte, used both to write bytes into peer scripts and to
// make mismatches readable. The loop variable is unsigned because a byte such as 0xff would
// otherwise be negative and index before the digits.
std::string HexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Turns pairs of digits back into bytes, so "01bb" gives the two bytes 0x01 and 0xbb. A single
// digit left at the end is dropped.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// True when no socket is open: only then may the TLS URL change.
bool NoSocketOpen() {
    // The attempt is a probe that really changes the mode when it succeeds, so the next line puts
    // the plain mode back; otherwise later connects would go by this URL.
    const bool free = Sock_SetTunnelUrl("https://127.0.0.1:1/") == 0;
    (void)Sock_SetTunnelUrl(nullptr);
    return free;
}

// Receives exactly n bytes (5 s at most).
std::string ReceiveBytes(int socket, size_t n) {
    // TCP may hand over the bytes in any pieces, so the function collects them until n are there.
    // A closed connection, an error or the deadline gives a shorter string, which then fails the
    // caller's comparison.
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < n && std::chrono::steady_clock::now() < until) {
        char buf[256];
        const int r =
            Sock_Recv(socket, buf, static_cast<int>(std::min(sizeof buf, n - got.size())));
        if (r <= 0) break;
        got.append(buf, static_cast<size_t>(r));
    }
    return got;
}

class SockTest : public testing::Test {
protected:
    // Resetting on both sides matters because a failed ASSERT leaves a test early, with its
    // sockets still open and its proxy still set.
    void SetUp() override { qmk_test::ResetSocketLayer(); }
    void TearDown() override { qmk_test::ResetSocketLayer(); }
};

TEST_F(SockTest, Base64Encode) {
    const struct {
        const char* name;
        std::string input;
        // The room needed is four characters for every three input bytes begun, plus the NUL.
        // "abc" needs 5, so 4 is refused; "abcd" needs 9, so 8 is refused; the 11-byte login needs
        // exactly 17.
        size_t out_size;
        int result;
        const char* text;
    } rows[] = {
        {"three letters", "abc", 5, 0, "YWJj"},
        {"two letters are padded", "ab", 5, 0, "YWI="},
        {"one letter", "a", 5, 0, "YQ=="},
        {"nothing", "", 1, 0, ""},
        {"high bytes", "\xff\xfe\xfd", 5, 0, "//79"},
        {"login", "qmk:s3cret!", 17, 0, "cW1rOnMzY3JldCE="},
        {"no room for the NUL", "abc", 4, -1, nullptr},
        {"no room for the padding", "abcd", 8, -1, nullptr},
    };
    for (const auto& row : rows) {
        // The filler shows a missing terminator: without the NUL, "abc" would come out as "YWJj#"
        // and not match.
        std::string out(row.out_size, '#');
        const int rc = Base64_Encode(out.data(), out.size(), row.input.data(), row.input.size());
        EXPECT_EQ(rc, row.result) << row.name;
        // Refused rows have no text, as what the buffer holds after a failure is not part of the
        // check.
        if (row.text) {
            EXPECT_STREQ(out.c_str(), row.text) << row.name;
        }
    }
}

// User and password are escaped one by one and joined by a bare colon, so the only unescaped colon
// is the separator: "p@s:s" becomes "p%40s%3As". A null counts as an empty string.
TEST_F(SockTest, ProxyLoginIsEscaped) {
    const struct {
        const char* user;
        const char* password;
        const char* expected;
    } rows[] = {
        {nullptr, nullptr, ":"},
        {"qmk", "pw", "qmk:pw"},
        {"a b", "p@s:s", "a%20b:p%40s%3As"},
        {"", "x/y", ":x%2Fy"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Sock_ProxyUserPwd(row.user, row.password), row.expected)
            << (row.user ? row.user : "(none)");
    }
}

TEST_F(SockTest, ProxySettingsAreChecked) {
    // The lengths sit on the limits: 264 characters are refused, and the same string taken from
    // its second character, 263 long, is accepted.
    const std::string long_host(264, 'h');
    const std::string long_port(72, '1');
    const std::string long_user(65, 'u');
    // Host and agent end up in the lines of the HTTP CONNECT request, where a line break would
    // begin a header of its own. That is why both are refused when they are set, before any
    // connection.
    const struct {
        const char* name;
        int type;
        const char* host;
        const char* port;
        const char* agent;
        const char* user;
        int result;
    } rows[] = {
        {"none without host", kProxyNone, nullptr, nullptr, nullptr, nullptr, 0},
        {"socks4", kProxySocks4, "127.0.0.1", "1080", "A", nullptr, 0},
        {"type above 5", 6, "127.0.0.1", "1080", "A", nullptr, -1},
        {"negative type", -1, "127.0.0.1", "1080", "A", nullptr, -1},
        {"empty host", kProxySocks5, "", "1080", "A", nullptr, -1},
        {"missing port", kProxyHttpTunnel, "127.0.0.1", nullptr, "A", nullptr, -1},
        {"host of 264 characters", kProxyNat, long_host.c_str(), "1", "A", nullptr, -1},
        {"host of 263 characters", kProxyNat, long_host.c_str() + 1, "1", "A", nullptr, 0},
        {"port of 72 characters", kProxyNat, "h", long_port.c_str(), "A", nullptr, -1},
        {"user of 65 characters", kProxyHttpTunnelAuth, "h", "1", "A", long_user.c_str(), -1},
        {"line break in the host", kProxyHttpTunnel, "h\r\nX-Evil: 1", "1", "A", nullptr, -1},
        {"line break in the agent", kProxyHttpTunnel, "h", "1", "A\r\nX-Evil: 1", nullptr, -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Sock_SetProxy(row.type, row.host, row.port, row.agent, row.user, "pw"),
                  row.result)
            << row.name;
    }
    // The secure proxy has its own range of types: 5 is already refused here, while the table
    // above tries 6 as the first value too high. A host and a port are needed for every type tried
    // except "none".
    const struct {
        const char* name;
        int type;
        const char* host;
        const char* port;
        int result;
    } secure_rows[] = {
        {"none", kSecureProxyNone, nullptr, nullptr, 0},
        {"https", kSecureProxyHttps, "127.0.0.1", "3128", 0},
        {"type above 4", 5, "127.0.0.1", "3128", -1},
        {"missing host", kSecureProxySocks5, nullptr, "1080", -1},
        {"missing port", kSecureProxySocks4, "127.0.0.1", nullptr, -1},
    };
    for (const auto& row : secure_rows) {
        EXPECT_EQ(Sock_SetSecureProxy(row.type, row.host, row.port, "A", nullptr, nullptr),
                  row.result)
            << row.name;
    }
}

TEST_F(SockTest, ResolvePortProtocolAndHost) {
    // Accepted are 1 to 65535 and service names, with nothing trailing the digits. Port 0 is
    // refused as a number, yet the special text "!!SockAny!!" succeeds and yields 0.
    const struct {
        const char* text;
        int result;
        uint16_t port;
    } ports[] = {
        {"60000", 0, 60000}, {"http", 0, 80},       {"1", 0, 1},     {"65535", 0, 65535},
        {"0", -1, 0},        {"65536", -1, 0},      {"12ab", -1, 0}, {"", -1, 0},
        {"-5", -1, 0},       {"!!SockAny!!", 0, 0},
    };
    for (const auto& row : ports) {
        // No row expects 7, so a call that reports success without storing a port is caught.
        uint16_t port = 7;
        EXPECT_EQ(Sock_ResolvePort(row.text, "tcp", &port), row.result) << row.text;
        if (row.result == 0) {
            EXPECT_EQ(port, row.port) << row.text;
        }
    }
    int type = 0;
    EXPECT_EQ(Sock_ResolveProtocol("tcp", &type), 0);
    EXPECT_EQ(type, SOCK_STREAM);
    EXPECT_EQ(Sock_ResolveProtocol("udp", &type), 0);
    EXPECT_EQ(type, SOCK_DGRAM);
    EXPECT_EQ(Sock_ResolveProtocol("sctp", &type), -1);

    uint32_t address = 0;
    EXPECT_EQ(Sock_ResolveHost("127.0.0.1", &address), 0);
    // The address comes back in network byte order, so the expected value goes through htonl.
    EXPECT_EQ(address, htonl(0x7F000001));
    // Cleared because the previous call left the very same address, which would hide a look-up
    // that stores nothing.
    address = 0;
    EXPECT_EQ(Sock_ResolveHost("localhost", &address), 0);
    EXPECT_EQ(address, htonl(0x7F000001));
    // Texts that are no host name are refused before any look-up.
    for (const char* bad : {"", "two words", "tab\there", "line\nbreak"}) {
        EXPECT_EQ(Sock_ResolveHost(bad, &address), -1) << bad;
    }
}

TEST_F(SockTest, DirectConnectErrors) {
    // Nothing listens on this port, so a connect that gets as far as the network is refused by the
    // system.
    const int closed_port = qmk_test::FreeLoopbackPort();
    ASSERT_GT(closed_port, 0);
    const std::string port = std::to_string(closed_port);
    // The code tells which step failed: -1 for the protocol, -2 for the port, -3 for the host, and
    // the negated errno once the connect itself was tried.
    EXPECT_EQ(Sock_Connect("127.0.0.1", port.c_str(), "tcp"), -ECONNREFUSED);
    EXPECT_EQ(Sock_Connect("127.0.0.1", port.c_str(), "sctp"), -1);
    EXPECT_EQ(Sock_Connect("127.0.0.1", "0", "tcp"), -2);
    EXPECT_EQ(Sock_Connect("127.0.0.1", "no-such-service", "tcp"), -2);
    EXPECT_EQ(Sock_Connect("bad host", port.c_str(), "tcp"), -3);
    // The proxy's target is checked before the proxy is called.
    ASSERT_EQ(Sock_SetProxy(kProxySocks4, "127.0.0.1", port.c_str(), "A", "", ""), 0);
    // The proxy's own port is closed too, so calling it would end in a connection error. Getting
    // -3 and -2 shows that the target was judged first.
    EXPECT_EQ(Sock_Connect("bad host", "443", "tcp"), -3);
    EXPECT_EQ(Sock_Connect("127.0.0.1", "0", "tcp"), -2);
    ASSERT_EQ(Sock_SetProxy(kProxySocks5, "127.0.0.1", port.c_str(), "A", "", ""), 0);
    // SOCKS5 sends the length of the name in one byte, so 255 characters is the longest name it
    // can carry and 256 must be refused.
    EXPECT_EQ(Sock_Connect(std::string(256, 'h').c_str(), "443", "tcp"), -3);
    EXPECT_TRUE(NoSocketOpen());
}

TEST_F(SockTest, TlsUrlCannotChangeWhileASocketIsOpen) {
    PeerProcess peer;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&peer, "silence")) << peer.error();
    const std::string port = std::to_string(peer.port());
    const int s = Sock_Connect("127.0.0.1", port.c_str(), "tcp");
    ASSERT_GE(s, 0);
    EXPECT_EQ(Sock_SetTunnelUrl("https://127.0.0.1:1/"), -1);
    EXPECT_EQ(Sock_SetTunnelUrl(""), 0);  // the same mode: nothing changes
    // Still plain: a second plain connection opens.
    const int second = Sock_Connect("127.0.0.1", port.c_str(), "tcp");
    EXPECT_GE(second, 0);
    EXPECT_EQ(Sock_Close(second), 0);
    EXPECT_EQ(Sock_Close(s), 0);
    // The first close took the number out of the table, so the second finds no entry and gives
    // -102 instead of closing a descriptor that may by then belong to something else.
    EXPECT_EQ(Sock_Close(s), -102);
    EXPECT_TRUE(NoSocketOpen());
}

TEST_F(SockTest, SocketNumberZeroIsAnOpenConnection) {
    // A program started with its standard input closed gets descriptor 0 for its first socket.
    PeerProcess peer;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&peer, "whole")) << peer.error();
    // The system hands out the lowest free descriptor, so the next socket becomes 0. This has to
    // come after the peer is started, since anything opened in between would take the number.
    close(0);
    const int s = Sock_Connect("127.0.0.1", std::to_string(peer.port()).c_str(), "tcp");
    ASSERT_EQ(s, 0);
    // The result is a position in the table, not a descriptor: 0 is the first entry and -1 means
    // not found. Code that takes 0 for "none" breaks in this test.
    EXPECT_EQ(Sock_FindEntry(0), 0);
    EXPECT_EQ(Sock_FindEntry(-1), -1);
    EXPECT_TRUE(Sock_IsConnectedStream(0));
    // The length is given because the text begins with NUL bytes, at which a plain C string would
    // end.
    EXPECT_EQ(ReceiveBytes(0, 3), std::string("\0\0\xab", 3));  // frame head of the reply
    EXPECT_EQ(Sock_Close(0), 0);
    EXPECT_EQ(Sock_FindEntry(0), -1);
    EXPECT_TRUE(NoSocketOpen());
}

TEST_F(SockTest, TableHoldsSixtyFourSockets) {
    PeerProcess peer;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&peer, "silence")) << peer.error();
    const std::string port = std::to_string(peer.port());
    std::vector<int> open;
    for (int i = 0; i < kSockMaxSockets; ++i) {
        const int s = Sock_Connect("127.0.0.1", port.c_str(), "tcp");
        ASSERT_GE(s, 0) << "socket " << i;
        open.push_back(s);
    }
    // The table is full, so one more connect fails with -1 although the peer took all the earlier
    // ones.
    EXPECT_EQ(Sock_Connect("127.0.0.1", port.c_str(), "tcp"), -1);
    for (int s : open) EXPECT_EQ(Sock_Close(s), 0);
    EXPECT_TRUE(NoSocketOpen());
}

// The failure codes are not uniform: sending, raw receiving and closing give -102, whereas
// Sock_Recv and Sock_RecvNow give -1. A caller must therefore not test for one single value.
TEST_F(SockTest, CallsOnASocketNotInTheTable) {
    char buf[4];
    EXPECT_EQ(Sock_Send(12345, "x", 1), -102);
    EXPECT_EQ(Sock_RecvRaw(12345, buf, 4), -102);
    EXPECT_EQ(Sock_Recv(12345, buf, 4), -1);
    EXPECT_EQ(Sock_RecvNow(12345, buf, 4), -1);
    EXPECT_EQ(Sock_Close(12345), -102);
    EXPECT_EQ(Sock_Close(-1), -102);
}

TEST_F(SockTest, SendToAPeerThatClosedFailsWithoutKillingTheProgram) {
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    ASSERT_TRUE(qmk_test::StartRecordingPeer(&peer, "close", record)) << peer.error();
    const int s = Sock_Connect("127.0.0.1", std::to_string(peer.port()).c_str(), "tcp");
    ASSERT_GE(s, 0);
    char buf[1];
    EXPECT_EQ(Sock_RecvRaw(s, buf, 1), 0);  // the peer closed
    // The first sends can still succeed, because the kernel takes the data before the peer's reset
    // arrives. Up to 50 blocks of 64 KiB, about 3.2 MB, give the failure time to show.
    const std::string block(65536, 'x');
    int result = 0;
    for (int i = 0; i < 50 && result >= 0; ++i) {
        result = Sock_Send(s, block.data(), static_cast<int>(block.size()));
    }
    EXPECT_EQ(result, -1);
    // Which of the two comes up depends on timing: ECONNRESET when the reset is reported first,
    // EPIPE when writing to a connection already known to be broken. The default action of SIGPIPE
    // would have ended the test program before this line.
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
    EXPECT_EQ(Sock_Close(s), 0);
}

TEST_F(SockTest, SelectReportsDataClosedAndNothing) {
    PeerProcess whole;
    PeerProcess quiet;
    PeerProcess closer;
    const std::string dir = qmk_test::MakeTempDir("rec");
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&whole, "whole")) << whole.error();
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&quiet, "silence")) << quiet.error();
    ASSERT_TRUE(qmk_test::StartRecordingPeer(&closer, "close", dir + "/c")) << closer.error();
    const int a = Sock_Connect("127.0.0.1", std::to_string(whole.port()).c_str(), "tcp");
    const int b = Sock_Connect("127.0.0.1", std::to_string(quiet.port()).c_str(), "tcp");
    const int c = Sock_Connect("127.0.0.1", std::to_string(closer.port()).c_str(), "tcp");
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);

    SockSet silent;
    Sock_SetAdd(&silent, b);
    int which = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Sock_Select(&silent, &which, 300), kSockSelectNothing);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound lies 10 ms under the 300 ms asked for, to allow for rounding; the upper one
    // shows that the wait ended by its own timeout.
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));

    SockSet data;
    Sock_SetAdd(&data, a);
    Sock_SetAdd(&data, b);
    EXPECT_EQ(Sock_Select(&data, &which, 5000), kSockSelectData);
    // The result is the socket's number and not its place in the set. The silent socket b is in
    // the set as well and must not be reported.
    EXPECT_EQ(which, a);
    // The byte read ahead comes first, then the rest.
    EXPECT_EQ(ReceiveBytes(a, 8), std::string("\0\0\xab\0\0\0\0\0", 8));

    SockSet gone;
    Sock_SetAdd(&gone, c);
    // To the operating system the end of a stream counts as readable, just like data, so the layer
    // has to tell the two apart for its caller.
    EXPECT_EQ(Sock_Select(&gone, &which, 5000), kSockSelectClosed);
    EXPECT_EQ(which, c);
    for (int s : {a, b, c}) EXPECT_EQ(Sock_Close(s), 0);
}

TEST_F(SockTest, SelectServesReadySocketsInTurn) {
    PeerProcess first;
    PeerProcess second;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&first, "whole")) << first.error();
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&second, "whole")) << second.error();
    const int a = Sock_Connect("127.0.0.1", std::to_string(first.port()).c_str(), "tcp");
    const int b = Sock_Connect("127.0.0.1", std::to_string(second.port()).c_str(), "tcp");
    ASSERT_TRUE(a >= 0 && b >= 0);
    SockSet both;
    Sock_SetAdd(&both, a);
    Sock_SetAdd(&both, b);
    // Let both answers arrive, so that both sockets are ready at once.
    for (int s : {a, b}) {
        // A set with a single socket makes each wait depend on that socket alone; waiting on both
        // could return twice for the one that answered first.
        SockSet one;
        Sock_SetAdd(&one, s);
        int w = -1;
        ASSERT_EQ(Sock_Select(&one, &w, 5000), kSockSelectData);
    }
    std::vector<int> served;
    // Four rounds make two full turns, either a, b, a, b or b, a, b, a. Which socket comes first
    // is left open, so the checks compare the rounds with each other.
    for (int i = 0; i < 4; ++i) {
        int which = -1;
        ASSERT_EQ(Sock_Select(&both, &which, 1000), kSockSelectData);
        served.push_back(which);
    }
    // Both stay ready (their read-ahead bytes are never taken): they alternate.
    EXPECT_NE(served[0], served[1]);
    EXPECT_EQ(served[0], served[2]);
    EXPECT_EQ(served[1], served[3]);
    for (int s : {a, b}) EXPECT_EQ(Sock_Close(s), 0);
}

// One handshake against the recording peer: what the client sent and what it made of the
// answer.
struct HandshakeRow {
    const char* name;
    int type;
    // Host and port name the final target that the proxy is asked for. The address of the proxy
    // itself is that of the peer started for the row.
    const char* host;
    const char* port;
    const char* agent;
    const char* user;
    const char* password;
    // The peer's steps, parted by semicolons: "read:9;send:005a000000000000;echo" takes nine
    // bytes, answers with eight and from then on returns what it gets.
    std::string script;
    int result;              // 0: connected
    std::string sent;        // the bytes the peer must have received before answering
    std::string behind;      // bytes that followed the answer and must reach the caller
    const char* error_text;  // the start of Sock_GetErrorText, or null for empty
};

// Gives each row a fresh peer and record file, connects through it and checks the request, the
// error text and the result. Rows that must fail end there; the others go on to prove that the
// tunnel carries data. A failed ASSERT ends the whole table, not just its row.
void RunHandshakeRows(const std::vector<HandshakeRow>& rows) {
    const std::string dir = qmk_test::MakeTempDir("handshake");
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string record = dir + "/" + std::to_string(index++);
        PeerProcess peer;
        ASSERT_TRUE(qmk_test::StartRecordingPeer(&peer, row.script, record)) << peer.error();
        ASSERT_EQ(Sock_SetProxy(row.type, "127.0.0.1", std::to_string(peer.port()).c_str(),
                                row.agent, row.user, row.password),
                  0);
        const int s = Sock_Connect(row.host, row.port, "tcp");
        // Read as soon as the connect returns: the request is on record by then, because the
        // peer's script takes it in before answering.
        const std::string recorded = qmk_test::ReadFile(record);
        // Compares only the expected length, so surplus bytes pass here; for connections that
        // succeed, the size check further down catches them.
        EXPECT_EQ(HexOf(recorded.substr(0, row.sent.size())), HexOf(row.sent))
            << "recorded " << recorded;
        if (row.error_text) {
            EXPECT_EQ(Sock_GetErrorText().rfind(row.error_text, 0), 0u) << Sock_GetErrorText();
        } else {
            EXPECT_EQ(Sock_GetErrorText(), "");
        }
        if (row.result != 0) {
            // On failure the caller gets a code and no socket number, so the layer must already
            // have closed the connection itself; the next line confirms it.
            EXPECT_EQ(s, row.result);
            EXPECT_TRUE(NoSocketOpen());
            continue;
        }
        ASSERT_GE(s, 0) << "connect gave " << s;
        EXPECT_EQ(recorded.size(), row.sent.size()) << "the client sent more than the request";
        // Such bytes can arrive in one piece with the proxy's answer. They must come out before
        // the echo of "ping", so they are taken first.
        if (!row.behind.empty()) {
            EXPECT_EQ(ReceiveBytes(s, row.behind.size()), row.behind);
        }
        // The tunnel carries data both ways (the peer echoes).
        EXPECT_EQ(Sock_Send(s, "ping", 4), 4);
        EXPECT_EQ(ReceiveBytes(s, 4), "ping");
        EXPECT_EQ(Sock_Close(s), 0);
    }
}

TEST_F(SockTest, Socks4Handshake) {
    const std::string request = Unhex("040101bbc000020700");
    const std::string granted = "read:9;send:005a000000000000;echo";
    // The codes keep the proxy's answer: a refusal with 5B (91) gives -4181, which is -4090 - 91.
    // A first byte of 1 gives -4081, or -4080 - 1, and 0xFF counts as -1 and gives -4079. A reply
    // cut short gives -4070.
    RunHandshakeRows({
        {"granted", kProxySocks4, "192.0.2.7", "443", "A", "", "", granted, 0, request, "",
         nullptr},
        {"refused 5B", kProxySocks4, "192.0.2.7", "443", "A", "", "",
         "read:9;send:005b000000000000", -4181, request, "", nullptr},
        {"reply byte 0 is 1", kProxySocks4, "192.0.2.7", "443", "A", "", "",
         "read:9;send:015a000000000000", -4081, request, "", nullptr},
        {"reply byte 0 is 0xFF, read as signed", kProxySocks4, "192.0.2.7", "443", "A", "", "",
         "read:9;send:ff5a000000000000", -4079, request, "", nullptr},
        {"reply of 3 bytes, then closed", kProxySocks4, "192.0.2.7", "443", "A", "", "",
         "read:9;send:005a00;close", -4070, request, "", nullptr},
        {"reply in two pieces", kProxySocks4, "192.0.2.7", "443", "A", "", "",
         "read:9;send:005a00;sleep:100;send:0000000000;echo", 0, request, "", nullptr},
        {"reply with the tunnel's first bytes behind it", kProxySocks4, "192.0.2.7", "443", "A", "",
         "", "read:9;send:005a000000000000" + HexOf("DATA") + ";echo", 0, request, "DATA", nullptr},
    });
}

TEST_F(SockTest, Socks5Handshake) {
    // First the greeting, with version 5 and one method, 0 for no login. Then the request:
    // connect, address type 3 for a name, length 1, the letter "h" (68) and port 01bb. The name
    // goes to the proxy as it is, without being resolved here.
    const std::string sent = Unhex("050100") + Unhex("05010003016801bb");
    // The peer answers the greeting before it reads the eight bytes of the request, so the two
    // messages are separate steps of the exchange.
    const std::string greet = "read:3;send:0500;read:8;";
    // The length of the reply depends on its address type: 10 bytes for IPv4, 22 for IPv6 and 11
    // for the four-letter name. Reading too few or too many would spoil the data behind it. The
    // refusal 05 05 gives -5115, or -5110 - 5, though its reply stops two bytes short of a full
    // IPv4 one.
    RunHandshakeRows({
        {"granted, IPv4 bound address", kProxySocks5, "h", "443", "A", "", "",
         greet + "send:050000017f00000101bb;echo", 0, sent, "", nullptr},
        {"granted, name bound address and data behind", kProxySocks5, "h", "443", "A", "", "",
         greet + "send:0500000304686f73740050" + HexOf("DATA") + ";echo", 0, sent, "DATA", nullptr},
        {"granted, IPv6 bound address in pieces", kProxySocks5, "h", "443", "A", "", "",
         greet + "send:05000004;sleep:50;send:00000000000000000000000000000001;sleep:50;"
                 "send:01bb;echo",
         0, sent, "", nullptr},
        {"refused 05 05", kProxySocks5, "h", "443", "A", "", "", greet + "send:0505000100000000",
         -5115, sent, "", nullptr},
        {"greeting answered 05 FF", kProxySocks5, "h", "443", "A", "", "", "read:3;send:05ff",
         -5080, Unhex("050100"), "", nullptr},
        {"greeting answer of one byte", kProxySocks5, "h", "443", "A", "", "",
         "read:3;send:05;close", -5070, Unhex("050100"), "", nullptr},
        {"connect answer of one byte", kProxySocks5, "h", "443", "A", "", "",
         greet + "send:05;close", -5100, sent, "", nullptr},
        {"unknown bound address type", kProxySocks5, "h", "443", "A", "", "",
         greet + "send:0500000900", -5100, sent, "", nullptr},
    });
}

TEST_F(SockTest, HttpConnectHandshake) {
    // The request is compared byte for byte, including the slash after the port and the spelling
    // of the header names, so any change to its wording shows up here.
    const std::string plain =
        "CONNECT localhost:60000/ HTTP/1.1\r\nHost: localhost:60000\r\nUser-agent: A\r\n\r\n";
    const std::string with_login =
        "CONNECT localhost:60000/ HTTP/1.1\r\nHost: localhost:60000\r\nUser-agent: A\r\n"
        "Proxy-authorization: Basic cW1rOnMzY3JldCE=\r\n\r\n";
    // An empty agent leaves the whole header line out instead of sending it without a value.
    const std::string no_agent =
        "CONNECT localhost:60000/ HTTP/1.1\r\nHost: localhost:60000\r\n\r\n";
    // The bytes are CR LF CR LF, the blank line that ends a request, so the peer answers only when
    // it has the complete header.
    const std::string until = "until:0d0a0d0a;";
    auto answer = [&](const std::string& text) { return until + "send:" + HexOf(text); };
    // A refused status comes back negated, so 407 gives -407. An answer without a readable status
    // gives -999, and a close without any answer -10. The login is sent only when the type asks
    // for it and the user is not empty; each condition has a row of its own.
    RunHandshakeRows({
        {"tunnel", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.1 200 OK\r\n\r\n") + ";echo", 0, plain, "", nullptr},
        {"tunnel with data behind the answer", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\nDATA") + ";echo", 0,
         plain, "DATA", nullptr},
        {"answer in pieces", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.1 2") + ";sleep:100;send:" + HexOf("00 OK\r\n\r\n") + ";echo", 0, plain, "",
         nullptr},
        {"with authorization", kProxyHttpTunnelAuth, "localhost", "60000", "A", "qmk", "s3cret!",
         answer("HTTP/1.1 200 OK\r\n\r\n") + ";echo", 0, with_login, "", nullptr},
        {"authorization type with an empty user", kProxyHttpTunnelAuth, "localhost", "60000", "A",
         "", "s3cret!", answer("HTTP/1.1 200 OK\r\n\r\n") + ";echo", 0, plain, "", nullptr},
        {"user ignored without the authorization type", kProxyHttpTunnel, "localhost", "60000", "A",
         "qmk", "s3cret!", answer("HTTP/1.1 200 OK\r\n\r\n") + ";echo", 0, plain, "", nullptr},
        {"no user agent", kProxyHttpTunnel, "localhost", "60000", "", "", "",
         answer("HTTP/1.1 200 OK\r\n\r\n") + ";echo", 0, no_agent, "", nullptr},
        {"407", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"), -407, plain, "",
         "Unexpected HTTP proxy response:"},
        {"answer without a blank", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("garbage\r\n\r\n"), -999, plain, "", "Unexpected HTTP proxy response:"},
        {"status that is no number", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.1 abc\r\n\r\n"), -999, plain, "", "Unexpected HTTP proxy response:"},
        {"204 is refused without a text", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         answer("HTTP/1.1 204 No Content\r\n\r\n"), -204, plain, "", nullptr},
        {"closed without an answer", kProxyHttpTunnel, "localhost", "60000", "A", "", "",
         until + "close", -10, plain, "", nullptr},
    });
}

// A refused tunnel log-in is said in words after the proxy's answer, which gives way to them.
TEST_F(SockTest, RefusedTunnelLogInIsSaidAfterTheAnswer) {
    // Which sentence follows depends on whether a login went out: 401 or 407 after one means it
    // was refused, while 407 without one means the proxy wants it. A 502 gets neither.
    const std::string refused =
        "\n\nThe proxy refused the tunnel's user name or password: Options > Communication.";
    const std::string asks =
        "\n\nThe proxy asks for a user name and password: choose \"HTTP Tunnel with "
        "Authorization\" in Options > Communication.";
    // Makes the answer longer than the error text can hold, so the answer has to be cut for the
    // closing words to stay whole.
    const std::string long_tail = "X-Long: " + std::string(2000, 'b') + "\r\n";
    const struct {
        const char* name;
        int type;
        const char* user;
        std::string answer;
        int result;
        std::string words;
    } rows[] = {
        {"407 to a log-in sent", kProxyHttpTunnelAuth, "qmk",
         "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", -407, refused},
        {"401 to a log-in sent", kProxyHttpTunnelAuth, "qmk", "HTTP/1.0 401 Unauthorized\r\n\r\n",
         -401, refused},
        {"407 without a log-in", kProxyHttpTunnel, "", "HTTP/1.1 407 Proxy Authentication\r\n\r\n",
         -407, asks},
        {"a long 407 answer", kProxyHttpTunnelAuth, "qmk",
         "HTTP/1.1 407 Proxy Authentication Required\r\n" + long_tail + "\r\n", -407, refused},
        {"502 says nothing of the log-in", kProxyHttpTunnelAuth, "qmk",
         "HTTP/1.1 502 Bad Gateway\r\n\r\n", -502, ""},
    };
    for (const auto& row : rows) {
        PeerProcess peer;
        const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
        ASSERT_TRUE(
            qmk_test::StartRecordingPeer(&peer, "until:0d0a0d0a;send:" + HexOf(row.answer), record))
            << row.name;
        ASSERT_EQ(Sock_SetProxy(row.type, "127.0.0.1", std::to_string(peer.port()).c_str(), "A",
                                row.user, "pw"),
                  0);
        EXPECT_EQ(Sock_Connect("localhost", "60000", "tcp"), row.result) << row.name;
        const std::string text = Sock_GetErrorText();
        EXPECT_EQ(text.rfind("Unexpected HTTP proxy response:\n\nHTTP/1.", 0), 0u) << row.name;
        EXPECT_LE(text.size(), 1023u) << row.name;
        if (row.words.empty()) {
            // With no words to add, the short answer must appear in full after the heading.
            EXPECT_EQ(text, "Unexpected HTTP proxy response:\n\n" + row.answer) << row.name;
        } else {
            // Without this check the subtraction below would wrap around for a text shorter than
            // the words, and substr would throw.
            ASSERT_GE(text.size(), row.words.size()) << row.name;
            EXPECT_EQ(text.substr(text.size() - row.words.size()), row.words) << row.name;
        }
    }
}

TEST_F(SockTest, RefusedProxyAnswerIsKeptInTheErrorText) {
    const std::string body(2000, 'b');
    // About 2,040 characters, so the cut checked below falls inside the long header line.
    const std::string text = "HTTP/1.1 502 Bad Gateway\r\nX-Long: " + body + "\r\n\r\n";
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    ASSERT_TRUE(qmk_test::StartRecordingPeer(&peer, "until:0d0a0d0a;send:" + HexOf(text), record));
    ASSERT_EQ(Sock_SetProxy(kProxyHttpTunnel, "127.0.0.1", std::to_string(peer.port()).c_str(), "A",
                            "", ""),
              0);
    EXPECT_EQ(Sock_Connect("localhost", "60000", "tcp"), -502);
    // The heading takes 33 characters and 928 of the answer are kept, 961 in all.
    EXPECT_EQ(Sock_GetErrorText(), "Unexpected HTTP proxy response:\n\n" + text.substr(0, 928));
    // The next connect starts with an empty text.
    ASSERT_EQ(Sock_SetProxy(kProxyNone, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Port 0 fails before any connection is made, so the old text must be cleared at the start of
    // the call and not only after a success.
    EXPECT_LT(Sock_Connect("127.0.0.1", "0", "tcp"), 0);
    EXPECT_EQ(Sock_GetErrorText(), "");
}

TEST_F(SockTest, NatGatewayGetsNoHandshake) {
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    // The script has no reading step, so any handshake would be recorded and echoed as ordinary
    // data and would spoil the comparisons with "hello".
    ASSERT_TRUE(qmk_test::StartRecordingPeer(&peer, "echo", record)) << peer.error();
    ASSERT_EQ(
        Sock_SetProxy(kProxyNat, "127.0.0.1", std::to_string(peer.port()).c_str(), "A", "", ""), 0);
    // The target is not contacted or resolved: the gateway decides where the bytes go.
    const int s = Sock_Connect("server.invalid", "60000", "tcp");
    ASSERT_GE(s, 0);
    EXPECT_EQ(Sock_Send(s, "hello", 5), 5);
    EXPECT_EQ(ReceiveBytes(s, 5), "hello");
    EXPECT_EQ(Sock_Close(s), 0);
    // The record holds exactly the caller's five bytes, which proves that nothing went ahead of
    // them or after them.
    EXPECT_EQ(qmk_test::ReadFile(record), "hello");
}

}  // namespace
