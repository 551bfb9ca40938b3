// The text export writers on small portfolios built here: the fixed widths of Trustware 11 and
// its skipped lots, the ProBATE header, GEMS's number fields, PNC without a close, the EPSCOM
// marker, quotes inside quoted fields and the digits "%g" used to lose. The byte-for-byte
// layouts are the goldens of tools/qmkdev/tests/export_text.sh.
#include "reports/export_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/tests/record_helpers.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

const DateSerial kDeath = Day(2023, 3, 10);

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "text after the last line end";
    return lines;
}

class ExportText : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor);
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "", ""), kStatusOk);
        ASSERT_EQ(Port_Create(&p_), kStatusOk);
        p_->date = kDeath;
        p_->appraisal_date = kDeath;
        p_->distribution_date = kDeath;
        std::snprintf(p_->path, sizeof p_->path, "%s", "/data/Smith Estate.qmk");
        std::snprintf(p_->name, sizeof p_->name, "%s", "Smith Estate");
    }
    void TearDown() override {
        (void)Port_Destroy(&p_);
        Setting_FreeAll();
    }

    void AddLot(int number, const char* id, const char* shares) {
        PortLot* lot = nullptr;
        ASSERT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = number;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", id);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", shares);
        ASSERT_EQ(Port_AddLot(p_, lot), kStatusOk);
    }

    // A security priced low to high on the date of death, closing at close (0: no close).
    void Security(const char* id, const char* name, int type, double low, double high,
                  double close = 0) {
        qmk_test::StoreRecord(p_->securities, id, 0, [&](Qsip& r) {
            r.sec_type = type;
            std::snprintf(r.name, sizeof r.name, "%s", name);
        });
        qmk_test::StoreRecord(p_->securities, id, kDeath, [&](Qsip& r) {
            r.sec_type = type;
            r.currency = kCurrencyUsd;
            r.price.currency = kCurrencyUsd;
            r.price.last = {kDeath, high, low, 0, 0, 0};
            if (close != 0) r.close = {kDeath, close, 0, kCurrencyUsd};
        });
    }

    std::string Write(int type, ReportType report, char* skipped = nullptr, int size = 0) {
        std::string out;
        const ExportTextJob job{p_, report, "/data/out.dat", "B", skipped, size};
        EXPECT_EQ(Export_WriteText(type, job, &out), kStatusOk) << type;
        return out;
    }

    Portfolio* p_ = nullptr;
};

TEST_F(ExportText, TrustwareRecordsAre312BytesForEveryReportType) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151, 150.25);
    AddLot(1, "037833100", "120");
    std::snprintf(p_->name, sizeof p_->name, "%s", "A name much longer than thirty-two bytes");
    std::snprintf(p_->account, sizeof p_->account, "%s", "ACCOUNT-NUMBER-LONGER-THAN-15");
    for (const ReportType type :
         {kReportDeath, kReportAlternate, kReportDistribution, kReportAppraisal, kReportGift}) {
        const std::vector<std::string> lines = Lines(Write(17, type));
        ASSERT_GE(lines.size(), 4u) << type;
        for (const std::string& line : lines) EXPECT_EQ(line.size(), 312u) << type << ": " << line;
        const char letter = "EADP "[std::min(static_cast<int>(type), 4)];
        EXPECT_EQ(lines[0][1], letter) << type;
    }
}

TEST_F(ExportText, TrustwareSkipsAnIsinLotButCountsIt) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151);
    Security("US0378331005", "APPLE INC ISIN", kSecTypeStock, 148.5, 151);
    AddLot(1, "037833100", "120");
    AddLot(2, "US0378331005", "10");
    char skipped[256] = "";
    const std::string text = Write(17, kReportDeath, skipped, sizeof skipped);
    EXPECT_STREQ(skipped, " \x95 Lot 2: US0378331005\r");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(225, 4), "0002") << "record 1 counts every lot";
    EXPECT_EQ(text.find("US0378331005"), std::string::npos);
    EXPECT_EQ(lines.back().substr(0, 46), "4000000017970.00000000000000.00000000017970.00")
        << "record 4 adds only the written lot";
}

TEST_F(ExportText, TrustwareWritesANumberTooWideAsHashesAndSaysSo) {
    Security("037833100", "APPLE INC", kSecTypeStock, 2e8, 2e8);
    AddLot(3, "037833100", "1");
    char skipped[256] = "";
    const std::vector<std::string> lines = Lines(Write(17, kReportDeath, skipped, sizeof skipped));
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 312u) << line;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(297, 15), std::string(15, '#')) << "mean plus adjustment";
    EXPECT_NE(std::string(skipped).find("Lot 3: 037833100"), std::string::npos) << skipped;
}

TEST_F(ExportText, SkippedLotTextNeverOverrunsTheBuffer) {
    Security("US0378331005", "APPLE INC ISIN", kSecTypeStock, 148.5, 151);
    for (int n = 1; n <= 5; ++n) AddLot(n, "US0378331005", "1");
    char skipped[40];
    std::memset(skipped, 'x', sizeof skipped);
    skipped[0] = '\0';
    (void)Write(17, kReportDeath, skipped, sizeof skipped);
    EXPECT_STREQ(skipped, " \x95 Lot 1: US0378331005\r") << "the second entry would not fit";
}

