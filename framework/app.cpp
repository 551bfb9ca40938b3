/*
 * Takes a program from start to exit and handles its general menu commands. Run calls
 * InitInstance, enters the main loop if there is a window or a quit is waiting, and finishes with
 * ExitInstance whatever happened before. InitInstance depends on its order: identity, command
 * line, log-in and scale come before the document, and the window is placed while still hidden.
 * The constructor connects the commands, and their enabling reads state that the start-up fills
 * in, such as the recent files. The object also registers itself in process-wide hooks, which must
 * be released before it goes.
 */
#include "framework/app.h"

#include "comm/news.h"
#include "comm/user_info.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/log.h"
#include "foundation/pref.h"
#include "foundation/progress.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/about.h"
#include "framework/control_map_log.h"
#include "framework/dpi.h"
#include "framework/frame.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/login.h"
#include "framework/maker_support.h"
#include "framework/news_user.h"
#include "framework/placement.h"
#include "framework/program_start.h"
#include "framework/user_dialogs.h"
#include "platform/core/file_types.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/session_end.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

// The object constructed last. The destructor clears it only if it still points to itself, so an
// older object going away doesn't unset a newer one.
CApp* g_app = nullptr;

constexpr const char* kPortfolioMime = "application/x-qmk-portfolio";
constexpr const char* kLauncherDesktopId = "qmk-picker.desktop";
constexpr const char* kLauncherName = "QMK Portfolio Launcher";
constexpr const char* kLauncherProgram = "picker";
constexpr int kTrainingReplyDelayMs = 75;
// The session end's closes of the main frame: one a preview may take, then the window's own.
constexpr int kSessionEndCloses = 2;

// Null until InitInstance has handed the frame to SetMainWindow, so message boxes shown during
// log-in have no parent.
QWidget* MainWidget() {
    plat::Application* app = plat::Application::Instance();
    return app ? app->MainWindow() : nullptr;
}

// Built from the program's identity, so it may be called only after InitIdentity. Registering and
// unregistering both use it and therefore name the same type. The handler is the launcher in the
// program's folder, not the running program.
plat::FileTypeSpec PortfolioType() {
    return {kPortfolioMime,         Appl_GetFileExtension(),
            Appl_GetFileTypeName(), kLauncherDesktopId,
            kLauncherName,          std::string(Appl_GetProgramFolder()) + "/" + kLauncherProgram};
}

}  // namespace

// Handed to Appl_SetInterfaceDefaults before the identity is set up. A delay already present in
// the main settings layer wins; otherwise 75 is installed as the default.
StatusCode App_InstallInterfaceDefaults() {
    // The simulator answers at once otherwise; a short pause lets the window show the replies.
    if (Pref_HasKey(Setting_GetLayer(SettingLayer::kMain), "Training", "Reply Delay"))
        return kStatusOk;
    const std::string delay = std::to_string(kTrainingReplyDelayMs);
    return Setting_InstallDefaults("Training", {{"Reply Delay", delay.c_str()}}) ? kStatusOk
                                                                                 : kStatusNoMemory;
}

