// Extraction from a document: the exchange with the tools host's extraction service (poll,
// upload, password), the answer read as CSV into rows, the rows the review dialog shows and the
// text handed to the grid's paste.
//
// The exchange runs over ExtractionHost, so the steps need no widgets: the program gives it the
// tools host, the progress window, the password dialog and the pumping wait; tests give their
// own. The password travels only in the request header of that one extraction, never in a log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/tools_host.h"

struct Portfolio;

// One extracted row (each field cut to its width).
struct ExtractedHolding {
    std::string ticker;      // 21 characters
    std::string identifier;  // 21
    std::string shares;      // 11
    std::string page;        // 4
};

// One row of the review dialog: the shown identifier and the grouped shares whole.
struct ExtractRow {
    std::string identifier;
    std::string shares;
    std::string page;
};

// The largest document sent: the answer limit of the web client.
inline constexpr std::size_t kExtractMaxBytes = 32u << 20;
// The longest the service is polled.
inline constexpr long long kExtractMaxMs = 60LL * 60 * 1000;

// The request path of a document (its bytes' MD5), with "&cache=false" when cache is off.
std::string Extraction_Path(std::string_view md5, bool cache);

// The wait after poll n (1 for the first): 3 s to 10, 5 s to 64, 10 s to 124, 15 s to 244,
// then 30 s.
int Extraction_PollWaitMs(int poll);

// A 206 answer "WORD PERCENT TEXT": false when it lacks the two blanks.
bool Extraction_ParseProgress(std::string_view answer, int* percent, std::string* text);

// What the exchange needs of the program.
class ExtractionHost {
public:
    virtual ~ExtractionHost() = default;
    // One request to the tools host (the program runs it on a worker, pumping).
    virtual StatusCode Send(ToolsExchange& ex) = 0;
    // The progress window: a text with a percentage (-1 none), hidden and shown again.
    virtual void Progress(const std::string& text, int percent) = 0;
    virtual void HideProgress() {}
    virtual void ShowProgress() {}
    // The password dialog: false on Cancel.
    virtual bool AskPassword(const std::string& prompt, std::string* password) = 0;
    // Waits ms, keeping the user interface alive.
    virtual void Wait(int ms) = 0;
    // Milliseconds of a steady clock.
    virtual long long NowMs();
};

// The outcome of the exchange: 0 with the service's answer, -4 cancelled, else failed with the
// message to show.
struct ExtractionOutcome {
    int code = 0;
    std::string answer;
    std::string message;
};

// Polls, uploads (after a 404, 403 or 412) and polls again until the service answers 200, a
// failure, a cancelled password or an hour has passed.
ExtractionOutcome Extraction_Exchange(ExtractionHost& host, const std::string& bytes, bool cache);

// The answer read: the billing word of the first line (NONE 0, BILL 1, FREE 2; none counts as
// BILL) and the CSV rows. False with the reader's error when the CSV is refused.
struct ExtractionAnswer {
    int billing = 1;
    std::vector<ExtractedHolding> rows;
};
bool Extraction_ReadAnswer(std::string_view answer, ExtractionAnswer* out, std::string* error);

// The extraction state of the inserted lots: 2 when an evaluation with the extraction costs
// nothing today, else the billing word's.
int Extraction_State(int billing);

// The dialog's rows: the shown identifier by the ticker choice, consecutive rows of one shown
// identifier summed (in decimal) when sum is set, shares grouped with ','.
std::vector<ExtractRow> Extraction_DialogRows(const std::vector<ExtractedHolding>& rows,
                                              bool tickers, bool sum);
// Whether the two check boxes apply: some row has both ticker and identifier; some row repeats
// the ticker or the identifier of the row before.
bool Extraction_TickerChoice(const std::vector<ExtractedHolding>& rows);
bool Extraction_SumChoice(const std::vector<ExtractedHolding>& rows);
// "Insert %d lot%s into the grid?"
std::string Extraction_CountText(int rows);

// The paste text: "identifier,shares\r\n" per row, the grouping commas removed.
std::string Extraction_InsertText(const std::vector<ExtractRow>& rows);

// Room for n rows at row `row` among lots numbered up to highest (0 without lots): the new
// lots take row + 1 to row + n and every lot from row + 1 on moves n higher, so no lot may end
// above the maximum.
bool Extraction_Fits(int maximum, int highest, int row, int n);
// Lots numbered row + 1 and up move n higher.
void Extraction_Renumber(Portfolio* portfolio, int row, int n);
