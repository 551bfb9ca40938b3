/*
 * Runs HTTP requests through libcurl and supplies the pieces they need, such as tokens, nonces,
 * dates, escaped texts and split URLs. The two request functions copy their arguments into an
 * HttpRequest, have Http_Perform run it on the calling thread or on a worker, wipe its secrets and
 * then deliver status, body and error. Http_Perform writes its outcome into the record, and
 * failures go through Refuse or Fail, which leave no old status or answer behind. Http_GetUrl
 * takes another way, through SecureRequest on a worker, and returns just the answer.
 */
#include "comm/http.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "comm/curl_setup.h"
#include "comm/secure_request.h"
#include "comm/sock.h"
#include "foundation/appl.h"
#include "foundation/base64.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "platform/core/threads.h"

namespace {

// Has 62 characters; the modulus and the limit of 248 in Http_MakeNonce depend on that number.
constexpr const char* kNonceAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kNonceLength = 16;
constexpr int kDefaultTimeoutSeconds = 30;
constexpr const char* kDefaultContentType = "application/x-www-form-urlencoded";
constexpr const char* kRedacted = "[redacted]";

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Header lines can carry a credential (the Basic log-in): wiped before they are freed.
struct SlistDeleter {
    // The texts are wiped in a pass of their own, because the free call releases the nodes and
    // their texts together.
    void operator()(curl_slist* l) const {
        for (curl_slist* line = l; line; line = line->next) {
            if (line->data) OPENSSL_cleanse(line->data, std::strlen(line->data));
        }
        curl_slist_free_all(l);
    }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// A secret held only as long as the exchange needs it.
struct Secret {
    std::string text;
    // A plain memset just before the memory is freed may be optimised away; OPENSSL_cleanse is
    // made to stay.
    ~Secret() { OPENSSL_cleanse(text.data(), text.size()); }
};

std::string Md5Hex(const void* data, std::size_t size) {
    // A null result becomes an empty text, since a std::string must not be built from null.
    const char* hex = Str_Md5Hex(data, size);
    return hex ? hex : "";
}

bool IsRegularFile(const char* path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while a folder does not.
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// ---- the trace ----------------------------------------------------------------------------

bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Header values shown in the trace; every other header's value is redacted, so a credential
// or key in a header we do not know stays out of the log.
bool IsShownHeader(const std::string& name) {
    static const char* const kShown[] = {
        "Host",
        "User-Agent",
        "Accept",
        "Accept-Encoding",
        "Content-type",
        "Content-Length",
        "Connection",
        "Proxy-Connection",
        "Date",
        "Expect",
        "Transfer-Encoding",
        "Server",
        "Cache-Control",
        "Content-Encoding",
        "Keep-Alive",
        "Via",
        "Proxy-agent",
        "Allow",
        "Vary",
        "Last-Modified",
        "ETag",
    };
    // Header names are case-insensitive in HTTP, so "content-type" has to match "Content-type".
    for (const char* shown : kShown) {
        if (EqualsNoCase(name, shown)) return true;
    }
    return false;
}

// Query values can carry user names and account codes: keep only what precedes the '?'.
std::string RedactQueries(std::string text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t q = text.find('?', from);
        if (q == std::string::npos) break;
        // The query ends at a blank, quote or tab, or with the text: "GET /a?u=1 HTTP/1.1" becomes
        // "GET /a?[redacted] HTTP/1.1".
        std::size_t end = text.find_first_of(" '\"\t", q);
        if (end == std::string::npos) end = text.size();
        text.replace(q, end - q, std::string("?") + kRedacted);
        // Goes on behind the inserted marker, so further queries in the same line are found and
        // the loop comes to an end.
        from = q + 1 + std::strlen(kRedacted);
    }
    return text;
}

// libcurl's informational lines name the credential's user ("... with user 'name'").
std::string RedactText(std::string text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find("user '", from);
        if (at == std::string::npos) break;
        // Skips the six characters of the search text, up to and including the opening quote.
        const std::size_t start = at + 6;
        const std::size_t end = text.find('\'', start);
        // Without a closing quote the rest of the line is replaced, so a cut-off name is not shown
        // either.
        text.replace(start, (end == std::string::npos ? text.size() : end) - start, kRedacted);
        from = start + std::strlen(kRedacted);
    }
    return RedactQueries(text);
}

std::string RedactHeaderLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    // A status line is recognised by its start, because its reason text may contain a colon as
    // well.
    if (colon == std::string::npos || line.compare(0, 5, "HTTP/") == 0) {
        return RedactQueries(line);  // a request or status line
    }
    // A request line such as "CONNECT host:443 HTTP/1.1" has a blank before its colon.
    const std::string name = line.substr(0, colon);
    if (name.find(' ') != std::string::npos) return RedactQueries(line);
    if (IsShownHeader(name)) return line;
    // The name stays visible: a line with the Basic log-in appears as "X-Authorization:
    // [redacted]".
    return name + ": " + kRedacted;
}

