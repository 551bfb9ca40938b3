// tolvane32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit (the valuation programs' use tests, over its traits), the
// recent files, the untouched portfolio's close, the Notes' paste and the in-cell field.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "framework/app.h"
#include "platform/ui/clipboard.h"
#include "valuation/tests/cut_texts.h"
#include "valuation/tests/grid_cell_keys.h"
#include "valuation/tests/program_use_suite.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using program_use::WithProgram;

struct Tolvane32Traits {
    using App = CTvApp;
    static constexpr const char* kPrefix = "tolvane32";
    static constexpr const char* kWebItem = "Tolvane on the & Web...";

    static std::vector<std::string> MenuPaths() {
        return {
            "&File > &New\tCtrl+N",
            "&File > &Open...\tCtrl+O",
            "&File > &Close...",
            "&File > &Save\tCtrl+S",
            "&File > Save &As...",
            "&File > &Merge...",
            "&File > &Import > To &Tolvane...",
            "&File > &Import > To &Files...",
            "&File > &Export > From &Tolvane > &Date of Death...",
            "&File > &Export > From &Tolvane > &Alternate Date...",
            "&File > &Export > From &Tolvane > D&istribution Date...",
            "&File > &Export > From &Tolvane > A&ppraisal Date...",
            "&File > &Export > From &Files > &Date of Death...",
            "&File > &Export > From &Files > &Alternate Date...",
            "&File > &Export > From &Files > D&istribution Date...",
            "&File > &Export > From &Files > A&ppraisal Date...",
            "&File > &Print...\tCtrl+P",
            "&File > Recent File",
            "&File > E&xit",
            "&Edit > &Undo\tCtrl+Z",
            "&Edit > Cu&t\tCtrl+X",
            "&Edit > &Copy\tCtrl+C",
            "&Edit > &Paste\tCtrl+V",
            "&Edit > &Insert Row\tCtrl+I",
            "&Edit > &Delete Row\tCtrl+D",
            "&Edit > Shift &Row Up\tCtrl+Up",
            "&Edit > Shift R&ow Down\tCtrl+Down",
            "&Edit > &Find...\tCtrl+F",
            "&Edit > &Sort > By &Identifier",
            "&Edit > &Sort > By &CUSIP/SEDOL/ISIN",
            "&Edit > &Sort > By &Name",
            "&Edit > &Sort > By &Type",
            "&Edit > &Notes > Note 1\tAlt+F1",
            "&Edit > &Notes > Note 2\tAlt+F2",
            "&Edit > &Notes > Note 3\tAlt+F3",
            "&Edit > &Notes > Note 4\tAlt+F4",
            "&Edit > &Notes > Note 5\tAlt+F5",
            "&Edit > &Notes > Note 6\tAlt+F6",
            "&Edit > &Notes > Note 7\tAlt+F7",
            "&Edit > &Notes > Note 8\tAlt+F8",
            "&Lookup > &Put/Call Identifier...\tCtrl+L",
            "&Lookup > C&urrency Identifier...\tCtrl+U",
            "&Lookup > C&ryptocurrency Identifier...\tCtrl+R",
            "&Lookup > Co&mmodity Identifier...\tCtrl+M",
            "&Lookup > &Extract from File...\tShift+Ctrl+X",
            "&Lookup > Read from &Grid\tCtrl+G",
            "&Research > &Date of Death",
            "&Research > &Alternate Date",
            "&Research > &List...",
            "Ev&aluate > &Date of Death\tCtrl+E",
            "Ev&aluate > &Alternate Date\tCtrl+A",
            "Ev&aluate > D&istribution Date",
            "Ev&aluate > A&ppraisal Date",
            "Re&port > &Date of Death",
            "Re&port > &Alternate Date",
            "Re&port > D&istribution Date",
            "Re&port > A&ppraisal Date",
            "Re&port > &List...",
            "&Tools > &Options...",
            "&Tools > &Training Mode",
            "&Tools > &Billing > &View Record...",
            "&Tools > &Billing > &Print Month...",
            "&Tools > &Billing > &Export Month...",
            "&Tools > &Identity...",
            "&Tools > Update User...",
            "&View > &Toolbar",
            "&View > &Status Bar",
            "&Help > Tolvane on the & Web...",
            "&Help > &Contact Us",
            "&Help > &About Tolvane",
        };
    }

