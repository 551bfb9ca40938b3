// The main frame of the test program: placement with the visible margin, size limits in dialog
// units, tool-bar and menu images per scale, the Message Center and upgrade buttons fed by a
// news source, the grey image, the close that writes the placement, routing end to end.
#include "framework/frame.h"
#include "comm/news.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/busy.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "framework/tests/test_program.h"
#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/text.h"
#include "testsupport/clock_override.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace test = plat::test;

namespace {

// One call to the browser as the hook saw it. Null texts are stored as empty ones; check_in is the
// value the check box started with, or -1 when the caller offered none.
struct BrowserCall {
    std::string title;
    std::string url;
    bool has_check;
    int check_in;
};

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        Popups_Enable(1);  // a switch case elsewhere in the process may have turned them off
        tp::Setup();
        tp::Calls().clear();
        plat::SetAppCommandTarget(&app_);
        // Instead of showing a page the hook records the call, then writes browser_sets_check_
        // back as the user's answer to the check box. It must be in place before a test asks for
        // pop-ups.
        Frame_SetBrowser([this](const char* title, const char* url, int* no_show) {
            calls_.push_back(
                {title ? title : "", url ? url : "", no_show != nullptr, no_show ? *no_show : -1});
            if (no_show) *no_show = browser_sets_check_;
            return 0;
        });
        Open();
    }
    void TearDown() override {
        // The frame goes first, while the hooks and the command target it may use are still set;
        // only then are they cleared.
        tpl_.reset();
        Frame_SetNews({});
        Frame_SetBrowser({});
        News_Reset();
        Popups_Enable(1);
        plat::SetAppCommandTarget(nullptr);
    }
    void Open() {
        // The old document and frame are dropped before new ones are made. Tests that change the
        // scale, the icon theme or the program's identity call Open again so that a new frame
        // picks the change up; pointers taken from the old frame are then no longer valid.
        tpl_.reset();
        tpl_ = tp::MakeTemplate();
        doc_ = static_cast<tp::TpDoc*>(tpl_->OpenDocumentFile(nullptr, false));
        ASSERT_NE(doc_, nullptr);
        frame_ = static_cast<tp::TpFrame*>(tpl_->GetFrame());
    }
    void SetNews(std::vector<FrameNewsItem> items, bool have = true, std::string version = "") {
        news_ = std::move(items);
        have_news_ = have;
        version_ = std::move(version);
        // The callbacks read the members when they are called, not now. The first returns
        // have_news_, which separates "no list" from an empty list; the second gives the
        // advertised version and the third the account.
        Frame_SetNews({[this](std::vector<FrameNewsItem>* out) {
                           *out = news_;
                           return have_news_;
                       },
                       [this] { return version_; }, [] { return std::string("ACCT1"); }});
    }
    static void MarkRead(int iden) {
        // An item counts as read when the News section has an entry under its number; the value is
        // the date as year, month and day.
        Setting_SetString("News", std::to_string(iden).c_str(), "20260101");
    }

    tp::TpApp app_;
    std::unique_ptr<plat::SingleDocTemplate> tpl_;
    tp::TpDoc* doc_ = nullptr;
    tp::TpFrame* frame_ = nullptr;
    std::vector<BrowserCall> calls_;
    int browser_sets_check_ = 0;
    std::vector<FrameNewsItem> news_;
    bool have_news_ = false;
    std::string version_;
};

TEST(FramePlacement, FarOffPositionsKeepTheVisibleMarginOnTheDesktop) {
    struct Row {
        const char* name;
        int x, y, width, height, desk_width, desk_height;
        int want_x, want_y;
    };
    // The margin is a fifth of the desktop's width, but at least 150, and serves both directions:
    // 1920 / 5 = 384, so x runs from 384 - 800 = -416 to 1920 - 384 = 1536, and y ends at 1080 -
    // 384 = 696. For a width of 640 a fifth is 128, so 150 applies and x starts at 150 - 400 =
    // -250. The rows with INT_MAX and INT_MIN need sums that do not overflow.
    const Row rows[] = {
        {"far left keeps a fifth of the width", -2000, 100, 800, 600, 1920, 1080, -416, 100},
        {"far right and below", 5000, 5000, 800, 600, 1920, 1080, 1536, 696},
        {"far above", 10, -3000, 800, 600, 1920, 1080, 10, -216},
        {"narrow desktop takes 150", -1000, 0, 400, 300, 640, 480, -250, 0},
        {"narrow desktop, far right", 900, 600, 400, 300, 640, 480, 490, 330},
        {"inside stays", 100, 80, 800, 600, 1920, 1080, 100, 80},
        {"just at the margin stays", -416, 0, 800, 600, 1920, 1080, -416, 0},
        {"largest stored values", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1920, 1080, 1536, 696},
        {"smallest stored values", INT_MIN, INT_MIN, 800, 600, 1920, 1080, -416, -216},
    };
    for (const Row& row : rows) {
        int x = row.x;
        int y = row.y;
        Frame_FitOnDesktop(&x, &y, row.width, row.height, row.desk_width, row.desk_height);
        EXPECT_EQ(x, row.want_x) << row.name;
        EXPECT_EQ(y, row.want_y) << row.name;
    }
}

