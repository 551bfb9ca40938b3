/*
 * Answers market data requests with invented but repeatable values. Train_Respond passes a request
 * to Train_Reply, which picks a handler by message type and collects finished messages; these then
 * wait in one mutex-guarded queue until Train_NextReply hands them out one at a time. The varying
 * values are cut by remainders from seeds hashed from the identifier, alone for lasting facts such
 * as type and country, or with a date for daily ones such as prices. The same question therefore
 * gets the same answer in any run, and changing a modulus, a table or a threshold changes the
 * answers for existing identifiers.
 */
#include "engine/train.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "engine/qsip_reply.h"
#include "foundation/calendar.h"
#include "foundation/ident.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

// Spellings of English sounds, one row per sound.
const std::vector<std::vector<const char*>> kVowels = {
    {"a", "ai", "au"},
    {"a", "ai", "eigh", "aigh", "ay", "er", "et", "ei", "au"},
    {"e", "ea", "u", "ie", "ai", "a", "eo", "ei", "ae"},
    {"e", "ee", "ea", "y", "ey", "oe", "ie", "i", "ei"},
    {"i", "e", "o", "u", "ui", "y", "ie"},
    {"i", "y", "igh", "ie", "uy", "ye", "ai", "is", "eigh"},
    {"o", "a", "ho", "au", "aw", "ough"},
    {"o", "oa", "oe", "ow", "ough", "eau", "oo", "ew"},
    {"o", "oo", "uou"},
    {"u", "o", "oo", "ou"},
    {"o", "oo", "ew", "ue", "oe", "ough", "ui", "oew", "ou"},
    {"u", "you", "ew", "iew", "yu", "ul", "eue", "eau", "ieu"},
    {"oi", "oy", "uoy"},
    {"ow", "ou", "ough"},
    {"a", "er", "i", "ar", "our", "or", "e", "ur", "re"},
};

// Train_Words picks rows and spellings by remainder of the table and row sizes, so adding,
// removing or reordering an entry here or in kVowels changes the names already given to
// securities.
const std::vector<std::vector<const char*>> kConsonants = {
    {"b", "bb"},
    {"d", "dd"},
    {"f", "ff", "ph", "gh", "lf", "ft"},
    {"g", "gg", "gh", "gu", "gue"},
    {"h", "wh"},
    {"j", "ge", "dge", "di", "gg"},
    {"k", "c", "ch", "cc", "lk", "qu", "ck", "x"},
    {"l", "ll"},
    {"m", "mm", "mb", "mn", "lm"},
    {"n", "nn", "kn", "gn", "pn"},
    {"p", "pp"},
    {"r", "rr", "wr", "rh"},
    {"s", "ss", "c", "sc", "ps", "st", "ce", "se"},
    {"t", "tt", "th", "ed"},
    {"v", "f", "ph", "ve"},
    {"w", "wh", "u", "o"},
    {"y", "i", "j"},
    {"z", "zz", "s", "ss", "x", "ze", "se"},
    {"s", "si", "z"},
    {"ch", "tch", "tu", "ti", "te"},
    {"sh", "ce", "s", "ci", "si", "ch", "sci", "ti"},
    {"th"},
    {"ng", "n", "ngue"},
};

// C draws from kConsonants and V from kVowels. Train_Words picks a pattern by seed % 6 and a
// second word by seed % 2, so the even positions (CV, CVC, CCVC) make one-word names and the odd
// ones two-word names.
constexpr const char* kPatterns[6] = {"CV", "VC", "CVC", "CVCV", "CCVC", "CVCC"};

// Each code here needs a branch in Train_CurrencyOf, or its securities would be quoted in USD. The
// index is seed % 4, so the array size and that modulus must change together.
constexpr const char* kForeignCountries[4] = {"CA", "GB", "JP", "DE"};

// SourceOf indexes this with s0 % 5, so the size and that modulus must stay equal.
constexpr const char* kStockExchanges[5] = {"Gotham Stock Exchange", "Cloud City Stock Market",
                                            "GSE Arca", "Other OTC", "No exchange listing"};

// Security types.

// CouponFrequency "Monthly", DayCount "ActualActual" and "30360", AccrualStatus values, DivKind
// "Normal", PriceKind "H/L" and "A/B".
constexpr int kMonthly = 4;
constexpr int kActualActual = 2;
constexpr int k30360 = 7;
constexpr int kStatusActive = 1;
constexpr int kStatusDefault = 2;
constexpr int kDivNormal = 0;
constexpr int kKindHighLow = 0;
constexpr int kKindAskBid = 1;

