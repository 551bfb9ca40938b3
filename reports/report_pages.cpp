/*
 * Builds a report as a list of text pages, with the cursor's lot_index as the state: lot rows
 * while it is not negative, then totals, note page, last page and done. Report_Generate calls
 * Report_BuildPage with the same cursor and totals until the state is done. Each page gets its
 * frame first, which settles the room left, and then whatever fits of the current state; the rest
 * waits for the next page. PageBuilder keeps the room and position, and the row templates are read
 * once per run and shared through t_run_lines.
 */
#include "reports/report_pages.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"
#include "reports/field_template.h"
#include "reports/report_gate.h"
#include "reports/report_layout.h"
#include "reports/report_names.h"
#include "reports/report_place.h"
#include "reports/report_research.h"

namespace {

constexpr const char* kTrainingTitle = "*** Training Evaluation - NOT REAL DATA ***";
constexpr int kRowLines = 99;      // row lines 0 to 98
constexpr int kTemplateLines = 5;  // lines of a field list a row line may show
constexpr int kHeadings = 35;
constexpr const char* kNumberKey = "Number";  // the key of a row's lot number

// A report setting's disclaimer text; "" when missing.
std::string Disclaimer(const char* key) {
    // A missing setting and an empty one both come back as "", which callers take as nothing to
    // place.
    const char* text = Setting_GetText("Report", key);
    return text ? text : "";
}

bool ReportOn(const char* key) {
    return Setting_GetBool("Report", key) != 0;
}

std::string DateText(DateSerial date) {
    return Date_Format(date, kDateMmDdYyyy);
}

std::string Money(double amount) {
    return "$" + Field_FormatNumber(amount, "%.2f", 1);
}

// One page being built: where the next block goes and how much room is left.
class PageBuilder {
public:
    PageBuilder(TextPage* page, const ReportLayout& layout) : page_(page), layout_(layout) {
        // Margins wider than the page still leave a width of 1 for wrapping, while the room may
        // come out as zero or less; PlaceRows checks for that. A page of 66 lines with margins of
        // 3 and 3 starts with room 60 and bottom 60.
        width_ = std::max(1, page->width - page->left_margin - page->right_margin);
        room_ = page->line_count - page->top_margin - page->bottom_margin;
        bottom_ = room_;
    }

    // Puts the block at the current line (at most limit lines; -1 all) and takes its room.
    StatusCode Put(const TextBlock* block, int limit = -1) {
        const StatusCode put = Page_PutBlock(page_, &position_, block, limit);
        // The room falls by the block's full height even when limit cuts it. A block of 12 lines
        // put into 10 leaves -2, and that negative room is what ends the row loop after a cut row.
        room_ -= TextBlock_LineCount(block);
        return put;
    }

    // Puts the block at a line of its own (the foot and the disclaimers above it).
    StatusCode PutAt(const TextBlock* block, int line) {
        // Page_PutBlock takes the line by address, so it gets a copy and the running position
        // stays where the next Put needs it. No room is taken here: the caller accounts for it
        // with TakeRoom and RaiseBottom.
        int at = line;
        return Page_PutBlock(page_, &at, block, -1);
    }

    int Lines(const TextBlock* block) const { return TextBlock_LineCount(block); }

