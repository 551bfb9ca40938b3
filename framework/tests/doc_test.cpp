// The document base through the test program: hook order of new, open, save and close, the
// misnamed PDF, the error texts, saves that fail without costing the old file, Save As into a
// folder that cannot be made, and the open and close commands.
#include "framework/doc.h"
#include "foundation/appl.h"
#include "foundation/folder_alias.h"
#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "framework/tests/dpi_override.h"
#include "framework/tests/test_program.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace test = plat::test;
using plat::res::IDCANCEL;
using plat::res::IDOK;

namespace {

using Calls = std::vector<std::string>;

// Gives every test a temporary folder and one new document, made through a template. SetUp clears
// the call log last, so a test's expected list holds just the hooks that the test itself set off.
class DocTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        tp::Setup();
        folder_ = qmk_test::MakeTempDir("docs");
        tpl_ = tp::MakeTemplate();
        doc_ = static_cast<tp::TpDoc*>(tpl_->OpenDocumentFile(nullptr, false));
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // with a null doc_.
        ASSERT_NE(doc_, nullptr);
        frame_ = static_cast<tp::TpFrame*>(tpl_->GetFrame());
        tp::Calls().clear();
    }
    void TearDown() override { tpl_.reset(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // Counts the names that do not start with a dot, which leaves out "." and "..". A folder that
    // cannot be opened counts as 0.
    int Entries() const {
        int entries = 0;
        if (DIR* d = opendir(folder_.c_str())) {
            while (const dirent* e = readdir(d)) entries += e->d_name[0] != '.';
            closedir(d);
        }
        return entries;
    }

    std::string folder_;
    std::unique_ptr<plat::SingleDocTemplate> tpl_;
    // Not owned by the fixture. After a close that runs to its end tpl_->GetDocument() is null, so
    // the tests leave doc_ alone from then on; frame_ is still asked for IsWindow().
    tp::TpDoc* doc_ = nullptr;
    tp::TpFrame* frame_ = nullptr;
};

TEST_F(DocTest, NewAndOpenRunTheHooksInOrder) {
    const std::string path = Path("smith.qmk");
    qmk_test::WriteFile(path, "IBM\r\nMSFT\r\n");
    ASSERT_EQ(tpl_->OpenDocumentFile(path.c_str()), doc_);
    // The query comes first, while the old content is still there to be saved; load comes last,
    // into a document that create and clear have already prepared.
    EXPECT_EQ(tp::Calls(), (Calls{"query", "create", "clear", "load " + path}));
    EXPECT_EQ(doc_->lines, (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(doc_->GetTitle(), "smith") << "the title is the name without folder and extension";
    EXPECT_EQ(frame_->Caption(), "smith - Tester");
    EXPECT_EQ(static_cast<tp::TpView*>(frame_->GetActiveView())->Shown(), "2 lines");

    tp::Calls().clear();
    // A null path means a new document: the same hooks without load, the title falls back to
    // "Portfolio" and the old path is dropped. The pointer stays the same because the template
    // reuses its one document.
    ASSERT_EQ(tpl_->OpenDocumentFile(nullptr), doc_);
    EXPECT_EQ(tp::Calls(), (Calls{"query", "create", "clear"}));
    EXPECT_EQ(doc_->GetTitle(), "Portfolio");
    EXPECT_EQ(doc_->GetPathName(), "");
}

// The create hook runs between query and clear, so a refusal there stops the sequence before any
// content is lost, and the caller gets null.
TEST_F(DocTest, RefusedCreateRefusesTheNewDocument) {
    doc_->lines = {"kept"};
    doc_->create_result = kStatusNoMemory;
    EXPECT_EQ(tpl_->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(tp::Calls(), (Calls{"query", "create"}));
    EXPECT_EQ(doc_->lines, std::vector<std::string>{"kept"}) << "nothing was cleared";
}

TEST_F(DocTest, OpenFailuresShowTheStatusText) {
    struct Row {
        const char* name;
        StatusCode status;
        const char* text;
    };
    const Row rows[] = {
        {"does not exist", kStatusNotFound, "Does not exist"},
        {"illegal format", kStatusBadFormat, "Illegal format"},
    };
    for (const Row& row : rows) {
        const std::string path = Path("broken.qmk");
        // The file really exists, so the failure comes from the status that load_result makes the
        // load hook return, even in the "does not exist" row.
        qmk_test::WriteFile(path, "x");
        doc_->load_result = row.status;
        // The expected box has to be set up before the call that shows it. The status text follows
        // the file name after an empty line and gets its own exclamation mark.
        tp::ExpectBox("Could not open '" + path + "'!\r\r" + row.text + "!", IDOK);
        EXPECT_EQ(tpl_->OpenDocumentFile(path.c_str()), nullptr) << row.name;
        EXPECT_EQ(doc_->GetPathName(), "") << row.name << ": the empty new document stays";
        EXPECT_FALSE(doc_->IsModified()) << row.name;
    }
}

// The PDF is known by its first bytes, not by its name: .qmk and .txt files that start with
// "%PDF-" get the same question.
TEST_F(DocTest, MisnamedPdfIsNeverLoadedAndMayBeRenamed) {
    struct Row {
        const char* name;
        const char* file;
        int answer;
        const char* left;  // the file that exists afterwards
    };
    const Row rows[] = {
        {"renamed", "report.qmk", IDOK, "report.pdf"},  // the box's first button: Yes
        {"any extension", "report.txt", IDOK, "report.pdf"},
        {"kept", "report.qmk", IDCANCEL, "report.qmk"},
    };
    for (const Row& row : rows) {
        const std::string path = Path(row.file);
        qmk_test::WriteFile(path, "%PDF-1.7\n...");
        tp::Calls().clear();
        tp::ExpectBox("Could not open " + path +
                          ", because it is a misnamed PDF file. Would you like to rename "
                          "the file correctly?",
                      row.answer);
        // The result is null even after a successful rename; the renamed file is not opened in its
        // place.
        EXPECT_EQ(tpl_->OpenDocumentFile(path.c_str()), nullptr) << row.name;
        // Other hooks may have run by now, so the check is just that no entry starts with "load".
        for (const std::string& call : tp::Calls())
            EXPECT_EQ(call.rfind("load", 0), std::string::npos) << row.name << ": " << call;
        struct stat st {};
        EXPECT_EQ(stat(Path(row.left).c_str(), &st), 0) << row.name;
        EXPECT_EQ(qmk_test::ReadFile(Path(row.left)), "%PDF-1.7\n...") << row.name;
        // The first two rows both rename to report.pdf. Without this cleanup the second would meet
        // the first one's file and get the "Could not rename" box instead.
        unlink(Path(row.left).c_str());
    }
}

TEST_F(DocTest, PdfRenameNeverReplacesAFileOfThatName) {
    const std::string path = Path("report.qmk");
    qmk_test::WriteFile(path, "%PDF-1.4 new");
    qmk_test::WriteFile(Path("report.pdf"), "the user's other report");
    // Part of the text is enough to match a box. The two expectations stand in the order of
    // showing: first the question, then, after Yes, the failed rename.
    tp::ExpectBox("misnamed PDF file", IDOK);
    tp::ExpectBox("Could not rename '" + path + "' to '" + Path("report.pdf") + "'!", IDOK);
    EXPECT_EQ(tpl_->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(qmk_test::ReadFile(Path("report.pdf")), "the user's other report");
    EXPECT_EQ(qmk_test::ReadFile(path), "%PDF-1.4 new");
}

TEST_F(DocTest, SaveWritesTheFileAndClearsTheModifiedFlag) {
    const std::string path = Path("jones.qmk");
    doc_->lines = {"AAPL"};
    doc_->SetModifiedFlag(true);
    EXPECT_TRUE(doc_->SaveAs(path.c_str(), 0, 1));
    // Each entry of lines becomes one line ending in CR LF, the same form that the open test reads
    // back into lines.
    EXPECT_EQ(qmk_test::ReadFile(path), "AAPL\r\n");
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->GetPathName(), path);
    EXPECT_EQ(doc_->GetTitle(), "jones");
    // Just the save hook runs; query is not called, since nothing is being replaced or closed.
    EXPECT_EQ(tp::Calls(), Calls{"save " + path});
}

// A failed save must leave the document as it was: still modified, and without the path that was
// tried. If it took over the path, the document would claim a file that was never written.
TEST_F(DocTest, SaveAnswersAndTheirMessages) {
    struct Row {
        const char* name;
        StatusCode status;
        const char* message;  // null: none
    };
    const Row rows[] = {
        {"cancelled by the user", kStatusUserAbort, nullptr},
        {"does not exist", kStatusNotFound, "Does not exist"},
        {"busy", kStatusBusy, "Busy"},
    };
    const std::string path = Path("kept.qmk");
    for (const Row& row : rows) {
        doc_->save_result = row.status;
        doc_->SetModifiedFlag(true);
        // An abort is the user's own choice, so no box is expected for it; the other statuses are
        // reported with their text.
        if (row.message)
            tp::ExpectBox("Could not save '" + path + "'!\r\r" + row.message + "!", IDOK);
        EXPECT_FALSE(doc_->SaveAs(path.c_str(), 0, 1)) << row.name;
        EXPECT_TRUE(doc_->IsModified()) << row.name;
        EXPECT_EQ(doc_->GetPathName(), "") << row.name;
    }
}

TEST_F(DocTest, FailedSaveLeavesTheOldFile) {
    const std::string path = Path("estate.qmk");
    std::string previous;
    for (int i = 0; i < 40; ++i) previous += "OLD LOT " + std::to_string(i) + "\r\n";
    qmk_test::WriteFile(path, previous);
    // The new text is 10 x 11 + 90 x 12 + 100 x 13 = 2490 bytes, far over the limit of 100, so the
    // write is sure to break off partway.
    for (int i = 0; i < 200; ++i) doc_->lines.push_back("NEW LOT " + std::to_string(i));
    doc_->SetModifiedFlag(true);
    // The disk fills after 100 bytes of the new file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    // The soft limit alone is lowered. With the hard limit untouched, the process may raise it
    // again afterwards without special rights.
    full.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // With SIGXFSZ ignored, a write over the limit fails with EFBIG instead of killing the
    // process, and "File too large" is the system's text for that error.
    tp::ExpectBox("Could not save '" + path + "'!\r\rFile too large!", IDOK);
    const bool ok = doc_->SaveAs(path.c_str(), 0, 1);
    // The limit holds for the whole process, so it is lifted before any check can fail and print,
    // and before other tests write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(qmk_test::ReadFile(path), previous);
    // The one entry is estate.qmk itself.
    EXPECT_EQ(Entries(), 1) << "no temporary file is left behind";
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(DocTest, SaveAsOffersTheDialogWithThePortfolioFolder) {
    Setting_SetFilePath(folder_.c_str());
    doc_->lines = {"T"};
    // The answer is queued before the command runs the dialog. A bare name is taken relative to
    // the dialog's folder, so the document ends up at folder_/chosen.qmk.
    test::AnswerFileDialog({"chosen.qmk"});
    EXPECT_TRUE(frame_->ExecuteCommand(plat::ID_FILE_SAVE_AS));
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, "Save Portfolio");
    EXPECT_EQ(request.ok_text, "&Save");
    EXPECT_EQ(request.filter, "QMK Portfolio Files (*.qmk)|*.qmk|");
    EXPECT_EQ(request.default_ext, "qmk");
    EXPECT_EQ(request.initial_folder, folder_);
    EXPECT_EQ(doc_->GetPathName(), Path("chosen.qmk"));
    EXPECT_EQ(qmk_test::ReadFile(Path("chosen.qmk")), "T\r\n");

    // With a path, the suggestion is the title in the document's folder.
    test::AnswerFileDialog({"again.qmk"});
    EXPECT_TRUE(frame_->ExecuteCommand(plat::ID_FILE_SAVE_AS));
    EXPECT_EQ(test::LastFileDialogRequest().initial_name, "chosen");
    EXPECT_EQ(test::LastFileDialogRequest().initial_folder, folder_);
}

TEST_F(DocTest, SaveAsIntoAFolderThatCannotBeMadeSavesToTheDesktop) {
    // A file where the folder should be: no folder can be made there.
    const std::string blocker = Path("blocker");
    qmk_test::WriteFile(blocker, "x");
    Setting_SetFilePath((blocker + "/portfolios").c_str());
    tp::ExpectBox(
        "Could not create the save folder '" + blocker + "/portfolios', defaulting to the Desktop!",
        IDOK);
    std::string dialog_folder;
    // Answering through a function lets the test note which folder the dialog was given at the
    // moment it opened.
    test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
        dialog_folder = request.initial_folder;
        return test::FileDialogAnswer{true, {"desk.qmk"}, 0};
    });
    doc_->lines = {"D"};
    // An empty path makes SaveAs ask for a name through the dialog.
    EXPECT_TRUE(doc_->SaveAs("", 1, 1));
    // The setting itself is changed, and it keeps the placeholder; Setting_GetFilePath(1) turns it
    // into the real folder that the dialog starts in.
    EXPECT_STREQ(Setting_GetString("File", "Path"), "<Desktop>");
    const std::string expanded = Setting_GetFilePath(1);
    EXPECT_EQ(dialog_folder, expanded);
    EXPECT_EQ(doc_->GetPathName(), expanded + "/desk.qmk");
    EXPECT_EQ(qmk_test::ReadFile(expanded + "/desk.qmk"), "D\r\n");
}

TEST_F(DocTest, CloseWithChangesSavesFirstWhenTheDocumentAsks) {
    const std::string path = Path("close.qmk");
    doc_->lines = {"X"};
    // This first save gives the document a path, so the save during the close needs no dialog.
    doc_->SaveAs(path.c_str(), 0, 1);
    doc_->lines = {"Y"};
    doc_->SetModifiedFlag(true);
    doc_->query_result = kStatusOk;  // "save first"
    tp::Calls().clear();
    frame_->Close();
    // Save has to come before clear, or the file would be written from an emptied document.
    EXPECT_EQ(tp::Calls(), (Calls{"query", "save " + path, "clear", "destroy"}));
    EXPECT_EQ(qmk_test::ReadFile(path), "Y\r\n");
    EXPECT_EQ(tpl_->GetDocument(), nullptr);
    EXPECT_FALSE(frame_->IsWindow());
}

// The document has no path yet, so saving at close must ask for one. Cancelling that dialog stops
// the whole close, and the unsaved lines are not lost.
TEST_F(DocTest, CancelledSaveAtCloseKeepsTheDocumentOpen) {
    doc_->lines = {"unsaved"};
    doc_->SetModifiedFlag(true);
    doc_->query_result = kStatusOk;
    test::AnswerFileDialog(std::vector<std::string>{});  // Cancel
    frame_->Close();
    EXPECT_TRUE(frame_->IsWindow());
    EXPECT_EQ(tpl_->GetDocument(), doc_);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(std::count(tp::Calls().begin(), tp::Calls().end(), "destroy"), 0);
}

// query_result keeps its default here, which is not kStatusOk. The modified flag alone does not
// cause a save: the hook's answer decides, and the changes are dropped.
TEST_F(DocTest, QuerySaveNonZeroGoesOnWithoutSaving) {
    doc_->SetModifiedFlag(true);
    frame_->Close();
    EXPECT_EQ(tp::Calls(), (Calls{"query", "clear", "destroy"}));
}

TEST_F(DocTest, OpenCommandRunsTheDialogAndOpensTheChosenFile) {
    Setting_SetFilePath(folder_.c_str());
    const std::string path = Path("open.qmk");
    qmk_test::WriteFile(path, "GE\r\n");
    test::AnswerFileDialog({path});
    EXPECT_TRUE(frame_->ExecuteCommand(plat::ID_FILE_OPEN));
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Open Portfolio");
    EXPECT_EQ(request.ok_text, "&Open");
    EXPECT_EQ(request.filter, "QMK Portfolio Files (*.qmk)|*.qmk|");
    EXPECT_EQ(request.initial_folder, folder_);
    EXPECT_EQ(doc_->GetPathName(), path);
    EXPECT_EQ(doc_->lines, std::vector<std::string>{"GE"});

    // Cancel opens nothing.
    tp::Calls().clear();
    test::AnswerFileDialog(std::vector<std::string>{});
    EXPECT_TRUE(frame_->ExecuteCommand(plat::ID_FILE_OPEN));
    // Not even query was called: the hooks start once a file has been chosen, so a cancelled
    // dialog cannot lead to a question about saving.
    EXPECT_TRUE(tp::Calls().empty());
}

// The close command acts like New, with the same three hooks and no destroy. Closing the frame, by
// contrast, ends with destroy and leaves the template without a document.
TEST_F(DocTest, CloseCommandReplacesTheDocumentWithANewOne) {
    const std::string path = Path("c.qmk");
    qmk_test::WriteFile(path, "A\r\n");
    ASSERT_NE(tpl_->OpenDocumentFile(path.c_str()), nullptr);
    tp::Calls().clear();
    EXPECT_TRUE(frame_->ExecuteCommand(plat::ID_FILE_CLOSE));
    EXPECT_EQ(tp::Calls(), (Calls{"query", "create", "clear"}));
    EXPECT_EQ(doc_->GetPathName(), "");
    EXPECT_EQ(tpl_->GetDocument(), doc_) << "the one document is reused";
}

TEST_F(DocTest, ValuationQuerySaveAsksOnlyWhenTheContentDiffers) {
    // Makes the inherited AskQuerySave callable from the test, with the "differs" answer passed in
    // directly.
    class Asking : public CValuationDoc {
    public:
        StatusCode Ask(bool differs) { return AskQuerySave(differs); }
    };
    Asking doc;
    // No box is expected for this call. Any status other than kStatusOk means "go on without
    // saving", so unchanged content and a No lead to the same result.
    EXPECT_NE(doc.Ask(false), kStatusOk) << "nothing asked, nothing to save";
    tp::ExpectBox("Do you want to save the current portfolio?", IDOK);
    EXPECT_EQ(doc.Ask(true), kStatusOk);
    tp::ExpectBox("Do you want to save the current portfolio?", IDCANCEL);
    EXPECT_NE(doc.Ask(true), kStatusOk);
}

}  // namespace
