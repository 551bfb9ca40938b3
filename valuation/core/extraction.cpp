/*
 * Gets the holdings of a document from the extraction service and prepares them for the grid.
 * Extraction_Exchange drives the service through the host until it has an answer,
 * Extraction_ReadAnswer splits that into a billing code and rows, and Extraction_DialogRows merges
 * the rows for display. Extraction_InsertText then turns the displayed rows into paste text, while
 * Extraction_Fits and Extraction_Renumber deal with the room among the existing lots. Apart from
 * the host and the portfolio's lots, the functions work on their arguments and keep no state
 * between calls.
 */
#include "valuation/core/extraction.h"

#include <csv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/decimal.h"
#include "engine/portfolio.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/strings.h"

namespace {

// Both limits are in seconds; the upload gets more because it carries the whole document.
constexpr int kPollTimeout = 10;
constexpr int kUploadTimeout = 120;

std::string Cut(std::string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

std::string WithoutCommas(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ',') out += c;
    return out;
}

// "The extraction failed ..." from an answer's text, else its status and result.
std::string Failure(const char* what, const ToolsExchange& ex) {
    if (!ex.answer.empty())
        return std::string("The ") + what + " failed with the message: " + ex.answer;
    char text[96];
    std::snprintf(text, sizeof text, "The %s failed with status %ld / %d.", what, ex.status,
                  ex.result);
    return text;
}

struct CsvRows {
    std::vector<ExtractedHolding> rows;
    std::vector<std::string> fields;
};

// libcsv calls this once per field. The text is not null-terminated, so the length decides where
// it ends, and null data counts as an empty field.
void OnField(void* data, std::size_t length, void* user) {
    auto* csv = static_cast<CsvRows*>(user);
    csv->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? length : 0);
}

// libcsv calls this at the end of a row, after its fields have gathered in csv->fields. Missing
// columns become empty texts, columns after the fourth are ignored, and the list is cleared so
// that the next row starts at index 0.
void OnRow(int, void* user) {
    auto* csv = static_cast<CsvRows*>(user);
    auto field = [&](std::size_t i, std::size_t max) {
        return i < csv->fields.size() ? Cut(csv->fields[i], max) : std::string();
    };
    // Grouping commas go before the cut, so "1,234,567.89" keeps its cents.
    const std::string shares = csv->fields.size() > 2 ? csv->fields[2] : std::string();
    csv->rows.push_back({field(0, 21), field(1, 21), Cut(WithoutCommas(shares), 11), field(3, 4)});
    csv->fields.clear();
}

}  // namespace

// A steady clock keeps the time limit of the exchange right when the system time is changed.
long long ExtractionHost::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Extraction_Path(std::string_view md5, bool cache) {
    // The cache option comes last, after the query, so Extraction_Exchange can find and erase it
    // together with its '&'.
    return "/api/qmkoffice/extraction/" + std::string(md5) + "?" + ToolsHost_Query() +
           (cache ? "" : "&cache=false");
}

int Extraction_PollWaitMs(int poll) {
    if (poll <= 10) return 3000;
    if (poll <= 64) return 5000;
    if (poll <= 124) return 10000;
    if (poll <= 244) return 15000;
    return 30000;
}

// "WORK 40 Reading page 2" gives 40 and "Reading page 2", as only the first two blanks separate.
// The outputs stay untouched when the result is false.
bool Extraction_ParseProgress(std::string_view answer, int* percent, std::string* text) {
    const std::size_t first = answer.find(' ');
    if (first == std::string_view::npos) return false;
    const std::size_t second = answer.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    *percent = std::atoi(std::string(answer.substr(first + 1, second - first - 1)).c_str());
    *text = std::string(answer.substr(second + 1));
    return true;
}