    const ReportLayout& layout() const { return layout_; }
    ReportLayout& layout() { return layout_; }
    int width() const { return width_; }
    int room() const { return room_; }
    void TakeRoom(int lines) { room_ -= lines; }
    int bottom() const { return bottom_; }
    void RaiseBottom(int lines) { bottom_ -= lines; }

private:
    TextPage* page_;
    ReportLayout layout_;
    int width_ = 1;
    int room_ = 0;
    int bottom_ = 0;
    int position_ = 0;
};

// A row line's key with its template (null when the layout has none), both read once for
// all the rows of a page: the template parsed, the key's placement looked up.
struct RowLine {
    int line;  // i of "%d" or "%d.%d"
    const char* templ;
    ParsedTemplate parsed;
    int room = 0;  // Report_TemplateRoom of the template
    ReportKey place;
};

// The row line keys in placing order, each line's sub-lines (20 to 25 only) after it.
std::vector<std::vector<RowLine>> RowLines(const ReportLayout& layout) {
    std::vector<std::vector<RowLine>> lines;
    for (int i = 0; i < kRowLines; ++i) {
        std::vector<RowLine> keys;
        bool any = false;
        const int subs = i >= 20 && i <= 25 ? 10 : 1;
        for (int k = 0; k < subs; ++k) {
            char key[32];
            if (k == 0)
                std::snprintf(key, sizeof key, "%d", i);
            else
                std::snprintf(key, sizeof key, "%d.%d", i, k);
            const char* templ = Report_GetLayoutValue(layout.driver, layout.type,
                                                      (std::string(key) + ".Z").c_str());
            any = any || templ != nullptr;
            RowLine row_line{i, templ, {}, 0, {}};
            if (templ) {
                row_line.parsed = Field_ParseTemplate(templ);
                row_line.room = Report_TemplateRoom(templ);
                row_line.place = Report_ReadKey(layout, key);
            }
            // A key without a template is stored too, as long as its line has one somewhere,
            // because FillRow must see that the line's first key gave nothing.
            keys.push_back(std::move(row_line));
        }
        if (any) lines.push_back(std::move(keys));
    }
    return lines;
}

// The row's block: its number and its row lines by the layout.
StatusCode FillRow(TextBlock* block, ReportLayout& layout, const FieldRow& row, int lot_number,
                   const ReportKey& number, const std::vector<std::vector<RowLine>>& lines) {
    layout.value_row = 0;
    // accrual_row ends as the smallest row that showed an accrual, so it starts high; a flagged
    // key at row 400 or beyond leaves it there. value_row simply takes the last flagged row. Both
    // are reset for each row because the layout object is shared by all the rows of the page.
    layout.accrual_row = 400;
    if (lot_number > 0) (void)Report_PlaceNumberAtKey(block, layout, number, 0, lot_number);
    // A template gives a line only where some field has one: no need to expand beyond them.
    int longest = 0;
    for (int f = 0; f < kFieldCount; ++f) longest = std::max(longest, Field_LineCount(row, f));
    const int template_lines = std::min(longest, kTemplateLines);
    for (const std::vector<RowLine>& keys : lines) {
        int count = 0;
        for (int line = 0; line < template_lines; ++line) {
            for (const RowLine& key : keys) {
                int value_flag = 0;
                int accrual_flag = 0;
                const auto text = key.templ ? Field_ExpandParsed(row, key.parsed, line, &value_flag,
                                                                 &accrual_flag)
                                            : std::nullopt;
                if (!text) {
                    // Until something of this row line is placed, an empty text ends the pass over
                    // its keys, so sub-lines appear only once the line's own key has given text.
                    // After that an empty text is merely skipped, and since count does not move,
                    // it leaves no gap below the texts already placed.
                    if (count == 0) break;
                    continue;
                }
                if (value_flag || accrual_flag) {
                    const int at = key.place.row;
                    if (value_flag) layout.value_row = at;
                    if (accrual_flag && at < layout.accrual_row) layout.accrual_row = at;
                }
                const StatusCode placed =
                    Report_PlaceAtKey(block, layout, key.place, count, text->c_str(), key.room);
                // Only running out of memory stops the row. Any other result is passed over, and
                // the text still counts as placed.
                if (placed == kStatusNoMemory) return placed;
                ++count;
            }
        }
    }
    return kStatusOk;
}

// The row lines of the report being generated, read once for all its pages (the templates and
// keys point into the layout cache, open while it runs).
struct RunLines {
    bool read = false;
    std::string driver;
    ReportType type = kReportDeath;
    std::vector<std::vector<RowLine>> lines;
    ReportKey number;  // the lot number's key
};
// Kept per thread, so a page built on another thread finds read false and reads its own row lines
// instead of sharing these.
thread_local RunLines t_run_lines;

// Reads the run's row lines for the pages of one report, and forgets them at its end.
class RunLinesScope {
public:
    RunLinesScope(const char* driver, ReportType type) {
        ReportLayout layout;
        layout.driver = driver;
        layout.type = type;
        t_run_lines.lines = RowLines(layout);
        t_run_lines.number = Report_ReadKey(layout, kNumberKey, true);
        t_run_lines.driver = driver;
        t_run_lines.type = type;
        // Set last, when all the other members are filled, because PlaceRows trusts them as soon
        // as it is true and the driver and type match.
        t_run_lines.read = true;
    }
    ~RunLinesScope() { t_run_lines = RunLines(); }
    RunLinesScope(const RunLinesScope&) = delete;
    RunLinesScope& operator=(const RunLinesScope&) = delete;
};

bool RowShown(const FieldRow& row, bool show_zero_shares) {
    // A row without shares still shows when it has a comparison value or accrual, since those
    // enter the IRS totals. A row without a context is treated like one with zero shares and shows
    // only when the setting asks for it.
    const CalcContext* c = row.context.get();
    if (c && (c->shares != 0 || c->comparison_value != kCalcNoComparison ||
              c->comparison_accrual != kCalcNoComparison))
        return true;
    return show_zero_shares;
}

void AddToTotals(const FieldRow& row, ReportTotals* totals) {
    const CalcContext* c = row.context.get();
    if (!c) return;
    totals->value += c->value;
    totals->accrual += c->accrual;
    totals->income += c->income;
    // kCalcNoComparison marks an absent figure and is not an amount; adding it would spoil the IRS
    // sums. The sums stay unrounded here, as TotalsBlock does any rounding.
    if (c->comparison_value != kCalcNoComparison) totals->irs_value += c->comparison_value;
    if (c->comparison_accrual != kCalcNoComparison) totals->irs_accrual += c->comparison_accrual;
}

int LotCount(const Portfolio* portfolio) {
    return List_Count(portfolio->report_lots ? portfolio->report_lots : portfolio->lots);
}

// The lot rows from the cursor on, while they fit. The first row of a page that placed none is
// placed cut to the room, so a row taller than the page cannot stop the report.
StatusCode PlaceRows(PageBuilder& b, Portfolio* portfolio, FieldRowCursor* cursor, DateSerial date1,
                     DateSerial date2, ReportTotals* totals) {
    ReportLayout& layout = b.layout();
    TextBlockPtr headings = TextBlock_Make(1);
    if (!headings) return kStatusNoMemory;
    for (int i = 0; i < kHeadings; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "Column.Text.%d", i);
        (void)Report_PlaceField(headings.get(), layout, key, 0, {""});
    }
    (void)b.Put(headings.get());
    if (b.room() <= 0) {
        // Pages without a line for rows would never end the report.
        Status_SetMessage("The report layout \"%s\" leaves no room for lot rows on a page",
                          layout.driver);
        return kStatusAppError;
    }