    // None between the shares and the name.
    static std::vector<grid_cell_keys::CellCase> OwnCells() { return {}; }
};

std::string SampleSource() {
    return std::string(QMK_BUILD_DIR) + "/bin/sample.qmk";
}

// The File menu's recent-file entries as shown.
std::vector<std::string> RecentEntries(plat::FrameWindow& frame) {
    std::vector<std::string> texts;
    QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
    EXPECT_NE(file, nullptr);
    if (!file) return texts;
    for (QAction* action : file->actions()) {
        const plat::CommandId id{action->data().toInt()};
        if (action->isVisible() && id >= plat::ID_FILE_MRU_FIRST && id <= plat::ID_FILE_MRU_LAST)
            texts.push_back(action->text().toStdString());
    }
    file->close();
    QCoreApplication::processEvents();
    return texts;
}

// Opens a file with Ctrl+O as the user does, the open dialog answered with the path.
void OpenWithKeys(plat::FrameWindow& frame, const std::string& path) {
    plat::test::AnswerFileDialog({path});
    plat::test::Probe(frame.widget()).key(Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

// A run starts without recent files whatever the process ran before: here an earlier run left
// one, and a test fixture set another program's identity in between.
TEST(Tolvane32Use, EachRunStartsWithoutTheRecentFilesAnEarlierRunLeft) {
    const std::string left = qmk_test::MakeTempDir("recent-left") + "/left.qmk";
    WithProgram<CTvApp>("tolvane32-recent-left",
                        [&](plat::FrameWindow&) { CApp::Instance()->AddRecentFile(left); });
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Other Estate", "Other", "9.2.0", "9.2", "(c) test",
                               nullptr, "qmk", "QMK Portfolio", Defaults_InstallRunning, nullptr,
                               nullptr, "https://example.invalid", nullptr, nullptr, nullptr),
              kStatusOk);
    WithProgram<CTvApp>("tolvane32-recent-next", [](plat::FrameWindow&) {
        EXPECT_EQ(CApp::Instance()->RecentFiles(), std::vector<std::string>());
    });
}

TEST(Tolvane32Use, RecentFilesListEightNamedFilesNewestFirstAndDropAFileThatIsGone) {
    WithProgram<CTvApp>("tolvane32-recent", [](plat::FrameWindow& frame) {
        const std::string dir = qmk_test::MakeTempDir("recent-files");
        std::vector<std::string> paths;
        for (int n = 1; n <= 7; ++n) paths.push_back(dir + "/f" + std::to_string(n) + ".qmk");
        for (const char* sub : {"/a", "/b"}) {
            ASSERT_EQ(mkdir((dir + sub).c_str(), 0700), 0);
            paths.push_back(dir + sub + "/estate.qmk");
        }
        const std::string bytes = qmk_test::ReadFile(SampleSource());
        ASSERT_FALSE(bytes.empty());
        // The warning about an old date of death is not this test's business, whenever the
        // test runs.
        ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
        for (const std::string& path : paths) {
            qmk_test::WriteFile(path, bytes);
            OpenWithKeys(frame, path);
        }
        // Leaving one named sample for the next asks nothing, and no other box comes up.
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        const char* home = std::getenv("HOME");
        const auto folder = [home](std::string path) {
            const std::string prefix = home && *home ? std::string(home) + "/" : std::string();
            if (!prefix.empty() && path.rfind(prefix, 0) == 0)
                path = "~/" + path.substr(prefix.size());
            return path;
        };
        // Eight at most, newest first; the two estate.qmk show their folders.
        const std::vector<std::string> expected = {"&1 " + folder(dir + "/b/estate.qmk"),
                                                   "&2 " + folder(dir + "/a/estate.qmk"),
                                                   "&3 f7.qmk",
                                                   "&4 f6.qmk",
                                                   "&5 f5.qmk",
                                                   "&6 f4.qmk",
                                                   "&7 f3.qmk",
                                                   "&8 f2.qmk"};
        EXPECT_EQ(RecentEntries(frame), expected);

        // The third entry chosen with its number opens f7.qmk and moves it to the top.
        QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
        ASSERT_NE(file, nullptr);
        plat::test::Probe(file).type("3");
        QCoreApplication::processEvents();
        EXPECT_NE(frame.Caption().find("f7"), std::string::npos) << frame.Caption();
        std::vector<std::string> entries = RecentEntries(frame);
        ASSERT_EQ(entries.size(), 8u);
        EXPECT_EQ(entries[0], "&1 f7.qmk");

        // A file that is gone leaves the list with a message when chosen.
        ASSERT_EQ(unlink((dir + "/a/estate.qmk").c_str()), 0);
        file = plat::test::OpenMenuByKey(frame, 'f');
        ASSERT_NE(file, nullptr);
        tv_test::ExpectBox("no longer exists", plat::res::IDCANCEL, "tolvane32-recent-file-gone");
        plat::test::Probe(file).type("3");
        QCoreApplication::processEvents();
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        entries = RecentEntries(frame);
        ASSERT_EQ(entries.size(), 7u);
        for (const std::string& entry : entries)
            EXPECT_EQ(entry.find("/a/estate.qmk"), std::string::npos) << entry;
        // The other estate.qmk is now the only one of its name.
        EXPECT_EQ(entries[1], "&2 estate.qmk");
    });
}

