// The proxies' answers to the socket layer's handshakes, read from a byte source: the SOCKS4
// reply, the SOCKS5 method choice and connect reply, and the HTTP CONNECT answer. Each reads
// exactly the bytes of its answer, so that no byte of the tunnel behind it is taken.
//
// Results: the socket layer's codes (comm/sock_codes.h): 0 (kSockOk) or a negative code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "comm/sock_codes.h"

// Reads up to count bytes into buf: the count read (fewer or 0 when the peer closed, failed
// or stayed silent). The handshake readers ask for exactly what they still need.
using ProxyReplyRead = std::function<int(uint8_t* buf, int count)>;

// The 8-byte SOCKS4 reply: kSockOk (0) granted; kSockSocks4Short (-4070) short;
// kSockSocks4BadVersion (-4080) - version byte (as signed) for a version other than 0;
// kSockSocks4Refused (-4090) - status for a status other than 90.
int ProxyReply_Socks4(const ProxyReplyRead& read);
// The SOCKS5 method choice: kSockOk (0) for version 5 and "no authentication";
// kSockSocks5GreetingShort (-5070) short; kSockSocks5GreetingRefused (-5080) otherwise.
int ProxyReply_Socks5Choice(const ProxyReplyRead& read);
// The SOCKS5 connect reply with its bound address (IPv4, name or IPv6) and port: kSockOk (0);
// kSockSocks5ReplyShort (-5100) short or an unknown address type; kSockSocks5Refused (-5110) -
// reply code for a refusal.
int ProxyReply_Socks5Connect(const ProxyReplyRead& read);
// The HTTP proxy's answer up to and with its blank line, read byte by byte, at most 4,096
// bytes ("" when nothing came).
std::string ProxyReply_HttpAnswer(const ProxyReplyRead& read);
// The status of an HTTP answer: the number after the first blank, 999 when it is missing or
// not within 1 ... 999.
long ProxyReply_HttpStatus(const std::string& answer);