    FieldRowRequest request;
    request.format_name = Report_GetLayoutValue(layout.driver, layout.type, "Format");
    request.type = layout.type;
    request.date1 = date1;
    request.date2 = date2;
    request.one_per_lot = 0;
    request.thousands = 1;
    request.convert = 0;
    // The run's row lines when Report_Generate read them, else this page's own.
    std::vector<std::vector<RowLine>> own;
    ReportKey own_number;
    // Both the driver's text and the type must match, because templates read for another layout
    // would place the fields wrongly. Report_BuildPage can also be called outside Report_Generate,
    // and the page then reads its own lines.
    const bool run_lines =
        t_run_lines.read && t_run_lines.driver == layout.driver && t_run_lines.type == layout.type;
    if (!run_lines) {
        own = RowLines(layout);
        own_number = Report_ReadKey(layout, kNumberKey, true);
    }
    const std::vector<std::vector<RowLine>>& lines = run_lines ? t_run_lines.lines : own;
    const ReportKey& number = run_lines ? t_run_lines.number : own_number;
    const bool show_zero_shares = ReportOn("Show Zero Shares");
    // One block for every row of the page, emptied between them.
    TextBlockPtr block = TextBlock_Make(1);
    if (!block) return kStatusNoMemory;
    // At least 1, so an empty portfolio does not divide by zero in the progress percentage.
    const int lots = std::max(1, LotCount(portfolio));
    int lot_number = 0;
    int placed = 0;
    // Room 0 still allows one more try: when the last lot ends on the last free line, this is how
    // its page finds out that no rows remain and moves on to the totals state.
    while (b.room() >= 0 || placed == 0) {
        // Taken before Field_NextRow moves the cursor, so that a row that turns out not to fit can
        // be fetched again for the next page.
        const FieldRowCursor saved = *cursor;
        (void)Progress_Update(cursor->lot_index * 100 / lots, nullptr);
        FieldRow* raw = nullptr;
        const StatusCode next = Field_NextRow(&raw, request, portfolio, cursor, &lot_number);
        // This status is read as the end of the rows, not as a failure. The cursor then leaves the
        // lots, and Report_BuildPage goes on to the totals within the same page.
        if (next == kStatusBadArgument) {
            cursor->lot_index = kReportStateTotals;
            cursor->sub_index = 0;
            return kStatusOk;
        }
        if (next != kStatusOk) return next;
        FieldRowPtr row(raw);
        // A hidden row takes no room, adds nothing to the totals and does not count as placed, so
        // the first row shown after it still has the right to be cut to the page.
        if (!RowShown(*row, show_zero_shares)) continue;
        TextBlock_Clear(block.get());
        const StatusCode filled = FillRow(block.get(), layout, *row, lot_number, number, lines);
        if (filled != kStatusOk) return filled;
        const int need = b.Lines(block.get());
        // With room 4 and a row of 6 lines, a page that already holds rows gives the row back. As
        // the first row it is put with limit 4 instead, the room becomes -2 and the loop ends.
        if (need > b.room() && placed > 0) {
            *cursor = saved;  // the row starts the next page, with its number
            return kStatusOk;
        }
        (void)b.Put(block.get(), need > b.room() ? std::max(b.room(), 0) : -1);
        // Only after the row is placed: a row given back to the next page is fetched again there,
        // and adding it earlier would count it twice.
        AddToTotals(*row, totals);
        // Cleared so that FillRow prints no number for a further row of the same lot, unless
        // Field_NextRow sets one again.
        lot_number = 0;
        ++placed;
    }
    return kStatusOk;
}

