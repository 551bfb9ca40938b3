/*
 * Tests queue expectations here, and modal windows, message boxes, popups and file dialogs take
 * them from the front and are answered without a user. Everything is kept in one State behind a
 * recursive lock. A window with an event loop is announced through ModalStarting, which posts the
 * script and a watchdog timer to that loop and returns a token that ModalEnded needs afterwards.
 * Modals without a window are answered inside the call. Scripts act on controls through Probe,
 * which mostly sends synthetic Qt events or signals. Whatever goes wrong becomes a text in the
 * failure list, so the test runs on and reads it later.
 */
#include "platform/ui/modaltest.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"
#include "platform/ui/wnd.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <deque>
#include <map>
#include <mutex>

// Qt's own shortcut check for key presses sent by a program, the one QTest calls as well.
Q_WIDGETS_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                                   Qt::KeyboardModifiers mods, const QString& text,
                                                   bool autorep, ushort count);

namespace plat::test {
namespace {

// The type decides which fields count: Script uses script, Message uses contains and code, Popup
// uses only code, and File and Folder both use file.
struct Expectation {
    enum class Type { Script, Message, Popup, File, Folder } type = Type::Script;
    Script script;
    std::string contains;
    int code = 0;
    std::function<FileDialogAnswer(const FileDialogRequest&)> file;
};

// Uninstall replaces the whole object, so a new field needs a default initializer here to be reset
// between tests. Tokens start at 1 because ModalStarting returns 0 for "nothing was scheduled".
// The timers are held by QPointer because each is a child of its window and can be destroyed with
// it.
struct State {
    bool installed = false;
    std::deque<Expectation> queue;
    std::vector<std::string> failures;
    std::map<Key, bool> keys;
    int watchdog_ms = 3000;
    int next_token = 1;
    std::map<int, QPointer<QTimer>> watchdogs;
    FileDialogRequest last_file;
};

// The hook serves the UI thread; the lock only guards records made from elsewhere.
std::recursive_mutex g_mutex;

// Callers hold g_mutex while they use the reference. The lock is recursive, so RecordFailure,
// which locks for itself, can be called from a block that already holds it.
State& S() {
    static State state;
    return state;
}

// Builds the text that failures show and leaves out empty parts: template 120 with caption "Print"
// gives: dialog 120 "Print". A template id of 0 is not printed.
std::string Describe(const ModalCtx& ctx) {
    std::string text = ctx.kind;
    if (ctx.template_id) text += " " + std::to_string(ctx.template_id);
    text += " \"" + ctx.caption + "\"";
    if (!ctx.text.empty()) text += " text \"" + ctx.text + "\"";
    return text;
}

// Every text a user can read in the window: caption, labels, buttons, group titles.
std::string WindowTexts(const ModalCtx& ctx) {
    // The context's own text comes first, so a message box answered without a window can still be
    // matched. The line breaks between parts keep a phrase from matching across two neighbouring
    // controls.
    std::string all = ctx.caption + "\n" + ctx.text;
    if (!ctx.window) return all;
    for (QWidget* w : ctx.window->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w))
            all += "\n" + Wnd(w).Text();
    }
    return all;
}

// The entry leaves the queue before its script runs, which is why a modal opened inside that
// script gets the one after it. On an empty queue out is left unchanged, and ModalStarting relies
// on that.
bool TakeNext(Expectation* out) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (S().queue.empty()) return false;
    *out = std::move(S().queue.front());
    S().queue.pop_front();
    return true;
}

// A message expectation always ends the modal itself, while a script has to do so through ctx. An
// empty contains matches any message.
void RunExpectation(Expectation& e, ModalCtx& ctx) {
    if (e.type == Expectation::Type::Message) {
        if (WindowTexts(ctx).find(e.contains) == std::string::npos) {
            RecordFailure("expected a message containing \"" + e.contains + "\", got " +
                          Describe(ctx));
            // Cancelling at once after a mismatch spares the test the wait for the watchdog.
            ctx.end(res::IDCANCEL);
            return;
        }
        ctx.end(e.code);
        return;
    }
    e.script(ctx);
}

