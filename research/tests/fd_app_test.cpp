// fendral32 as a program, offscreen: its frame made through the program's document template,
// the close that ends the session (or only an open preview), the bill sent at the session end,
// the print commands, the default size and fixed border, and the Options sheet with its pages'
// rows, locks and visibility rules. Every modal runs through the modal test hook; screenshots
// go to ui-demo/.
#include "research/fd_app.h"

#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/folder_alias.h"
#include "foundation/framework_settings.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "framework/frame.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "platform/ui/testing/frame_input.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/ui/testing/tab_walk.h"
#include "research/core/fd_identity.h"
#include "research/core/tests/research_fixture.h"
#include "research/fd_frame.h"
#include "research/fd_options.h"
#include "research/fd_res.h"
#include "research/fd_viewform.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QToolBar>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <string>
#include <vector>

namespace test = plat::test;
using plat::res::IDCANCEL;
using plat::res::IDOK;

namespace {

// Creates the folder when it is missing. A failed save is a non-fatal failure, so the calling test
// still runs its remaining checks.
void SavePng(QWidget* window, const std::string& name) {
    const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + "/" + QString::fromStdString(name)));
}

// Puts a line break after each page's text, so a search covers the whole document and the last
// word of one page does not run into the first of the next.
std::string Joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) out += text + "\n";
    return out;
}

// Open makes the program's window, and ChargeOnce or SearchFor then drives it. A test that expects
// a dialog queues its script first, because the call that opens the dialog returns only after the
// script has ended it. The Options tests skip Open and need just app_.
class FdProgramTest : public fd_test::ResearchTest {
protected:
    void SetUp() override {
        // The program's start-up first; the fixture's box recorder then takes the errors.
        Program_RegisterResources();
        fd_test::ResearchTest::SetUp();
        ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Name", "Courier New"), 1);
        // Every job starts on the PDF printer, whatever the machine has.
        ASSERT_EQ(plat::Printer_GetDevice(plat::kPdfPrinterName, &plat::Printer_AppDefaults()), 1);
        // Raises the time limit for these whole-program tests; TearDown sets 3000 again so that
        // later tests do not inherit the long one.
        test::SetWatchdogMs(60000);
    }
    void TearDown() override {
        // Releases Ctrl here because some tests end with it held, and a failed ASSERT can leave a
        // test before its own release.
        test::SetKeyDown(plat::Key::Control, false);
        // tpl_ is null in tests that never call Open. Otherwise a document still open is closed
        // before its template is destroyed.
        if (tpl_) tpl_->CloseAllDocuments();
        tpl_.reset();
        test::SetWatchdogMs(3000);
        // A dialog script still queued here means that the dialog a test expected never opened,
        // which no check inside the test might have noticed.
        EXPECT_EQ(test::PendingExpectations(), 0);
        fd_test::ResearchTest::TearDown();
    }

    // The program's document, frame and view, placed and shown as the start-up does.
    void Open() {
        // May be called twice in one test, as after a simulated restart: the new template replaces
        // the old one, and frame_ and view_ are set afresh.
        tpl_ = app_.CreateDocTemplate();
        ASSERT_NE(tpl_->OpenDocumentFile(nullptr, false), nullptr);
        // The casts also check the template's classes: a frame or view of another type gives null
        // and stops at the ASSERT below.
        frame_ = dynamic_cast<CFdFrame*>(tpl_->GetFrame());
        ASSERT_NE(frame_, nullptr);
        view_ = dynamic_cast<CFdViewform*>(frame_->GetActiveView());
        ASSERT_NE(view_, nullptr);
        frame_->PlaceWindow();
        frame_->widget()->show();
        // Lets Qt deliver the pending show and layout events, so that sizes and focus are settled
        // before the test reads them.
        QApplication::processEvents();
    }

    // Types the text into the search field and presses Enter.
    void SearchFor(const std::string& text) {
        // Works in mode 0, where the field is shown and Search is the default button that Enter
        // presses. From another mode, go back first.
        test::Probe field(view_->FdForm()->Item(5002).widget());
        // Selects and deletes the old text, so a second search in the same test does not append to
        // the first.
        field.key(Qt::Key_A, Qt::ControlModifier);
        field.key(Qt::Key_Backspace);
        field.type(text);
        field.key(Qt::Key_Return);
        QApplication::processEvents();
    }

    // A session with one details charge (action 12345).
    void ChargeOnce() {
        // The server script is a list of steps: the first read and ok serve the log-on, the second
        // read takes the details request and answers it. %20 stands for a space, so the text
        // arrives as "Merger of Acme".
        StartServer("read;ok;read;details:Merger%20of%20Acme");
        // The # form asks for an action by its number and goes straight to its details, without
        // the result and action lists.
        ASSERT_TRUE(view_->Session().Search("#12345"));
        ASSERT_EQ(Bill_CountItems(view_->Session().Record()), 1);
    }

