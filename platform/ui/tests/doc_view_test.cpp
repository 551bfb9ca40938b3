// Documents, views, the single-document template and the frame: command routing with
// update-UI, new/open/close through the template, bars from tables, size limits, busy state.
#include "platform/ui/doc_view.h"
#include "platform/ui/app.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

using namespace plat;
namespace test = plat::test;

namespace {

// Runs a document, view and frame made by a SingleDocTemplate and compares what they did with the
// lines they wrote to the shared g_log. The fixture registers menu, strings, toolbar and
// accelerators under kRes, sets the application's command target and builds the template. Commands
// are offered to the view before the document, and the first target with a handler is the only one
// to run. frame_ stays null until the template makes a frame, so a test has to open a document
// before it uses it.
constexpr int kRes = 7100;
constexpr CommandId kCmdView{7101};
constexpr CommandId kCmdDoc{7102};
constexpr CommandId kCmdFrame{7103};
constexpr CommandId kCmdApp{7104};
constexpr CommandId kCmdBoth{7105};  // view and document both handle it
constexpr CommandId kCmdNone{7106};  // nobody handles it
constexpr CommandId kCmdOff{7107};   // handled, but its update handler disables it
constexpr int kIndicator = 7110;

// Shared by all tests in this file. Documents write to it from their destructors, even during
// TearDown, so SetUp empties it before each test.
std::vector<std::string> g_log;

// Takes commands through SetAppCommandTarget instead of belonging to the frame, the view or the
// document.
class AppTarget : public CmdTarget {
public:
    AppTarget() {
        OnCommand(kCmdApp, [] { g_log.push_back("app"); });
    }
};

class TestDoc : public Document {
public:
    TestDoc() {
        OnCommand(kCmdDoc, [] { g_log.push_back("doc"); });
        OnCommand(kCmdBoth, [] { g_log.push_back("doc both"); });
        OnCommand(kCmdOff, [] { g_log.push_back("doc off"); });
        // The command has a handler but is disabled here, so "doc off" must not show up in the
        // log.
        OnUpdate(kCmdOff, [](CmdUI& ui) { ui.Enable(false); });
    }
    ~TestDoc() override { g_log.push_back("doc deleted"); }
    bool refuse_open = false;
    bool new_first = false;  // starts the open as a new document (no path)
    // Refuses only after the open has begun: the base class or OnNewDocument has already done its
    // part when false is returned. The template then has to clean up a half-changed document,
    // which is what the failed-open tests look at.
    bool OnOpenDocument(const std::string& path) override {
        g_log.push_back("open " + path);
        if (new_first)
            OnNewDocument();
        else
            Document::OnOpenDocument(path);
        return !refuse_open;
    }
    // Leaves a "clear" line, by which tests can tell whether the content was emptied.
    void DeleteContents() override { g_log.push_back("clear"); }
};

class TestView : public View {
public:
    TestView() {
        OnCommand(kCmdView, [] { g_log.push_back("view"); });
        // The document handles the same command, so the log shows which of the two was asked
        // first.
        OnCommand(kCmdBoth, [] { g_log.push_back("view both"); });
    }
    void OnInitialUpdate() override { g_log.push_back("initial update"); }
};

class TestFrame : public FrameWindow {
public:
    TestFrame() {
        OnCommand(kCmdFrame, [] { g_log.push_back("frame"); });
    }
    QSize min_size{-1, -1};
    QSize max_size{-1, -1};

protected:
    // Builds both bars while the window is being created; -1 reports that one could not be made.
    int OnCreate() override {
        // The -1 ends the list. The separator makes pane 0, which shows messages, and kIndicator
        // makes pane 1, whose text "CAP" comes from the string table.
        static const int kIndicators[] = {ToInt(ID_SEPARATOR), kIndicator, -1};
        if (!CreateStatusBar(kIndicators)) return -1;
        if (!CreateToolBar(kRes)) return -1;
        return 0;
    }
    void GetMinMaxSize(QSize& min, QSize& max) override {
        min = min_size;
        max = max_size;
    }
};

void RegisterResources() {
    static const res::MenuTemplate kMenu = {kRes,
                                            {{kNoCommand,
                                              "&File",
                                              0,
                                              {{ID_FILE_NEW, "&New\tCtrl+N"},
                                               {ID_SEPARATOR, ""},
                                               {kCmdView, "View cmd"},
                                               {kCmdDoc, "Doc cmd"}}},
                                             {kNoCommand,
                                              "&Tools",
                                              0,
                                              {{kCmdFrame, "Frame cmd"},
                                               {kCmdApp, "App cmd"},
                                               {kCmdBoth, "Both"},
                                               {kCmdNone, "None"},
                                               {kCmdOff, "Off"}}}}};
    res::Register(kMenu);
    // The lines of the kRes string are separate titles: "Tester" ends the frame's caption and
    // "Portfolio" names a document without a file, so a new document shows "Portfolio - Tester".
    res::RegisterStrings({{kRes, "Tester\nPortfolio\n"}, {kIndicator, "CAP"}});
    res::RegisterStrings({{kCmdView, "Runs the view command\nView"}});
    RegisterToolBar({kRes, {kCmdView, kCmdDoc, ID_SEPARATOR, kCmdNone, kCmdFrame}});
    // Two of the three keys lead to commands that must not run: Ctrl+Q has no handler behind it
    // and Ctrl+F a disabled one.
    RegisterAccelerators({kRes,
                          {{res::FVIRTKEY | res::FCONTROL, 'Q', kCmdNone},
                           {res::FVIRTKEY | res::FCONTROL, 'D', kCmdDoc},
                           {res::FVIRTKEY | res::FCONTROL, 'F', kCmdOff}}});
}

class DocView : public testing::Test {
protected:
    void SetUp() override {
        // The resources must be there before a test opens a document, since the frame builds its
        // bars from them.
        RegisterResources();
        g_log.clear();
        SetAppCommandTarget(&app_);
        tpl_ = std::make_unique<SingleDocTemplate>(
            kRes, [] { return std::make_unique<TestDoc>(); },
            [this] {
                auto frame = std::make_unique<TestFrame>();
                // The frame is handed over to the template; the fixture keeps only a plain pointer
                // for the tests to look through.
                frame_ = frame.get();
                return frame;
            },
            [] { return std::make_unique<TestView>(); });
    }
    void TearDown() override {
        // The template goes first, while the target is still set. The target is then cleared
        // because app_ is a member of the fixture and would otherwise be pointed to after its end.
        tpl_.reset();
        SetAppCommandTarget(nullptr);
    }
    // A null path asks for a new document. The log is emptied afterwards, so a test sees only what
    // it caused itself and not the lines from making the document.
    TestDoc* NewDoc() {
        auto* doc = static_cast<TestDoc*>(tpl_->OpenDocumentFile(nullptr, false));
        g_log.clear();
        return doc;
    }

