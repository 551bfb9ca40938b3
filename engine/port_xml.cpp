// The XML portfolio file: the writer, byte for byte, and the path-based reader with its version
// rules. Lines end with CR LF; one blank of indent per level below the root.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/xml_path.h"
#include "platform/core/atomic_file.h"
#include "platform/core/encoding.h"
#include "platform/core/files.h"

namespace {

constexpr const char* kFileVersion = "1.18";
constexpr const char* kLine1 = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><!-- :1:99 -->\r\n";
constexpr const char* kEol = "\r\n";
constexpr int kAmountPlaces = 11;
constexpr int kFactorPlaces = 10;
constexpr int kCouponPlaces = 6;

template <std::size_t N>
void CopyText(char (&dest)[N], const char* source) {
    Str_Copy(dest, source ? source : "", N);
}

// ---------------------------------------------------------------------------------------------
// Writer: the whole file is built in one growing text, each field appended in its file form.

// XML has no way to carry control characters but tab, line feed and carriage return: a file
// holding one could not be read again, so they are left out (a legacy file may hold them).
bool IsControlXmlRefuses(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The characters an attribute value cannot hold as they are.
bool NeedsEscape(char c) {
    return c == '&' || c == '<' || c == '"' || IsControlXmlRefuses(c);
}

void AppendEscape(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            break;  // a refused control character
    }
}

// Appends the text escaped; with from_ansi a code page text goes in as UTF-8 (bytes above 0x7F
// become their sequences). Runs that need nothing go in one piece.
void AppendXmlText(std::string& out, const char* text, bool from_ansi) {
    if (!text) return;
    const char* run = text;
    const char* c = text;
    for (; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool plain = byte < 0x80 ? !NeedsEscape(*c) : !from_ansi;
        if (plain) continue;
        out.append(run, static_cast<std::size_t>(c - run));
        if (byte < 0x80) {
            AppendEscape(out, *c);
        } else {
            plat::AppendUtf8(plat::AnsiToCodePoint(byte), &out);
        }
        run = c + 1;
    }
    out.append(run, static_cast<std::size_t>(c - run));
}

// Appends the text as Port_XmlEscape writes it.
void AppendEscaped(std::string& out, const char* text) {
    AppendXmlText(out, text, false);
}

// Appends a code page text as Text_AnsiToUtf8 and then AppendEscaped would.
void AppendAnsiEscaped(std::string& out, const char* ansi) {
    AppendXmlText(out, ansi, true);
}

std::string Ansi(const char* text) {
    return Text_AnsiToUtf8(text ? text : "");
}

// CDATA with CR LF line ends; "]]>" inside the text is split over two sections.
std::string Cdata(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (IsControlXmlRefuses(c)) continue;
        if (c == '\n') {
            crlf += kEol;
        } else {
            crlf += c;
        }
    }
    std::string out = "<![CDATA[";
    out += Str_ReplaceAll(crlf.c_str(), "]]>", "]]]]><![CDATA[>");
    out += "]]>";
    return out;
}

// Appends elements to the file text. An element is Start, its attributes, then EndEmpty
// ("<name ... />"), EndStart ("<name ...>", closed later by Close), or a text body and EndText
// ("<name ...>text</name>").
class Writer {
public:
    std::string out;

    void Line(int indent, std::string_view text) {
        Indent(indent);
        out += text;
        out += kEol;
    }
    void Start(int indent, std::string_view name) {
        Indent(indent);
        out += '<';
        out += name;
    }
    void EndEmpty() { out += " />\r\n"; }
    void EndStart() { out += ">\r\n"; }
    void Close(int indent, std::string_view name) {
        Indent(indent);
        EndText(name);
    }
    void BeginText() { out += '>'; }
    void EndText(std::string_view name) {
        out += "</";
        out += name;
        out += ">\r\n";
    }

