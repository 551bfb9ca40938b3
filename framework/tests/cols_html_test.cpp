// The report list and the HTML control: column widths on resize, the selection veto, the
// warning sign, double-click commands; pages kept or replaced, zoom, links through the opener.
#include "framework/browser.h"
#include "framework/control_cols.h"
#include "framework/control_dialog.h"
#include "framework/control_html.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Zero or a positive value is a fixed width in pixels. A negative value is a percentage of what
// the fixed columns leave over.
TEST(ColumnWidths, FixedColumnsThenShares) {
    struct Row {
        const char* name;
        std::vector<int> values;
        int width;
        std::vector<int> expected;
    };
    // In the first row 340 - 40 leaves 300, and 50 percent of that is 150 for each share. In the
    // fourth row 100 - 200 leaves -100, so the share comes out as -50: the result is not clamped
    // at zero.
    const Row rows[] = {
        {"fixed then two halves", {40, -50, -50}, 340, {40, 150, 150}},
        {"all fixed", {10, 20}, 100, {10, 20}},
        {"share truncated", {-33, 0}, 100, {33, 0}},
        {"fixed wider than the list", {200, -50}, 100, {200, -50}},
        {"zero width fixed", {0, -100}, 90, {0, 90}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CControlCols::ColumnWidths(row.values, row.width), row.expected) << row.name;
}

// The ids tie this template to ListDlg: 30800 goes to the base constructor and 30801 is the list
// that DoDataExchange binds. The fixture registers the template before a dialog is run.
const DialogTemplate kListDlg = {
    30800,
    "Lists",
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    250,
    140,
    {{Kind::ListView, 30801, "", 7, 7, 236, 100, WS_BORDER | WS_TABSTOP},
     {Kind::DefPush, IDOK, "OK", 130, 120, 50, 14, WS_TABSTOP},
     {Kind::PushButton, IDCANCEL, "Cancel", 185, 120, 50, 14, WS_TABSTOP}}};

// Titles and rows both end at a null pointer, and kWidths needs one entry per title.
const char* const kTitles[] = {"Mark", "Security", "Price", nullptr};
const int kWidths[] = {40, -50, -50};
// Tabs separate the cells. The second row has a single tab, so its third cell is missing, while
// the third row has three cells that are all empty.
const char* const kRows[] = {"\tIBM\t100.25", "!\tApple", "\t\t", nullptr};

// A dialog around one list that keeps a log of the commands it receives. The members row and icons
// are read in OnInitDialog, so a test has to set them before DoModal. In the constructor, icons
// means the bool parameter and not the pointer member of the same name.
class ListDlg : public CControlDialog {
public:
    ListDlg(bool icons, bool no_selection)
        : CControlDialog(30800), list(icons, false, no_selection) {}
    CControlCols list;
    std::vector<std::pair<int, int>> commands;
    // The default lies beyond the three rows on purpose; the list brings it down to the last one,
    // row 2.
    int row = 9;
    const unsigned char* icons = nullptr;

protected:
    void DoDataExchange() override { Bind(list, 30801); }
    bool OnInitDialog() override {
        CControlDialog::OnInitDialog();
        // 30899 is the command id that a double-click on a row sends.
        list.SetCheckedRows(kTitles, kWidths, kRows, icons, 30899, row);
        return true;
    }
    bool OnCommand(int id, int code) override {
        // OK and Cancel stay out of the log but still go to the base class, as does everything
        // else.
        if (id != IDOK && id != IDCANCEL) commands.emplace_back(id, code);
        return CControlDialog::OnCommand(id, code);
    }
};

// A fixed DPI state keeps the expected pixel widths independent of the machine's screen.
class Cols : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        Register(kListDlg);
    }
};