// The totals block of the report type; null when memory runs out.
TextBlockPtr TotalsBlock(const PageBuilder& b, const ReportTotals& t) {
    const ReportLayout& layout = b.layout();
    TextBlockPtr block = TextBlock_Make(1);
    if (!block) return block;
    TextBlock* k = block.get();
    const bool whole = ReportOn("Whole Dollars");
    // Each sum is rounded before the totals and differences are formed, so the printed figures add
    // up. In whole dollars a value of 20.4 and an accrual of 10.4 print as 20 and 10 with a total
    // of 30, although their exact sum of 30.8 would round to 31.
    auto round = [whole](double x) { return whole ? Calc_Round(x, "%.0f") : x; };
    const double v = round(t.value), a = round(t.accrual), i = round(t.income);
    auto put = [&](const char* key, int line, const std::string& text) {
        (void)Report_PlaceField(k, layout, key, line, {text.c_str()});
    };
    auto group = [&](const char* line_key, const char* text_key, const char* amount_key,
                     double amount) {
        put(line_key, 0, "");
        put(text_key, 0, "");
        put(amount_key, 0, Money(amount));
    };
    switch (layout.type) {
        case kReportDistribution:
        case kReportBasis:
            put("Total.Space", 1, "");
            group("Total.Val.Line", "Total.Val.Text", "Total.Val.Val", v);
            break;
        case kReportAppraisal:
            put("Total.Space", 1, "");
            group("Total.Inc.Line", "Total.Inc.Text", "Total.Inc.Inc", i);
            group("Total.Val.Line", "Total.Val.Text", "Total.Val.Val", v);
            break;
        // Every type not named above prints accrual, value and their sum. In IRS mode the
        // comparison figures follow, then the differences, which are the report's own amount minus
        // the IRS amount and so are negative when the IRS figure is the higher one.
        default: {
            put("Total.Space", 1, "");
            group("Total.Acc.Line", "Total.Acc.Text", "Total.Acc.Acc", a);
            group("Total.Val.Line", "Total.Val.Text", "Total.Val.Val", v);
            put("Total.Total.Text", 0, "");
            put("Total.Total.Total", 0, Money(v + a));
            if (Setting_GetBool("Input", "IRS")) {
                const double ia = round(t.irs_accrual), iv = round(t.irs_value);
                group("Total.Irs.Acc.Acc.Line", "Total.Irs.Acc.Acc.Text", "Total.Irs.Acc.Acc", ia);
                group("Total.Irs.Val.Val.Line", "Total.Irs.Val.Val.Text", "Total.Irs.Val.Val", iv);
                put("Total.Irs.Total.Text", 0, "");
                put("Total.Irs.Total", 0, Money(iv + ia));
                group("Total.Irs.Acc.Diff.Line", "Total.Irs.Acc.Diff.Text", "Total.Irs.Acc.Diff",
                      a - ia);
                group("Total.Irs.Val.Diff.Line", "Total.Irs.Val.Diff.Text", "Total.Irs.Val.Diff",
                      v - iv);
                put("Total.Irs.Total.Diff.Text", 0, "");
                put("Total.Irs.Total.Diff", 0, Money((v - iv) + (a - ia)));
            }
            break;
        }
    }
    const std::string disclaim = Disclaimer("Disclaim.Total");
    if (!disclaim.empty())
        (void)Report_PlaceText(k, layout, "Total.Disclaim", 1, b.width(), disclaim.c_str());
    return block;
}

