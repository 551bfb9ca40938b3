// The Trustware 11 layout (export type 17): fixed-width records of 312 bytes each: the
// portfolio, per lot a security record, a value record and detail records, and the totals.
// Trustware keys lots by a CUSIP of at most nine characters: longer identifiers (ISINs) are
// left out and named in the caller's skipped-lot text, as are numbers too wide for their field.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/numtext.h"
#include "reports/export_writers.h"

namespace {

// Both the width of the key field and the longest key a lot may have. Export_WriteTrustware leaves
// longer ones out first, so Export_Fit does not cut a key.
constexpr int kCusipWidth = 9;
// The formats given to Record::Number must ask for this width themselves, as "%015.5f" does;
// Number only checks that the result is not wider.
constexpr int kNumberWidth = 15;

// One kind of detail record. The text template decides whether a line gives a record; the three
// numbers go to the mean, accrual and value columns, in the order AmountRecord writes them.
struct Detail {
    const char* text;
    const char* numbers[3];  // templates read as numbers; null: 0
};

// The order here is the order of a lot's detail records: for each entry, all lines of the row are
// tried before the next entry.
constexpr Detail kDetails[] = {
    {"Accrual: {Price.Acc.Date} through {Date.Acc:-}", {nullptr, "{%s|Price.Acc.Acc}", nullptr}},
    {"Int: {Bond.Coupon} to {Date.Acc:-}", {nullptr, "{%s|Bond.Acc}", nullptr}},
    {"{Divi.Adj.Text:-}: {Divi.Adj.Divi} Ex: {Divi.Adj.Ex} Rec: {Divi.Adj.Rec} Pay: "
     "{Divi.Adj.Pay}",
     {"{%s|Divi.Adj.Adj}", nullptr, nullptr}},
    {"{Acc.Text}", {nullptr, "{%s|Acc.Acc}", nullptr}},
    {"{Divi.Acc.Text:-}: {Divi.Acc.Divi} Ex: {Divi.Acc.Ex} Rec: {Divi.Acc.Rec} Pay: "
     "{Divi.Acc.Pay}",
     {nullptr, "{%s|Divi.Acc.Acc}", nullptr}},
    {"{Divi.Val.Text:-}: {Divi.Val.Divi} Ex: {Divi.Val.Ex} Rec: {Divi.Val.Rec} Pay: "
     "{Divi.Val.Pay}",
     {nullptr, nullptr, "{%s|Divi.Val.Val}"}},
    {"Int: {Mbs.Now.Date} to {Date.Acc:-}", {nullptr, "{%s|Mbs.Now.Acc}", nullptr}},
    {"Int: {Mbs.Acc.Date.Start} to {Mbs.Acc.Date.Finish}, payable {Mbs.Acc.Pay}",
     {nullptr, "{%s|Mbs.Acc.Acc}", nullptr}},
    {"Prin: {Mbs.Val.Date.Start} to {Mbs.Val.Date.Finish}, payable {Mbs.Val.Pay}",
     {nullptr, nullptr, "{%s|Mbs.Val.Val}"}},
    {"Prin adjustment, {Mbs.Adj.Acc.Date} through {Mbs.Adj.Val.Date}",
     {nullptr, nullptr, "{%s|Mbs.Adj.Val}"}},
    {"Prin adjustment, {Uit.Adj.Acc.Date} through {Uit.Adj.Val.Date}",
     {nullptr, nullptr, "{%s|Uit.Adj.Val}"}},
};

constexpr const char* kBondText =
    "{DTD: %s |Bond.Issue}{Mat: %s |Bond.Maturity}{%s%% |Bond.Rate}"
    "{Mat: %s |Mbs.Maturity}{%s%% |Mbs.Rate}{Fact: %s|Mbs.Factor}";

// The caller's skipped-lot text.
class SkipList {
public:
    SkipList(char* buffer, int size) : buffer_(buffer), size_(size) {}
    void Add(const std::string& entry) { Export_NoteSkipped(buffer_, size_, entry); }

private:
    char* buffer_;
    int size_;
};

// One record being written: fields printed to their widths, any number too wide for its field
// written as "#"s and remembered.
class Record {
public:
    // Does not own the string: several records are written to the same out one after another.
    explicit Record(std::string* out) : out_(out) {}

