/*
 * Shows a modal message box and turns the way it was closed into an answer. The printf-style entry
 * points format their text and meet in Run, which stores the request in members, logs it and
 * starts the dialog; OnInitDialog then lays the box out from those members. Notify and OnCommand
 * record how the user left, and Run reads that back once the dialog has ended. The error sink
 * takes the same path through ShowInSink, on the UI thread.
 */
#include "framework/interaction.h"

#include "foundation/appl.h"
#include "foundation/error_sink.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

using plat::ColorRef;
using plat::kDefaultColor;

namespace {

// One of the 8,192 is kept for a terminator, so a message holds at most 8,191 characters. The
// second limit applies after each '&' is doubled.
constexpr size_t kMessageMax = 8192;
constexpr size_t kShownMax = 4096;

std::string FormatV(const char* format, va_list args) {
    std::string text = Str_FormatV(format, args);
    if (text.size() > kMessageMax - 1) text.resize(kMessageMax - 1);
    return text;
}

// Characters behind which a line may end; the slashes, dots and underscores let long paths break.
// '\n' is absent because PrepareText has already turned it into '\r'.
bool IsBreak(char c) {
    switch (c) {
        case ' ':
        case '\r':
        case '\\':
        case '-':
        case '_':
        case ':':
        case ',':
        case '/':
        case '.':
            return true;
        default:
            return false;
    }
}

// Searches on behind the inserted text, so replacing "&" by "&&" does not find its own output
// again. from must not be empty, or the loop would never end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

QStyle::StandardPixmap IconOf(int kind) {
    switch (kind) {
        case kInteractionQuestion:
            return QStyle::SP_MessageBoxQuestion;
        case kInteractionInformation:
            return QStyle::SP_MessageBoxInformation;
        case kInteractionError:
            return QStyle::SP_MessageBoxCritical;
        default:
            return QStyle::SP_MessageBoxWarning;
    }
}

// Relies on the four kinds being numbered 0 to 3 without a gap. A box of another kind gets no
// icon, no sound and no default captions.
bool KnownKind(int kind) {
    return kind >= kInteractionQuestion && kind <= kInteractionWarning;
}

}  // namespace

CInteraction::CInteraction(QWidget* parent) : CControlDialog(kDlgInteraction, parent) {}

CInteraction::~CInteraction() = default;

// The pairs must go before the lone '\n': "a\r\nb" becomes "a\rb", whereas replacing '\n' first
// would give "a\r\rb" and an empty line. The cut counts doubled ampersands, so a message of '&'
// alone shows at most 2,048 of them.
std::string CInteraction::PrepareText(std::string_view message) {
    std::string text(message);
    ReplaceAll(text, "&", "&&");
    if (text.size() > kShownMax) text.resize(kShownMax);
    ReplaceAll(text, "\r\n", "\r");
    ReplaceAll(text, "\n\r", "\r");
    ReplaceAll(text, "\n", "\r");
    return text;
}

// Greedy: each pass takes one line, adding words while the run stays below usable. With one unit
// per character and usable 10, "aaa bbb ccc" measures 7 up to the second space and 11 to the end,
// so it becomes "aaa bbb \rccc", two lines. Every pass moves on by at least one character, so the
// loop ends whatever width returns. Empty text gives 0 lines.
std::string CInteraction::WrapText(std::string_view text, int usable,
                                   const std::function<int(std::string_view)>& width, int* lines) {
    std::string out(text);
    int count = 0;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t start = pos;
        const size_t n = out.size();
        size_t i = start;
        while (i < n && !IsBreak(out[i])) ++i;
        size_t end = 0;
        // A first word that is already too wide is not split; it takes a line of its own together
        // with its break character.
        if (width(std::string_view(out).substr(start, i - start)) >= usable) {
            end = std::min(i + 1, n);
        } else {
            for (;;) {
                if (i >= n) {
                    end = n;
                    break;
                }
                if (out[i] == '\r') {
                    end = i + 1;
                    break;
                }
                size_t j = i + 1;
                while (j < n && !IsBreak(out[j])) ++j;
                // The run stops before the break character at j, so that character is not
                // measured.
                if (width(std::string_view(out).substr(start, j - start)) < usable) {
                    i = j;
                    continue;
                }
                end = i + 1;
                break;
            }
        }
        ++count;
        // A line that ended at an existing '\r' needs no second one, and the last line gets none.
        if (end < n && out[end - 1] != '\r' && IsBreak(out[end - 1])) {
            out.insert(end, 1, '\r');
            ++end;
        }
        pos = end;
    }
    if (lines) *lines = count;
    return out;
}

