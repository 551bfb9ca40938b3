// File, folder and path dialogs, the clipboard and the pick list: filter and extension rules,
// dialogs kept open by a refused choice, normalised names, multi-select, the log record.
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/status.h"
#include "framework/clipboard_text.h"
#include "framework/control_file.h"
#include "framework/control_path.h"
#include "framework/folder_browse.h"
#include "framework/framework_res.h"
#include "framework/select.h"
#include "framework/tests/dpi_override.h"
#include "platform/core/files.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Shared set-up of the dialog tests: folder_ is ready before the body runs. Run returns only once
// its dialog has closed, so each test queues its file answers and expected message boxes
// beforehand, in the order the dialog will ask for them.
class FileDialogs : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        folder_ = qmk_test::MakeTempDir("files");
    }
    std::string folder_;
};

TEST(FileExtension, RulesOfTheSelectedFilterEntry) {
    // Descriptions and patterns alternate, and the filter index counts the pairs from one: index 1
    // is the "*.xlsx" entry, 3 the entry with two patterns, 5 the one called Mixed.
    const char* kFilter =
        "Excel Files (*.xlsx)|*.xlsx|Settings (*.ini)|*.ini|Text (*.csv;*.txt)|*.csv;*.txt|"
        "All Files (*.*)|*.*|Mixed|*.cs;*.CSV;*.cs|";
    struct Row {
        const char* name;
        int index;
        const char* path;
        const char* expected;  // empty: accepted
    };
    // A refused path gives the message, an accepted one an empty string. A single pattern is named
    // in the message, with the article chosen by its first letter; an entry with several patterns
    // gets the general wording. "a.cs" fails against "*.csv", so the whole extension must match
    // and not just its beginning. An index of 9, beyond the five entries, refuses nothing.
    const Row rows[] = {
        {"wrong extension, consonant", 1, "/r/report.txt",
         "Please select a filename with a \".xlsx\" extension."},
        {"other letter case accepted", 1, "/r/report.XLSX", ""},
        {"vowel takes the article an", 2, "/r/a.cfg",
         "Please select a filename with an \".ini\" extension."},
        {"no extension accepted", 1, "/r/report", ""},
        {"several patterns, wrong", 3, "/r/a.doc",
         "Please select a filename with an appropriate extension."},
        {"several patterns, second", 3, "/r/a.txt", ""},
        {"prefix of a pattern refused", 3, "/r/a.cs",
         "Please select a filename with an appropriate extension."},
        {"all files take anything", 4, "/r/a.weird", ""},
        {"later exact pattern after a prefix", 5, "/r/a.cs", ""},
        {"dotfile has no extension", 1, "/r/.profile", ""},
        {"index past the filter", 9, "/r/a.doc", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CControlFile::CheckExtension(kFilter, row.index, row.path), row.expected)
            << row.name;
    }
}

TEST(FileExtension, InUseMessageText) {
    // The path is put into the text unchanged. The breaks are two CR characters, not LF, so the
    // comparison depends on them exactly.
    EXPECT_EQ(CControlFile::InUseMessage("/a/b.qmk"),
              "The file /a/b.qmk is currently in use by another application!\r\rYou must either "
              "choose a new name or close the other program.");
}

TEST_F(FileDialogs, WrongExtensionKeepsTheDialogOpenAndSaysWhy) {
    // The first answer is refused, the message box is closed with OK, and the same Run call then
    // takes the second answer. With only one answer queued there would be nothing left for the
    // reopened dialog.
    test::AnswerFileDialog({"report.txt"});
    test::ExpectMessage("Please select a filename with a \".xlsx\" extension.", IDOK);
    test::AnswerFileDialog({"report.XLSX"});
    CControlFile dialog(false, false);
    std::string path = "report";
    ASSERT_EQ(dialog.Run(0, 0, "Export", "&Save", "Excel Files (*.xlsx)|*.xlsx|", "xlsx", path,
                         folder_.c_str()),
              0);
    // path goes in as the suggestion "report" and comes out as the full path. The first argument
    // of Run is 0, so the letter case is returned as typed, ".XLSX", although the pattern is
    // written in lower case.
    EXPECT_EQ(path, folder_ + "/report.XLSX");
    EXPECT_EQ(test::LastFileDialogRequest().initial_folder, folder_);
    EXPECT_EQ(test::LastFileDialogRequest().title, "Export");
}

