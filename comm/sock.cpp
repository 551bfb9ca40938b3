/*
 * Keeps a table of open sockets and gives connect, send, receive, select and close one form over
 * plain sockets and libcurl TLS connections. Sock_Connect opens the connection, enters it in the
 * table and then runs the proxy handshake, which already sends and receives through that table.
 * The proxy, tunnel and certificate-check settings are globals read while connecting, so they must
 * be set before Sock_Connect. Sock_Select may read one byte ahead to tell data from a closed peer;
 * that byte waits in the entry for the next receive that honours it. The shared state has no locks
 * here.
 */
#include "comm/sock.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "comm/curl_setup.h"
#include "comm/proxy_reply.h"
#include "foundation/base64.h"
#include "foundation/log.h"
#include "platform/core/threads.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kHostCapacity = 263;  // characters, as the 264-byte field held
constexpr size_t kPortCapacity = 71;
constexpr size_t kUserAgentCapacity = 128;
// A longer user name or password is refused, because a cut one would just fail at the proxy; a
// longer user agent is cut instead.
constexpr size_t kCredentialCapacity = 64;
constexpr size_t kErrorTextCapacity = 1023;
constexpr size_t kProxyAnswerShown = 928;
constexpr long kHttpUnauthorized = 401;
constexpr long kHttpProxyAuthRequired = 407;
constexpr int kWaitSeconds = 30;
// Longest single poll in the waiting loops. After a slice the loop tries the connection itself
// again, which matters for TLS, where data can be ready although the socket shows nothing.
constexpr int kSliceMs = 500;
// Counted over one whole Sock_Send: 60 waits of up to 500 ms make about 30 seconds, in line with
// kWaitSeconds.
constexpr int kTlsRetries = 60;

// Owns the libcurl handle and, through it, the socket. libcurl keeps a pointer to the error
// buffer, so the object must stay at one address while the handle lives; it is therefore handed on
// by unique_ptr and not moved itself.
struct TlsConnection {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = "";
    ~TlsConnection() {
        if (curl) curl_easy_cleanup(curl);  // also closes the socket
    }
};

// One slot of the table. The read-ahead byte in pushback counts only while pushback_count is 1.
// When tls is set, libcurl owns the descriptor in socket and the slot must not close it directly.
struct SockEntry {
    int socket = -1;  // -1 marks a free entry: 0 is a valid descriptor on Linux
    int state = 0;    // 2 connected stream, 5 datagram
    uint8_t pushback = 0;
    int pushback_count = 0;
    std::unique_ptr<TlsConnection> tls;
};

constexpr int kStateStream = 2;
constexpr int kStateDatagram = 5;

// Settings of one proxy, used for both the classic and the secure one. The texts are copies, so
// the caller's strings may go away after the setter returns.
struct ProxyConfig {
    int type = 0;
    std::string host;
    std::string port;
    std::string user_agent;
    std::string user;
    std::string password;
    bool has_user = false;  // secure proxy: a user of "none" differs from an empty one
    bool has_password = false;
};

SockEntry g_entries[kSockMaxSockets];
// The sets repeat what the table holds: Sock_Connect adds a socket to g_all and to one of the
// other two, and Sock_Close removes it from all three. They have the table's capacity, so an entry
// that found a slot also finds room here.
SockSet g_all;
SockSet g_streams;
SockSet g_datagrams;
// Slot at which the next Sock_Select starts looking, so that a busy connection in a low slot
// cannot starve the later ones.
int g_next_scan = 0;

// The classic proxy is spoken to by the handshakes below; the secure one is handed to libcurl.
// With a tunnel URL both can apply: libcurl passes the secure proxy, and the classic handshake
// then runs inside the TLS connection.
ProxyConfig g_proxy;
ProxyConfig g_secure;
// A non-empty URL switches Sock_Connect from a plain socket to TLS.
std::string g_tunnel_url;
std::string g_ca_file;
std::string g_certificate;
bool g_verify_host = true;
bool g_verify_peer = true;
// Belongs to the latest Sock_Connect, which clears it first. It is filled for TLS failures and
// HTTP proxy refusals; other failures are told by the return code alone.
std::string g_error_text;

void SetErrorText(const std::string& text) {
    g_error_text = text.substr(0, kErrorTextCapacity);
}