    AppTarget app_;
    std::unique_ptr<SingleDocTemplate> tpl_;
    TestFrame* frame_ = nullptr;
};

TEST_F(DocView, CommandsGoToTheFirstTargetThatHandlesThemAndUnhandledOnesAreDisabled) {
    ASSERT_NE(NewDoc(), nullptr);
    struct Row {
        const char* name;
        CommandId id;
        bool enabled;
        const char* ran;  // log line, "" for none
    };
    const Row rows[] = {
        {"view", kCmdView, true, "view"},
        {"document", kCmdDoc, true, "doc"},
        {"frame", kCmdFrame, true, "frame"},
        {"application", kCmdApp, true, "app"},
        {"view before document", kCmdBoth, true, "view both"},
        {"no handler", kCmdNone, false, ""},
        {"update handler disables", kCmdOff, false, ""},
    };
    for (const Row& row : rows) {
        // Each row needs an empty log, since front() and the size check below would otherwise see
        // the row before.
        g_log.clear();
        const CmdUI ui = frame_->QueryCommand(row.id);
        const bool ran = frame_->ExecuteCommand(row.id);
        const std::string got = g_log.empty() ? "" : g_log.front();
        EXPECT_EQ(ui.enabled(), row.enabled) << row.name;
        // A row with an empty log line expects false. This covers kCmdOff too: its handler exists,
        // but a disabled command is not executed.
        EXPECT_EQ(ran, *row.ran != 0) << row.name;
        EXPECT_EQ(got, row.ran) << row.name;
        EXPECT_LE(g_log.size(), 1u) << row.name << ": one target only";
    }
}

TEST_F(DocView, MenuItemsTakeTheirStateWhenTheMenuOpensAndRunThroughTheRoute) {
    ASSERT_NE(NewDoc(), nullptr);
    QMenuBar* bar = frame_->widget()->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    // The second top menu is Tools, which holds the commands checked below.
    QMenu* tools = bar->actions().at(1)->menu();
    ASSERT_NE(tools, nullptr);
    // Stands in for opening the menu: the items get their state on this signal, and no popup has
    // to be shown.
    emit tools->aboutToShow();
    EXPECT_TRUE(frame_->MenuAction(kCmdApp)->isEnabled());
    EXPECT_FALSE(frame_->MenuAction(kCmdNone)->isEnabled());
    EXPECT_FALSE(frame_->MenuAction(kCmdOff)->isEnabled());
    frame_->MenuAction(kCmdBoth)->trigger();
    EXPECT_EQ(g_log, std::vector<std::string>{"view both"});
}

TEST_F(DocView, AcceleratorsOfTheTableRunEnabledCommandsOnly) {
    ASSERT_NE(NewDoc(), nullptr);
    // Finds the action by its shortcut and triggers it. The result tells only that the key is in
    // the table, not that a command ran, so all three calls return true while the log gets a
    // single line.
    auto press = [&](const char* keys) {
        for (QAction* action : frame_->widget()->actions())
            if (action->shortcut() == QKeySequence(QString::fromLatin1(keys))) {
                action->trigger();
                return true;
            }
        return false;
    };
    EXPECT_TRUE(press("Ctrl+Q"));
    EXPECT_TRUE(press("Ctrl+F"));
    EXPECT_TRUE(press("Ctrl+D"));
    EXPECT_EQ(g_log, std::vector<std::string>{"doc"})
        << "Ctrl+Q has no handler, Ctrl+F's command is disabled: neither runs";
}

TEST_F(DocView, ToolBarAndStatusBarAreBuiltFromTheTablesAndFollowTheUpdateState) {
    ASSERT_NE(NewDoc(), nullptr);
    ToolBar& bar = frame_->GetToolBar();
    // The table has five entries; the separator is not a button and is left out.
    EXPECT_EQ(bar.Buttons(), (std::vector<CommandId>{kCmdView, kCmdDoc, kCmdNone, kCmdFrame}));
    // A strip of four 16-pixel squares: each button takes its own square, in order.
    QImage strip(64, 16, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPixmap pixmap = QPixmap::fromImage(strip);
    bar.SetImages(pixmap, QPixmap(), 16);
    // Set after the pictures, so the button already had one that the text must replace.
    bar.SetButtonText(kCmdFrame, "  No Messages");
    EXPECT_TRUE(bar.HasImage(kCmdView));
    EXPECT_FALSE(bar.HasImage(kCmdFrame)) << "a text button keeps no image";
    EXPECT_EQ(bar.ButtonText(kCmdFrame), "  No Messages");
    // Fetches the state of each button's command; the enabled checks below rely on it.
    frame_->UpdateCommandUI();
    EXPECT_TRUE(bar.IsButtonEnabled(kCmdView));
    EXPECT_FALSE(bar.IsButtonEnabled(kCmdNone));
    EXPECT_FALSE(bar.Click(kCmdNone));
    EXPECT_TRUE(bar.Click(kCmdView));
    int drops = 0;
    // With a drop-down set, a click opens that in place of running the command, so no "frame" line
    // appears.
    bar.SetDropDown(kCmdFrame, [&] { ++drops; });
    EXPECT_TRUE(bar.Click(kCmdFrame));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"view"}) << "the drop-down does not run the command";
    bar.ShowButton(kCmdView, false);
    EXPECT_FALSE(bar.IsButtonVisible(kCmdView));
    EXPECT_FALSE(bar.Click(kCmdView)) << "a hidden button cannot be clicked";

