// Shared set-up of the engine tests: fresh settings layers holding the defaults the portfolio
// reads, and small builders of portfolios, lots and security records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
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

// A portfolio freed at the end of the test.
class Port {
public:
    Port() { EXPECT_EQ(Port_Create(&portfolio_), kStatusOk); }
    ~Port() { Port_Destroy(&portfolio_); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    Portfolio* operator->() { return portfolio_; }
    Portfolio* get() { return portfolio_; }

    // Adds a new lot with that number and identifier; the portfolio owns it.
    PortLot* AddLot(int number, const char* identifier, const char* shares = "100") {
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = number;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", identifier);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", shares);
        EXPECT_EQ(Port_AddLot(portfolio_, lot), kStatusOk);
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
        PortLot* lot = nullptr;
        if (List_First(portfolio_->lots, &lot) == 1) {
            do {
                out.push_back(std::to_string(lot->number) + ":" + lot->identifier);
            } while (List_Next(portfolio_->lots, &lot) == 1);
        }
        return out;
    }

private:
    Portfolio* portfolio_ = nullptr;
};

}  // namespace engine_test
