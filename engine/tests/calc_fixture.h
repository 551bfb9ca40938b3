// Shared set-up of the valuation tests: fresh settings layers with the valuation defaults,
// hand-built security records and rate lists, and the test data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/calc.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"

namespace calc_test {

// Callers pass the year first, while DateParts is filled month, day, year, so the brace order must
// stay as written.
inline DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

inline std::string Us(DateSerial date) {
    return Date_Format(date, kDateMmDdYyyy);
}

// Binary mode hands back the bytes unchanged, line ends included. A file that cannot be opened
// gives an empty string and no test failure here, so a wrong name shows up later as a content
// mismatch.
inline std::string ReadTestData(const std::string& name) {
    std::ifstream in(std::string(QMK_ENGINE_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A failed assertion returns from this helper alone; the calling test runs on without the rate.
inline void StoreRate(List* rates, int currency, DateSerial date, double rate) {
    const CurrRate r{currency, date, rate};
    ASSERT_EQ(CurrRate_Store(&r, rates), kStatusOk);
}

// Fresh layers holding the valuation's defaults; tests override single keys.
class CalcSettingsFixture : public ::testing::Test {
protected:
    // Clearing first removes settings another test may have left in the process-wide layers. The
    // layers have to exist before defaults can be installed, and the list starts empty, so a test
    // stores the foreign rates it needs.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults("Calc", {{"Stale Count", "30"},
                                                   {"Coupon Short", "60"},
                                                   {"Full Coupon", "1"},
                                                   {"Extra Day Accrual", "0"},
                                                   {"Mortgage Input", "0"},
                                                   {"Trust Fund Days", "0"},
                                                   {"Use Price", "TRUE"},
                                                   {"Mean Round", "%.6f"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Report", {{"Note Excluded Dividends", "TRUE"},
                                                     {"Note Excluded Accruals", "TRUE"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Dividend", {{"Cash.0", "TRUE"},
                                                       {"Cash.1", "TRUE"},
                                                       {"Cash.2", "TRUE"},
                                                       {"Cash.6", "TRUE"},
                                                       {"Cash.8", "TRUE"}}),
                  1);
        ASSERT_EQ(List_Create(&rates_), 1);
    }
    void TearDown() override {
        List_Free(&rates_);
        Setting_FreeAll();
    }

    // Writes to the Calc group, the one the first block of defaults fills; call it after SetUp,
    // which clears everything.
    static void Set(const char* key, const char* value) {
        ASSERT_EQ(Setting_SetString("Calc", key, value), 1);
    }

    List* rates_ = nullptr;
};

// A security record on the stack; research stays null (no step reads it).
inline Qsip MakeRecord(const char* identifier, int sec_type, DateSerial date) {
    // Value-initialisation zeroes prices, dividends, factors and dates, so a test sets just the
    // fields its case depends on.
    Qsip q{};
    std::snprintf(q.identifier, sizeof q.identifier, "%s", identifier);
    q.sec_type = sec_type;
    q.date = date;
    q.currency = 1;
    return q;
}

// The arguments run low, high but the quote stores high before low. For a single price the tests
// pass it as low, with 0 as high and kind 2.
inline void SetLast(Qsip* q, DateSerial date, double low, double high, int kind = 0) {
    q->price.last = {date, high, low, kind, 0, 0};
}

inline void SetNext(Qsip* q, DateSerial date, double low, double high, int kind = 0) {
    q->price.next = {date, high, low, kind, 0, 0};
}

// The slot is reset first, so nothing survives from an earlier call. The currency is taken from
// the record at this moment: set q->currency beforehand. The returned pointer points into the
// record and ends with it.
inline QsipDividend* SetDividend(Qsip* q, int slot, DateSerial ex, DateSerial record,
                                 DateSerial pay, double amount, int kind = 0) {
    QsipDividend& d = q->dividends[slot];
    d = QsipDividend{};
    d.ex_date = ex;
    d.record_date = record;
    d.pay_date = pay;
    d.amount = amount;
    d.kind = kind;
    d.currency = q->currency;
    return &d;
}

}  // namespace calc_test

namespace calc_test {

// A context as the lot set-up leaves it for a record (without the notes and texts).
inline CalcContext ContextFor(const Qsip& q, double shares, DateSerial date) {
    // Zeroing is not enough for the fields set next: the comparison fields need their own marker
    // for "none", and a split factor of 0 would not be neutral. The shares are stored as given,
    // with no split applied.
    CalcContext c{};
    c.comparison_value = kCalcNoComparison;
    c.comparison_accrual = kCalcNoComparison;
    c.sec_type = q.sec_type;
    c.shares = shares;
    c.split_factor = 1;
    c.accrual_date = date;
    c.valuation_date = date;
    c.issue_date = q.issue_date;
    c.maturity_date = q.maturity_date;
    c.call_date = q.call_date;
    c.rate = q.rate;
    c.status = q.status;
    for (int i = 0; i < 3; ++i) c.factors[i] = q.factors[i];
    return c;
}

}  // namespace calc_test
