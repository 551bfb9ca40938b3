/*
 * Turns dialog templates into Qt windows and runs them as modal dialogs, modeless windows or child
 * pages. MakeWindow creates the window, makes the dialog its control host and has DialogBuilder
 * place the items; only then does OnInitDialog run, followed by the ordering of the tab chain.
 * Clicks, Esc, Enter and posted commands meet in Dialog::Notify, which offers them to a bound
 * control before OnCommand. DestroyWindow takes everything down in a fixed order: controls save
 * their values, timers and bindings go, then the widgets. The counter notify_depth_ is shared by
 * these paths and decides whether a widget is deleted at once or left to the event loop.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/app.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/frame_buttons.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/tab_order.h"
#include "platform/ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace plat {
namespace {

// Set by MakeWindow on top-level windows and read by SetClientSize. A child window never gets it,
// and an unset property reads as false, so child windows stay resizable.
constexpr char kFixedSize[] = "plat.fixedSize";

int ScreenDpi() {
    QScreen* screen = QApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

// A fixed window must be resized through setFixedSize: its minimum and maximum still hold the old
// size, so a plain resize could not change it.
void SetClientSize(QWidget* window, const QSize& size) {
    if (window->property(kFixedSize).toBool())
        window->setFixedSize(size);
    else
        window->resize(size);
}

bool IsStaticText(res::Kind kind) {
    return kind == res::Kind::LText || kind == res::Kind::RText || kind == res::Kind::CText;
}

// A combo box's template height covers its dropped list too, so it is capped at the height the
// closed widget asks for: 100 pixels with a hint of 22 gives 22.
void PlaceItem(QWidget* w, const res::ItemTemplate& item, BaseUnits units) {
    QRect r = DialogBuilder::ItemRect(item, units);
    if (item.kind == res::Kind::ComboBox) r.setHeight(std::min(r.height(), w->sizeHint().height()));
    w->setGeometry(r);
}

}  // namespace

// The top-level window of a dialog.
class DialogWindow : public QDialog {
public:
    DialogWindow(Dialog* owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), owner_(owner) {}

    // Esc, the close box and reject() all mean IDCANCEL, as Win32 sends it.
    void reject() override { owner_->Notify(nullptr, res::IDCANCEL, BN_CLICKED); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!HandleDialogKey(this, event, [this] { owner_->KeyEnter(); }))
            QDialog::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        owner_->Resized(width(), height());
    }

private:
    Dialog* owner_;
};

// The window of a dialog made as a child (a page or a form).
class ChildWindow : public QWidget {
public:
    ChildWindow(Dialog* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        owner_->Resized(width(), height());
    }

private:
    Dialog* owner_;
};

QRect DialogBuilder::ItemRect(const res::ItemTemplate& item, BaseUnits units) {
    return QRect(DluToPixelsX(item.x, units), DluToPixelsY(item.y, units),
                 DluToPixelsX(item.cx, units), DluToPixelsY(item.cy, units));
}

// MakePointFont takes tenths of a point, so 8 points are passed as 80. The fallback is therefore
// an 8-point font.
QFont DialogBuilder::TemplateFont(const res::DialogTemplate& tpl, int dpi) {
    if ((tpl.style & res::DS_SETFONT) && tpl.font.face)
        return MakePointFont(tpl.font.points * 10, tpl.font.face, dpi);
    return MakePointFont(80, "MS Shell Dlg", dpi);
}

// Creates the items in template order, then links labels to their targets, and sizes the window
// last. The font comes first because the base units that scale each rectangle are measured from
// it.
DialogBuilder::Layout DialogBuilder::Build(QWidget* window, const res::DialogTemplate& tpl,
                                           const QFont& font) {
    Layout layout;
    window->setFont(font);
    layout.units = MeasureBaseUnits(font);
    layout.old_client = window->size();

    std::vector<QWidget*> created;
    QWidget* previous_tab = nullptr;
    int group = 0;
    std::map<int, QButtonGroup*> radio_groups;
    for (const res::ItemTemplate& item : tpl.items) {
        QWidget* w = CreateControlWidget(window, item, ItemRect(item, layout.units));
        // Each item holds its own font: a later font on the window does not reach it.
        w->setFont(font);
        created.push_back(w);
        // The count rises before the radio is filed, so a radio with WS_GROUP opens its own group.
        // Radios A (WS_GROUP), B and C (WS_GROUP) give A and B group 1, C group 2. Other kinds
        // with the style end a group as well.
        if (item.style & res::WS_GROUP) ++group;
        if (item.kind == res::Kind::Radio) {
            QButtonGroup*& g = radio_groups[group];
            if (!g) {
                g = new QButtonGroup(window);
                g->setExclusive(true);
            }
            g->addButton(static_cast<QAbstractButton*>(w));
        }
        // Chains the widgets that Tab can reach in template order; the others are skipped without
        // breaking the chain.
        if (w->focusPolicy() & Qt::TabFocus) {
            if (previous_tab) QWidget::setTabOrder(previous_tab, w);
            previous_tab = w;
        }
        ++layout.items_placed;
    }
    // A static's mnemonic moves the focus to the next item that takes it, as in Win32.
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        const res::ItemTemplate& item = tpl.items[i];
        if (!IsStaticText(item.kind) || (item.style & res::SS_NOPREFIX) || !item.text) continue;
        // Text that the conversion leaves unchanged has no mnemonic, so it needs no buddy.
        if (MnemonicToPlain(item.text) == item.text) continue;
        for (size_t j = i + 1; j < created.size(); ++j) {
            if (created[j]->focusPolicy() != Qt::NoFocus) {
                auto* label = static_cast<QLabel*>(created[i]);
                label->setBuddy(created[j]);
                // Set again once the buddy exists, because QLabel treats an ampersand as a
                // mnemonic only when it has a buddy.
                Wnd(label).SetText(item.text);
                break;
            }
        }
    }
    layout.new_client =
        QSize(DluToPixelsX(tpl.cx, layout.units), DluToPixelsY(tpl.cy, layout.units));
    SetClientSize(window, layout.new_client);
    return layout;
}

// Applies a new font or template to existing widgets without recreating them. items_placed can be
// lower than the template's item count when MatchItems stops early.
DialogBuilder::Layout DialogBuilder::Relayout(QWidget* window, const res::DialogTemplate& tpl,
                                              const QFont& font) {
    Layout layout;
    window->setFont(font);
    layout.units = MeasureBaseUnits(font);
    layout.old_client = window->size();
    layout.new_client =
        QSize(DluToPixelsX(tpl.cx, layout.units), DluToPixelsY(tpl.cy, layout.units));
    SetClientSize(window, layout.new_client);
    const std::vector<QWidget*> matched = MatchItems(window, tpl);
    for (size_t i = 0; i < matched.size(); ++i) {
        matched[i]->setFont(font);
        PlaceItem(matched[i], tpl.items[i], layout.units);
    }
    layout.items_placed = static_cast<int>(matched.size());
    return layout;
}

// Pairs windows with template items by id, moving only forward, so repeated ids pair up in order.
// Windows 10, 99, 20 against items 10, 20 skip 99 and match both. Stopping at the first missing
// item keeps result i equal to template item i, which Relayout relies on.
std::vector<QWidget*> DialogBuilder::MatchItems(QWidget* window, const res::DialogTemplate& tpl) {
    std::vector<QWidget*> matched;
    const std::vector<QWidget*> items = ItemWindows(window);
    size_t next = 0;
    for (const res::ItemTemplate& item : tpl.items) {
        size_t j = next;
        while (j < items.size() && CtrlIdOf(items[j]) != item.id) ++j;
        if (j >= items.size()) break;  // the rest keep their places and fonts
        matched.push_back(items[j]);
        next = j + 1;
    }
    return matched;
}

Dialog::Dialog(int template_id, QWidget* parent) : template_id_(template_id), parent_(parent) {}

// Keeps a pointer to the template, not a copy, so the template must outlive the dialog.
Dialog::Dialog(const res::DialogTemplate& tpl, QWidget* parent)
    : template_id_(tpl.id), tpl_(&tpl), parent_(parent) {}

Dialog::~Dialog() {
    DestroyWindow();
    // DestroyWindow returns early when there is no window, so controls still listed are detached
    // here.
    for (Control* c : bound_) c->Detach();
}

const res::DialogTemplate* Dialog::Template() const {
    return tpl_ ? tpl_ : res::FindDialog(template_id_);
}

// Fails without a template or while a window already exists; DestroyWindow must run before the
// same object can make another.
bool Dialog::MakeWindow(QWidget* parent, bool child) {
    const res::DialogTemplate* tpl = Template();
    if (!tpl || window_) return false;
    QWidget* w = nullptr;
    if (child) {
        w = new ChildWindow(this, parent);
    } else {
        QWidget* owner = parent;
        if (!owner && Application::Instance()) owner = Application::Instance()->MainWindow();
        // CustomizeWindowHint switches off Qt's default title bar buttons, so the close button
        // appears only if the template has WS_SYSMENU.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tpl->style & res::WS_SYSMENU) flags |= Qt::WindowCloseButtonHint;
        if (tpl->ex_style & res::WS_EX_TOOLWINDOW) flags |= Qt::Tool;
        w = new DialogWindow(this, owner, flags);
        OfferCloseOnly(w);
        // Must be set before Build, which sizes the window through SetClientSize.
        w->setProperty(kFixedSize, !(tpl->style & res::WS_THICKFRAME));
        w->setWindowTitle(Qs(caption_set_ ? caption_ : (tpl->caption ? tpl->caption : "")));
    }
    // Window and host are in place before Build, so a notification raised while items are being
    // created already finds its dialog.
    window_ = w;
    SetControlHost(w, this);
    const DialogBuilder::Layout layout =
        DialogBuilder::Build(w, *tpl, DialogBuilder::TemplateFont(*tpl, ScreenDpi()));
    units_ = layout.units;
    // Cleared before OnInitDialog runs, so an EndDialog called there counts for this run.
    modal_run_.Reset();
    return true;
}

int Dialog::DoModal() {
    if (window_ || !MakeWindow(parent_, false)) return kDialogNotRun;
    QWidget* dialog = window_.data();
    const auto init = [this, dialog] {
        const bool set_focus = OnInitDialog();
        // Runs after OnInitDialog, which may have added or replaced controls.
        OrderTabChain(*this);
        // False means OnInitDialog placed the focus itself.
        if (!set_focus) return;
        // The focus chain is a ring, so arriving back at the dialog means no widget takes Tab.
        QWidget* first = dialog->nextInFocusChain();
        while (first && first != dialog && !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        if (first && first != dialog) first->setFocus(Qt::TabFocusReason);
    };
    const auto describe = [this] {
        test::ModalCtx ctx;
        ctx.kind = "dialog";
        ctx.template_id = template_id_;
        ctx.caption = Caption();
        ctx.name = DebugName();
        ctx.dialog = this;
        ctx.ender = [this](int code) { EndDialog(code); };
        return ctx;
    };
    const int code = modal_run_.Run(window_, init, describe);
    // Getters of bound controls can still answer afterwards, since OnWindowDestroying lets them
    // keep their values.
    DestroyWindow();
    return code;
}

bool Dialog::Create(QWidget* parent) {
    if (!MakeWindow(parent ? parent : parent_.data(), false)) return false;
    OnInitDialog();
    OrderTabChain(*this);
    // OnInitDialog may already have destroyed the window or ended the dialog; neither may be
    // shown. The result is still true.
    if (window_ && (Template()->style & res::WS_VISIBLE) && !modal_run_.Ended()) window_->show();
    return true;
}

// Does not show the page: Qt needs an explicit show for a child added to a parent that is already
// visible.
bool Dialog::CreateChild(QWidget* parent) {
    if (!MakeWindow(parent, true)) return false;
    OnInitDialog();
    OrderTabChain(*this);
    return true;
}

void Dialog::DestroyWindow() {
    if (!window_ || destroying_) return;
    // Stops a second entry when OnDestroy or a control's hook calls DestroyWindow again.
    destroying_ = true;
    // Controls keep their values before the widgets go.
    const std::vector<Control*> bound = bound_;
    for (Control* c : bound) c->OnWindowDestroying();
    // The widgets and bindings still exist here, so OnDestroy can read the items.
    OnDestroy();
    for (auto& [id, timer] : timers_) delete timer.data();
    timers_.clear();
    for (Control* c : bound_) c->Detach();
    bound_.clear();
    QWidget* w = window_.data();
    // Host and window_ are cleared before deletion, so signals from dying widgets do not come back
    // to this dialog.
    SetControlHost(w, nullptr);
    window_ = nullptr;
    if (w) {
        w->hide();
        // Inside one of its own notifications the window is still on the call stack.
        if (notify_depth_ > 0)
            w->deleteLater();
        else
            delete w;
    }
    destroying_ = false;
}

// A modal window closes through done(), not reject(), which would send IDCANCEL round again. A
// modeless one is only hidden and lives until DestroyWindow; a child page stays as it is.
void Dialog::EndDialog(int code) {
    modal_run_.End(code);
    if (!window_) return;
    if (modal_run_.IsModal())
        static_cast<QDialog*>(window_.data())->done(code);
    else if (window_->isWindow())
        window_->hide();
}

Wnd Dialog::Item(int id) const {
    return Window().Item(id);
}

// The window must exist already. Binding the same control again attaches it afresh without listing
// it twice.
bool Dialog::Bind(Control& control, int id) {
    Wnd item = Item(id);
    if (!item.IsWindow()) return false;
    control.Attach(item.widget(), this);
    if (std::find(bound_.begin(), bound_.end(), &control) == bound_.end())
        bound_.push_back(&control);
    return true;
}

// Visiting every push button also clears the old default. An id that matches none leaves no
// default set.
void Dialog::SetDefaultButton(int id) {
    if (!window_) return;
    for (QPushButton* button : window_->findChildren<QPushButton*>())
        button->setDefault(CtrlIdOf(button) == id);
}

int Dialog::GetDefaultButton() const {
    if (window_) {
        for (QPushButton* button : window_->findChildren<QPushButton*>())
            if (button->isDefault()) return CtrlIdOf(button);
    }
    return res::IDOK;
}

bool Dialog::ReplaceItem(int id, QWidget* replacement) {
    Wnd item = Item(id);
    if (!item.IsWindow() || !replacement) return false;
    QWidget* old = item.widget();
    QWidget* parent = old->parentWidget();
    replacement->setParent(parent);
    SetCtrlId(replacement, id);
    replacement->setGeometry(old->geometry());
    replacement->stackUnder(old);
    // The item's place in the tab order: after the nearest earlier item that takes focus.
    QWidget* before = old->previousInFocusChain();
    while (before && before != window_ && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before && before != window_) {
        QWidget::setTabOrder(before, replacement);
    } else {
        QWidget* after = old->nextInFocusChain();
        while (after && after != window_ && after->focusPolicy() == Qt::NoFocus)
            after = after->nextInFocusChain();
        if (after && after != window_) QWidget::setTabOrder(replacement, after);
    }
    // setParent hides the replacement, so its state is copied from the old item. isHidden is used
    // because isVisible is false for every item while the window itself is not shown.
    replacement->setVisible(!old->isHidden());
    if (Control* c = Control::FromWidget(old)) {
        // The control object is not carried over; the caller has to bind it to the replacement.
        bound_.erase(std::remove(bound_.begin(), bound_.end(), c), bound_.end());
        c->Detach();
    }
    // With its id cleared, the old widget cannot be found by Item(id) while it waits for deletion.
    old->setProperty("plat.ctrlId", QVariant());
    old->hide();
    if (notify_depth_ > 0)
        old->deleteLater();
    else
        delete old;
    return true;
}

// Calling again with the same id restarts the existing timer with the new interval; a negative
// interval counts as 0.
void Dialog::SetTimer(int id, int ms) {
    if (!window_) return;
    QPointer<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(window_);
        QObject::connect(timer, &QTimer::timeout, window_, [this, id] {
            ++notify_depth_;
            OnTimer(id);
            --notify_depth_;
        });
    }
    timer->start(std::max(ms, 0));
}

void Dialog::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    delete it->second.data();
    timers_.erase(it);
}

void Dialog::PostCommand(int id, int code) {
    if (!window_) return;
    // Runs once control returns to the event loop. With the window as context, the command is
    // dropped if the window is deleted first.
    QTimer::singleShot(0, window_, [this, id, code] { Notify(nullptr, id, code); });
}

void Dialog::SetCaption(std::string_view caption) {
    // Remembered even without a window, so it overrides the template's caption when one is made.
    caption_ = std::string(caption);
    caption_set_ = true;
    if (window_) window_->setWindowTitle(Qs(caption));
}

std::string Dialog::Caption() const {
    if (window_) return Ansi(window_->windowTitle());
    if (caption_set_) return caption_;
    const res::DialogTemplate* tpl = Template();
    return tpl && tpl->caption ? tpl->caption : "";
}

// A null from skips reflection and goes straight to OnCommand. Calls can nest: a handler that
// changes a control may raise the depth to 2, and deletion stays deferred until the outermost call
// returns.
void Dialog::Notify(QWidget* from, int id, int code) {
    ++notify_depth_;
    Control* control = from ? Control::FromWidget(from) : nullptr;
    const bool mine = control && std::find(bound_.begin(), bound_.end(), control) != bound_.end();
    if (!(mine && control->OnReflect(code))) OnCommand(id, code);
    --notify_depth_;
}

void Dialog::Adopt(Control* control) {
    if (std::find(bound_.begin(), bound_.end(), control) == bound_.end()) bound_.push_back(control);
}

void Dialog::Unbind(Control* control) {
    bound_.erase(std::remove(bound_.begin(), bound_.end(), control), bound_.end());
}

std::string Dialog::DebugName() const {
    return "dialog " + std::to_string(template_id_) + " \"" + Caption() + "\"";
}

// An override that skips this version must call DoDataExchange itself. Only DoModal uses the
// result, to decide whether to set the first focus.
bool Dialog::OnInitDialog() {
    DoDataExchange();
    return true;
}

void Dialog::OnOK() {
    EndDialog(res::IDOK);
}

void Dialog::OnCancel() {
    EndDialog(res::IDCANCEL);
}

// Overrides should pass on what they do not handle, or OK and Cancel stop closing the dialog.
bool Dialog::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == res::IDOK) {
        OnOK();
        return true;
    }
    if (id == res::IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::Resized(int width, int height) {
    OnSize(width, height);
}

void Dialog::KeyEnter() {
    // Enter presses the default button, or means IDOK when there is none.
    const int id = GetDefaultButton();
    Wnd button = Item(id);
    // A disabled default button makes Enter do nothing. If no item has the id, the widget is null
    // and OnCommand still gets the command, so Enter works in a dialog without an OK button.
    if (button.IsWindow() && !button.IsEnabled()) return;
    Notify(button.widget(), id, BN_CLICKED);
}

}  // namespace plat
