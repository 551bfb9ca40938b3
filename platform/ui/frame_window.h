// The main window: menu, accelerators, tool bar and status bar built from the program's
// tables, the client view, command routing with update-UI, busy-modal state and close.
//
// A FrameWindow object outlives its window (as a Dialog does): LoadFrame makes the window,
// DestroyWindow (or the close of a document) ends it. Every menu item, accelerator and tool
// bar button carries a command id; a command runs only when its update state is enabled, on
// the first target of the route that handles it: the active view, its document, the frame,
// then the application target. Menus are updated when they open, the tool bar and status bar
// panes when idle (and at once by UpdateCommandUI). Texts are Windows-1252.
#pragma once

#include "platform/ui/command_ids.h"
#include "platform/ui/commands.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QKeySequence>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMainWindow;
class QToolBar;
class QStatusBar;
class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace plat {

class Document;
class View;

// Frame styles (Win32 values).
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// The sizing border: without it the shown window keeps its size (the program may still set it
// before showing).
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
// The caption shows "document - frame title".
constexpr uint32_t FWS_ADDTOTITLE = 0x00008000;

// The bars' window ids (the standard commands are in platform/ui/command_ids.h).
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// A tool bar: command ids in order, ID_SEPARATOR a separator. The n-th button that is not a
// separator shows the n-th square of the image strip.
struct ToolBarTemplate {
    int id;
    std::vector<CommandId> buttons;
};
void RegisterToolBar(const ToolBarTemplate& bar);
const ToolBarTemplate* FindToolBar(int id);

// An accelerator table, looked up by the frame's resource id.
struct AccelTable {
    int id;
    std::vector<res::Accel> keys;
};
void RegisterAccelerators(const AccelTable& table);
const AccelTable* FindAccelerators(int id);

// The recent-file list shown in the File menu in place of the item ID_FILE_MRU_FIRST: the
// entries' texts, first to last, asked for each time the menu opens; the n-th entry carries the
// command ID_FILE_MRU_FIRST + n. With no entries (or no source) the item stays as it is.
void SetRecentFileMenu(std::function<std::vector<std::string>()> texts);

class FrameWindow;

class ToolBar {
public:
    // Makes the bar from the template on the frame (buttons without images until SetImages).
    // False without a template or window.
    bool Create(FrameWindow* frame, int template_id, int bar_id);

    // Images from strips of size x size squares: normal and (may be null) disabled ones.
    void SetImages(const QPixmap& strip, const QPixmap& disabled_strip, int size);
    // Button size in pixels (square).
    void SetButtonSize(int size);
    int ImageSize() const { return image_size_; }

    // A button that shows text (and no image).
    void SetButtonText(CommandId id, std::string_view text);
    std::string ButtonText(CommandId id) const;
    void ShowButton(CommandId id, bool show);
    bool IsButtonVisible(CommandId id) const;
    bool IsButtonEnabled(CommandId id) const;
    bool HasImage(CommandId id) const;
    // A drop-down button: a click calls on_drop instead of the command.
    void SetDropDown(CommandId id, std::function<void()> on_drop);
    // The button's rectangle on the screen (empty when it is not shown).
    QRect ButtonScreenRect(CommandId id) const;
    // Clicks the button as the user would (tests; drop-downs call on_drop).
    bool Click(CommandId id);

    std::vector<CommandId> Buttons() const;
    QToolBar* widget() const;
    int Id() const { return id_; }
    // Applies the update states of the buttons.
    void Update(const std::function<CmdUI(CommandId)>& query);

private:
    QAction* Action(CommandId id) const;
    QPointer<QToolBar> bar_;
    FrameWindow* frame_ = nullptr;
    int id_ = 0;
    int image_size_ = 0;
    std::vector<std::pair<CommandId, QAction*>> actions_;
    std::vector<std::pair<CommandId, std::function<void()>>> drops_;
};

class StatusBar {
public:
    // One pane per id of the list ended by -1 (null: the message pane alone); a pane shows
    // the string of its id, the first pane (ID_SEPARATOR) the messages.
    bool Create(FrameWindow* frame, const int* indicators, int bar_id);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int PaneId(int index) const;
    void SetPaneText(int index, std::string_view text);
    std::string PaneText(int index) const;
    // Text shown in the message pane (a hook may change how, e.g. indent it).
    void SetMessageText(std::string_view text);
    void SetTextFilter(std::function<std::string(std::string_view)> filter) {
        filter_ = std::move(filter);
    }
    void SetMinimumHeight(int pixels);
    QStatusBar* widget() const;
    // Applies the update states of the indicator panes (each pane's id is its command's).
    void Update(const std::function<CmdUI(CommandId)>& query);

private:
    QPointer<QStatusBar> bar_;
    std::vector<std::pair<int, QLabel*>> panes_;
    std::vector<std::string> pane_strings_;
    std::function<std::string(std::string_view)> filter_;
};

class FrameWindow : public CmdTarget {
public:
    // What the frame makes its client from.
    struct CreateContext {
        Document* document = nullptr;
        std::function<std::unique_ptr<View>()> new_view;
    };

