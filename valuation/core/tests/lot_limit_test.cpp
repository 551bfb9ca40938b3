// The lot limit: lots above a lowered maximum are found and removed, the others stay.
#include "valuation/core/lot_limit.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a portfolio from a list of lot numbers, has the lots above a maximum found and then
// deleted, and compares the numbers left in list order; each case has its own portfolio, destroyed
// with the fixture.
struct Fixture {
    Portfolio* portfolio = nullptr;
    explicit Fixture(const std::vector<int>& numbers) {
        EXPECT_EQ(Port_Create(&portfolio), kStatusOk);
        for (const int number : numbers) {
            PortLot* lot = nullptr;
            EXPECT_EQ(Lot_Create(&lot), kStatusOk);
            lot->number = number;
            EXPECT_EQ(Port_AddLot(portfolio, lot), kStatusOk);
        }
    }
    ~Fixture() { (void)Port_Destroy(&portfolio); }
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        PortLot* lot = nullptr;
        for (int more = List_First(portfolio->lots, &lot); more;
             more = List_Next(portfolio->lots, &lot))
            numbers.push_back(lot->number);
        return numbers;
    }
};

TEST(LotLimit, LotsAboveTheMaximumAreFoundAndRemoved) {
    struct Case {
        const char* name;
        std::vector<int> numbers;
        int maximum;
        bool above;
        std::vector<int> kept;
    };
    // The maximum itself is allowed: 10 stays with a limit of 10. The numbers 11, 3, 40, 5 show
    // that the list need not be sorted.
    const Case cases[] = {
        {"lot 12 over 10", {1, 2, 12}, 10, true, {1, 2}},
        {"lot at the maximum stays", {1, 10}, 10, false, {1, 10}},
        {"several above, order kept", {11, 3, 40, 5}, 10, true, {3, 5}},
        {"empty portfolio", {}, 10, false, {}},
    };
    for (const Case& c : cases) {
        Fixture f(c.numbers);
        // Asked before the deletion, which removes the very lots it looks for.
        EXPECT_EQ(LotLimit_HasLotAbove(f.portfolio, c.maximum), c.above) << c.name;
        // The return value is the number of lots deleted, 4 - 2 = 2 in the third case.
        EXPECT_EQ(LotLimit_DeleteAbove(f.portfolio, c.maximum),
                  static_cast<int>(c.numbers.size() - c.kept.size()))
            << c.name;
        EXPECT_EQ(f.Numbers(), c.kept) << c.name;
    }
}

}  // namespace