    // An attribute whose value is escaped here (the format's own texts and names).
    void Attr(std::string_view name, const char* value) {
        AttrName(name);
        AppendEscaped(out, value);
        out += '"';
    }
    // A text of the format itself (table names, the creator's details), only when not empty;
    // the portfolio's own texts are in its code page and go through AttrUtf8.
    void AttrText(std::string_view name, const char* value) {
        if (value && *value) Attr(name, value);
    }
    void AttrUtf8(std::string_view name, const char* ansi) {
        if (!ansi || !*ansi) return;
        AttrName(name);
        AppendAnsiEscaped(out, ansi);
        out += '"';
    }
    void AttrDate(std::string_view name, DateSerial date) {
        if (!date) return;
        AttrName(name);
        AppendDate(date);
        out += '"';
    }
    void AttrNumber(std::string_view name, int places, double value) {
        if (value == 0) return;
        AttrName(name);
        AppendNumber(places, value);
        out += '"';
    }
    void AttrInt(std::string_view name, int value) {
        if (!value) return;
        AttrName(name);
        AppendInt(value);
        out += '"';
    }
    void AttrIso(std::string_view name, int currency) {
        AttrText(name, Currency_GetIso(currency, ""));
    }

    // Bodies and values: numbers, dates and integers hold nothing to escape.
    void AppendNumber(int places, double value) { Num_AppendText(&out, places, value); }
    // A file holds few distinct dates, most of them many times over: each is formatted once
    // into a small table by serial.
    void AppendDate(DateSerial date) {
        DateText& slot = dates_[static_cast<std::uint32_t>(date) % kDateSlots];
        if (slot.serial != date || slot.size < 0) {
            const std::string text = Date_Format(date, kDateYyyymmdd);
            slot.serial = date;
            slot.size = static_cast<int>(std::min(text.size(), sizeof slot.text));
            std::memcpy(slot.text, text.data(), static_cast<std::size_t>(slot.size));
        }
        out.append(slot.text, static_cast<std::size_t>(slot.size));
    }
    void AppendInt(int value) {
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, end.ptr);
    }

    // "<name>number</name>" on one line.
    void NumberElement(int indent, std::string_view name, int places, double value) {
        Start(indent, name);
        BeginText();
        AppendNumber(places, value);
        EndText(name);
    }
    // "<name>date</name>" on one line.
    void DateElement(int indent, std::string_view name, DateSerial date) {
        Start(indent, name);
        BeginText();
        AppendDate(date);
        EndText(name);
    }
    // "<name>text</name>" on one line, the text already in its file form.
    void TextElement(int indent, std::string_view name, std::string_view text) {
        Start(indent, name);
        BeginText();
        out += text;
        EndText(name);
    }

private:
    static constexpr std::uint32_t kDateSlots = 256;
    struct DateText {
        DateSerial serial = 0;
        int size = -1;  // -1: not filled yet
        char text[8] = {};
    };
    DateText dates_[kDateSlots];

    void Indent(int indent) { out.append(static_cast<std::size_t>(indent), ' '); }
    void AttrName(std::string_view name) {
        out += ' ';
        out += name;
        out += "=\"";
    }
};

bool InventoryEmpty(const LotInventory& inventory) {
    return !inventory.shares[0] && !inventory.description[0] && !inventory.override.manual &&
           inventory.override.value == 0 && inventory.override.accrual == 0 &&
           (!inventory.actions || List_Count(inventory.actions) <= 0);
}

void OverrideAttrs(Writer& w, const PortOverride& o) {
    if (o.manual) w.Attr("manual", "true");
    w.AttrNumber("value", kAmountPlaces, o.value);
    w.AttrNumber("accrual", kAmountPlaces, o.accrual);
    if (o.manual || o.value != 0) w.Attr("pervalue", UserDefaultBasis_GetName(o.value_basis));
    if (o.manual || o.accrual != 0) {
        w.Attr("peraccrual", UserDefaultBasis_GetName(o.accrual_basis));
    }
    // The reader takes the currency only along with an overridden value or accrual.
    if (o.manual || o.value != 0 || o.accrual != 0) w.AttrIso("currency", o.currency);
}

