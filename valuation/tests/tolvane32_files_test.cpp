// tolvane32's portfolio file as the user meets it from the keys: a read-only file that
// Evaluate would write into, a file another program replaced while it was open, and a file
// another program holds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "framework/framework_res.h"
#include "platform/core/files.h"
#include "platform/core/threads.h"
#include "valuation/tests/program_use.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using program_use::WithProgram;

constexpr mode_t kReadOnly = 0444;

std::string Sample() {
    return qmk_test::ReadFile(std::string(QMK_SOURCE_DIR) + "/valuation/sample/sample.qmk");
}

// A Training Mode copy of the sample (nothing is charged, the simulator answers).
std::string TrainingSample() {
    std::string bytes = Sample();
    const std::string tag = "<portfolio ";
    bytes.insert(bytes.find(tag) + tag.size(), "kind=\"training\" ");
    return bytes;
}

void PrepareSettings() {
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    // The old date of death's warning and the cost question are not these tests' business.
    ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
    ASSERT_EQ(Setting_SetBool("Interaction", "Query Evaluation", 1), 1);
}

// An accelerator's command is posted: a few rounds of events run it to its end.
void CtrlKey(plat::FrameWindow& frame, int key) {
    // The window is active again after a box, as it is for the user.
    plat::test::ActivateFrame(frame);
    plat::test::Probe(frame.widget()).key(key, Qt::ControlModifier);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

void OpenWithKeys(plat::FrameWindow& frame, const std::string& path) {
    plat::test::AnswerFileDialog({path});
    CtrlKey(frame, Qt::Key_O);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Another program writes its version by rename, as editors and sync tools do.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".other";
    qmk_test::WriteFile(temp, bytes);
    ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
}

TEST(Tolvane32Files, EvaluateOnAReadOnlyPortfolioAsksForANewNameFirst) {
    WithProgram<CTvApp>("tolvane32-readonly-evaluate", [](plat::FrameWindow& frame) {
        PrepareSettings();
        const std::string dir = qmk_test::MakeTempDir("readonly-evaluate");
        const std::string archived = dir + "/archived.qmk";
        const std::string bytes = TrainingSample();
        qmk_test::WriteFile(archived, bytes);
        ASSERT_EQ(chmod(archived.c_str(), kReadOnly), 0);
        OpenWithKeys(frame, archived);
        ASSERT_EQ(plat::test::TakeFailures(), std::vector<std::string>());

        // Ctrl+E: the save dialog is the first thing; cancelled, nothing runs or is written.
        plat::test::AnswerFileDialog(std::vector<std::string>{});
        CtrlKey(frame, Qt::Key_E);
        EXPECT_EQ(plat::test::LastFileDialogRequest().title, "Save Portfolio");
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_EQ(tv_test::FileBytes(archived), bytes);
        EXPECT_EQ(ModeOf(archived), kReadOnly);

        // Given a new name, the run goes into the new file; the read-only one stays.
        const std::string copy = dir + "/archived copy.qmk";
        plat::test::AnswerFileDialog({copy});
        plat::test::ExpectModal([](plat::test::ModalCtx& preview) {
            EXPECT_EQ(preview.caption, "Print Preview");
            preview.end(plat::res::IDCANCEL);
        });
        CtrlKey(frame, Qt::Key_E);
        for (int i = 0; i < 50 && tv_test::FileBytes(copy).find("<history") == std::string::npos;
             ++i)
            plat::SleepPumping(20);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_NE(tv_test::FileBytes(copy).find("<history"), std::string::npos)
            << tv_test::FileBytes(copy);
        EXPECT_EQ(tv_test::FileBytes(archived), bytes);
        EXPECT_EQ(ModeOf(archived), kReadOnly);
        EXPECT_NE(frame.Caption().find("archived copy"), std::string::npos) << frame.Caption();
    });
}

TEST(Tolvane32Files, SaveOverAFileAnotherProgramReplacedAsksFirst) {
    WithProgram<CTvApp>("tolvane32-replaced-save", [](plat::FrameWindow& frame) {
        PrepareSettings();
        const std::string dir = qmk_test::MakeTempDir("replaced-save");
        const std::string path = dir + "/estate.qmk";
        qmk_test::WriteFile(path, TrainingSample());
        OpenWithKeys(frame, path);
        program_use::ClickField(frame, program_use::kNameField);
        program_use::Press(Qt::Key_End);
        program_use::TypeSlowly(" Typed");
        const std::string other = "another program's version\n";

        // Cancel (Escape and the close box answer the same) keeps the other version.
        ReplaceByRename(path, other);
        tv_test::ExpectBox("was changed by another program", plat::res::IDCANCEL,
                           "tolvane32-replaced-file-question");
        CtrlKey(frame, Qt::Key_S);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_EQ(tv_test::FileBytes(path), other);

        // Overwrite writes the portfolio over the other version.
        tv_test::ExpectBox("was changed by another program", kInteractionButton3,
                           "tolvane32-replaced-file-overwrite");
        CtrlKey(frame, Qt::Key_S);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_NE(tv_test::FileBytes(path).find("Sample Estate Typed"), std::string::npos);

        // Its own last save on disk: the next save asks nothing.
        CtrlKey(frame, Qt::Key_S);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
    });
}

// The portfolio file's name as the portfolio reader reads it (empty when it cannot read it).
std::string ReadName(const std::string& path) {
    Portfolio* portfolio = nullptr;
    if (Port_Create(&portfolio) != kStatusOk) return {};
    PortfolioPtr owned(portfolio);
    const StatusCode read = Port_Read(portfolio, path.c_str());
    EXPECT_EQ(read, kStatusOk) << path << ": " << Status_GetText(read);
    return read == kStatusOk ? portfolio->name : "";
}

TEST(Tolvane32Files, SaveAsAnswerToAReplacedFileWritesTheNewNameAndKeepsTheOther) {
    const std::string dir = qmk_test::MakeTempDir("replaced-save-as");
    const std::string path = dir + "/estate.qmk";
    const std::string renamed = dir + "/estate mine.qmk";
    // Another portfolio file, as the other program wrote it.
    const std::string other = qmk_test::ReadFile(QMK_SAMPLE_PORTFOLIO);
    WithProgram<CTvApp>("tolvane32-replaced-save-as", [&](plat::FrameWindow& frame) {
        PrepareSettings();
        qmk_test::WriteFile(path, TrainingSample());
        OpenWithKeys(frame, path);
        program_use::ClickField(frame, program_use::kNameField);
        program_use::Press(Qt::Key_End);
        program_use::TypeSlowly(" Typed");
        ReplaceByRename(path, other);

        // Enter takes the box's first answer, Save As...; the Save dialog gets the new name.
        plat::test::ExpectModal([](plat::test::ModalCtx& box) {
            EXPECT_EQ(box.item(plat::res::IDOK).text(), "Save &As...");
            tv_test::SaveDemo(box.window, "tolvane32-replaced-file-save-as");
            plat::test::Probe(box.window).key(Qt::Key_Return);
        });
        plat::test::AnswerFileDialog({renamed});
        CtrlKey(frame, Qt::Key_S);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_EQ(plat::test::LastFileDialogRequest().title, "Save Portfolio");
        EXPECT_EQ(tv_test::FileBytes(path), other);
        EXPECT_NE(frame.Caption().find("estate mine"), std::string::npos) << frame.Caption();
        // A new portfolio lets go of the saved one; the reader reads both files.
        CtrlKey(frame, Qt::Key_N);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        EXPECT_EQ(ReadName(renamed), "Sample Estate Typed");
        EXPECT_EQ(ReadName(path), "Training Estate");
    });
}

TEST(Tolvane32Files, OpeningAFileAnotherProgramHoldsSaysItIsInUse) {
    WithProgram<CTvApp>("tolvane32-held-open", [](plat::FrameWindow& frame) {
        PrepareSettings();
        const std::string dir = qmk_test::MakeTempDir("held-open");
        const std::string path = dir + "/estate.qmk";
        const std::string other = dir + "/other.qmk";
        qmk_test::WriteFile(path, TrainingSample());
        qmk_test::WriteFile(other, TrainingSample());
        OpenWithKeys(frame, path);
        OpenWithKeys(frame, other);
        ASSERT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        // Another instance holds the file now, as it holds its open portfolio.
        std::FILE* held = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
        ASSERT_NE(held, nullptr);
        const std::string bytes = tv_test::FileBytes(path);
        tv_test::ExpectBox("The file is currently in use by another application",
                           plat::res::IDCANCEL, "tolvane32-file-in-use");
        plat::test::ActivateFrame(frame);
        QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
        ASSERT_NE(file, nullptr);
        plat::test::Probe(file).type("2");
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
        std::fclose(held);
        EXPECT_EQ(tv_test::FileBytes(path), bytes);
    });
}

}  // namespace
