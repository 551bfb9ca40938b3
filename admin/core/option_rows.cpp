/*
 * Builds the fixed tables behind the option sheets and works out what a sheet shows for an index
 * from 0 to 3. The page functions describe their rows by control id, label, settings section and
 * key, kind, limits and a mask of indexes; the tables name the settings but hold none of their
 * current values. Admin_OptionPage builds the seven pages once and keeps them, Admin_SheetPages
 * picks the pages of an index, and Admin_RowShown decides row by row. Admin_PriceRowTop and
 * Admin_DescribeSheet build on that choice, while the last two functions format a price and
 * recognise paths that depend on the user.
 */
#include "admin/core/option_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/product_options.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/env.h"
#include "foundation/framework_settings.h"
#include "foundation/reftables.h"
#include "reports/exchange_types.h"
#include "reports/report_pages.h"

namespace {

using K = AdminRowKind;

// Bit i stands for index i, tested as 1u << index. A further index needs a bit here, a place in
// kAll and a wider range in ValidIndex.
constexpr unsigned kI0 = 1, kI1 = 2, kI2 = 4, kI3 = 8;
constexpr unsigned kAll = kI0 | kI1 | kI2 | kI3;
// Indexes 0, 1 and 3, which is 1 + 2 + 8 = 11; index 2 is left out.
constexpr unsigned kValuation = kI0 | kI1 | kI3;

// The first shown price row sits at 39 and each further one 15 lower on the page, so the third is
// at 39 + 2 * 15 = 69.
constexpr int kPriceTop = 39;
constexpr int kPriceStep = 15;

// The null pointer ends the list. The array is static because the caller keeps using the pointer
// after the return. It is a function so that it fits the same row field as the lists that come
// from other modules.
const char* const* AccrualNames() {
    static const char* const names[] = {"None", "Stocks Only", "Bonds Only", "All", nullptr};
    return names;
}
const char* const* ScheduleNames() {
    static const char* const names[] = {"B", "E1", "E2", "F", "G", "H", nullptr};
    return names;
}
const char* const* ResearchStyleNames() {
    static const char* const names[] = {"136 Columns, Portrait", "136 Columns, Landscape", nullptr};
    return names;
}

// Fills a price row, always in section "Billing". The length of 5 just holds the longest price
// with two decimals below the maximum, "99.99". code and flags are passed on to Bill_GetMakerPrice
// by Admin_MakerPriceText. The braces fill the row by position, so they depend on the order of the
// fields in AdminOptionRow.
AdminOptionRow Price(int id, const char* label, int label_id, const char* key, unsigned indexes,
                     int code, int flags = 0) {
    AdminOptionRow row{id, label, label_id, "Billing", key, K::kPrice, indexes};
    row.minimum = 0;
    row.maximum = 99;
    row.length = 5;
    row.bill_code = code;
    row.bill_flags = flags;
    return row;
}

// The maximum comes before the length, and the minimum comes last because it is nearly always 0;
// the proxy port is the one row that gives another. In the tables below the length equals the
// digits of the maximum, as 3 for 999, and the two should be changed together.
AdminOptionRow Number(int id, const char* label, int label_id, const char* section, const char* key,
                      unsigned indexes, int maximum, int length, const char* default_text,
                      unsigned flags = 0, int minimum = 0) {
    AdminOptionRow row{id, label, label_id, section, key, K::kInteger, indexes};
    row.minimum = minimum;
    row.maximum = maximum;
    row.length = length;
    row.default_text = default_text;
    row.flags = flags;
    return row;
}

// The optional arguments go by position: a row that needs flags must also give text_kind and the
// default, as the "Name" row of the import page does.
AdminOptionRow Text(int id, const char* label, int label_id, const char* section, const char* key,
                    unsigned indexes, int length, int text_kind = 3, const char* def = "",
                    unsigned flags = 0) {
    AdminOptionRow row{id, label, label_id, section, key, K::kText, indexes};
    row.length = length;
    row.text_kind = text_kind;
    row.default_text = def;
    row.flags = flags;
    return row;
}

// names is stored and not called here. It may be null, as for the report style, and then whoever
// fills the list must get the names elsewhere.
AdminOptionRow List(int id, const char* label, int label_id, const char* section, const char* key,
                    K kind, unsigned indexes, AdminNameList names, unsigned flags = 0) {
    AdminOptionRow row{id, label, label_id, section, key, kind, indexes, names};
    row.flags = flags;
    return row;
}

AdminOptionRow NoYes(int id, const char* label, int label_id, const char* section, const char* key,
                     unsigned indexes) {
    return AdminOptionRow{id, label, label_id, section, key, K::kNoYes, indexes};
}

// "IRS Mode" is the one row here limited to index 0; the others follow the mask of the page.
AdminOptionPage MainPage() {
    const char* in = "Input";
    return {AdminPageKind::kMain,
            107,
            "Standard",
            kValuation,
            {
                {1017, "Data Drive and Path: ", 0, "File", "Path", K::kPath, kValuation},
                NoYes(1068, "Identifier Check Digit: ", 0, in, "Check Digit", kValuation),
                List(1069, "Bad Identifier Bell: ", 0, in, "Bad Cusip Bell", K::kIndexList,
                     kValuation, Opt_BellNames),
                NoYes(1077, "Bad Identifier Alert: ", 0, in, "Bad Cusip Dialog", kValuation),
                List(1070, "Duplicate Identifier Bell: ", 0, in, "Duplicate Cusip Bell",
                     K::kIndexList, kValuation, Opt_BellNames),
                NoYes(1076, "Duplicate Identifier Visual: ", 0, in, "Duplicate Cusip Color",
                      kValuation),
                List(1071, "User-Reserved CUSIP Bell: ", 0, in, "User Cusip Bell", K::kIndexList,
                     kValuation, Opt_BellNames),
                NoYes(1072, "User-Reserved CUSIP Alert: ", 0, in, "User Cusip Dialog", kValuation),
                NoYes(1073, "Auto-Advance After Identifier: ", 0, in, "Cusip Advance", kValuation),
                NoYes(1075, "Show Evaluation Status: ", 1063, in, "Show Status", kValuation),
                NoYes(1074, "IRS Mode: ", 1062, in, "IRS", kI0),
            }};
}

// The page mask admits indexes 0, 1 and 3, but the rows narrow it further: index 0 shows all
// eight, index 3 all but "Show Accruals Default", and index 1 only the stale count, mortgage,
// pricing and accruals rows.
AdminOptionPage CalcPage() {
    const char* calc = "Calc";
    return {AdminPageKind::kCalc,
            135,
            "Methodology",
            kValuation,
            {
                Number(1005, "Days For Stale Price Flag: ", 0, calc, "Stale Count", kValuation, 999,
                       3, "0"),
                List(1007, "Mortgage Backed Options: ", 0, calc, "Mortgage Input", K::kIndexList,
                     kValuation, Opt_MortgageInputNames),
                List(1010, "Coupon on Date of Death: ", 1063, calc, "Full Coupon", K::kIndexList,
                     kI0 | kI3, Opt_FullCouponNames),
                List(1006, "Common Trust Fund Days: ", 1064, calc, "Trust Fund Days", K::kIndexList,
                     kI0 | kI3, Opt_TrustFundDayNames),
                List(1009, "Extra Day Interest Accrual: ", 1065, calc, "Extra Day Accrual",
                     K::kIndexList, kI0 | kI3, Opt_ExtraDayNames),
                List(1012, "Primary / Composite Pricing: ", 1068, calc, "Hilo Mode", K::kTextList,
                     kValuation, HiloMode_GetNameList),
                List(1013, "User-Defined Values Default: ", 2068, calc, "User Defined Default",
                     K::kTextList, kI0 | kI3, UserDefaultBasis_GetNameList),
                List(1011, "By Default, Include Payments: ", 1067, calc, "Show Accruals Default",
                     K::kIndexList, kI0 | kI1, AccrualNames),
            }};
}

// The host and port rows carry kRowProxy, while the type row does not. The port starts at 1, since
// 0 is no port to connect to, and it alone is marked kRowAsText.
AdminOptionPage CommPage() {
    const char* comm = "Communication";
    return {AdminPageKind::kComm,
            140,
            "Communication",
            kAll,
            {
                List(1084, "Proxy Type: ", 1087, comm, "Internet Proxy Type", K::kTextList, kAll,
                     Setting_GetProxyTypeNames),
                Text(1085, "Proxy Host: ", 1088, comm, "Internet Proxy Host", kAll, 64, 8, "proxy",
                     kRowProxy),
                Number(1086, "Proxy Port: ", 1089, comm, "Internet Proxy Port", kAll, 65535, 5,
                       "1080", kRowProxy | kRowAsText, 1),
            }};
}

// The flags split the rows into sets: kRowCustom for the name and header line, kRowFields for the
// two field numbers, kRowFixed for the four column and length values. The first three rows carry
// no flag. Admin_RowShown does not look at these flags, so it reports every row of the page as
// shown for index 0.
AdminOptionPage ImportPage() {
    const char* imp = "Import";
    AdminOptionPage page{
        AdminPageKind::kImport,
        136,
        "Import",
        kI0,
        {
            List(1353, "Type: ", 0, imp, "Type", K::kTextList, kI0, Import_GetTypeNames),
            Text(1354, "Extension: ", 0, imp, "Extension", kI0, 3, 5),
            {1374, "Path: ", 0, imp, "Path", K::kPath, kI0},
            Text(1367, "Name: ", 1368, imp, "Name", kI0, 40, 3, "", kRowCustom),
            List(1369, "Header Line: ", 1370, imp, "Header", K::kTextList, kI0,
                 Import_GetHeaderNames, kRowCustom),
            Number(1131, "Symbol Field: ", 1359, imp, "Field Cusip", kI0, 99, 2, "0", kRowFields),
            Number(1356, "Shares Field: ", 1362, imp, "Field Shares", kI0, 99, 2, "0", kRowFields),
            Number(1357, "Symbol Column: ", 1360, imp, "Fixed Cusip Column", kI0, 999, 3, "0",
                   kRowFixed),
            Number(1358, "Symbol Length: ", 1361, imp, "Fixed Cusip Length", kI0, 99, 2, "0",
                   kRowFixed),
            Number(1363, "Shares Column: ", 1364, imp, "Fixed Shares Column", kI0, 999, 3, "0",
                   kRowFixed),
            Number(1365, "Shares Length: ", 1366, imp, "Fixed Shares Length", kI0, 99, 2, "0",
                   kRowFixed),
        }};
    return page;
}

// The schedule row is hidden by its flag and not by its mask, so Admin_RowShown is still true for
// it at index 0 and Admin_DescribeSheet lists it. Ids are unique within a shown page at most: 1011
// also occurs on the methodology and billing pages.
AdminOptionPage ExportPage() {
    const char* exp = "Export";
    return {AdminPageKind::kExport,
            138,
            "Export",
            kI0,
            {
                List(1011, "Type: ", 0, exp, "Type", K::kTextList, kI0, Export_GetTypeNames),
                {1012, "Path: ", 0, exp, "Path", K::kPath, kI0},
                List(1010, "Schedule: ", 1013, exp, "Schedule", K::kTextList, kI0, ScheduleNames,
                     kRowAlwaysHidden),
            }};
}

// The second and third title rows have a null label, since the label of the first serves all
// three. Headings have id 0 and neither section nor key, so code that walks the rows must test the
// section before using it. The "Research" heading is for index 0 alone; the two excluded-item
// notes after it are for index 3, which therefore shows them without that heading.
AdminOptionPage ReportPage() {
    const char* rep = "Report";
    return {
        AdminPageKind::kReport,
        139,
        "Report",
        kValuation,
        {
            Text(1345, "Name Label: ", 0, rep, "Name Text", kValuation, 40),
            Text(1131, "Default Report Titles: ", 0, rep, "Title Default.0", kValuation, 64),
            Text(1132, nullptr, 0, rep, "Title Default.1", kValuation, 64),
            Text(1133, nullptr, 0, rep, "Title Default.2", kValuation, 64),
            NoYes(1352, "Report Title on All Pages: ", 0, rep, "Title All", kValuation),
            NoYes(1347, "Include Report Type: ", 0, rep, "Include Report Type", kValuation),
            NoYes(1348, "Include File ID: ", 0, rep, "Include Filename", kValuation),
            List(1641, "Font Weight: ", 0, rep, "Font Weight", K::kTextList, kValuation,
                 Report_GetFontWeightNames),
            {0, "Evaluation", 0, nullptr, nullptr, K::kHeading, kValuation},
            List(1344, "Report Style: ", 0, rep, "Print Driver", K::kTextList, kValuation, nullptr),
            NoYes(1346, "Endnotes on Separate Page: ", 0, rep, "Note Feed", kValuation),
            NoYes(1353, "(X) Totals in Whole Dollars: ", 1070, rep, "Whole Dollars", kValuation),
            NoYes(1349, "Show 0 Shares: ", 1067, rep, "Show Zero Shares", kI0 | kI3),
            {0, "Research", 1094, nullptr, nullptr, K::kHeading, kI0},
            List(6710, "Report Style: ", 1092, rep, "Research Style", K::kTextList, kI0,
                 ResearchStyleNames),
            NoYes(6711, "Show Additional Items: ", 1093, rep, "Research Additional", kI0),
            NoYes(6712, "Show Historical Items: ", 1095, rep, "Research Historical", kI0),
            NoYes(1350, "Note for Excluded Dividend: ", 2068, rep, "Note Excluded Dividends", kI3),
            NoYes(1351, "Note for Excluded Accrual: ", 1069, rep, "Note Excluded Accruals", kI3),
        }};
}

// Id 1095 stands here twice with masks that do not overlap, so an index sees exactly one of the
// two; a search by id must also ask Admin_RowShown. In the price rows with a code, the key is that
// code as text, as "16" and 16; the two surcharges have code 0 and are told apart by flags 1 and
// 2. The kUnused row has an empty mask, so no index shows it and it takes up no price position.
AdminOptionPage BillPage() {
    return {AdminPageKind::kBill,
            137,
            "Billing",
            kAll,
            {
                {1116, "Billing Data Path: ", 0, "Billing", "Path", K::kPath, kAll},
                // The research program reads its destination from its own key.
                List(1095, "Send Billing Records to: ", 0, "Output", "Bill To", K::kIndexList,
                     kValuation, Opt_BillToNames),
                List(1095, "Send Billing Records to: ", 0, "Billing", "Send To", K::kIndexList, kI2,
                     Opt_BillToNames),
                Price(1004, "Date of Death Evaluation: ", 1070, "16", kI0, 16),
                Price(1005, "Alternate Date Evaluation: ", 1071, "17", kI0, 17),
                Price(1006, "Distribution Date Evaluation: ", 1072, "18", kI0, 18),
                Price(1007, "Appraisal Date Evaluation: ", 1073, "19", kI0, 19),
                {1008, "Appraisal Date Update: ", 1074, nullptr, nullptr, K::kUnused, 0},
                Price(1077, "Cost Basis Evaluation: ", 1078, "23", kI1, 23),
                Price(1012, "Date of Gift Evaluation: ", 1084, "34", kI3, 34),
                Price(1080, "Action Query: ", 1079, "32", kI2, 32),
                Price(1082, "Detail Query: ", 1081, "33", kI2, 33),
                Price(1010, "CMO Evaluation: ", 1076, "22", kValuation, 22),
                Price(1011, "Foreign Surcharge: ", 1083, "Foreign Surcharge", kValuation, 0, 1),
                Price(1013, "Lot Extraction Surcharge: ", 1085, "Extraction Surcharge", kValuation,
                      0, 2),
            }};
}

// Checked before each shift by the index, since shifting by a negative or too large count is
// undefined.
bool ValidIndex(int index) {
    return index >= 0 && index <= 3;
}

}  // namespace