// Sizes the tree so that its viewport, not its outer edge, gets the given width. The difference
// between the two is measured first and added back. The pending events are handled before
// returning, so callers can read the new column widths at once.
void Resize(QTreeWidget* tree, int client_width) {
    const int frame = tree->width() - tree->viewport()->width();
    tree->resize(client_width + frame, tree->height());
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

TEST_F(Cols, WidthsFollowTheClientWidthOnResize) {
    ListDlg dlg(true, false);
    // The callback runs while DoModal is active, so it is set up first and has to end the dialog
    // itself.
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* tree = qobject_cast<QTreeWidget*>(dlg.list.widget());
        ASSERT_NE(tree, nullptr);
        // The list first grows and then shrinks. The shares become 150 at 340, (500 - 40) / 2 =
        // 230 at 500, and (120 - 40) / 2 = 40 at 120.
        for (int width : {340, 500, 120}) {
            Resize(tree, width);
            ASSERT_EQ(tree->viewport()->width(), width);
            const std::vector<int> expected = CControlCols::ColumnWidths({40, -50, -50}, width);
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(dlg.list.GetColumnWidth(col), expected[col])
                    << "width " << width << " column " << col;
        }
        // Literal numbers this time, so the check does not depend on ColumnWidths, which supplied
        // the expected values in the loop.
        Resize(tree, 340);
        EXPECT_EQ(dlg.list.GetColumnWidth(1), 150);
        EXPECT_EQ(dlg.list.GetColumnWidth(2), 150);
        // The user cannot drag a divider.
        EXPECT_EQ(tree->header()->sectionResizeMode(0), QHeaderView::Fixed);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Cols, RowsSplitAtTabsAndSelectionIsClampedAndKept) {
    ListDlg dlg(true, false);
    // One code per row, in row order.
    const unsigned char icons[] = {1, 0, 2};
    dlg.icons = icons;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(dlg.list.RowCount(), 3);
        EXPECT_EQ(dlg.list.GetItemText(0, 1), "IBM");
        EXPECT_EQ(dlg.list.GetItemText(0, 2), "100.25");
        EXPECT_EQ(dlg.list.GetItemText(1, 0), "!");
        EXPECT_EQ(dlg.list.GetItemText(1, 2), "") << "missing last cell stays empty";
        EXPECT_EQ(dlg.list.GetCurSel(), 2) << "row 9 of 3 rows";
        auto* tree = qobject_cast<QTreeWidget*>(dlg.list.widget());
        EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull()) << "code 1: warning sign";
        EXPECT_TRUE(tree->topLevelItem(1)->icon(0).isNull()) << "code 0: none";
        EXPECT_TRUE(tree->topLevelItem(2)->icon(0).isNull()) << "code 2: no such image";
        // Moves the selection away from the clamped row 2, so that the checks after DoModal can
        // tell the user's choice from the initial one.
        c.item(30801).select(1);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.list.GetCurSel(), 1) << "the row selected when the dialog closed";
    ASSERT_FALSE(dlg.commands.empty());
    // The selection change arrives under the list's own id, unlike a double-click, which uses
    // 30899.
    EXPECT_EQ(dlg.commands.back(), std::make_pair(30801, 1)) << "selection change: id, code 1";
}

TEST_F(Cols, NoSelectionListStaysWithoutSelection) {
    ListDlg dlg(false, true);
    // Row 0 exists, so the -1 below comes from the no-selection setting and not from a row out of
    // range.
    dlg.row = 0;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(dlg.list.GetCurSel(), -1);
        // Two routes are tried: selecting through the test helper, then a mouse press on a row.
        // Neither may select anything.
        c.item(30801).select(1);
        auto* tree = qobject_cast<QTreeWidget*>(dlg.list.widget());
        const QRect cell = tree->visualItemRect(tree->topLevelItem(0));
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(),
                          tree->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Item views receive mouse input through their viewport, so the event goes there, with the
        // cell's position in viewport coordinates. A press is enough, because Qt selects on the
        // press.
        QApplication::sendEvent(tree->viewport(), &press);
        EXPECT_EQ(dlg.list.GetCurSel(), -1);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.list.GetCurSel(), -1);
}

TEST_F(Cols, ClickOnEmptySpaceKeepsTheSelection) {
    ListDlg dlg(true, false);
    dlg.row = 1;
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* tree = qobject_cast<QTreeWidget*>(dlg.list.widget());
        // Three pixels above the bottom edge of the viewport, below the last row. The assertion
        // after it makes sure that no item lies there.
        const QPoint empty(5, tree->viewport()->height() - 3);
        ASSERT_FALSE(tree->indexAt(empty).isValid());
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QMouseEvent press(QEvent::MouseButtonPress, empty, tree->viewport()->mapToGlobal(empty),
                              button, button, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, empty,
                                tree->viewport()->mapToGlobal(empty), button, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &release);
            EXPECT_EQ(dlg.list.GetCurSel(), 1) << "button " << int(button);
        }
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Cols, DoubleClickOnARowSendsTheCommand) {
    ListDlg dlg(true, false);
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(30801).doubleClick(0);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    bool sent = false;
    // Selection changes may be logged as well, so the whole log is searched instead of just its
    // last entry.
    for (const auto& command : dlg.commands) sent |= command == std::make_pair(30899, 0);
    EXPECT_TRUE(sent);
}

