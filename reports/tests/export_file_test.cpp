// The export dispatcher: which export and report types it takes, that a refused or failed export
// leaves the target as it was and no temporary file behind; the fixed-width number, the XML
// escape and dividend elements, and the currency notes of every pair of states.
#include "reports/export_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "reports/field_fill.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::EstateEngineTest;
using engine_test::Port;

// Lists hidden files too, so a leftover temporary file is seen whatever its name. A folder that
// cannot be opened gives an empty list. The order is that of readdir, so the tests compare whole
// lists only where one name is expected.
std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// stat follows links, so a link to a missing file counts as not existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A portfolio with one IBM lot and a folder of its own for the output. Because the folder holds
// nothing else, the tests can compare its complete listing to find stray files.
class ExportFile : public EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        // Both settings are needed for the account rule: an empty account is refused when the
        // account is required and the general input is shown.
        ASSERT_EQ(Setting_InstallDefaults("Input", {{"General Show", "TRUE"}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Export.Merrill Lynch", {{"Require Account", "TRUE"}}),
                  1);
        ASSERT_EQ(Setting_SetString("Privacy", "Send Usage", "FALSE"), 1);
        port_->date = engine_test::Day(2023, 3, 10);
        port_.AddLot(1, "IBM");
        port_.AddSecurity("IBM", "INTL BUSINESS MACHINES", "459200101", kSecTypeStock);
        dir_ = qmk_test::MakeTempDir("export");
    }

    Port port_;
    std::string dir_;
};

// Runs each refusal twice, over an existing file and into an empty folder, since a writer that
// opened its target too early would damage the first and leave a file in the second.
TEST_F(ExportFile, RefusedExportsLeaveTheTargetAsItWas) {
    const struct Row {
        const char* name;
        int export_type;
        int report_type;
        StatusCode status;
        // Where it is given, the message is compared as well, because kStatusAppError alone does
        // not tell one refusal from another.
        const char* message;  // null: not checked
    } rows[] = {
        {"Merrill Lynch without an account", 10, 0, kStatusAppError,
         "An account number is required"},
        {"Market Value takes only the Appraisal Date", 9, 0, kStatusBadArgument, nullptr},
        {"EPScom has no writer", 101, 0, kStatusBadArgument, nullptr},
        {"unknown code", 55, 0, kStatusBadArgument, nullptr},
        {"negative code", -1, 0, kStatusBadArgument, nullptr},
        {"workbook of a research report type", 4, 7, kStatusBadArgument, nullptr},
        {"simple workbook of a research report type", 5, 16, kStatusBadArgument, nullptr},
        {"identifier list of an Alternate Date report", 1, 1, kStatusBadArgument, nullptr},
        {"XML report of a research report type", 18, 16, kStatusBadArgument, nullptr},
        {"ONESOURCE layout of a Distribution Date report", 102, 2, kStatusBadArgument, nullptr},
    };
    // The pass with a file comes first and removes it after each row, so the second pass begins
    // with an empty folder.
    for (const bool existing : {true, false}) {
        for (const Row& row : rows) {
            const std::string path = dir_ + "/out.dat";
            if (existing) qmk_test::WriteFile(path, "the user's own file\r\n");
            // Clears the message of the row before, which could otherwise satisfy the comparison
            // below.
            Status_SetMessage("%s", "");
            EXPECT_EQ(
                Export_WriteFile(path.c_str(), port_.get(), row.export_type,
                                 static_cast<ReportType>(row.report_type), "B", "test", nullptr, 0),
                row.status)
                << row.name;
            if (row.message) {
                EXPECT_STREQ(Status_GetText(kStatusAppError), row.message) << row.name;
            }
            if (existing) {
                EXPECT_EQ(qmk_test::ReadFile(path), "the user's own file\r\n") << row.name;
                // A single name proves both that the target is still there and that nothing was
                // left beside it.
                EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"out.dat"}) << row.name;
                (void)std::remove(path.c_str());
            } else {
                EXPECT_TRUE(FolderNames(dir_).empty()) << row.name;
            }
        }
    }
}