const AdminOptionPage& Admin_OptionPage(AdminPageKind kind) {
    // The kind is used directly as the position, so this order must follow the values of
    // AdminPageKind. The array is built at the first call and lives until the program ends; the
    // pointers given out by Admin_SheetPages and the address comparison in Admin_PriceRowTop
    // depend on that.
    static const AdminOptionPage pages[] = {MainPage(),   CalcPage(),   CommPage(), ImportPage(),
                                            ExportPage(), ReportPage(), BillPage()};
    return pages[static_cast<int>(kind)];
}

std::vector<const AdminOptionPage*> Admin_SheetPages(int index) {
    std::vector<const AdminOptionPage*> pages;
    if (!ValidIndex(index)) return pages;
    // This order is the order of the returned pages. Index 2 has bit 4, which only the
    // communication and billing masks contain, so it gets those two; index 0 gets all seven.
    for (AdminPageKind kind :
         {AdminPageKind::kMain, AdminPageKind::kCalc, AdminPageKind::kComm, AdminPageKind::kImport,
          AdminPageKind::kExport, AdminPageKind::kReport, AdminPageKind::kBill}) {
        const AdminOptionPage& page = Admin_OptionPage(kind);
        if (page.indexes & (1u << index)) pages.push_back(&page);
    }
    return pages;
}