// The note (and the last disclaimer just above the foot) on this page, or the note's own page
// next when it does not fit here.
StatusCode PlaceNote(PageBuilder& b, Portfolio* portfolio, FieldRowCursor* cursor) {
    const ReportLayout& layout = b.layout();
    TextBlockPtr note = TextBlock_Make(0);
    TextBlockPtr last = TextBlock_Make(0);
    if (!note || !last) return kStatusNoMemory;
    if (portfolio->note[0] != '\0') {
        (void)Report_PlaceField(note.get(), layout, "Note.Title", 0, {""});
        (void)Report_PlaceText(note.get(), layout, "Note.Text", 1, b.width(), portfolio->note);
    }
    const std::string disclaim = Disclaimer("Disclaim.Last");
    if (!disclaim.empty())
        (void)Report_PlaceText(last.get(), layout, "Last.Disclaim", 0, b.width(), disclaim.c_str());
    const int last_lines = b.Lines(last.get());
    // Without this way out an empty note could ask for a page of its own. The state skips straight
    // to the last page.
    if (last_lines == 0 && b.Lines(note.get()) == 0) {
        cursor->lot_index = kReportStateLastPage;  // nothing to place: no page for it
        return kStatusOk;
    }
    // The extra line is the gap kept for the disclaimer. A note of 10 lines with a disclaimer of 3
    // needs 14, and the test below wants room to spare: 15 free lines take it, 14 send it to the
    // next page. There it is placed whatever its height, cut to the room less the disclaimer and
    // the gap, so 20 free lines show at most 16 of it.
    const int needed = b.Lines(note.get()) + last_lines + (disclaim.empty() ? 0 : 1);
    if (b.room() - needed > 0 || cursor->lot_index == kReportStateNotePage) {
        (void)b.Put(note.get(), std::max(b.room() - last_lines - 1, 0));
        if (!disclaim.empty()) (void)b.PutAt(last.get(), b.bottom() - last_lines - 1);
        cursor->lot_index = kReportStateLastPage;
    } else {
        cursor->lot_index = kReportStateNotePage;
    }
    return kStatusOk;
}

