// The rules of editing a grid cell and of the grid's clipboard, without widgets: what a typed
// character does, how the edit field is set up for a column, what an edit's end does to the
// lot, and the types of a paste's request and result. The model (lot_grid_model.h) applies
// them to its portfolio; the grid window carries them to its edit field and message boxes.
#pragma once

#include "foundation/dates.h"

#include <string>
#include <string_view>
#include <vector>

// The range and length of every number cell and pasted number.
inline constexpr double kGridNumberMin = -9999999.99;
inline constexpr double kGridNumberMax = 99999999.99;
inline constexpr int kGridNumberLength = 11;
// Typed and pasted identifiers: longer ones (option symbols) come from the look-up dialogs.
inline constexpr int kGridIdentifierLength = 12;

// What a printable character typed into the edit field does.
enum class GridCharAction {
    kAccept,         // on to the field's own rules
    kRefuse,         // dropped
    kTickerMessage,  // dropped after the message on tickers
    kCalculator,     // the calculator starts with the field's text and the key
};

// The character rule of the edit field of a column: the field's text and where the selection
// starts.
GridCharAction GridEdit_TypedChar(int col, std::string_view field, int sel_start, char ch);
// Cusip Advance: true when the caret stands after the 7th character of a valid SEDOL or after
// the 9th of a valid CUSIP.
bool GridEdit_AdvanceAfter(std::string_view text, int caret);
// The ticker message with the product name.
std::string GridEdit_TickerMessage();

// How the edit field is set up for a cell.
struct GridEditSetup {
    enum Kind { kNone, kText, kReal, kDate };
    Kind kind = kNone;
    std::string text;  // kText: the text; kReal: the number's text
    DateSerial date = 0;
    int max_length = 0;
    std::string default_text;
};

// What the end of an edit did.
struct GridEditResult {
    bool accepted = true;      // false: the identifier was refused; the cell stays
    bool recheck_all = false;  // every row must be re-checked and repainted
    bool to_shares = false;    // the current cell moves to column 1 of the row
    bool removed = false;      // the row's lot went: the row is blanked
};

// A paste: the text, where it starts and what the grid is doing.
struct GridPasteRequest {
    bool into_field = false;  // from the paste command or the edit field
    int col = 0;
    int row = 0;
    std::string text;
    int extraction = 0;  // the state the written lots get
    int row_count = 0;   // the grid's rows (0: no limit besides the lot limit)
    bool editing = false;
};

struct GridPasteResult {
    // A single value for the edit field: editing of the start cell begins first when asked.
    bool single = false;
    bool start_edit = false;
    std::string field_text;
    bool written = false;           // some lot was written
    std::vector<int> limited_rows;  // rows (from 0) whose pasted number was limited
};

// The texts of the paste.
inline constexpr const char* kPasteWrongColumn =
    "You cannot insert data into this column of the grid.";
inline constexpr const char* kPasteColumnTruncated =
    "The data has more rows than there are remaining lots in the grid, so it has been "
    "truncated.";
inline constexpr const char* kPasteNoLots = "The data has no lots to be added.";
inline constexpr const char* kPasteBeyondLimit =
    "The data has more rows that remain in the grid, so it has been truncated.";
inline constexpr const char* kPasteTooManyRows =
    "The data has too many rows to fit into the grid, so it has been truncated.";

// How a text pasted into a number column (Shares, the IRS value and accrual) reads.
enum class GridSharesText {
    kOther,         // rows, or a column of whatever the typing rule keeps
    kNumbers,       // every line that is not empty is one number
    kDecimalComma,  // digits, one comma and digits that are no number ("1,5", "1.234,56"): refused
};
// kNumbers when every line that is not empty is one number as people write it: digits with
// optional thousands groups (one to three digits, then groups of exactly three, separated by
// ","), an optional decimal point, a leading "+", a leading or trailing "-" or brackets, blanks
// and double quotes around it; *plain (when not null) then receives the lines as plain numbers
// ("(1,234)" gives "-1234"), CR LF between them. kDecimalComma when a line is digits, one comma
// and digits (thousands before the comma may be separated by "."), with or without a sign, that
// is no such number ("12,5", "1234,5", "1,5-", "1.234,56"): whatever the digits, it is neither
// a number nor a row here. Otherwise kOther (a line whose first field has a letter is a row).
GridSharesText GridPaste_ReadShares(std::string_view text, std::string* plain);
// The OCC option symbol a pasted field holds (blanks and double quotes around it ignored), in
// upper case; "" when it holds none. A symbol's root is padded with blanks, so the blank that
// ends other fields does not end it.
std::string GridPaste_OccSymbol(std::string_view field);

// The first delimiter of a paste: tab, line feed, carriage return, or a comma that is no
// thousands separator; 0 for none.
char GridPaste_FirstDelimiter(std::string_view text);
// The lines of a text: CR LF, CR and LF each end one.
std::vector<std::string_view> GridPaste_Lines(std::string_view text);
// A pasted number as stored: Num_ToText with 11 of the value limited to the cells' range;
// *limited tells whether the limit changed it.
std::string GridPaste_Number(const std::string& gathered, bool* limited);
// The warning after a paste that limited numbers ("" when none was).
std::string GridPaste_LimitedMessage(const std::vector<int>& rows);
