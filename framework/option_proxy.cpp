/*
 * Keeps the proxy lines of an option page in step with the choices made in them. Init sets the
 * first state once the rows hold their values; after that OnCommand passes selection changes to
 * the update of the group concerned. Both updates work out the whole state of their group from the
 * current selections, so they can be repeated in any order.
 */
#include "framework/option_proxy.h"

#include "comm/system_proxy.h"
#include "foundation/settings.h"
#include "platform/core/threads.h"

COptProxyLines::COptProxyLines(plat::Dialog& page, COptionBinder& binder,
                               const SecureProxyIds& secure, const ClassicProxyIds& classic)
    : page_(page), binder_(binder), secure_(secure), classic_(classic) {}

std::string COptProxyLines::DetectionUrl() {
    const char* host = Setting_GetString("Communication", "Internet Secure Host");
    if (!host || !*host) return {};
    return std::string("https://") + host + ":443";
}

// A row without a spin, a selection or a text gives an empty string. The updates read that as no
// proxy type, and as "Yes" not being chosen.
std::string COptProxyLines::Chosen(int id) {
    CControlSpin* spin = binder_.Spin(id);
    if (!spin || spin->GetCurSel() < 0) return {};
    const char* text = spin->GetSelectedText();
    return text ? text : "";
}

void COptProxyLines::Show(std::initializer_list<int> ids, bool show) {
    for (int id : ids) page_.Item(id).Show(show);
}

void COptProxyLines::Init() {
    UpdateClassic();
    // Detection comes before UpdateSecure because it can change the type, which decides the lines
    // shown.
    if (Chosen(secure_.auto_switch) == "Yes") DetectSystem();
    UpdateSecure();
}

bool COptProxyLines::OnCommand(int id, int code) {
    if (code != plat::CBN_SELCHANGE) return false;
    if (id == secure_.auto_switch) {
        if (Chosen(id) == "Yes") DetectSystem();
        UpdateSecure();
        return true;
    }
    if (id == secure_.type || id == secure_.sspi) {
        UpdateSecure();
        return true;
    }
    if (id == classic_.connection || id == classic_.type) {
        UpdateClassic();
        return true;
    }
    return false;
}

void COptProxyLines::DetectSystem() {
    // The worker's lambda refers to this local string, so it has to outlive the worker's run.
    const std::string url = DetectionUrl();
    if (url.empty()) return;
    plat::Worker worker;
    if (worker.Start([&url] {
            Setting_DetectSystemProxy(url.c_str(), 1);
            return 0;
        }))
        (void)plat::WaitPumping(worker);
    for (int id : {secure_.type, secure_.host, secure_.port}) binder_.Refill(id);
}

void COptProxyLines::UpdateSecure() {
    const SecureProxyIds& s = secure_;
    const std::string type = Chosen(s.type);
    const bool in_use = !type.empty() && type != "None";
    const bool own_credentials = Chosen(s.sspi) != "Yes";
    Show({s.host_label, s.host, s.port_label, s.port, s.sspi_label, s.sspi}, in_use);
    Show({s.user_label, s.user}, in_use && own_credentials);
    // With type "SOCKS4" and own credentials, host, port and user show but the password does not.
    Show({s.pass_label, s.pass}, in_use && own_credentials && type != "SOCKS4");
    const bool typed = Chosen(s.auto_switch) != "Yes";
    for (int id : {s.type_label, s.host_label, s.port_label}) page_.Item(id).Enable(typed);
    // The value rows are enabled through the binder, their labels directly on the page.
    for (int id : {s.type, s.host, s.port}) binder_.Enable(id, typed);
}

void COptProxyLines::UpdateClassic() {
    const ClassicProxyIds& c = classic_;
    const bool secure = Chosen(c.connection) == "Secure";
    Show({c.ipv6_label, c.ipv6}, secure);
    const std::string type = Chosen(c.type);
    const bool address = !secure && !type.empty() && type != "None";
    const bool login = !secure && type == "HTTP Tunnel with Authorization";
    Show({c.group, c.type_label, c.type}, !secure);
    Show({c.host_label, c.host, c.port_label, c.port}, address);
    Show({c.user_label, c.user, c.pass_label, c.pass}, login);
}
