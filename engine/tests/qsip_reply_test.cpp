/*
 * Exercises SetQsip, which merges the items of a security reply into a list of records. Most tests
 * build a reply item by item with Reply, pass it to SetQsip with the request date, and read the
 * result back through Fetched, which asks the list for an identifier and a date. A security is
 * held as one undated record, under date 0, plus one record for each stored date, which explains
 * the list counts expected below. When a gather list is passed as well, SetQsip marks in it the
 * securities that have just received their first price. Later tests take replies from the
 * simulator, cut a reply short, store into a portfolio and check the tag tables that the merge
 * relies on.
 */
#include "engine/qsip_reply.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/charge_gather.h"
#include "engine/portfolio.h"
#include "engine/tests/mesg_helpers.h"
#include "engine/tests/record_helpers.h"
#include "engine/train.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"

namespace {

using qmk_test::Day;
using qmk_test::Describe;
using qmk_test::Num;

// One item of a hand-built reply.
struct Put {
    std::uint16_t tag;
    DataWire wire;
    // Only the member that fits the wire type is read: number for shorts and longs, real for
    // doubles, text for strings.
    long number = 0;
    double real = 0.0;
    std::string text;
};
// These one-letter helpers fix the wire type at the call; nothing checks it against the tag, so a
// row has to pick the helper that matches the tag's own type.
Put S(std::uint16_t tag, long n) {
    return {tag, kWireShort, n, 0.0, ""};
}
Put L(std::uint16_t tag, long n) {
    return {tag, kWireLong, n, 0.0, ""};
}
Put T(std::uint16_t tag, std::string text) {
    return {tag, kWireText, 0, 0.0, std::move(text)};
}
Put D(std::uint16_t tag, double x) {
    return {tag, kWireDouble, 0, x, ""};
}

// A security reply: type 4, the identifier and the date when given, then the items.
MesgPtr Reply(const char* identifier, long date, const std::vector<Put>& puts) {
    MesgPtr m = qmk_test::NewMesg(MESG_TYPE_RES_SYMBOL);
    if (identifier != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_SYMBOL, identifier);
    // Any negative date leaves the item out, while 0 is still written as a date. The tests for an
    // absent date rely on this by passing -1.
    if (date >= 0) (void)Mesg_PutLong(m.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date));
    // Items are written in the order of the vector, so a row can control which of two competing
    // tags comes first. The number is narrowed here, which lets 0xFFFF travel as a full 16-bit
    // short.
    for (const Put& p : puts) {
        switch (p.wire) {
            case kWireShort:
                (void)Mesg_PutShort(m.get(), p.tag, static_cast<std::uint16_t>(p.number));
                break;
            case kWireLong:
                (void)Mesg_PutLong(m.get(), p.tag, static_cast<std::uint32_t>(p.number));
                break;
            case kWireText:
                (void)Mesg_PutString(m.get(), p.tag, p.text.c_str());
                break;
            case kWireDouble:
                (void)Mesg_PutDouble(m.get(), p.tag, p.real);
                break;
            case kWireNone:
                break;
        }
    }
    return m;
}

// A security list that frees its records.
class Securities {
public:
    Securities() : list_(List_Make()) {}
    ~Securities() {
        // The records are freed in the destructor body while list_ still holds them; the list
        // itself goes afterwards, as a member.
        for (Qsip* record : List_Items<Qsip>(list_.get())) (void)Qsip_Free(&record);
    }
    // Each copy would free the same records in its destructor, so copying is ruled out.
    Securities(const Securities&) = delete;
    Securities& operator=(const Securities&) = delete;
    List* get() { return list_.get(); }
    int count() { return List_Count(list_.get()); }

    // The fetched record of (identifier, date).
    QsipPtr Fetch(const char* identifier, DateSerial date) {
        // The status of the fetch is dropped on purpose: several tests ask for a date or spelling
        // that was never stored and then expect blank fields in the returned record.
        QsipPtr out = Qsip_Make();
        (void)Qsip_Fetch(out.get(), list_.get(), identifier, date);
        return out;
    }

private:
    ListPtr list_;
};

// Owns the fetched record for the length of a test and forwards the arrow, so that checks read as
// r->name. Where a whole Qsip is needed, as for Describe, use *r.record.
struct Fetched {
    Fetched(Securities& s, const char* identifier, DateSerial date)
        : record(s.Fetch(identifier, date)) {}
    Qsip* operator->() { return record.get(); }
    QsipPtr record;
};

const DateSerial kDay = Day(2024, 3, 15);

// One field of the record fetched for the request date, as text.
using Reader = std::function<std::string(const Qsip&)>;

struct FieldRow {
    const char* name;
    std::vector<Put> puts;
    Reader read;
    std::string expected;
    int marker;  // QsipField set to 1 by the merge, or -1 for fields without a marker
};

// Runs each row against a fresh list, so no field can be left over from the row before. The null
// gather list shows that the merge works without one. A failing ASSERT_EQ returns from this
// function only, which skips the remaining rows of the table but not the rest of the calling test.
void RunFieldRows(const std::vector<FieldRow>& rows) {
    for (const FieldRow& row : rows) {
        Securities list;
        MesgPtr reply = Reply("IBM", kDay, row.puts);
        ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), nullptr), kStatusOk) << row.name;
        Fetched r(list, "IBM", kDay);
        EXPECT_EQ(row.read(*r.record), row.expected) << row.name;
        // Rows with -1 skip this check; indexing the markers with it would read before the array.
        if (row.marker >= 0) {
            EXPECT_EQ(r->markers[row.marker], kQsipMarkService) << row.name << " marker";
        }
    }
}

