// The option pages' row tables: which pages and rows each program gets, where the Billing
// page's prices go, the text of today's maker price and which data paths differ per user.
#include "admin/core/option_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "admin/core/entr_files.h"
#include "admin/core/tests/admin_tree.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "testsupport/clock_override.h"

namespace {

using admin_test::AdminTree;

// The "\t<id>" lines of one page of the described sheet.
std::set<int> PageIds(const std::string& sheet, const std::string& caption) {
    std::set<int> ids;
    // An unknown caption gives the same empty set as a page without rows.
    size_t at = sheet.find(caption + "\n");
    if (at == std::string::npos) return ids;
    at += caption.size() + 1;
    // A page ends at the first line that doesn't begin with a tab. In "\t1095\tOutput\tBill To\n"
    // atoi starts after the first tab and stops at the second, which yields 1095.
    while (at < sheet.size() && sheet[at] == '\t') {
        ids.insert(std::atoi(sheet.c_str() + at + 1));
        // Steps to the start of the next line, which relies on every row line ending in a newline.
        at = sheet.find('\n', at) + 1;
    }
    return ids;
}

// The captions are compared as a vector, so their order counts as well. Indexes outside the
// programs, here 4 and -1, give no pages.
TEST(OptionRows, EachProgramGetsItsPagesInOrder) {
    struct Case {
        int index;
        std::vector<std::string> pages;
    } cases[] = {
        {0, {"Standard", "Methodology", "Communication", "Import", "Export", "Report", "Billing"}},
        {1, {"Standard", "Methodology", "Communication", "Report", "Billing"}},
        {2, {"Communication", "Billing"}},
        {3, {"Standard", "Methodology", "Communication", "Report", "Billing"}},
        {4, {}},
        {-1, {}},
    };
    for (const Case& row : cases) {
        std::vector<std::string> captions;
        for (const AdminOptionPage* page : Admin_SheetPages(row.index))
            captions.push_back(page->caption);
        EXPECT_EQ(captions, row.pages) << row.index;
    }
}

TEST(OptionRows, RowsFollowTheProgram) {
    // The ids are compared as sets, so this checks which rows appear and not their order. An id is
    // only unique within its page: for index 0, 1011 is on Methodology, Export and Billing, which
    // is why the rows are looked up by caption.
    struct Case {
        int index;
        const char* page;
        std::set<int> shown;
    } cases[] = {
        {0, "Methodology", {1005, 1007, 1010, 1006, 1009, 1012, 1013, 1011}},
        {1, "Methodology", {1005, 1007, 1012, 1011}},
        {3, "Methodology", {1005, 1007, 1010, 1006, 1009, 1012, 1013}},
        {0, "Export", {1011, 1012, 1010}},
        {1, "Report", {1345, 1131, 1132, 1133, 1352, 1347, 1348, 1641, 1344, 1346, 1353}},
        {3,
         "Report",
         {1345, 1131, 1132, 1133, 1352, 1347, 1348, 1641, 1344, 1346, 1353, 1349, 1350, 1351}},
        {0, "Billing", {1116, 1095, 1004, 1005, 1006, 1007, 1010, 1011, 1013}},
        {2, "Billing", {1116, 1095, 1080, 1082}},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(PageIds(Admin_DescribeSheet(row.index), row.page), row.shown)
            << row.index << " " << row.page;
    }
    EXPECT_EQ(PageIds(Admin_DescribeSheet(1), "Standard").count(1074), 0u) << "IRS: index 0 only";
    EXPECT_EQ(PageIds(Admin_DescribeSheet(0), "Standard").count(1074), 1u);
}

TEST(OptionRows, BillDestinationOfTheResearchProgramIsItsOwnKey) {
    // The same row id 1095 stands for a different section and key here than for the other three
    // programs, and "Bill To" must not turn up anywhere in this sheet.
    const std::string research = Admin_DescribeSheet(2);
    EXPECT_NE(research.find("\t1095\tBilling\tSend To\n"), std::string::npos) << research;
    EXPECT_EQ(research.find("Bill To"), std::string::npos);
    for (int index : {0, 1, 3}) {
        EXPECT_NE(Admin_DescribeSheet(index).find("\t1095\tOutput\tBill To\n"), std::string::npos);
    }
}

TEST(OptionRows, PriceRowsFollowEachOtherFrom39) {
    const AdminOptionPage& bill = Admin_OptionPage(AdminPageKind::kBill);
    struct Case {
        int index;
        std::vector<int> ids;  // in order from 39
    } cases[] = {
        {0, {1004, 1005, 1006, 1007, 1010, 1011, 1013}},
        {1, {1077, 1010, 1011, 1013}},
        {2, {1080, 1082}},
        {3, {1012, 1010, 1011, 1013}},
    };
    for (const Case& c : cases) {
        std::vector<int> placed;
        int expected_top = 39;
        for (const AdminOptionRow& row : bill.rows) {
            // A negative top means the row has no place among this program's prices. It is skipped
            // without advancing expected_top, so hidden rows leave no gap: for index 2, 1080 is at
            // 39 and 1082 at 54.
            const int top = Admin_PriceRowTop(bill, row, c.index);
            if (top < 0) continue;
            EXPECT_EQ(top, expected_top) << c.index << " " << row.id;
            expected_top += 15;
            placed.push_back(row.id);
        }
        // Without this comparison the loop would also pass if no row were placed at all.
        EXPECT_EQ(placed, c.ids) << c.index;
    }
}

TEST(OptionRows, UserSpecificDataPaths) {
    // Not every alias is per user: the installation and program folders are shared. Variables
    // count with and without braces, the mere word "users" in a path doesn't, and empty and null
    // paths are accepted as not per user.
    struct Case {
        const char* path;
        bool per_user;
    } cases[] = {
        {"<Application Data>/QMK Systems", true},
        {"<My Documents>/QMK Systems", true},
        {"<Desktop>", true},
        {"<Local Application Data>/qmk", true},
        {"<Temporary Files>", true},
        {"/home/${USER}/qmk", true},
        {"/srv/$LOGNAME", true},
        {"<Installation Path>", false},
        {"<Program Files>/QMK", false},
        {"/srv/qmk/users", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Admin_IsUserSpecificPath(c.path), c.per_user) << (c.path ? c.path : "(null)");
    }
}

class MakerPrice : public AdminTree {};

TEST_F(MakerPrice, TextIsTheShortestThatKeepsTheAmount) {
    // The clock must be set before the file is loaded, because the defaults take the prices of the
    // current day. The value is noon UTC, so the date is the same in time zones from UTC-12 to
    // UTC+11.
    const qmk_test::ScopedClock clock(1748865600);     // 2025-06-02
    ASSERT_EQ(Admin_LoadEnterpriseFile(), kStatusOk);  // the defaults hold today's prices
    for (const AdminOptionRow& row : Admin_OptionPage(AdminPageKind::kBill).rows) {
        if (row.kind != AdminRowKind::kPrice) continue;
        const double price = Bill_GetMakerPrice(Date_Today(), row.bill_code, row.bill_flags);
        const std::string text = Admin_MakerPriceText(row);
        EXPECT_LE(text.size(), 5u) << row.key;
        // Half a cent of tolerance allows rounding to two decimals and nothing coarser.
        EXPECT_NEAR(std::atof(text.c_str()), price, 0.005) << row.key;
        // A final zero is only superfluous after a decimal point: "2.50" fails and "2.5" passes,
        // while "20" needs its zero and isn't checked.
        if (text.find('.') != std::string::npos) {
            EXPECT_NE(text.back(), '0') << text;
        }
    }
}

}  // namespace
