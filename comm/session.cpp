/*
 * Keeps one logged-on server connection for the process and runs the request and reply traffic
 * over it. Talk_LogOn builds a route from the settings and hands it to Talk_Connect, which opens
 * the socket directly or through a TLS tunnel, sends the log-on and stores the connection once the
 * server has answered "OK". Replies pass from Talk_ReadResponse through Talk_SortReply, which
 * consumes progress texts and pushed settings, and then through Talk_TakeReply to the caller's row
 * handler. g_session and g_cause are shared by these functions with no lock here.
 */
#include "comm/session.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/connection.h"
#include "comm/mesg.h"
#include "comm/modem.h"
#include "comm/sock.h"
#include "comm/system_proxy.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/os_version.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/pushed_settings.h"
#include "foundation/secret.h"
#include "foundation/setting_place.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

constexpr const char* kSection = "Communication";
constexpr const char* kProgress = "Progress";
constexpr const char* kTunnelUser = "qmk";
constexpr const char* kTunnelTarget = "localhost";
constexpr const char* kTunnelPort = "60000";
constexpr const char* kSecurePort = "443";
constexpr int kMethodInternet = 0;
constexpr int kMethodModem = 1;

// The open connection and the log-on values Talk_Connect falls back on. connection is set only
// after an accepted log-on and is null again after Talk_LogOff. has_passthrough tells an empty
// passthrough from none: BuildLogOn sends the field for the first and leaves it out for the
// second.
struct TalkSession {
    SockHandle* connection = nullptr;
    std::string account;
    uint16_t code = 0xFFFF;
    std::string busy = kProgress;
    bool has_passthrough = false;
    std::string passthrough;
};

TalkSession g_session;

// A copy of a status text: the text of -2 lives in a buffer the next status call reuses.
std::string StatusText(StatusCode code) {
    return Status_GetText(code);
}