// The head block: the dates and the portfolio's facts side by side.
StatusCode PlaceHead(PageBuilder& b, const Portfolio* portfolio, DateSerial date1,
                     DateSerial date2) {
    const ReportLayout& layout = b.layout();
    TextBlockPtr dates = TextBlock_Make(0);
    TextBlockPtr facts = TextBlock_Make(0);
    TextBlockPtr head = TextBlock_Make(1);
    if (!dates || !facts || !head) return kStatusNoMemory;
    const ReportType type = layout.type;
    const std::string first = DateText(date1);
    auto date = [&](const char* key, const std::string& text) {
        (void)Report_PlaceField(dates.get(), layout, key, 0, {text.c_str()});
    };
    if (type == kReportDeath || type == kReportAlternate || type == kReportDeathClose)
        date("Head.Death", first);
    else if (type == kReportDistribution || type == kReportAppraisal)
        date("Head.Asof", first);
    else if (type == kReportBasis && portfolio->date_mode == kDateModeAsOf)
        date("Head.Asof", first);
    else if (type == kReportGift)
        date("Head.Gift", first);
    // A type with a single date passes date2 as 0, and its first date then serves as the valuation
    // date. Cost basis prints no valuation date, since its lots have no common one to show here.
    if (type != kReportBasis) date("Head.Valuation", DateText(date2 ? date2 : date1));
    date("Head.Processing", DateText(Date_Today()));

    TextBlock* f = facts.get();
    if (portfolio->name[0] != '\0') {
        const char* label = Setting_GetString("Report", "Name Text");
        (void)Report_PlaceField(f, layout, "Head.Name", 0, {label ? label : "", portfolio->name});
    }
    (void)Report_PlaceNumber(f, layout, "Head.Count", 0, LotCount(portfolio));
    if (ReportOn("Include Report Type"))
        (void)Report_PlaceField(f, layout, "Head.Type", 0, {Report_GetTypeName(type)});
    if (ReportOn("Include Filename")) {
        const char* title = Path_GetTitle(portfolio->path);
        // A file name is UTF-8; the pages are in the code page, as every other text on them.
        const char* ansi = Text_Utf8ToAnsi(title ? title : "");
        (void)Report_PlaceField(f, layout, "Head.File", 0, {ansi ? ansi : ""});
    }
    if (portfolio->account[0] != '\0' && Setting_GetBool("Input", "General Show") &&
        ReportOn("Include General")) {
        const char* label = Setting_GetString("Report", "General Text");
        (void)Report_PlaceField(f, layout, "Head.General", 0,
                                {label ? label : "", portfolio->account});
    }
    if (TextBlock_Merge(head.get(), dates.get()) != kStatusOk ||
        TextBlock_Merge(head.get(), facts.get()) != kStatusOk)
        return kStatusNoMemory;
    (void)b.Put(head.get());
    return kStatusOk;
}

// A block of one wrapped disclaimer (nothing when the setting is empty).
StatusCode PutDisclaimer(PageBuilder& b, const char* setting, const char* key, int spacing) {
    const std::string text = Disclaimer(setting);
    if (text.empty()) return kStatusOk;
    TextBlockPtr block = TextBlock_Make(spacing);
    if (!block) return kStatusNoMemory;
    (void)Report_PlaceText(block.get(), b.layout(), key, 0, b.width(), text.c_str());
    (void)b.Put(block.get());
    return kStatusOk;
}

// The parts every page has: banner, head disclaimer, titles, head, top disclaimer, foot and
// bottom disclaimer.
StatusCode PlaceFrame(PageBuilder& b, const Portfolio* portfolio, int page_index, DateSerial date1,
                      DateSerial date2) {
    // The blocks down to the top disclaimer go through Put, so the order of the calls is their
    // order on the page. Everything here must come before rows, totals or note, because those fill
    // whatever room the frame leaves.
    const ReportLayout& layout = b.layout();
    if (portfolio->kind == kPortKindTraining) {
        TextBlockPtr banner = TextBlock_Make(1);
        if (!banner) return kStatusNoMemory;
        (void)Report_PlaceField(banner.get(), layout, "Title", 0, {kTrainingTitle});
        (void)b.Put(banner.get());
    }
    StatusCode status = PutDisclaimer(b, "Disclaim.Head", "Head.Disclaim", 1);
    if (status != kStatusOk) return status;
    if (page_index == 0 || ReportOn("Title All")) {
        TextBlockPtr titles = TextBlock_Make(1);
        if (!titles) return kStatusNoMemory;
        int line = 0;
        for (const char* title : portfolio->titles) {
            if (title[0] != '\0')
                (void)Report_PlaceField(titles.get(), layout, "Title", line++, {title});
        }
        (void)b.Put(titles.get());
    }
    status = PlaceHead(b, portfolio, date1, date2);
    if (status != kStatusOk) return status;
    status = PutDisclaimer(b, "Disclaim.Top", "Top.Disclaim", 1);
    if (status != kStatusOk) return status;

    TextBlockPtr foot = TextBlock_Make(0);
    if (!foot) return kStatusNoMemory;
    if (ReportOn("Include Page Number"))
        (void)Report_PlaceNumber(foot.get(), layout, "Foot.Page", 0, page_index + 1);
    const std::string foot_text = Disclaimer("Disclaim.Foot");
    if (!foot_text.empty())
        (void)Report_PlaceText(foot.get(), layout, "Foot.Disclaim", 1, b.width(),
                               foot_text.c_str());
    const int foot_lines = b.Lines(foot.get());
    b.RaiseBottom(foot_lines);
    (void)b.PutAt(foot.get(), b.bottom());
    b.TakeRoom(foot_lines);

    const std::string bottom_text = Disclaimer("Disclaim.Bottom");
    if (!bottom_text.empty()) {
        TextBlockPtr bottom = TextBlock_Make(0);
        if (!bottom) return kStatusNoMemory;
        (void)Report_PlaceText(bottom.get(), layout, "Bottom.Disclaim", 0, b.width(),
                               bottom_text.c_str());
        const int lines = b.Lines(bottom.get());
        (void)b.PutAt(bottom.get(), b.bottom() - lines - 1);
        // The added line is the blank one between this text and the foot. With the bottom at 58
        // and 3 lines, the text starts at 54, and 54 becomes the new bottom for the last
        // disclaimer. TakeRoom must take the same amount, or rows would run into the text.
        b.RaiseBottom(lines + 1);
        b.TakeRoom(lines + 1);
    }
    return kStatusOk;
}

}  // namespace

