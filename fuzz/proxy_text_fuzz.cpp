// System proxy texts (from the environment, desktop settings or a PAC answer) through the URL
// splitter and into the secure-proxy settings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "comm/http.h"
#include "comm/system_proxy.h"
#include "foundation/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setting_Create() == 1;
    if (!ready) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();  // stops at an embedded zero, as the system's texts do

    std::string scheme, user, password, host, port;
    if (Http_SplitUrl(c, &scheme, &user, &password, &host, &port) == 1) {
        if (scheme.size() > 64 || user.size() > 128 || password.size() > 128 || host.size() > 256 ||
            port.size() > 5) {
            __builtin_trap();
        }
    }

    Setting_StoreSystemProxy(c);
    const char* type = Setting_GetString("Communication", "Internet Proxy Type (Secure)");
    if (!type) __builtin_trap();
    bool known = false;
    for (const char* name : {"None", "SOCKS4", "SOCKS5", "HTTP", "HTTPS"}) {
        known = known || std::strcmp(type, name) == 0;
    }
    if (!known) __builtin_trap();
    const char* stored_host = Setting_GetString("Communication", "Internet Proxy Host (Secure)");
    if (stored_host && std::strlen(stored_host) > 256) __builtin_trap();
    return 0;
}