// A portfolio whose name holds characters outside the code page, an identifier longer than an
// identifier may be and shares of 14 characters: opened with the keys, the program names what
// it cannot keep once, and the close box on the untouched portfolio leaves the file as it was.
TEST(Tolvane32Use, UntouchedPortfolioOfTextsItCannotKeepClosesAndTheFileStaysByteForByte) {
    const std::string dir = qmk_test::MakeTempDir("cut-texts");
    const std::string path = dir + "/estate.qmk";
    const std::string bytes = tv_test::CutTextsPortfolio(1);
    qmk_test::WriteFile(path, bytes);
    bool closed = false;
    WithProgram<CTvApp>("tolvane32-cut-texts", [&](plat::FrameWindow& frame) {
        ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
        // Ctrl+O, the path chosen in the open dialog, and the notice answered.
        plat::test::AnswerFileDialog({path});
        tv_test::ExpectBox("Lot 1: Shares, Identifier", plat::res::IDCANCEL,
                           "tolvane32-open-cut-texts");
        plat::test::Probe(frame.widget()).key(Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>()) << "one notice";
        EXPECT_EQ(frame.Caption().find("estate.qmk"), std::string::npos) << frame.Caption();
        frame.Close();
        for (int i = 0; i < 5 && frame.IsWindow(); ++i) QCoreApplication::processEvents();
        closed = !frame.IsWindow();
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>()) << "nothing asked";
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(qmk_test::ReadFile(path), bytes);
}

// A read-only, deleted or renamed portfolio left untouched just closes; a changed read-only one
// asks for a new name, and a cancelled save keeps the program open with the file as it was.
TEST(Tolvane32Use, UntouchedReadOnlyDeletedOrRenamedPortfolioJustCloses) {
    const std::string sample = qmk_test::ReadFile(SampleSource());
    ASSERT_FALSE(sample.empty());
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
        {"read-only", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }},
        {"deleted", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }},
        {"renamed",
         [](const std::string& path) {
             ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        const std::string dir = qmk_test::MakeTempDir("untouched-" + name);
        const std::string path = dir + "/estate.qmk";
        qmk_test::WriteFile(path, sample);
        bool closed = false;
        WithProgram<CTvApp>("tolvane32-untouched-" + name, [&](plat::FrameWindow& frame) {
            ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
            OpenWithKeys(frame, path);
            act(path);
            frame.Close();
            for (int i = 0; i < 5 && frame.IsWindow(); ++i) QCoreApplication::processEvents();
            closed = !frame.IsWindow();
            EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>()) << "nothing asked";
        });
        EXPECT_TRUE(closed);
        const std::string left = qmk_test::ReadFile(name == "renamed" ? path + ".moved" : path);
        EXPECT_EQ(left, name == "deleted" ? std::string() : sample);
        struct stat st {};
        if (name == "deleted") {
            EXPECT_NE(stat(path.c_str(), &st), 0) << "no copy written";
        }
    }

    const std::string dir = qmk_test::MakeTempDir("changed-read-only");
    const std::string path = dir + "/estate.qmk";
    qmk_test::WriteFile(path, sample);
    WithProgram<CTvApp>("tolvane32-changed-read-only", [&](plat::FrameWindow& frame) {
        ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
        OpenWithKeys(frame, path);
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        program_use::ClickField(frame, program_use::kNameField);
        program_use::TypeSlowly("X");
        plat::test::AnswerFileDialog(std::vector<std::string>{});
        frame.Close();
        QCoreApplication::processEvents();
        EXPECT_EQ(plat::test::LastFileDialogRequest().title, "Save Portfolio");
        EXPECT_TRUE(frame.IsWindow()) << "a cancelled save keeps the portfolio open";
        EXPECT_EQ(qmk_test::ReadFile(path), sample);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        // The program's own end saves nothing over the read-only file either.
        plat::test::AnswerFileDialog(std::vector<std::string>{dir + "/copy.qmk"});
    });
    EXPECT_EQ(qmk_test::ReadFile(path), sample);
}

