// The built-in report layouts. Columns count from the left margin; rows order the items of a
// lot's block (tenths allowed, "Val" and "Acc" follow the lot's value and accrual rows).
#include "engine/builtin_layouts.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/status.h"

namespace {

// A full setting key and its value. Values are text because one key may hold a number ("109"), a
// word ("None" hides an item) or a print format. Tables of pairs spell the key out to its end, as
// in "Column.Text.6.X", where the Line and Placed tables leave the endings to the installer.
struct Pair {
    const char* key;
    const char* value;
};

// A line of a lot's block: n".X", n".Y", n".Z".
struct Line {
    // The line's number, possibly with a sub-number: "20", "20.1" and "20.2" are three separate
    // lines. The variant tables reach a line through this number with keys such as "20.Z", so
    // renumbering a line here means changing those keys too.
    const char* n;
    // The start column. InstallCusip compares this text with "18" to find the description lines,
    // so the number must be written plainly, without spaces or leading zeros.
    const char* x;
    const char* y;
    // The template. A part in braces pairs a print format with an item's name, and text outside
    // braces is literal: "{%13s|Price.Val}" at column 109 fills columns 109 to 121.
    const char* z;
};

// A named element or column heading: name".X", name".Y", name".Format".
struct Placed {
    // The name without its group prefix. Elements are installed with an empty prefix and headings
    // with "Column.Text.", so heading "10" is stored as "Column.Text.10".
    const char* name;
    // A column number, or the word "Center" or "Right" in place of one.
    const char* x;
    const char* y;
    // For a heading this is the printed text itself, such as "Shares"; most elements have a print
    // format here, such as "Page %d".
    const char* format;
};

// The rules are cut to their columns: start plus length must stay below the start of the next
// column. Nine characters serve the 80-column layout, where a rule from 31 ends at 31 + 9 - 1 = 39
// and the next column starts at 41.
constexpr const char* kRule9 = "_________";
// From column 83 this ends at 83 + 11 - 1 = 93, just where an 11-character mean figure from the
// same column ends.
constexpr const char* kRule11 = "___________";
// A shortened description column: 18 to 29 in the 80-column layout, before the quotes at 31, and
// 32 to 43 in the CUSIP layout's IRS mode, before the quotes at 45.
constexpr const char* kRule12 = "____________";
// From column 109 this ends at 121. That is the last column of the base page, since 136 less two
// margins of 7 leaves 122 columns, 0 to 121.
constexpr const char* kRule13 = "_____________";
// A description column of middle length: 18 to 43 in the base IRS mode, before the quotes at 45,
// and 32 to 57 in the CUSIP layout, before the quotes at 59.
constexpr const char* kRule26 = "__________________________";
// The full description column of the base layout, 18 to 53, with the high/ask quotes starting at
// 55.
constexpr const char* kRule36 = "____________________________________";
// From column 32 this ends at 69, so it covers the place of the hidden high/ask column (59 to 69)
// and stops before the low/bid column at 71.
constexpr const char* kRule38 = "______________________________________";

// ---- "136 Columns, Portrait": the complete base layout -------------------------------------

constexpr Pair kBasePage[] = {
    {"Format", "Default"}, {"Landscape", "FALSE"}, {"Page.Height", "96"}, {"Page.Width", "136"},
    {"Margin.Top", "4"},   {"Margin.Bottom", "4"}, {"Margin.Left", "7"},  {"Margin.Right", "7"},
};

// Column 18 is the description column; figures end at 93 (mean), 107 (accruals) and 121
// (values).
constexpr Line kBaseLines[] = {
    {"0", "6", "0", "{%11s|Shares:+} {%s |Name}({Cusip}{; %s|Symbol})"},
    {"55", "109", "Val", "{%13s|Price.Val}"},
    {"2", "18", "2", "{Desc.Sec}"},
    {"3", "18", "3", "{Desc.Lot}"},
    {"56", "18", "4", "{Desc.Inv}"},
    {"4", "18", "5", "{Desc.Act}"},
    {"5", "18", "6", "{Acquired on %s|Acq}"},
    {"6", "18", "7", "{Source}"},
    {"7", "18", "8", "{DTD: %s |Bond.Issue}{Mat: %s |Bond.Maturity}{%s%% |Bond.Rate}"},
    {"8", "18", "9", "{Mat: %s |Mbs.Maturity}{%s%% |Mbs.Rate}{Fact: %s|Mbs.Factor}"},
    {"9", "81", "12", "{%13s|Income.Income}"},
    {"10", "18", "10", "{%-36s|Last.Date} {%11s|Last.High:+} {%11s|Last.Low:+} {Last.Type}"},
    {"11", "18", "11", "{%-36s|Next.Date} {%11s|Next.High:+} {%11s|Next.Low:+} {Next.Type}"},
    {"12", "83", "12", "{%11s|Mean.Mean}"},
    {"13", "18", "12", "{%-36s|Close.Date}             {%11s|Close.Close}"},
    {"14", "18", "14", "Accrual: {Price.Acc.Date} to {Date.Acc:-}"},
    {"15", "95", "14", "{%13s|Price.Acc.Acc}"},
    {"16", "18", "15", "Int: {Bond.Coupon} to {Date.Acc:-}"},
    {"17", "95", "15", "{%13s|Bond.Acc}"},
    {"20", "18", "16",
     "{Divi.Adj.Text:-}: {Divi.Adj.Divi} Ex: {Divi.Adj.Ex} Rec: {Divi.Adj.Rec} Pay: "
     "{Divi.Adj.Pay}"},
    {"20.1", "18", "16",
     "    Adj'd by {Divi.Adj.Curr.Rate} for {Divi.Adj.Curr.Name}-to-{Curr.Name:-} rate"},
    {"20.2", "18", "16", "    {Divi.Adj.Note}"},
    {"21", "82", "16", "+{%11s|Divi.Adj.Adj}"},
    {"21.1", "82", "16", "{ |Divi.Adj.Curr.Rate}"},
    {"21.2", "82", "16", "{ |Divi.Adj.Note}"},
    {"36", "83", "17", "{%11s|Mean.Adj}"},
    {"18", "18", "18", "{Acc.Text}"},
    {"19", "95", "18", "{%13s|Acc.Acc}"},
    {"22", "18", "19",
     "{Divi.Acc.Text:-}: {Divi.Acc.Divi} Ex: {Divi.Acc.Ex} Rec: {Divi.Acc.Rec} Pay: "
     "{Divi.Acc.Pay}"},
    {"22.1", "18", "19",
     "    Adj'd by {Divi.Acc.Curr.Rate} for {Divi.Acc.Curr.Name}-to-{Curr.Name:-} rate"},
    {"22.2", "18", "19", "    {Divi.Acc.Note}"},
    {"23", "95", "19", "{%13s|Divi.Acc.Acc}"},
    {"23.1", "95", "19", "{ |Divi.Acc.Curr.Rate}"},
    {"23.2", "95", "19", "{ |Divi.Acc.Note}"},
    {"24", "18", "20",
     "{Divi.Val.Text:-}: {Divi.Val.Divi} Ex: {Divi.Val.Ex} Rec: {Divi.Val.Rec} Pay: "
     "{Divi.Val.Pay}"},
    {"24.1", "18", "20",
     "    Adj'd by {Divi.Val.Curr.Rate} for {Divi.Val.Curr.Name}-to-{Curr.Name:-} rate"},
    {"24.2", "18", "20", "    {Divi.Val.Note}"},
    {"25", "109", "20", "{%13s|Divi.Val.Val}"},
    {"25.1", "109", "20", "{ |Divi.Val.Curr.Rate}"},
    {"25.2", "109", "20", "{ |Divi.Val.Note}"},
    {"26", "18", "21", "Int: {Mbs.Now.Date} to {Date.Acc:-}"},
    {"27", "95", "21", "{%13s|Mbs.Now.Acc}"},
    {"28", "18", "22", "Int: {Mbs.Acc.Date.Start} to {Mbs.Acc.Date.Finish}, payable {Mbs.Acc.Pay}"},
    {"29", "95", "22", "{%13s|Mbs.Acc.Acc}"},
    {"30", "18", "23",
     "Prin: {Mbs.Val.Date.Start} to {Mbs.Val.Date.Finish}, payable {Mbs.Val.Pay}"},
    {"31", "109", "23", "{%13s|Mbs.Val.Val}"},
    {"32", "18", "24", "Prin: {Mbs.Adj.Acc.Date} to {Mbs.Adj.Val.Date}"},
    {"33", "109", "24", "{%13s|Mbs.Adj.Val}"},
    {"34", "18", "25", "Prin: {Uit.Adj.Acc.Date} to {Uit.Adj.Val.Date}"},
    {"35", "109", "25", "{%13s|Uit.Adj.Val}"},
    {"37", "18", "26", "Prices for {Last.Date:-} adjusted down for dividend(s): {Last.Adj}"},
    {"38", "18", "27", "Prices for {Next.Date:-} adjusted up for dividend(s): {Next.Adj}"},
    {"39", "18", "28", "{Curr.Text.Valu}"},
    {"40", "18", "29", "{Curr.Text.Accl}"},
    {"41", "18", "30", "{Price.Info}"},
    {"42", "18", "31", "{Bond.Comment}"},
    {"43", "18", "32", "{Bond.Info}"},
    {"44", "18", "33", "{Bond.Status}"},
    {"45", "18", "33", "{Mbs.Info}"},
    {"46", "18", "34", "{Last.Info}"},
    {"47", "18", "35", "{Close.Info}"},
    {"48", "18", "35", "{Divi.Info}"},
    {"49", "18", "36", "{Split}"},
    {"50", "18", "37", "Mean is {Mean.Acc} accrual, {Mean.Val} principal"},
    {"51", "18", "38", "{Note}"},
};

// The head labels share one width, the total labels are right-aligned to 14 characters.
constexpr Placed kBaseElements[] = {
    {"Number", "0", "0", "%4d)"},
    {"Title", "Center", "0", "%s"},
    {"Head.Death", "0", "0", "Date of Death:   %s"},
    {"Head.Asof", "0", "0", "As-of Date:      %s"},
    {"Head.Gift", "0", "0", "Date of Gift:    %s"},
    {"Head.Valuation", "0", "1", "Valuation Date:  %s"},
    {"Head.Processing", "0", "2", "Processing Date: %s"},
    {"Head.Name", "Right", "0", "%s: %s"},
    {"Head.General", "Right", "1", "%s: %s"},
    {"Head.Type", "Right", "2", "Report Type: %s"},
    {"Head.Count", "Right", "3", "Number of Securities: %d"},
    {"Head.File", "Right", "4", "File ID: %s"},
    {"Foot.Page", "Center", "0", "Page %d"},
    {"Head.Disclaim", "Center", "1", "%s"},
    {"Top.Disclaim", "Center", "1", "%s"},
    {"Last.Disclaim", "Center", "1", "%s"},
    {"Bottom.Disclaim", "Center", "1", "%s"},
    {"Foot.Disclaim", "Center", "1", "%s"},
    {"Extra.Disclaim", "Center", "1", "%s"},
    {"Total.Disclaim", "0", "9", "%s"},
    {"Total.Space", "0", "0", ""},
    {"Total.Val.Line", "109", "0", kRule13},
    {"Total.Val.Text", "0", "2", "  Total Value:"},
    {"Total.Val.Val", "107", "2", "%15s"},
    {"Total.Inc.Line", "84", "0", kRule11},
    {"Total.Inc.Text", "0", "3", " Total Income:"},
    {"Total.Inc.Inc", "80", "3", "%15s"},
    {"Total.Acc.Line", "95", "0", kRule13},
    {"Total.Acc.Text", "0", "3", "Total Accrual:"},
    {"Total.Acc.Acc", "93", "3", "%15s"},
    {"Total.Total.Text", "0", "4", "        Total:"},
    {"Total.Total.Total", "15", "4", "%s"},
    {"Note.Title", "Center", "0", "Portfolio Endnotes"},
    {"Note.Text", "0", "1", "%s"},
};

// Each column has up to two rows of text (rows 0 and 1) and its rule in row 2. The variants hide,
// move and rename headings by these numbers, so a new heading needs a free number and an existing
// one must keep its own. Numbers 22 to 24 are used by the CUSIP layout for its separate shares
// column.
constexpr Placed kBaseHeadings[] = {
    {"0", "6", "0", "Shares"},        {"1", "6", "1", "or Par"},
    {"2", "6", "2", kRule11},         {"3", "18", "0", "Security"},
    {"4", "18", "1", "Description"},  {"5", "18", "2", kRule36},
    {"6", "55", "1", "High/Ask"},     {"7", "55", "2", kRule11},
    {"8", "67", "1", "Low/Bid"},      {"9", "67", "2", kRule11},
    {"10", "83", "0", "Mean and/or"}, {"11", "83", "1", "Adjustments"},
    {"12", "83", "2", kRule11},       {"13", "95", "0", "Div and Int"},
    {"14", "95", "1", "Accruals"},    {"15", "95", "2", kRule13},
    {"16", "109", "0", "Security"},   {"17", "109", "1", "Value"},
    {"18", "109", "2", kRule13},
};

// Leaves out the high/ask heading (6 and 7) and the accruals heading (13 to 15). The low/bid
// column then carries the close, and the mean column the indicated income. Rules 9 and 12 are not
// listed because both columns stay where they are.
constexpr Pair kBaseApr[] = {
    {"Column.Text.6.X", "None"},
    {"Column.Text.7.X", "None"},
    {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"},
    {"Column.Text.8.Format", "Close"},
    {"Column.Text.10.Format", "Indicated"},
    {"Column.Text.11.Format", "Income"},
};

// Apart from shares and description, just the former low/bid column, now "Price", and the value
// column keep their headings. A column is hidden by all its parts: text rows and rule are separate
// entries, so leaving out number 12 would print a rule with nothing above it.
constexpr Pair kBaseCst[] = {
    {"Column.Text.6.X", "None"},  {"Column.Text.7.X", "None"},  {"Column.Text.10.X", "None"},
    {"Column.Text.11.X", "None"}, {"Column.Text.12.X", "None"}, {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"}, {"Column.Text.15.X", "None"}, {"Column.Text.8.Format", "Price"},
};

// The mean column keeps its rule (12), and its two-row heading shrinks to one word. Row 0 (10) is
// hidden and row 1 (11) renamed, so "Mean" stands directly above the rule.
constexpr Pair kBaseDst[] = {
    {"Column.Text.10.X", "None"}, {"Column.Text.13.X", "None"},      {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"}, {"Column.Text.11.Format", "Mean"},
};

// Each lot's comparison with the return: lines of their own under the lot's block, in the
// description column, where any amount fits whole.
constexpr Pair kIrsLotLines[] = {
    {"90.X", "18"},
    {"90.Y", "39"},
    {"90.Z", "Return Accrual: {%s|Irs.Acc.Acc} ({Irs.Acc.Diff} diff.)"},
    {"91.X", "18"},
    {"91.Y", "40"},
    {"91.Z", "Return Value: {%s|Irs.Val.Val} ({Irs.Val.Diff} diff.)"},
    {"92.X", "None"},
    {"93.X", "None"},
};

// IRS mode narrows the columns: the value and accrual figures share the column at 81. The
// return's figures and the differences have no columns of their own (15-character amounts do
// not fit beside them): each lot's comparison takes lines of its own under the lot, and the
// totals' comparison lines of their own under the totals, where any amount fits whole.
constexpr Pair kBaseIrs[] = {
    {"Format", "Small"},
    {"Column.Text.6.X", "45"},
    {"Column.Text.7.X", "45"},
    {"Column.Text.8.X", "57"},
    {"Column.Text.9.X", "57"},
    {"Column.Text.10.X", "69"},
    {"Column.Text.11.X", "69"},
    {"Column.Text.12.X", "69"},
    {"Column.Text.13.X", "81"},
    {"Column.Text.13.Format", "QMK"},
    {"Column.Text.14.X", "81"},
    {"Column.Text.14.Format", "Value/Accrual"},
    {"Column.Text.15.X", "81"},
    {"Column.Text.16.X", "None"},
    {"Column.Text.17.X", "None"},
    {"Column.Text.18.X", "None"},
    {"Column.Text.5.Format", kRule26},
    {"10.Z", "{%-26s|Last.Date} {%11s|Last.High:+} {%11s|Last.Low:+} {Last.Type}"},
    {"11.Z", "{%-26s|Next.Date} {%11s|Next.High:+} {%11s|Next.Low:+} {Next.Type}"},
    {"55.X", "81"},
    {"15.X", "81"},
    {"17.X", "81"},
    {"19.X", "81"},
    {"23.X", "81"},
    {"23.1.X", "81"},
    {"23.2.X", "81"},
    {"25.X", "81"},
    {"25.1.X", "81"},
    {"25.2.X", "81"},
    {"27.X", "81"},
    {"29.X", "81"},
    {"31.X", "81"},
    {"33.X", "81"},
    {"35.X", "81"},
    {"12.X", "69"},
    {"36.X", "69"},
    {"21.X", "68"},
    {"21.1.X", "68"},
    {"21.2.X", "68"},
    {"Total.Val.Text.Format", "Value:"},
    {"Total.Acc.Text.Format", "Accrual:"},
    {"Total.Total.Text.Format", "Total:"},
    {"Total.Val.Line.X", "81"},
    {"Total.Acc.Line.X", "None"},
    {"Total.Val.Val.X", "79"},
    {"Total.Acc.Acc.X", "79"},
    {"Total.Total.Total.X", "79"},
    {"Total.Total.Total.Format", "%15s"},
    {"Total.Irs.Val.Val.Line.X", "None"},
    {"Total.Irs.Val.Val.Text.X", "0"},
    {"Total.Irs.Val.Val.Text.Y", "5"},
    {"Total.Irs.Val.Val.Text.Format", "Return Value:"},
    {"Total.Irs.Val.Val.X", "79"},
    {"Total.Irs.Val.Val.Y", "5"},
    {"Total.Irs.Val.Val.Format", "%15s"},
    {"Total.Irs.Acc.Acc.Text.X", "0"},
    {"Total.Irs.Acc.Acc.Text.Y", "6"},
    {"Total.Irs.Acc.Acc.Text.Format", "Return Accrual:"},
    {"Total.Irs.Acc.Acc.X", "79"},
    {"Total.Irs.Acc.Acc.Y", "6"},
    {"Total.Irs.Acc.Acc.Format", "%15s"},
    {"Total.Irs.Total.Text.X", "0"},
    {"Total.Irs.Total.Text.Y", "7"},
    {"Total.Irs.Total.Text.Format", "Return Total:"},
    {"Total.Irs.Total.X", "79"},
    {"Total.Irs.Total.Y", "7"},
    {"Total.Irs.Total.Format", "%15s"},
    {"Total.Irs.Val.Diff.Line.X", "None"},
    {"Total.Irs.Val.Diff.Text.X", "0"},
    {"Total.Irs.Val.Diff.Text.Y", "8"},
    {"Total.Irs.Val.Diff.Text.Format", "Value Diff.:"},
    {"Total.Irs.Val.Diff.X", "79"},
    {"Total.Irs.Val.Diff.Y", "8"},
    {"Total.Irs.Val.Diff.Format", "%15s"},
    {"Total.Irs.Acc.Diff.Text.X", "0"},
    {"Total.Irs.Acc.Diff.Text.Y", "9"},
    {"Total.Irs.Acc.Diff.Text.Format", "Accrual Diff.:"},
    {"Total.Irs.Acc.Diff.X", "79"},
    {"Total.Irs.Acc.Diff.Y", "9"},
    {"Total.Irs.Acc.Diff.Format", "%15s"},
    {"Total.Irs.Total.Diff.Text.X", "0"},
    {"Total.Irs.Total.Diff.Text.Y", "10"},
    {"Total.Irs.Total.Diff.Text.Format", "Total Diff.:"},
    {"Total.Irs.Total.Diff.X", "79"},
    {"Total.Irs.Total.Diff.Y", "10"},
    {"Total.Irs.Total.Diff.Format", "%15s"},
    {"Total.Disclaim.Y", "12"},
};

// Height drops from 96 to 55 rows while the width of 136 is not touched, so the column positions
// of a portrait layout hold here as well. The plain landscape layout consists of these entries
// alone, and the simple one adds them to kSimple.
constexpr Pair kLandscape[] = {
    {"Landscape", "TRUE"},
    {"Page.Height", "55"},
};

// ---- "(Simple)": one figure column (109), no quote lines, only the grand total -------------

constexpr Pair kSimple[] = {
    {"10.X", "None"},
    {"11.X", "None"},
    {"12.Y", "0"},
    {"15.X", "109"},
    {"17.X", "109"},
    {"19.X", "109"},
    {"23.X", "109"},
    {"23.1.X", "109"},
    {"23.2.X", "109"},
    {"27.X", "109"},
    {"29.X", "109"},
    {"Total.Val.Line.X", "None"},
    {"Total.Val.Text.X", "None"},
    {"Total.Val.Val.X", "None"},
    {"Total.Acc.Line.X", "None"},
    {"Total.Acc.Text.X", "None"},
    {"Total.Acc.Acc.X", "None"},
    {"Total.Total.Text.X", "None"},
    {"Total.Total.Total.X", "107"},
    {"Total.Total.Total.Y", "2"},
    {"Total.Total.Total.Format", "%15s"},
    {"Column.Text.6.X", "None"},
    {"Column.Text.7.X", "None"},
    {"Column.Text.8.X", "None"},
    {"Column.Text.9.X", "None"},
    {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"},
};

// Distribution totals have no grand total: the value total figure prints instead.
constexpr Pair kSimpleDst[] = {
    {"Total.Val.Val.X", "107"},
};

// Appraisal and cost basis show the close or price column and print the value total beside
// the income total.
constexpr Pair kSimpleAprCst[] = {
    {"Column.Text.8.X", "67"},  {"Column.Text.9.X", "67"}, {"Total.Inc.Text.X", "None"},
    {"Total.Val.Val.X", "107"}, {"Total.Inc.Inc.Y", "2"},
};

// kSimple puts the accrual figures at 109 and hides headings 13 to 15, so this table has to name
// them again to bring them to 81. Figures and totals still line up: 13 characters from 81 and 15
// characters from 79 both end at 93. Of the comparison totals just the sums remain, moved up from
// rows 7 and 10 to rows 3 and 4, right below the grand total that kSimple prints in row 2.
constexpr Pair kSimpleIrs[] = {
    {"Format", "Small"},
    {"Column.Text.13.X", "81"},
    {"Column.Text.13.Format", "QMK"},
    {"Column.Text.14.X", "81"},
    {"Column.Text.14.Format", "Value/Accrual"},
    {"Column.Text.15.X", "81"},
    {"Column.Text.15.Format", kRule13},
    {"15.X", "81"},
    {"17.X", "81"},
    {"19.X", "81"},
    {"23.X", "81"},
    {"23.1.X", "81"},
    {"23.2.X", "81"},
    {"27.X", "81"},
    {"29.X", "81"},
    {"Total.Total.Total.X", "79"},
    {"Total.Irs.Val.Val.Text.X", "None"},
    {"Total.Irs.Val.Val.X", "None"},
    {"Total.Irs.Acc.Acc.Text.X", "None"},
    {"Total.Irs.Acc.Acc.X", "None"},
    {"Total.Irs.Val.Diff.Text.X", "None"},
    {"Total.Irs.Val.Diff.X", "None"},
    {"Total.Irs.Acc.Diff.Text.X", "None"},
    {"Total.Irs.Acc.Diff.X", "None"},
    {"Total.Irs.Total.Text.Y", "3"},
    {"Total.Irs.Total.Y", "3"},
    {"Total.Irs.Total.Diff.Text.Y", "4"},
    {"Total.Irs.Total.Diff.Y", "4"},
};

// ---- "(CUSIP)": the identifier leads line 0, the description column moves to 32 -------------

constexpr Pair kCusipHead[] = {
    {"Format", "Small"},
    {"0.Z", "{%-13s|Cusip} {%11s|Shares:+} {%s |Name}{(%s)|Symbol}"},
};

// After the description lines (every base line at 18 moves to 32).
constexpr Pair kCusipTail[] = {
    {"10.Z", "{%-26s|Last.Date} {%11s|Last.High:+} {%11s|Last.Low:+} {Last.Type}"},
    {"11.Z", "{%-26s|Next.Date} {%11s|Next.High:+} {%11s|Next.Low:+} {Next.Type}"},
    {"13.Z", "{%-26s|Close.Date}             {%11s|Close.Close}"},
    {"Column.Text.0.X", "None"},
    {"Column.Text.1.Format", "Identifier"},
    {"Column.Text.2.Format", kRule13},
    {"Column.Text.3.X", "32"},
    {"Column.Text.4.X", "32"},
    {"Column.Text.5.X", "32"},
    {"Column.Text.5.Format", kRule26},
    {"Column.Text.6.X", "59"},
    {"Column.Text.7.X", "59"},
    {"Column.Text.8.X", "71"},
    {"Column.Text.9.X", "71"},
    {"Column.Text.22.X", "20"},
    {"Column.Text.22.Y", "0"},
    {"Column.Text.22.Format", "Shares"},
    {"Column.Text.23.X", "20"},
    {"Column.Text.23.Y", "1"},
    {"Column.Text.23.Format", "or Par"},
    {"Column.Text.24.X", "20"},
    {"Column.Text.24.Y", "2"},
    {"Column.Text.24.Format", kRule11},
};

// IRS mode: the base IRS columns (45, 57, 69, 81, 95, 109) with the description cut to 12.
constexpr Pair kCusipIrs[] = {
    {"Format", "Tiny"},
    {"20.Z", "{Divi.Adj.Divi} E:{Divi.Adj.Ex} R:{Divi.Adj.Rec} P:{Divi.Adj.Pay}"},
    {"22.Z", "{Divi.Acc.Divi} E:{Divi.Acc.Ex} R:{Divi.Acc.Rec} P:{Divi.Acc.Pay}"},
    {"24.Z", "{Divi.Val.Divi} E:{Divi.Val.Ex} R:{Divi.Val.Rec} P:{Divi.Val.Pay}"},
    {"10.Z", "{%-12s|Last.Date} {%11s|Last.High:+} {%11s|Last.Low:+} {Last.Type}"},
    {"11.Z", "{%-12s|Next.Date} {%11s|Next.High:+} {%11s|Next.Low:+} {Next.Type}"},
    {"13.Z", "{%-12s|Close.Date}             {%11s|Close.Close}"},
    {"Column.Text.5.Format", kRule12},
    {"Column.Text.6.X", "45"},
    {"Column.Text.7.X", "45"},
    {"Column.Text.8.X", "57"},
    {"Column.Text.9.X", "57"},
    {"90.X", "32"},
    {"91.X", "32"},
};

// Hides the accruals heading alone; the quote headings that kCusipTail places at 59 and 71 are not
// changed.
constexpr Pair kCusipDst[] = {
    {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"},
};

// The description rule runs on over the hidden high/ask column.
constexpr Pair kCusipApr[] = {
    {"Column.Text.6.X", "None"},  {"Column.Text.7.X", "None"},  {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"}, {"Column.Text.15.X", "None"}, {"Column.Text.5.Format", kRule38},
};

// Added to the landscape section after the portrait entries were copied into it. "Format" repeats
// the copied value, so it must be changed together with the one in kCusipHead.
constexpr Pair kCusipLandscape[] = {
    {"State", "136x55-Landscape"},
    {"Landscape", "TRUE"},
    {"Page.Height", "55"},
    {"Format", "Small"},
};

// ---- "80 Columns, Portrait": 10-character columns ending at 39, 49, 59, 69 and 79 ---------

constexpr Pair k80[] = {
    {"Format", "Small"},
    {"Page.Width", "80"},
    {"Page.Height", "66"},
    {"Margin.Top", "3"},
    {"Margin.Bottom", "3"},
    {"Margin.Left", "0"},
    {"Margin.Right", "0"},
    {"9.X", "47"},
    {"12.X", "49"},
    {"36.X", "49"},
    {"21.X", "48"},
    {"21.1.X", "48"},
    {"21.2.X", "48"},
    {"15.X", "57"},
    {"17.X", "57"},
    {"19.X", "57"},
    {"23.X", "57"},
    {"23.1.X", "57"},
    {"23.2.X", "57"},
    {"27.X", "57"},
    {"29.X", "57"},
    {"55.X", "67"},
    {"25.X", "67"},
    {"25.1.X", "67"},
    {"25.2.X", "67"},
    {"31.X", "67"},
    {"33.X", "67"},
    {"35.X", "67"},
    {"10.Z", "{%-12s|Last.Date} {%9s|Last.High:+} {%9s|Last.Low:+} {Last.Type}"},
    {"11.Z", "{%-12s|Next.Date} {%9s|Next.High:+} {%9s|Next.Low:+} {Next.Type}"},
    {"13.Z", "{%-12s|Close.Date}           {%9s|Close.Close}"},
    {"20.Z", "{Divi.Adj.Divi} E {Divi.Adj.Ex} R {Divi.Adj.Rec} P {Divi.Adj.Pay}"},
    {"22.Z", "{Divi.Acc.Divi} E {Divi.Acc.Ex} R {Divi.Acc.Rec} P {Divi.Acc.Pay}"},
    {"24.Z", "{Divi.Val.Divi} E {Divi.Val.Ex} R {Divi.Val.Rec} P {Divi.Val.Pay}"},
    {"Column.Text.5.Format", kRule12},
    {"Column.Text.6.X", "31"},
    {"Column.Text.7.X", "31"},
    {"Column.Text.7.Format", kRule9},
    {"Column.Text.8.X", "41"},
    {"Column.Text.9.X", "41"},
    {"Column.Text.9.Format", kRule9},
    {"Column.Text.10.X", "51"},
    {"Column.Text.10.Format", "Mean &/or"},
    {"Column.Text.11.X", "51"},
    {"Column.Text.11.Format", "Adj'ments"},
    {"Column.Text.12.X", "51"},
    {"Column.Text.12.Format", kRule9},
    {"Column.Text.13.X", "61"},
    {"Column.Text.13.Format", "Div & Int"},
    {"Column.Text.14.X", "61"},
    {"Column.Text.15.X", "61"},
    {"Column.Text.15.Format", kRule9},
    {"Column.Text.16.X", "71"},
    {"Column.Text.17.X", "71"},
    {"Column.Text.18.X", "71"},
    {"Column.Text.18.Format", kRule9},
    {"Total.Inc.Line.X", "51"},
    {"Total.Inc.Line.Format", kRule9},
    {"Total.Inc.Inc.X", "45"},
    {"Total.Acc.Line.X", "61"},
    {"Total.Acc.Line.Format", kRule9},
    {"Total.Acc.Acc.X", "55"},
    {"Total.Val.Line.X", "71"},
    {"Total.Val.Line.Format", kRule9},
    {"Total.Val.Val.X", "65"},
};

// The 80-column layout sets the heading columns itself, so its variants repeat the base
// variants' hiding and renaming where the layout would otherwise win.
constexpr Pair k80Apr[] = {
    {"Column.Text.6.X", "None"},         {"Column.Text.7.X", "None"},
    {"Column.Text.13.X", "None"},        {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"},        {"Column.Text.10.Format", "Indicated"},
    {"Column.Text.11.Format", "Income"},
};

// Holds the columns hidden by kBaseCst, whose positions k80 sets anew. The "Price" text of heading
// 8 is not repeated, because k80 moves that heading without giving it a text.
constexpr Pair k80Cst[] = {
    {"Column.Text.6.X", "None"},  {"Column.Text.7.X", "None"},  {"Column.Text.10.X", "None"},
    {"Column.Text.11.X", "None"}, {"Column.Text.12.X", "None"}, {"Column.Text.13.X", "None"},
    {"Column.Text.14.X", "None"}, {"Column.Text.15.X", "None"},
};

// The same entries as kBaseDst. k80 sets each of these five keys itself, the four positions and
// the text "Adj'ments" of heading 11, so each one is needed again here. A change to kBaseDst
// belongs here too.
constexpr Pair k80Dst[] = {
    {"Column.Text.10.X", "None"}, {"Column.Text.13.X", "None"},      {"Column.Text.14.X", "None"},
    {"Column.Text.15.X", "None"}, {"Column.Text.11.Format", "Mean"},
};

// No room for return and difference columns: the returns print as text lines, the
// differences as total rows below the totals.
constexpr Pair k80Irs[] = {
    {"Column.Text.14.Format", "Accruals"}, {"Column.Text.16.Format", "Security"},
    {"Column.Text.17.Format", "Value"},    {"Column.Text.19.X", "None"},
    {"Column.Text.20.X", "None"},          {"Column.Text.21.X", "None"},
    {"Column.Text.22.X", "None"},          {"Column.Text.23.X", "None"},
    {"Column.Text.24.X", "None"},          {"Column.Text.25.X", "None"},
    {"Column.Text.26.X", "None"},          {"Column.Text.27.X", "None"},
    {"Column.Text.28.X", "None"},          {"Column.Text.29.X", "None"},
    {"Column.Text.30.X", "None"},          {"Total.Total.Total.X", "15"},
    {"Total.Total.Total.Format", "%s"},    {"Total.Irs.Val.Val.Line.X", "None"},
    {"Total.Irs.Val.Val.Text.X", "None"},  {"Total.Irs.Val.Val.X", "None"},
    {"Total.Irs.Acc.Acc.Text.X", "None"},  {"Total.Irs.Acc.Acc.X", "None"},
    {"Total.Irs.Total.Text.X", "None"},    {"Total.Irs.Total.X", "None"},
    {"Total.Irs.Val.Diff.Line.X", "None"}, {"Total.Irs.Val.Diff.Text.X", "0"},
    {"Total.Irs.Val.Diff.Text.Y", "5"},    {"Total.Irs.Val.Diff.Text.Format", "Value Diff.:"},
    {"Total.Irs.Val.Diff.X", "15"},        {"Total.Irs.Val.Diff.Y", "5"},
    {"Total.Irs.Val.Diff.Format", "%s"},   {"Total.Irs.Acc.Diff.Text.X", "0"},
    {"Total.Irs.Acc.Diff.Text.Y", "6"},    {"Total.Irs.Acc.Diff.Text.Format", "Accrual Diff.:"},
    {"Total.Irs.Acc.Diff.X", "15"},        {"Total.Irs.Acc.Diff.Y", "6"},
    {"Total.Irs.Acc.Diff.Format", "%s"},   {"Total.Irs.Total.Diff.Text.X", "0"},
    {"Total.Irs.Total.Diff.Text.Y", "7"},  {"Total.Irs.Total.Diff.Text.Format", "Total Diff.:"},
    {"Total.Irs.Total.Diff.X", "15"},      {"Total.Irs.Total.Diff.Y", "7"},
    {"Total.Irs.Total.Diff.Format", "%s"},
};

// ---- Field formats --------------------------------------------------------------------------

constexpr Pair kFormat[] = {
    {"Zero", "0.00"},
    {"NA", "N/A"},
};

// Print formats by item name, the names used in the line templates. Quotes get five decimals and
// means six, so the midpoint of two quotes prints in full: 10.12345 and 10.12346 give 10.123455.
// "%g" drops trailing zeros, so a rate of 0.5 prints as "0.5", where "%f" would print "0.500000".
constexpr Pair kFormatDefault[] = {
    {"Bond.Rate", "%s"},          {"Mbs.Factor", "%s"},         {"Divi.Acc.Divi", "%s"},
    {"Divi.Val.Divi", "%s"},      {"Mbs.Rate", "%.3f"},         {"Last.High", "%.5f"},
    {"Last.Low", "%.5f"},         {"Next.High", "%.5f"},        {"Next.Low", "%.5f"},
    {"Close.Close", "%.5f"},      {"Mean.Mean", "%.6f"},        {"Mean.Adj", "%.6f"},
    {"Divi.Adj.Divi", "%f"},      {"Divi.Adj.Adj", "%3f"},      {"Mbs.Adj.Val", "%13s"},
    {"Uit.Adj.Val", "%13s"},      {"Mean.Acc", "%g"},           {"Mean.Val", "%g"},
    {"Last.Adj", "%g"},           {"Next.Adj", "%g"},           {"Nation.Acc.Rate", "%g"},
    {"Nation.Val.Rate", "%g"},    {"Divi.Adj.Curr.Rate", "%g"}, {"Divi.Acc.Curr.Rate", "%g"},
    {"Divi.Val.Curr.Rate", "%g"},
};

// Date options are date layout codes: 12 month/day, 5 month/day/two-digit year.
constexpr Pair kFormatSmall[] = {
    {"Divi.Adj.Ex.Option", "12"},  {"Divi.Adj.Rec.Option", "12"}, {"Divi.Acc.Ex.Option", "12"},
    {"Divi.Acc.Rec.Option", "12"}, {"Divi.Val.Ex.Option", "12"},  {"Divi.Val.Rec.Option", "12"},
    {"Divi.Adj.Pay.Option", "5"},  {"Divi.Acc.Pay.Option", "5"},  {"Divi.Val.Pay.Option", "5"},
};

// Installed in addition to kFormatSmall for the tiny format, which kCusipIrs selects. Its quote
// lines leave 12 characters for the date, and code 5 needs at most eight, as in "12/31/99".
constexpr Pair kFormatTinyDates[] = {
    {"Last.Date.Option", "5"},
    {"Next.Date.Option", "5"},
    {"Close.Date.Option", "5"},
};

// ---- Installing -----------------------------------------------------------------------------

std::string Section(const char* layout, const char* suffix = "") {
    // The suffix brings its own dot: "80 Columns, Portrait" with ".Irs" gives "Report.80 Columns,
    // Portrait.Irs". An empty suffix names the layout's own section.
    return std::string("Report.") + layout + suffix;
}

// Stores defaults and remembers the first failure, so an installer runs to its end and then
// reports it.
class Installer {
public:
    // The one place where a default is stored; the other methods all end here, so no failure can
    // bypass ok_.
    void Put(const std::string& section, const std::string& key, const char* value) {
        // Any result but 1 counts as a failure. Each call installs a single entry, so a failure
        // does not keep the entries after it from being tried, and ok_ is never set back to true.
        if (Setting_InstallDefaults(section.c_str(), {{key.c_str(), value}}) != 1) ok_ = false;
    }

    // Entries go in one by one in table order, under the same section.
    void Put(const std::string& section, std::span<const Pair> pairs) {
        for (const Pair& pair : pairs) Put(section, pair.key, pair.value);
    }

    // Makes three settings of each line. Line "55" of the base layout becomes "55.X" = "109",
    // "55.Y" = "Val" and "55.Z" = "{%13s|Price.Val}".
    void PutLines(const std::string& section, std::span<const Line> lines) {
        for (const Line& line : lines) {
            // Copied into a string so that the endings can be appended; a sub-number simply stays
            // in front, as in "20.1.X".
            const std::string n = line.n;
            Put(section, n + ".X", line.x);
            Put(section, n + ".Y", line.y);
            Put(section, n + ".Z", line.z);
        }
    }

    // Like PutLines, but with a prefix before the name and the text stored under ".Format". With
    // the prefix "Column.Text.", heading "0" becomes "Column.Text.0.X", "Column.Text.0.Y" and
    // "Column.Text.0.Format".
    void PutPlaced(const std::string& section, const char* prefix, std::span<const Placed> items) {
        for (const Placed& item : items) {
            const std::string name = std::string(prefix) + item.name;
            Put(section, name + ".X", item.x);
            Put(section, name + ".Y", item.y);
            // An empty format is stored as well, as for "Total.Space", so the key exists with an
            // empty value.
            Put(section, name + ".Format", item.format);
        }
    }

    // Installs every entry of the source section's defaults under the target. Only the main
    // layer is read: a user's override of the source must not become the target's default.
    void Copy(const std::string& source, const std::string& target) {
        // Holds copies of the texts, so that nothing points into the settings once the lock is
        // released and Put starts to add entries.
        std::vector<std::pair<std::string, std::string>> entries;
        {
            // The lock covers the search and the reading, and ends with this block, before the
            // first Put. Calling Put inside the block would change the settings while their
            // entries are being walked.
            auto lock = Setting_Lock();
            const PrefSection* from =
                Pref_FindSection(Setting_GetLayer(SettingLayer::kMain), source.c_str());
            // A source section that does not exist copies nothing and does not count as a failure.
            if (from != nullptr) {
                for (const auto& entry : from->entries)
                    entries.emplace_back(entry->key, entry->value);
            }
        }
        // Goes through Put like the tables do, so a failed copy also shows in ok().
        for (const auto& [key, value] : entries) Put(target, key, value.c_str());
    }

    // Meaningful once all installers have run, since it tells whether any single entry failed but
    // not which one.
    bool ok() const { return ok_; }

private:
    // Starts as true and can only fall to false.
    bool ok_ = true;
};

// Stores the complete layout and its four variants. The other layouts list mostly differences from
// this one, so a key removed here may leave them without a value that they do not set themselves.
void InstallBase(Installer& in) {
    const std::string base = Section(kLayoutBaseName);
    in.Put(base, kBasePage);
    in.PutLines(base, kBaseLines);
    // The empty prefix keeps the element names as they are, such as "Head.Name.X".
    in.PutPlaced(base, "", kBaseElements);
    // The prefix keeps the heading numbers apart from the line numbers: without it, heading "10"
    // and line "10" would both be stored as "10.X".
    in.PutPlaced(base, "Column.Text.", kBaseHeadings);
    in.Put(Section(kLayoutBaseName, ".Apr"), kBaseApr);
    in.Put(Section(kLayoutBaseName, ".Cst"), kBaseCst);
    in.Put(Section(kLayoutBaseName, ".Dst"), kBaseDst);
    in.Put(Section(kLayoutBaseName, ".Irs"), kBaseIrs);
    // The lot comparison is a table of its own because the 80-column layout installs it too. Its
    // numbers, 90 to 93, do not occur in kBaseIrs, so the two tables do not collide within the
    // section.
    in.Put(Section(kLayoutBaseName, ".Irs"), kIrsLotLines);
}

// Serves the portrait and the landscape form with the same tables, so a change to a simple table
// reaches both. Layout is the name without "Report.", which Section adds.
void InstallSimple(Installer& in, const char* layout, bool landscape) {
    in.Put(Section(layout), kSimple);
    // Goes into the same section as kSimple. The two tables have no key in common, so their order
    // does not matter.
    if (landscape) in.Put(Section(layout), kLandscape);
    in.Put(Section(layout, ".Dst"), kSimpleDst);
    in.Put(Section(layout, ".Apr"), kSimpleAprCst);
    // Appraisal and cost basis share one table but need a section each, since a section belongs to
    // a single variant.
    in.Put(Section(layout, ".Cst"), kSimpleAprCst);
    in.Put(Section(layout, ".Irs"), kSimpleIrs);
}

// The sections that InstallCusip fills for the portrait form, with "" for the layout itself. A
// variant added there must be added here as well, or the landscape form goes without it. Cost
// basis has no CUSIP section, so ".Cst" is not listed.
constexpr const char* kCusipSuffixes[] = {"", ".Irs", ".Dst", ".Apr"};

// Fills the portrait sections from the tables first and then derives the landscape sections from
// what was stored.
void InstallCusip(Installer& in) {
    const char* portrait = "136 Columns, Portrait (CUSIP)";
    const std::string section = Section(portrait);
    in.Put(section, kCusipHead);
    for (const Line& line : kBaseLines) {
        // Compares as a string, because == on two char pointers would compare addresses. Line "2"
        // at 18 gets "2.X" = "32", while line "55" at 109 gets no entry here.
        if (std::string(line.x) == "18") in.Put(section, std::string(line.n) + ".X", "32");
    }
    // The quote templates must agree with the headings set in the same table: from 32, 26
    // characters of date and a space lead to 59 for the high, and 11 more and a space to 71 for
    // the low.
    in.Put(section, kCusipTail);
    in.Put(Section(portrait, ".Irs"), kCusipIrs);
    in.Put(Section(portrait, ".Dst"), kCusipDst);
    in.Put(Section(portrait, ".Apr"), kCusipApr);

    const char* landscape = "136 Columns, Landscape (CUSIP)";
    for (const char* suffix : kCusipSuffixes) {
        // Has to follow the four portrait installs above, because Copy reads the stored sections
        // and would find nothing earlier.
        in.Copy(Section(portrait, suffix), Section(landscape, suffix));
    }
    // Turns the copied layout into landscape; this goes to the layout's own section, and the
    // copied variants need no change.
    in.Put(Section(landscape), kCusipLandscape);
}

// Fills the narrow layout, which has no margins and so uses columns 0 to 79. Figures keep the
// 13-character field of the base templates but start further left: the value figure from 67 and
// its 9-character rule from 71 both end at 79.
void Install80(Installer& in) {
    const char* layout = "80 Columns, Portrait";
    // Quote lines and headings have to move together: from 18, 12 characters of date and a space
    // lead to the high at 31, and 9 more and a space to the low at 41.
    in.Put(Section(layout), k80);
    in.Put(Section(layout, ".Apr"), k80Apr);
    in.Put(Section(layout, ".Cst"), k80Cst);
    in.Put(Section(layout, ".Dst"), k80Dst);
    // The difference totals take rows 5 to 7, below the grand total in row 4. Their longest label,
    // "Accrual Diff.:", has 14 characters and fills columns 0 to 13, so the figures can start at
    // 15.
    in.Put(Section(layout, ".Irs"), k80Irs);
    // Adds the return lines of each lot. They start at column 18, which is the description column
    // in this layout too, so the shared table fits unchanged.
    in.Put(Section(layout, ".Irs"), kIrsLotLines);
}

// Fills the sections for the field formats. The "Format" entry of a layout or variant holds the
// last part of one of these names (Default, Small or Tiny), so a new name there needs a section
// here.
void InstallFormats(Installer& in) {
    in.Put("Format", kFormat);
    in.Put("Format.Default", kFormatDefault);
    in.Put("Format.Small", kFormatSmall);
    // Tiny receives the whole small table and then the quote dates, so a change to kFormatSmall
    // applies to both formats.
    in.Put("Format.Tiny", kFormatSmall);
    in.Put("Format.Tiny", kFormatTinyDates);
}

}  // namespace

// Installs the layouts in one pass and reports one result. Base, plain landscape, 80-column layout
// and formats are installed for either kind of set; the simple and CUSIP layouts come with kAll
// only. Each layout writes to sections of its own, so their order here can change, as long as the
// check comes last.
StatusCode Layouts_InstallDefaults(LayoutSet set) {
    Installer in;
    InstallBase(in);
    // No variant sections are stored under this name, just the two page entries.
    in.Put(Section("136 Columns, Landscape"), kLandscape);
    if (set == LayoutSet::kAll) {
        InstallSimple(in, "136 Columns, Portrait (Simple)", false);
        InstallSimple(in, "136 Columns, Landscape (Simple)", true);
        InstallCusip(in);
    }
    Install80(in);
    InstallFormats(in);
    // Checked once at the end, so one failed entry does not stop the rest. Nothing is taken back
    // on failure: the entries that were stored stay in the settings, and the caller gets
    // kStatusNoMemory whichever entry failed.
    if (!in.ok()) {
        Log_Write(3, "DEFAULTS: report layouts could not be installed");
        return kStatusNoMemory;
    }
    return kStatusOk;
}
