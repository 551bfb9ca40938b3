/*
 * Prepares and runs one web request and blanks its secrets afterwards. The constructor runs proxy
 * discovery and copies the settings, SignWith or LogInAs adds credentials, and Send performs the
 * exchange. Since Send ends by wiping the record, credentials have to be given before it, and an
 * object that carries them serves one exchange.
 */
#include "comm/secure_request.h"

#include <openssl/crypto.h>

#include <atomic>
#include <optional>

#include "comm/system_proxy.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/settings.h"

namespace {

std::atomic<SecureRequest::SentObserver> g_sent_observer{nullptr};

// Copies the caller's secret straight into the request's buffer (no temporary keeps a copy) and
// wipes the caller's text.
void Take(std::string& secret, std::optional<std::string>* into) {
    into->emplace(secret);
    OPENSSL_cleanse(secret.data(), secret.size());
}

std::optional<std::string> Optional(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The secure proxy as the settings name it. The password's plain text in the settings' buffer
// of this thread is wiped once copied.
void ReadSecureProxy(HttpRequest& r) {
    r.proxy_type = Setting_GetSecureProxyType();
    r.proxy_host = Optional(Setting_GetSecureProxyHost()).value_or("");
    r.proxy_port = Optional(Setting_GetSecureProxyPort()).value_or("");
    r.proxy_user = Optional(Setting_GetSecureProxyUser());
    if (const char* password = Setting_GetSecureProxyPass()) {
        r.proxy_password.emplace(password);
        // The length comes from the copy just made, so exactly the characters before the
        // terminator are overwritten.
        OPENSSL_cleanse(const_cast<char*>(password), r.proxy_password->size());
    }
}

}  // namespace

SecureRequest::SecureRequest(const std::string& scheme, const std::string& host,
                             const std::string& path, const SecureRequestOptions& options) {
    record_.scheme = scheme;
    record_.host = host;
    record_.path = path;
    if (options.detect_system_proxy) {
        // Discovery is finished before the settings' lock is taken below, so other threads are not
        // kept from the settings while it waits.
        const std::string url =
            options.discovery_url.empty() ? scheme + "://" + host + "/" : options.discovery_url;
        Setting_DetectSystemProxy(url.c_str(), 0);
    }
    // Copied under the settings' lock: another thread may set them meanwhile.
    auto lock = Setting_Lock();
    record_.user_agent = Http_UserAgent();
    record_.ca_file = Http_CaBundlePath();
    record_.verify_peer = Http_CheckSetting("Internet SSL Verify Peer");
    record_.verify_host = Http_CheckSetting("Internet SSL Verify Host");
    if (options.use_secure_proxy) ReadSecureProxy(record_);
    trace_to_debug_log_ = options.trace_to_debug_log;
    record_.timeout_seconds = options.timeout_seconds;
}

SecureRequest::~SecureRequest() {
    // Covers a request that was never sent; after Send the buffers are already blank.
    Http_WipeSecrets(record_);
}

void SecureRequest::SignWith(std::string&& key) {
    if (!key.empty()) Take(key, &record_.token_key);
}

void SecureRequest::LogInAs(std::string&& user, std::string&& password) {
    // Unlike SignWith, an empty text is stored too, so the optional has a value.
    Take(user, &record_.user);
    Take(password, &record_.password);
}

int SecureRequest::Send(bool allow_file) {
    if (trace_to_debug_log_) record_.verbose_log = Log_GetFile();
    const int result = Http_Perform(record_, allow_file);
    Http_WipeSecrets(record_);
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // changes it. It runs after the wipe and sees blanked buffers.
    if (const SentObserver observer = g_sent_observer.load()) observer(*this);
    return result;
}

std::vector<std::string_view> SecureRequest::SecretBuffers() const {
    std::vector<std::string_view> buffers;
    for (const std::optional<std::string>* secret :
         {&record_.token_key, &record_.user, &record_.password, &record_.proxy_password}) {
        // The views point into record_, so they must not outlive this object.
        if (*secret) buffers.emplace_back(**secret);
    }
    return buffers;
}

void SecureRequest::SetSentObserver(SentObserver observer) {
    g_sent_observer.store(observer);
}
