#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/lot_grid_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr size_t kGatherMax = 64;

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool IsAlnum(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

// The Skip/Keep answer, asked once and serving every question after it.
class SkipAnswer {
public:
    explicit SkipAnswer(GridPrompt& prompt) : prompt_(prompt) {}
    // True for Skip.
    bool Ask(const char* format) {
        if (answer_ < 0)
            answer_ =
                prompt_.AskSkip(Str_Format(format, Str_OrEmpty(Appl_GetProductName()).c_str())) ? 1
                                                                                                : 0;
        return answer_ == 1;
    }

private:
    GridPrompt& prompt_;
    int answer_ = -1;
};

constexpr const char* kEmptyRowsColumn =
    "The data has empty or invalid rows. Would you like to skip them when adding the data to "
    "%s, or keep them?";
constexpr const char* kEmptyRows =
    "The data you are pasting has empty rows. Would you like to skip them when adding the data "
    "to %s, or keep them?";
constexpr const char* kInvalidIdentifiers =
    "The data you are pasting has invalid identifiers. Would you like to skip their rows when "
    "adding the data to %s, or keep them?";

// The lot limit in rows: Input/"Portfolio Maximum", and no more than the grid has.
int RowLimit(const GridPasteRequest& request) {
    int limit = Setting_GetInt("Input", "Portfolio Maximum");
    if (request.row_count > 0) limit = std::min(limit, request.row_count);
    return limit;
}

int ExtractionOf(const PortLot& lot, int state) {
    return Ident_IsErrorCode(lot.identifier) == kStatusOk ? kExtractionFailed : state;
}

}  // namespace

char GridPaste_FirstDelimiter(std::string_view text) {
    bool all_digits = true;
    int run = 0;  // digits since the start or the last comma
    for (char ch : text) {
        if (ch == '\t' || ch == '\n' || ch == '\r') return ch;
        if (ch == ',') {
            if (all_digits && run < 4) {
                run = 0;
                continue;  // a thousands separator: 1,234,567 is one value
            }
            return ch;
        }
        if (IsDigit(ch))
            ++run;
        else
            all_digits = false;
    }
    return 0;
}

std::vector<std::string_view> GridPaste_Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string GridPaste_Number(const std::string& gathered, bool* limited) {
    const double value = std::strtod(gathered.c_str(), nullptr);
    const double kept = std::clamp(value, kGridNumberMin, kGridNumberMax);
    if (limited) *limited = kept != value;
    return Num_ToText(kGridNumberLength, kept);
}

std::string GridPaste_LimitedMessage(const std::vector<int>& rows) {
    if (rows.empty()) return {};
    std::string list;
    for (int row : rows) list += (list.empty() ? "" : ", ") + std::to_string(row + 1);
    return Str_Format(
        "Some pasted numbers lay outside -9999999.99 to 99999999.99 and were changed to the "
        "nearest limit in row%s %s.",
        rows.size() == 1 ? "" : "s", list.c_str());
}

bool LotGridModel::IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const {
    const size_t length = field.size();
    switch (col) {
        case 0:
            if (length >= 21) return false;
            if (ch == '#' || ch == '!') return pos == 0;
            if (ch == '$') return pos == 0 && length < 4;
            return IsAlnum(ch);
        case 1:
        case 5:
        case 6:
            return length <= 10 && (IsDigit(ch) || ch == '-' || ch == '.');
        default:
            return false;
    }
}

std::string LotGridModel::GatherField(std::string_view raw, int col) const {
    std::string out;
    for (char ch : raw) {
        if (ch == ' ') {
            if (!out.empty()) break;
            continue;
        }
        if (out.size() >= kGatherMax) break;
        if (IsPasteCharAllowed(col, ch, int(out.size()), out)) out += ch;
    }
    return out;
}

GridPasteResult LotGridModel::PasteText(const GridPasteRequest& request, GridPrompt& prompt) {
    std::string_view text = request.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    const char delimiter = GridPaste_FirstDelimiter(text);
    if (delimiter == 0 && request.into_field) {
        GridPasteResult result;
        const int col = request.col;
        if (col == 2 || col >= 7) return result;
        result.single = true;
        result.start_edit = !request.editing;
        std::string value = GatherField(text, col);
        if (col == 0) {
            // Not cut to the field's length: a longer identifier is refused when the edit ends.
            char buffer[kPortIdentifierMax + 1];
            Str_Copy(buffer, Str_ToUpper(value.c_str()), sizeof buffer);
            Port_AddCheckDigit(buffer, 0);
            value = buffer;
        } else if (col == 1 && !value.empty()) {
            bool limited = false;
            value = GridPaste_Number(value, &limited);
            if (limited) result.limited_rows.push_back(request.row);
        }
        result.field_text = value;
        return result;
    }
    const bool column_mode =
        (delimiter == 0 || delimiter == '\r' || delimiter == '\n') && request.col != 0;
    if (column_mode) return PasteColumn(request, prompt);
    // Rows: the first tab or comma of the text separates the fields of every row.
    const size_t at = text.find_first_of("\t,");
    return PasteRows(request, at == std::string_view::npos ? '\0' : text[at], prompt);
}