// HTML.
TEST(HtmlZoom, BodyStyleCarriesTheTextScale) {
    // Text scale in percent, the page as given, and the page after AddZoom.
    struct Row {
        const char* name;
        int text_percent;
        const char* html;
        const char* expected;
    };
    // The scale is written as a factor with two decimals, so 125 percent becomes 1.25. The style
    // goes directly after each "<body", ahead of existing attributes. A page without a lower-case
    // "<body" is wrapped in a new body, which is why "<BODY>" ends up inside one.
    const Row rows[] = {
        {"paragraph at normal size", 100, "<p>Hi</p>",
         "<body style=\"zoom: 1.00;\"><p>Hi</p></body>"},
        {"quarter larger", 125, "<p>Hi</p>", "<body style=\"zoom: 1.25;\"><p>Hi</p></body>"},
        {"two bodies both changed", 100, "<body>a</body><body class=x>b",
         "<body style=\"zoom: 1.00;\">a</body><body style=\"zoom: 1.00;\" class=x>b"},
        {"search keeps case", 100, "<BODY>x</BODY>",
         "<body style=\"zoom: 1.00;\"><BODY>x</BODY></body>"},
    };
    for (const Row& row : rows) {
        // AddZoom takes no scale argument and reads the current state, so the state must be set
        // before each call.
        qmk_test::SetDpiState(96, row.text_percent, 1.0);
        EXPECT_EQ(CControlHtml::AddZoom(row.html), row.expected) << row.name;
    }
    // The state outlives this test, and there is no fixture here to reset it, so it goes back to
    // 100 percent.
    qmk_test::SetDpiState(96, 100, 1.0);
}

// The page control takes the place of placeholder 30902, and 30901 is the text shown until the
// page is there.
const DialogTemplate kHtmlDlg = {30900,
                                 "Page",
                                 WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                 {"MS Shell Dlg", 8},
                                 250,
                                 140,
                                 {{Kind::LText, 30901, "Loading...", 7, 7, 100, 10},
                                  {Kind::Placeholder, 30902, "", 7, 20, 236, 90},
                                  {Kind::DefPush, IDOK, "OK", 185, 120, 50, 14, WS_TABSTOP}}};

// Hosts the page control. A test sets either url or text before DoModal, since both are read in
// OnInitDialog.
class HtmlDlg : public CControlDialog {
public:
    HtmlDlg() : CControlDialog(30900) {}
    CControlHtml html;
    std::string url;
    const char* text = nullptr;

protected:
    bool OnInitDialog() override {
        CControlDialog::OnInitDialog();
        // An empty url is passed as null, which leaves the text as the source. The label is handed
        // over so that the control can hide it when the page appears.
        html.Open(*this, 30902, url.empty() ? nullptr : url.c_str(), text, Item(30901).widget());
        return true;
    }
};

// Sends links into a vector instead of to the desktop, so tests can see what would have been
// opened.
class Html : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        Register(kHtmlDlg);
        CControlHtml::SetPageFetcher(nullptr);
        CControlHtml::SetLinkOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        folder = qmk_test::MakeTempDir("html");
    }
    // The opener is set for the whole class and captures this fixture, so it must be removed
    // before the fixture goes away.
    void TearDown() override { CControlHtml::SetLinkOpener(nullptr); }
    std::vector<std::string> opened;
    std::string folder;
};

