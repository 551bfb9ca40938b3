/*
 * Finds the proxy for a URL and reduces it to the settings of the secure proxy.
 * Setting_DetectSystemProxy decides whether to ask libproxy at all and passes the answer on as
 * plain text. Setting_StoreSystemProxy cuts that text to one entry, brings it into URL form,
 * splits it and writes the settings, so a proxy text from another source takes the same path.
 */
#include "comm/system_proxy.h"

#include <proxy.h>
#include <strings.h>

#include <memory>
#include <string>

#include "comm/http.h"
#include "foundation/log.h"
#include "foundation/secret.h"
#include "foundation/settings.h"

namespace {

constexpr const char* kSection = "Communication";
constexpr std::size_t kProxyTextCapacity = 1025;

struct FactoryDeleter {
    void operator()(pxProxyFactory* f) const { px_proxy_factory_free(f); }
};

// The first answer of libproxy for url; empty when it has none.
std::string AskLibproxy(const char* url) {
    // The factory is freed on both returns; a factory that cannot be made counts as no proxy.
    std::unique_ptr<pxProxyFactory, FactoryDeleter> factory(px_proxy_factory_new());
    if (!factory) return {};
    char** proxies = px_proxy_factory_get_proxies(factory.get(), url);
    // Copied before the list is freed, since the entries go with it.
    std::string first = proxies && proxies[0] ? proxies[0] : "";
    px_proxy_factory_free_proxies(proxies);
    return first;
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty.
void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (std::size_t at = text->find(from); at != std::string::npos;
         at = text->find(from, at + to.size())) {
        text->replace(at, from.size(), to);
    }
}

const char* TypeName(const std::string& scheme) {
    auto is = [&](const char* name) { return strcasecmp(scheme.c_str(), name) == 0; };
    if (is("socks4") || is("socks4a")) return "SOCKS4";
    if (is("socks") || is("socks5") || is("socks5h")) return "SOCKS5";
    if (is("https")) return "HTTPS";
    return "HTTP";
}

void SetNone() {
    Log_Write(3, "PROXY: No system proxy");
    (void)Setting_SetString(kSection, "Internet Proxy Type (Secure)", "None");
}

}  // namespace

void Setting_StoreSystemProxy(const char* proxy_text) {
    std::string text = proxy_text ? proxy_text : "";
    if (text.size() > kProxyTextCapacity) text.resize(kProxyTextCapacity);
    text = text.substr(0, text.find(';'));
    text = text.substr(0, text.find(' '));
    // The order is free: "https=" does not contain "http=", nor "socks4=" "socks=".
    for (const char* scheme : {"http", "https", "socks4", "socks5", "socks"}) {
        ReplaceAll(&text, std::string(scheme) + "=", std::string(scheme) + "://");
    }
    // libproxy's word for "no proxy"; storing it as HTTP would send requests to an empty host.
    if (text.empty() || strncasecmp(text.c_str(), "direct://", 9) == 0) {
        SetNone();
        return;
    }
    std::string scheme, user, password, host, port;
    if (!Http_SplitUrl(text.c_str(), &scheme, &user, &password, &host, &port)) {
        SetNone();
        return;
    }
    const char* type = TypeName(scheme);
    Log_Write(3, "PROXY: System proxy %s %s:%s", type, host.c_str(), port.c_str());
    (void)Setting_SetString(kSection, "Internet Proxy Type (Secure)", type);
    (void)Setting_SetString(kSection, "Internet Proxy Host (Secure)", host.c_str());
    (void)Setting_SetString(kSection, "Internet Proxy Port (Secure)", port.c_str());
    if (!user.empty()) {
        (void)Setting_SetString(kSection, "Internet Proxy User (Secure)", user.c_str());
        (void)Setting_SetSecret(kSection, "Internet Proxy Pass (Secure)", password.c_str());
    }
}

void Setting_DetectSystemProxy(const char* url, int force) {
    if (!force && !Setting_GetBool(kSection, "Internet Proxy Auto (Secure)")) return;
    // Both checks come before the question to libproxy, which may block.
    if (!url || !*url) return;
    Setting_StoreSystemProxy(AskLibproxy(url).c_str());
}
