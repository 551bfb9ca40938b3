/*
 * Binds the communication settings to their controls and keeps the visible lines in step with the
 * choices made. The base page fills the controls first; two update methods then read the lists and
 * show, hide or enable the secure and the classic proxy lines. A change in one of the deciding
 * lists runs the matching update again. Detecting the system proxy goes through the settings: a
 * worker stores the result, the three affected controls are refilled, and only then are the secure
 * lines updated.
 */
#include "valuation/opt_comm.h"

#include "comm/system_proxy.h"
#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "platform/core/threads.h"
#include "valuation/opt_comm_res.h"

#include <initializer_list>

namespace {

constexpr const char* kComm = "Communication";

// The order matters, because the row using these names is a yes/no setting: "Classic" takes the
// place of no and "Secure" that of yes. UpdateClassicProxy compares against the text "Secure", so
// renaming an entry means changing it there as well.
const char* const* ConnectionNames() {
    static const char* const kNames[] = {"Classic", "Secure", nullptr};
    return kNames;
}

constexpr OptRow YesNo(int id, const char* key) {
    return {.id = id, .section = kComm, .key = key, .form = OptForm::kBool};
}

// Both the secure and the classic host use this row, so a change of limit or default affects the
// two alike.
constexpr OptRow Host(int id, const char* key) {
    return {.id = id,
            .section = kComm,
            .key = key,
            .form = OptForm::kString,
            .max_length = 64,
            .default_text = "proxy",
            .kind_flags = kStringIdentifier};
}

// Read as an integer, stored as typed.
constexpr OptRow Port(int id, const char* key) {
    // The range is that of usable TCP ports: 0 is excluded, and the largest, 65535, fills the five
    // characters allowed.
    return {.id = id,
            .section = kComm,
            .key = key,
            .form = OptForm::kInteger,
            .minimum = 1,
            .maximum = 65535,
            .max_length = 5,
            .default_text = "1080",
            .as_text = true};
}

constexpr OptRow User(int id, const char* key) {
    return {.id = id,
            .section = kComm,
            .key = key,
            .form = OptForm::kString,
            .max_length = 64,
            .kind_flags = kStringText};
}

// This differs from a user row only in its secret form.
constexpr OptRow Password(int id, const char* key) {
    return {.id = id,
            .section = kComm,
            .key = key,
            .form = OptForm::kSecret,
            .max_length = 64,
            .kind_flags = kStringText};
}

// The keys of the secure and the classic proxy differ only by the ending " (Secure)"; dropping it
// would make two controls share one setting. The progress row is stored under Interface, so it
// names its lock section explicitly.
const OptRow kRows[] = {
    {.id = kOptCommBusy,
     .section = "Interface",
     .key = "Busy",
     .form = OptForm::kText,
     .names = Setting_GetBusyNames,
     .lock_section = kComm},
    YesNo(kOptCommAuto, "Internet Proxy Auto (Secure)"),
    {.id = kOptCommType,
     .section = kComm,
     .key = "Internet Proxy Type (Secure)",
     .form = OptForm::kText,
     .names = Setting_GetSecureProxyTypeNames},
    Host(kOptCommHost, "Internet Proxy Host (Secure)"),
    Port(kOptCommPort, "Internet Proxy Port (Secure)"),
    YesNo(kOptCommSspi, "Internet Proxy SSPI (Secure)"),
    User(kOptCommUser, "Internet Proxy User (Secure)"),
    Password(kOptCommPass, "Internet Proxy Pass (Secure)"),
    {.id = kOptCommSecure,
     .section = kComm,
     .key = "Internet Secure Connection",
     .form = OptForm::kBool,
     .names = ConnectionNames},
    YesNo(kOptCommIpv6, "Internet Secure IPv6"),
    {.id = kOptCommClassicType,
     .section = kComm,
     .key = "Internet Proxy Type",
     .form = OptForm::kText,
     .names = Setting_GetProxyTypeNames},
    Host(kOptCommClassicHost, "Internet Proxy Host"),
    Port(kOptCommClassicPort, "Internet Proxy Port"),
    User(kOptCommClassicUser, "Internet Proxy User"),
    Password(kOptCommClassicPass, "Internet Proxy Pass"),
};

}  // namespace

COptComm::COptComm() : COptionPage(kDlgOptComm, kRows, "/help/tv/options/communication.html") {
    OptCommRes_Register();
}

COptComm::~COptComm() = default;

std::span<const OptRow> COptComm::Rows() {
    return kRows;
}

// A null or empty host yields an empty string, which DetectSystemProxy takes as nothing to detect.
std::string COptComm::DetectionUrl() {
    const char* host = Setting_GetString(kComm, "Internet Secure Host");
    if (!host || !*host) return {};
    return std::string("https://") + host + ":443";
}

