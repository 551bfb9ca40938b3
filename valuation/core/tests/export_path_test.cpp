// The proposed export file: the Trustware name with its account checks and versions, the
// document's title with the XLSX date name, "Untitled", and the count of Export from Files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "valuation/core/export_path.h"
#include "valuation/core/tests/core_fixture.h"

namespace {

// Replaces the clock and the disk for ExportPath_Build: the date is fixed, and a file exists when
// its path is in files.
class ExportPath : public EstateSettings {
protected:
    void SetUp() override {
        // The base goes first: it frees and recreates the settings, which would wipe the export
        // path set below.
        EstateSettings::SetUp();
        ASSERT_EQ(Setting_SetExportPath("/exports"), 1);
        env.today = Date_Parse("2024-06-17", kDateYyyyMmDdAny);
        // Looks in files at the time of the call, so a test can swap the set between two builds.
        env.exists = [this](const std::string& path) { return files.count(path) > 0; };
    }
    ExportPathEnv env;
    std::set<std::string> files;
};

// An account needs fifteen characters, all digits: 12345678901234X has the right length, so it is
// the digit check that refuses it. The name takes the last ten digits, 6789012345 of
// 123456789012345, and the fixture's date. With versions on, a number follows the semicolon,
// counted up past the files present: 1 and 2 exist, so the result is 3.
TEST_F(ExportPath, TrustwareTable) {
    struct Row {
        const char* name;
        const char* account;
        bool use_version;
        std::set<std::string> present;
        StatusCode status;
        const char* expected;  // the path, or the stored message
    } rows[] = {
        {"fourteen digits",
         "12345678901234",
         true,
         {},
         kStatusAppError,
         "Account Number must be fifteen digits long"},
        {"sixteen digits",
         "1234567890123456",
         true,
         {},
         kStatusAppError,
         "Account Number must be fifteen digits long"},
        {"a letter",
         "12345678901234X",
         true,
         {},
         kStatusAppError,
         "Account Number must contain digits only"},
        {"no account", "", true, {}, kStatusAppError, "Account Number must be fifteen digits long"},
        {"first version",
         "123456789012345",
         true,
         {},
         kStatusOk,
         "/exports/tvi_6789012345_20240617.dat;1"},
        {"versions 1 and 2 present",
         "123456789012345",
         true,
         {"/exports/tvi_6789012345_20240617.dat;1", "/exports/tvi_6789012345_20240617.dat;2"},
         kStatusOk,
         "/exports/tvi_6789012345_20240617.dat;3"},
        {"without versions",
         "123456789012345",
         false,
         {"/exports/tvi_6789012345_20240617.dat;1"},
         kStatusOk,
         "/exports/tvi_6789012345_20240617.dat"},
    };
    ASSERT_EQ(Setting_SetString("Export", "Type", "Trustware 11"), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Setting_SetString("Export", "Use Version", row.use_version ? "TRUE" : "FALSE"),
                  1);
        Str_Copy(portfolio->account, row.account, sizeof portfolio->account);
        files = row.present;
        // A new target per row keeps an earlier path from showing up in a row that fails.
        ExportTarget target;
        const StatusCode status = ExportPath_Build(portfolio.get(), kReportDeath, env, &target);
        EXPECT_EQ(status, row.status);
        // Checked before the status is looked at, because the type is set even when the account is
        // refused.
        EXPECT_EQ(target.type, kExportTrustware);
        if (status == kStatusOk) {
            EXPECT_EQ(target.path, row.expected);
            EXPECT_EQ(target.extension, "dat");
        } else {
            // The status code is the same for these failures; the stored message tells them apart.
            EXPECT_STREQ(Status_GetText(status), row.expected);
            EXPECT_EQ(target.path, "") << "nothing proposed";
        }
    }
}

TEST_F(ExportPath, DocumentTitleTable) {
    struct Row {
        const char* name;
        const char* type_name;
        ReportType report;
        const char* portfolio_path;
        const char* expected;
        const char* extension;
    } rows[] = {
        {"XLSX of the alternate date", "Excel (XLSX)", kReportAlternate, "/p/Estate of Smith.qmk",
         "/exports/Estate of Smith (Alternate Date Evaluation).xlsx", "xlsx"},
        {"simple XLSX of the date of death", "Excel (XLSX, Simple)", kReportDeath, "/p/Doe.qmk",
         "/exports/Doe (Date of Death Evaluation).xlsx", "xlsx"},
        {"XLSX without a file", "Excel (XLSX)", kReportAlternate, "",
         "/exports/Untitled (Alternate Date Evaluation).xlsx", "xlsx"},
        {"another type without a file", "BNA 706", kReportDeath, "", "/exports/Untitled.prn",
         "prn"},
        {"another type: no date name", "Excel (CSV)", kReportAppraisal, "/p/Doe.qmk",
         "/exports/Doe.csv", "csv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Setting_SetString("Export", "Type", row.type_name), 1);
        Str_Copy(portfolio->path, row.portfolio_path, sizeof portfolio->path);
        ExportTarget target;
        ASSERT_EQ(ExportPath_Build(portfolio.get(), row.report, env, &target), kStatusOk);
        EXPECT_EQ(target.path, row.expected);
        EXPECT_EQ(target.extension, row.extension);
    }
}

TEST_F(ExportPath, AMissingExportFolderGivesThePortfoliosOwnFolder) {
    ASSERT_EQ(Setting_SetString("Export", "Type", "Excel (CSV)"), 1);
    std::set<std::string> folders = {"/p"};
    // Holds a reference to folders, so the assignment further down changes the answer for the
    // second build.
    env.is_folder = [&](const std::string& folder) { return folders.count(folder) > 0; };
    Str_Copy(portfolio->path, "/p/Doe.qmk", sizeof portfolio->path);
    ExportTarget target;
    ASSERT_EQ(ExportPath_Build(portfolio.get(), kReportAppraisal, env, &target), kStatusOk);
    EXPECT_EQ(target.path, "/p/Doe.csv") << "no /exports folder: the portfolio's own";
    // Nothing else changes between the two builds, so the new path comes from the folder check
    // alone.
    folders = {"/exports", "/p"};
    ASSERT_EQ(ExportPath_Build(portfolio.get(), kReportAppraisal, env, &target), kStatusOk);
    EXPECT_EQ(target.path, "/exports/Doe.csv") << "the export folder exists";
}

TEST_F(ExportPath, UnknownTypeFailsBeforeProposingAFile) {
    // The empty name is a case of its own: it is refused like an unknown one, and the message
    // shows it as empty quotes.
    for (const char* name : {"Lotus 1-2-3", ""}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Setting_SetString("Export", "Type", name), 1);
        ExportTarget target;
        EXPECT_EQ(ExportPath_Build(portfolio.get(), kReportDeath, env, &target), kStatusAppError);
        EXPECT_EQ(Status_GetText(kStatusAppError),
                  std::string("The export type \"") + name + "\" is not known");
        // The failure leaves no type, extension or path, so a caller has no half-filled target to
        // go on with.
        EXPECT_EQ(target.type, -1);
        EXPECT_EQ(target.extension, "") << "no \"(*.)\" filter to offer";
        EXPECT_EQ(target.path, "");
    }
}

// The plural starts at 2; 0 takes the singular.
TEST(ExportPathCount, CountTextTable) {
    EXPECT_EQ(ExportPath_CountText(0), "0 portfolio has been exported.");
    EXPECT_EQ(ExportPath_CountText(1), "1 portfolio has been exported.");
    EXPECT_EQ(ExportPath_CountText(2), "2 portfolios have been exported.");
}

}  // namespace