TEST_F(ExportText, ProbateHeaderCarriesTheSpreadsheetDayOfDeath) {
    p_->date = Day(2000, 1, 1);
    std::snprintf(p_->path, sizeof p_->path, "%s", "/data/Smith, \"Jr\".qmk");
    EXPECT_EQ(Write(15, kReportDeath), "1,\"Estates: Smith Jr\",\"DOD\",36526\r\n");
    EXPECT_EQ(Write(0, kReportAlternate), "1,\"Estates: Smith Jr\",\"ALT\",36526\r\n");
    // A file name is UTF-8; the file is in the code page, as every other text of it.
    std::snprintf(p_->path, sizeof p_->path, "%s", "/data/M\xC3\xBCller \xC3\xA9 \xE2\x82\xAC.qmk");
    EXPECT_EQ(Write(15, kReportDeath), "1,\"Estates: M\xFCller \xE9 \x80\",\"DOD\",36526\r\n");
}

// With "IRS" on, a lot with Alternate actions closes with a row that carries only its
// comparison: no record of an empty holding.
TEST_F(ExportText, ProbateWritesNoComparisonRowAsAHolding) {
    ASSERT_EQ(Setting_SetString("Input", "IRS", "TRUE"), 1);
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151);
    AddLot(1, "037833100", "120");
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(p_, 1, &lot), kStatusOk);
    std::snprintf(lot->irs_value, sizeof lot->irs_value, "%s", "1000.25");
    ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
    PortAction* action = nullptr;
    ASSERT_EQ(List_First(lot->alternate.actions, reinterpret_cast<void**>(&action)), 1);
    std::snprintf(action->identifier, sizeof action->identifier, "%s", "037833100");
    std::snprintf(action->shares, sizeof action->shares, "%s", "-20");
    action->kind = kActionSold;
    action->date = Day(2023, 5, 1);
    for (const int type : {0, 15}) {
        const std::vector<std::string> lines = Lines(Write(type, kReportAlternate));
        ASSERT_EQ(lines.size(), 5u) << type << ": the header, two rows of two records";
        for (const std::string& line : lines) EXPECT_NE(line.rfind(" 0,\"\"", 0), 0u) << line;
    }
}

TEST_F(ExportText, ProbateAndFasterDropQuotesAndProbateCommas) {
    Security("037833100", "APPLE, \"NEW\" INC", kSecTypeStock, 148.5, 151);
    AddLot(1, "037833100", "120");
    const std::vector<std::string> probate = Lines(Write(2, kReportDeath));
    ASSERT_GE(probate.size(), 2u);
    EXPECT_EQ(probate[1], " 1,\"APPLE NEW INC\"");
    const std::vector<std::string> faster = Lines(Write(6, kReportDeath));
    ASSERT_EQ(faster.size(), 1u);
    EXPECT_EQ(faster[0].substr(0, 32), "\"037833100\" \"APPLE, NEW INC\" \"1\"");
}

TEST_F(ExportText, GemsWritesBondFaceInHundredsAndHashesForAWidePrice) {
    Security("459200AB", "FIXTURE CORP 6% 2030", kSecTypeCorporateBond, 99.5, 100.5);
    Security("037833100", "APPLE INC", kSecTypeStock, 1e15, 1e15);
    AddLot(1, "459200AB", "5000");
    AddLot(2, "037833100", "1");
    std::vector<std::string> records;
    for (const std::string& line : Lines(Write(8, kReportDeath))) {
        if (line[0] == '2') records.push_back(line);
    }
    ASSERT_EQ(records.size(), 2u);
    // "2", class, name in 35, extra in 2, " ", price in 14, shares in 12.
    EXPECT_EQ(records[0].substr(0, 40), "23FIXTURE CORP 6% 2030               B  ");
    EXPECT_EQ(records[0].substr(40, 14), "100.0000000000");
    EXPECT_EQ(records[0].substr(54, 12), "50.000000000");
    EXPECT_EQ(records[1].substr(40, 14), std::string(14, '#'));
    EXPECT_EQ(records[1].substr(54, 12), "1.0000000000");
}

TEST_F(ExportText, PncWritesNaWithoutAClose) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151, 150.25);
    Security("191216100", "COCA COLA CO", kSecTypeStock, 60.4, 61.2);
    AddLot(1, "037833100", "120");
    AddLot(2, "191216100", "250");
    EXPECT_EQ(Write(13, kReportAppraisal),
              "037833100,120,20230310,150.25000\r\n"
              "191216100,250,NA,NA\r\n");
}

