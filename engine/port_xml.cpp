// The XML portfolio file: the writer, byte for byte, and the path-based reader with its version
// rules. Lines end with CR LF; one blank of indent per level below the root.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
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
#include "foundation/qsip_batch.h"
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

// A number in its file form: the shortest plain decimal that reads back as the very value
// (std::to_chars), so a re-read portfolio evaluates to the same figures and saves again to the
// same bytes. A cut to the field's places (a factor of 0.06534635393 kept as 0.06534635) would
// change what a later evaluation computes; readers take any length. Only a value that is no
// number keeps the old text, cut to places.
std::size_t WriteFileNumber(char* out, int places, double value) {
    if (!std::isfinite(value)) return Num_WriteText(out, places, value);
    if (value == 0) value = 0;  // no "-0"
    const std::to_chars_result written =
        std::to_chars(out, out + kNumTextMax, value, std::chars_format::fixed);
    return written.ec == std::errc() ? static_cast<std::size_t>(written.ptr - out)
                                     : Num_WriteText(out, places, value);
}

// Whether value goes into the file: every value but zero, since its text reads back exactly.
bool Written(double value) {
    return value != 0 && !std::isnan(value);
}

// ---------------------------------------------------------------------------------------------
// Writer: the whole file is built in one growing text, each field appended in its file form.

// XML has no way to carry control characters but tab, line feed and carriage return: a file
// holding one could not be read again, so they are left out (a legacy file may hold them).
constexpr bool IsControlXmlRefuses(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The characters an attribute value cannot hold as they are. Tab, line feed and carriage return
// would read back as blanks in an attribute and a carriage return as a line feed in element text:
// they are written as character references.
constexpr bool NeedsEscape(char c) {
    return c == '&' || c == '<' || c == '"' || c == '\t' || c == '\n' || c == '\r' ||
           IsControlXmlRefuses(c);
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
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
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

std::string Ansi(const char* text) {
    return Text_AnsiToUtf8(text ? text : "");
}

// One CDATA section with CR LF line ends; "]]>" inside the text is split over two sections.
std::string CdataSection(std::string_view utf8) {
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

// The text as CDATA. A carriage return of the text itself would read back as a line feed: it
// goes between two sections as a character reference.
std::string Cdata(const std::string& utf8) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t cr = utf8.find('\r'); cr != std::string::npos; cr = utf8.find('\r', start)) {
        if (cr > start) out += CdataSection(std::string_view(utf8).substr(start, cr - start));
        out += "&#13;";
        start = cr + 1;
    }
    if (start < utf8.size() || out.empty())
        out += CdataSection(std::string_view(utf8).substr(start));
    return out;
}

// Which bytes of a text go into an attribute or body as they are: not the terminator, nothing
// that needs escaping, and with from_ansi nothing above 0x7F (those become UTF-8 sequences).
using PlainTable = std::array<bool, 256>;

constexpr PlainTable MakePlainTable(bool from_ansi) {
    PlainTable plain{};
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        plain[static_cast<std::size_t>(byte)] = byte < 0x80 ? !NeedsEscape(c) : !from_ansi;
    }
    return plain;
}

constexpr PlainTable kPlainUtf8 = MakePlainTable(false);
constexpr PlainTable kPlainAnsi = MakePlainTable(true);

// Where a writer's full buffers go: the replacement file, or a text that goes into the file later.
class Sink {
public:
    virtual ~Sink() = default;
    // False when the bytes could not be written (errno set).
    virtual bool Write(std::string_view bytes) = 0;
};

class FileSink : public Sink {
public:
    explicit FileSink(plat::AtomicFile& file) : file_(file) {}
    bool Write(std::string_view bytes) override { return file_.Write(bytes); }

private:
    plat::AtomicFile& file_;
};

