/*
 * Builds a frame's Qt window from tables registered by id and turns menu picks, key presses and
 * tool bar clicks into command ids. LoadFrame creates a FrameHost, then the menu, the
 * accelerators, and whatever bars and view the overridable steps add. Input from any of these
 * sources reaches ExecuteCommand, which checks the command's state and sends it along RouteChain.
 * The host window passes its close to the frame, and DestroyWindow takes everything down while the
 * frame object stays usable. Tables must be registered before LoadFrame, since they are looked up
 * while the window is built.
 */
#include "platform/ui/frame_window.h"

#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace plat {

// The Qt window of a frame: hands the close to the frame object.
class FrameHost : public QMainWindow {
public:
    explicit FrameHost(FrameWindow* owner, QWidget* parent) : QMainWindow(parent), owner_(owner) {}
    // Cuts the link before the window goes. A host waiting for deleteLater can still get events,
    // and with a null owner its handlers leave the frame alone.
    void Detach() { owner_ = nullptr; }
    FrameWindow* Owner() const { return owner_; }
    // Above zero while closeEvent is on the stack. DestroyWindow reads it to choose between
    // deleting the host at once and deferring that.
    int depth = 0;

protected:
    // A frame without a sizing border keeps the size it is shown with.
    void showEvent(QShowEvent* event) override {
        QMainWindow::showEvent(event);
        // Works on the style as PreCreateWindow left it, because LoadFrame stores the changed
        // value before the window can be shown.
        if (!owner_ || (owner_->Style() & WS_THICKFRAME)) return;
        // The size is fixed at showing rather than at creation, so a size set between LoadFrame
        // and the first show still counts.
        setFixedSize(size());
        if (QStatusBar* bar = findChild<QStatusBar*>()) bar->setSizeGripEnabled(false);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // the frame decides, and destroys the window itself
        if (!owner_) return;
        // Close may end in DestroyWindow, which would delete this object under the running
        // handler. The raised count makes it use deleteLater, so the decrement below still writes
        // to a live host.
        ++depth;
        owner_->Close();
        --depth;
    }

private:
    // Not owned; null once Detach has run.
    FrameWindow* owner_;
};

namespace {

// The registries are function-local statics, built on first use, so a registration made during
// another file's static initialisation finds a constructed map.
std::map<int, ToolBarTemplate>& ToolBars() {
    static std::map<int, ToolBarTemplate> bars;
    return bars;
}

std::map<int, AccelTable>& Accels() {
    static std::map<int, AccelTable> tables;
    return tables;
}

std::function<std::vector<std::string>()>& RecentSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

// A field the user types text into: it has editing keys of its own.
bool IsTextField(const QWidget* widget) {
    // The abstract spin box class covers number, date and time fields alike.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    // A combo box that is not editable offers a choice but no text, so its clipboard keys go to
    // the frame.
    return combo && combo->isEditable();
}

// The keys a focused control keeps although the frame has accelerators on them: a text
// field's clipboard and undo keys, and every control's selecting keys. Lists and other views
// copy on their own terms (only the current row): there the clipboard key runs the frame's
// command, as its menu item does.
bool ControlKeepsKey(const QWidget* widget, QKeyCombination keys) {
    // Keys from the number pad carry an extra modifier. It is dropped so that Shift with a keypad
    // arrow compares equal to plain Shift.
    const Qt::KeyboardModifiers mods = keys.keyboardModifiers() & ~Qt::KeypadModifier;
    switch (keys.key()) {
        case Qt::Key_C:
        case Qt::Key_X:
        case Qt::Key_V:
        case Qt::Key_Z:
            // The modifiers must be Ctrl exactly: Ctrl+C in a line edit stays with the field,
            // while Ctrl+Shift+C, or Ctrl+C in a list, is left to the frame.
            return mods == Qt::ControlModifier && IsTextField(widget);
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Shift+Left extends a selection and is kept for any kind of control; Left alone or
            // Ctrl+Shift+Left is not.
            return mods == Qt::ShiftModifier;
        default:
            return false;
    }
}

// The frame's accelerators go before the focused control's own keys: a text field claims
// some of them as editing keys (Ctrl+E, Ctrl+A, Ctrl+U and others on X11), and a key the
// field claimed reaches it as a key press, which is taken here for the frame's command.
class AcceleratorFilter : public QObject {
public:
    // As a child of the host, the filter is destroyed with it, and Qt then drops it from the
    // application's filter list.
    explicit AcceleratorFilter(FrameHost* host) : QObject(host), host_(host) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key that no control claimed fires the QAction shortcut set in BuildAccelerators and
        // arrives here as no key press, so one stroke does not run its command twice.
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sits on the application and sees events for every object. An ignored key
        // press is also offered to the parents of the focused widget; testing for the focus widget
        // keeps those repeats, and the keys of other windows, out.
        if (!widget || widget != QApplication::focusWidget() || widget->window() != host_)
            return false;
        // An open menu, combo list or modal dialog has first claim on the keyboard, so frame
        // commands must not run behind it.
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
        FrameWindow* frame = host_->Owner();
        if (!frame) return false;
        const QKeyCombination keys = static_cast<QKeyEvent*>(event)->keyCombination();
        const CommandId id = frame->AcceleratorCommand(keys);
        if (id == kNoCommand || ControlKeepsKey(widget, keys)) return false;
        // The event is accepted before the command runs, because the command may close the frame;
        // nothing of the frame or host is touched afterwards.
        event->accept();
        frame->ExecuteCommand(id);
        // The key is consumed even when the command was disabled or unhandled. Otherwise the text
        // field would carry out its own editing action for the same key.
        return true;
    }

private:
    FrameHost* host_;
};