TEST_F(FrameTest, PlacementRoundTripsThroughTheSettings) {
    // The values written here are read by PlaceWindow; SavePlacement then writes what the window
    // has. Moving it in between proves the second half, since unchanged values could simply be the
    // ones stored at the start.
    Setting_SetInt("Windows", "Main.X", 120);
    Setting_SetInt("Windows", "Main.Y", 80);
    Setting_SetInt("Windows", "Main.Width", 640);
    Setting_SetInt("Windows", "Main.Height", 420);
    frame_->PlaceWindow();
    EXPECT_EQ(frame_->widget()->pos(), QPoint(120, 80));
    EXPECT_EQ(frame_->widget()->size(), QSize(640, 420));
    frame_->widget()->move(130, 90);
    frame_->SavePlacement();
    EXPECT_EQ(Setting_GetInt("Windows", "Main.X"), 130);
    EXPECT_EQ(Setting_GetInt("Windows", "Main.Y"), 90);
    EXPECT_EQ(Setting_GetInt("Windows", "Main.Width"), 640);
    EXPECT_EQ(Setting_GetInt("Windows", "Main.Height"), 420);
    EXPECT_EQ(Setting_GetBool("Windows", "Main.Maximized"), 0);
}

TEST_F(FrameTest, PositionFarOffTheScreenIsBroughtBack) {
    Dpi_SetLastLayout(1.0, 1.0, 1.0, 1.0);  // a minimum below the stored size
    frame_->ApplySizeLimits();
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // The same margin rule as in Frame_FitOnDesktop, worked out from the real screen so that the
    // test holds for any desktop size.
    const int m = std::max(150, (desk.x() + desk.width()) / 5);
    Setting_SetInt("Windows", "Main.X", -20000);
    Setting_SetInt("Windows", "Main.Y", 20000);
    Setting_SetInt("Windows", "Main.Width", 500);
    Setting_SetInt("Windows", "Main.Height", 300);
    frame_->PlaceWindow();
    // The right edge of the 500 wide window ends up at m, so just the margin stays visible on the
    // left; vertically the top edge stops m above the bottom of the desktop.
    EXPECT_EQ(frame_->widget()->x(), m - 500);
    EXPECT_EQ(frame_->widget()->y(), desk.y() + desk.height() - m);
}

TEST_F(FrameTest, StoredValuesBeyondAnyScreenStillPlaceTheWindowOnIt) {
    Setting_SetInt("Windows", "Main.X", INT_MAX);
    Setting_SetInt("Windows", "Main.Y", INT_MIN);
    Setting_SetInt("Windows", "Main.Width", INT_MAX);
    // A negative height and the largest width cannot be used as they are. The height is therefore
    // read back from the widget below, while the expected x needs no width, because the window is
    // pushed to the right.
    Setting_SetInt("Windows", "Main.Height", -5);
    frame_->PlaceWindow();
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    const int m = std::max(150, (desk.x() + desk.width()) / 5);
    EXPECT_EQ(frame_->widget()->x(), desk.x() + desk.width() - m);
    EXPECT_EQ(frame_->widget()->y(), m - frame_->widget()->height());
}

TEST_F(FrameTest, NothingStoredGives400By300Centred) {
    Dpi_SetLastLayout(1.0, 1.0, 1.0, 1.0);  // a minimum below 400 x 300
    frame_->ApplySizeLimits();
    frame_->PlaceWindow();
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame_->widget()->size(), QSize(400, 300));
    // The rectangle is centred on the desktop: a width of 1920 gives x = (1920 - 400) / 2 = 760.
    EXPECT_EQ(frame_->widget()->x(), desk.x() + (desk.width() - 400) / 2);
    EXPECT_EQ(frame_->widget()->y(), desk.y() + (desk.height() - 300) / 2);
    EXPECT_EQ(Setting_GetBool("Windows", "Main.Maximized"), 1) << "the default shows it maximised";
}

TEST_F(FrameTest, CloseWhileMaximisedKeepsTheEarlierRectangle) {
    // The stored rectangle differs from that of the window, which was never placed. If the close
    // wrote the maximised geometry, 11 and 633 would be gone, and with them the size to restore
    // to.
    Setting_SetInt("Windows", "Main.X", 11);
    Setting_SetInt("Windows", "Main.Y", 22);
    Setting_SetInt("Windows", "Main.Width", 633);
    Setting_SetInt("Windows", "Main.Height", 444);
    frame_->widget()->setWindowState(Qt::WindowMaximized);
    // Hidden through the widget and not through the setting, so the 0 found after the close shows
    // that the bar's real state was saved.
    frame_->GetStatusBar().widget()->hide();
    frame_->Close();
    EXPECT_FALSE(frame_->IsWindow());
    EXPECT_EQ(Setting_GetBool("Windows", "Main.Maximized"), 1);
    EXPECT_EQ(Setting_GetInt("Windows", "Main.X"), 11);
    EXPECT_EQ(Setting_GetInt("Windows", "Main.Width"), 633);
    EXPECT_EQ(Setting_GetBool("Windows", "Statusbar.Visible"), 0);
    EXPECT_EQ(Setting_GetBool("Windows", "Toolbar.Visible"), 1);
    EXPECT_EQ(tp::Calls().back(), "destroy") << "the document closed with the frame";
}