class TextSink : public Sink {
public:
    TextSink() = default;
    // Room for a text of about that size made at once: a text of megabytes grown step by step
    // copies itself again at every step.
    explicit TextSink(std::size_t expected) {
        try {
            text.reserve(expected);
        } catch (const std::exception&) {
            // Only a hint: the text still grows as it is written.
        }
    }
    bool Write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

// Compares what is written with an expected text as it comes, without keeping it: the first
// difference fails the write, and the writer stops there.
class CompareSink : public Sink {
public:
    explicit CompareSink(std::string_view expected) : rest_(expected) {}
    bool Write(std::string_view bytes) override {
        if (rest_.substr(0, bytes.size()) != bytes) return false;
        rest_.remove_prefix(bytes.size());
        return true;
    }
    // True when every byte expected came.
    bool Whole() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Writes elements into a buffer of fixed size and hands each full buffer to its sink: a file of
// megabytes is never held whole and the buffer stays in the cache while it fills. A large
// portfolio has hundreds of thousands of attributes: each piece goes straight into the buffer
// after one bounds check, the small steps inlined so that the names' lengths are constants.
// An element is Start, its attributes, then EndEmpty ("<name ... />"), EndStart ("<name ...>",
// closed later by Close), or a body and EndText ("<name ...>text</name>").
class Writer {
public:
    explicit Writer(Sink& sink)
        : sink_(sink),
          buffer_(new char[kBufferSize]),
          at_(buffer_.get()),
          end_(at_ + kBufferSize) {}

    // Hands what is left to the file; false when a write failed (errno set).
    bool Finish() { return Flush(); }

    [[gnu::always_inline]] void Put(std::string_view text) {
        if (text.size() <= Free()) {
            Copy(text);
        } else {
            PutLarge(text);
        }
    }
    [[gnu::always_inline]] void Put(char c) {
        Room(1);
        *at_++ = c;
    }

    void Line(int indent, std::string_view text) {
        Indent(indent);
        Put(text);
        Put(kEol);
    }
    [[gnu::always_inline]] void Start(int indent, std::string_view name) {
        Room(static_cast<std::size_t>(indent) + name.size() + 1);
        Spaces(indent);
        *at_++ = '<';
        Copy(name);
    }
    [[gnu::always_inline]] void EndEmpty() { Put(" />\r\n"); }
    [[gnu::always_inline]] void EndStart() { Put(">\r\n"); }
    void Close(int indent, std::string_view name) {
        Indent(indent);
        EndText(name);
    }
    [[gnu::always_inline]] void BeginText() { Put('>'); }
    [[gnu::always_inline]] void EndText(std::string_view name) {
        Room(name.size() + 5);
        Copy("</");
        Copy(name);
        Copy(">\r\n");
    }

    // An attribute whose value is escaped here (the format's own texts and names).
    [[gnu::always_inline]] void Attr(std::string_view name, const char* value) {
        AttrName(name);
        Escaped(value, false);
        Put('"');
    }
    // A text of the format itself (table names, the creator's details), only when not empty;
    // the portfolio's own texts are in its code page and go through AttrField or AttrUtf8.
    [[gnu::always_inline]] void AttrText(std::string_view name, const char* value) {
        if (value && *value) Attr(name, value);
    }
    // A code page text field of the portfolio (a terminated array), as UTF-8; only when not
    // empty.
    template <std::size_t N>
    [[gnu::always_inline]] void AttrField(std::string_view name, const char (&field)[N]) {
        if (!field[0]) return;
        AttrName(name);
        AppendField(field);
        Put('"');
    }
    // The identifier of a lot or security as `symbol`, also when empty: the reader takes a
    // missing one as "XXX", which would give a lot without identifier one at the next read.
    template <std::size_t N>
    [[gnu::always_inline]] void AttrIdentifier(const char (&field)[N]) {
        AttrName("symbol");
        AppendField(field);
        Put('"');
    }
    // A code page text that is no field, as AttrField.
    void AttrUtf8(std::string_view name, const char* ansi) {
        if (!ansi || !*ansi) return;
        AttrName(name);
        Escaped(ansi, true);
        Put('"');
    }
    [[gnu::always_inline]] void AttrDate(std::string_view name, DateSerial date) {
        if (!date) return;
        AttrName(name);
        AppendDate(date);
        Put('"');
    }
    [[gnu::always_inline]] void AttrNumber(std::string_view name, int places, double value) {
        if (!Written(value)) return;
        AttrName(name);
        AppendNumber(places, value);
        Put('"');
    }
    [[gnu::always_inline]] void AttrInt(std::string_view name, int value) {
        if (!value) return;
        AttrName(name);
        AppendInt(value);
        Put('"');
    }
    [[gnu::always_inline]] void AttrIso(std::string_view name, int currency) {
        AttrText(name, Currency_GetIso(currency, ""));
    }

