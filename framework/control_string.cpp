/*
 * Runs a one-line edit field whose behaviour follows the kind in the low byte of kind_flags_. An
 * initialiser goes through Reset, stores the limits, mask or format its setter depends on, then
 * shows the first value. Typed and pasted characters pass the kind's filter, but an operator in a
 * number field leads to Calculate, which writes back through SetInteger or SetReal. Ranges are
 * enforced later, in OnFocusOut or ControlString_ClampForOk. The focus and mouse handlers share
 * focus_state_ to decide whether a click selects everything or places the caret.
 */
#include "framework/control_string.h"

#include "foundation/date_entry.h"
#include "foundation/folder_alias.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "framework/command_ids.h"
#include "framework/control_string_calculator.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commands.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/popup.h"
#include "platform/ui/resources.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using plat::ColorRef;
using plat::kDefaultColor;

namespace {

constexpr const char* kDateMask = "##/##/####";
constexpr const char* kCalcKeys = "()*+/-";

bool In(const char* set, char c) {
    // strchr also finds the terminating zero, so '\0' is ruled out first.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool IsNumberKind(int kind) {
    return kind == kStringInteger || kind == kStringReal;
}

// The one printf conversion a number format may hold: 'd'/'i' for integers, a floating one
// for reals. Anything else (no conversion, two, or a text one) falls back to the default, so
// a wrong format cannot read past its argument.
bool FormatFits(const std::string& format, bool integer) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Flags, width and precision are skipped, so "%05.1f" gets to 'f'. A '*' or a length
        // letter stops the scan and fails as a conversion: "%*d" would need a second argument, and
        // "%ld" does not match the int that is passed.
        size_t j = i + 1;
        while (j < format.size() && In("-+ #0123456789.", format[j])) ++j;
        if (j >= format.size()) return false;
        const char conv = format[j];
        const bool ok = integer ? In("di", conv) : In("fFeEgG", conv);
        if (!ok) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

}  // namespace

CControlString::CControlString()
    : text_color_(plat::SysColor(plat::COLOR_WINDOWTEXT)),
      back_color_(plat::SysColor(plat::COLOR_WINDOW)) {}

CControlString::~CControlString() = default;

bool CControlString::AcceptsChar(uint32_t kind_flags, double minimum, const std::string& charset,
                                 const std::string& extra, int sel_start, char ch, bool pasted) {
    return plat::FieldChars_Accepts({kind_flags, minimum, charset, extra}, sel_start, ch, pasted);
}

void CControlString::OnAttached() {
    plat::MaskedEditCtl::OnAttached();
    font_.Apply(widget(), 0, nullptr, -1);
}

// Clears the old mask, so a field set up again as another kind does not keep it. Limits, number
// format, character set and extra characters are left alone, so those given through SetExtraChars
// outlive a new initialisation.
void CControlString::Reset(uint32_t kind_flags, int max_length, const char* default_text) {
    SetMask("");
    SetPromptSymbol(' ');
    kind_flags_ = kind_flags;
    max_length_ = max_length;
    default_ = default_text ? default_text : "";
    LimitText(max_length);
}

void CControlString::InitInteger(int value, double minimum, double maximum, int max_length,
                                 const char* default_text, const char* number_format) {
    if (!IsWindow()) return;
    Reset(kStringInteger, max_length, default_text);
    minimum_ = minimum;
    maximum_ = maximum;
    number_format_ = number_format ? number_format : "";
    // Comes last because it formats with number_format_. Nothing is clamped here: 250 in a field
    // of 0 to 100 stays visible until the focus leaves or OK is given.
    SetInteger(value);
}

void CControlString::InitReal(double value, double minimum, double maximum, int max_length,
                              const char* default_text, const char* number_format) {
    if (!IsWindow()) return;
    Reset(kStringReal, max_length, default_text);
    minimum_ = minimum;
    maximum_ = maximum;
    number_format_ = number_format ? number_format : "";
    SetReal(value);
}

void CControlString::InitText(uint32_t kind_flags, const char* text, int max_length,
                              const char* default_text) {
    if (!IsWindow()) return;
    Reset(kind_flags, max_length, default_text);
    // Set both ways, so a field once used for a password shows plain text again when set up
    // without the flag.
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setEchoMode((kind_flags & kStringPassword) ? QLineEdit::Password : QLineEdit::Normal);
    SetText(text);
}