TEST_F(FileDialogs, DefaultExtensionIsAddedToABareName) {
    // The name has no extension, which the filter check accepts; the default "xlsx" is then added,
    // so "summary" comes back as "summary.xlsx" below the initial folder.
    test::AnswerFileDialog({"summary"});
    CControlFile dialog(false, false);
    std::string path;
    ASSERT_EQ(dialog.Run(0, 0, "Export", nullptr, "Excel Files (*.xlsx)|*.xlsx|", "xlsx", path,
                         folder_.c_str()),
              0);
    EXPECT_EQ(path, folder_ + "/summary.xlsx");
}

TEST_F(FileDialogs, CancelGivesUserAbortAndLeavesThePath) {
    // An empty answer list plays the user's cancel. Run must then return kStatusUserAbort and
    // leave path alone, so a caller can go on using the value it had before.
    test::AnswerFileDialog(std::vector<std::string>{});
    CControlFile dialog(true, false);
    std::string path = "keep.qmk";
    EXPECT_EQ(dialog.Run(0, OFN_FILEMUSTEXIST, "Open", nullptr, "Portfolios|*.qmk|", "qmk", path,
                         nullptr),
              kStatusUserAbort);
    EXPECT_EQ(path, "keep.qmk");
}

TEST_F(FileDialogs, InitialFolderNamingAFileOpensItsFolder) {
    qmk_test::WriteFile(folder_ + "/estate.qmk", "x");
    const struct {
        const char* name;
        std::string given;
        std::string expected;
    } rows[] = {
        {"existing folder", folder_, folder_},
        {"file in an existing folder", folder_ + "/estate.qmk", folder_},
        {"missing name in an existing folder", folder_ + "/nothing.qmk", folder_},
        {"nothing exists", "/no/such/place", "/no/such/place"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CControlFile::InitialFolder(row.given.c_str()), row.expected) << row.name;
    // The same rule through Run: the caller passes a file as the starting place, the request shows
    // its folder, and the bare answer is joined to that folder and not to the file's path.
    test::AnswerFileDialog({"estate.qmk"});
    CControlFile dialog(true, false);
    std::string path;
    ASSERT_EQ(dialog.Run(0, 0, "Open", nullptr, "Portfolios|*.qmk|", "qmk", path,
                         (folder_ + "/estate.qmk").c_str()),
              0);
    EXPECT_EQ(test::LastFileDialogRequest().initial_folder, folder_);
    EXPECT_EQ(path, folder_ + "/estate.qmk");
}

TEST_F(FileDialogs, NormalisingGivesTheStoredLetterCase) {
    // The level is set before Run, because the records searched for at the end are written while
    // the dialog runs.
    Log_SetLevel(3);
    qmk_test::WriteFile(folder_ + "/Estate Smith.qmk", "x");
    test::AnswerFileDialog({"ESTATE smith.QMK"});
    CControlFile dialog(true, false);
    std::string path;
    // The first argument, 1, asks for normalising. The typed name differs from the stored one only
    // in letter case; it counts as existing despite OFN_FILEMUSTEXIST, and path receives the
    // spelling found on disk.
    ASSERT_EQ(dialog.Run(1, OFN_FILEMUSTEXIST, "Open", nullptr, "Portfolios|*.qmk|", "qmk", path,
                         folder_.c_str()),
              0);
    EXPECT_EQ(path, folder_ + "/Estate Smith.qmk");
    const std::string log = qmk_test::ReadFile(Log_GetFileName());
    const std::string typed = folder_ + "/ESTATE smith.QMK";
    // These are pieces of the record in the order they must appear: the request, the call, its
    // result, the name before and after normalising, then the file returned. The flags value has
    // four bits set although the caller passes one flag, so it is the complete set used that is
    // logged.
    const std::string expected[] = {
        "FILE DIAL: CControlFile:",
        "      lStructSize: ",
        "  lpstrInitialDir: " + folder_,
        "            Flags: 0x00081006",
        "FILE DIAL: Calling DoModal()...",
        "FILE DIAL: Returning DoModal() as OK",
        "FILE DIAL: Normalizing file \"" + typed + "\"...",
        "FILE DIAL: ...to \"" + path + "\"",
        "FILE DIAL: Returning file \"" + path + "\"",
    };
    // Each search starts where the last match began, which proves the order as well as the
    // presence. A missing line leaves the position as it was, so the lines after it are still
    // checked.
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
        if (found != std::string::npos) at = found;
    }
}