int CInteraction::Show(int kind, int* check, const char* check_text, bool default_second,
                       const char* button1, const char* button2, const char* button3, ColorRef back,
                       ColorRef text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    return Run(kind, check, check_text, default_second, button1, button2, button3, back, text,
               message);
}

int CInteraction::Question(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    return Run(kInteractionQuestion, nullptr, nullptr, false, nullptr, nullptr, nullptr,
               kDefaultColor, kDefaultColor, message);
}

int CInteraction::Information(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    return Run(kInteractionInformation, nullptr, nullptr, false, nullptr, nullptr, nullptr,
               kDefaultColor, kDefaultColor, message);
}

int CInteraction::Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    return Run(kInteractionError, nullptr, nullptr, false, nullptr, nullptr, nullptr,
               kInteractionRed, kDefaultColor, message);
}

int CInteraction::Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    return Run(kInteractionWarning, nullptr, nullptr, false, nullptr, nullptr, nullptr,
               plat::kMarkerYellow, kDefaultColor, message);
}

int CInteraction::Run(int kind, int* check, const char* check_text, bool default_second,
                      const char* button1, const char* button2, const char* button3, ColorRef back,
                      ColorRef text, std::string_view message) {
    // Without an application object no widget can be made, so the registered sink answers and
    // *check stays as it was. The copy supplies the terminator that a string_view need not have.
    if (QApplication::instance() == nullptr) {
        const std::string plain(message.substr(0, kMessageMax - 1));
        return ErrorSink_Report(kind, plain.c_str());
    }
    kind_ = kind;
    check_ = check;
    has_check_text_ = check_text != nullptr;
    check_text_ = check_text ? check_text : "";
    default_second_ = default_second;
    const char* buttons[3] = {button1, button2, button3};
    for (int i = 0; i < 3; ++i) {
        has_button_[i] = buttons[i] != nullptr;
        buttons_[i] = buttons[i] ? buttons[i] : "";
    }
    back_ = back == kDefaultColor ? plat::SysColor(plat::COLOR_BTNFACE) : back;
    text_color_ = text == kDefaultColor ? plat::SysColor(plat::COLOR_BTNTEXT) : text;
    message_ = PrepareText(message);
    // Cleared for each run, since the same object may be shown again; an answer set by
    // SetBackOutAnswer stays in force.
    backed_out_ = false;

    // The debug log keeps what the user was told, on one line.
    std::string logged = message_;
    std::replace_if(
        logged.begin(), logged.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Logged before the box opens, so the entry exists while the user is still deciding. Passing
    // the text through "%s" keeps its percent signs literal.
    Log_Write(3, "BOX: %s", logged.c_str());
    const int code = DoModal();
    if (code < 0) Log_Write(2, "BOX: The message box could not be shown");
    if (check_ != nullptr) *check_ = check_box_.GetCheck() == 1 ? 1 : 0;
    // Must be tested before the code, because button 2 and Esc share IDCANCEL. After
    // SetBackOutAnswer(kAnswerFirst), Esc returns 0 while a click on No still returns -4. A box
    // that could not be shown falls through to kAnswerSecond.
    if (backed_out_ && has_back_out_answer_) return back_out_answer_;
    if (code == plat::res::IDOK) return kAnswerFirst;
    if (code == kInteractionButton3) return kAnswerThird;
    return kAnswerSecond;
}

void CInteraction::DoDataExchange() {
    Bind(icon_, kInteractionIcon);
    Bind(text_, kInteractionText);
    Bind(check_box_, kInteractionCheck);
    Bind(button1_, plat::res::IDOK);
    Bind(button2_, plat::res::IDCANCEL);
    Bind(button3_, kInteractionButton3);
}

bool CInteraction::OnInitDialog() {
    SetCaption(Appl_GetProductName());
    CControlDialog::OnInitDialog();

    if (KnownKind(kind_)) {
        const QIcon icon = QApplication::style()->standardIcon(IconOf(kind_));
        const QRect area = icon_.Window().Rect();
        // The icon is a square on the shorter side of its area, at least 16 pixels.
        const int side = std::max(16, std::min(area.width(), area.height()));
        icon_.SetImage(icon.pixmap(side, side));
    } else {
        icon_.SetImage(QPixmap());
    }

    // Our own breaks decide the lines, so the label must not wrap again.
    auto* label = qobject_cast<QLabel*>(text_.widget());
    if (label) label->setWordWrap(false);
    const QFontMetrics metrics(text_.Window().Font());
    const QRect text_rect = text_.Window().Rect();
    const std::string wrapped = WrapText(
        message_, text_rect.width() - 2,
        [&metrics](std::string_view run) {
            // What is measured is what is shown: "&&" shows as one '&'.
            return metrics.horizontalAdvance(plat::Qs(plat::MnemonicToPlain(run)));
        },
        &lines_);
    // Only the shown copy changes to '\n', the line break a QLabel understands.
    std::string shown = wrapped;
    for (char& c : shown)
        if (c == '\r') c = '\n';
    text_.SetText(shown.c_str());

    // The caller's pointer alone decides whether the check box appears; without a text of its own
    // the template's caption stays.
    if (check_ != nullptr) {
        check_box_.Window().Show(true);
        check_box_.SetCheck(*check_ ? 1 : 0);
        if (has_check_text_) check_box_.SetText(check_text_);
    } else {
        check_box_.Window().Show(false);
    }

    if (kind_ == kInteractionQuestion) {
        if (!has_button_[0]) buttons_[0] = "&Yes";
        // Information, error and warning boxes show their single OK on button 2. Button 1 is
        // hidden unless the caller named it, and the default moves to IDCANCEL so that Enter does
        // not aim at a hidden button.
        if (!has_button_[1]) buttons_[1] = "&No";
    } else if (KnownKind(kind_)) {
        if (!has_button_[0]) {
            button1_.Window().Show(false);
            SetDefaultButton(plat::res::IDCANCEL);
        }
        if (!has_button_[1]) buttons_[1] = "OK";
    }
    button1_.SetText(buttons_[0]);
    button2_.SetText(buttons_[1]);
    button3_.SetText(buttons_[2]);
    button3_.Window().Show(has_button_[2]);

    const int line_height = metrics.height();
    // Five lines of 16 pixels in an area 39 high give 80 - 39 = 41. The box never shrinks; the
    // controls below the text and the window itself move or grow by the same amount, which keeps
    // the bottom margin.
    growth_ = std::max(0, lines_ * line_height - text_rect.height());
    if (growth_ > 0) {
        text_.Window().Move(text_rect.adjusted(0, 0, 0, growth_));
        for (plat::Control* control :
             {static_cast<plat::Control*>(&check_box_), static_cast<plat::Control*>(&button1_),
              static_cast<plat::Control*>(&button2_), static_cast<plat::Control*>(&button3_)}) {
            control->Window().Move(control->Window().Rect().translated(0, growth_));
        }
        QWidget* window = widget();
        const QSize grown(window->width(), window->height() + growth_);
        // Boxes are laid out at a fixed size: grow that, not just the current one.
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(grown);
        else
            window->resize(grown);
    }

    if (default_second_) {
        SetDefaultButton(plat::res::IDCANCEL);
        button2_.Window().Focus();
    }

    // Statics stay readable on a coloured background.
    const ColorRef face = plat::SysColor(plat::COLOR_BTNFACE);
    // The system text colour is only known to suit the button face, so other backgrounds get
    // black.
    const ColorRef static_text = back_ == face ? plat::SysColor(plat::COLOR_BTNTEXT) : 0x000000;
    QWidget* window = widget();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, plat::FromColorRef(back_));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    text_.SetColors(static_text, kDefaultColor);
    check_box_.SetColors(static_text, kDefaultColor);

    // Comes after the growth, so that the final size is centred.
    Window().Center(nullptr);
    if (KnownKind(kind_)) plat::Beep();
    return false;
}