std::string Str(long n) {
    return std::to_string(n);
}

// Fields that do not depend on a date. They are fetched with kDay all the same, as a dated fetch
// also brings the fields of the undated record. For tag 107 the length of the text picks the check
// digit: 8 characters are completed as a CUSIP, 6 as a SEDOL and 11 as an ISIN, while 9 stay as
// they are. For 03783310, doubling every second character and adding the digits gives
// 0+6+7+7+3+6+1+0 = 30, so the check digit is 0. The 26 letters are cut to 21 and end in U.
TEST(SetQsipTags, StaticFieldsAndBondTerms) {
    const std::string long70(70, 'N');
    const std::string long60(60, 'S');
    RunFieldRows({
        {"120 type",
         {S(120, 3)},
         [](const Qsip& r) { return Str(r.sec_type); },
         "3",
         kQsipFieldType},
        {"120 type is a signed short",
         {S(120, 0xFFFF)},
         [](const Qsip& r) { return Str(r.sec_type); },
         "-1",
         kQsipFieldType},
        {"121 pool type",
         {S(121, 5)},
         [](const Qsip& r) { return Str(r.pool_type); },
         "5",
         kQsipFieldMbsType},
        {"107 CUSIP base gets its digit",
         {T(107, "03783310")},
         [](const Qsip& r) { return std::string(r.cusip); },
         "037833100",
         kQsipFieldCusip},
        {"107 whole CUSIP stays",
         {T(107, "037833100")},
         [](const Qsip& r) { return std::string(r.cusip); },
         "037833100",
         kQsipFieldCusip},
        {"107 SEDOL base gets its digit",
         {T(107, "B0YBKJ")},
         [](const Qsip& r) { return std::string(r.cusip); },
         "B0YBKJ7",
         kQsipFieldCusip},
        {"107 ISIN base gets its digit",
         {T(107, "US037833100")},
         [](const Qsip& r) { return std::string(r.cusip); },
         "US0378331005",
         kQsipFieldCusip},
        {"107 cut to 21",
         {T(107, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
         [](const Qsip& r) { return std::string(r.cusip); },
         "ABCDEFGHIJKLMNOPQRSTU",
         kQsipFieldCusip},
        {"100 name cut to 64",
         {T(100, long70)},
         [](const Qsip& r) { return std::string(r.name); },
         std::string(64, 'N'),
         kQsipFieldName},
        {"105 first description line",
         {T(105, "COM")},
         [](const Qsip& r) {
             // Joins the first three lines, so the two trailing slashes prove that the second and
             // third stay empty.
             return std::string(r.description[0]) + "/" + r.description[1] + "/" + r.description[2];
         },
         "COM//",
         kQsipFieldDescription},
        {"104 source cut to 48",
         {T(104, long60)},
         [](const Qsip& r) { return std::string(r.source); },
         std::string(48, 'S'),
         kQsipFieldSource},
        {"131 issue date",
         {L(131, Day(1993, 11, 30))},
         [](const Qsip& r) { return Str(r.issue_date); },
         Str(Day(1993, 11, 30)),
         kQsipFieldIssueDate},
        {"130 maturity date",
         {L(130, Day(2023, 11, 30))},
         [](const Qsip& r) { return Str(r.maturity_date); },
         Str(Day(2023, 11, 30)),
         kQsipFieldMaturityDate},
        {"132 call date",
         {L(132, Day(2022, 6, 1))},
         [](const Qsip& r) { return Str(r.call_date); },
         Str(Day(2022, 6, 1)),
         kQsipFieldCallDate},
        {"133 first coupon date",
         {L(133, Day(1993, 12, 1))},
         [](const Qsip& r) { return Str(r.first_coupon_date); },
         Str(Day(1993, 12, 1)),
         kQsipFieldFirstCouponDate},
        {"134 rate",
         {D(134, 4.479)},
         [](const Qsip& r) { return Num(r.rate); },
         "4.479",
         kQsipFieldRate},
        {"135 frequency",
         {S(135, 4)},
         [](const Qsip& r) { return Str(r.frequency); },
         "4",
         kQsipFieldFrequency},
        {"136 status",
         {S(136, 2)},
         [](const Qsip& r) { return Str(r.status); },
         "2",
         kQsipFieldStatus},
        {"141 delay",
         {S(141, 45)},
         [](const Qsip& r) { return Str(r.delay); },
         "45",
         kQsipFieldDelay},
        {"223 accrual type",
         {S(223, 7)},
         [](const Qsip& r) { return Str(r.accrual_type); },
         "7",
         -1},
        {"224 put option", {S(224, 1)}, [](const Qsip& r) { return Str(r.put_option); }, "1", -1},
        {"166 split date of a service reply",
         {D(166, 2)},
         [](const Qsip& r) { return Str(r.split_date); },
         Str(Day(1995, 1, 1)),
         -1},
    });
}

// Fields that belong to a date. The rows with an unknown country or currency send a second, valid
// tag and check that tag's marker: the unknown value leaves its field at 0 without stopping the
// rest of the reply. Where 167 and 225 compete for one field, 225 is sent first and still wins, so
// the last item to arrive does not decide.
TEST(SetQsipTags, DatedFields) {
    const std::string long200(200, 'x');
    RunFieldRows({
        {"168 paydown",
         {D(168, 12.5)},
         [](const Qsip& r) { return Num(r.paydown); },
         "12.5",
         kQsipFieldPaydown},
        {"166 split factor",
         {D(166, 2)},
         [](const Qsip& r) { return Num(r.split_factor); },
         "2",
         kQsipFieldSplit},
        {"231 note cut to 128",
         {T(231, long200)},
         [](const Qsip& r) { return std::string(r.note); },
         std::string(128, 'x'),
         kQsipFieldNote},
        {"220 country code",
         {T(220, "CA")},
         [](const Qsip& r) { return Str(r.country); },
         Str(kCountryCanada),
         kQsipFieldCountry},
        {"220 country name",
         {T(220, "Canada")},
         [](const Qsip& r) { return Str(r.country); },
         Str(kCountryCanada),
         kQsipFieldCountry},
        {"220 unknown country",
         {T(220, "Atlantis"), T(219, "CAD")},
         [](const Qsip& r) { return Str(r.country); },
         "0",
         kQsipFieldCurrency},
        {"142 previous coupon",
         {L(142, Day(2024, 3, 1))},
         [](const Qsip& r) { return Str(r.prev_coupon_date); },
         Str(Day(2024, 3, 1)),
         kQsipFieldPreviousCouponDate},
        {"137 factor",
         {D(137, 0.25)},
         [](const Qsip& r) { return Num(r.factors[0]); },
         "0.25",
         kQsipFieldFactor},
        {"138 factor1",
         {D(138, 0.5)},
         [](const Qsip& r) { return Num(r.factors[1]); },
         "0.5",
         kQsipFieldFactor1},
        {"139 factor2",
         {D(139, 0.75)},
         [](const Qsip& r) { return Num(r.factors[2]); },
         "0.75",
         kQsipFieldFactor2},
        {"106 income",
         {D(106, 3)},
         [](const Qsip& r) { return Num(r.income); },
         "3",
         kQsipFieldIncome},
        {"167 trust accrual",
         {D(167, 0.125)},
         [](const Qsip& r) { return Num(r.generic_accrual); },
         "0.125",
         kQsipFieldAccrual},
        {"225 fund accrual",
         {D(225, 0.375)},
         [](const Qsip& r) { return Num(r.generic_accrual); },
         "0.375",
         kQsipFieldAccrual},
        {"167 and 225: 225 wins",
         {D(225, 0.375), D(167, 0.125)},
         [](const Qsip& r) { return Num(r.generic_accrual); },
         "0.375",
         kQsipFieldAccrual},
        {"170 generic value",
         {D(170, 1)},
         [](const Qsip& r) { return Num(r.generic_value); },
         "1",
         kQsipFieldValue},
        {"219 currency",
         {T(219, "EUR")},
         [](const Qsip& r) { return std::string(Currency_GetIso(r.currency, "none")); },
         "EUR",
         kQsipFieldCurrency},
        {"219 unknown currency",
         {T(219, "XYZ"), T(220, "US")},
         [](const Qsip& r) { return Str(r.currency); },
         "0",
         kQsipFieldCountry},
        {"108 and 230 change nothing",
         {D(108, 4), S(230, 1)},
         [](const Qsip& r) { return Describe(r); },
         [] {
             // Builds the expected text from a zeroed record that has only its key filled in.
             // Describe also prints the markers, so the comparison shows that tags 108 and 230 set
             // neither a field nor a marker.
             Qsip empty{};
             Str_Copy(empty.identifier, "IBM", sizeof empty.identifier);
             empty.date = kDay;
             return Describe(empty);
         }(),
         -1},
    });
}

// Eleven tags fill one price block and share a single marker. Both rows send the same reply but
// read different halves of it; the dates, lows and highs of the last and next quotes differ, so
// mixing up the two quotes would show. Tags 228 and 229 lie outside the 201-208 run and carry the
// mode of the last and the next quote.
TEST(SetQsipTags, PriceBlock) {
    const std::vector<Put> price = {
        T(200, "JPY"), L(201, Day(2024, 3, 15)), D(202, 218656.9), D(203, 218660.5569), S(204, 1),
        S(228, 2),     L(205, Day(2024, 3, 18)), D(206, 218655),   D(207, 218659),      S(208, 1),
        S(229, 2)};
    RunFieldRows({
        {"200 price currency", price,
         [](const Qsip& r) { return std::string(Currency_GetIso(r.price.currency, "none")); },
         "JPY", kQsipFieldPrice},
        {"201-204, 228 last quote", price,
         [](const Qsip& r) {
             // All five members go into one string, so a value that lands in the wrong member
             // changes the text even if the others are right.
             const QsipQuote& q = r.price.last;
             return Str(q.date) + " " + Num(q.low) + " " + Num(q.high) + " " + Str(q.kind) + " " +
                    Str(q.mode);
         },
         Str(Day(2024, 3, 15)) + " 218656.9 218660.5569 1 2", kQsipFieldPrice},
        {"205-208, 229 next quote", price,
         [](const Qsip& r) {
             const QsipQuote& q = r.price.next;
             return Str(q.date) + " " + Num(q.low) + " " + Num(q.high) + " " + Str(q.kind) + " " +
                    Str(q.mode);
         },
         Str(Day(2024, 3, 18)) + " 218655 218659 1 2", kQsipFieldPrice},
    });
}

// Currency, date and price of the close arrive as three tags and share one marker, separate from
// that of the price block.
TEST(SetQsipTags, CloseBlock) {
    RunFieldRows({
        {"209-211 close",
         {T(209, "GBP"), L(210, Day(2024, 3, 15)), D(211, 99.5)},
         [](const Qsip& r) {
             return std::string(Currency_GetIso(r.close.currency, "none")) + " " +
                    Str(r.close.date) + " " + Num(r.close.price);
         },
         "GBP " + Str(Day(2024, 3, 15)) + " 99.5",
         kQsipFieldClose},
    });
}

// One reply describes one dividend, and the first goes to slot 0. The expected text ends in "128
// 0": the note of 150 characters is cut to 128, and the ex-date of slot 1 is still 0, so nothing
// spilled into the next slot.
TEST(SetQsipTags, DividendSlot) {
    RunFieldRows({
        {"212-222 first dividend in slot 0",
         {L(212, Day(2024, 3, 9)), L(213, Day(2024, 3, 12)), L(214, Day(2024, 3, 14)), S(215, 6),
          D(216, 2.46), D(217, 0.5), T(218, "EUR"), S(221, 3), T(222, std::string(150, 'n'))},
         [](const Qsip& r) {
             const QsipDividend& d = r.dividends[0];
             return Str(d.ex_date) + " " + Str(d.record_date) + " " + Str(d.pay_date) + " " +
                    Str(d.kind) + " " + Num(d.amount) + " " + Num(d.principal) + " " +
                    Currency_GetIso(d.currency, "none") + " " + Str(d.flag) + " " +
                    Str(std::strlen(d.note)) + " " + Str(r.dividends[1].ex_date);
         },
         Str(Day(2024, 3, 9)) + " " + Str(Day(2024, 3, 12)) + " " + Str(Day(2024, 3, 14)) +
             " 6 2.46 0.5 EUR 3 128 0",
         kQsipFieldDividend},
    });
}

// A reply must name its security and its date before anything is stored. The symbol is checked
// first, which is why the row lacking both reports the symbol. Each reply also carries a name and
// a price, so the empty list and gather list prove that a refused reply leaves no partial data.
TEST(SetQsip, MissingSymbolOrDateFails) {
    struct Row {
        const char* name;
        const char* identifier;
        long date;
        const char* message;
    } rows[] = {
        {"no symbol", nullptr, kDay, "MESG_TYPE_RES_SYMBOL without MESG_TAG_SYMBOL"},
        {"no date", "IBM", -1, "MESG_TYPE_RES_SYMBOL without MESG_TAG_DATE"},
        {"neither", nullptr, -1, "MESG_TYPE_RES_SYMBOL without MESG_TAG_SYMBOL"},
    };
    for (const Row& row : rows) {
        Securities list;
        ChargeGatherList gather;
        MesgPtr reply = Reply(row.identifier, row.date, {T(100, "NAME"), D(202, 5)});
        EXPECT_EQ(SetQsip(reply.get(), kDay, list.get(), &gather), kStatusAppError) << row.name;
        EXPECT_STREQ(Status_GetText(kStatusAppError), row.message) << row.name;
        EXPECT_EQ(list.count(), 0) << row.name;
        EXPECT_TRUE(gather.dates.empty()) << row.name;
    }
    Securities list;
    // A null message is a caller's error and has its own status, distinct from that of a reply
    // lacking a required item.
    EXPECT_EQ(SetQsip(nullptr, kDay, list.get(), nullptr), kStatusBadArgument);
}

// Stores a record by hand as a user would have edited it.
void StoreUserRecord(Securities& list, const char* identifier, DateSerial date,
                     const std::function<void(Qsip&)>& fill) {
    // Starts from what the list already holds, so fill only has to set the members a test cares
    // about.
    const QsipPtr r = list.Fetch(identifier, date);
    fill(*r);
    // The merge sets the user mark on the fields, which lets tests tell them from those marked by
    // the service.
    ASSERT_EQ(Qsip_Merge(r.get(), list.get(), kQsipMarkUser), kStatusOk);
}

// Even a reply without further items completes a stored CUSIP: 45920010 becomes 459200101 and its
// marker changes from user to service. Every other part of the description must stay equal, so the
// expected text is made by editing the text taken before the merge.
TEST(SetQsip, SymbolAndDateOnlyChangeTheCusipDigitAndItsMarker) {
    Securities list;
    StoreUserRecord(list, "IBM", kDay, [](Qsip& r) {
        Str_Copy(r.cusip, "45920010", sizeof r.cusip);
        Str_Copy(r.name, "INTL BUSINESS MACHINES", sizeof r.name);
        r.sec_type = 1;
        r.price.last.date = kDay;
        r.price.last.low = 180.25;
        r.dividends[0].ex_date = Day(2024, 3, 8);
        r.currency = kCurrencyUsd;
    });
    Fetched before(list, "IBM", kDay);
    std::string expected = Describe(*before.record);
    ASSERT_NE(expected.find("|cusip 45920010|"), std::string::npos);
    ASSERT_EQ(before->markers[kQsipFieldCusip], kQsipMarkUser);
    // The replaced piece is 16 characters long, both bars included: 1 + 5 + 1 + 8 + 1.
    expected.replace(expected.find("|cusip 45920010|"), 16, "|cusip 459200101|");
    // The CUSIP marker is the fourth number after "markers".
    const size_t markers = expected.find("|markers") + 8;
    // Starts on the blank after the word "markers". Each pass moves to the character behind the
    // next blank, so the first pass lands on marker 0 and the last on marker kQsipFieldCusip.
    // Overwriting one character is enough only while the markers are single digits.
    size_t at = markers;
    for (int i = 0; i <= kQsipFieldCusip; ++i) at = expected.find(' ', at) + 1;
    expected[at] = '1';

    ChargeGatherList gather;
    MesgPtr reply = Reply("IBM", kDay, {});
    ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), &gather), kStatusOk);
    Fetched after(list, "IBM", kDay);
    EXPECT_EQ(Describe(*after.record), expected);
    EXPECT_TRUE(gather.dates.empty()) << "nothing newly priced";
    // The undated and the dated record of IBM, both already there before the reply.
    EXPECT_EQ(list.count(), 2);
}

