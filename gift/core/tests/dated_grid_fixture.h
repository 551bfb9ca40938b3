// Shared by the tests of the gift and cost-basis grid models (the grids whose lots carry a
// basis date): a program's defaults on a fixed clock, a portfolio with lots added in number
// order, security records, the row fill of a refresh, a paste through a prompt that records its
// questions, and the Copy that pastes back unchanged.
#pragma once

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "testsupport/clock_override.h"
#include "valuation/core/grid_prompt.h"
#include "valuation/core/tests/security_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dated_grid {

// Monday 17 June 2024, noon UTC: yesterday is 06/16/2024, the last trading day before it is
// Friday 06/14/2024.
inline constexpr std::time_t kMonday = 1718625600;

inline DateSerial D(const char* mdy) {
    return Date_Parse(mdy, kDateMDY);
}

inline std::string Show(DateSerial date) {
    return Date_Format(date, kDateMmDdYyyy);
}

class ScriptPrompt : public GridPrompt {
public:
    std::vector<std::string> events;
    bool AskSkip(const std::string& text) override {
        events.push_back("ASK " + text);
        return false;
    }
    void Box(GridBoxKind, const std::string& text) override { events.push_back("BOX " + text); }
    void Bell(int) override {}
};

// The model of the program `kind` (its defaults installed under `product`) on a new portfolio.
template <class Model>
class Fixture : public testing::Test {
protected:
    Fixture(int kind, const char* product) : kind_(kind), product_(product) {}

    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(kind_);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, product_, "9.2.0"), kStatusOk);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        portfolio.reset(p);
        model = std::make_unique<Model>(portfolio.get());
    }
    void TearDown() override {
        model.reset();
        portfolio.reset();
        Setting_FreeAll();
    }
    void Irs(bool on) { ASSERT_EQ(Setting_SetString("Input", "IRS", on ? "TRUE" : "FALSE"), 1); }
    PortLot* Lot(const char* identifier, DateSerial basis_date = 0, const char* shares = "100") {
        PortLot* lot = grid_records::AddLot(portfolio.get(), identifier, shares,
                                            List_Count(portfolio->lots) + 1);
        lot->basis_date = basis_date;
        model->Counts().Add(identifier);
        return lot;
    }
    Qsip* Record(const char* identifier, DateSerial date) {
        return grid_records::Record(portfolio.get(), identifier, date);
    }
    Qsip* Stock(const char* identifier, DateSerial date, DateSerial last, DateSerial next = 0) {
        return grid_records::Stock(portfolio.get(), identifier, date, last, next);
    }
    // Every lot's row filled, in list order, as the grid's refresh does.
    void Refresh() {
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) (void)model->FillRow(*lot);
    }
    std::string Dates() {
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            out += (out.empty() ? "" : " ") + Show(lot->basis_date);
        return out;
    }
    GridPasteResult Paste(const std::string& text, int col = 0, int row = 0,
                          bool into_field = false) {
        GridPasteRequest request;
        request.text = text;
        request.col = col;
        request.row = row;
        request.row_count = 50;
        request.into_field = into_field;
        return model->PasteText(request, prompt);
    }
    // With Input/"IRS" off and on, on a new portfolio with the lots make_lots adds: every row
    // copied, cut and pasted back copies as before, and nothing is asked.
    void ExpectCopiedRowsPasteBack(const std::function<void()>& make_lots) {
        for (bool irs : {false, true}) {
            SCOPED_TRACE(irs);
            TearDown();
            SetUp();
            Irs(irs);
            make_lots();
            Refresh();
            const int last = int(List_Count(portfolio->lots)) - 1;
            const std::string copied = model->CopyRows(0, last);
            model->CutRows(0, last);
            ASSERT_EQ(List_Count(portfolio->lots), 0);
            Paste(copied);
            EXPECT_EQ(model->CopyRows(0, last), copied);
            EXPECT_TRUE(prompt.events.empty());
        }
    }

    qmk_test::ScopedClock clock{kMonday};
    PortfolioPtr portfolio;
    std::unique_ptr<Model> model;
    ScriptPrompt prompt;

private:
    int kind_;
    const char* product_;
};

}  // namespace dated_grid
