// Dialogs built from templates: modal and modeless, and child windows (pages, forms).
//
// A Dialog object lives longer than its window: DoModal (or Create) builds the window from
// the template, calls OnInitDialog, runs, and destroys the window before it returns. Just
// before the widgets go, every bound control gets OnWindowDestroying, so values read after
// DoModal are the ones the user left. Layout: the template's items are placed in dialog units
// of the template's font; tab order and stacking follow template order.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/fonts.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QFont>
#include <QPointer>
#include <QSize>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTimer;
class QWidget;

namespace plat {

// Places template items on a window.
class DialogBuilder {
public:
    struct Layout {
        BaseUnits units;       // base units of the font laid out with
        QSize old_client;      // client size before
        QSize new_client;      // client size after (template size in pixels)
        int items_placed = 0;  // template items matched and placed
    };

    // Creates one widget per item in template order (control ids, tab order, radio groups),
    // puts the font on the window and sizes its client area to the template. Returns the
    // layout. The widgets belong to window.
    static Layout Build(QWidget* window, const res::DialogTemplate& tpl, const QFont& font);

    // Lays an existing window out again with another font: the client area, then the items
    // matched in template order (each search starts after the window matched last and the
    // walk stops at the first item without a window), each moved and given the font.
    static Layout Relayout(QWidget* window, const res::DialogTemplate& tpl, const QFont& font);

    // The item windows of a template in a window, in template order: each search starts
    // after the window matched last, and the list ends at the first item without a window.
    static std::vector<QWidget*> MatchItems(QWidget* window, const res::DialogTemplate& tpl);

    // The pixel rectangle of an item at base units.
    static QRect ItemRect(const res::ItemTemplate& item, BaseUnits units);

    // The template's font at a dpi: its face and point size (DS_SETFONT), else "MS Shell
    // Dlg" 8.
    static QFont TemplateFont(const res::DialogTemplate& tpl, int dpi);
};

// DoModal's end when the window could not be made or the application quit while it ran
// (beside the end codes res::IDOK, res::IDCANCEL, ...).
inline constexpr int kDialogNotRun = -1;

class Dialog : public ControlHost {
public:
    // The template is looked up by id when the window is made.
    explicit Dialog(int template_id, QWidget* parent = nullptr);
    // A template held by the caller (it must outlive the dialog).
    explicit Dialog(const res::DialogTemplate& tpl, QWidget* parent = nullptr);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally; the end code given to EndDialog (res::IDOK, res::IDCANCEL, ...),
    // or kDialogNotRun (-1) when the window could not be made (no template) or the
    // application quit while it ran.
    int DoModal();

    // Makes the window modeless (shown when the template has WS_VISIBLE); false when it
    // exists already or the template is missing.
    bool Create(QWidget* parent = nullptr);

    // Makes the window as a child of parent (pages and forms: no frame, no end codes).
    bool CreateChild(QWidget* parent);

    // Destroys the window (destroy notification first); nothing when there is none.
    void DestroyWindow();

    // Ends a modal dialog with code; hides a modeless one.
    void EndDialog(int code);

    // The window, or null.
    QWidget* widget() const { return window_.data(); }
    Wnd Window() const { return Wnd(window_); }
    bool IsWindow() const { return !window_.isNull(); }

    int TemplateId() const { return template_id_; }
    const res::DialogTemplate* Template() const;

    // The item window with a control id (searched in the whole window).
    Wnd Item(int id) const;

    // Binds a control to the item with id (what DoDataExchange does); false without one.
    bool Bind(Control& control, int id);

    // Makes the push button id the default one (Enter presses it).
    void SetDefaultButton(int id);
    int GetDefaultButton() const;

    // Puts a widget made at run time in place of the item id: same rectangle, control id,
    // stacking and tab place; the item's window is deleted. Returns false without one.
    bool ReplaceItem(int id, QWidget* replacement);

    // Timers: OnTimer(id) every ms until killed; setting an id again restarts it.
    void SetTimer(int id, int ms);
    void KillTimer(int id);

    // Delivers OnCommand(id, code) from the event loop, after the caller has returned.
    void PostCommand(int id, int code = 0);

    // The base units of the template font the window was built with (a later re-layout
    // keeps its own).
    BaseUnits Units() const { return units_; }

    // The caption of the window (or of the template before the window exists).
    void SetCaption(std::string_view caption);
    std::string Caption() const;

    // True while DoModal runs.
    bool IsModal() const { return modal_run_.IsModal(); }

    // ControlHost.
    void Notify(QWidget* from, int id, int code) override;
    void Unbind(Control* control) override;
    void Adopt(Control* control) override;

    // Delivers a command as a click of control id would (used by tests and PostCommand).
    bool SendCommand(int id, int code = 0) { return OnCommand(id, code); }

    // A short text naming the dialog in test records.
    virtual std::string DebugName() const;

protected:
    // Binds the controls (Bind); called by the base OnInitDialog.
    virtual void DoDataExchange() {}
    // After the window and its items exist; true gives the first tab-stop item the focus.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A command or notification of an item; true when handled. The base ends the dialog on
    // IDOK (OnOK) and IDCANCEL (OnCancel).
    virtual bool OnCommand(int id, int code);
    virtual void OnTimer(int id) {}
    // The window is about to be destroyed (after the controls' destroy notification).
    virtual void OnDestroy() {}
    // The client area changed size.
    virtual void OnSize(int width, int height) {}

private:
    friend class DialogWindow;
    friend class ChildWindow;
    bool MakeWindow(QWidget* parent, bool child);
    void Resized(int width, int height);
    void KeyEnter();

    int template_id_ = 0;
    const res::DialogTemplate* tpl_ = nullptr;
    QPointer<QWidget> parent_;
    QPointer<QWidget> window_;
    std::vector<Control*> bound_;
    // Guarded: a window destroyed with its parent takes its timers along.
    std::map<int, QPointer<QTimer>> timers_;
    BaseUnits units_;
    std::string caption_;
    bool caption_set_ = false;
    ModalRun modal_run_;
    int notify_depth_ = 0;
    bool destroying_ = false;
};

}  // namespace plat
