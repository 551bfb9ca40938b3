// The estate program's defaults in fresh settings layers, and a portfolio to change.
#pragma once

#include <gtest/gtest.h>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/tests/security_records.h"

class EstateSettings : public testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "1.0"), kStatusOk);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        portfolio.reset(p);
    }
    void TearDown() override {
        portfolio.reset();
        Setting_FreeAll();
    }
    // Appends a lot with the identifier (numbered after the last).
    PortLot* AddLot(const char* identifier, int extraction = kExtractionNone) {
        PortLot* lot = grid_records::AddLot(portfolio.get(), identifier, "", ++lots_);
        lot->extraction = extraction;
        return lot;
    }
    PortfolioPtr portfolio;

private:
    int lots_ = 0;
};
