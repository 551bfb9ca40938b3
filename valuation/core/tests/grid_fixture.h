// A portfolio for the grid's rules: the estate defaults, date of death Wednesday 01/17/2024,
// lots added in number order, security records and evaluation history as a test needs them.
#pragma once

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/lot_grid_model.h"
#include "valuation/core/tests/core_fixture.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/core/tests/security_records.h"

#include <string>
#include <vector>

class GridRules : public EstateSettings {
protected:
    void SetUp() override {
        EstateSettings::SetUp();
        portfolio->date = lot_fixture::D("2024-01-17");
        model = std::make_unique<LotGridModel>(portfolio.get());
        model->SetNameSink([this](const std::string& text) { queued.push_back(text); });
    }
    void TearDown() override {
        model.reset();
        EstateSettings::TearDown();
    }
    // A lot with identifier and shares, numbered as given (0: after the highest).
    PortLot* Lot(const char* identifier, const char* shares = "100", int number = 0) {
        PortLot* lot = grid_records::AddLot(portfolio.get(), identifier, shares,
                                            number ? number : model->HighestNumber() + 1);
        model->Counts().Add(identifier);
        return lot;
    }
    // A security record of (identifier, date) in the portfolio.
    Qsip* Record(const char* identifier, DateSerial date) {
        return grid_records::Record(portfolio.get(), identifier, date);
    }
    // A priced stock: static type 1 and name; at the date a last (and next) quote.
    Qsip* Stock(const char* identifier, DateSerial date, DateSerial last, DateSerial next = 0) {
        return grid_records::Stock(portfolio.get(), identifier, date, last, next);
    }
    void Evaluated(ReportType type) {
        DateSerial alternate = 0;
        ASSERT_EQ(Port_ReportDate(portfolio.get(), kReportAlternate, &alternate), kStatusOk);
        ASSERT_EQ(History_Add(type, portfolio->date, type == kReportAlternate ? alternate : 0,
                              portfolio->date, portfolio.get()),
                  kStatusOk);
    }
    // The numbers and identifiers of the lots in number order: "1:A 2:B".
    std::string Numbers() {
        EXPECT_EQ(Port_SortByNumber(portfolio.get()), kStatusOk);
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number) + ":" + lot->identifier;
        return out;
    }

    std::unique_ptr<LotGridModel> model;
    std::vector<std::string> queued;
};
