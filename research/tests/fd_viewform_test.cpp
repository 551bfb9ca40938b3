// The research view offscreen, hosted in a modal window run through the modal test hook: the
// mode table, "#" and a number straight to the details, the search field's characters, the
// copy of the shown list, the layout's margins, and a screenshot of each mode in ui-demo/.
#include "research/fd_viewform.h"

#include "foundation/settings.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/program_start.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/layout_check.h"
#include "research/core/tests/research_fixture.h"
#include "research/fd_res.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <set>
#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

constexpr int kHostTemplate = 19990;

// The item list is empty: the host brings no controls of its own, and the view is put into it when
// the dialog is initialised.
const DialogTemplate kHost = {
    kHostTemplate, "Fendral", WS_POPUP | WS_CAPTION | DS_SETFONT, {"MS Shell Dlg", 8}, 320,
    210,           {}};

// A modal window holding the view, as the frame's client area would.
class ViewHost : public plat::Dialog {
public:
    ViewHost() : plat::Dialog(kHost) {}
    CFdViewform view;

protected:
    // Create comes first because it makes the widget that is then sized and shown. OnInitialUpdate
    // runs last, on a view that already has its place in the host.
    bool OnInitDialog() override {
        EXPECT_TRUE(view.Create(widget()));
        view.widget()->setGeometry(widget()->rect());
        view.widget()->show();
        view.OnInitialUpdate();
        return false;
    }
};

QWidget* Item(CFdViewform& view, int id) {
    return view.FdForm()->Item(id).widget();
}

// Collects the ids of the view's direct children, which leaves out the inner widgets of the lists.
// isHidden looks at the child's own hidden state, so the answer doesn't depend on whether the host
// is on screen. As a set, the result compares without regard to order.
std::set<int> ShownIds(CFdViewform& view) {
    std::set<int> shown;
    for (QWidget* w : view.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden()) shown.insert(plat::CtrlIdOf(w));
    }
    return shown;
}

// Gives the id of the first default button found, or 0 when there is none, so a mode without a
// default button fails the comparison with a real id.
int DefaultButton(CFdViewform& view) {
    for (QPushButton* button : view.widget()->findChildren<QPushButton*>()) {
        if (button->isDefault()) return plat::CtrlIdOf(button);
    }
    return 0;
}

// The "?" for a control that isn't a label keeps that case apart from a label whose text is empty,
// which several checks expect.
std::string LabelText(CFdViewform& view, int id) {
    auto* label = qobject_cast<QLabel*>(Item(view, id));
    return label ? label->text().toStdString() : "?";
}

// The shown controls stay inside the view, their texts fit and none overlaps another.
void ExpectTidy(CFdViewform& view, const char* mode) {
    plat::test::LayoutRules rules;
    rules.wrapped_labels_fit = true;
    rules.context = mode;
    plat::test::CheckLayout(view.widget(), rules);
}

// Grabs the whole host window, not just the view. mkpath also succeeds when the folder is already
// there, so the tests can run in any order.
void SavePng(CFdViewform& view, const std::string& name) {
    const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
    QDir().mkpath(dir);
    EXPECT_TRUE(view.widget()->window()->grab().save(dir + "/" + QString::fromStdString(name)));
}

class FdViewformTest : public fd_test::ResearchTest {
protected:
    void SetUp() override {
        // The program's start-up first; the fixture's box recorder then takes the errors.
        Program_RegisterResources();
        fd_test::ResearchTest::SetUp();
        FdRes_Register();
        plat::res::Register(kHost);
        ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Name", "Courier New"), 1);
        // The scripts below go through several modes and save pictures, so they get 30 seconds;
        // TearDown sets 3 seconds again.
        test::SetWatchdogMs(30000);
    }
    void TearDown() override {
        test::SetWatchdogMs(3000);
        fd_test::ResearchTest::TearDown();
    }

    // Runs the script inside the hosted view, then closes the host.
    void RunView(const std::function<void(CFdViewform&)>& script) {
        ViewHost host;
        // The hook is set before DoModal because DoModal returns only after the window is closed.
        // The script therefore runs inside the modal loop, and c.end supplies the IDOK checked
        // below.
        test::ExpectModal([&](test::ModalCtx& c) {
            c.window->resize(640, 420);
            // The view took its size from the host in OnInitDialog, so after the resize it is
            // fitted again by hand, and pending events are handled before the script looks at it.
            host.view.widget()->setGeometry(c.window->rect());
            QApplication::processEvents();
            script(host.view);
            (void)host.view.Session().EndSession();
            c.end(IDOK);
        });
        EXPECT_EQ(host.DoModal(), IDOK);
    }
};