// The comparison is exact, including case. Null and unknown names give 400, which is not the
// weight of "Normal".
int Report_GetFontWeight(const char* name) {
    if (name && std::strcmp(name, "Normal") == 0) return 500;
    if (name && std::strcmp(name, "Bold") == 0) return 900;
    return 400;
}

// The list ends with a null pointer. Its names must stay the ones Report_GetFontWeight compares
// with, or a choice from it would fall back to 400.
const char* const* Report_GetFontWeightNames() {
    static const char* const kNames[] = {"Normal", "Bold", nullptr};
    return kNames;
}

void Report_FreePages(List** pages) {
    if (!pages || !*pages) return;
    for (TextPage* page : List_Items<TextPage>(*pages)) (void)Page_Free(&page);
    // The list only borrowed the pages: freeing it frees nothing twice.
    (void)List_Free(pages);
}

// Success with *page null means that there was nothing to print for this state, so the caller must
// go by the cursor and not by the page. On failure *page is null too, but the cursor and the
// totals may already have moved, so the same call cannot simply be repeated.
StatusCode Report_BuildPage(TextPage** page, Portfolio* portfolio, ReportType type,
                            FieldRowCursor* cursor, int page_index, const char* driver,
                            DateSerial date1, DateSerial date2, ReportTotals* totals) {
    if (!page || !portfolio || !cursor || !driver || !totals) return kStatusBadArgument;
    *page = nullptr;
    // The state in which the page began. It tells a page opened just for the totals or the note
    // from one that reached them after its rows.
    const int start = cursor->lot_index;
    // The totals-placed state exists only within one call: every successful call moves on from it,
    // so a cursor that arrives with it or with the done state has no page left to build.
    if (start == kReportStateTotalsPlaced || start == kReportStateDone) return kStatusBadArgument;
    ReportLayout layout;
    layout.driver = driver;
    layout.type = type;
    Report_ReadPageWidth(&layout);

    const char* landscape = Report_GetLayoutValue(driver, type, "Landscape");
    TextPage* made = nullptr;
    const StatusCode created = Page_Create(
        &made, Report_GetLayoutInt(layout, "Page.Width"),
        Report_GetLayoutInt(layout, "Page.Height"),
        landscape && strcasecmp(landscape, "TRUE") == 0 ? 1 : 0,
        Report_GetLayoutInt(layout, "Margin.Left"), Report_GetLayoutInt(layout, "Margin.Right"),
        Report_GetLayoutInt(layout, "Margin.Top"), Report_GetLayoutInt(layout, "Margin.Bottom"),
        portfolio->kind == kPortKindTraining ? kTrainingTitle : nullptr);
    if (created != kStatusOk) return kStatusNoMemory;
    // Owned from here on, so each early return below frees the page; only the release at the end
    // hands it to the caller.
    TextPagePtr owned(made);
    PageBuilder b(made, layout);

    StatusCode status = PlaceFrame(b, portfolio, page_index, date1, date2);
    if (status == kStatusOk && cursor->lot_index >= 0)
        status = PlaceRows(b, portfolio, cursor, date1, date2, totals);
    if (status == kStatusOk && cursor->lot_index == kReportStateTotals) {
        TextBlockPtr block = TotalsBlock(b, *totals);
        if (!block) return kStatusNoMemory;
        // When the totals need 8 lines and 5 are left after the rows, the state stays at the
        // totals and the next page starts with them. That page places them in any case, so the
        // report always moves on.
        const int need = b.Lines(block.get());
        // Totals taller than a page of their own are cut to it.
        if (need <= b.room() || start == kReportStateTotals) {
            (void)b.Put(block.get(), need <= b.room() ? -1 : std::max(b.room(), 0));
            cursor->lot_index = kReportStateTotalsPlaced;
        }
    }
    if (status == kStatusOk && cursor->lot_index == kReportStateTotalsPlaced) {
        // Note Feed sends a note to a page of its own even when this one has room. Without it
        // PlaceNote tries the rest of this page first.
        if (ReportOn("Note Feed")) {
            cursor->lot_index =
                portfolio->note[0] != '\0' ? kReportStateNotePage : kReportStateLastPage;
        } else {
            status = PlaceNote(b, portfolio, cursor);
        }
    } else if (status == kStatusOk && start == kReportStateNotePage) {
        status = PlaceNote(b, portfolio, cursor);
    } else if (status == kStatusOk && start == kReportStateLastPage) {
        // Set before the text is tested, so the loop in Report_Generate also ends when there is no
        // last page; the frame already built is then dropped with the page.
        cursor->lot_index = kReportStateDone;
        const std::string extra = Disclaimer("Disclaim.Extra");
        if (extra.empty()) return kStatusOk;  // no last page
        TextBlockPtr block = TextBlock_Make(0);
        if (!block) return kStatusNoMemory;
        (void)Report_PlaceText(block.get(), b.layout(), "Extra.Disclaim", 0, b.width(),
                               extra.c_str());
        (void)b.Put(block.get(), std::max(b.room(), 0));
    }
    if (status != kStatusOk) return status;
    *page = owned.release();
    return kStatusOk;
}

