/*
 * Lays out four option pages as dialog templates and ties their controls to settings through
 * tables of rows joined by control id, so an id must be the same in a page's template and its
 * table. FdOptions_Register hands over the templates, which the pages name by their ids in their
 * constructors. The base page does the general filling and saving; the Communication page adds the
 * proxy helper, and the Billing page handles its two prices itself.
 */
#include "research/fd_options.h"

#include "engine/product_options.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "platform/ui/resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace plat::res;

namespace {

// The null entry ends the list; the order gives the index, so Classic is 0 and Secure 1.
const char* const* SecureNames() {
    static const char* const kNames[] = {"Classic", "Secure", nullptr};
    return kNames;
}

// The maker's price of today as the shortest text of at most 5 characters ("1.5", "2").
std::string MakerPriceText(int type) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", Bill_GetMakerPrice(Date_Today(), type, 0));
    std::string out = text;
    // Zeros are cut only behind a decimal point: "1.50" becomes "1.5", and "10.00" becomes "10."
    // and then "10". Text without a point, such as "10", would otherwise shrink to "1".
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    return out.substr(0, 5);
}

// Rows are 15 dialog units apart: a label right-aligned before its control.
constexpr int kRowStep = 15;

ItemTemplate Label(int id, const char* text, int x, int y, int width) {
    // Id 0 stands for a label no code needs to find and becomes -1. The 2 units added to y set the
    // text lower than the top of the control beside it.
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
    // The height counts seven rows, the length of secure below: 12 + 7 * 15 = 117, so the box runs
    // from 3 to 120 and the last row starts at 104. A row added there needs this factor raised.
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
    // The seven rows leave y at 119; 8 more clears the box's lower edge at 120, so the connection
    // rows stand at 127 and 142.
    y += 8;
    items.push_back(Label(6225, "Evaluation Connection Type: ", lx, y, lw));
    items.push_back(Combo(6224, cx, y, cw));
    y += kRowStep;
    items.push_back(Label(6226, "Force IPv6: ", lx, y, lw));
    items.push_back(Combo(6227, cx, y, cw));
    y += kRowStep + 4;
    items.push_back(
        {Kind::GroupBox, 30287, "Classic Evaluation Proxy", 5, y, 260, 12 + 5 * kRowStep});
    // The box starts at 161 and its first row at 172, 11 below as in the group above (3 and 14).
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
    // Five rows from 172 leave y at 247, so the page is 255 high; this replaces the provisional
    // 250 given at the top.
    tpl.cy = y + 8;
    return tpl;
}

// The path combo takes 22 dialog units: the rows below it start lower.
constexpr int kBillRow = 31;

// With kBillRow at 31 the four rows stand at 31, 46, 61 and 76, and the page is 31 + 60 + 8 = 99
// high. 5306 and 5307 carry ids because ShowPrices hides those labels; the other labels need none.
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

// ---- The rows

constexpr const char* kComm = "Communication";

constexpr OptRow NoYes(int id, const char* section, const char* key) {
    return {.id = id, .section = section, .key = key, .form = OptForm::kBool};
}

constexpr OptRow ListText(int id, const char* key, const char* const* (*names)()) {
    return {.id = id, .section = kComm, .key = key, .form = OptForm::kText, .names = names};
}

const OptRow kStandardRows[] = {
    {.id = 30200, .section = "Controls", .key = "Scale", .form = OptForm::kScale}};

// 6224 is a kBool row like the NoYes ones but brings its own names, so the user picks Classic or
// Secure instead.
const OptRow kCommRows[] = {
    NoYes(6215, kComm, "Internet Proxy Auto (Secure)"),
    ListText(6205, "Internet Proxy Type (Secure)", Setting_GetSecureProxyTypeNames),
    ProxyHostRow(6207, "Internet Proxy Host (Secure)"),
    ProxyPortRow(6209, "Internet Proxy Port (Secure)"),
    NoYes(6217, kComm, "Internet Proxy SSPI (Secure)"),
    ProxyUserRow(6211, "Internet Proxy User (Secure)", 16),
    ProxyPassRow(6213, "Internet Proxy Pass (Secure)", 16),
    {.id = 6224,
     .section = kComm,
     .key = "Internet Secure Connection",
     .form = OptForm::kBool,
     .names = SecureNames},
    NoYes(6227, kComm, "Internet Secure IPv6"),
    ListText(5205, "Internet Proxy Type", Setting_GetProxyTypeNames),
    ProxyHostRow(5207, "Internet Proxy Host"),
    ProxyPortRow(5209, "Internet Proxy Port"),
    ProxyUserRow(5211, "Internet Proxy User", 16),
    ProxyPassRow(5213, "Internet Proxy Pass", 16),
};

// The ids are given by position, so their order must follow the fields of SecureProxyIds; the same
// holds for kClassicIds.
const SecureProxyIds kSecureIds = {6215, 6204, 6205, 6206, 6207, 6208, 6209,
                                   6216, 6217, 6210, 6211, 6212, 6213};
const ClassicProxyIds kClassicIds = {6224, 6226, 6227, 30287, 5204, 5205, 5206,
                                     5207, 5208, 5209, 5210,  5211, 5212, 5213};

// The price rows (the charge type is the key) are filled and written by the page; the binder
// locks them.
constexpr int kPriceIds[] = {5305, 5304};