// Where the trace goes, and how many body bytes passed each way. Bodies are counted but not
// written, and Http_Perform adds the totals as a last line.
struct Trace {
    std::FILE* stream = nullptr;
    std::size_t bytes_in = 0;
    std::size_t bytes_out = 0;

    void Line(char direction, const std::string& text) const {
        if (text.empty()) return;
        // The program's own log is written through Log_Write; any other stream gets its time stamp
        // here.
        if (stream == Log_GetFile()) {
            Log_Write(3, "CURL: %c %s", direction, text.c_str());
            return;
        }
        std::tm tm{};
        Clock_LocalTime(Clock_Now(), &tm);
        std::fprintf(stream, "%02d:%02d:%02d CURL: %c %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec,
                     direction, text.c_str());
        // Flushed line by line, so the trace up to that point is in the file even if the process
        // ends during the exchange.
        std::fflush(stream);
    }
};

// Splits a block into lines (CR LF or LF) and hands each to emit.
template <class Emit>
void EachLine(const char* data, std::size_t size, Emit emit) {
    std::size_t start = 0;
    // i also takes the value size, so a last line without a line feed is handed out too. The test
    // for size comes first and keeps data[i] inside the block. Empty lines are dropped: "a", CR
    // LF, CR LF, "b" gives "a" and "b".
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            std::size_t end = i;
            if (end > start && data[end - 1] == '\r') --end;
            if (end > start) emit(std::string(data + start, end - start));
            start = i + 1;
        }
    }
}

// libcurl gives a block and its size without a closing zero, so the texts are cut by size. One
// block may hold several header lines, and each is redacted on its own.
int TraceCallback(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* trace = static_cast<Trace*>(user);
    switch (type) {
        case CURLINFO_TEXT:
            EachLine(data, size, [&](const std::string& l) { trace->Line('*', RedactText(l)); });
            break;
        case CURLINFO_HEADER_OUT:
            EachLine(data, size,
                     [&](const std::string& l) { trace->Line('>', RedactHeaderLine(l)); });
            break;
        case CURLINFO_HEADER_IN:
            EachLine(data, size,
                     [&](const std::string& l) { trace->Line('<', RedactHeaderLine(l)); });
            break;
        case CURLINFO_DATA_IN:
            trace->bytes_in += size;
            break;
        case CURLINFO_DATA_OUT:
            trace->bytes_out += size;
            break;
        // The TLS layer's data is neither shown nor counted, so the totals stand for body bytes.
        case CURLINFO_SSL_DATA_IN:
        case CURLINFO_SSL_DATA_OUT:
        case CURLINFO_END:
            break;
    }
    return 0;
}

// ---- the exchange -------------------------------------------------------------------------

struct Answer {
    std::string body;
    // Tells the size limit apart from other write errors, which reach Http_Perform with the same
    // libcurl code.
    bool too_big = false;
};

std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const std::size_t bytes = size * count;
    // Written as a subtraction so that no sum can overflow. The body never grows past the limit,
    // so the difference cannot wrap below zero.
    if (bytes > kHttpMaxAnswerBytes - answer->body.size()) {
        answer->too_big = true;
        return 0;  // libcurl ends the exchange with a write error
    }
    answer->body.append(data, bytes);
    return bytes;
}

