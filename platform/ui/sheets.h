// Property sheets and pages: a tab control of pages with OK, Cancel and (optionally) Help.
//
// Pages are windows made from their templates the first time they become active; OK and
// Cancel are told only to pages whose window was made, so a page never opened writes
// nothing. There is no Apply button. A sheet made with Create is a child window without
// buttons (embedded in a dialog).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fonts.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/wnd.h"

#include <QPixmap>
#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

class QTabWidget;

namespace plat {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    // caption_id: string id of the tab title (0: the template's caption).
    explicit PropertyPage(int template_id, int caption_id = 0);
    explicit PropertyPage(const res::DialogTemplate& tpl, int caption_id = 0);

    // The tab title: the one set, else the caption string, else the template's caption.
    std::string Title() const;
    // Sets the tab title (before the page is added to a sheet's window).
    void SetTitle(std::string title) { title_ = std::move(title); }

    // The sheet's Help button is enabled while this page is active.
    bool HasHelp() const { return has_help_; }
    void SetHasHelp(bool has_help) { has_help_ = has_help; }

    // The sheet the page was added to, or null.
    PropertySheet* Sheet() const { return sheet_; }

    // Becoming the active page; false keeps the page that was active.
    virtual bool OnSetActive() { return true; }
    // Leaving the page for another one or for OK; false keeps it.
    virtual bool OnKillActive() { return true; }
    // The sheet's OK (pages whose window was made, in page order): keep the values.
    void OnOK() override {}
    // The sheet's Cancel (pages whose window was made).
    void OnCancel() override {}
    // The sheet's Help button, on the active page.
    virtual void OnHelp() {}

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
    int caption_id_ = 0;
    std::string title_;
    bool has_help_ = false;
};

class PropertySheet : public ControlHost {
public:
    // The control id of the tab control.
    static constexpr int kTabControlId = 0x3020;

    PropertySheet(std::string caption, QWidget* parent = nullptr, int start_page = 0);
    ~PropertySheet() override;
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Adds a page (not owned; it must outlive the sheet's window).
    void AddPage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return active_; }
    PropertyPage* GetActivePage() const { return GetPage(active_); }
    // Makes a page active (its window is made now if it was not); false when the current
    // page or the new one refused, or the index is bad.
    bool SetActivePage(int index);

    // Shows the Help button (set before the window is made).
    void SetHasHelp(bool has_help) { has_help_ = has_help; }
    bool HasHelp() const { return has_help_; }

    // Runs the sheet modally; IDOK or IDCANCEL (kDialogNotRun, -1, when it has no pages).
    int DoModal();

    // Makes the sheet as a child window of parent without buttons, at (0, 0) sized to its
    // pages (the owner moves it, e.g. with Dialog::ReplaceItem).
    bool Create(QWidget* parent);

    // Destroys the window, the pages' windows first (their destroy notification included).
    void DestroyWindow();

    // Ends a modal sheet with code.
    void EndDialog(int code);

    // Presses a button (IDOK, IDCANCEL, IDHELP) after the caller has returned.
    void PressButton(int id);

    QWidget* widget() const { return window_.data(); }
    Wnd Window() const { return Wnd(window_); }
    bool IsWindow() const { return !window_.isNull(); }
    // The sheet's own control with the id (tab control, buttons), else the first in its pages:
    // a page's controls may reuse the ids of the sheet's buttons.
    Wnd Item(int id) const;
    QTabWidget* TabControl() const;

    // Tab images: a list of images, then per tab the image shown (-1 none).
    void SetImageList(const std::vector<QPixmap>& images) { images_ = images; }
    const std::vector<QPixmap>& ImageList() const { return images_; }
    void SetTabImage(int tab, int image);

    void SetCaption(std::string_view caption);
    std::string Caption() const;

    // The base units of the sheet's font.
    BaseUnits Units() const { return units_; }

    // ControlHost: the sheet's own buttons.
    void Notify(QWidget* from, int id, int code) override;
    void Unbind(Control* control) override {}
    void Adopt(Control* control) override {}

protected:
    // The window, its buttons and the active page exist; not shown yet.
    virtual bool OnInitDialog() { return true; }
    // A button of the sheet; the base handles IDOK, IDCANCEL and IDHELP.
    virtual bool OnCommand(int id, int code);

private:
    friend class SheetWindow;
    bool MakeWindow(QWidget* parent, bool child);
    bool Activate(int index);
    void TabChanged(int index);
    void KeyEnter();

    std::string caption_;
    QPointer<QWidget> parent_;
    QPointer<QWidget> window_;
    std::vector<PropertyPage*> pages_;
    std::vector<QPixmap> images_;
    BaseUnits units_;
    int start_page_ = 0;
    int active_ = -1;
    ModalRun modal_run_;
    int notify_depth_ = 0;
    bool child_ = false;
    bool has_help_ = false;
    bool switching_ = false;
};

}  // namespace plat
