// CFrame: the main window of every framework program. Builds the tool bar (images for the
// screen's scale, two text buttons: the Message Center drop-down and the upgrade notice) and
// the status bar from the program's identity, keeps a minimum size in dialog units, writes its
// placement to section "Windows" when it closes (and applies it at start), and carries the
// busy-modal state of the busy window. The Message Center and upgrade buttons show the status
// service's news through a news source (FrameNews). Texts are Windows-1252.
#pragma once

#include "framework/command_ids.h"
#include "platform/ui/frame_window.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBusy;

// The tool bar of every program.
inline constexpr int kFrameToolBarId = 100;
// Image strips of the tool bar (24, 32, 48 pixels) and the menus (16, 24, 32, 48).
inline constexpr int kToolStrip24 = 25002;
inline constexpr int kMenuStrip16 = 25001;
// Marker of unread news items: the small one, then 16, 24, 32, 48 pixels.
inline constexpr int kNewsMarkerSmall = 25020;
inline constexpr int kNewsMarker16 = 25021;

// One news item as the Message Center shows it.
struct FrameNewsItem {
    int iden = -1;
    int type = 0;  // 1 critical
    bool kill = false;
    std::string text;
    std::string href;
};

// Where the frame reads the news: items (false: no list was ever fetched), the advertised
// version and the account code of the configured account identity.
struct FrameNews {
    std::function<bool(std::vector<FrameNewsItem>* items)> items;
    std::function<std::string()> version;
    std::function<std::string()> account;
};

// Installs the news source of every frame; a source without a function (FrameNews{}) reads the
// status service's answer (comm/news.h) and the configured account (foundation/account.h).
void Frame_SetNews(FrameNews news);

// Shows one page in the browser dialog: title, address, and the check box (null: none). 0
// when closed with OK. Tests replace it to see what a news item opens.
using FrameBrowserFn = std::function<int(const char* title, const char* url, int* no_show)>;
void Frame_SetBrowser(FrameBrowserFn browser);

class CFrame : public plat::FrameWindow {
public:
    CFrame();
    ~CFrame() override;

    // Hooks the program may fill.
    // Smallest (and, when positive, largest) size in dialog units; the maxima come in as -1.
    virtual void GetMinimumSize(int* min_width, int* min_height, int* max_width, int* max_height);
    // May replace the size start-up is about to apply (width -1: none stored).
    virtual void GetDefaultSize(int* width, int* height) {}
    // The window style used when the frame is made.
    virtual uint32_t AdjustStyle(uint32_t style) { return style; }

    // The caption is the short name; a program without a document type shows no document.
    bool LoadFrame(int resource_id, uint32_t style, QWidget* parent, CreateContext* ctx) override;

    // Shows the status bar when "Windows"/"Statusbar.Visible" is TRUE, else hides it; always
    // shows the tool bar.
    void ShowStatusBar();

    // Places the (hidden) frame from section "Windows": the stored size (or the hook's, or
    // 400 x 300), then the stored position kept at least max(150, desktop width / 5) pixels
    // on the desktop, or centred when none is stored.
    void PlaceWindow();

    // Writes the placement and bars to section "Windows" (what the close does).
    void SavePlacement();

    // non-zero: the busy window holds the frame (no input, wait cursor); zero frees it.
    void SetBusyModal(int on);
    using plat::FrameWindow::SetBusyModal;
    int GetBusyModal() const { return IsBusyModal() ? 1 : 0; }
    // Lets the busy window hold this frame busy-modal (input to the busy window itself stays
    // free). The busy window must not outlive the frame with the hook set.
    void AttachBusy(CBusy* busy);

    // Refreshes the upgrade button from the advertised version.
    void UpdateUpgradeButton();
    // Refreshes the Message Center button; with pop_up shows the unread critical items.
    void UpdateMessageCenter(int pop_up);
    // Shows one item's page; marks it read unless ask and the check box ended clear.
    void ShowNewsItem(const FrameNewsItem& item, int ask);
    // The drop-down of the Message Center button.
    void OnNewsDropDown();

    // The page address of an item (never longer than 1,027 characters).
    static std::string NewsAddress(const FrameNewsItem& item);
    // True when the item has been read ("News"/<id> exists).
    static bool IsNewsRead(const FrameNewsItem& item);

    // The drop-down's items as last built (tests).
    const std::vector<plat::res::MenuItem>& NewsMenu() const { return news_menu_; }

protected:
    int OnCreate() override;
    void OnClose() override;
    void GetMinMaxSize(QSize& min, QSize& max) override;
    void OnDestroy() override;

private:
    void LoadImages();
    std::vector<plat::res::MenuItem> news_menu_;
    std::vector<std::string> news_texts_;
};

// The grey copy of a 32-bit image: every pixel's four bytes (the alpha one too) become
// g = truncation of 0.21 x red + 0.72 x green + 0.07 x blue in single precision. A new image.
QImage ConvertToMonocrom(const QImage& image);

// The image of a resource stretched by the scale factors (small-icon size / 16 each, a
// factor below 2 counting as 1). A new image; null when the resource is missing.
QImage Bitmap_LoadStretched(int resource_id);
QImage Bitmap_Stretch(const QImage& image);

// 1: the warning sound; 2: the error sound; other kinds nothing.
void Sound_Beep(int kind);

// The visible-margin rule of the frame's placement on a desktop of desk_width x desk_height:
// m = max(150, desk_width / 5); a window left of or above m is moved so that m pixels show;
// one right of or below the desktop less m is moved back.
void Frame_FitOnDesktop(int* x, int* y, int width, int height, int desk_width, int desk_height);
