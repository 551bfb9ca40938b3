#include "valuation/opt_comm.h"

#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "valuation/opt_comm_res.h"

namespace {

constexpr const char* kComm = "Communication";

const char* const* ConnectionNames() {
    static const char* const kNames[] = {"Classic", "Secure", nullptr};
    return kNames;
}

constexpr OptRow YesNo(int id, const char* key) {
    return {.id = id, .section = kComm, .key = key, .form = OptForm::kBool};
}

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
    ProxyHostRow(kOptCommHost, "Internet Proxy Host (Secure)"),
    ProxyPortRow(kOptCommPort, "Internet Proxy Port (Secure)"),
    YesNo(kOptCommSspi, "Internet Proxy SSPI (Secure)"),
    ProxyUserRow(kOptCommUser, "Internet Proxy User (Secure)", 64),
    ProxyPassRow(kOptCommPass, "Internet Proxy Pass (Secure)", 64),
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
    ProxyHostRow(kOptCommClassicHost, "Internet Proxy Host"),
    ProxyPortRow(kOptCommClassicPort, "Internet Proxy Port"),
    ProxyUserRow(kOptCommClassicUser, "Internet Proxy User", 64),
    ProxyPassRow(kOptCommClassicPass, "Internet Proxy Pass", 64),
};

const SecureProxyIds kSecureIds = {kOptCommAuto, kOptCommTypeLabel, kOptCommType, kOptCommHostLabel,
                                   kOptCommHost, kOptCommPortLabel, kOptCommPort, kOptCommSspiLabel,
                                   kOptCommSspi, kOptCommUserLabel, kOptCommUser, kOptCommPassLabel,
                                   kOptCommPass};

const ClassicProxyIds kClassicIds = {
    kOptCommSecure,           kOptCommIpv6Label,        kOptCommIpv6,
    kOptCommClassicGroup,     kOptCommClassicTypeLabel, kOptCommClassicType,
    kOptCommClassicHostLabel, kOptCommClassicHost,      kOptCommClassicPortLabel,
    kOptCommClassicPort,      kOptCommClassicUserLabel, kOptCommClassicUser,
    kOptCommClassicPassLabel, kOptCommClassicPass};

}  // namespace

COptComm::COptComm()
    : COptionPage(kDlgOptComm, kRows, "/help/tv/options/communication.html"),
      proxy_(*this, Binder(), kSecureIds, kClassicIds) {
    OptCommRes_Register();
}

COptComm::~COptComm() = default;

std::span<const OptRow> COptComm::Rows() {
    return kRows;
}

bool COptComm::OnInitDialog() {
    const bool result = COptionPage::OnInitDialog();
    proxy_.Init();
    return result;
}

bool COptComm::OnCommand(int id, int code) {
    if (proxy_.OnCommand(id, code)) return true;
    return COptionPage::OnCommand(id, code);
}