// The flag of this thread's HttpAbortScope, when one lives.
thread_local const std::atomic<bool>* tl_abort = nullptr;

// Keeps the window of the waiting thread alive; ends the exchange when its thread's abort flag
// is set.
int ProgressCallback(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Runs on the thread that performs the exchange, so only an HttpAbortScope living on that same
    // thread is seen. A result other than 0 makes libcurl stop, and Http_Perform then reports the
    // failure through Fail.
    if (tl_abort && tl_abort->load()) return 1;
    plat::PumpPending(200);
    return 0;
}

// A failure before or without libcurl's exchange: the text alone.
int Refuse(HttpRequest& r, const std::string& text) {
    // Clears what an earlier exchange may have left in the record, so a failed one cannot show an
    // old status or answer.
    r.status = 0;
    r.answer.clear();
    r.error = text;
    return r.result = -1;
}

// A failure of libcurl's exchange: its text and code.
int Fail(HttpRequest& r, const std::string& text, int code) {
    // For instance, code 7 adds " (CURL Error 7)" to the text.
    return Refuse(r, text + " (CURL Error " + std::to_string(code) + ")");
}

// Port text of a proxy: decimal 1..65535; empty gives 0 (libcurl's default for the kind).
bool ParsePort(const std::string& text, long* port) {
    *port = 0;
    if (text.empty()) return true;
    // At most five digits and nothing else, so std::stol below can neither throw nor overflow.
    // 70000 passes here and is refused by the range; 0 is refused there too.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *port = std::stol(text);
    return *port >= 1 && *port <= 65535;
}

}  // namespace

