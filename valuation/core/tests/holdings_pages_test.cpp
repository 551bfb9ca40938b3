// The holdings list: a golden first page written by hand, the training lines, the account
// moving up without a name, and the page break after the 56th line.
#include "valuation/core/holdings_pages.h"

#include <gtest/gtest.h>

#include "engine/portfolio.h"
#include "foundation/strings.h"
#include "valuation/core/tests/core_fixture.h"

namespace {

std::string Blanks(int n) {
    return std::string(n, ' ');
}

// The page's lines without trailing blanks.
std::vector<std::string> Trimmed(const TextPage& page) {
    std::vector<std::string> lines;
    for (std::string line : page.lines) {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

class HoldingsTest : public EstateSettings {
protected:
    void SetUp() override {
        EstateSettings::SetUp();
        for (auto& title : portfolio->titles) title[0] = '\0';
    }
    void AddShares(const char* identifier, const char* shares) {
        PortLot* lot = AddLot(identifier);
        Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
    }
};

TEST_F(HoldingsTest, ThreeLotsWithNameAccountAndFileMatchTheGoldenPage) {
    Str_Copy(portfolio->titles[0], "Holdings List", sizeof portfolio->titles[0]);
    Str_Copy(portfolio->name, "Smith", sizeof portfolio->name);
    Str_Copy(portfolio->account, "ACC-7", sizeof portfolio->account);
    AddShares("IBM", "100");
    AddShares("037833100", "2500.5");
    AddShares("MSFT", "7");
    const auto pages = Holdings_Layout(portfolio.get(), "Smith");
    ASSERT_EQ(pages.size(), 1u);
    const TextPage& page = *pages[0];
    EXPECT_EQ(page.width, 80);
    EXPECT_EQ(page.line_count, 66);
    EXPECT_EQ(page.watermark, nullptr);

    // 66 lines, the usable area from line 4 and column 4.
    std::vector<std::string> golden(66);
    golden[4] = Blanks(34) + "Holdings List";
    golden[6] = Blanks(4) + "Estate of: Smith" + Blanks(33) + "Number of Securities: 3";
    golden[7] = Blanks(4) + "Account: ACC-7" + Blanks(44) + "File ID: Smith";
    golden[9] = Blanks(21) + "Identifier" + Blanks(13) + "Shares/Par";
    golden[10] = Blanks(21) + "---------------------  -----------";
    golden[11] = Blanks(18) + "1) IBM" + Blanks(20) + "100";
    golden[12] = Blanks(18) + "2) 037833100" + Blanks(14) + "2500.5";
    golden[13] = Blanks(18) + "3) MSFT" + Blanks(19) + "7";
    golden[61] = Blanks(37) + "Page 1";
    EXPECT_EQ(Trimmed(page), golden);
    EXPECT_EQ(Holdings_Title(portfolio.get()), "Untitled (Holdings)");
}

TEST_F(HoldingsTest, TrainingPagesCarryTheMarkAndAccountMovesUpWithoutName) {
    portfolio->kind = kPortKindTraining;
    Str_Copy(portfolio->account, "ACC-7", sizeof portfolio->account);
    AddShares("IBM", "1");
    const auto pages = Holdings_Layout(portfolio.get(), "");
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = Trimmed(*pages[0]);
    EXPECT_STREQ(pages[0]->watermark, kHoldingsTrainingMark);
    EXPECT_EQ(lines[4], Blanks(20) + kHoldingsTrainingMark);
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], Blanks(4) + "Account: ACC-7" + Blanks(35) + "Number of Securities: 1");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[9], Blanks(21) + "Identifier" + Blanks(13) + "Shares/Par");
}

TEST_F(HoldingsTest, ANewPageStartsAfterLine55WithHeadingAndNumber) {
    for (int i = 0; i < 60; ++i) AddShares(("ID" + std::to_string(i)).c_str(), "1");
    const auto pages = Holdings_Layout(portfolio.get(), "");
    ASSERT_EQ(pages.size(), 2u);
    const auto first = Trimmed(*pages[0]);
    // Heading block: count line 0, blank, column heading 3-4, lots from 5 to 55.
    EXPECT_EQ(first[4 + 55], Blanks(17) + "51) ID50" + Blanks(19) + "1");
    EXPECT_EQ(first[4 + 56], "");
    const auto second = Trimmed(*pages[1]);
    EXPECT_EQ(second[4], Blanks(21) + "Identifier" + Blanks(13) + "Shares/Par");
    EXPECT_EQ(second[6], Blanks(17) + "52) ID51" + Blanks(19) + "1");
    EXPECT_EQ(second[61], Blanks(37) + "Page 2");
}

}  // namespace
