/*
 * Writes an evaluated portfolio as an Excel workbook through libxlsxwriter, either in a full
 * layout with detail lines under each lot or in a compact one. Export_WriteXlsx gets the dates and
 * opens the workbook; a Sheet then writes page setup, widths, heading, lots and totals in that
 * order; closing the workbook creates the file, and a last pass rewrites its numbers. The parts of
 * the Sheet share row_, the line being written, last_line_, the end of the latest block, and
 * cols_, the column of each role. A role without a column is -1, which the cell helpers skip, so
 * the lot code needs few layout tests.
 */
#include "reports/export_xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/calc.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/export_rows.h"
#include "reports/field_fill.h"
#include "reports/field_rows.h"
#include "reports/report_gate.h"
#include "reports/report_names.h"
#include "reports/xlsx_numbers.h"

namespace {

constexpr char kFormatName[] = "Excel (XLSX)";
// Row heights in points, the unit worksheet_set_row takes.
constexpr double kTallRow = 28.8;
constexpr double kNoteRow = 144;
constexpr int kBondInDefault = 2;  // AccrualStatus

// Where each column role stands; -1 when the layout has no such column.
struct Columns {
    // The defaults are the full layout's first three columns. left_last is the last column of the
    // heading's left block; the right block starts one column after it.
    int lot = 0, identifier = -1, shares = 1, description = 2;
    int basis_value = -1, basis_date = -1, high = -1, price = -1, kind = -1;
    int mean = -1, accrual = -1, value = -1, last = -1, left_last = 2;
};

// The basis layout is tested first because it replaces the normal columns of the gift report, the
// one type for which HasBasisColumns can be true.
Columns FullColumns(ReportType type, bool basis) {
    Columns c;
    if (basis) {
        c.basis_value = 3, c.basis_date = 4, c.high = 5, c.price = 6, c.kind = 7, c.mean = 8;
        c.accrual = 9, c.value = 10, c.left_last = 5;
    } else if (type == kReportDistribution) {
        c.high = 3, c.price = 4, c.kind = 5, c.mean = 6, c.value = 7;
    } else if (type == kReportAppraisal) {
        c.price = 3, c.mean = 4, c.value = 5;
    } else if (type == kReportBasis) {
        c.price = 3, c.value = 4;
    } else {
        // The remaining types, gift without basis columns included, have the complete set of
        // price, mean, accrual and value.
        c.high = 3, c.price = 4, c.kind = 5, c.mean = 6, c.accrual = 7, c.value = 8;
    }
    // The value column is the rightmost in each branch, so titles and banners are merged up to it.
    c.last = c.value;
    return c;
}

// The compact layout gives the identifier a column of its own and has none for high, price or
// kind; quotes and detail lines are not written in it.
Columns SimpleColumns(ReportType type, bool basis) {
    Columns c;
    c.identifier = 1, c.shares = 2, c.description = 3;
    if (basis) {
        c.basis_value = 4, c.basis_date = 5, c.mean = 6, c.accrual = 7, c.value = 8;
        c.left_last = 3;
    } else if (type == kReportDistribution || type == kReportAppraisal) {
        c.mean = 4, c.value = 5;
    } else {
        c.mean = 4, c.accrual = 5, c.value = 6;
    }
    c.last = c.value;
    return c;
}

// The cell formats of one workbook.
struct Formats {
    // The workbook owns these formats and workbook_close frees them. Sheet::Number also compares
    // the pointers to choose its rounding, so right, price5 and price6 must stay separate objects.
    lxw_format* heading;
    lxw_format* heading_wrap;
    lxw_format* centre;
    lxw_format* centre_wrap;
    lxw_format* right;
    lxw_format* top_wrap;
    lxw_format* amount;
    lxw_format* total;
    lxw_format* grand_total;
    lxw_format* price5;
    lxw_format* price6;
};

// workbook_add_format gives a new object per call. A change to one format therefore does not reach
// the others, even where two start out alike.
Formats MakeFormats(lxw_workbook* book) {
    const auto make = [book] { return workbook_add_format(book); };
    Formats f{};
    f.heading = make();
    format_set_bottom(f.heading, LXW_BORDER_THIN);
    f.heading_wrap = make();
    format_set_bottom(f.heading_wrap, LXW_BORDER_THIN);
    format_set_text_wrap(f.heading_wrap);
    f.centre = make();
    format_set_align(f.centre, LXW_ALIGN_CENTER);
    f.centre_wrap = make();
    format_set_align(f.centre_wrap, LXW_ALIGN_CENTER);
    format_set_text_wrap(f.centre_wrap);
    f.right = make();
    format_set_align(f.right, LXW_ALIGN_RIGHT);
    f.top_wrap = make();
    format_set_align(f.top_wrap, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(f.top_wrap);
    f.amount = make();
    format_set_num_format(f.amount, "#,##0.00");
    f.total = make();
    format_set_num_format(f.total, "$#,##0.00");
    format_set_top(f.total, LXW_BORDER_THIN);
    f.grand_total = make();
    format_set_num_format(f.grand_total, "$#,##0.00");
    format_set_align(f.grand_total, LXW_ALIGN_LEFT);
    f.price5 = make();
    format_set_num_format(f.price5, "0.00000");
    f.price6 = make();
    format_set_num_format(f.price6, "0.000000");
    return f;
}

// A null text or a failed conversion gives "", so callers pass fields without testing them, and
// the result is a copy of their own.
std::string Utf8(const char* ansi) {
    const char* converted = Text_AnsiToUtf8(ansi ? ansi : "");
    return converted ? converted : "";
}

// A setting that gives null reads as an empty text, which the callers take as "nothing to show".
std::string Setting(const char* section, const char* key) {
    const char* text = Setting_GetString(section, key);
    return text ? text : "";
}

// A disclaimer setting as the sheet shows it: "{{NEWLINE}}" as a line feed, UTF-8.
std::string Disclaimer(const char* key) {
    return Utf8(Str_ReplaceAll(Setting("Report", key).c_str(), "{{NEWLINE}}", "\n"));
}

// A user's text inside a page header or footer, where "&" starts a control code; cut to at most
// room bytes, never inside a character or a doubled "&".
std::string HeaderText(const std::string& text, size_t room) {
    std::string out;
    for (char ch : text) {
        // Doubled, the sign prints as itself: "A&B" becomes "A&&B". This comes before the cut
        // because the doubling also uses up room.
        if (ch == '&') out += '&';
        out += ch;
    }
    if (out.size() <= room) return out;
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
    // lands on the start of a character. The text is longer than room here, so out[cut] exists.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    // Counts the "&" signs right before the cut. An odd count means the cut splits a pair: "A&&B"
    // with room 2 would leave "A&", so the cut moves back and leaves "A".
    size_t amps = 0;
    while (amps < cut && out[cut - 1 - amps] == '&') ++amps;
    if (amps % 2 == 1) --cut;
    return out.substr(0, cut);
}

std::string Date(DateSerial date) {
    return Date_Format(date, kDateMmDdYyyy);
}

// The lot's basis value as the gift program keeps it (a number text); the row builder's
// reading, so the column and the basis note agree.
double BasisValue(const PortLot& lot) {
    return Field_LotBasisValue(lot.gift_basis);
}

// One lot with a basis value, or a basis date other than the gift date, is enough to give the
// whole sheet its basis columns; the search stops at the first.
bool HasBasisColumns(Portfolio* p, ReportType type) {
    if (type != kReportGift) return false;
    for (PortLot* lot : List_Items<PortLot>(p->lots)) {
        // A lot without a basis date of its own takes the date of gift.
        if ((lot->basis_date != 0 && lot->basis_date != p->date) || BasisValue(*lot) != 0) {
            return true;
        }
    }
    return false;
}

// The inventory action kind behind a row: 0 (held) for the inventory's own rows.
int ActionKind(PortLot* lot, ReportType type, int sub_index) {
    if (!lot) return kActionHeld;
    // Only these three report types have an inventory with actions here; for the others the
    // pointer is null and the row counts as held.
    const LotInventory* inventory = type == kReportAlternate      ? &lot->alternate
                                    : type == kReportDistribution ? &lot->distribution
                                    : type == kReportAppraisal    ? &lot->appraisal
                                                                  : nullptr;
    // The first sub-index that stands for an action: 2 in the Alternate Date report, 1 elsewhere.
    // Sub-index 3 there gives n = 1, the second action of the list.
    const int first = type == kReportAlternate ? 2 : 1;
    if (!inventory || sub_index < first) return kActionHeld;
    int n = sub_index - first;
    for (PortAction* action : List_Items<PortAction>(inventory->actions)) {
        // Counts down through the list; a sub-index past its last action falls out of the loop and
        // counts as held.
        if (n-- == 0) return action->kind;
    }
    return kActionHeld;
}

// Value, accrual and income are added for each lot row, basis once per lot at its first row.
struct Totals {
    double value = 0, accrual = 0, income = 0, basis = 0;
};

// One workbook being written: the sheet, its formats and layout, the running row.
class Sheet {
public:
    Sheet(lxw_workbook* book, Portfolio* p, ReportType type, bool full, DateSerial date1,
          DateSerial date2)
        : book_(book), p_(p), type_(type), full_(full), date1_(date1), date2_(date2) {
        // Must come before cols_, which is chosen by it.
        basis_ = HasBasisColumns(p, type);
        cols_ = full ? FullColumns(type, basis_) : SimpleColumns(type, basis_);
        ws_ = workbook_add_worksheet(book, nullptr);
        f_ = MakeFormats(book);
    }

    // False when the workbook gave no worksheet; Write must not be called then, since the helpers
    // use ws_ untested.
    bool Valid() const { return ws_ != nullptr; }

    // The order is needed: Heading sets the row where Lots begins, and Lots leaves the sums and
    // the last line that TotalsBlock uses.
    void Write() {
        PageSetUp();
        ColumnWidths();
        Heading();
        Lots();
        TotalsBlock();
    }

private:
    void Text(int row, int col, const std::string& text, lxw_format* format = nullptr) {
        // An absent column or an empty text writes no cell, so callers need not test for either.
        if (col < 0 || text.empty()) return;
        (void)worksheet_write_string(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                     text.c_str(), format);
    }
    // The decimal the report prints: rounded to the places of the cell's format, so a
    // spreadsheet shows and sums what the report shows.
    void Number(int row, int col, double value, lxw_format* format) {
        if (col < 0) return;
        // The cell's format, compared by pointer, chooses the places: 10.123456 is stored as
        // 10.12346 with price5 and as 10.12 with amount. A format not named here gets two places.
        const char* places = format == f_.price5   ? "%.5f"
                             : format == f_.price6 ? "%.6f"
                             : format == f_.right  ? nullptr  // shares: already their text
                                                   : "%.2f";
        if (places) value = Calc_Round(value, places);
        (void)worksheet_write_number(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                     value, format);
    }
    void Merge(int row, int first, int last, const std::string& text, lxw_format* format) {
        // The library does not merge a range of a single cell, so a range of one column becomes a
        // plain text cell.
        if (last <= first) {
            Text(row, first, text, format);
            return;
        }
        (void)worksheet_merge_range(ws_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(first),
                                    static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(last),
                                    text.c_str(), format);
    }
    void Height(int row, double height) {
        (void)worksheet_set_row(ws_, static_cast<lxw_row_t>(row), height, nullptr);
    }
    void Width(int col, double width) {
        if (col < 0) return;
        (void)worksheet_set_column(ws_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                   width, nullptr);
    }
    // A tall, merged, centred and wrapped row across the sheet.
    void Banner(int row, const std::string& text) {
        Height(row, kTallRow);
        Merge(row, 0, cols_.last, text, f_.centre_wrap);
    }

    void PageSetUp() {
        // One page wide and, with 0, as many pages long as the rows need.
        worksheet_fit_to_pages(ws_, 1, 0);
        const std::string head = Disclaimer("Disclaim.Head");
        if (!head.empty()) {
            // The library refuses a header longer than its maximum; the 2 is the room for the line
            // feeds added after the text.
            const std::string text = HeaderText(head, LXW_HEADER_FOOTER_MAX - 2) + "\n\n";
            (void)worksheet_set_header(ws_, text.c_str());
        }
        const std::string bottom = Disclaimer("Disclaim.Bottom");
        const std::string foot = Disclaimer("Disclaim.Foot");
        // "&C" starts the centre section and "&P" is the page number. This text is put in after
        // HeaderText has run on the settings, so its "&" signs stay control codes.
        const std::string page = "&CPage &P";
        // Room left for the two settings texts beside the page number and the line feeds.
        size_t room = LXW_HEADER_FOOTER_MAX - page.size() - 2;
        // Each text that is present costs two more line feeds. With a maximum of 255 and the 9
        // characters of the page text, 244 remain, or 240 when both are set.
        if (!bottom.empty()) room -= 2;
        if (!foot.empty()) room -= 2;
        std::string first = HeaderText(bottom, room);
        // The bottom text takes its room first and the foot text gets what is left: 200 bytes of
        // the one leave 40 of 240 for the other.
        std::string second = HeaderText(foot, room - first.size());
        std::string text;
        if (!first.empty()) text += first + "\n\n";
        text += page;
        if (!second.empty()) text += "\n\n" + second;
        text += "\n\n";
        (void)worksheet_set_footer(ws_, text.c_str());
    }

    void ColumnWidths() {
        const Columns& c = cols_;
        Width(c.lot, 5);
        Width(c.identifier, 12);
        Width(c.shares, 15);
        Width(c.high, 12);
        Width(c.price, 12);
        Width(c.kind, 4);
        Width(c.mean, 12);
        Width(c.accrual, 15);
        Width(c.value, 15);
        Width(c.basis_value, 15);
        Width(c.basis_date, 15);
        // The description takes over the width of most columns the layout lacks, which keeps the
        // sheet about as wide. A full appraisal has no accrual, kind or high column: 66 + 15 + 4 +
        // 12 = 97.
        double description = full_ ? 66 : 54;
        if (c.accrual < 0) description += 15;
        if (c.mean < 0) description += 12;
        if (c.kind < 0) description += 4;
        if (c.high < 0) description += 12;
        Width(c.description, description);
    }

    // The left heading block. The first line names date1 in the terms of the report type; a type
    // not listed gets no such line.
    std::vector<std::string> LeftLines() const {
        std::vector<std::string> lines;
        const std::string d1 = Date(date1_);
        switch (type_) {
            case kReportDeath:
            case kReportAlternate:
            case kReportDeathClose:
                lines.push_back("Date of Death: " + d1);
                break;
            case kReportDistribution:
            case kReportAppraisal:
                lines.push_back("As-of Date: " + d1);
                break;
            case kReportBasis:
                // The basis report shows its date only in as-of mode, and below it also goes
                // without a valuation date.
                if (p_->date_mode == kDateModeAsOf) lines.push_back("As-of Date: " + d1);
                break;
            case kReportGift:
                lines.push_back("Date of Gift: " + d1);
                break;
            default:
                break;
        }
        if (type_ != kReportBasis) {
            // A report with one date has date2 at 0, and date1 is then the valuation date as well.
            lines.push_back("Valuation Date: " + Date(date2_ != 0 ? date2_ : date1_));
        }
        lines.push_back("Processing Date: " + Date(Date_Today()));
        return lines;
    }

    // The right heading block. Its number of lines depends on settings and on which portfolio
    // texts are filled, so Heading has to measure it.
    std::vector<std::string> RightLines() const {
        std::vector<std::string> lines;
        if (p_->name[0]) {
            const char* whose = Appl_GetKind() == kApplEstate ? "Estate of: " : "Portfolio of: ";
            lines.push_back(whose + Utf8(p_->name));
        }
        // The account needs both settings: shown at input and included in reports.
        if (p_->account[0] && Setting_GetBool("Input", "General Show") &&
            Setting_GetBool("Report", "Include General")) {
            lines.push_back("Account: " + Utf8(p_->account));
        }
        if (Setting_GetBool("Report", "Include Report Type")) {
            lines.push_back(std::string("Report Type: ") + Report_GetTypeName(type_));
        }
        lines.push_back(Str_Format("Number of Securities: %d", List_Count(p_->lots)));
        if (Setting_GetBool("Report", "Include Filename")) {
            const char* title = Path_GetTitle(p_->path);
            // A file name is already UTF-8.
            lines.push_back(std::string("File ID: ") + (title ? title : ""));
        }
        return lines;
    }

    // Works down from row 0 with a running row, because titles, heading lines and the top
    // disclaimer may each be absent.
    void Heading() {
        int row = 0;
        for (const char* title : p_->titles) {
            // An empty title takes no row, so the ones after it move up.
            if (!title[0]) continue;
            Merge(row++, 0, cols_.last, Utf8(title), f_.centre);
        }
        // A blank row below the titles, only when there were any.
        if (row > 0) ++row;
        const int top = row;
        const std::vector<std::string> left = LeftLines();
        const std::vector<std::string> right = RightLines();
        for (size_t i = 0; i < left.size(); ++i) {
            Merge(top + static_cast<int>(i), 0, cols_.left_last, left[i], nullptr);
        }
        for (size_t i = 0; i < right.size(); ++i) {
            Merge(top + static_cast<int>(i), cols_.left_last + 1, cols_.last, right[i], f_.right);
        }
        // Goes below the longer of the two blocks and leaves a blank row: top 2 with three left
        // and two right lines gives row 6.
        row = top + static_cast<int>(std::max(left.size(), right.size())) + 1;
        const std::string disclaimer = Disclaimer("Disclaim.Top");
        if (!disclaimer.empty()) {
            Banner(row, disclaimer);
            row += 2;
        }
        Height(row, kTallRow);
        ColumnHeadings(row);
        (void)worksheet_repeat_rows(ws_, static_cast<lxw_row_t>(top),
                                    static_cast<lxw_row_t>(row + 1));
        // Leaves one empty row under the column headings; it belongs to the rows repeated on each
        // printed page.
        row_ = row + 2;
        // Stands on the headings until a lot is written, so the totals of a sheet without lots
        // still find their place, two rows below.
        last_line_ = row;
    }

    void ColumnHeadings(int row) {
        const Columns& c = cols_;
        if (c.identifier >= 0) Text(row, c.identifier, "Identifier", f_.heading);
        Text(row, c.shares, "Shares or Par", f_.heading);
        Text(row, c.description, "Security Description", f_.heading);
        Text(row, c.basis_value, "Basis\nValue", f_.heading_wrap);
        Text(row, c.basis_date, "Basis\nDate", f_.heading_wrap);
        Text(row, c.high, "High/Ask", f_.heading);
        const char* price = type_ == kReportAppraisal ? "Close"
                            : type_ == kReportBasis   ? "Price"
                                                      : "Low/Bid";
        Text(row, c.price, price, f_.heading);
        Text(row, c.value, "Security Value", f_.heading);
        // Matters in the compact layout, where this report does have mean and accrual columns;
        // they stay without a heading.
        if (type_ == kReportBasis) return;  // no mean or accrual headings
        // In an appraisal the mean column carries the income, hence the other heading.
        const char* mean = type_ == kReportAppraisal                ? "Indicated\nIncome"
                           : !full_ || type_ == kReportDistribution ? "Mean"
                                                                    : "Mean and/or\nAdjustments";
        Text(row, c.mean, mean, f_.heading_wrap);
        if (type_ != kReportDistribution && type_ != kReportAppraisal) {
            Text(row, c.accrual, full_ ? "Div and Int\nAccruals" : "Accruals", f_.heading_wrap);
        }
    }

    // Walks the portfolio's field rows and gives each one to LotRow. The sort comes first, so that
    // the rows follow the lot numbers.
    void Lots() {
        (void)Port_SortByNumber(p_);
        FieldRowRequest request;
        request.format_name = kFormatName;
        request.type = type_;
        request.date1 = date1_;
        request.date2 = date2_;
        request.thousands = 0;
        request.convert = 0;      // prices stay in the security's own currency
        request.fill_fields = 0;  // the sheet is written from each row's context
        // The lots by number, found once: a search per row would grow with the square of
        // the lot count.
        std::unordered_map<int, PortLot*> lots;
        // emplace keeps the entry it has: of two lots with the same number, the first in the list
        // is the one found.
        for (PortLot* lot : List_Items<PortLot>(p_->lots)) lots.emplace(lot->number, lot);
        // Keeps the builder's place between calls, so one cursor has to serve the whole loop.
        FieldRowCursor cursor;
        int number = 0;
        const CalcSettingsScope settings;  // read once, not per lot
        for (;;) {
            FieldRow* raw = nullptr;
            // Any status other than kStatusOk ends the walk.
            if (Field_NextRow(&raw, request, p_, &cursor, &number) != kStatusOk) break;
            // Takes ownership at once, so the row is also freed when the next line skips it.
            FieldRowPtr row(raw);
            if (!row->context) continue;
            const auto found = lots.find(number);
            // Set before LotRow, because MainValue, Prices and SimpleNumbers read the flag from
            // the member.
            show_na_ = row->show_na != 0;
            LotRow(*row->context, row->sub_index, number,
                   found == lots.end() ? nullptr : found->second);
        }
    }

    void LotRow(const CalcContext& c, int sub_index, int number, PortLot* lot) {
        // Line moves on before it writes, so going back to last_line_ puts the texts right below
        // the lot. If its block ended on row 20, one comparison line goes to row 21. The return
        // keeps this row out of the totals.
        if (sub_index == kFieldRowComparison) {
            // The row that closes a lot with actions carries only the lot's comparison: it
            // goes into that lot's block, no lot of its own.
            row_ = last_line_;
            Comparison(c);
            EndBlock();
            return;
        }
        // The label on the lot's first row, whichever of its rows comes first (the income
        // row of an Alternate Date lot may be left out).
        const bool first = number != labelled_;
        // Remembered after the test, so later rows of the same lot get no label and do not add its
        // basis again.
        labelled_ = number;
        if (first) Text(row_, cols_.lot, Str_Format("%d)", number), f_.right);
        // A holding of zero leaves the cell empty, as does a pure text lot.
        if (c.shares != 0 && c.sec_type != kSecTypeText) {
            // The figure goes through its report text and back, so the cell holds the digits the
            // report prints; with the right format, Number does not round it again.
            Number(row_, cols_.shares, std::strtod(Num_ToText(11, c.shares), nullptr), f_.right);
        }
        // Each text converted once, where it comes in from the code page.
        const std::string name = Utf8(c.name);
        if (full_) {
            std::string text = name + " (" + Utf8(c.cusip);
            // The identifier follows the CUSIP only when it says something else: it must differ in
            // content and not be a valid CUSIP itself.
            if (std::string(c.cusip) != c.identifier && Cusip_IsValid(c.identifier) != kStatusOk) {
                text += "; " + Utf8(c.identifier);
            }
            Text(row_, cols_.description, text + ")");
        } else {
            Text(row_, cols_.identifier, Utf8(c.identifier));
            Text(row_, cols_.description, name);
        }
        // Runs while row_ is still on the main line; Details moves it down. The result is needed
        // only by SimpleNumbers.
        const bool value_text = MainValue(c);
        if (basis_ && lot) {
            // The column repeats the lot's basis on each of its rows, while the sum takes it once,
            // at the first.
            Number(row_, cols_.basis_value, BasisValue(*lot), f_.amount);
            if (lot->basis_date) Text(row_, cols_.basis_date, Date(lot->basis_date), f_.right);
            if (first) totals_.basis += BasisValue(*lot);
        }
        if (full_) {
            Details(c, ActionKind(lot, type_, sub_index));
        } else {
            SimpleNumbers(c, value_text);
        }
        Comparison(c);
        EndBlock();
        // row_ has moved on by now, but the sums do not depend on it: they come from the context.
        totals_.value += c.value;
        totals_.accrual += c.accrual;
        totals_.income += c.income;
    }

    // Ends a block: last_line_ keeps its last used row for a comparison row or the totals, and
    // row_ moves to where the next lot starts.
    void EndBlock() {
        last_line_ = row_;
        row_ += full_ ? 2 : 1;  // a full block ends with an empty row
    }

    // The lot's comparison with the return's figures, on lines of their own as the printed
    // report shows them; only where the report shows comparisons.
    void Comparison(const CalcContext& c) {
        if (!irs_) return;
        const auto line = [this](const char* label, double amount, double difference) {
            std::string text = label;
            text += Num_FormatMoney(amount, "%.2f");
            text += " (";
            text += Num_FormatMoney(difference, "%.2f");
            Line(text + " diff.)");
        };
        // Value and accrual are tested apart, so a lot can show both lines, one or neither.
        if (c.comparison_value != kCalcNoComparison) {
            line("Return Value: ", c.comparison_value, c.value_difference);
        }
        if (c.comparison_accrual != kCalcNoComparison) {
            line("Return Accrual: ", c.comparison_accrual, c.accrual_difference);
        }
    }

    static bool NoQuoteDates(const CalcContext& c) { return c.last.date == 0 && c.close_date == 0; }

    // The main line's value when the security has no quote dates; true when it is a text.
    bool MainValue(const CalcContext& c) {
        // With a quote or close date the value is not settled here: Prices or SimpleNumbers writes
        // it.
        if (!NoQuoteDates(c)) return false;
        // True for rows that need no market price: those with a price value, the two text types
        // and a given basis. Other rows get a mark in place of a figure.
        const bool shown = c.price_value != 0 || c.sec_type == kSecTypeText ||
                           c.sec_type == kSecTypeTextAndShares || c.given_basis;
        if (shown && c.price_value != 0) {
            Number(row_, cols_.value, c.price_value, f_.amount);
            return false;
        }
        // Serves the rows counted as shown whose price value is zero; for the others the text is
        // replaced below.
        std::string text = "N/A";
        if (!shown) {
            // A row whose flag is cleared (the Alternate Date's income row) shows no mark.
            if (!show_na_) return true;
            text = c.row_mark == -1 ? "--" : Setting("Format", "NA");
        }
        // An empty "NA" setting would leave the cell blank, so the standard text steps in.
        if (text.empty()) text = "N/A";
        Text(row_, cols_.value, text, f_.right);
        return true;
    }

    // The types left out have no market price, so they get no quote, mean or N/A from the callers.
    bool Priced(const CalcContext& c) const {
        return c.sec_type != kSecTypeNone && c.sec_type != kSecTypeText &&
               c.sec_type != kSecTypeTextAndShares;
    }

    // The compact layout's figures, all on the lot's one line. value_text tells that the value
    // cell is settled, so no number may overwrite it.
    void SimpleNumbers(const CalcContext& c, bool value_text) {
        if (Priced(c) && !c.given_basis) {
            // The mean comes from quotes when there are any, with the adjustments added and six
            // places; otherwise the close price takes its cell with five.
            if (c.last.date != 0) {
                Number(row_, cols_.mean, c.mean + c.mean_adjustment, f_.price6);
            } else if (c.close_price != 0) {
                Number(row_, cols_.mean, c.close_price, f_.price5);
            }
            // Dates without a price value mean the lot was not priced. Setting value_text keeps a
            // 0.00 out of the cell even when show_na_ suppresses the text.
            if (c.price_value == 0 && !NoQuoteDates(c)) {
                if (show_na_) Text(row_, cols_.value, "N/A", f_.right);
                value_text = true;
            }
        }
        // Written after the mean, into the same cell: in an appraisal the income replaces it.
        if (type_ == kReportAppraisal && c.income != 0) {
            Number(row_, cols_.mean, c.income, f_.amount);
        }
        if (type_ != kReportDistribution && type_ != kReportAppraisal) {
            Number(row_, cols_.accrual, c.accrual, f_.amount);
        }
        if (!value_text) Number(row_, cols_.value, c.value, f_.amount);
    }

    // The next line of the block, in the description column unless given.
    int Line(const std::string& text, lxw_format* format = nullptr) {
        // Moves on first, so a figure that a caller writes to row_ afterwards stands beside this
        // text. An empty text still uses up a line.
        ++row_;
        Text(row_, cols_.description, text, format);
        return row_;
    }

    // Writes the full block below the main line, from the top down. Each step leaves row_ on its
    // last line, and the figures of the next step depend on that.
    void Details(const CalcContext& c, int action_kind) {
        for (const char* d : c.descriptions) {
            if (d[0]) Line(Utf8(d));
        }
        for (const char* d : {c.lot_description, c.inventory_description, c.action_description}) {
            if (d[0]) Line(Utf8(d));
        }
        if (c.acquisition_date) Line("Acquired on " + Date(c.acquisition_date));
        if (c.source[0]) Line(Utf8(c.source));
        // A lot without shares ends here with its notes: no prices or accruals follow, but the
        // caller still closes the block.
        if (c.shares == 0 && c.sec_type != kSecTypeText) {
            Line("No shares on valuation date");
            Notes(c);
            return;
        }
        BondLines(c);
        MortgagePool(c);
        // Comes after the bond and pool lines, so the quotes and the value stand below the
        // description of the security.
        Prices(c);
        PriceAccrual(c);
        if (type_ == kReportAppraisal) {
            // Written after Prices to the same row, so in an appraisal the income replaces a mean
            // standing there.
            if (c.income != 0) Number(row_, cols_.mean, c.income, f_.amount);
            // Without quote dates the main line already carries the value (or its mark); a
            // second figure below it would count the lot twice.
            if (!NoQuoteDates(c)) Number(row_, cols_.value, c.price_value, f_.amount);
        }
        // Dividend items are listed for these three types only.
        if (c.sec_type == 1 || c.sec_type == 2 || c.sec_type == 13) {
            const char* label = c.sec_type == kSecTypeUnitTrust ? "Int" : "Div";
            for (const DivItem& d : c.div_accruals) {
                if (d.value != 0) Dividend(c, d, label, cols_.accrual, d.value, c.accrual_currency);
            }
            // A unit trust splits its payments into "Int" for accruals and "Prin" for values; the
            // other types say "Div" for both.
            label = c.sec_type == kSecTypeUnitTrust ? "Prin" : "Div";
            for (const DivItem& d : c.div_values) {
                if (d.value != 0) Dividend(c, d, label, cols_.value, d.value, c.value_currency);
            }
        }
        FundAccrual(c, action_kind);
        if (c.sec_type == kSecTypeUnitTrust && c.uit_value != 0) {
            Line("Prin: " + Date(c.uit_accrual_date) + " to " + Date(c.uit_value_date), f_.amount);
            Number(row_, cols_.value, c.uit_value, f_.amount);
        }
        if (Export_IsBond(c.sec_type) && c.bond_info[0]) Line(Utf8(c.bond_info));
        if (c.bond_comment[0]) Line(Utf8(c.bond_comment));
        // Coupon interest runs from the coupon start to the report's first date; without a start
        // or an amount there is no line.
        if (c.coupon_start && c.bond_accrual != 0) {
            Line("Int: " + Date(c.coupon_start) + " to " + Date(date1_));
            Number(row_, cols_.accrual, c.bond_accrual, f_.amount);
        }
        if (c.sec_type == kSecTypeMortgageBacked) MortgagePeriods(c);
        // Splits the mean of a price that accrues: a mean of 98.5 with 0.5 accrued leaves 98 as
        // principal. Without an accrual date both parts are 0 and the line is left out.
        const double mean_accrual = c.price_accrual_date ? c.mean_accrual : 0;
        const double mean_value = c.price_accrual_date ? c.mean - c.mean_accrual : 0;
        if (mean_accrual != 0 || mean_value != 0) {
            // Num_ToText hands back one buffer: each part is copied before the next call.
            std::string line = "Mean is ";
            line += Num_ToText(8, mean_accrual);
            line += " accraul, ";
            line += Num_ToText(8, mean_value);
            Line(line + " principal");
        }
        const CurrencyNotes notes = Export_CurrencyNotes(&c);
        if (!notes.accrual.empty()) Line(Utf8(notes.accrual.c_str()));
        if (!notes.value.empty()) Line(Utf8(notes.value.c_str()));
        for (const std::string& note : c.split_notes) {
            if (!note.empty()) Line(Utf8(note.c_str()));
        }
        // One source line at most: the note on the quotes goes before the one on the close.
        if (c.last_info[0]) {
            Line(Utf8(c.last_info));
        } else if (c.close_info[0]) {
            Line(Utf8(c.close_info));
        }
        Notes(c);
    }

    // The price or discount accrual of a T-bill, savings bond or note, or CD, as the printed
    // report has it: part of the lot's accrual, so the column adds up to its total.
    void PriceAccrual(const CalcContext& c) {
        // The column is tested too, because Line would otherwise leave a text without its figure
        // in layouts that have no accrual column.
        if (!c.price_accrual_date || c.price_accrual == 0 || cols_.accrual < 0) return;
        Line("Accrual: " + Date(c.price_accrual_date) + " to " + Date(c.accrual_date));
        Number(row_, cols_.accrual, c.price_accrual, f_.amount);
    }

    void Notes(const CalcContext& c) {
        for (const std::string& note : c.notes) Line(Utf8(note.c_str()));
    }

    void BondLines(const CalcContext& c) {
        if (!Export_IsBond(c.sec_type)) return;
        if (c.bond_info[0]) Line(Utf8(c.bond_info));
        std::vector<std::string> parts;
        if (c.issue_date) parts.push_back("DTD: " + Date(c.issue_date));
        // Series EE savings bonds go without a maturity date here.
        if (c.maturity_date && c.sec_type != kSecTypeSavingsBondEE) {
            parts.push_back("Mat: " + Date(c.maturity_date));
        }
        // Types 7 to 10 show no rate, even when one is set.
        if (c.rate != 0 && (c.sec_type < 7 || c.sec_type > 10)) {
            parts.push_back(std::string("Rate: ") + Num_ToText(6, c.rate) + "%");
        }
        // The parts that exist are joined by blanks on one line, such as "DTD: 01/15/2020 Mat:
        // 01/15/2030"; with none of them no line is used.
        if (!parts.empty()) {
            std::string joined = parts[0];
            for (size_t i = 1; i < parts.size(); ++i) joined += " " + parts[i];
            Line(joined);
        }
        // The context keeps no default date: the text without one.
        if (c.status == kBondInDefault) Line("Bond may be in default; verify payment");
    }

    void MortgagePool(const CalcContext& c) {
        // A bond may carry pool fields; only a pool has the pool line.
        if (c.sec_type != kSecTypeMortgageBacked) return;
        // Maturity, rate and factor belong together: if one is missing, the whole line is left
        // out.
        if (!c.mbs_maturity || c.mbs_rate == 0 || c.factors[0] == 0) return;
        // The factor whole, as the report's field shows it (8 decimals, no cut to 8
        // characters); each number text copied before the next call.
        std::string line = "Mat: " + Date(c.mbs_maturity) + " Rate: ";
        line += Num_ToText(6, c.mbs_rate);
        line += "% Fact: ";
        line += Num_ToText(0, c.factors[0]);
        Line(line);
    }

    // One line per quote: date, high, low and kind. A zero high or low counts as missing and
    // leaves its cell empty, and user data or a given basis shows no kind.
    void Quote(const CalcContext& c, const CalcQuote& q) {
        Line(Date(q.date));
        if (q.high != 0) Number(row_, cols_.high, q.high, f_.price5);
        if (q.low != 0) Number(row_, cols_.price, q.low, f_.price5);
        if (!c.user_data && !c.given_basis) Text(row_, cols_.kind, PriceKind_GetName(q.kind));
    }

    void Prices(const CalcContext& c) {
        // A given basis still shows its quotes when it has them; without a quote date there is
        // nothing to list.
        if (!Priced(c) || (c.given_basis && c.last.date == 0)) return;
        // A price text stands in for the whole list of quotes, mean and adjustments.
        if (c.price_info[0]) {
            Line(Utf8(c.price_info));
        } else if (c.last.date != 0) {
            Quote(c, c.last);
            if (c.next.date != 0) Quote(c, c.next);
            // Every priced row shows its mean, as the printed report does.
            ++row_;
            Number(row_, cols_.mean, c.mean, f_.price6);
            if (!c.div_adjustments.empty()) Adjustments(c);
        } else if (c.close_price != 0) {
            // A close price is used only when there is no quote; it goes into the price column, on
            // the line of its date.
            Line(Date(c.close_date));
            Number(row_, cols_.price, c.close_price, f_.price5);
        }
        // The value lands on whichever line the branches above ended on: the mean, the adjusted
        // mean, the close or the price text.
        if (c.price_value != 0) {
            Number(row_, cols_.value, c.price_value, f_.amount);
        } else if (!NoQuoteDates(c) && show_na_) {
            Text(row_, cols_.value, "N/A", f_.right);
        }
    }

    void Adjustments(const CalcContext& c) {
        const char* label = c.sec_type == kSecTypeUnitTrust ? "Prin" : "Div";
        for (const DivItem& d : c.div_adjustments) {
            // An item without an amount gives no line.
            if (d.amount == 0) continue;
            DividendLine(d, label);
            Text(row_, cols_.kind, "+", f_.right);
            // Per share, as it was added to the mean.
            Number(row_, cols_.mean, Calc_Round(d.amount, mean_round_.c_str()), f_.price6);
            DividendNotes(d, c.accrual_currency);
        }
        // Closes the list with a line for the result: a mean of 50.125 and an adjustment of 0.25
        // show 50.375.
        ++row_;
        Number(row_, cols_.mean, c.mean + c.mean_adjustment, f_.price6);
    }

    void DividendLine(const DivItem& d, const char* label) {
        // One Num_ToText per statement: its result is a shared buffer. The dates are strings of
        // their own, so they can stand beside it.
        std::string text = Str_Format("%s: %s Ex: %s Rec: ", label, Num_ToText(5, d.amount),
                                      Date(d.ex_date).c_str());
        text += Date(d.record_date) + " Pay: " + Date(d.pay_date);
        Line(text);
    }

    void DividendNotes(const DivItem& d, int to_currency) {
        // Currency and ratio must both be set for a converted dividend; the line then names the
        // ratio and the two currencies.
        if (d.currency != 0 && d.ratio != 0) {
            Line(Str_Format("    Adj'd by %s for %s-to-%s rate", Num_ToText(8, d.ratio),
                            Currency_GetIso(d.currency, ""), Currency_GetIso(to_currency, "")));
        }
        if (d.note[0]) Line("    " + Utf8(d.note));
    }

    void Dividend(const CalcContext&, const DivItem& d, const char* label, int col, double amount,
                  int to_currency) {
        // The amount is written between the text and the notes, because the notes move row_ down
        // and the figure belongs beside the dividend.
        DividendLine(d, label);
        Number(row_, col, amount, f_.amount);
        DividendNotes(d, to_currency);
    }

    // Writes the accrual kept in fund_accrual on one line, under the lot's own text or a standard
    // label.
    void FundAccrual(const CalcContext& c, int action_kind) {
        if (c.fund_accrual == 0) return;
        const bool fund = c.sec_type == kSecTypeMutualFund || c.sec_type == kSecTypeUnitTrust;
        const bool held = action_kind == kActionHeld || action_kind == kActionSold ||
                          action_kind == kActionTransferIn || action_kind == kActionExchange;
        // For funds and unit trusts the accrual shows on held, sold, transferred-in and exchanged
        // rows only; other security types show it whatever the action.
        if (fund && !held) return;
        std::string label = Utf8(c.accrual_text);
        if (label.empty()) {
            label = c.sec_type == kSecTypeUnitTrust    ? "Carryover + Daily Interest"
                    : c.sec_type == kSecTypeMutualFund ? "Fund Accrual"
                                                       : "Accrual";
        }
        Line(label);
        Number(row_, cols_.accrual, c.fund_accrual, f_.amount);
    }

    // The pay date of a pool period: the delay plus one day, whole months of 30 days first.
    static DateSerial PayDate(DateSerial end, int delay) {
        // A delay of 14 makes 15 days: no whole month, so an end on 06/30 pays on 07/15. A delay
        // of 54 makes 55: one month and 25 days.
        const int days = delay + 1;
        return Date_AddMonths(end, days / 30, true) + days % 30;
    }

    // Up to three pool periods, each with an interest line, a principal line or both. A period
    // without a start date is passed over and the next one still tried.
    void MortgagePeriods(const CalcContext& c) {
        for (int i = 0; i < 3; ++i) {
            if (!c.period_start[i]) continue;
            // The first period is the running one and ends on the report's date; the later ones
            // have end dates of their own.
            const DateSerial end = i == 0 ? date1_ : c.period_end[i];
            const std::string pay = Date(PayDate(end, c.mbs_delay));
            const std::string span = Date(c.period_start[i]) + " to " + Date(end);
            if (c.mbs_accruals[i] != 0) {
                // Interest of the first period names no pay date, while principal names one in
                // each period.
                Line("Int: " + span + (i > 0 ? ", payable " + pay : std::string()));
                Number(row_, cols_.accrual, c.mbs_accruals[i], f_.amount);
            }
            if (c.paydown_values[i] != 0) {
                Line("Prin: " + span + ", payable " + pay);
                Number(row_, cols_.value, c.paydown_values[i], f_.amount);
            }
        }
        // A separate principal amount with its own pair of dates, independent of the periods
        // above.
        if (c.paydown_value != 0) {
            Line("Prin: " + Date(c.paydown_dates[0]) + " to " + Date(c.paydown_dates[1]));
            Number(row_, cols_.value, c.paydown_value, f_.amount);
        }
    }

    void TotalsBlock() {
        // last_line_ is the last used row of the lots, so this leaves one empty row before the
        // totals whichever layout was written.
        int row = last_line_ + 2;
        const int label_col = 1;
        if (basis_) {
            Text(row, label_col, "Total Basis:", f_.right);
            // Moves on only when this line exists, so without basis columns Total Value takes the
            // first row.
            Number(row++, cols_.basis_value, totals_.basis, f_.total);
        }
        Text(row, label_col, "Total Value:", f_.right);
        Number(row, cols_.value, totals_.value, f_.total);
        if (type_ != kReportDistribution && type_ != kReportBasis) {
            ++row;
            if (type_ == kReportAppraisal) {
                Text(row, label_col, "Total Income:", f_.right);
                // The sum stands under the column that held the income on the lot rows, which in
                // an appraisal is the mean column.
                Number(row, cols_.mean, totals_.income, f_.total);
            } else {
                Text(row, label_col, "Total Accrual:", f_.right);
                Number(row, cols_.accrual, totals_.accrual, f_.total);
            }
        }
        if (type_ != kReportDistribution && type_ != kReportAppraisal && type_ != kReportBasis) {
            ++row;
            Text(row, label_col, "Total:", f_.right);
            // Both choices are column 2, right beside the label: the description in the full
            // layout, the shares in the compact one.
            Number(row, full_ ? cols_.description : cols_.shares, totals_.value + totals_.accrual,
                   f_.grand_total);
        }
        const std::string total = Disclaimer("Disclaim.Total");
        // The step of two rows is inside the condition, so a missing text leaves no gap; the
        // endnotes and the last disclaimer work the same way.
        if (!total.empty()) Banner(row += 2, total);
        if (p_->note[0]) {
            Merge(row += 2, 0, cols_.last, "Portfolio Endnotes", f_.centre);
            row += 2;
            // Excel does not fit the height of merged cells to wrapped text, so the row gets a
            // fixed height.
            Height(row, kNoteRow);
            Merge(row, 0, cols_.last, Utf8(p_->note), f_.top_wrap);
        }
        const std::string last = Disclaimer("Disclaim.Last");
        if (!last.empty()) Banner(row += 2, last);
    }

    lxw_workbook* book_;
    // Not owned: the caller's portfolio, which has to outlive the Sheet.
    Portfolio* p_;
    // Must stay declared before irs_, whose initializer reads it.
    ReportType type_;
    bool full_;
    DateSerial date1_, date2_;
    bool basis_ = false;
    Columns cols_;
    lxw_worksheet* ws_ = nullptr;
    Formats f_{};
    // The row being written, counted from 0 as the library does.
    int row_ = 0;
    int last_line_ = 0;
    bool show_na_ = true;  // the row's flag: a zero price shows the "NA" text
    int labelled_ = 0;     // the lot whose label was written last
    // The comparison with the return's figures shows where the printed report shows it.
    const bool irs_ =
        Setting_GetBool("Input", "IRS") && (type_ == kReportDeath || type_ == kReportAlternate ||
                                            type_ == kReportGift || type_ == kReportDeathClose);
    Totals totals_;
    // The rounding format for dividends added to the mean, read once and not for each item.
    const std::string mean_round_ = Setting("Calc", "Mean Round");
};

}  // namespace

// Creates the workbook file at path; full chooses the layout. Arguments and dates are checked
// first, so a refused call makes no workbook.
StatusCode Export_WriteXlsx(const char* path, Portfolio* portfolio, ReportType report_type,
                            int full) {
    // The range test relies on the order of the ReportType values, with kReportDeath first and
    // kReportDeathClose last.
    if (!path || !portfolio || report_type < kReportDeath || report_type > kReportDeathClose) {
        return kStatusBadArgument;
    }
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    const StatusCode dates = Report_GetDates(&date1, &date2, report_type, portfolio);
    // Only a negative status stops the export; zero and positive ones go on.
    if (dates < 0) return dates;
    lxw_workbook* book = workbook_new(path);
    if (!book) return kStatusBadArgument;
    {
        // The Sheet lives in a block of its own because workbook_close frees the worksheet and
        // formats it points to.
        Sheet sheet(book, portfolio, report_type, full != 0, date1, date2);
        // Without a worksheet nothing is written, but the workbook is still closed below so that
        // its memory is freed.
        if (sheet.Valid()) sheet.Write();
    }
    const lxw_error closed = workbook_close(book);  // writes the file and frees the workbook
    if (closed == LXW_NO_ERROR) {
        // The library writes every number with 16 significant digits: the sheet's numbers are
        // given their shortest exact texts in one streamed pass.
        if (Xlsx_RewriteSheet(path, true)) return kStatusOk;
        // The file has already been written at this point; the caller learns of the failure by the
        // status and this message.
        Status_SetMessage("Could not write the numbers of %s", path);
        return kStatusAppError;
    }
    // The library could not create the file at path; this case gets a message of its own, the
    // others use the library's text.
    if (closed == LXW_ERROR_CREATING_XLSX_FILE) {
        Status_SetMessage("Could not open Excel file to write data");
    } else {
        Status_SetMessage("%s", lxw_strerror(closed));
    }
    return kStatusAppError;
}
