// CControlString: the typed one-line edit field on the masked edit. The kind (low byte of the
// kind and flags) filters what may be typed and pasted; number and date fields are clamped and
// shown again when the focus leaves; number fields open the calculator on an operator key or
// a pasted expression; date fields read leniently (foundation/date_entry.h).
#pragma once

#include "foundation/dates.h"
#include "framework/control_font.h"
#include "platform/core/field_chars.h"
#include "platform/ui/masked_edit.h"

#include <cstdint>
#include <string>

namespace plat {
class Dialog;
}

// The kinds and flags of the field (platform/core/field_chars.h).
using enum plat::FieldKind;
using enum plat::FieldFlag;

class CControlString : public plat::MaskedEditCtl {
public:
    CControlString();
    ~CControlString() override;

    // Initialisers: each clears the mask and makes the prompt a space first; each needs the
    // window (nothing happens without one).
    void InitInteger(int value, double minimum, double maximum, int max_length,
                     const char* default_text, const char* number_format);
    void InitReal(double value, double minimum, double maximum, int max_length,
                  const char* default_text, const char* number_format);
    void InitText(uint32_t kind_flags, const char* text, int max_length, const char* default_text);
    // As InitText for kind 9: only control characters and the characters of the set may be
    // typed or pasted (with kStringSpace also the blank; kStringUpper shows letters in upper
    // case).
    void InitCharSet(const char* charset, uint32_t flags, const char* text, int max_length,
                     const char* default_text);
    // Kind 7, mask "##/##/####" with '_' prompts, 1900-01-01 to 2099-12-31.
    void InitDate(DateSerial date);
    void InitDateRange(DateSerial date, DateSerial earliest, DateSerial latest);
    void InitMasked(const char* mask, const char* text, int max_length, const char* default_text);

    // Shows text (through the mask for kinds 7 and 16).
    void SetText(const char* text);
    // With the number format, else "%d".
    void SetInteger(int value);
    // With the number format, else Num_ToText with the maximum length as decimals.
    void SetReal(double value);
    // As mmddyyyy through the mask; 0 shows the empty mask.
    void SetDate(DateSerial date);
    void SetMaskText(const char* mask) { SetMask(mask ? mask : ""); }
    void SetExtraChars(const char* extra) { extra_ = extra ? extra : ""; }
    // kDefaultColor (-1) for the system window colour.
    void SetBackColor(plat::ColorRef color);

    // The window text, or after the window went the cached text.
    std::string GetRawText() const;
    // GetRawText, or the default text when that is empty.
    std::string GetText() const;
    int GetInteger() const;
    double GetReal() const;
    // Entered characters without prompts (the window text as is without a mask); the default
    // text when nothing remains; after the window went, the cached text or the default.
    std::string GetInputText() const;
    // The day serial of the text; 0 for no date.
    DateSerial GetDate() const;
    // Selects all and scrolls the caret into view; clears the focus state.
    void SelectAll();

    // What leaving the field does to a number (an empty field reads as its default text), for
    // OK given without leaving it; true when that changed the number, so the user should see
    // it before the value is taken.
    bool ClampForOk();

    uint32_t KindFlags() const { return kind_flags_; }
    int Kind() const { return static_cast<int>(kind_flags_ & 0xFF); }
    // -4 makes the next focus select everything.
    void SetFocusState(int state) { focus_state_ = state; }
    int FocusState() const { return focus_state_; }

    // True when ch may be typed (pasted: from the clipboard) into a field of kind_flags with
    // minimum, character set and extra characters, the selection starting at sel_start.
    static bool AcceptsChar(uint32_t kind_flags, double minimum, const std::string& charset,
                            const std::string& extra, int sel_start, char ch, bool pasted);

    void OnWindowDestroying() override;

protected:
    void OnAttached() override;
    void OnChar(char ch) override;
    void OnPasteCommand() override;
    void OnFocusIn(FocusFrom from) override;
    void OnFocusOut() override;
    void OnMousePress() override;
    void OnMouseRelease() override;
    void OnContextMenu(const QPoint& global) override;

private:
    void Reset(uint32_t kind_flags, int max_length, const char* default_text);
    // Runs the calculator on the raw text plus key (0: the expression alone) and shows its
    // result, or restores the field.
    void Calculate(const std::string& expression, char key);
    std::string FormatNumber(bool integer, double value) const;

    uint32_t kind_flags_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    DateSerial earliest_ = 0;
    DateSerial latest_ = 0;
    int max_length_ = 0;
    std::string cached_;
    std::string default_;
    std::string number_format_;
    int focus_state_ = -1;
    bool mouse_focus_ = false;
    std::string charset_;
    std::string extra_;
    plat::ColorRef text_color_;
    plat::ColorRef back_color_;
    CControlFont font_;
};

// ClampForOk on every number field bound to the dialog; false when one changed, which then has
// the focus with its text selected (the first such field of the binding order), so OK stops
// once to show it.
bool ControlString_ClampForOk(plat::Dialog& dialog);
