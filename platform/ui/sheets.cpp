/*
 * Builds a tabbed sheet of pages, runs it modally or embeds it in a parent, and passes button
 * presses and page switches on to the pages. MakeWindow lays out the tab control with empty
 * containers, and Activate puts a page's window into its container the first time the page is
 * wanted. Enter, the close box and PressButton go through Notify to OnCommand, which asks or tells
 * the pages and ends the modal run. The user's tab changes come through TabChanged and the
 * program's through SetActivePage; both end in Activate, and active_ holds the page that last
 * accepted.
 */
#include "platform/ui/sheets.h"

#include "platform/ui/app.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/frame_buttons.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/tab_order.h"
#include "platform/ui/text.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace plat {
namespace {

// In dialog units: MakeWindow turns them into pixels with the base units of the sheet's font, so
// margins and buttons grow with the font.
constexpr int kMarginDlu = 7;
constexpr int kButtonWidthDlu = 50;
constexpr int kButtonHeightDlu = 14;
constexpr int kButtonGapDlu = 4;

// Without a primary screen 96 is used, so the font can still be made.
int ScreenDpi() {
    QScreen* screen = QApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

// Ctrl+Tab, Ctrl+PageDown and their reverse switch the pages from any control of the sheet:
// a drop-down list takes Page Down as its own key, and a page's window takes every key it
// does not use, so the tabs never see them.
class PageKeys : public QObject {
public:
    // The filter sits on the whole application but is a child of the sheet's window, so it goes
    // when the window goes. The tab control may be destroyed before it, hence the QPointer, which
    // then reads null.
    PageKeys(QTabWidget* tabs, QWidget* sheet) : QObject(sheet), tabs_(tabs), sheet_(sheet) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The key's first receiver only (a key a control leaves goes on to its parents).
        if (!widget || widget != sheet_->focusWidget() || !sheet_->isAncestorOf(widget) || !tabs_ ||
            tabs_->count() < 2)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Page Up and Page Down on the keypad carry an extra modifier; without this mask they
        // would fail the exact comparisons below.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        int step = 0;
        if (mods == Qt::ControlModifier &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_PageDown))
            step = 1;
        // Shift+Tab usually arrives as Backtab, but both forms are taken.
        if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
             (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab)) ||
            (mods == Qt::ControlModifier && key->key() == Qt::Key_PageUp))
            step = -1;
        if (step == 0) return false;
        const int count = tabs_->count();
        // Adding count keeps the sum from going negative: with 3 pages, a step back from page 0
        // gives (0 - 1 + 3) % 3 = 2. The change signal then runs TabChanged, so a page can still
        // refuse.
        tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
        return true;
    }

private:
    QPointer<QTabWidget> tabs_;
    QWidget* sheet_;
};

}  // namespace

// The top-level window of a modal sheet.
class SheetWindow : public QDialog {
public:
    SheetWindow(PropertySheet* owner, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
          owner_(owner) {}

    // QDialog sends Escape and the close box here. They become a press of Cancel, so the pages get
    // their OnCancel; the base reject is not called, and EndDialog closes the window.
    void reject() override { owner_->Notify(nullptr, res::IDCANCEL, BN_CLICKED); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!HandleDialogKey(this, event, [this] { owner_->KeyEnter(); }))
            QDialog::keyPressEvent(event);
    }

private:
    PropertySheet* owner_;
};

PropertyPage::PropertyPage(int template_id, int caption_id)
    : Dialog(template_id), caption_id_(caption_id) {}

PropertyPage::PropertyPage(const res::DialogTemplate& tpl, int caption_id)
    : Dialog(tpl), caption_id_(caption_id) {}

// An empty title or an empty string resource counts as not given, and the next source is tried.
// With no source left the tab has no text.
std::string PropertyPage::Title() const {
    if (!title_.empty()) return title_;
    if (caption_id_ != 0) {
        std::string text = res::LoadString(caption_id_);
        if (!text.empty()) return text;
    }
    const res::DialogTemplate* tpl = Template();
    return tpl && tpl->caption ? tpl->caption : "";
}