// sendEvent delivers directly, not through the event queue, so the control's handlers have run by
// the time this returns.
void SendKey(QWidget* target, int qt_key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
    QCoreApplication::sendEvent(target, &release);
    // A key press sent by a program passes Qt's shortcut check, which takes its modifiers as
    // the keyboard's state; a real keyboard lets the modifiers go afterwards, so the next
    // click does not see Shift or Ctrl still held.
    if (mods != Qt::NoModifier)
        qt_sendShortcutOverrideEvent(target, release.timestamp(), Qt::Key_unknown, Qt::NoModifier,
                                     QString(), false, 1);
}

// Mouse events of a scroll area go to its viewport, as the window system sends them.
QWidget* MouseTarget(QWidget* widget) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
    return widget;
}

// The button is the one that changed, and buttons are those held after the event: a press of
// button 1 passes 1 and 1, its release 1 and 0, a drag move 0 and 1.
void SendMouse(QWidget* widget, QEvent::Type type, int x, int y, int button, int buttons,
               int modifiers) {
    // The target is chosen first because x and y are read in its coordinates, which for a scroll
    // area start at the viewport's corner, inside the frame.
    QWidget* target = MouseTarget(widget);
    const QPointF local(x, y);
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::MouseButton(button),
                      Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

std::string Probe::text() const {
    return Wnd(widget_).Text();
}

// A combo box is edited through its line edit. One that is not editable has none, so it falls
// through to the failure at the end, as a missing control does.
void Probe::setText(std::string_view text) const {
    QLineEdit* line = qobject_cast<QLineEdit*>(widget_);
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) line = combo->lineEdit();
    if (line) {
        // Inserting over a full selection replaces the old text in one edit, and an empty text
        // just deletes it.
        line->selectAll();
        line->insert(Qs(text));  // emits textEdited, as typing does
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) {
        plain->selectAll();
        plain->insertPlainText(Qs(text));
        return;
    }
    RecordFailure("setText on a control without an edit field");
}

// Each byte is converted and sent on its own, so the text must use a one-byte encoding. No
// modifier is sent even for capitals; the case is carried by the event's text.
void Probe::type(std::string_view text) const {
    if (!widget_) {
        RecordFailure("type into a missing control");
        return;
    }
    QWidget* target = widget_;
    if (auto* combo = qobject_cast<QComboBox*>(widget_); combo && combo->lineEdit())
        target = combo->lineEdit();
    for (char ch : text) {
        const QString s = Qs(std::string_view(&ch, 1));
        const QChar c = s.isEmpty() ? QChar() : s[0];
        // Qt's key codes for ASCII letters and digits equal the upper-case character: 'a' (97)
        // becomes 65, Qt::Key_A, and '5' stays 53, Qt::Key_5. Other characters go out as
        // Key_unknown, and the control takes them from the text.
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode())
                                                                  : int(Qt::Key_unknown);
        SendKey(target, key, Qt::NoModifier, s);
    }
}

void Probe::key(int qt_key, int modifiers) const {
    if (!widget_) {
        RecordFailure("key on a missing control");
        return;
    }
    QWidget* target = widget_;
    if (auto* combo = qobject_cast<QComboBox*>(widget_); combo && combo->lineEdit())
        target = combo->lineEdit();
    QString text;
    // Only the two Enter keys carry a text. Edit fields insert the event's text and not its key
    // code, so a letter sent through this method types nothing; type does that.
    if (qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter) text = QStringLiteral("\r");
    SendKey(target, qt_key, Qt::KeyboardModifiers(modifiers), text);
}

void Probe::click() const {
    auto* button = qobject_cast<QAbstractButton*>(widget_);
    if (!button) {
        RecordFailure("click on a control that is not a button");
        return;
    }
    // QAbstractButton::click silently ignores a disabled button but does work on a hidden one, and
    // a user could press neither. isVisibleTo looks at the parents up to the window, so the test
    // also holds while the window itself is not yet shown.
    if (!button->isEnabled() || !button->isVisibleTo(button->window())) {
        RecordFailure("click on a disabled or hidden button " + std::to_string(CtrlIdOf(button)));
        return;
    }
    button->click();
}

void Probe::mousePress(int x, int y, int button, int modifiers) const {
    if (!widget_) return RecordFailure("mouse on a missing control");
    SendMouse(widget_, QEvent::MouseButtonPress, x, y, button, button, modifiers);
}