constexpr double kExchangeRate = 1.25;
constexpr int kSymbolRequest = MESG_TYPE_REQ_SYMBOL;
// Longest stretch of the high/low mode text that is read from a request; the rest is ignored.
constexpr size_t kHiloTextMax = 20;

DateSerial DateOf(int year, int month, int day) {
    // DateParts is filled month first, unlike this function's year-first parameters.
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

// Compares against ASCII ranges, so the result does not depend on the locale. Empty text counts as
// all letters.
bool AllLetters(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) return false;
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A valid CUSIP that is all digits, or has one other character, a letter in 6th place.
bool IsNumericCusip(const char* identifier) {
    int others = 0;
    for (const char* p = identifier; *p != '\0'; ++p) {
        if (!IsDigit(*p)) ++others;
    }
    if (others == 0) return true;
    // Reading index 5 relies on the identifier having at least six characters; Train_SecType
    // ensures this by calling only after Cusip_IsValid has accepted it.
    const char sixth = identifier[5];
    return others == 1 && ((sixth >= 'A' && sixth <= 'Z') || (sixth >= 'a' && sixth <= 'z'));
}

// Type of a debt CUSIP by the static seed's last two digits.
SecType DebtType(int m) {
    // The thresholds are cumulative, so each type's share is the gap to the one before: 35 in 100
    // for corporate bonds, then 20 for municipal bonds, and so on. A seed of 4660 gives m = 60,
    // which passes the first two tests and becomes a Treasury bond.
    if (m < 35) return kSecTypeCorporateBond;
    if (m < 55) return kSecTypeMunicipalBond;
    if (m < 65) return kSecTypeTreasuryBond;
    if (m < 75) return kSecTypeTreasuryBill;
    if (m < 80) return kSecTypeMortgageBacked;
    if (m < 85) return kSecTypeSavingsBondEE;
    if (m < 90) return kSecTypeSavingsBondHH;
    if (m < 95) return kSecTypeSavingsNote;
    return kSecTypeLongTermCd;
}

bool IsFixedIncomePriced(int type) {
    // The range test depends on the order of the SecType enumerators: a type inserted between
    // these two would be priced as fixed income too.
    return (type >= kSecTypeCorporateBond && type <= kSecTypeSavingsBondHH) ||
           type == kSecTypeGenericAccrualBond || type == kSecTypeSavingsNote ||
           type == kSecTypeLongTermCd;
}

MbsType PoolTypeOf(int s0) {
    const int m = s0 % 100;
    if (m < 25) return kMbsTypeGnma1;
    if (m < 50) return kMbsTypeGnma2;
    if (m < 70) return kMbsTypeFnma;
    if (m < 85) return kMbsTypeFhlmc;
    return kMbsTypeCmo;
}

int DelayOf(int pool_type, int s0) {
    switch (pool_type) {
        case kMbsTypeGnma1:
            return 15;
        case kMbsTypeGnma2:
            return 20;
        case kMbsTypeFnma:
            return 25;
        case kMbsTypeFhlmc:
            return s0 % 100 < 50 ? 45 : 60;
        case kMbsTypeCmo:
            return s0 % 40 + 10;
        default:
            return 0;
    }
}

// The latest trading day on or before day, with no security's holidays.
DateSerial LastTradingDay(DateSerial day) {
    return Cal_IsTradingDay(nullptr, day) != 0 ? day : Cal_PrevTradingDay(nullptr, day);
}

// Clamped: the invented terms would give factors above 1 before issue and below 0 after
// maturity.
double PoolFactor(DateSerial maturity, DateSerial issue, DateSerial date, int age) {
    // The divisor cannot be zero for a SymbolRequest, since issue and maturity are shifted by the
    // same number of days from 1990-01-01 and 2020-01-01 and so stay 10957 days apart. Each step
    // of age adds 30 days to the remaining life: 5000 days before maturity, age 0 gives 5000 /
    // 10957, about 0.456, and age 1 gives 5030 / 10957, about 0.459.
    const double factor = static_cast<double>(maturity - date + 30 * age) / (maturity - issue);
    return std::clamp(factor, 0.0, 1.0);
}

// Doubling every period of (2 to 5) years from 1995-01-01; none before then (a static request
// has date 0), and capped so the number stays finite for any date.
double SplitFactor(int s0, DateSerial date) {
    if (s0 % 100 <= 79) return 1.0;
    const DateSerial start = DateOf(1995, 1, 1);
    const int period = (s0 % 4 + 2) * 365;
    // Integer division counts completed periods only. With s0 = 80 the period is 730 days, so a
    // date 1500 days after the start has 2 periods and a factor of 4.
    const int periods = date > start ? (date - start) / period : 0;
    return std::ldexp(1.0, std::min(periods, 1000));
}

// Builds one message, remembering whether every put succeeded.
class ReplyBuilder {
public:
    // The type goes in first, so each message that Finish delivers carries one. If creation fails,
    // ok_ is false and the later puts do nothing.
    explicit ReplyBuilder(int type) {
        Mesg* m = nullptr;
        ok_ = Mesg_Create(&m) != 0;
        mesg_.reset(m);
        Short(MESG_TAG_TYPE, type);
    }
    void Short(std::uint16_t tag, int value) {
        // Once a put has failed, the remaining ones are skipped, so callers can chain puts without
        // checks and test only the result of Finish.
        if (ok_) ok_ = Mesg_PutShort(mesg_.get(), tag, static_cast<std::uint16_t>(value)) != 0;
    }
    void Long(std::uint16_t tag, std::int32_t value) {
        if (ok_) ok_ = Mesg_PutLong(mesg_.get(), tag, static_cast<std::uint32_t>(value)) != 0;
    }
    void Text(std::uint16_t tag, const char* text) {
        if (ok_) ok_ = Mesg_PutString(mesg_.get(), tag, text) != 0;
    }
    void Double(std::uint16_t tag, double value) {
        if (ok_) ok_ = Mesg_PutDouble(mesg_.get(), tag, value) != 0;
    }
    // Appends the message to replies; false when a put or the allocation failed.
    bool Finish(std::vector<MesgPtr>* replies) {
        // A failed message stays with the builder and is freed with it, so a partly filled one
        // never reaches replies.
        if (!ok_) return false;
        // Ownership moves to the vector here, so Finish must be the last call on a builder.
        replies->push_back(std::move(mesg_));
        return true;
    }

private:
    MesgPtr mesg_;
    bool ok_ = false;
};

// What a data request asks, and what the simulator derives from it once.
struct SymbolRequest {
    std::string identifier;  // normalised
    DateSerial asked = 0;    // the request's date, echoed
    DateSerial date = 0;     // the date answered: 0 for one outside the calendar
    // Indexed by want byte; a nonzero entry means that item is requested.
    unsigned char want[kWantSize] = {};
    int mode = 0;
    // Seed from the identifier alone, for facts that must not change from day to day.
    int s0 = 0;
    // Seed from the identifier and the answered date. When date is 0 it equals s0.
    int s1 = 0;
    int type = 0;
    const char* country = "US";
    const char* currency = "USD";
    DateSerial issue = 0;
    DateSerial maturity = 0;
};

// Reads the fields in dependency order: the seeds need the normalised identifier and the checked
// date, the type needs s0, the country needs the type, and the currency needs the country. Moving
// one of these steps up would make it work from a default value.
SymbolRequest ReadSymbolRequest(const Mesg* request) {
    SymbolRequest r;
    std::uint32_t date = 0;
    if (Mesg_GetLong(request, MESG_TAG_DATE, &date) != 0) r.asked = static_cast<DateSerial>(date);
    // Date arithmetic near the ends of a 32-bit serial would overflow.
    r.date = r.asked >= DateOf(1, 1, 1) && r.asked <= DateOf(9999, 12, 31) ? r.asked : 0;
    const char* symbol = nullptr;
    (void)Mesg_GetString(request, MESG_TAG_SYMBOL, &symbol);
    r.identifier = Ident_Normalize(symbol != nullptr ? symbol : "");
    const std::uint8_t* want = nullptr;
    std::uint32_t want_length = 0;
    if (Mesg_GetBytes(request, MESG_TAG_WANT, &want, &want_length) != 0) {
        // Copies no more than the array holds. A shorter list leaves the remaining entries zero,
        // meaning not wanted, and extra bytes in a longer one are dropped.
        std::memcpy(r.want, want, std::min<std::uint32_t>(want_length, kWantSize));
    }
    const char* hilo = nullptr;
    if (Mesg_GetString(request, MESG_TAG_HILO, &hilo) != 0) {
        // strnlen bounds the copy, and the temporary string supplies the terminator that the
        // parser's C string argument needs.
        r.mode = HiloMode_FromText(std::string(hilo, strnlen(hilo, kHiloTextMax)).c_str());
    }
    const char* id = r.identifier.c_str();
    r.s0 = Train_Seed(id, 0);
    r.s1 = Train_Seed(id, r.date);
    r.type = Train_SecType(r.s0, id);
    r.country = Train_Country(r.s0, r.type, id);
    r.currency = Train_CurrencyOf(r.country);
    // Issue and maturity use the same offset of 0 to 3649 days, so maturity always falls after
    // issue by a fixed span. An s0 of 3651 puts them on 1990-01-02 and 2020-01-02.
    r.issue = DateOf(1990, 1, 1) + r.s0 % 3650;
    r.maturity = DateOf(2020, 1, 1) + r.s0 % 3650;
    return r;
}

const char* SourceOf(const SymbolRequest& r) {
    const char* id = r.identifier.c_str();
    switch (r.type) {
        case kSecTypeStock:
            return kStockExchanges[r.s0 % 5];
        case kSecTypeMutualFund:
            return r.s0 % 2 == 0 ? "Mutual Fund values reported to NOTDAQ" : "";
        case kSecTypeIndex:
            if (Crypto_IsIdentifier(id) == kStatusOk) return "Cyrpto Ranch";
            if (Metal_IsIdentifier(id) == kStatusOk) return "Precious Metals Barn UK";
            // Train_SecType makes an index only of crypto, metal and currency identifiers, so what
            // is left here is a currency.
            return "FX Hut";
        default:
            return "";
    }
}

// Seeds the price with the last trading day rather than the date asked, so a Saturday and the
// Friday before it show the same last price. For a stock and x = 123456 the low is 212.3456, the
// spread 23456 / 10000 = 2.3456, and the remainder 56 selects high/low rather than ask/bid.
void PutPrice(ReplyBuilder& b, const SymbolRequest& r) {
    const char* id = r.identifier.c_str();
    const DateSerial last = LastTradingDay(r.date);
    const int x = Train_Seed(id, last);
    const double low = Train_Price(x, r.type, r.currency);
    const int kind = x % 100 < 25 ? kKindAskBid : kKindHighLow;
    b.Long(kTagLastDate, last);
    b.Double(kTagLastLow, low);
    b.Double(kTagLastHigh, low + (x % 50000) / 10000.0);
    b.Short(kTagLastKind, kind);
    b.Short(kTagLastMode, r.mode);
    // These tags are added only when the date answered is not itself a trading day, so the
    // receiver gets the trading days on both sides of it. Mutual funds get the earlier one alone.
    if (last != r.date && r.type != kSecTypeMutualFund) {
        const DateSerial next = Cal_NextTradingDay(nullptr, r.date);
        const int y = Train_Seed(id, next);
        const double h = (y % 50000) / 10000.0;
        const double next_low = y % 2 == 1 ? low + h : low - h;
        b.Long(kTagNextDate, next);
        b.Double(kTagNextLow, next_low);
        b.Double(kTagNextHigh, next_low + h);
        b.Short(kTagNextKind, kind);
        b.Short(kTagNextMode, r.mode);
    }
    b.Text(kTagPriceCurrency, r.currency);
}

void PutClose(ReplyBuilder& b, const SymbolRequest& r) {
    const char* id = r.identifier.c_str();
    const DateSerial last = LastTradingDay(r.date);
    b.Long(kTagCloseDate, last);
    // Uses the same seed and formula as the low in PutPrice, so the two answers agree for a given
    // identifier and date. Change both together.
    b.Double(kTagClosePrice, Train_Price(Train_Seed(id, last), r.type, r.currency));
    b.Short(kTagCloseMode, r.mode);
    b.Text(kTagCloseCurrency, r.currency);
}

// Places the ex-date 0 to 29 days before the answered date. With s1 = 1234, 1234 / 30 = 41 and 41
// % 30 = 11, so the ex-date is 11 days back, and the amount is (334 + 50) / 100 = 3.84. Amounts
// run from 0.50 to 4.99. For anything but a stock no tag is added, yet the reply still goes out.
void PutDividend(ReplyBuilder& b, const SymbolRequest& r) {
    if (r.type != kSecTypeStock) return;
    const DateSerial ex = r.date - (r.s1 / 30) % 30;
    b.Long(kTagDivExDate, ex);
    b.Long(kTagDivRecordDate, ex + 3);
    b.Long(kTagDivPayDate, ex + 5);
    b.Short(kTagDivKind, kDivNormal);
    // The amount goes out once: a second put of the same tag only replaces the first.
    b.Double(kTagDivAmount, (r.s1 % 450 + 50) / 100.0);
    b.Double(kTagDivPrincipal, 0.0);
    const char* id = r.identifier.c_str();
    b.Text(kTagDivCurrency, Train_CurrencyOf(Train_Country(r.s0, kSecTypeStock, id)));
}

// The data tags that answer one want byte; false for a byte the simulator does not answer.
bool PutAnswer(ReplyBuilder& b, const SymbolRequest& r, int byte) {
    const char* id = r.identifier.c_str();
    // Anything not mortgage-backed gets kMbsTypeNone, for which DelayOf returns 0.
    const int pool_type = r.type == kSecTypeMortgageBacked ? PoolTypeOf(r.s0) : kMbsTypeNone;
    switch (byte) {
        case kWantType:
            b.Short(kTagSecType, r.type);
            if (r.type == kSecTypeMortgageBacked) b.Short(kTagPoolType, pool_type);
            b.Text(kTagSource, SourceOf(r));
            return true;
        case kWantCusip:
            b.Text(kTagCusip, id);
            return true;
        case kWantName:
            b.Text(kTagName, Ident_IsCash(id) == kStatusOk ? "Cash" : Train_Words(r.s0));
            return true;
        case kWantDescription:
            // When the test fails the message still goes out with only the symbol and date, so the
            // receiver can tell an answer without data from no answer. Income and call date behave
            // the same way.
            if (Cusip_IsCommonStock(id) == kStatusOk) b.Text(kTagDescription, "COM");
            return true;
        case kWantIncome:
            if (r.s0 % 10 < 3) b.Double(kTagIncome, (r.s0 % 4000 + 1000) / 1000);
            return true;
        case kWant27:
            b.Double(kTagWant27, (r.s0 % 49000 + 1000) / 10000);
            return true;
        case kWantCountry:
            b.Text(kTagCountry, r.country);
            return true;
        case kWantCurrency:
            b.Text(kTagCurrency, r.currency);
            return true;
        case kWantIssueDate:
            b.Long(kTagIssueDate, r.issue);
            return true;
        case kWantMaturityDate:
            b.Long(kTagMaturityDate, r.maturity);
            return true;
        case kWantCallDate:
            // One s0 in twenty has a call date, 0 to 1094 days before maturity. An s0 of 2200
            // qualifies and gives 2200 % 1095 = 10 days before.
            if (r.s0 % 20 == 0) b.Long(kTagCallDate, r.maturity - r.s0 % 1095);
            return true;
        case kWantFirstCouponDate:
            b.Long(kTagFirstCouponDate, Date_FirstOfMonth(r.issue + 30));
            return true;
        case kWantPrevCouponDate:
            b.Long(kTagPrevCouponDate, Date_FirstOfMonth(r.date));
            return true;
        case kWantRate:
            // Gives 0.500 to 4.499 in steps of 0.001; an s0 of 5234 gives (1234 + 500) / 1000 =
            // 1.734.
            b.Double(kTagRate, (r.s0 % 4000 + 500) / 1000.0);
            return true;
        case kWantFrequency:
            b.Short(kTagFrequency, kMonthly);
            return true;
        case kWantPutOption:
            b.Short(kTagPutOption, 0);
            return true;
        case kWantAccrualType:
            b.Short(kTagAccrualType, r.s0 % 2 == 1 ? kActualActual : k30360);
            return true;
        case kWantStatus:
            b.Short(kTagStatus, r.s0 % 100 < 10 ? kStatusDefault : kStatusActive);
            return true;
        case kWantDelay:
            b.Short(kTagDelay, DelayOf(pool_type, r.s0));
            return true;
        case kWantFactor:
            b.Double(kTagFactor, PoolFactor(r.maturity, r.issue, r.date, 0));
            return true;
        case kWantFactor1:
            b.Double(kTagFactor1, PoolFactor(r.maturity, r.issue, r.date, 1));
            return true;
        case kWantFactor2:
            b.Double(kTagFactor2, PoolFactor(r.maturity, r.issue, r.date, 2));
            return true;
        case kWantPrice:
            PutPrice(b, r);
            return true;
        case kWantClose:
            PutClose(b, r);
            return true;
        case kWantValue:
            b.Double(kTagGenericValue, r.s0 % 2 == 1 ? 1.0 : 0.0);
            return true;
        case kWantPaydown:
            b.Double(kTagPaydown, 0.0);
            return true;
        case kWantTrustAccrual:
            b.Double(kTagTrustAccrual, 0.0);
            return true;
        case kWantFundAccrual:
            b.Double(kTagFundAccrual, 0.0);
            return true;
        case kWantDividend:
            PutDividend(b, r);
            return true;
        case kWantSplit:
            b.Double(kTagSplitFactor, SplitFactor(r.s0, r.date));
            return true;
        default:
            return false;
    }
}

// The want bytes in the order their replies go out.
constexpr int kReplyOrder[] = {
    kWantType,      kWantCusip,           kWantName,           kWantDescription, kWantIncome,
    kWant27,        kWantCountry,         kWantCurrency,       kWantIssueDate,   kWantMaturityDate,
    kWantCallDate,  kWantFirstCouponDate, kWantPrevCouponDate, kWantRate,        kWantFrequency,
    kWantPutOption, kWantAccrualType,     kWantStatus,         kWantDelay,       kWantFactor,
    kWantFactor1,   kWantFactor2,         kWantPrice,          kWantClose,       kWantValue,
    kWantPaydown,   kWantTrustAccrual,    kWantFundAccrual,    kWantDividend,    kWantSplit,
};

// Sends one message per wanted byte, in kReplyOrder rather than request order. A new item needs
// both an entry in kReplyOrder and a case in PutAnswer: without the entry it is never looked at,
// and without the case its message is dropped.
StatusCode ReplySymbol(const Mesg* request, std::vector<MesgPtr>* replies) {
    const SymbolRequest r = ReadSymbolRequest(request);
    for (int byte : kReplyOrder) {
        if (r.want[byte] == 0) continue;
        ReplyBuilder b(MESG_TYPE_RES_SYMBOL);
        b.Text(MESG_TAG_SYMBOL, r.identifier.c_str());
        // Echoes the date as it was asked, even when the answer was worked out for date 0, so the
        // receiver can match the reply to its request.
        b.Long(MESG_TAG_DATE, r.asked);
        // On failure the messages already appended stay in replies, so the caller must discard
        // them, as Train_Respond does with its local vector.
        if (PutAnswer(b, r, byte) && !b.Finish(replies)) return kStatusNoMemory;
    }
    return kStatusOk;
}

// Gives the same fixed rate for whatever currency and date are asked and echoes both. The end
// message follows at once, whereas a symbol reply gets its end marker only when the requester
// sends MESG_TYPE_END_SYMBOL.
StatusCode ReplyRate(const Mesg* request, std::vector<MesgPtr>* replies) {
    std::uint32_t date = 0;
    (void)Mesg_GetLong(request, MESG_TAG_DATE, &date);
    const char* currency = "";
    (void)Mesg_GetString(request, MESG_TAG_CURRENCY, &currency);
    ReplyBuilder rate(MESG_TYPE_RES_CURR);
    rate.Long(MESG_TAG_DATE, static_cast<DateSerial>(date));
    rate.Text(MESG_TAG_TV_CURRTYPE, currency);
    rate.Double(MESG_TAG_TV_CURRRATE, kExchangeRate);
    if (!rate.Finish(replies)) return kStatusNoMemory;
    ReplyBuilder end(MESG_TYPE_END_CURR);
    return end.Finish(replies) ? kStatusOk : kStatusNoMemory;
}

// The reply queue between Train_Respond and Train_NextReply.
std::mutex g_queue_lock;
std::deque<MesgPtr> g_queue;

}  // namespace