// Only connects handlers; nothing is opened here. InitInstance later makes this object the
// application's command target, and by then the template and the other state the handlers use are
// being set up.
CApp::CApp() {
    g_app = this;
    OnCommand(plat::ID_FILE_NEW, [this] {
        if (template_) (void)template_->OpenDocumentFile(nullptr);
    });
    OnCommand(kCmdOptions, [this] { OnOptions(); });
    OnCommand(kCmdIdentity, [this] { OnIdentity(); });
    // The identity dialog is about the enterprise user, so the command is dead without one.
    OnUpdate(kCmdIdentity, [](plat::CmdUI& ui) { ui.Enable(Appl_GetEnterpriseUser() != nullptr); });
    OnCommand(kCmdUpdateUser, [this] { OnUpdateUser(); });
    OnUpdate(kCmdUpdateUser, [this](plat::CmdUI& ui) {
        // Needs both the go-ahead from CheckNews and the user's privacy setting. The setting is
        // read at each update, so a change shows without a restart.
        ui.Enable(user_info_offered_ && Setting_GetBool("Privacy", "Send User"));
    });
    OnCommand(kCmdWebPage, [this] { OnWebPage(); });
    OnUpdate(kCmdWebPage,
             [](plat::CmdUI& ui) { ui.Enable(*Appl_GetBrowserCommand(nullptr) != 0); });
    OnCommand(kCmdContact, [this] { OnContact(); });
    OnCommand(plat::ID_APP_ABOUT, [this] { OnAbout(); });
    // The Message Center's drop-down belongs to the frame; the button is live while news exists.
    OnCommand(kCmdMessageCenter, [] {});
    OnUpdate(kCmdMessageCenter, [](plat::CmdUI& ui) {
        const std::vector<NewsYell>* yells = News_GetYells();
        ui.Enable(yells && !yells->empty());
    });
    OnCommand(kCmdUpgrade, [this] { OnUpgrade(); });
    OnUpdate(kCmdUpgrade,
             [](plat::CmdUI& ui) { ui.Enable(*Appl_GetBrowserCommand(nullptr) != 0); });
    // Exit closes the main window as its close box does, save questions included; the close
    // runs once this command has returned, as the frame may go with it.
    OnCommand(plat::ID_APP_EXIT, [this] {
        plat::FrameWindow* frame = MainFrame();
        QMainWindow* window = frame ? frame->widget() : nullptr;
        if (!window) return;
        // The window is the timer's context, so Qt drops the call if the window is destroyed
        // first. The frame is looked up again inside for the same reason.
        QTimer::singleShot(0, window, [this] {
            if (plat::FrameWindow* main = MainFrame()) main->Close();
        });
    });
    // The File menu's first kRecentFileCount recent-file commands.
    const plat::CommandId recent_last = ID_FILE_MRU_FIRST + (kRecentFileCount - 1);
    OnCommandRange(ID_FILE_MRU_FIRST, recent_last,
                   [this](plat::CommandId id) { OpenRecentFile(id); });
    OnUpdateRange(ID_FILE_MRU_FIRST, recent_last, [this](plat::CmdUI& ui) {
        // An id's distance from the first is its index in recent_. With three files the first
        // three commands are live and the rest are grey.
        ui.Enable(static_cast<size_t>(ui.Id() - ID_FILE_MRU_FIRST) < recent_.size());
    });
}

// Releases the process-wide hooks, as the recent-file functions hold this object's address and
// would call into a dead one. The busy window is still set here only if ExitInstance didn't run;
// Progress must forget it before the member is destroyed.
CApp::~CApp() {
    if (plat::AppCommandTarget() == this) plat::SetAppCommandTarget(nullptr);
    plat::SetRecentFileSink(nullptr);
    plat::SetRecentFileMenu(nullptr);
    if (busy_) (void)Progress_SetWindow(nullptr);
    if (g_app == this) g_app = nullptr;
}

CApp* CApp::Instance() {
    return g_app;
}

plat::FrameWindow* CApp::MainFrame() const {
    return template_ ? template_->GetFrame() : nullptr;
}

// These words replace the process's own command line in InitInstance. The flag is separate from
// the list so that an empty list counts too, meaning no arguments.
void CApp::SetCommandWords(std::vector<std::string> words) {
    words_ = std::move(words);
    has_words_ = true;
}

// Gives 1 when the start fails and 0 when it ends quietly without a window, for instance after an
// aborted log-in; otherwise the code comes from the main loop.
int CApp::Run(plat::Application& app) {
    // Watched from the first step: a session that ends during the start-up is not lost (nor
    // ends the program by the signal's default), and its close waits for the main loop.
    bool looping = false;
    bool ended_early = false;
    plat::SessionEndWatch watch([this, &looping, &ended_early] {
        if (looping) {
            OnSessionEnd();
        } else {
            // Only noted here: closing windows in the middle of InitInstance would pull the frame
            // from under the steps that still use it.
            ended_early = true;
        }
    });
    int code = 1;
    if (InitInstance()) {
        code = 0;
        plat::FrameWindow* frame = MainFrame();
        int posted = 0;
        // A quit already posted during start-up also enters the loop, which then delivers its
        // code. With neither a window nor a quit, the loop would have nothing to end it.
        if ((frame && frame->IsWindow()) || app.QuitDelivered(&posted)) {
            looping = true;
            // The zero timer fires in the loop's first pass, so the close runs when the window and
            // its questions can be served.
            if (ended_early) QTimer::singleShot(0, [this] { OnSessionEnd(); });
            code = app.Run();
        }
    }
    return ExitInstance(code);
}

