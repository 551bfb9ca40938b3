// The lot of a form's lot command: Cancel gives an existing lot its contents back in the same
// object and place, removes a lot made for an empty row, and a new lot starts as a placeholder.
#include "valuation/core/lot_command.h"

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using lot_fixture::D;

// Each lot as "number identifier shares name state basis date", in list order.
std::vector<std::string> Lots(const Portfolio* p) {
    std::vector<std::string> out;
    for (const PortLot* l : List_Items<const PortLot>(p->lots))
        out.push_back(std::to_string(l->number) + " " + l->identifier + " " + l->death.shares +
                      " " + l->name + " " + std::to_string(l->lookup_state) + " " +
                      std::to_string(l->basis_date));
    return out;
}

class LotCommandTest : public testing::Test {
protected:
    void SetUp() override {
        PortLot* second = nullptr;
        ASSERT_EQ(Lot_Create(&second), kStatusOk);
        second->number = 2;
        std::strcpy(second->identifier, "MSFT");
        ASSERT_EQ(Port_AddLot(f.portfolio.get(), second), kStatusOk);
        std::strcpy(f.lot->name, "Looked up");
        f.lot->lookup_state = kLookupFound;
    }
    lot_fixture::Fixture f;
};

TEST_F(LotCommandTest, RestoreGivesTheLotItsContentsBackInPlace) {
    const std::vector<std::string> before = Lots(f.portfolio.get());
    LotCommandTarget target;
    ASSERT_EQ(target.Take(f.portfolio.get(), 1), kStatusOk);
    ASSERT_EQ(target.Lot(), f.lot);
    std::strcpy(f.lot->identifier, "459200101");
    std::strcpy(f.lot->death.shares, "250");
    f.lot->name[0] = '\0';
    f.lot->lookup_state = kLookupIdle;
    target.Restore();
    EXPECT_EQ(Lots(f.portfolio.get()), before);
    PortLot* first = nullptr;
    ASSERT_EQ(List_GetAt(f.portfolio->lots, 0, &first), 1);
    EXPECT_EQ(first, f.lot) << "the list still holds the same lot object";
}

TEST_F(LotCommandTest, ALotMadeForAnEmptyRowStartsAsPlaceholderAndGoesAgain) {
    const std::vector<std::string> before = Lots(f.portfolio.get());
    LotCommandTarget target;
    ASSERT_EQ(target.Take(f.portfolio.get(), 5,
                          [](PortLot* made) { made->basis_date = D("2024-01-31"); }),
              kStatusOk);
    ASSERT_NE(target.Lot(), nullptr);
    EXPECT_EQ(Lots(f.portfolio.get()).back(), "5 QMK0001 1  0 " + std::to_string(D("2024-01-31")));
    target.Restore();
    EXPECT_EQ(Port_FindLot(f.portfolio.get(), 5, nullptr), kStatusNotFound);
    EXPECT_EQ(Lots(f.portfolio.get()), before);
}

TEST_F(LotCommandTest, RefusesANullPortfolioOrANumberBelowOne) {
    LotCommandTarget target;
    EXPECT_EQ(target.Take(nullptr, 1), kStatusBadArgument);
    EXPECT_EQ(target.Take(f.portfolio.get(), 0), kStatusBadArgument);
    target.Restore();  // nothing taken: nothing happens
    EXPECT_EQ(List_Count(f.portfolio->lots), 2);
}

}  // namespace
