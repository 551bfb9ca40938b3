// The templates of the Find dialog (30018), the identifier look-up (30025) and the put/call
// look-up (30020), in dialog units of "MS Shell Dlg" 8. Included once, by the module that
// registers them (valuation/tv_lookup_res.cpp).
#pragma once

#include "platform/ui/resources.h"
#include "valuation/res/lookup_ids.h"

namespace lookup_res {

using namespace plat::res;

inline constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
inline constexpr uint32_t kLabel = SS_NOPREFIX;
inline constexpr uint32_t kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The search text and the scope share one place: only one of them shows.
inline const DialogTemplate kFind = {
    kDlgFind,
    "Find",
    kPopup,
    {"MS Shell Dlg", 8},
    347,
    44,
    {
        // The search text and the scope share the place right of the criteria, 6 units (9
        // pixels at the dialog dpi) away, which a program without a scope gives the criteria.
        {Kind::ComboBox, kFindCriterionCombo, "", 7, 7, 160, 120, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::EditText, kFindTextField, "", 173, 7, 110, 12, kEdit},
        {Kind::ComboBox, kFindScopeCombo, "", 173, 7, 110, 60, CBS_DROPDOWNLIST | WS_TABSTOP,
         ITEM_HIDDEN},
        {Kind::LText, kFindResultLine, "", 7, 27, 333, 10, 0},
        {Kind::DefPush, IDOK, "Find", 290, 6, 50, 14, WS_TABSTOP},
    },
};

inline const DialogTemplate kLookup = {
    kDlgLookup,
    "",
    kPopup,
    {"MS Shell Dlg", 8},
    236,
    150,
    {
        {Kind::LText, kLookupSearchLabel, "Search: ", 7, 9, 30, 8, kLabel},
        {Kind::EditText, kLookupSearch, "", 40, 7, 189, 12, kEdit},
        {Kind::LText, kLookupListLabel, "Name: ", 7, 26, 30, 8, kLabel},
        {Kind::ListBox, kLookupList, "", 40, 24, 189, 100, WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {Kind::DefPush, IDOK, "Insert", 124, 129, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 179, 129, 50, 14, WS_TABSTOP},
    },
};

// The advanced row (30305, 30306) sits between the share line and the button row.
inline const DialogTemplate kPutcall = {
    kDlgPutcall,
    "Look Up Put/Call Identifier",
    kPopup,
    {"MS Shell Dlg", 8},
    231,
    138,
    {
        {Kind::RText, IDC_STATIC, "Security Ticker: ", 7, 9, 125, 8, kLabel},
        {Kind::EditText, kPutcallTicker, "", 135, 7, 89, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Put / Call: ", 7, 25, 125, 8, kLabel},
        {Kind::ComboBox, kPutcallType, "", 135, 23, 89, 40, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::RText, IDC_STATIC, "Expiration Date: ", 7, 41, 125, 8, kLabel},
        {Kind::EditText, kPutcallExpiration, "", 135, 39, 89, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Strike Price: ", 7, 57, 125, 8, kLabel},
        {Kind::EditText, kPutcallStrike, "", 135, 55, 89, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Number of Options: ", 7, 73, 125, 8, kLabel},
        {Kind::EditText, kPutcallOptions, "", 135, 71, 89, 12, kEdit},
        {Kind::LText, kPutcallShares, "Representing 10,000 shares.", 135, 87, 89, 8, kLabel},
        {Kind::RText, kPutcallAdjustLabel, "Adjust Strike for Price Date of: ", 7, 103, 125, 8,
         kLabel},
        {Kind::EditText, kPutcallAdjust, "", 135, 101, 89, 12, kEdit},
        {Kind::CheckBox, kPutcallAdvanced, "Show Advanced", 7, 119, 70, 12, WS_TABSTOP},
        {Kind::DefPush, IDOK, "Look Up", 119, 118, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 174, 118, 50, 14, WS_TABSTOP},
    },
};

}  // namespace lookup_res