// Keeps carriage returns and line feeds out of the texts that HandshakeHttp puts into its request,
// where they would start a new header line. The text must not be null.
bool HasControl(const char* text) {
    for (const char* p = text; *p; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A host text we may resolve or put into a request line: no blanks or control characters.
bool HostUsable(const char* host) {
    if (!host || !*host || std::strlen(host) > kHostCapacity || HasControl(host)) return false;
    return std::strchr(host, ' ') == nullptr;
}

bool AnyOpen() {
    return g_all.count > 0;
}

SockEntry* EntryOf(int socket) {
    const int i = Sock_FindEntry(socket);
    return i < 0 ? nullptr : &g_entries[i];
}

// Never below 0, because poll takes a negative time-out as waiting without end.
int RemainingMs(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// One receive without waiting: the count (> 0), 0 when the peer closed, -2 when nothing is
// there, -1 on an error.
int ReceiveOnce(SockEntry& e, uint8_t* buf, int count) {
    // curl_easy_recv does not wait either. It reports a closed connection as CURLE_OK with 0
    // bytes, which gives the same 0 as recv below.
    if (e.tls) {
        size_t got = 0;
        const CURLcode rc = curl_easy_recv(e.tls->curl, buf, static_cast<size_t>(count), &got);
        if (rc == CURLE_AGAIN) return kSockNothingYet;
        if (rc != CURLE_OK) return kSockFailed;
        return static_cast<int>(got);
    }
    for (;;) {
        // ConnectPlain leaves the socket in blocking mode, so the flag on this call is what keeps
        // it from waiting.
        const ssize_t n = recv(e.socket, buf, static_cast<size_t>(count), MSG_DONTWAIT);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kSockNothingYet;
        return kSockFailed;
    }
}

// Receives into buf: the read-ahead byte first (when use_pushback), then what the socket has.
// Waits for the first byte only, until deadline, and only when wait is set. The count, 0 when
// the peer closed before anything came, -1 on an error or time-out, -2 when nothing was there
// and no wait was asked.
int Receive(SockEntry& e, uint8_t* buf, int count, bool use_pushback, bool wait,
            SteadyClock::time_point deadline) {
    if (count <= 0) return 0;
    int delivered = 0;
    // The byte read ahead by Sock_Select comes before what the socket holds. With count 10, one
    // such byte and 4 bytes in the socket, the result is 5; with an empty socket it is 1.
    if (use_pushback && e.pushback_count > 0) {
        buf[0] = e.pushback;
        e.pushback_count = 0;
        delivered = 1;
        if (count == 1) return 1;
    }
    for (;;) {
        const int n = ReceiveOnce(e, buf + delivered, count - delivered);
        if (n > 0) return delivered + n;
        // A close or an error found after the read-ahead byte is not lost: the next call meets it
        // again.
        if (delivered > 0) return delivered;  // never wait once something was delivered
        if (n == 0 || n == kSockFailed) return n;
        if (!wait) return kSockNothingYet;
        const int left = RemainingMs(deadline);
        if (left <= 0) {
            errno = ETIMEDOUT;
            return kSockFailed;
        }
        pollfd p{e.socket, POLLIN, 0};
        // The poll's outcome is not examined beyond failure. Whether it saw data, ran out or was
        // interrupted, the loop tries to receive again and then checks the deadline.
        if (poll(&p, 1, std::min(left, kSliceMs)) < 0 && errno != EINTR) return kSockFailed;
    }
}

SteadyClock::time_point WaitDeadline() {
    return SteadyClock::now() + std::chrono::seconds(kWaitSeconds);
}

// Receives exactly count bytes of a handshake reply, waiting at most 30 seconds in all; the
// count received (less when the peer closed, failed or stayed silent).
int ReceiveExact(int socket, uint8_t* buf, int count) {
    SockEntry* e = EntryOf(socket);
    if (!e) return 0;
    const auto deadline = WaitDeadline();
    int got = 0;
    while (got < count) {
        // Asks for no more than what is missing, so bytes that follow the handshake reply stay in
        // the connection for the session.
        const int n = Receive(*e, buf + got, count - got, true, true, deadline);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

bool SendAll(int socket, const void* bytes, int count) {
    return Sock_Send(socket, bytes, count) == count;
}

// Gives 0 or a positive errno value. The address is in network order already, the port in host
// order. The socket stays open on failure; closing it is the caller's part.
int ConnectPlain(int socket, uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = address;
    const int flags = fcntl(socket, F_GETFL);
    // Non-blocking just for the connect, so that the wait can be limited to 30 seconds instead of
    // the system's own, often much longer time.
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int err = 0;
    if (connect(socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            const auto deadline = WaitDeadline();
            // Preset for the ways out of the loop that bring no answer: it stays when poll runs
            // out, and a writable socket replaces it with the real outcome.
            err = ETIMEDOUT;
            for (;;) {
                pollfd p{socket, POLLOUT, 0};
                const int n = poll(&p, 1, RemainingMs(deadline));
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) {
                    socklen_t len = sizeof err;
                    // A socket also becomes writable when the connect has failed; SO_ERROR tells
                    // the two apart, with 0 for connected.
                    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                }
                break;
            }
        }
    }
    // Back to blocking mode, on which Sock_Send and the send time-out set below rely.
    fcntl(socket, F_SETFL, flags);
    if (err == 0) {
        // A peer that stops reading must not block a send for ever.
        timeval tv{kWaitSeconds, 0};
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    return err;
}

// Opens the TLS connection to the tunnel URL; 0 with the connection and its socket, -100 or
// -101 with the error text set.
int ConnectTls(std::unique_ptr<TlsConnection>* out, int* socket) {
    (void)CurlSetup_Start();
    // Owns the handle from here on, so each early return below also cleans up the connection.
    auto tls = std::make_unique<TlsConnection>();
    tls->curl = curl_easy_init();
    if (!tls->curl) {
        SetErrorText("Could not create the TLS connection");
        return kSockTlsFailed;
    }
    CURL* c = tls->curl;
    curl_easy_setopt(c, CURLOPT_URL, g_tunnel_url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // curl_easy_perform then stops after the connection and the TLS handshake and sends no HTTP
    // request; curl_easy_send and curl_easy_recv carry the bytes afterwards.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for its time-outs, which do not mix with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kWaitSeconds));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, tls->error);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, g_verify_peer ? 1L : 0L);
    // The host name check is value 2 in libcurl, not 1.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, g_verify_host ? 2L : 0L);
    if (!g_verify_host || !g_verify_peer) {
        Log_Write(3, "SOCK: Warning: TLS connection without certificate checks");
    }
    // A missing or unreadable file is passed over, and libcurl then uses its own default
    // certificates.
    if (!g_ca_file.empty() && access(g_ca_file.c_str(), R_OK) == 0) {
        curl_easy_setopt(c, CURLOPT_CAINFO, g_ca_file.c_str());
    }
    // Declared out here so that it can be wiped after the transfer on success and failure alike.
    std::string login;
    if (g_secure.type == kSecureProxyNone) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");  // no proxy from the environment either
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, g_secure.host.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYTYPE,
                         static_cast<long>(CurlSetup_ProxyKind(g_secure.type)));
        curl_easy_setopt(c, CURLOPT_PROXYPORT, std::strtol(g_secure.port.c_str(), nullptr, 10));
        // Three cases: a null user gives the login ":", which stands for the system's log-on; an
        // empty user sends no login; a named user sends the name and password.
        if (!g_secure.has_user || !g_secure.user.empty()) {
            login = Sock_ProxyUserPwd(g_secure.has_user ? g_secure.user.c_str() : nullptr,
                                      g_secure.has_password ? g_secure.password.c_str() : nullptr);
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
            curl_easy_setopt(c, CURLOPT_PROXYUSERPWD, login.c_str());
        }
    }
    const CURLcode rc = curl_easy_perform(c);
    OPENSSL_cleanse(login.data(), login.size());
    if (rc != CURLE_OK) {
        // libcurl does not fill the buffer for every failure, so the general text for the code
        // stands in when it is empty.
        SetErrorText(tls->error[0] ? tls->error : curl_easy_strerror(rc));
        Log_Write(3, "SOCK: TLS connection failed: %s", g_error_text.c_str());
        return kSockTlsFailed;
    }
    curl_socket_t active = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &active) != CURLE_OK ||
        active == CURL_SOCKET_BAD) {
        SetErrorText(tls->error);
        return kSockTlsNoSocket;
    }
    *socket = static_cast<int>(active);
    *out = std::move(tls);
    return 0;
}

// The handshake replies come from the socket, waiting at most 30 seconds for each part.
ProxyReplyRead ReplyFrom(int socket) {
    return [socket](uint8_t* buf, int count) { return ReceiveExact(socket, buf, count); };
}

// SOCKS4 carries an IPv4 address and no name, which is why Sock_Connect resolves the target before
// it calls this.
int HandshakeSocks4(int socket, uint32_t address, uint16_t port) {
    // Version 4, command 1 for connect, then the port with its high byte first: port 60000 becomes
    // 234 and 96.
    uint8_t request[9] = {4, 1, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    std::memcpy(request + 4, &address, 4);  // already in network order
    request[8] = 0;                         // empty user id
    if (!SendAll(socket, request, sizeof request)) return kSockSocks4NotSent;
    return ProxyReply_Socks4(ReplyFrom(socket));
}

int HandshakeSocks5(int socket, const std::string& host, uint16_t port) {
    // Version 5 with one method on offer, 0 for no authentication, so a proxy that insists on a
    // login ends the handshake here.
    const uint8_t greeting[3] = {5, 1, 0};
    if (!SendAll(socket, greeting, sizeof greeting)) return kSockSocks5GreetingNotSent;
    const int choice = ProxyReply_Socks5Choice(ReplyFrom(socket));
    if (choice != 0) return choice;

    // Address type 3 sends the name, and the proxy resolves it. For "localhost" and a port the
    // request has 5 + 9 + 2 = 16 bytes. It contains a zero byte, so its length must come from
    // size().
    std::string request = {5, 1, 0, 3, static_cast<char>(host.size())};
    request += host;
    request += static_cast<char>(port >> 8);
    request += static_cast<char>(port & 0xFF);
    if (!SendAll(socket, request.data(), static_cast<int>(request.size())))
        return kSockSocks5RequestNotSent;
    return ProxyReply_Socks5Connect(ReplyFrom(socket));
}

// Reads the proxy's answer up to its blank line, byte by byte so that nothing of the tunnel
// behind it is taken, within one wait of 30 seconds.
std::string ReadProxyAnswer(int socket) {
    SockEntry* e = EntryOf(socket);
    if (!e) return {};
    // One deadline for the whole answer: a proxy that sends a byte now and then cannot stretch the
    // wait, as a new deadline for each byte would let it.
    const auto deadline = WaitDeadline();
    return ProxyReply_HttpAnswer([e, deadline](uint8_t* buf, int count) {
        return Receive(*e, buf, count, true, true, deadline);
    });
}

// What a proxy's refusal of the tunnel means to the user, after its answer; empty for a status
// that says nothing about the log-in (401 is what some proxies answer a wrong one with).
std::string RefusalWords(long status, bool login_sent) {
    if (status != kHttpProxyAuthRequired && status != kHttpUnauthorized) return {};
    if (login_sent)
        return "\n\nThe proxy refused the tunnel's user name or password: Options > "
               "Communication.";
    return "\n\nThe proxy asks for a user name and password: choose \"HTTP Tunnel with "
           "Authorization\" in Options > Communication.";
}

// Gives 0 for status 200 and the negated status for another one, so 407 becomes -407. An error
// text is set from status 300 up.
int HandshakeHttp(int socket, int type, const std::string& host, uint16_t port) {
    const std::string target = host + ":" + std::to_string(port);
    std::string request = "CONNECT " + target + "/ HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!g_proxy.user_agent.empty()) request += "User-agent: " + g_proxy.user_agent + "\r\n";
    if (type == kProxyHttpTunnelAuth && !g_proxy.user.empty()) {
        std::string login = g_proxy.user + ":" + g_proxy.password;
        // One character more than the encoded length, for the closing zero that Base64_Encode
        // demands; going through c_str() below leaves it out of the header.
        std::string encoded(Base64_Length(login.size()) + 1, '\0');
        (void)Base64_Encode(encoded.data(), encoded.size(), login.data(), login.size());
        request += "Proxy-authorization: Basic " + std::string(encoded.c_str()) + "\r\n";
        OPENSSL_cleanse(login.data(), login.size());
        OPENSSL_cleanse(encoded.data(), encoded.size());
    }
    request += "\r\n";
    // The outcome is kept first so that the request, which may hold the login, is wiped before the
    // failure return too.
    const bool sent = SendAll(socket, request.data(), static_cast<int>(request.size()));
    OPENSSL_cleanse(request.data(), request.size());
    if (!sent) return kSockHttpNotSent;

    const std::string answer = ReadProxyAnswer(socket);
    if (answer.empty()) return kSockHttpNoAnswer;
    const long status = ProxyReply_HttpStatus(answer);
    if (status == 200) return 0;
    if (status >= 300) {
        const std::string head = "Unexpected HTTP proxy response:\n\n";
        const std::string words =
            RefusalWords(status, type == kProxyHttpTunnelAuth && !g_proxy.user.empty());
        // The words must fit behind the answer, which gives way to them.
        const size_t shown =
            std::min(kProxyAnswerShown, kErrorTextCapacity - head.size() - words.size());
        // The heading takes 33 characters and the words for a refused login 80, so 1023 - 33 - 80
        // = 910 characters of the answer fit. Without words 990 would fit, and the limit of 928
        // applies.
        SetErrorText(head + answer.substr(0, shown) + words);
    }
    Log_Write(3, "SOCK: HTTP proxy answered %ld", status);
    return static_cast<int>(-status);
}

// Finds a free slot without reserving it: the slot is taken once the caller stores the socket. -1
// when the table is full.
int TakeEntry() {
    for (int i = 0; i < kSockMaxSockets; ++i) {
        if (g_entries[i].socket < 0) return i;
    }
    return -1;
}

// Refuses a text that is too long instead of cutting it; a text of exactly the capacity passes.
// Null passes as an empty text, so callers that must tell the two apart keep a flag of their own.
bool CopyLimited(const char* text, size_t capacity, std::string* out) {
    if (text && std::strlen(text) > capacity) return false;
    *out = text ? text : "";
    return true;
}

}  // namespace

int Sock_Startup() {
    (void)CurlSetup_Start();
    return 0;
}

int Sock_SetProxy(int type, const char* host, const char* port, const char* user_agent,
                  const char* user, const char* password) {
    if (type < kProxyNone || type > kProxyNat) return kSockFailed;
    // Collected in a local and moved into place at the end, so a refused call leaves the former
    // proxy settings as they were.
    ProxyConfig c;
    c.type = type;
    // For no proxy, host and port are neither checked nor stored.
    if (type != kProxyNone) {
        if (!host || !*host || !port || !*port) return kSockFailed;
        if (!CopyLimited(host, kHostCapacity, &c.host) || HasControl(host)) return kSockFailed;
        if (!CopyLimited(port, kPortCapacity, &c.port) || HasControl(port)) return kSockFailed;
    }
    if (user_agent && HasControl(user_agent)) return kSockFailed;
    c.user_agent = std::string(user_agent ? user_agent : "").substr(0, kUserAgentCapacity);
    if (!CopyLimited(user, kCredentialCapacity, &c.user)) return kSockFailed;
    if (!CopyLimited(password, kCredentialCapacity, &c.password)) return kSockFailed;
    c.has_user = user != nullptr;
    c.has_password = password != nullptr;
    g_proxy = std::move(c);
    return 0;
}

int Sock_SetSecureProxy(int type, const char* host, const char* port, const char* user_agent,
                        const char* user, const char* password) {
    if (type < kSecureProxyNone || type > kSecureProxyHttps) return kSockFailed;
    ProxyConfig c;
    c.type = type;
    if (type != kSecureProxyNone && (!host || !port)) return kSockFailed;
    // Checks the copy and not the argument, because host may be null here when the type is none.
    if (!CopyLimited(host, kHostCapacity, &c.host) || HasControl(c.host.c_str()))
        return kSockFailed;
    if (!CopyLimited(port, kPortCapacity, &c.port) || HasControl(c.port.c_str()))
        return kSockFailed;
    c.user_agent = std::string(user_agent ? user_agent : "").substr(0, kUserAgentCapacity);
    if (!CopyLimited(user, kCredentialCapacity, &c.user)) return kSockFailed;
    if (!CopyLimited(password, kCredentialCapacity, &c.password)) return kSockFailed;
    c.has_user = user != nullptr;
    c.has_password = password != nullptr;
    g_secure = std::move(c);
    return 0;
}

int Sock_SetTunnelUrl(const char* url) {
    const std::string wanted = url ? url : "";
    // The URL decides between TLS and plain sockets, so it cannot change while a connection is
    // open. Setting the same URL again passes at any time.
    if (wanted != g_tunnel_url && AnyOpen()) return kSockFailed;
    g_tunnel_url = wanted;
    return 0;
}

int Sock_SetCaFile(const char* path) {
    // The path is not tested here; ConnectTls looks at the file when it connects.
    g_ca_file = path ? path : "";
    return 0;
}

int Sock_SetCertificate(const char* text) {
    g_certificate = text ? text : "";
    return 0;
}

int Sock_SetSslVerify(bool verify_host, bool verify_peer) {
    // Read when a TLS connection is opened; one that is already open is not checked again.
    g_verify_host = verify_host;
    g_verify_peer = verify_peer;
    if (!verify_host || !verify_peer) {
        Log_Write(3, "SOCK: Warning: TLS checks turned off (verify host %s, verify peer %s)",
                  verify_host ? "on" : "off", verify_peer ? "on" : "off");
    }
    return 0;
}

// Gives the socket (0 or higher) or a negative code. The parts are checked and the target resolved
// before anything is opened, so the early returns have nothing to close.
int Sock_Connect(const char* host, const char* port, const char* protocol) {
    g_error_text.clear();
    if (!protocol) return kSockFailed;
    if (!HostUsable(host)) return kSockHostUnknown;
    if (!port || std::strlen(port) > kPortCapacity) return kSockPortUnknown;
    const std::string target_host = host;
    const int type = g_proxy.type;

    uint32_t target_address = 0;
    uint16_t target_port = 0;
    // SOCKS4 needs the target as an address. For SOCKS5 and the HTTP tunnel the port is enough,
    // since the proxy gets the name and can know hosts that this machine cannot resolve.
    if (type == kProxySocks4) {
        if (Sock_ResolveHost(host, &target_address) != 0) return kSockHostUnknown;
        if (Sock_ResolvePort(port, protocol, &target_port) != 0) return kSockPortUnknown;
    } else if (type == kProxySocks5 || type == kProxyHttpTunnel || type == kProxyHttpTunnelAuth) {
        if (Sock_ResolvePort(port, protocol, &target_port) != 0) return kSockPortUnknown;
        // The SOCKS5 request carries the name's length in one byte.
        if (type == kProxySocks5 && target_host.size() > 255) return kSockHostUnknown;
    }
    // Where the plain connection goes: to the target itself or, with a proxy type set, to the
    // proxy. The TLS branch below uses neither, as its destination is in the tunnel URL.
    const std::string connect_host = type == kProxyNone ? target_host : g_proxy.host;
    const std::string connect_port = type == kProxyNone ? std::string(port) : g_proxy.port;

    int socket = -1;
    int socket_type = SOCK_STREAM;
    std::unique_ptr<TlsConnection> tls;
    if (!g_tunnel_url.empty()) {
        // The TLS tunnel must be the one open connection.
        if (AnyOpen()) return kSockFailed;
        const int rc = ConnectTls(&tls, &socket);
        if (rc != 0) return rc;
    } else {
        if (Sock_ResolveProtocol(protocol, &socket_type) != 0) return kSockFailed;
        uint16_t number = 0;
        if (Sock_ResolvePort(connect_port.c_str(), protocol, &number) != 0) return kSockPortUnknown;
        uint32_t address = 0;
        if (Sock_ResolveHost(connect_host.c_str(), &address) != 0) return kSockHostUnknown;
        // Close-on-exec keeps programs started later from inheriting the connection and holding it
        // open.
        socket = ::socket(AF_INET, socket_type | SOCK_CLOEXEC, 0);
        if (socket < 0) return kSockNotCreated - errno;
        const int err = ConnectPlain(socket, address, number);
        if (err != 0) {
            close(socket);
            Log_Write(3, "SOCK: Connect to %s:%s failed (errno %d)", connect_host.c_str(),
                      connect_port.c_str(), err);
            // The errno value negated: on Linux a refused connection, errno 111, gives -111.
            return -err;
        }
    }

    const int slot = TakeEntry();
    if (slot < 0) {
        // A TLS socket is closed by the destructor of tls when the function returns; closing it
        // here as well would close the number twice.
        if (!tls) close(socket);
        return kSockFailed;
    }
    SockEntry& e = g_entries[slot];
    // Entered before the handshake, because SendAll and ReceiveExact find the connection through
    // the table.
    e.socket = socket;
    e.state = socket_type == SOCK_STREAM ? kStateStream : kStateDatagram;
    e.pushback_count = 0;
    e.tls = std::move(tls);
    Sock_SetAdd(&g_all, socket);
    Sock_SetAdd(e.state == kStateStream ? &g_streams : &g_datagrams, socket);

    int rc = 0;
    switch (type) {
        case kProxySocks4:
            rc = HandshakeSocks4(socket, target_address, target_port);
            break;
        case kProxySocks5:
            rc = HandshakeSocks5(socket, target_host, target_port);
            break;
        case kProxyHttpTunnel:
        case kProxyHttpTunnelAuth:
            rc = HandshakeHttp(socket, type, target_host, target_port);
            break;
        // No handshake for no proxy and for NAT: with NAT the connection to the configured address
        // already serves as the one to the target.
        default:
            break;
    }
    if (rc != 0) {
        Log_Write(3, "SOCK: Proxy handshake failed (%d)", rc);
        (void)Sock_Close(socket);
        return rc;
    }
    return socket;
}

// Gives the number of bytes sent, which on a plain socket can be less than count when the
// connection fails midway; SendAll therefore compares the two. Over TLS a failure gives a negative
// libcurl code even when part of the bytes has gone out.
int Sock_Send(int socket, const void* bytes, int count) {
    SockEntry* e = EntryOf(socket);
    if (!e) return kSockNotInTable;
    if (count <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    int sent = 0;
    if (!e->tls) {
        while (sent < count) {
            const ssize_t n =
                send(socket, p + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<int>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // Also reached when the 30-second send time-out set by ConnectPlain runs out.
                break;
            }
        }
        return sent > 0 ? sent : -1;
    }
    int retries = 0;
    while (sent < count) {
        size_t n = 0;
        const CURLcode rc =
            curl_easy_send(e->tls->curl, p + sent, static_cast<size_t>(count - sent), &n);
        if (rc == CURLE_OK) {
            sent += static_cast<int>(n);
            continue;
        }
        // When the waits are used up the code is that of CURLE_AGAIN, so the result is -81; other
        // errors end the send at once.
        if (rc != CURLE_AGAIN || ++retries > kTlsRetries) return -static_cast<int>(rc);
        // Wait up to 500 ms for room, keeping the calling thread's window alive.
        const auto until = SteadyClock::now() + std::chrono::milliseconds(kSliceMs);
        for (;;) {
            pollfd pfd{socket, POLLOUT, 0};
            // Polls at most 10 ms at a time so that pending window messages are handled between
            // the polls.
            if (poll(&pfd, 1, std::min(10, RemainingMs(until))) > 0) break;
            plat::PumpPending(200);
            if (RemainingMs(until) <= 0) break;
        }
    }
    return sent;
}

int Sock_Recv(int socket, void* buf, int count) {
    SockEntry* e = EntryOf(socket);
    if (!e) return kSockFailed;
    const int n = Receive(*e, static_cast<uint8_t*>(buf), count, true, true, WaitDeadline());
    // A close, an error and a time-out all give 0 here; callers that must tell them apart use
    // Sock_RecvRaw. A socket that is not in the table still gives a negative code.
    return n < 0 ? 0 : n;
}

int Sock_RecvRaw(int socket, void* buf, int count) {
    SockEntry* e = EntryOf(socket);
    if (!e) return kSockNotInTable;
    // Leaves a byte read ahead by Sock_Select where it is, for a later Sock_Recv or Sock_RecvNow.
    return Receive(*e, static_cast<uint8_t*>(buf), count, false, true, WaitDeadline());
}

int Sock_RecvNow(int socket, void* buf, int count) {
    SockEntry* e = EntryOf(socket);
    if (!e) return kSockFailed;
    // Nothing there gives kSockNothingYet at once. The deadline is a mere filler, since it is not
    // looked at without waiting.
    return Receive(*e, static_cast<uint8_t*>(buf), count, true, false, SteadyClock::now());
}

// Waits until a socket of the set has data, has closed or has failed, and names it in *socket.
// *socket is left alone when the time runs out or the set holds no open socket.
int Sock_Select(const SockSet* set, int* socket, int milliseconds) {
    if (!set || !socket) return kSockSelectError;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    bool first_pass = true;
    for (;;) {
        pollfd fds[kSockMaxSockets];
        int slot_of[kSockMaxSockets];
        int count = 0;
        bool buffered = false;  // a read-ahead byte, or a TLS connection that may hold data
        for (int i = 0; i < kSockMaxSockets; ++i) {
            const SockEntry& e = g_entries[i];
            if (e.socket < 0 || !Sock_IsInSet(set, e.socket)) continue;
            fds[count] = pollfd{e.socket, POLLIN, 0};
            slot_of[count++] = i;
            if (e.pushback_count > 0 || e.tls) buffered = true;
        }
        // With no open socket of the set nothing could ever arrive, so this is an error and not a
        // wait.
        if (count == 0) return kSockSelectError;
        // poll sees neither the read-ahead byte nor data that TLS has already taken from the
        // socket, so the first pass does not wait when either is possible. Later passes wait 500
        // ms at most before TLS is tried again.
        const int timeout = first_pass && buffered ? 0 : std::min(RemainingMs(deadline), kSliceMs);
        first_pass = false;
        const int n = poll(fds, static_cast<nfds_t>(count), timeout);
        if (n < 0 && errno != EINTR) return kSockSelectError;

        short events[kSockMaxSockets] = {};
        // fds is packed while events goes by table slot, hence slot_of. After an interrupted poll
        // revents is not to be used and counts as 0.
        for (int k = 0; k < count; ++k) events[slot_of[k]] = n > 0 ? fds[k].revents : 0;
        for (int step = 0; step < kSockMaxSockets; ++step) {
            // Starts behind the slot that was reported last and wraps around: after slot 3 the
            // scan begins at 4 and comes to 3 at the end.
            const int i = (g_next_scan + step) % kSockMaxSockets;
            SockEntry& e = g_entries[i];
            if (e.socket < 0 || !Sock_IsInSet(set, e.socket)) continue;
            const bool maybe = e.pushback_count > 0 || e.tls ||
                               (events[i] & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
            if (!maybe) continue;
            int result = kSockSelectData;
            if (e.pushback_count == 0) {
                // poll calls a closed connection readable too. Reading one byte settles it: a byte
                // means data and is kept for the next receive, 0 means closed.
                const int got = ReceiveOnce(e, &e.pushback, 1);
                if (got == kSockNothingYet)
                    continue;  // nothing after all (a TLS record still incomplete)
                if (got == 1) {
                    e.pushback_count = 1;
                } else {
                    result = got == 0 ? kSockSelectClosed : kSockSelectError;
                }
            }
            g_next_scan = (i + 1) % kSockMaxSockets;
            *socket = e.socket;
            return result;
        }
        // Checked after the scan, so a time of 0 still makes one full pass.
        if (RemainingMs(deadline) <= 0) return kSockSelectNothing;
    }
}

int Sock_Close(int socket) {
    SockEntry* e = EntryOf(socket);
    if (!e) return kSockNotInTable;
    if (e->tls) {
        // Destroying the connection lets libcurl close the socket. A close() in addition could hit
        // an unrelated descriptor that has been given the same number meanwhile.
        e->tls.reset();
    } else {
        close(socket);
    }
    Sock_SetRemove(&g_all, socket);
    Sock_SetRemove(&g_streams, socket);
    Sock_SetRemove(&g_datagrams, socket);
    // Frees the slot. The system hands out descriptor numbers again, so an entry left behind would
    // be taken for a later connection.
    e->socket = -1;
    e->state = 0;
    e->pushback_count = 0;
    return 0;
}

std::string Sock_GetErrorText() {
    return g_error_text;
}

// libcurl decodes percent codes in this login, so both parts are escaped and a colon in the name
// cannot be taken for the separator: "a:b" and "c" give "a%3Ab:c". Null for both gives ":".
std::string Sock_ProxyUserPwd(const char* user, const char* password) {
    (void)CurlSetup_Start();
    auto escape = [](const char* text) {
        std::string out;
        if (!text || !*text) return out;
        char* escaped = curl_easy_escape(nullptr, text, static_cast<int>(std::strlen(text)));
        if (escaped) {
            out = escaped;
            curl_free(escaped);
        }
        return out;
    };
    return escape(user) + ":" + escape(password);
}

int Base64_Encode(char* out, size_t out_size, const void* bytes, size_t count) {
    // out_size must include room for the closing zero. The limit on count keeps the encoded
    // length, about a third more than the input, within an int.
    if (!out || count > INT32_MAX / 2 || out_size < Base64_Length(count) + 1) return -1;
    (void)Base64_EncodeInto(out, bytes, count);
    return 0;
}

int Sock_ResolveHost(const char* host, uint32_t* address) {
    if (!HostUsable(host) || !address) return kSockFailed;
    addrinfo hints{};
    // IPv4 only, as the sockets and the SOCKS4 request here have no room for an IPv6 address. The
    // first address found is taken and stays in network order.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return kSockFailed;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return 0;
}

int Sock_ResolveProtocol(const char* name, int* socket_type) {
    if (!name || !socket_type) return kSockFailed;
    if (strcasecmp(name, "tcp") == 0) {
        *socket_type = SOCK_STREAM;
        return 0;
    }
    if (strcasecmp(name, "udp") == 0) {
        *socket_type = SOCK_DGRAM;
        return 0;
    }
    return kSockFailed;
}

// Takes a service name or a decimal number: "60000" gives 60000, while "0", "65536" and "80x" are
// refused. The result is in host order.
int Sock_ResolvePort(const char* port, const char* protocol, uint16_t* number) {
    if (!port || !*port || !number) return kSockFailed;
    // This special name gives port 0, which as a plain number is refused below.
    if (std::strcmp(port, "!!SockAny!!") == 0) {
        *number = 0;
        return 0;
    }
    servent entry{};
    servent* found = nullptr;
    char buf[1024];
    if (getservbyname_r(port, protocol ? protocol : "tcp", &entry, buf, sizeof buf, &found) == 0 &&
        found) {
        *number = ntohs(static_cast<uint16_t>(found->s_port));
        return 0;
    }
    // strtol alone would accept blanks, a sign and trailing letters. The limit of five digits also
    // keeps the value far from overflow.
    if (std::strspn(port, "0123456789") != std::strlen(port) || std::strlen(port) > 5)
        return kSockFailed;
    const long value = std::strtol(port, nullptr, 10);
    if (value < 1 || value > 65535) return kSockFailed;
    *number = static_cast<uint16_t>(value);
    return 0;
}

int Sock_FindEntry(int socket) {
    // Free slots hold -1, so a negative number would otherwise match one of them.
    if (socket < 0) return -1;
    for (int i = 0; i < kSockMaxSockets; ++i) {
        if (g_entries[i].socket == socket) return i;
    }
    return -1;
}

bool Sock_IsConnectedStream(int socket) {
    return Sock_IsInSet(&g_streams, socket);
}

void Sock_SetAdd(SockSet* set, int socket) {
    // A duplicate or a full set is passed over without a word; the caller gets no sign of it.
    if (!set || Sock_IsInSet(set, socket) || set->count >= kSockMaxSockets) return;
    set->sockets[set->count++] = socket;
}

void Sock_SetRemove(SockSet* set, int socket) {
    if (!set) return;
    for (int i = 0; i < set->count; ++i) {
        if (set->sockets[i] == socket) {
            // The last member fills the gap, so the order is not kept: removing 4 from 4, 7, 9
            // leaves 9, 7.
            set->sockets[i] = set->sockets[--set->count];
            return;
        }
    }
}

void Sock_SetClear(SockSet* set) {
    if (set) set->count = 0;
}

bool Sock_IsInSet(const SockSet* set, int socket) {
    if (!set) return false;
    for (int i = 0; i < set->count; ++i) {
        if (set->sockets[i] == socket) return true;
    }
    return false;
}