void CControlString::InitCharSet(const char* charset, uint32_t flags, const char* text,
                                 int max_length, const char* default_text) {
    // The low byte of flags is dropped so that it cannot alter the kind. The first text is shown
    // without being checked against the set, which governs typing and pasting.
    InitText(kStringCharSet | (flags & ~0xFFu), text, max_length, default_text);
    charset_ = charset ? charset : "";
}

void CControlString::InitDate(DateSerial date) {
    InitDateRange(date, Date_Parse("19000101", kDateYyyymmdd),
                  Date_Parse("20991231", kDateYyyymmdd));
}

void CControlString::InitDateRange(DateSerial date, DateSerial earliest, DateSerial latest) {
    if (!IsWindow()) return;
    // The limit of 10 is the length of the date mask. Prompt and mask must be in place before
    // SetDate, which enters its digits through them.
    Reset(kStringDate, 10, "");
    SetPromptSymbol('_');
    SetMask(kDateMask);
    earliest_ = earliest;
    latest_ = latest;
    SetDate(date);
}

void CControlString::InitMasked(const char* mask, const char* text, int max_length,
                                const char* default_text) {
    if (!IsWindow()) return;
    Reset(kStringMasked, max_length, default_text);
    SetMask(mask ? mask : "");
    SetText(text);
}

void CControlString::SetText(const char* text) {
    const std::string value = text ? text : "";
    const int kind = Kind();
    if (kind == kStringDate || kind == kStringMasked) {
        SetInputText(value);
        return;
    }
    std::string shown = value;
    if (kind_flags_ & kStringUpper)
        std::transform(shown.begin(), shown.end(), shown.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; });
    plat::EditCtl::SetText(shown);
}

// Uses number_format_ only when FormatFits approves it, since the argument's type is fixed: "%03d"
// shows 7 as "007". A real without a fitting format goes to Num_ToText, with max_length_ serving
// as the number of decimals.
std::string CControlString::FormatNumber(bool integer, double value) const {
    char buffer[512];
    if (integer) {
        const int n = static_cast<int>(value);
        if (FormatFits(number_format_, true))
            std::snprintf(buffer, sizeof buffer, number_format_.c_str(), n);
        else
            std::snprintf(buffer, sizeof buffer, "%d", n);
        return buffer;
    }
    if (FormatFits(number_format_, false)) {
        std::snprintf(buffer, sizeof buffer, number_format_.c_str(), value);
        return buffer;
    }
    return Num_ToText(max_length_, value);
}

void CControlString::SetInteger(int value) {
    plat::EditCtl::SetText(FormatNumber(true, value));
}

void CControlString::SetReal(double value) {
    plat::EditCtl::SetText(FormatNumber(false, value));
}

void CControlString::SetDate(DateSerial date) {
    SetInputText(date == 0 ? "" : Date_Format(date, kDateMmddyyyy));
}

void CControlString::SetBackColor(ColorRef color) {
    back_color_ = color == kDefaultColor ? plat::SysColor(plat::COLOR_WINDOW) : color;
    SetColors(text_color_, back_color_);
}

std::string CControlString::GetRawText() const {
    return IsWindow() ? plat::EditCtl::GetText() : cached_;
}

std::string CControlString::GetText() const {
    std::string text = GetRawText();
    return text.empty() ? default_ : text;
}

// Parses the shown text, so the number must come first in it: with a format such as "No. %d" this
// would read 0. An empty text with an empty default also gives 0.
int CControlString::GetInteger() const {
    return std::atoi(GetText().c_str());
}

double CControlString::GetReal() const {
    return std::atof(GetText().c_str());
}

std::string CControlString::GetInputText() const {
    if (!IsWindow()) return cached_.empty() ? default_ : cached_;
    std::string text = GetInputData();
    // Removes each character equal to the prompt. With the blank prompt that Reset sets for masked
    // fields, typed blanks go too.
    if (!GetMask().empty())
        text.erase(std::remove(text.begin(), text.end(), GetPromptSymbol()), text.end());
    return text.empty() ? default_ : text;
}

DateSerial CControlString::GetDate() const {
    return DateEntry_ToSerial(GetRawText().c_str());
}

void CControlString::SelectAll() {
    SetSel(0, -1);
    focus_state_ = 0;
}

void CControlString::OnWindowDestroying() {
    const std::string text = plat::EditCtl::GetText();
    // The default replaces an empty text here, so GetRawText returns the default once the window
    // has gone.
    cached_ = text.empty() ? default_ : text;
}