void Probe::mouseMove(int x, int y, int buttons, int modifiers) const {
    if (!widget_) return RecordFailure("mouse on a missing control");
    SendMouse(widget_, QEvent::MouseMove, x, y, Qt::NoButton, buttons, modifiers);
}

void Probe::mouseRelease(int x, int y, int button, int modifiers) const {
    if (!widget_) return RecordFailure("mouse on a missing control");
    // After the release no button counts as held, so a gesture with two buttons down cannot be
    // expressed with these calls.
    SendMouse(widget_, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, modifiers);
}

void Probe::mouseClick(int x, int y, int button, int modifiers) const {
    mousePress(x, y, button, modifiers);
    mouseRelease(x, y, button, modifiers);
}

// The delta goes into the vertical angle and the pixel delta stays empty, as with a plain notched
// wheel: -240 is two notches toward the user.
void Probe::wheel(int delta, int x, int y, int modifiers) const {
    if (!widget_) return RecordFailure("wheel on a missing control");
    QWidget* target = MouseTarget(widget_);
    const QPointF local(x, y);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Going through click runs the button's handlers and its enabled and visible checks. When the
// state already matches, nothing is sent, and a disabled button is then no failure.
void Probe::check(bool on) const {
    auto* button = qobject_cast<QAbstractButton*>(widget_);
    if (!button) {
        RecordFailure("check on a control that is not a button");
        return;
    }
    if (button->isChecked() != on) click();
}

bool Probe::isChecked() const {
    auto* button = qobject_cast<QAbstractButton*>(widget_);
    return button && button->isChecked();
}

void Probe::select(int index) const {
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        if (index < 0 || index >= combo->count()) {
            RecordFailure("select of a row the combo box does not have");
            return;
        }
        // setCurrentIndex signals only a real change, and Qt emits activated only for a user's
        // pick. Emitting it by hand makes choosing the current row again notify as well.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    } else if (auto* list = qobject_cast<QListWidget*>(widget_)) {
        if (index < 0 || index >= list->count()) {
            RecordFailure("select of a row the list does not have");
            return;
        }
        // ClearAndSelect leaves this row as the only selected one, also in a list that allows
        // several.
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget_)) {
        if (index < 0 || index >= tree->topLevelItemCount()) {
            RecordFailure("select of a row the list does not have");
            return;
        }
        // The index counts top-level items only, and Rows extends the selection over all columns
        // of the item.
        tree->setCurrentItem(tree->topLevelItem(index), 0,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        RecordFailure("select on a control without rows");
    }
}

// Finds the row by its exact text and hands it to the index version. Among duplicates the first
// wins, and a tree is compared by its first column.
void Probe::select(std::string_view text) const {
    const QString wanted = Qs(text);
    int found = -1;
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) found = combo->findText(wanted);
    if (auto* list = qobject_cast<QListWidget*>(widget_)) {
        for (int i = 0; i < list->count() && found < 0; ++i)
            if (list->item(i)->text() == wanted) found = i;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(widget_)) {
        for (int i = 0; i < tree->topLevelItemCount() && found < 0; ++i)
            if (tree->topLevelItem(i)->text(0) == wanted) found = i;
    }
    if (found < 0) {
        RecordFailure("select of a missing row \"" + std::string(text) + "\"");
        return;
    }
    select(found);
}

// The row is made current before the signal, so a handler that asks for the current row sees the
// clicked one. The signal is emitted directly, without mouse events.
void Probe::doubleClick(int index) const {
    if (auto* list = qobject_cast<QListWidget*>(widget_);
        list && index >= 0 && index < list->count()) {
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        emit list->itemDoubleClicked(list->item(index));
        return;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(widget_);
        tree && index >= 0 && index < tree->topLevelItemCount()) {
        tree->setCurrentItem(tree->topLevelItem(index));
        emit tree->itemDoubleClicked(tree->topLevelItem(index), 0);
        return;
    }
    RecordFailure("double-click on a row the control does not have");
}

bool Probe::isEnabled() const {
    return widget_ && widget_->isEnabled();
}