    StatusBar& status = frame_->GetStatusBar();
    // Pane 1 is read next, so the count is asserted first.
    ASSERT_EQ(status.PaneCount(), 2);
    EXPECT_EQ(status.PaneText(1), "CAP");
    status.SetMessageText("Ready");
    EXPECT_EQ(status.PaneText(0), "Ready");
}

TEST_F(DocView, BarsShowAndHideThroughTheViewCommands) {
    ASSERT_NE(NewDoc(), nullptr);
    // In Qt a child of a hidden window does not count as visible, so the window is shown before
    // the bars are checked.
    frame_->widget()->show();
    EXPECT_EQ(frame_->QueryCommand(ID_VIEW_STATUS_BAR).check(), 1);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(frame_->IsControlBarVisible(AFX_IDW_STATUS_BAR));
    // The check mark follows the bar: 1 while it shows, 0 once it is hidden. The toolbar command
    // below is run twice to go both ways.
    EXPECT_EQ(frame_->QueryCommand(ID_VIEW_STATUS_BAR).check(), 0);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(frame_->IsControlBarVisible(AFX_IDW_TOOLBAR));
    EXPECT_TRUE(frame_->ExecuteCommand(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(frame_->IsControlBarVisible(AFX_IDW_TOOLBAR));
}

TEST_F(DocView, NewDocumentMakesFrameAndViewAndTakesTheDefaultTitle) {
    // Called directly and not through NewDoc, so the log keeps the lines from making the document,
    // and with true so that the window is shown.
    auto* doc = static_cast<TestDoc*>(tpl_->OpenDocumentFile(nullptr, true));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"clear", "initial update"}));
    EXPECT_EQ(doc->GetTitle(), "Portfolio");
    EXPECT_EQ(frame_->Caption(), "Portfolio - Tester");
    EXPECT_TRUE(frame_->widget()->isVisible());
    ASSERT_EQ(doc->Views().size(), 1u);
    EXPECT_EQ(doc->Views()[0]->GetParentFrame(), frame_);
    EXPECT_EQ(frame_->GetActiveDocument(), doc);
}