// Hashes the text, with the formatted date appended when it is not 0, and reads the first five hex
// digits of the MD5 as a number. The result is 0 to 1048575, so it is never negative and fits an
// int; "0001f" gives 31. If hashing fails the seed is 0, which is still usable everywhere.
int Train_Seed(const char* text, DateSerial date) {
    std::string input = text != nullptr ? text : "";
    if (date != 0) input += Date_Format(date, kDateYyyymmdd);
    const char* hex = Str_Md5Hex(input.data(), input.size());
    if (hex == nullptr) return 0;
    return static_cast<int>(std::strtol(std::string(hex, 5).c_str(), nullptr, 16));
}

// Spells a name from the seed. A seed of 2 picks CVC and one word, with c = 2, so k runs 2, 4, 6:
// consonant row 2 gives "ph", vowel row 4 "ui" and consonant row 6 "ck", making PHUICK. The result
// lives in a per-thread buffer that the next call on the same thread overwrites, so copy it to
// keep it.
const char* Train_Words(int seed) {
    thread_local char buffer[kTrainWordsMax + 1];
    // Unsigned, so that a negative seed from an outside caller cannot produce a negative index.
    const auto s = static_cast<unsigned>(seed);
    const char* pattern = kPatterns[s % 6];
    const int words = s % 2 == 0 ? 1 : 2;
    std::string text;
    for (int w = 1; w <= words; ++w) {
        if (w > 1) text += ' ';
        // Multiplying by the word number makes the second word differ from the first, except when
        // s % 333 is 0: then k stays 0 and each letter takes the first spelling of its table's
        // first row.
        const unsigned long c = static_cast<unsigned long>(s % 333) * w;
        for (int i = 0; pattern[i] != '\0'; ++i) {
            const unsigned long k = c * (i + 1);
            const auto& table = pattern[i] == 'V' ? kVowels : kConsonants;
            const auto& row = table[k % table.size()];
            text += row[k % row.size()];
        }
    }
    Str_Copy(buffer, Str_ToUpper(text.c_str()), sizeof buffer);
    return buffer;
}