    // Declared before tpl_, so it is destroyed after the template it created.
    CFdApp app_;
    std::unique_ptr<plat::SingleDocTemplate> tpl_;
    // Borrowed from the open document, not owned. After a close that ends the document, the tests
    // leave both pointers alone until Open sets them again.
    CFdFrame* frame_ = nullptr;
    CFdViewform* view_ = nullptr;
};

// The expected sizes are worked out from the font in use, so the test does not depend on which
// fonts the machine has.
TEST_F(FdProgramTest, FrameHasNoMaximiseBoxAndKeepsTheFontsDefaultSize) {
    EXPECT_EQ(CFdFrame::DefaultWidth(8), 608) << "an X of 8 pixels";
    Open();
    QMainWindow* window = frame_->widget();
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame_->Style() & (plat::WS_MAXIMIZEBOX | plat::WS_THICKFRAME), 0u);
    // Takes the font from the details list, since the frame's default width is measured in that
    // list's X.
    const QFontMetrics metrics(view_->DetailList().Window().widget()->font());
    EXPECT_EQ(window->width(), CFdFrame::DefaultWidth(metrics.horizontalAdvance(QLatin1Char('X'))));
    // A lower bound, not an exact height: with a font 15 pixels high the window must be taller
    // than 20 * 17 = 340 pixels.
    EXPECT_GT(window->height(), 20 * (metrics.height() + 2));
    // Equal minimum and maximum sizes are how a Qt window refuses resizing, which complements the
    // style bits checked above.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "no sizing border";
    EXPECT_EQ(window->windowTitle().toStdString(), "Fendral");
    SavePng(window, "fendral32-frame.png");
}

// Collects the pictures of the tool bar's image buttons and compares neighbours, then checks that
// each command in the menu image list has an icon.
TEST_F(FdProgramTest, ToolBarAndMenuCommandsShowImages) {
    Open();
    plat::ToolBar& bar = frame_->GetToolBar();
    const std::vector<plat::CommandId> buttons = bar.Buttons();
    ASSERT_FALSE(buttons.empty());
    std::vector<QImage> images;
    for (plat::CommandId id : buttons) {
        // These two buttons carry text. They are checked for having no image and skipped, so they
        // do not count towards the three pictures below.
        if (id == kCmdMessageCenter || id == kCmdUpgrade) {
            EXPECT_FALSE(bar.HasImage(id)) << id << ": a text button keeps no image";
            continue;
        }
        EXPECT_TRUE(bar.HasImage(id)) << id;
        // Each tool bar action keeps its command id as its data, which is how the picture is
        // matched to the button.
        for (QAction* action : bar.widget()->actions())
            if (action->data().toInt() == plat::ToInt(id))
                images.push_back(action->icon().pixmap(bar.ImageSize()).toImage());
    }
    ASSERT_EQ(images.size(), 3u) << "Cut, Copy and Paste";
    // A picture that is merely present could still be the wrong one; one image repeated on
    // neighbouring buttons fails here.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    // The id list ends with -1, which is not a command.
    for (int n = 0; kFdMenuBitmapIds[n] != -1; ++n) {
        QAction* action = frame_->MenuAction(plat::CommandId{kFdMenuBitmapIds[n]});
        ASSERT_NE(action, nullptr) << kFdMenuBitmapIds[n];
        EXPECT_FALSE(action->icon().isNull()) << kFdMenuBitmapIds[n];
    }
}

// Reads the text once without a session and once with one; the same command serves both
// directions.
TEST_F(FdProgramTest, ConnectTextFollowsTheSession) {
    Open();
    frame_->UpdateCommandUI();
    EXPECT_EQ(frame_->QueryCommand(kFdCmdConnect).text().value_or(""), "&Connect");
    EXPECT_EQ(frame_->MenuAction(kFdCmdConnect)->statusTip().toStdString(),
              "Connect to or disconnect from the server");
    StartServer("read;ok");
    // Starts the session through the model and not through the menu, so the new text must come
    // from the session's state and not from a click.
    ASSERT_EQ(view_->Session().StartSession(), kStatusOk);
    frame_->UpdateCommandUI();
    EXPECT_EQ(frame_->QueryCommand(kFdCmdConnect).text().value_or(""), "&Disconnect");
}