bool Admin_RowShown(const AdminOptionRow& row, int index) {
    return ValidIndex(index) && (row.indexes & (1u << index)) != 0;
}

int Admin_PriceRowTop(const AdminOptionPage& page, const AdminOptionRow& row, int index) {
    if (row.kind != AdminRowKind::kPrice || !Admin_RowShown(row, index)) return -1;
    int top = kPriceTop;
    for (const AdminOptionRow& other : page.rows) {
        // Compared by address, so row must be the element of page.rows itself; a copy is never met
        // and gives -1. Only price rows shown for the index move the position: for index 3 the
        // gift evaluation is at 39, the CMO evaluation at 54 and the two surcharges at 69 and 84.
        if (&other == &row) return top;
        if (other.kind == AdminRowKind::kPrice && Admin_RowShown(other, index)) top += kPriceStep;
    }
    return -1;
}

std::string Admin_DescribeSheet(int index) {
    std::string out;
    char line[160];
    for (const AdminOptionPage* page : Admin_SheetPages(index)) {
        out += page->caption;
        out += '\n';
        for (const AdminOptionRow& row : page->rows) {
            // Headings and the unused row have no section, and passing their null section and key
            // to %s would be undefined.
            if (!row.section || !Admin_RowShown(row, index)) continue;
            std::snprintf(line, sizeof line, "\t%d\t%s\t%s", row.id, row.section, row.key);
            out += line;
            const int top = Admin_PriceRowTop(*page, row, index);
            // Only price rows have a position, so the other lines end after the key. For index 3
            // the gift evaluation gives "\t1012\tBilling\t34\t39".
            if (top >= 0) out += "\t" + std::to_string(top);
            out += '\n';
        }
    }
    return out;
}