// Walks through the four modes and back. The server script is a list of steps split by semicolons,
// with percent escapes in the texts: AT%26T%20INC arrives as AT&T INC. The second security has "~"
// for its symbol, and the last actions reply is for that one.
TEST_F(FdViewformTest, ModeTable) {
    StartServer(
        "read;ok;read;symbols:IBM:AT%26T%20INC:~:NO%20IDENT;type:5;read;actions:48213:460386:Split;"
        "type:22;read;details:Split%20two%20for%20one%0A%0AAT%26T%20Inc;read;actions:1:460386:X;"
        "type:22");
    RunView([&](CFdViewform& view) {
        // Mode 0.
        EXPECT_EQ(ShownIds(view), (std::set<int>{5001, 5002, 5003, 5005, 5004, 5006}));
        EXPECT_EQ(DefaultButton(view), 5003);
        EXPECT_EQ(QApplication::focusWidget(), Item(view, 5002));
        EXPECT_FALSE(Item(view, 5003)->isEnabled()) << "Search waits for a text";
        EXPECT_EQ(LabelText(view, 5015), "");
        ExpectTidy(view, "search");
        SavePng(view, "research-search.png");

        // Typed in small letters on purpose: the field holds IBM, as the check near the end of the
        // script shows.
        test::Probe(Item(view, 5002)).type("ibm");
        EXPECT_TRUE(Item(view, 5003)->isEnabled());
        view.OnSearch();
        EXPECT_EQ(view.Session().Mode(), kFdModeResults);
        EXPECT_EQ(ShownIds(view), (std::set<int>{5008, 5009, 2}));
        EXPECT_EQ(DefaultButton(view), 5009);
        EXPECT_EQ(QApplication::focusWidget(), Item(view, 5008));
        EXPECT_EQ(LabelText(view, 5015), "");
        EXPECT_EQ(LabelText(view, 5016), "");
        ExpectTidy(view, "results");
        SavePng(view, "research-results.png");

        // The test has picked no row, yet the labels that follow name IBM, so the first result is
        // already the current one. The same holds for the first action before OnGetDetails.
        view.OnGetActions();
        EXPECT_EQ(view.Session().Mode(), kFdModeActions);
        EXPECT_EQ(ShownIds(view), (std::set<int>{5015, 5016, 5010, 5012, 5011, 2}));
        EXPECT_EQ(DefaultButton(view), 5011);
        EXPECT_EQ(QApplication::focusWidget(), Item(view, 5010));
        EXPECT_EQ(LabelText(view, 5015), "Identifier: IBM");
        EXPECT_EQ(LabelText(view, 5016), "Name: AT&T INC") << "the ampersand shows as itself";
        ExpectTidy(view, "actions");
        SavePng(view, "research-actions.png");

        view.OnGetDetails();
        EXPECT_EQ(view.Session().Mode(), kFdModeDetails);
        EXPECT_EQ(ShownIds(view), (std::set<int>{5015, 5016, 5013, 5014, 2}));
        EXPECT_EQ(DefaultButton(view), 2);
        EXPECT_EQ(QApplication::focusWidget(), Item(view, 5013));
        EXPECT_EQ(LabelText(view, 5015), "Number: 48213");
        EXPECT_EQ(LabelText(view, 5016), "");
        // The reply has two line feeds in a row, "Split two for one", an empty line and "AT&T
        // Inc". The empty line is dropped, which leaves two rows.
        const FdLines details = {"Split two for one", "AT&T Inc"};
        EXPECT_EQ(view.DetailList().Items(), details);
        EXPECT_EQ(view.DetailList().GetCount(), 2);
        ExpectTidy(view, "details");
        SavePng(view, "research-details.png");

        // Back to the results and the security without an identifier.
        view.OnGoBack();
        // The first step back leads from the details to the actions, the second to the results.
        view.OnGoBack();
        EXPECT_EQ(view.Session().Mode(), kFdModeResults);
        // Rows count from 0, so this is the second security, the one sent with "~"; its missing
        // identifier is shown as [None].
        view.ResultList().SetCurSel(1);
        view.OnGetActions();
        EXPECT_EQ(LabelText(view, 5015), "Identifier: [None]");
        view.OnGoBack();
        view.OnGoBack();
        EXPECT_EQ(view.Session().Mode(), kFdModeSearch);
        EXPECT_EQ(view.SearchField().GetRawText(), "IBM") << "the search text stays";
        EXPECT_EQ(QApplication::focusWidget(), Item(view, 5002));
        EXPECT_FALSE(Item(view, 5004)->isEnabled()) << "the title is locked during a session";
        // Control 5007 now stands where 5006 stood at the start: the session is still open
        // although the view is back in the search mode.
        EXPECT_EQ(ShownIds(view), (std::set<int>{5001, 5002, 5003, 5005, 5004, 5007}));
    });
}

