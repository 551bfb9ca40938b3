#include "research/fd_options.h"

#include "comm/system_proxy.h"
#include "engine/product_options.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/paths.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "framework/dpi.h"
#include "framework/interaction.h"
#include "platform/core/threads.h"
#include "platform/ui/control.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace plat::res;

namespace {

constexpr const char* kRestartNote = "This change won't take effect until you restart the program.";

const char* const* SecureNames() {
    static const char* const kNames[] = {"Classic", "Secure", nullptr};
    return kNames;
}

bool IsList(FdOptionKind kind) {
    return kind == FdOptionKind::kNoYes || kind == FdOptionKind::kIndex ||
           kind == FdOptionKind::kListText || kind == FdOptionKind::kSecure ||
           kind == FdOptionKind::kZoom;
}

// The maker's price of today as the shortest text of at most 5 characters ("1.5", "2").
std::string MakerPriceText(int type) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", Bill_GetMakerPrice(Date_Today(), type, 0));
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    return out.substr(0, 5);
}

// Rows are 15 dialog units apart: a label right-aligned before its control.
constexpr int kRowStep = 15;

ItemTemplate Label(int id, const char* text, int x, int y, int width) {
    return {Kind::RText, id == 0 ? -1 : id, text, x, y + 2, width, 10, SS_NOPREFIX};
}

ItemTemplate Combo(int id, int x, int y, int width) {
    return {Kind::ComboBox, id, "", x, y, width, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
}

ItemTemplate Edit(int id, int x, int y, int width, uint32_t style = 0) {
    return {Kind::EditText, id, "", x, y, width, 12, ES_AUTOHSCROLL | WS_TABSTOP | style};
}

constexpr uint32_t kPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;

const DialogTemplate kStandard = {
    kDlgFdStandard,
    "Standard",
    kPageStyle,
    {"MS Shell Dlg", 8},
    250,
    60,
    {Label(30201, "Program Size: ", 7, 7, 100), Combo(30200, 110, 7, 70)}};

// The Communication page: the secure proxy group, the connection rows, the classic group.
DialogTemplate CommTemplate() {
    DialogTemplate tpl = {kDlgFdComm, "Communication", kPageStyle, {"MS Shell Dlg", 8}, 270, 250,
                          {}};
    auto& items = tpl.items;
    const int lx = 12;
    const int lw = 108;
    const int cx = 124;
    // Wide enough for "HTTP Tunnel with Authorization".
    const int cw = 132;
    items.push_back({Kind::GroupBox, 30288, "Proxy", 5, 3, 260, 12 + 7 * kRowStep});
    struct Row {
        int label;
        const char* text;
        int control;
        bool combo;
        uint32_t style;
    };
    const Row secure[] = {{6214, "Use System Proxy: ", 6215, true, 0},
                          {6204, "Proxy Type: ", 6205, true, 0},
                          {6206, "Proxy Host: ", 6207, false, 0},
                          {6208, "Proxy Port: ", 6209, false, 0},
                          {6216, "Use System Credentials: ", 6217, true, 0},
                          {6210, "Proxy User (Optional): ", 6211, false, 0},
                          {6212, "Proxy Password (Optional): ", 6213, false, ES_PASSWORD}};
    int y = 14;
    for (const Row& row : secure) {
        items.push_back(Label(row.label, row.text, lx, y, lw));
        items.push_back(row.combo ? Combo(row.control, cx, y, cw)
                                  : Edit(row.control, cx, y, cw, row.style));
        y += kRowStep;
    }
    y += 8;
    items.push_back(Label(6225, "Evaluation Connection Type: ", lx, y, lw));
    items.push_back(Combo(6224, cx, y, cw));
    y += kRowStep;
    items.push_back(Label(6226, "Force IPv6: ", lx, y, lw));
    items.push_back(Combo(6227, cx, y, cw));
    y += kRowStep + 4;
    items.push_back(
        {Kind::GroupBox, 30287, "Classic Evaluation Proxy", 5, y, 260, 12 + 5 * kRowStep});
    y += 11;
    const Row classic[] = {{5204, "Proxy Type: ", 5205, true, 0},
                           {5206, "Proxy Host: ", 5207, false, 0},
                           {5208, "Proxy Port: ", 5209, false, 0},
                           {5210, "Proxy User: ", 5211, false, 0},
                           {5212, "Proxy Password: ", 5213, false, ES_PASSWORD}};
    for (const Row& row : classic) {
        items.push_back(Label(row.label, row.text, lx, y, lw));
        items.push_back(row.combo ? Combo(row.control, cx, y, cw)
                                  : Edit(row.control, cx, y, cw, row.style));
        y += kRowStep;
    }
    tpl.cy = y + 8;
    return tpl;
}

// The path combo takes 22 dialog units: the rows below it start lower.
constexpr int kBillRow = 31;

const DialogTemplate kBilling = {
    kDlgFdBilling,
    "Billing",
    kPageStyle,
    {"MS Shell Dlg", 8},
    250,
    kBillRow + 4 * kRowStep + 8,
    {Label(0, "Billing Path: ", 7, 7, 100),
     {Kind::Placeholder, 5301, "[Path]", 110, 7, 130, 12},
     Label(0, "Send Billing to: ", 7, kBillRow, 100),
     Combo(5303, 110, kBillRow, 90),
     Label(0, "Print User-Defined Prices: ", 7, kBillRow + kRowStep, 100),
     Combo(5302, 110, kBillRow + kRowStep, 50),
     Label(5307, "Action Query: ", 7, kBillRow + 2 * kRowStep, 100),
     Edit(5305, 110, kBillRow + 2 * kRowStep, 40),
     Label(5306, "Detail Query: ", 7, kBillRow + 3 * kRowStep, 100),
     Edit(5304, 110, kBillRow + 3 * kRowStep, 40)}};

const DialogTemplate kSupport = {
    kDlgFdSupport,
    "Support",
    kPageStyle,
    {"MS Shell Dlg", 8},
    250,
    60,
    {Label(0, "Send User to QMK: ", 7, 7, 100), Combo(5405, 110, 7, 50)}};

// The secure message server's address for the system proxy detection: the configured host.
std::string SecureServerUrl() {
    const char* host = Setting_GetString("Communication", "Internet Secure Host");
    if (!host || !*host) return {};
    return std::string("https://") + host + ":443";
}

}  // namespace

