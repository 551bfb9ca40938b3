#include "comm/tools_host.h"

#include <openssl/crypto.h>

#include "comm/http.h"
#include "comm/system_proxy.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/core/threads.h"

namespace {

constexpr const char* kComm = "Communication";

// A setting copied under the settings' lock (the stored text changes when the key is set).
std::string SettingText(const char* section, const char* key) {
    auto lock = Setting_Lock();
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

std::optional<std::string> SettingOptional(const char* (*getter)()) {
    auto lock = Setting_Lock();
    const char* value = getter();
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

bool ToolsHost_IsConfigured() {
    return !SettingText(kComm, "Web Tools Host").empty();
}

std::string ToolsHost_Query() {
    const std::string appl = Http_UserAgent().value_or("");
    std::string user_win;
    if (Setting_GetBool("Privacy", "Send User")) {
        user_win = Http_Escape(SettingText("Privacy", "User Name").c_str());
    }
    const char* enterprise_user = Appl_GetEnterpriseUser();
    return "appl=" + appl + "&acct=" + Http_Escape(Account_GetCode()) + "&user_win=" + user_win +
           "&user_qmk=" + Http_Escape(enterprise_user ? enterprise_user : "");
}

std::string ToolsHost_LoggablePath(const std::string& path) {
    const std::size_t query = path.find('?');
    return query == std::string::npos ? path : path.substr(0, query) + "?...";
}

StatusCode ToolsHost_Exchange(ToolsExchange& ex, const char* tag) {
    const std::string host = SettingText(kComm, "Web Tools Host");
    if (host.empty()) {
        Log_Write(3, "%s: No tools host configured (Communication/Web Tools Host)", tag);
        return kStatusBadConfig;
    }
    Setting_DetectSystemProxy(("https://" + host + "/").c_str(), 0);
    const int proxy_type = Setting_GetSecureProxyType();
    const std::string proxy_host = SettingOptional(Setting_GetSecureProxyHost).value_or("");
    const std::string proxy_port = SettingOptional(Setting_GetSecureProxyPort).value_or("");
    std::optional<std::string> proxy_user = SettingOptional(Setting_GetSecureProxyUser);
    std::optional<std::string> proxy_pass = SettingOptional(Setting_GetSecureProxyPass);
    std::string key = SettingText(kComm, "Web Tools Key");
    const std::optional<std::string> agent = Http_UserAgent();
    const std::string ca = Http_CaBundlePath();
    const std::string certificate = SettingText(kComm, "Internet SSL Certificate");
    std::vector<const char*> headers;
    for (const std::string& line : ex.extra_headers) headers.push_back(line.c_str());
    headers.push_back(nullptr);
    // Names the proxy user's presence only: proxy user names are credentials too.
    Log_Write(3,
              "%s: Calling HTTP POST with host %s, appl %s, path %s, proxy type %d, "
              "proxy %s:%s, proxy user %s",
              tag, host.c_str(), agent.value_or("").c_str(),
              ToolsHost_LoggablePath(ex.path).c_str(), proxy_type, proxy_host.c_str(),
              proxy_port.c_str(), proxy_user && !proxy_user->empty() ? "set" : "none");
    ex.result = Http_Request(
        "https", host.c_str(), agent ? agent->c_str() : nullptr,
        ex.content_type ? ex.content_type->c_str() : nullptr, headers.data(), ex.path.c_str(),
        nullptr, nullptr, ex.body ? ex.body->data() : nullptr, ex.body ? ex.body->size() : 0,
        proxy_type, proxy_host.c_str(), proxy_port.c_str(),
        proxy_user ? proxy_user->c_str() : nullptr, proxy_pass ? proxy_pass->c_str() : nullptr,
        Http_CheckSetting("Internet SSL Verify Host"),
        Http_CheckSetting("Internet SSL Verify Peer"), ca.c_str(), certificate.c_str(), &ex.status,
        &ex.answer, key.empty() ? nullptr : key.c_str(), &ex.error, nullptr, ex.timeout_seconds);
    OPENSSL_cleanse(key.data(), key.size());
    if (proxy_pass) OPENSSL_cleanse(proxy_pass->data(), proxy_pass->size());
    return kStatusOk;
}

StatusCode ToolsHost_ExchangeInThread(ToolsExchange& ex, const char* tag) {
    if (!ToolsHost_IsConfigured()) return ToolsHost_Exchange(ex, tag);
    StatusCode rc = kStatusOk;
    plat::Worker worker;
    const bool started = worker.Start([&ex, &rc, tag] {
        rc = ToolsHost_Exchange(ex, tag);
        return ex.result;
    });
    if (!started) {
        Status_SetMessage("Could not start the request thread");
        return kStatusAppError;
    }
    plat::WaitPumping(worker);
    return rc;
}