void CApp::OnSessionEnd() {
    Log_Write(3, "APP: The session ends");
    plat::FrameWindow* frame = MainFrame();
    if (!frame) {
        plat::PostQuit(0);
        return;
    }
    // A close that its hook took (a preview ending) leaves the window for one more.
    for (int i = 0; i < kSessionEndCloses && frame->IsWindow(); ++i) {
        // Read before Close, since the close may use the hook up. A plain close is tried once: if
        // the window stays, for example because a save question was cancelled, it isn't asked
        // again.
        const bool hooked = frame->HasCloseHook();
        frame->Close();
        if (!hooked) break;
    }
}

// False means a failed start and true any other outcome, including a quiet end without a window,
// so Run must look at the frame as well. A return part-way leaves the later steps undone, which
// ExitInstance allows for.
bool CApp::InitInstance() {
    // 1. What every program needs: folder aliases (before the identity expands them), the
    // framework's dialogs, the message box as the error sink.
    Program_RegisterResources();
    Appl_SetInterfaceDefaults(App_InstallInterfaceDefaults);

    // 3. The program's identity and command line.
    std::unique_ptr<CSwitch> command_line;
    if (InitIdentity(&command_line) != kStatusOk) return false;
    // From here on the pointer is set, so later steps use it without a test. It also tells
    // ExitInstance that the identity was established.
    command_line_ = command_line ? std::move(command_line) : std::make_unique<CSwitch>();

    // 4. The product name names the application; the main window stays hidden until shown.
    saved_app_name_ = QCoreApplication::applicationName().toStdString();
    has_saved_app_name_ = true;
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(Appl_GetProductName()));

    // 6. Profile, recent files, template, file type, command line.
    LoadRecentFiles();
    // Both hooks work on recent_, so the list is loaded first. They must be in place before
    // ProcessShellCommand opens a file.
    plat::SetRecentFileSink([this](const std::string& path) { AddRecentFile(path); });
    plat::SetRecentFileMenu([this] { return RecentMenuTexts(); });
    template_ = CreateDocTemplate();
    plat::SetAppCommandTarget(this);
    RegisterFileType();
    // Parsing happens after the identity has chosen the CSwitch object, so a program's own switch
    // class receives its own words.
    if (has_words_) {
        plat::ParseCommandLine(words_, *command_line_);
    } else if (plat::Application* app = plat::Application::Instance()) {
        app->ParseCommandLine(*command_line_);
    }

    // 7. The debug log.
    Log_SetLevel(4);
    Log_Write(3, "----------------------------------------");
    Log_Write(3, "Logging to %s", Log_GetFileName().c_str());
    Log_Write(3, "INIT: Executing %s %s", Appl_GetShortName(), Appl_GetVersion(1));
    ControlMap_StartLog();

    // 8. Enterprise log-in and the settings layers.
    if (!LogInLoop()) return true;  // ends quietly: no main window

    // 9. Control scale.
    ApplyScale();

    // 10. The document, its frame and view (hidden).
    Log_Write(3, "INIT: Processing shell command");
    if (!ProcessShellCommand(*command_line_)) {
        Log_Write(3, "INIT: Failed shell command");
        // An unregister or register run ends here on purpose and counts as success; any other
        // failure to get a document makes the program exit with 1.
        return quiet_end_;
    }
    plat::FrameWindow* frame = MainFrame();
    if (plat::Application* app = plat::Application::Instance())
        app->SetMainWindow(frame ? frame->widget() : nullptr);

    // 11. The busy window, kept for the run.
    busy_ = std::make_unique<CBusy>();
    // Progress learns of the busy window only once it really exists. Without it the start goes on.
    if (busy_->CreateWindow(frame ? frame->widget() : nullptr)) {
        (void)Progress_SetWindow(busy_.get());
        if (auto* main = dynamic_cast<CFrame*>(frame)) main->AttachBusy(busy_.get());
    }

    // 12. Placement.
    Log_Write(3, "INIT: Setting window size");
    bool maximized = false;
    // Done while the window is hidden, so it first appears at its final place. The maximized state
    // is only passed out, because it takes effect with showMaximized below.
    PlaceMainWindow(&maximized);

    // 13. The program's switches, then the window.
    Log_Write(3, "INIT: Processing switches");
    const StatusCode switches = ProcessSwitches(*command_line_);
    // An abort is the user's choice and not a failed start, so it gives true; the window isn't
    // shown and news isn't checked.
    if (switches == kStatusUserAbort) return true;
    if (switches != kStatusOk) return false;
    Log_Write(3, "INIT: Showing window");
    if (frame && frame->widget()) {
        QMainWindow* window = frame->widget();
        if (maximized)
            window->showMaximized();
        else
            window->show();
        window->activateWindow();
        // The field the form chose keeps the focus, so typing starts there; a window without
        // one takes it itself.
        if (QWidget* chosen = window->focusWidget(); chosen && chosen != window)
            chosen->setFocus(Qt::ActiveWindowFocusReason);
        else
            window->setFocus();
    }

    // 14. News and the user-information question.
    Log_Write(3, "INIT: Checking news");
    CheckNews();
    Log_Write(3, "INIT: Done");
    return true;
}

