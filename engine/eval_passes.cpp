/*
 * Fills the gaps in a portfolio's security records by asking the pricing service for missing
 * fields, one pass per group of fields. A pass reads each identifier's record, lets a rule set a
 * byte in a Want array for each field to ask for, sends the requests, ends the batch and reads the
 * replies back into the records. SimplePass does this once for one date; the base, factor,
 * currency and dividend passes take several rounds. Many rules test the security type, so
 * GetQsipBase, which requests it, belongs before the others. The first status other than OK ends a
 * pass.
 */
#include "engine/eval_passes.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/calc_accrual.h"
#include "engine/eval_requests.h"
#include "engine/portfolio.h"
#include "engine/qsip_reply.h"
#include "foundation/calendar.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

using Want = std::array<std::uint8_t, kWantSize>;

constexpr const char* kNasdaqFunds = "Mutual Fund values reported to NASDAQ";
constexpr int kDivKindNewShares = 6;
constexpr int kBasis30360 = 2;
constexpr int kMaxFactorPeriods = 3;

// A record buffer for fetches.
class Record {
public:
    Record() : record_(Qsip_Make()) {}
    // Must be checked first: Fetch and get dereference the buffer without a test.
    bool ok() const { return record_ != nullptr; }
    // Each call refills the same buffer, so a reference from an earlier call then shows the new
    // record. The status is dropped; callers judge by the fields.
    Qsip& Fetch(Portfolio* portfolio, const std::string& id, DateSerial date) {
        (void)Qsip_Fetch(record_.get(), portfolio->securities, id.c_str(), date);
        return *record_;
    }
    Qsip& get() { return *record_; }

private:
    QsipPtr record_;
};

DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

bool Any(const Want& want) {
    for (std::uint8_t b : want) {
        if (b != 0) return true;
    }
    return false;
}

// Qsip_IsUnpriced says yes with kStatusOk, so any other status counts as priced here.
bool Priced(const Qsip& r) {
    return Qsip_IsUnpriced(&r) != kStatusOk;
}

bool TypeIn(const Qsip& r, std::initializer_list<SecType> types) {
    for (int t : types) {
        if (r.sec_type == t) return true;
    }
    return false;
}

// Both ends count, so the result hangs on the numeric order of the SecType values; a type inserted
// between two bounds joins the range.
bool TypeFromTo(const Qsip& r, SecType first, SecType last) {
    return r.sec_type >= first && r.sec_type <= last;
}

// Sends, for each identifier whose record at fetch_date gets any byte from rule, one request
// dated request_date; then, when any went out, the end of the batch and the reading of the
// replies into the records of read_date.
template <typename Rule>
StatusCode Batch(const std::vector<std::string>& ids, DateSerial fetch_date,
                 DateSerial request_date, DateSerial read_date, const char* hilo,
                 Portfolio* portfolio, Rule rule) {
    Record record;
    if (!record.ok()) return kStatusNoMemory;
    int sent = 0;
    for (const std::string& id : ids) {
        const Qsip& r = record.Fetch(portfolio, id, fetch_date);
        // Zeroed for each identifier, so one security's bytes do not carry over into the next
        // request.
        Want want{};
        rule(r, id, &want);
        if (!Any(want)) continue;
        const StatusCode rc =
            Eval_SendDataRequest(id.c_str(), request_date, want.data(), hilo, portfolio);
        if (rc != kStatusOk) return rc;
        ++sent;
    }
    // With nothing sent there is no batch to end and no reply to read; a pass that finds nothing
    // missing stops here.
    if (sent == 0) return kStatusOk;
    const StatusCode ended = Eval_SendEndOfBatch(portfolio);
    if (ended != kStatusOk) return ended;
    return Eval_ReadReplies(MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL, read_date, portfolio);
}

