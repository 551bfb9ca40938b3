// The socket layer of the message protocol: a table of at most 64 open sockets (IPv4 TCP,
// or a TLS connection that libcurl opens in connect-only mode), each with one byte that a wait
// may have read ahead, and the proxies in front of them (SOCKS4, SOCKS5, HTTP CONNECT with or
// without Basic authorization, a NAT gateway).
//
// System errors: where a code or text carries the operating system's error number it is the
// errno value of the failing call (connect refused: -ECONNREFUSED, i.e. -111 on Linux). Codes
// that add an offset to it keep the offset: a socket that cannot be created gives -6000 - errno.
//
// Results: the socket layer's own codes (comm/sock_codes.h), not StatusCode: a socket or a
// count (0 or positive) is success, and each failure below is named there with its number
// (-1 kSockFailed, -102 kSockNotInTable, ...). Sock_Select has its own four results.
//
// Waits are bounded: connecting, each handshake read and a blocking receive give up after 30
// seconds. The configuration and the table are module-wide without locks: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/sock_codes.h"
#include "foundation/framework_settings.h"

// The classic proxy (ProxyType: None, SOCKS4, SOCKS5, HTTP Tunnel, HTTP Tunnel with
// Authorization, NAT) and the proxy that libcurl uses to reach the TLS URL (SecureProxyType)
// are the settings' own codes. SOCKS5 proxies resolve the host names they are given, both the
// classic one and the secure one.

// Results of Sock_Select.
enum SockSelectResult : int {
    kSockSelectError = 0,
    kSockSelectNothing = 1,
    kSockSelectClosed = 3,
    kSockSelectData = 4,
};

constexpr int kSockMaxSockets = 64;

// A set of at most 64 sockets without duplicates.
struct SockSet {
    int count = 0;
    int sockets[kSockMaxSockets] = {};
};

// Nothing to start on this system; kept so that callers keep their start-up step. Always 0.
int Sock_Startup();

// Sets the classic proxy. kSockOk (0); kSockFailed (-1) for a type above 5, a missing or empty host
// or port with a type other than 0, a host over 263 or a port over 71 characters, a user or
// password over 64 characters, or a control character in host, port or user agent. Type 0 stores an
// empty host and port. A user agent over 128 characters is cut.
[[nodiscard]] int Sock_SetProxy(int type, const char* host, const char* port,
                                const char* user_agent, const char* user, const char* password);

// Sets the proxy of the TLS connection; user and password may be null ("none"). kSockOk (0);
// kSockFailed (-1) for a
// type above 4, a missing host or port with a type other than 0, or texts over the limits of
// Sock_SetProxy.
[[nodiscard]] int Sock_SetSecureProxy(int type, const char* host, const char* port,
                                      const char* user_agent, const char* user,
                                      const char* password);

// Sets the URL that every connect opens as a TLS connection (null or empty: plain sockets).
// kSockOk (0); kSockFailed (-1) when it differs from the current one while a socket is open
// (nothing changes then).
[[nodiscard]] int Sock_SetTunnelUrl(const char* url);

// Sets the certificate-authority bundle of TLS connections (used when the file exists; else
// the system's store). 0.
int Sock_SetCaFile(const char* path);

// Stores the client-certificate setting text (not used). 0.
int Sock_SetCertificate(const char* text);

// Sets the TLS checks (both on until set); turning one off is logged as a warning. 0.
int Sock_SetSslVerify(bool verify_host, bool verify_peer);

// Connects to host and port ("tcp" or "udp") through the configured proxy or TLS URL: the new
// socket (0 or positive), or a negative code: kSockFailed (-1) unknown protocol, no free entry,
// or a TLS connection asked while a socket is open; kSockPortUnknown (-2) port not resolvable;
// kSockHostUnknown (-3) host not resolvable; kSockNotCreated (-6000) - errno socket not
// created; -errno connection failed; kSockTlsFailed (-100) TLS connection failed (libcurl's text
// in Sock_GetErrorText); kSockTlsNoSocket (-101) TLS socket not obtained; kSockSocks4NotSent
// (-4060) SOCKS4 request not sent; kSockSocks4Short (-4070) SOCKS4 reply short;
// kSockSocks4BadVersion (-4080) - byte 0 (signed) SOCKS4 reply byte 0 not 0; kSockSocks4Refused
// (-4090) - byte 1 SOCKS4 refused; kSockSocks5GreetingNotSent (-5060) SOCKS5 greeting not sent;
// kSockSocks5GreetingShort (-5070) greeting reply short; kSockSocks5GreetingRefused (-5080)
// greeting reply not 05 00; kSockSocks5RequestNotSent (-5090) SOCKS5 request not sent;
// kSockSocks5ReplyShort (-5100) connect reply short or malformed; kSockSocks5Refused (-5110) -
// reply code SOCKS5 refused; kSockHttpNotSent (-9) CONNECT not sent; kSockHttpNoAnswer (-10) no
// answer; -status CONNECT answered other than 200 (999 when the answer holds no status). A failure
// leaves no socket open.
[[nodiscard]] int Sock_Connect(const char* host, const char* port, const char* protocol);

