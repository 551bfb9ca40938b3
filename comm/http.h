// The web-API client: one HTTP(S) exchange per call, made by libcurl.
//
// A request is "scheme://host/path". When a token key is given it is signed with the headers
// "X-QMK-Nonce" (16 random characters of [0-9A-Za-z]) and "X-QMK-Token"
// (md5hex("url:md5hex(body):key:nonce"), the body digest empty for a GET). Requests speak http
// and https only (Http_GetUrl also reads file URLs), never follow redirects (a redirect comes
// back with its own status) and refuse answers above 32 MiB. A trace, when one is asked for,
// holds no credential, authorization header, token, query value or body.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/framework_settings.h"

// proxy_type takes the SecureProxyType codes; SOCKS5 lets the proxy resolve the host name, and
// an unknown code counts as HTTP.

// The largest answer body a request accepts.
constexpr std::size_t kHttpMaxAnswerBytes = 32u << 20;

// The arguments and results of one exchange, as Http_RequestInThread hands them to its worker.
struct HttpRequest {
    std::optional<std::string> scheme;
    std::string host;
    std::optional<std::string> user_agent;
    std::optional<std::string> content_type;
    std::vector<std::string> extra_headers;
    std::string path;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> body;  // none: a GET
    int proxy_type = kSecureProxyNone;
    std::string proxy_host;
    std::string proxy_port;
    std::optional<std::string> proxy_user;
    std::optional<std::string> proxy_password;
    bool verify_host = true;
    bool verify_peer = true;
    std::optional<std::string> ca_file;
    std::optional<std::string> token_key;
    std::FILE* verbose_log = nullptr;
    int timeout_seconds = -1;
    // results
    int result = 0;
    long status = 0;
    std::string answer;
    std::string error;  // copied before the worker ends, so it never crosses threads
};

// One exchange, in argument order; a null pointer is "none" (scheme none = "https", user agent
// none = libcurl's none, content type none = "application/x-www-form-urlencoded", body none =
// a GET, body_length 0 = the body's text length). extra_headers is an array of complete header
// lines ended by a null or empty entry. The proxy credential is sent when proxy_user is none
// (":", the single sign-on of the running user) or not empty. certificate is accepted and not
// used. The trace goes to verbose_log when it is not null (through the debug log when it is the
// log's own stream). timeout_seconds bounds the whole exchange; -1 (or any value below 1)
// means 30.
// Result 0 when the exchange completed, whatever its HTTP status: *status_out and *body_out
// hold the answer and *error_out is emptied. -1 otherwise, with *status_out 0, *body_out empty
// and *error_out "%s (CURL Error %d)" (libcurl's text and code) when the exchange failed, or
// the reason it was not tried: "Initialization failure", "No proxy host", "Illegal proxy
// port \"%s\"", "Line break in a header line", "Line break in the user agent".
// Every out pointer may be null.
[[nodiscard]] int Http_Request(const char* scheme, const char* host, const char* user_agent,
                               const char* content_type, const char* const* extra_headers,
                               const char* path, const char* user, const char* password,
                               const char* body, std::size_t body_length, int proxy_type,
                               const char* proxy_host, const char* proxy_port,
                               const char* proxy_user, const char* proxy_password, bool verify_host,
                               bool verify_peer, const char* ca_file, const char* certificate,
                               long* status_out, std::string* body_out, const char* token_key,
                               std::string* error_out, std::FILE* verbose_log, int timeout_seconds);

// Http_Request over a record already filled, on the calling thread: its results go into the
// record. allow_file admits file URLs besides http and https.
int Http_Perform(HttpRequest& r, bool allow_file);

// Wipes the record's token key, user, password and proxy password in place (OPENSSL_cleanse;
// each keeps its length). Http_Request and Http_RequestInThread wipe their copies so once the
// exchange ends; the caller's own texts stay the caller's to wipe.
void Http_WipeSecrets(HttpRequest& r);