// Runs the modal calculator and takes its result only on a return of 0; an integer field drops the
// fraction, so "7.5" becomes 7. On success the caret goes to the end. Otherwise the text and
// selection saved at the start are put back.
void CControlString::Calculate(const std::string& expression, char key) {
    const auto [start, end] = GetSel();
    const std::string old = plat::EditCtl::GetText();
    std::string result;
    CControlStringCalculator calculator(widget() ? widget()->window() : nullptr);
    if (calculator.Run(Kind(), expression, key, max_length_, &result) == 0) {
        if (Kind() == kStringInteger)
            SetInteger(std::atoi(result.c_str()));
        else
            SetReal(std::atof(result.c_str()));
        const int length = static_cast<int>(plat::EditCtl::GetText().size());
        SetSel(length, length);
    } else {
        plat::EditCtl::SetText(old);
        SetSel(start, end);
    }
    if (widget()) widget()->setFocus(Qt::OtherFocusReason);
}

void CControlString::OnChar(char ch) {
    const int kind = Kind();
    const auto [start, end] = GetSel();
    (void)end;
    // A minus at position 0 is a sign and is typed normally. Any other operator is added to the
    // end of the whole text, wherever the caret stands: '*' in a field showing 12 opens the
    // calculator with "12*".
    if (IsNumberKind(kind) && In(kCalcKeys, ch) && !(ch == '-' && start == 0)) {
        Calculate(GetRawText(), ch);
        return;
    }
    // A separator after a single digit of the month or day pads it with a zero. With "1" typed,
    // start is 1: the zero goes in at 0, giving "01/", and the caret moves to 3, past the slash.
    // For the day, start 4 leads to 6.
    if (kind == kStringDate && (ch == '/' || ch == '-') && (start == 1 || start == 4)) {
        if (InsertAt(start - 1, '0')) SetSel(start + 2, start + 2);
        return;
    }
    if (!AcceptsChar(kind_flags_, minimum_, charset_, extra_, start, ch, false)) return;
    // Comes after the filter, which therefore sees the letter as typed, in lower case.
    if ((kind_flags_ & kStringUpper) && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    DefaultChar(ch);
}

void CControlString::OnPasteCommand() {
    const int kind = Kind();
    auto [start, end] = GetSel();
    // Without a selection, a paste into a date or masked field replaces everything from the caret
    // to the end.
    if ((kind == kStringDate || (kind & 0x10)) && start == end) {
        SetSel(start, -1);
        std::tie(start, end) = GetSel();
    }
    const auto clip = plat::GetClipboardText();
    if (!clip) return;
    const std::string filtered =
        plat::FieldChars_FilterPaste({kind_flags_, minimum_, charset_, extra_}, start, *clip);
    // The test runs on the filtered text, so operators the filter removed do not open the
    // calculator. A leading minus pasted at position 0 counts as a sign.
    if (IsNumberKind(kind) && filtered.find_first_of("+-*/()") != std::string::npos &&
        !(filtered[0] == '-' && start == 0)) {
        Calculate(filtered, 0);
        return;
    }
    PasteText(filtered);
}

// States of focus_state_: -1 is without focus, -2 keeps a focus change within the window from
// selecting, -3 marks focus from outside the window, -4 selects at the next focus, and 0 means
// nothing is pending. A mouse focus selects nothing yet, because the press and release that follow
// must first show whether the user drags.
void CControlString::OnFocusIn(FocusFrom from) {
    if (focus_state_ == -4) {
        SelectAll();
        return;
    }
    switch (from) {
        case FocusFrom::kSameWindow:
            if (focus_state_ != -2) SelectAll();
            break;
        case FocusFrom::kOutside:
            focus_state_ = -3;
            break;
        case FocusFrom::kMouse:
            mouse_focus_ = true;
            break;
    }
}

void CControlString::OnMousePress() {
    // The first press after the focus was away leaves a nonzero state, so the release can select
    // everything. A later press in the focused field gives 0, and the click just places the caret.
    if (focus_state_ == -1)
        focus_state_ = -2;
    else if (focus_state_ != -3)
        focus_state_ = mouse_focus_ ? 1 : 0;
    mouse_focus_ = false;
}

void CControlString::OnMouseRelease() {
    const auto [start, end] = GetSel();
    // A drag has made a selection of its own, which is kept.
    if (focus_state_ != 0 && start == end) {
        SelectAll();
    } else if (Kind() == kStringDate && start == end) {
        const std::string raw = GetRawText();
        // A click in the unfilled part of a date moves the caret back to the first prompt: in
        // "01/__/____" a click at 7 lands at 3.
        const size_t prompt = raw.find(GetPromptSymbol());
        if (prompt != std::string::npos && static_cast<size_t>(start) > prompt)
            SetSel(static_cast<int>(prompt), static_cast<int>(prompt));
    }
    focus_state_ = 0;
}

bool CControlString::ClampForOk() {
    if (!IsWindow()) return false;
    const int kind = Kind();
    if (kind != kStringInteger && kind != kStringReal) return false;
    // strtod, not atoi: a long run of digits must come out as too large, not wrapped.
    const std::string text = GetText();
    const double value = std::strtod(text.c_str(), nullptr);
    // std::clamp needs minimum_ to be no greater than maximum_, so the initialisers must be given
    // them in that order. With 0 to 100, "250" becomes 100 and "7.5" in an integer field becomes
    // 7, and both return true. An unchanged value is not formatted again.
    double clamped = std::clamp(value, minimum_, maximum_);
    if (kind == kStringInteger) clamped = std::trunc(clamped);
    if (clamped == value) return false;
    if (kind == kStringInteger)
        SetInteger(static_cast<int>(clamped));
    else
        SetReal(clamped);
    return true;
}

bool ControlString_ClampForOk(plat::Dialog& dialog) {
    CControlString* first = nullptr;
    QWidget* window = dialog.widget();
    if (!window) return true;
    // The dialog's fields in the order they were made.
    std::vector<CControlString*> seen;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        auto* field = dynamic_cast<CControlString*>(plat::Control::FromWidget(child));
        // Several widgets may lead to the same field; it is handled once.
        if (!field || std::find(seen.begin(), seen.end(), field) != seen.end()) continue;
        seen.push_back(field);
        if (!field->ClampForOk()) continue;
        // The loop goes on after the first hit so that the remaining fields are clamped too. A
        // disabled or hidden field is corrected without stopping OK, as the user could not act on
        // it.
        if (!first && field->Window().IsEnabled() && field->Window().IsVisible()) first = field;
    }
    if (!first) return true;
    first->Window().Focus();
    first->SelectAll();
    return false;
}