// Sends all count bytes: the count sent (less when the connection failed: errno tells why;
// kSockFailed (-1) when nothing went out); kSockNotInTable (-102) when the socket is not in the
// table; on a TLS connection minus
// libcurl's code (-81 after 60 retries of 500 ms).
int Sock_Send(int socket, const void* bytes, int count);

// Receives: the read-ahead byte first, then what the socket gives (waiting at most 30 s when
// nothing was delivered yet). The count delivered, 0 when the peer closed or the read failed
// before anything was delivered; kSockFailed (-1) when the socket is not in the table.
int Sock_Recv(int socket, void* buf, int count);

// Receives without the read-ahead byte, waiting at most 30 s: the count, 0 when the peer
// closed, kSockFailed (-1) on an error or time-out, kSockNotInTable (-102) when the socket is
// not in the table.
int Sock_RecvRaw(int socket, void* buf, int count);

// Receives what is there without waiting, read-ahead byte first: the count, 0 when the peer
// closed, kSockNothingYet (-2) when nothing is there yet, kSockFailed (-1) on an error or a
// socket not in the table.
int Sock_RecvNow(int socket, void* buf, int count);

// Waits up to milliseconds for data on the sockets of set. 1 nothing arrived; 4 data on
// *socket (one byte is read ahead); 3 *socket was closed by the peer; 0 on an error. Sockets
// are served round-robin. A TLS connection's buffered data counts as arrived.
int Sock_Select(const SockSet* set, int* socket, int milliseconds);

// Closes a socket of the table (ending its TLS connection) and forgets it. kSockOk (0);
// kSockNotInTable (-102) when the socket is not in the table (it is left alone).
int Sock_Close(int socket);

// The error text of the last connect (empty when it had none); at most 1,023 characters.
std::string Sock_GetErrorText();

// "user:password", both parts URL-escaped (null counts as empty), for libcurl's proxy login.
std::string Sock_ProxyUserPwd(const char* user, const char* password);

// The base64 text (RFC 4648, "=" padding, NUL-terminated) of count bytes in out, by the one
// encoder (foundation/base64.h). 0; -1 when out_size is less than 4 characters per started
// group of 3 bytes plus the NUL.
[[nodiscard]] int Base64_Encode(char* out, size_t out_size, const void* bytes, size_t count);

// The IPv4 address (network order) of a host name or dotted numbers. kSockOk (0); kSockFailed
// (-1) when neither gives
// one (names with blanks or control characters are not looked up).
[[nodiscard]] int Sock_ResolveHost(const char* host, uint32_t* address);

// The socket type of a protocol name: "tcp" a stream, "udp" a datagram socket. kSockOk (0);
// kSockFailed (-1) otherwise.
[[nodiscard]] int Sock_ResolveProtocol(const char* name, int* socket_type);

// The port (host order) of a service name of the protocol or a decimal number 1 to 65535;
// "!!SockAny!!" gives 0. kSockOk (0); kSockFailed (-1) otherwise.
[[nodiscard]] int Sock_ResolvePort(const char* port, const char* protocol, uint16_t* number);

// The table position of an open socket, or -1.
int Sock_FindEntry(int socket);

// True when the socket is an open connected stream (every TCP and TLS connection).
bool Sock_IsConnectedStream(int socket);

// Set operations; adding to a full set or adding a member again does nothing.
void Sock_SetAdd(SockSet* set, int socket);
void Sock_SetRemove(SockSet* set, int socket);
void Sock_SetClear(SockSet* set);
bool Sock_IsInSet(const SockSet* set, int socket);