// Switches off one half of the account rule at a time. Either setting at FALSE must be enough to
// let an empty account through.
TEST_F(ExportFile, MerrillLynchAccountRuleFollowsItsSettings) {
    const std::string path = dir_ + "/ml.csv";
    ASSERT_EQ(Setting_SetString("Export.Merrill Lynch", "Require Account", "FALSE"), 1);
    EXPECT_EQ(Export_WriteFile(path.c_str(), port_.get(), 10, kReportDeath, "", "", nullptr, 0),
              kStatusOk);
    // The first eight characters are the line number 1 and two empty quoted fields.
    EXPECT_EQ(qmk_test::ReadFile(path).substr(0, 8), "1,\"\",\"\",") << "an empty account";
    (void)std::remove(path.c_str());
    ASSERT_EQ(Setting_SetString("Export.Merrill Lynch", "Require Account", "TRUE"), 1);
    // The account is required again, but the general input is hidden now.
    ASSERT_EQ(Setting_SetString("Input", "General Show", "FALSE"), 1);
    EXPECT_EQ(
        Export_WriteFile(path.c_str(), port_.get(), 10, kReportDistribution, "", "", nullptr, 0),
        kStatusOk);
    EXPECT_TRUE(Exists(path));
}

TEST_F(ExportFile, TextReplacesTheTargetOnlyWhenWritten) {
    const std::string path = dir_ + "/ids.txt";
    qmk_test::WriteFile(path, "old");
    // A mode unlike the usual 0644 or 0600, so that a file created anew with default rights would
    // be noticed.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(
        Export_WriteFile(path.c_str(), port_.get(), 1, kReportDeath, nullptr, nullptr, nullptr, 0),
        kStatusOk);
    // The identifier and quantity of the single lot, with a CR LF line end. The old content was
    // longer than nothing, so an append would show here.
    EXPECT_EQ(qmk_test::ReadFile(path), "IBM,100\r\n");
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"ids.txt"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";

    // A folder in the place of the file: the rename fails, the folder and its content stay.
    const std::string folder = dir_ + "/taken.csv";
    // A file cannot be renamed over a folder, which makes the last step fail after the text was
    // produced.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    qmk_test::WriteFile(folder + "/inside.txt", "kept");
    EXPECT_EQ(Export_WriteFile(folder.c_str(), port_.get(), 3, kReportDeath, nullptr, nullptr,
                               nullptr, 0),
              kStatusAppError);
    EXPECT_EQ(qmk_test::ReadFile(folder + "/inside.txt"), "kept");
    // The two entries are ids.txt from above and the folder itself.
    EXPECT_EQ(FolderNames(dir_).size(), 2u) << "no temporary file left";
}

TEST_F(ExportFile, WorkbookReplacesTheTargetOnlyWhenWritten) {
    const std::string path = dir_ + "/book.xlsx";
    qmk_test::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Both workbook writers go over the same path, so the second one replaces a real workbook
    // instead of the text "old".
    for (const int type : {4, 5}) {
        ASSERT_EQ(Export_WriteFile(path.c_str(), port_.get(), type, kReportDeath, nullptr, nullptr,
                                   nullptr, 0),
                  kStatusOk)
            << type;
        // An XLSX file is a ZIP archive, and those begin with the letters PK.
        EXPECT_EQ(qmk_test::ReadFile(path).substr(0, 2), "PK") << type;
        EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"book.xlsx"}) << type;
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Checked after two replacements, so the mode has to survive both.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
}

TEST_F(ExportFile, WorkbookThroughALinkReplacesTheFileItNames) {
    const std::string real = dir_ + "/real.xlsx";
    const std::string link = dir_ + "/link.xlsx";
    qmk_test::WriteFile(real, "old");
    // The link's target is relative and is resolved from the folder of the link, not from the
    // working directory of the test.
    ASSERT_EQ(symlink("real.xlsx", link.c_str()), 0);
    ASSERT_EQ(
        Export_WriteFile(link.c_str(), port_.get(), 4, kReportDeath, nullptr, nullptr, nullptr, 0),
        kStatusOk);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the workbook.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    // The new content must be in the named file. A rename onto the link's own path would have left
    // "old" here.
    EXPECT_EQ(qmk_test::ReadFile(real).substr(0, 2), "PK");
}

