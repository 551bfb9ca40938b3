// The templates of the portfolio form (19000), the additional dates page (5200) and the
// pass-through picker (30027), in dialog units of "MS Shell Dlg" 8. Included once, by the
// module that registers them (valuation/tv_viewform_res.cpp).
#pragma once

#include "framework/viewform.h"
#include "platform/ui/resources.h"
#include "valuation/res/viewform_ids.h"

namespace viewform_res {

using namespace plat::res;

// Single-line fields: text longer than the box scrolls sideways, and Tab reaches them. The notes
// field lists its own styles instead, because in a multi-line edit ES_AUTOHSCROLL would turn word
// wrap off.
inline constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// SS_NOPREFIX draws an ampersand as typed; without it a label such as "A&B" would lose the sign
// and underline the B. The grid's placeholder adds SS_SUNKEN to the same base.
inline constexpr uint32_t kLabel = SS_NOPREFIX;

// The layout moves everything on every resize; the template's places are the first look.
inline const DialogTemplate kForm = {
    kDlgViewform,
    "",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    420,
    250,
    {
        {Kind::LText, kFormDeathLabel, "Date of Death:", 7, 7, 90, 8, kLabel},
        {Kind::EditText, kFormDeath, "", 7, 17, 90, 12, kEdit},
        {Kind::LText, kFormAlternateLabel, "Alternate Date:", 104, 7, 60, 8, kLabel},
        {Kind::LText, kFormAlternate, "12/12/97", 104, 19, 60, 8, kLabel},
        {Kind::PushButton, kFormEditDates, "Edit Dates", 166, 16, 44, 14, WS_TABSTOP},
        {Kind::LText, kFormAsOfLabel, "Inventory is as-of:", 7, 7, 90, 8, kLabel, ITEM_HIDDEN},
        {Kind::ComboBox, kFormAsOf, "", 7, 17, 90, 60, CBS_DROPDOWNLIST | WS_TABSTOP, ITEM_HIDDEN},
        {Kind::LText, kFormNameLabel, "Name:", 7, 34, 203, 8, kLabel},
        {Kind::EditText, kFormName, "", 7, 44, 203, 12, kEdit},
        {Kind::LText, kFormGeneralLabel, "", 7, 59, 203, 8, kLabel},
        {Kind::EditText, kFormGeneral, "", 7, 69, 203, 12, kEdit},
        {Kind::LText, kFormExtraLabel, "", 7, 84, 203, 8, kLabel},
        {Kind::ComboBox, kFormExtra, "", 7, 94, 203, 100,
         CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP},
        {Kind::LText, kFormPassLabel, "", 7, 110, 203, 8, kLabel},
        {Kind::EditText, kFormPass, "", 7, 120, 183, 12, kEdit},
        {Kind::PushButton, kFormPassPick, "...", 192, 119, 18, 14, WS_TABSTOP},
        {Kind::LText, kFormTitleLabel, "Title:", 7, 135, 203, 8, kLabel},
        {Kind::EditText, kFormTitle0, "", 7, 145, 203, 12, kEdit},
        {Kind::EditText, kFormTitle1, "", 7, 157, 203, 12, kEdit},
        {Kind::EditText, kFormTitle2, "", 7, 169, 203, 12, kEdit},
        {Kind::LText, kFormNotesLabel, "Notes:", 7, 184, 203, 8, kLabel},
        {Kind::EditText, kFormNotes, "", 7, 194, 203, 49,
         ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP},
        {Kind::CText, kFormGrid, "[Grid]", 217, 7, 196, 204, kLabel | SS_SUNKEN},
        {Kind::LText, kFormCountLabel, "Security Count: ", 217, 214, 60, 8, kLabel},
        {Kind::LText, kFormCount, "0000", 277, 214, 136, 8, kLabel},
        {Kind::PushButton, kFormAdjust, "Adjust Inventory", 217, 229, 196, 14, WS_TABSTOP},
    },
};

// WS_CHILD with DS_CONTROL lets the page sit inside a parent window and take part in its Tab
// order. The label is right-aligned and ends at 7 + 90 = 97, three units before the field at 100,
// so texts of different length stay next to the field. It starts two units lower than the field to
// bring the two texts level.
inline const DialogTemplate kViewDate = {
    kDlgViewDate,
    "Property Page",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    200,
    40,
    {
        {Kind::RText, kViewDateLabel, "Label: ", 7, 9, 90, 8, kLabel},
        {Kind::EditText, kViewDateField, "", 100, 7, 56, 12, kEdit},
    },
};

// TVS_HASBUTTONS draws expand buttons on root items only together with TVS_LINESATROOT, so keep
// the two together. The push buttons are 50 wide with 5 between them and end at 183 + 50 = 233,
// the right edge of the tree (7 + 226). OK and Cancel carry the standard ids; kThruClear has its
// own and needs its own handling.
inline const DialogTemplate kThru = {
    kDlgThru,
    "Passthrough",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    240,
    190,
    {
        {Kind::LText, IDC_STATIC, "Passthrough:", 7, 7, 226, 8, kLabel},
        {Kind::TreeView, kThruTree, "", 7, 18, 226, 146,
         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 73, 169, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 128, 169, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kThruClear, "Clear", 183, 169, 50, 14, WS_TABSTOP},
    },
};

}  // namespace viewform_res