    // Bodies and values: numbers, dates and integers hold nothing to escape.
    [[gnu::always_inline]] void AppendNumber(int places, double value) {
        Room(kNumTextMax);
        at_ += WriteFileNumber(at_, places, value);
    }
    // A file holds few distinct dates, most of them many times over: each is formatted once
    // into a small table by serial.
    [[gnu::always_inline]] void AppendDate(DateSerial date) {
        const DateText& slot = dates_[static_cast<std::uint32_t>(date) % kDateSlots];
        if (slot.serial != date || slot.size < 0) FillDate(date);
        Room(sizeof slot.text);
        std::memcpy(at_, slot.text, sizeof slot.text);
        at_ += slot.size;
    }
    void AppendInt(int value) {
        constexpr std::size_t kDigits = 16;
        Room(kDigits);
        at_ = std::to_chars(at_, at_ + kDigits, value).ptr;
    }
    // A code page text field escaped, as UTF-8. Fields hold a few plain characters: they are
    // copied as they are checked, and only a field that needs more goes through AppendXmlText.
    template <std::size_t N>
    [[gnu::always_inline]] void AppendField(const char (&field)[N]) {
        static_assert(N <= kBufferSize);
        Room(N);
        std::size_t i = 0;
        for (; i < N && kPlainAnsi[static_cast<unsigned char>(field[i])]; ++i) at_[i] = field[i];
        if (i == N || field[i] == '\0') {
            at_ += i;
        } else {
            Escaped(field, true);
        }
    }

    // "<name>number</name>" on one line; nothing for a value that writes as zero.
    void NumberElement(int indent, std::string_view name, int places, double value) {
        if (!Written(value)) return;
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
        Put(text);
        EndText(name);
    }

private:
    static constexpr std::size_t kBufferSize = 256 * 1024;
    static constexpr std::uint32_t kDateSlots = 256;
    struct DateText {
        DateSerial serial = 0;
        int size = -1;  // -1: not filled yet
        char text[8] = {};
    };

    Sink& sink_;
    std::unique_ptr<char[]> buffer_;
    char* at_;
    char* end_;
    bool failed_ = false;
    DateText dates_[kDateSlots];