// "%g" kept six digits: $5,409,633.75 came out as 5.40963e+06.
TEST_F(ExportText, LacknerAndTedecKeepEveryDigitOfTheirNumbers) {
    Security("037833100", "APPLE INC", kSecTypeStock, 216.38535, 216.38535, 216.38535);
    AddLot(1, "037833100", "25000");
    const std::string lackner = Write(100, kReportDeath);
    EXPECT_NE(lackner.find(",5409633.75,0\r\n"), std::string::npos) << lackner;
    const std::vector<std::string> tedec = Lines(Write(16, kReportAppraisal));
    ASSERT_GE(tedec.size(), 4u);
    EXPECT_EQ(tedec[2], "\"037833100\",25000,\"APPLE INC\"");
    EXPECT_EQ(tedec[3], "\"230310\",216.38535,0");
}

TEST_F(ExportText, EpscomMarkerNamesTheExportInTheProgramFolder) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151);
    AddLot(1, "037833100", "120");
    const std::string folder = qmk_test::MakeTempDir("epscom");
    Appl_SetProgramFolder(folder.c_str());
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              kStatusOk);
    const std::string gems = Write(8, kReportDeath);
    EXPECT_NE(access((folder + "/EPSCOM.INF").c_str(), F_OK), 0) << "only the EPSCOM export";
    EXPECT_EQ(Write(103, kReportDeath), gems);
    EXPECT_EQ(qmk_test::ReadFile(folder + "/EPSCOM.INF"), "LastExport = /data/out.dat");

    // A program folder that cannot take the marker costs the export nothing.
    Appl_SetProgramFolder((folder + "/missing").c_str());
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              kStatusOk);
    EXPECT_EQ(Write(103, kReportDeath), gems);
    Appl_SetProgramFolder(nullptr);
}

TEST_F(ExportText, OnesourceBuiltInLayoutWritesHeaderLotsAndFooter) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151, 150.25);
    AddLot(1, "037833100", "120");
    EXPECT_EQ(Write(102, kReportDeath),
              "\"HEADER:\",\"Smith Estate\",\"Smith Estate\",\"D\",\"03/10/2023\",\"\",\"I\"\r\n"
              "\"037833100\",\"149.75\",\"17970\",\"0\",\"\"\r\n"
              "\"FOOT:\"\r\n");
    const std::vector<std::string> alternate = Lines(Write(102, kReportAlternate));
    ASSERT_EQ(alternate.size(), 3u);
    EXPECT_EQ(alternate[0],
              "\"HEADER:\",\"Smith Estate\",\"Smith Estate\",\"A\",\"\",\"09/10/2023\",\"I\"");
}

TEST_F(ExportText, OnesourceLayoutFileNamesTheFieldsAndItsErrorsStop) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151, 150.25);
    AddLot(1, "037833100", "120");
    const std::string folder = qmk_test::MakeTempDir("zane");
    const std::string out_path = folder + "/val.prn";
    const auto write = [&](std::string* out) {
        const ExportTextJob job{p_, kReportAppraisal, out_path.c_str(), "", nullptr, 0};
        return Export_WriteText(102, job, out);
    };
    qmk_test::WriteFile(
        folder + "/ZANEQMK.CFG",
        "[HEADER]\r\nFIELDS=3\r\nFIELD1=\"HEADER\"\r\nFIELD2=EXTRA\r\nFIELD3=type\r\n"
        "[OUTPUT]\r\nFIELDS=2\r\nFIELD1=UNIT\r\nFIELD2=CUSIP\r\n"
        "[CONST]\r\nHeader=HDR\r\nFooter=\"END\"\r\n");
    std::string out;
    ASSERT_EQ(write(&out), kStatusOk);
    EXPECT_EQ(out, "\"HDR\",,\"C\"\r\n\"150.25\",\"037833100\"\r\n\"END\"\r\n");

    qmk_test::WriteFile(folder + "/ZANEQMK.CFG",
                        "[HEADER]\r\nFIELDS=1\r\nFIELD1=HEADER\r\n"
                        "[OUTPUT]\r\nFIELDS=3\r\nFIELD1=UNIT\r\nFIELD2=CUSIP\r\n"
                        "[CONST]\r\nHeader=HDR\r\nFooter=END\r\n");
    out.clear();
    EXPECT_EQ(write(&out), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Incomplete OUTPUT definition");
    EXPECT_EQ(out, "");
}

TEST_F(ExportText, RefusedReportTypesWriteNothing) {
    Security("037833100", "APPLE INC", kSecTypeStock, 148.5, 151);
    AddLot(1, "037833100", "120");
    const struct Row {
        int type;
        ReportType report;
    } rows[] = {{9, kReportDeath}, {13, kReportDeath},    {16, kReportAlternate},
                {14, kReportGift}, {0, kReportAppraisal}, {11, kReportAlternate},
                {4, kReportDeath}, {101, kReportDeath},   {18, kReportDeath}};
    for (const Row& row : rows) {
        std::string out;
        const ExportTextJob job{p_, row.report, "/data/out.dat", "", nullptr, 0};
        EXPECT_EQ(Export_WriteText(row.type, job, &out), kStatusBadArgument) << row.type;
        EXPECT_EQ(out, "") << row.type;
    }
}

}  // namespace