// The counterpart of the normalising test: with 0 as the first argument "estate.qmk" is not
// matched to "Estate.qmk". This relies on a file system that tells letter case apart. The message
// keeps the dialog open until the second, empty answer cancels it.
TEST_F(FileDialogs, WithoutNormalisingAMissingFileMustExist) {
    qmk_test::WriteFile(folder_ + "/Estate.qmk", "x");
    test::AnswerFileDialog({"estate.qmk"});
    test::ExpectMessage("File not found", IDOK);
    test::AnswerFileDialog(std::vector<std::string>{});
    CControlFile dialog(true, false);
    std::string path;
    EXPECT_EQ(dialog.Run(0, OFN_FILEMUSTEXIST, "Open", nullptr, "Portfolios|*.qmk|", "qmk", path,
                         folder_.c_str()),
              kStatusUserAbort);
}

TEST_F(FileDialogs, FileLockedByAnotherKeepsTheDialogOpen) {
    const std::string locked = folder_ + "/held.qmk";
    qmk_test::WriteFile(locked, "x");
    // The exclusive lock must be held for the whole of Run and is released only at the end; closed
    // earlier, the file would be free and the choice accepted.
    std::FILE* holder = plat::OpenLockedForRead(locked, plat::LockMode::kExclusive);
    ASSERT_NE(holder, nullptr);
    test::AnswerFileDialog({"held.qmk"});
    // Only a part of the text from InUseMessage is given, as the full text holds the path of the
    // temporary folder. The flags passed to Run are 0, so the lock is tested without the caller
    // asking for it.
    test::ExpectMessage("is currently in use by another application!", IDOK);
    test::AnswerFileDialog(std::vector<std::string>{});
    CControlFile dialog(true, false);
    std::string path;
    EXPECT_EQ(dialog.Run(0, 0, "Open", nullptr, "Portfolios|*.qmk|", "qmk", path, folder_.c_str()),
              kStatusUserAbort);
    std::fclose(holder);
}

TEST_F(FileDialogs, SaveOverAnExistingFileAsksFirst) {
    qmk_test::WriteFile(folder_ + "/old.csv", "x");
    test::AnswerFileDialog({"old.csv"});
    // Answering No returns to the dialog instead of ending it, and the second name is taken. The
    // caller passes no flags, so the question does not depend on one.
    test::ExpectMessage("already exists", IDNO);
    test::AnswerFileDialog({"new.csv"});
    CControlFile dialog(false, false);
    std::string path;
    ASSERT_EQ(dialog.Run(0, 0, "Save", nullptr, "CSV (*.csv)|*.csv|", "csv", path, folder_.c_str()),
              0);
    EXPECT_EQ(path, folder_ + "/new.csv");
}

// A save into a folder that does not exist stays in the dialog when the caller asks for an
// existing path; without the flag the choice is the caller's to refuse.
TEST_F(FileDialogs, SaveIntoAMissingFolderStaysOpenWhenThePathMustExist) {
    test::AnswerFileDialog({"nodir/x.csv"});
    // The relative answer is resolved against the initial folder before the check, which is why
    // the message names the full path of the missing folder and not "nodir" alone.
    test::ExpectMessage(folder_ + "/nodir\nThe folder does not exist.", IDOK);
    test::AnswerFileDialog({"x.csv"});
    CControlFile dialog(false, false);
    std::string path;
    ASSERT_EQ(dialog.Run(0, OFN_PATHMUSTEXIST, "Save", nullptr, "CSV (*.csv)|*.csv|", "csv", path,
                         folder_.c_str()),
              0);
    EXPECT_EQ(path, folder_ + "/x.csv");
    // Nothing may be left over here: an unused answer or message from the first half would be
    // taken by the second Run and hide a failure.
    EXPECT_EQ(test::PendingExpectations(), 0);

    // The same object is used again, now without OFN_PATHMUSTEXIST. The path in the missing folder
    // is returned with status 0, so the caller has to cope with a folder that is not there.
    test::AnswerFileDialog({"nodir/y.csv"});
    ASSERT_EQ(dialog.Run(0, 0, "Save", nullptr, "CSV (*.csv)|*.csv|", "csv", path, folder_.c_str()),
              0);
    EXPECT_EQ(path, folder_ + "/nodir/y.csv");
}