// Carries out the whole exchange on the calling thread and returns r.result: 0 when libcurl
// finished it, -1 otherwise. An HTTP error such as 404 still counts as finished, so callers must
// look at r.status as well.
int Http_Perform(HttpRequest& r, bool allow_file) {
    r.result = 0;
    if (!CurlSetup_Start()) return Refuse(r, "Initialization failure");
    // What the handle points to outlives it: its clean-up may still trace.
    Answer answer;
    char error_buffer[CURL_ERROR_SIZE] = "";
    Trace trace;
    trace.stream = r.verbose_log;
    // Declared before the handle and therefore destroyed after it, because libcurl uses the list
    // without copying it.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return Refuse(r, "Initialization failure");
    CURL* c = handle.get();

    // Keeps libcurl from using signals for its time-outs; signals concern the whole process, and
    // requests also run on worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    // Values below 1 become 30 seconds. A 0 passed on would mean no limit at all to libcurl.
    const long timeout = r.timeout_seconds >= 1 ? r.timeout_seconds : kDefaultTimeoutSeconds;
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout);
    // For libcurl 2 means that the certificate must match the host name. The peer check below is a
    // separate matter: whether the certificate comes from a trusted issuer.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, r.verify_host ? 2L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, r.verify_peer ? 1L : 0L);
    // An HTTPS proxy is checked like the server. Without a bundle beside the program libcurl
    // keeps the system's certificate store.
    curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYHOST, r.verify_host ? 2L : 0L);
    curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYPEER, r.verify_peer ? 1L : 0L);
    // A path without a file behind it is not passed on, since libcurl would then fail the TLS
    // connection instead of using its default.
    if (r.ca_file && IsRegularFile(r.ca_file->c_str())) {
        curl_easy_setopt(c, CURLOPT_CAINFO, r.ca_file->c_str());
        curl_easy_setopt(c, CURLOPT_PROXY_CAINFO, r.ca_file->c_str());
    }
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    if (trace.stream) {
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, TraceCallback);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trace);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }

    const std::string scheme = r.scheme ? *r.scheme : "https";
    // The parts are joined as they stand, so r.path has to bring its own leading slash.
    const std::string url = scheme + "://" + r.host + r.path;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The file scheme is open only to callers that ask for it, and the redirect list below leaves
    // it out in either case.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, allow_file ? "http,https,file" : "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);

    auto add_header = [&](const std::string& line) {
        // On failure the append returns null and leaves the old list intact, so the headers
        // collected so far are still freed by their owner.
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next) {
            (void)headers.release();
            // The append returns the head of the list, which is the pointer already held unless
            // the list was empty. Without the release above, reset would free the list it is meant
            // to keep.
            headers.reset(next);
        }
        return next != nullptr;
    };

    Secret credential;
    Secret authorization;
    // One of the two is enough, and the missing one counts as empty: a user "abc" alone gives
    // "abc:". The log-in is sent twice, by libcurl as Basic and in the X-Authorization header.
    if (r.user || r.password) {
        credential.text = (r.user ? *r.user : "") + ":" + (r.password ? *r.password : "");
        curl_easy_setopt(c, CURLOPT_USERNAME, r.user ? r.user->c_str() : "");
        curl_easy_setopt(c, CURLOPT_PASSWORD, r.password ? r.password->c_str() : "");
        // curl_easy_setopt is variadic and reads a long here, so the width of the argument has to
        // be right.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        // Base64 is readable by anyone, so the encoded text is held in a Secret just like the
        // plain one.
        const Secret encoded{Base64_Text(credential.text.data(), credential.text.size())};
        authorization.text = "X-Authorization: Basic " + encoded.text;
        if (!add_header(authorization.text)) return Refuse(r, "Out of memory");
    }
    if (r.user_agent) {
        // The user agent has an option of its own and does not pass the check in the header loop,
        // so it is checked here.
        if (HasLineBreak(*r.user_agent)) {
            return Refuse(r, "Line break in the user agent");
        }
        curl_easy_setopt(c, CURLOPT_USERAGENT, r.user_agent->c_str());
    }
    // A redirect is not followed but comes back as its 3xx status, so the limit on the next line
    // has no effect while this is 0.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);

    // A body that is present but empty still makes a POST; without one libcurl sends a GET.
    if (r.body) {
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // r.body must stay unchanged until the exchange is over.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body->data());
    }

    Secret proxy_credential;
    if (r.proxy_type != kSecureProxyNone) {
        if (r.proxy_host.empty()) return Refuse(r, "No proxy host");
        long port = 0;
        if (!ParsePort(r.proxy_port, &port)) {
            return Refuse(r, "Illegal proxy port \"" + r.proxy_port + "\"");
        }
        curl_easy_setopt(c, CURLOPT_PROXYTYPE,
                         static_cast<long>(CurlSetup_ProxyKind(r.proxy_type)));
        curl_easy_setopt(c, CURLOPT_PROXY, r.proxy_host.c_str());
        if (port) curl_easy_setopt(c, CURLOPT_PROXYPORT, port);
        // An absent user and an empty one differ: absent goes to Sock_ProxyUserPwd as null, while
        // a present but empty one means no proxy log-in at all.
        if (!r.proxy_user || !r.proxy_user->empty()) {
            proxy_credential.text =
                Sock_ProxyUserPwd(r.proxy_user ? r.proxy_user->c_str() : nullptr,
                                  r.proxy_password ? r.proxy_password->c_str() : nullptr);
            // Lets libcurl choose among the log-in methods that the proxy offers.
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
            curl_easy_setopt(c, CURLOPT_PROXYUSERPWD, proxy_credential.text.c_str());
        }
    } else {
        // No proxy means direct, whatever proxy the environment names.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }

    const std::string content_type = r.content_type ? *r.content_type : kDefaultContentType;
    // The answer is kept as it arrives and no decoding is set up, which is why identity is asked
    // for.
    std::vector<std::string> lines = {"Content-type: " + content_type, "Connection: close",
                                      "Accept-Encoding: identity", "Date: " + Http_Date()};
    // The token is computed over the same URL and body that libcurl was given. The nonce travels
    // beside it, because a receiver needs it to compute the same token.
    if (r.token_key) {
        const std::string nonce = Http_MakeNonce();
        if (nonce.empty()) return Refuse(r, "No random source");
        lines.push_back("X-QMK-Nonce: " + nonce);
        lines.push_back("X-QMK-Token: " + Http_Token(url.c_str(), r.body ? r.body->data() : nullptr,
                                                     r.body ? r.body->size() : 0,
                                                     r.token_key->c_str(), nonce.c_str()));
    }
    // Extra headers join the list before the check, so they are held to the same rule as the
    // built-in ones.
    for (const std::string& extra : r.extra_headers) lines.push_back(extra);
    for (const std::string& line : lines) {
        // A line break would let a header text smuggle further headers into the request.
        if (HasLineBreak(line)) {
            return Refuse(r, "Line break in a header line");
        }
        if (!add_header(line)) return Refuse(r, "Out of memory");
    }
    // Set only after the last append, since libcurl stores the pointer and the first append
    // changes it from null to the list's head.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    // Progress calls were off until here; without this line ProgressCallback would not run, and
    // neither the abort flag nor the waiting thread's events would be served.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(c);
    if (trace.stream) {
        trace.Line('*', "Body: " + std::to_string(trace.bytes_out) + " bytes sent, " +
                            std::to_string(trace.bytes_in) + " bytes received (not shown)");
    }
    if (rc != CURLE_OK) {
        // Asked first, because libcurl itself could report no more than a write error.
        if (answer.too_big) {
            return Fail(r, "Answer larger than " + std::to_string(kHttpMaxAnswerBytes) + " bytes",
                        rc);
        }
        // The buffer starts empty and holds the more exact text when libcurl wrote one; otherwise
        // the general text of the code is used.
        return Fail(r, error_buffer[0] ? error_buffer : curl_easy_strerror(rc), rc);
    }
    // Stays 0 when no HTTP answer was involved, as with a file.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    r.answer = std::move(answer.body);
    r.error.clear();
    return r.result = 0;
}

