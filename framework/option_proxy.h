// The proxy lines of a Communication option page, the same in every program: which of the
// secure proxy's lines show for its type and credentials, the classic group for the connection
// type and its lines for the classic type, and the system proxy detected for the secure message
// server. The page names its control ids; the binder holds the rows.
#pragma once

#include "framework/option_binder.h"

#include <string>

// The proxy rows of section Communication: host (identifier characters, "proxy" by default),
// port (1 to 65,535, "1080" by default, stored as typed), user and sealed password.
constexpr OptRow ProxyHostRow(int id, const char* key) {
    return {.id = id,
            .section = "Communication",
            .key = key,
            .form = OptForm::kString,
            .max_length = 64,
            .default_text = "proxy",
            .kind_flags = kStringIdentifier};
}

constexpr OptRow ProxyPortRow(int id, const char* key) {
    return {.id = id,
            .section = "Communication",
            .key = key,
            .form = OptForm::kInteger,
            .minimum = 1,
            .maximum = 65535,
            .max_length = 5,
            .default_text = "1080",
            .as_text = true};
}

constexpr OptRow ProxyUserRow(int id, const char* key, int max_length) {
    return {.id = id,
            .section = "Communication",
            .key = key,
            .form = OptForm::kString,
            .max_length = max_length,
            .kind_flags = kStringText};
}

constexpr OptRow ProxyPassRow(int id, const char* key, int max_length) {
    return {.id = id,
            .section = "Communication",
            .key = key,
            .form = OptForm::kSecret,
            .max_length = max_length,
            .kind_flags = kStringText};
}

struct SecureProxyIds {
    int auto_switch;  // "Use System Proxy"
    int type_label, type;
    int host_label, host;
    int port_label, port;
    int sspi_label, sspi;
    int user_label, user;
    int pass_label, pass;
};

struct ClassicProxyIds {
    int connection;  // "Classic"/"Secure"
    int ipv6_label, ipv6;
    int group;
    int type_label, type;
    int host_label, host;
    int port_label, port;
    int user_label, user;
    int pass_label, pass;
};

class COptProxyLines {
public:
    COptProxyLines(plat::Dialog& page, COptionBinder& binder, const SecureProxyIds& secure,
                   const ClassicProxyIds& classic);

    // The address the system proxy is detected for: "https://" + Communication/"Internet
    // Secure Host" + ":443"; empty without a host.
    static std::string DetectionUrl();

    // After the binder's Fill: the classic lines, the system proxy when its switch is on, the
    // secure lines.
    void Init();
    // A selection change of the switches and types; true when handled.
    bool OnCommand(int id, int code);

    // Shows the secure lines for a proxy type other than "None", the user without the system
    // credentials and the password also not for SOCKS4; the system's proxy is shown, not typed.
    void UpdateSecure();
    // The classic group only for the classic connection, its address for a type other than
    // "None" and its login for "HTTP Tunnel with Authorization"; "Force IPv6: " only for the
    // secure connection.
    void UpdateClassic();
    // Detects the system proxy on a worker (the page keeps painting), then shows the secure
    // type, host and port it stored.
    void DetectSystem();

private:
    std::string Chosen(int id);
    void Show(std::initializer_list<int> ids, bool show);

    plat::Dialog& page_;
    COptionBinder& binder_;
    SecureProxyIds secure_;
    ClassicProxyIds classic_;
};