std::string LotGridModel::PastedValue(int, const std::string& gathered, bool* limited) const {
    return GridPaste_Number(gathered, limited);
}

GridPasteResult LotGridModel::PasteColumn(const GridPasteRequest& request, GridPrompt& prompt) {
    GridPasteResult result;
    const int col = request.col;
    if (!ColumnPasteTakes(col)) {
        prompt.Box(GridBoxKind::kWarning, kPasteWrongColumn);
        return result;
    }
    if (!portfolio()) return result;
    std::string_view text = request.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    std::vector<PortLot*> lots;
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        if (lot->number >= request.row + 1) lots.push_back(lot);
    std::sort(lots.begin(), lots.end(),
              [](const PortLot* a, const PortLot* b) { return a->number < b->number; });
    const int limit = RowLimit(request);
    SkipAnswer skip(prompt);
    size_t next = 0;
    int filled = 0;
    for (std::string_view line : GridPaste_Lines(text)) {
        std::string raw;
        for (char ch : line)
            if (ch != '"') raw += ch;
        const std::string value = GatherField(raw, col);
        if (value.empty()) {
            if (!skip.Ask(kEmptyRowsColumn) && next < lots.size()) ++next;
            continue;
        }
        if (next >= lots.size()) {
            prompt.Box(GridBoxKind::kWarning, filled ? kPasteColumnTruncated : kPasteNoLots);
            break;
        }
        PortLot* lot = lots[next++];
        if (lot->number > limit) {
            prompt.Box(GridBoxKind::kWarning, kPasteBeyondLimit);
            break;
        }
        bool limited = false;
        StoreLineText(lot, col, PastedValue(col, value, &limited));
        if (limited) result.limited_rows.push_back(lot->number - 1);
        lot->extraction = ExtractionOf(*lot, request.extraction);
        ++filled;
        result.written = true;
    }
    return result;
}

GridPasteResult LotGridModel::PasteRows(const GridPasteRequest& request, char separator,
                                        GridPrompt& prompt) {
    GridPasteResult result;
    if (!portfolio()) return result;
    std::string_view text = request.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    // The lots by number, kept as rows get lots: a large paste finds each in one step.
    std::unordered_map<int, PortLot*> by_number;
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots)) by_number[lot->number] = lot;
    const std::vector<int> columns = LineColumns();
    const int limit = RowLimit(request);
    SkipAnswer skip(prompt);
    int target = request.row;
    for (std::string_view line : GridPaste_Lines(text)) {
        std::vector<std::string_view> fields;
        size_t start = 0;
        while (fields.size() < columns.size()) {
            const size_t end = separator ? line.find(separator, start) : std::string_view::npos;
            fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        bool stored = false;
        for (size_t i = 0; i < fields.size(); ++i) {
            const int col = columns[i];
            std::string value = GatherField(fields[i], col);
            if (i == 0) {
                value = Ident_Normalize(value.c_str());
                // A longer identifier is not cut: the cut could name another security.
                const bool invalid =
                    !value.empty() && (value.size() > size_t(kGridIdentifierLength) ||
                                       Ident_Validate(value.c_str()) != kStatusOk);
                if (invalid) {
                    skip.Ask(kInvalidIdentifiers);
                    value.clear();
                }
                if (value.empty()) break;  // the row counts as empty
                char buffer[kPortIdentifierMax + 1];
                Str_Copy(buffer, value.c_str(), sizeof buffer);
                Port_AddCheckDigit(buffer, 0);
                value = buffer;
            } else if (!value.empty()) {
                bool limited = false;
                value = PastedValue(col, value, &limited);
                if (limited) result.limited_rows.push_back(target);
            }
            if (value.empty()) continue;
            if (target >= limit) {
                prompt.Box(GridBoxKind::kError, kPasteTooManyRows);
                return result;
            }
            PortLot*& lot = by_number[target + 1];
            if (!lot) lot = MakePastedLot(target);
            if (!lot) return result;
            StoreLineText(lot, col, value);
            lot->extraction = ExtractionOf(*lot, request.extraction);
            stored = true;
            result.written = true;
        }
        if (stored || !skip.Ask(kEmptyRows)) ++target;
    }
    return result;
}
