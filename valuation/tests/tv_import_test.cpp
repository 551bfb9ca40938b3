// The File menu's Import commands: To Files saves every estate of the chosen files as portfolios
// beside (never over) those already there; To Tolvane opens the estate chosen from one file.
#include <gtest/gtest.h>

#include <QMainWindow>

#include <string>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/path_files.h"
#include "foundation/settings.h"
#include "framework/framework_res.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_app.h"
#include "valuation/tv_doc.h"
#include "valuation/tv_import.h"
#include "valuation/tv_res.h"

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// Each estate is a row opening with ****** and the name, then its holding rows, then a ******
// Total row. Each of the three has one holding, so an import of the whole file gives three
// portfolios and an import of one estate gives one lot. The third name holds slashes, to show that
// a name from the file cannot lead the saved portfolio into another folder.
const char kThreeEstates[] =
    "******SMITH JOHN,01/15/2024,,\n"
    "SMITH JOHN,01/15/2024,037833100,100\n"
    "******SMITH JOHN Total,,,\n"
    "******DOE JANE,02/01/2024,,\n"
    "DOE JANE,02/01/2024,594918104,25\n"
    "******DOE JANE Total,,,\n"
    "******../../ROE RICHARD,03/01/2024,,\n"
    "../../ROE RICHARD,03/01/2024,459200101,7\n"
    "******../../ROE RICHARD Total,,,\n";

class TvImport : public tv_test::TvTest {
protected:
    void SetUp() override {
        TvTest::SetUp();
        portfolios_ = dir + "/portfolios";
        ASSERT_EQ(Setting_SetFilePath(portfolios_.c_str()), 1);
        // Nothing in this set-up makes the folder; the first test expects it to be there once the
        // import has run.
        ASSERT_EQ(Setting_SetImportPath((dir + "/incoming").c_str()), 1);
        // Type and extension together give the dialog's filter: Fidelity and csv become "Fidelity
        // (*.csv)|*.csv|".
        ASSERT_EQ(Setting_SetString("Import", "Type", "Fidelity"), 1);
        ASSERT_EQ(Setting_SetString("Import", "Extension", "csv"), 1);
    }
    std::string portfolios_;
};

