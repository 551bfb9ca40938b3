/*
 * Runs libcurl's process-wide set-up and translates proxy codes into libcurl's own.
 */
#include "comm/curl_setup.h"

#include <mutex>

#include "foundation/framework_settings.h"

bool CurlSetup_Start() {
    static std::once_flag once;
    static bool ok = false;
    // Threads that arrive during the first call wait here until it is done; a failure is
    // remembered and not retried.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; });
    return ok;
}

curl_proxytype CurlSetup_ProxyKind(int secure_proxy_type) {
    switch (secure_proxy_type) {
        case kSecureProxySocks4:
            return CURLPROXY_SOCKS4;
        case kSecureProxySocks5:
            return CURLPROXY_SOCKS5_HOSTNAME;
        case kSecureProxyHttps:
            return CURLPROXY_HTTPS;
        default:
            return CURLPROXY_HTTP;
    }
}