// name: the date name of the inventory's report type; "" for the date-of-death inventory.
void WriteInventory(Writer& w, const char* name, int indent, const LotInventory& inventory) {
    if (InventoryEmpty(inventory)) return;
    w.Start(indent, "inventory");
    w.AttrText("name", name);
    w.AttrUtf8("shares", inventory.shares);
    w.AttrUtf8("description", inventory.description);
    OverrideAttrs(w, inventory.override);
    if (!inventory.actions || List_Count(inventory.actions) <= 0) {
        w.EndEmpty();
        return;
    }
    w.EndStart();
    for (const PortAction* action : List_Items<const PortAction>(inventory.actions)) {
        w.Start(indent + 1, "action");
        OverrideAttrs(w, action->override);
        w.Attr("name", Port_ActionName(action->kind, 1));
        w.AttrUtf8("other", action->other);
        w.AttrDate("date", action->date);
        w.AttrUtf8("symbol", action->identifier);
        w.AttrUtf8("shares", action->shares);
        w.AttrUtf8("description", action->description);
        w.AttrDate("acquiredate", action->acquisition_date);
        w.EndEmpty();
    }
    w.Close(indent, "inventory");
}

// The field names of a kind (QsipField_GetNames) with their lengths, "" where the field is of
// another kind.
using FieldNames = std::array<std::string_view, kQsipFieldCount>;

FieldNames FieldNamesOf(int kind) {
    FieldNames names;
    const char* const* list = QsipField_GetNames(kind);
    for (int i = 0; i < kQsipFieldCount; ++i) {
        names[static_cast<std::size_t>(i)] = list[i] ? list[i] : "";
    }
    return names;
}

void WriteFlags(Writer& w, int indent, const Qsip& record, int kind) {
    if (QsipField_AnyMarked(&record, kind) != kStatusOk) return;
    static const FieldNames kRecordNames = FieldNamesOf(1);
    static const FieldNames kDataNames = FieldNamesOf(2);
    const FieldNames& names = kind == 1 ? kRecordNames : kDataNames;
    w.Start(indent, "flag");
    for (int i = 0; i < kQsipFieldCount; ++i) {
        const std::string_view name = names[static_cast<std::size_t>(i)];
        const int marker = record.markers[i];
        if (name.empty() || marker == 0) continue;
        w.Attr(name, marker == kQsipMarkUser ? "manual" : "yes");
    }
    w.EndEmpty();
}

void WriteQuote(Writer& w, const char* name, const QsipQuote& quote) {
    w.Start(5, name);
    w.AttrDate("date", quote.date);
    w.Attr("type", PriceKind_GetName(quote.kind));
    w.Attr("mode", HiloMode_GetName(quote.mode));
    w.AttrNumber("high", kAmountPlaces, quote.high);
    w.AttrNumber("split", kFactorPlaces, quote.split_factor);
    w.BeginText();
    w.AppendNumber(kAmountPlaces, quote.low);
    w.EndText(name);
}

// " number=\"N\"" for the slots after the first (the first has none).
void AttrSlot(Writer& w, const char* name, int slot) {
    if (slot > 0) w.AttrInt(name, slot);
}