// Holding Ctrl turns the print command into a preview. The frame is closed from inside that
// preview, which must end the preview alone; a second close with no preview open then ends the
// session.
TEST_F(FdProgramTest, ClosingWithAPreviewOpenClosesOnlyThePreview) {
    // With 0 the bill is saved but neither printed nor shown, so the final close opens no dialog.
    ASSERT_EQ(Setting_SetInt("Billing", "Send To", 0), 1);
    Open();
    ChargeOnce();
    test::SetKeyDown(plat::Key::Control, true);
    // Queued before OnPrintDetails, because that call does not return until the preview is over.
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_TRUE(view_->IsPreviewActive());
        EXPECT_EQ(view_->PreviewMode(), 1) << "Ctrl: the first zoom-in step";
        SavePng(c.window, "fendral32-details-preview.png");
        // No c.end follows: this close is what has to end the preview and let OnPrintDetails
        // return.
        frame_->Close();
    });
    view_->OnPrintDetails();
    test::SetKeyDown(plat::Key::Control, false);
    EXPECT_FALSE(view_->IsPreviewActive());
    EXPECT_EQ(view_->PageCount(), 0) << "the report's pages are freed";
    ASSERT_TRUE(frame_->IsWindow()) << "the frame stays";
    EXPECT_TRUE(FdSession::Connected()) << "the session stays";
    // No bill may exist yet, as a bill on disk would mean that the session had ended along with
    // the preview.
    EXPECT_TRUE(fd_test::ReadBills(bills_).empty());

    // The real close ends the session; with "Send To" 0 the bill is only saved.
    frame_->Close();
    // The template has no document any more, which shows that the frame's close went through.
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    EXPECT_FALSE(FdSession::Connected());
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 1u);
}

// Send To 3 would print and preview a bill if there were one, so the absence of dialogs shows that
// a run without charges produces none.
TEST_F(FdProgramTest, ClosingDisconnectedWithoutChargesSavesAndPrintsNothing) {
    ASSERT_EQ(Setting_SetInt("Billing", "Send To", 3), 1);
    Open();
    frame_->Close();  // a print or preview would be an unexpected modal
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    EXPECT_TRUE(fd_test::ReadBills(bills_).empty());
    EXPECT_TRUE(test::TakeFailures().empty());
}

// One close runs the whole chain: the session ends, the bill is saved, the Print dialog and the
// file dialog lead to a PDF, and the same bill then opens in a preview.
TEST_F(FdProgramTest, SendToThreePrintsTheBillThenPreviewsIt) {
    ASSERT_EQ(Setting_SetInt("Billing", "Send To", 3), 1);
    Open();
    ChargeOnce();
    const std::string pdf = dir_ + "/bill.pdf";
    // Dialog scripts are used in the order they are queued, so this one must come before the
    // preview's.
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Print");
        c.item(IDOK).click();
    });
    // The PDF printer asks for its output file after the Print dialog is confirmed; this answers
    // it with a path in the test's own folder.
    test::AnswerFileDialog({pdf});
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_TRUE(view_->IsPreviewActive());
        EXPECT_EQ(view_->PrintTitle(), bills_ + "/Fendral Billing Record");
        EXPECT_GT(view_->PageCount(), 0);
        SavePng(c.window, "fendral32-bill-preview.png");
        // Ends the preview, after which the frame's close can finish.
        c.end(IDCANCEL);
    });
    frame_->Close();
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    const std::string text = Joined(qmk_test::PdfPageTexts(pdf));
    EXPECT_NE(text.find("Fendral 9.2.0 Billing Record"), std::string::npos) << text;
    EXPECT_NE(text.find("Details for \"12345\""), std::string::npos) << text;
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 1u);
}

