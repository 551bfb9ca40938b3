// "Input"/"Portfolio Maximum" in the header-list, trust, bank, GEMS and ONESOURCE readers: a
// portfolio saved with more lots than the maximum could never be opened again.
#include <gtest/gtest.h>

#include <string>

#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Pad;

// One fixture of four holdings per reader.
struct Case {
    // Added to each failed check, because all the readers run through the same loop.
    const char* what;
    int code;
    // Null where the reader takes the whole file. The two rows with "EST" repeat that text in each
    // holding line, so that their holdings belong to the estate asked for.
    const char* estate;
    std::string header;                   // the first line(s), "" for none
    // A plain function pointer, so the lambdas in the table must capture nothing. The returned
    // text includes its line ends and may span two lines, as for Trustware 11/98a.
    std::string (*holding)(const char*);  // one holding of the identifier
};

// n must be 0 to 3. The four identifiers differ, so each holding is a lot of its own.
std::string Cusip(int n) {
    static const char* const kCusips[] = {"037833100", "594918104", "459200101", "912828ZQ6"};
    return kCusips[n];
}

// Each file holds four holdings against a maximum of three, so the import must fail at the fourth
// and leave the first three in the portfolio.
TEST_F(ImportTest, LotMaximumStopsEveryReaderWithTheLotsReadSoFar) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 3), 1);
    // The fixed columns are set once for the whole table: identifier 1-9, shares 51-66. Rows that
    // pad a holding to 50 characters put the share count exactly at column 51.
    ASSERT_EQ(Setting_SetString("Import", "Fixed Cusip Column", "1"), 1);
    ASSERT_EQ(Setting_SetString("Import", "Fixed Cusip Length", "9"), 1);
    ASSERT_EQ(Setting_SetString("Import", "Fixed Shares Column", "51"), 1);
    ASSERT_EQ(Setting_SetString("Import", "Fixed Shares Length", "16"), 1);
    // Column positions come from the padding. In the NBD row 11 and 39 characters make 50, so the
    // shares start at column 51; in the Zane DOS row the identifier is cut to 8 and padded to 10,
    // so they start at column 11.
    const Case cases[] = {
        {"pipe-header", 17, nullptr, "V 4 240415 NAME\n",
         [](const char* c) { return std::string(c) + " 1\n"; }},
        {"dbCAMS", -1, nullptr, "V 4 240415 NAME\n",
         [](const char* c) { return std::string(c) + " 1\n"; }},
        {"Tolvane 4", -2, nullptr, "V 4 240415 NAME\n",
         [](const char* c) { return std::string(c) + " 1\n"; }},
        {"Trust/Rite", 18, nullptr, "HDR      NAME\n",
         [](const char* c) { return Pad(c, 50) + "1\n"; }},
        {"Trustware 11/98a", 19, nullptr, "",
         [](const char* c) { return std::string(c) + "\n" + std::string(55, ' ') + "1\n"; }},
        {"Trustware 11/98b", 20, nullptr, "1E0315202403152024NAME\n",
         [](const char* c) { return "2" + Pad(c, 9) + "1\n"; }},
        {"U.S. Bank", 21, "EST", "",
         [](const char* c) { return Pad(std::string(c) + " EST", 50) + "1\n"; }},
        {"U.S. Trust (tabs in a .txt file)", 22, nullptr, "",
         [](const char* c) { return "A\t2024-01-02\t" + std::string(c) + "\t1\n"; }},
        {"NBD", -3, "EST", "", [](const char* c) { return Pad(c, 11) + Pad("EST", 39) + "1\n"; }},
        {"Zane DOS", -4, nullptr, "4/15/2024 NAME\n",
         [](const char* c) { return Pad(std::string(c).substr(0, 8), 10) + "1\n"; }},
        {"Appraise", -5, nullptr, "A B NAME D 4 15 2024\n",
         [](const char* c) { return std::string(c) + " 1\n"; }},
        {"GEMS", 101, nullptr, "4/15/2024 F NAME\n",
         [](const char* c) { return Pad(c, 10) + "1\n"; }},
        {"ONESOURCE", 104, nullptr, "HEADER:,C,P,D,04/15/2024,,I\n",
         [](const char* c) { return std::string(c) + ",1,K" + c + "\n"; }},
    };
    for (const Case& c : cases) {
        std::string text = c.header;
        // Four holdings, one more than the maximum set above; change the two numbers together.
        for (int n = 0; n < 4; ++n) text += c.holding(Cusip(n).c_str());
        // A new portfolio for each case, otherwise lots of the previous reader would count towards
        // the three.
        engine_test::Port port;
        const std::string path = Write("max.txt", text);
        EXPECT_EQ(Import_ReadFile(path.c_str(), c.estate, c.code, nullptr, port.get(), nullptr),
                  kStatusAppError)
            << c.what;
        EXPECT_STREQ(Status_GetText(kStatusAppError),
                     "Too many identifiers to import into the grid")
            << c.what;
        // The status alone would not show whether the lots read before the limit were kept.
        EXPECT_EQ(Lots(port.get()).size(), 3u) << c.what;
    }
}

}  // namespace
