// The application object and the command line.
//
// Application owns the QApplication: it sets the C numeric locale back after Qt has set the
// user's, installs the waiting hooks of platform/core (nested event loops on the UI thread,
// blocking queued calls from workers, quit delivery) and runs the main loop. A quit posted
// through plat::PostQuit ends the main loop with its code; delivered while the UI thread is in
// a pumping wait it is consumed; delivered before Run it makes Run return at once.
#pragma once

#include "platform/core/command_line.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QApplication;

namespace plat {

class Application {
public:
    // argc must outlive the application object (Qt keeps a reference).
    Application(int& argc, char** argv);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null.
    static Application* Instance();

    // Runs the main loop until a quit; returns its code.
    int Run();

    // The main window: owner of dialogs made without a parent.
    QWidget* MainWindow() const { return main_.data(); }
    void SetMainWindow(QWidget* window) { main_ = window; }

    // The command-line words after the program name, in Windows-1252.
    const std::vector<std::string>& Arguments() const { return args_; }
    void ParseCommandLine(CommandLineInfo& info) const { plat::ParseCommandLine(args_, info); }

    // True and the code once a quit has ended (or will end) the main loop.
    bool QuitDelivered(int* code) const;

    // For tests, which go on after a quit: forgets a posted, delivered or consumed quit, so
    // that the main loop, modal loops and waits run again. A program never needs it.
    void ForgetQuit();

private:
    friend class QuitDispatcher;
    void DeliverQuit(int code);

    std::unique_ptr<QApplication> app_;
    QPointer<QWidget> main_;
    std::vector<std::string> args_;
    bool quit_ = false;
    int quit_code_ = 0;
};

// Message box kinds (Win32 MB_ values) and its answers (res::IDOK etc.).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// A plain system message box (no framework box exists yet, or the process is failing);
// owned by the main window when there is one. Returns the button (res::IDOK, IDCANCEL,
// IDYES, IDNO). In tests it is answered by the modal test hook.
int SystemMessageBox(std::string_view caption, std::string_view text, unsigned type);

// The warning or error sound (silent where the platform has none).
void Beep();

// Busy-modal state: while on, mouse, key, wheel and close input to every window is swallowed,
// except to exempt (the busy window, and what it owns) and to modal dialogs, and the wait
// cursor shows. Turning it on twice is turning it on once.
void SetBusyModal(bool on, QWidget* exempt = nullptr);
bool IsBusyModal();

}  // namespace plat
