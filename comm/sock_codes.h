// The socket layer's result codes. They follow the layer's own convention, not StatusCode's:
// a socket number or a byte count (0 or positive) is success, these negative codes are
// failures, and the codes marked "minus" have a further number subtracted (a reply byte, a
// reply code, errno), so a caller compares them with <= or by their range.
#pragma once

enum SockCode : int {
    kSockOk = 0,
    // -1: a refused setting, an unknown protocol, no free table entry, a TLS connection asked
    // while a socket is open, a receive that failed or timed out, a name not resolved.
    kSockFailed = -1,
    kSockPortUnknown = -2,               // -2: Sock_Connect's port text not resolvable
    kSockNothingYet = -2,                // -2: Sock_RecvNow found nothing there yet
    kSockHostUnknown = -3,               // -3: Sock_Connect's host not resolvable
    kSockHttpNotSent = -9,               // -9: HTTP CONNECT request not sent completely
    kSockHttpNoAnswer = -10,             // -10: HTTP CONNECT request not answered
    kSockTlsFailed = -100,               // -100: TLS connection failed (libcurl's text kept)
    kSockTlsNoSocket = -101,             // -101: TLS connection's socket not obtained
    kSockNotInTable = -102,              // -102: the socket is not in the table
    kSockSocks4NotSent = -4060,          // -4060: SOCKS4 request not sent completely
    kSockSocks4Short = -4070,            // -4070: SOCKS4 reply shorter than 8 bytes
    kSockSocks4BadVersion = -4080,       // -4080 minus reply byte 0 (read as signed)
    kSockSocks4Refused = -4090,          // -4090 minus reply byte 1 (not 90)
    kSockSocks5GreetingNotSent = -5060,  // -5060: SOCKS5 greeting not sent completely
    kSockSocks5GreetingShort = -5070,    // -5070: SOCKS5 greeting reply not 2 bytes
    kSockSocks5GreetingRefused = -5080,  // -5080: SOCKS5 greeting reply not 05 00
    kSockSocks5RequestNotSent = -5090,   // -5090: SOCKS5 connect request not sent completely
    kSockSocks5ReplyShort = -5100,       // -5100: SOCKS5 connect reply short or malformed
    kSockSocks5Refused = -5110,          // -5110 minus the reply code
    kSockNotCreated = -6000,             // -6000 minus errno: the socket was not created
};

// The proxy handshakes' codes run from kSockSocks5Refused - 255 to kSockSocks4NotSent.
inline constexpr int kSockHandshakeFirst = -4000;