// The server script holds no symbols or actions reply, so the test passes only if the number is
// asked for directly.
TEST_F(FdViewformTest, HashNumberGoesStraightToTheDetails) {
    StartServer("read;ok;read;details:Merger");
    RunView([&](CFdViewform& view) {
        test::Probe(Item(view, 5002)).type("#12345");
        view.OnSearch();
        EXPECT_EQ(view.Session().Mode(), kFdModeDetails);
        EXPECT_EQ(LabelText(view, 5015), "Number: 12345");
        view.OnGoBack();
        EXPECT_EQ(view.Session().Mode(), kFdModeSearch) << "both lists are empty";
    });
    // The "#" is not part of the request: the frame is compared with one built from the plain
    // number 12345. Using at(0) makes the test fail if no such frame was sent.
    EXPECT_EQ(FramesOfType(1, 17).at(0), fd_test::DetailsFrame(12345));
}

// The reply decodes to "Merger", an empty line and "Effective 03/15", each ended by CR LF. Both
// the carriage returns and the empty line must be gone from the list. In the copy, "Merger" with
// its 6 characters gets 9 blanks to match the 15 of the longer row.
TEST_F(FdViewformTest, DetailsWithCrLfLineEndsShowNoCarriageReturn) {
    StartServer("read;ok;read;details:Merger%0D%0A%0D%0AEffective%2003%2F15%0D%0A");
    RunView([&](CFdViewform& view) {
        test::Probe field(Item(view, 5002));
        field.type("#12345");
        field.key(Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(view.Session().Mode(), kFdModeDetails);
        const FdLines shown = {"Merger", "Effective 03/15"};
        EXPECT_EQ(view.DetailList().Items(), shown);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, nullptr));
        EXPECT_EQ(view.Session().CopyText(), "Merger         \r\nEffective 03/15\r\n");
    });
}

// No server is started, as the field filters while typing. Of "ibm %/x y&" the percent sign and
// the slash are dropped, the blanks and the ampersand stay, and the letters become capitals.
TEST_F(FdViewformTest, SearchFieldTakesItsCharactersInUpperCase) {
    RunView([&](CFdViewform& view) {
        test::Probe(Item(view, 5002)).type("ibm %/x y&");
        EXPECT_EQ(view.SearchField().GetRawText(), "IBM X Y&");
    });
}

TEST_F(FdViewformTest, CopyPadsTheShownLines) {
    // Result lines of 20 and 30 characters ("%-8s  %s").
    StartServer("read;ok;read;symbols:ABC:0123456789:DEF:01234567890123456789;type:5");
    RunView([&](CFdViewform& view) {
        test::Probe(Item(view, 5002)).type("ABC");
        view.OnSearch();
        ASSERT_EQ(view.Session().Mode(), kFdModeResults);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, nullptr));
        // ABC is padded to 8 characters, then come two blanks and the 10 of the name, 20 in all.
        // Ten more blanks bring the row to the 30 of the longer one.
        const std::string row1 = "ABC       0123456789" + std::string(10, ' ');
        const std::string row2 = "DEF       01234567890123456789";
        // The copy ends each row with CR LF; the desktop clipboard keeps its own line ends.
        QString copied = QApplication::clipboard()->text();
        copied.remove(QLatin1Char('\r'));
        EXPECT_EQ(copied.toStdString(), row1 + "\n" + row2 + "\n");
        EXPECT_EQ(view.Session().CopyText(), row1 + "\r\n" + row2 + "\r\n");
    });
}