TEST_F(DocView, OpenSetsThePathAndTitleAndReusesTheDocument) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    // The template keeps one document and loads the file into it, so the pointer stays the same.
    EXPECT_EQ(tpl_->OpenDocumentFile("/tmp/estates/smith.qmk"), doc);
    EXPECT_EQ(doc->GetPathName(), "/tmp/estates/smith.qmk");
    EXPECT_EQ(doc->GetTitle(), "smith.qmk");
    EXPECT_EQ(frame_->Caption(), "smith.qmk - Tester");
    g_log.clear();
    // This path reaches the same file by way of "..", so paths must be compared by the file they
    // mean and not letter by letter.
    EXPECT_EQ(tpl_->OpenFile("/tmp/estates/../estates/smith.qmk"), doc);
    EXPECT_TRUE(g_log.empty()) << "the open document is not read again";
}

TEST_F(DocView, FailedOpenLeavesANewUntitledDocumentNotTheOldFile) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(tpl_->OpenDocumentFile("/tmp/a.qmk"), nullptr);
    doc->SetModifiedFlag(true);
    // Set only now, so that the open of a.qmk above succeeds and there is an old path and title to
    // lose.
    doc->new_first = true;
    doc->refuse_open = true;
    // The answer is queued before the call because the question comes up inside it. IDNO drops the
    // changes and lets the open go on.
    test::ExpectMessage("Save changes to a.qmk?", res::IDNO);
    EXPECT_EQ(tpl_->OpenDocumentFile("/tmp/b.qmk"), nullptr);
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(doc->GetTitle(), "Portfolio") << "not the old file's name";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame_->Caption(), "Portfolio - Tester");
    EXPECT_EQ(tpl_->GetDocument(), doc) << "the document stays";
}

TEST_F(DocView, FailedOpenNeverLeavesTheOldPathOnTheEmptiedContent) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(tpl_->OpenDocumentFile("/tmp/a.qmk"), nullptr);
    // The document is unmodified, so no save question is expected. Unlike the test above, the open
    // goes through the base class and not OnNewDocument.
    doc->refuse_open = true;  // the base open has emptied the content, path still set
    EXPECT_EQ(tpl_->OpenDocumentFile("/tmp/b.qmk"), nullptr);
    EXPECT_EQ(doc->GetPathName(), "") << "a save now asks for a name instead of writing a.qmk";
    EXPECT_EQ(doc->GetTitle(), "Portfolio");
}