// A missing control, no selection and a null text all come back as empty. Callers rely on that: an
// empty type counts as no proxy, and an empty switch counts as not "Yes".
std::string COptComm::Chosen(int id) {
    CControlSpin* spin = Binder().Spin(id);
    if (!spin || spin->GetCurSel() < 0) return {};
    const char* text = spin->GetSelectedText();
    return text ? text : "";
}

// The base must fill the lists before anything reads them. Detection runs ahead of
// UpdateSecureProxy because it can change the proxy type, which decides the lines to show.
bool COptComm::OnInitDialog() {
    const bool result = COptionPage::OnInitDialog();
    UpdateClassicProxy();
    if (Chosen(kOptCommAuto) == "Yes") DetectSystemProxy();
    UpdateSecureProxy();
    return result;
}

bool COptComm::OnCommand(int id, int code) {
    if (code != plat::CBN_SELCHANGE) return COptionPage::OnCommand(id, code);
    switch (id) {
        case kOptCommAuto:
            // Switching to "Yes" detects at once. Switching away only updates the lines, so the
            // detected values remain in the fields as a starting point for typing.
            if (Chosen(kOptCommAuto) == "Yes") DetectSystemProxy();
            UpdateSecureProxy();
            return true;
        case kOptCommType:
        case kOptCommSspi:
            UpdateSecureProxy();
            return true;
        case kOptCommSecure:
        case kOptCommClassicType:
            UpdateClassicProxy();
            return true;
        default:
            return COptionPage::OnCommand(id, code);
    }
}

void COptComm::DetectSystemProxy() {
    const std::string url = DetectionUrl();
    if (url.empty()) return;
    plat::Worker worker;
    // The worker uses url by reference, so this function must not return before the worker has
    // ended; the wait below ensures that.
    if (worker.Start([&url] {
            Setting_DetectSystemProxy(url.c_str(), 1);
            return 0;
        }))
        (void)plat::WaitPumping(worker);
    // The refill also runs when the worker did not start, and then shows what was already stored.
    for (int id : {kOptCommType, kOptCommHost, kOptCommPort}) Binder().Refill(id);
}

// With type "None" or no type, only the system proxy switch and the type remain of the proxy
// lines. Otherwise host, port and the credentials switch appear, and the user line joins them
// unless system credentials are chosen.
void COptComm::UpdateSecureProxy() {
    const std::string type = Chosen(kOptCommType);
    const bool in_use = !type.empty() && type != "None";
    const bool own_credentials = Chosen(kOptCommSspi) != "Yes";
    auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids) Item(id).Show(on);
    };
    show({kOptCommHostLabel, kOptCommHost, kOptCommPortLabel, kOptCommPort, kOptCommSspiLabel,
          kOptCommSspi},
         in_use);
    show({kOptCommUserLabel, kOptCommUser}, in_use && own_credentials);
    // SOCKS4 transmits a user id but has no password, so only the user line is offered for it.
    show({kOptCommPassLabel, kOptCommPass}, in_use && own_credentials && type != "SOCKS4");
    // The system's proxy is shown, not typed.
    const bool typed = Chosen(kOptCommAuto) != "Yes";
    // The labels are enabled directly, while the fields go through the binder, which holds their
    // rows and locks.
    for (int id : {kOptCommTypeLabel, kOptCommHostLabel, kOptCommPortLabel}) Item(id).Enable(typed);
    for (int id : {kOptCommType, kOptCommHost, kOptCommPort}) Binder().Enable(id, typed);
}

// "Secure" hides the classic group whatever its type. On "Classic", a type of "None" shows the
// type list alone, "HTTP Tunnel with Authorization" shows host, port, user and password, and other
// types show just host and port.
void COptComm::UpdateClassicProxy() {
    const bool secure = Chosen(kOptCommSecure) == "Secure";
    Item(kOptCommIpv6Label).Show(secure);
    Item(kOptCommIpv6).Show(secure);
    const std::string type = Chosen(kOptCommClassicType);
    const bool address = !secure && !type.empty() && type != "None";
    const bool login = !secure && type == "HTTP Tunnel with Authorization";
    for (int id : {kOptCommClassicGroup, kOptCommClassicTypeLabel, kOptCommClassicType})
        Item(id).Show(!secure);
    for (int id : {kOptCommClassicHostLabel, kOptCommClassicHost, kOptCommClassicPortLabel,
                   kOptCommClassicPort})
        Item(id).Show(address);
    for (int id : {kOptCommClassicUserLabel, kOptCommClassicUser, kOptCommClassicPassLabel,
                   kOptCommClassicPass})
        Item(id).Show(login);
}
