// CApp: the application base of every framework program. It owns the start-up sequence
// (InitInstance), the shut-down (ExitInstance) and the commands every program shares (options,
// identity, user information, web page, contact, about, upgrade). A program derives from it and
// fills the hooks: its identity and command line, its document template, its own command-line
// words and its options.
//
// Start-up, each step written to the debug log ("INIT: ..."): folder aliases, identity, the
// per-user registry profile and the recent files, the document template, the portfolio file
// type registered for the user (XDG), the command line, the debug log, the enterprise log-in
// (from "-LOGIN user password" or the log-in dialog), the control scale (holding Ctrl resets it
// to 1.0), the document (new, or the file named), the busy window, the placement of the main
// window, the program's own switches, the news and the user-information question. The user's
// settings are saved at exit when the log-in succeeded.
#pragma once

#include "foundation/status.h"
#include "framework/busy.h"
#include "framework/command_ids.h"
#include "framework/switch.h"
#include "platform/ui/commands.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {
class Application;
class FrameWindow;
class SingleDocTemplate;
}  // namespace plat

// The recent files kept; the File menu's first ones of ID_FILE_MRU_FIRST to ID_FILE_MRU_LAST
// carry them.
inline constexpr int kRecentFileCount = 8;

class CApp : public plat::CmdTarget {
public:
    CApp();
    ~CApp() override;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // The one application object, or null.
    static CApp* Instance();

    // Runs the program on the application: InitInstance, the main loop while a main window
    // exists, ExitInstance. The exit code: the main loop's, 0 after a start-up that ended
    // quietly (a cancelled or refused log-in), 1 after a failed start-up.
    int Run(plat::Application& app);

    // The start-up sequence; false when it failed (the program then ends).
    virtual bool InitInstance();
    // The shut-down: saves the user's settings when the log-in succeeded, frees the settings,
    // the busy window, stores the enterprise user for the next log-in. The exit code given.
    virtual int ExitInstance(int code);

    // The session's end (SIGTERM, SIGHUP, SIGINT), once nothing else runs: the main frame
    // closes as its close box closes it (a preview in the frame takes one close of its own).
    virtual void OnSessionEnd();

    // Hooks of the program.
    // Calls Appl_SetIdentity and hands back the command-line object (a CSwitch or a class
    // derived from it). 0 to go on; any other value fails the start-up.
    [[nodiscard]] virtual StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) = 0;
    // After the main window is placed and before it is shown: 0 goes on; -4 ends start-up at
    // once with success (the hook has posted the quit with its exit code); other values fail.
    [[nodiscard]] virtual StatusCode ProcessSwitches(CSwitch& command_line) = 0;
    // The program's document template.
    virtual std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() = 0;
    // Shows the program's options; the base tells that it should have been overridden.
    virtual void ShowOptions();

    // The command-line words to parse instead of the application's (drivers and tests).
    void SetCommandWords(std::vector<std::string> words);

    // The state of the run.
    bool LoggedIn() const { return logged_in_; }
    bool UserInfoOffered() const { return user_info_offered_; }
    plat::SingleDocTemplate* DocTemplate() const { return template_.get(); }
    plat::FrameWindow* MainFrame() const;
    CSwitch* CommandLine() const { return command_line_.get(); }
    CBusy* Busy() const { return busy_.get(); }

    // The recent files, newest first (at most 8).
    const std::vector<std::string>& RecentFiles() const { return recent_; }
    // Puts a path in front of the recent files (the documents' open and save call it).
    void AddRecentFile(const std::string& path);
    // The File menu's texts of the recent files: "&1 name.qmk", newest first; entries that
    // share a file name show their folders.
    std::vector<std::string> RecentMenuTexts() const;

    // Shared commands.
    void OnOptions();
    void OnIdentity();
    void OnUpdateUser();
    void OnWebPage();
    void OnContact();
    void OnAbout();
    void OnUpgrade();

protected:
    // Step 10: the document (new, or the file of the command line), its frame and view, hidden.
    virtual bool ProcessShellCommand(CSwitch& command_line);

private:
    bool LogInLoop();
    void ApplyScale();
    void PlaceMainWindow(bool* maximized);
    void CheckNews();
    void RegisterFileType();
    void LoadRecentFiles();
    void SaveRecentFiles();
    // Opens the recent file of the command; a file that is gone leaves the list with a message.
    void OpenRecentFile(plat::CommandId id);

    std::string saved_app_name_;
    bool has_saved_app_name_ = false;
    std::vector<std::string> words_;
    bool has_words_ = false;
    bool quiet_end_ = false;
    bool logged_in_ = false;
    bool user_info_offered_ = false;
    std::unique_ptr<CSwitch> command_line_;
    std::unique_ptr<plat::SingleDocTemplate> template_;
    std::unique_ptr<CBusy> busy_;
    std::vector<std::string> recent_;
};

// The training replies' pause the user interface installs into the defaults ("Training" /
// "Reply Delay", 75 ms) when the defaults do not have one; registered by the start-up.
[[nodiscard]] StatusCode App_InstallInterfaceDefaults();