// One security's request with one byte, in a batch of its own.
StatusCode Single(const std::string& id, int byte, DateSerial request_date, DateSerial read_date,
                  Portfolio* portfolio) {
    Want want{};
    want[byte] = 1;
    StatusCode rc = Eval_SendDataRequest(id.c_str(), request_date, want.data(), nullptr, portfolio);
    if (rc == kStatusOk) rc = Eval_SendEndOfBatch(portfolio);
    if (rc == kStatusOk) {
        rc = Eval_ReadReplies(MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL, read_date, portfolio);
    }
    return rc;
}

// The start of a pass: its log line (name may be null for none) and its progress text.
void Start(const char* name, const char* progress) {
    if (name != nullptr) Log_Write(3, "EVAL: %s start", name);
    if (progress != nullptr) Eval_ShowPassProgress(progress);
}

// Reached only on success, so a start line in the log without its end line marks a pass that
// returned early.
StatusCode End(const char* name) {
    if (name != nullptr) Log_Write(3, "EVAL: %s end", name);
    return kStatusOk;
}

// A pass of the common shape: one batch at date.
template <typename Rule>
StatusCode SimplePass(const char* name, const char* progress, List* identifiers, DateSerial date,
                      Portfolio* portfolio, Rule rule, const char* hilo = nullptr) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    Start(name, progress);
    const StatusCode rc =
        Batch(Eval_Identifiers(identifiers), date, date, date, hilo, portfolio, rule);
    if (rc != kStatusOk) return rc;
    return End(name);
}

// A priced security needs a price when it has no last price, when that price falls under the
// September 2001 case, or when it is a fund whose NASDAQ value is out of date. Another stored
// price stands, however old.
bool NeedsPrice(const Qsip& r, DateSerial date) {
    if (!Priced(r)) return false;
    const DateSerial last = r.price.last.date;
    if (last == 0) return true;
    // Quotes of the days the exchanges were closed in September 2001 are asked again.
    if (last >= Day(2001, 9, 11) && last <= Day(2001, 9, 16) && Cal_IsTradingDay(&r, last) != 0) {
        return true;
    }
    // Only funds whose source text equals kNasdaqFunds exactly are asked for again because of age;
    // a fund priced from elsewhere keeps its price.
    return r.sec_type == kSecTypeMutualFund && last < Cal_PrevTradingDay(&r, date + 1) &&
           std::strcmp(r.source, kNasdaqFunds) == 0;
}

bool NeedsClose(const Qsip& r) {
    return Priced(r) && Qsip_HasClose(&r.close) != kStatusOk;
}

// The counting form of the price and close passes.
template <typename Needs>
StatusCode Count(const char* name, List* identifiers, DateSerial date, Portfolio* portfolio,
                 QueryEstimate* counter, Needs needs) {
    // Sends nothing and does not reset *counter, so the price and close estimates can be added up
    // in one counter.
    Log_Write(3, "EVAL: %s start", name);
    Record record;
    if (!record.ok()) return kStatusNoMemory;
    for (const std::string& id : Eval_Identifiers(identifiers)) {
        const Qsip& r = record.Fetch(portfolio, id, date);
        if (needs(r)) ++*counter;
        // Added on top of the test above: a record without a type that also needs a price raises
        // the counter by 2, a typed one by 1.
        if (r.sec_type == kSecTypeNone) ++*counter;
    }
    return End(name);
}

