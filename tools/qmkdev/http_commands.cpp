// qmkdev http ...: the web-API client's texts and the system proxy, from the shell.
#include <cstdio>
#include <string>

#include "comm/http.h"
#include "comm/system_proxy.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"

namespace {

// Handlers for one command group, which print a request token, the parts of a URL, the proxy
// settings for a URL, or a fetched body. The group handler picks one by the first argument, which
// stays in the list, so each handler finds its own operands from index 1. The proxy and fetch
// handlers create the settings store before calling the client code; the other two work from their
// arguments alone.
int Token(const QmkdevArgs& args) {
    if (args.size() != 4 && args.size() != 5) {
        return Qmkdev_Fail("usage: http token URL KEY NONCE [BODY]");
    }
    // Null stands for no body, while an empty fifth argument gives a non-null pointer with length
    // 0, so the two cases stay distinct.
    const char* body = args.size() == 5 ? args[4].c_str() : nullptr;
    std::printf("%s\n", Http_Token(args[1].c_str(), body, body ? args[4].size() : 0,
                                   args[2].c_str(), args[3].c_str())
                            .c_str());
    return 0;
}

int Split(const QmkdevArgs& args) {
    if (args.size() != 2) return Qmkdev_Fail("usage: http split URL");
    std::string scheme, user, password, host, port;
    if (!Http_SplitUrl(args[1].c_str(), &scheme, &user, &password, &host, &port)) {
        return Qmkdev_Fail("cannot split: " + args[1]);
    }
    // The password is never printed, only whether there is one.
    std::printf("%s\t%s\t%s\t%s\t%s\n", scheme.c_str(), user.c_str(),
                password.empty() ? "" : "(password)", host.c_str(), port.c_str());
    return 0;
}

int Proxy(const QmkdevArgs& args) {
    if (args.size() != 2) return Qmkdev_Fail("usage: http proxy URL");
    if (Setting_Create() != 1) return Qmkdev_Fail("no memory for the settings");
    // The result comes back through the settings store, so this must run before the lookups below.
    Setting_DetectSystemProxy(args[1].c_str(), 1);
    auto get = [](const char* key) {
        // A missing key becomes an empty column, since printf must not be given a null string.
        const char* v = Setting_GetString("Communication", key);
        return v ? v : "";
    };
    std::printf("%s\t%s\t%s\t%s\n", get("Internet Proxy Type (Secure)"),
                get("Internet Proxy Host (Secure)"), get("Internet Proxy Port (Secure)"),
                get("Internet Proxy User (Secure)"));
    return 0;
}

int Get(const QmkdevArgs& args) {
    if (args.size() != 2) return Qmkdev_Fail("usage: http get URL");
    if (Setting_Create() != 1) return Qmkdev_Fail("no memory for the settings");
    const auto body = Http_GetUrl(args[1].c_str(), false);
    if (!body) return Qmkdev_Fail("nothing fetched from " + args[1]);
    // Written by length, so zero bytes in the body survive and no newline is added.
    std::fwrite(body->data(), 1, body->size(), stdout);
    return 0;
}

int Http(const QmkdevArgs& args) {
    // With no arguments the empty name matches no branch and ends in the usage text.
    const std::string sub = args.empty() ? "" : args[0];
    if (sub == "token") return Token(args);
    if (sub == "split") return Split(args);
    if (sub == "proxy") return Proxy(args);
    if (sub == "get") return Get(args);
    return Qmkdev_Fail("usage: http token|split|proxy|get ...");
}

const QmkdevRegistrar kHttp("http",
                            "  http token URL KEY NONCE [BODY]  request token (no BODY: a GET)\n"
                            "  http split URL                   scheme, user, host, port of a URL\n"
                            "  http proxy URL                   the system proxy for the URL\n"
                            "  http get URL                     fetch an http(s) or file URL\n",
                            Http);

}  // namespace