TEST_F(FrameTest, RefusingCloseHookWritesNothing) {
    // The hook is asked before anything is written: a refusal leaves the window open and the
    // placement unsaved.
    frame_->SetCloseHook([] { return false; });
    frame_->widget()->move(77, 66);
    frame_->Close();
    EXPECT_TRUE(frame_->IsWindow());
    EXPECT_EQ(Setting_Exists("Windows", "Main.X"), 0);
    frame_->SetCloseHook([] { return true; });
    frame_->Close();
    EXPECT_FALSE(frame_->IsWindow());
    EXPECT_EQ(Setting_GetInt("Windows", "Main.X"), 77) << "an accepting hook lets the close write";
}

TEST_F(FrameTest, MinimumAndMaximumSizesInDialogUnits) {
    // 1.5 pixels per horizontal unit, 2 per vertical one.
    Dpi_SetLastLayout(1.0, 1.0, 1.5, 2.0);
    struct Row {
        const char* name;
        int min_w, min_h, max_w, max_h;  // -1: the base's
        QSize want_min, want_max;
    };
    // Qt's own limit value, which a widget has when no maximum is set.
    const QSize none(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Minimum and maximum are converted with the last two layout factors: 250 x 1.5 = 375 and 100
    // x 2 = 200. With -1 the base's value is used, while 0 as a maximum means none. A maximum of
    // 600 x 300 units gives 900 x 600 pixels.
    const Row rows[] = {
        {"base 250 x 100", -1, -1, -1, -1, {375, 200}, none},
        {"program minimum", 500, 200, -1, -1, {750, 400}, none},
        {"maximum 0 is no maximum", 500, 200, 0, 0, {750, 400}, none},
        {"maximum", 300, 100, 600, 300, {450, 200}, {900, 600}},
    };
    for (const Row& row : rows) {
        // All four fields are set in each row, since the frame is shared between rows; they take
        // effect with the call to ApplySizeLimits.
        frame_->min_width = row.min_w;
        frame_->min_height = row.min_h;
        frame_->max_width = row.max_w;
        frame_->max_height = row.max_h;
        frame_->ApplySizeLimits();
        EXPECT_EQ(frame_->widget()->minimumSize(), row.want_min) << row.name;
        EXPECT_EQ(frame_->widget()->maximumSize(), row.want_max) << row.name;
    }
}

TEST_F(FrameTest, ToolBarAndMenuImagesFollowTheScreenScale) {
    struct Row {
        const char* name;
        int dpi;
        int tool, menu;
    };
    // The menu size is 16 pixels times the scale, rounded up to the next size in the table: at 175
    // % this is 28, which becomes 32, and at 250 % it is 40, which becomes 48. The tool bar has
    // the same sizes but stays at 24 on a 100 % screen.
    const Row rows[] = {
        {"100 %", 96, 24, 16},  {"150 %", 144, 24, 24}, {"175 %", 168, 32, 32},
        {"200 %", 192, 32, 32}, {"250 %", 240, 48, 48},
    };
    // An icon theme without the commands' images: the drawn strips show.
    const QString theme = QIcon::themeName();
    // The icon theme belongs to the whole process, so the old name is kept and set again at the
    // end. The change comes before Open, which builds the images.
    QIcon::setThemeName(QStringLiteral("qmk-test-theme-without-images"));
    for (const Row& row : rows) {
        qmk_test::SetDpiState(row.dpi, 100, 1.0);
        Open();
        plat::ToolBar& bar = frame_->GetToolBar();
        EXPECT_EQ(bar.ImageSize(), row.tool) << row.name;
        EXPECT_TRUE(bar.HasImage(plat::ID_FILE_SAVE)) << row.name;
        EXPECT_FALSE(bar.HasImage(kCmdMessageCenter)) << row.name << ": text buttons have none";
        // The third button shows the third square of the strip (red 20 in the test strip).
        const QAction* save = nullptr;
        // Each action carries its command number as data, which is how the button is found without
        // relying on its position.
        for (QAction* action : bar.widget()->actions())
            if (action->data().toInt() == plat::ToInt(plat::ID_FILE_SAVE)) save = action;
        ASSERT_NE(save, nullptr);
        const QImage image = save->icon().pixmap(QSize(row.tool, row.tool)).toImage();
        // The test strip's squares rise by 10 in red from 0, so the red value tells which square
        // was cut out: the third has 2 x 10 = 20. The pixel lies inside the square, away from its
        // outermost row and column.
        EXPECT_EQ(qRed(image.pixel(1, 1)), 20) << row.name;
        // The menu: the n-th listed command takes the n-th square (Open is second: red 10).
        const QIcon open = frame_->MenuAction(plat::ID_FILE_OPEN)->icon();
        ASSERT_FALSE(open.isNull()) << row.name;
        EXPECT_TRUE(open.availableSizes().contains(QSize(row.menu, row.menu))) << row.name;
        EXPECT_EQ(qRed(open.pixmap(QSize(row.menu, row.menu)).toImage().pixel(1, 1)), 10)
            << row.name;
    }
    QIcon::setThemeName(theme);
}

// With no theme of the desktop (as on a bare X server) the standard commands take Adwaita's
// images by their freedesktop names; a command the naming lacks keeps its drawn square.
TEST_F(FrameTest, StandardCommandsShowTheDesktopThemesImages) {
    const QString theme = QIcon::themeName();
    // The empty name stands for a desktop without a theme. Open has to notice this and choose
    // Adwaita, so the name is checked after it.
    QIcon::setThemeName(QString());
    Open();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
    plat::ToolBar& bar = frame_->GetToolBar();
    const auto button = [&](plat::CommandId id) -> QAction* {
        for (QAction* action : bar.widget()->actions())
            if (action->data().toInt() == plat::ToInt(id)) return action;
        return nullptr;
    };
    const struct {
        plat::CommandId id;
        const char* name;
    } kThemed[] = {{plat::ID_FILE_NEW, "document-new"},
                   {plat::ID_FILE_OPEN, "document-open"},
                   {plat::ID_FILE_SAVE, "document-save"}};
    for (const auto& c : kThemed) {
        QAction* action = button(c.id);
        ASSERT_NE(action, nullptr) << c.name;
        // The icon's name shows that it came from the theme and not from the strip; the pixmap
        // check after it shows that the theme really has an image under that name.
        EXPECT_EQ(action->icon().name().toStdString(), c.name);
        EXPECT_FALSE(action->icon().pixmap(QSize(24, 24)).isNull()) << c.name;
    }
    EXPECT_EQ(frame_->MenuAction(plat::ID_FILE_OPEN)->icon().name().toStdString(), "document-open");
    // Add Line, the fourth button, keeps the strip's fourth square (red 30).
    QAction* add = button(tp::ID_ADD_LINE);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->icon().name().isEmpty());
    EXPECT_EQ(qRed(add->icon().pixmap(QSize(24, 24)).toImage().pixel(1, 1)), 30);
    const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
    // The folder is made first, as saving does not create it. The picture of the tool bar stays in
    // the build folder to be looked at.
    QDir().mkpath(dir);
    EXPECT_TRUE(bar.widget()->grab().save(dir + "/tool-bar-theme.png"));
    QIcon::setThemeName(theme);
}