// Normalises the identifier first and uses no date, so it matches the name that a symbol request
// for the same identifier gets, cash aside.
const char* Train_MakeName(const char* identifier) {
    const std::string id = Ident_Normalize(identifier);
    return Train_Words(Train_Seed(id.c_str(), 0));
}

// The first matching test wins, so order matters. Cash, crypto, currency and metal come before the
// letters test, which would otherwise turn their short all-letter codes into stocks or funds. The
// seed decides only where the identifier's form leaves the type open.
int Train_SecType(int seed, const char* identifier) {
    const char* id = identifier != nullptr ? identifier : "";
    if (Ident_IsCash(id) == kStatusOk) return kSecTypeTextAndShares;
    if (Crypto_IsIdentifier(id) == kStatusOk || Currency_IsIdentifier(id) == kStatusOk ||
        Metal_IsIdentifier(id) == kStatusOk) {
        return kSecTypeIndex;
    }
    const size_t length = std::strlen(id);
    if (length <= 5 && AllLetters(id)) {
        // Four or five letters ending in a capital X make a fund, so ABCX is a mutual fund while
        // ABX is a stock.
        return length >= 4 && id[length - 1] == 'X' ? kSecTypeMutualFund : kSecTypeStock;
    }
    if (Cusip_IsValid(id) == kStatusOk) {
        if (Cusip_IsCommonStock(id) == kStatusOk) return kSecTypeStock;
        // Only all-digit CUSIPs and those whose single other character is a letter in 6th place
        // are settled here; the others go on to the tests below.
        if (IsNumericCusip(id)) return seed % 2 == 1 ? kSecTypeStock : kSecTypeMutualFund;
    }
    if (Sedol_IsValid(id) == kStatusOk) return kSecTypeStock;
    const int m = seed % 100;
    if (Cusip_IsDebt(id) != kStatusOk) return m < 75 ? kSecTypeUnitTrust : kSecTypeNone;
    return DebtType(m);
}