// "prompt\ntip" of a command's string.
std::string Tip(CommandId id) {
    // A string such as "Opens a file\nOpen" gives the tip "Open". Without a newline there is no
    // tip, and the whole string is the prompt.
    const std::string text = res::LoadString(id);
    const size_t nl = text.find('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

std::string Prompt(CommandId id) {
    const std::string text = res::LoadString(id);
    // With no newline, find gives npos and substr returns the full text.
    return text.substr(0, text.find('\n'));
}

// Check and text are optional in the state: when a handler set neither, the action keeps its
// present mark and wording. Any check value other than 0 shows as checked, so 1 and 2 look the
// same.
void ApplyUi(QAction* action, const CmdUI& ui) {
    action->setEnabled(ui.enabled());
    if (ui.check()) {
        action->setCheckable(true);
        action->setChecked(*ui.check() != 0);
    }
    if (ui.text()) action->setText(Qs(*ui.text()));
}

}  // namespace

void RegisterToolBar(const ToolBarTemplate& bar) {
    // Registering an id again replaces the earlier table.
    ToolBars()[bar.id] = bar;
}

// The pointer goes to the map's own entry. Map entries do not move, so it stays valid as others
// are added, but a new registration of the same id changes what it points to.
const ToolBarTemplate* FindToolBar(int id) {
    auto it = ToolBars().find(id);
    return it == ToolBars().end() ? nullptr : &it->second;
}

void SetRecentFileMenu(std::function<std::vector<std::string>()> texts) {
    RecentSource() = std::move(texts);
}

void RegisterAccelerators(const AccelTable& table) {
    Accels()[table.id] = table;
}

const AccelTable* FindAccelerators(int id) {
    auto it = Accels().find(id);
    return it == Accels().end() ? nullptr : &it->second;
}

// ---- ToolBar

QToolBar* ToolBar::widget() const {
    return bar_.data();
}

bool ToolBar::Create(FrameWindow* frame, int template_id, int bar_id) {
    const ToolBarTemplate* tpl = FindToolBar(template_id);
    if (!frame || !frame->widget() || !tpl) return false;
    frame_ = frame;
    id_ = bar_id;
    // The bar is a child of the frame's window and is deleted with it; bar_ is a QPointer and
    // turns null by itself then.
    bar_ = new QToolBar(frame->widget());
    bar_->setObjectName(QStringLiteral("toolbar"));
    bar_->setMovable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetCtrlId(bar_, bar_id);
    frame->widget()->addToolBar(Qt::TopToolBarArea, bar_);
    // Separators are left out of this list, so a position in it is also the button's position in
    // the image strip. Drop-down handlers are kept apart in drops_ and are not cleared here.
    actions_.clear();
    for (CommandId id : tpl->buttons) {
        if (id == ID_SEPARATOR) {
            bar_->addSeparator();
            continue;
        }
        QAction* action = bar_->addAction(QString());
        action->setData(ToInt(id));
        const std::string tip = Tip(id);
        if (!tip.empty()) action->setToolTip(Qs(tip));
        const std::string prompt = Prompt(id);
        if (!prompt.empty()) action->setStatusTip(Qs(prompt));
        // Goes through Click rather than straight to the frame, so that a user's click and a call
        // to Click both honour drop-downs.
        QObject::connect(action, &QAction::triggered, [this, id] { Click(id); });
        actions_.emplace_back(id, action);
    }
    return true;
}

QAction* ToolBar::Action(CommandId id) const {
    for (const auto& [aid, action] : actions_)
        if (aid == id) return action;
    return nullptr;
}

void ToolBar::SetImages(const QPixmap& strip, const QPixmap& disabled_strip, int size) {
    // The size is remembered even without a bar, so ImageSize reports it either way.
    image_size_ = size;
    if (!bar_) return;
    bar_->setIconSize(QSize(size, size));
    int index = 0;
    for (const auto& [id, action] : actions_) {
        // The index advances for each button, including those skipped below, so later buttons keep
        // their own squares.
        const int n = index++;
        // A square must lie wholly inside the strip. With size 16 and a strip 40 wide, buttons 0
        // and 1 end at 16 and 32 and get images, while button 2 would end at 48 and is left as it
        // is.
        if (strip.isNull() || (n + 1) * size > strip.width()) continue;
        QIcon icon(strip.copy(n * size, 0, size, size));
        if (!disabled_strip.isNull() && (n + 1) * size <= disabled_strip.width())
            icon.addPixmap(disabled_strip.copy(n * size, 0, size, size), QIcon::Disabled);
        // A text button keeps no image.
        if (action->property("qmk_text").toBool()) continue;
        action->setIcon(icon);
    }
}

void ToolBar::SetButtonSize(int size) {
    if (!bar_) return;
    for (const auto& [id, action] : actions_)
        if (QWidget* button = bar_->widgetForAction(action)) button->setMinimumSize(size, size);
}

void ToolBar::SetButtonText(CommandId id, std::string_view text) {
    QAction* action = Action(id);
    if (!action) return;
    // The mark makes a later SetImages pass over this button, so the order of the two calls does
    // not matter.
    action->setProperty("qmk_text", true);
    action->setIcon(QIcon());
    action->setText(Qs(text));
    if (auto* button = qobject_cast<QToolButton*>(bar_->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

std::string ToolBar::ButtonText(CommandId id) const {
    QAction* action = Action(id);
    return action ? Ansi(action->text()) : std::string();
}

void ToolBar::ShowButton(CommandId id, bool show) {
    if (QAction* action = Action(id)) action->setVisible(show);
}

bool ToolBar::IsButtonVisible(CommandId id) const {
    QAction* action = Action(id);
    return action && action->isVisible();
}

bool ToolBar::IsButtonEnabled(CommandId id) const {
    QAction* action = Action(id);
    return action && action->isEnabled();
}

bool ToolBar::HasImage(CommandId id) const {
    QAction* action = Action(id);
    return action && !action->icon().isNull();
}

void ToolBar::SetDropDown(CommandId id, std::function<void()> on_drop) {
    // Handlers are appended, and Click takes the first usable one for an id, so a second
    // registration does not replace the first.
    drops_.emplace_back(id, std::move(on_drop));
}

QRect ToolBar::ButtonScreenRect(CommandId id) const {
    QAction* action = Action(id);
    if (!action || !bar_) return QRect();
    QWidget* button = bar_->widgetForAction(action);
    // Tests the action's own visibility as well, because a hidden button's widget can still have a
    // position and size.
    if (!button || !action->isVisible()) return QRect();
    return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
}

bool ToolBar::Click(CommandId id) {
    QAction* action = Action(id);
    if (!action || !action->isVisible() || !action->isEnabled()) return false;
    // An empty handler is passed over, and the click then runs the command as for an ordinary
    // button.
    for (const auto& [did, fn] : drops_) {
        if (did == id && fn) {
            fn();
            return true;
        }
    }
    return frame_ && frame_->ExecuteCommand(id);
}

std::vector<CommandId> ToolBar::Buttons() const {
    std::vector<CommandId> ids;
    for (const auto& [id, action] : actions_) ids.push_back(id);
    return ids;
}

// Button texts are left alone even if the state carries one, unlike in the menus.
void ToolBar::Update(const std::function<CmdUI(CommandId)>& query) {
    for (const auto& [id, action] : actions_) {
        const CmdUI ui = query(id);
        action->setEnabled(ui.enabled());
        if (ui.check()) {
            action->setCheckable(true);
            action->setChecked(*ui.check() != 0);
        }
    }
}

// ---- StatusBar

QStatusBar* StatusBar::widget() const {
    return bar_.data();
}

bool StatusBar::Create(FrameWindow* frame, const int* indicators, int bar_id) {
    if (!frame || !frame->widget()) return false;
    bar_ = new QStatusBar(frame->widget());
    bar_->setObjectName(QStringLiteral("statusbar"));
    bar_->setSizeGripEnabled(true);
    SetCtrlId(bar_, bar_id);
    frame->widget()->setStatusBar(bar_);
    panes_.clear();
    pane_strings_.clear();
    std::vector<int> ids;
    if (indicators)
        for (const int* p = indicators; *p != -1; ++p) ids.push_back(*p);
    // A null list and a list holding just the -1 end mark both lead to a single message pane.
    if (ids.empty()) ids.push_back(ToInt(ID_SEPARATOR));
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* label = new QLabel(bar_);
        label->setObjectName(QStringLiteral("pane%1").arg(i));
        const std::string text =
            ids[i] == ToInt(ID_SEPARATOR) ? std::string() : res::LoadString(ids[i]);
        label->setText(Qs(text));
        // The message pane takes all spare width on the left. The others are permanent widgets on
        // the right, which temporary status messages do not cover.
        if (i == 0)
            bar_->addWidget(label, 1);
        else
            bar_->addPermanentWidget(label);
        panes_.emplace_back(ids[i], label);
        // Kept in step with panes_, index for index: Update needs the original string after it has
        // blanked a pane.
        pane_strings_.push_back(text);
    }
    return true;
}

int StatusBar::PaneId(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[index].first : -1;
}

void StatusBar::SetPaneText(int index, std::string_view text) {
    if (index < 0 || index >= PaneCount()) return;
    panes_[index].second->setText(Qs(text));
}

std::string StatusBar::PaneText(int index) const {
    if (index < 0 || index >= PaneCount()) return std::string();
    return Ansi(panes_[index].second->text());
}

void StatusBar::SetMessageText(std::string_view text) {
    // The filter acts on messages passing through here; SetPaneText(0, ...) bypasses it.
    SetPaneText(0, filter_ ? filter_(text) : std::string(text));
}

void StatusBar::SetMinimumHeight(int pixels) {
    if (bar_) bar_->setMinimumHeight(pixels);
}

void StatusBar::Update(const std::function<CmdUI(CommandId)>& query) {
    // Starts at 1 because pane 0 holds messages and has no command state.
    for (int i = 1; i < PaneCount(); ++i) {
        const CmdUI ui = query(CommandId{panes_[i].first});
        // A pane stays as it is unless an update handler said otherwise.
        if (!ui.enable_changed() && !ui.text()) continue;
        // A handler that disables the pane blanks it, and one that enables it without giving a
        // text brings back the string loaded in Create.
        std::string text = ui.text() ? *ui.text() : pane_strings_[i];
        if (!ui.enabled()) text.clear();
        panes_[i].second->setText(Qs(text));
    }
}

// ---- FrameWindow

FrameWindow::FrameWindow() {
    // The standard show and hide commands for both bars are handled by the frame itself. Each
    // flips the state IsControlBarVisible reports, and its update handler disables the item when
    // the bar was not made.
    OnCommand(ID_VIEW_TOOLBAR,
              [this] { ShowControlBar(AFX_IDW_TOOLBAR, !IsControlBarVisible(AFX_IDW_TOOLBAR)); });
    OnUpdate(ID_VIEW_TOOLBAR, [this](CmdUI& ui) {
        ui.Enable(toolbar_.widget() != nullptr);
        ui.SetCheck(IsControlBarVisible(AFX_IDW_TOOLBAR) ? 1 : 0);
    });
    OnCommand(ID_VIEW_STATUS_BAR, [this] {
        ShowControlBar(AFX_IDW_STATUS_BAR, !IsControlBarVisible(AFX_IDW_STATUS_BAR));
    });
    OnUpdate(ID_VIEW_STATUS_BAR, [this](CmdUI& ui) {
        ui.Enable(statusbar_.widget() != nullptr);
        ui.SetCheck(IsControlBarVisible(AFX_IDW_STATUS_BAR) ? 1 : 0);
    });
}

FrameWindow::~FrameWindow() {
    // Virtual calls made from a destructor reach this class's own OnDestroy and SetBusyModal. A
    // derived frame that relies on its overrides must call DestroyWindow before it gets this far.
    DestroyWindow();
}

QMainWindow* FrameWindow::widget() const {
    return window_.data();
}

Wnd FrameWindow::Window() const {
    return Wnd(window_.data());
}

bool FrameWindow::LoadFrame(int resource_id, uint32_t style, QWidget* parent, CreateContext* ctx) {
    // One window at a time: a frame must go through DestroyWindow before it can be loaded again.
    if (window_) return false;
    resource_id_ = resource_id;
    style_ = style;
    // Passes the member by reference, so changes made by an override are what the flags below and
    // Style() use.
    if (!PreCreateWindow(style_)) return false;
    // A title given earlier by SetTitle wins over the resource string. It also survives
    // DestroyWindow, so a second LoadFrame keeps it.
    if (title_.empty()) {
        const std::string text = res::LoadString(resource_id);
        title_ = text.substr(0, text.find('\n'));
    }
    auto* host = new FrameHost(this, parent);
    host->setObjectName(QStringLiteral("frame"));
    host->setAttribute(Qt::WA_DeleteOnClose, false);
    Qt::WindowFlags flags =
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style_ & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style_ & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    host->setWindowFlags(flags);
    // Set before the menu and the hooks run, since they reach the window through it.
    window_ = host;
    BuildMenu();
    BuildAccelerators();
    // The bars come before the view, and either step can refuse. DestroyWindow then also undoes
    // what was already built.
    if (OnCreate() == kCreateRefused || !OnCreateClient(ctx)) {
        DestroyWindow();
        return false;
    }
    ApplySizeLimits();
    OnUpdateFrameTitle(true);
    idle_ = new QTimer(host);
    QObject::connect(idle_, &QTimer::timeout, [this] {
        // The timer belongs to the host and can still tick while a deferred deletion is pending,
        // when window_ is already null.
        if (window_ && window_->isVisible()) UpdateCommandUI();
    });
    idle_->start(250);
    return true;
}

void FrameWindow::WireAction(QAction* action, CommandId id) {
    action->setData(ToInt(id));
    QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
    menu_actions_.emplace_back(id, action);
    const std::string prompt = Prompt(id);
    if (!prompt.empty()) action->setStatusTip(Qs(prompt));
}

void FrameWindow::BuildMenu() {
    const res::MenuTemplate* tpl = res::FindMenu(resource_id_);
    if (!tpl) return;
    std::function<void(QMenu*, const std::vector<res::MenuItem>&)> fill =
        [&](QMenu* menu, const std::vector<res::MenuItem>& items) {
            // This handler runs long after BuildMenu has returned, so it captures the menu by
            // value and makes no use of the local fill function.
            QObject::connect(menu, &QMenu::aboutToShow, [this, menu] {
                // Recent entries are rebuilt first so that the loop below sets their states too.
                ShowRecentFiles(menu);
                for (QAction* action : menu->actions()) {
                    if (action->menu() || action->isSeparator()) continue;
                    ApplyUi(action, QueryCommand(CommandId{action->data().toInt()}));
                }
            });
            for (const res::MenuItem& item : items) {
                if (!item.items.empty()) {
                    // Recursion handles menus nested to any depth, and each submenu gets its own
                    // refresh on opening.
                    fill(menu->addMenu(Qs(item.text ? item.text : "")), item.items);
                } else if (item.id == ID_SEPARATOR && (!item.text || !*item.text)) {
                    menu->addSeparator();
                } else {
                    QAction* action = menu->addAction(Qs(item.text ? item.text : ""));
                    action->setEnabled(!(item.flags & res::MF_GRAYED));
                    WireAction(action, item.id);
                }
            }
        };
    for (const res::MenuItem& top : tpl->items) {
        if (top.items.empty()) {
            QAction* action = window_->menuBar()->addAction(Qs(top.text ? top.text : ""));
            WireAction(action, top.id);
            continue;
        }
        fill(window_->menuBar()->addMenu(Qs(top.text ? top.text : "")), top.items);
    }
}

// Removes the entries of the last opening and inserts fresh ones before the placeholder item,
// which is hidden while there are entries. The placeholder itself stays in the menu to mark the
// place next time.
void FrameWindow::ShowRecentFiles(QMenu* menu) {
    QAction* placeholder = nullptr;
    // actions() returns a copy of the list, so deleting entries inside the loop does not disturb
    // it.
    for (QAction* action : menu->actions()) {
        // The mark must be tested before the id: the first recent entry carries the same command
        // id as the placeholder and would otherwise be mistaken for it.
        if (action->property("qmk_recent").toBool())
            delete action;
        else if (!action->menu() && action->data().toInt() == ToInt(ID_FILE_MRU_FIRST))
            placeholder = action;
    }
    if (!placeholder) return;
    const std::vector<std::string> texts =
        RecentSource() ? RecentSource()() : std::vector<std::string>();
    placeholder->setVisible(texts.empty());
    // The id range is inclusive, hence the 1. Surplus texts are dropped, as their ids would run
    // into other commands.
    const int most = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
    for (int n = 0; n < static_cast<int>(texts.size()) && n < most; ++n) {
        auto* action = new QAction(Qs(texts[n]), menu);
        action->setProperty("qmk_recent", true);
        const CommandId id = ID_FILE_MRU_FIRST + n;
        action->setData(ToInt(id));
        QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
        // Inserting each entry before the same placeholder keeps them in source order.
        menu->insertAction(placeholder, action);
    }
}

CommandId FrameWindow::AcceleratorCommand(QKeyCombination keys) const {
    // Drops the keypad modifier, so Ctrl with a digit on the number pad finds the entry for Ctrl
    // with that digit.
    const QKeyCombination plain(keys.keyboardModifiers() & ~Qt::KeypadModifier, keys.key());
    for (const auto& [combination, id] : accel_keys_)
        if (combination == plain) return id;
    return kNoCommand;
}

// Each key is set up twice: in accel_keys_ for the filter, which takes keys a text field claimed,
// and as a window shortcut for keys nobody claimed. Both end in ExecuteCommand.
void FrameWindow::BuildAccelerators() {
    accel_keys_.clear();
    const AccelTable* table = FindAccelerators(resource_id_);
    if (!table) return;
    qApp->installEventFilter(new AcceleratorFilter(static_cast<FrameHost*>(window_.data())));
    for (const res::Accel& accel : table->keys) {
        const QKeySequence keys = res::ToKeySequence(accel);
        if (keys.isEmpty()) continue;
        // The filter compares single key presses, so it stores the first combination of the
        // sequence.
        accel_keys_.emplace_back(keys[0], accel.command);
        auto* action = new QAction(window_);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const CommandId id = accel.command;
        QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
        window_->addAction(action);
    }
}

bool FrameWindow::OnCreateClient(CreateContext* ctx) {
    // A frame without a view factory is valid: it has no client view, and its commands start at
    // the frame.
    if (!ctx || !ctx->new_view) return true;
    std::unique_ptr<View> view = ctx->new_view();
    if (!view) return false;
    // The view learns its frame before Create, so the link is already there while it builds its
    // widget.
    view->frame_ = this;
    // On failure the local pointer destroys the view, and LoadFrame takes the window down.
    if (!view->Create(window_)) return false;
    if (view->widget()) window_->setCentralWidget(view->widget());  // the view fills the client
    if (ctx->document) ctx->document->AddView(view.get());
    // A plain pointer into the object that views_ owns. Moving the unique_ptr does not move the
    // view, so it stays valid until views_ is cleared.
    active_view_ = view.get();
    views_.push_back(std::move(view));
    return true;
}

void FrameWindow::DestroyWindow() {
    // Makes repeated calls harmless: OnDestroy and the quit below happen once for each window.
    if (!window_) {
        views_.clear();
        active_view_ = nullptr;
        return;
    }
    // Runs while the window, view and bars still exist, so an override can read their state.
    OnDestroy();
    // Lifts a busy state that would otherwise outlast the window it was set for.
    SetBusyModal(false);
    active_view_ = nullptr;
    views_.clear();  // views leave their document
    auto* host = static_cast<FrameHost*>(window_.data());
    host->Detach();
    // Cleared before the host is deleted, so code reached during its destruction sees a frame
    // without a window and does not start a second teardown.
    window_ = nullptr;
    idle_ = nullptr;
    menu_actions_.clear();
    accel_keys_.clear();
    // Must be worked out while the host still exists, because it compares against the
    // application's main window.
    const bool main = Application::Instance() && Application::Instance()->MainWindow() == host;
    host->hide();
    if (host->depth > 0)
        host->deleteLater();  // inside its own close event
    else
        delete host;
    // The main window going ends the program, as it does everywhere.
    if (main) PostQuit(0);
}

void FrameWindow::SetTitle(std::string_view title) {
    title_ = std::string(title);
    OnUpdateFrameTitle(true);
}

std::string FrameWindow::Caption() const {
    return window_ ? Ansi(window_->windowTitle()) : std::string();
}

void FrameWindow::OnUpdateFrameTitle(bool add_to_title) {
    if (!window_) return;
    std::string caption = title_;
    Document* doc = GetActiveDocument();
    // With a document titled "Notes" and the frame title "Editor" the caption becomes "Notes -
    // Editor". An untitled document leaves the frame title alone.
    if (add_to_title && (style_ & FWS_ADDTOTITLE) && doc && !doc->GetTitle().empty())
        caption = doc->GetTitle() + " - " + title_;
    window_->setWindowTitle(Qs(caption));
}

Document* FrameWindow::GetActiveDocument() const {
    return active_view_ ? active_view_->GetDocument() : nullptr;
}

void FrameWindow::InitialUpdateFrame(Document* doc, bool visible) {
    // A null document means all views; otherwise views of other documents are not updated.
    for (const auto& view : views_)
        if (!doc || view->GetDocument() == doc) view->OnInitialUpdate();
    OnUpdateFrameTitle(true);
    if (visible && window_) window_->show();
    UpdateCommandUI();
}

// Built anew for each query and command, so a change of active view takes effect at once. The
// order decides who handles a command when several targets could.
std::vector<CmdTarget*> FrameWindow::RouteChain() const {
    std::vector<CmdTarget*> chain;
    if (active_view_) chain.push_back(active_view_);
    if (Document* doc = GetActiveDocument()) chain.push_back(doc);
    chain.push_back(const_cast<FrameWindow*>(this));
    if (CmdTarget* app = AppCommandTarget()) chain.push_back(app);
    return chain;
}

CmdUI FrameWindow::QueryCommand(CommandId id) const {
    return UpdateCommand(RouteChain(), id);
}

bool FrameWindow::ExecuteCommand(CommandId id) {
    // The spy comes before the state check, so it also sees commands that turn out to be disabled.
    if (spy_ && spy_(id)) return false;
    // A disabled command does nothing, whichever way it came (menu, key, button).
    if (!QueryCommand(id).enabled()) return false;
    const bool ran = RouteCommand(RouteChain(), id);
    // The command may have closed the window. If not, the bars are refreshed now rather than at
    // the next timer tick.
    if (window_) UpdateCommandUI();
    return ran;
}

void FrameWindow::UpdateCommandUI() {
    auto query = [this](CommandId id) { return QueryCommand(id); };
    if (toolbar_.widget()) toolbar_.Update(query);
    if (statusbar_.widget()) statusbar_.Update(query);
}

QAction* FrameWindow::MenuAction(CommandId id) const {
    for (const auto& [aid, action] : menu_actions_)
        if (aid == id) return action;
    return nullptr;
}

bool FrameWindow::CreateToolBar(int template_id, int bar_id) {
    return toolbar_.Create(this, template_id, bar_id);
}

bool FrameWindow::CreateStatusBar(const int* indicators, int bar_id) {
    return statusbar_.Create(this, indicators, bar_id);
}

void FrameWindow::ShowControlBar(int bar_id, bool show) {
    QWidget* bar = nullptr;
    if (toolbar_.widget() && toolbar_.Id() == bar_id) bar = toolbar_.widget();
    if (statusbar_.widget() && CtrlIdOf(statusbar_.widget()) == bar_id) bar = statusbar_.widget();
    if (bar) bar->setVisible(show);
}

bool FrameWindow::IsControlBarVisible(int bar_id) const {
    QWidget* bar = nullptr;
    if (toolbar_.widget() && toolbar_.Id() == bar_id) bar = toolbar_.widget();
    if (statusbar_.widget() && CtrlIdOf(statusbar_.widget()) == bar_id) bar = statusbar_.widget();
    // Asks whether the bar was hidden explicitly. A bar in a window not yet shown therefore counts
    // as visible, and toggling works before the first show.
    return bar && !bar->isHidden();
}

void FrameWindow::SetBusyModal(bool on, QWidget* exempt) {
    if (on == busy_modal_) return;
    busy_modal_ = on;
    // The qualifier is needed: the member hides the free function of the same name, and an
    // unqualified call would come back here and return at the equality test.
    plat::SetBusyModal(on, exempt);
}

void FrameWindow::Close() {
    OnClose();
}

bool FrameWindow::AskCloseHook() {
    if (close_hook_ && !close_hook_()) return false;
    // Cleared after it agrees, so the hook is not asked again if the document then keeps the
    // window open.
    close_hook_ = nullptr;
    return true;
}

void FrameWindow::OnClose() {
    if (!AskCloseHook()) return;
    Document* doc = GetActiveDocument();
    if (!doc) {
        DestroyWindow();
        return;
    }
    // A false result stops the close with the document and window unchanged.
    if (!doc->SaveModified()) return;
    doc->OnCloseDocument();  // the frame goes with it
    // Covers a document whose closing left this window standing.
    if (window_) DestroyWindow();
}

void FrameWindow::ApplySizeLimits() {
    if (!window_) return;
    QSize min(-1, -1);
    QSize max(-1, -1);
    GetMinMaxSize(min, max);
    // Negative values mean no limit and become 0, as Qt takes no negative minimum: (320, -1) gives
    // a minimum of 320 by 0. A maximum of 0 or less becomes Qt's largest widget size.
    window_->setMinimumSize(std::max(0, min.width()), std::max(0, min.height()));
    window_->setMaximumSize(max.width() > 0 ? max.width() : QWIDGETSIZE_MAX,
                            max.height() > 0 ? max.height() : QWIDGETSIZE_MAX);
}

}  // namespace plat