// The main window closes while the bill file cannot be written: the charges wait in the
// pending file, the box says where, and the next run's session start saves them.
TEST_F(FdProgramTest, ClosingWithAnUnwritableBillFileKeepsTheChargesForTheNextRun) {
    // Keeps bill printing and previews out of the way, so the error box is the one thing the first
    // close brings up.
    ASSERT_EQ(Setting_SetInt("Billing", "Send To", 0), 1);
    qmk_test::WriteFile(bills_, "not a folder");  // the billing folder cannot exist
    // The bar separates connections. The first serves the log-on and one details request of the
    // first run, the second serves just the log-on of the next run.
    StartServer("read;ok;read;details:Merger%20of%20Acme|read;ok");
    Open();
    SearchFor("#12345");
    ASSERT_EQ(Bill_CountItems(view_->Session().Record()), 1);
    frame_->Close();
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    // Taking the boxes also empties the recorder, so the check at the end sees the second run's
    // boxes alone.
    const std::vector<fd_test::Box> boxes = fd_test::TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with start position 0 can match at the beginning only, so this tests that the message
    // starts with the text.
    EXPECT_EQ(boxes[0].second.rfind("Could not save billing record!", 0), 0u) << boxes[0].second;
    EXPECT_NE(boxes[0].second.find(FdSession::PendingPath()), std::string::npos) << boxes[0].second;
    // Reads the pending file back from disk, since the charge must outlive the program's memory.
    const auto pending = fd_test::ReadBillFile(FdSession::PendingPath());
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(Bill_CountItems(pending[0].get()), 1);
    EXPECT_STREQ(Bill_GetItem(pending[0].get(), 0)->line, "Details for \"12345\"");

    // The next run: the billing folder can be made again; Connect starts a session.
    ASSERT_EQ(std::remove(bills_.c_str()), 0);
    Open();
    frame_->UpdateCommandUI();
    // Goes through the menu item as a user would. This session start is the step that moves the
    // waiting charge into the billing folder.
    frame_->MenuAction(kFdCmdConnect)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(FdSession::Connected());
    const auto bills = fd_test::ReadBills(bills_);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_STREQ(Bill_GetItem(bills[0].get(), 0)->line, "Details for \"12345\"");
    // The pending file has to disappear once its charge is saved, or a later start would save the
    // same charge again.
    EXPECT_FALSE(std::ifstream(FdSession::PendingPath()).good());
    // The second run made no charge of its own, so this close must not raise a box.
    frame_->Close();
    EXPECT_TRUE(fd_test::TakeBoxes().empty());
}

// The re-log-on after a lost connection fails: the saved bill is shown as at a session end.
TEST_F(FdProgramTest, FailedReLogOnShowsTheBillAsASessionEndDoes) {
    // With 2 the bill is previewed without being printed, so a single dialog script is enough.
    ASSERT_EQ(Setting_SetInt("Billing", "Send To", 2), 1);
    // The first connection answers the log-on and #12345, reads one more request and closes. The
    // second answers the log-on with an error. So the search for #777 loses the connection and the
    // attempt to log on again fails.
    StartServer("read;ok;read;details:Merger%20of%20Acme;read;close|read;error:Account%20locked");
    Open();
    SearchFor("#12345");
    ASSERT_EQ(Bill_CountItems(view_->Session().Record()), 1);
    // Set inside the dialog script and checked after the search, which proves that the preview
    // came up during the search and not at the final close.
    bool shown = false;
    test::ExpectModal([&](test::ModalCtx& c) {
        shown = view_->IsPreviewActive();
        EXPECT_EQ(view_->PrintTitle(), bills_ + "/Fendral Billing Record");
        SavePng(c.window, "fendral32-bill-after-failed-relogon.png");
        c.end(IDCANCEL);
    });
    // The first search left the form on the details. Go Back returns to mode 0, which SearchFor
    // needs.
    test::Probe(view_->FdForm()->Item(kFdGoBack).widget()).click();
    QApplication::processEvents();
    ASSERT_EQ(view_->Session().Mode(), kFdModeSearch);
    SearchFor("#777");
    EXPECT_TRUE(shown);
    EXPECT_EQ(fd_test::ReadBills(bills_).size(), 1u);
    const std::vector<fd_test::Box> boxes = fd_test::TakeBoxes();
    // One box has to tell the whole story: the failed retrieval, the failed log-on behind it and
    // the server's own reason, nested in that order.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second,
              "Could not retrieve details: Log-on failed: Error from server: Account locked!");
    // No further dialog is queued, so this close must not show the bill a second time.
    frame_->Close();
}

// The counterpart of the Ctrl case: the same command opens the Print dialog and writes the pages
// to a PDF, whose text is then checked.
TEST_F(FdProgramTest, PrintDetailsWithoutCtrlPrintsTheReportPages) {
    Open();
    ChargeOnce();
    const std::string pdf = dir_ + "/details.pdf";
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    test::AnswerFileDialog({pdf});
    view_->OnPrintDetails();
    // The report's pages are freed after printing just as after a preview, so the next report
    // starts from an empty page list.
    EXPECT_EQ(view_->PageCount(), 0);
    const std::vector<std::string> pages = qmk_test::PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Fendral Report for"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Merger of Acme"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos) << pages[0];
    (void)view_->EndSession();
}

