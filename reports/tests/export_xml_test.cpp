// The XML report on portfolios built here, read back by xmllint and python's xml.etree: an
// empty portfolio, a note that holds "]]>" and control characters, the versions, the report
// element's dates by report type and the bond status names.
#include "reports/export_xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// DateParts is filled in the order month, day, year, while this helper takes the year first.
DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

const DateSerial kDeath = Day(2023, 3, 10);

// Runs a shell command line; its exit status (0 success).
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// Sets up settings, identity and portfolio by itself, without the engine fixture used for the
// workbook. The clock is not held, so the processing date is the current day and no case compares
// its value. Cases fill p_, get the report as a text from Xml() and search it or hand it to
// WellFormed().
class ExportXml : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are process-wide, so whatever an earlier test left has to go before a new set
        // is created and filled with the program's defaults.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor);
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "", ""), kStatusOk);
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Port_Create(&p_), kStatusOk);
        p_->date = kDeath;
        dir_ = qmk_test::MakeTempDir("xml");
    }
    void TearDown() override {
        (void)Port_Destroy(&p_);
        Setting_FreeAll();
    }

    // Cases that expect a refusal call the export directly, because this helper records any status
    // but kStatusOk as a failure. Without a version the choice is left to the export.
    std::string Xml(ReportType type, const char* version = nullptr, int convert = 1) {
        std::string out;
        EXPECT_EQ(Export_WriteXmlReport(&out, p_, type, version, convert), kStatusOk);
        return out;
    }

    // Writes the text to a file and lets xmllint check that it is well-formed XML.
    std::string WellFormed(const std::string& xml, const char* name) {
        // The name tells the files of one test apart. The returned path lets a case read the same
        // file with another tool.
        const std::string path = dir_ + "/" + name;
        qmk_test::WriteFile(path, xml);
        EXPECT_EQ(Shell("xmllint --noout '" + path + "'"), 0) << xml;
        return path;
    }

    Portfolio* p_ = nullptr;
    std::string dir_;
};

// Two dollar stocks priced on the date of death and six months later.
class ExportXmlIrs : public ExportXml {
protected:
    // The caller goes on filling the returned lot after it was added, and the report shows those
    // later values, so the pointer refers to the portfolio's own lot and not to a copy. p_ has to
    // outlive its use.
    PortLot* Lot(int number, const char* id) {
        // Six months after the death is 09/10/2023, a Sunday, so the second price is stored for
        // Monday the 11th.
        for (const DateSerial date : {kDeath, Day(2023, 9, 11)}) {
            qmk_test::StoreRecord(p_->securities, id, date, [&](Qsip& r) {
                r.sec_type = kSecTypeStock;
                r.currency = kCurrencyUsd;
                r.price.currency = kCurrencyUsd;
                r.price.last = {date, 11, 10, 0, 0, 0};
            });
        }
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = number;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", id);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", "100");
        EXPECT_EQ(Port_AddLot(p_, lot), kStatusOk);
        return lot;
    }
};