// After a failure in the page loop *pages still holds the pages made so far, so the caller has to
// release the list with Report_FreePages then as well as after success.
StatusCode Report_Generate(List** pages, QueryJob* job) {
    if (!pages || !job || !job->portfolio) return kStatusBadArgument;
    *pages = nullptr;
    const auto type = static_cast<ReportType>(job->report_type);
    // Research runs must be passed on before the range check below, because their codes 16 and 17
    // lie above its limit.
    if (type == kReportResearchDeath || type == kReportResearchAlternate)
        return Report_Research(pages, job);
    if (job->report_type > kReportGift) return kStatusBadArgument;
    // Without the appraisal date every lot would print as a bare number.
    const StatusCode dates = Report_CheckAppraisalDate(type, job->date1, job->date2);
    if (dates != kStatusOk) return dates;

    // A copy, since the layout of every page points to this text for the whole run, while the
    // returned pointer is good only until the setting is written.
    const std::string driver = Report_GetPrintDriver();
    ReportTotals totals;
    (void)Progress_Push(0, 0, "Generating...");
    if (List_Create(pages) != 1) {
        (void)Progress_Pop();
        return kStatusNoMemory;
    }
    // Must come before the row lines are read: their templates point to the values kept by the
    // cache, which stay valid until it is closed.
    Report_OpenLayoutCache();
    const CalcSettingsScope settings;                 // read once for the run, not per lot
    const RunLinesScope lines(driver.c_str(), type);  // the row lines read once for every page
    // Sorting comes before the first page because the cursor holds a position in the lots, which
    // must keep their order between pages. If it fails, the loop does not start and the cleanup
    // below still runs.
    StatusCode status = Port_SortByNumber(job->portfolio);
    FieldRowCursor cursor;
    for (int index = 0; status == kStatusOk && cursor.lot_index != kReportStateDone; ++index) {
        (void)Progress_Update(kProgressKeepPercent, "Generating Page %d...", index + 1);
        TextPage* page = nullptr;
        status = Report_BuildPage(&page, job->portfolio, type, &cursor, index, driver.c_str(),
                                  job->date1, job->date2, &totals);
        if (status != kStatusOk) {
            (void)Page_Free(&page);
        } else if (page && List_Append(*pages, page) != 1) {
            (void)Page_Free(&page);
            status = kStatusNoMemory;
        }
    }
    // Reached on success and failure alike. No page may be built after it, as t_run_lines still
    // refers to the freed values until the function returns.
    Report_CloseLayoutCache();
    (void)Progress_Pop();
    return status;
}