// A request date of 0 asks for static data only, whatever date the reply itself carries. Name,
// type and country are stored; the quote, the dividend and the factor are dropped.
TEST(SetQsip, StaticBatchDropsDatedTags) {
    Securities list;
    ChargeGatherList gather;
    MesgPtr reply = Reply("IBM", kDay,
                          {T(100, "LFHOMN"), S(120, 1), L(201, kDay), D(202, 257.3496),
                           L(212, Day(2024, 3, 9)), D(216, 2.46), D(137, 0.5), T(220, "US")});
    ASSERT_EQ(SetQsip(reply.get(), 0, list.get(), &gather), kStatusOk);
    EXPECT_EQ(list.count(), 1) << "only the undated record";
    Fetched r(list, "IBM", 0);
    EXPECT_STREQ(r->name, "LFHOMN");
    EXPECT_EQ(r->sec_type, 1);
    EXPECT_EQ(r->country, kCountryUnitedStates) << "country is kept in both kinds of record";
    EXPECT_EQ(r->price.last.low, 0.0);
    EXPECT_EQ(r->dividends[0].ex_date, 0);
    EXPECT_EQ(r->factors[0], 0.0);
    // Asks for the reply's own date as well, to show that the dropped price did not end up in a
    // dated record there.
    Fetched dated(list, "IBM", kDay);
    EXPECT_EQ(dated->price.last.low, 0.0);
}