TEST_F(FrameTest, TextButtonsStartHiddenWithTheirTexts) {
    plat::ToolBar& bar = frame_->GetToolBar();
    EXPECT_EQ(bar.ButtonText(kCmdMessageCenter), "  No Messages");
    EXPECT_EQ(bar.ButtonText(kCmdUpgrade), "  Upgrade Available! ");
    EXPECT_FALSE(bar.IsButtonVisible(kCmdMessageCenter));
    EXPECT_FALSE(bar.IsButtonVisible(kCmdUpgrade));
    EXPECT_EQ(plat::Ansi(bar.widget()->windowTitle()), "Tester");
    EXPECT_EQ(frame_->Caption(), "Portfolio - Tester");
}

TEST_F(FrameTest, MessageCenterCountsUnreadItems) {
    struct Row {
        const char* name;
        bool have;
        int items;
        std::vector<int> read;
        const char* text;
        bool shown;
    };
    // Without a list, or with an empty one, the button is hidden; once there are items it stays
    // visible even when all are read. One unread item has its own wording, so the count appears as
    // a number from two upwards.
    const Row rows[] = {
        {"no list", false, 0, {}, "  No Messages", false},
        {"empty list", true, 0, {}, "  No Messages", false},
        {"three, one read", true, 3, {2}, "  2 Unread Messages", true},
        {"three, two read", true, 3, {1, 3}, "  One Unread Message", true},
        {"all read", true, 3, {1, 2, 3}, "  No Unread Messages", true},
    };
    for (const Row& row : rows) {
        // Read marks live in the settings and would carry over from the row before, where the item
        // numbers are the same.
        Setting_DeleteSection("News");
        std::vector<FrameNewsItem> items;
        for (int i = 1; i <= row.items; ++i) items.push_back({i, 0, false, "Item", "https://n"});
        SetNews(items, row.have);
        for (int iden : row.read) MarkRead(iden);
        // The argument 0 refreshes the button only; with 1 the critical items are shown as well.
        frame_->UpdateMessageCenter(0);
        plat::ToolBar& bar = frame_->GetToolBar();
        EXPECT_EQ(bar.ButtonText(kCmdMessageCenter), row.text) << row.name;
        EXPECT_EQ(bar.IsButtonVisible(kCmdMessageCenter), row.shown) << row.name;
        EXPECT_EQ(bar.IsButtonEnabled(kCmdMessageCenter), row.shown) << row.name;
    }
    EXPECT_TRUE(calls_.empty()) << "no pop-ups were asked for";
}