TEST_F(ExportXml, EmptyPortfolioWritesTheReportAndZeroTotals) {
    for (const char* version : {"1.0", "1.2"}) {
        const std::string xml = Xml(kReportDeath, version);
        EXPECT_EQ(xml.find("<lot"), std::string::npos);
        // Line ends are CR LF throughout, and an empty portfolio still gets its total line, with
        // zeros and not with empty attributes.
        EXPECT_NE(
            xml.find("\r\n  <total value=\"0\" accrual=\"0\" total=\"0\" />\r\n </report>\r\n"),
            std::string::npos)
            << xml;
        // The declaration with its line end is 41 characters long. Comparing from position 0 also
        // rules out a byte order mark or anything else in front of it.
        EXPECT_EQ(xml.substr(0, 41), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n");
        EXPECT_NE(xml.find("<output version=\"" + std::string(version) +
                           "\" application=\"Tolvane/9.2.0\" company="),
                  std::string::npos);
        WellFormed(xml, "empty.xml");
    }
}

TEST_F(ExportXml, NoteWithCdataEndAndControlCharactersReadsBack) {
    // The text "]]>" would end a CDATA section early, and XML 1.0 does not allow the bytes 01, 02
    // and 1B even when escaped. The script below expects "]]>" and the line break to be kept, the
    // control characters dropped and the Latin-1 byte E9 read back as U+00E9.
    std::snprintf(p_->note, sizeof p_->note, "%s", "Held ]]> in\x01 trust\x1b\nSecond \xe9 line");
    std::snprintf(p_->name, sizeof p_->name, "%s", "Smith\x02 & <Sons>");
    const std::string path = WellFormed(Xml(kReportDeath), "note.xml");
    // The doubled backslashes leave the escapes to Python. A failed assert ends the script with a
    // nonzero status, which the last line of the test sees, and prints the value that was read.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot().find('report')\n"
        "assert r.find('note').text == 'Held ]]> in trust\\nSecond \\u00e9 line', "
        "repr(r.find('note').text)\n"
        "assert r.get('name') == 'Smith & <Sons>', r.get('name')\n";
    qmk_test::WriteFile(dir_ + "/check.py", script);
    EXPECT_EQ(Shell("python3 '" + dir_ + "/check.py' '" + path + "'"), 0);
}

TEST_F(ExportXml, UnknownVersionIsRefusedAndWritesNothing) {
    // The text given beforehand shows that a refused call neither clears the output nor appends to
    // it.
    std::string out = "kept";
    EXPECT_EQ(Export_WriteXmlReport(&out, p_, kReportDeath, "2.0", 1), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown report version: 2.0");
    EXPECT_EQ(out, "kept");
}

TEST_F(ExportXml, ReportDatesFollowTheReportType) {
    p_->distribution_date = Day(2023, 5, 1);
    p_->appraisal_date = Day(2023, 6, 1);
    // Each text runs on into the processing date, so an extra date attribute between the expected
    // ones fails the search. The alternate date is set nowhere: it follows from the death as six
    // months later, 03/10 to 09/10. The gift has no date of its own, so its text starts with the
    // quote that closes the attribute before.
    const struct Row {
        ReportType type;
        const char* dates;
    } rows[] = {
        {kReportDeath, " death-date=\"20230310\" processing-date="},
        {kReportAlternate, " death-date=\"20230310\" alternate-date=\"20230910\" processing-date="},
        {kReportDistribution,
         " asof-date=\"20230310\" distribution-date=\"20230501\" processing-date="},
        {kReportAppraisal, " asof-date=\"20230310\" appraisal-date=\"20230601\" processing-date="},
        {kReportGift, "\" processing-date="},
        {kReportDeathClose, " death-date=\"20230310\" processing-date="},
    };
    for (const Row& row : rows) {
        const std::string xml = Xml(row.type);
        EXPECT_NE(xml.find(row.dates), std::string::npos) << row.type << "\n" << xml;
    }
    // No date attribute of the gift may carry one of the portfolio's dates, all of which lie in
    // 2023.
    EXPECT_EQ(Xml(kReportGift).find("-date=\"2023"), std::string::npos);
}

TEST_F(ExportXml, BondStatusNames) {
    for (const auto& [status, name] : {std::pair{2, "Default"}, std::pair{3, "In Arrears"}}) {
        (void)Port_Clear(p_);
        // Port_Clear() empties the portfolio for the next status, so the date has to be set again
        // before the record and the lot are added.
        p_->date = kDeath;
        qmk_test::StoreRecord(p_->securities, "459200AB", kDeath, [&](Qsip& r) {
            r.sec_type = kSecTypeCorporateBond;
            r.currency = kCurrencyUsd;
            r.price.currency = kCurrencyUsd;
            r.price.last = {kDeath, 100.5, 99.5, 0, 0, 0};
            r.status = status;
        });
        PortLot* lot = nullptr;
        ASSERT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = 1;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", "459200AB");
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", "1000");
        ASSERT_EQ(Port_AddLot(p_, lot), kStatusOk);
        const std::string xml = Xml(kReportDeath, "1.2");
        EXPECT_NE(xml.find("status=\"" + std::string(name) + "\""), std::string::npos) << xml;
        // The eight characters lack the check digit, which the report adds. The digits count 4, 1,
        // 9, 4, 0, 0, 1 and 4, with every second one doubled and its digits summed, which makes
        // 23, and 7 is missing to the next ten. The identifier as entered is kept beside it.
        EXPECT_NE(xml.find("identifier=\"459200AB7\" identifier-type=\"cusip\" "
                           "identifier-original=\"459200AB\" identifier-original-type=\"cusip\""),
                  std::string::npos)
            << xml;
        WellFormed(xml, "bond.xml");
    }
}

// With "IRS" on, every lot keeps its own comparison: on the Alternate Date a lot with actions
// closes with a comparison row, which is no inventory of its own; on the Date of Death each
// lot's row carries it.
TEST_F(ExportXmlIrs, EachLotCarriesItsOwnComparison) {
    ASSERT_EQ(Setting_SetString("Input", "IRS", "TRUE"), 1);
    for (int number : {1, 2}) {
        const std::string id = "S" + std::to_string(number);
        PortLot* lot = Lot(number, id.c_str());
        std::snprintf(lot->irs_value, sizeof lot->irs_value, "%d", 1000 * number);
        std::snprintf(lot->irs_accrual, sizeof lot->irs_accrual, "%d", 10 * number);
        // Adds a blank action, which is then fetched from the list and filled in place. Ten of the
        // 100 shares are sold on 05/01/2023, between the death and the alternate date, so the lot
        // has an action within the period.
        ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
        PortAction* action = nullptr;
        ASSERT_EQ(List_First(lot->alternate.actions, reinterpret_cast<void**>(&action)), 1);
        std::snprintf(action->identifier, sizeof action->identifier, "%s", id.c_str());
        std::snprintf(action->shares, sizeof action->shares, "%s", "-10");
        action->kind = kActionSold;
        action->date = Day(2023, 5, 1);
    }
    for (const ReportType type : {kReportAlternate, kReportDeath}) {
        SCOPED_TRACE(type);
        const std::string xml = Xml(type);
        EXPECT_EQ(xml.find("identifier=\"\""), std::string::npos) << "no empty inventory\n" << xml;
        for (int number : {1, 2}) {
            // The comparison has to lie between the start of this lot and its end tag. If it is
            // missing, find() gives npos, the largest value there is, and the check fails. Lot 2
            // expects 2000 and 20, so a mix-up with lot 1 would show.
            const size_t lot = xml.find("  <lot number=\"" + std::to_string(number) + "\"");
            ASSERT_NE(lot, std::string::npos) << xml;
            const size_t end = xml.find("  </lot>", lot);
            const std::string irs = "   <irs value=\"" + std::to_string(1000 * number) +
                                    "\" accrual=\"" + std::to_string(10 * number) + "\"";
            const size_t at = xml.find(irs, lot);
            EXPECT_LT(at, end) << "lot " << number << "\n" << xml;
        }
        // Counts over the whole report, because the search within each lot would not notice a
        // comparison that was written twice.
        size_t count = 0;
        for (size_t at = xml.find("<irs "); at != std::string::npos; at = xml.find("<irs ", at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << xml;
        WellFormed(xml, "irs.xml");
    }
}

}  // namespace