    std::size_t Free() const { return static_cast<std::size_t>(end_ - at_); }
    // Makes room for size bytes (at most the buffer's size).
    [[gnu::always_inline]] void Room(std::size_t size) {
        if (size > Free()) (void)Flush();
    }
    // Copies into room made already.
    [[gnu::always_inline]] void Copy(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    [[gnu::always_inline]] void Spaces(int count) {
        const auto size = static_cast<std::size_t>(count);
        std::memset(at_, ' ', size);
        at_ += size;
    }
    void Indent(int indent) {
        Room(static_cast<std::size_t>(indent));
        Spaces(indent);
    }
    [[gnu::always_inline]] void AttrName(std::string_view name) {
        Room(name.size() + 3);
        *at_++ = ' ';
        Copy(name);
        Copy("=\"");
    }
    bool Flush() {
        const std::string_view full(buffer_.get(), static_cast<std::size_t>(at_ - buffer_.get()));
        at_ = buffer_.get();
        // After a failed write the file is spoiled: the rest is not written.
        if (!failed_ && !full.empty() && !sink_.Write(full)) failed_ = true;
        return !failed_;
    }
    // A text larger than the room left: what fits the buffer is copied, a larger one goes to
    // the file directly.
    void PutLarge(std::string_view text) {
        (void)Flush();
        if (text.size() <= Free()) {
            Copy(text);
        } else if (!failed_ && !sink_.Write(text)) {
            failed_ = true;
        }
    }
    // Most texts need no escape and go in with one copy; the others go through AppendXmlText.
    void Escaped(const char* text, bool from_ansi) {
        if (!text) return;
        const PlainTable& plain = from_ansi ? kPlainAnsi : kPlainUtf8;
        const char* c = text;
        while (plain[static_cast<unsigned char>(*c)]) ++c;
        if (*c == '\0') {
            Put(std::string_view(text, static_cast<std::size_t>(c - text)));
            return;
        }
        std::string escaped;
        AppendXmlText(escaped, text, from_ansi);
        Put(escaped);
    }
    void FillDate(DateSerial date) {
        DateText& slot = dates_[static_cast<std::uint32_t>(date) % kDateSlots];
        const std::string text = Date_Format(date, kDateYyyymmdd);
        slot.serial = date;
        slot.size = static_cast<int>(std::min(text.size(), sizeof slot.text));
        std::memcpy(slot.text, text.data(), static_cast<std::size_t>(slot.size));
    }
};

// Asks for the cache lines of an item the writer reaches next: the items of a large portfolio
// lie far apart in memory, and each would otherwise be waited for field by field.
template <typename T>
void Prefetch(const T* item) {
    const auto* bytes = reinterpret_cast<const char*>(item);
    for (std::size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(bytes + at);
}

// A quote as the reader takes it back: dated and with a low price.
bool QuoteWritten(const QsipQuote& quote) {
    return quote.date != 0 && Written(quote.low);
}

bool InventoryEmpty(const LotInventory& inventory) {
    return !inventory.shares[0] && !inventory.description[0] && !inventory.override.manual &&
           !Written(inventory.override.value) && !Written(inventory.override.accrual) &&
           (!inventory.actions || List_Count(inventory.actions) <= 0);
}

void OverrideAttrs(Writer& w, const PortOverride& o) {
    if (o.manual) w.Attr("manual", "true");
    w.AttrNumber("value", kAmountPlaces, o.value);
    w.AttrNumber("accrual", kAmountPlaces, o.accrual);
    const bool value = Written(o.value);
    const bool accrual = Written(o.accrual);
    if (o.manual || value) w.Attr("pervalue", UserDefaultBasis_GetName(o.value_basis));
    if (o.manual || accrual) w.Attr("peraccrual", UserDefaultBasis_GetName(o.accrual_basis));
    // The reader takes the currency only along with an overridden value or accrual.
    if (o.manual || value || accrual) w.AttrIso("currency", o.currency);
}

// name: the date name of the inventory's report type; "" for the date-of-death inventory.
void WriteInventory(Writer& w, const char* name, int indent, const LotInventory& inventory) {
    if (InventoryEmpty(inventory)) return;
    w.Start(indent, "inventory");
    w.AttrText("name", name);
    w.AttrField("shares", inventory.shares);
    w.AttrField("description", inventory.description);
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
        w.AttrField("other", action->other);
        w.AttrDate("date", action->date);
        w.AttrField("symbol", action->identifier);
        w.AttrField("shares", action->shares);
        w.AttrField("description", action->description);
        w.AttrDate("acquiredate", action->acquisition_date);
        w.EndEmpty();
    }
    w.Close(indent, "inventory");
}

// Each field's flag attribute as written (" name=\"yes\"", " name=\"manual\"") for the fields
// of a kind (QsipField_GetNames); empty for the fields of the other kind.
struct FlagTexts {
    std::array<std::string, kQsipFieldCount> yes;
    std::array<std::string, kQsipFieldCount> manual;
};

FlagTexts FlagTextsOf(int kind) {
    FlagTexts texts;
    const char* const* names = QsipField_GetNames(kind);
    for (std::size_t i = 0; i < kQsipFieldCount; ++i) {
        if (!names[i] || !*names[i]) continue;
        const std::string name = std::string(" ") + names[i] + "=\"";
        texts.yes[i] = name + "yes\"";
        texts.manual[i] = name + "manual\"";
    }
    return texts;
}

// "<flag ... />" with the marked fields of the kind; nothing when none is marked.
void WriteFlags(Writer& w, int indent, const Qsip& record, int kind) {
    static const FlagTexts kRecordFlags = [] {
        // The security's country and currency markers beside its static fields' markers.
        FlagTexts texts = FlagTextsOf(1);
        const FlagTexts dated = FlagTextsOf(2);
        for (const std::size_t field : {kQsipFieldCountry, kQsipFieldCurrency}) {
            texts.yes[field] = dated.yes[field];
            texts.manual[field] = dated.manual[field];
        }
        return texts;
    }();
    static const FlagTexts kDataFlags = FlagTextsOf(2);
    const FlagTexts& texts = kind == 1 ? kRecordFlags : kDataFlags;
    bool open = false;
    for (std::size_t i = 0; i < kQsipFieldCount; ++i) {
        const int marker = record.markers[i];
        if (marker == 0) continue;
        const std::string& text = marker == kQsipMarkUser ? texts.manual[i] : texts.yes[i];
        if (text.empty()) continue;
        if (!open) w.Start(indent, "flag");
        open = true;
        w.Put(text);
    }
    if (open) w.EndEmpty();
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
    w.NumberElement(4, "income", kAmountPlaces, r.income);
    if (QuoteWritten(r.price.last)) {
        w.Start(4, "price");
        w.AttrIso("currency", r.price.currency);
        w.EndStart();
        WriteQuote(w, "last", r.price.last);
        if (QuoteWritten(r.price.next)) WriteQuote(w, "next", r.price.next);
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
        w.AttrField("note", d.note);
        w.AttrInt("flag", d.flag);
        w.AttrNumber("principal", kAmountPlaces, d.principal);
        w.AttrNumber("split", kFactorPlaces, d.split_factor);
        w.AttrIso("currency", d.currency);
        w.BeginText();
        w.AppendNumber(kAmountPlaces, d.amount);
        w.EndText("dividend");
    }
    const auto factor = [&r](int age) { return r.factors[age] > 0 && Written(r.factors[age]); };
    if (factor(0) || factor(1) || factor(2)) {
        w.Line(4, "<bond>");
        for (int age = 0; age < 3; ++age) {
            if (!factor(age)) continue;
            w.Start(5, "factor");
            AttrSlot(w, "age", age);
            w.BeginText();
            w.AppendNumber(kFactorPlaces, r.factors[age]);
            w.EndText("factor");
        }
        w.Line(4, "</bond>");
    }
    w.NumberElement(4, "split", kFactorPlaces, r.split_factor);
    const bool accrual =
        security_type == 13 || Written(r.generic_accrual) || r.generic_accrual_text[0];
    const bool generic_value = Written(r.generic_value);
    if (generic_value || accrual) {
        w.Line(4, "<generic>");
        w.NumberElement(5, "value", kAmountPlaces, r.generic_value);
        if (accrual) {
            w.Start(5, "accrual");
            w.AttrField("description", r.generic_accrual_text);
            w.BeginText();
            w.AppendNumber(kAmountPlaces, r.generic_accrual);
            w.EndText("accrual");
        }
        w.Line(4, "</generic>");
    }
    w.NumberElement(4, "paydown", kAmountPlaces, r.paydown);
    if (r.note[0]) {
        w.Start(4, "note");
        w.BeginText();
        w.AppendField(r.note);
        w.EndText("note");
    }
    for (const QsipResearch* item : List_Items<const QsipResearch>(r.research)) {
        w.Start(4, "research");
        w.AttrInt("number", item->number);
        w.AttrUtf8("type", item->type);
        w.AttrDate("date", item->date);
        if (item->text) {
            w.BeginText();
            w.Put(Cdata(Ansi(item->text)));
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
    w.AttrIdentifier(r.identifier);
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
    static const DateSerial kJan1995 = [] {
        const DateParts jan1995{1, 1, 1995};
        return Date_FromParts(&jan1995);
    }();
    if (r.split_date && r.split_date != kJan1995) {
        w.AttrDate("split", r.split_date);
    }
    w.AttrField("cusip", r.cusip);
    w.AttrField("name", r.name);
    w.AttrField("source", r.source);
    w.AttrNumber("rate", kCouponPlaces, r.rate);
    if (r.status >= 1 && r.status <= 3) {
        w.Attr("status", AccrualStatus_GetName(r.status, ""));
    }
    // The security's own country and currency (the price currency of its rate requests), names
    // of their own: "currency" is the old files' country word.
    w.AttrText("countrycode", Country_GetIso(r.country, ""));
    w.AttrIso("currencycode", r.currency);
    w.EndStart();
    for (int line = 0; line < 3; ++line) {
        if (!r.description[line][0]) continue;
        w.Start(3, "description");
        AttrSlot(w, "number", line);
        w.BeginText();
        w.AppendField(r.description[line]);
        w.EndText("description");
    }
    WriteFlags(w, 3, r, 1);
}

// Whether two identifiers name one security as the record keys do (a CUSIP's check digit and
// trailing blanks do not count): the sorted records of one key are one element, or the element
// of the other identifier would come apart around them.
bool SameSecurity(const char* open, const char* identifier) {
    if (std::strcmp(open, identifier) == 0) return true;
    const std::string key = Qsip_MakeKey(open, 0);
    return key == Qsip_MakeKey(identifier, 0);
}

// The records from begin to end (sorted by key; begin starts a security).
void WriteSecurities(Writer& w, const std::vector<const Qsip*>& records, std::size_t begin,
                     std::size_t end) {
    bool open = false;
    const char* current = "";
    int current_type = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Qsip* record = records[i];
        if (i + 1 < end) Prefetch(records[i + 1]);
        if (!open || !SameSecurity(current, record->identifier)) {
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
    w.AttrIdentifier(lot.identifier);
    w.AttrField("description", lot.description);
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
    // Most lots have none of these texts: only a text is read as a number.
    if (lot.gift_accrual != 0 || (lot.gift_basis[0] && std::atof(lot.gift_basis) != 0)) {
        w.Line(3, "<application name=\"Brismel\">");
        w.Start(4, "accflag");
        w.BeginText();
        w.AppendInt(lot.gift_accrual);
        w.EndText("accflag");
        // An empty basis reads back as "0"; written so, the file reads back as it was written.
        w.Start(4, "basis");
        w.BeginText();
        if (lot.gift_basis[0]) {
            w.AppendField(lot.gift_basis);
        } else {
            w.Put('0');
        }
        w.EndText("basis");
        w.Line(3, "</application>");
    }
    if ((lot.irs_value[0] && std::atof(lot.irs_value) != 0) ||
        (lot.irs_accrual[0] && std::atof(lot.irs_accrual) != 0)) {
        w.Start(3, "irs");
        w.AttrField("value", lot.irs_value);
        w.AttrField("accrual", lot.irs_accrual);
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

// The lots and the security records (sorted by key): the bulk of a portfolio file.
struct Body {
    std::vector<const PortLot*> lots;
    std::vector<const Qsip*> records;
    bool extract_save = false;
};

// A stretch of the body: lots from lot_begin to lot_end, then records from record_begin (the
// first record of a security) to record_end.
struct Part {
    std::size_t lot_begin = 0;
    std::size_t lot_end = 0;
    std::size_t record_begin = 0;
    std::size_t record_end = 0;
};

void WritePart(Writer& w, const Body& body, const Part& part) {
    for (std::size_t i = part.lot_begin; i < part.lot_end; ++i) {
        if (i + 1 < part.lot_end) Prefetch(body.lots[i + 1]);
        WriteLot(w, *body.lots[i], body.extract_save);
    }
    WriteSecurities(w, body.records, part.record_begin, part.record_end);
}

// The first position at or after at where a security's records start.
std::size_t SecurityStart(const std::vector<const Qsip*>& records, std::size_t at) {
    while (at > 0 && at < records.size() &&
           SameSecurity(records[at - 1]->identifier, records[at]->identifier)) {
        ++at;
    }
    return at;
}

// The body cut into count parts of about the same work, in file order (a record's text is
// about twice a lot's).
std::vector<Part> SplitBody(const Body& body, std::size_t count) {
    const std::size_t lots = body.lots.size();
    const std::size_t records = body.records.size();
    const std::size_t total = lots + 2 * records;
    std::vector<Part> parts;
    Part part;
    for (std::size_t k = 1; k <= count; ++k) {
        const std::size_t goal = total * k / count;
        part.lot_begin = part.lot_end;
        part.record_begin = part.record_end;
        part.lot_end = k == count ? lots : std::max(part.lot_begin, std::min(lots, goal));
        const std::size_t record_goal = goal > lots ? std::min(records, (goal - lots) / 2) : 0;
        part.record_end =
            k == count ? records
                       : std::max(part.record_begin, SecurityStart(body.records, record_goal));
        parts.push_back(part);
    }
    return parts;
}

// Formatting is most of a large save's time: the body of a large portfolio is formatted in
// parts side by side, each into a text of its own, and the texts go into the file in order.
// A small one is written straight through.
void WriteBody(Writer& w, const Body& body) {
    constexpr std::size_t kItemsPerPart = 2000;
    constexpr std::size_t kMostParts = 4;
    const std::size_t items = body.lots.size() + body.records.size();
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({kMostParts, cores, items / kItemsPerPart});
    if (count < 2) {
        WritePart(w, body, Part{0, body.lots.size(), 0, body.records.size()});
        return;
    }
    const std::vector<Part> parts = SplitBody(body, count);
    std::vector<std::future<std::string>> texts;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        // Without a thread to be had, the part is formatted when its text is asked for.
        texts.push_back(
            std::async(std::launch::async | std::launch::deferred, [&body, part = parts[k]] {
                TextSink sink;
                Writer part_writer(sink);
                WritePart(part_writer, body, part);
                (void)part_writer.Finish();
                return std::move(sink.text);
            }));
    }
    WritePart(w, body, parts[0]);
    for (std::future<std::string>& text : texts) w.Put(text.get());
}

// Writes the file text into sink; false when a write failed (errno set).
bool Render(const PortFileInfo& info, Portfolio* p, Sink& sink) {
    Writer w(sink);
    w.Put(kLine1);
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
    w.AttrField("name", p->name);
    w.AttrField("account", p->account);
    w.AttrField("extra", p->extra);
    w.AttrField("passthrough", p->passthrough);
    w.AttrDate("date", p->date);
    w.AttrText("kind", Port_KindName(p->kind));
    w.EndStart();
    for (int line = 0; line < kPortTitleLines; ++line) {
        if (!p->titles[line][0]) continue;
        w.Start(2, "title");
        if (line > 0) w.AttrInt("line", line);
        w.BeginText();
        w.AppendField(p->titles[line]);
        w.EndText("title");
    }
    // The reader takes CR LF in the note as a line end: a line end is what the note keeps.
    if (p->note[0])
        w.TextElement(2, "note", Cdata(Str_ReplaceAll(Ansi(p->note).c_str(), "\r\n", "\n")));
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
    Body body;
    // Read once: the setting holds for the whole file.
    body.extract_save = Setting_GetBool("Input", "Extract Save");
    body.lots = List_Items<const PortLot>(p->lots);
    // Out of memory the records are written in the order they have: the file still reads back.
    if (Qsip_SortByKey(p->securities, &body.records) != kStatusOk) {
        body.records = List_Items<const Qsip>(p->securities);
    }
    WriteBody(w, body);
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
    return w.Finish();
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
    } else if (Port_OpenFailure(path, false) == kStatusAppError) {
        Log_Write(3, "PORT SAVE: \"%s\" is in use", path);
        return kStatusAppError;
    }
    plat::AtomicFile file;
    FileSink sink(file);
    if (!file.Open(path, 0644) || !Render(info, portfolio, sink) || !file.Commit()) {
        const int error = errno;
        Log_Write(3, "PORT SAVE: Writing \"%s\" failed (%s)", path, std::strerror(error));
        errno = error;
        return kStatusSystemError;
    }
    return kStatusOk;
}

std::string Port_RenderXml(const PortFileInfo& info, Portfolio* portfolio,
                           std::size_t expected_size) {
    TextSink sink(portfolio ? expected_size : 0);
    if (portfolio) (void)Render(info, portfolio, sink);
    return std::move(sink.text);
}

bool Port_RendersAs(const PortFileInfo& info, Portfolio* portfolio, std::string_view text) {
    if (!portfolio) return false;
    CompareSink sink(text);
    return Render(info, portfolio, sink) && sink.Whole();
}

std::string Port_XmlCdata(const char* utf8) {
    return Cdata(utf8 ? utf8 : "");
}
