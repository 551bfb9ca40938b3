// The rows of the administrator's option pages, as tables: for each row its control id, label,
// setting, the application indexes that show it and how its value is read and written. The page
// classes run these tables; `qmkdev admin sheet` prints them.
//
// A row is read from the settings layers when its page is first shown and written on OK, so a
// value equal to the layer beneath is not stored again. Rows an index does not show are hidden
// and not written. A list setting whose stored value is not in its list is kept as stored.
#pragma once

#include <string>
#include <vector>

// How a row shows and stores its value.
enum class AdminRowKind {
    kHeading,    // a heading over the rows below it; no setting
    kNoYes,      // "No"/"Yes", stored as a boolean
    kIndexList,  // a list stored as the chosen position
    kTextList,   // a list stored as the chosen text
    kInteger,    // a number field
    kText,       // a text field
    kPath,       // a folder combo; section/"Path" read unexpanded
    kPrice,      // a billing price; today's maker price typed in removes the key
    kUnused,     // shown by no index and never stored
};

// Row flags.
enum AdminRowFlag : unsigned {
    kRowAsText = 0x1,        // a number stored as the typed text
    kRowAlwaysHidden = 0x2,  // filled and stored but never shown
    kRowProxy = 0x4,         // shown while the proxy type is not "None"
    kRowCustom = 0x10,       // import groups, shown by the import type's options
    kRowFixed = 0x20,
    kRowFields = 0x40,
};

using AdminNameList = const char* const* (*)();

struct AdminOptionRow {
    int id;
    const char* label;  // null: a further field of the row above
    int label_id;       // the label's control id; 0 gives it one of its own
    const char* section;
    const char* key;
    AdminRowKind kind;
    unsigned indexes;  // bit i: shown for application index i
    AdminNameList names = nullptr;
    int minimum = 0;
    int maximum = 0;
    int length = 0;
    const char* default_text = "";
    unsigned flags = 0;
    int text_kind = 3;  // CControlString kind of text rows
    int bill_code = 0;  // price rows: the charge code and flags of Bill_GetMakerPrice
    int bill_flags = 0;
};

enum class AdminPageKind { kMain, kCalc, kComm, kImport, kExport, kReport, kBill };

struct AdminOptionPage {
    AdminPageKind kind;
    int template_id;
    const char* caption;
    unsigned indexes;  // bit i: added to the sheet of application index i
    std::vector<AdminOptionRow> rows;
};

// The page of that kind.
const AdminOptionPage& Admin_OptionPage(AdminPageKind kind);

// The pages of the sheet of an application index, in the order they are added; empty outside
// 0 to 3.
std::vector<const AdminOptionPage*> Admin_SheetPages(int index);

// True when the index shows the row (rows shown or hidden at run time count as shown).
bool Admin_RowShown(const AdminOptionRow& row, int index);

// The Billing page's price rows follow each other without gaps from 39 vertical dialog units,
// 15 apart: the row's top for the index, or -1 for a row that is not a shown price row.
int Admin_PriceRowTop(const AdminOptionPage& page, const AdminOptionRow& row, int index);

// The sheet as `qmkdev admin sheet` prints it: each page's caption on a line, then per shown
// row "\t<id>\t<section>\t<key>" and for price rows "\t<top>".
std::string Admin_DescribeSheet(int index);

// The text of today's maker price of a price row: the shortest of "%.2f", "%.1f", "%.0f" that
// gives the same amount, at most 5 characters.
std::string Admin_MakerPriceText(const AdminOptionRow& row);

// A data path whose folder differs per user: one that holds a per-user folder alias
// ("<Desktop>", "<My Documents>", "<Application Data>", "<Local Application Data>",
// "<Temporary Files>") or an environment reference. "<Installation Path>" and
// "<Program Files>" are the same for every user.
bool Admin_IsUserSpecificPath(const char* path);
