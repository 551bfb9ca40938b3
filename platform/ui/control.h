// The control kinds of the templates, as handles the framework binds by id.
//
// A control object is bound to its window by a dialog (Dialog::Bind) or by its own Create.
// While bound, the window's notifications reach the control first (OnReflect, which may
// consume them) and then the dialog's OnCommand(id, code). Just before the window is
// destroyed the dialog calls OnWindowDestroying, so a control can keep its value for getters
// called after the dialog has closed. Every operation on a control without a window does
// nothing and answers the empty value (-1 for an index). Texts are Windows-1252.
//
// Notification codes are those of Win32 WM_COMMAND; the report list and the tree deliver
// their changes in the same form (code 1 for a selection change, 2 for a double-click).
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QPointer>

namespace plat {

constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_SETFOCUS = 0x100;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int EN_CHANGE = 0x300;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_EDITUPDATE = 6;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
constexpr int CBN_SELENDOK = 9;
constexpr int CBN_SELENDCANCEL = 10;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int STN_CLICKED = 0;
constexpr int LVN_ITEMCHANGED = 1;
constexpr int LVN_DBLCLK = 2;
constexpr int TVN_SELCHANGED = 1;
constexpr int TVN_DBLCLK = 2;

// A colour argument that means "the system's own".
constexpr ColorRef kDefaultColor = 0xFFFFFFFF;

class Control;

// What owns bound controls and receives their notifications (a dialog or a page).
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // A notification of the window with this control id.
    virtual void Notify(QWidget* from, int id, int code) = 0;
    // The control is going away: forget it.
    virtual void Unbind(Control* control) = 0;
    // A control made at run time inside the host's window: treat it as bound.
    virtual void Adopt(Control* control) = 0;
};

// Makes host receive the notifications of the controls inside window (null removes it).
void SetControlHost(QWidget* window, ControlHost* host);

// The widget of one template item at a pixel rectangle, child of parent, with its control id,
// styles and notifications wired. Owned by parent.
QWidget* CreateControlWidget(QWidget* parent, const res::ItemTemplate& item, const QRect& rect);

class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool IsWindow() const { return !widget_.isNull(); }
    Wnd Window() const { return Wnd(widget_); }
    QWidget* widget() const { return widget_.data(); }
    int Id() const { return CtrlIdOf(widget_); }

    // Binds to a window; host (may be null) is told when this object goes away first.
    void Attach(QWidget* widget, ControlHost* host);
    void Detach();

    // The bound control of a window, or null.
    static Control* FromWidget(const QWidget* widget);

    // Just before the window is destroyed: keep what getters must still answer.
    virtual void OnWindowDestroying() {}

    // A notification of this control; true consumes it.
    virtual bool OnReflect(int code) { return false; }

    // A key pressed in the control (virtual-key code), before the control sees it; true
    // consumes the key.
    virtual bool OnKeyDown(int vk) { return false; }

    // Text and background colours (kDefaultColor for the system's).
    void SetColors(ColorRef text, ColorRef back);

    // Sends a command to the window that hosts this control (its dialog's OnCommand), as a
    // WM_COMMAND to the parent does; nothing without a window or host.
    void NotifyParent(int id, int code);

protected:
    // Right after Attach.
    virtual void OnAttached() {}

    // Creates the window of an item at a pixel rectangle inside parent and binds to it; the
    // dialog of parent adopts the control (notifications, destroy notification).
    bool CreateItem(QWidget* parent, const res::ItemTemplate& item, const QRect& rect);

private:
    QPointer<QWidget> widget_;
    ControlHost* host_ = nullptr;
};

}  // namespace plat