// Pumps events until the condition holds, for at most 200 rounds of up to 10 ms, about two
// seconds. Rounds with no events pending end sooner. It gives up silently, so the caller's own
// checks have to report the failure.
void WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(Html, MakersPageStaysForeignPageIsReplaced) {
    const std::string own = folder + "/own.html";
    const std::string foreign = folder + "/foreign.html";
    const std::string missing = folder + "/missing.html";
    qmk_test::WriteFile(own,
                        "<html><body><!-- QMK Systems --><p>News of the day</p></body></html>");
    // The same marker as in own.html, but placed before the body tag, where it does not count.
    qmk_test::WriteFile(foreign, "<html><!-- QMK Systems --><body><p>Elsewhere</p></body></html>");
    struct Row {
        const char* name;
        std::string url;
        bool kept;
        const char* shows;
    };
    // missing.html is never written, so loading it fails. A failed load and a page without a valid
    // marker show the same replacement text.
    const Row rows[] = {
        {"maker's page", "file://" + own, true, "News of the day"},
        {"marker outside the body", "file://" + foreign, false, "The page failed to load."},
        {"page that fails", "file://" + missing, false, "The page failed to load."},
    };
    for (const Row& row : rows) {
        HtmlDlg dlg;
        dlg.url = row.url;
        test::ExpectModal([&](test::ModalCtx& c) {
            // Loading completes through the event loop, so the control may still be empty when the
            // callback starts.
            WaitUntil([&] { return !dlg.html.Shown().empty(); });
            auto* browser = qobject_cast<QTextBrowser*>(dlg.html.widget());
            ASSERT_NE(browser, nullptr) << row.name;
            EXPECT_EQ(dlg.html.ShowsLoadedPage(), row.kept) << row.name;
            EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(row.shows)))
                << row.name << ": " << browser->toPlainText().toStdString();
            EXPECT_FALSE(browser->isHidden());
            EXPECT_TRUE(c.item(30901).widget()->isHidden()) << "loading text hidden";
            EXPECT_EQ(browser->contextMenuPolicy(), Qt::NoContextMenu);
            c.end(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

TEST_F(Html, LinksOpenThroughTheOpenerOnlyForWebAndMail) {
    struct Row {
        const char* url;
        bool opened;
    };
    // Only http, https and mailto get through. For the other schemes OpenLink must return false
    // and leave the opener uncalled.
    const Row rows[] = {
        {"https://www.example.com/news?id=3", true},
        {"http://www.example.com/", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
    };
    // Opening a link needs neither a dialog nor a widget.
    CControlHtml html;
    for (const Row& row : rows) {
        opened.clear();
        EXPECT_EQ(html.OpenLink(row.url), row.opened) << row.url;
        EXPECT_EQ(opened.size(), row.opened ? 1u : 0u) << row.url;
        // The size check above does not stop the test, so an empty vector has to be ruled out
        // before reading its first element.
        if (row.opened && !opened.empty()) {
            EXPECT_EQ(opened[0], row.url);
        }
    }
}

TEST_F(Html, ClickedLinkInAShownPageReachesTheOpener) {
    HtmlDlg dlg;
    // The space in the address is deliberate: the opener must receive it encoded, as "a%20b".
    dlg.text = "<p><a href=\"https://www.example.com/a b\">more</a></p>";
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* browser = qobject_cast<QTextBrowser*>(dlg.html.widget());
        ASSERT_NE(browser, nullptr);
        EXPECT_NE(dlg.html.Shown().find("zoom: 1.00"), std::string::npos);
        // Raises the signal that a click on the link would raise, without having to find its place
        // on the page.
        emit browser->anchorClicked(QUrl(QStringLiteral("https://www.example.com/a b")));
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.example.com/a%20b");
}

TEST_F(Html, DesktopOpenerIsXdgOpen) {
    // A stand-in xdg-open on PATH records what it was asked to open.
    CControlHtml::SetLinkOpener(nullptr);
    const std::string bin = qmk_test::MakeTempDir("bin");
    const std::string record = folder + "/opened.txt";
    // The script writes its first argument without a trailing newline, so the file must match the
    // address exactly.
    qmk_test::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    // The new folder comes first, so this script is found ahead of an installed xdg-open.
    const std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    CControlHtml html;
    EXPECT_TRUE(html.OpenLink("mailto:help@example.com"));
    // The file is read without waiting, so the test counts on the script having finished when
    // OpenLink returns.
    EXPECT_EQ(qmk_test::ReadFile(record), "mailto:help@example.com");
}

TEST_F(Html, BrowserDialogWithoutFlagHidesTheCheckBox) {
    CBrowser browser;
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Licence");
        EXPECT_FALSE(c.item(kBrowserNoShow).isVisible());
        c.item(IDCANCEL).click();
    });
    // With no flag pointer there is nowhere to store an answer, hence no check box. Closing with
    // Cancel makes Run return -4.
    EXPECT_EQ(browser.Run("Licence", nullptr, "<p>Terms</p>", nullptr), -4);
}

TEST_F(Html, BrowserDialogReadsTheFlagBackAndChecksFetchedPages) {
    const std::string page = folder + "/intro.html";
    // The page loads without trouble but lacks the marker, so the dialog must show the failure
    // text in its place.
    qmk_test::WriteFile(page, "<body><p>Plain page</p></body>");
    int no_show = 0;
    CBrowser browser;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_TRUE(c.item(kBrowserNoShow).isVisible());
        EXPECT_FALSE(c.item(kBrowserNoShow).isChecked());
        EXPECT_FALSE(browser.Html().ShowsLoadedPage()) << "no marker: replaced";
        EXPECT_NE(browser.Html().Shown().find("The page failed to load."), std::string::npos);
        // The dialog is then closed with Cancel, and the tick must still reach no_show, which goes
        // from 0 to 1.
        c.item(kBrowserNoShow).check(true);
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(browser.Run("Intro", ("file://" + page).c_str(), nullptr, &no_show), -4);
    EXPECT_EQ(no_show, 1);
}

}  // namespace
