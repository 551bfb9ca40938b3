/*
 * Turns the lines of an import file into lots of a portfolio and keeps an account of what became
 * of the lines. A reader loops on ImportLines::Next, cuts out the fields, lets
 * Import_IsHoldingLine drop headings and words, normalises the identifier and hands both texts to
 * Import_AddLot, which tests them once more before it appends a lot. Each outcome marks its line
 * in ImportLines, so CountRest must come after the reader to sort the unmarked ones. For a holding
 * spread over two lines, ImportOpenLot sets job->holding_line for a while, which moves counts and
 * listings to the identifier line.
 */
#include "reports/import_formats.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_support.h"

// getline allocated the buffer with malloc, so it goes back through free. The file itself is not
// closed here.
ImportLines::~ImportLines() {
    std::free(raw_);
}

namespace {

// Control characters a text line does not hold: all but tab, vertical tab, form feed (page
// breaks of printed reports) and the DOS end-of-file mark.
bool IsBinaryByte(unsigned char byte) {
    // DEL lies above the range tested next and needs its own test. Bytes from 0x80 up pass as
    // text, so accented letters do not make a line binary.
    if (byte == 0x7F) return true;
    return byte < 0x20 && byte != '\t' && byte != '\v' && byte != '\f' && byte != 0x1A;
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

char* ImportLines::Next() {
    ssize_t length = getline(&raw_, &raw_size_, file_);
    // The end of the file and a read error look alike here: both end the reading, with the number
    // and states unchanged.
    if (length < 0) return nullptr;
    const char* text = raw_;
    // Spreadsheets begin their CSV files with the mark.
    if (number_ == 0 && length >= 3 && std::memcmp(text, kUtf8Mark, 3) == 0) {
        // This must come before number_ is raised below, since 0 is what tells the first line.
        text += 3;
        length -= 3;
    }
    ++number_;
    // The line feed goes first, as the carriage return is last only after that: "A\r\n" shrinks
    // from 3 to 2 to 1 character.
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length > 0 && text[length - 1] == '\r') --length;
    // getline has already consumed the whole line, so the next call begins at the next real line
    // and not in the dropped rest.
    if (length > kImportLineMax) length = kImportLineMax;
    const auto size = static_cast<std::size_t>(length);
    // Copied by length and not as a string, so that a zero byte inside the line does not hide what
    // follows it from the binary test.
    std::memcpy(line_, text, size);
    line_[length] = '\0';
    // One state per line read keeps state_[number - 1] the entry of line number, on which
    // MarkCounted relies.
    state_.push_back(Import_HasText(line_) ? kText : kBlank);
    binary_ = false;
    for (std::size_t n = 0; n < size && !binary_; ++n)
        binary_ = IsBinaryByte(static_cast<unsigned char>(line_[n]));
    // The start for log lines, printable.
    std::size_t shown = 0;
    // At most 40 characters fit beside the terminator. A tab shows as "?", and a two-byte UTF-8
    // letter as two of them.
    for (; shown < size && shown + 1 < sizeof start_; ++shown) {
        const auto byte = static_cast<unsigned char>(line_[shown]);
        start_[shown] = byte >= 0x20 && byte < 0x7F ? line_[shown] : '?';
    }
    start_[shown] = '\0';
    return line_;
}

// The mark replaces the text or blank state, which keeps CountRest from adding the line a second
// time.
bool ImportLines::MarkCounted(int number) {
    if (number < 1 || static_cast<std::size_t>(number) > state_.size()) return false;
    char& state = state_[static_cast<std::size_t>(number - 1)];
    if (state == kCounted) return false;
    state = kCounted;
    return true;
}

// Call it once, when the reader is done: the states stay as they are, so a second call would add
// the same lines again.
void ImportLines::CountRest(ImportCounts* counts) {
    while (Next()) {
    }
    for (const char state : state_) {
        if (state == kBlank) ++counts->blank;
        if (state == kText) ++counts->not_holdings;
    }
}

// A null text is read as an empty one. The empty result for a byte outside ASCII makes
// Import_TakeHolding skip the line, unless it allows an empty identifier.
const char* Import_MakeIdentifier(const char* text, bool with_check_digit) {
    thread_local char identifier[kPortIdentifierMax + 1];
    identifier[0] = '\0';
    std::string upper(text ? text : "");
    for (char& c : upper) {
        // A text with bytes outside ASCII names no security: random bytes would otherwise give
        // the letters and digits before them as a ticker.
        if (static_cast<unsigned char>(c) >= 0x80) return identifier;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    Str_Copy(identifier, Ident_Normalize(upper.c_str()), sizeof identifier);
    if (with_check_digit) Port_AddCheckDigit(identifier, 1);
    return identifier;
}

namespace {

// The line a count goes to: the holding's first line when a reader named one, else the current.
int CountedLine(const ImportJob* job) {
    return job->holding_line > 0 ? job->holding_line : job->lines->Number();
}

// Takes number and text from the same line, the open holding's or the current one. The text is
// copied because the next read overwrites Start(). The callers raise their own counter first.
void ListLine(ImportJob* job, ImportLineKind kind, const char* reason) {
    const int number = CountedLine(job);
    const std::string start = job->holding_line > 0 ? job->holding_start : job->lines->Start();
    job->lines->MarkCounted(number);
    job->counts.lines.push_back({number, start, reason, kind});
    Log_Write(3, "IMPORT: Line %d (%s): %s, %s", number, start.c_str(), reason,
              kind == ImportLineKind::kRefused ? "refused" : "skipped");
}

// Compared with the whole trimmed field, in any case: "TOTAL" matches, while "Total Value" is left
// to the test for blanks.
constexpr const char* kReportWords[] = {"Page",   "Total",  "Grand Total", "Subtotal",   "CUSIP",
                                        "Symbol", "Shares", "Quantity",    "Description"};

bool HasDigit(const std::string& text) {
    return text.find_first_of("0123456789") != std::string::npos;
}

// A field whose text is digits "/" digits.
bool IsFraction(const std::string& text) {
    // "1/2" passes, as its first non-digit is the slash and only digits follow. "/2", "1/" and
    // "1/2/3" do not.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
    const std::string digits = "0123456789";
    return text.find_first_not_of(digits) == slash &&
           text.find_first_not_of(digits, slash + 1) == std::string::npos;
}

}  // namespace

void Import_SkipLine(ImportJob* job, const char* reason) {
    ++job->counts.skipped;
    ListLine(job, ImportLineKind::kSkipped, reason);
}

void Import_RefuseLine(ImportJob* job, const char* reason) {
    ++job->counts.refused;
    ListLine(job, ImportLineKind::kRefused, reason);
}

// For a holding over two lines only the identifier line is marked; this leaves the state of the
// shares line alone.
void Import_CountHolding(ImportJob* job) {
    ++job->counts.holdings;
    job->lines->MarkCounted(CountedLine(job));
}

// Only lists the line and changes no counter, because the holding was already counted when its lot
// was added.
void Import_NoSharesLine(ImportJob* job, int number, const std::string& start) {
    job->counts.lines.push_back(
        {number, start, "its shares line is missing, 1 share taken", ImportLineKind::kNoShares});
    Log_Write(3, "IMPORT: Line %d (%s): its shares line is missing, 1 share taken", number,
              start.c_str());
}

bool Import_IsReportText(const std::string& identifier_field) {
    const std::string text = Str_Trim(identifier_field.c_str());
    if (text.empty()) return false;
    for (const char* word : kReportWords)
        if (strcasecmp(text.c_str(), word) == 0) return true;
    // No identifier holds a comma: a fixed column cut from "Regards, Bank" is a word and more.
    if (text.find(',') != std::string::npos) return true;
    if (text.find_first_of(" \t") == std::string::npos) return false;
    // An option symbol keeps its blanks; any other text with a blank holds words after its
    // identifier.
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::strlen(Ident_Normalize(upper.c_str())) < upper.size();
}

// An empty field is no word: it passes and ends as 1 share. "N/A" is a word; "12x" has digits and
// is left to the exact shares rule.
bool Import_IsWordShares(const std::string& shares_field) {
    return Import_HasText(shares_field.c_str()) && !HasDigit(shares_field);
}

// False means the line is already counted, so a caller just goes on to the next one. The
// identifier is judged first, and a line failing both tests is listed once, with that reason.
bool Import_IsHoldingLine(ImportJob* job, const std::string& identifier_field,
                          const std::string& shares_field) {
    if (Import_IsReportText(identifier_field)) {
        Import_SkipLine(job, "a heading, total or text line, not a holding");
        return false;
    }
    if (Import_IsWordShares(shares_field)) {
        Import_SkipLine(job, "shares that are a word, not a holding");
        return false;
    }
    return true;
}

// Split at blanks, "12 1/2" gives "12" and "1/2", which are joined again; the slash then makes
// Import_TakeHolding refuse the holding.
std::string Import_SharesField(char* line, int index, int delimiter) {
    std::string shares = Import_GetField(line, index, delimiter);
    if (!HasDigit(shares)) return shares;
    const std::string next = Import_GetField(line, index + 1, delimiter);
    if (IsFraction(Str_Trim(next.c_str()))) shares += " " + next;
    return shares;
}

// Each false return has counted the line; true has not, so the caller must call
// Import_CountHolding once the holding is stored.
bool Import_TakeHolding(ImportJob* job, const char* identifier, const char* text,
                        std::string* shares, bool allow_empty) {
    if (job->lines->Binary()) {
        Import_SkipLine(job, "not a line of text");
        return false;
    }
    if (!allow_empty && (!identifier || !*identifier)) {
        Import_SkipLine(job, "no identifier");
        return false;
    }
    const std::string written = text ? text : "";
    if (Import_IsWordShares(written)) {
        Import_SkipLine(job, "shares that are a word, not a holding");
        return false;
    }
    // Comes after the word test, so "N/A" is skipped as a word while "1/2" is refused as a
    // holding.
    if (written.find('/') != std::string::npos) {
        Import_RefuseLine(job, "a fraction of shares");
        return false;
    }
    bool number = false;
    if (!Import_ExactShares(written.c_str(), shares, &number) || (!number && HasDigit(written))) {
        Import_RefuseLine(job, "shares that the lot cannot hold exactly");
        return false;
    }
    // Words and unreadable digits have returned by now, so only a blank field gets here; it is
    // stored as empty.
    if (!number) shares->clear();
    return true;
}

// kStatusOk does not mean that a lot was added: a skipped or refused line returns it too. A caller
// that needs the lot must test *added.
StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* text, PortLot** added,
                         bool allow_empty) {
    if (added) *added = nullptr;
    std::string shares;
    if (!Import_TakeHolding(job, identifier, text, &shares, allow_empty)) return kStatusOk;
    // Tested only once the line has proved a holding, so headings after a full grid do no harm.
    // With a maximum of 1000, lot 1000 is still added and the next holding fails.
    if (job->next_number > job->maximum) {
        Status_SetMessage("Too many identifiers to import into the grid");
        return kStatusAppError;
    }
    PortLot* lot = nullptr;
    StatusCode status = Lot_Create(&lot);
    if (status != kStatusOk) return status;
    lot->number = job->next_number;
    Str_Copy(lot->identifier, identifier, sizeof lot->identifier);
    Str_Copy(lot->death.shares, shares.c_str(), sizeof lot->death.shares);
    // The number is above every lot's: appending skips Port_AddLot's search for it, which would
    // make a long file's import quadratic.
    status = List_Append(job->portfolio->lots, lot) == 1 ? kStatusOk : kStatusNoMemory;
    // The portfolio owns the lot only once the append succeeds; until then it must be destroyed
    // here.
    if (status != kStatusOk) {
        (void)Lot_Destroy(&lot);
        return status;
    }
    // Number and count move only after the append, so a failure leaves no gap in the numbers and
    // no holding counted without a lot.
    ++job->next_number;
    Import_CountHolding(job);
    if (added) *added = lot;
    return kStatusOk;
}

StatusCode Import_ReadCommaFields(ImportJob* job) {
    while (char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        const std::string field = Import_GetField(line, 0, kImportComma);
        const std::string shares = Str_Trim(Import_GetField(line, 1, kImportComma));
        if (!Import_IsHoldingLine(job, field, shares)) continue;
        char cut[kPortIdentifierMax + 1];
        // The report text test above saw the whole field; cutting it earlier would hide words that
        // follow an identifier.
        Str_Copy(cut, field.c_str(), sizeof cut);
        const std::string identifier = Import_MakeIdentifier(cut, true);
        if (!Import_IsValidIdentifier(identifier)) {
            Import_SkipLine(job, "no valid identifier");
            continue;
        }
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Lines before the chosen estate are passed over without being counted. When the estate does not
// turn up, the result is kStatusOk without lots.
StatusCode Import_ReadFidelity(ImportJob* job) {
    const std::string estate = job->estate ? job->estate : "";
    bool found = false;
    while (char* line = job->lines->Next()) {
        FidelityLine parts;
        if (!Import_ParseFidelityLine(line, &parts)) continue;
        if (!found) {
            // The first six characters of the name are not compared: "******SMITH" matches the
            // estate "SMITH". The length test keeps the pointer inside the name.
            if (std::strlen(parts.name) < 6 || estate != parts.name + 6) continue;
            found = true;
            job->portfolio->date = Import_ParseDate(parts.date, kDateMDY);
        }
        if (std::strstr(parts.name, "Total")) break;
        // The estate's own line and others without a CUSIP field name no security. A CUSIP
        // field too long to be one still gives a lot, without identifier, for the user to mend.
        if (!parts.cusip_given) continue;
        if (!Import_IsHoldingLine(job, parts.cusip_part, parts.shares)) continue;
        const std::string identifier = Import_MakeIdentifier(parts.cusip, false);
        // Only a CUSIP left empty by the parser may give a lot without identifier. One that
        // Import_MakeIdentifier empties is still skipped.
        const StatusCode status =
            Import_AddLot(job, identifier.c_str(), parts.shares, nullptr, parts.cusip[0] == '\0');
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Validity is tested first, and 0 leaves the line uncounted, since it may be the shares line of
// the open lot.
int Import_StartsLot(ImportJob* job, const std::string& identifier_field) {
    if (!Import_IsValidIdentifier(Import_MakeIdentifier(identifier_field.c_str(), false))) return 0;
    if (!Import_IsReportText(identifier_field)) return 1;
    Import_SkipLine(job, "a heading, total or text line, not a holding");
    return -1;
}

// Replaces whatever is open without adding it, so an earlier lot must be closed first. The start
// is copied because the next line overwrites it.
void ImportOpenLot::Open(ImportJob* job, const std::string& identifier) {
    identifier_ = identifier;
    start_ = job->lines->Start();
    line_ = job->lines->Number();
}

StatusCode ImportOpenLot::Close(ImportJob* job, const std::string& shares) {
    if (!Active()) return kStatusOk;
    // From here until the reset below, counts and listings go to the identifier line, though the
    // reader stands on a later one.
    job->holding_line = line_;
    job->holding_start = start_;
    line_ = 0;
    StatusCode status = kStatusOk;
    // The identifier was judged when the lot was opened; the empty field passes that test, so only
    // the shares decide.
    if (Import_IsHoldingLine(job, "", shares))
        status = Import_AddLot(job, identifier_.c_str(), Import_MakeShares(shares.c_str()).c_str());
    // Reset whatever the status, or later lines would be counted on this one.
    job->holding_line = 0;
    return status;
}

StatusCode ImportOpenLot::CloseWithoutShares(ImportJob* job) {
    if (!Active()) return kStatusOk;
    const int line = line_;
    const std::string start = start_;
    // Close returns kStatusOk for a skipped holding too, so only a risen count shows that a lot
    // was added and needs listing.
    const int before = job->counts.holdings;
    const StatusCode status = Close(job, "");
    if (job->counts.holdings > before) Import_NoSharesLine(job, line, start);
    return status;
}