// Zero means not yet known for each field tested here, so a field whose real value is 0 is asked
// for again whenever the type qualifies. The bytes are set independently, and one request may
// carry several.
void BondBytes(const Qsip& r, const std::string& id, Want* w) {
    Want& want = *w;
    const bool bond = TypeFromTo(r, kSecTypeCorporateBond, kSecTypeSavingsBondHH) ||
                      TypeIn(r, {kSecTypeSavingsNote, kSecTypeLongTermCd});
    const bool callable = TypeIn(r, {kSecTypeCorporateBond, kSecTypeMunicipalBond,
                                     kSecTypeTreasuryBond, kSecTypeLongTermCd});
    if (bond && r.maturity_date == 0) want[kWantMaturityDate] = 1;
    if (bond && r.issue_date == 0) want[kWantIssueDate] = 1;
    if (callable && r.call_date == 0) want[kWantCallDate] = 1;
    if (callable && r.first_coupon_date == 0) want[kWantFirstCouponDate] = 1;
    if ((TypeFromTo(r, kSecTypeCorporateBond, kSecTypeMortgageBacked) ||
         r.sec_type == kSecTypeLongTermCd) &&
        r.rate == 0.0)
        want[kWantRate] = 1;
    if (callable && r.accrual_type == 0) want[kWantAccrualType] = 1;
    if (r.sec_type == kSecTypeLongTermCd && r.put_option == 0) want[kWantPutOption] = 1;
    // The country picks the byte: in the United States and Canada there is one for bonds and
    // another for mutual funds, elsewhere one for foreign bonds. At most one of the three is set.
    if (r.frequency == 0) {
        if (r.country == kCountryUnitedStates || r.country == kCountryCanada) {
            // Treasury bonds of these two countries are asked for a frequency only when the
            // identifier starts with 3134A; compare looks at that prefix alone and copes with
            // shorter identifiers.
            const bool agency_note =
                r.sec_type == kSecTypeTreasuryBond && id.compare(0, 5, "3134A") == 0;
            if (TypeIn(r, {kSecTypeCorporateBond, kSecTypeMunicipalBond, kSecTypeMortgageBacked,
                           kSecTypeLongTermCd}) ||
                agency_note)
                want[kWantFrequency] = 1;
            if (r.sec_type == kSecTypeMutualFund) want[kWantFundFrequency] = 1;
        } else if (TypeFromTo(r, kSecTypeCorporateBond, kSecTypeMortgageBacked) ||
                   r.sec_type == kSecTypeLongTermCd) {
            want[kWantForeignFrequency] = 1;
        }
    }
    if (TypeIn(r, {kSecTypeCorporateBond, kSecTypeMunicipalBond, kSecTypeLongTermCd}) &&
        r.status == 0)
        want[kWantStatus] = 1;
    if (r.sec_type == kSecTypeMortgageBacked && r.delay == 0) want[kWantDelay] = 1;
}

// The name of a security the service does not know, by its identifier's kind.
const char* UnknownName(const char* id) {
    // The tests run in a fixed order and the first match names the security, so an identifier
    // valid as two kinds gets the earlier one.
    if (PoolNumber_IsValid(id) == kStatusOk) return "Unknown Pool Number";
    if (Sedol_IsValid(id) == kStatusOk) return "Unknown SEDOL";
    if (Cusip_IsValid(id) == kStatusOk) return "Unknown CUSIP";
    if (Isin_IsValid(id) == kStatusOk) return "Unknown ISIN";
    if (Crypto_IsIdentifier(id) == kStatusOk) return "Unknown Cryptocurrency";
    if (Currency_IsIdentifier(id) == kStatusOk) return "Unknown Currency";
    if (Metal_IsIdentifier(id) == kStatusOk) return "Unknown Commodity";
    return "Unknown Identifier";
}