TEST_F(DocView, CancelInTheSaveQuestionKeepsTheModifiedDocument) {
    TestDoc* doc = NewDoc();
    doc->SetModifiedFlag(true);
    test::ExpectMessage("Save changes to Portfolio?", res::IDCANCEL);
    // Cancel stops the call before the content is touched, and null tells the caller that no
    // document was opened.
    EXPECT_EQ(tpl_->OpenDocumentFile(nullptr), nullptr);
    EXPECT_TRUE(g_log.empty()) << "nothing was cleared";
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocView, RefusedFirstOpenRemovesTheFrameAndDocumentMadeForIt) {
    class RefusingDoc : public TestDoc {
    public:
        // The document is created inside OpenDocumentFile, so the flag cannot be set from outside
        // in time.
        RefusingDoc() { refuse_open = true; }
    };
    SingleDocTemplate tpl(
        kRes, [] { return std::make_unique<RefusingDoc>(); },
        [] { return std::make_unique<TestFrame>(); }, [] { return std::make_unique<TestView>(); });
    EXPECT_EQ(tpl.OpenDocumentFile("/tmp/x.qmk"), nullptr);
    EXPECT_EQ(tpl.GetDocument(), nullptr);
    EXPECT_EQ(tpl.GetFrame(), nullptr);
    // The last line must come from the destructor: the document is really destroyed, not just
    // forgotten by the template.
    EXPECT_EQ(g_log.back(), "doc deleted");
}

TEST_F(DocView, CloseAsksTheDocumentThenClosesItAndTheWindow) {
    TestDoc* doc = NewDoc();
    doc->SetModifiedFlag(true);
    test::ExpectMessage("Save changes to Portfolio?", res::IDCANCEL);
    frame_->widget()->close();  // the user's close box
    EXPECT_TRUE(frame_->IsWindow()) << "cancel keeps everything";
    EXPECT_EQ(tpl_->GetDocument(), doc);

    bool hook_refuses = true;
    frame_->SetCloseHook([&] { return !hook_refuses; });
    // The document is still modified but no answer is queued, so the hook has to refuse before the
    // save question comes up.
    frame_->Close();
    EXPECT_TRUE(frame_->IsWindow()) << "the close hook refused";
    hook_refuses = false;
    // An unmodified document closes without a question, so this last close needs no queued answer.
    doc->SetModifiedFlag(false);
    frame_->Close();
    EXPECT_FALSE(frame_->HasCloseHook());
    EXPECT_FALSE(frame_->IsWindow());
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    // Both lines come from the last close; the two refused ones left nothing in the log.
    EXPECT_EQ(g_log, (std::vector<std::string>{"clear", "doc deleted"}));
}

TEST_F(DocView, SizeLimitsComeFromTheFrame) {
    ASSERT_NE(NewDoc(), nullptr);
    struct Row {
        const char* name;
        QSize min, max;
        QSize want_min, want_max;
    };
    const Row rows[] = {
        {"free", {-1, -1}, {-1, -1}, {0, 0}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}},
        {"minimum", {500, 200}, {-1, -1}, {500, 200}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}},
        {"zero maximum is none",
         {300, 100},
         {0, 0},
         {300, 100},
         {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}},
        {"maximum", {300, 100}, {900, 700}, {300, 100}, {900, 700}},
    };
    // All rows use the same frame, so each must also replace the limits of the one before: the
    // minimum goes from 500x200 down to 300x100. QWIDGETSIZE_MAX is Qt's value for no upper limit.
    for (const Row& row : rows) {
        frame_->min_size = row.min;
        frame_->max_size = row.max;
        frame_->ApplySizeLimits();
        EXPECT_EQ(frame_->widget()->minimumSize(), row.want_min) << row.name;
        EXPECT_EQ(frame_->widget()->maximumSize(), row.want_max) << row.name;
    }
}

TEST_F(DocView, BusyModalStateIsSetOnceAndClearedOnce) {
    ASSERT_NE(NewDoc(), nullptr);
    frame_->SetBusyModal(true);
    // The state is a flag and not a count: after two sets a single clear is enough.
    frame_->SetBusyModal(true);
    EXPECT_TRUE(IsBusyModal());
    frame_->SetBusyModal(false);
    EXPECT_FALSE(IsBusyModal()) << "one clear ends a doubled set";
    EXPECT_FALSE(frame_->IsBusyModal());
    frame_->SetBusyModal(true);
    // The window is destroyed while still busy. The state is also visible outside the frame,
    // through the free IsBusyModal, so it must not outlast the window.
    frame_->DestroyWindow();
    EXPECT_FALSE(IsBusyModal()) << "a frame that goes frees the input";
}

}  // namespace
