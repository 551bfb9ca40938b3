/*
 * Runs the main window of a program: its bars and images, its placement on the screen and its news
 * buttons. OnCreate builds the bars and registers the frame for news. When news arrives,
 * RefreshFromNews has that frame show pop-up items, count unread ones and update the upgrade
 * button. News, version and account come from the functions set by Frame_SetNews, or from the
 * services where none is set. Settings link separate runs: SavePlacement writes what PlaceWindow
 * and ShowStatusBar read, and a key in "News" marks an item as read.
 */
#include "framework/frame.h"

#include "comm/http.h"
#include "comm/news.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_version.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/window_settings.h"
#include "framework/browser.h"
#include "framework/busy.h"
#include "framework/command_images.h"
#include "framework/dpi.h"
#include "platform/core/encoding.h"
#include "platform/ui/app.h"
#include "platform/ui/popup.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// The dock bar a top-docked tool bar sits in.
constexpr int kDockBarTop = 59419;
// Longest page address of a news item.
constexpr size_t kNewsAddressChars = 1027;

// A function-local static exists from its first use, so Frame_SetNews may be called at any point
// in start-up.
FrameNews& News() {
    static FrameNews news;
    return news;
}

FrameBrowserFn& Browser() {
    static FrameBrowserFn browser;
    return browser;
}

// A null no_show passes through to the browser and means that no choice is offered to the user.
int RunBrowser(const char* title, const char* url, int* no_show) {
    if (Browser()) return Browser()(title, url, no_show);
    CBrowser browser;
    return browser.Run(title, url, nullptr, no_show);
}

// The status service's answer: texts and links come as UTF-8 and are shown in code page 1252.
bool ServiceNews(std::vector<FrameNewsItem>* items) {
    // Null means the service has no answer, which is reported as false. An answer without items is
    // true with an empty list.
    const std::vector<NewsYell>* yells = News_GetYells();
    if (!yells) return false;
    for (const NewsYell& yell : *yells)
        items->push_back({yell.iden, yell.type, yell.kill, plat::Utf8ToAnsi(yell.text),
                          plat::Utf8ToAnsi(yell.href)});
    return true;
}

bool NewsItems(std::vector<FrameNewsItem>* items) {
    // Cleared here because the sources append to the list.
    items->clear();
    return News().items ? News().items(items) : ServiceNews(items);
}

std::string NewsVersion() {
    if (News().version) return News().version();
    const char* version = News_GetVersion();
    // An empty version keeps the upgrade button hidden.
    return version ? version : "";
}

std::string NewsAccount() {
    if (News().account) return News().account();
    const char* account = Account_GetCode();
    return account ? account : "";
}

// The news thread's refresh: the frame that registered it shows what arrived.
CFrame* g_news_frame = nullptr;

void RefreshFromNews(void*) {
    // The frame may already be gone when a late refresh arrives.
    if (!g_news_frame) return;
    g_news_frame->UpdateMessageCenter(1);
    g_news_frame->UpdateUpgradeButton();
}

// Images are drawn only on systems and screens that show them well.
bool ImagesShown(QWidget* window) {
    // Code 207 and lower ones get no images, nor do screens below 16 colour bits.
    return Os_GetKind() > 207 && Dpi_GetColorBits(window) >= 16;
}

int ToolImageSize() {
    // Scaling 100 turns the combined scale into a percentage: 144 dpi with both other scales at 1
    // gives 150 and so 24 pixels, 192 dpi gives 200 and 32, 240 dpi gives 250 and 48.
    const int scale = Dpi_Scale(100);
    if (scale <= 150) return 24;
    if (scale <= 200) return 32;
    return 48;
}

int MenuImageSize() {
    const int scale = Dpi_Scale(100);
    // The 16 pixel strip is used at exactly 100, because the menu has one size more than the tool
    // bar; 125 already takes 24.
    if (scale == 100) return 16;
    if (scale <= 150) return 24;
    if (scale <= 200) return 32;
    return 48;
}