// Dividends of one security, fetched backwards from g one request at a time.
StatusCode FetchDividends(const std::string& id, DateSerial date, Portfolio* portfolio, int count,
                          int unquoted_only, Record* record) {
    // r points into the shared buffer and is set again after each request, because replies go to
    // the portfolio's records and not to this copy.
    Qsip* r = &record->Fetch(portfolio, id, date);
    if (!TypeIn(*r, {kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust})) return kStatusOk;
    if (unquoted_only != 0 && r->price.last.date != 0) return kStatusOk;
    // The search starts at the date of the next price when there is one, unless only unquoted
    // securities are wanted; otherwise it starts at date.
    DateSerial g = unquoted_only == 0 && r->price.next.date != 0 ? r->price.next.date : date;
    int k = 0;
    int slot = 0;
    // k and slot rise together over the filled slots. With date 100, a first reply with ex-date 95
    // and pay date 105 is not fully paid, so the loop goes on and dates the next request 94. If
    // that brings ex-date 10 and pay date 20, both lie before 94, and a cash dividend ends the
    // loop.
    while (k < count && slot < kQsipDividendSlots) {
        const QsipDividend& d = r->dividends[slot];
        const bool empty = d.ex_date == 0;
        if (!empty && d.pay_date < g && d.ex_date < g && Div_IsCashKindIncluded(&d) == kStatusOk) {
            break;  // a cash dividend fully paid before g
        }
        if (!empty) {
            ++k;
            ++slot;
            continue;
        }
        // The day before the previous ex-date, so that the request moves back past a dividend
        // already held.
        if (k > 0) g = r->dividends[slot - 1].ex_date - 1;
        const StatusCode rc = Single(id, kWantDividend, g, date, portfolio);
        if (rc != kStatusOk) return rc;
        r = &record->Fetch(portfolio, id, date);
        // A slot still empty means that nothing came back; without this exit the same request
        // would be repeated without end.
        if (r->dividends[slot].ex_date == 0) break;
    }
    return kStatusOk;
}

// The split factors of the "New Shares" dividends of one security.
StatusCode FetchNewShareSplits(const std::string& id, DateSerial date, Portfolio* portfolio,
                               Record* record, Record* paid) {
    Qsip* r = &record->Fetch(portfolio, id, date);
    if (!TypeIn(*r, {kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust})) return kStatusOk;
    for (int slot = 0; slot < kQsipDividendSlots; ++slot) {
        const QsipDividend& d = r->dividends[slot];
        // Without a pay date there is no record to take the factor from.
        if (d.kind != kDivKindNewShares || d.split_factor != 0.0 || d.pay_date == 0) continue;
        // Copied out because d refers into the buffer that the fetch below refills.
        const DateSerial pay_date = d.pay_date;
        if (r->split_factor == 0.0) {
            const StatusCode rc = Single(id, kWantSplit, date, date, portfolio);
            if (rc != kStatusOk) return rc;
            r = &record->Fetch(portfolio, id, date);
        }
        // A second buffer holds the record of the pay date, so that r stays intact for the merge.
        const Qsip* p = &paid->Fetch(portfolio, id, pay_date);
        if (p->split_factor == 0.0) {
            const StatusCode rc = Single(id, kWantSplit, pay_date, pay_date, portfolio);
            if (rc != kStatusOk) return rc;
            p = &paid->Fetch(portfolio, id, pay_date);
        }
        // The factor in the pay date's record becomes that of the dividend. If none arrived it
        // stays 0.0, which marks it as still missing. The merge then carries it from the local
        // buffer to the portfolio.
        r->dividends[slot].split_factor = p->split_factor;
        const StatusCode merged = Qsip_Merge(r, portfolio->securities, kQsipMarkService);
        if (merged != kStatusOk) return merged;
    }
    return kStatusOk;
}

bool IsEmptyText(const char* text) {
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text) {
        // The cast matters: isspace is undefined for negative values other than EOF, and a plain
        // char may be negative.
        if (std::isspace(static_cast<unsigned char>(*text)) == 0) return false;
    }
    return true;
}

}  // namespace