TEST_F(TvImport, ToFilesSavesEveryEstateAndNeverOverAnExistingPortfolio) {
    const std::string file = dir + "/estates.csv";
    qmk_test::WriteFile(file, kThreeEstates);
    // The file dialog and the closing box both come up inside TvImport_ToFiles, so their answers
    // have to be set before the call.
    test::AnswerFileDialog({file});
    tv_test::ExpectBox("Import completed.\r\r3 portfolios imported.", IDCANCEL,
                       "tv_import_files_done");
    TvImport_ToFiles();
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_EQ(request.title, "Import to Files");
    EXPECT_EQ(request.ok_text, "&Import");
    EXPECT_TRUE(request.multi);
    EXPECT_EQ(request.filter, "Fidelity (*.csv)|*.csv|");
    EXPECT_TRUE(Path_IsFolder((dir + "/incoming").c_str())) << "the import folder is made";
    // Each slash of a name becomes an underscore in the file name: "../../ROE RICHARD" is saved as
    // ".._.._ROE RICHARD.qmk", directly in the portfolios folder.
    for (const char* name : {"SMITH JOHN", "DOE JANE", ".._.._ROE RICHARD"})
        EXPECT_TRUE(File_Exists((portfolios_ + "/" + name + ".qmk").c_str())) << name;

    // Again: the portfolios already there stay as they are.
    const std::string first = qmk_test::ReadFile(portfolios_ + "/DOE JANE.qmk");
    // The same file gives the same three names, all taken by now, so each new portfolio gets "
    // (2)" before its extension and the count is still 3.
    test::AnswerFileDialog({file});
    tv_test::ExpectBox("3 portfolios imported.", IDCANCEL, "tv_import_files_again");
    TvImport_ToFiles();
    EXPECT_EQ(qmk_test::ReadFile(portfolios_ + "/DOE JANE.qmk"), first);
    for (const char* name : {"SMITH JOHN (2)", "DOE JANE (2)", ".._.._ROE RICHARD (2)"})
        EXPECT_TRUE(File_Exists((portfolios_ + "/" + name + ".qmk").c_str())) << name;
    // Failures gathered by plat::test come back as strings, so the test itself has to turn them
    // into a gtest failure.
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(TvImport, ToFilesOfOneEstateSaysPortfolioAndAFailureStopsWithItsReason) {
    const std::string one = dir + "/one.csv";
    // There is no Total row here: the end of the file also ends an estate, and its holding still
    // counts.
    qmk_test::WriteFile(one, "******SOLO,01/15/2024,,\nSOLO,01/15/2024,037833100,1\n");
    test::AnswerFileDialog({one});
    tv_test::ExpectBox("1 portfolio imported.", IDCANCEL, "tv_import_files_one");
    TvImport_ToFiles();

    const std::string none = dir + "/none.csv";
    // Without a ****** row there is no estate to save, so the import ends with the reason in place
    // of a count.
    qmk_test::WriteFile(none, "nothing here\n");
    test::AnswerFileDialog({none});
    tv_test::ExpectBox("Import failed!\r\rNothing found to import!", IDCANCEL,
                       "tv_import_files_failed");
    TvImport_ToFiles();

    test::AnswerFileDialog(std::vector<std::string>{});  // Cancel: nothing happens
    TvImport_ToFiles();
    EXPECT_TRUE(test::TakeFailures().empty());
}

// Lines that gave no holding, or a refused one, are told in the one closing message.
TEST_F(TvImport, ToFilesTellsTheLinesToCheckInItsCompletedMessage) {
    const std::string file = dir + "/solo.csv";
    // Only the second row becomes a lot. The third has the word Total where a holding has its
    // nine-character code, and the fourth has a share count of 100000000000, too large for a lot
    // to hold exactly.
    qmk_test::WriteFile(file,
                        "******SOLO,01/15/2024,,\n"
                        "SOLO,01/15/2024,037833100,1\n"
                        "SOLO,01/15/2024,Total,5\n"
                        "SOLO,01/15/2024,594918104,100000000000\n"
                        "******SOLO Total,,,\n");
    test::AnswerFileDialog({file});
    tv_test::ExpectBox(
        "Import completed.\r\r1 portfolio imported.\r\rsolo.csv (SOLO): 1 holding imported.\r\r"
        "Lines to check:\r"
        "Line 3: SOLO,01/15/2024,Total,5 (a heading, total or text line, not a holding)\r"
        "Line 4: SOLO,01/15/2024,594918104,100000000000 (shares that the lot cannot hold "
        "exactly)",
        IDCANCEL, "tv_import_files_lines");
    TvImport_ToFiles();
    // Lines to check do not stop the estate from being saved with the holding that was good.
    EXPECT_TRUE(File_Exists((portfolios_ + "/SOLO.qmk").c_str()));
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The program's application on a folder of the test's own.
class ImportApp : public CTvApp {
public:
    explicit ImportApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        // The folder is set before the base call, so that the base already works with the test's
        // folder and not with the real program's.
        Appl_SetProgramFolder(folder_.c_str());
        return CTvApp::InitIdentity(command_line);
    }

private:
    std::string folder_;
};

// The application started on the folder as a Fidelity importer, the file dialog answered with
// the file and the estate list with DOE JANE, as the user picks them.
void StartImport(ImportApp& app, const std::string& folder, const std::string& file) {
    app.SetCommandWords({});
    // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(Setting_SetFilePath(folder.c_str()), 1);
    ASSERT_EQ(Setting_SetString("Import", "Type", "Fidelity"), 1);
    test::AnswerFileDialog({file});
    // This runs later, when the command brings up the estate list and this function has already
    // returned; it therefore captures nothing from here.
    test::ExpectModal([](test::ModalCtx& ctx) {
        EXPECT_EQ(ctx.caption, "Import") << ctx.kind << " " << ctx.name << ": " << ctx.text;
        ctx.item(kSelectList).select("DOE JANE");
        ctx.item(IDOK).click();
    });
}

TEST(TvImportApp, ToTolvaneOpensTheChosenEstate) {
    const std::string folder = qmk_test::MakeTempDir("tvimportapp");
    const std::string file = folder + "/estates.csv";
    qmk_test::WriteFile(file, kThreeEstates);
    {
        // The application lives in an inner block so that it is destroyed before the failures are
        // taken below, and any raised on its way down are reported too.
        ImportApp app(folder);
        ASSERT_NO_FATAL_FAILURE(StartImport(app, folder, file));
        ASSERT_TRUE(app.OnCmdMsg(ID_IMPORT_TOLVANE, nullptr));
        EXPECT_EQ(test::LastFileDialogRequest().title, "Import");
        auto* doc = dynamic_cast<CTvDoc*>(app.DocTemplate()->GetDocument());
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->GetPortfolio(), nullptr);
        // The path is made from the portfolio folder and the estate's name, before any such file
        // exists.
        EXPECT_EQ(std::string(doc->GetPortfolio()->path), folder + "/DOE JANE.qmk");
        // One lot, not three: the holdings of the other two estates in the file are left out.
        EXPECT_EQ(List_Count(doc->GetPortfolio()->lots), 1);
        // The file's 02/01/2024 is read month first, as February 1.
        EXPECT_EQ(Date_Format(doc->GetPortfolio()->date, kDateIso), "2024-02-01");
        QMainWindow* window = app.MainFrame()->widget();
        EXPECT_NE(window->windowTitle().toStdString().find("DOE JANE"), std::string::npos)
            << window->windowTitle().toStdString();
        tv_test::SaveDemo(window, "tv_import_to_tolvane");
        // The imported portfolio has its name but no file yet: closing asks where to save it.
        test::AnswerFileDialog({folder + "/DOE JANE.qmk"});
        app.MainFrame()->Close();
        // The last request was titled "Import" before; the new title shows that closing brought up
        // a dialog of its own.
        EXPECT_EQ(test::LastFileDialogRequest().title, "Save Portfolio");
        EXPECT_TRUE(File_Exists((folder + "/DOE JANE.qmk").c_str()));
        app.ExitInstance(0);
    }
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// After the estate is chosen the import tells the lines to check, then opens the estate.
TEST(TvImportApp, ToTolvaneTellsTheLinesToCheck) {
    const std::string folder = qmk_test::MakeTempDir("tvimportlines");
    const std::string file = folder + "/estates.csv";
    qmk_test::WriteFile(file,
                        "******SMITH JOHN,01/15/2024,,\n"
                        "SMITH JOHN,01/15/2024,037833100,100\n"
                        "******SMITH JOHN Total,,,\n"
                        "******DOE JANE,02/01/2024,,\n"
                        "DOE JANE,02/01/2024,Page 1 of 1,\n"
                        "DOE JANE,02/01/2024,594918104,25\n"
                        "DOE JANE,02/01/2024,459200101,12 1/2\n"
                        "******DOE JANE Total,,,\n");
    {
        ImportApp app(folder);
        ASSERT_NO_FATAL_FAILURE(StartImport(app, folder, file));
        // This is set after StartImport because the box follows the estate list. Its count covers
        // the chosen estate alone, so SMITH JOHN's holding is not in it.
        tv_test::ExpectBox(
            "1 holding imported.\r\rLines to check:\r"
            "Line 5: DOE JANE,02/01/2024,Page 1 of 1, (a heading, total or text line, not a "
            "holding)\r"
            "Line 7: DOE JANE,02/01/2024,459200101,12 1/2 (a fraction of shares)",
            IDCANCEL, "tv_import_to_tolvane_lines");
        ASSERT_TRUE(app.OnCmdMsg(ID_IMPORT_TOLVANE, nullptr));
        auto* doc = dynamic_cast<CTvDoc*>(app.DocTemplate()->GetDocument());
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->GetPortfolio(), nullptr);
        EXPECT_EQ(List_Count(doc->GetPortfolio()->lots), 1);
        // This portfolio has no file yet either, so the save dialog needs its answer before the
        // window closes.
        test::AnswerFileDialog({folder + "/DOE JANE.qmk"});
        app.MainFrame()->Close();
        app.ExitInstance(0);
    }
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

}  // namespace