std::string Setting(const char* section, const char* key) {
    // The value is copied into a string, so callers can hold several settings at once; an absent
    // one reads as empty.
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

// A TLS check stays on unless a setting turns it off.
bool CheckSetting(const char* key) {
    return !Setting_Exists(kSection, key) || Setting_GetBool(kSection, key) != 0;
}

// Why the last log-on failed, in words a user can act on; empty when the detail itself says it.
// The detail with the internal steps goes to the debug log only.
std::string g_cause;
constexpr const char* kCauseClosed = "the server closed the connection";
constexpr const char* kCauseUnreadable = "the server's answer could not be read";

// The keys of the server's two addresses (host:port), tried in turn.
constexpr const char* kAddressKeys[2] = {"Internet Address", "Internet Address.1"};

// No dialog sets the server's address: the administrator reads the key and its file.
std::string Place(const char* key) {
    return Setting_DescribePlace(kSection, key);
}

// What a failed connect to host:port, read from the key, means to the user, from the socket
// layer's code.
std::string ConnectCause(int code, const std::string& host, const std::string& port, bool proxy,
                         const char* key) {
    const std::string where = host + ":" + port;
    // Tested before any code, because the other texts would name a server that is only ":port".
    if (host.empty()) return "no server address is set: " + Place(key);
    if (code == kSockHostUnknown) {
        return proxy ? "the proxy's host name or the server name " + host + " could not be found"
                     : "the server name " + host + " could not be found";
    }
    if (code == kSockPortUnknown) return "\"" + port + "\" is not a port: " + Place(key);
    // The errno values are compared before the HTTP range below. On Linux ECONNREFUSED is 111,
    // which the range 102 to 999 would otherwise report as an HTTP status.
    if (code == -ECONNREFUSED) return "connection refused by " + where;
    if (code == -ETIMEDOUT) return "no answer from " + where;
    if (code == -ENETUNREACH || code == -EHOSTUNREACH) return where + " cannot be reached";
    if (code == kSockTlsFailed || code == kSockTlsNoSocket)
        return "no secure connection to " + where;
    // The socket layer folds errno into this code by subtraction, so kSockNotCreated - 13 gives
    // strerror(13) here.
    if (code <= kSockNotCreated)
        return std::string("no connection could be made: ") + std::strerror(kSockNotCreated - code);
    if (code <= kSockHandshakeFirst || code == kSockHttpNotSent || code == kSockHttpNoAnswer)
        return "the proxy did not open the connection to " + where;
    // What is left is minus an HTTP status or minus errno.
    const int number = -code;
    // A code of -407 becomes 407 and is reported as "(HTTP 407)", while -13 falls through to the
    // errno text below.
    if (number >= 102 && number <= 999)
        return "the proxy refused the connection to " + where + " (HTTP " + std::to_string(number) +
               ")";
    if (number > 0 && number < 200)
        return "could not connect to " + where + ": " + std::strerror(number);
    return "could not connect to " + where;
}

// "?" or the enterprise user's id, then "/" and the user's name or "*" when a name is set.
std::string UserText() {
    std::string user = "?";
    const char* id = Appl_GetEnterpriseUser();
    if (id && *id) user = id;
    const std::string name = Setting("Privacy", "User Name");
    if (!name.empty()) {
        user += "/";
        user += Setting_GetBool("Privacy", "Send User") ? name : "*";
    }
    // The cut is made in bytes after the parts are joined, so a long id leaves less room for the
    // name.
    if (user.size() > kTalkUserTextCapacity) user.resize(kTalkUserTextCapacity);
    return user;
}

std::string OsText() {
    int major = 0;
    int minor = 0;
    Os_GetVersionNumbers(&major, &minor);
    return std::string(Os_GetName()) + " " + std::to_string(major) + "." + std::to_string(minor);
}

// Sets the classic proxy from the settings; -101 when the socket layer refuses them.
StatusCode ConfigureClassicProxy(const std::string& user_agent) {
    const int type = Setting_GetEnum(kSection, "Internet Proxy Type", Setting_GetProxyTypeNames());
    const std::string host = Setting(kSection, "Internet Proxy Host");
    const std::string port = Setting(kSection, "Internet Proxy Port");
    const std::string user = Setting(kSection, "Internet Proxy User");
    // Not const, so that this copy can be overwritten below whether or not the socket layer
    // accepts the proxy.
    std::string password = Setting_GetSecret(kSection, "Internet Proxy Pass");
    // Without a proxy its stored login plays no part.
    const int rc = Sock_SetProxy(type, host.c_str(), port.c_str(), user_agent.c_str(),
                                 type == kProxyNone ? nullptr : user.c_str(),
                                 type == kProxyNone ? nullptr : password.c_str());
    OPENSSL_cleanse(password.data(), password.size());
    return rc == 0 ? kStatusOk : kStatusBadConfig;
}

StatusCode OpenPlain(const TalkRoute& route, const std::string& user_agent, SockHandle** out,
                     bool* configured) {
    *configured = false;
    // On this return configured stays false, which tells Talk_Connect not to read the socket
    // layer's error text, as no connect was attempted.
    if (ConfigureClassicProxy(user_agent) != kStatusOk) return kStatusBadConfig;
    *configured = true;
    Log_Write(3, "TALK: Connecting to %s:%s", route.host[0].c_str(), route.port[0].c_str());
    StatusCode rc =
        Sock_Handle_OpenClient(out, route.host[0].c_str(), route.port[0].c_str(), nullptr);
    // Remembers which address was tried last, so that the cause names the host, the port and the
    // setting key of that attempt.
    int last = 0;
    // The second address is only a fallback: it is tried when the first connect failed and the
    // setting is not empty.
    if (rc != kStatusOk && !route.host[1].empty()) {
        Log_Write(3, "TALK: Connecting to %s:%s", route.host[1].c_str(), route.port[1].c_str());
        rc = Sock_Handle_OpenClient(out, route.host[1].c_str(), route.port[1].c_str(), nullptr);
        last = 1;
    }
    if (rc != kStatusOk) {
        // Read again only to word the cause: behind a proxy, an unknown host name may be the
        // proxy's or the server's.
        const int type =
            Setting_GetEnum(kSection, "Internet Proxy Type", Setting_GetProxyTypeNames());
        g_cause = ConnectCause(Sock_Handle_LastConnectResult(), route.host[last], route.port[last],
                               type != 0, kAddressKeys[last]);
    }
    return rc;
}

// TLS to the server's host on port 443, and inside it the CONNECT to localhost:60000 with the
// tunnel's login.
StatusCode OpenTunnel(const std::string& user_agent, SockHandle** out, bool* configured) {
    *configured = false;
    const bool ipv6 = Setting_GetBool(kSection, "Internet Secure IPv6") != 0;
    const char* host_key = ipv6 ? "Internet Secure Host IPv6" : "Internet Secure Host";
    const std::string host = Setting(kSection, host_key);
    if (host.empty()) {
        Status_SetMessage("No secure server host configured");
        g_cause = "no secure server host is set: " + Place(host_key);
        return kStatusAppError;
    }
    // An address written with colons needs its brackets in a URL.
    const bool literal_v6 = host.find(':') != std::string::npos && host.front() != '[';
    // The host ::1 becomes [::1]:443 in the URL, and a host already in brackets is left as it is.
    // The variable host itself stays unchanged for Sock_SetProxy.
    const std::string url =
        std::string("https://") + (literal_v6 ? "[" + host + "]" : host) + ":" + kSecurePort;
    // Runs before the secure proxy's settings are read below, the same order SecureRequest keeps.
    Setting_DetectSystemProxy(url.c_str(), 0);

    const char* folder = Appl_GetProgramFolder();
    const char* joined = Path_Join(folder ? folder : "", "ssl/ca-bundle.pem");
    const std::string bundle = joined ? joined : "";
    std::string password = Setting(kSection, "Internet Secure Tunnel Password");
    // Two hops are set up. The secure proxy, if there is one, is the way out to the server; the
    // server itself is then entered as an authenticating HTTP tunnel proxy on port 443. When the
    // first call is refused, the second is not made.
    const bool set =
        Sock_SetSecureProxy(Setting_GetSecureProxyType(), Setting_GetSecureProxyHost(),
                            Setting_GetSecureProxyPort(), user_agent.c_str(),
                            Setting_GetSecureProxyUser(), Setting_GetSecureProxyPass()) == 0 &&
        Sock_SetProxy(kProxyHttpTunnelAuth, host.c_str(), kSecurePort, user_agent.c_str(),
                      kTunnelUser, password.c_str()) == 0;
    OPENSSL_cleanse(password.data(), password.size());
    if (!set) return kStatusBadConfig;
    // The checks, the CA file and the certificate have to be set before the client is opened,
    // since the TLS handshake belongs to that call.
    Sock_SetSslVerify(CheckSetting("Internet SSL Verify Host"),
                      CheckSetting("Internet SSL Verify Peer"));
    Sock_SetCaFile(bundle.c_str());
    Sock_SetCertificate(Setting(kSection, "Internet SSL Certificate").c_str());
    *configured = true;
    Log_Write(3, "TALK: Connecting through the secure tunnel of %s", url.c_str());
    // The target is localhost as seen from the server's end of the tunnel, not this machine.
    const StatusCode rc = Sock_Handle_OpenClient(out, kTunnelTarget, kTunnelPort, url.c_str());
    if (rc != kStatusOk) {
        // Names the configured host and port 443 instead of localhost:60000, which would mean
        // nothing to the user.
        g_cause = ConnectCause(Sock_Handle_LastConnectResult(), host, kSecurePort,
                               Setting_GetSecureProxyType() != 0, host_key);
    }
    return rc;
}

StatusCode OpenModem(const TalkRoute& route) {
    const ListPtr modems = List_Make();
    if (!modems) return kStatusNoMemory;
    const StatusCode listed = Modem_List(modems.get());
    const int count = List_Count(modems.get());
    int position = 0;
    bool found = route.modem_name.empty();
    if (!found) {
        for (const char* name : List_Items<const char>(modems.get())) {
            if (route.modem_name == name) {
                found = true;
                break;
            }
            ++position;
        }
    }
    // The checks run from the most basic failure to the most specific: no listing, an empty
    // listing, then a name that is not in it. A failed listing is therefore not reported as a
    // missing modem.
    if (listed != kStatusOk) {
        Status_SetMessage("Could not list modems");
        return kStatusAppError;
    }
    if (count <= 0) {
        Status_SetMessage("No modems detected");
        return kStatusAppError;
    }
    if (!found) {
        Status_SetMessage("Modem '%s' not found", route.modem_name.c_str());
        return kStatusAppError;
    }
    // No setting supplies phone numbers, so no number is tried.
    const StatusCode rc = kStatusBadArgument;
    Log_Write(3, "TALK: No phone number for modem %d", position);
    Status_SetMessage("Talk_CreateModemClient() failed: %s", StatusText(rc).c_str());
    g_cause = "no phone number is set for the modem";
    return kStatusAppError;
}

// Builds the log-on message and returns null when creating it or adding a field fails; the owning
// pointer frees a half-filled message. The default busy text is not sent, and a null passthrough
// leaves its field out, whereas an empty one is sent.
MesgPtr BuildLogOn(const std::string& account, uint16_t code, const std::string& user,
                   const std::string& appl, const std::string& os, const char* method,
                   const std::string& serial, const std::string& busy,
                   const std::string* passthrough) {
    Mesg* raw = nullptr;
    if (!Mesg_Create(&raw)) return nullptr;
    MesgPtr m(raw);
    const bool ok =
        Mesg_PutShort(raw, MESG_TAG_VERSION, 1) &&
        Mesg_PutShort(raw, MESG_TAG_TYPE, MESG_TYPE_LOGON) &&
        Mesg_PutString(raw, MESG_TAG_ACCOUNT, account.c_str()) &&
        Mesg_PutString(raw, MESG_TAG_VESTIGAL, "Vestigal") &&
        Mesg_PutShort(raw, MESG_TAG_CODE, code) &&
        Mesg_PutString(raw, MESG_TAG_USER, user.c_str()) &&
        Mesg_PutString(raw, MESG_TAG_APPL, appl.c_str()) &&
        Mesg_PutString(raw, MESG_TAG_OS, os.c_str()) &&
        Mesg_PutString(raw, MESG_TAG_METHOD, method) &&
        Mesg_PutString(raw, MESG_TAG_SERIAL, serial.c_str()) &&
        (busy == kProgress || Mesg_PutString(raw, MESG_TAG_BUSY, busy.c_str())) &&
        (!passthrough || Mesg_PutString(raw, MESG_TAG_PASSTHROUGH, passthrough->c_str()));
    return ok ? std::move(m) : nullptr;
}

// Sends the log-on message on the open connection and checks the server's answer. 0, or -2
// with the detail.
StatusCode ExchangeLogOn(SockHandle* connection, const Mesg* logon) {
    // Each failure up to the server's answer leaves two texts: the status message with the
    // internal step, and g_cause in plain words, which Talk_LogOn prefers. StatusText copies the
    // old message first, because Status_SetMessage replaces the text being quoted.
    StatusCode rc = Sock_Handle_Write(connection, logon);
    if (rc != kStatusOk) {
        Status_SetMessage("Log-on failed, writing message: %s", StatusText(rc).c_str());
        g_cause = "the log-on could not be sent to the server";
        return kStatusAppError;
    }
    SockHandle* from = nullptr;
    int event = 0;
    rc = Talk_Wait(&from, kTalkLogOnTimeoutMs, &event);
    if (rc != kStatusOk) {
        Status_SetMessage("Log-on failed, waiting for response: %s", StatusText(rc).c_str());
        // Only a timeout means silence. For other failures the connection is asked whether it was
        // reset, which separates a closed connection from an answer that could not be read.
        if (rc == kStatusTimeout) {
            g_cause = "the server did not answer the log-on";
        } else if (from != nullptr && Sock_Handle_WasReset(from)) {
            g_cause = kCauseClosed;
        } else {
            g_cause = kCauseUnreadable;
        }
        return kStatusAppError;
    }
    // The wait succeeded but brought something other than a message, so there is nothing to take
    // from the connection.
    if (event != kTalkEventMessage) {
        Status_SetMessage("Log-on failed, waiting for response: Unexpected event (%d)", event);
        g_cause =
            from != nullptr && Sock_Handle_SentBadHead(from) ? kCauseUnreadable : kCauseClosed;
        return kStatusAppError;
    }
    Mesg* raw = nullptr;
    rc = Talk_TakeMessage(from, &raw);
    if (rc != kStatusOk) {
        Status_SetMessage("Log-on failed, waiting for response: %s", StatusText(rc).c_str());
        g_cause = kCauseUnreadable;
        return kStatusAppError;
    }
    const MesgPtr answer(raw);
    // g_cause stays empty when the server refuses, so Talk_LogOn falls back on the status text and
    // the user reads the server's own words. The message may be freed on return, because that text
    // has been formatted into the status by then.
    return Talk_CheckLogOnAnswer(answer.get());
}

// "host:port" split at the first ':'; false when there is none.
bool SplitAddress(const std::string& address, std::string* host, std::string* port) {
    // Neither part is checked here: "server:" gives true with an empty port, and judging the port
    // is left to the connect.
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return false;
    *host = address.substr(0, colon);
    *port = address.substr(colon + 1);
    return true;
}

// The number of nested row messages 30000, 30001, ... up to the first missing one.
long CountRows(const Mesg* reply) {
    long count = 0;
    for (uint32_t tag = MESG_TAG_ROW; tag < kMesgEndTag; ++tag) {
        // Null outputs ask only whether the field is there, so counting builds no row messages.
        if (!Mesg_GetBytes(reply, static_cast<uint16_t>(tag), nullptr, nullptr)) break;
        ++count;
    }
    return count;
}

// Collects the nested row messages 30000, 30001, ... up to the first missing one.
std::vector<Mesg*> RowsOf(const Mesg* reply) {
    // The caller owns the messages returned and has to destroy each one, as Talk_TakeReply does.
    std::vector<Mesg*> rows;
    for (uint32_t tag = MESG_TAG_ROW; tag < kMesgEndTag; ++tag) {
        Mesg* row = nullptr;
        if (!Mesg_GetMesg(reply, static_cast<uint16_t>(tag), &row)) break;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

StatusCode Talk_SetSession(const char* account, int code, const char* busy,
                           const char* passthrough) {
    // Sets the fallbacks for later log-ons and leaves an open connection alone. A null argument
    // resets its field to the default instead of keeping the earlier value.
    g_session.account = account ? account : "";
    // Keeps the low 16 bits: -1 becomes 0xFFFF, the field's initial value.
    g_session.code = static_cast<uint16_t>(code);
    g_session.busy = busy ? busy : kProgress;
    g_session.has_passthrough = passthrough != nullptr;
    g_session.passthrough = passthrough ? passthrough : "";
    return kStatusOk;
}

StatusCode Talk_LogOn(const char* account, int code, const char* busy, const char* passthrough) {
    // With a connection open the arguments are ignored, even when they name another account;
    // Talk_LogOff has to come first.
    if (g_session.connection) return kStatusOk;
    TalkRoute route;
    route.method = Setting_GetEnum(kSection, "Method", Setting_GetCommMethodNames());
    if (route.method == kMethodInternet) {
        for (int i = 0; i < 2; ++i) {
            const std::string address = Setting(kSection, kAddressKeys[i]);
            // An empty address passes here and is left for the connect to report; only a text
            // without a colon is rejected as malformed.
            if (!address.empty() && !SplitAddress(address, &route.host[i], &route.port[i])) {
                Status_SetMessage(
                    "Could not parse Internet address: the expected form is host:port, not "
                    "\"%s\" (setting %s)",
                    address.c_str(), Place(kAddressKeys[i]).c_str());
                return kStatusAppError;
            }
        }
    }
    route.modem_name = Setting(kSection, "Modem Name");
    route.modem_prefix = Setting(kSection, "Modem Prefix");
    route.modem_postfix = Setting(kSection, "Modem Postfix");
    route.secure = Setting_GetBool(kSection, "Internet Secure Connection") != 0;
    const StatusCode rc = Talk_Connect(route, account, code, busy, passthrough);
    if (rc != kStatusOk) {
        // The steps that failed go to the debug log; the user reads what happened.
        const std::string detail = StatusText(rc);
        Log_Write(3, "TALK: Log-on failed: %s", detail.c_str());
        // detail was copied beforehand because this call replaces the message it came from. It is
        // shown only when no plainer cause was recorded.
        Status_SetMessage("Log-on failed: %s", g_cause.empty() ? detail.c_str() : g_cause.c_str());
        return kStatusAppError;
    }
    return kStatusOk;
}

// Opens the connection for a given route and logs on. Null arguments, and the code -1 or
// kTalkDefaultCode, take the values of Talk_SetSession; the ones given here are used for this
// log-on without being stored, apart from the busy text. Every return after the progress level is
// pushed has to pop it again.
StatusCode Talk_Connect(const TalkRoute& route, const char* account, int code, const char* busy,
                        const char* passthrough) {
    if (g_session.connection) return kStatusOk;
    // Cleared first, so that the cause of an earlier attempt is not shown for this one.
    g_cause.clear();
    const std::string use_account = account ? account : g_session.account;
    const uint16_t use_code =
        code == -1 || code == kTalkDefaultCode ? g_session.code : static_cast<uint16_t>(code);
    const std::string use_busy = busy ? busy : g_session.busy;
    const bool has_passthrough = passthrough != nullptr || g_session.has_passthrough;
    const std::string use_passthrough = passthrough ? passthrough : g_session.passthrough;

    (void)Progress_SetCaption(kProgress);
    (void)Progress_Push(kProgressKeepPercent, 0, "%s", "Setting up...");
    // Talk_SortReply uses this as the caption for the server's progress texts. It is stored before
    // the connect, so it stays changed even if the attempt fails.
    g_session.busy = route.method == kMethodModem ? kProgress : use_busy;

    const std::string user = UserText();
    const std::string short_name = Appl_GetShortName();
    const std::string version = Appl_GetVersion(0);
    const std::string appl = short_name + " " + version;
    const std::string os = OsText();
    const std::string serial = Sys_GetVolumeSerial("/");
    (void)Progress_Update(kProgressKeepPercent, "%s", "Connecting...");

    SockHandle* connection = nullptr;
    if (route.method == kMethodInternet) {
        const std::string user_agent = short_name + "/" + version;
        bool configured = false;  // the socket layer's error text belongs to this attempt
        const StatusCode rc = route.secure ? OpenTunnel(user_agent, &connection, &configured)
                                           : OpenPlain(route, user_agent, &connection, &configured);
        if (rc != kStatusOk) {
            // The socket layer's text is read only if this attempt got as far as configuring it;
            // otherwise it could be left from an earlier connect.
            const std::string error = configured ? Sock_GetErrorText() : "";
            if (error.empty()) {
                Status_SetMessage("Talk_CreateTcpClient() failed: %s", StatusText(rc).c_str());
                if (rc == kStatusBadConfig)
                    g_cause = "the proxy settings are incomplete: Options > Communication";
            } else {
                // The socket layer's own text says what the proxy or the secure server did.
                Status_SetMessage("%s", error.c_str());
                // Without a cause Talk_LogOn shows the status message, which is now the socket
                // layer's own text.
                g_cause.clear();
            }
            (void)Progress_Pop();
            return kStatusAppError;
        }
    } else if (route.method == kMethodModem) {
        const StatusCode rc = OpenModem(route);
        (void)Progress_Pop();
        return rc;
    } else {
        Status_SetMessage("Unknown log-on method: %d", route.method);
        (void)Progress_Pop();
        return kStatusAppError;
    }

    (void)Progress_Update(kProgressKeepPercent, "%s", "Logging-on...");
    // The method text is fixed, because only the Internet branch above gets this far.
    const MesgPtr logon = BuildLogOn(use_account, use_code, user, appl, os, "Internet", serial,
                                     use_busy, has_passthrough ? &use_passthrough : nullptr);
    // Stands as the result when BuildLogOn returned null; otherwise the exchange replaces it.
    StatusCode rc = kStatusNoMemory;
    if (logon) rc = ExchangeLogOn(connection, logon.get());
    if (rc != kStatusOk) {
        (void)Sock_Handle_Close(&connection);
        (void)Progress_Pop();
        return rc;
    }
    // Stored only now, after the server's "OK", so a failed log-on leaves the session unconnected
    // and the next call tries afresh.
    g_session.connection = connection;
    Log_Write(3, "TALK: Logged on");
    (void)Progress_Pop();
    return kStatusOk;
}

// Announces the end to the server and closes the connection. It returns kStatusOk in every case,
// also without a connection, so it may be called repeatedly. The result of the write is dropped,
// because the connection is closed either way.
StatusCode Talk_LogOff(int show_progress) {
    if (!g_session.connection) return kStatusOk;
    (void)Progress_SetCaption(kProgress);
    if (show_progress) (void)Progress_Push(kProgressKeepPercent, 0, "%s", "Logging-off...");
    Mesg* raw = nullptr;
    if (Mesg_Create(&raw)) {
        MesgPtr logoff(raw);
        if (Mesg_PutShort(raw, MESG_TAG_VERSION, 1) &&
            Mesg_PutShort(raw, MESG_TAG_TYPE, MESG_TYPE_LOGOFF)) {
            (void)Sock_Handle_Write(g_session.connection, raw);  // no reply comes
        }
    }
    if (show_progress) (void)Progress_Pop();
    (void)Sock_Handle_Close(&g_session.connection);
    g_session.connection = nullptr;
    Log_Write(3, "TALK: Logged off");
    return kStatusOk;
}

StatusCode Talk_Write(const Mesg* message) {
    const StatusCode rc = Sock_Handle_Write(g_session.connection, message);
    // The code is returned unchanged and only the text is replaced. The log line has to come
    // first, since the new message takes the place of the socket's detail.
    if (rc == kStatusAppError) {
        // A short send: the connection broke. The socket's detail goes to the log.
        Log_Write(3, "TALK: %s", StatusText(rc).c_str());
        Status_SetMessage("Could not send to the server: the connection was lost");
    }
    return rc;
}

StatusCode Talk_Send(const Mesg* message) {
    return Talk_Write(message);
}

// Waits for the next event the caller has to deal with. On kStatusOk, message is set only for
// kTalkEventMessage and then belongs to the caller; for other events it is null and type is left
// untouched.
StatusCode Talk_ReadResponse(int64_t timeout_ms, int* event, int* type, Mesg** message) {
    if (!event || !type || !message) return kStatusBadArgument;
    *message = nullptr;
    for (;;) {
        SockHandle* from = nullptr;
        // The full time-out starts again on each pass, so it limits the silence between two
        // messages and not the whole wait. A server that keeps sending progress texts can hold the
        // caller here longer than timeout_ms.
        StatusCode rc = Talk_Wait(&from, timeout_ms, event);
        if (rc != kStatusOk) return rc;
        if (*event != kTalkEventMessage) return kStatusOk;
        Mesg* raw = nullptr;
        rc = Talk_TakeMessage(from, &raw);
        if (rc != kStatusOk) return rc;
        MesgPtr reply(raw);
        bool taken = false;
        // The message is still owned by reply here, so one that fails or is consumed by
        // Talk_SortReply is freed at the end of the pass.
        rc = Talk_SortReply(raw, type, &taken);
        if (rc != kStatusOk) return rc;
        if (taken) continue;
        *message = reply.release();
        return kStatusOk;
    }
}

// Reads replies until the end type arrives, the handler stops or something fails, and passes the
// rows of each reply to handler. The handler runs on the calling thread between two reads, so the
// next message is not fetched until it returns.
StatusCode Talk_ReadReplies(int row_type, int end_type, void* context, TalkRowHandler handler) {
    if (!handler) return kStatusBadArgument;
    StatusCode result = kStatusOk;
    bool done = false;
    long rows = 0;
    while (result == kStatusOk && !done) {
        int event = 0;
        int type = 0;
        Mesg* raw = nullptr;
        result = Talk_ReadResponse(kTalkReplyTimeoutMs, &event, &type, &raw);
        if (result != kStatusOk) break;
        if (event == kTalkEventClosed) {
            Status_SetMessage("Connection to server lost");
            result = kStatusAppError;
            break;
        }
        // Nothing has to be freed here, as Talk_ReadResponse leaves raw null for events without a
        // message.
        if (event != kTalkEventMessage) continue;
        const MesgPtr reply(raw);
        // A reply row without rows still counts, so that no stream of replies grows unbounded.
        if (type == row_type) rows += std::max<long>(1, CountRows(raw));
        if (rows > kTalkMaxReplyRows) {
            // The rest of the reply is still on its way: the connection cannot serve another.
            (void)Talk_LogOff(0);
            // Set after the log-off, so that nothing the log-off reports can replace this text.
            Status_SetMessage(
                "The server's reply was cut after %d rows: the result is not "
                "complete",
                kTalkMaxReplyRows);
            result = kStatusAppError;
            break;
        }
        result = Talk_TakeReply(raw, type, row_type, end_type, context, handler, &done);
    }
    return result;
}

// Accepts an answer only when it has both a type and a text and the text is exactly "OK"; "ok" or
// "OK " counts as an error from the server. The value of the type is not examined.
StatusCode Talk_CheckLogOnAnswer(const Mesg* answer) {
    uint16_t type = 0;
    const char* text = nullptr;
    if (!answer || !Mesg_GetShort(answer, MESG_TAG_TYPE, &type) ||
        !Mesg_GetString(answer, MESG_TAG_TEXT, &text)) {
        Status_SetMessage("Incomplete response from server");
        return kStatusAppError;
    }
    if (std::strcmp(text, "OK") != 0) {
        Status_SetMessage("Error from server: %s", text);
        return kStatusAppError;
    }
    return kStatusOk;
}

// Deals with the replies that can come in between any others. When taken is true the reply has
// been used up and type is not set; when it is false with kStatusOk, type tells the caller what to
// do with it. An error reply becomes a failure carrying the server's text.
StatusCode Talk_SortReply(const Mesg* reply, int* type, bool* taken) {
    *taken = false;
    uint16_t reply_type = 0;
    if (!reply || !Mesg_GetShort(reply, MESG_TAG_TYPE, &reply_type)) {
        Status_SetMessage("Response missing MESG_TAG_TYPE");
        return kStatusAppError;
    }
    const char* text = nullptr;
    switch (reply_type) {
        case MESG_TYPE_RES_ERROR:
            // An empty text would leave the user an empty error message.
            if (Mesg_GetString(reply, MESG_TAG_TEXT, &text) && *text) {
                Status_SetMessage("%s", text);
            } else {
                Status_SetMessage("Undefined error");
            }
            return kStatusAppError;
        case MESG_TYPE_RES_PROGRESS:
            (void)Progress_SetCaption(g_session.busy.c_str());
            (void)Progress_Update(
                kProgressKeepPercent, "%s",
                Mesg_GetString(reply, MESG_TAG_TEXT, &text) ? text : "[Missing data!]");
            *taken = true;
            return kStatusOk;
        case MESG_TYPE_RES_PREF: {
            const char* section = nullptr;
            const char* key = nullptr;
            const char* value = nullptr;
            if (Mesg_GetString(reply, MESG_TAG_PREF_SECTION, &section) &&
                Mesg_GetString(reply, MESG_TAG_PREF_KEY, &key)) {
                // A preference without a value is passed on with null, which keeps it distinct
                // from an empty value. Without a section or a key nothing is applied, yet the
                // reply still counts as taken and reading goes on.
                if (!Mesg_GetString(reply, MESG_TAG_PREF_VALUE, &value)) value = nullptr;
                (void)Setting_ApplyPushed(section, key, value);
            }
            *taken = true;
            return kStatusOk;
        }
        default:
            *type = reply_type;
            return kStatusOk;
    }
}

// Handles one reply that Talk_SortReply left over. The row type is tested first, so it wins if a
// caller passes the same number for both types. A type that matches neither is an error, which
// ends the loop in Talk_ReadReplies.
StatusCode Talk_TakeReply(const Mesg* reply, int type, int row_type, int end_type, void* context,
                          TalkRowHandler handler, bool* done) {
    if (type == row_type) {
        std::vector<Mesg*> rows = RowsOf(reply);
        List* list = nullptr;
        // Remains the result if the list cannot be created; the rows are still destroyed below.
        StatusCode result = kStatusNoMemory;
        if (List_Create(&list)) {
            for (Mesg* row : rows) List_Append(list, row);
            result = handler(context, reply, list);
            List_Free(&list);
            // A handler that returns kStatusUserAbort ends the reading early, and the caller sees
            // kStatusOk.
            if (result == kStatusUserAbort) {
                result = kStatusOk;
                *done = true;
            }
        }
        // The rows are destroyed after the list is freed and whatever the handler returned, so a
        // handler must not keep pointers to them or to the list.
        for (Mesg* row : rows) Mesg_Destroy(row);
        // An end type of -1 means that no closing message follows: the first row reply is also the
        // last.
        if (end_type == -1) *done = true;
        return result;
    }
    if (type == end_type) {
        *done = true;
        return kStatusOk;
    }
    Status_SetMessage("Unknown MESG_TYPE_RES_* response: %d", type);
    return kStatusAppError;
}

StatusCode Talk_UsesProgressWindow() {
    // Compares the stored text, so a busy text passed explicitly as "Progress" gives the same
    // answer as none at all. The result is a status code and not a flag.
    return g_session.busy == kProgress ? kStatusBadArgument : kStatusOk;
}

StatusCode Talk_IsConnected() {
    // Compare the result with kStatusOk instead of testing it as a truth value. It reflects the
    // stored handle only: a connection the server has dropped still counts until Talk_LogOff
    // clears it.
    return g_session.connection ? kStatusOk : kStatusBadArgument;
}
