// CInteraction: the framework's message box. An icon, a word-wrapped text that grows the box,
// an optional check box and up to three buttons, coloured by kind.
//
// Results: a dialog answer (MessageAnswer of foundation/error_sink.h), not a status code:
// kAnswerFirst (0) for button 1 (Yes / the caller's first button), kAnswerThird (-3) for button 3,
// kAnswerSecond
// (-4) for button 2, Esc, the close box and the single OK of information, error and warning
// boxes. Callers read an answer through Interaction_IsYes or by these names. Without a user
// interface (no application object) the message goes to the registered error sink
// (foundation/error_sink.h) and its answer is the result, so headless callers never block.
#pragma once

#include "foundation/error_sink.h"
#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"

#include <functional>
#include <string>
#include <string_view>

enum InteractionKind : int {
    kInteractionQuestion = 0,
    kInteractionInformation = 1,
    kInteractionError = 2,
    kInteractionWarning = 3,
};

// True when the user took the first button (Yes): the one reading of a question's answer.
inline bool Interaction_IsYes(int answer) {
    return answer == kAnswerFirst;
}

// Default background of error boxes; warning boxes take plat::kMarkerYellow.
inline constexpr plat::ColorRef kInteractionRed = 0x9999FF;

class CInteraction : public CControlDialog {
public:
    // A null parent means the main window.
    explicit CInteraction(QWidget* parent = nullptr);
    ~CInteraction() override;

    // Formats (printf rules, at most 8,191 characters) and runs the box. check (may be null:
    // no check box) sets the box on entry and holds 1 or 0 on return; check_text, button
    // texts may be null for the defaults; colours kDefaultColor (-1) for the defaults.
    int Show(int kind, int* check, const char* check_text, bool default_second, const char* button1,
             const char* button2, const char* button3, plat::ColorRef back, plat::ColorRef text,
             const char* format, ...) __attribute__((format(printf, 11, 12)));
    // Kind 0 with every default: kAnswerFirst (0) for Yes, kAnswerSecond (-4) for No.
    int Question(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Information(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Light-red background.
    int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Light-yellow background.
    int Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Runs the box on a message already formatted.
    int Run(int kind, int* check, const char* check_text, bool default_second, const char* button1,
            const char* button2, const char* button3, plat::ColorRef back, plat::ColorRef text,
            std::string_view message);

    // The result Esc and the close box give (kAnswerSecond unless set): a question whose No
    // destroys something gives the answer that keeps it, since backing out never destroys.
    void SetBackOutAnswer(int answer) {
        back_out_answer_ = answer;
        has_back_out_answer_ = true;
    }

    // ControlHost: notes Esc and the close box, which come without a control.
    void Notify(QWidget* from, int id, int code) override;

    // Wrapped lines and the pixels the box grew by, as the last run laid them out.
    int LineCount() const { return lines_; }
    int Growth() const { return growth_; }

    // The message as the box shows it: '&' doubled, cut to 4,096 characters, every line end
    // ("\r\n", "\n\r", "\n") one '\r'.
    static std::string PrepareText(std::string_view message);
    // Breaks text into lines narrower than usable pixels (width measures a run), inserting
    // '\r' behind the break character that ends each line; lines receives the count.
    static std::string WrapText(std::string_view text, int usable,
                                const std::function<int(std::string_view)>& width, int* lines);

    std::string DebugName() const override { return "CInteraction"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    CControlStatic icon_;
    CControlStatic text_;
    CControlButton check_box_;
    CControlButton button1_;
    CControlButton button2_;
    CControlButton button3_;
    int kind_ = 0;
    int* check_ = nullptr;
    std::string check_text_;
    bool has_check_text_ = false;
    bool default_second_ = false;
    std::string buttons_[3];
    bool has_button_[3] = {false, false, false};
    plat::ColorRef back_ = 0;
    plat::ColorRef text_color_ = 0;
    std::string message_;
    int lines_ = 0;
    int growth_ = 0;
    int back_out_answer_ = kAnswerSecond;
    bool has_back_out_answer_ = false;
    bool backed_out_ = false;
};

// Registers the message box as the process's error sink (UI programs call this at start);
// reports from other threads are shown on the UI thread while the reporter waits.
void Interaction_RegisterSink();
