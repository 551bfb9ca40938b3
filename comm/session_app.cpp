/*
 * Writes the session's progress texts to the log and reads its communication choices from the
 * settings. The readers ask the section Communication anew at each call, so a changed setting
 * shows at the next call and nothing is cached here. The name tables turn an enumerated setting
 * into the int code that the callers compare.
 */
#include "comm/session_app.h"

#include "foundation/log.h"
#include "foundation/settings.h"

// Interim: the application identity, the progress stack and the system proxy detection land
// with their own modules; until then the session keeps these few readings here.
namespace {

// The order is part of the interface: session_app.h promises 0 for Internet and 1 for Modem. The
// null entry ends the list, as no length is passed with it.
const char* const kCommMethodNames[] = {"Internet", "Modem", nullptr};
const char* const kProxyTypeNames[] = {"None",
                                       "SOCKS4",
                                       "SOCKS5",
                                       "HTTP Tunnel",
                                       "HTTP Tunnel with Authorization",
                                       "Network Address Trans. (NAT)",
                                       nullptr};
const char* const kSecureProxyTypeNames[] = {"None", "SOCKS4", "SOCKS5", "HTTP", "HTTPS", nullptr};

}  // namespace

namespace talk_app {

void SetCaption(const char* caption) {
    Log_Write(3, "TALK: Caption %s", caption);
}

void PushProgress(const char* text) {
    Log_Write(3, "TALK: %s", text);
}

void UpdateProgress(const char* text) {
    Log_Write(3, "TALK: %s", text);
}

void PopProgress() {}

std::string ShortName() {
    return "";
}

std::string Version() {
    return "";
}

std::string EnterpriseUser() {
    return "";
}

const char* ProgramFolder() {
    return nullptr;
}

int CommMethod() {
    return Setting_GetEnum("Communication", "Method", kCommMethodNames);
}

int ClassicProxyType() {
    return Setting_GetEnum("Communication", "Internet Proxy Type", kProxyTypeNames);
}

// The struct carries the pointers from the getters as they are; no text is copied here.
SecureProxy GetSecureProxy() {
    SecureProxy p;
    p.type =
        Setting_GetEnum("Communication", "Internet Proxy Type (Secure)", kSecureProxyTypeNames);
    p.host = Setting_GetString("Communication", "Internet Proxy Host (Secure)");
    p.port = Setting_GetString("Communication", "Internet Proxy Port (Secure)");
    // With SSPI on, user and password stay null, which means the system's log-on and differs from
    // an empty user.
    if (!Setting_GetBool("Communication", "Internet Proxy SSPI (Secure)")) {
        p.user = Setting_GetString("Communication", "Internet Proxy User (Secure)");
        p.password = Setting_GetString("Communication", "Internet Proxy Pass (Secure)");
    }
    return p;
}

void DetectSystemProxy(const char* url) {}

}  // namespace talk_app
