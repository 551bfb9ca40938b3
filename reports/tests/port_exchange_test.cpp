// A portfolio's exports and imports: the import's portfolio path, and the export's answer inside
// its progress level.
#include "reports/port_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/portfolio.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::EstateEngineTest;
using engine_test::Port;

class PortExchangeTest : public EstateEngineTest {};

TEST_F(PortExchangeTest, ImportPathIsThePortfolioFolderAndASafeName) {
    const std::string portfolios = qmk_test::MakeTempDir("portfolios");
    ASSERT_EQ(Setting_SetString("File", "Path", portfolios.c_str()), 1);
    // A null name falls back to the stem of the source path, so smith.csv gives smith.qmk. A given
    // name is made into one file name: slashes and the tab become underscores, ".." alone becomes
    // "__", and an empty name becomes Portfolio. The result must stay directly in the portfolio
    // folder.
    const struct Row {
        const char* path;
        const char* name;
        std::string want;
    } rows[] = {
        {"/any/folder/smith.csv", nullptr, portfolios + "/smith.qmk"},
        {"relative/jones.txt", nullptr, portfolios + "/jones.qmk"},
        {"/x/file.csv", "Estate of Brown", portfolios + "/Estate of Brown.qmk"},
        {"/x/file.csv", "../../etc/passwd", portfolios + "/.._.._etc_passwd.qmk"},
        {"/x/file.csv", "..", portfolios + "/__.qmk"},
        {"/x/file.csv", "", portfolios + "/Portfolio.qmk"},
        {"/x/file.csv", "tab\there", portfolios + "/tab_here.qmk"},
    };
    for (const Row& row : rows) {
        // A fresh portfolio for each row, so a path left by the row before cannot satisfy the
        // check.
        Port port;
        ReportType report_type = kReportDeath;
        EXPECT_EQ(
            Port_Import(port.get(), &report_type, row.path, row.name, 0, 0, "manual/portfolio"),
            kStatusSystemError);  // the path is set before the missing file is opened
        EXPECT_EQ(std::string(port->path), row.want)
            << row.path << " " << (row.name ? row.name : "");
        EXPECT_STREQ(Path_GetFolder(port->path), portfolios.c_str());
        // The import fails on the missing file, and must still close whatever progress levels it
        // opened.
        EXPECT_EQ(Progress_GetDepth(), 0);
    }
}

TEST_F(PortExchangeTest, ExportAnswersWithTheWritersResultInsideItsProgressLevel) {
    Port port;
    const std::string path = qmk_test::MakeTempDir("export") + "/out.txt";
    // With this set, format 10 refuses a portfolio that has no account number; format 1 further
    // down takes the same portfolio.
    ASSERT_EQ(Setting_SetString("Export.Merrill Lynch", "Require Account", "TRUE"), 1);
    ASSERT_EQ(Setting_SetString("Input", "General Show", "TRUE"), 1);
    EXPECT_EQ(Port_Export(port.get(), 10, kReportDeath, "", path.c_str(), "manual", nullptr, 0),
              kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "An account number is required");
    EXPECT_EQ(Progress_GetDepth(), 0);
    // A refused export leaves no file behind. This also makes the later File_Exists check prove
    // that the second export wrote it.
    EXPECT_FALSE(File_Exists(path.c_str()));
    EXPECT_EQ(Port_Export(port.get(), 1, kReportDeath, "", path.c_str(), "manual", nullptr, 0),
              kStatusOk);
    EXPECT_EQ(Progress_GetDepth(), 0);
    EXPECT_TRUE(File_Exists(path.c_str()));
}

TEST_F(PortExchangeTest, NullPortfolioOrPathIsABadArgument) {
    Port port;
    ReportType type = kReportDeath;
    // Each of the four calls has either a null portfolio or a null path, not both, so each check
    // is tested by itself.
    EXPECT_EQ(Port_Import(nullptr, &type, "/x/a.csv", nullptr, 0, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(Port_Import(port.get(), &type, nullptr, nullptr, 0, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(Port_Export(nullptr, 1, kReportDeath, "", "/x/a.csv", "", nullptr, 0),
              kStatusBadArgument);
    EXPECT_EQ(Port_Export(port.get(), 1, kReportDeath, "", nullptr, "", nullptr, 0),
              kStatusBadArgument);
    // The early returns must leave the progress depth balanced too.
    EXPECT_EQ(Progress_GetDepth(), 0);
}

}  // namespace