TEST_F(ExportFile, WorkbookThatCannotBeWrittenCostsNothing) {
    // A folder in the place of the file: the rename fails, the folder and its content stay.
    const std::string folder = dir_ + "/taken.xlsx";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    qmk_test::WriteFile(folder + "/inside.txt", "kept");
    // The same failure as for the text export, now for the writer of workbooks.
    EXPECT_EQ(Export_WriteFile(folder.c_str(), port_.get(), 4, kReportDeath, nullptr, nullptr,
                               nullptr, 0),
              kStatusAppError);
    EXPECT_EQ(qmk_test::ReadFile(folder + "/inside.txt"), "kept");
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"taken.xlsx"});

    // A folder that does not exist: nothing can be created.
    const std::string nowhere = dir_ + "/missing/book.xlsx";
    // Here the failure comes from the system when the file is to be created, hence another status
    // than for the failed rename above.
    EXPECT_EQ(Export_WriteFile(nowhere.c_str(), port_.get(), 5, kReportDeath, nullptr, nullptr,
                               nullptr, 0),
              kStatusSystemError);
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"taken.xlsx"});
}

// A null path, an empty path and a null portfolio are each refused before a file is made.
TEST_F(ExportFile, NullArgumentsAreRefused) {
    const std::string path = dir_ + "/x.xlsx";
    EXPECT_EQ(Export_WriteFile(nullptr, port_.get(), 4, kReportDeath, "", "", nullptr, 0),
              kStatusBadArgument);
    EXPECT_EQ(Export_WriteFile("", port_.get(), 4, kReportDeath, "", "", nullptr, 0),
              kStatusBadArgument);
    EXPECT_EQ(Export_WriteFile(path.c_str(), nullptr, 4, kReportDeath, "", "", nullptr, 0),
              kStatusBadArgument);
    EXPECT_TRUE(FolderNames(dir_).empty());
}

// The accepted list of a writer is complete: report types from 0 to 17 that are missing in it must
// be refused. An empty list stands for a code with no writer, such as 101 or the unknown 20.
TEST(ExportAccepts, ReportTypesOfEachWriter) {
    const struct Row {
        int type;
        std::vector<int> accepted;
    } rows[] = {
        {0, {0, 1}},    {1, {0}},         {2, {0, 1}},      {4, {0, 1, 2, 3, 4, 5, 6}},
        {6, {0, 1, 3}}, {7, {0, 1}},      {8, {0, 1, 3}},   {9, {3}},
        {10, {0, 2}},   {11, {0, 3}},     {12, {0, 1}},     {13, {3}},
        {14, {0}},      {15, {0, 1}},     {16, {3}},        {19, {0, 1, 2, 3, 4, 5, 6}},
        {101, {}},      {102, {0, 1, 3}}, {103, {0, 1, 3}}, {20, {}},
    };
    for (const Row& row : rows) {
        // The upper end lies one above the research type 16, so an unknown number is tried too.
        for (int report = 0; report <= 17; ++report) {
            const bool want =
                std::find(row.accepted.begin(), row.accepted.end(), report) != row.accepted.end();
            EXPECT_EQ(Export_AcceptsReport(row.type, static_cast<ReportType>(report)), want)
                << "export " << row.type << " report " << report;
        }
    }
    // For these codes the check passes and does not settle the matter: WriteFile still refuses
    // export 3 with this report type, as it has no rows for it.
    for (const int any : {3, 17, 100}) {
        EXPECT_TRUE(Export_AcceptsReport(any, kReportResearchDeath)) << any;
    }
}

