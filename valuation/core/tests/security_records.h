// Security records for the grid tests: a record of (identifier, date) in a portfolio, and a
// priced stock with its static record and the quotes at a date.
#pragma once

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"

#include <gtest/gtest.h>

namespace grid_records {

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
