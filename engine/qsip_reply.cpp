/*
 * Stores one security data reply in a security list. Tables tie data tags to a wire type and a
 * small function that writes one field; SetQsip fetches the record of the identifier and request
 * date into a work record, runs the tables over it in a fixed order and merges it back. The order
 * counts, because the steps between the tables compare the accrual type, the last low price and
 * the close before and after their tags are applied. DataTag_GetWire searches the same tables,
 * whereas the want byte lists are separate and have to be kept in step by hand.
 */
#include "engine/qsip_reply.h"

#include <cstdint>
#include <memory>

#include "engine/charge_gather.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/log.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"

namespace {

// The value of one tag as read from the reply.
struct TagValue {
    // ReadTag fills only the member that fits the rule's wire type; the others keep these
    // defaults.
    std::int32_t number = 0;  // short (sign-extended) or long
    double real = 0.0;
    const char* text = "";
};

using ApplyFn = void (*)(Qsip& record, const TagValue& value, int slot);

// One table row: the tag, how to read it and how to store it. The function must use the member
// that fits the wire type (number for short and long, real for double, text for text), or it would
// store a default without any error. It is a plain function pointer, so the lambdas cannot capture
// anything and get all they need as arguments.
struct TagRule {
    std::uint16_t tag;
    DataWire wire;
    ApplyFn apply;
};

// Takes the array by reference, so N is the field's true size and the cut follows the record if a
// field is resized.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    Str_Copy(field, text, N);
}

// The split date a service reply leaves: not a split still to apply.
DateSerial SplitReplyDate() {
    const DateParts parts{1, 1, 1995};
    return Date_FromParts(&parts);
}

// Static fields and bond terms, applied first.
constexpr TagRule kStaticRules[] = {
    {kTagPaydown, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.paydown = v.real; }},
    {kTagSplitFactor, kWireDouble,
     [](Qsip& r, const TagValue& v, int) {
         // Factor and date are set together, so a reply without a factor leaves an earlier split
         // date alone.
         r.split_factor = v.real;
         r.split_date = SplitReplyDate();
     }},
    {kTagSecType, kWireShort, [](Qsip& r, const TagValue& v, int) { r.sec_type = v.number; }},
    {kTagPoolType, kWireShort, [](Qsip& r, const TagValue& v, int) { r.pool_type = v.number; }},
    {kTagCusip, kWireText, [](Qsip& r, const TagValue& v, int) { SetText(r.cusip, v.text); }},
    {kTagName, kWireText, [](Qsip& r, const TagValue& v, int) { SetText(r.name, v.text); }},
    {kTagDescription, kWireText,
     [](Qsip& r, const TagValue& v, int) { SetText(r.description[0], v.text); }},
    {kTagSource, kWireText, [](Qsip& r, const TagValue& v, int) { SetText(r.source, v.text); }},
    {kTagNote, kWireText, [](Qsip& r, const TagValue& v, int) { SetText(r.note, v.text); }},
    {kTagCountry, kWireText,
     [](Qsip& r, const TagValue& v, int) { r.country = Country_FromText(v.text); }},
    {kTagIssueDate, kWireLong, [](Qsip& r, const TagValue& v, int) { r.issue_date = v.number; }},
    {kTagMaturityDate, kWireLong,
     [](Qsip& r, const TagValue& v, int) { r.maturity_date = v.number; }},
    {kTagCallDate, kWireLong, [](Qsip& r, const TagValue& v, int) { r.call_date = v.number; }},
    {kTagFirstCouponDate, kWireLong,
     [](Qsip& r, const TagValue& v, int) { r.first_coupon_date = v.number; }},
    {kTagPrevCouponDate, kWireLong,
     [](Qsip& r, const TagValue& v, int) { r.prev_coupon_date = v.number; }},
    {kTagRate, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.rate = v.real; }},
    {kTagFrequency, kWireShort, [](Qsip& r, const TagValue& v, int) { r.frequency = v.number; }},
};

// Kept out of the static rules because SetQsip has to look at the accrual type just before and
// just after this one tag.
constexpr TagRule kAccrualTypeRules[] = {
    {kTagAccrualType, kWireShort,
     [](Qsip& r, const TagValue& v, int) { r.accrual_type = v.number; }},
};

constexpr TagRule kTermRules[] = {
    {kTagPutOption, kWireShort, [](Qsip& r, const TagValue& v, int) { r.put_option = v.number; }},
    {kTagStatus, kWireShort, [](Qsip& r, const TagValue& v, int) { r.status = v.number; }},
    {kTagFactor, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.factors[0] = v.real; }},
    {kTagFactor1, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.factors[1] = v.real; }},
    {kTagFactor2, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.factors[2] = v.real; }},
    {kTagDelay, kWireShort, [](Qsip& r, const TagValue& v, int) { r.delay = v.number; }},
    {kTagIncome, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.income = v.real; }},
};

