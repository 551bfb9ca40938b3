// The fields of a portfolio the file keeps, for the fuzz targets that compare a portfolio as first
// read with the one read back after a save, field by field. Left out, as the file drops them by
// design: the lot's legacy code, the undated record's split date, action numbers, the extraction
// state (kept only with "Extract Save"), the bases and currency of an override not used (no
// amount or manual mark), IRS texts that are not non-zero numbers, control characters XML
// cannot carry, a record's price block without a last quote, close without a date and dividend
// slots not in use, the gift fields without a flag or basis, and records after the first of a
// record key (the file holds one record per key). A record's identifier counts by its record
// key, its markers as the file writes them (service or user) for the fields of its kind, codes
// by the names the file writes (a code no name stands for is none). Numbers compare to the
// file's precision (at least seven significant digits); texts and codes exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace port_compare {

struct Fields {
    std::vector<std::string> texts;  // "name=value", in order
    std::vector<double> numbers;     // in order, each named in texts as "name=#"

    void Text(const char* name, const char* value) {
        std::string kept;
        for (const char* c = value ? value : ""; *c; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte >= 0x20 || *c == '\t' || *c == '\n' || *c == '\r') kept += *c;
        }
        texts.push_back(std::string(name) + "=" + kept);
    }
    void Int(const char* name, long value) {
        texts.push_back(std::string(name) + "=" + std::to_string(value));
    }
    // A code as the file names it: codes no name stands for are none.
    void Name(const char* name, const char* value) { Text(name, value ? value : ""); }
    void Currency(const char* name, int code) { Name(name, Currency_GetIso(code, "")); }
    void Number(const char* name, double value) {
        texts.push_back(std::string(name) + "=#");
        numbers.push_back(value);
    }
};