// The decimals fill whatever width the whole digits leave: 12.5 in 14 characters takes two digits,
// the point and 11 decimals. A minus sign counts toward the width. A number whose whole part does
// not fit becomes a row of # signs, never a shortened figure.
TEST(ExportFormatFixed, FillsTheWidthExactly) {
    const struct Row {
        int width;
        double value;
        const char* want;
    } rows[] = {
        {12, 1234567890123.0, "############"},
        {14, 12.5, "12.50000000000"},
        {5, -1.5, "-1.50"},
        {3, 999.6, "###"},  // rounding carries into a fourth digit
        {4, 999.6, "1000"},
        {3, 100, "100"},
        {6, 0, "0.0000"},
        {31, 1, "###############################"},
        {8, 2e30, "########"},
    };
    // Covers the edges of the rule: 999.6 rounds to 1000 and fits in 4 characters but not in 3,
    // and 100 in 3 has no room for a point. Width 31 gives signs even for the value 1.
    for (const Row& row : rows) {
        char buffer[64];
        const char* got = Export_FormatFixed(buffer, sizeof buffer, row.width, row.value);
        ASSERT_NE(got, nullptr) << row.width << " " << row.value;
        EXPECT_STREQ(got, row.want) << row.width << " " << row.value;
        EXPECT_EQ(std::string(got).size(), static_cast<size_t>(row.width));
    }
    char small[8];
    EXPECT_EQ(Export_FormatFixed(nullptr, 8, 4, 1), nullptr);
    EXPECT_EQ(Export_FormatFixed(small, 0, 4, 1), nullptr);
    EXPECT_EQ(Export_FormatFixed(small, 8, 0, 1), nullptr);
    // Width 8 needs nine characters with the terminator; width 7 is the widest that a buffer of 8
    // can take.
    EXPECT_EQ(Export_FormatFixed(small, 8, 8, 1), nullptr) << "no room for the terminator";
    EXPECT_STREQ(Export_FormatFixed(small, 8, 7, 1), "1.00000");
}

// The greater-than sign and the apostrophe pass unchanged, which XML allows in a value between
// double quotes.
TEST(ExportXmlEscape, OnlyAmpersandLessThanAndQuote) {
    EXPECT_STREQ(Export_XmlEscape("a & b < c > d \"e\" 'f'"),
                 "a &amp; b &lt; c > d &quot;e&quot; 'f'");
    // Null becomes an empty text, so callers can print the result directly.
    EXPECT_STREQ(Export_XmlEscape(nullptr), "");
}

TEST(ExportXmlDividends, AttributesInOrderOnlyWhenPresent) {
    // The first item has the three dates and no currency; the second has no dates but a currency,
    // rate and note. Between them they show that an unset attribute is left out.
    std::vector<DivItem> items(2);
    items[0] = DivItem{};
    items[0].ex_date = engine_test::Day(2023, 2, 10);
    items[0].record_date = engine_test::Day(2023, 2, 13);
    items[0].pay_date = engine_test::Day(2023, 2, 16);
    items[0].amount = 0.23;
    items[0].value = 27.6;
    items[1] = DivItem{};
    items[1].amount = 1.5;
    items[1].currency = Currency_FromText("EUR");
    items[1].ratio = 1.0725;
    // The byte E9 is an accented e in Latin-1. It has to come out as the UTF-8 pair C3 A9, because
    // the note is converted as well as escaped.
    std::snprintf(items[1].note, sizeof items[1].note, "%s", "Caf\xE9 & <special>");
    std::string out;
    Export_XmlDividends(&out, items, true);
    // With the flag set, total is written last and even when it is zero, unlike the other
    // attributes.
    EXPECT_EQ(out,
              "      <dividend ex-date=\"20230210\" record-date=\"20230213\" pay-date=\"20230216\" "
              "dividend=\"0.23\" total=\"27.6\" />\r\n"
              "      <dividend dividend=\"1.5\" currency=\"EUR\" currency-rate=\"1.0725\" "
              "note=\"Caf\xC3\xA9 &amp; &lt;special>\" total=\"0\" />\r\n");
    out.clear();
    // Without the flag the total is dropped although the item has one, 27.6.
    Export_XmlDividends(&out, {items[0]}, false);
    EXPECT_EQ(out.find("total"), std::string::npos);
}