ExtractionOutcome Extraction_Exchange(ExtractionHost& host, const std::string& bytes, bool cache) {
    ExtractionOutcome outcome;
    std::string path = Extraction_Path(Str_Md5Hex(bytes.data(), bytes.size()), cache);
    std::vector<std::string> headers;
    // Path and headers are read at each call, so a password or a shortened path set later in the
    // loop applies to the requests that follow.
    auto request = [&](bool upload) {
        ToolsExchange ex;
        ex.path = path;
        ex.content_type = "octet/stream";
        ex.extra_headers = headers;
        ex.timeout_seconds = upload ? kUploadTimeout : kPollTimeout;
        if (upload) ex.body = bytes;
        // A failed send that left result at 0 would pass for a completed request; -1 makes the
        // checks on result catch it.
        if (host.Send(ex) != kStatusOk && ex.result == 0) ex.result = -1;
        return ex;
    };
    const long long start = host.NowMs();
    host.Progress("Checking cache...", -1);
    for (int poll = 1;; ++poll) {
        ToolsExchange ex = request(false);
        if (ex.result != 0) {
            outcome.code = -2;
            outcome.message = Failure("extraction", ex);
            return outcome;
        }
        if (ex.status == 200) {
            outcome.answer = std::move(ex.answer);
            return outcome;
        }
        if (ex.status == 206) {
            int percent = 0;
            std::string text;
            if (Extraction_ParseProgress(ex.answer, &percent, &text)) host.Progress(text, percent);
            // The coming wait is counted in, so the loop gives up rather than sleep past the
            // limit: 3,590,000 ms gone plus a wait of 30,000 exceeds 3,600,000.
            if (host.NowMs() - start + Extraction_PollWaitMs(poll) > kExtractMaxMs) {
                outcome.code = -2;
                outcome.message = "The extraction did not finish within an hour.";
                return outcome;
            }
            host.Wait(Extraction_PollWaitMs(poll));
            continue;
        }
        if (ex.status == 403 || ex.status == 412) {
            host.HideProgress();
            std::string password;
            const char* prompt =
                ex.status == 403
                    ? "Extracting lots from this document requires a password. Please enter it "
                      "below."
                    : "The password you entered for the document was incorrect. Please re-enter "
                      "it.";
            if (!host.AskPassword(prompt, &password)) {
                outcome.code = -4;
                return outcome;
            }
            host.ShowProgress();
            // Replaces the earlier header, so only the latest password is sent, with the upload
            // and with the polls after it.
            headers = {"X-QMK-Password: " + password};
        } else if (ex.status != 404) {
            outcome.code = -2;
            outcome.message = Failure("extraction", ex);
            return outcome;
        }
        host.Progress("Uploading document...", -1);
        const std::size_t no_cache = path.find("&cache=false");
        // The upload and all later polls go without the option; on a second upload there is
        // nothing left to erase.
        if (no_cache != std::string::npos) path.erase(no_cache, std::strlen("&cache=false"));
        ToolsExchange up = request(true);
        // Only 201 counts as an accepted upload. The loop then polls again at once, and the poll
        // count runs on, so the waits do not start over.
        if (up.result != 0 || up.status != 201) {
            outcome.code = -2;
            outcome.message = Failure("upload", up);
            return outcome;
        }
    }
}

bool Extraction_ReadAnswer(std::string_view answer, ExtractionAnswer* out, std::string* error) {
    *out = ExtractionAnswer();
    const std::size_t eol = answer.find('\n');
    std::string first(answer.substr(0, eol));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    static const char* const kWords[] = {"NONE", "BILL", "FREE"};
    // "FREE" on the first line sets 2, and that line is taken off the text. If no word matches,
    // the line stays in as the first CSV row and billing keeps its default.
    for (int i = 0; i < 3; ++i) {
        if (first != kWords[i]) continue;
        out->billing = i;
        answer = eol == std::string_view::npos ? std::string_view() : answer.substr(eol + 1);
        break;
    }
    csv_parser parser;
    // Strict mode makes misplaced quotes an error, and CSV_STRICT_FINI does the same for a quoted
    // field still open at the end.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        *error = "Out of memory";
        return false;
    }
    CsvRows csv;
    const bool parsed =
        csv_parse(&parser, answer.data(), answer.size(), OnField, OnRow, &csv) == answer.size();
    // A last row without a line end is delivered only here, so csv_fini needs the same callbacks
    // and must run before the rows are taken.
    const bool finished = csv_fini(&parser, OnField, OnRow, &csv) == 0;
    if (!parsed || !finished) {
        *error = csv_strerror(csv_error(&parser));
        csv_free(&parser);
        return false;
    }
    csv_free(&parser);
    out->rows = std::move(csv.rows);
    return true;
}