// The only rules that use the slot. All dividend tags of one reply go to the slot chosen before
// the first is stored; choosing again for each tag would move on as soon as ex_date was written.
constexpr TagRule kDividendRules[] = {
    {kTagDivExDate, kWireLong,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].ex_date = v.number; }},
    {kTagDivRecordDate, kWireLong,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].record_date = v.number; }},
    {kTagDivPayDate, kWireLong,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].pay_date = v.number; }},
    {kTagDivKind, kWireShort,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].kind = v.number; }},
    {kTagDivAmount, kWireDouble,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].amount = v.real; }},
    {kTagDivPrincipal, kWireDouble,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].principal = v.real; }},
    {kTagDivCurrency, kWireText,
     [](Qsip& r, const TagValue& v, int s) {
         r.dividends[s].currency = Currency_FromText(v.text);
     }},
    {kTagDivFlag, kWireShort,
     [](Qsip& r, const TagValue& v, int s) { r.dividends[s].flag = v.number; }},
    {kTagDivNote, kWireText,
     [](Qsip& r, const TagValue& v, int s) { SetText(r.dividends[s].note, v.text); }},
};

// Of these fields SetQsip watches only last.low to see whether a price has arrived; a next price
// alone marks nothing.
constexpr TagRule kPriceRules[] = {
    {kTagPriceCurrency, kWireText,
     [](Qsip& r, const TagValue& v, int) { r.price.currency = Currency_FromText(v.text); }},
    {kTagLastDate, kWireLong,
     [](Qsip& r, const TagValue& v, int) { r.price.last.date = v.number; }},
    {kTagLastLow, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.price.last.low = v.real; }},
    {kTagLastHigh, kWireDouble,
     [](Qsip& r, const TagValue& v, int) { r.price.last.high = v.real; }},
    {kTagLastKind, kWireShort,
     [](Qsip& r, const TagValue& v, int) { r.price.last.kind = v.number; }},
    {kTagLastMode, kWireShort,
     [](Qsip& r, const TagValue& v, int) { r.price.last.mode = v.number; }},
    {kTagNextDate, kWireLong,
     [](Qsip& r, const TagValue& v, int) { r.price.next.date = v.number; }},
    {kTagNextLow, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.price.next.low = v.real; }},
    {kTagNextHigh, kWireDouble,
     [](Qsip& r, const TagValue& v, int) { r.price.next.high = v.real; }},
    {kTagNextKind, kWireShort,
     [](Qsip& r, const TagValue& v, int) { r.price.next.kind = v.number; }},
    {kTagNextMode, kWireShort,
     [](Qsip& r, const TagValue& v, int) { r.price.next.mode = v.number; }},
};

constexpr TagRule kCloseRules[] = {
    {kTagCloseCurrency, kWireText,
     [](Qsip& r, const TagValue& v, int) { r.close.currency = Currency_FromText(v.text); }},
    {kTagCloseDate, kWireLong, [](Qsip& r, const TagValue& v, int) { r.close.date = v.number; }},
    {kTagClosePrice, kWireDouble, [](Qsip& r, const TagValue& v, int) { r.close.price = v.real; }},
};

// 225 after 167: a fund's accrual wins when both come.
constexpr TagRule kGenericRules[] = {
    {kTagTrustAccrual, kWireDouble,
     [](Qsip& r, const TagValue& v, int) { r.generic_accrual = v.real; }},
    {kTagGenericValue, kWireDouble,
     [](Qsip& r, const TagValue& v, int) { r.generic_value = v.real; }},
    {kTagFundAccrual, kWireDouble,
     [](Qsip& r, const TagValue& v, int) { r.generic_accrual = v.real; }},
    {kTagCurrency, kWireText,
     [](Qsip& r, const TagValue& v, int) { r.currency = Currency_FromText(v.text); }},
};

// Reads a tag by its wire type; false when it is absent (or too short for its type).
bool ReadTag(const Mesg* reply, const TagRule& rule, TagValue* value) {
    switch (rule.wire) {
        case kWireShort: {
            std::uint16_t raw = 0;
            if (Mesg_GetShort(reply, rule.tag, &raw) == 0) return false;
            // The cast keeps the sign: raw 0xFFFF becomes -1, while widening it directly would
            // give 65535.
            value->number = static_cast<std::int16_t>(raw);
            return true;
        }
        case kWireLong: {
            std::uint32_t raw = 0;
            if (Mesg_GetLong(reply, rule.tag, &raw) == 0) return false;
            value->number = static_cast<std::int32_t>(raw);
            return true;
        }
        case kWireText:
            return Mesg_GetString(reply, rule.tag, &value->text) != 0;
        case kWireDouble:
            return Mesg_GetDouble(reply, rule.tag, &value->real) != 0;
        case kWireNone:
            return false;
    }
    return false;
}