// Overwrites the texts in place; the fields stay set and keep their length. The record must not be
// sent again afterwards, as it would carry wiped credentials.
void Http_WipeSecrets(HttpRequest& r) {
    for (std::optional<std::string>* secret :
         {&r.token_key, &r.user, &r.password, &r.proxy_password}) {
        if (*secret) OPENSSL_cleanse((*secret)->data(), (*secret)->size());
    }
}

namespace {

HttpRequest Http_MakeRecord(const char* scheme, const char* host, const char* user_agent,
                            const char* content_type, const char* const* extra_headers,
                            const char* path, const char* user, const char* password,
                            const char* body, std::size_t body_length, int proxy_type,
                            const char* proxy_host, const char* proxy_port, const char* proxy_user,
                            const char* proxy_password, bool verify_host, bool verify_peer,
                            const char* ca_file, const char* token_key, std::FILE* verbose_log,
                            int timeout_seconds) {
    // Keeps null apart from an empty text: null becomes an absent value, for which Http_Perform
    // has its own defaults, such as https for the scheme.
    auto opt = [](const char* text) {
        return text ? std::optional<std::string>(text) : std::nullopt;
    };
    HttpRequest r;
    r.scheme = opt(scheme);
    r.host = host ? host : "";
    r.user_agent = opt(user_agent);
    r.content_type = opt(content_type);
    // The list ends at a null pointer or at the first empty text: "A: 1", "", "B: 2" yields only
    // "A: 1".
    for (const char* const* h = extra_headers; h && *h && **h; ++h)
        r.extra_headers.emplace_back(*h);
    r.path = path ? path : "/";
    r.user = opt(user);
    r.password = opt(password);
    // A length of 0 means a zero-terminated text, so a body that contains zero bytes needs its
    // length given. An empty text still gives a body that is present.
    if (body) r.body.emplace(body, body_length > 0 ? body_length : std::strlen(body));
    r.proxy_type = proxy_type;
    r.proxy_host = proxy_host ? proxy_host : "";
    r.proxy_port = proxy_port ? proxy_port : "";
    r.proxy_user = opt(proxy_user);
    r.proxy_password = opt(proxy_password);
    r.verify_host = verify_host;
    r.verify_peer = verify_peer;
    r.ca_file = opt(ca_file);
    r.token_key = opt(token_key);
    r.verbose_log = verbose_log;
    r.timeout_seconds = timeout_seconds;
    return r;
}

void Http_DeliverRecord(const HttpRequest& r, long* status_out, std::string* body_out,
                        std::string* error_out) {
    // Each target may be null when the caller has no use for that value.
    if (status_out) *status_out = r.status;
    if (body_out) *body_out = r.answer;
    if (error_out) *error_out = r.error;
}

// Runs the exchange on a worker thread, awaited through the waiting hook: with a user
// interface its events go on while the request runs.
int Http_PerformInThread(HttpRequest& r, bool allow_file) {
    plat::Worker worker;
    // The worker writes into the caller's record by reference, so this function must not return
    // before the worker is done.
    const bool started = worker.Start([&r, allow_file] {
        Log_Write(3, "HTTP POST: Start");
        Http_Perform(r, allow_file);
        Log_Write(3, "HTTP POST: End");
        return r.result;
    });
    // Fills the record although nothing ran, so the caller delivers a proper error like any other.
    if (!started) return Refuse(r, "Could not start the request thread");
    plat::WaitPumping(worker);
    return r.result;
}

}  // namespace