PropertySheet::PropertySheet(std::string caption, QWidget* parent, int start_page)
    : caption_(std::move(caption)), parent_(parent), start_page_(start_page) {}

// The pages are not owned but are written to here, so each one must still exist when the sheet is
// destroyed.
PropertySheet::~PropertySheet() {
    DestroyWindow();
    for (PropertyPage* page : pages_) page->sheet_ = nullptr;
}

void PropertySheet::AddPage(PropertyPage* page) {
    if (!page) return;
    page->sheet_ = this;
    pages_.push_back(page);
    // If the window exists already, only a tab with an empty container is added; Activate makes
    // the page's window in it later. The sheet keeps the size it was given in MakeWindow.
    if (QTabWidget* tabs = TabControl()) {
        auto* container = new QWidget();
        tabs->addTab(container, Qs(page->Title()));
    }
}

// Index -1, which active_ holds while no page is active, gives null like any other bad index.
PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

Wnd PropertySheet::Item(int id) const {
    if (!window_) return Wnd();
    for (QObject* child : window_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && id != 0 && CtrlIdOf(widget) == id) return Wnd(widget);
    }
    return Window().Item(id);
}

// Null while there is no window; callers use that as their test.
QTabWidget* PropertySheet::TabControl() const {
    return qobject_cast<QTabWidget*>(Item(kTabControlId).widget());
}

// Refuses when a window exists or there are no pages. Callers rely on this: after a success there
// is at least one page to activate.
bool PropertySheet::MakeWindow(QWidget* parent, bool child) {
    if (window_ || pages_.empty()) return false;
    child_ = child;
    QWidget* w = nullptr;
    if (child) {
        w = new QWidget(parent);
    } else {
        QWidget* owner = parent;
        if (!owner && Application::Instance()) owner = Application::Instance()->MainWindow();
        w = new SheetWindow(this, owner);
        OfferCloseOnly(w);
        w->setWindowTitle(Qs(caption_));
    }
    window_ = w;
    SetControlHost(w, this);

    // The sheet takes the font of its first page's template.
    const res::DialogTemplate* first = pages_.front()->Template();
    const QFont font = first ? DialogBuilder::TemplateFont(*first, ScreenDpi())
                             : MakePointFont(80, "MS Shell Dlg", ScreenDpi());
    w->setFont(font);
    units_ = MeasureBaseUnits(font);
    // Width and height are taken separately: pages of 200x100 and 150x120 units give room for
    // 200x120. A page without a template adds nothing.
    QSize page_size(0, 0);
    for (PropertyPage* page : pages_) {
        if (const res::DialogTemplate* tpl = page->Template())
            page_size = page_size.expandedTo(
                QSize(DluToPixelsX(tpl->cx, units_), DluToPixelsY(tpl->cy, units_)));
    }

    auto* tabs = new QTabWidget(w);
    SetCtrlId(tabs, kTabControlId);
    tabs->setFocusPolicy(Qt::StrongFocus);
    for (PropertyPage* page : pages_) {
        auto* container = new QWidget();
        container->setMinimumSize(page_size);
        tabs->addTab(container, Qs(page->Title()));
    }
    const int margin_x = child ? 0 : DluToPixelsX(kMarginDlu, units_);
    const int margin_y = child ? 0 : DluToPixelsY(kMarginDlu, units_);
    // The containers are still empty, so it is their minimum size that makes the tab control large
    // enough for the largest page.
    const QSize tab_size = tabs->sizeHint().expandedTo(tabs->minimumSizeHint());
    tabs->setGeometry(QRect(QPoint(margin_x, margin_y), tab_size));
    // Connected after the tabs were added: adding the first one already changes the current tab,
    // and TabChanged would activate a page before the window is complete.
    QObject::connect(tabs, &QTabWidget::currentChanged, w,
                     [this](int index) { TabChanged(index); });
    new PageKeys(tabs, w);

    QSize client(margin_x * 2 + tab_size.width(), margin_y * 2 + tab_size.height());
    if (!child) {
        const int bw = DluToPixelsX(kButtonWidthDlu, units_);
        const int bh = DluToPixelsY(kButtonHeightDlu, units_);
        const int gap = DluToPixelsX(kButtonGapDlu, units_);
        const int y = margin_y + tab_size.height() + margin_y;
        struct ButtonSpec {
            int id;
            const char* text;
        };
        std::vector<ButtonSpec> buttons = {{res::IDOK, "OK"}, {res::IDCANCEL, "Cancel"}};
        if (has_help_) buttons.push_back({res::IDHELP, "&Help"});
        QWidget* previous = tabs;
        // The row ends flush with the tab control's right edge. With margin 10, tab width 400, two
        // buttons of 75 and a gap of 6, x starts at 10 + 400 - 150 - 6 = 254; the second button
        // starts at 335 and ends at 410.
        int x = margin_x + tab_size.width() - static_cast<int>(buttons.size()) * bw -
                (static_cast<int>(buttons.size()) - 1) * gap;
        for (const auto& spec : buttons) {
            res::ItemTemplate item{
                spec.id == res::IDOK ? res::Kind::DefPush : res::Kind::PushButton,
                spec.id,
                spec.text,
                0,
                0,
                0,
                0,
                res::WS_TABSTOP};
            QWidget* button = CreateControlWidget(w, item, QRect(x, y, bw, bh));
            // After the pages, in their order: OK before Cancel.
            QWidget::setTabOrder(previous, button);
            previous = button;
            x += bw + gap;
        }
        client.setHeight(y + bh + margin_y);
        w->setFixedSize(client);
    } else {
        w->resize(client);
    }
    modal_run_.Reset();
    active_ = -1;
    return true;
}

