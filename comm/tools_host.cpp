/*
 * Builds one signed HTTPS request to the configured tools host, sends it and hands the outcome
 * back in the caller's ToolsExchange. ToolsHost_Exchange reads host and key from the settings,
 * fills the request record, sends it and copies the record's results into ex. A kStatusOk return
 * says only that sending was tried, so callers must still look at ex.result. The threaded form
 * runs the same function on a worker and waits for it.
 */
#include "comm/tools_host.h"

#include "comm/http.h"
#include "comm/secure_request.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/core/threads.h"

namespace {

constexpr const char* kComm = "Communication";

// A setting copied under the settings' lock (the stored text changes when the key is set).
std::string SettingText(const char* section, const char* key) {
    auto lock = Setting_Lock();
    const char* value = Setting_GetString(section, key);
    // The string is built before the lock is released. A missing key gives the same empty text as
    // an empty value, which callers treat as not set.
    return value ? value : "";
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
    // "/news?appl=x&acct=7" becomes "/news?...", while a path without a query comes back whole.
    return query == std::string::npos ? path : path.substr(0, query) + "?...";
}

StatusCode ToolsHost_Exchange(ToolsExchange& ex, const char* tag) {
    const std::string host = SettingText(kComm, "Web Tools Host");
    if (host.empty()) {
        Log_Write(3, "%s: No tools host configured (Communication/Web Tools Host)", tag);
        return kStatusBadConfig;
    }
    SecureRequestOptions options;
    options.timeout_seconds = ex.timeout_seconds;
    SecureRequest request("https", host, ex.path, options);
    request.SignWith(SettingText(kComm, "Web Tools Key"));
    HttpRequest& r = request.Record();
    r.content_type = ex.content_type;
    r.body = ex.body;
    // The header list ends at its first empty line.
    for (const std::string& line : ex.extra_headers) {
        if (line.empty()) break;
        r.extra_headers.push_back(line);
    }
    // Names the proxy user's presence only: proxy user names are credentials too.
    Log_Write(3,
              "%s: Calling HTTP POST with host %s, appl %s, path %s, proxy type %d, "
              "proxy %s:%s, proxy user %s",
              tag, host.c_str(), r.user_agent.value_or("").c_str(),
              ToolsHost_LoggablePath(ex.path).c_str(), r.proxy_type, r.proxy_host.c_str(),
              r.proxy_port.c_str(), r.proxy_user && !r.proxy_user->empty() ? "set" : "none");
    ex.result = request.Send();
    ex.status = r.status;
    ex.answer = r.answer;
    ex.error = r.error;
    return kStatusOk;
}

StatusCode ToolsHost_ExchangeInThread(ToolsExchange& ex, const char* tag) {
    // Without a host the exchange only logs and returns an error, so no thread is needed.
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
    // The worker writes rc and ex by reference, so this function must not return before the worker
    // has ended.
    plat::WaitPumping(worker);
    return rc;
}