int Http_Request(const char* scheme, const char* host, const char* user_agent,
                 const char* content_type, const char* const* extra_headers, const char* path,
                 const char* user, const char* password, const char* body, std::size_t body_length,
                 int proxy_type, const char* proxy_host, const char* proxy_port,
                 const char* proxy_user, const char* proxy_password, bool verify_host,
                 bool verify_peer, const char* ca_file, const char* certificate, long* status_out,
                 std::string* body_out, const char* token_key, std::string* error_out,
                 std::FILE* verbose_log, int timeout_seconds) {
    (void)certificate;
    HttpRequest r = Http_MakeRecord(scheme, host, user_agent, content_type, extra_headers, path,
                                    user, password, body, body_length, proxy_type, proxy_host,
                                    proxy_port, proxy_user, proxy_password, verify_host,
                                    verify_peer, ca_file, token_key, verbose_log, timeout_seconds);
    // File URLs are not allowed on this way.
    Http_Perform(r, false);
    // Wiped before delivery, which reads only status, answer and error.
    Http_WipeSecrets(r);
    Http_DeliverRecord(r, status_out, body_out, error_out);
    return r.result;
}

// Differs from Http_Request in the thread that does the work; the caller still gets control back
// only when the request has ended.
int Http_RequestInThread(const char* scheme, const char* host, const char* user_agent,
                         const char* content_type, const char* const* extra_headers,
                         const char* path, const char* user, const char* password, const char* body,
                         std::size_t body_length, int proxy_type, const char* proxy_host,
                         const char* proxy_port, const char* proxy_user, const char* proxy_password,
                         bool verify_host, bool verify_peer, const char* ca_file,
                         const char* certificate, long* status_out, std::string* body_out,
                         const char* token_key, std::string* error_out, std::FILE* verbose_log,
                         int timeout_seconds) {
    (void)certificate;
    HttpRequest r = Http_MakeRecord(scheme, host, user_agent, content_type, extra_headers, path,
                                    user, password, body, body_length, proxy_type, proxy_host,
                                    proxy_port, proxy_user, proxy_password, verify_host,
                                    verify_peer, ca_file, token_key, verbose_log, timeout_seconds);
    Http_PerformInThread(r, false);
    Http_WipeSecrets(r);
    Http_DeliverRecord(r, status_out, body_out, error_out);
    return r.result;
}

// Remembers the flag in force before, so scopes can be nested. Only the pointer is kept: the flag
// must outlive the scope.
HttpAbortScope::HttpAbortScope(const std::atomic<bool>* flag) : previous_(tl_abort) {
    tl_abort = flag;
}

HttpAbortScope::~HttpAbortScope() {
    // Has to run on the thread that created the scope, and inner scopes have to end first, or a
    // wrong flag would be put back.
    tl_abort = previous_;
}

