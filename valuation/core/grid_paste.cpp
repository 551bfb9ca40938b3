/*
 * Turns pasted text into lot values for the grid. PasteText has the text read as written numbers
 * first, then looks for a delimiter and takes one of three paths: a single value handed back for
 * the open field, a column written over lots that exist, or rows that may also create lots. Both
 * writing paths gather characters by the column's rules, clamp numbers, store them and then set
 * the lot's extraction state. Rows in requests and results count from 0, lot numbers from 1. A
 * paste that stops part way keeps what it has stored.
 */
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
        // Only the first question's text is shown; a later call with another format gets the
        // stored answer. Each format needs exactly one %s, filled with the product name. A new
        // paste makes a new SkipAnswer and so asks again.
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

// Reads the identifier the lot holds now, so it has to be called after a new identifier is stored.
// An error code there overrides the state the request asks for.
int ExtractionOf(const PortLot& lot, int state) {
    return Ident_IsErrorCode(lot.identifier) == kStatusOk ? kExtractionFailed : state;
}

// The text without the blanks and double quotes around it.
std::string_view TrimField(std::string_view text) {
    const std::string_view around = " \"";
    const size_t start = text.find_first_not_of(around);
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(around);
    return text.substr(start, end - start + 1);
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// Digits in groups of three after a first group of one to three, separated by sep.
bool GroupedDigits(std::string_view text, char sep) {
    size_t start = 0;
    for (int group = 0;; ++group) {
        const size_t end = text.find(sep, start);
        const std::string_view part =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        // "1,234,567" gives parts of 1, 3 and 3 digits and passes; "12,34" fails on its second
        // part and "1," on the empty part after the comma.
        if (!AllDigits(part) || part.empty() || part.size() > 3 || (group > 0 && part.size() != 3))
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// The number's body after its sign is taken off; false for a line that is no signed body.
bool SplitSign(std::string_view line, std::string_view* body, bool* negative) {
    std::string_view s = TrimField(line);
    *negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        *negative = true;
        s = TrimField(s.substr(1, s.size() - 2));
    } else if (!s.empty() && s.front() == '-') {
        *negative = true;
        s = TrimField(s.substr(1));
    } else if (!s.empty() && s.front() == '+') {
        s = TrimField(s.substr(1));
        if (!s.empty() && s.back() == '-') return false;  // two signs
    } else if (!s.empty() && s.back() == '-') {
        *negative = true;
        s = TrimField(s.substr(0, s.size() - 1));
    }
    *body = s;
    return !s.empty();
}

// A line as a plain number ("-1234.5"); "" when it is not one number as people write it.
std::string WrittenNumber(std::string_view line) {
    std::string_view body;
    bool negative = false;
    if (!SplitSign(line, &body, &negative)) return {};
    const size_t point = body.find('.');
    std::string_view whole = body.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    if (!AllDigits(fraction) || (whole.empty() && fraction.empty())) return {};
    std::string digits;
    if (whole.find(',') != std::string_view::npos) {
        if (!GroupedDigits(whole, ',')) return {};
        for (char ch : whole)
            if (ch != ',') digits += ch;
    } else {
        if (!AllDigits(whole)) return {};
        digits = whole.empty() ? "0" : std::string(whole);
    }
    std::string plain = (negative ? "-" : "") + digits;
    if (!fraction.empty()) plain += "." + std::string(fraction);
    return plain;
}

// Digits, one comma and digits that WrittenNumber did not take: a decimal comma ("1.234,56",
// "1234,5", "(12,5)", "1,5-"); thousands may be separated by ".".
bool DecimalCommaNumber(std::string_view line) {
    std::string_view body;
    bool negative = false;
    if (!SplitSign(line, &body, &negative)) return false;
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view whole = body.substr(0, comma);
    const std::string_view fraction = body.substr(comma + 1);
    if (fraction.empty() || !AllDigits(fraction)) return false;
    // In "1.234,56" the whole part "1.234" passes as groups; in "1234,5" it passes as plain
    // digits. ",5" fails, as an empty whole part suits neither test.
    return (!whole.empty() && AllDigits(whole)) || GroupedDigits(whole, '.');
}

}  // namespace

// Judges the text as a whole: one line that is no number rules out kNumbers, and one decimal-comma
// line among other text is enough for kDecimalComma. Text of blank lines alone is kOther. plain
// may be null and is written only for kNumbers.
GridSharesText GridPaste_ReadShares(std::string_view text, std::string* plain) {
    std::string numbers;
    bool all_numbers = true;
    bool any = false;
    bool decimal_comma = false;
    bool first = true;
    for (std::string_view line : GridPaste_Lines(text)) {
        if (!first) numbers += "\r\n";  // empty lines stay for the column paste's question
        first = false;
        if (TrimField(line).empty()) continue;
        any = true;
        const std::string number = WrittenNumber(line);
        if (number.empty()) {
            all_numbers = false;
            if (DecimalCommaNumber(line)) decimal_comma = true;
        }
        numbers += number;
    }
    if (any && all_numbers) {
        if (plain) *plain = numbers;
        return GridSharesText::kNumbers;
    }
    return decimal_comma ? GridSharesText::kDecimalComma : GridSharesText::kOther;
}

// Returns the whole trimmed, upper-cased field when it is a valid symbol, otherwise "". Blanks
// inside it survive here, while GatherField would end the field at the first one; PutCall_Symbol
// pads short tickers with such blanks.
std::string GridPaste_OccSymbol(std::string_view field) {
    const std::string symbol = Str_ToUpper(std::string(TrimField(field)).c_str());
    return OccSymbol_IsValid(symbol.c_str()) == kStatusOk ? symbol : std::string();
}

char GridPaste_FirstDelimiter(std::string_view text) {
    bool all_digits = true;
    int run = 0;  // digits since the start or the last comma
    for (char ch : text) {
        if (ch == '\t' || ch == '\n' || ch == '\r') return ch;
        if (ch == ',') {
            // Only digits so far, and fewer than four since the last comma. "12,345" has a run of
            // 2 at its comma and ends as one value; in "123456789,50" the run of 9 makes the comma
            // a delimiter.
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

// The views point into text, so its buffer must outlive them. Blank lines in the middle come out
// as empty views, but a break at the very end adds no line after it.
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
    // clamp returns an in-range value as it is, so this exact comparison is true only for a number
    // that was changed.
    if (limited) *limited = kept != value;
    return Num_ToText(kGridNumberLength, kept);
}

std::string GridPaste_LimitedMessage(const std::vector<int>& rows) {
    if (rows.empty()) return {};
    std::string list;
    // The rows {0, 4} read "rows 1, 5" to the user.
    for (int row : rows) list += (list.empty() ? "" : ", ") + std::to_string(row + 1);
    return Str_Format(
        "Some pasted numbers lay outside -9999999.99 to 99999999.99 and were changed to the "
        "nearest limit in row%s %s.",
        rows.size() == 1 ? "" : "s", list.c_str());
}

bool LotGridModel::IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const {
    const size_t length = field.size();
    switch (col) {
        case EstateCol::kIdentifier:
            if (length >= 21) return false;
            if (ch == '#' || ch == '!') return pos == 0;
            if (ch == '$') return pos == 0 && length < 4;
            return IsAlnum(ch);
        case EstateCol::kShares:
        case EstateCol::kReturnValue:
        case EstateCol::kReturnAccrual:
            // The length is tested before the character is added, so a number holds up to 11
            // characters, enough for -9999999.99. "123456789012" is gathered as 12345678901, and
            // GridPaste_Number then brings it down to the limit.
            return length <= 10 && (IsDigit(ch) || ch == '-' || ch == '.');
        default:
            return false;
    }
}

// Skips leading blanks, ends at the first blank after a kept character, and drops refused
// characters without ending: for shares, "$1,234.5 USD" gives "1234.5".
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

GridSharesText LotGridModel::ReadPastedNumbers(int col, std::string_view text,
                                               std::string* plain) const {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    if (!PastesNumbers(col)) return GridSharesText::kOther;
    return GridPaste_ReadShares(text, plain);
}

bool LotGridModel::ReadNumbers(GridPasteRequest* request, GridPrompt& prompt) const {
    // Numbers as people write them are numbers, never rows of an identifier and shares.
    std::string plain;
    switch (ReadPastedNumbers(request->col, request->text, &plain)) {
        case GridSharesText::kDecimalComma:
            // Refused outright, because GatherField would drop the comma and turn "12,5" into 125.
            prompt.Box(GridBoxKind::kWarning, kPasteWrongColumn);
            return false;
        case GridSharesText::kNumbers:
            // The new text has no commas left, so a thousands separator cannot be taken for a
            // field separator: "-1,234" would otherwise be split into two fields.
            request->text = plain;
            return true;
        case GridSharesText::kOther:
            return true;
    }
    return true;
}

GridPasteResult LotGridModel::PasteText(const GridPasteRequest& given, GridPrompt& prompt) {
    GridPasteRequest request = given;
    if (!ReadNumbers(&request, prompt)) return {};
    // Taken after ReadNumbers, which may replace the string this view points into.
    std::string_view text = request.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    const char delimiter = GridPaste_FirstDelimiter(text);
    // One value for the open field: it goes back in field_text, and no lot is written on this
    // path.
    if (delimiter == 0 && request.into_field) {
        GridPasteResult result;
        const int col = request.col;
        if (col == EstateCol::kPayments || col >= EstateCol::kName) return result;
        result.single = true;
        result.start_edit = !request.editing;
        std::string value = GatherField(text, col);
        const std::string symbol =
            col == EstateCol::kIdentifier ? GridPaste_OccSymbol(text) : std::string();
        if (!symbol.empty()) {
            value = symbol;
        } else if (col == EstateCol::kIdentifier) {
            // Not cut to the field's length: a longer identifier is refused when the edit ends.
            char buffer[kPortIdentifierMax + 1];
            Str_Copy(buffer, Str_ToUpper(value.c_str()), sizeof buffer);
            Port_AddCheckDigit(buffer, 0);
            value = buffer;
        } else if (col == EstateCol::kShares && !value.empty()) {
            bool limited = false;
            value = GridPaste_Number(value, &limited);
            if (limited) result.limited_rows.push_back(request.row);
        }
        result.field_text = value;
        return result;
    }
    // Line breaks alone mean a column of values, except in the identifier column, where they mean
    // rows of one field; only PasteRows can add lots. A tab or comma as first delimiter leads to
    // rows from any column.
    const bool column_mode = (delimiter == 0 || delimiter == '\r' || delimiter == '\n') &&
                             request.col != EstateCol::kIdentifier;
    if (column_mode) return PasteColumn(request, prompt);
    // Rows: the first tab or comma of the text separates the fields of every row.
    const size_t at = text.find_first_of("\t,");
    return PasteRows(request, at == std::string_view::npos ? '\0' : text[at], prompt);
}

std::string LotGridModel::PastedValue(int, const std::string& gathered, bool* limited) const {
    return GridPaste_Number(gathered, limited);
}

// Gives each line to the next lot from the request's row down, in order of lot number. It creates
// no lots, so a value left over after the last lot ends the paste with a message.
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

// The first field of a line is the identifier and the others follow LineColumns, whatever column
// the paste began in. Rows fill from request.row on; a missing lot is made when the first value of
// its row is stored. An empty field leaves the lot's value as it was.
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
        // Stopping at the number of columns drops extra fields and keeps columns[i] below in
        // range.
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
            const std::string symbol = i == 0 ? GridPaste_OccSymbol(fields[i]) : std::string();
            if (!symbol.empty()) {
                value = symbol;  // whole, as the look-up dialogs store it
            } else if (i == 0) {
                value = Ident_Normalize(value.c_str());
                // A longer identifier is not cut: the cut could name another security.
                const bool invalid =
                    !value.empty() && (value.size() > size_t(kGridIdentifierLength) ||
                                       Ident_Validate(value.c_str()) != kStatusOk);
                if (invalid) {
                    // Asked for its text alone; the result is not used here. Clearing the value
                    // makes the row count as empty, and the question at the end of the loop then
                    // returns the same answer without asking again.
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
            // Tested only when there is a value to store, so empty rows past the limit raise no
            // message. With a limit of 100, the last target allowed is 99.
            if (target >= limit) {
                prompt.Box(GridBoxKind::kError, kPasteTooManyRows);
                return result;
            }
            // A reference into the map: a new number gets a null entry, and assigning lot fills
            // it, so the row's later fields find the same lot.
            PortLot*& lot = by_number[target + 1];
            if (!lot) lot = MakePastedLot(target);
            if (!lot) return result;
            StoreLineText(lot, col, value);
            lot->extraction = ExtractionOf(*lot, request.extraction);
            stored = true;
            result.written = true;
        }
        // With the lines A, blank, B from row 0, Skip puts B in row 1; Keep puts it in row 2 and
        // leaves row 1 alone.
        if (stored || !skip.Ask(kEmptyRows)) ++target;
    }
    return result;
}