void FdOptions_Register() {
    static const DialogTemplate comm = CommTemplate();
    Register(kStandard);
    Register(comm);
    Register(kBilling);
    Register(kSupport);
}

// ---- CFdOptionPage

CFdOptionPage::CFdOptionPage(int template_id, const char* section, std::vector<FdOptionRow> rows,
                             bool lockable)
    : CControlPage(template_id), section_(section), rows_(std::move(rows)), lockable_(lockable) {
    for (const FdOptionRow& row : rows_) {
        if (IsList(row.kind)) {
            spins_.push_back(std::make_unique<CControlSpin>());
            fields_.push_back(nullptr);
        } else {
            spins_.push_back(nullptr);
            fields_.push_back(std::make_unique<CControlString>());
        }
    }
}

CFdOptionPage::~CFdOptionPage() {
    // The window goes while the controls bound to it still exist.
    DestroyWindow();
}

CControlSpin* CFdOptionPage::Spin(int id) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].control_id == id) return spins_[i].get();
    }
    return nullptr;
}

CControlString* CFdOptionPage::Field(int id) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].control_id == id) return fields_[i].get();
    }
    return nullptr;
}

void CFdOptionPage::DoDataExchange() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (spins_[i]) Bind(*spins_[i], rows_[i].control_id);
        if (fields_[i]) Bind(*fields_[i], rows_[i].control_id);
    }
}

bool CFdOptionPage::Locked(const char* key) const {
    if (!lockable_) return false;
    const std::string lock = std::string(key) + ".Readonly";
    return Setting_GetBool(section_, lock.c_str()) != 0 ||
           Setting_GetBool(section_, "Readonly") != 0;
}