TEST_F(FrameTest, PopUpShowsOnlyUnreadCriticalItems) {
    // The second field marks an item as critical and the third presets its check box. Items 1 and
    // 4 are left to pop up: 2 is not critical and 3 is read.
    SetNews({{1, 1, true, "Critical", "https://n/1"},
             {2, 0, false, "Normal", "https://n/2"},
             {3, 1, false, "Read critical", "https://n/3"},
             {4, 1, false, "Critical too", "https://n/4"}});
    MarkRead(3);
    browser_sets_check_ = 0;  // the user leaves "don't show again" clear
    frame_->UpdateMessageCenter(1);
    ASSERT_EQ(calls_.size(), 2u);
    // Twelve characters cover the address and the question mark; the rest is the query that
    // NewsAddress adds, which has a test of its own.
    EXPECT_EQ(calls_[0].url.substr(0, 12), "https://n/1?");
    EXPECT_TRUE(calls_[0].has_check);
    EXPECT_EQ(calls_[0].check_in, 1) << "preset from the kill flag";
    EXPECT_EQ(calls_[1].url.substr(0, 12), "https://n/4?");
    EXPECT_EQ(calls_[1].check_in, 0);
    EXPECT_EQ(calls_[0].title, "Tester");
    EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  3 Unread Messages")
        << "a clear check box leaves the item unread";

    calls_.clear();
    // Now the user ticks the box. Both critical items still appear, but are marked read
    // afterwards, and only item 2 is left in the count.
    browser_sets_check_ = 1;
    frame_->UpdateMessageCenter(1);
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  One Unread Message");
}

TEST_F(FrameTest, NoPopUpsWhenSwitchedOff) {
    struct Row {
        const char* name;
        bool setting_on;
        bool run_on;
    };
    // Two independent switches, the stored setting and the one for this run; either of them is
    // enough to stop the pop-ups. The count on the button is updated all the same.
    const Row rows[] = {
        {"Popups/Message Center FALSE", false, true},
        {"NOPOPUPS for the run", true, false},
    };
    for (const Row& row : rows) {
        calls_.clear();
        Setting_DeleteSection("News");
        Setting_SetBool("Popups", "Message Center", row.setting_on ? 1 : 0);
        Popups_Enable(row.run_on ? 1 : 0);
        SetNews({{1, 1, false, "Critical", "https://n/1"}});
        frame_->UpdateMessageCenter(1);
        EXPECT_TRUE(calls_.empty()) << row.name;
        EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  One Unread Message")
            << row.name;
    }
}

TEST_F(FrameTest, ChoosingAnItemMarksItReadWithTodayEvenWhenClosedAtOnce) {
    // The clock is fixed because the read mark is written with the current date, which the test
    // compares as text.
    qmk_test::ScopedClock clock(1772712000);  // 2026-03-05 12:00 UTC
    SetNews({{5, 0, false, "First", "https://n/5"},
             {6, 0, false, "Second", "https://n/6"},
             {7, 0, false, "Third", "https://n/7"}});
    MarkRead(7);
    frame_->UpdateMessageCenter(0);
    // The answer is queued before the click, which opens the menu. ID_NEWS_FIRST + 1 is the second
    // entry, item 6; with 7 already read, only item 5 stays unread.
    test::AnswerPopupMenu(ID_NEWS_FIRST + 1);
    EXPECT_TRUE(frame_->GetToolBar().Click(kCmdMessageCenter));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_FALSE(calls_[0].has_check) << "a chosen item offers no check box";
    EXPECT_EQ(calls_[0].url.substr(0, 12), "https://n/6?");
    ASSERT_NE(Setting_GetString("News", "6"), nullptr);
    EXPECT_STREQ(Setting_GetString("News", "6"), "20260305");
    EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  One Unread Message");
    // The menu marked the unread items only, with the marker for a 100 % screen.
    const auto& menu = frame_->NewsMenu();
    // The entries are those built when the menu opened, so item 6 still has its marker here
    // although it has been read since.
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].id, ID_NEWS_FIRST);
    EXPECT_STREQ(menu[1].text, "Second");
    EXPECT_EQ(menu[0].image_id, kNewsMarker16);
    EXPECT_EQ(menu[1].image_id, kNewsMarker16);
    EXPECT_EQ(menu[2].image_id, 0);
}