// Repeats until the log-in succeeds or the user gives up; any other status counts as wrong
// credentials and leads to the message and another round. Success sets logged_in_, without which
// ExitInstance doesn't save the settings.
bool CApp::LogInLoop() {
    for (;;) {
        Log_Write(3, "INIT: Checking for user login");
        std::string contact;
        const StatusCode rc = CLogin::LogIn(command_line_->user_id.c_str(),
                                            command_line_->password.c_str(), &contact);
        if (rc == kStatusOk) {
            logged_in_ = true;
            return true;
        }
        if (rc == kStatusUserAbort) {
            Log_Write(3, "INIT: Aborting user login");
            return false;
        }
        Log_Write(3, "INIT: Incorrect user login");
        CInteraction(MainWidget())
            .Error(
                "Incorrect user name or password!\r\rIf you are having trouble logging-in, "
                "please contact %s.",
                contact.c_str());
    }
}

// Runs after the log-in, when the settings layers are in place, and before the document creates
// its controls. Holding Ctrl during the start writes 1.0 back to the setting first, a way out of a
// scale that makes the program hard to use.
void CApp::ApplyScale() {
    if (plat::IsKeyDown(plat::Key::Control)) (void)Setting_SetDouble("Controls", "Scale", 1.0);
    const double scale = Setting_GetDouble("Controls", "Scale");
    Log_Write(3, "INIT: Setting scale to %.1f", scale);
    Dpi_SetUserScale(scale);
}

// Turns the parsed command into a document in a hidden window. True means there is one. False is a
// failure unless quiet_end_ is set, which InitInstance passes on as its own result.
bool CApp::ProcessShellCommand(CSwitch& info) {
    using Shell = plat::CommandLineInfo::Shell;
    if (Appl_CheckDocumentType() != kStatusOk) {
        // A program without a document type has no files to open or register, so whatever was
        // asked becomes a new document.
        info.shell_command = Shell::FileNew;
        info.file_name.clear();
    }
    if (!template_) return false;
    switch (info.shell_command) {
        case Shell::AppRegister:
        case Shell::AppUnregister:
            // The registration was renewed at start; an unregister takes it away again. The
            // program then ends without a window.
            if (info.shell_command == Shell::AppUnregister && Appl_CheckDocumentType() == kStatusOk)
                (void)plat::FileType_Unregister(PortfolioType());
            quiet_end_ = true;
            return false;
        case Shell::FileNew:
        case Shell::FileDde:
            return template_->OpenDocumentFile(nullptr, false) != nullptr;
        case Shell::FileOpen:
            // A file that cannot be opened was reported; the program goes on with the cleared
            // empty document, as after a failed Open.
            if (template_->OpenDocumentFile(info.file_name.c_str(), false)) return true;
            Log_Write(3, "INIT: Opening \"%s\" failed, starting with a new document",
                      info.file_name.c_str());
            // The command is rewritten to match what really happened, so code that reads the
            // switches later doesn't take the failed file for the open one.
            info.file_name.clear();
            info.shell_command = Shell::FileNew;
            return template_->OpenDocumentFile(nullptr, false) != nullptr;
        case Shell::FilePrint:
        case Shell::FilePrintTo:
            // Unlike an open, a failed print has no fallback: an empty document would be no
            // substitute for the file that was to be printed.
            return template_->OpenDocumentFile(info.file_name.c_str(), false) != nullptr;
    }
    return false;
}