// Rows run in table order, so of two rows that write the same field the later one wins. The value
// is made anew for each row, so nothing read for one tag can reach the next.
template <size_t N>
void ApplyRules(const TagRule (&rules)[N], const Mesg* reply, Qsip& record, int slot = 0) {
    for (const TagRule& rule : rules) {
        TagValue value;
        if (ReadTag(reply, rule, &value)) rule.apply(record, value, slot);
    }
}

// The tag stays an int for the comparison, so a negative or too large number matches no row
// instead of wrapping onto a real tag.
template <size_t N>
DataWire FindWire(const TagRule (&rules)[N], int tag) {
    for (const TagRule& rule : rules) {
        if (rule.tag == tag) return rule.wire;
    }
    return kWireNone;
}

// The slot a dividend reply fills: the first free of 0 to 2, else 3 whatever it holds.
int DividendSlot(const Qsip& record) {
    // An ex_date of 0 is what makes a slot free. With slots 0 and 1 taken the answer is 2; a reply
    // that brings no ex-date leaves its slot counted as free.
    for (int slot = 0; slot < kQsipDividendSlots - 1; ++slot) {
        if (record.dividends[slot].ex_date == 0) return slot;
    }
    return kQsipDividendSlots - 1;
}

// Codes of the record's accrual_type, in the numbering of tag 223.
constexpr std::int32_t kActualActual = 2;
constexpr std::int32_t kActual365 = 3;

constexpr std::uint16_t kNoTags[] = {0};
// Rows are found by position, so the row for a want byte must stand at that index. Each list ends
// at its first 0. Row 2 has 11 tags, which with the closing 0 fills all 12 columns; one more tag
// there needs a wider array, or a reader would run on into the next row.
constexpr std::uint16_t kWantTags[kWantSize][12] = {
    /* 0 */ {kTagName},
    /* 1 */ {kTagDescription},
    /* 2 */
    {kTagPriceCurrency, kTagLastDate, kTagLastLow, kTagLastHigh, kTagLastKind, kTagNextDate,
     kTagNextLow, kTagNextHigh, kTagNextKind, kTagLastMode, kTagNextMode},
    /* 3 */ {},
    /* 4 */ {kTagSecType, kTagPoolType},
    /* 5 */ {kTagSource},
    /* 6 */ {kTagMaturityDate},
    /* 7 */ {kTagIssueDate},
    /* 8 */ {kTagCallDate},
    /* 9 */ {kTagFirstCouponDate},
    /* 10 */ {kTagRate},
    /* 11 */ {kTagFrequency},
    /* 12 */ {kTagStatus},
    /* 13 */ {kTagFactor},
    /* 14 */ {kTagFactor1},
    /* 15 */ {kTagFactor2},
    /* 16 */ {},
    /* 17 */ {},
    /* 18 */
    {kTagDivExDate, kTagDivRecordDate, kTagDivPayDate, kTagDivKind, kTagDivAmount, kTagDivPrincipal,
     kTagDivCurrency, kTagDivFlag, kTagDivNote},
    /* 19 */ {kTagSplitFactor},
    /* 20 */ {kTagTrustAccrual},
    /* 21 */ {kTagGenericValue},
    /* 22 */ {kTagPaydown},
    /* 23 */ {kTagCloseCurrency, kTagCloseDate, kTagClosePrice},
    /* 24 */ {kTagIncome},
    /* 25 */ {kTagCusip},
    /* 26 */ {},
    /* 27 */ {},
    /* 28 */ {kTagCurrency},
    /* 29 */ {kTagDelay},
    /* 30 */ {kTagPrevCouponDate},
    /* 31 */ {kTagCountry},
    /* 32 */ {kTagAccrualType},
    /* 33 */ {kTagPutOption},
    /* 34 */ {kTagFundAccrual},
    /* 35 */ {kTagFrequency},
    /* 36 */ {kTagFrequency},
    /* 37 */ {},
};

}  // namespace