TEST_F(FrameTest, ItemsBeyondTheEighthStayReachable) {
    std::vector<FrameNewsItem> items;
    for (int i = 1; i <= 10; ++i)
        items.push_back(
            {100 + i, 0, false, "News " + std::to_string(i), "https://n/" + std::to_string(i)});
    SetNews(items);
    frame_->UpdateMessageCenter(0);
    // The first eight entries run from ID_NEWS_FIRST to ID_NEWS_LAST and the ninth starts again at
    // ID_NEWS_MORE. ID_NEWS_MORE + 1 is therefore the tenth entry, item number 110.
    test::AnswerPopupMenu(ID_NEWS_MORE + 1);
    frame_->OnNewsDropDown();
    const auto& menu = frame_->NewsMenu();
    ASSERT_EQ(menu.size(), 10u);
    EXPECT_EQ(menu[7].id, ID_NEWS_LAST);
    EXPECT_EQ(menu[8].id, ID_NEWS_MORE) << "never the upgrade button's id";
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].url.substr(0, 13), "https://n/10?");
    EXPECT_NE(Setting_GetString("News", "110"), nullptr);
}

TEST_F(FrameTest, UpgradeButtonOnlyForANewerVersion) {
    struct Row {
        const char* name;
        const char* advertised;
        bool shown;
    };
    const Row rows[] = {
        {"none advertised", "", false},
        {"same as running", "9.2.0", false},
        {"newer", "9.3.0", true},
        {"older", "9.1.9", false},
        {"more pieces is newer", "9.2.0.1", true},
    };
    for (const Row& row : rows) {
        SetNews({}, true, row.advertised);
        frame_->UpdateUpgradeButton();
        EXPECT_EQ(frame_->GetToolBar().IsButtonVisible(kCmdUpgrade), row.shown) << row.name;
        // The text is written whether or not the button is shown, so an empty version still leaves
        // the wording with nothing between "to" and the exclamation mark.
        EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdUpgrade),
                  std::string("  Upgrade to ") + row.advertised + "! ")
            << row.name;
    }
}

TEST_F(FrameTest, NewsAddressCarriesTheUserTextsEscapedAndNeverPassesItsCapacity) {
    SetNews({});
    Setting_SetBool("Privacy", "Send User", 1);
    // The name has characters with a meaning of their own in an address. Unescaped, "&" would
    // start a new field and "#" would end the query; they become %26 and %23, and the space %20.
    Setting_SetString("Privacy", "User Name", "Pat&Co #1");
    Appl_SetEnterpriseUser("jd");
    const FrameNewsItem item{9, 0, false, "x", "https://news.example/item"};
    EXPECT_EQ(CFrame::NewsAddress(item),
              "https://news.example/item?appl=Tester&vers=9.2.0&acct=ACCT1"
              "&user_win=Pat%26Co%20%231&user_qmk=jd");
    Setting_SetBool("Privacy", "Send User", 0);
    // Without consent the field stays in the address but is empty; the "&" straight after the
    // equals sign proves it.
    EXPECT_NE(CFrame::NewsAddress(item).find("&user_win=&"), std::string::npos);
    // The address alone has 10 + 2000 characters, more than the 1027 that are kept, so the limit
    // has to hold for the item's own address and not just for the added fields.
    const FrameNewsItem long_item{9, 0, false, "x", "https://n/" + std::string(2000, 'a')};
    EXPECT_EQ(CFrame::NewsAddress(long_item).size(), 1027u);
}

TEST(FrameImages, GreyImageOfPurePixels) {
    struct Row {
        const char* name;
        QRgb pixel;
        int grey;
    };
    // Each pure colour shows its share in the grey value: green weighs most and blue least. The
    // alpha of the source has no influence, since transparent red gives 53 like opaque red.
    const Row rows[] = {
        {"red", qRgba(255, 0, 0, 255), 53},           {"green", qRgba(0, 255, 0, 255), 183},
        {"blue", qRgba(0, 0, 255, 255), 17},          {"black", qRgba(0, 0, 0, 255), 0},
        {"transparent red", qRgba(255, 0, 0, 0), 53},
    };
    for (const Row& row : rows) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, row.pixel);
        const QImage grey = ConvertToMonocrom(image);
        // The pixel is read as one raw 32-bit value, because the grey goes into the alpha byte
        // too: red gives 53, hex 35, and so 0x35353535.
        const uint32_t v = reinterpret_cast<const uint32_t*>(grey.constScanLine(0))[0];
        const uint32_t g = static_cast<uint32_t>(row.grey);
        EXPECT_EQ(v, g | g << 8 | g << 16 | g << 24) << row.name << ": all four bytes";
    }
}

TEST_F(FrameTest, StatusBarFollowsItsSettingAndTheToolBarAlwaysShows) {
    frame_->widget()->show();
    // The tool bar is hidden first, so its being visible later must come from ShowStatusBar, which
    // brings it back whatever the status bar's setting says.
    frame_->ShowControlBar(plat::AFX_IDW_TOOLBAR, false);
    Setting_SetBool("Windows", "Statusbar.Visible", 0);
    frame_->ShowStatusBar();
    EXPECT_FALSE(frame_->IsControlBarVisible(plat::AFX_IDW_STATUS_BAR));
    EXPECT_TRUE(frame_->IsControlBarVisible(plat::AFX_IDW_TOOLBAR));
    Setting_SetBool("Windows", "Statusbar.Visible", 1);
    frame_->ShowStatusBar();
    EXPECT_TRUE(frame_->IsControlBarVisible(plat::AFX_IDW_STATUS_BAR));
    EXPECT_EQ(frame_->GetStatusBar().PaneText(1), "Lines");
}