bool CFdOptionPage::OnInitDialog() {
    CControlPage::OnInitDialog();
    for (const FdOptionRow& row : rows_) {
        Fill(row);
        if (Locked(row.key)) Item(row.control_id).Enable(false);
    }
    return true;
}

void CFdOptionPage::Fill(const FdOptionRow& row) {
    const char* stored = Setting_GetString(section_, row.key);
    const std::string text = stored && *stored ? stored : row.default_text;
    CControlSpin* spin = Spin(row.control_id);
    CControlString* field = Field(row.control_id);
    switch (row.kind) {
        case FdOptionKind::kNoYes:
            spin->SetBool(CControlSpin::kKindNoYes, Setting_GetBool(section_, row.key));
            break;
        case FdOptionKind::kIndex:
            (void)spin->SetItemsAndSelect(row.items(), Setting_GetInt(section_, row.key));
            break;
        case FdOptionKind::kListText:
            spin->SetItems(row.items());
            // A stored value that is not in the list shows no entry (and stays stored).
            if (!spin->SelectText(text.c_str())) spin->plat::ComboCtl::SetCurSel(-1);
            break;
        case FdOptionKind::kSecure:
            (void)spin->SetItemsAndSelect(SecureNames(), Setting_GetBool(section_, row.key));
            break;
        case FdOptionKind::kZoom:
            (void)spin->SetItemsAndFind(Dpi_GetZoomNames(),
                                        Dpi_GetZoomName(Setting_GetDouble(section_, row.key)));
            break;
        case FdOptionKind::kText:
            field->InitText(kStringText, text.c_str(), row.max_length, row.default_text);
            break;
        case FdOptionKind::kHost:
            field->InitText(kStringIdentifier, text.c_str(), row.max_length, row.default_text);
            break;
        case FdOptionKind::kPassword: {
            // Sealed at rest; an older file's plain value reads as it stands.
            const std::string plain = Setting_GetSecret(section_, row.key);
            field->InitText(kStringText | kStringPassword, plain.c_str(), row.max_length, "");
            break;
        }
        case FdOptionKind::kPort:
            field->InitInteger(std::atoi(text.c_str()), 1, 65535, row.max_length, row.default_text,
                               nullptr);
            break;
        case FdOptionKind::kPrice: {
            const int type = std::atoi(row.key);
            field->InitReal(Bill_GetUserPrice(type, 0), 0, 99.99, row.max_length,
                            MakerPriceText(type).c_str(), "%.2f");
            break;
        }
    }
}

std::string CFdOptionPage::Chosen(int id) {
    CControlSpin* spin = Spin(id);
    if (!spin || spin->GetCurSel() < 0) return {};
    const char* text = spin->GetSelectedText();
    return text ? text : "";
}

void CFdOptionPage::Show(std::initializer_list<int> ids, bool show) {
    for (int id : ids) Item(id).Show(show);
}

void CFdOptionPage::Enable(std::initializer_list<int> ids, bool enable) {
    for (int id : ids) {
        const auto row = std::find_if(rows_.begin(), rows_.end(),
                                      [id](const FdOptionRow& r) { return r.control_id == id; });
        // A lock stays whatever the rules say.
        const bool locked = row != rows_.end() && Locked(row->key);
        Item(id).Enable(enable && !locked);
    }
}

void CFdOptionPage::OnOK() {
    for (const FdOptionRow& row : rows_) Write(row);
}

void CFdOptionPage::Write(const FdOptionRow& row) {
    const int id = row.control_id;
    switch (row.kind) {
        case FdOptionKind::kNoYes:
            (void)Setting_SetBool(section_, row.key, IsYes(id) ? 1 : 0);
            break;
        case FdOptionKind::kIndex:
            (void)Setting_SetInt(section_, row.key, Spin(id)->GetCurSel());
            break;
        case FdOptionKind::kListText:
            if (Spin(id)->GetCurSel() >= 0)
                (void)Setting_SetString(section_, row.key, Chosen(id).c_str());
            break;
        case FdOptionKind::kSecure:
            (void)Setting_SetBool(section_, row.key, Chosen(id) == "Secure" ? 1 : 0);
            break;
        case FdOptionKind::kZoom:
            (void)Setting_SetDouble(section_, row.key, Dpi_ParseZoomName(Chosen(id).c_str()));
            break;
        case FdOptionKind::kPassword:
            // Sealed here, also a plain value read from an older file.
            (void)Setting_SetSecret(section_, row.key, Field(id)->GetRawText().c_str());
            break;
        case FdOptionKind::kText:
        case FdOptionKind::kHost:
        case FdOptionKind::kPort:
        case FdOptionKind::kPrice:
            (void)Setting_SetString(section_, row.key, Field(id)->GetText().c_str());
            break;
    }
}