// Looks only at the control's own hidden flag: a control in a hidden group still counts as visible
// here, though click would refuse it.
bool Probe::isVisible() const {
    return widget_ && !widget_->isHidden();
}

// A script need not test the result first, because every action of an empty probe records a
// failure.
Probe ModalCtx::item(int id) const {
    if (!window) return Probe(nullptr);
    return Probe(Wnd(window).Item(id).widget());
}

// Works for dialogs only; from a property sheet or a message box it records a failure.
void ModalCtx::command(int id) const {
    if (dialog)
        dialog->SendCommand(id, 0);
    else
        RecordFailure("command sent to a modal without a dialog");
}

void ModalCtx::end(int code) const {
    if (ender) ender(code);
}

// Only sets the flag: expectations queued earlier stay in place.
void Install() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().installed = true;
}

// Drops queued expectations, unread failures, key overrides and the watchdog time together, so
// failures have to be read before this call.
void Uninstall() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S() = State();
}

bool Installed() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return S().installed;
}

void ExpectModal(Script script) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().queue.push_back(Expectation{Expectation::Type::Script, std::move(script), {}, 0, {}});
}

void ExpectMessage(std::string_view contains, int button) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().queue.push_back(
        Expectation{Expectation::Type::Message, {}, std::string(contains), button, {}});
}

void AnswerPopupMenu(CommandId id) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().queue.push_back(Expectation{Expectation::Type::Popup, {}, {}, ToInt(id), {}});
}

// Wraps the fixed answer in a script, so the lookup has a single form to call. One path gives ok
// true, an empty list gives ok false.
void AnswerFileDialog(std::vector<std::string> paths, int filter_index) {
    AnswerFileDialog([paths = std::move(paths), filter_index](const FileDialogRequest&) {
        FileDialogAnswer answer;
        answer.ok = !paths.empty();
        answer.paths = paths;
        answer.filter_index = filter_index;
        return answer;
    });
}

void AnswerFileDialog(std::function<FileDialogAnswer(const FileDialogRequest&)> script) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Expectation e;
    e.type = Expectation::Type::File;
    e.file = std::move(script);
    S().queue.push_back(std::move(e));
}

// The folder answer uses the same file field as a file answer; only the type keeps the two apart.
void AnswerFolderDialog(std::string path) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Expectation e;
    e.type = Expectation::Type::Folder;
    e.file = [path = std::move(path)](const FileDialogRequest&) {
        FileDialogAnswer answer;
        answer.ok = !path.empty();
        if (answer.ok) answer.paths.push_back(path);
        return answer;
    };
    S().queue.push_back(std::move(e));
}

FileDialogRequest LastFileDialogRequest() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return S().last_file;
}

// Returns nullopt only when the hook is not installed, which tells the caller to go on by itself.
// With the hook in place there is always an answer, and after a failure it is Cancel.
std::optional<FileDialogAnswer> AnswerFileDialogWithoutWindow(const FileDialogRequest& request) {
    if (!Installed()) return std::nullopt;
    const std::string what = std::string(request.folder ? "folder dialog" : "file dialog") + " \"" +
                             request.title + "\"";
    FileDialogAnswer cancel;
    cancel.ok = false;
    Expectation e;
    if (!TakeNext(&e)) {
        RecordFailure("unexpected " + what);
        return cancel;
    }
    const Expectation::Type wanted =
        request.folder ? Expectation::Type::Folder : Expectation::Type::File;
    if (e.type != wanted) {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        RecordFailure("expectation of the wrong kind met " + what);
        S().queue.push_front(std::move(e));  // left for the modal it was meant for
        return cancel;
    }
    {
        // Stored only once a fitting expectation was found, so a refused dialog does not replace
        // the last request.
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        S().last_file = request;
    }
    // The lock is released before the script runs, so recording from another thread does not wait
    // for the test's code.
    return e.file(request);
}

// An override lasts until Uninstall. Setting false forces the key up; it does not bring back the
// real state.
void SetKeyDown(Key key, bool down) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().keys[key] = down;
}

// Read when a modal starts, so a change does not affect one already open.
void SetWatchdogMs(int ms) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().watchdog_ms = ms;
}

std::vector<std::string> Failures() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return S().failures;
}

