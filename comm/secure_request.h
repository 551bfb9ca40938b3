// The secure web request made from the settings, written once for its three callers: the page
// fetch (Http_GetUrl), the tools host (ToolsHost_Exchange) and the identifier service
// (PutCall_Send).
//
// Made on the thread that sends it: system-proxy discovery runs first (it may wait on the
// network), then section "Communication" gives the TLS checks ("Internet SSL Verify Host" and
// "Peer", on unless set otherwise), the CA bundle beside the program and, when asked for, the
// secure proxy (type, host and port, an absent one as empty; user and password, an absent one
// as none, which is the running user's single sign-on); the program's user agent goes with it.
// What differs between the callers is given: the credentials (a token key, or a user and a
// password), the trace and the time-out.
//
// The key, the user and password and the proxy password are held in buffers the request owns
// and wiped (OPENSSL_cleanse) as soon as the exchange ends, whatever its result; the buffers
// keep their length until the request goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "comm/http.h"

struct SecureRequestOptions {
    bool detect_system_proxy = true;
    std::string discovery_url;  // the URL discovery asks about; empty: "scheme://host/"
    bool use_secure_proxy = true;
    // The trace into the debug log: its stream is taken as the exchange starts, since the log
    // opens only with its first line (system-proxy discovery may write it).
    bool trace_to_debug_log = false;
    int timeout_seconds = -1;  // as Http_Request takes it: -1 is the client's default
};

class SecureRequest {
public:
    // Reads the settings for a request of path (with its query) on scheme://host.
    SecureRequest(const std::string& scheme, const std::string& host, const std::string& path,
                  const SecureRequestOptions& options);
    ~SecureRequest();
    SecureRequest(const SecureRequest&) = delete;
    SecureRequest& operator=(const SecureRequest&) = delete;

    // Signs the request with the token key (an empty key leaves it unsigned). The caller's
    // text is wiped once copied.
    void SignWith(std::string&& key);
    // Logs in with Basic credentials, both sent even when empty. The caller's texts are wiped
    // once copied.
    void LogInAs(std::string&& user, std::string&& password);

    // The exchange's arguments (body, content type and extra headers are the caller's to set)
    // and, once sent, its results.
    HttpRequest& Record() { return record_; }
    const HttpRequest& Record() const { return record_; }

    // Runs the exchange on the calling thread (allow_file: file URLs too) and wipes the
    // secrets; Http_Request's result.
    int Send(bool allow_file = false);

    // The buffers that hold a secret (token key, user, password, proxy password), each as long
    // as the secret it was given.
    std::vector<std::string_view> SecretBuffers() const;

    // For tests: called on the sending thread with every request once its secrets are wiped;
    // null for none.
    using SentObserver = void (*)(const SecureRequest& request);
    static void SetSentObserver(SentObserver observer);

private:
    HttpRequest record_;
    bool trace_to_debug_log_ = false;
};