// The reply is dated March 15 but was requested for March 16. The price is found under the 16th,
// where the caller will look for it, and asking for the 15th gives none. The two records counted
// are the undated one and the one for the 16th.
TEST(SetQsip, StoredUnderTheRequestDateNotTheRepliesDate) {
    Securities list;
    const DateSerial asked = Day(2024, 3, 16);
    MesgPtr reply = Reply("IBM", Day(2024, 3, 15), {L(201, Day(2024, 3, 15)), D(202, 257.3496)});
    ASSERT_EQ(SetQsip(reply.get(), asked, list.get(), nullptr), kStatusOk);
    Fetched wanted(list, "IBM", asked);
    EXPECT_EQ(wanted->price.last.low, 257.3496);
    Fetched other(list, "IBM", Day(2024, 3, 15));
    EXPECT_EQ(other->price.last.low, 0.0);
    EXPECT_EQ(list.count(), 2);
}

// There are four slots. Replies 1 to 4 fill slots 0 to 3 in order of arrival; the fifth finds no
// free slot and overwrites slot 3, so March 4 is lost and the days read 1, 2, 3, 5.
TEST(SetQsip, FiveDividendsFillThreeSlotsThenTheLastWinsSlotThree) {
    Securities list;
    for (int i = 1; i <= 5; ++i) {
        MesgPtr reply = Reply("IBM", kDay, {L(212, Day(2024, 3, i)), D(216, i)});
        ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), nullptr), kStatusOk);
    }
    Fetched r(list, "IBM", kDay);
    const int expected_day[4] = {1, 2, 3, 5};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(r->dividends[slot].ex_date, Day(2024, 3, expected_day[slot])) << "slot " << slot;
        EXPECT_EQ(r->dividends[slot].amount, expected_day[slot]) << "slot " << slot;
    }
}

