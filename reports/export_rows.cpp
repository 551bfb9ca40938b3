/*
 * Walks the field rows of a portfolio for the export writers and gives them common text, number
 * and date formatting. Export_WalkRows sorts the lots and starts a fresh cursor; the loop behind
 * it pulls rows from the builder, works out the lot of each and calls the writer's visitor until
 * the rows end or the visitor returns an error. Export_WalkLotRows runs the same loop for a single
 * lot, from inside such a walk if need be. What a visitor receives lives only until it returns, so
 * anything kept longer must be copied.
 */
#include "reports/export_rows.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "reports/export_file.h"
#include "reports/field_rows.h"

namespace {

// Spreadsheet day 0 is 30 December 1899.
constexpr long kSpreadsheetEpoch = 415019;

// whole_lots is passed separately because Export_WalkLotRows reuses a writer's walk but needs
// every row of the lot.
FieldRowRequest RequestOf(const ExportWalk& walk, bool whole_lots) {
    FieldRowRequest request;
    request.format_name = walk.section;
    request.type = walk.type;
    request.date1 = walk.date1;
    request.date2 = walk.date2;
    request.one_per_lot = whole_lots ? 1 : 0;
    request.thousands = 0;
    request.convert = walk.convert;
    return request;
}

// Runs the builder from the cursor; stop_after_lot ends the walk when the lot of the first row
// is done. A row counts as the first of its lot when the builder stored a lot number for it
// (it does so only at a lot's first sub-index).
StatusCode Walk(Portfolio* p, const FieldRowRequest& request, FieldRowCursor cursor,
                bool stop_after_lot, const std::function<StatusCode(const ExportRow&)>& visit) {
    const CalcSettingsScope settings;  // read once, not per lot
    int number = 0;
    bool first = true;
    for (;;) {
        // Taken before the call because the builder moves the cursor; a later row of a lot belongs
        // to this index.
        const int index_before = cursor.lot_index;
        int stored = -1;
        FieldRow* raw = nullptr;
        const StatusCode next = Field_NextRow(&raw, request, p, &cursor, &stored);
        // Running out of memory is the only builder status passed on; any other one counts as the
        // end of the rows.
        if (next == kStatusNoMemory) return next;
        if (next != kStatusOk) return kStatusOk;
        // Takes ownership at once, so every exit below frees the row.
        FieldRowPtr row(raw);
        const bool starts = stored != -1;
        // The next lot's first row ends a single-lot walk; first lets the wanted lot's own
        // starting row through.
        if (stop_after_lot && starts && !first) return kStatusOk;
        first = false;
        if (starts) number = stored;
        if (!row->context) continue;
        // A row that starts a lot belongs to the lot the builder stood on last.
        const int lot_index =
            starts ? (cursor.sub_index == 0 ? cursor.lot_index - 1 : cursor.lot_index)
                   : index_before;
        // If lot index 4 has one row, the cursor comes back at 5 with sub-index 0, and 5 - 1 gives
        // 4. If more rows follow, it still stands on 4.
        const ExportRow place{*row, *row->context, number, starts, cursor.sub_index, lot_index};
        const StatusCode status = visit(place);
        if (status != kStatusOk) return status;
        // Sub-index 0 means the lot is finished, so the walk stops without building a row of the
        // next one.
        if (stop_after_lot && cursor.sub_index == 0) return kStatusOk;
    }
}

}  // namespace

StatusCode Export_WalkRows(Portfolio* p, const ExportWalk& walk,
                           const std::function<StatusCode(const ExportRow&)>& visit) {
    (void)Port_SortByNumber(p);
    return Walk(p, RequestOf(walk, walk.whole_lots), FieldRowCursor{}, false, visit);
}

// Does not sort: a visitor may call this during an outer walk, whose lot indexes must keep their
// meaning.
StatusCode Export_WalkLotRows(Portfolio* p, const ExportWalk& walk, int lot_index,
                              const std::function<StatusCode(const ExportRow&)>& visit) {
    FieldRowCursor cursor;
    cursor.lot_index = lot_index;
    return Walk(p, RequestOf(walk, false), std::move(cursor), true, visit);
}

// report_lots takes precedence over lots when it is set; a negative count becomes 0.
int Export_LotCount(const Portfolio* p) {
    const int count = List_Count(p->report_lots != nullptr ? p->report_lots : p->lots);
    return std::max(0, count);
}

std::string Export_Expand(const FieldRow& row, const char* templ, int line) {
    const auto text = Field_Expand(row, templ, line, nullptr, nullptr);
    return text ? *text : std::string();
}