void CApp::PlaceMainWindow(bool* maximized) {
    *maximized = false;
    plat::FrameWindow* frame = MainFrame();
    if (!frame || !frame->widget()) return;
    *maximized = (frame->Style() & plat::WS_MAXIMIZEBOX) != 0 &&
                 Setting_GetBool("Windows", "Main.Maximized");
    if (auto* main = dynamic_cast<CFrame*>(frame)) {
        // The framework's frame places itself (with its default-size hook) and shows its bars.
        main->PlaceWindow();
        main->ShowStatusBar();
        return;
    }
    QMainWindow* window = frame->widget();
    MainPlacement place = Placement_Read();
    // A width of -1 means that no size is stored; 400 by 300 is used then.
    if (place.width == -1) {
        place.width = 400;
        place.height = 300;
    }
    // Sized before it is placed, because centring depends on the final size.
    window->resize(place.width, place.height);
    if (!place.has_position) {
        frame->Window().Center();
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        // QRect::right() and bottom() give the last pixel inside, not the edge: a screen 1024 wide
        // starting at 0 has right() 1023, so 1 is added to pass the true limits.
        place = Placement_KeepVisible(place, desktop.right() + 1, desktop.bottom() + 1);
        window->move(place.x, place.y);
    }
    *maximized = (frame->Style() & plat::WS_MAXIMIZEBOX) != 0 &&
                 Setting_GetBool("Windows", "Main.Maximized");
}

// Opens the Update User command only if the news thread started and the "User Info" popup is
// enabled; each early return leaves it disabled. A pending request is put to the user before that.
void CApp::CheckNews() {
    user_info_offered_ = false;
    if (News_RunThread() != kStatusOk) return;
    if (!Popups_IsEnabled("User Info")) return;
    const int request = News_GetPersonRequest();
    if (request != kPersonRequestNone) News_UpdateUser(request, News_GetPersonIntro());
    user_info_offered_ = true;
}

void CApp::RegisterFileType() {
    if (Appl_CheckDocumentType() != kStatusOk) return;
    const plat::FileTypeSpec spec = PortfolioType();
    // Renewed at every start, so a moved program stays the handler.
    (void)plat::FileType_Unregister(spec);
    if (!plat::FileType_Register(spec))
        Log_Write(3, "INIT: Could not register the %s file type", Appl_GetFileExtension());
}

// Reads the entries File1, File2 and so on up to kRecentFileCount. Empty ones are skipped and the
// rest close up: with only File1 and File3 stored, the list has two entries with indexes 0 and 1.
void CApp::LoadRecentFiles() {
    recent_.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string entry = "File" + std::to_string(i);
        const char* path = Reg_GetProfileString("Recent File List", entry.c_str());
        if (path && *path) recent_.emplace_back(path);
    }
}

// Goes through every slot, not just the used ones, and passes null for those past the end of the
// list.
void CApp::SaveRecentFiles() {
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string entry = "File" + std::to_string(i);
        const size_t index = static_cast<size_t>(i - 1);
        (void)Reg_WriteProfileString("Recent File List", entry.c_str(),
                                     index < recent_.size() ? recent_[index].c_str() : nullptr);
    }
}

// Moves or adds a path to the front: adding c to a, b, c gives c, a, b. Paths are compared as
// plain text, so two spellings of one file are two entries. The change stays in memory until
// ExitInstance writes the list.
void CApp::AddRecentFile(const std::string& path) {
    if (path.empty()) return;
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
    if (recent_.size() > static_cast<size_t>(kRecentFileCount)) recent_.resize(kRecentFileCount);
}