// The presence of tag 166 sets the fixed split date of January 1, 1995; the value of the factor
// plays no part.
TEST(SetQsip, SplitDateSetEvenForFactorZero) {
    Securities list;
    MesgPtr reply = Reply("IBM", kDay, {D(166, 0)});
    ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), nullptr), kStatusOk);
    Fetched r(list, "IBM", kDay);
    EXPECT_EQ(r->split_date, Day(1995, 1, 1));
    EXPECT_EQ(r->split_factor, 0.0);
}

// Security type 18 is a certificate of deposit and accrual type 2 is ActualActual. When tag 223
// brings a 2 for such a security, 3 is stored instead, whether the type comes in the same reply or
// was stored earlier. A 2 that is already in the record stays, as do other accrual values, and a
// reply without tag 223 converts nothing.
TEST(SetQsip, CertificateOfDepositAccrual) {
    struct Row {
        const char* name;
        int stored_type;  // 0: nothing stored before
        int stored_accrual;
        std::vector<Put> puts;
        int expected;
    } rows[] = {
        {"type and ActualActual in one reply", 0, 0, {S(120, 18), S(223, 2)}, 3},
        {"ActualActual arrives for a stored CD", 18, 0, {S(223, 2)}, 3},
        {"user's ActualActual kept", 18, 2, {S(223, 2)}, 2},
        {"no accrual tag keeps the user's", 18, 2, {D(134, 5)}, 2},
        {"another type keeps ActualActual", 0, 0, {S(120, 3), S(223, 2)}, 2},
        {"a CD's other accrual type stays", 0, 0, {S(120, 18), S(223, 7)}, 7},
        {"type turned CD over a stored ActualActual", 3, 2, {S(120, 18)}, 2},
    };
    for (const Row& row : rows) {
        Securities list;
        if (row.stored_type != 0) {
            StoreUserRecord(list, "CD1", 0, [&row](Qsip& r) {
                r.sec_type = row.stored_type;
                r.accrual_type = row.stored_accrual;
            });
        }
        MesgPtr reply = Reply("CD1", kDay, row.puts);
        ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), nullptr), kStatusOk) << row.name;
        // Reads the undated record although the reply was stored for kDay, since accrual type is
        // one of the fields kept without a date.
        Fetched r(list, "CD1", 0);
        EXPECT_EQ(r->accrual_type, row.expected) << row.name;
    }
}

