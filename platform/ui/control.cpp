/*
 * Builds the Qt widget of a template item and ties it to a Control object and to the ControlHost
 * that hears its notifications. Both ties are raw pointers in dynamic properties: the host's on a
 * window, the control's on its own widget. A notification goes from a Qt event through Emit, which
 * climbs the parents to the nearest host, to ControlHost::Notify. CreateItem shows the order: make
 * the widget, find its host, attach, then adopt. The properties own nothing, so a binding has to
 * be cleared before the object behind it dies.
 */
#include "platform/ui/control.h"

#include "platform/ui/control_kinds.h"
#include "platform/ui/keys.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <initializer_list>

namespace plat {
namespace {

// Stored as void*, so it must be read back as ControlHost*, the type SetControlHost put in.
constexpr char kHost[] = "plat.host";
constexpr char kControl[] = "plat.control";

}  // namespace

namespace kinds {

ControlHost* HostOf(QWidget* widget) {
    // The climb begins at the widget itself and the nearest host wins, so a page with its own host
    // hears its controls before the dialog around it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kHost);
        if (v.isValid()) return static_cast<ControlHost*>(v.value<void*>());
        // A window is tested first and then ends the climb: a dialog's parent may be another
        // window, whose host must not get the dialog's notifications.
        if (w->isWindow()) break;
    }
    return nullptr;
}

void Emit(QWidget* widget, int code) {
    if (ControlHost* host = HostOf(widget)) host->Notify(widget, CtrlIdOf(widget), code);
}

bool ControlFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            // The test is >= 0, not > 0, because 0 is a real code (STN_CLICKED, BN_CLICKED).
            if (set_focus_ >= 0) Emit(control_, set_focus_);
            break;
        case QEvent::FocusOut:
            if (kill_focus_ >= 0) Emit(control_, kill_focus_);
            break;
        case QEvent::KeyPress:
            if (Control* c = Control::FromWidget(control_)) {
                const int vk = KeyFromQtKey(static_cast<QKeyEvent*>(event)->key());
                // Returning true keeps the key from the widget; a key for which KeyFromQtKey gives
                // 0 is not offered to the control.
                if (vk != 0 && c->OnKeyDown(vk)) return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (click_ >= 0 && watched == control_) Emit(control_, click_);
            break;
        default:
            break;
    }
    return false;
}

QTreeWidget* AsTree(const Control* control) {
    return qobject_cast<QTreeWidget*>(control->widget());
}

}  // namespace kinds

using namespace kinds;

void SetControlHost(QWidget* window, ControlHost* host) {
    if (!window) return;
    // An invalid QVariant removes the property, so HostOf climbs past this window again instead of
    // finding a null host.
    window->setProperty(kHost, host ? QVariant::fromValue<void*>(host) : QVariant());
}