inline bool SameNumber(double a, double b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The first field that differs ("" when none does).
inline std::string Difference(const Fields& a, const Fields& b) {
    const std::size_t count = std::min(a.texts.size(), b.texts.size());
    std::string where;  // the lot or security the field belongs to
    for (std::size_t n = 0; n < count; ++n) {
        if (a.texts[n].rfind("lot=", 0) == 0 || a.texts[n].rfind("security=", 0) == 0)
            where = a.texts[n] + " ";
        if (a.texts[n] != b.texts[n]) return where + a.texts[n] + " / " + b.texts[n];
    }
    if (a.texts.size() != b.texts.size())
        return where + "only in one: " +
               (a.texts.size() > count ? a.texts[count] + " / -" : "- / " + b.texts[count]);
    for (std::size_t n = 0; n < a.numbers.size(); ++n)
        if (!SameNumber(a.numbers[n], b.numbers[n]))
            return "number " + std::to_string(n) + ": " + std::to_string(a.numbers[n]) + " / " +
                   std::to_string(b.numbers[n]);
    return "";
}

// An amount the file keeps: one that is not zero at the file's precision.
inline bool Kept(double amount) {
    return std::fabs(amount) >= 1e-6;
}

// A basis is used with its amount (or a manual override), the currency with either.
inline void AddOverride(Fields& f, const PortOverride& o) {
    f.Int("manual", o.manual);
    f.Number("value", o.value);
    f.Number("accrual", o.accrual);
    if (o.manual || Kept(o.value)) f.Name("value_basis", UserDefaultBasis_GetName(o.value_basis));
    if (o.manual || Kept(o.accrual))
        f.Name("accrual_basis", UserDefaultBasis_GetName(o.accrual_basis));
    if (o.manual || Kept(o.value) || Kept(o.accrual)) f.Currency("currency", o.currency);
}

inline void AddInventory(Fields& f, const LotInventory& inventory) {
    f.Text("inventory", inventory.shares);
    f.Text("description", inventory.description);
    AddOverride(f, inventory.override);
    for (const PortAction* a : List_Items<const PortAction>(inventory.actions)) {
        f.Name("action", Port_ActionName(a->kind, 1));
        f.Text("identifier", a->identifier);
        f.Text("shares", a->shares);
        f.Text("description", a->description);
        f.Int("acquired", a->acquisition_date);
        f.Text("other", a->other);
        f.Int("date", a->date);
        AddOverride(f, a->override);
    }
}

// An IRS text the file keeps: a non-zero number.
inline const char* IrsText(const char* text) {
    return std::strtod(text, nullptr) != 0 ? text : "";
}

inline void AddQuote(Fields& f, const QsipQuote& q) {
    f.Int("quote", q.date);
    f.Number("low", q.low);
    f.Number("high", q.high);
    f.Name("kind", PriceKind_GetName(q.kind));
    f.Name("mode", HiloMode_GetName(q.mode));
    f.Number("split", q.split_factor);
}

inline void AddRecord(Fields& f, const Qsip& r) {
    // One security element per record key: identifiers alike in their key characters (a
    // CUSIP's check digit and blanks aside) are written as the element's.
    std::string key = Qsip_MakeKey(r.identifier, 0);
    key.erase(key.size() - 8);  // the date
    key.erase(key.find_last_not_of(' ') + 1);
    f.Text("security", (key + " of " + std::to_string(r.date)).c_str());
    f.Name("type", r.sec_type >= kSecTypeStock && r.sec_type <= kSecTypeMax
                       ? SecType_GetName(r.sec_type, "")
                       : "");
    f.Text("cusip", r.cusip);
    f.Text("name", r.name);
    for (const auto& line : r.description) f.Text("description", line);
    f.Text("source", r.source);
    f.Text("note", r.note);
    // The markers of the record's own fields (the undated record's static fields, country and
    // currency; a dated record's dated fields) as the file writes them: by the service, by the
    // user, or none.
    const char* const* names = QsipField_GetNames(r.date ? 2 : 1);
    for (int field = 0; field < kQsipFieldCount; ++field) {
        const bool own = (names[field] && *names[field]) ||
                         (!r.date && (field == kQsipFieldCountry || field == kQsipFieldCurrency));
        if (!own) continue;
        const int marker = r.markers[field];
        f.Int("marker", marker == 0 ? 0 : marker == kQsipMarkUser ? kQsipMarkUser : 1);
    }
    f.Name("country", Country_GetIso(r.country, ""));
    f.Currency("currency", r.currency);
    f.Currency("div_currency", r.div_currency);
    f.Number("income", r.income);
    // The price block with a last quote, the close with its date, a dividend slot in use.
    if (r.price.last.date && Kept(r.price.last.low)) {
        f.Currency("price_currency", r.price.currency);
        AddQuote(f, r.price.last);
        if (r.price.next.date && Kept(r.price.next.low)) AddQuote(f, r.price.next);
    }
    if (r.close.date) {
        f.Int("close", r.close.date);
        f.Number("close_price", r.close.price);
        f.Number("close_split", r.close.split_factor);
        f.Currency("close_currency", r.close.currency);
    }
    for (const QsipDividend& d : r.dividends) {
        if (!d.ex_date) continue;
        f.Int("dividend", d.date);
        f.Int("ex", d.ex_date);
        f.Int("record", d.record_date);
        f.Int("pay", d.pay_date);
        f.Int("kind", d.kind);
        f.Number("amount", d.amount);
        f.Number("principal", d.principal);
        f.Currency("currency", d.currency);
        f.Number("split", d.split_factor);
        f.Int("flag", d.flag);
        f.Text("note", d.note);
    }
    for (const QsipResearch* item : List_Items<const QsipResearch>(r.research)) {
        f.Int("research", item->number);
        f.Int("date", item->date);
        f.Text("type", item->type ? item->type : "(none)");
        f.Text("text", item->text ? item->text : "(none)");
    }
    f.Int("issue", r.issue_date);
    f.Int("maturity", r.maturity_date);
    f.Int("call", r.call_date);
    f.Int("first_coupon", r.first_coupon_date);
    f.Int("previous_coupon", r.prev_coupon_date);
    f.Number("rate", r.rate);
    f.Name("frequency",
           r.frequency >= 1 && r.frequency <= 4 ? Frequency_GetName(r.frequency, "") : "");
    f.Name("status", r.status >= 1 && r.status <= 3 ? AccrualStatus_GetName(r.status, "") : "");
    f.Name("pool", r.pool_type >= kMbsTypeGnma1 && r.pool_type <= kMbsTypeMax
                       ? MbsType_GetName(r.pool_type, "")
                       : "");
    for (const double factor : r.factors) f.Number("factor", factor);
    f.Int("delay", r.delay);
    f.Name("accrual_type",
           r.accrual_type >= 1 && r.accrual_type <= 10 ? DayCount_GetName(r.accrual_type, "") : "");
    f.Int("put", r.put_option == 1);
    f.Number("generic_value", r.generic_value);
    f.Text("generic_accrual_text", r.generic_accrual_text);
    f.Number("generic_accrual", r.generic_accrual);
    f.Int("split_date", r.date ? r.split_date : 0);
    f.Number("split", r.split_factor);
    f.Number("paydown", r.paydown);
}

inline Fields Of(const Portfolio* p) {
    Fields f;
    f.Text("name", p->name);
    f.Text("account", p->account);
    f.Text("extra", p->extra);
    f.Text("passthrough", p->passthrough);
    f.Int("date", p->date);
    f.Int("kind", p->kind);
    f.Int("distribution", p->distribution_date);
    f.Int("appraisal", p->appraisal_date);
    f.Int("date_mode", p->date_mode);
    for (const auto& title : p->titles) f.Text("title", title);
    f.Text("note", p->note);
    std::vector<const PortLot*> lots = List_Items<const PortLot>(p->lots);
    std::stable_sort(lots.begin(), lots.end(),
                     [](const PortLot* a, const PortLot* b) { return a->number < b->number; });
    for (const PortLot* lot : lots) {
        f.Int("lot", lot->number);
        f.Text("identifier", lot->identifier);
        f.Text("description", lot->description);
        f.Int("acquired", lot->acquisition_date);
        f.Number("cost", lot->cost);
        f.Int("basis_date", lot->basis_date);
        // The gift fields go with an accrual flag or a basis that is a non-zero number; an empty
        // basis is then "0".
        if (lot->gift_accrual != 0 || std::atof(lot->gift_basis) != 0) {
            f.Int("gift_accrual", lot->gift_accrual);
            f.Text("gift_basis", lot->gift_basis[0] ? lot->gift_basis : "0");
        }
        f.Text("irs_value", IrsText(lot->irs_value));
        f.Text("irs_accrual", IrsText(lot->irs_accrual));
        AddInventory(f, lot->death);
        AddInventory(f, lot->alternate);
        AddInventory(f, lot->distribution);
        AddInventory(f, lot->appraisal);
    }
    // Key order, whatever order the reader appended them in; one record per key, the first,
    // which every look-up finds.
    std::vector<const Qsip*> records;
    std::set<std::string> keys;
    for (const Qsip* r : List_Items<const Qsip>(p->securities))
        if (keys.insert(Qsip_MakeKey(r->identifier, r->date)).second) records.push_back(r);
    std::stable_sort(records.begin(), records.end(), [](const Qsip* a, const Qsip* b) {
        const std::string key_b = Qsip_MakeKey(b->identifier, b->date);
        return std::strcmp(Qsip_MakeKey(a->identifier, a->date), key_b.c_str()) < 0;
    });
    for (const Qsip* r : records) AddRecord(f, *r);
    for (const CurrRate* rate : List_Items<const CurrRate>(p->rates)) {
        f.Int("rate", rate->currency);
        f.Int("date", rate->date);
        f.Number("value", rate->rate);
    }
    for (const PortHistory* h : List_Items<const PortHistory>(p->history)) {
        f.Int("history", h->type);
        f.Int("date1", h->date1);
        f.Int("date2", h->date2);
        f.Int("run", h->run_date);
    }
    return f;
}

}  // namespace port_compare