TEST_F(FrameTest, CommandsReachViewDocumentFrameAndApplication) {
    struct Row {
        const char* name;
        plat::CommandId id;
        bool enabled;
    };
    // Each row names the part that should answer. The last two commands have no handler in this
    // program and must come out disabled rather than enabled by default.
    const Row rows[] = {
        {"view: add line", tp::ID_ADD_LINE, true},
        {"document: save", plat::ID_FILE_SAVE, true},
        {"frame: count", tp::ID_TOOLS_COUNT, true},
        {"frame: news items", ID_NEWS_FIRST + 3, true},
        {"application: about", ID_APP_ABOUT, true},
        {"nobody: upgrade in this program", kCmdUpgrade, false},
        {"nobody: print", plat::ID_FILE_PRINT, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(frame_->QueryCommand(row.id).enabled(), row.enabled) << row.name;
    // The view's command changes the document, and the view then shows the new count, so the
    // update has come back to it.
    EXPECT_TRUE(frame_->ExecuteCommand(tp::ID_ADD_LINE));
    EXPECT_EQ(doc_->lines.size(), 1u);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(static_cast<tp::TpView*>(frame_->GetActiveView())->Shown(), "1 lines");
    EXPECT_TRUE(frame_->ExecuteCommand(tp::ID_TOOLS_COUNT));
    EXPECT_EQ(frame_->counted, 1);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_ABOUT));
    EXPECT_EQ(app_.abouts, 1);
    // False tells the caller that nobody along the route took the command.
    EXPECT_FALSE(frame_->ExecuteCommand(kCmdUpgrade));
}

TEST_F(FrameTest, BusyModalHoldsTheFrameOnceAndFreesIt) {
    // The state is a switch and not a counter: after two calls with 1 a single 0 has to free the
    // frame.
    frame_->SetBusyModal(1);
    frame_->SetBusyModal(1);
    EXPECT_EQ(frame_->GetBusyModal(), 1);
    EXPECT_TRUE(plat::IsBusyModal());
    frame_->SetBusyModal(0);
    EXPECT_EQ(frame_->GetBusyModal(), 0);
    EXPECT_FALSE(plat::IsBusyModal());
}

TEST_F(FrameTest, ProgramWithoutDocumentTypeShowsNoDocumentInTheCaption) {
    ASSERT_EQ(Appl_SetIdentity(kApplChanges, "Tester Changes", "Changer", "1.0", "1.0", "", nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              kStatusOk);
    // The frame is opened again after the identity was replaced, because the caption and the panes
    // checked below belong to a newly built frame.
    Open();
    EXPECT_EQ(frame_->Caption(), "Changer");
    EXPECT_EQ(frame_->GetStatusBar().PaneCount(), 1) << "no indicators: the message pane alone";
}

}  // namespace