QWidget* CreateControlWidget(QWidget* parent, const res::ItemTemplate& item, const QRect& rect) {
    QWidget* w = nullptr;
    switch (item.kind) {
        case res::Kind::LText:
        case res::Kind::RText:
        case res::Kind::CText:
            w = MakeStatic(parent, item);
            break;
        case res::Kind::EditText:
            w = MakeEdit(parent, item);
            break;
        case res::Kind::PushButton:
        case res::Kind::DefPush:
        case res::Kind::CheckBox:
        case res::Kind::Radio:
            w = MakeButton(parent, item);
            break;
        case res::Kind::GroupBox: {
            auto* group = new QGroupBox(parent);
            // A group box only frames other items: clicks go through to what lies inside.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            group->setFocusPolicy(Qt::NoFocus);
            w = group;
            break;
        }
        case res::Kind::ComboBox:
            w = MakeCombo(parent, item);
            break;
        case res::Kind::ListBox:
            w = MakeListBox(parent, item);
            break;
        case res::Kind::ListView:
            w = MakeListView(parent, item);
            break;
        case res::Kind::TreeView:
            w = MakeTree(parent, item);
            break;
        case res::Kind::Progress:
            w = MakeProgress(parent);
            break;
        case res::Kind::Picture:
            w = MakePicture(parent, item);
            break;
        case res::Kind::Placeholder:
            w = new QWidget(parent);
            break;
    }
    // The id goes on before the text, since a notification reads it from the widget.
    SetCtrlId(w, item.id);
    if (item.text && item.kind != res::Kind::Picture) Wnd(w).SetText(item.text);
    const bool focusable = item.kind != res::Kind::LText && item.kind != res::Kind::RText &&
                           item.kind != res::Kind::CText && item.kind != res::Kind::GroupBox &&
                           item.kind != res::Kind::Progress && item.kind != res::Kind::Picture &&
                           item.kind != res::Kind::Placeholder;
    if (focusable)
        w->setFocusPolicy((item.style & res::WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (item.kind == res::Kind::ComboBox) {
        // The template's height includes the open list: the field keeps its own height.
        w->setGeometry(rect.x(), rect.y(), rect.width(),
                       std::min(rect.height(), w->sizeHint().height()));
    } else {
        w->setGeometry(rect);
    }
    if (item.style & res::WS_DISABLED) w->setEnabled(false);
    // Said outright for visible items too: a child made after its parent is on screen stays hidden
    // until it is shown.
    w->setVisible(!(item.ex_style & res::ITEM_HIDDEN));
    return w;
}

Control::~Control() {
    // Derived parts are already destroyed here, so the host may use the pointer to find its entry
    // but cannot count on derived overrides.
    if (host_) host_->Unbind(this);
    Detach();
}

void Control::Attach(QWidget* widget, ControlHost* host) {
    Detach();
    widget_ = widget;
    host_ = host;
    if (widget) widget->setProperty(kControl, QVariant::fromValue<void*>(this));
    // Runs last, so an override already sees the new widget; it also runs when widget is null.
    OnAttached();
}

void Control::Detach() {
    // Another Control may have attached to the same widget since; its link must survive this one's
    // leaving.
    if (widget_ && widget_->property(kControl).value<void*>() == this)
        widget_->setProperty(kControl, QVariant());
    widget_ = nullptr;
    host_ = nullptr;
}

Control* Control::FromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    QVariant v = widget->property(kControl);
    return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

void Control::SetColors(ColorRef text, ColorRef back) {
    QWidget* w = widget_;
    if (!w) return;
    // Starting from the parent's palette drops the colours of an earlier call, so kDefaultColor
    // really returns a role to the inherited one.
    QPalette pal = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    // The colours are the enabled control's: a disabled one keeps the look of every
    // disabled control, as the system draws a disabled field whatever its owner asks.
    const auto set = [&pal](std::initializer_list<QPalette::ColorRole> roles, QColor c) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            for (auto role : roles) pal.setColor(group, role, c);
    };
    if (text != kDefaultColor)
        set({QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, FromColorRef(text));
    if (back != kDefaultColor)
        set({QPalette::Base, QPalette::Window, QPalette::Button}, FromColorRef(back));
    w->setPalette(pal);
    // A label paints no background of its own, so a back colour shows only with auto-fill on.
    if (qobject_cast<QLabel*>(w)) w->setAutoFillBackground(back != kDefaultColor);
}

void Control::NotifyParent(int id, int code) {
    if (!widget_) return;
    // The sender is null because id need not be this control's own.
    if (ControlHost* host = HostOf(widget_)) host->Notify(nullptr, id, code);
}

bool Control::CreateItem(QWidget* parent, const res::ItemTemplate& item, const QRect& rect) {
    if (!parent) return false;
    QWidget* w = CreateControlWidget(parent, item, rect);
    ControlHost* host = HostOf(w);
    Attach(w, host);
    // Adoption follows Attach so that the host gets a control whose widget and id already answer.
    if (host) host->Adopt(this);
    return true;
}

}  // namespace plat
