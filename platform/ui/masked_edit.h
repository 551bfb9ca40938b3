// MaskedEditCtl: a one-line edit field over the masked-edit engine (platform/core/mask_model.h).
//
// With a mask the field shows literals, entered characters and prompts, and typing,
// Backspace, Delete and pasting go through the mask (overtyping). Without one it is a plain
// line. Subclasses filter what is typed and pasted through the On... hooks and call the
// Default... operations for what they let through.
#pragma once

#include "platform/core/mask_model.h"
#include "platform/ui/edit_ctl.h"

#include <QPoint>

#include <string>
#include <string_view>

namespace plat {

class MaskedEditCtl : public EditCtl {
public:
    // How the field got the focus.
    enum class FocusFrom { kSameWindow, kOutside, kMouse };

    // Sets the mask (empty: none) and shows it empty.
    void SetMask(std::string_view mask);
    const std::string& GetMask() const { return model_.Mask(); }
    void SetPromptSymbol(char prompt);
    char GetPromptSymbol() const { return model_.Prompt(); }
    // Shows text through the mask (without one: as the window text).
    void SetInputText(std::string_view text);
    // The characters of the input positions, prompts included (without a mask: the text).
    std::string GetInputData() const;
    // Inserts ch at pos, shifting the input characters behind it; false when refused.
    bool InsertAt(int pos, char ch);

protected:
    void OnAttached() override;

    // A printable character typed (Windows-1252). The default types it.
    virtual void OnChar(char ch) { DefaultChar(ch); }
    // Paste asked for (Ctrl+V, Shift+Insert). The default pastes the clipboard's text.
    virtual void OnPasteCommand();
    virtual void OnFocusIn(FocusFrom from) {}
    virtual void OnFocusOut() {}
    virtual void OnMousePress() {}
    virtual void OnMouseRelease() {}
    // Right click or the menu key; global position.
    virtual void OnContextMenu(const QPoint& global) {}

    // Types ch at the caret (replacing the selection).
    void DefaultChar(char ch);
    // Pastes text at the caret (replacing the selection).
    void PasteText(std::string_view text);

private:
    friend class MaskedEditFilter;
    bool HandleKey(int qt_key, int modifiers, const std::string& text);
    void ShowModel(int caret);

    MaskModel model_;
};

}  // namespace plat