TEST_F(FileDialogs, ThreeFilesFillTheListWithFullPaths) {
    for (const char* name : {"a.csv", "b.csv", "c.csv"})
        qmk_test::WriteFile(folder_ + "/" + name, "x");
    test::AnswerFileDialog({"a.csv", "b.csv", "c.csv"});
    CControlFile dialog(true, false);
    // RunMultiple creates the list and hands it over through the last argument; the caller owns it
    // and releases it with List_Free after a successful run.
    List* list = nullptr;
    ASSERT_EQ(dialog.RunMultiple(0, OFN_FILEMUSTEXIST, "Import", nullptr, "CSV|*.csv|", "csv",
                                 nullptr, folder_.c_str(), &list),
              0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(List_Count(list), 3);
    const char* expected[] = {"a.csv", "b.csv", "c.csv"};
    // The items keep the order of the selection and are zero-terminated texts. List_GetAt counts
    // from zero and returns 1 when it has found the item.
    for (int i = 0; i < 3; ++i) {
        char* text = nullptr;
        ASSERT_EQ(List_GetAt(list, i, &text), 1);
        EXPECT_EQ(std::string(text), folder_ + "/" + expected[i]);
    }
    EXPECT_TRUE(test::LastFileDialogRequest().multi);
    List_Free(&list);
}

TEST_F(FileDialogs, MultiSelectWithOneWrongExtensionStaysOpen) {
    // One wrong name refuses the whole selection: "a.csv" alone would pass, "b.doc" does not.
    // After the cancel no list is handed out and the pointer is still null, so there is nothing to
    // free.
    test::AnswerFileDialog({"a.csv", "b.doc"});
    test::ExpectMessage("Please select a filename with a \".csv\" extension.", IDOK);
    test::AnswerFileDialog(std::vector<std::string>{});
    CControlFile dialog(true, false);
    List* list = nullptr;
    EXPECT_EQ(dialog.RunMultiple(0, 0, "Import", nullptr, "CSV|*.csv|", "csv", nullptr,
                                 folder_.c_str(), &list),
              kStatusUserAbort);
    EXPECT_EQ(list, nullptr);
}

TEST_F(FileDialogs, FolderPicker) {
    test::AnswerFolderDialog(folder_);
    // A null title selects the default text "Select directory:".
    const char* chosen = Folder_Browse(nullptr, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), folder_);
    EXPECT_EQ(test::LastFileDialogRequest().title, "Select directory:");
    EXPECT_TRUE(test::LastFileDialogRequest().folder);
    // An empty folder name plays the cancel, and Folder_Browse reports it as a null pointer, so
    // callers must test the result before using it as text.
    test::AnswerFolderDialog("");
    EXPECT_EQ(Folder_Browse(nullptr, "Pick"), nullptr);
}

TEST(Clipboard, TextRoundTripsThroughTheCodePage) {
    // "Müller & Söhne" and the euro sign in Windows-1252, with CR LF line ends.
    const std::string text = "M\xFCller & S\xF6hne\r\n\x80 5,00";
    ASSERT_EQ(Clipboard_SetText(text.c_str()), 0);
    // The system clipboard holds Unicode with a bare LF; the CR is taken out on the way in and put
    // back on the way out, so the program sees its own CR LF again.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("M\u00FCller & S\u00F6hne\n\u20AC 5,00"));
    const std::optional<std::string> back = plat::GetClipboardText();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
}

TEST(Clipboard, OutsideTheCodePageBecomesQuestionMark) {
    // The text is set through Qt directly because Clipboard_SetText takes code-page bytes and
    // could not express this character. It has no place in Windows-1252 and becomes one question
    // mark, so the result is three characters long.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u4E2Db"));
    EXPECT_EQ(plat::GetClipboardText().value_or(""), "a?b");
}

// The pick list.
class Pick : public FileDialogs {
protected:
    // Overriding SetUp hides the base's, so it is called by hand: the dialog needs the resources
    // registered there.
    void SetUp() override {
        FileDialogs::SetUp();
        ASSERT_EQ(List_Create(&items_), 1);
    }
    void TearDown() override { List_Free(&items_); }
    // The length includes the terminating zero, so the copy held by the list can be read as a C
    // string.
    void Add(const char* text) { List_AppendCopy(items_, text, std::strlen(text) + 1); }
    List* items_ = nullptr;
};

TEST_F(Pick, OneItemWithTheSkipFlagShowsNothing) {
    Add("Only");
    // 5 is outside the list on purpose: the 0 found afterwards can only have been written by Run.
    // No modal is expected, since the last argument, 1, lets a single item be chosen without a
    // dialog.
    int index = 5;
    CSelect select;
    EXPECT_EQ(select.Run("Choose", "Pick one:", items_, &index, 1), 0);
    EXPECT_EQ(index, 0);
}

TEST_F(Pick, DoubleClickActsAsOk) {
    Add("First");
    Add("Second");
    int index = 0;
    // The handler runs while the dialog is open. It never clicks OK, so the double click on row 1
    // alone must both select the row and close the dialog with success.
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Choose");
        EXPECT_EQ(c.item(kSelectInstructions).text(), "Pick one:");
        c.item(kSelectList).doubleClick(1);
    });
    CSelect select;
    EXPECT_EQ(select.Run("Choose", "Pick one:", items_, &index, 1), 0);
    EXPECT_EQ(index, 1);
}

