// One signed exchange with the maker's tools host, shared by the status and news service, the
// name look-up and the document extraction.
//
// Section "Communication" names the host ("Web Tools Host", host or host:port, always HTTPS) and
// the token key ("Web Tools Key", never logged; without one the request goes unsigned). Each
// exchange runs system-proxy discovery for the host first, then takes the secure proxy, the TLS
// checks ("Internet SSL Verify Host"/"Peer") and the CA bundle beside the program. The debug log
// gets "<TAG>: " lines with the path up to its query, the proxy and whether a proxy user is set;
// never a query value, a header value, a body, the key or the proxy password.
// The request is a SecureRequest: the key and the proxy password are wiped once it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/status.h"

struct ToolsExchange {
    std::string path;                         // with its query
    std::optional<std::string> body;          // none: a GET
    std::optional<std::string> content_type;  // none: the client's default
    std::vector<std::string> extra_headers;   // complete header lines; never logged
    int timeout_seconds = -1;                 // -1: the client's default
    // results, as Http_Request gives them
    int result = -1;
    long status = 0;
    std::string answer;
    std::string error;
};

// Runs the exchange on the calling thread. -101 when no tools host is configured (nothing is
// sent), else 0 with the exchange's own result in ex. tag names the caller in the log ("NEWS").
[[nodiscard]] StatusCode ToolsHost_Exchange(ToolsExchange& ex, const char* tag);

// The same on a worker thread awaited through the waiting hook, so a call on the user-interface
// thread keeps it alive; -2 when no thread could be made.
[[nodiscard]] StatusCode ToolsHost_ExchangeInThread(ToolsExchange& ex, const char* tag);

// The query values every tools-host request carries, without a leading '?' or '&':
// "appl=<short name/version>&acct=%s&user_win=%s&user_qmk=%s", every value but appl escaped;
// user_win is Privacy/"User Name" only when Privacy/"Send User" is true.
std::string ToolsHost_Query();

// The path as far as it is safe to log: query values name the account and the users.
std::string ToolsHost_LoggablePath(const std::string& path);

// True when section "Communication" names a tools host.
bool ToolsHost_IsConfigured();
