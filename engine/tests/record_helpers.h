// Records as text in the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/qsip.h"

namespace qmk_test {

// Ten significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3, and trailing
// zeros vanish, so 2.50 prints as 2.5. Two values that differ only beyond the tenth digit
// therefore compare as equal.
inline std::string Num(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}

// Every field and marker of a record as one text, for whole-record comparisons.
inline std::string Describe(const Qsip& r) {
    // The labels in the text show which group of fields differs when two records do not match. A
    // field added to the record goes unnoticed by these comparisons until it is appended here.
    std::string s = std::string(r.identifier) + "|" + std::to_string(r.date) + "|markers";
    for (int m : r.markers) s += " " + std::to_string(m);
    s += "|type " + std::to_string(r.sec_type) + "|cusip " + r.cusip + "|name " + r.name;
    for (const auto& line : r.description) s += "|desc " + std::string(line);
    s += "|source " + std::string(r.source) + "|note " + r.note;
    s += "|country " + std::to_string(r.country) + "|currency " + std::to_string(r.currency);
    s += "|income " + Num(r.income) + "|price " + std::to_string(r.price.currency);
    // Last comes before next, and a quote that was not set still prints its fields, so the layout
    // of this part stays fixed.
    for (const QsipQuote& q : {r.price.last, r.price.next}) {
        s += " " + std::to_string(q.date) + " " + Num(q.low) + " " + Num(q.high) + " " +
             std::to_string(q.kind) + " " + std::to_string(q.mode);
    }
    s += "|close " + std::to_string(r.close.date) + " " + Num(r.close.price) + " " +
         std::to_string(r.close.currency);
    for (const QsipDividend& d : r.dividends) {
        s += "|div " + std::to_string(d.ex_date) + " " + std::to_string(d.record_date) + " " +
             std::to_string(d.pay_date) + " " + std::to_string(d.kind) + " " + Num(d.amount) + " " +
             Num(d.principal) + " " + std::to_string(d.currency) + " " + std::to_string(d.flag) +
             " " + d.note;
    }
    s += "|dates " + std::to_string(r.issue_date) + " " + std::to_string(r.maturity_date) + " " +
         std::to_string(r.call_date) + " " + std::to_string(r.first_coupon_date) + " " +
         std::to_string(r.prev_coupon_date);
    s += "|terms " + Num(r.rate) + " " + std::to_string(r.frequency) + " " +
         std::to_string(r.status) + " " + std::to_string(r.pool_type) + " " +
         std::to_string(r.delay) + " " + std::to_string(r.accrual_type) + " " +
         std::to_string(r.put_option);
    s += "|factors " + Num(r.factors[0]) + " " + Num(r.factors[1]) + " " + Num(r.factors[2]);
    s += "|generic " + Num(r.generic_value) + " " + Num(r.generic_accrual);
    s += "|split " + std::to_string(r.split_date) + " " + Num(r.split_factor);
    s += "|paydown " + Num(r.paydown);
    return s;
}

// Changes the record of (identifier, date) and stores it into the list as the service would.
inline void StoreRecord(List* securities, const char* identifier, DateSerial date,
                        const std::function<void(Qsip&)>& change) {
    Qsip* r = nullptr;
    // A fatal assertion leaves this helper only, not the test that called it; it does so here
    // before the record is used.
    ASSERT_EQ(Qsip_New(&r), kStatusOk);
    (void)Qsip_Fetch(r, securities, identifier, date);
    // The status of the fetch is ignored, so the change is applied whatever the fetch found.
    change(*r);
    // This check is not fatal, so a failed merge is reported and the record is still freed below.
    EXPECT_EQ(Qsip_Merge(r, securities, kQsipMarkService), kStatusOk);
    (void)Qsip_Free(&r);
}

}  // namespace qmk_test