int Extraction_State(int billing) {
    if (Bill_GetMakerPrice(Date_Today(), 0, 2) == 0) return kExtractionBilled;
    return billing;
}

std::vector<ExtractRow> Extraction_DialogRows(const std::vector<ExtractedHolding>& rows,
                                              bool tickers, bool sum) {
    struct Group {
        std::string identifier;
        std::vector<std::string> shares;
        std::string page;
    };
    std::vector<Group> groups;
    for (const ExtractedHolding& row : rows) {
        const std::string& first = tickers ? row.ticker : row.identifier;
        const std::string& second = tickers ? row.identifier : row.ticker;
        // A row that lacks the preferred text shows the other one.
        const std::string shown = first.empty() ? second : first;
        // Only the group just before is compared, so with sum set the identifiers A, A, B, A give
        // three groups. A merged row adds its shares, and the group keeps the page of its first
        // row.
        if (sum && !groups.empty() && groups.back().identifier == shown) {
            groups.back().shares.push_back(WithoutCommas(row.shares));
            continue;
        }
        groups.push_back({shown, {WithoutCommas(row.shares)}, row.page});
    }
    std::vector<ExtractRow> out;
    for (const Group& g : groups) {
        std::string plain;
        if (!Decimal_SumTexts(g.shares, &plain, nullptr)) plain = "0";
        // Falls back to the ungrouped sum when grouping yields no text.
        const char* grouped = Num_GroupText(plain.c_str());
        out.push_back({g.identifier, grouped ? grouped : plain, g.page});
    }
    return out;
}

bool Extraction_TickerChoice(const std::vector<ExtractedHolding>& rows) {
    for (const ExtractedHolding& row : rows)
        if (!row.ticker.empty() && !row.identifier.empty()) return true;
    return false;
}

bool Extraction_SumChoice(const std::vector<ExtractedHolding>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const ExtractedHolding& a = rows[i - 1];
        const ExtractedHolding& b = rows[i];
        // The tests for empty matter, since two rows without a ticker would otherwise count as a
        // repeat.
        if ((!b.ticker.empty() && b.ticker == a.ticker) ||
            (!b.identifier.empty() && b.identifier == a.identifier))
            return true;
    }
    return false;
}

std::string Extraction_CountText(int rows) {
    return "Insert " + std::to_string(rows) + " lot" + (rows == 1 ? "" : "s") + " into the grid?";
}

// The comma separates the two fields, so "1,500" shares of ABC must become "ABC,1500".
std::string Extraction_InsertText(const std::vector<ExtractRow>& rows) {
    std::string text;
    for (const ExtractRow& row : rows)
        text += row.identifier + "," + WithoutCommas(row.shares) + "\r\n";
    return text;
}

bool Extraction_Fits(int maximum, int highest, int row, int n) {
    // With maximum 10, highest 8, row 5 and n 3, lot 8 would move to 11, so the rows do not fit.
    // At row 8 no lot moves, and n 2 just fits.
    const int moved = highest > row ? highest + n : highest;
    return maximum >= row + n && maximum >= moved;
}

// With row 5 and n 3, lot 6 becomes 9 and numbers 6 to 8 are free. The maximum is not checked
// here; Extraction_Fits does that.
void Extraction_Renumber(Portfolio* portfolio, int row, int n) {
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        if (lot->number >= row + 1) lot->number += n;
}