void WriteData(Writer& w, const Qsip& r, int security_type) {
    w.Start(3, "data");
    w.AttrDate("date", r.date);
    w.AttrDate("currentcoupondate", r.prev_coupon_date);
    w.AttrIso("currency", r.currency);
    w.AttrIso("divcurrency", r.div_currency);
    w.AttrText("country", Country_GetIso(r.country, ""));
    w.EndStart();
    if (r.income != 0) w.NumberElement(4, "income", kAmountPlaces, r.income);
    if (Qsip_HasPrice(&r.price) == kStatusOk) {
        w.Start(4, "price");
        w.AttrIso("currency", r.price.currency);
        w.EndStart();
        if (Quote_IsSet(&r.price.last) == kStatusOk) WriteQuote(w, "last", r.price.last);
        if (Quote_IsSet(&r.price.next) == kStatusOk) WriteQuote(w, "next", r.price.next);
        w.Close(4, "price");
    }
    if (r.close.date) {
        w.Start(4, "close");
        w.AttrDate("date", r.close.date);
        w.AttrNumber("split", kFactorPlaces, r.close.split_factor);
        w.AttrIso("currency", r.close.currency);
        w.BeginText();
        w.AppendNumber(kAmountPlaces, r.close.price);
        w.EndText("close");
    }
    for (int slot = 0; slot < kQsipDividendSlots; ++slot) {
        const QsipDividend& d = r.dividends[slot];
        if (!d.ex_date) continue;
        w.Start(4, "dividend");
        AttrSlot(w, "number", slot);
        w.AttrDate("date", d.date);
        w.AttrDate("ex", d.ex_date);
        w.AttrDate("record", d.record_date);
        w.AttrDate("pay", d.pay_date);
        w.AttrInt("type", d.kind);
        w.AttrUtf8("note", d.note);
        w.AttrInt("flag", d.flag);
        w.AttrNumber("principal", kAmountPlaces, d.principal);
        w.AttrNumber("split", kFactorPlaces, d.split_factor);
        w.AttrIso("currency", d.currency);
        w.BeginText();
        w.AppendNumber(kAmountPlaces, d.amount);
        w.EndText("dividend");
    }
    if (r.factors[0] > 0 || r.factors[1] > 0 || r.factors[2] > 0) {
        w.Line(4, "<bond>");
        for (int age = 0; age < 3; ++age) {
            if (!(r.factors[age] > 0)) continue;
            w.Start(5, "factor");
            AttrSlot(w, "age", age);
            w.BeginText();
            w.AppendNumber(kFactorPlaces, r.factors[age]);
            w.EndText("factor");
        }
        w.Line(4, "</bond>");
    }
    if (r.split_factor != 0) w.NumberElement(4, "split", kFactorPlaces, r.split_factor);
    const bool accrual = security_type == 13 || r.generic_accrual != 0 || r.generic_accrual_text[0];
    if (r.generic_value != 0 || accrual) {
        w.Line(4, "<generic>");
        if (r.generic_value != 0) w.NumberElement(5, "value", kAmountPlaces, r.generic_value);
        if (accrual) {
            w.Start(5, "accrual");
            w.AttrUtf8("description", r.generic_accrual_text);
            w.BeginText();
            w.AppendNumber(kAmountPlaces, r.generic_accrual);
            w.EndText("accrual");
        }
        w.Line(4, "</generic>");
    }
    if (r.paydown != 0) w.NumberElement(4, "paydown", kAmountPlaces, r.paydown);
    if (r.note[0]) {
        w.Start(4, "note");
        w.BeginText();
        AppendAnsiEscaped(w.out, r.note);
        w.EndText("note");
    }
    for (const QsipResearch* item : List_Items<const QsipResearch>(r.research)) {
        w.Start(4, "research");
        w.AttrInt("number", item->number);
        w.AttrUtf8("type", item->type);
        w.AttrDate("date", item->date);
        if (item->text) {
            w.BeginText();
            w.out += Cdata(Ansi(item->text));
            w.EndText("research");
        } else {
            w.EndEmpty();
        }
    }
    WriteFlags(w, 4, r, 2);
    w.Close(3, "data");
}

void WriteSecurityStart(Writer& w, const Qsip& r) {
    w.Start(2, "security");
    w.AttrUtf8("symbol", r.identifier);
    if (r.sec_type >= kSecTypeStock && r.sec_type <= kSecTypeMax) {
        w.Attr("type", SecType_GetName(r.sec_type, ""));
    }
    w.AttrDate("issuedate", r.issue_date);
    w.AttrDate("maturitydate", r.maturity_date);
    w.AttrDate("calldate", r.call_date);
    w.AttrDate("firstcoupondate", r.first_coupon_date);
    if (r.frequency >= 1 && r.frequency <= 4) {
        w.Attr("frequency", Frequency_GetName(r.frequency, ""));
    }
    if (r.accrual_type >= 1 && r.accrual_type <= 10) {
        w.Attr("accrualtype", DayCount_GetName(r.accrual_type, ""));
    }
    if (r.put_option == 1) w.Attr("putopt", "YES");
    if (r.pool_type >= kMbsTypeGnma1 && r.pool_type <= kMbsTypeMax) {
        w.Attr("mbstype", MbsType_GetName(r.pool_type, ""));
    }
    w.AttrInt("delay", r.delay);
    const DateParts jan1995{1, 1, 1995};
    if (r.split_date && r.split_date != Date_FromParts(&jan1995)) {
        w.AttrDate("split", r.split_date);
    }
    w.AttrUtf8("cusip", r.cusip);
    w.AttrUtf8("name", r.name);
    w.AttrUtf8("source", r.source);
    w.AttrNumber("rate", kCouponPlaces, r.rate);
    if (r.status >= 1 && r.status <= 3) {
        w.Attr("status", AccrualStatus_GetName(r.status, ""));
    }
    w.EndStart();
    for (int line = 0; line < 3; ++line) {
        if (!r.description[line][0]) continue;
        w.Start(3, "description");
        AttrSlot(w, "number", line);
        w.BeginText();
        AppendAnsiEscaped(w.out, r.description[line]);
        w.EndText("description");
    }
    WriteFlags(w, 3, r, 1);
}