// With HOME at /home/u, the files /home/u/a/x, /home/u/b/x and /home/u/R&D become "&1 ~/a/x", "&2
// ~/b/x" and "&3 R&&D". Texts stand in the order of recent_, because OpenRecentFile turns a
// command's position back into an index.
std::vector<std::string> CApp::RecentMenuTexts() const {
    const auto name_of = [](const std::string& path) {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    const char* home = std::getenv("HOME");
    const std::string home_dir = home && *home ? home : "";
    std::vector<std::string> texts;
    for (size_t i = 0; i < recent_.size(); ++i) {
        const std::string name = name_of(recent_[i]);
        const bool shared =
            std::count_if(recent_.begin(), recent_.end(),
                          [&](const std::string& p) { return name_of(p) == name; }) > 1;
        std::string shown = name;
        if (shared) {
            // Entries of the same name tell their folders apart.
            shown = recent_[i];
            // The slash is part of the test, so with HOME at /home/u a path under /home/user2
            // isn't shortened.
            if (!home_dir.empty() && shown.rfind(home_dir + "/", 0) == 0)
                shown = "~" + shown.substr(home_dir.size());
        }
        std::string text = "&" + std::to_string(i + 1) + " ";
        for (char c : shown) {
            // A menu takes a single '&' as the shortcut mark. The one before the number is meant
            // as such, those in file names are not.
            if (c == '&') text += '&';
            text += c;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

void CApp::OpenRecentFile(plat::CommandId id) {
    const size_t index = static_cast<size_t>(id - ID_FILE_MRU_FIRST);
    // Checked here again although the menu greys unused commands, as the command may arrive by
    // another route or after the list has shrunk.
    if (!template_ || index >= recent_.size()) return;
    // A copy, because opening a file can call AddRecentFile, which rearranges recent_ and would
    // leave a reference to the element dangling.
    const std::string path = recent_[index];
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(index));
        CInteraction(MainWidget())
            .Error(
                "Could not open '%s'!\r\rThe file no longer exists; it has been removed "
                "from the list of recent files.",
                path.c_str());
        return;
    }
    (void)template_->OpenFile(path);
}

// Runs after every start, even one that failed at the first step, so each step tests whether its
// counterpart in InitInstance was reached. Settings are saved before Entr_Shutdown, and Progress
// lets go of the busy window before that is destroyed. The code is handed back unchanged.
int CApp::ExitInstance(int code) {
    if (has_saved_app_name_)
        QCoreApplication::setApplicationName(QString::fromStdString(saved_app_name_));
    if (logged_in_) {
        Log_Write(3, "PREF EXIT: Saving");
        const StatusCode saved = Entr_SaveSettings(Appl_GetEnterpriseUser());
        // A failed save is only logged; the exit goes on and keeps its code.
        if (saved != kStatusOk) Log_Write(3, "PREF EXIT: %s", Status_GetText(saved));
        Log_Write(3, "PREF EXIT: Done");
    }
    Log_Write(3, "ENTR EXIT: Shutting down");
    (void)Entr_Shutdown();
    Log_Write(3, "ENTR EXIT: Done");
    Log_Write(3, "BUSY EXIT: Deleting dialog");
    if (busy_) {
        (void)Progress_SetWindow(nullptr);
        busy_->DestroyWindow();
        busy_.reset();
    }
    Log_Write(3, "BUSY EXIT: Done");
    Log_Write(3, "PROF EXIT: Writing profile string");
    (void)Reg_WriteProfileString("Enterprise", "User", Appl_GetEnterpriseUser());
    // Without a command line InitInstance failed before LoadRecentFiles, so recent_ is empty for
    // that reason alone, and saving it would wipe the stored list.
    if (command_line_) SaveRecentFiles();
    Log_Write(3, "PROF EXIT: Done");
    Log_Write(3, "EXIT EXIT: Exiting");
    return code;
}

void CApp::ShowOptions() {
    CInteraction(MainWidget()).Information("I'm supposed to be over-ridden!");
}

void CApp::OnOptions() {
    ShowOptions();
}

void CApp::OnIdentity() {
    (void)CIdentity::Show(MainWidget());
}

void CApp::OnUpdateUser() {
    // Asks for the full information with the built-in introduction, whereas CheckNews uses the
    // request and introduction that came with the news.
    News_UpdateUser(kPersonRequestFull, UserInfo_DefaultIntro());
}

void CApp::OnWebPage() {
    if (!Appl_ShellOpen(Appl_GetWebAddress(1)))
        CInteraction(MainWidget()).Error("Could not open Web browser!");
}

void CApp::OnContact() {
    CContact contact(MainWidget());
    (void)contact.DoModal();
}

// With 0 seconds no timer is started, so the box stays until the user closes it.
void CApp::OnAbout() {
    (void)CAbout(MainWidget()).Run(kAboutLogo, 0);
}

void CApp::OnUpgrade() {
    // Tested first so that a system without a browser gets its own message, apart from a browser
    // that is known but doesn't start.
    if (!*Appl_GetBrowserCommandTemplate()) {
        CInteraction(MainWidget()).Error("No Web browser was found!");
        return;
    }
    if (!Appl_StartBrowser(kSoftwarePage))
        CInteraction(MainWidget()).Error("Could not execute Web browser!");
}
