// The XML portfolio file: the writer, byte for byte, and the path-based reader with its version
// rules. Lines end with CR LF; one blank of indent per level below the root.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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
// Writer

// XML has no way to carry control characters but tab, line feed and carriage return: a file
// holding one could not be read again, so they are left out (a legacy file may hold them).
bool IsControlXmlRefuses(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

std::string Ansi(const char* text) {
    return Text_AnsiToUtf8(text ? text : "");
}

// Appends the text as Port_XmlEscape writes it.
void AppendEscaped(std::string& out, const char* text) {
    for (const char* c = text ? text : ""; *c; ++c) {
        if (IsControlXmlRefuses(*c)) continue;
        switch (*c) {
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
                out += *c;
                break;
        }
    }
}

std::string Escaped(const std::string& text) {
    std::string out;
    AppendEscaped(out, text.c_str());
    return out;
}

std::string Date(DateSerial date) {
    return Date_Format(date, kDateYyyymmdd);
}

std::string Number(int places, double value) {
    return Num_ToText(places, value);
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

class Writer {
public:
    std::string out;

    void Line(int indent, const std::string& text) {
        out.append(static_cast<std::size_t>(indent), ' ');
        out += text;
        out += kEol;
    }
    // An attribute whose value is already in its file form (escaped here).
    static void Attr(std::string& tag, const char* name, const std::string& value) {
        tag += ' ';
        tag += name;
        tag += "=\"";
        AppendEscaped(tag, value.c_str());
        tag += '"';
    }
    // A text of the format itself (table names, the creator's details); the portfolio's own
    // texts are in its code page and go through AttrUtf8.
    static void AttrText(std::string& tag, const char* name, const char* value) {
        if (value && *value) Attr(tag, name, value);
    }
    static void AttrUtf8(std::string& tag, const char* name, const char* ansi) {
        if (ansi && *ansi) Attr(tag, name, Ansi(ansi));
    }
    static void AttrDate(std::string& tag, const char* name, DateSerial date) {
        if (date) Attr(tag, name, Date(date));
    }
    static void AttrNumber(std::string& tag, const char* name, int places, double value) {
        if (value != 0) Attr(tag, name, Number(places, value));
    }
    static void AttrInt(std::string& tag, const char* name, int value) {
        if (value) Attr(tag, name, std::to_string(value));
    }
    static void AttrIso(std::string& tag, const char* name, int currency) {
        AttrText(tag, name, Currency_GetIso(currency, ""));
    }
    // "<name attrs>text</name>" on one line.
    void TextElement(int indent, const char* name, const std::string& attrs,
                     const std::string& text) {
        Line(indent, std::string("<") + name + attrs + ">" + text + "</" + name + ">");
    }
};

bool InventoryEmpty(const LotInventory& inventory) {
    return !inventory.shares[0] && !inventory.description[0] && !inventory.override.manual &&
           inventory.override.value == 0 && inventory.override.accrual == 0 &&
           (!inventory.actions || List_Count(inventory.actions) <= 0);
}

void OverrideAttrs(std::string& tag, const PortOverride& o) {
    if (o.manual) Writer::Attr(tag, "manual", "true");
    Writer::AttrNumber(tag, "value", kAmountPlaces, o.value);
    Writer::AttrNumber(tag, "accrual", kAmountPlaces, o.accrual);
    if (o.manual || o.value != 0) {
        Writer::Attr(tag, "pervalue", UserDefaultBasis_GetName(o.value_basis));
    }
    if (o.manual || o.accrual != 0) {
        Writer::Attr(tag, "peraccrual", UserDefaultBasis_GetName(o.accrual_basis));
    }
    // The reader takes the currency only along with an overridden value or accrual.
    if (o.manual || o.value != 0 || o.accrual != 0) Writer::AttrIso(tag, "currency", o.currency);
}

// name: the date name of the inventory's report type; "" for the date-of-death inventory.
void WriteInventory(Writer& w, const char* name, int indent, const LotInventory& inventory) {
    if (InventoryEmpty(inventory)) return;
    std::string tag = "<inventory";
    Writer::AttrText(tag, "name", name);
    Writer::AttrUtf8(tag, "shares", inventory.shares);
    Writer::AttrUtf8(tag, "description", inventory.description);
    OverrideAttrs(tag, inventory.override);
    const std::vector<const PortAction*> actions = List_Items<const PortAction>(inventory.actions);
    if (actions.empty()) {
        w.Line(indent, tag + " />");
        return;
    }
    w.Line(indent, tag + ">");
    for (const PortAction* action : actions) {
        std::string a = "<action";
        OverrideAttrs(a, action->override);
        Writer::Attr(a, "name", Port_ActionName(action->kind, 1));
        Writer::AttrUtf8(a, "other", action->other);
        Writer::AttrDate(a, "date", action->date);
        Writer::AttrUtf8(a, "symbol", action->identifier);
        Writer::AttrUtf8(a, "shares", action->shares);
        Writer::AttrUtf8(a, "description", action->description);
        Writer::AttrDate(a, "acquiredate", action->acquisition_date);
        w.Line(indent + 1, a + " />");
    }
    w.Line(indent, "</inventory>");
}

void WriteFlags(Writer& w, int indent, const Qsip& record, int kind) {
    if (QsipField_AnyMarked(&record, kind) != kStatusOk) return;
    const char* const* names = QsipField_GetNames(kind);
    std::string tag = "<flag";
    for (int i = 0; i < kQsipFieldCount; ++i) {
        if (!names[i] || !names[i][0]) continue;
        const int marker = record.markers[i];
        if (marker == 0) continue;
        Writer::Attr(tag, names[i], marker == kQsipMarkUser ? "manual" : "yes");
    }
    w.Line(indent, tag + " />");
}

void WriteQuote(Writer& w, const char* name, const QsipQuote& quote) {
    std::string attrs;
    Writer::AttrDate(attrs, "date", quote.date);
    Writer::Attr(attrs, "type", PriceKind_GetName(quote.kind));
    Writer::Attr(attrs, "mode", HiloMode_GetName(quote.mode));
    Writer::AttrNumber(attrs, "high", kAmountPlaces, quote.high);
    Writer::AttrNumber(attrs, "split", kFactorPlaces, quote.split_factor);
    w.TextElement(5, name, attrs, Number(kAmountPlaces, quote.low));
}

void WriteData(Writer& w, const Qsip& r, int security_type) {
    std::string tag = "<data";
    Writer::AttrDate(tag, "date", r.date);
    Writer::AttrDate(tag, "currentcoupondate", r.prev_coupon_date);
    Writer::AttrIso(tag, "currency", r.currency);
    Writer::AttrIso(tag, "divcurrency", r.div_currency);
    Writer::AttrText(tag, "country", Country_GetIso(r.country, ""));
    w.Line(3, tag + ">");
    if (r.income != 0) w.TextElement(4, "income", "", Number(kAmountPlaces, r.income));
    if (Qsip_HasPrice(&r.price) == kStatusOk) {
        std::string p = "<price";
        Writer::AttrIso(p, "currency", r.price.currency);
        w.Line(4, p + ">");
        if (Quote_IsSet(&r.price.last) == kStatusOk) WriteQuote(w, "last", r.price.last);
        if (Quote_IsSet(&r.price.next) == kStatusOk) WriteQuote(w, "next", r.price.next);
        w.Line(4, "</price>");
    }
    if (r.close.date) {
        std::string a;
        Writer::AttrDate(a, "date", r.close.date);
        Writer::AttrNumber(a, "split", kFactorPlaces, r.close.split_factor);
        Writer::AttrIso(a, "currency", r.close.currency);
        w.TextElement(4, "close", a, Number(kAmountPlaces, r.close.price));
    }
    for (int slot = 0; slot < kQsipDividendSlots; ++slot) {
        const QsipDividend& d = r.dividends[slot];
        if (!d.ex_date) continue;
        std::string a;
        if (slot > 0) Writer::Attr(a, "number", std::to_string(slot));
        Writer::AttrDate(a, "date", d.date);
        Writer::AttrDate(a, "ex", d.ex_date);
        Writer::AttrDate(a, "record", d.record_date);
        Writer::AttrDate(a, "pay", d.pay_date);
        Writer::AttrInt(a, "type", d.kind);
        Writer::AttrUtf8(a, "note", d.note);
        Writer::AttrInt(a, "flag", d.flag);
        Writer::AttrNumber(a, "principal", kAmountPlaces, d.principal);
        Writer::AttrNumber(a, "split", kFactorPlaces, d.split_factor);
        Writer::AttrIso(a, "currency", d.currency);
        w.TextElement(4, "dividend", a, Number(kAmountPlaces, d.amount));
    }
    if (r.factors[0] > 0 || r.factors[1] > 0 || r.factors[2] > 0) {
        w.Line(4, "<bond>");
        for (int age = 0; age < 3; ++age) {
            if (!(r.factors[age] > 0)) continue;
            std::string a;
            if (age > 0) Writer::Attr(a, "age", std::to_string(age));
            w.TextElement(5, "factor", a, Number(kFactorPlaces, r.factors[age]));
        }
        w.Line(4, "</bond>");
    }
    if (r.split_factor != 0) w.TextElement(4, "split", "", Number(kFactorPlaces, r.split_factor));
    const bool accrual = security_type == 13 || r.generic_accrual != 0 || r.generic_accrual_text[0];
    if (r.generic_value != 0 || accrual) {
        w.Line(4, "<generic>");
        if (r.generic_value != 0) {
            w.TextElement(5, "value", "", Number(kAmountPlaces, r.generic_value));
        }
        if (accrual) {
            std::string a;
            Writer::AttrUtf8(a, "description", r.generic_accrual_text);
            w.TextElement(5, "accrual", a, Number(kAmountPlaces, r.generic_accrual));
        }
        w.Line(4, "</generic>");
    }
    if (r.paydown != 0) w.TextElement(4, "paydown", "", Number(kAmountPlaces, r.paydown));
    if (r.note[0]) w.TextElement(4, "note", "", Escaped(Ansi(r.note)));
    for (const QsipResearch* item : List_Items<const QsipResearch>(r.research)) {
        std::string a;
        Writer::AttrInt(a, "number", item->number);
        Writer::AttrUtf8(a, "type", item->type);
        Writer::AttrDate(a, "date", item->date);
        if (item->text) {
            w.TextElement(4, "research", a, Cdata(Ansi(item->text)));
        } else {
            w.Line(4, "<research" + a + " />");
        }
    }
    WriteFlags(w, 4, r, 2);
    w.Line(3, "</data>");
}

void WriteSecurityStart(Writer& w, const Qsip& r) {
    std::string tag = "<security";
    Writer::AttrUtf8(tag, "symbol", r.identifier);
    if (r.sec_type >= kSecTypeStock && r.sec_type <= kSecTypeMax) {
        Writer::Attr(tag, "type", SecType_GetName(r.sec_type, ""));
    }
    Writer::AttrDate(tag, "issuedate", r.issue_date);
    Writer::AttrDate(tag, "maturitydate", r.maturity_date);
    Writer::AttrDate(tag, "calldate", r.call_date);
    Writer::AttrDate(tag, "firstcoupondate", r.first_coupon_date);
    if (r.frequency >= 1 && r.frequency <= 4) {
        Writer::Attr(tag, "frequency", Frequency_GetName(r.frequency, ""));
    }
    if (r.accrual_type >= 1 && r.accrual_type <= 10) {
        Writer::Attr(tag, "accrualtype", DayCount_GetName(r.accrual_type, ""));
    }
    if (r.put_option == 1) Writer::Attr(tag, "putopt", "YES");
    if (r.pool_type >= kMbsTypeGnma1 && r.pool_type <= kMbsTypeMax) {
        Writer::Attr(tag, "mbstype", MbsType_GetName(r.pool_type, ""));
    }
    Writer::AttrInt(tag, "delay", r.delay);
    const DateParts jan1995{1, 1, 1995};
    if (r.split_date && r.split_date != Date_FromParts(&jan1995)) {
        Writer::AttrDate(tag, "split", r.split_date);
    }
    Writer::AttrUtf8(tag, "cusip", r.cusip);
    Writer::AttrUtf8(tag, "name", r.name);
    Writer::AttrUtf8(tag, "source", r.source);
    Writer::AttrNumber(tag, "rate", kCouponPlaces, r.rate);
    if (r.status >= 1 && r.status <= 3) {
        Writer::Attr(tag, "status", AccrualStatus_GetName(r.status, ""));
    }
    w.Line(2, tag + ">");
    for (int line = 0; line < 3; ++line) {
        if (!r.description[line][0]) continue;
        std::string a;
        if (line > 0) Writer::Attr(a, "number", std::to_string(line));
        w.TextElement(3, "description", a, Escaped(Ansi(r.description[line])));
    }
    WriteFlags(w, 3, r, 1);
}

void WriteSecurities(Writer& w, Portfolio* p) {
    // Out of memory the records are written in the order they have: the file still reads back.
    (void)Qsip_SortByKey(p->securities);
    bool open = false;
    std::string current;
    int current_type = 0;
    for (const Qsip* record : List_Items<const Qsip>(p->securities)) {
        if (!open || current != record->identifier) {
            if (open) w.Line(2, "</security>");
            WriteSecurityStart(w, *record);
            current = record->identifier;
            current_type = record->sec_type;
            open = true;
            if (record->date == 0) continue;  // a dated record without its undated one
        }
        if (record->date != 0) WriteData(w, *record, current_type);
    }
    if (open) w.Line(2, "</security>");
}

void WriteLot(Writer& w, const PortLot& lot) {
    std::string tag = "<lot";
    Writer::AttrInt(tag, "number", lot.number);
    Writer::AttrUtf8(tag, "symbol", lot.identifier);
    Writer::AttrUtf8(tag, "description", lot.description);
    Writer::AttrDate(tag, "acquiredate", lot.acquisition_date);
    Writer::AttrNumber(tag, "acquirecost", kAmountPlaces, lot.cost);
    if (Setting_GetBool("Input", "Extract Save") && lot.extraction >= kExtractionPending &&
        lot.extraction <= kExtractionFailed) {
        Writer::Attr(tag, "extract", Port_ExtractionName(lot.extraction));
    }
    w.Line(2, tag + ">");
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
        w.TextElement(4, "date", "", Date(lot.basis_date));
        w.Line(3, "</application>");
    }
    if (lot.gift_accrual != 0 || std::atof(lot.gift_basis) != 0) {
        w.Line(3, "<application name=\"Brismel\">");
        w.TextElement(4, "accflag", "", std::to_string(lot.gift_accrual));
        // An empty basis reads back as "0"; written so, the file reads back as it was written.
        w.TextElement(4, "basis", "", Escaped(Ansi(lot.gift_basis[0] ? lot.gift_basis : "0")));
        w.Line(3, "</application>");
    }
    if (std::atof(lot.irs_value) != 0 || std::atof(lot.irs_accrual) != 0) {
        std::string irs = "<irs";
        Writer::AttrUtf8(irs, "value", lot.irs_value);
        Writer::AttrUtf8(irs, "accrual", lot.irs_accrual);
        w.Line(3, irs + " />");
    }
    w.Line(2, "</lot>");
}

std::string Render(const PortFileInfo& info, Portfolio* p) {
    Writer w;
    // Room for the usual sizes of a lot and a record up front: growing a text of megabytes
    // step by step copies it over and over.
    const auto lots = static_cast<std::size_t>(std::max(List_Count(p->lots), 0));
    const auto records = static_cast<std::size_t>(std::max(List_Count(p->securities), 0));
    w.out.reserve(4096 + lots * 512 + records * 384);
    w.out = kLine1;
    std::string root = "<kdr";
    Writer::Attr(root, "version", kFileVersion);
    Writer::AttrText(root, "application", info.creator.c_str());
    Writer::AttrText(root, "company", info.company.c_str());
    Writer::AttrText(root, "address", info.address.c_str());
    Writer::AttrText(root, "phone", info.phone.c_str());
    Writer::AttrText(root, "href", info.href.c_str());
    Writer::AttrText(root, "mail", info.mail.c_str());
    w.Line(0, root + ">");

    std::string tag = "<portfolio";
    Writer::AttrUtf8(tag, "name", p->name);
    Writer::AttrUtf8(tag, "account", p->account);
    Writer::AttrUtf8(tag, "extra", p->extra);
    Writer::AttrUtf8(tag, "passthrough", p->passthrough);
    Writer::AttrDate(tag, "date", p->date);
    Writer::AttrText(tag, "kind", Port_KindName(p->kind));
    w.Line(1, tag + ">");
    for (int line = 0; line < kPortTitleLines; ++line) {
        if (!p->titles[line][0]) continue;
        std::string a;
        if (line > 0) Writer::Attr(a, "line", std::to_string(line));
        w.TextElement(2, "title", a, Escaped(Ansi(p->titles[line])));
    }
    if (p->note[0]) w.TextElement(2, "note", "", Cdata(Ansi(p->note)));
    if (p->distribution_date || p->appraisal_date) {
        w.Line(2, "<application name=\"Tolvane\">");
        if (p->distribution_date) {
            w.TextElement(3, "date", " name=\"Distribution Date\"", Date(p->distribution_date));
        }
        if (p->appraisal_date) {
            w.TextElement(3, "date", " name=\"Appraisal Date\"", Date(p->appraisal_date));
        }
        w.Line(2, "</application>");
    }
    if (p->date_mode != kDateModePricing) {
        const char* mode = Port_DateModeName(p->date_mode);
        w.Line(2, "<application name=\"Quorrin\">");
        w.TextElement(3, "mode", "", *mode ? mode : Port_DateModeName(kDateModePricing));
        w.Line(2, "</application>");
    }
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) WriteLot(w, *lot);
    WriteSecurities(w, p);
    for (const PortHistory* history : List_Items<const PortHistory>(p->history)) {
        std::string h = "<history";
        Writer::Attr(h, "type", Report_GetTitle(static_cast<ReportType>(history->type)));
        Writer::AttrDate(h, "date1", history->date1);
        Writer::AttrDate(h, "date2", history->date2);
        Writer::AttrDate(h, "date", history->run_date);
        w.Line(2, h + " />");
    }
    const std::vector<const CurrRate*> rates = List_Items<const CurrRate>(p->rates);
    for (int code = 2; code <= kCurrencyCount; ++code) {
        bool any = false;
        for (const CurrRate* rate : rates) {
            if (rate->currency != code) continue;
            if (!any) {
                std::string c = "<currency";
                Writer::AttrIso(c, "type", code);
                w.Line(2, c + ">");
                any = true;
            }
            std::string a;
            Writer::AttrDate(a, "date", rate->date);
            w.TextElement(3, "rate", a, Number(kFactorPlaces, rate->rate));
        }
        if (any) w.Line(2, "</currency>");
    }
    w.Line(1, "</portfolio>");
    w.Line(0, "</kdr>");
    return w.out;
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