const char* Train_Country(int seed, int sec_type, const char* identifier) {
    // A valid SEDOL is always foreign; otherwise about one stock or corporate bond in ten is. A
    // stock with seed 1205 has remainder 5, below 10, and 1205 % 4 = 1 makes it GB, which
    // Train_CurrencyOf turns into GBP.
    const bool foreign =
        Sedol_IsValid(identifier != nullptr ? identifier : "") == kStatusOk ||
        (seed % 100 < 10 && (sec_type == kSecTypeStock || sec_type == kSecTypeCorporateBond));
    return foreign ? kForeignCountries[static_cast<unsigned>(seed) % 4] : "US";
}

const char* Train_CurrencyOf(const char* country) {
    if (country == nullptr) return "USD";
    if (std::strcmp(country, "CA") == 0) return "CAD";
    if (std::strcmp(country, "GB") == 0) return "GBP";
    if (std::strcmp(country, "JP") == 0) return "JPY";
    if (std::strcmp(country, "DE") == 0) return "EUR";
    return "USD";
}

// Works in ten-thousandths and divides at the end, giving four decimals. Fixed income falls in 50
// to 75 for one seed in ten and in 90 to 100.5 otherwise; other types fall in 2 to 10, 50 to 100
// or 200 to 300. A stock with seed 123456 has remainder 56, so 123456 + 2000000 gives 212.3456.
// Text and shares, the type given to cash, is worth exactly 1 even in yen.
double Train_Price(int seed, int sec_type, const char* currency) {
    if (sec_type == kSecTypeTextAndShares) return 1.0;
    int a = 0;
    if (IsFixedIncomePriced(sec_type)) {
        a = seed % 100 < 10 ? seed % 250000 + 500000 : seed % 105000 + 900000;
    } else if (seed % 100 < 25) {
        a = seed % 80000 + 20000;
    } else if (seed % 100 < 50) {
        a = seed % 500000 + 500000;
    } else {
        a = seed % 1000000 + 2000000;
    }
    const double price = a / 10000.0;
    const bool yen = currency != nullptr && std::strcmp(currency, "JPY") == 0;
    return yen ? price * 1000 : price;
}