    void Text(const std::string& text, int width) { *out_ += Export_Fit(text.c_str(), width); }
    void Text(const char* text, int width) { *out_ += Export_Fit(text, width); }
    void Blanks(int width) { out_->append(static_cast<size_t>(width), ' '); }
    // A number text in a field of its own width: "#"s when it is wider, never cut.
    void Fixed(const std::string& number, int width) {
        if (number.size() > static_cast<size_t>(width)) {
            out_->append(static_cast<size_t>(width), '#');
            too_wide_ = true;
            return;
        }
        Text(number, width);
    }
    void Number(const char* format, double value) {
        char field[64];
        // snprintf returns the length the whole number needs, even beyond the buffer, so a too
        // wide value is noticed before use. 12.5 with "%015.5f" gives 000000012.50000, which fits;
        // 1234567890 would need 16 characters and becomes 15 "#"s.
        const int n = std::snprintf(field, sizeof field, format, value);
        if (n < 0 || n > kNumberWidth) {
            out_->append(kNumberWidth, '#');
            too_wide_ = true;
            return;
        }
        *out_ += field;
    }
    void End() { *out_ += kExportEol; }
    bool TooWide() const { return too_wide_; }

private:
    std::string* out_;
    bool too_wide_ = false;
};

void HeaderRecord(std::string* out, const Portfolio& p, const ExportWalk& walk, int lots) {
    static constexpr const char* kLetters[] = {"E", "A", "D", "P"};
    const int type = static_cast<int>(walk.type);
    // The report type is the index into the letters. A type outside 0 to 3 gives "", which Text
    // pads to one blank, so the later fields keep their columns.
    const char* letter = type >= 0 && type <= 3 ? kLetters[type] : "";
    Record r(out);
    r.Text("1", 1);
    r.Text(letter, 1);
    r.Text(Export_Date(walk.date1, kDateMmddyyyy), 8);
    r.Text(Export_Date(walk.date2 != 0 ? walk.date2 : walk.date1, kDateMmddyyyy), 8);
    r.Text(p.name, 32);
    r.Text(p.account, 15);
    for (const char* title : p.titles) r.Text(title, 32);
    r.Blanks(64);
    char count[16];
    // "%04d" is a minimum width: 10000 would print five digits, and the four-byte field would cut
    // it to 1000.
    std::snprintf(count, sizeof count, "%04d", lots > 9999 ? 9999 : lots);  // four digits at most
    r.Text(count, 4);
    r.Blanks(83);
    r.End();
}

// The record is written whole even when a number does not fit; false only tells the caller to note
// the lot.
bool SecurityRecord(std::string* out, const ExportRow& row) {
    const CalcContext& c = row.c;
    Record r(out);
    r.Text("2", 1);
    r.Text(c.cusip, kCusipWidth);
    // Shares go through Fixed and not Text, because a cut number would read as a smaller holding.
    r.Fixed(Export_Num(11, c.shares), 11);
    r.Text(c.name, 40);
    for (const char* line : c.descriptions) r.Text(line, 40);
    r.Text(Export_Expand(row.row, kBondText), 40);
    r.Text(Export_Date(c.last.date, kDateMmddyyyy), 8);
    r.Number("%015.5f", c.last.high);
    r.Number("%015.5f", c.last.low);
    r.Text(Export_Date(c.next.date, kDateMmddyyyy), 8);
    r.Number("%015.5f", c.next.high);
    r.Number("%015.5f", c.next.low);
    r.Number("%015.6f", c.mean + c.mean_adjustment);
    r.End();
    return !r.TooWide();
}

// Serves the value record and the detail records alike. The widths must add up to the record
// length: 1 + 9 + 3 x 15 + 80 + 177 = 312, with the line end after that.
bool AmountRecord(std::string* out, const char* cusip, const double (&numbers)[3],
                  const std::string& text) {
    Record r(out);
    r.Text("3", 1);
    r.Text(cusip, kCusipWidth);
    for (const double n : numbers) r.Number("%015.6f", n);
    r.Text(text, 80);
    r.Blanks(177);
    r.End();
    return !r.TooWide();
}

// Reads the number back from the expanded field text, so the record holds the figure as the
// template shows it. A null template gives 0 for its column.
double ReadNumber(const FieldRow& row, const char* templ, int line) {
    return templ ? Num_FromText(Export_Expand(row, templ, line).c_str()) : 0;
}

// Writes the value record, then the detail records, and returns false when a number in any of them
// was too wide.
bool ValueRecords(std::string* out, const ExportRow& row) {
    const CalcContext& c = row.c;
    const double value[3] = {c.mean + c.mean_adjustment, 0,
                             Num_FromText(Export_Expand(row.row, "{Price.Val}").c_str())};
    bool fits = AmountRecord(out, c.cusip, value, std::string());
    const int lines = Export_RowLines(row.row);
    for (const Detail& d : kDetails) {
        for (int line = 0; line < lines; ++line) {
            // A line without text is passed over, not taken as the end: a later line of the same
            // template can still give a record.
            const auto text = Field_Expand(row.row, d.text, line, nullptr, nullptr);
            if (!text) continue;
            const double numbers[3] = {ReadNumber(row.row, d.numbers[0], line),
                                       ReadNumber(row.row, d.numbers[1], line),
                                       ReadNumber(row.row, d.numbers[2], line)};
            // AmountRecord stands left of && so that it runs each time; the other way round, one
            // number too wide would stop all further detail records from being written.
            fits = AmountRecord(out, c.cusip, numbers, *text) && fits;
        }
    }
    return fits;
}

}  // namespace

