// Shared set-up of the engine tests: fresh settings layers holding the defaults the portfolio
// reads, and small builders of portfolios, lots and security records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"

namespace engine_test {

inline DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

inline std::string DayText(DateSerial date) {
    return Date_Format(date, kDateIso);
}

// Fresh layers with the defaults the portfolio and its lots read.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults("Report", {{"Title Default.0", "Estate Valuation"},
                                                     {"Title Default.1", ""},
                                                     {"Title Default.2", ""},
                                                     {"Note", ""}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Input", {{"Portfolio Kind", ""},
                                                    {"Portfolio Maximum", "1000"},
                                                    {"Use Shortcuts", "FALSE"},
                                                    {"Check Digit", "FALSE"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Calc", {{"User Defined Default", "Total for Lot"},
                                                   {"Payment Column", "Default"}}),
                  1);
    }
    void TearDown() override { Setting_FreeAll(); }
};

// As EngineTest, with the estate program's identity that saved files and folders name.
class EstateEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2",
                                   "Copyright QMK Systems", nullptr, "qmk", "QMK Portfolio",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
    }
};

// A portfolio freed at the end of the test.
class Port {
public:
    Port() {
        Portfolio* made = nullptr;
        EXPECT_EQ(Port_Create(&made), kStatusOk);
        portfolio_.reset(made);
    }
    Portfolio* operator->() { return portfolio_.get(); }
    Portfolio* get() { return portfolio_.get(); }

    // Adds a new lot with that number and identifier; the portfolio owns it.
    PortLot* AddLot(int number, const char* identifier, const char* shares = "100") {
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = number;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", identifier);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", shares);
        EXPECT_EQ(Port_AddLot(portfolio_.get(), lot), kStatusOk);
        return lot;
    }

    // Adds the undated security record of an identifier; the portfolio owns it.
    void AddSecurity(const char* identifier, const char* name, const char* cusip, int type) {
        Qsip* record = nullptr;
        ASSERT_EQ(Qsip_New(&record), kStatusOk);
        std::snprintf(record->identifier, sizeof record->identifier, "%s", identifier);
        std::snprintf(record->name, sizeof record->name, "%s", name);
        std::snprintf(record->cusip, sizeof record->cusip, "%s", cusip);
        record->sec_type = type;
        ASSERT_EQ(List_Append(portfolio_->securities, record), 1);
    }

    // "number:identifier" of every lot in list order.
    std::vector<std::string> Lots() {
        std::vector<std::string> out;
        for (const PortLot* lot : List_Items<const PortLot>(portfolio_->lots)) {
            out.push_back(std::to_string(lot->number) + ":" + lot->identifier);
        }
        return out;
    }

private:
    PortfolioPtr portfolio_;
};

}  // namespace engine_test