// Appends to replies without clearing it. A request with no type, or with a type not handled here,
// counts as success with nothing appended, so kStatusOk does not promise a reply.
StatusCode Train_Reply(const Mesg* request, std::vector<MesgPtr>* replies) {
    if (request == nullptr || replies == nullptr) return kStatusBadArgument;
    std::uint16_t type = 0;
    if (Mesg_GetShort(request, MESG_TAG_TYPE, &type) == 0) return kStatusOk;
    switch (type) {
        case MESG_TYPE_END_SYMBOL: {
            ReplyBuilder end(MESG_TYPE_END_SYMBOL);
            return end.Finish(replies) ? kStatusOk : kStatusNoMemory;
        }
        case MESG_TYPE_REQ_CURR:
            return ReplyRate(request, replies);
        case kSymbolRequest:
            return ReplySymbol(request, replies);
        default:
            return kStatusOk;
    }
}

StatusCode Train_Respond(const Mesg* request) {
    // Replies are built outside the lock and queued only if the whole request succeeded, so a
    // failure leaves the queue as it was.
    std::vector<MesgPtr> replies;
    const StatusCode status = Train_Reply(request, &replies);
    if (status != kStatusOk) return status;
    // One lock covers the whole batch, so replies to requests from different threads do not
    // interleave.
    const std::lock_guard<std::mutex> lock(g_queue_lock);
    for (MesgPtr& reply : replies) g_queue.push_back(std::move(reply));
    return kStatusOk;
}