// The Edit menu shows Ctrl+Z, X, C and V: on the answer's list they run the menu's commands
// (a list's own Ctrl+C copies only its current row).
TEST_F(FdProgramTest, EditKeysOnTheListRunTheEditMenusCommands) {
    Open();
    // Qt gives keyboard focus and shortcuts to the active window, so the frame has to be active
    // before keys are tried.
    test::ActivateFrame(*frame_);
    QWidget* list = view_->FdForm()->Item(kFdResultList).widget();
    ASSERT_NE(list, nullptr);
    // The form is still in mode 0, where the result list is not shown. A hidden widget cannot hold
    // the focus, so the list is shown by hand.
    list->show();
    list->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        plat::CommandId command;
    } keys[] = {{Qt::Key_C, ID_EDIT_COPY},
                {Qt::Key_X, ID_EDIT_CUT},
                {Qt::Key_V, ID_EDIT_PASTE},
                {Qt::Key_Z, ID_EDIT_UNDO}};
    for (const auto& k : keys) {
        // Expects exactly one command per key: an empty list would mean that the key never reached
        // the menu, a longer one that it ran something else as well.
        EXPECT_EQ(test::CommandsOfKey(*frame_, QKeyCombination(Qt::ControlModifier, k.key)),
                  std::vector<plat::CommandId>{k.command})
            << "Ctrl+" << static_cast<char>(k.key);
    }
}

// ---- Options

class FdOptionsTest : public FdProgramTest {
protected:
    // Runs Options; the script sees the sheet.
    void RunOptions(const std::function<void(plat::PropertySheet&)>& script, int end = IDCANCEL) {
        // Queues the script, then ShowOptions blocks until the chosen button closes the sheet. The
        // default is Cancel; a test that checks stored settings passes IDOK.
        test::ExpectModal([&](test::ModalCtx& c) {
            ASSERT_NE(c.sheet, nullptr);
            script(*c.sheet);
            // The path field's children repeat the buttons' ids: the sheet presses its own.
            c.sheet->PressButton(end);
        });
        app_.ShowOptions();
    }
    // Looks on the active page, so select the page first. isHidden reports the control's own
    // state, whether or not its parents are on screen, and a missing control counts as not
    // visible.
    static bool Visible(plat::PropertySheet& sheet, int id) {
        QWidget* w = sheet.GetActivePage()->Item(id).widget();
        return w && !w->isHidden();
    }
};

// Opens the sheet once without Ctrl and once with it, and visits each page to check its title and
// layout.
TEST_F(FdOptionsTest, CtrlAddsTheSupportPage) {
    const struct {
        bool ctrl;
        std::vector<std::string> titles;
    } kCases[] = {{false, {"Standard", "Communication", "Billing"}},
                  {true, {"Standard", "Communication", "Billing", "Support"}}};
    for (const auto& c : kCases) {
        test::SetKeyDown(plat::Key::Control, c.ctrl);
        RunOptions([&](plat::PropertySheet& sheet) {
            std::vector<std::string> titles;
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                titles.push_back(sheet.GetPage(i)->Title());
                ASSERT_TRUE(sheet.SetActivePage(i));
                plat::test::LayoutRules rules;
                rules.context = titles.back();
                plat::test::CheckLayout(sheet.GetPage(i)->widget(), rules);
                // The run with Ctrl has the other run's three pages as well as Support, so its
                // pictures cover them all.
                if (c.ctrl) SavePng(sheet.widget(), "fendral32-options-" + titles.back() + ".png");
            }
            EXPECT_EQ(titles, c.titles);
        });
    }
}

// Ctrl is held so that the Support page is part of the walk.
TEST_F(FdOptionsTest, TabWalksEveryPageInOrder) {
    test::SetKeyDown(plat::Key::Control, true);
    test::ExpectModal([&](test::ModalCtx& c) {
        test::ExpectModalTabOrder(c, "fendral32 Options");
        c.sheet->PressButton(IDCANCEL);
    });
    app_.ShowOptions();
    test::SetKeyDown(plat::Key::Control, false);
    // Problems found during the walk are collected as failures of the dialog script, so they have
    // to be fetched here.
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The host rows need a proxy type other than None. The user rows also need the credentials setting
// off, and the password rows need HTTPS on top of that: SOCKS4 shows a user but no password.
TEST_F(FdOptionsTest, SecureProxyRowsFollowTypeAndCredentials) {
    const struct {
        const char* type;
        const char* credentials;
        bool host, user, password;
    } kCases[] = {{"SOCKS4", "FALSE", true, true, false},
                  {"HTTPS", "FALSE", true, true, true},
                  {"HTTPS", "TRUE", true, false, false},
                  {"None", "FALSE", false, false, false}};
    // Each round writes both settings before the sheet opens and leaves by Cancel, so no case
    // depends on the one before.
    for (const auto& c : kCases) {
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type (Secure)", c.type), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy SSPI (Secure)", c.credentials),
                  1);
        RunOptions([&](plat::PropertySheet& sheet) {
            // Page 1 is Communication; the numbering follows the titles checked in the Ctrl test,
            // starting at 0.
            ASSERT_TRUE(sheet.SetActivePage(1));
            const std::string context = std::string(c.type) + " " + c.credentials;
            EXPECT_EQ(Visible(sheet, 6207), c.host) << context;
            EXPECT_EQ(Visible(sheet, 6209), c.host) << context;
            EXPECT_EQ(Visible(sheet, 6217), c.host) << context;
            EXPECT_EQ(Visible(sheet, 6211), c.user) << context;
            EXPECT_EQ(Visible(sheet, 6210), c.user) << context;
            EXPECT_EQ(Visible(sheet, 6213), c.password) << context;
            EXPECT_EQ(Visible(sheet, 6212), c.password) << context;
        });
    }
}