// At least 1, so a row whose fields are all empty is still expanded once.
int Export_RowLines(const FieldRow& row) {
    int longest = 1;
    for (int f = 0; f < kFieldCount; ++f) longest = std::max(longest, Field_LineCount(row, f));
    return longest;
}

// Returns either row itself or *storage, so both must outlive the result. The copy has no context;
// callers read that from the original row.
const FieldRow& Export_QuoteRow(const FieldRow& row, bool drop, FieldRow* storage) {
    if (!row.fields) return row;
    bool quoted = false;
    for (const auto& lines : *row.fields) {
        if (!lines) continue;
        for (const std::string& text : *lines)
            quoted = quoted || text.find('"') != std::string::npos;
    }
    if (!quoted) return row;  // most rows: no copy
    storage->show_na = row.show_na;
    storage->shares_changed = row.shares_changed;
    storage->thousands = row.thousands;
    storage->sub_index = row.sub_index;
    storage->fields = std::make_unique<FieldRow::Fields>(*row.fields);
    for (auto& lines : *storage->fields) {
        if (!lines) continue;
        for (std::string& text : *lines) {
            if (text.find('"') == std::string::npos) continue;
            text = drop ? Str_RemoveChars(text.c_str(), "\"") : Export_DoubleQuotes(text.c_str());
        }
    }
    return *storage;
}

std::string Export_DoubleQuotes(const char* text) {
    std::string out;
    for (const char* s = text ? text : ""; *s; ++s) {
        if (*s == '"') out += '"';
        out += *s;
    }
    return out;
}

// An entry goes in whole or not at all, and the caller is not told. The buffer must already hold a
// terminated text. A 10-character entry takes 14 bytes: with size 20 it fits after 5 used bytes,
// but not after 6, which would leave no room for the terminator.
void Export_NoteSkipped(char* buffer, int size, const std::string& entry) {
    constexpr char kBullet = '\x95';  // the bullet of code page 1252
    if (!buffer || size <= 0) return;
    const size_t used = std::strlen(buffer);
    const std::string text = std::string(" ") + kBullet + " " + entry + "\r";
    if (used + text.size() >= static_cast<size_t>(size)) return;
    std::memcpy(buffer + used, text.c_str(), text.size() + 1);
}

std::string Export_Fit(const char* text, int width) {
    std::string out(text ? text : "");
    out.resize(static_cast<size_t>(std::max(0, width)), ' ');
    return out;
}

std::string Export_Num(int places, double value) {
    return Num_ToText(places, value);
}

std::string Export_Short(int digits, double value) {
    return Num_ToShortText(digits, value);
}

// Fifteen digits hide binary rounding, so 0.1 + 0.2 gives 0.3; from 1e15 on the text has an
// exponent.
std::string Export_G(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A width the buffer cannot hold also yields "#"s, so callers can detect every failure by that one
// character.
std::string Export_Fixed(int width, double value) {
    char field[64];
    const char* text = Export_FormatFixed(field, sizeof field, width, value);
    return text ? text : std::string(static_cast<size_t>(std::max(0, width)), '#');
}

std::string Export_Date(DateSerial date, int layout) {
    return date != 0 ? Date_Format(date, layout) : std::string();
}

std::string Export_FileTitle(const char* path) {
    const char* title = Path_GetTitle(path ? path : "");
    const char* ansi = Text_Utf8ToAnsi(title ? title : "");
    return ansi ? ansi : "";
}

// 0 stays 0 as "no date" instead of becoming a large negative number; serial 415021 gives 2.
long Export_DaySerial(DateSerial date) {
    return date != 0 ? static_cast<long>(date) - kSpreadsheetEpoch : 0;
}

void Export_Printf(std::string* out, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second attempt needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // Up to 511 characters fit beside the terminator; longer texts are formatted again at their
    // exact size, so nothing is cut.
    if (static_cast<size_t>(n) < sizeof small) {
        out->append(small, static_cast<size_t>(n));
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        big.resize(static_cast<size_t>(n));
        *out += big;
    }
    va_end(again);
}

// Not the same set as asset class 3 of the GEMS layout: mortgage pools and generic accrual bonds
// are left out, short-term CDs are included.
bool Export_IsBond(int t) {
    return t == kSecTypeCorporateBond || t == kSecTypeMunicipalBond || t == kSecTypeTreasuryBond ||
           t == kSecTypeTreasuryBill || t == kSecTypeSavingsBondEE || t == kSecTypeSavingsBondHH ||
           t == kSecTypeShortTermCd || t == kSecTypeSavingsNote || t == kSecTypeLongTermCd;
}