namespace {

TEST_F(FrameTest, FrameHookMayReplaceTheStartSize) {
    // One pixel per unit makes the base minimum 250 wide, below each width in the table; otherwise
    // the minimum could hide which source was used.
    Dpi_SetLastLayout(1.0, 1.0, 1.0, 1.0);
    frame_->ApplySizeLimits();
    struct Row {
        const char* name;
        int stored_width;  // 0: none stored
        int hook_width;    // 0: the hook leaves it
        int want_width;
    };
    // The hook's size wins over the stored one, the stored one applies when the hook leaves 0, and
    // 400 is used when neither gives a width.
    const Row rows[] = {
        {"stored size", 520, 0, 520},
        {"hook replaces the stored size", 520, 610, 610},
        {"hook gives a size where none is stored", 0, 630, 630},
        {"neither: 400", 0, 0, 400},
    };
    for (const Row& row : rows) {
        // The stored sizes of the row before are deleted, as a row with 0 must find none.
        Setting_Delete("Windows", "Main.Width");
        Setting_Delete("Windows", "Main.Height");
        if (row.stored_width) {
            Setting_SetInt("Windows", "Main.Width", row.stored_width);
            Setting_SetInt("Windows", "Main.Height", 333);
        }
        frame_->default_width = row.hook_width;
        frame_->default_height = 344;
        frame_->PlaceWindow();
        EXPECT_EQ(frame_->widget()->width(), row.want_width) << row.name;
    }
}

TEST_F(FrameTest, BusyWindowHoldsTheFrame) {
    FrameworkRes_Register();
    CBusy busy;
    ASSERT_TRUE(busy.CreateWindow(frame_->widget()));
    // Linked both ways: the frame knows the busy window and the progress calls drive it. The
    // window is a local object, so the progress code is given a null pointer again before the test
    // ends.
    frame_->AttachBusy(&busy);
    (void)Progress_SetWindow(&busy);
    // Starting a progress step holds the frame without a direct call to SetBusyModal, and ending
    // the step frees it.
    ASSERT_EQ(Progress_Push(-1, 0, "Working..."), 0);
    EXPECT_EQ(frame_->GetBusyModal(), 1);
    ASSERT_EQ(Progress_Pop(), 0);
    EXPECT_EQ(frame_->GetBusyModal(), 0);
    (void)Progress_SetWindow(nullptr);
}

TEST(FrameImages, StretchKeepsSmallScreensAndMissingImagesAreNull) {
    // No image is registered under this number; the loader answers with a null image instead of
    // failing.
    EXPECT_TRUE(Bitmap_LoadStretched(31999).isNull());
    QImage image(10, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The division drops the remainder: small icons of 24 pixels still give 24 / 16 = 1 and leave
    // the image alone, while 32 gives 2 and turns 10 x 6 into 20 x 12.
    const int factor =
        std::max(1, QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) / 16);
    const int want = factor < 2 ? 1 : factor;
    EXPECT_EQ(Bitmap_Stretch(image).size(), QSize(10 * want, 6 * want));
}

// A status answer as the service sends it: the Message Center, its drop-down and the upgrade
// button show it.
TEST_F(FrameTest, MessageCenterShowsTheStatusAnswer) {
    // With no callbacks set the frame falls back to the news service, so the answer read below
    // goes the full way from the XML to the button.
    Frame_SetNews({});  // the service's own news
    // Three kinds of item: critical, normal and one without a type, which is not treated as
    // critical. The texts also hold an escaped "&" and a UTF-8 letter, both of which must be
    // converted before the menu shows them.
    const char* kAnswer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<status><yells>"
        "<yell iden=\"41\" type=\"critical\" href=\"https://www.example.com/n/41\">Price "
        "change</yell>"
        "<yell iden=\"42\" type=\"normal\" href=\"https://www.example.com/n/42\">Holiday hours "
        "&amp; more</yell>"
        "<yell iden=\"43\" href=\"https://www.example.com/n/43\">Caf\xC3\xA9 news</yell>"
        "</yells><version>9.3.0</version></status>";
    ASSERT_EQ(News_ReadAnswer(kAnswer), 0);
    Setting_SetBool("Privacy", "Send User", 0);
    MarkRead(42);
    browser_sets_check_ = 0;
    frame_->UpdateMessageCenter(1);
    frame_->UpdateUpgradeButton();
    ASSERT_EQ(calls_.size(), 1u) << "only the unread critical item pops up";
    // The account is empty, unlike in the address test, because the callback that supplies ACCT1
    // is not set here. Both user fields are empty as well.
    EXPECT_EQ(calls_[0].url,
              "https://www.example.com/n/41?appl=Tester&vers=9.2.0&acct=&user_win=&user_qmk=");
    plat::ToolBar& bar = frame_->GetToolBar();
    // Item 42 was marked read, and 41 stays unread because the box was left clear, so 41 and 43
    // make two.
    EXPECT_EQ(bar.ButtonText(kCmdMessageCenter), "  2 Unread Messages");
    EXPECT_TRUE(bar.IsButtonVisible(kCmdMessageCenter));
    EXPECT_EQ(bar.ButtonText(kCmdUpgrade), "  Upgrade to 9.3.0! ");
    EXPECT_TRUE(bar.IsButtonVisible(kCmdUpgrade));

    // The menu is opened only to have its entries built for the checks below; with no command
    // chosen neither the browser nor the read marks are touched.
    test::AnswerPopupMenu(plat::kNoCommand);  // the menu closes without a choice
    frame_->OnNewsDropDown();
    const auto& menu = frame_->NewsMenu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_STREQ(menu[0].text, "Price change");
    EXPECT_STREQ(menu[1].text, "Holiday hours & more");
    EXPECT_STREQ(menu[2].text, "Caf\xE9 news") << "shown in the code page";
    EXPECT_NE(menu[0].image_id, 0);
    EXPECT_EQ(menu[1].image_id, 0) << "read";
    EXPECT_EQ(calls_.size(), 1u) << "no choice, nothing shown";
}

TEST_F(FrameTest, NewsThreadRefreshReachesTheFrame) {
    Frame_SetNews({});
    ASSERT_EQ(News_ReadAnswer("<status><yells><yell iden=\"7\" type=\"critical\">Hi</yell>"
                              "</yells></status>"),
              0);
    frame_->UpdateMessageCenter(0);
    // The starting state has to be shown first: "No Messages" is also the text of a fresh button
    // and would prove nothing without the one unread item before it.
    ASSERT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  One Unread Message");
    // No tools host is configured: the request fails, the refresh still runs.
    (void)News_RunThread();
    EXPECT_EQ(frame_->GetToolBar().ButtonText(kCmdMessageCenter), "  No Messages")
        << "the failed request emptied the list";
    // The request also runs with a critical item loaded beforehand, yet no page may open when it
    // fails.
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
