// The data passes: which securities get a request, with which want bytes and dates, checked on
// the messages handed on (the simulator answers them); and a portfolio of mixed security kinds
// evaluated pass by pass through the simulator and through a server on loopback.
#include "engine/eval_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/calc_accrual.h"
#include "engine/eval_requests.h"
#include "engine/tests/eval_helpers.h"
#include "foundation/calendar.h"
#include "foundation/reftables.h"

namespace {

using eval_test::AcceptLogOn;
using eval_test::Book;
using eval_test::EvalTest;
using eval_test::Iso;
using eval_test::SendLog;
using qmk_test::Day;
using qmk_test::TrainPeer;

using Lines = std::vector<std::string>;
using Fill = std::function<void(Qsip&)>;

// The weekday matters to the cases below: kDate - 1 is a Thursday, the day after is a Saturday,
// and kDate + 3 is the Monday used as the date of a next quote.
const DateSerial kDate = Day(2024, 3, 15);  // a Friday

class EvalPasses : public EvalTest {};

// Static fields of a security: type and country, then whatever fill changes.
Fill Static(int type, int country, Fill more = nullptr) {
    // Captures by value, because the returned function runs after the arguments of Static are
    // gone. The extra fill runs last, so it may also overwrite the type or country set before it.
    return [type, country, more](Qsip& r) {
        r.sec_type = type;
        r.country = country;
        if (more) more(r);
    };
}

// Fills the eight fields behind the eight bytes a US corporate bond is asked for, so such a bond
// needs no request afterwards. The put option of a certificate of deposit is not among them, which
// is why byte 33 is still asked in that row.
void FillBond(Qsip& r) {
    r.maturity_date = Day(2030, 1, 1);
    r.issue_date = Day(2020, 1, 1);
    r.call_date = Day(2028, 1, 1);
    r.first_coupon_date = Day(2020, 7, 1);
    r.rate = 4.5;
    r.accrual_type = 2;
    r.frequency = 2;
    r.status = 1;
}

// Each row stores one security, runs the bond pass and compares the non-zero want bytes, written
// as position=value. The type picks the basic set of bytes and the country changes it: where byte
// 11 is asked for the US or Canada, another country or none gets byte 35 instead. A field that is
// already filled drops its byte.
TEST_F(EvalPasses, BondBytesBySecurityTypeAndCountry) {
    const int us = kCountryUnitedStates;
    const int ca = kCountryCanada;
    const int gb = Country_FromText("GB");
    // Country 0 stands for no country, so a failed lookup would quietly turn the United Kingdom
    // rows into copies of the row without a country.
    ASSERT_NE(gb, 0);
    const struct {
        const char* name;
        const char* id;
        Fill fill;
        const char* want;  // null: no request at all
    } rows[] = {
        {"corporate, US", "C1", Static(3, us), "6=1,7=1,8=1,9=1,10=1,11=1,12=1,32=1"},
        {"municipal, Canada", "M1", Static(4, ca), "6=1,7=1,8=1,9=1,10=1,11=1,12=1,32=1"},
        {"corporate, United Kingdom", "C2", Static(3, gb), "6=1,7=1,8=1,9=1,10=1,12=1,32=1,35=1"},
        {"corporate, no country", "C3", Static(3, 0), "6=1,7=1,8=1,9=1,10=1,12=1,32=1,35=1"},
        {"agency note 3134A, US", "3134A4KX1", Static(5, us), "6=1,7=1,8=1,9=1,10=1,11=1,32=1"},
        {"Treasury note, US", "912828A59", Static(5, us), "6=1,7=1,8=1,9=1,10=1,32=1"},
        {"agency note 3134A, UK", "3134A4KX1", Static(5, gb), "6=1,7=1,8=1,9=1,10=1,32=1,35=1"},
        {"mortgage pool, US", "P1", Static(6, us), "6=1,7=1,10=1,11=1,29=1"},
        {"mortgage pool, UK", "P2", Static(6, gb), "6=1,7=1,10=1,29=1,35=1"},
        {"Treasury bill", "B1", Static(7, us), "6=1,7=1"},
        {"savings bond 8", "S8", Static(8, us), "6=1,7=1"},
        {"savings bond 9", "S9", Static(9, us), "6=1,7=1"},
        {"savings note", "S17", Static(17, us), "6=1,7=1"},
        {"certificate of deposit", "CD", Static(18, us),
         "6=1,7=1,8=1,9=1,10=1,11=1,12=1,32=1,33=1"},
        {"mutual fund, US", "F1", Static(2, us), "36=1"},
        {"mutual fund, Canada", "F2", Static(2, ca), "36=1"},
        {"mutual fund, UK", "F3", Static(2, gb), nullptr},
        {"stock", "S1", Static(1, us), nullptr},
        {"complete corporate bond", "C4", Static(3, us, FillBond), nullptr},
        {"certificate with all but the put option", "CD2", Static(18, us, FillBond), "33=1"},
        {"corporate without maturity and rate", "C5",
         Static(3, us,
                [](Qsip& r) {
                    // Filling the whole bond and then clearing two fields shows that zero counts
                    // as missing, field by field: only bytes 6 and 10 come back.
                    FillBond(r);
                    r.maturity_date = 0;
                    r.rate = 0;
                }),
         "6=1,10=1"},
        {"pool with frequency and delay", "P3",
         Static(6, us,
                [](Qsip& r) {
                    // Compared with the empty US pool, which is asked for 6, 7, 10, 11 and 29, a
                    // known frequency and delay take away 11 and 29.
                    r.frequency = 4;
                    r.delay = 44;
                }),
         "6=1,7=1,10=1"},
    };
    for (const auto& row : rows) {
        // A new portfolio for each row keeps records apart; 3134A4KX1 appears twice with different
        // countries, and a shared portfolio would carry fields over from the first row to the
        // second.
        Book book(kPortKindTraining);
        // At the pass's date: the country is a dated field.
        book.Put(row.id, kDate, row.fill);
        book.SetIds({row.id});
        SendLog sent;
        EXPECT_EQ(GetQsipBond(book.ids(), kDate, book.get()), kStatusOk) << row.name;
        // END closes a batch and is sent only when the batch holds a request, so a security that
        // needs nothing leaves the log empty instead of holding a lone END.
        const Lines expected =
            row.want == nullptr
                ? Lines{}
                : Lines{std::string("REQ ") + row.id + " 2024-03-15 want " + row.want, "END"};
        EXPECT_EQ(sent.lines(), expected) << row.name;
    }
}

// A price is asked when there is no quote, when the last quote is of a trading day between
// 2001-09-10 and 2001-09-17, both excluded, or when a fund reported to NASDAQ lacks the quote of
// the latest trading day. Any other old quote is kept, even one of 2019. Funds ask with value 2 in
// byte 2, stocks and bonds with value 1, and the types 0, 10 and 16 are not asked at all.
TEST_F(EvalPasses, PriceRule) {
    // On a Saturday the Friday quote is still the latest a NASDAQ fund can have, so it is kept,
    // while a Thursday quote is asked again.
    const DateSerial saturday = Day(2024, 3, 16);
    // The stored source text selects the stricter fund rule. The NOTDAQ row differs from it in a
    // few letters only and keeps its quote of the day before.
    const char* nasdaq = "Mutual Fund values reported to NASDAQ";
    const struct {
        const char* name;
        int type;
        const char* source;
        DateSerial last;
        DateSerial date;
        const char* want;  // null: no request
    } rows[] = {
        {"stock without quote", 1, "", 0, kDate, "2=1"},
        {"stock quoted 2001-09-12", 1, "", Day(2001, 9, 12), kDate, "2=1"},
        {"stock quoted 2001-09-14", 1, "", Day(2001, 9, 14), kDate, "2=1"},
        {"stock quoted 2001-09-15, a Saturday", 1, "", Day(2001, 9, 15), kDate, nullptr},
        {"stock quoted 2001-09-10", 1, "", Day(2001, 9, 10), kDate, nullptr},
        {"stock quoted 2001-09-17", 1, "", Day(2001, 9, 17), kDate, nullptr},
        {"stock with an old quote", 1, "", Day(2019, 6, 3), kDate, nullptr},
        {"bond without quote", 3, "", 0, kDate, "2=1"},
        {"fund without quote", 2, "", 0, kDate, "2=2"},
        {"NASDAQ fund quoted the day before", 2, nasdaq, kDate - 1, kDate, "2=2"},
        {"NASDAQ fund quoted on the date", 2, nasdaq, kDate, kDate, nullptr},
        {"NASDAQ fund quoted Friday, asked Saturday", 2, nasdaq, kDate, saturday, nullptr},
        {"NASDAQ fund quoted Thursday, asked Saturday", 2, nasdaq, kDate - 1, saturday, "2=2"},
        {"other fund quoted the day before", 2, "Mutual Fund values reported to NOTDAQ", kDate - 1,
         kDate, nullptr},
        {"fund quoted 2001-09-12", 2, "", Day(2001, 9, 12), kDate, "2=2"},
        {"unknown type", 0, "", 0, kDate, nullptr},
        {"text and shares", 16, "", 0, kDate, nullptr},
        {"type 10", 10, "", 0, kDate, nullptr},
    };
    for (const auto& row : rows) {
        Book book(kPortKindTraining);
        // Type and source go into the undated record and the quote below into the dated one; the
        // pass sees both when it fetches the security at its date.
        book.Put("X", 0, [&](Qsip& r) {
            r.sec_type = row.type;
            std::snprintf(r.source, sizeof r.source, "%s", row.source);
        });
        if (row.last != 0) {
            // The quote is stored under the date of the pass, while price.last carries the day the
            // quote is from. The rule compares these two dates, so they must not be mixed up.
            book.Put("X", row.date, [&](Qsip& r) { r.price.last = {row.last, 11, 10, 0, 0, 1}; });
            // Both bounds are excluded, which leaves 11 to 16 September. Of the rows, the 12th and
            // the 14th must count as trading days and the 15th, a Saturday, must not; that is why
            // only the 15th sends no request.
            if (row.last > Day(2001, 9, 10) && row.last < Day(2001, 9, 17)) {
                // The rule follows the calendar: these days count as trading days unless a weekend.
                const Qsip r = book.Get("X", row.date);
                EXPECT_EQ(Cal_IsTradingDay(&r, row.last), Date_IsWeekend(row.last) ? 0 : 1)
                    << row.name;
            }
        }
        book.SetIds({"X"});
        SendLog sent;
        EXPECT_EQ(GetQsipPric(book.ids(), row.date, book.get(), nullptr), kStatusOk) << row.name;
        const Lines expected = row.want == nullptr
                                   ? Lines{}
                                   : Lines{"REQ X " + Iso(row.date) + " want " + row.want, "END"};
        EXPECT_EQ(sent.lines(), expected) << row.name;
    }
}

// The mode is read from the settings and added to price requests of stocks and funds alike. With
// Default the tag is left out altogether, not sent with the text Default.
TEST_F(EvalPasses, HiloModeRidesOnEveryPriceRequest) {
    const struct {
        const char* mode;
        const char* suffix;
    } rows[] = {{"Default", ""}, {"Primary", " hilo Primary"}, {"Composite", " hilo Composite"}};
    for (const auto& row : rows) {
        // The settings live as long as the test, so each row writes its own mode instead of
        // relying on what the row before left behind.
        ASSERT_EQ(Setting_SetString("Calc", "Hilo Mode", row.mode), 1);
        Book book(kPortKindTraining);
        book.Put("IBM", 0, Static(1, 1));
        book.Put("VFINX", 0, Static(2, 1));
        book.SetIds({"IBM", "VFINX"});
        SendLog sent;
        EXPECT_EQ(GetQsipPric(book.ids(), kDate, book.get(), nullptr), kStatusOk) << row.mode;
        EXPECT_EQ(sent.lines(),
                  (Lines{std::string("REQ IBM 2024-03-15 want 2=1") + row.suffix,
                         std::string("REQ VFINX 2024-03-15 want 2=2") + row.suffix, "END"}))
            << row.mode;
        // Closes are no price requests.
        sent.Clear();
        EXPECT_EQ(GetQsipClos(book.ids(), kDate, book.get(), nullptr), kStatusOk) << row.mode;
        EXPECT_EQ(sent.lines(),
                  (Lines{"REQ IBM 2024-03-15 want 23=1", "REQ VFINX 2024-03-15 want 23=1", "END"}))
            << row.mode;
    }
}

// With a pointer to an estimate, the price and close passes only count the requests they would
// make and add them to the number there. Nothing is sent, so no simulator reply may be waiting
// afterwards.
TEST_F(EvalPasses, CountingFormSendsNothing) {
    Book book(kPortKindTraining);
    book.Put("NEW", 0, Static(1, 1));  // needs a price and a close
    book.Put("OLD", 0, Static(1, 1));  // priced and closed already
    book.Put("OLD", kDate, [](Qsip& r) {
        r.price.last = {kDate, 11, 10, 0, 0, 1};
        r.close = {kDate, 10.5, 1, 1};
    });
    book.Put("TXT", 0, Static(16, 1));                      // never priced
    book.SetIds({"NEW", "OLD", "TXT", "UNKNOWN", "ALSO"});  // the last two of type 0
    SendLog sent;
    QueryEstimate prices = 0;
    EXPECT_EQ(GetQsipPric(book.ids(), kDate, book.get(), &prices), kStatusOk);
    // The three are NEW, UNKNOWN and ALSO. The last two have no record yet, and the estimate
    // counts them, although the sending form asks no price for a security of type 0.
    EXPECT_EQ(prices, 3);
    // Starting at 10 shows that the pass adds to the estimate and does not overwrite it: 10 and
    // the same three securities make 13. A caller can therefore total several passes in one
    // variable.
    QueryEstimate closes = 10;
    EXPECT_EQ(GetQsipClos(book.ids(), kDate, book.get(), &closes), kStatusOk);
    EXPECT_EQ(closes, 13);
    EXPECT_EQ(sent.lines(), Lines{});
    // Train_QueuedCount tells whether the simulator was handed anything it had to answer, a second
    // check that does not depend on the send observer.
    EXPECT_EQ(Train_QueuedCount(), 0);
}

// Each of these passes asks for a single byte, and only when the security is of a kind the pass
// serves and the field is still empty. Every pass therefore gets a row that asks, one where the
// value is known and one with a security it must pass over. The rows also check the text each pass
// shows.
TEST_F(EvalPasses, OneByteRulesOfTheSimplePasses) {
    using Pass = std::function<StatusCode(Book&)>;
    // The wrappers give passes with different parameter lists one signature, so that a table row
    // can hold any of them.
    const Pass valu = [](Book& b) { return GetQsipValu(b.ids(), kDate, b.get()); };
    const Pass accl = [](Book& b) { return GetQsipAccl(b.ids(), kDate, b.get()); };
    const Pass mil = [](Book& b) { return GetQsipMilAccl(b.ids(), kDate, b.get()); };
    const Pass incm = [](Book& b) { return GetQsipIncm(b.ids(), kDate, b.get()); };
    const Pass payd = [](Book& b) { return GetQsipPayd(b.ids(), kDate, b.get()); };
    // A null text makes the split pass show its own progress text; the wrapper after it hands in a
    // text, which must be shown in its place.
    const Pass splt = [](Book& b) { return GetQsipSplt(b.ids(), kDate, b.get(), nullptr); };
    const Pass splt_text = [](Book& b) {
        return GetQsipSplt(b.ids(), kDate, b.get(), "Checking splits...");
    };
    const Pass crnt = [](Book& b) { return GetQsipCrnt(b.ids(), kDate, b.get()); };
    const Pass clos = [](Book& b) { return GetQsipClos(b.ids(), kDate, b.get(), nullptr); };
    // Returns its argument unchanged. It turns a lambda into a Fill and marks in the table that
    // the value belongs to the record of the date.
    const auto dated = [](Fill f) { return f; };
    // The value pass needs both the identifier CASH and type 16: CASH1 of that type and a stock
    // whose identifier is CASH are both passed over.
    const struct {
        const char* name;
        Pass pass;
        const char* progress;
        const char* id;
        int type;
        Fill fill_dated;  // null: nothing dated
        const char* want;
    } rows[] = {
        {"value of CASH", valu, "Getting value information...", "CASH", 16, nullptr, "21=1"},
        {"value of CASH known", valu, "Getting value information...", "CASH", 16,
         dated([](Qsip& r) { r.generic_value = 1; }), nullptr},
        {"value of CASH1", valu, "Getting value information...", "CASH1", 16, nullptr, nullptr},
        {"value of a stock named CASH", valu, "Getting value information...", "CASH", 1, nullptr,
         nullptr},
        {"trust accrual", accl, "Getting accrual information...", "UIT", 13, nullptr, "20=1"},
        {"trust accrual known", accl, "Getting accrual information...", "UIT", 13,
         dated([](Qsip& r) { r.generic_accrual = 0.02; }), nullptr},
        {"fund accrual of a trust", accl, "Getting accrual information...", "F", 2, nullptr,
         nullptr},
        {"fund accrual", mil, "Getting accrual information...", "F", 2, nullptr, "34=1"},
        {"fund accrual known", mil, "Getting accrual information...", "F", 2,
         dated([](Qsip& r) { r.generic_accrual = 0.01; }), nullptr},
        {"trust for the fund accrual", mil, "Getting accrual information...", "UIT", 13, nullptr,
         nullptr},
        {"income of a stock", incm, "Getting income information...", "S", 1, nullptr, "24=1"},
        {"income of a fund", incm, "Getting income information...", "F", 2, nullptr, "24=1"},
        {"income of a trust", incm, "Getting income information...", "UIT", 13, nullptr, "24=1"},
        {"income known", incm, "Getting income information...", "S", 1,
         [](Qsip& r) { r.income = 1.5; }, nullptr},
        {"income of a bond", incm, "Getting income information...", "B", 3, nullptr, nullptr},
        {"paydown of a trust", payd, "Getting UIT paydown information...", "UIT", 13, nullptr,
         "22=1"},
        {"paydown known", payd, "Getting UIT paydown information...", "UIT", 13,
         dated([](Qsip& r) { r.paydown = 0.5; }), nullptr},
        {"paydown of a fund", payd, "Getting UIT paydown information...", "F", 2, nullptr, nullptr},
        {"split of a stock", splt, "Getting split information...", "S", 1, nullptr, "19=1"},
        {"split of a fund, caller's text", splt_text, "Checking splits...", "F", 2, nullptr,
         "19=1"},
        {"split known", splt, "Getting split information...", "S", 1,
         dated([](Qsip& r) { r.split_factor = 2; }), nullptr},
        {"split of a trust", splt, "Getting split information...", "UIT", 13, nullptr, nullptr},
        {"previous coupon of a pool", crnt, "Getting description information...", "P", 6, nullptr,
         "30=1"},
        {"previous coupon known", crnt, "Getting description information...", "P", 6,
         [](Qsip& r) { r.prev_coupon_date = Day(2024, 3, 1); }, nullptr},
        {"previous coupon of a bond", crnt, "Getting description information...", "B", 3, nullptr,
         nullptr},
        {"close of a stock", clos, "Getting close information...", "S", 1, nullptr, "23=1"},
        {"close known", clos, "Getting close information...", "S", 1, dated([](Qsip& r) {
             r.close = {kDate, 9.5, 1, 1};
         }),
         nullptr},
        {"close of text and shares", clos, "Getting close information...", "T", 16, nullptr,
         nullptr},
    };
    for (const auto& row : rows) {
        Book book(kPortKindTraining);
        book.Put(row.id, 0, Static(row.type, 1));
        // An empty Fill tests as false, so rows with nullptr store no dated record and leave the
        // field missing.
        if (row.fill_dated) book.Put(row.id, kDate, row.fill_dated);
        book.SetIds({row.id});
        SendLog sent;
        // The sink belongs to the fixture and collects texts over all rows, so the first text of
        // this pass is found by the count taken before the call.
        const size_t shown = sink_.texts().size();
        EXPECT_EQ(row.pass(book), kStatusOk) << row.name;
        const Lines expected =
            row.want == nullptr
                ? Lines{}
                : Lines{std::string("REQ ") + row.id + " 2024-03-15 want " + row.want, "END"};
        EXPECT_EQ(sent.lines(), expected) << row.name;
        // Must be an ASSERT, since the next check reads the element at this index. Rows without a
        // request are checked too: the progress text appears even when nothing is sent.
        ASSERT_GT(sink_.texts().size(), shown) << row.name;
        EXPECT_EQ(sink_.texts()[shown], row.progress) << row.name;
    }
}

// The text is shown when the busy window is set to Progress, or when the connection method is
// Modem whatever the window shows. Only the middle row has neither, and there the text must be
// absent.
TEST_F(EvalPasses, ProgressTextOnlyWithTheProgressWindowOrAModem) {
    const struct {
        const char* busy;
        const char* method;
        bool shown;
    } rows[] = {
        {"Progress", "Internet", true},
        {"Top Stories", "Internet", false},
        {"Top Stories", "Modem", true},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Setting_SetString("Interface", "Busy", row.busy), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Method", row.method), 1);
        Book book(kPortKindTraining);
        book.SetIds({"IBM"});
        const size_t before = sink_.texts().size();
        EXPECT_EQ(GetQsipIncm(book.ids(), kDate, book.get()), kStatusOk);
        // Searches only the texts added since the count was taken, because the sink still holds
        // those of earlier rows. A search rather than an index is needed here, as one row expects
        // no such text.
        const bool shown = std::count(sink_.texts().begin() + static_cast<long>(before),
                                      sink_.texts().end(), "Getting income information...") > 0;
        EXPECT_EQ(shown, row.shown) << row.busy << " " << row.method;
    }
}

TEST_F(EvalPasses, BatchWithoutBytesSendsNothing) {
    Book book(kPortKindTraining);
    // Filled so that neither the bond pass nor the currency pass has anything to ask; the currency
    // is set here because FillBond leaves it out.
    book.Put("C4", kDate, Static(3, 1, [](Qsip& r) {
                 FillBond(r);
                 r.currency = 1;
             }));
    book.Put("S1", kDate, Static(1, 1));
    book.SetIds({"C4", "S1"});
    SendLog sent;
    // Four passes over securities that are complete or of the wrong type: none of them may send
    // anything, not even the END of an empty batch.
    EXPECT_EQ(GetQsipBond(book.ids(), kDate, book.get()), kStatusOk);
    EXPECT_EQ(GetQsipAccl(book.ids(), kDate, book.get()), kStatusOk);
    EXPECT_EQ(GetQsipFact(book.ids(), kDate, book.get(), 3), kStatusOk);
    EXPECT_EQ(GetQsipValu(book.ids(), kDate, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(), Lines{});
    EXPECT_EQ(Train_QueuedCount(), 0);
    // The stock's currency is missing: that batch goes out.
    EXPECT_EQ(GetQsipCurr(book.ids(), kDate, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(), (Lines{"REQ S1 2024-03-15 want 28=1", "END"}));
}

// The base pass works in two batches. The first asks for type, name and the like; the second asks
// for byte 1 and must wait, because IBM has no type until the first batch is answered. CASH does
// not appear in the second batch.
TEST_F(EvalPasses, BaseInformationInTwoBatches) {
    Book book(kPortKindTraining);
    // Every field the base pass looks at is filled here, so KNOWN must appear in neither batch.
    book.Put("KNOWN", 0, [](Qsip& r) {
        r.sec_type = 1;
        std::snprintf(r.cusip, sizeof r.cusip, "%s", "123");
        std::snprintf(r.name, sizeof r.name, "%s", "Known Inc");
        std::snprintf(r.source, sizeof r.source, "%s", "Gotham Stock Exchange");
        std::snprintf(r.description[0], sizeof r.description[0], "%s", "COM");
        r.country = 1;
    });
    book.SetIds({"IBM", "CASH", "KNOWN"});
    SendLog sent;
    // Date 0 means undated data; such requests carry no date and show up as "none" in the log.
    EXPECT_EQ(GetQsipBase(book.ids(), 0, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(), (Lines{"REQ IBM none want 0=1,4=1,5=1,25=1,31=1",
                                   "REQ CASH none want 0=1,4=1,5=1,25=1", "END",
                                   "REQ IBM none want 1=1", "END"}));
    const Qsip ibm = book.Get("IBM", 0);
    EXPECT_EQ(ibm.sec_type, 1);
    // The stored name must be the one the simulator makes for this identifier, which shows that
    // the replies were merged into the portfolio and not just received.
    EXPECT_STREQ(ibm.name, Train_MakeName("IBM"));
    EXPECT_STREQ(book.Get("CASH", 0).name, "Cash");
    // Nothing is missing now but what the service does not have: the source of cash and the
    // description of a stock whose CUSIP issue number is not "10".
    sent.Clear();
    EXPECT_EQ(GetQsipBase(book.ids(), 0, book.get()), kStatusOk);
    EXPECT_EQ(sent.lines(),
              (Lines{"REQ CASH none want 5=1", "END", "REQ IBM none want 1=1", "END"}));
}

// Securities the service does not know are named after their identifier's kind.
TEST_F(EvalPasses, UnknownSecuritiesGetANameOfTheirKind) {
    // The script drops the replies to symbol requests but leaves those to other messages alone.
    // The batch can thus finish normally with no data for any security, which is how an unknown
    // identifier looks to the pass.
    TrainPeer peer(TrainPeer::Mode::kAnswer,
                   AcceptLogOn([](const Mesg& request, std::vector<MesgPtr>* replies) {
                       if (qmk_test::Short(&request, MESG_TAG_TYPE) == MESG_TYPE_REQ_SYMBOL) {
                           replies->clear();
                       }
                       return true;
                   }));
    UsePeer(peer);
    // The form of the identifier alone picks the name: the length and pattern of its characters
    // for pool, SEDOL, CUSIP and ISIN, and the leading #, $ or ! for the other three. ZZZZ9 fits
    // none of them and gets the general name.
    const struct {
        const char* id;
        const char* name;
    } rows[] = {
        {"123456M", "Unknown Pool Number"}, {"0263494", "Unknown SEDOL"},
        {"459200101", "Unknown CUSIP"},     {"US4592001014", "Unknown ISIN"},
        {"#BTC", "Unknown Cryptocurrency"}, {"$EUR", "Unknown Currency"},
        {"!AUAM", "Unknown Commodity"},     {"ZZZZ9", "Unknown Identifier"},
    };
    // A normal portfolio sends its requests over the session to the peer; one in training mode
    // would be answered by the simulator, which invents data for the identifiers.
    Book book(kPortKindNormal);
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    // Has a name but no type and gets no reply either. It shows that the missing name, not the
    // missing type, triggers the replacement.
    book.Put("NAMED", 0, [](Qsip& r) { std::snprintf(r.name, sizeof r.name, "%s", "Named"); });
    ids.push_back("NAMED");
    book.SetIds(ids);
    ASSERT_EQ(GetQsipBase(book.ids(), 0, book.get()), kStatusOk) << Status_GetText(kStatusAppError);
    for (const auto& row : rows) {
        const Qsip r = book.Get(row.id, 0);
        EXPECT_EQ(r.sec_type, 16) << row.id;
        EXPECT_STREQ(r.name, row.name) << row.id;
        // The invented name is marked as coming from the service, like a name that was really
        // received.
        EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService) << row.id;
    }
    EXPECT_EQ(book.Get("NAMED", 0).sec_type, 0) << "a named security keeps its type";
}

// An identifier whose invented maturity (2020-01-01 + seed mod 3650 days) lies after 2026, so
// the simulator's factors of 2024 are above 0.
std::string PoolIdentifier() {
    // The seed depends only on the text, so the search gives the same identifier on each run. It
    // stops at the first match; the caller must check for the empty text returned when none of the
    // 100 candidates fits.
    for (int i = 0; i < 100; ++i) {
        const std::string id = "POOL" + std::to_string(i);
        // A remainder of 2601 is the smallest accepted: 2020-01-01 plus 2601 days is 2027-02-14.
        if (Train_Seed(id.c_str(), 0) % 3650 > 2600) return id;
    }
    return "";
}

// The factor of the current period is asked in each row. An older one is asked only if the row
// wants that many periods and its distance in days is within the payment delay: a delay of 60
// covers the 44 days of the second period but not the 74 of the third, 90 covers both, and 20
// covers neither.
TEST_F(EvalPasses, FactorsOfOlderPeriodsWhileThePaymentDelayLasts) {
    const std::string id = PoolIdentifier();
    ASSERT_FALSE(id.empty());
    // A monthly pool paying on the 1st: the previous coupon of 2024-03-15 is 2024-03-01, one
    // period back 44 days away (30/360), two periods back 74.
    const Fill pool = [](Qsip& r) {
        r.sec_type = 6;
        r.country = 1;
        r.frequency = 4;
        r.issue_date = Day(2020, 1, 1);
        r.first_coupon_date = Day(2020, 2, 1);
        r.maturity_date = Day(2050, 1, 1);
        r.rate = 3;
    };
    {
        // Checks first that the coupon schedule is the one the expected rows were worked out for.
        // If the previous coupon were another day, the distances of 44 and 74 days would not hold.
        Book probe(kPortKindTraining);
        probe.Put(id, 0, pool);
        const Qsip r = probe.Get(id, kDate);
        DateSerial start = 0;
        DateSerial end = 0;
        int days = 0;
        ASSERT_EQ(Calc_PrevCoupon(&r, kDate, 2, &start, &end, &days), kStatusOk);
        ASSERT_EQ(Iso(start), "2024-03-01");
    }
    // The P in the expected lines stands for the identifier found at run time. Each older period
    // has its own batch, dated one month further back, and its own want byte: 13, 14, then 15.
    const struct {
        const char* name;
        int periods;
        int delay;
        Lines expected;
    } rows[] = {
        {"one period", 1, 90, {"REQ P 2024-03-15 want 13=1", "END"}},
        {"three periods, delay 60",
         3,
         60,
         {"REQ P 2024-03-15 want 13=1", "END", "REQ P 2024-02-15 want 14=1", "END"}},
        {"three periods, delay 90",
         3,
         90,
         {"REQ P 2024-03-15 want 13=1", "END", "REQ P 2024-02-15 want 14=1", "END",
          "REQ P 2024-01-15 want 15=1", "END"}},
        {"three periods, delay 20", 3, 20, {"REQ P 2024-03-15 want 13=1", "END"}},
        {"two periods, delay 90",
         2,
         90,
         {"REQ P 2024-03-15 want 13=1", "END", "REQ P 2024-02-15 want 14=1", "END"}},
    };
    for (const auto& row : rows) {
        Book book(kPortKindTraining);
        book.Put(id, 0, [&](Qsip& r) {
            pool(r);
            r.delay = row.delay;
        });
        book.SetIds({id});
        SendLog sent;
        EXPECT_EQ(GetQsipFact(book.ids(), kDate, book.get(), row.periods), kStatusOk) << row.name;
        Lines expected;
        for (const std::string& line : row.expected) {
            // "REQ P" is five characters long, so the rest of the line starts with the blank
            // before the date.
            expected.push_back(line == "END" ? line : "REQ " + id + line.substr(5));
        }
        EXPECT_EQ(sent.lines(), expected) << row.name;
        // Every answer lands in the record of the pass's date.
        const Qsip r = book.Get(id, kDate);
        for (int p = 0; p < 3; ++p) {
            // Each batch takes two expected lines, the request and its END, so factor p was asked
            // when there are more than 2 * p lines. With four lines that holds for p = 0 and 1 but
            // not for 2.
            const bool asked = static_cast<int>(row.expected.size()) > 2 * p;
            EXPECT_EQ(r.factors[p] != 0.0, asked) << row.name << " factor " << p;
        }
        // Known factors are not asked again.
        sent.Clear();
        // The second run must send nothing, which also shows that the periods beyond the delay
        // stay unasked and are not caught up later.
        EXPECT_EQ(GetQsipFact(book.ids(), kDate, book.get(), row.periods), kStatusOk) << row.name;
        EXPECT_EQ(sent.lines(), Lines{}) << row.name;
    }
}

// The factor pass goes through the pools one frequency at a time, each with its own batch, in the
// order 1 to 4. A pool with frequency 0 falls into none of these steps and is not asked.
TEST_F(EvalPasses, FactorStepsByFrequency) {
    Book book(kPortKindTraining);
    const int frequencies[] = {1, 2, 3, 4, 0};
    std::vector<std::string> ids;
    for (int f : frequencies) {
        const std::string id = "P" + std::to_string(f);
        book.Put(id, 0, [f](Qsip& r) {
            r.sec_type = 6;
            r.frequency = f;
        });
        ids.push_back(id);
    }
    // Has a valid frequency but is a bond of type 3, so a step that looked at the frequency alone
    // would wrongly ask for it.
    book.Put("B", 0, Static(3, 1, [](Qsip& r) { r.frequency = 4; }));
    ids.push_back("B");
    book.SetIds(ids);
    SendLog sent;
    EXPECT_EQ(GetQsipFact(book.ids(), kDate, book.get(), 1), kStatusOk);
    EXPECT_EQ(sent.lines(),
              (Lines{"REQ P1 2024-03-15 want 13=1", "END", "REQ P2 2024-03-15 want 13=1", "END",
                     "REQ P3 2024-03-15 want 13=1", "END", "REQ P4 2024-03-15 want 13=1", "END"}));
    // One step alone, of one frequency.
    sent.Clear();
    Book other(kPortKindTraining);
    other.Put("Q", 0, [](Qsip& r) {
        r.sec_type = 6;
        r.frequency = 3;
    });
    other.SetIds({"Q"});
    // The last argument is the frequency to serve. Q has 3, so the first call passes it over and
    // the single request in the log comes from the second.
    EXPECT_EQ(GetQsipFactStep(other.ids(), kDate, other.get(), 1, 4), kStatusOk);
    EXPECT_EQ(GetQsipFactStep(other.ids(), kDate, other.get(), 1, 3), kStatusOk);
    EXPECT_EQ(sent.lines(), (Lines{"REQ Q 2024-03-15 want 13=1", "END"}));
}

// Dividends backwards in time: one batch per missing slot, each dated the day before the
// ex-date the batch before found.
TEST_F(EvalPasses, DividendsFetchedBackwards) {
    // The third and fourth numbers of a row are the dividend slots to fill and whether only
    // securities without a quote are wanted. The walk stops early when a batch finds no dividend:
    // the fund wants four slots but is asked once. A last quote before the date together with a
    // next quote moves the first request to the day of the next quote.
    const struct {
        const char* name;
        const char* id;
        int type;
        int count;
        int unquoted_only;
        Fill dated;
        int batches;
        DateSerial first_date;
    } rows[] = {
        {"four of an empty stock", "IBM", 1, 4, 0, nullptr, 4, kDate},
        {"one of an empty stock", "IBM", 1, 1, 0, nullptr, 1, kDate},
        {"a fund the service pays nothing for", "VFINX", 2, 4, 0, nullptr, 1, kDate},
        {"measured from the next quote", "IBM", 1, 1, 0,
         [](Qsip& r) {
             r.price.last = {kDate - 1, 11, 10, 0, 0, 1};
             r.price.next = {kDate + 3, 11, 10, 0, 0, 1};
         },
         1, kDate + 3},
        {"unquoted only, with a quote", "IBM", 1, 4, 1,
         [](Qsip& r) { r.price.last = {kDate, 11, 10, 0, 0, 1}; }, 0, 0},
        {"unquoted only, without a quote", "IBM", 1, 1, 1,
         [](Qsip& r) { r.price.next = {kDate + 3, 11, 10, 0, 0, 1}; }, 1, kDate},
        {"a bond", "B1", 3, 4, 0, nullptr, 0, 0},
    };
    for (const auto& row : rows) {
        Book book(kPortKindTraining);
        book.Put(row.id, 0, Static(row.type, 1));
        if (row.dated) book.Put(row.id, kDate, row.dated);
        book.SetIds({row.id});
        SendLog sent;
        EXPECT_EQ(GetQsipDivi(book.ids(), kDate, book.get(), row.count, row.unquoted_only),
                  kStatusOk)
            << row.name;
        // Every batch holds one request and its END. The count must be an ASSERT because the loop
        // below reads the lines by index.
        ASSERT_EQ(sent.lines().size(), 2u * row.batches) << row.name;
        // Fetched after the pass has ended, so the dividends it found are at hand to work out
        // which date each later request must have had.
        const Qsip r = book.Get(row.id, kDate);
        for (int b = 0; b < row.batches; ++b) {
            // Stepping back to the day before the ex-date just found keeps the service from
            // returning the same dividend again. The first batch has no earlier dividend and uses
            // the start date of the row.
            const DateSerial expected_date =
                b == 0 ? row.first_date : r.dividends[b - 1].ex_date - 1;
            EXPECT_EQ(sent.lines()[2 * b],
                      std::string("REQ ") + row.id + " " + Iso(expected_date) + " want 18=1")
                << row.name << " batch " << b;
            EXPECT_EQ(sent.lines()[2 * b + 1], "END") << row.name;
            if (b > 0) {
                // The slots must run strictly from the newest dividend to older ones; an equal
                // ex-date would mean that one dividend was stored twice.
                EXPECT_LT(r.dividends[b].ex_date, r.dividends[b - 1].ex_date) << row.name;
            }
        }
    }
}

// Two slots are wanted. When the setting includes normal cash dividends, the one already paid ends
// the walk and slot 1 stays empty. When it does not, the walk goes on and asks for slot 1.
TEST_F(EvalPasses, PaidCashDividendEndsTheWalkWhenCashCounts) {
    // Slot 0 holds a normal cash dividend paid before the date; slot 1 is empty.
    const Fill paid = [](Qsip& r) {
        // The second value is the ex-date, 20 days before the date, and the fourth the pay date,
        // 10 days before it. The request for the next slot is therefore dated kDate - 21.
        r.dividends[0] = {kDate, kDate - 20, kDate - 17, kDate - 10, 0, 0.5, 0, 1, 0, 0, ""};
    };
    const struct {
        const char* included;
        Lines expected;
    } rows[] = {
        {"TRUE", {}},
        {"FALSE", {"REQ IBM " + Iso(kDate - 21) + " want 18=1", "END"}},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Setting_SetString("Dividend", "Cash.0", row.included), 1);
        Book book(kPortKindTraining);
        book.Put("IBM", 0, Static(1, 1));
        book.Put("IBM", kDate, paid);
        book.SetIds({"IBM"});
        SendLog sent;
        EXPECT_EQ(GetQsipDivi(book.ids(), kDate, book.get(), 2, 0), kStatusOk) << row.included;
        EXPECT_EQ(sent.lines(), row.expected) << row.included;
    }
}

// A dividend paid in new shares needs the split factor of its pay date besides that of the date of
// the pass. The only slot wanted is already filled, so no dividend is requested and the log holds
// nothing but the two split requests, each in its own batch.
TEST_F(EvalPasses, NewSharesTakeTheSplitFactorOfThePayDate) {
    const DateSerial pay = Day(2024, 2, 20);
    Book book(kPortKindTraining);
    book.Put("IBM", 0, Static(1, 1));
    book.Put("IBM", kDate, [&](Qsip& r) {
        // The 6 stands where the cash dividend of the test above has 0; it is this kind of
        // dividend that makes the pass ask for split factors.
        r.dividends[0] = {kDate, pay - 10, pay - 5, pay, 6, 0.1, 0, 1, 0, 0, ""};
    });
    book.SetIds({"IBM"});
    SendLog sent;
    EXPECT_EQ(GetQsipDivi(book.ids(), kDate, book.get(), 1, 0), kStatusOk);
    EXPECT_EQ(sent.lines(), (Lines{"REQ IBM 2024-03-15 want 19=1", "END",
                                   "REQ IBM 2024-02-20 want 19=1", "END"}));
    const double at_pay = book.Get("IBM", pay).split_factor;
    // Without this check, the comparison after it could pass with both factors still at zero.
    EXPECT_NE(at_pay, 0.0);
    // The factor is fetched into the record of the pay date and then copied into the dividend held
    // by the record of the later date.
    EXPECT_EQ(book.Get("IBM", kDate).dividends[0].split_factor, at_pay);
    EXPECT_NE(book.Get("IBM", kDate).split_factor, 0.0);
    // Done once: nothing is asked again.
    sent.Clear();
    EXPECT_EQ(GetQsipDivi(book.ids(), kDate, book.get(), 1, 0), kStatusOk);
    EXPECT_EQ(sent.lines(), Lines{});
}

// Step 1 asks in one batch, at the date of the pass, for securities with no quote, with a quote of
// that date, or with a next quote. Step 2 takes those whose last quote is older and has no next
// one, and asks at the date of that quote.
TEST_F(EvalPasses, CurrencyInTwoSteps) {
    const DateSerial last = Day(2024, 3, 12);
    Book book(kPortKindTraining);
    book.Put("A", 0, Static(1, 1));  // no quote: step 1
    book.Put("B", 0, Static(1, 1));  // quoted before the date: step 2 at the quote's date
    book.Put("B", kDate, [&](Qsip& r) { r.price.last = {last, 11, 10, 0, 0, 1}; });
    book.Put("C", 0, Static(1, 1));  // quoted before the date with a next quote: step 1
    book.Put("C", kDate, [&](Qsip& r) {
        r.price.last = {last, 11, 10, 0, 0, 1};
        r.price.next = {kDate + 3, 11, 10, 0, 0, 1};
    });
    book.Put("D", 0, Static(1, 1));  // quoted on the date: step 1
    book.Put("D", kDate, [&](Qsip& r) { r.price.last = {kDate, 11, 10, 0, 0, 1}; });
    book.Put("E", kDate, Static(1, 1, [](Qsip& r) { r.currency = 5; }));  // known
    book.Put("F", 0, Static(16, 1));                                      // never priced
    book.Put("G", 0, Static(2, 1));  // quoted before the date too: step 2
    book.Put("G", kDate, [&](Qsip& r) { r.price.last = {last - 1, 11, 10, 0, 0, 1}; });
    book.SetIds({"A", "B", "C", "D", "E", "F", "G"});
    SendLog sent;
    EXPECT_EQ(GetQsipCurr(book.ids(), kDate, book.get()), kStatusOk);
    // B and G are in separate batches, each with its own END, because their quotes are of
    // different days, 12 and 11 March. E and F must not appear: the currency of E is known, and F
    // is of a type that is never priced.
    EXPECT_EQ(sent.lines(),
              (Lines{"REQ A 2024-03-15 want 28=1", "REQ C 2024-03-15 want 28=1",
                     "REQ D 2024-03-15 want 28=1", "END", "REQ B 2024-03-12 want 28=1", "END",
                     "REQ G 2024-03-11 want 28=1", "END"}));
    for (const char* id : {"A", "B", "C", "D", "G"}) {
        // Read back without a date although the requests were dated: the currency has to be found
        // for the security whatever the day.
        EXPECT_NE(book.Get(id, 0).currency, 0) << id;
    }
}

// The fallback is used only when the first text is null, empty or blank. Any other text decides
// alone, so "0", "-3" and "abc" give not found even though the fallback is 100. With no number in
// either place the answer is also not found.
TEST_F(EvalPasses, SharesPositive) {
    const struct {
        const char* shares;
        const char* fallback;
        StatusCode expected;
    } rows[] = {
        {"100", nullptr, kStatusOk},     {"0.5", "0", kStatusOk},
        {"0", "100", kStatusNotFound},   {"-3", "100", kStatusNotFound},
        {"", "100", kStatusOk},          {"", "0", kStatusNotFound},
        {"  ", "12", kStatusOk},         {nullptr, "7", kStatusOk},
        {"", "", kStatusNotFound},       {nullptr, nullptr, kStatusNotFound},
        {"abc", "100", kStatusNotFound},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Eval_SharesPositive(row.shares, row.fallback), row.expected)
            << (row.shares ? row.shares : "null") << " / "
            << (row.fallback ? row.fallback : "null");
    }
}

// ---- The simulator and a server answering with its replies store the same records ----

struct RunResult {
    // What one run leaves behind, copied as text and values so that two runs can be compared after
    // their portfolios are gone: the messages sent, the stored records and rates, and the status
    // of each pass.
    Lines sent;
    std::vector<std::string> records;
    std::vector<std::string> rates;
    std::vector<StatusCode> results;
};

// Runs the passes over one new portfolio, whose kind decides whether the simulator or the server
// answers. The order matters: the base pass supplies the types by which later passes choose, the
// bond pass the frequencies and dates for the factors, and the price pass the quotes that the
// dividend and currency passes look at. The rate passes come after the currencies are filled.
RunResult EvaluatePassByPass(int kind) {
    RunResult out;
    Book book(kind);
    const DateSerial date = kDate;
    // Stocks, funds, a SEDOL, cash, bonds and pools by the simulator's choice of types.
    book.SetIds({"IBM", "VFINX", "0263494", "CASH", "912828A59", "31359MEU3", "3134A4KX1",
                 "459200101", "2046251"});
    SendLog sent;
    List* ids = book.ids();
    Portfolio* p = book.get();
    // The lambdas hold references to the local variables above; they are run before the function
    // returns, while those still exist.
    const std::vector<std::function<StatusCode()>> passes = {
        [&] { return GetQsipBase(ids, 0, p); },
        [&] { return GetQsipBond(ids, 0, p); },
        [&] { return GetQsipCrnt(ids, date, p); },
        [&] { return GetQsipFact(ids, date, p, 3); },
        [&] { return GetQsipPric(ids, date, p, nullptr); },
        [&] { return GetQsipClos(ids, date, p, nullptr); },
        [&] { return GetQsipDivi(ids, date, p, 4, 0); },
        [&] { return GetQsipValu(ids, date, p); },
        [&] { return GetQsipAccl(ids, date, p); },
        [&] { return GetQsipMilAccl(ids, date, p); },
        [&] { return GetQsipCurr(ids, date, p); },
        [&] { return GetQsipIncm(ids, date, p); },
        [&] { return GetQsipPayd(ids, date, p); },
        [&] { return GetQsipSplt(ids, date, p, nullptr); },
        [&] { return GetCurrPric(ids, date, p); },
        [&] { return GetCurrData(ids, date, p); },
        [&] { return GetCurrDivi(ids, date, p); },
        [&] { return GetCurrPaid(ids, date, p); },
    };
    // Goes on after a failed pass and keeps every status, so a difference between two runs can be
    // traced to the pass where it began.
    for (const auto& pass : passes) out.results.push_back(pass());
    out.sent = sent.lines();
    out.records = book.Records();
    out.rates = book.Rates();
    return out;
}

TEST_F(EvalPasses, SimulatorAndServerOnLoopbackStoreTheSameRecords) {
    const RunResult simulated = EvaluatePassByPass(kPortKindTraining);
    // The simulated run must have used up its replies; any left over could be taken for answers
    // later on.
    EXPECT_EQ(Train_QueuedCount(), 0);

    TrainPeer peer(TrainPeer::Mode::kAnswer, AcceptLogOn());
    // The peer chooses its port at run time, so the address setting has to be written before the
    // first pass of the second run logs on.
    UsePeer(peer);
    const RunResult served = EvaluatePassByPass(kPortKindNormal);
    EXPECT_EQ(Talk_LogOff(0), kStatusOk);

    EXPECT_EQ(simulated.results, std::vector<StatusCode>(simulated.results.size(), kStatusOk));
    // Adds the text of the last application error, since a plain list of status codes would not
    // tell what went wrong on the connection.
    EXPECT_EQ(served.results, simulated.results) << Status_GetText(kStatusAppError);
    EXPECT_EQ(served.sent, simulated.sent);
    EXPECT_EQ(served.records, simulated.records);
    EXPECT_EQ(served.rates, simulated.rates);
    // What the server read is what the passes handed on, between log-on and log-off.
    Lines read;
    for (const MesgPtr& m : peer.recorded()) {
        const int type = qmk_test::Short(m.get(), MESG_TAG_TYPE);
        // Log-on and log-off come from the session and not from the passes, so the send log does
        // not hold them. They are left out here to make both lists comparable.
        if (type != MESG_TYPE_LOGON && type != MESG_TYPE_LOGOFF) {
            read.push_back(eval_test::Describe(m.get()));
        }
    }
    EXPECT_EQ(read, served.sent);
    // A real run: several kinds of requests, records of both kinds, some rates.
    const auto count = [&](const char* prefix) {
        // A search for the prefix that may start only at position 0, so "END" or "REQ " elsewhere
        // in a line does not count.
        return std::count_if(simulated.sent.begin(), simulated.sent.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    // Two empty runs would be equal as well. These lower limits make sure that the comparisons
    // above were made on real traffic.
    EXPECT_GT(count("REQ "), 20);
    EXPECT_GT(count("END"), 10);
    // Nine identifiers were evaluated, so more than nine records means that some have a dated
    // record besides the undated one.
    EXPECT_GT(simulated.records.size(), 9u);
    std::cout << "requests: " << count("REQ ") << ", batches: " << count("END")
              << ", rate requests: " << count("CURR ") << ", records: " << simulated.records.size()
              << "\n";
}

}  // namespace