// The MD5 in hex of "url:digest:key:nonce", where digest is the MD5 in hex of the body. Null
// arguments count as empty.
std::string Http_Token(const char* url, const char* body, std::size_t body_length, const char* key,
                       const char* nonce) {
    std::string digest;
    // Without a body the digest stays empty, giving "url::key:nonce". An empty body is different:
    // it has the digest of zero bytes.
    if (body) digest = Md5Hex(body, body_length > 0 ? body_length : std::strlen(body));
    // The joined text contains the key, hence a Secret.
    Secret text;
    text.text = std::string(url ? url : "") + ":" + digest + ":" + (key ? key : "") + ":" +
                (nonce ? nonce : "");
    return Md5Hex(text.text.data(), text.text.size());
}

std::string Http_MakeNonce() {
    std::string nonce;
    // 248 = 4 * 62: bytes at or above it are drawn again, so every character is equally likely.
    while (static_cast<int>(nonce.size()) < kNonceLength) {
        // Twice the 16 characters needed, so one draw normally suffices even when some bytes are
        // rejected.
        unsigned char bytes[32];
        const ssize_t got = getrandom(bytes, sizeof bytes, 0);
        if (got < 0) {
            // A call interrupted by a signal is repeated. Other errors give an empty nonce, which
            // Http_Perform refuses to send.
            if (errno == EINTR) continue;
            return {};
        }
        for (ssize_t i = 0; i < got && static_cast<int>(nonce.size()) < kNonceLength; ++i) {
            // Example: 200 is accepted, 200 % 62 = 14, and the character at index 14 is "E".
            if (bytes[i] < 248) nonce += kNonceAlphabet[bytes[i] % 62];
        }
    }
    return nonce;
}

std::string Http_Date() {
    // Own tables instead of strftime, whose names follow the locale; an HTTP date needs the
    // English ones.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = Clock_Now();
    std::tm tm{};
    if (!gmtime_r(&now, &tm)) return {};
    char text[64];
    // tm_year counts from 1900, so 124 is written as 2024. The remainders keep the indexes inside
    // the tables.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7],
                  tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

// Percent-encodes a text for use in a URL: "a b&c" becomes "a%20b%26c". A failure gives an empty
// text, just as empty input does.
std::string Http_Escape(const char* text) {
    std::string out;
    if (!text || !*text) return out;
    CurlSetup_Start();
    char* escaped = curl_easy_escape(nullptr, text, static_cast<int>(std::strlen(text)));
    if (escaped) {
        out = escaped;
        // The text was allocated by libcurl and has to be freed by libcurl.
        curl_free(escaped);
    }
    return out;
}

// Returns 1 with all parts, or 0 with the targets untouched. Each target may be null.
int Http_SplitUrl(const char* url, std::string* scheme, std::string* user, std::string* password,
                  std::string* host, std::string* port) {
    if (!url) return 0;
    CurlSetup_Start();
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return 0;
    // The flags let a text without a scheme through, for which libcurl guesses one, and also
    // schemes that libcurl cannot transfer itself.
    if (curl_url_set(u.get(), CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) !=
        CURLUE_OK) {
        return 0;
    }
    auto part = [&](CURLUPart which, unsigned flags, std::string* out) {
        char* text = nullptr;
        out->clear();
        // A part that the URL lacks becomes an empty text and is no failure.
        if (curl_url_get(u.get(), which, &text, flags) == CURLUE_OK && text) *out = text;
        curl_free(text);
    };
    std::string s, us, pw, h, p;
    part(CURLUPART_SCHEME, 0, &s);
    // User and password are decoded, so "a%40b" comes out as "a@b".
    part(CURLUPART_USER, CURLU_URLDECODE, &us);
    part(CURLUPART_PASSWORD, CURLU_URLDECODE, &pw);
    part(CURLUPART_HOST, 0, &h);
    // A URL without a port gets the default of its scheme, 443 for https.
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, &p);
    // Checked before the first target is written, so a part that is too long cannot leave half a
    // result.
    const bool fits =
        s.size() <= 64 && us.size() <= 128 && pw.size() <= 128 && h.size() <= 256 && p.size() <= 5;
    if (!fits) {
        OPENSSL_cleanse(pw.data(), pw.size());
        return 0;
    }
    if (scheme) *scheme = s;
    if (user) *user = us;
    if (password) *password = pw;
    if (host) *host = h;
    if (port) *port = p;
    OPENSSL_cleanse(pw.data(), pw.size());
    return 1;
}