// A null from tells Esc and the close box apart from a click on button 2. The flag is set before
// the base class handles the notice, which may end the dialog.
void CInteraction::Notify(QWidget* from, int id, int code) {
    if (!from && id == plat::res::IDCANCEL && code == plat::BN_CLICKED) backed_out_ = true;
    CControlDialog::Notify(from, id, code);
}

bool CInteraction::OnCommand(int id, int code) {
    // Ends with the button's own id, which Run maps to kAnswerThird.
    if (id == kInteractionButton3) {
        EndDialog(kInteractionButton3);
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

namespace {

// The call waits for the UI thread, so capturing locals by reference is sound. Colours are chosen
// here because Run would turn the default into the plain button face, and Run takes the text
// unformatted, so percent signs in a report do no harm.
int ShowInSink(int kind, const char* text) {
    int answer = kAnswerSecond;
    plat::InvokeOnUiSync([&] {
        CInteraction box;
        const ColorRef back = kind == kInteractionError     ? kInteractionRed
                              : kind == kInteractionWarning ? plat::kMarkerYellow
                                                            : kDefaultColor;
        answer = box.Run(kind, nullptr, nullptr, false, nullptr, nullptr, nullptr, back,
                         kDefaultColor, text ? text : "");
    });
    return answer;
}

}  // namespace

void Interaction_RegisterSink() {
    ErrorSink_Register(ShowInSink);
}