QPlainTextEdit* Notes(plat::FrameWindow& frame) {
    return qobject_cast<QPlainTextEdit*>(program_use::FormItem(frame, program_use::kNotesField));
}

TEST(Tolvane32Use, PasteIntoNotesWithAnEmptyClipboardDoesNothing) {
    WithProgram<CTvApp>("tolvane32-notes-paste", [](plat::FrameWindow& frame) {
        QPlainTextEdit* notes = Notes(frame);
        ASSERT_NE(notes, nullptr);
        program_use::ClickField(frame, program_use::kNotesField);
        program_use::TypeSlowly("abc");
        QGuiApplication::clipboard()->clear();
        ASSERT_FALSE(plat::ClipboardHasText());
        program_use::Press(Qt::Key_V, Qt::ControlModifier);
        program_use::Press(Qt::Key_Insert, Qt::ShiftModifier);
        plat::test::Probe(notes).mouseClick(10, 10, Qt::MiddleButton);
        EXPECT_EQ(notes->toPlainText().toStdString(), "abc");

        // The right-click menu offers no Paste with nothing to paste, and no Cut or Copy
        // without a selection.
        for (plat::CommandId id : {ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_COPY}) {
            plat::test::AnswerPopupMenu(id);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                                   notes->viewport()->mapToGlobal(QPoint(10, 10)));
            QCoreApplication::sendEvent(notes->viewport(), &menu);
            EXPECT_FALSE(plat::test::TakeFailures().empty()) << id << " was enabled";
        }
        EXPECT_EQ(notes->toPlainText().toStdString(), "abc");
        EXPECT_EQ(QApplication::focusWidget(), notes);
    });
}

TEST(Tolvane32Use, PasteIntoNotesTakesTheClipboardsPlainText) {
    WithProgram<CTvApp>("tolvane32-notes-plain", [](plat::FrameWindow& frame) {
        QPlainTextEdit* notes = Notes(frame);
        ASSERT_NE(notes, nullptr);
        program_use::ClickField(frame, program_use::kNotesField);
        program_use::TypeSlowly("abc");
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>bold</b> line"));
        data->setText(QStringLiteral("bold line"));
        QGuiApplication::clipboard()->setMimeData(data);
        program_use::Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(notes->toPlainText().toStdString(), "abcbold line");
        // The menu's Paste, now enabled, pastes the same.
        plat::test::AnswerPopupMenu(ID_EDIT_PASTE);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                               notes->viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(notes->viewport(), &menu);
        EXPECT_TRUE(plat::test::TakeFailures().empty());
        EXPECT_EQ(notes->toPlainText().toStdString(), "abcbold linebold line");
        QGuiApplication::clipboard()->clear();
    });
}