std::string Admin_MakerPriceText(const AdminOptionRow& row) {
    const double price = Bill_GetMakerPrice(Date_Today(), row.bill_code, row.bill_flags);
    char text[64] = "";
    // Keeps the fewest decimals that still come within half a cent of the price: 7 gives "7", 12.5
    // gives "12.5" and 3.75 gives "3.75". When neither shorter form fits, the text with two
    // decimals remains from the last round.
    for (const char* format : {"%.0f", "%.1f", "%.2f"}) {
        std::snprintf(text, sizeof text, format, price);
        if (std::fabs(std::atof(text) - price) < 0.005) break;
    }
    std::string shortest = text;
    // Matches the length that Price gives the row. Prices up to 99.99 fit; a longer text is cut,
    // as "100.25" to "100.2".
    if (shortest.size() > 5) shortest.resize(5);
    return shortest;
}

bool Admin_IsUserSpecificPath(const char* path) {
    if (!path) return false;
    for (const char* alias : {"<Desktop>", "<My Documents>", "<Application Data>",
                              "<Local Application Data>", "<Temporary Files>"}) {
        // The alias counts anywhere in the path and in any letter case, so "<desktop>\Reports" is
        // specific to the user.
        if (strcasestr(path, alias)) return true;
    }
    // An environment reference: expanding it changes the text (an unclosed one counts too).
    const char* expanded = Env_Expand(path);
    // A failed expansion (null) also counts as specific to the user.
    return !expanded || std::strcmp(expanded, path) != 0;
}