// The classic rows appear when the secure connection is off. With it on, the first case hides them
// although its type would ask for host and user, and shows the IPv6 row instead.
TEST_F(FdOptionsTest, ClassicProxyRowsFollowConnectionAndType) {
    const struct {
        const char* secure;
        const char* type;
        bool group, host, user, ipv6;
    } kCases[] = {{"TRUE", "HTTP Tunnel with Authorization", false, false, false, true},
                  {"FALSE", "None", true, false, false, false},
                  {"FALSE", "HTTP Tunnel", true, true, false, false},
                  {"FALSE", "HTTP Tunnel with Authorization", true, true, true, false}};
    for (const auto& c : kCases) {
        ASSERT_EQ(Setting_SetString("Communication", "Internet Secure Connection", c.secure), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type", c.type), 1);
        RunOptions([&](plat::PropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            const std::string context = std::string(c.secure) + " " + c.type;
            EXPECT_EQ(Visible(sheet, 30287), c.group) << context;
            EXPECT_EQ(Visible(sheet, 5205), c.group) << context;
            EXPECT_EQ(Visible(sheet, 5207), c.host) << context;
            EXPECT_EQ(Visible(sheet, 5209), c.host) << context;
            EXPECT_EQ(Visible(sheet, 5211), c.user) << context;
            EXPECT_EQ(Visible(sheet, 5213), c.user) << context;
            EXPECT_EQ(Visible(sheet, 6227), c.ipv6) << context;
        });
    }
}

TEST_F(FdOptionsTest, CommunicationReadonlyLocksEveryControl) {
    ASSERT_EQ(Setting_SetString("Communication", "Readonly", "TRUE"), 1);
    RunOptions([&](plat::PropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto* comm = dynamic_cast<CFdOptionsComm*>(sheet.GetActivePage());
        ASSERT_NE(comm, nullptr);
        // Walks the page's own row table, so a row added there is covered without changing this
        // test.
        for (const OptRow& row : comm->Rows()) {
            EXPECT_FALSE(comm->Item(row.id).widget()->isEnabled()) << row.key;
        }
    });
}

TEST_F(FdOptionsTest, UnknownStoredTypeShowsNoEntryAndIsKept) {
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type", "Carrier Pigeon"), 1);
    RunOptions(
        [&](plat::PropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            auto* comm = dynamic_cast<CFdOptionsComm*>(sheet.GetActivePage());
            // -1 is the selection of a list with nothing chosen: the stored text matches no entry.
            EXPECT_EQ(comm->Binder().Spin(5205)->GetCurSel(), -1);
            // No type chosen: no proxy lines to type.
            EXPECT_FALSE(Visible(sheet, 5207));
        },
        IDOK);
    // The sheet was closed with OK, so this shows that an empty selection does not overwrite the
    // stored text.
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Proxy Type"), "Carrier Pigeon");
}

// Stores one password typed in the sheet and one that was plain before, checks the bytes of the
// saved settings, then rebuilds the settings from that file alone.
TEST_F(FdOptionsTest, ProxyPasswordsAreSealedInTheUserFileAndReadBackAfterAFreshStart) {
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type (Secure)", "HTTPS"), 1);
    // Credentials off with type HTTPS brings up the secure password field; the secure connection
    // off with the authorization type below brings up the classic one.
    ASSERT_EQ(Setting_SetBool("Communication", "Internet Proxy SSPI (Secure)", 0), 1);
    ASSERT_EQ(Setting_SetBool("Communication", "Internet Secure Connection", 0), 1);
    ASSERT_EQ(
        Setting_SetString("Communication", "Internet Proxy Type", "HTTP Tunnel with Authorization"),
        1);
    // An older file's plain value is read as it stands and sealed at the next OK.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass", "plain-old"), 1);
    RunOptions(
        [&](plat::PropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            EXPECT_TRUE(Visible(sheet, 6213));
            EXPECT_TRUE(Visible(sheet, 5213));
            plat::Dialog* page = sheet.GetActivePage();
            EXPECT_EQ(test::Probe(page->Item(5213).widget()).text(), "plain-old");
            // Retypes just the secure password. The classic one stays as loaded, so its sealing
            // must come from OK and not from an edit.
            test::Probe(page->Item(6213).widget()).setText("Secure-Pw-1");
            SavePng(sheet.widget(), "fendral32-options-Communication-passwords.png");
        },
        IDOK);
    const std::string file = dir_ + "/user.ini";
    ASSERT_EQ(Setting_Save(file.c_str()), 1);
    const std::string bytes = qmk_test::ReadFile(file);
    // Searches the raw file, since the settings functions could hide the difference between a
    // plain and a sealed value.
    EXPECT_EQ(bytes.find("Secure-Pw-1"), std::string::npos);
    EXPECT_EQ(bytes.find("plain-old"), std::string::npos);
    EXPECT_NE(bytes.find(kSecretPrefix), std::string::npos);

    // Drops the settings in memory and repeats the start-up order, defaults first and the user's
    // file over them, so both passwords can come from the file alone.
    ASSERT_EQ(Setting_FreeAll(), 1);
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    ASSERT_EQ(Setting_LoadUser(file.c_str()), 1);
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass (Secure)"), "Secure-Pw-1");
    EXPECT_EQ(Setting_GetSecret("Communication", "Internet Proxy Pass"), "plain-old");
}

// The defaults hold 1.50 for key 32. Typing 1.5 is the same amount in another spelling, so the
// user's key goes; 3.25 differs and is stored.
TEST_F(FdOptionsTest, MakersPriceTypedRemovesTheUsersKey) {
    (void)Setting_InstallDefaults("Billing (QMK Price)", {{"32", "1.50"}, {"33", "2.00"}});
    // The price fields are shown only with this setting on, and the script needs to type into one.
    ASSERT_EQ(Setting_SetString("Billing", "Show User Prices", "TRUE"), 1);
    const struct {
        const char* typed;
        const char* stored;  // null: the key is gone
    } kCases[] = {{"1.5", nullptr}, {"3.25", "3.25"}};
    for (const auto& c : kCases) {
        // Puts a user price of 9.00 in place before each round, so that both a removal and a
        // replacement are visible changes.
        ASSERT_EQ(Setting_SetString("Billing", "32", "9.00"), 1);
        RunOptions(
            [&](plat::PropertySheet& sheet) {
                ASSERT_TRUE(sheet.SetActivePage(2));
                EXPECT_TRUE(Visible(sheet, 5305));
                test::Probe(sheet.GetActivePage()->Item(5305).widget()).setText(c.typed);
            },
            IDOK);
        if (c.stored) {
            EXPECT_STREQ(Setting_GetString("Billing", "32"), c.stored) << c.typed;
        } else {
            // Checks the key itself, because reading the price could still yield the default after
            // the user's value is gone.
            EXPECT_EQ(Setting_Exists("Billing", "32"), 0) << c.typed;
        }
    }
}

// The stored factor and the shown percentage are two forms of one value: 1.25 appears as 125%, and
// choosing 200% stores 2.0.
TEST_F(FdOptionsTest, ProgramSizeTakesEffectAfterARestart) {
    ASSERT_EQ(Setting_SetDouble("Controls", "Scale", 1.25), 1);
    RunOptions(
        [&](plat::PropertySheet& sheet) {
            auto* standard = dynamic_cast<CFdOptionsStandard*>(sheet.GetActivePage());
            ASSERT_NE(standard, nullptr);
            EXPECT_STREQ(standard->Binder().Spin(30200)->GetSelectedText(), "125%");
            // The message has to be expected before the choice is made, since the choice is what
            // can bring it up.
            test::ExpectMessage("won't take effect until you restart", IDOK);
            test::Probe(standard->Item(30200).widget()).select("200%");
        },
        IDOK);
    EXPECT_EQ(Setting_GetDouble("Controls", "Scale"), 2.0);
}

// Runs a local HTTPS server and counts its requests: turning the setting off must send none,
// turning it on must send one without a restart.
TEST_F(FdOptionsTest, SendUserTurnedOnFetchesTheNewsAtOnce) {
    constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
    // The server's certificate comes from a private authority made for this test, whose bundle is
    // placed in the test's folder for the client to find.
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, dir_));
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, kKey,
                             {{"/api/qmkoffice/status", 200, 0, "text:<status/>", ""}}));
    ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server.host().c_str()), 1);
    ASSERT_EQ(Setting_SetString("Communication", "Web Tools Key", kKey), 1);
    // The setting is on the Support page, which the sheet has only while Ctrl is held; TearDown
    // releases the key.
    test::SetKeyDown(plat::Key::Control, true);
    const struct {
        const char* before;
        const char* chosen;
        size_t requests;  // the status requests seen so far
    } kCases[] = {{"TRUE", "No", 0}, {"FALSE", "Yes", 1}};
    // The server's count runs on over both rounds, so the order of the cases matters: 0 after
    // turning off, then 1 after turning on.
    for (const auto& c : kCases) {
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", c.before), 1);
        RunOptions(
            [&](plat::PropertySheet& sheet) {
                ASSERT_TRUE(sheet.SetActivePage(3));
                test::Probe(sheet.GetActivePage()->Item(5405).widget()).select(c.chosen);
            },
            IDOK);
        EXPECT_EQ(Setting_GetBool("Privacy", "Send User") != 0, std::string(c.chosen) == "Yes");
        // The request may arrive after the sheet has closed, so this polls for up to 100 * 50 ms =
        // 5 seconds. With 0 expected the loop ends at once.
        for (int i = 0; i < 100 && server.Requests().size() < c.requests; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(server.Requests().size(), c.requests) << c.before << " to " << c.chosen;
    }
}

