// Dialog, page and sheet bases: owner, caption, the dpi layout, Help without Apply, tab images
// by scale, the first page first, and the sheet's buttons under its tab control.
#include "framework/control_dialog.h"
#include "framework/control_page.h"
#include "framework/control_sheet.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTabWidget>

#include <string>
#include <vector>

using namespace plat::res;

namespace test = plat::test;

namespace {

// Positions and sizes are in dialog units, so the pixels depend on the font. The layout test takes
// OK's 68 and 50 and the width of 180 from here; a change has to be made in both places.
const DialogTemplate kOptions = {
    30100,
    "Options",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    180,
    60,
    {{Kind::LText, IDC_STATIC, "Zoom:", 7, 9, 40, 10},
     {Kind::ComboBox, 30101, "", 50, 7, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
     {Kind::DefPush, IDOK, "OK", 68, 40, 50, 14, WS_TABSTOP},
     {Kind::PushButton, IDCANCEL, "Cancel", 123, 40, 50, 14, WS_TABSTOP}}};

// Builds a child template whose edit field has the page's id plus one: page 30200 holds field
// 30201. Page ids therefore need a gap between them.
DialogTemplate Page(int id, const char* caption) {
    return {id,
            caption,
            WS_CHILD | DS_SETFONT,
            {"MS Shell Dlg", 8},
            200,
            100,
            {{Kind::LText, IDC_STATIC, "Name:", 7, 9, 40, 10},
             {Kind::EditText, id + 1, "", 50, 7, 140, 12, WS_TABSTOP}}};
}
// The order here is the tab order, so index 2 in the tests below means "Reports".
const DialogTemplate kPages[] = {Page(30200, "General"), Page(30300, "Billing"),
                                 Page(30400, "Reports")};

// Registers the templates before a case builds a dialog or page, because those are constructed
// from the template id alone. Setting the dpi state again here also undoes what the scaling cases
// leave behind.
class Fixture : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        Register(kOptions);
        for (const auto& page : kPages) Register(page);
    }
};

using ControlDialogTest = Fixture;

TEST_F(ControlDialogTest, NullParentMeansTheMainWindow) {
    QMainWindow frame;
    // Set before the dialog is built without a parent, so that there is a main window for it to
    // fall back on.
    plat::Application::Instance()->SetMainWindow(&frame);
    CControlDialog dlg(30100);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.window->parentWidget(), &frame);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The frame is a local variable, so the application must let go of it before it is destroyed
    // at the end of the case.
    plat::Application::Instance()->SetMainWindow(nullptr);
}

