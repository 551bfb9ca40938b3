// The valuation programs' command line: the vendor words and their arguments beside the
// framework's words.
#include "valuation/tv_switch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/dates.h"

namespace {

std::string Cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(TvSwitch, VendorWordsTakeTheirArgumentsAndTheRestKeepsItsMeaning) {
    const std::string cwd = Cwd();
    const struct Row {
        std::vector<std::string> words;
        int vendor;
        int type;
        DateSerial date;
        std::string input;
        std::string output;
        std::string file;  // the file to open
    } rows[] = {
        // WZANE in lower case with one file: input and output are that file.
        {{"wzane", "x.txt"}, kVendorFtts, kReportDeath, 0, "x.txt", "x.txt", ""},
        // FASTER with a word that is no type word: the type stays, the file is the input.
        {{"FASTER", "XYZ", "/d/in.fai"}, kVendorFaster, kReportDeath, 0, "/d/in.fai", "/d/in", ""},
        {{"FASTER", "apr", "/d/in.fai"},
         kVendorFaster,
         kReportAppraisal,
         0,
         "/d/in.fai",
         "/d/in",
         ""},
        // NCAS with APR, 29 February 2024 and two relative paths made absolute.
        {{"NCAS", "APR", "20240229", "in", "out"},
         kVendorNcas,
         kReportAppraisal,
         Date_Parse("20240229", kDateYyyymmdd),
         cwd + "/in",
         cwd + "/out",
         ""},
        // PNC: an output name without a folder lands in the input's folder; type 3.
        {{"PNC", "/data/x.PNI", "x.PNO"},
         kVendorPnc,
         kReportAppraisal,
         0,
         "/data/x.PNI",
         "/data/x.PNO",
         ""},
        {{"PNC", "/data/x.PNI", "/out/x.PNO"},
         kVendorPnc,
         kReportAppraisal,
         0,
         "/data/x.PNI",
         "/out/x.PNO",
         ""},
        // Absolute paths are plain words, not flags.
        {{"LACKNER", "/data/in.LKI", "/data/out.LKO"},
         kVendorLackner,
         kReportDeath,
         0,
         "/data/in.LKI",
         "/data/out.LKO",
         ""},
        // A plain word after a finished LACKNER pair is the file to open.
        {{"LACKNER", "/a.LKI", "/b.LKO", "/p/estate.qmk"},
         kVendorLackner,
         kReportDeath,
         0,
         "/a.LKI",
         "/b.LKO",
         "/p/estate.qmk"},
        // FETCOM's type words; SPL is the appraisal.
        {{"fetcom", "SPL", "/d/f.in"}, kVendorEpscom, kReportAppraisal, 0, "/d/f.in", "", ""},
        {{"FETCOM", "alt", "/d/f.in"}, kVendorEpscom, kReportAlternate, 0, "/d/f.in", "", ""},
        // Without a vendor word the first plain word is the file, as always.
        {{"/p/estate.qmk"}, kVendorNone, kReportDeath, 0, "", "", "/p/estate.qmk"},
    };
    for (const Row& row : rows) {
        const std::string shown = ::testing::PrintToString(row.words);
        CTvSwitch parsed;
        plat::ParseCommandLine(row.words, parsed);
        EXPECT_EQ(parsed.vendor.vendor, row.vendor) << shown;
        EXPECT_EQ(parsed.vendor.report_type, row.type) << shown;
        EXPECT_EQ(parsed.vendor.date, row.date) << shown;
        EXPECT_EQ(parsed.vendor.input, row.input) << shown;
        EXPECT_EQ(parsed.vendor.output, row.output) << shown;
        EXPECT_EQ(parsed.file_name, row.file) << shown;
        EXPECT_EQ(parsed.vendor.error, "") << shown;
        EXPECT_EQ(CTvSwitch::NamesVendor(row.words), row.vendor != kVendorNone) << shown;
    }
}

TEST(TvSwitch, TheLogInsWordsAreNeverVendorWords) {
    CTvSwitch parsed;
    plat::ParseCommandLine({"-LOGIN", "ncas", "pnc", "/p/estate.qmk"}, parsed);
    EXPECT_EQ(parsed.user_id, "ncas");
    EXPECT_EQ(parsed.password, "pnc");
    EXPECT_EQ(parsed.vendor.vendor, kVendorNone);
    EXPECT_EQ(parsed.file_name, "/p/estate.qmk");
}

}  // namespace
