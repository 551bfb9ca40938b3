// The security dialog's groups per type, the mortgage-backed factor rules, the dividend type
// list and the quote normalisation of OK.
#include "valuation/core/security_rules.h"

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lot_fixture::D;

// The groups as a text of letters, one per shown group, in SecGroup order.
std::string Shown(const SecGroups& g) {
    static const char kLetters[] = "CVIDLNMFRAQTYabPGp";
    static_assert(sizeof(kLetters) - 1 == kSecGroupCount);
    std::string out;
    for (int i = 0; i < kSecGroupCount; ++i)
        if (g[i]) out += kLetters[i];
    return out;
}

TEST(SecurityRulesTest, GroupsByType) {
    // C currency and country, V value, I income and dividends 1-2, D dividends 3-4, L last
    // quote, N next quote, M dated and maturity, F first coupon and status, R current coupon
    // and rate, A call and accrual type, Q frequency, T MBS type, Y delay and factor 0,
    // a and b factors 1 and 2, P paydown, G generic, p put option.
    struct Row {
        int type;
        const char* shown;
    } rows[] = {
        {0, ""},        {1, "CIDLN"},  {2, "CIDLG"}, {3, "CLNMFRAQ"},   {4, "CLNMFRAQ"},
        {5, "CLNMRAQ"}, {6, "CLNMRT"}, {7, "CLNM"},  {8, "CLNM"},       {9, "CLNM"},
        {10, "LNMRG"},  {11, "LNG"},   {12, "LNG"},  {13, "CILNPG"},    {14, "L"},
        {15, "VG"},     {16, "VG"},    {17, "LNM"},  {18, "CLNMFRAQp"}, {19, "CLN"},
        {20, ""},       {-1, ""},
    };
    for (const Row& r : rows) {
        SecTypeFields f;
        f.type = r.type;
        EXPECT_EQ(Shown(SecRules_Groups(f)), r.shown) << "type " << r.type;
    }
}

SecTypeFields Pool(int pool_type) {
    SecTypeFields f;
    f.type = kSecTypeMortgageBacked;
    f.pool_type = pool_type;
    f.frequency = 4;  // monthly
    f.record_date = D("2024-03-05");
    f.issue_date = D("2020-01-01");
    f.first_coupon_date = D("2020-02-01");
    f.maturity_date = D("2050-01-01");
    return f;
}

TEST(SecurityRulesTest, PoolWithoutTypeShowsNoFrequencyDelayOrFactors) {
    EXPECT_EQ(Shown(SecRules_Groups(Pool(kMbsTypeNone))), "CLNMRT");
}

TEST(SecurityRulesTest, PoolTypeShowsFrequencyDelayAndFactorsByTheDelay) {
    // Record date 03/05, previous monthly coupon 03/01: one period back is 02/01, 34 days
    // (30/360) from the record's date; two periods back 01/01, 64 days.
    struct Row {
        const char* name;
        int pool_type;
        int delay;  // stated delay (0: the pool type's)
        const char* shown;
    } rows[] = {
        {"GNMA I: 14 days", kMbsTypeGnma1, 0, "CLNMRQTY"},
        {"FHLMC: 44 days reach one period back", kMbsTypeFhlmc, 0, "CLNMRQTYa"},
        {"stated delay 70 reaches two periods", kMbsTypeFnma, 71, "CLNMRQTYab"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SecTypeFields f = Pool(r.pool_type);
        f.delay = r.delay;
        EXPECT_EQ(Shown(SecRules_Groups(f)), r.shown);
    }
}

TEST(SecurityRulesTest, FactorLabelsAreDatesOfPeriodsBack) {
    const auto monthly = SecRules_FactorLabels(D("2024-03-31"), 4);
    EXPECT_EQ(monthly[0], "03/31/2024: ");
    EXPECT_EQ(monthly[1], "02/29/2024: ");
    EXPECT_EQ(monthly[2], "01/31/2024: ");
    const auto semi = SecRules_FactorLabels(D("2024-08-31"), 2);
    EXPECT_EQ(semi[1], "02/29/2024: ");
    EXPECT_EQ(semi[2], "08/31/2023: ");
}

TEST(SecurityRulesTest, DividendTypesAre318Numbers) {
    const std::vector<std::string> types = SecRules_DividendTypes();
    ASSERT_EQ(types.size(), 318u);
    EXPECT_EQ(types.front(), "0");
    EXPECT_EQ(types.back(), "317");
}

TEST(SecurityRulesTest, ShownLastDate) {
    QsipPtr r = Qsip_Make();
    r->date = D("2024-01-15");
    EXPECT_EQ(SecRules_ShownLastDate(*r), D("2024-01-15"));
    r->close.date = D("2024-01-12");
    EXPECT_EQ(SecRules_ShownLastDate(*r), D("2024-01-12"));
    r->price.last.date = D("2024-01-11");
    EXPECT_EQ(SecRules_ShownLastDate(*r), D("2024-01-11"));
}

TEST(SecurityRulesTest, OkNormalisesTheQuotes) {
    struct Row {
        const char* name;
        DateSerial last_date;
        double high, low, close;
        DateSerial close_date;  // before
        DateSerial want_last_date;
        double want_high, want_low, want_close;
        DateSerial want_close_date;
    } rows[] = {
        {"a full quote keeps everything and the close takes its date", D("2024-01-12"), 11, 10,
         10.5, D("2023-01-01"), D("2024-01-12"), 11, 10, 10.5, D("2024-01-12")},
        {"no last date clears high, low and close", 0, 11, 10, 10.5, D("2024-01-12"), 0, 0, 0, 0,
         0},
        {"high and low zero clear the last date; a close keeps its date", D("2024-01-12"), 0, 0,
         10.5, 0, 0, 0, 0, 10.5, D("2024-01-12")},
        {"a zero close loses its date", D("2024-01-12"), 11, 10, 0, D("2024-01-12"),
         D("2024-01-12"), 11, 10, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QsipPtr q = Qsip_Make();
        q->price.last.date = r.last_date;
        q->price.last.high = r.high;
        q->price.last.low = r.low;
        q->close.price = r.close;
        q->close.date = r.close_date;
        q->price.next.date = D("2024-01-16");
        SecRules_NormaliseQuotes(q.get());
        EXPECT_EQ(q->price.last.date, r.want_last_date);
        EXPECT_EQ(q->price.last.high, r.want_high);
        EXPECT_EQ(q->price.last.low, r.want_low);
        EXPECT_EQ(q->close.price, r.want_close);
        EXPECT_EQ(q->close.date, r.want_close_date);
        EXPECT_EQ(q->price.next.date, D("2024-01-16")) << "the next quote as typed";
    }
}

}  // namespace