namespace {

constexpr const char* kCommSection = "Communication";

// The program's folder, where the CA bundle is installed; the executable's before the identity
// is set (tools).
std::string ProgramFolder() {
    const char* folder = Appl_GetProgramFolder();
    if (folder && *folder) return folder;
    std::string path(4096, '\0');
    // readlink adds no closing zero; the returned length is what cuts the buffer to the path.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    // Drops the file name: "/opt/app/tool" gives "/opt/app".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "short name/version", or none before the identity is set.
std::optional<std::string> UserAgent() {
    const char* name = Appl_GetShortName();
    const char* version = Appl_GetVersion(0);
    if (!name || !*name) return std::nullopt;
    // A missing version leaves the slash at the end, as in "name/".
    return std::string(name) + "/" + (version ? version : "");
}

// A TLS check is on unless the setting says otherwise: a missing setting never turns it off.
bool CheckSetting(const char* key) {
    return !Setting_Exists(kCommSection, key) || Setting_GetBool(kCommSection, key);
}

}  // namespace

std::optional<std::string> Http_UserAgent() {
    return UserAgent();
}

std::string Http_CaBundlePath() {
    // Builds the path without looking for the file; Http_Perform tests a bundle path before it
    // uses it.
    return ProgramFolder() + "/ssl/ca-bundle.pem";
}

bool Http_CheckSetting(const char* key) {
    return CheckSetting(key);
}

std::optional<std::string> Http_GetUrl(const char* url, bool use_secure_proxy) {
    if (!url) return std::nullopt;
    const std::string text = url;
    std::string scheme;
    std::size_t skip = 0;
    // Compared without regard to case, and the scheme is stored in lower case, which the
    // comparison with "file" below relies on.
    if (strncasecmp(url, "https://", 8) == 0) {
        scheme = "https";
        skip = 8;
    } else if (strncasecmp(url, "http://", 7) == 0) {
        scheme = "http";
        skip = 7;
    } else if (strncasecmp(url, "file://", 7) == 0) {
        scheme = "file";
        skip = 7;
    } else {
        return std::nullopt;
    }
    // The search starts behind the scheme's own slashes. For a file URL with the path /tmp/x it
    // stops at once, so the host is empty and the path is "/tmp/x".
    const std::size_t slash = text.find('/', skip);
    const std::string host =
        text.substr(skip, slash == std::string::npos ? std::string::npos : slash - skip);
    const std::string path = slash == std::string::npos ? "/" : text.substr(slash);
    SecureRequestOptions options;
    // A local file needs no proxy, so no detection is started for it.
    options.detect_system_proxy = scheme != "file";
    options.discovery_url = text;
    options.use_secure_proxy = use_secure_proxy;

    int result = -1;
    long status = 0;
    std::string answer;
    plat::Worker worker;
    // Discovery may wait on the network (WPAD): the request is made on the worker.
    const bool started = worker.Start([&] {
        SecureRequest request(scheme, host, path, options);
        Log_Write(3, "HTTP POST: Start");
        result = request.Send(true);
        Log_Write(3, "HTTP POST: End");
        status = request.Record().status;
        answer = std::move(request.Record().answer);
        return result;
    });
    if (!started) return std::nullopt;
    // The worker fills result, status and answer by reference; they may be read only after this
    // wait.
    plat::WaitPumping(worker);
    // Status 0 is accepted for files, which have no HTTP status. Anything else but 200, such as
    // 404, counts as no answer.
    if (result != 0 || (status != 200 && status != 0)) return std::nullopt;
    return answer;
}