void WriteSecurities(Writer& w, Portfolio* p) {
    // Out of memory the records are written in the order they have: the file still reads back.
    (void)Qsip_SortByKey(p->securities);
    bool open = false;
    const char* current = "";
    int current_type = 0;
    for (const Qsip* record : List_Items<const Qsip>(p->securities)) {
        if (!open || std::strcmp(current, record->identifier) != 0) {
            if (open) w.Close(2, "security");
            WriteSecurityStart(w, *record);
            current = record->identifier;
            current_type = record->sec_type;
            open = true;
            if (record->date == 0) continue;  // a dated record without its undated one
        }
        if (record->date != 0) WriteData(w, *record, current_type);
    }
    if (open) w.Close(2, "security");
}

void WriteLot(Writer& w, const PortLot& lot, bool extract_save) {
    w.Start(2, "lot");
    w.AttrInt("number", lot.number);
    w.AttrUtf8("symbol", lot.identifier);
    w.AttrUtf8("description", lot.description);
    w.AttrDate("acquiredate", lot.acquisition_date);
    w.AttrNumber("acquirecost", kAmountPlaces, lot.cost);
    if (extract_save && lot.extraction >= kExtractionPending &&
        lot.extraction <= kExtractionFailed) {
        w.Attr("extract", Port_ExtractionName(lot.extraction));
    }
    w.EndStart();
    WriteInventory(w, "", 3, lot.death);
    WriteInventory(w, Report_GetDateName(kReportAlternate), 3, lot.alternate);
    if (!InventoryEmpty(lot.distribution) || !InventoryEmpty(lot.appraisal)) {
        w.Line(3, "<application name=\"Tolvane\">");
        WriteInventory(w, Report_GetDateName(kReportDistribution), 4, lot.distribution);
        WriteInventory(w, Report_GetDateName(kReportAppraisal), 4, lot.appraisal);
        w.Line(3, "</application>");
    }
    if (lot.basis_date) {
        w.Line(3, "<application name=\"Quorrin\">");
        w.DateElement(4, "date", lot.basis_date);
        w.Line(3, "</application>");
    }
    if (lot.gift_accrual != 0 || std::atof(lot.gift_basis) != 0) {
        w.Line(3, "<application name=\"Brismel\">");
        w.Start(4, "accflag");
        w.BeginText();
        w.AppendInt(lot.gift_accrual);
        w.EndText("accflag");
        // An empty basis reads back as "0"; written so, the file reads back as it was written.
        w.Start(4, "basis");
        w.BeginText();
        AppendAnsiEscaped(w.out, lot.gift_basis[0] ? lot.gift_basis : "0");
        w.EndText("basis");
        w.Line(3, "</application>");
    }
    if (std::atof(lot.irs_value) != 0 || std::atof(lot.irs_accrual) != 0) {
        w.Start(3, "irs");
        w.AttrUtf8("value", lot.irs_value);
        w.AttrUtf8("accrual", lot.irs_accrual);
        w.EndEmpty();
    }
    w.Close(2, "lot");
}

void WriteDateElement(Writer& w, const char* name, DateSerial date) {
    w.Start(3, "date");
    w.Attr("name", name);
    w.BeginText();
    w.AppendDate(date);
    w.EndText("date");
}