// Returns null both for a date without entries and for an index past the end, so a test can ask
// whether an entry exists. The pointer refers into the entry vector and must not be used after
// another entry is added.
const ChargeEntry* Entry(const ChargeGatherList& g, DateSerial date, int index) {
    const ChargeDate* d = Eval_FindChargeDate(&g, date);
    if (d == nullptr || index >= static_cast<int>(d->entries.size())) return nullptr;
    return &d->entries[index];
}

// A security counts as newly priced when its stored price was 0 and the reply brings a real one.
// For the low, the security type must also differ from the gather list's excluded type; for the
// close, that type does not matter. With type 6 excluded, a pool of type 6 is not marked by a low
// of 10 but is marked by a close of 7. Type 0 is caught by an excluded type of 0, so a security
// whose type is unknown gets no mark from its low.
TEST(SetQsip, NewlyPricedMarks) {
    struct Row {
        const char* name;
        double stored_low;
        double stored_close;
        int type;
        int excluded;
        std::vector<Put> puts;
        bool marked;
    } rows[] = {
        {"first low", 0, 0, 1, 0, {D(202, 10)}, true},
        {"low already there", 5, 0, 1, 0, {D(202, 10)}, false},
        {"low of 0 arriving", 0, 0, 1, 0, {D(202, 0)}, false},
        {"type 0 is excluded by default", 0, 0, 0, 0, {D(202, 10)}, false},
        {"excluded mortgage pool", 0, 0, 6, 6, {D(202, 10)}, false},
        {"stock while pools are excluded", 0, 0, 1, 6, {D(202, 10)}, true},
        {"first close", 0, 0, 1, 0, {D(211, 7)}, true},
        {"first close of an excluded type", 0, 0, 6, 6, {D(211, 7)}, true},
        {"close already there", 0, 4, 1, 0, {D(211, 7)}, false},
        {"no price tags", 0, 0, 1, 0, {T(100, "NAME")}, false},
    };
    for (const Row& row : rows) {
        Securities list;
        StoreUserRecord(list, "IBM", kDay, [&row](Qsip& r) {
            r.sec_type = row.type;
            r.price.last.low = row.stored_low;
            if (row.stored_low != 0) r.price.last.date = kDay;
            r.close.price = row.stored_close;
        });
        ChargeGatherList gather;
        gather.excluded_type = row.excluded;
        MesgPtr reply = Reply("IBM", kDay, row.puts);
        ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), &gather), kStatusOk) << row.name;
        const ChargeEntry* e = Entry(gather, kDay, 0);
        EXPECT_EQ(e != nullptr, row.marked) << row.name;
        if (e != nullptr) {
            EXPECT_STREQ(e->identifier, "IBM") << row.name;
            EXPECT_EQ(e->priced, kChargePriced) << row.name;
            // An entry made by the mark itself carries no extraction flag; only noting a charge
            // sets that.
            EXPECT_EQ(e->extraction, 0) << row.name;
        }
    }
}

// Noting a charge appends an entry even if the identifier is already there, so the list starts as
// OTHER, IBM, IBM. The mark goes to the first IBM at index 1 and keeps its extraction flag. Low
// and close both arrive for the first time, yet the list stays at three entries.
TEST(SetQsip, PricedMarkGoesToTheFirstNotedEntry) {
    Securities list;
    ChargeGatherList gather;
    ASSERT_EQ(Eval_NoteCharge(&gather, "OTHER", kDay, 0), kStatusOk);
    ASSERT_EQ(Eval_NoteCharge(&gather, "IBM", kDay, 1), kStatusOk);
    ASSERT_EQ(Eval_NoteCharge(&gather, "IBM", kDay, 0), kStatusOk);
    MesgPtr reply = Reply("IBM", kDay, {S(120, 1), D(202, 10), D(211, 9)});
    ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), &gather), kStatusOk);
    const ChargeDate* d = Eval_FindChargeDate(&gather, kDay);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->entries.size(), 3u) << "marked, not appended";
    EXPECT_EQ(d->entries[0].priced, 0);
    EXPECT_EQ(d->entries[1].priced, kChargePriced);
    EXPECT_EQ(d->entries[1].extraction, kChargeExtraction);
    EXPECT_EQ(d->entries[2].priced, 0);
}