// The strips for 24, 32 and 48 pixels must keep consecutive resource ids, as the larger two are
// reached by adding to the first.
int StripForSize(int size) {
    switch (size) {
        case 16:
            return kMenuStrip16;
        case 24:
            return kToolStrip24;
        case 32:
            return kToolStrip24 + 1;
        default:
            return kToolStrip24 + 2;
    }
}

// The four marker sizes also need consecutive ids. A scale of 150 lies between 125 and 175 and
// picks the second.
int NewsMarker(QWidget* window) {
    if (!ImagesShown(window)) return kNewsMarkerSmall;
    const int scale = Dpi_Scale(100);
    if (scale <= 125) return kNewsMarker16;
    if (scale <= 175) return kNewsMarker16 + 1;
    if (scale <= 225) return kNewsMarker16 + 2;
    return kNewsMarker16 + 3;
}

}  // namespace

// Replaces the whole set at once, so passing an empty FrameNews brings the services back. Frames
// already open show the change at their next update.
void Frame_SetNews(FrameNews news) {
    News() = std::move(news);
}

void Frame_SetBrowser(FrameBrowserFn browser) {
    Browser() = std::move(browser);
}

// Moves a window just far enough that part of it stays within reach. The margin is a fifth of the
// desktop width but at least 150 pixels, so a width of 1920 gives 384.
void Frame_FitOnDesktop(int* x, int* y, int width, int height, int desk_width, int desk_height) {
    // One margin, taken from the width, serves both directions. Stored values come from a file
    // anyone may edit: the sums are taken wide so that no value can overflow them.
    const long long m = std::max(150, desk_width / 5);
    long long nx = *x;
    long long ny = *y;
    // With a margin of 384, a window 800 wide stored at x -1000 would end at -200, so it moves to
    // -416 and 384 pixels of it show.
    if (nx + width < m) nx = m - width;
    if (ny + height < m) ny = m - height;
    // The far limit comes last and so wins on a desktop too small for both rules. At a width of
    // 1920, x 5000 becomes 1536.
    nx = std::min(nx, desk_width - m);
    ny = std::min(ny, desk_height - m);
    *x = static_cast<int>(std::clamp<long long>(nx, INT_MIN, INT_MAX));
    *y = static_cast<int>(std::clamp<long long>(ny, INT_MIN, INT_MAX));
}

// Works on its own copy: scanLine detaches the shared pixels, so the caller's image stays
// unchanged.
QImage ConvertToMonocrom(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < grey.height(); ++row) {
        auto* pixel = reinterpret_cast<uint32_t*>(grey.scanLine(row));
        for (int col = 0; col < grey.width(); ++col) {
            const uint32_t v = pixel[col];
            const float b0 = static_cast<float>(v & 0xFF);
            const float b1 = static_cast<float>((v >> 8) & 0xFF);
            const float b2 = static_cast<float>((v >> 16) & 0xFF);
            // In ARGB32 the lowest byte is blue and the third is red. The weights add up to 1, so
            // the sum stays within a byte.
            const float sum = 0.21f * b2 + 0.72f * b1 + 0.07f * b0;
            const uint32_t g = static_cast<uint32_t>(sum) & 0xFF;
            // The grey value also fills the alpha byte. Opaque green 0xFF00FF00 gives 183 and
            // becomes 0xB7B7B7B7, while a pixel of all zeros stays transparent.
            pixel[col] = g | (g << 8) | (g << 16) | (g << 24);
        }
    }
    return grey;
}