std::string Render(const PortFileInfo& info, Portfolio* p) {
    Writer w;
    // Room for the usual sizes of a lot and a record up front: growing a text of megabytes
    // step by step copies it over and over.
    const auto lots = static_cast<std::size_t>(std::max(List_Count(p->lots), 0));
    const auto records = static_cast<std::size_t>(std::max(List_Count(p->securities), 0));
    w.out.reserve(4096 + lots * 512 + records * 384);
    w.out = kLine1;
    w.Start(0, "kdr");
    w.Attr("version", kFileVersion);
    w.AttrText("application", info.creator.c_str());
    w.AttrText("company", info.company.c_str());
    w.AttrText("address", info.address.c_str());
    w.AttrText("phone", info.phone.c_str());
    w.AttrText("href", info.href.c_str());
    w.AttrText("mail", info.mail.c_str());
    w.EndStart();

    w.Start(1, "portfolio");
    w.AttrUtf8("name", p->name);
    w.AttrUtf8("account", p->account);
    w.AttrUtf8("extra", p->extra);
    w.AttrUtf8("passthrough", p->passthrough);
    w.AttrDate("date", p->date);
    w.AttrText("kind", Port_KindName(p->kind));
    w.EndStart();
    for (int line = 0; line < kPortTitleLines; ++line) {
        if (!p->titles[line][0]) continue;
        w.Start(2, "title");
        if (line > 0) w.AttrInt("line", line);
        w.BeginText();
        AppendAnsiEscaped(w.out, p->titles[line]);
        w.EndText("title");
    }
    if (p->note[0]) w.TextElement(2, "note", Cdata(Ansi(p->note)));
    if (p->distribution_date || p->appraisal_date) {
        w.Line(2, "<application name=\"Tolvane\">");
        if (p->distribution_date) WriteDateElement(w, "Distribution Date", p->distribution_date);
        if (p->appraisal_date) WriteDateElement(w, "Appraisal Date", p->appraisal_date);
        w.Line(2, "</application>");
    }
    if (p->date_mode != kDateModePricing) {
        const char* mode = Port_DateModeName(p->date_mode);
        w.Line(2, "<application name=\"Quorrin\">");
        w.TextElement(3, "mode", *mode ? mode : Port_DateModeName(kDateModePricing));
        w.Line(2, "</application>");
    }
    // Read once: the setting holds for the whole file.
    const bool extract_save = Setting_GetBool("Input", "Extract Save");
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) WriteLot(w, *lot, extract_save);
    WriteSecurities(w, p);
    for (const PortHistory* history : List_Items<const PortHistory>(p->history)) {
        w.Start(2, "history");
        w.Attr("type", Report_GetTitle(static_cast<ReportType>(history->type)));
        w.AttrDate("date1", history->date1);
        w.AttrDate("date2", history->date2);
        w.AttrDate("date", history->run_date);
        w.EndEmpty();
    }
    const std::vector<const CurrRate*> rates = List_Items<const CurrRate>(p->rates);
    for (int code = 2; code <= kCurrencyCount; ++code) {
        bool any = false;
        for (const CurrRate* rate : rates) {
            if (rate->currency != code) continue;
            if (!any) {
                w.Start(2, "currency");
                w.AttrIso("type", code);
                w.EndStart();
                any = true;
            }
            w.Start(3, "rate");
            w.AttrDate("date", rate->date);
            w.BeginText();
            w.AppendNumber(kFactorPlaces, rate->rate);
            w.EndText("rate");
        }
        if (any) w.Close(2, "currency");
    }
    w.Close(1, "portfolio");
    w.Close(0, "kdr");
    return std::move(w.out);
}

}  // namespace

const char* Port_XmlEscape(const char* text) {
    thread_local std::string buffer;
    buffer.clear();
    AppendEscaped(buffer, text);
    return buffer.c_str();
}

StatusCode Port_WriteXml(const char* path, const PortFileInfo& info, Portfolio* portfolio) {
    if (!path || !*path || !portfolio) return kStatusBadArgument;
    // Another program that holds the file keeps it: a sharing conflict, as on a direct open.
    if (std::FILE* held = plat::OpenLockedForRead(path, plat::LockMode::kShared)) {
        std::fclose(held);
    } else if (errno == EACCES) {
        Log_Write(3, "PORT SAVE: \"%s\" is in use", path);
        return kStatusSystemError;
    }
    const std::string bytes = Render(info, portfolio);
    plat::AtomicFile file;
    if (!file.Open(path, 0644) || !file.Write(bytes) || !file.Commit()) {
        const int error = errno;
        Log_Write(3, "PORT SAVE: Writing \"%s\" failed (%s)", path, std::strerror(error));
        errno = error;
        return kStatusSystemError;
    }
    return kStatusOk;
}
