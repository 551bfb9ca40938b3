// qmkdev rows: walks the field rows of a portfolio file as an export (or, with --report, as
// the report) does, and prints each written field line or each expanded template line.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/calc.h"
#include "engine/portfolio.h"
#include "foundation/status.h"
#include "reports/field_rows.h"
#include "reports/field_template.h"
#include "reports/report_gate.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/estate_portfolio.h"
#include "tools/qmkdev/product_option.h"

namespace {

// One text serves twice: the registrar gets it as the help entry, and Parse hands it back as the
// error for a malformed command line.
constexpr char kUsage[] =
    "  rows FILE [--training] [--type N] [--format NAME] [--report] [--settings INI]\n"
    "       [--template TEXT] [--product estate|gift|cost]\n"
    "        field lines of every row (or the template's lines); with a product its identity,\n"
    "        defaults, rules and report dates, its own report type by default\n";

struct Options {
    std::string file;
    bool training = false;
    // -1 means that no type was given. Parse replaces it before it succeeds, so RowsCommand sees
    // the product's own type, the given number or 0.
    long type = -1;
    const QmkdevProduct* product = nullptr;
    std::string format;
    bool report = false;
    std::string settings;
    // Kept apart from the text so that an empty --template still selects template output instead
    // of the field listing.
    bool has_template = false;
    std::string templ;
};

// Fills the options from words in free order. The usage text is stored as the error first, so a
// plain "return false" further down reports it, while the product parser can put its own message
// there.
bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    *error = kUsage;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--product") {
            // The index goes in by pointer so that the helper can step over the value it takes.
            if (!Qmkdev_ParseProduct(args, &i, &o->product, error)) return false;
        } else if (a == "--report") {
            o->report = true;
        } else if (a == "--type" && has_value) {
            // Without a following word has_value is false, and "--type" falls through to the last
            // branch: it begins with "--", so it is not taken as the file either, and the usage is
            // shown. The other options with a value behave the same way.
            if (!Qmkdev_ParseLong(args[++i], &o->type)) return false;
        } else if (a == "--format" && has_value) {
            o->format = args[++i];
        } else if (a == "--settings" && has_value) {
            o->settings = args[++i];
        } else if (a == "--template" && has_value) {
            o->has_template = true;
            o->templ = args[++i];
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            // Only the first plain word becomes the file. A second one finds the name already set
            // and is refused.
            o->file = a;
        } else {
            return false;
        }
    }
    // Must wait until all words are read, since --product may come after --type or without it. A
    // negative --type counts as not given.
    if (o->type < 0) o->type = o->product != nullptr ? o->product->type : 0;
    return !o->file.empty();
}

// Number of template lines a row can fill. Fields with 1, 3 and 0 lines give 3, so the longest
// list is printed to its end; a row whose fields are all empty gives 0 and prints nothing.
int LongestList(const FieldRow& row) {
    int longest = 0;
    for (int f = 0; f < kFieldCount; ++f) longest = std::max(longest, Field_LineCount(row, f));
    return longest;
}

// Prints one row in one of two layouts. Without a template it gives lot, sub-row, field name, line
// index and text; with one it gives lot, sub-row, line index, the two flags and the expanded text.
void PrintRow(const FieldRow& row, int lot, int sub, const Options& o,
              const ParsedTemplate& parsed) {
    if (!o.has_template) {
        for (int f = 0; f < kFieldCount; ++f) {
            for (int n = 0; n < Field_LineCount(row, f); ++n) {
                const std::string* text = Field_GetLine(row, f, n);
                // A line counted by the field may still have no text; it is left out, and the
                // later lines keep their index.
                if (text == nullptr) continue;
                std::printf("%d\t%d\t%s\t%d\t%s\n", lot, sub, Field_GetName(f), n, text->c_str());
            }
        }
        return;
    }
    const int lines = LongestList(row);
    for (int n = 0; n < lines; ++n) {
        // Both flags start at 0 again for each line, so a flag raised by one line is not printed
        // with the next.
        int value_flag = 0;
        int accrual_flag = 0;
        const auto text = Field_ExpandParsed(row, parsed, n, &value_flag, &accrual_flag);
        // No result means no output for this index. n still moves on, so the printed line numbers
        // can have gaps.
        if (!text) continue;
        std::printf("%d\t%d\t%d\t%d\t%d\t%s\n", lot, sub, n, value_flag, accrual_flag,
                    text->c_str());
    }
}

// Reads the portfolio, builds one request from the options, then lets the cursor step through the
// rows until the status is no longer OK.
int RowsCommand(const QmkdevArgs& args) {
    Options o;
    std::string error;
    if (!Parse(args, &o, &error)) return Qmkdev_Fail(error);
    PortfolioPtr p = Qmkdev_ReadProductPortfolio(o.file, o.settings, o.training, o.product, &error);
    if (!p) return Qmkdev_Fail(error);

    FieldRowRequest request;
    // The request borrows the characters of o.format, so o must stay alive and unchanged while
    // rows are drawn. Null stands for no format name given.
    request.format_name = o.format.empty() ? nullptr : o.format.c_str();
    request.type = static_cast<ReportType>(o.type);
    // The portfolio's date is the fallback: it stays in force with a product too when
    // Report_GetDates below gives no OK status.
    request.date1 = p->date;
    DateSerial date2 = 0;
    if (o.product != nullptr) {
        // The program's own date rule, as its reports take the dates.
        DateSerial date1 = 0;
        // Both dates are taken together or not at all, so a failed call cannot leave one new date
        // beside an old one.
        if (Report_GetDates(&date1, &date2, request.type, p.get()) == kStatusOk) {
            request.date1 = date1;
            request.date2 = date2;
        }
    } else if (Port_ReportDate(p.get(), request.type, &date2) == kStatusOk) {
        // Without a product only the second date is derived; the first stays the portfolio's own.
        request.date2 = date2;
    }
    // The two switches are opposites: --report asks for thousands separators without conversion,
    // an export for conversion without the separators.
    request.thousands = o.report ? 1 : 0;
    request.convert = o.report ? 0 : 1;

    const CalcSettingsScope settings;  // read once, not per lot
    // Parsed once, since the same template serves all rows. Without --template it parses an empty
    // text, which PrintRow does not use.
    const ParsedTemplate parsed = Field_ParseTemplate(o.templ.c_str());
    FieldRowCursor cursor;
    int lot = 0;
    // "first" is true for the opening pass only; it lets the end of the list be told from a
    // request that was refused outright.
    for (bool first = true;; first = false) {
        FieldRow* row = nullptr;
        // The cursor carries the position from call to call, and lot receives the number printed
        // with the row, so both live outside the loop.
        const StatusCode status = Field_NextRow(&row, request, p.get(), &cursor, &lot);
        if (status != kStatusOk) {
            // The end of the lot list, unless the very first call refused the request.
            const bool refused = first && (o.type < kReportDeath || o.type > kReportDeathClose);
            if (refused) return Qmkdev_Fail(Status_GetText(status));
            break;
        }
        // The row comes back as a raw pointer that the caller must free. Owning it at once
        // releases it at the end of each pass, before the next row is asked for.
        FieldRowPtr owned(row);
        PrintRow(*owned, lot, owned->sub_index, o, parsed);
    }
    // Output is buffered, so a full disk or closed pipe may show only at this flush; without the
    // check the command would still report success.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("rows", kUsage, RowsCommand);

}  // namespace