// ---- Standard

CFdOptionsStandard::CFdOptionsStandard()
    : CFdOptionPage(kDlgFdStandard, "Controls", {{30201, 30200, "Scale", FdOptionKind::kZoom}},
                    true) {}

bool CFdOptionsStandard::OnCommand(int id, int code) {
    if (id == 30200 && code == plat::CBN_SELCHANGE) {
        CInteraction(widget()).Information("%s", kRestartNote);
        return true;
    }
    return CFdOptionPage::OnCommand(id, code);
}

// ---- Communication

CFdOptionsComm::CFdOptionsComm()
    : CFdOptionPage(
          kDlgFdComm, "Communication",
          {
              {6214, 6215, "Internet Proxy Auto (Secure)", FdOptionKind::kNoYes},
              {6204, 6205, "Internet Proxy Type (Secure)", FdOptionKind::kListText, 0, "",
               Setting_GetSecureProxyTypeNames},
              {6206, 6207, "Internet Proxy Host (Secure)", FdOptionKind::kHost, 64, "proxy"},
              {6208, 6209, "Internet Proxy Port (Secure)", FdOptionKind::kPort, 5, "1080"},
              {6216, 6217, "Internet Proxy SSPI (Secure)", FdOptionKind::kNoYes},
              {6210, 6211, "Internet Proxy User (Secure)", FdOptionKind::kText, 16},
              {6212, 6213, "Internet Proxy Pass (Secure)", FdOptionKind::kPassword, 16},
              {6225, 6224, "Internet Secure Connection", FdOptionKind::kSecure},
              {6226, 6227, "Internet Secure IPv6", FdOptionKind::kNoYes},
              {5204, 5205, "Internet Proxy Type", FdOptionKind::kListText, 0, "",
               Setting_GetProxyTypeNames},
              {5206, 5207, "Internet Proxy Host", FdOptionKind::kHost, 64, "proxy"},
              {5208, 5209, "Internet Proxy Port", FdOptionKind::kPort, 5, "1080"},
              {5210, 5211, "Internet Proxy User", FdOptionKind::kText, 16},
              {5212, 5213, "Internet Proxy Pass", FdOptionKind::kPassword, 16},
          },
          true) {}

bool CFdOptionsComm::OnInitDialog() {
    CFdOptionPage::OnInitDialog();
    OnSelchangeClassicProxyType();
    if (IsYes(6215)) RefreshSystemProxy();
    OnSelchangeSecure();
    return true;
}

bool CFdOptionsComm::OnCommand(int id, int code) {
    if (code != plat::CBN_SELCHANGE) return CFdOptionPage::OnCommand(id, code);
    switch (id) {
        case 6215:
            if (IsYes(6215)) RefreshSystemProxy();
            OnSelchangeSecure();
            return true;
        case 6205:
        case 6217:
            OnSelchangeSecure();
            return true;
        case 5205:
        case 6224:
            OnSelchangeClassicProxyType();
            return true;
        default:
            return CFdOptionPage::OnCommand(id, code);
    }
}

void CFdOptionsComm::RefreshSystemProxy() {
    const std::string url = SecureServerUrl();
    if (url.empty()) return;
    // Detection may wait on the network: a worker runs it while the page keeps painting.
    plat::Worker worker;
    if (worker.Start([&url] {
            Setting_DetectSystemProxy(url.c_str(), 1);
            return 0;
        })) {
        (void)plat::WaitPumping(worker);
    }
    for (const FdOptionRow& row : Rows()) {
        if (row.control_id == 6205 || row.control_id == 6207 || row.control_id == 6209) Fill(row);
    }
}