// Does not ask the page being left; the callers do that first. A page that refuses in OnSetActive
// keeps the window just made for it, so it still gets the sheet's OnOK or OnCancel.
bool PropertySheet::Activate(int index) {
    PropertyPage* page = GetPage(index);
    QTabWidget* tabs = TabControl();
    if (!page || !tabs) return false;
    if (!page->IsWindow()) {
        QWidget* container = tabs->widget(index);
        if (!page->CreateChild(container)) return false;
        page->widget()->show();
        // A page made after the buttons joined the chain at its end.
        OrderSheetTabChain(*this);
    }
    if (!page->OnSetActive()) return false;
    active_ = index;
    // Moving the tab emits currentChanged; the flag makes TabChanged ignore it.
    switching_ = true;
    tabs->setCurrentIndex(index);
    switching_ = false;
    if (Wnd help = Item(res::IDHELP); help.IsWindow()) help.Enable(page->HasHelp());
    return true;
}

// Before the window exists the index is only stored as the start page, and no page is asked.
bool PropertySheet::SetActivePage(int index) {
    if (!GetPage(index)) return false;
    if (!window_) {
        start_page_ = index;
        return true;
    }
    if (index == active_) return true;
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return false;
    const int previous = active_;
    if (Activate(index)) return true;
    // The previous page has already agreed to leave, so it is activated again in full, with its
    // OnSetActive.
    if (previous >= 0) Activate(previous);
    return false;
}

// The tab control has already moved when this runs, so a refusal must move it back. If the user
// goes from tab 0 to 2 and page 0 refuses, active_ stays 0 and the tab is set to 0 again under
// switching_.
void PropertySheet::TabChanged(int index) {
    if (switching_ || index == active_) return;
    const int previous = active_;
    bool moved = false;
    if (PropertyPage* current = GetActivePage(); !current || current->OnKillActive())
        moved = Activate(index);
    if (!moved && previous >= 0) {
        switching_ = true;
        TabControl()->setCurrentIndex(previous);
        switching_ = false;
    }
}

int PropertySheet::DoModal() {
    if (!MakeWindow(parent_, false)) return kDialogNotRun;
    const auto init = [this] {
        // The clamp turns start page 7 of 3 pages into 2, and -1 into 0. If that page refuses, the
        // first one is tried.
        if (!Activate(std::clamp(start_page_, 0, GetPageCount() - 1))) Activate(0);
        OnInitDialog();
    };
    const auto describe = [this] {
        test::ModalCtx ctx;
        ctx.kind = "sheet";
        ctx.caption = Caption();
        ctx.name = "sheet \"" + Caption() + "\"";
        ctx.sheet = this;
        ctx.ender = [this](int code) { EndDialog(code); };
        return ctx;
    };
    const int code = modal_run_.Run(window_, init, describe);
    DestroyWindow();
    return code;
}

