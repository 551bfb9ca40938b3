// Template items the option pages of the valuation programs share: a right-aligned label in
// front of its control, drop-down lists, edit fields and buttons, and the page's own style.
#pragma once

#include "platform/ui/resources.h"

namespace opt_items {

using plat::res::ItemTemplate;
using plat::res::Kind;

inline constexpr uint32_t kPageStyle =
    plat::res::WS_CHILD | plat::res::DS_CONTROL | plat::res::DS_SETFONT;
// Right-aligned label boxes end 1 unit before the fields; they start left of 7 so that the
// longer labels are not cut with the fonts found on Linux.
inline constexpr int kLabelX = 2;
inline constexpr int kLabelWidth = 104;
inline constexpr int kFieldX = 107;

// id 0: a label without an id of its own.
inline ItemTemplate Label(int id, const char* text, int y, int x = kLabelX,
                          int width = kLabelWidth) {
    return {Kind::RText, id == 0 ? plat::res::IDC_STATIC : id, text, x, y + 2, width, 8};
}

inline ItemTemplate List(int id, int y, int width, int x = kFieldX) {
    return {Kind::ComboBox,
            id,
            "",
            x,
            y,
            width,
            90,
            plat::res::CBS_DROPDOWNLIST | plat::res::WS_VSCROLL | plat::res::WS_TABSTOP};
}

inline ItemTemplate Edit(int id, int y, int width, uint32_t style = 0, int x = kFieldX) {
    return {Kind::EditText,
            id,
            "",
            x,
            y,
            width,
            12,
            plat::res::ES_AUTOHSCROLL | plat::res::WS_TABSTOP | style};
}

inline ItemTemplate Button(int id, const char* text, int y, int width, int x = kFieldX) {
    return {Kind::PushButton, id, text, x, y, width, 14, plat::res::WS_TABSTOP};
}

}  // namespace opt_items