// Works in three steps whose order matters. The first batch asks for type, CUSIP, name, source and
// country; the second asks for a description, which depends on the type just received; the last
// gives a substitute name and type to securities that still have neither.
StatusCode GetQsipBase(List* identifiers, DateSerial date, Portfolio* portfolio) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipBase";
    Start(name, "Getting base information...");
    const std::vector<std::string> ids = Eval_Identifiers(identifiers);
    StatusCode rc = Batch(ids, date, date, date, nullptr, portfolio,
                          [](const Qsip& r, const std::string& id, Want* want) {
                              if (r.sec_type == kSecTypeNone) (*want)[kWantType] = 1;
                              if (r.cusip[0] == '\0') (*want)[kWantCusip] = 1;
                              if (r.name[0] == '\0') (*want)[kWantName] = 1;
                              if (r.source[0] == '\0') (*want)[kWantSource] = 1;
                              // Cash identifiers are exempt; otherwise a zero country would have
                              // it requested for them too.
                              if (r.country == 0 && Ident_IsCash(id.c_str()) != kStatusOk) {
                                  (*want)[kWantCountry] = 1;
                              }
                          });
    if (rc != kStatusOk) return rc;
    rc = Batch(
        ids, date, date, date, nullptr, portfolio,
        [](const Qsip& r, const std::string&, Want* want) {
            if (r.description[0][0] == '\0' &&
                TypeIn(r, {kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust, kSecTypeIndex})) {
                (*want)[kWantDescription] = 1;
            }
        });
    if (rc != kStatusOk) return rc;
    Record record;
    if (!record.ok()) return kStatusNoMemory;
    for (const std::string& id : ids) {
        Qsip& r = record.Fetch(portfolio, id, date);
        if (r.name[0] != '\0' || r.sec_type != kSecTypeNone) continue;
        // The substitute type takes the record out of the kSecTypeNone cases, which are asked for
        // their type again and counted extra in estimates.
        r.sec_type = kSecTypeTextAndShares;
        std::snprintf(r.name, sizeof r.name, "%s", UnknownName(id.c_str()));
        rc = Qsip_Merge(&r, portfolio->securities, kQsipMarkService);
        if (rc != kStatusOk) return rc;
    }
    return End(name);
}

StatusCode GetQsipBond(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass("GetQsipBond", "Getting bond information...", identifiers, date, portfolio,
                      BondBytes);
}

StatusCode GetQsipCrnt(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass("GetQsipCrnt", "Getting description information...", identifiers, date,
                      portfolio, [](const Qsip& r, const std::string&, Want* want) {
                          if (r.sec_type == kSecTypeMortgageBacked && r.prev_coupon_date == 0) {
                              (*want)[kWantPrevCouponDate] = 1;
                          }
                      });
}

// Runs one step per coupon frequency, because the distance between the request dates depends on
// it. A record whose frequency is outside 1 to 4, or still 0, gets no request, so GetQsipBond,
// which asks for the frequency, belongs before this pass.
StatusCode GetQsipFact(List* identifiers, DateSerial date, Portfolio* portfolio, int periods) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipFact";
    Start(name, "Getting factor information...");
    for (int frequency = 1; frequency <= 4; ++frequency) {
        const StatusCode rc = GetQsipFactStep(identifiers, date, portfolio, periods, frequency);
        if (rc != kStatusOk) return rc;
    }
    return End(name);
}

StatusCode GetQsipFactStep(List* identifiers, DateSerial date, Portfolio* portfolio, int periods,
                           int frequency) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const std::vector<std::string> ids = Eval_Identifiers(identifiers);
    const int step_months = Calc_CouponMonths(frequency);
    for (int p = 0; p < periods && p < kMaxFactorPeriods; ++p) {
        // With 6 months per coupon and a date of 15 July, the periods 0, 1 and 2 ask for 15 July,
        // 15 January and 15 July of the year before.
        const DateSerial request_date = Date_AddMonths(date, -p * step_months, false);
        // The request carries the earlier date, but the replies go into the record of date, where
        // factors[p] belongs to period p.
        const StatusCode rc = Batch(
            ids, date, request_date, date, nullptr, portfolio,
            [p, date, frequency](const Qsip& r, const std::string&, Want* want) {
                if (r.sec_type != kSecTypeMortgageBacked || r.frequency != frequency) return;
                if (r.factors[p] != 0.0) return;
                if (p == 0) {
                    (*want)[kWantFactor] = 1;
                    // The current factor is wanted in any case; only earlier periods depend on the
                    // payment delay below.
                    return;
                }
                DateSerial start = 0;
                DateSerial end = 0;
                int days = 0;
                if (Calc_PrevCoupon(&r, date, kBasis30360, &start, &end, &days) != kStatusOk) {
                    return;
                }
                const DateSerial coupon =
                    Date_AddMonths(start, -p * Calc_CouponMonths(r.frequency), true);
                const int elapsed = Cal_CountDays(&r, date, coupon, kBasis30360);
                // An earlier factor is requested only while the payment delay covers the days
                // since its coupon: with 49 days elapsed, a delay of 54 asks for it and one of 45
                // does not.
                if (Qsip_GetPaymentDelay(&r) >= elapsed) (*want)[kWantFactor + p] = 1;
            });
        if (rc != kStatusOk) return rc;
    }
    return kStatusOk;
}