QImage Bitmap_Stretch(const QImage& image) {
    static const int fx = [] {
        // Whole factors only: small icons of 16 or 24 pixels give 1, 32 gives 2 and 48 gives 3.
        // The style is asked once, on the first call, so the application object must exist by
        // then.
        const int f = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) / 16;
        return f < 2 ? 1 : f;
    }();
    static const int fy = fx;  // the small icon is square
    if (image.isNull()) return QImage();
    return image.scaled(image.width() * fx, image.height() * fy, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

QImage Bitmap_LoadStretched(int resource_id) {
    const QPixmap pixmap = plat::res::LoadImage(resource_id);
    if (pixmap.isNull()) return QImage();
    return Bitmap_Stretch(pixmap.toImage());
}

void Sound_Beep(int kind) {
    if (kind == 1 || kind == 2) plat::Beep();
}

// ---- CFrame

CFrame::CFrame() {
    // The news is fetched anew at each update, so the button's state follows the source without a
    // stored copy.
    OnUpdate(kCmdMessageCenter, [](plat::CmdUI& ui) {
        std::vector<FrameNewsItem> items;
        ui.Enable(NewsItems(&items) && !items.empty());
    });
    OnUpdateRange(ID_NEWS_FIRST, ID_NEWS_LAST, [](plat::CmdUI& ui) { ui.Enable(true); });
}

CFrame::~CFrame() {
    // OnDestroy may already have run; a second call finds the frame no longer registered and does
    // nothing.
    OnDestroy();
}

void CFrame::OnDestroy() {
    // A newer frame may have taken over the registration, and closing an older one must not cut it
    // off.
    if (g_news_frame != this) return;
    g_news_frame = nullptr;
    News_SetRefreshCallback(nullptr, nullptr);
}

void CFrame::GetMinimumSize(int* min_width, int* min_height, int*, int*) {
    *min_width = 250;
    *min_height = 100;
}

void CFrame::GetMinMaxSize(QSize& min, QSize& max) {
    int min_w = 0;
    int min_h = 0;
    int max_w = -1;
    int max_h = -1;
    GetMinimumSize(&min_w, &min_h, &max_w, &max_h);
    // GetMinimumSize speaks in dialog units, so the last dialog layout sets the pixel size. At
    // 1.75 pixels per unit a width of 250 becomes 438.
    min = QSize(Dpi_DialogUnitsToPixelsX(min_w), Dpi_DialogUnitsToPixelsY(min_h));
    // A maximum that is not positive means no limit and is passed on as -1, without conversion.
    max = QSize(max_w > 0 ? Dpi_DialogUnitsToPixelsX(max_w) : -1,
                max_h > 0 ? Dpi_DialogUnitsToPixelsY(max_h) : -1);
}

bool CFrame::LoadFrame(int resource_id, uint32_t style, QWidget* parent, CreateContext* ctx) {
    SetTitle(Str_OrEmpty(Appl_GetShortName()));
    uint32_t adjusted = AdjustStyle(style);
    // Without a document type there is no document name worth adding to the window title.
    if (Appl_CheckDocumentType() != kStatusOk) adjusted &= ~plat::FWS_ADDTOTITLE;
    return plat::FrameWindow::LoadFrame(resource_id, adjusted, parent, ctx);
}

int CFrame::OnCreate() {
    // Both bars must exist before anything below touches them, so a failure of either refuses the
    // window.
    if (!CreateStatusBar(Appl_GetIndicators())) return kCreateRefused;
    if (!CreateToolBar(kFrameToolBarId)) return kCreateRefused;
    plat::ToolBar& bar = GetToolBar();
    bar.widget()->setFont(Dpi_GetDialogFont());
    LoadImages();
    bar.widget()->setWindowTitle(plat::Qs(Str_OrEmpty(Appl_GetShortName())));
    const std::vector<plat::CommandId> buttons = bar.Buttons();
    auto has = [&](plat::CommandId id) {
        return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
    };
    // A program's tool bar may lack the news buttons, so they are set up only where present. They
    // start hidden and appear once an update finds something to show.
    if (has(kCmdMessageCenter)) {
        bar.SetButtonText(kCmdMessageCenter, "  No Messages");
        bar.SetDropDown(kCmdMessageCenter, [this] { OnNewsDropDown(); });
        bar.ShowButton(kCmdMessageCenter, false);
    }
    if (has(kCmdUpgrade)) {
        bar.SetButtonText(kCmdUpgrade, "  Upgrade Available! ");
        bar.ShowButton(kCmdUpgrade, false);
    }
    // The news thread refreshes the buttons of the newest frame when the status arrives.
    g_news_frame = this;
    // Registered after the frame pointer is set, so a refresh finds its frame.
    News_SetRefreshCallback(RefreshFromNews, nullptr);
    return kCreateGoOn;
}

void CFrame::LoadImages() {
    // Leaves both the tool bar and the menus without images.
    if (!ImagesShown(widget())) return;
    plat::ToolBar& bar = GetToolBar();
    const int size = ToolImageSize();
    const QPixmap strip = plat::res::LoadImage(StripForSize(size));
    QPixmap disabled;
    // Screens below 32 bits pass an empty pixmap, so no grey strip is supplied for disabled
    // buttons.
    if (!strip.isNull() && Dpi_GetColorBits(widget()) >= 32)
        disabled = QPixmap::fromImage(ConvertToMonocrom(strip.toImage()));
    bar.SetImages(strip, disabled, size);
    // Leaves 7 pixels around the image: 24 pixel images get buttons of 31.
    bar.SetButtonSize(size + 7);
    // The desktop's own images where its icon theme has the command's.
    CommandImages_UseDesktopTheme();
    if (QToolBar* tools = bar.widget()) {
        for (QAction* action : tools->actions()) {
            // Separators carry no command, and buttons flagged as text keep their look.
            if (action->isSeparator() || action->property("qmk_text").toBool()) continue;
            const QIcon themed = CommandImages_ThemeIcon(plat::CommandId{action->data().toInt()});
            if (!themed.isNull()) action->setIcon(themed);
        }
    }

    const int* ids = Appl_GetMenuBitmapIds();
    if (!ids) return;
    const int menu_size = MenuImageSize();
    const int menu_strip = StripForSize(menu_size);
    // The list ends at -1, and n is also the position of the image in the strip. An id without a
    // menu action must therefore still use up its place.
    for (int n = 0; ids[n] != -1; ++n) {
        const plat::CommandId id{ids[n]};
        QAction* action = MenuAction(id);
        if (!action) continue;
        const QIcon themed = CommandImages_ThemeIcon(id);
        const QPixmap square = plat::res::ImageFromStrip(menu_strip, n, menu_size);
        if (!themed.isNull())
            action->setIcon(themed);
        else if (!square.isNull())
            action->setIcon(QIcon(square));
    }
}

// The status bar follows its stored setting, while the tool bar is shown whatever was stored for
// it.
void CFrame::ShowStatusBar() {
    ShowControlBar(plat::AFX_IDW_STATUS_BAR, Setting_GetBool("Windows", "Statusbar.Visible") != 0);
    ShowControlBar(plat::AFX_IDW_TOOLBAR, true);
}

void CFrame::PlaceWindow() {
    QMainWindow* window = widget();
    if (!window) return;
    const bool has_position = Setting_Exists("Windows", "Main.X") != 0;
    int x = has_position ? Setting_GetInt("Windows", "Main.X") : 0;
    int y = has_position ? Setting_GetInt("Windows", "Main.Y") : 0;
    int width = -1;
    int height = -1;
    // Main.Width stands for both sizes: when it is missing, the height is not read either.
    if (Setting_Exists("Windows", "Main.Width")) {
        width = Setting_GetInt("Windows", "Main.Width");
        height = Setting_GetInt("Windows", "Main.Height");
    }
    // The hook sees the stored size, or -1 when there is none, and may replace it. If the width is
    // still -1 afterwards, 400 by 300 applies.
    GetDefaultSize(&width, &height);
    if (width == -1) {
        width = 400;
        height = 300;
    }
    // Resized before it is moved, because both centring and fitting need the size the window
    // really has.
    window->resize(width, height);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    if (!has_position) {
        // On a 1024 by 768 desktop a window of 400 by 300 lands at 312, 234.
        window->move(desk.x() + (desk.width() - window->width()) / 2,
                     desk.y() + (desk.height() - window->height()) / 2);
        return;
    }
    // The size the window took (its limits may have changed the stored one).
    Frame_FitOnDesktop(&x, &y, window->width(), window->height(), desk.x() + desk.width(),
                       desk.y() + desk.height());
    window->move(x, y);
}

void CFrame::SavePlacement() {
    QMainWindow* window = widget();
    if (!window) return;
    const bool maximized = window->isMaximized();
    Setting_SetBool("Windows", "Main.Maximized", maximized ? 1 : 0);
    // A maximized window would store the size of the screen, so the last normal position and size
    // are kept instead.
    if (!maximized) {
        Setting_SetInt("Windows", "Main.X", window->x());
        Setting_SetInt("Windows", "Main.Y", window->y());
        Setting_SetInt("Windows", "Main.Width", window->width());
        Setting_SetInt("Windows", "Main.Height", window->height());
    }
    if (QToolBar* bar = GetToolBar().widget()) {
        // isHidden reports whether the bar itself was hidden, so the state of the window around it
        // does not count.
        Setting_SetBool("Windows", "Toolbar.Visible", bar->isHidden() ? 0 : 1);
        // The bar never floats here: it stays docked at the top.
        Setting_SetBool("Windows", "Toolbar.Floating", 0);
        const QRect r = bar->geometry();
        Setting_SetInt("Windows", "Toolbar.Docked.Left", r.left());
        Setting_SetInt("Windows", "Toolbar.Docked.Top", r.top());
        // QRect::right() is one less than left plus width, so the edges are summed by hand to
        // store the outer ones.
        Setting_SetInt("Windows", "Toolbar.Docked.Right", r.left() + r.width());
        Setting_SetInt("Windows", "Toolbar.Docked.Bottom", r.top() + r.height());
        Setting_SetInt("Windows", "Toolbar.Docked.Id", kDockBarTop);
    }
    if (QStatusBar* bar = GetStatusBar().widget())
        Setting_SetBool("Windows", "Statusbar.Visible", bar->isHidden() ? 0 : 1);
}

void CFrame::OnClose() {
    // The hook (print preview) decides first; it is cleared when the close goes on.
    if (!AskCloseHook()) return;
    // Read from the live widget, so it is stored before the base class goes on with the close.
    SavePlacement();
    plat::FrameWindow::OnClose();
}

void CFrame::SetBusyModal(int on) {
    plat::FrameWindow::SetBusyModal(on != 0, nullptr);
}

void CFrame::AttachBusy(CBusy* busy) {
    if (!busy) return;
    // The hook keeps plain pointers to the frame and the busy window, so both must outlive its
    // use. The busy window's widget is looked up when the hook runs, not when it is attached.
    busy->SetBusyModalHook(
        [this, busy](bool on) { plat::FrameWindow::SetBusyModal(on, busy->widget()); });
}

// The key's existence is what counts; the date stored under it is not looked at. Item 42 is read
// once "42" exists in "News".
bool CFrame::IsNewsRead(const FrameNewsItem& item) {
    const std::string key = std::to_string(item.iden);
    return Setting_Exists("News", key.c_str()) != 0;
}

std::string CFrame::NewsAddress(const FrameNewsItem& item) {
    std::string user_win;
    // The user name is sent only with the user's consent in the settings; otherwise user_win stays
    // in the address with no value.
    if (Setting_GetBool("Privacy", "Send User"))
        user_win = Str_OrEmpty(Setting_GetString("Privacy", "User Name"));
    const std::string account = NewsAccount();
    // The user texts are escaped, as the status request escapes them, so no name can change
    // what the address asks.
    std::string address = item.href + "?appl=" + Str_OrEmpty(Appl_GetShortName()) +
                          "&vers=" + Str_OrEmpty(Appl_GetVersion(0)) +
                          "&acct=" + Http_Escape(account.c_str()) +
                          "&user_win=" + Http_Escape(user_win.c_str()) +
                          "&user_qmk=" + Http_Escape(Appl_GetEnterpriseUser());
    // An address over the limit loses its end, so user_qmk, which comes last, is cut first.
    if (address.size() > kNewsAddressChars) address.resize(kNewsAddressChars);
    return address;
}

// ask tells an item that pops up by itself from one the user picked. A picked item is marked as
// read in any case, a popped-up one only if the box, preset from kill, is still set when the
// browser returns.
void CFrame::ShowNewsItem(const FrameNewsItem& item, int ask) {
    const std::string address = NewsAddress(item);
    int check = item.kill ? 1 : 0;
    Log_Write(3, "NEWS: Showing item %d", item.iden);
    RunBrowser(Appl_GetShortName(), address.c_str(), ask ? &check : nullptr);
    if (!ask || check) {
        const std::string key = std::to_string(item.iden);
        Setting_SetString("News", key.c_str(), Date_Format(Date_Today(), 2).c_str());
    }
}

void CFrame::UpdateUpgradeButton() {
    plat::ToolBar& bar = GetToolBar();
    const std::string version = NewsVersion();
    // A long version text is cut to fit the buffer. The text is set even when the button then
    // stays hidden.
    char text[128];
    std::snprintf(text, sizeof text, "  Upgrade to %s! ", version.c_str());
    bar.SetButtonText(kCmdUpgrade, text);
    bar.ShowButton(kCmdUpgrade,
                   !version.empty() && Str_VersionOrder(Appl_GetVersion(0), version.c_str()) == 1);
}

void CFrame::UpdateMessageCenter(int pop_up) {
    plat::ToolBar& bar = GetToolBar();
    std::vector<FrameNewsItem> items;
    // A source without an answer and an empty list look the same to the user: the button goes
    // away.
    if (!NewsItems(&items) || items.empty()) {
        bar.SetButtonText(kCmdMessageCenter, "  No Messages");
        bar.ShowButton(kCmdMessageCenter, false);
        UpdateCommandUI();
        if (bar.widget()) bar.widget()->repaint();
        return;
    }
    if (pop_up) {
        // The list is a local copy, so news that arrives while an item is on show cannot disturb
        // the loop.
        for (const FrameNewsItem& item : items)
            if (item.type == 1 && !IsNewsRead(item) && Popups_IsEnabled("Message Center"))
                ShowNewsItem(item, 1);
    }
    // Counted after the pop-ups, since those may just have marked items as read. With three new
    // items, one of them read in its pop-up, the text says 2.
    int unread = 0;
    for (const FrameNewsItem& item : items) unread += IsNewsRead(item) ? 0 : 1;
    char text[64];
    if (unread == 0)
        std::snprintf(text, sizeof text, "  No Unread Messages");
    else if (unread == 1)
        std::snprintf(text, sizeof text, "  One Unread Message");
    else
        std::snprintf(text, sizeof text, "  %d Unread Messages", unread);
    bar.SetButtonText(kCmdMessageCenter, text);
    bar.ShowButton(kCmdMessageCenter, true);
    UpdateCommandUI();
    if (bar.widget()) bar.widget()->repaint();
}

void CFrame::OnNewsDropDown() {
    std::vector<FrameNewsItem> items;
    if (!NewsItems(&items) || items.empty()) return;
    const int marker = NewsMarker(widget());
    news_texts_.clear();
    news_menu_.clear();
    // The menu entries point into these strings. Without the reserve a growing vector would move
    // them and leave earlier pointers dangling.
    news_texts_.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        news_texts_.push_back(items[i].text);
        // The first eight items count up from ID_NEWS_FIRST and the rest from ID_NEWS_MORE, so
        // item 9 gets ID_NEWS_MORE + 1.
        const plat::CommandId id =
            i < 8 ? ID_NEWS_FIRST + static_cast<int>(i) : ID_NEWS_MORE + static_cast<int>(i - 8);
        plat::res::MenuItem entry{id, news_texts_.back().c_str()};
        if (!IsNewsRead(items[i])) entry.image_id = marker;
        news_menu_.push_back(entry);
    }
    const QRect button = GetToolBar().ButtonScreenRect(kCmdMessageCenter);
    const plat::CommandId chosen = plat::TrackPopup(news_menu_, button.bottomLeft(), widget());
    if (chosen == plat::kNoCommand) return;
    // Reverses the numbering above: ID_NEWS_MORE + 1 gives 8 + 1, item 9 again. An id below
    // ID_NEWS_FIRST wraps to a huge index, which the range check rejects.
    const size_t index = chosen >= ID_NEWS_MORE ? 8 + static_cast<size_t>(chosen - ID_NEWS_MORE)
                                                : static_cast<size_t>(chosen - ID_NEWS_FIRST);
    if (index >= items.size()) return;
    // Uses the same list the menu was built from, so the index fits even if news arrived while the
    // menu was open.
    ShowNewsItem(items[index], 0);
    // Recounts the unread items without starting pop-ups.
    UpdateMessageCenter(0);
}