// The text of the focused in-cell field.
std::string FieldText() {
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return line ? line->text().toStdString() : std::string("(no field has the focus)");
}

// A refused identifier shows its message on every way the edit ends (Tab, Enter, Down, a
// click on another row) and leaves the field on its cell: empty in a row without a lot, so
// the next identifier is typed anew, and holding the identifier a lot keeps.
TEST(Tolvane32Use, ARefusedIdentifierLeavesAnEmptyCellOrTheLotsOwnIdentifier) {
    WithProgram<CTvApp>("tolvane32-refused-identifier", [](plat::FrameWindow& frame) {
        using program_use::ClickCell;
        using program_use::Press;
        using program_use::TypeSlowly;
        CTvGrid* grid = program_use::LotGrid(frame);
        ASSERT_NE(grid, nullptr);
        const std::function<void()> ends[] = {
            [] { Press(Qt::Key_Tab); },
            [] { Press(Qt::Key_Return); },
            [] { Press(Qt::Key_Down); },
            [&frame] { ClickCell(frame, 0, 3); },
        };
        for (size_t end = 0; end < std::size(ends); ++end) {
            SCOPED_TRACE("end " + std::to_string(end));
            ClickCell(frame, 0, 0);
            TypeSlowly("12345AB14");
            plat::test::ExpectMessage("You have entered an incorrect identifier", plat::res::IDOK);
            ends[end]();
            // The window manager gives the window back its activation after the box.
            plat::test::ActivateFrame(frame);
            EXPECT_EQ(plat::test::PendingExpectations(), 0);
            EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
            EXPECT_EQ(grid->GetCurrentCol(), 0);
            EXPECT_EQ(grid->GetCurrentRow(), 0);
            EXPECT_EQ(FieldText(), "");
            EXPECT_TRUE(program_use::Lots(frame).empty());
        }
        TypeSlowly("459200101");
        Press(Qt::Key_Return);
        EXPECT_EQ(program_use::Lots(frame), (std::vector<std::string>{"459200101/1"}));
        // A lot's identifier refused: the lot and the field keep the one it had.
        ClickCell(frame, 0, 0);
        TypeSlowly("12345AB14");
        plat::test::ExpectMessage("You have entered an incorrect identifier", plat::res::IDOK);
        Press(Qt::Key_Return);
        plat::test::ActivateFrame(frame);
        EXPECT_EQ(plat::test::PendingExpectations(), 0);
        EXPECT_EQ(FieldText(), "459200101");
        Press(Qt::Key_Return);
        EXPECT_EQ(program_use::Lots(frame), (std::vector<std::string>{"459200101/1"}));
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
    });
}

// The in-cell field keeps its column's length: 12 identifier characters, 11 of shares; the
// key after the last is not taken.
TEST(Tolvane32Use, TheInCellFieldKeepsItsColumnsLength) {
    WithProgram<CTvApp>("tolvane32-field-length", [](plat::FrameWindow& frame) {
        using program_use::ClickCell;
        using program_use::Press;
        using program_use::TypeSlowly;
        ClickCell(frame, 0, 0);
        TypeSlowly("US03783310059");
        EXPECT_EQ(FieldText(), "US0378331005");
        Press(Qt::Key_Tab);
        EXPECT_EQ(program_use::Lots(frame), (std::vector<std::string>{"US0378331005/1"}));
        EXPECT_EQ(program_use::LotGrid(frame)->GetCurrentCol(), 1);
        Press(Qt::Key_Backspace);
        TypeSlowly("123456789012");
        EXPECT_EQ(FieldText(), "12345678901");
        Press(Qt::Key_Escape);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
    });
}

}  // namespace

namespace program_use {

INSTANTIATE_TYPED_TEST_SUITE_P(Tolvane32, ProgramUse, Tolvane32Traits);
// Ctrl+A is tolvane32's Evaluate > Alternate Date, never a field's Select All.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProgramWithoutCtrlACommand);

}  // namespace program_use
