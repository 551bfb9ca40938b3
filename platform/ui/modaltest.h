// The modal test hook: tests drive every modal window through queued scripts.
//
// When installed, every modal entry point (Dialog::DoModal, PropertySheet::DoModal,
// SystemMessageBox, TrackPopup) takes the next queued expectation (first in, first out; a
// modal opened inside a script takes the next one). A dialog runs its script from its own
// event loop right after it is shown; a message box or popup menu is answered without
// showing anything. A modal with nothing queued is recorded as a failure and cancelled. A
// watchdog ends a modal that is still open after its time (3 s unless set) and records it,
// so no test can hang. Tests check Failures() (the shared test environment fails the run
// when failures were left unread).
#pragma once

#include "platform/ui/command_ids.h"
#include "platform/ui/keys.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat {
class Dialog;
class PropertySheet;
}  // namespace plat

namespace plat::test {

// One control of the modal window, driven as a user would.
class Probe {
public:
    explicit Probe(QWidget* widget) : widget_(widget) {}
    QWidget* widget() const { return widget_; }
    bool exists() const { return widget_ != nullptr; }
    // Text as Win32 reads it (Windows-1252).
    std::string text() const;
    // Replaces the text of an edit field as typing it would (change notifications follow).
    void setText(std::string_view text) const;
    // Types the characters into the control, one key event each.
    void type(std::string_view text) const;
    // Presses a key (Qt::Key value) with modifiers (Qt::KeyboardModifiers value).
    void key(int qt_key, int modifiers = 0) const;
    void click() const;
    // Mouse at a point of the control (the viewport of a scroll area): a press, a move with
    // the buttons held or a release of a button (Qt::MouseButton value), with modifiers
    // (Qt::KeyboardModifiers value).
    void mousePress(int x, int y, int button = 1, int modifiers = 0) const;
    void mouseMove(int x, int y, int buttons = 1, int modifiers = 0) const;
    void mouseRelease(int x, int y, int button = 1, int modifiers = 0) const;
    // A press and a release at the point.
    void mouseClick(int x, int y, int button = 1, int modifiers = 0) const;
    // Turns the wheel by delta (120 a notch, positive away from the user) over the point.
    void wheel(int delta, int x = 0, int y = 0, int modifiers = 0) const;
    // Sets a check box by clicking it when its state differs.
    void check(bool on) const;
    bool isChecked() const;
    // Chooses a row of a combo box or list, as the user's pick (notifications follow).
    void select(int index) const;
    void select(std::string_view text) const;
    void doubleClick(int index) const;
    bool isEnabled() const;
    bool isVisible() const;

private:
    QWidget* widget_;
};

// Handed to a script inside the modal it expects.
struct ModalCtx {
    std::string kind;  // "dialog", "sheet", "messagebox", "popup"
    int template_id = 0;
    std::string caption;
    std::string text;  // message boxes: the message
    std::string name;  // the dialog's DebugName
    Dialog* dialog = nullptr;
    PropertySheet* sheet = nullptr;
    QWidget* window = nullptr;
    std::function<void(int)> ender;

    // A control by id anywhere in the window (an empty probe when there is none).
    Probe item(int id) const;
    // Sends the command id to the dialog, as clicking its button would.
    void command(int id) const;
    // Ends the modal with code.
    void end(int code) const;
};

using Script = std::function<void(ModalCtx&)>;

// Installs the hook (the shared test environment does this); Uninstall removes it.
void Install();
void Uninstall();
bool Installed();

// Queues a script for the next modal.
void ExpectModal(Script script);

// Queues a message expectation: the next modal's texts must contain contains; it then ends
// with button (an end code such as IDOK).
void ExpectMessage(std::string_view contains, int button);

// Queues the answer of the next popup menu: the chosen command id (kNoCommand = none chosen).
void AnswerPopupMenu(CommandId id);

// What a file or folder dialog was asked to show (Windows-1252 texts).
struct FileDialogRequest {
    bool folder = false;  // a folder picker
    bool open = true;
    bool multi = false;
    std::string title;
    std::string ok_text;
    std::string initial_folder;
    std::string initial_name;
    std::string default_ext;
    std::string filter;  // "description|patterns|..." as the caller gave it
    int filter_index = 1;
};

// The user's answer: the chosen names (relative names are taken in the dialog's folder, as
// typed names are) and the filter entry selected (1-based; 0 keeps the dialog's). ok false
// is Cancel.
struct FileDialogAnswer {
    bool ok = true;
    std::vector<std::string> paths;
    int filter_index = 0;
};

// Queues the answer of the next file dialog: the names chosen (none: Cancel). A dialog that
// refuses a choice stays open and takes the next queued answer; a message it shows first
// takes the expectation queued between them.
void AnswerFileDialog(std::vector<std::string> paths, int filter_index = 0);
// The same with a script that sees the request.
void AnswerFileDialog(std::function<FileDialogAnswer(const FileDialogRequest&)> script);
// Queues the answer of the next folder picker: the folder (empty: Cancel).
void AnswerFolderDialog(std::string path);

// The last file or folder dialog request a queued answer met.
FileDialogRequest LastFileDialogRequest();

// Overrides the state of a key for IsKeyDown.
void SetKeyDown(Key key, bool down);

// Milliseconds before the watchdog ends a modal (default 3000).
void SetWatchdogMs(int ms);

// Failures recorded so far, and the same while clearing them.
std::vector<std::string> Failures();
std::vector<std::string> TakeFailures();

// Expectations still queued.
int PendingExpectations();

// For the layer's modal entry points.
// A dialog or sheet about to run its loop: schedules its script (or its cancel) and the
// watchdog. Returns a token for ModalEnded.
int ModalStarting(ModalCtx ctx);
void ModalEnded(int token);
// A message box or popup: the answer when the hook is installed.
std::optional<int> AnswerWithoutWindow(ModalCtx ctx);
// A file or folder dialog: the queued answer when the hook is installed (a dialog with
// nothing queued, or an expectation of another kind, is recorded and cancelled).
std::optional<FileDialogAnswer> AnswerFileDialogWithoutWindow(const FileDialogRequest& request);
// Key override: true and the state when a test set one.
bool KeyOverride(Key key, bool* down);
// Records a failure.
void RecordFailure(std::string text);

}  // namespace plat::test
