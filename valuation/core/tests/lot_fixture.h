// A small portfolio for the lot dialogs' tests: date of death 01/15/2024 (alternate date
// 07/15/2024), distribution date 03/01/2024, appraisal date 04/01/2024 unless cleared, and lot 1
// of 100 shares of "IBM" with no actions.
#pragma once

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lot_fixture {

inline DateSerial D(const char* iso) {
    return Date_Parse(iso, kDateYyyyMmDdAny);
}

struct Fixture {
    PortfolioPtr portfolio;
    PortLot* lot = nullptr;  // the portfolio's

    Fixture() {
        Setting_FreeAll();
        Setting_Create();
        Portfolio* p = nullptr;
        EXPECT_EQ(Port_Create(&p), kStatusOk);
        portfolio.reset(p);
        p->date = D("2024-01-15");
        p->distribution_date = D("2024-03-01");
        p->appraisal_date = D("2024-04-01");
        PortLot* l = nullptr;
        EXPECT_EQ(Lot_Create(&l), kStatusOk);
        l->number = 1;
        std::strcpy(l->identifier, "IBM");
        std::strcpy(l->death.shares, "100");
        EXPECT_EQ(Port_AddLot(p, l), kStatusOk);
        lot = l;
    }

    // Appends an action to the inventory of the kind and returns it.
    PortAction* AddAction(ReportType kind, int action, const char* shares, DateSerial date,
                          const char* identifier = "IBM") {
        EXPECT_EQ(Lot_AddAction(lot, kind), kStatusOk);
        PortAction* a = nullptr;
        EXPECT_EQ(List_Last(Lot_GetActions(lot, kind), &a), 1);
        a->kind = action;
        std::strcpy(a->shares, shares);
        a->date = date;
        std::strncpy(a->identifier, identifier, kPortIdentifierMax);
        return a;
    }
};

}  // namespace lot_fixture