// Every pair of states of the two sides, by the rules of the notes.
TEST(ExportCurrencyNotes, EveryPairOfStates) {
    // How one side can stand: not converted, converted without a currency, with a currency but no
    // rate, or with both. kSilent must stay first and kAdjusted last, since the loops below run
    // from one to the other.
    enum State { kSilent, kUnset, kNoRate, kAdjusted };
    const int eur = Currency_FromText("EUR");
    // The currency's name is looked up, not spelled out, so the test does not depend on its
    // wording in the table.
    const std::string euro = Currency_GetName(eur, "");
    // The note expected for one side by itself, used when the two sides are in different states.
    const auto side = [&](State s, bool value) -> std::string {
        const char* what = value ? "valuation" : "accrual";
        switch (s) {
            case kAdjusted:
                return std::string(value ? "Values" : "Accruals") + " adjusted by 1.500000 for " +
                       euro + " rate";
            case kUnset:
                return std::string("No currency set for ") + what + " date";
            case kNoRate:
                return "No " + euro + " exchange rate on " + what + " date";
            default:
                return "";
        }
    };
    // The note expected when both sides are in the same state. One date needs the valuation
    // wording alone; two dates name both sides in one sentence.
    const auto same = [&](State s, bool same_date) -> std::string {
        switch (s) {
            case kAdjusted:
                return same_date ? "Values adjusted by 1.500000 for " + euro + " rate"
                                 : "Values adjusted by 1.500000, accruals by 1.500000 for " + euro +
                                       " rate";
            case kUnset:
                return same_date ? "No currency set for valuation date"
                                 : "No currency set for valuation or accrual dates";
            case kNoRate:
                return same_date ? "No " + euro + " exchange rate for valuation date"
                                 : "No " + euro + " exchange rate for valuation or accrual dates";
            default:
                return "";
        }
    };
    const DateSerial day = engine_test::Day(2023, 3, 10);
    // Four states for each side and one or two dates make 32 cases.
    for (int v = kSilent; v <= kAdjusted; ++v) {
        for (int a = kSilent; a <= kAdjusted; ++a) {
            for (const bool same_date : {true, false}) {
                CalcContext* raw = nullptr;
                ASSERT_EQ(Calc_Create(&raw), kStatusOk);
                // Takes over the raw pointer at once, so the context is freed at the end of each
                // case.
                CalcContextPtr c(raw);
                // Spoils one field per state and keeps the others valid. A silent side still has
                // the euro and a rate of 1.5, which proves that the converted flag alone silences
                // it.
                const auto set = [&](State s, std::int32_t* converted, std::int32_t* currency,
                                     double* rate) {
                    *converted = s == kSilent ? 0 : 1;
                    *currency = s == kUnset ? 0 : eur;
                    *rate = s == kNoRate ? 0 : 1.5;
                };
                set(static_cast<State>(v), &c->value_converted, &c->value_currency, &c->value_rate);
                set(static_cast<State>(a), &c->accrual_converted, &c->accrual_currency,
                    &c->accrual_rate);
                c->valuation_date = day;
                // Two dates means an accrual date one day before the valuation date, March 9
                // against March 10.
                c->accrual_date = same_date ? day : day - 1;
                const CurrencyNotes notes = Export_CurrencyNotes(c.get());
                const std::string name = "value " + std::to_string(v) + " accrual " +
                                         std::to_string(a) + (same_date ? " one date" : "");
                // Equal states are joined in the value note and leave the accrual note empty;
                // otherwise each side has its own. Two silent sides come out empty in both.
                if (v == a) {
                    EXPECT_EQ(notes.value, same(static_cast<State>(v), same_date)) << name;
                    EXPECT_EQ(notes.accrual, "") << name;
                } else {
                    EXPECT_EQ(notes.value, side(static_cast<State>(v), true)) << name;
                    EXPECT_EQ(notes.accrual, side(static_cast<State>(a), false)) << name;
                }
            }
        }
    }
}