// Qt deletes the child window along with its parent; window_ is a QPointer and then reads null.
bool PropertySheet::Create(QWidget* parent) {
    if (!MakeWindow(parent, true)) return false;
    if (!Activate(std::clamp(start_page_, 0, GetPageCount() - 1))) Activate(0);
    OnInitDialog();
    window_->show();
    return true;
}

void PropertySheet::DestroyWindow() {
    if (!window_) return;
    for (PropertyPage* page : pages_) page->DestroyWindow();
    QWidget* w = window_.data();
    SetControlHost(w, nullptr);
    // Cleared before the window is hidden and deleted, so a call that comes in meanwhile finds no
    // window.
    window_ = nullptr;
    w->hide();
    // Inside one of its own notifications the window is still on the call stack.
    if (notify_depth_ > 0)
        w->deleteLater();
    else
        delete w;
    active_ = -1;
}

void PropertySheet::EndDialog(int code) {
    modal_run_.End(code);
    // The cast holds only for the SheetWindow that DoModal makes; a sheet made with Create has a
    // plain QWidget, which the IsModal test keeps out.
    if (window_ && modal_run_.IsModal()) static_cast<QDialog*>(window_.data())->done(code);
}

void PropertySheet::PressButton(int id) {
    if (!window_) return;
    // The zero timer fires from the event loop, after the caller has returned. With the window as
    // its context, the press is dropped if the window is destroyed first.
    QTimer::singleShot(0, window_.data(),
                       [this, id] { Notify(Item(id).widget(), id, BN_CLICKED); });
}

void PropertySheet::SetTabImage(int tab, int image) {
    QTabWidget* tabs = TabControl();
    if (!tabs || tab < 0 || tab >= tabs->count()) return;
    if (image >= 0 && image < static_cast<int>(images_.size())) {
        // The icon size belongs to the whole tab control, so the image set last decides it for
        // every tab.
        tabs->setIconSize(images_[image].size());
        tabs->setTabIcon(tab, QIcon(images_[image]));
    } else {
        tabs->setTabIcon(tab, QIcon());
    }
}

void PropertySheet::SetCaption(std::string_view caption) {
    // Both copies are kept: Caption reads the window's title while there is a window and caption_
    // once it is gone.
    caption_ = std::string(caption);
    if (window_) window_->setWindowTitle(Qs(caption));
}

std::string PropertySheet::Caption() const {
    return window_ ? Ansi(window_->windowTitle()) : caption_;
}

// The depth tells DestroyWindow to put off the delete while a command runs. It is counted down
// after OnCommand, so a command must not delete the sheet object itself.
void PropertySheet::Notify(QWidget* from, int id, int code) {
    ++notify_depth_;
    OnCommand(id, code);
    --notify_depth_;
}

bool PropertySheet::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
        case res::IDOK: {
            // The active page can refuse here, before any page has been told OnOK; the sheet then
            // stays open.
            if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive())
                return true;
            for (PropertyPage* page : pages_)
                if (page->IsWindow()) page->OnOK();
            EndDialog(res::IDOK);
            return true;
        }
        // Cancel cannot be refused: OnKillActive is not asked.
        case res::IDCANCEL:
            for (PropertyPage* page : pages_)
                if (page->IsWindow()) page->OnCancel();
            EndDialog(res::IDCANCEL);
            return true;
        case res::IDHELP:
            if (PropertyPage* current = GetActivePage(); current && current->HasHelp())
                current->OnHelp();
            return true;
        default:
            return false;
    }
}

// Enter does nothing while OK is disabled.
void PropertySheet::KeyEnter() {
    Wnd ok = Item(res::IDOK);
    if (ok.IsWindow() && ok.IsEnabled()) Notify(ok.widget(), res::IDOK, BN_CLICKED);
}

}  // namespace plat