    FrameWindow();
    ~FrameWindow() override;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Makes the (hidden) window: style through PreCreateWindow, caption from the string of
    // resource_id, menu and accelerators of resource_id, then OnCreate and OnCreateClient.
    // False when a step failed (the window is gone again).
    virtual bool LoadFrame(int resource_id, uint32_t style, QWidget* parent, CreateContext* ctx);

    // Ends the window: views, bars and window go; the object stays.
    void DestroyWindow();

    QMainWindow* widget() const;
    Wnd Window() const;
    bool IsWindow() const { return !window_.isNull(); }
    uint32_t Style() const { return style_; }
    int ResourceId() const { return resource_id_; }

    // Caption without the document part; the caption shown follows FWS_ADDTOTITLE.
    void SetTitle(std::string_view title);
    const std::string& GetTitle() const { return title_; }
    std::string Caption() const;
    virtual void OnUpdateFrameTitle(bool add_to_title);

    // The view that gets commands first, and its document.
    View* GetActiveView() const { return active_view_; }
    void SetActiveView(View* view) { active_view_ = view; }
    Document* GetActiveDocument() const;
    const std::vector<std::unique_ptr<View>>& Views() const { return views_; }

    // After a new or opened document: views get OnInitialUpdate, the caption is set, the
    // window is shown when visible.
    virtual void InitialUpdateFrame(Document* doc, bool visible);

    // Routing.
    std::vector<CmdTarget*> RouteChain() const;
    // The command's state along the route.
    CmdUI QueryCommand(CommandId id) const;
    // Runs the command when its state is enabled; true when a handler ran.
    bool ExecuteCommand(CommandId id);
    // Tests: sees each command the frame is asked to run (menu, key or button) before its state
    // is looked at; true keeps the command from running. Null removes it.
    void SetCommandSpy(std::function<bool(CommandId id)> spy) { spy_ = std::move(spy); }
    // Updates menus' and bars' states now.
    void UpdateCommandUI();
    // The menu item's action of id (null when none; tests read its state).
    QAction* MenuAction(CommandId id) const;
    // The command of an accelerator key (modifiers included); kNoCommand when the table has
    // none.
    CommandId AcceleratorCommand(QKeyCombination keys) const;

    // Bars made by OnCreate through these.
    ToolBar& GetToolBar() { return toolbar_; }
    StatusBar& GetStatusBar() { return statusbar_; }
    bool CreateToolBar(int template_id, int bar_id = AFX_IDW_TOOLBAR);
    bool CreateStatusBar(const int* indicators, int bar_id = AFX_IDW_STATUS_BAR);
    void ShowControlBar(int bar_id, bool show);
    bool IsControlBarVisible(int bar_id) const;

    // Busy-modal: input to the frame is swallowed and the wait cursor shows (exempt windows
    // excepted). Setting the same state twice changes nothing.
    virtual void SetBusyModal(bool on, QWidget* exempt = nullptr);
    bool IsBusyModal() const { return busy_modal_; }

    // A hook that may refuse the close (true: close goes on); it is cleared when the close
    // goes on.
    void SetCloseHook(std::function<bool()> hook) { close_hook_ = std::move(hook); }
    bool HasCloseHook() const { return static_cast<bool>(close_hook_); }

    // The close of the window (the user's close box, or Close()).
    void Close();

    // Asks the close hook: true (and the hook cleared) when there is none or it lets the close
    // go on; false when it refused.
    bool AskCloseHook();

protected:
    // May change the style (return false to refuse the window).
    virtual bool PreCreateWindow(uint32_t& style) { return true; }
    // After the window exists: make the bars. kCreateGoOn (0) goes on, kCreateRefused (-1)
    // refuses the window.
    static constexpr int kCreateGoOn = 0;
    static constexpr int kCreateRefused = -1;
    virtual int OnCreate() { return kCreateGoOn; }
    // Makes the view from the context.
    virtual bool OnCreateClient(CreateContext* ctx);
    // The close: the base asks the close hook, then the document (SaveModified) and closes it
    // (OnCloseDocument), or destroys the window when there is no document.
    virtual void OnClose();
    // Smallest (and largest, when positive) size in pixels the user may give the window;
    // -1 leaves a value free.
    virtual void GetMinMaxSize(QSize& min, QSize& max) {}
    // Window is about to go.
    virtual void OnDestroy() {}

public:
    // Applies GetMinMaxSize to the window.
    void ApplySizeLimits();

private:
    friend class FrameHost;
    void BuildMenu();
    void BuildAccelerators();
    void WireAction(QAction* action, CommandId id);
    void ShowRecentFiles(QMenu* menu);

    QPointer<QMainWindow> window_;
    uint32_t style_ = 0;
    int resource_id_ = 0;
    std::string title_;
    View* active_view_ = nullptr;
    std::vector<std::unique_ptr<View>> views_;
    ToolBar toolbar_;
    StatusBar statusbar_;
    std::vector<std::pair<CommandId, QAction*>> menu_actions_;
    std::vector<std::pair<QKeyCombination, CommandId>> accel_keys_;
    QTimer* idle_ = nullptr;
    bool busy_modal_ = false;
    std::function<bool()> close_hook_;
    std::function<bool(CommandId)> spy_;
};

}  // namespace plat