TEST_F(Pick, CancelKeepsTheIndexAndInitialRowIsClamped) {
    Add("First");
    Add("Second");
    int index = 9;
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kSelectList).text(), "");
        c.item(IDCANCEL).click();
    });
    CSelect select;
    // Cancel gives -4 and leaves index at 9. The clamping affects only the row selected in the
    // dialog, not the caller's variable, until the choice is confirmed.
    EXPECT_EQ(select.Run("Choose", "Pick:", items_, &index, 0), -4);
    EXPECT_EQ(index, 9);
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    CSelect again;
    EXPECT_EQ(again.Run("Choose", "Pick:", items_, &index, 0), 0);
    EXPECT_EQ(index, 1) << "9 clamped to the last row";
}

// The skip flag is set, yet the dialog appears, as there is no single item to take. OK then
// succeeds with status 0 and index -1, so a caller must check the index as well as the status.
TEST_F(Pick, EmptyListGivesMinusOne) {
    int index = 0;
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    CSelect select;
    EXPECT_EQ(select.Run("Choose", "Pick:", items_, &index, 1), 0);
    EXPECT_EQ(index, -1);
}

// The path field.
const DialogTemplate kPathPage = {
    30700,
    "Paths",
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    240,
    80,
    {{Kind::Placeholder, 30701, "", 7, 7, 200, 12},
     {Kind::Placeholder, 30702, "", 7, 30, 200, 12},
     {Kind::DefPush, IDOK, "OK", 130, 60, 50, 14, WS_TABSTOP},
     {Kind::PushButton, IDCANCEL, "Cancel", 185, 60, 50, 14, WS_TABSTOP}}};

// A page with one file field and one folder field. The texts and the folder list are read in
// OnInitDialog, so a test has to fill them before DoModal.
class PathPage : public CControlDialog {
public:
    PathPage() : CControlDialog(30700) {}
    std::string cover;
    std::string folder;
    // The array ends with a null pointer, and it holds pointers only: the texts must stay alive
    // while the combo box is being filled.
    std::vector<const char*> folders;
    CControlPath cover_path;
    CControlPath folder_path;

protected:
    bool OnInitDialog() override {
        // The base runs first; after it the two path controls can be created on the placeholders
        // 30701 and 30702 of the template.
        CControlDialog::OnInitDialog();
        cover_path.CreateEdit(*this, 30701, cover.c_str());
        folder_path.CreateCombo(*this, 30702, folders.data(), folder.c_str());
        return true;
    }
};

TEST_F(FileDialogs, PathFieldsBrowseAndKeepTheirPaths) {
    Register(kPathPage);
    const std::string other = qmk_test::MakeTempDir("other");
    qmk_test::WriteFile(folder_ + "/Cover.pdf", "%PDF-1.4");
    PathPage page;
    page.cover = "old.pdf";
    page.folder = "/missing/one";
    page.folders = {"/a", "/b", nullptr};
    test::ExpectModal([&](test::ModalCtx& c) {
        const plat::Wnd cover = page.cover_path.Window();
        EXPECT_EQ(cover.Id(), 30701);
        EXPECT_EQ(cover.Item(CControlPath::kFieldId).Text(), "old.pdf");
        // The folder not in the list was added and selected.
        EXPECT_EQ(page.folder_path.GetPath(), "/missing/one");
        // The button is a child of the field's own window, not of the page, so it is looked up
        // there and wrapped in a probe for the click.
        test::Probe(cover.Item(CControlPath::kButtonId).widget()).click();
        const plat::Wnd folder = page.folder_path.Window();
        EXPECT_EQ(folder.Id(), 30702);
        test::Probe(folder.Item(CControlPath::kButtonId).widget()).click();
        c.command(IDOK);
    });
    // Both answers are queued before DoModal and are used by the clicks in the handler, the file
    // first and the folder second. "cover.PDF" is typed against the stored "Cover.pdf".
    test::AnswerFileDialog({folder_ + "/cover.PDF"});
    test::AnswerFolderDialog(other);
    ASSERT_EQ(page.DoModal(), IDOK);
    // The paths are read after the dialog has closed, so the controls must keep them beyond the
    // life of their windows.
    EXPECT_EQ(page.cover_path.GetPath(), folder_ + "/Cover.pdf") << "normalised";
    EXPECT_EQ(page.folder_path.GetPath(), other);
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_TRUE(request.folder);
    EXPECT_EQ(request.title, "Select a Path:");
}

}  // namespace
