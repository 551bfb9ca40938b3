// Lots and security records for the grid tests: a lot added to a portfolio, a record of
// (identifier, date), and a priced stock with its static record and the quotes at a date.
#pragma once

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"

#include <gtest/gtest.h>

namespace grid_records {

// A lot of identifier and shares added to the portfolio under number.
inline PortLot* AddLot(Portfolio* portfolio, const char* identifier, const char* shares,
                       int number) {
    PortLot* lot = nullptr;
    EXPECT_EQ(Lot_Create(&lot), kStatusOk);
    lot->number = number;
    Str_Copy(lot->identifier, identifier, sizeof lot->identifier);
    Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
    EXPECT_EQ(Port_AddLot(portfolio, lot), kStatusOk);
    return lot;
}

// The portfolio's record of (identifier, date), made when there is none.
inline Qsip* Record(Portfolio* portfolio, const char* identifier, DateSerial date) {
    if (Qsip* found = Qsip_Find(portfolio->securities, identifier, date)) return found;
    Qsip* record = Qsip_Make().release();
    Str_Copy(record->identifier, identifier, sizeof record->identifier);
    record->date = date;
    EXPECT_EQ(List_Append(portfolio->securities, record), 1);
    return record;
}

// A priced stock: static type 1 and name; at the date a last (and next) dollar quote. The
// record of the date.
inline Qsip* Stock(Portfolio* portfolio, const char* identifier, DateSerial date, DateSerial last,
                   DateSerial next = 0) {
    Qsip* info = Record(portfolio, identifier, 0);
    info->sec_type = kSecTypeStock;
    Str_Copy(info->name, "Example Corp", sizeof info->name);
    Qsip* priced = Record(portfolio, identifier, date);
    priced->price.currency = kCurrencyUsd;
    priced->price.last = {last, 10.5, 10.0, 0, 0, 1.0};
    priced->price.next = {next, next ? 11.0 : 0.0, next ? 10.8 : 0.0, 0, 0, 1.0};
    return priced;
}

}  // namespace grid_records