// Searches the tables that SetQsip applies, so a row added to one of them is known here at once.
DataWire DataTag_GetWire(int tag) {
    for (DataWire wire :
         {FindWire(kStaticRules, tag), FindWire(kAccrualTypeRules, tag), FindWire(kTermRules, tag),
          FindWire(kDividendRules, tag), FindWire(kPriceRules, tag), FindWire(kCloseRules, tag),
          FindWire(kGenericRules, tag)}) {
        if (wire != kWireNone) return wire;
    }
    // Tags 108 and 230 have no storing row, so their wire types are given here.
    if (tag == kTagWant27) return kWireDouble;
    if (tag == kTagCloseMode) return kWireShort;
    return kWireNone;
}

const std::uint16_t* Want_GetAnsweringTags(int byte) {
    // Bytes outside 0 to 37 get a list holding just the closing 0, not null, so callers can loop
    // without a check.
    if (byte < 0 || byte >= kWantSize) return kNoTags;
    return kWantTags[byte];
}

StatusCode SetQsip(const Mesg* reply, DateSerial request_date, List* securities,
                   ChargeGatherList* gather) {
    if (reply == nullptr || securities == nullptr) return kStatusBadArgument;
    Log_Write(3, "EVAL: SetQsip start");
    const char* identifier = nullptr;
    // Both required tags are checked before the work record is made, so a reply without them
    // stores and marks nothing.
    if (Mesg_GetString(reply, MESG_TAG_SYMBOL, &identifier) == 0) {
        Status_SetMessage("MESG_TYPE_RES_SYMBOL without MESG_TAG_SYMBOL");
        return kStatusAppError;
    }
    std::uint32_t reply_date = 0;
    if (Mesg_GetLong(reply, MESG_TAG_DATE, &reply_date) == 0) {
        Status_SetMessage("MESG_TYPE_RES_SYMBOL without MESG_TAG_DATE");
        return kStatusAppError;
    }

    const QsipPtr work = Qsip_Make();
    if (!work) return kStatusNoMemory;
    // The fetch below must come before any rule: the comparisons further down need the values that
    // earlier replies left, and fields this reply does not mention keep them.
    Qsip& record = *work;
    (void)Qsip_Fetch(&record, securities, identifier, request_date);

    // First, because later steps read what these rules store: the check digit works on the CUSIP,
    // and the certificate and excluded type tests use the security type.
    ApplyRules(kStaticRules, reply, record);
    Port_AddCheckDigit(record.cusip, 1);

    // A certificate of deposit quoted ActualActual by the service accrues Actual365, unless it
    // was ActualActual already (a user's choice).
    const bool cd_actual_before =
        record.sec_type == kSecTypeLongTermCd && record.accrual_type == kActualActual;
    ApplyRules(kAccrualTypeRules, reply, record);
    // A certificate holding 0 that receives 2 ends with 3; one that already held 2 keeps it.
    if (record.sec_type == kSecTypeLongTermCd && record.accrual_type == kActualActual &&
        !cd_actual_before) {
        record.accrual_type = kActual365;
    }
    ApplyRules(kTermRules, reply, record);

    ApplyRules(kDividendRules, reply, record, DividendSlot(record));

    // Kept so that only a first price marks the pair: 0 before and 25.5 after does, 25.5 replaced
    // by 26 does not.
    const double low_before = record.price.last.low;
    ApplyRules(kPriceRules, reply, record);
    // Plain equality is tested below, so with kSecTypeNone here a record whose type is still
    // kSecTypeNone gets no mark from its first low.
    const int excluded_type = gather != nullptr ? gather->excluded_type : kSecTypeNone;
    if (record.sec_type != excluded_type && low_before == 0.0 && record.price.last.low != 0.0) {
        (void)Eval_MarkPriced(gather, identifier, request_date);
    }

    // The close has its own test without the excluded type, so a first close marks the pair
    // whatever the security type.
    const double close_before = record.close.price;
    ApplyRules(kCloseRules, reply, record);
    if (close_before == 0.0 && record.close.price != 0.0) {
        (void)Eval_MarkPriced(gather, identifier, request_date);
    }

    ApplyRules(kGenericRules, reply, record);

    // Any merge failure is reported as kStatusNoMemory, and marks already set in the gather list
    // stay.
    if (Qsip_Merge(&record, securities, kQsipMarkService) != kStatusOk) return kStatusNoMemory;
    Log_Write(3, "EVAL: SetQsip end");
    return kStatusOk;
}

StatusCode SetQsip(const Mesg* reply, DateSerial request_date, Portfolio* portfolio) {
    // Must come before portfolio is dereferenced below; a null reply or list is caught by the
    // other overload.
    if (portfolio == nullptr) return kStatusBadArgument;
    return SetQsip(reply, request_date, portfolio->securities, Eval_GetGatherList());
}
