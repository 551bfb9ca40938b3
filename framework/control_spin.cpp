/*
 * Runs a combo box whose index rules depend on its kind and whose selection outlasts its window.
 * Indexes handed in by callers pass through Normalise before they reach the base class. For
 * typing, OnKeyDown and OnReflect work as a pair: the key decides whether completion is allowed,
 * and the text update that follows runs AutoComplete. OnWindowDestroying fills the cached index
 * and text that the getters use afterwards.
 */
#include "framework/control_spin.h"

#include "framework/dpi.h"
#include "platform/ui/keys.h"
#include "platform/ui/text.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr size_t kEditTextMax = 128;
constexpr const char* kNoYes[] = {"No", "Yes", nullptr};
constexpr const char* kFalseTrue[] = {"False", "True", nullptr};

}  // namespace

bool CControlSpin::Create(QWidget* parent, int id, int x, int y, int width) {
    if (!plat::ComboCtl::Create(parent, id, plat::res::CBS_DROPDOWNLIST, QRect(x, y, width, 200)))
        return false;
    // A 12-pixel selection field (not scaled) inside its frame.
    SetFieldHeight(12 + 6);
    return true;
}

int CControlSpin::Normalise(int index) const {
    // Yes/no kinds: a positive value is the second item, zero and below the first.
    if (kind_ == kKindNoYes || kind_ == kKindFalseTrue) return index > 0 ? 1 : 0;
    // There is no upper limit here: an index past the end goes on to the base class, and SetCurSel
    // returns 0 if that call gives a negative result.
    return index < 0 ? 0 : index;
}

void CControlSpin::SetItems(const char* const* texts) {
    ResetContent();
    for (const char* const* p = texts; p && *p; ++p) AddString(*p);
    plat::ComboCtl::SetCurSel(0);
}

int CControlSpin::SetItemsAndSelect(const char* const* texts, int index) {
    SetItems(texts);
    return SetCurSel(index);
}

int CControlSpin::SetItemsAndFind(const char* const* texts, const char* text) {
    SetItems(texts);
    return SelectText(text);
}

int CControlSpin::SelectText(const char* text) {
    const int index = FindStringExact(-1, text ? text : "");
    // The selection is left alone, which right after SetItems means the first item.
    if (index < 0) return 0;
    plat::ComboCtl::SetCurSel(Normalise(index));
    return 1;
}

int CControlSpin::SetCurSel(int index) {
    return plat::ComboCtl::SetCurSel(Normalise(index)) < 0 ? 0 : 1;
}

void CControlSpin::SetBoolKind(int kind) {
    kind_ = kind;
    switch (kind) {
        case kKindNoYes:
            SetItems(kNoYes);
            break;
        case kKindFalseTrue:
            SetItems(kFalseTrue);
            break;
        case kKindList:
        case kKindNone:
            ResetContent();
            plat::ComboCtl::SetCurSel(0);
            break;
        // An unknown kind is stored, but the items stay as they are.
        default:
            break;
    }
}

void CControlSpin::SetBool(int kind, int value) {
    SetBoolKind(kind);
    // Must follow the fill, which selects index 0. For kind 1 a value of 7 selects "Yes" and -3
    // selects "No".
    SetCurSel(value);
}

int CControlSpin::GetCurSel() const {
    return IsWindow() ? plat::ComboCtl::GetCurSel() : cached_index_;
}

const char* CControlSpin::GetSelectedText() const {
    // Keeps the returned pointer valid after the return; one buffer per thread serves all objects
    // of this class, so asking a second combo box overwrites the first one's text.
    thread_local std::string buffer;
    if (kind_ == kKindNone) return nullptr;
    if (!IsWindow()) {
        buffer = cached_text_;
    } else {
        const int selected = plat::ComboCtl::GetCurSel();
        buffer = selected >= 0 ? GetLBText(selected) : GetText().substr(0, kEditTextMax);
    }
    return buffer.c_str();
}

void CControlSpin::SetBackColor(plat::ColorRef color) {
    back_color_ = color;
    SetColors(text_color_, back_color_);
}

void CControlSpin::OnWindowDestroying() {
    // Has to be read while the combo box can still answer; -1 means the text was typed, not
    // chosen.
    cached_index_ = plat::ComboCtl::GetCurSel();
    if (kind_ == kKindNone)
        cached_text_.clear();
    else if (cached_index_ >= 0)
        cached_text_ = GetLBText(cached_index_);
    else
        cached_text_ = GetText().substr(0, kEditTextMax);
}

bool CControlSpin::OnReflect(int code) {
    if (code == plat::CBN_DROPDOWN) {
        // Measured at each opening, so items added since the last one count too.
        WidenDropDown();
        return true;
    }
    if (code == plat::CBN_EDITUPDATE) {
        AutoComplete();
        return true;
    }
    return false;
}

bool CControlSpin::OnKeyDown(int vk) {
    // After Delete or Backspace completion would put the removed text straight back, so it is off
    // until another key is pressed. Returning false leaves the key to the combo box.
    auto_complete_ =
        vk != static_cast<int>(plat::Key::Delete) && vk != static_cast<int>(plat::Key::Back);
    return false;
}

void CControlSpin::OnAttached() {
    font_.Apply(widget(), 0, nullptr, -1);
    SetColors(text_color_, back_color_);
}

void CControlSpin::WidenDropDown() {
    const QFontMetrics metrics(Dpi_GetDialogFont());
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(plat::Qs(GetLBText(i))));
    // The width of one "0" is added as slack; the list is widened when needed but not narrowed.
    const int wanted = widest + metrics.horizontalAdvance(QStringLiteral("0"));
    if (GetDroppedWidth() < wanted) SetDroppedWidth(wanted);
}

void CControlSpin::AutoComplete() {
    if (!auto_complete_) return;
    const std::string typed = GetText();
    // Nothing typed (all cut away): nothing to complete from.
    if (typed.empty()) return;
    // Read before the branches below, since both change the edit text and may move the selection.
    const auto [start, end] = GetEditSel();
    const int match = FindString(-1, typed);
    if (match >= 0) {
        // Selecting the item puts its whole text in the edit part. With the item "abc" and "ab"
        // typed, the text becomes "abc".
        plat::ComboCtl::SetCurSel(match);
    } else {
        SetText(typed);
        SetEditSel(start, end);
    }
    // The length is that of the typed text, not the completed one. For "ab" completed to "abc"
    // with the caret at 2, the selection runs from 2 to the end, so the next key replaces the "c".
    const int typed_length = static_cast<int>(typed.size());
    if (end < typed_length)
        SetEditSel(start, end);  // editing inside the text: leave the selection
    else
        SetEditSel(typed_length, -1);
}