TEST_F(FdOptionsTest, UnsetSendToShowsTheFirstEntry) {
    // Makes sure that the key really is unset, as a value left in place would make the selection
    // below prove nothing.
    ASSERT_EQ(Setting_Exists("Billing", "Send To"), 0);
    RunOptions(
        [&](plat::PropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            auto* billing = dynamic_cast<CFdOptionsBilling*>(sheet.GetActivePage());
            ASSERT_NE(billing, nullptr);
            EXPECT_EQ(billing->Binder().Spin(5303)->GetCurSel(), 0);
        },
        IDOK);
    EXPECT_EQ(Setting_GetInt("Billing", "Send To"), 0);
    // Tells a stored 0 from a missing key: OK must have written the entry that was shown.
    EXPECT_EQ(Setting_Exists("Billing", "Send To"), 1);
}

// A folder stored with back-slashes shows with slashes and, unchanged, keeps its stored text;
// either separator names the same folder.
TEST_F(FdOptionsTest, BillingFolderShowsSlashesAndKeepsItsStoredText) {
    const std::string folder = qmk_test::MakeTempDir("fdbills");
    // Only the separators differ between the stored and shown text, and the space in the folder
    // name must survive too.
    const std::string stored = folder + "\\QMK Systems\\Fendral";
    const std::string shown = folder + "/QMK Systems/Fendral";
    ASSERT_EQ(Setting_SetString("Billing", "Path", stored.c_str()), 1);
    RunOptions(
        [&](plat::PropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            // The path field is a compound control, so the combo box that shows the text is looked
            // up among its children.
            auto* combo = sheet.GetActivePage()->Item(5301).widget()->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentText().toStdString(), shown);
            // The entries offered in the drop-down list must follow the same rule as the text in
            // the field.
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_EQ(combo->itemText(i).indexOf(QLatin1Char('\\')), -1)
                    << combo->itemText(i).toStdString();
            plat::test::LayoutRules rules;
            rules.skip_unnamed = true;
            plat::test::CheckLayout(sheet.GetActivePage()->widget(), rules);
            const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
            QDir().mkpath(dir);
            EXPECT_TRUE(sheet.widget()->grab().save(dir + "/fendral32-billing-path.png"));
        },
        IDOK);
    // OK was pressed without an edit, so the stored text must still have its back-slashes, though
    // the sheet showed slashes.
    EXPECT_EQ(Setting_GetString("Billing", "Path"), stored);
    EXPECT_EQ(Path_Expand(stored.c_str()), shown);
    EXPECT_EQ(Setting_GetBillingPath(1), shown);
}

// Choosing Yes must reveal the price rows at once, while the sheet is open; the sheet is then
// cancelled, so OK plays no part in it.
TEST_F(FdOptionsTest, PricesShowOnlyWithUserPrices) {
    ASSERT_EQ(Setting_SetString("Billing", "Show User Prices", "FALSE"), 1);
    RunOptions([&](plat::PropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        EXPECT_FALSE(Visible(sheet, 5305));
        EXPECT_FALSE(Visible(sheet, 5307));
        test::Probe(sheet.GetActivePage()->Item(5302).widget()).select("Yes");
        EXPECT_TRUE(Visible(sheet, 5305));
        EXPECT_TRUE(Visible(sheet, 5304));
    });
}

}  // namespace