// Both sides are marked as converted, so the empty notes come from the dollar and not from the
// flag tested above.
TEST(ExportCurrencyNotes, DollarsOnBothSidesGiveNoNotes) {
    CalcContext* raw = nullptr;
    ASSERT_EQ(Calc_Create(&raw), kStatusOk);
    CalcContextPtr c(raw);
    c->value_converted = c->accrual_converted = 1;
    c->value_currency = c->accrual_currency = kCurrencyUsd;
    c->value_rate = c->accrual_rate = 1;
    const CurrencyNotes notes = Export_CurrencyNotes(c.get());
    EXPECT_EQ(notes.value, "");
    EXPECT_EQ(notes.accrual, "");
}

}  // namespace

namespace {

// Outputs that would hold nothing are refused before the target is touched: an Appraisal Date
// without its date (every lot would come out empty) with the gate's own message, and Excel
// (CSV) for a report type it builds no rows for.
TEST_F(ExportFile, EmptyOutputsAreRefusedBeforeTheTargetIsTouched) {
    const std::string appraisal =
        "You must enter an Appraisal Date before you can generate Appraisal Date Evaluation "
        "Reports!";
    const struct Row {
        int export_type;
        int report_type;
        StatusCode status;
        // A std::string, so that the comparison with the status text below goes by content and not
        // by address.
        std::string message;
    } rows[] = {
        {3, kReportAppraisal, kStatusAppError, appraisal},
        {4, kReportAppraisal, kStatusAppError, appraisal},
        {5, kReportAppraisal, kStatusAppError, appraisal},
        {18, kReportAppraisal, kStatusAppError, appraisal},
        {9, kReportAppraisal, kStatusAppError, appraisal},
        {3, 7, kStatusBadArgument, "Excel (CSV) cannot write the report type 7: it has no rows"},
        {3, kReportResearchDeath, kStatusBadArgument,
         "Excel (CSV) cannot write the report type 16 (Date of Death Research): it has no rows"},
    };
    // Zero stands for no date. The rows with a research type do not use it and are refused for
    // having no rows.
    port_->appraisal_date = 0;
    for (const Row& row : rows) {
        // Names the export and report type in the output of any check that fails inside this
        // round.
        SCOPED_TRACE(std::to_string(row.export_type) + "/" + std::to_string(row.report_type));
        // Emptied for each row, so that the message compared below was set by this call.
        Status_SetMessage("%s", "");
        const std::string path = dir_ + "/empty.out";
        EXPECT_EQ(Export_WriteFile(path.c_str(), port_.get(), row.export_type,
                                   static_cast<ReportType>(row.report_type), nullptr, nullptr,
                                   nullptr, 0),
                  row.status);
        EXPECT_EQ(Status_GetText(kStatusAppError), row.message);
        EXPECT_TRUE(FolderNames(dir_).empty()) << "no file made";
    }
    // With its date the Appraisal Date is written.
    port_->appraisal_date = engine_test::Day(2023, 6, 30);
    const std::string path = dir_ + "/appraisal.csv";
    EXPECT_EQ(Export_WriteFile(path.c_str(), port_.get(), 3, kReportAppraisal, nullptr, nullptr,
                               nullptr, 0),
              kStatusOk);
    EXPECT_TRUE(Exists(path));
}

// The printed Appraisal Date report without its date: the gate's message, no pages.
TEST_F(ExportFile, AppraisalReportWithoutItsDateIsRefused) {
    port_->appraisal_date = 0;
    QueryJob job{};
    job.report_type = kReportAppraisal;
    job.portfolio = port_.get();
    // Getting the dates succeeds even without the appraisal date; the refusal must come from
    // Report_Generate.
    ASSERT_EQ(Report_GetDates(&job.date1, &job.date2, kReportAppraisal, port_.get()), kStatusOk);
    List* pages = nullptr;
    EXPECT_EQ(Report_Generate(&pages, &job), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 "You must enter an Appraisal Date before you can generate Appraisal Date "
                 "Evaluation Reports!");
    // A refused report hands out no list, not even an empty one.
    EXPECT_EQ(pages, nullptr);
    // Also shows that freeing a null list is accepted.
    Report_FreePages(&pages);
}

}  // namespace