// The price rows keep the order of kPriceIds: 5305 with key "32", then 5304 with key "33". The
// page finds a price row by id and turns its key into the charge type, so the key must stay a
// number.
const OptRow kBillingRows[] = {
    {.id = 5301,
     .section = "Billing",
     .key = "Path",
     .form = OptForm::kFolder,
     .get_path = Setting_GetBillingPath,
     .set_path = Setting_SetBillingPath,
     .folders = OptRow_DocumentFolders},
    {.id = 5303,
     .section = "Billing",
     .key = "Send To",
     .form = OptForm::kIndex,
     .names = Opt_BillToNames},
    NoYes(5302, "Billing", "Show User Prices"),
    {.id = kPriceIds[0], .section = "Billing", .key = "32", .form = OptForm::kCustom},
    {.id = kPriceIds[1], .section = "Billing", .key = "33", .form = OptForm::kCustom},
};

// Nothing locks the Support page.
const OptRow kSupportRows[] = {{.id = 5405,
                                .section = "Privacy",
                                .key = "Send User",
                                .form = OptForm::kBool,
                                .unlocked = true}};

}  // namespace

void FdOptions_Register() {
    static const DialogTemplate comm = CommTemplate();
    Register(kStandard);
    Register(comm);
    Register(kBilling);
    Register(kSupport);
}

// ---- Standard

CFdOptionsStandard::CFdOptionsStandard() : COptionPage(kDlgFdStandard, kStandardRows, nullptr) {}

std::span<const OptRow> CFdOptionsStandard::Rows() {
    return kStandardRows;
}

// ---- Communication

CFdOptionsComm::CFdOptionsComm()
    : COptionPage(kDlgFdComm, kCommRows, nullptr),
      proxy_(*this, Binder(), kSecureIds, kClassicIds) {}

std::span<const OptRow> CFdOptionsComm::Rows() {
    return kCommRows;
}

bool CFdOptionsComm::OnInitDialog() {
    // The base goes first so that the page's rows are set up before the proxy helper starts on the
    // same controls.
    const bool result = COptionPage::OnInitDialog();
    proxy_.Init();
    return result;
}

bool CFdOptionsComm::OnCommand(int id, int code) {
    // The helper gets first refusal; the page sees only the commands it turns down.
    if (proxy_.OnCommand(id, code)) return true;
    return COptionPage::OnCommand(id, code);
}

// ---- Billing

CFdOptionsBilling::CFdOptionsBilling() : COptionPage(kDlgFdBilling, kBillingRows, nullptr) {}

CFdOptionsBilling::~CFdOptionsBilling() {
    // Members go after this body and before the base destructor, so leaving the window to the base
    // would be too late for prices_.
    DestroyWindow();
}

std::span<const OptRow> CFdOptionsBilling::Rows() {
    return kBillingRows;
}

bool CFdOptionsBilling::OnInitDialog() {
    const bool result = COptionPage::OnInitDialog();
    // An unset "Send To" is 0 to the bill's sender: the page shows that entry.
    CControlSpin* send_to = Binder().Spin(5303);
    // Only a missing setting is shown as entry 0; a stored value that matches no entry is left
    // without a selection. Naming ComboCtl's own SetCurSel bypasses any version CControlSpin has.
    if (send_to && send_to->GetCurSel() < 0 && !Setting_Exists("Billing", "Send To"))
        send_to->plat::ComboCtl::SetCurSel(0);
    for (size_t i = 0; i < prices_.size(); ++i) {
        if (!Bind(prices_[i], kPriceIds[i])) continue;
        // Key "32" becomes charge type 32, which selects both the user's price and the maker's.
        const int type = std::atoi(Binder().Row(kPriceIds[i])->key);
        prices_[i].InitReal(Bill_GetUserPrice(type, 0), 0, 99.99, 5, MakerPriceText(type).c_str(),
                            "%.2f");
    }
    ShowPrices();
    return result;
}

bool CFdOptionsBilling::OnCommand(int id, int code) {
    if (id == 5302 && code == plat::CBN_SELCHANGE) {
        ShowPrices();
        return true;
    }
    return COptionPage::OnCommand(id, code);
}

void CFdOptionsBilling::ShowPrices() {
    CControlSpin* spin = Binder().Spin(5302);
    // Entry 1 is Yes; a missing control or no selection hides the labels and fields. Hiding
    // changes no value, and OnOK saves hidden prices too.
    const bool shown = spin && spin->GetCurSel() == 1;
    for (int id : {5307, 5305, 5306, 5304}) Item(id).Show(shown);
}

void CFdOptionsBilling::OnOK() {
    COptionPage::OnOK();
    for (size_t i = 0; i < prices_.size(); ++i) {
        if (!prices_[i].IsWindow()) continue;
        const OptRow& row = *Binder().Row(kPriceIds[i]);
        // Today's maker price is no override: the key goes, so later price changes apply.
        const std::string typed = prices_[i].GetText();
        const double maker = Bill_GetMakerPrice(Date_Today(), std::atoi(row.key), 0);
        // Compared as numbers, so "1.5" and "1.50" both equal a maker price of 1.5; any other
        // value is stored as typed.
        if (std::strtod(typed.c_str(), nullptr) == maker) {
            (void)Setting_Delete(row.section, row.key);
        } else {
            (void)Setting_SetString(row.section, row.key, typed.c_str());
        }
    }
}

// ---- Support

CFdOptionsSupport::CFdOptionsSupport() : COptionPage(kDlgFdSupport, kSupportRows, nullptr) {}

std::span<const OptRow> CFdOptionsSupport::Rows() {
    return kSupportRows;
}