void CFdOptionsComm::OnSelchangeSecure() {
    const std::string type = Chosen(6205);
    const bool proxy = type != "None";
    const bool own_credentials = !IsYes(6217);
    Show({6206, 6207, 6208, 6209, 6216, 6217}, proxy);
    Show({6210, 6211}, proxy && own_credentials);
    Show({6212, 6213}, proxy && own_credentials && type != "SOCKS4");
    Enable({6204, 6205, 6206, 6207, 6208, 6209}, !IsYes(6215));
}

void CFdOptionsComm::OnSelchangeClassicProxyType() {
    if (Chosen(6224) == "Secure") {
        Show({30287, 5204, 5205, 5206, 5207, 5208, 5209, 5210, 5211, 5212, 5213}, false);
        Show({6226, 6227}, true);
        return;
    }
    const std::string type = Chosen(5205);
    Show({30287, 5204, 5205}, true);
    Show({6226, 6227}, false);
    Show({5206, 5207, 5208, 5209}, type != "None");
    Show({5210, 5211, 5212, 5213}, type == "HTTP Tunnel with Authorization");
}

// ---- Billing

CFdOptionsBilling::CFdOptionsBilling()
    : CFdOptionPage(kDlgFdBilling, "Billing",
                    {
                        {0, 5303, "Send To", FdOptionKind::kIndex, 0, "", Opt_BillToNames},
                        {0, 5302, "Show User Prices", FdOptionKind::kNoYes},
                        {5307, 5305, "32", FdOptionKind::kPrice, 5},
                        {5306, 5304, "33", FdOptionKind::kPrice, 5},
                    },
                    true) {}

CFdOptionsBilling::~CFdOptionsBilling() {
    DestroyWindow();
}

bool CFdOptionsBilling::OnInitDialog() {
    CFdOptionPage::OnInitDialog();
    const std::string mine = Path_Combine("<My Documents>", "QMK Systems");
    const std::string product = Path_Combine(mine.c_str(), Appl_GetShortName());
    const char* folders[] = {product.c_str(), "<My Documents>", "<Desktop>", nullptr};
    const std::string path = Setting_GetBillingPath(0);
    path_.CreateCombo(*this, 5301, folders, path.c_str());
    const bool locked = Setting_GetBool(section_, "Path.Readonly") != 0 ||
                        Setting_GetBool(section_, "Readonly") != 0;
    if (locked) path_.Window().Enable(false);
    ShowPrices();
    return true;
}

bool CFdOptionsBilling::OnCommand(int id, int code) {
    if (id == 5302 && code == plat::CBN_SELCHANGE) {
        ShowPrices();
        return true;
    }
    return CFdOptionPage::OnCommand(id, code);
}

void CFdOptionsBilling::ShowPrices() {
    Show({5307, 5305, 5306, 5304}, IsYes(5302));
}

void CFdOptionsBilling::OnOK() {
    (void)Setting_SetBillingPath(path_.GetPath().c_str());
    CFdOptionPage::OnOK();
}

void CFdOptionsBilling::Write(const FdOptionRow& row) {
    if (row.kind != FdOptionKind::kPrice) {
        CFdOptionPage::Write(row);
        return;
    }
    // Today's maker price is no override: the key goes, so later price changes apply.
    const std::string typed = Field(row.control_id)->GetText();
    const double maker = Bill_GetMakerPrice(Date_Today(), std::atoi(row.key), 0);
    if (std::strtod(typed.c_str(), nullptr) == maker) {
        (void)Setting_Delete(section_, row.key);
    } else {
        (void)Setting_SetString(section_, row.key, typed.c_str());
    }
}

// ---- Support

CFdOptionsSupport::CFdOptionsSupport()
    : CFdOptionPage(kDlgFdSupport, "Privacy", {{0, 5405, "Send User", FdOptionKind::kNoYes}},
                    false) {}