// A counter turns the pass into an estimate: it adds up the prices it would request and sends
// nothing.
StatusCode GetQsipPric(List* identifiers, DateSerial date, Portfolio* portfolio,
                       QueryEstimate* counter) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipPric";
    if (counter != nullptr) {
        return Count(name, identifiers, date, portfolio, counter,
                     [date](const Qsip& r) { return NeedsPrice(r, date); });
    }
    return SimplePass(
        name, "Getting price information...", identifiers, date, portfolio,
        [date](const Qsip& r, const std::string&, Want* want) {
            // Mutual funds send 2 in this byte instead of 1; Batch only checks that some byte is
            // not zero.
            if (NeedsPrice(r, date)) (*want)[kWantPrice] = r.sec_type == kSecTypeMutualFund ? 2 : 1;
        },
        Eval_HiloText());
}

StatusCode GetQsipClos(List* identifiers, DateSerial date, Portfolio* portfolio,
                       QueryEstimate* counter) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipClos";
    if (counter != nullptr) {
        // The estimate and the requests below share NeedsClose, so a change to the test reaches
        // both.
        return Count(name, identifiers, date, portfolio, counter, NeedsClose);
    }
    return SimplePass(name, "Getting close information...", identifiers, date, portfolio,
                      [](const Qsip& r, const std::string&, Want* want) {
                          if (NeedsClose(r)) (*want)[kWantClose] = 1;
                      });
}

StatusCode GetQsipDivi(List* identifiers, DateSerial date, Portfolio* portfolio, int count,
                       int unquoted_only) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipDivi";
    Start(name, "Getting dividend information...");
    Record record;
    Record paid;
    if (!record.ok() || !paid.ok()) return kStatusNoMemory;
    const std::vector<std::string> ids = Eval_Identifiers(identifiers);
    for (const std::string& id : ids) {
        const StatusCode rc = FetchDividends(id, date, portfolio, count, unquoted_only, &record);
        if (rc != kStatusOk) return rc;
    }
    // A loop of its own after the dividends are in, since it looks for new-share dividends among
    // those just fetched.
    for (const std::string& id : ids) {
        const StatusCode rc = FetchNewShareSplits(id, date, portfolio, &record, &paid);
        if (rc != kStatusOk) return rc;
    }
    return End(name);
}

StatusCode GetQsipValu(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass(
        "GetQsipValu", "Getting value information...", identifiers, date, portfolio,
        [](const Qsip& r, const std::string& id, Want* want) {
            // Only the exact identifier CASH qualifies, and only once its type is
            // kSecTypeTextAndShares.
            if (r.sec_type == kSecTypeTextAndShares && id == "CASH" && r.generic_value == 0.0) {
                (*want)[kWantValue] = 1;
            }
        });
}

StatusCode GetQsipAccl(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass("GetQsipAccl", "Getting accrual information...", identifiers, date, portfolio,
                      [](const Qsip& r, const std::string&, Want* want) {
                          if (r.sec_type == kSecTypeUnitTrust && r.generic_accrual == 0.0) {
                              (*want)[kWantTrustAccrual] = 1;
                          }
                      });
}