// Http_Request run on a worker thread over copies of the arguments, awaited through the
// waiting hook (plat::WaitPumping: on the user-interface thread its events go on meanwhile).
// Writes "HTTP POST: Start" and "HTTP POST: End" to the debug log around the exchange. Same
// result and outputs; -1 with "Could not start the request thread" when no thread can be made.
[[nodiscard]] int Http_RequestInThread(
    const char* scheme, const char* host, const char* user_agent, const char* content_type,
    const char* const* extra_headers, const char* path, const char* user, const char* password,
    const char* body, std::size_t body_length, int proxy_type, const char* proxy_host,
    const char* proxy_port, const char* proxy_user, const char* proxy_password, bool verify_host,
    bool verify_peer, const char* ca_file, const char* certificate, long* status_out,
    std::string* body_out, const char* token_key, std::string* error_out, std::FILE* verbose_log,
    int timeout_seconds);

// While one lives, every exchange of the thread that made it ends as soon as *flag turns true:
// the transfer's progress check (at least about once a second, even while the server is
// silent) drops the connection and the exchange fails with libcurl's "Callback aborted". A
// thread whose requests may outlive their use (the name look-up when its document closes)
// holds one for its whole life. Scopes do not nest: the newest one holds until it ends.
class HttpAbortScope {
public:
    explicit HttpAbortScope(const std::atomic<bool>* flag);
    ~HttpAbortScope();
    HttpAbortScope(const HttpAbortScope&) = delete;
    HttpAbortScope& operator=(const HttpAbortScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// The token of a request: 32 lower-case hex digits of md5("url:bodydigest:key:nonce"), where
// bodydigest is md5hex of the body (body_length bytes, or its text length when 0) and empty
// when body is null. Null url, key or nonce count as empty.
std::string Http_Token(const char* url, const char* body, std::size_t body_length, const char* key,
                       const char* nonce);

// 16 characters drawn uniformly from [0-9A-Za-z] by the kernel's random source.
std::string Http_MakeNonce();

// The current time (Clock_Now) as an RFC 1123 GMT date with English names, e.g.
// "Sun, 06 Nov 1994 08:49:37 GMT", whatever the locale.
std::string Http_Date();

// The text URL-escaped by libcurl (every byte but [0-9A-Za-z-._~] as %XX); null gives "".
std::string Http_Escape(const char* text);

// Splits a proxy URL with libcurl's parser (an unknown scheme is accepted, a missing one
// guessed). 1 with the parts (user and password URL-decoded; the port is the scheme's default
// when the URL has none; a missing part is empty); 0, touching nothing, when the URL cannot be
// parsed or a part is longer than 64 (scheme), 128 (user, password), 256 (host) or 5 (port)
// characters. Every out pointer may be null.
int Http_SplitUrl(const char* url, std::string* scheme, std::string* user, std::string* password,
                  std::string* host, std::string* port);

// The program's user agent, "short name/version"; none before the identity is set.
std::optional<std::string> Http_UserAgent();

// The CA bundle beside the program: "<program folder>/ssl/ca-bundle.pem" (the executable's folder
// before the identity is set). A request falls back to the system store when it does not exist.
std::string Http_CaBundlePath();

// A TLS check of section "Communication" ("Internet SSL Verify Peer", "Internet SSL Verify
// Host"): on unless the setting says otherwise, so a missing setting never turns it off.
bool Http_CheckSetting(const char* key);

// The body of an "http://", "https://" or "file://" URL (scheme compared without regard to
// case; an http(s) URL without a path asks for "/"), fetched on a worker thread as a
// SecureRequest (comm/secure_request.h): the program's user agent and the Communication settings
// (TLS checks, CA bundle beside the program, and the secure proxy when use_secure_proxy is set,
// after system-proxy detection for the URL), no credentials, no trace, the default time-out.
// None for other URLs (without any request), for a failed exchange and for any status other
// than 200 (0 for a file).
std::optional<std::string> Http_GetUrl(const char* url, bool use_secure_proxy);