TEST_F(ControlDialogTest, CaptionKeptAndLayoutAtTheDialogDpi) {
    // The expected font height grows with both inputs: 12 pixels at 96 dpi and 100 percent, 12 *
    // 1.25 = 15 at 125 percent, and 12 * 144 / 96 = 18 at 144 dpi.
    struct Row {
        int dpi, percent;
        int px;
    } rows[] = {{96, 100, 12}, {96, 125, 15}, {144, 100, 18}};
    for (const Row& r : rows) {
        // The state has to change before the dialog is constructed, as font and layout are taken
        // from it.
        qmk_test::SetDpiState(r.dpi, r.percent, 1.0);
        CControlDialog dlg(30100);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Options") << "no leading blank on this system";
            EXPECT_EQ(c.window->font().pixelSize(), r.px);
            EXPECT_EQ(c.item(30101).widget()->font().pixelSize(), r.px);
            // The OK button sits at its dialog units of the dpi font.
            EXPECT_EQ(c.item(IDOK).widget()->x(), Dpi_DialogUnitsToPixelsX(68));
            EXPECT_EQ(c.item(IDOK).widget()->width(), Dpi_DialogUnitsToPixelsX(50));
            EXPECT_EQ(c.window->width(), Dpi_DialogUnitsToPixelsX(180));
            c.end(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << r.dpi << " " << r.percent;
    }
}

// Owns three pages and the sheet that shows them. The sheet gets plain pointers, so pages is
// declared first: members are destroyed in reverse order, and the pages outlive the sheet.
struct Sheet {
    std::vector<std::unique_ptr<CControlPage>> pages;
    CControlSheet sheet;
    Sheet(int start_page, bool with_buttons) : sheet("Options", nullptr, start_page, with_buttons) {
        for (const auto& page : kPages) pages.push_back(std::make_unique<CControlPage>(page.id));
        for (auto& page : pages) sheet.AddPage(page.get());
    }
};

// Finds the tab control by its fixed id within the sheet. The cast gives null if that item isn't a
// QTabWidget.
QTabWidget* Tabs(test::ModalCtx& c) {
    return qobject_cast<QTabWidget*>(c.item(plat::PropertySheet::kTabControlId).widget());
}

TEST_F(ControlDialogTest, SheetHasHelpButNoApplyAndPagesNeverAskForHelp) {
    Sheet s(0, true);
    // The page reports no help although the sheet shows a Help button, which is why the button is
    // there but disabled.
    EXPECT_FALSE(s.pages[0]->HasHelp());
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_TRUE(c.item(IDHELP).exists());
        EXPECT_FALSE(c.item(IDHELP).isEnabled());
        EXPECT_FALSE(c.item(0x3021).exists()) << "no Apply";
        c.end(IDCANCEL);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

TEST_F(ControlDialogTest, SheetOpensOnTheFirstPageWhateverItWasGiven) {
    // Index 2 is a valid page of the three, so opening on 0 can't be explained by a start page out
    // of range.
    Sheet s(2, true);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(Tabs(c)->currentIndex(), 0);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
        c.end(IDOK);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
}

TEST_F(ControlDialogTest, SheetButtonsSitUnderTheTabControlInsideTheSheet) {
    Sheet s(0, true);
    test::ExpectModal([&](test::ModalCtx& c) {
        // geometry() is relative to the parent window, so these rectangles can be compared with
        // each other and with the sheet's own rect() below.
        const QRect tabs = Tabs(c)->geometry();
        const QRect ok = c.item(IDOK).widget()->geometry();
        const QRect cancel = c.item(IDCANCEL).widget()->geometry();
        const QRect help = c.item(IDHELP).widget()->geometry();
        EXPECT_EQ(tabs.left(), Dpi_StretchX(10));
        // The edges are computed as left plus width because QRect::right() is one pixel less, for
        // historical reasons in Qt.
        EXPECT_EQ(cancel.left() + cancel.width(), tabs.left() + tabs.width()) << "right-aligned";
        EXPECT_EQ(help.left(), tabs.left());
        EXPECT_EQ(ok.top(), tabs.top() + tabs.height() + Dpi_StretchY(5));
        // Counting from the right edge of the tabs, there is Cancel, one gap of 5 and then OK: two
        // button widths and the gap. This relies on both buttons being equally wide.
        EXPECT_EQ(ok.left(), tabs.left() + tabs.width() - 2 * ok.width() - Dpi_StretchX(5));
        EXPECT_FALSE(ok.intersects(cancel));
        EXPECT_FALSE(help.intersects(ok));
        const QRect client = c.window->rect();
        for (const QRect& r : {tabs, ok, cancel, help})
            EXPECT_TRUE(client.contains(r)) << "inside the sheet";
        // The page inside is laid out at the dialog dpi.
        EXPECT_EQ(c.item(30201).widget()->font().pixelSize(), 12);
        c.end(IDOK);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
}

TEST_F(ControlDialogTest, TabImageSizeFollowsTheScale) {
    // Rows come in pairs on either side of a step. An upper bound still belongs to the smaller
    // image: 125 gives 16 and 126 gives 24, 175 gives 24 and 176 gives 32, 225 gives 32 and 226
    // gives 48.
    struct Row {
        double user;
        int scale100;
        int size;
    } rows[] = {{1.0, 100, 16},  {1.25, 125, 16}, {1.26, 126, 24}, {1.75, 175, 24},
                {1.76, 176, 32}, {2.25, 225, 32}, {2.26, 226, 48}, {3.0, 300, 48}};
    for (const Row& r : rows) {
        qmk_test::SetDpiState(96, 100, r.user);
        // Confirms that the factor really produces the intended percentage; otherwise rounding
        // could put a row on the wrong side of its step.
        ASSERT_EQ(Dpi_Scale(100), r.scale100) << r.user;
        EXPECT_EQ(CControlSheet::TabImageSize(), r.size) << r.scale100;
        // A new sheet for each row, as the image list is made for the scale in force when the
        // sheet is set up. It is there without opening the sheet.
        Sheet s(0, true);
        // Fatal, because the next line reads element 0.
        ASSERT_EQ(s.sheet.ImageList().size(), 1u) << r.scale100;
        EXPECT_EQ(s.sheet.ImageList()[0].size(), QSize(r.size, r.size)) << r.scale100;
    }
}

TEST_F(ControlDialogTest, MissingTabBitmapLeavesTheImageListEmpty) {
    // The null pixmap takes the bitmap's place before the sheet is set up, since the list is
    // already expected to be empty before the sheet opens.
    RegisterImage(25011, QPixmap());
    Sheet s(0, true);
    EXPECT_TRUE(s.sheet.ImageList().empty());
    test::ExpectModal([&](test::ModalCtx& c) {
        // Marking a tab must also work with an empty image list; the tab then simply keeps a null
        // icon.
        s.sheet.SetTabImage(1, true);
        EXPECT_TRUE(Tabs(c)->tabIcon(1).isNull()) << "nothing to show";
        c.end(IDOK);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
}

TEST_F(ControlDialogTest, TabMarksGoOnAndOff) {
    Sheet s(0, true);
    // The marks are checked while the sheet is open, because the icons belong to the live tab
    // control.
    test::ExpectModal([&](test::ModalCtx& c) {
        s.sheet.SetTabImage(2, true);
        EXPECT_FALSE(Tabs(c)->tabIcon(2).isNull());
        s.sheet.SetTabImage(2, false);
        EXPECT_TRUE(Tabs(c)->tabIcon(2).isNull());
        c.end(IDOK);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
}

TEST_F(ControlDialogTest, ChildSheetWithoutButtons) {
    static const DialogTemplate kHost = {
        30500,
        "Lot",
        WS_POPUP | WS_CAPTION | DS_SETFONT,
        {"MS Shell Dlg", 8},
        260,
        160,
        {{Kind::Placeholder, 30501, "", 5, 5, 250, 130},
         {Kind::DefPush, IDOK, "OK", 205, 140, 50, 14, WS_TABSTOP}}};
    Register(kHost);
    // A dialog that puts a buttonless sheet in the place of a placeholder. It creates the sheet,
    // notes its natural size, and then swaps it in, so the script can compare the size before the
    // swap with the place taken after it.
    struct Host : CControlDialog {
        Host() : CControlDialog(30500) {}
        Sheet s{0, false};
        QSize laid_out;
        QRect placeholder;
        bool OnInitDialog() override {
            CControlDialog::OnInitDialog();
            // The sheet becomes a child of the host's widget, so this can only happen once the
            // host's window exists.
            if (!s.sheet.Create(widget())) return false;
            // Noted before ReplaceItem, which fits the sheet to the placeholder and so overwrites
            // the size it was laid out with.
            laid_out = s.sheet.widget()->size();
            placeholder = Item(30501).Rect();
            return ReplaceItem(30501, s.sheet.widget());
        }
        // Takes the child sheet's window down together with the host's, while the sheet object
        // itself lives on as a member.
        void OnDestroy() override { s.sheet.DestroyWindow(); }
    } host;
    test::ExpectModal([&](test::ModalCtx& c) {
        // The placeholder's id now leads to the sheet, so the replacement has taken over the id as
        // well as the place.
        QWidget* sheet = c.item(30501).widget();
        ASSERT_EQ(sheet, host.s.sheet.widget());
        EXPECT_FALSE(plat::Wnd(sheet).Item(IDOK).IsWindow());
        const QRect tabs = plat::Wnd(sheet).Item(plat::PropertySheet::kTabControlId).Rect();
        // The height ends a small margin below the tabs. With buttons it would also have to hold
        // their row.
        EXPECT_EQ(host.laid_out.height(),
                  tabs.top() + tabs.height() - Dpi_StretchY(2) + Dpi_StretchX(5))
            << "no button row";
        EXPECT_EQ(sheet->geometry(), host.placeholder) << "then it takes the placeholder's place";
        c.end(IDOK);
    });
    EXPECT_EQ(host.DoModal(), IDOK);
}

}  // namespace