// Header, lots and totals in that order. The totals are summed during the walk, so that record can
// only come last.
StatusCode Export_WriteTrustware(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Trustware", true);
    SkipList skipped(job.skipped, job.skipped_size);
    HeaderRecord(out, *job.portfolio, walk, Export_LotCount(job.portfolio));
    double value = 0;
    double accrual = 0;
    const StatusCode status = Export_WalkRows(job.portfolio, walk, [&](const ExportRow& row) {
        const CalcContext& c = row.c;
        // Returns before the sums below, so a lot left out adds nothing to the totals record.
        if (std::strlen(c.cusip) > kCusipWidth) {
            skipped.Add("Lot " + std::to_string(row.number) + ": " + c.cusip);
            return kStatusOk;
        }
        // Kept in two variables so that both calls run: joined by &&, a security record that does
        // not fit would leave the lot without its value records.
        const bool security_fits = SecurityRecord(out, row);
        const bool values_fit = ValueRecords(out, row);
        if (!security_fits || !values_fit) {
            skipped.Add("Lot " + std::to_string(row.number) + ": " + c.cusip +
                        ": a number too large for its field is written as #");
        }
        // A lot with a number written as "#" still counts here in full.
        value += c.value;
        accrual += c.accrual;
        return kStatusOk;
    });
    // A failed walk ends without a totals record; the header and the lots written so far stay in
    // out.
    if (status != kStatusOk) return status;
    Record totals(out);
    totals.Text("4", 1);
    totals.Number("%015.2f", value);
    totals.Number("%015.2f", accrual);
    totals.Number("%015.2f", value + accrual);
    totals.Blanks(266);
    totals.End();
    if (totals.TooWide()) skipped.Add("Totals: a number too large for its field is written as #");
    return kStatusOk;
}