std::vector<std::string> TakeFailures() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::vector<std::string> out;
    out.swap(S().failures);
    return out;
}

int PendingExpectations() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return static_cast<int>(S().queue.size());
}

void RecordFailure(std::string text) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    S().failures.push_back(std::move(text));
}

// Call this once the window exists and before its loop runs. Nothing runs inside the call: the
// script or the cancel waits for the loop's first turn, since a modal cannot be ended before its
// loop has begun.
int ModalStarting(ModalCtx ctx) {
    if (!Installed() || !ctx.window) return 0;
    int token = 0;
    int watchdog_ms = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        token = S().next_token++;
        watchdog_ms = S().watchdog_ms;
    }
    QWidget* window = ctx.window;
    Expectation e;
    const auto windowless = [](const Expectation& x) {
        return x.type == Expectation::Type::Popup || x.type == Expectation::Type::File ||
               x.type == Expectation::Type::Folder;
    };
    // With an empty queue e is still a default Script, so windowless is false and nothing is put
    // back. An entry meant for a popup or a file dialog returns to the front, which keeps the
    // order.
    if (!TakeNext(&e) || windowless(e)) {
        if (windowless(e)) {
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            S().queue.push_front(std::move(e));  // left for the popup it was meant for
        }
        RecordFailure("unexpected modal: " + Describe(ctx));
        // With window as context Qt drops the call if the window is destroyed first. The token
        // returned below has no timer, which ModalEnded accepts.
        QTimer::singleShot(0, window, [ender = ctx.ender] { ender(res::IDCANCEL); });
        return token;
    }
    // The time runs from here until ModalEnded and includes modals the script opens, whose loops
    // also let the timer fire. A script that blocks without an event loop is not interrupted.
    auto* watchdog = new QTimer(window);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, window, [ctx] {
        RecordFailure("modal left open (watchdog): " + Describe(ctx));
        ctx.end(res::IDCANCEL);
    });
    watchdog->start(watchdog_ms);
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        S().watchdogs[token] = watchdog;
    }
    // The expectation moves into the lambda because e goes out of scope before the loop runs.
    QTimer::singleShot(0, window, [e = std::move(e), ctx]() mutable { RunExpectation(e, ctx); });
    return token;
}

void ModalEnded(int token) {
    if (token == 0) return;
    QPointer<QTimer> timer;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        auto it = S().watchdogs.find(token);
        if (it == S().watchdogs.end()) return;
        timer = it->second;
        S().watchdogs.erase(it);
    }
    // The pointer is null when the window has already taken its timer along, and deleting null
    // does nothing. Removing the timer keeps it from ending a modal that is already over.
    delete timer.data();
}

std::optional<int> AnswerWithoutWindow(ModalCtx ctx) {
    if (!Installed()) return std::nullopt;
    const bool popup = ctx.kind == "popup";
    const int cancel = popup ? 0 : res::IDCANCEL;
    Expectation e;
    if (!TakeNext(&e)) {
        RecordFailure("unexpected " + Describe(ctx));
        return cancel;
    }
    // The first comparison catches a popup that meets anything but a popup answer, and the
    // reverse. A message box that meets a File entry passes it (false equals false), so the file
    // types are tested separately. The mismatched entry is not put back.
    if (popup != (e.type == Expectation::Type::Popup) || e.type == Expectation::Type::File ||
        e.type == Expectation::Type::Folder) {
        RecordFailure("expectation of the wrong kind met " + Describe(ctx));
        return cancel;
    }
    if (popup) return e.code;
    std::optional<int> answer;
    // The first end call counts and later ones are ignored. The lambda refers to a local variable,
    // so a script must not keep a copy of ctx beyond its own run.
    ctx.ender = [&answer](int code) {
        if (!answer) answer = code;
    };
    RunExpectation(e, ctx);
    if (!answer) {
        RecordFailure("script did not answer " + Describe(ctx));
        return cancel;
    }
    return *answer;
}

// Without an override down is left unchanged and the result is false, so the caller has to find
// the state elsewhere.
bool KeyOverride(Key key, bool* down) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto it = S().keys.find(key);
    if (it == S().keys.end()) return false;
    *down = it->second;
    return true;
}

}  // namespace plat::test
