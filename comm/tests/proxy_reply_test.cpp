/*
 * Feeds hand-built proxy replies to the SOCKS4, SOCKS5 and HTTP reply readers through an in-memory
 * byte source and checks the code or text they return. Where it matters, a test also checks how
 * far the source advanced: a byte taken beyond the reply would be missing from the tunnel's own
 * data. Each Source serves one reply, as its position only moves forward.
 */
#include "comm/proxy_reply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The reply bytes as a source; pos tells how many were taken.
struct Source {
    std::string bytes;
    size_t pos = 0;

    // The callback holds this, so the Source must stay alive and in place while it is used. Past
    // the end it returns 0 bytes, which is how a cut reply looks to the reader.
    ProxyReplyRead Reader() {
        return [this](uint8_t* buf, int count) {
            const size_t n = std::min(static_cast<size_t>(count), bytes.size() - pos);
            std::memcpy(buf, bytes.data() + pos, n);
            pos += n;
            return static_cast<int>(n);
        };
    }
};

// Each reply is taken exactly, the tunnel's first bytes ("TUN") left for the caller.
TEST(ProxyReply, Socks5ConnectTakesExactlyItsReply) {
    const struct {
        const char* name;
        std::string bytes;
        int rc;
        // For IPv4 that is 4 head bytes, 4 of address and 2 of port, 10 in all; a refusal is known
        // after 2 bytes, and nothing more is read.
        size_t taken;
    } rows[] = {
        {"IPv4", std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x04\x38TUN", 13), 0, 10},
        {"name", std::string("\x05\x00\x00\x03\x02hi\x04\x38TUN", 12), 0, 9},
        {"IPv6", std::string("\x05\x00\x00\x04", 4) + std::string(16, 'a') + "\x04\x38TUN", 0, 22},
        {"refused", std::string("\x05\x05\x00\x01", 4), -5115, 2},
        {"unknown address type", std::string("\x05\x00\x00\x07TUN", 7), -5100, 4},
        {"short", std::string("\x05\x00\x00\x01\x7f", 5), -5100, 5},
    };
    for (const auto& row : rows) {
        Source s{row.bytes};
        EXPECT_EQ(ProxyReply_Socks5Connect(s.Reader()), row.rc) << row.name;
        EXPECT_EQ(s.pos, row.taken) << row.name;
    }
}

TEST(ProxyReply, Socks4AndSocks5Choice) {
    Source granted{std::string("\x00\x5a\x00\x00\x00\x00\x00\x00TUN", 11)};
    EXPECT_EQ(ProxyReply_Socks4(granted.Reader()), 0);
    EXPECT_EQ(granted.pos, 8u);
    Source refused{std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8)};
    EXPECT_EQ(ProxyReply_Socks4(refused.Reader()), -4090 - 91);  // status 91: refused
    Source version{std::string("\x04\x5a\x00\x00\x00\x00\x00\x00", 8)};
    EXPECT_EQ(ProxyReply_Socks4(version.Reader()), -4084);
    Source short_reply{std::string("\x00\x5a", 2)};
    EXPECT_EQ(ProxyReply_Socks4(short_reply.Reader()), -4070);
    Source choice{std::string("\x05\x00", 2)};
    EXPECT_EQ(ProxyReply_Socks5Choice(choice.Reader()), 0);
    Source login{std::string("\x05\x02", 2)};
    EXPECT_EQ(ProxyReply_Socks5Choice(login.Reader()), -5080);
}

TEST(ProxyReply, HttpAnswerEndsAtItsBlankLine) {
    Source s{"HTTP/1.1 200 OK\r\nVia: p\r\n\r\nTUN"};
    EXPECT_EQ(ProxyReply_HttpAnswer(s.Reader()), "HTTP/1.1 200 OK\r\nVia: p\r\n\r\n");
    EXPECT_EQ(s.pos, s.bytes.size() - 3);
    Source endless{std::string(5000, 'x')};
    // Without a blank line the reader stops at 4096 of the 5000 bytes.
    EXPECT_EQ(ProxyReply_HttpAnswer(endless.Reader()).size(), 4096u);
    const struct {
        const char* answer;
        long status;
    } rows[] = {{"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 407 Auth", 407}, {"HTTP/1.1", 999},
                {"HTTP/1.1 -200 x", 999}, {"HTTP/1.1 1000 x", 999},   {"HTTP/1.1 abc", 999}};
    // A missing, negative, four-digit or non-numeric status reads as 999.
    for (const auto& row : rows) EXPECT_EQ(ProxyReply_HttpStatus(row.answer), row.status);
}

}  // namespace