void CControlString::OnFocusOut() {
    focus_state_ = -1;
    switch (Kind()) {
        case kStringInteger:
            // GetInteger reads an empty field as its default, so leaving it empty fills in a
            // number: with no default and a minimum of 1, it shows 1.
            SetInteger(static_cast<int>(std::clamp<double>(GetInteger(), minimum_, maximum_)));
            break;
        case kStringReal:
            SetReal(std::clamp(GetReal(), minimum_, maximum_));
            break;
        case kStringDate: {
            const DateSerial date = GetDate();
            // A text that gives no date stays as typed. Writing a valid one back also brings
            // leniently typed text into the mask's form, and a reversed range skips this step.
            if (date != 0 && earliest_ <= latest_) SetDate(std::clamp(date, earliest_, latest_));
            break;
        }
        case kStringPath: {
            const std::string path = GetRawText();
            // A path with aliases is kept as typed; others become full paths if one can be made.
            if (!path.empty() && Path_HasAliases(path.c_str()) == 0) {
                if (const char* full = Path_GetFullPath(path.c_str())) SetText(full);
            }
            break;
        }
        default:
            break;
    }
}

void CControlString::OnContextMenu(const QPoint& global) {
    if (!widget()) return;
    widget()->setFocus(Qt::PopupFocusReason);
    const std::vector<plat::res::MenuItem> items = {
        {ID_EDIT_UNDO, "Undo\tCtrl+Z"},   {ID_SEPARATOR, nullptr},
        {ID_EDIT_CUT, "Cut\tCtrl+X"},     {ID_EDIT_COPY, "Copy\tCtrl+C"},
        {ID_EDIT_PASTE, "Paste\tCtrl+V"},
    };
    plat::Application* app = plat::Application::Instance();
    QWidget* main = app ? app->MainWindow() : nullptr;
    const plat::CommandId id = plat::TrackPopup(items, global, main ? main : widget());
    if (id == plat::kNoCommand) return;
    // Carried out on the field that has the focus, as the main window's edit commands are.
    switch (id) {
        case ID_EDIT_UNDO:
            Undo();
            break;
        case ID_EDIT_CUT:
            Cut();
            break;
        case ID_EDIT_COPY:
            Copy();
            break;
        case ID_EDIT_PASTE:
            // Uses the field's own paste handler, so the filter and the calculator apply here too.
            OnPasteCommand();
            break;
        default:
            break;
    }
}
