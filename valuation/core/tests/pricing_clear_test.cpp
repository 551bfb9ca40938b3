// Clearing pricing data: the whole portfolio's records, rates and history, or every record of
// one lot's security whatever its date, the lots and other securities' records untouched.
#include "valuation/core/pricing_clear.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"
#include "valuation/core/tests/core_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PricingClear : public EstateSettings {
protected:
    // Adds a bare record with just an identifier and a date, where 0 means undated. The list takes
    // the record over.
    void AddRecord(const char* identifier, DateSerial date) {
        Qsip* record = nullptr;
        ASSERT_EQ(Qsip_New(&record), kStatusOk);
        Str_Copy(record->identifier, identifier, sizeof record->identifier);
        record->date = date;
        ASSERT_NE(List_Append(portfolio->securities, record), 0);
    }
    // Gives "identifier@date" for the records in list order, so a comparison shows which ones are
    // left and that their order is unchanged.
    std::vector<std::string> Records() const {
        std::vector<std::string> out;
        for (Qsip* record : List_Items<Qsip>(portfolio->securities))
            out.push_back(std::string(record->identifier) + "@" + std::to_string(record->date));
        return out;
    }
};

// The lot has the nine-character identifier, while most of its records are filed without the check
// digit. Three of those, dated 0, 8470 and 8472, and the one with the check digit make the four
// removed.
TEST_F(PricingClear, LotClearRemovesEveryRecordOfItsSecurityAndNoOther) {
    AddLot("037833100");
    AddLot("191216100");
    AddRecord("03783310", 0);
    AddRecord("191216100", 0);
    AddRecord("03783310", 8470);
    AddRecord("037833100", 8471);  // a record kept with the check digit counts as well
    AddRecord("191216100", 8471);
    AddRecord("03783310", 8472);
    // Starts at a value no count can have, so the check also proves that the call wrote it.
    int removed = -1;
    ASSERT_EQ(PricingClear_Lot(portfolio.get(), 1, &removed), kStatusOk);
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(Records(), (std::vector<std::string>{"191216100@0", "191216100@8471"}));
    EXPECT_EQ(List_Count(portfolio->lots), 2);
}

// The count is set to 0 even when the lot is not found. Without a portfolio the call reports a bad
// argument, and the count pointer may then be null.
TEST_F(PricingClear, LotClearOfAMissingLotChangesNothing) {
    AddLot("037833100");
    AddRecord("03783310", 0);
    int removed = -1;
    EXPECT_EQ(PricingClear_Lot(portfolio.get(), 5, &removed), kStatusNotFound);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(PricingClear_Lot(nullptr, 1, nullptr), kStatusBadArgument);
}

// The records, rates and history each get an entry first, so the zero counts show that the clear
// emptied them.
TEST_F(PricingClear, PortfolioClearEmptiesRecordsRatesAndHistoryButKeepsLots) {
    AddLot("037833100");
    AddRecord("03783310", 0);
    AddRecord("03783310", 8470);
    CurrRate rate{};
    rate.currency = 1;
    rate.date = 8470;
    rate.rate = 1.25;
    ASSERT_NE(List_AppendCopy(portfolio->rates, &rate, sizeof rate), 0);
    ASSERT_EQ(History_Add(kReportDeath, 8470, 0, 8471, portfolio.get()), kStatusOk);
    ASSERT_EQ(PricingClear_Portfolio(portfolio.get()), kStatusOk);
    EXPECT_EQ(List_Count(portfolio->securities), 0);
    EXPECT_EQ(List_Count(portfolio->rates), 0);
    EXPECT_EQ(List_Count(portfolio->history), 0);
    EXPECT_EQ(List_Count(portfolio->lots), 1);
}

// The whole text is compared, including the paragraph break, which is two carriage returns without
// line feeds.
TEST(PricingClearTexts, LotQuestionNamesTheLotNumber) {
    EXPECT_EQ(PricingClear_LotQuestion(3),
              "You are about to clear the pricing data for Lot 3. You will be billed again if you "
              "re-evaluate it.\r\rAre you sure you want to do this?");
}

}  // namespace