// Entries compare on their first 20 characters: option symbols that differ only after them
// share an entry, and a date keeps its own entries.
TEST(ChargeGather, MarksCompareTheFirstTwentyCharacters) {
    ChargeGatherList gather;
    // This symbol has 21 characters. The next two calls pass one that differs only in the last
    // character and one cut to 20, and both match it. The one with 19 characters differs within
    // the compared part and gets an entry of its own; the same symbol one day later goes to that
    // day's entries.
    ASSERT_EQ(Eval_NoteCharge(&gather, "ABC   240119C00050000", kDay, 0), kStatusOk);
    ASSERT_EQ(Eval_MarkPriced(&gather, "ABC   240119C00050001", kDay), kStatusOk);
    ASSERT_EQ(Eval_MarkPriced(&gather, "ABC   240119C0005000", kDay), kStatusOk);
    ASSERT_EQ(Eval_MarkPriced(&gather, "ABC   240119C000500", kDay), kStatusOk);
    ASSERT_EQ(Eval_MarkPriced(&gather, "ABC   240119C00050000", kDay + 1), kStatusOk);
    const ChargeDate* d = Eval_FindChargeDate(&gather, kDay);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->entries.size(), 2u);
    EXPECT_EQ(d->entries[0].priced, kChargePriced);
    EXPECT_STREQ(d->entries[1].identifier, "ABC   240119C000500");
    EXPECT_EQ(d->entries[1].priced, kChargePriced);
    const ChargeDate* next = Eval_FindChargeDate(&gather, kDay + 1);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->entries.size(), 1u);
    EXPECT_EQ(next->entries[0].extraction, 0);
}

// A reply whose identifier is in lower case reaches a record only under that spelling; the
// simulator answers with the normalised one, so a lot typed in lower case never gets its data.
TEST(SetQsip, RepliesAreStoredUnderTheRepliesIdentifier) {
    Securities list;
    MesgPtr request = qmk_test::SymbolRequest("ibm", kDay, {kWantName, kWantPrice});
    std::vector<MesgPtr> replies;
    ASSERT_EQ(Train_Reply(request.get(), &replies), kStatusOk);
    // One request may be answered by several messages, so each is merged in turn into the same
    // record.
    for (const MesgPtr& reply : replies) {
        ASSERT_EQ(SetQsip(reply.get(), kDay, list.get(), nullptr), kStatusOk);
    }
    Fetched upper(list, "IBM", kDay);
    EXPECT_STREQ(upper->name, "LFHOMN");
    EXPECT_EQ(upper->price.last.low, 257.3496);
    Fetched lower(list, "ibm", kDay);
    EXPECT_STREQ(lower->name, "");
    EXPECT_EQ(lower->price.last.low, 0.0);
}

// Every answer of the simulator lands in the field its tags name.
TEST(SetQsip, SimulatorRepliesFillTheRecord) {
    Securities list;
    ChargeGatherList gather;
    MesgPtr request = qmk_test::SymbolRequest(
        "912828A59", Day(2010, 1, 1),
        {0, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 21, 22, 23, 25, 28, 29, 30, 31, 32, 33});
    std::vector<MesgPtr> replies;
    ASSERT_EQ(Train_Reply(request.get(), &replies), kStatusOk);
    for (const MesgPtr& reply : replies) {
        ASSERT_EQ(SetQsip(reply.get(), Day(2010, 1, 1), list.get(), &gather), kStatusOk);
    }
    Fetched r(list, "912828A59", Day(2010, 1, 1));
    EXPECT_STREQ(r->name, "MADA YAFA");
    EXPECT_STREQ(r->cusip, "912828A59");
    EXPECT_EQ(r->sec_type, 6);
    EXPECT_EQ(r->pool_type, 4);
    EXPECT_EQ(r->delay, 60);
    EXPECT_EQ(r->issue_date, Day(1993, 11, 30));
    EXPECT_EQ(r->maturity_date, Day(2023, 11, 30));
    EXPECT_EQ(r->first_coupon_date, Day(1993, 12, 1));
    EXPECT_EQ(r->prev_coupon_date, Day(2010, 1, 1));
    EXPECT_EQ(r->rate, 4.479);
    EXPECT_EQ(r->frequency, 4);
    EXPECT_EQ(r->accrual_type, 2);
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->country, kCountryUnitedStates);
    EXPECT_EQ(r->currency, kCurrencyUsd);
    EXPECT_EQ(r->price.currency, kCurrencyUsd);
    EXPECT_EQ(r->close.currency, kCurrencyUsd);
    EXPECT_NE(r->price.last.low, 0.0);
    // The simulator answers both price and close here, with the same figure.
    EXPECT_EQ(r->close.price, r->price.last.low);
    // The expected factor is the share of the term still to run. From January 1, 2010 to maturity
    // on November 30, 2023 are 5081 days, and from issue on November 30, 1993 to maturity are
    // 10957, which gives about 0.4637.
    EXPECT_NEAR(r->factors[0], 5081.0 / 10957, 1e-10);
    EXPECT_EQ(r->generic_value, 1.0);
    for (int field : {kQsipFieldType, kQsipFieldName, kQsipFieldCusip, kQsipFieldPrice,
                      kQsipFieldClose, kQsipFieldFactor, kQsipFieldRate, kQsipFieldDelay}) {
        EXPECT_EQ(r->markers[field], kQsipMarkService) << "field " << field;
    }
    const ChargeEntry* e = Entry(gather, Day(2010, 1, 1), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->identifier, "912828A59");
    EXPECT_EQ(Entry(gather, Day(2010, 1, 1), 1), nullptr) << "price and close mark one entry";
}