TEST_F(FdViewformTest, LayoutKeepsItsMargins) {
    RunView([&](CFdViewform& view) {
        // Layout is called directly with a size of its own. The checks cover lists and buttons of
        // other modes too, so controls are placed even while they are hidden.
        view.Layout(400, 300);
        const QRect list = Item(view, 5008)->geometry();
        EXPECT_EQ(list.topLeft(), QPoint(12, 12));
        // QRect::right() and bottom() name the last pixel inside, hence the + 1: a list ending at
        // 387 has its edge at 388, which is 400 - 12.
        EXPECT_EQ(list.right() + 1, 400 - 12);
        const QRect back = Item(view, 2)->geometry();
        EXPECT_EQ(back.right() + 1, 400 - 12);
        EXPECT_EQ(back.bottom() + 1, 300 - 12);
        const QRect details = Item(view, 5013)->geometry();
        EXPECT_EQ(details.left(), 12);
        EXPECT_EQ(Item(view, 5014)->geometry().bottom() + 1, 300 - 12);
        // The search rows stay centred: the field's middle near the middle of the view.
        const QRect field = Item(view, 5002)->geometry();
        const QRect label = Item(view, 5001)->geometry();
        const QRect button = Item(view, 5003)->geometry();
        EXPECT_NEAR((label.left() + button.right()) / 2.0, 200, 8);
        // The field's row sits above the middle by the label's height and 3 more: with a label 20
        // high, the top would be 150 - 20 - 3 = 127.
        EXPECT_EQ(field.top(), 300 / 2 - label.height() - 3);
        // Without the search field nothing moves.
        delete Item(view, 5002);
        // Deleting the widget also takes it out of its parent. Layout must then leave the list as
        // it was, even though the size passed next is a different one.
        const QRect before = Item(view, 5008)->geometry();
        view.Layout(500, 380);
        EXPECT_EQ(Item(view, 5008)->geometry(), before);
    });
}

}  // namespace

namespace {

TEST_F(FdViewformTest, EnterSearchesAndDoubleClicksOpenTheRows) {
    StartServer(
        "read;ok;read;symbols:IBM:INTL%20BUSINESS%20MACHINES;type:5;read;actions:48213:460386:"
        "Split;type:22;read;details:Done");
    RunView([&](CFdViewform& view) {
        test::Probe field(Item(view, 5002));
        field.type("IBM");
        field.key(Qt::Key_Return);
        // Posted events are handled after each input, so the mode is read when the key press or
        // double click has had its effect.
        QApplication::processEvents();
        EXPECT_EQ(view.Session().Mode(), kFdModeResults) << "Enter presses Search";
        test::Probe(Item(view, 5008)).doubleClick(0);
        QApplication::processEvents();
        EXPECT_EQ(view.Session().Mode(), kFdModeActions);
        test::Probe(Item(view, 5010)).doubleClick(0);
        QApplication::processEvents();
        EXPECT_EQ(view.Session().Mode(), kFdModeDetails);
        EXPECT_EQ(LabelText(view, 5015), "Number: 48213");
    });
}

TEST_F(FdViewformTest, ConnectChangeAndDisclaimer) {
    StartServer("read;ok");
    RunView([&](CFdViewform& view) {
        // With a CmdUI, OnCmdMsg fills in the menu item's state, here its text; with a null
        // pointer it carries out the command. The same command id thus reads &Connect before the
        // session and &Disconnect during it.
        plat::CmdUI before(kFdCmdConnect);
        ASSERT_TRUE(view.OnCmdMsg(kFdCmdConnect, &before));
        EXPECT_EQ(before.text().value_or(""), "&Connect");
        ASSERT_TRUE(view.OnCmdMsg(kFdCmdConnect, nullptr));
        EXPECT_TRUE(FdSession::Connected());
        plat::CmdUI after(kFdCmdConnect);
        ASSERT_TRUE(view.OnCmdMsg(kFdCmdConnect, &after));
        EXPECT_EQ(after.text().value_or(""), "&Disconnect");
        EXPECT_EQ(ShownIds(view), (std::set<int>{5001, 5002, 5003, 5005, 5004, 5007}));
        EXPECT_FALSE(Item(view, 5004)->isEnabled());
        test::Probe(Item(view, 5007)).click();
        EXPECT_FALSE(FdSession::Connected()) << "Change ends the session";
        EXPECT_TRUE(Item(view, 5004)->isEnabled());
        EXPECT_EQ(ShownIds(view), (std::set<int>{5001, 5002, 5003, 5005, 5004, 5006}));
        std::string shown;
        // This hook is for the message box and must be set before the command, which doesn't
        // return until the box is ended. If the box has no such label, shown stays empty and the
        // search for the text fails.
        test::ExpectModal([&](test::ModalCtx& box) {
            if (auto* label = qobject_cast<QLabel*>(box.item(kInteractionText).widget()))
                shown = label->text().toStdString();
            const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
            QDir().mkpath(dir);
            EXPECT_TRUE(box.window->grab().save(dir + "/research-disclaimer.png"));
            box.end(IDOK);
        });
        ASSERT_TRUE(view.OnCmdMsg(kFdCmdDisclaimer, nullptr));
        EXPECT_NE(shown.find("in cooperation with Vornix, Inc."), std::string::npos) << shown;
    });
}

}  // namespace
