// CControlSpin: a combo box of a kind (plain list, "No"/"Yes", "False"/"True") that keeps its
// selected index and text after its window is gone, widens its list to the widest item and,
// when editable, completes what the user types from its items.
#pragma once

#include "framework/control_font.h"
#include "platform/ui/combo_ctl.h"

#include <string>

class CControlSpin : public plat::ComboCtl {
public:
    static constexpr int kKindNone = -1;
    static constexpr int kKindList = 0;
    static constexpr int kKindNoYes = 1;
    static constexpr int kKindFalseTrue = 2;

    // Makes a drop-down list at (x, y) of the width inside parent and binds to it.
    bool Create(QWidget* parent, int id, int x, int y, int width);

    // Empties the list, adds the texts (null-terminated list) in order, selects index 0.
    void SetItems(const char* const* texts);
    // Normalised index: for the yes/no kinds 1 when positive, else 0; for other kinds a
    // negative index is 0.
    // SetItems, then selects the normalised index; 1 unless the selection failed.
    int SetItemsAndSelect(const char* const* texts, int index);
    // SetItems, then selects the item whose whole text equals text (any case); 0 when there is
    // none (the first item stays selected), else 1.
    int SetItemsAndFind(const char* const* texts, const char* text);
    // The look-up of SetItemsAndFind without refilling.
    int SelectText(const char* text);
    // Selects the normalised index; 1 unless the selection failed.
    int SetCurSel(int index);
    // Stores the kind; 1 fills "No", "Yes"; 2 fills "False", "True"; 0 and -1 empty the list.
    void SetBoolKind(int kind);
    // SetBoolKind, then selects the normalised value.
    void SetBool(int kind, int value);
    int GetKind() const { return kind_; }

    // The selection: the window's while it exists, else the one it had when it went.
    int GetCurSel() const;
    // Kind -1: null. Window gone: the text kept. Nothing selected: the edit text (at most 128
    // characters). Else the selected item's text. Valid until the next call on this thread.
    const char* GetSelectedText() const;

    // Background colour (kDefaultColor: the system window colour).
    void SetBackColor(plat::ColorRef color);

    void OnWindowDestroying() override;
    bool OnReflect(int code) override;
    bool OnKeyDown(int vk) override;

protected:
    void OnAttached() override;

private:
    int Normalise(int index) const;
    void WidenDropDown();
    void AutoComplete();

    int kind_ = kKindList;
    int cached_index_ = -1;
    std::string cached_text_;
    CControlFont font_;
    bool auto_complete_ = true;
    plat::ColorRef text_color_ = plat::kDefaultColor;
    plat::ColorRef back_color_ = plat::kDefaultColor;
};