StatusCode GetQsipMilAccl(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass("GetQsipMilAccl", "Getting accrual information...", identifiers, date,
                      portfolio, [](const Qsip& r, const std::string&, Want* want) {
                          if (r.sec_type == kSecTypeMutualFund && r.generic_accrual == 0.0) {
                              (*want)[kWantFundAccrual] = 1;
                          }
                      });
}

// Looks for the currency in two rounds. The batch at date serves securities without a last price,
// with one of that very day, or with a next price. Those with a last price that still lack a
// currency are then asked for one by one.
StatusCode GetQsipCurr(List* identifiers, DateSerial date, Portfolio* portfolio) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const char* name = "GetQsipCurr";
    Start(name, "Getting currency information...");
    const std::vector<std::string> ids = Eval_Identifiers(identifiers);
    StatusCode rc = Batch(ids, date, date, date, nullptr, portfolio,
                          [date](const Qsip& r, const std::string&, Want* want) {
                              if (!Priced(r) || r.currency != 0) return;
                              const DateSerial last = r.price.last.date;
                              if (last == 0 || last == date || r.price.next.date != 0) {
                                  (*want)[kWantCurrency] = 1;
                              }
                          });
    if (rc != kStatusOk) return rc;
    Record record;
    if (!record.ok()) return kStatusNoMemory;
    for (const std::string& id : ids) {
        const Qsip& r = record.Fetch(portfolio, id, date);
        const DateSerial last = r.price.last.date;
        if (last == 0 || !Priced(r) || r.currency != 0) continue;
        // Sent singly because each security has its own request date and a batch has only one.
        // With date 100 and a last price of day 97, the request is dated 97, yet the reply is read
        // into the record of 100.
        rc = Single(id, kWantCurrency, last, date, portfolio);
        if (rc != kStatusOk) return rc;
    }
    return End(name);
}

StatusCode GetQsipIncm(List* identifiers, DateSerial date, Portfolio* portfolio) {
    // A null name keeps the start and end lines out of the log; the progress text still shows.
    return SimplePass(nullptr, "Getting income information...", identifiers, date, portfolio,
                      [](const Qsip& r, const std::string&, Want* want) {
                          if (TypeIn(r, {kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust}) &&
                              r.income == 0.0) {
                              (*want)[kWantIncome] = 1;
                          }
                      });
}

StatusCode GetQsipPayd(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return SimplePass(nullptr, "Getting UIT paydown information...", identifiers, date, portfolio,
                      [](const Qsip& r, const std::string&, Want* want) {
                          if (r.sec_type == kSecTypeUnitTrust && r.paydown == 0.0) {
                              (*want)[kWantPaydown] = 1;
                          }
                      });
}

StatusCode GetQsipSplt(List* identifiers, DateSerial date, Portfolio* portfolio,
                       const char* progress_text) {
    const char* text = progress_text != nullptr ? progress_text : "Getting split information...";
    return SimplePass(
        nullptr, text, identifiers, date, portfolio,
        [](const Qsip& r, const std::string&, Want* want) {
            // Unlike the dividend and income rules, this one leaves unit trusts out.
            if (TypeIn(r, {kSecTypeStock, kSecTypeMutualFund}) && r.split_factor == 0.0) {
                (*want)[kWantSplit] = 1;
            }
        });
}

// Uses fallback only when shares is null or blank. A shares text of 0 is not blank: with a
// fallback of 100 the answer is still kStatusNotFound.
StatusCode Eval_SharesPositive(const char* shares, const char* fallback) {
    const char* text = shares;
    if (IsEmptyText(shares)) text = fallback;
    if (IsEmptyText(text)) return kStatusNotFound;
    // Text that does not start with a number reads as 0.0 and so counts as not positive, while
    // 10abc reads as 10.
    return std::strtod(text, nullptr) > 0.0 ? kStatusOk : kStatusNotFound;
}
