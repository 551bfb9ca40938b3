// The settings every framework program shares: their built-in defaults, the carrying over of
// older releases' keys, the folder settings and the communication choices.
//
// The defaults go into the main layer at every build of the layers, before the product's own,
// so they always reflect the running program and today's date (the billing prices). The
// migration runs after every build and marks each old key it moved "*UNUSED*" in the user
// layer, so a second start changes nothing. The maker's server addresses are not built in: the
// installation's files name them ("Communication"/"Internet Address" and ".1").
// Folder texts come back in a buffer of the calling thread, one per function, valid until its
// next call of the same function.
#pragma once

#include "foundation/status.h"

// "Communication"/"Method".
enum CommMethod : int { kCommInternet = 0, kCommModem = 1 };

// "Communication"/"Internet Proxy Type".
enum ProxyType : int {
    kProxyNone = 0,
    kProxySocks4 = 1,
    kProxySocks5 = 2,
    kProxyHttpTunnel = 3,
    kProxyHttpTunnelAuth = 4,
    kProxyNat = 5,
};

// "Communication"/"Internet Proxy Type (Secure)".
enum SecureProxyType : int {
    kSecureProxyNone = 0,
    kSecureProxySocks4 = 1,
    kSecureProxySocks5 = 2,
    kSecureProxyHttp = 3,
    kSecureProxyHttps = 4,
};

// "Interface"/"Busy": the busy window shows progress, or headlines of a news kind.
enum BusyDisplay : int {
    kBusyProgress = 0,
    kBusyTopStories = 1,
    kBusyBusiness = 2,
    kBusySports = 3,
    kBusyEntertainment = 4,
    kBusyWorld = 5,
    kBusyPolitics = 6,
    kBusyTechnology = 7,
    kBusyScience = 8,
    kBusyHealth = 9,
    kBusyOdd = 10,
    kBusyQuotes = 11,
};

// Installs the framework defaults into the main layer: "File", "Billing" with the price column
// of today's date, "Communication", "Privacy" and "Enterprise.Install"/"Data". 0; -100 when
// memory ran out, -1 (errno set) when the layers do not exist.
[[nodiscard]] StatusCode Setting_InstallFrameworkDefaults();

// Carries older releases' keys over to today's ("Output"/"Path", "Internet.Gateway.0", the
// privacy switches) and installs "Communication"/"Internet Secure Connection" TRUE on a first
// run (no main window position stored). 0.
[[nodiscard]] StatusCode Setting_MigrateOldKeys();

// The null-terminated name lists, position = code (for option pages and Setting_GetEnum).
const char* const* Setting_GetCommMethodNames();
const char* const* Setting_GetProxyTypeNames();
const char* const* Setting_GetSecureProxyTypeNames();
const char* const* Setting_GetBusyNames();

// The SecureProxyType of "Internet Proxy Type (Secure)"; 0 when absent or not listed.
int Setting_GetSecureProxyType();

// "Internet Proxy Host (Secure)" / "Internet Proxy Port (Secure)"; null when absent.
const char* Setting_GetSecureProxyHost();
const char* Setting_GetSecureProxyPort();

// "Internet Proxy User (Secure)" / "Internet Proxy Pass (Secure)"; null when absent, and null
// whenever "Internet Proxy SSPI (Secure)" is TRUE (the system's log-on is used instead). The
// password is the plain text of the sealed value (Setting_GetSecret) in a buffer of the calling
// thread, valid until its next call.
const char* Setting_GetSecureProxyUser();
const char* Setting_GetSecureProxyPass();

// The folder setting (section, key), or "<Desktop>" when it is missing or empty or names no
// absolute folder once expanded (a Windows path such as "C:\Users\x"); with expand non-zero
// the folder aliases and environment references are expanded. Null only when the expanded
// text is too long for a path.
const char* Folder_GetSetting(int expand, const char* section, const char* key);

// Folder_GetSetting of "Path" in "File" (portfolios), "Billing", "Export" and "Import".
// Setting_GetBillingPath also writes "PREF GET: Billing Path = %s" to the debug log.
const char* Setting_GetFilePath(int expand);
const char* Setting_GetBillingPath(int expand);
const char* Setting_GetExportPath(int expand);
const char* Setting_GetImportPath(int expand);

// Setting_SetString of the same keys; the text is stored as passed (aliases unexpanded).
// 1, or 0 with errno.
int Setting_SetFilePath(const char* folder);
int Setting_SetBillingPath(const char* folder);
int Setting_SetExportPath(const char* folder);
int Setting_SetImportPath(const char* folder);