// Hands over the oldest reply, which the caller then owns and must free. With an empty queue it
// returns kStatusNotFound at once, without waiting or touching *reply.
StatusCode Train_NextReply(Mesg** reply) {
    if (reply == nullptr) return kStatusBadArgument;
    {
        // The inner block releases the lock before the wait below; holding it would block other
        // threads that queue, count or clear replies for the whole delay.
        const std::lock_guard<std::mutex> lock(g_queue_lock);
        if (g_queue.empty()) return kStatusNotFound;
        *reply = g_queue.front().release();
        // The entry is already empty after release, so popping it does not free the message just
        // handed over.
        g_queue.pop_front();
        if (g_queue.empty()) g_queue.shrink_to_fit();
    }
    const int delay = Train_ReplyDelay();
    if (delay > 0) Sys_WaitPumping(delay);
    return kStatusOk;
}

int Train_QueuedCount() {
    const std::lock_guard<std::mutex> lock(g_queue_lock);
    return static_cast<int>(g_queue.size());
}

// Frees the replies still waiting; those already handed out by Train_NextReply belong to their
// callers and are unaffected.
void Train_ClearQueue() {
    const std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.clear();
    g_queue.shrink_to_fit();
}

int Train_ReplyDelay() {
    if (Setting_Exists("Training", "Reply Delay") == 0) return kTrainDefaultDelayMs;
    // Limits the setting on both sides: -5 becomes 0, which makes Train_NextReply skip its wait,
    // and anything above kTrainMaxDelayMs becomes that maximum. It is read on each call, so a
    // changed setting applies from the next reply.
    return std::clamp(Setting_GetInt("Training", "Reply Delay"), 0, kTrainMaxDelayMs);
}