TEST(SetQsip, TruncatedReplyReadsTheCompleteItemsOnly) {
    // The type goes last so that the cut hits it alone; name and price before it stay whole and
    // must still be stored.
    MesgPtr full = Reply("IBM", kDay, {T(100, "LFHOMN"), D(202, 10), S(120, 1)});
    std::vector<std::uint8_t> bytes = qmk_test::Bytes(full.get());
    // Cut inside the last item (type 120): its head and one value byte stay.
    bytes.resize(bytes.size() - 3);
    Mesg* raw = nullptr;
    // This call reports success with a nonzero value, so the check is against 0 and not for
    // kStatusOk.
    ASSERT_NE(Mesg_CreateFromBuffer(&raw, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
              0);
    MesgPtr cut(raw);
    Securities list;
    ASSERT_EQ(SetQsip(cut.get(), kDay, list.get(), nullptr), kStatusOk);
    Fetched r(list, "IBM", kDay);
    EXPECT_STREQ(r->name, "LFHOMN");
    EXPECT_EQ(r->price.last.low, 10.0);
    EXPECT_EQ(r->sec_type, 0);
}

// The overload for a portfolio stores into its securities list and uses the gather list of the
// running evaluation, if there is one. The first reply arrives without such a list and is stored
// anyway, as two records. The second arrives after the list was created, so its first close is
// marked there, and the count rises to four.
TEST(SetQsip, IntoAPortfolioWithTheEvaluationsGatherList) {
    Portfolio* portfolio = nullptr;
    ASSERT_EQ(Port_Create(&portfolio), kStatusOk);
    MesgPtr reply = Reply("IBM", kDay, {S(120, 1), L(201, kDay), D(202, 257.3496)});

    // Between evaluations there is no gather list: the record is stored all the same.
    ASSERT_EQ(Eval_GetGatherList(), nullptr);
    ASSERT_EQ(SetQsip(reply.get(), kDay, portfolio), kStatusOk);
    EXPECT_EQ(List_Count(portfolio->securities), 2);

    ChargeGatherList* gather = Eval_CreateGatherList();
    MesgPtr other = Reply("0263494", kDay, {S(120, 1), D(211, 10)});
    ASSERT_EQ(SetQsip(other.get(), kDay, portfolio), kStatusOk);
    const ChargeEntry* e = Entry(*gather, kDay, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->identifier, "0263494");
    EXPECT_EQ(List_Count(portfolio->securities), 4);
    // The gather list ends here, so neither gather nor e may be used from this point on.
    Eval_DiscardGatherList();
    EXPECT_EQ(Eval_GetGatherList(), nullptr);

    // The cast makes the null a Portfolio pointer, so that the portfolio overload is the one
    // tested.
    EXPECT_EQ(SetQsip(reply.get(), kDay, static_cast<Portfolio*>(nullptr)), kStatusBadArgument);
    ASSERT_EQ(Port_Destroy(&portfolio), kStatusOk);
}

// Checks the two tables that have to agree: the wire type of each tag, and the tags that answer
// each wanted item. kWireNone stands for a tag that is not read. Tags 108 and 230 do have a wire
// type although the merge stores nothing for them.
TEST(DataTags, WireTypesAndWantTable) {
    struct Row {
        int tag;
        DataWire wire;
    } rows[] = {{100, kWireText},   {107, kWireText},   {120, kWireShort}, {130, kWireLong},
                {134, kWireDouble}, {166, kWireDouble}, {200, kWireText},  {202, kWireDouble},
                {204, kWireShort},  {212, kWireLong},   {220, kWireText},  {225, kWireDouble},
                {231, kWireText},   {108, kWireDouble}, {230, kWireShort}, {101, kWireNone},
                {150, kWireNone},   {3, kWireNone},     {232, kWireNone}};
    for (const Row& row : rows) EXPECT_EQ(DataTag_GetWire(row.tag), row.wire) << row.tag;

    // The tag lists end with 0. The function has to return a list even for positions such as -1
    // and 38, because the loop reads the first element without a null check.
    auto tags = [](int byte) {
        std::vector<int> out;
        for (const std::uint16_t* t = Want_GetAnsweringTags(byte); *t != 0; ++t) out.push_back(*t);
        return out;
    };
    EXPECT_EQ(tags(kWantName), std::vector<int>{100});
    EXPECT_EQ(tags(kWantType), (std::vector<int>{120, 121}));
    EXPECT_EQ(tags(kWantClose), (std::vector<int>{209, 210, 211}));
    // Eleven tags, the same number that the price block test sends.
    EXPECT_EQ(tags(kWantPrice).size(), 11u);
    EXPECT_EQ(tags(kWantForeignFrequency), std::vector<int>{135});
    EXPECT_EQ(tags(kWantFundFrequency), std::vector<int>{135});
    for (int never : {3, 16, 17, 26, 27, 37, -1, 38}) {
        EXPECT_TRUE(tags(never).empty()) << never;
    }
    // Every answering tag is one SetQsip reads.
    for (int byte = 0; byte < kWantSize; ++byte) {
        for (int tag : tags(byte)) EXPECT_NE(DataTag_GetWire(tag), kWireNone) << tag;
    }
}

}  // namespace
