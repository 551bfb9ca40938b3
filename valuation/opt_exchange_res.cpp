/*
 * Lays out the Import and Export pages as constant dialog templates and registers them under their
 * dialog ids. Positions come from a small grid: a row number goes through Y(), and the x constants
 * give a left and a right column of labels and fields. The page classes call the register function
 * in their constructors and later address the items by the ids given here. Labels of rows that can
 * be hidden carry their own ids, while the labels that always stay share IDC_STATIC.
 */
#include "valuation/opt_exchange_res.h"

#include "platform/ui/resources.h"

namespace {

using namespace plat::res;

// CBS_DROPDOWNLIST lets the user pick an entry but not type one, so a list's text is one of its
// names.
constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// A label box ends 3 units before its field in both columns: 7 + 90 = 97 against 100, and 190 + 90
// = 280 against 283. Change a label's x or width together with the field's x.
constexpr int kLabel = 7;
constexpr int kLabelWidth = 90;
constexpr int kField = 100;
constexpr int kRightLabel = 190;
constexpr int kRightField = 283;
constexpr int kTop = 7;
constexpr int kStep = 15;

// Gives the top of a zero-based row: Y(3) = 7 + 3 * 15 = 52. Labels add 2 to this, so that their
// 8-unit text sits level with the 12-unit field beside it.
constexpr int Y(int row) {
    return kTop + row * kStep;
}

// Rows 0 to 2 apply to every type. From row 3 down the left column holds the name, header and
// field groups and the right column the fixed-column group, which reuses the same row numbers. The
// last row starts at Y(7) = 112 and its edit field ends at 124, inside the page height of 160. The
// larger heights of the ComboBox items leave room for the opened list, so they may reach past the
// rows below.
const DialogTemplate kImport = {
    kDlgOptImport,
    "Import",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    380,
    160,
    {
        {Kind::RText, IDC_STATIC, "Type: ", kLabel, Y(0) + 2, kLabelWidth, 8},
        {Kind::ComboBox, kOptImportType, "", kField, Y(0), 110, 160, kList},
        {Kind::RText, IDC_STATIC, "Extension: ", kLabel, Y(1) + 2, kLabelWidth, 8},
        {Kind::EditText, kOptImportExtension, "", kField, Y(1), 30, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Path: ", kLabel, Y(2) + 2, kLabelWidth, 8},
        {Kind::Placeholder, kOptImportPath, "[Path]", kField, Y(2), 270, 12},
        {Kind::RText, kOptImportNameLabel, "Name: ", kLabel, Y(3) + 2, kLabelWidth, 8},
        {Kind::EditText, kOptImportName, "", kField, Y(3), 110, 12, kEdit},
        {Kind::RText, kOptImportHeaderLabel, "Header Line: ", kLabel, Y(4) + 2, kLabelWidth, 8},
        {Kind::ComboBox, kOptImportHeader, "", kField, Y(4), 110, 90, kList},
        {Kind::RText, kOptFieldDelimiterLabel, "Field Delimiter: ", kLabel, Y(5) + 2, kLabelWidth,
         8},
        {Kind::ComboBox, kOptFieldDelimiter, "", kField, Y(5), 110, 80, kList},
        {Kind::RText, kOptFieldCusipLabel, "Identifier Field: ", kLabel, Y(6) + 2, kLabelWidth, 8},
        {Kind::EditText, kOptFieldCusip, "", kField, Y(6), 24, 12, kEdit},
        {Kind::RText, kOptFieldSharesLabel, "Shares Field: ", kLabel, Y(7) + 2, kLabelWidth, 8},
        {Kind::EditText, kOptFieldShares, "", kField, Y(7), 24, 12, kEdit},
        {Kind::RText, kOptFixedCusipColumnLabel, "Identifier Column: ", kRightLabel, Y(3) + 2,
         kLabelWidth, 8},
        {Kind::EditText, kOptFixedCusipColumn, "", kRightField, Y(3), 30, 12, kEdit},
        {Kind::RText, kOptFixedCusipLengthLabel, "Identifier Length: ", kRightLabel, Y(4) + 2,
         kLabelWidth, 8},
        {Kind::EditText, kOptFixedCusipLength, "", kRightField, Y(4), 24, 12, kEdit},
        {Kind::RText, kOptFixedSharesColumnLabel, "Shares Column: ", kRightLabel, Y(5) + 2,
         kLabelWidth, 8},
        {Kind::EditText, kOptFixedSharesColumn, "", kRightField, Y(5), 30, 12, kEdit},
        {Kind::RText, kOptFixedSharesLengthLabel, "Shares Length: ", kRightLabel, Y(6) + 2,
         kLabelWidth, 8},
        {Kind::EditText, kOptFixedSharesLength, "", kRightField, Y(6), 24, 12, kEdit},
        {Kind::RText, kOptFixedSharesDecimalLabel, "Shares Decimal: ", kRightLabel, Y(7) + 2,
         kLabelWidth, 8},
        {Kind::ComboBox, kOptFixedSharesDecimal, "", kRightField, Y(7), 90, 120, kList},
    },
};

// Schedule and version have rows of their own, 2 and 3, so hiding one leaves a gap and does not
// move the other.
const DialogTemplate kExport = {
    kDlgOptExport,
    "Export",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    380,
    160,
    {
        {Kind::RText, IDC_STATIC, "Type: ", kLabel, Y(0) + 2, kLabelWidth, 8},
        {Kind::ComboBox, kOptExportType, "", kField, Y(0), 110, 160, kList},
        {Kind::RText, IDC_STATIC, "Path: ", kLabel, Y(1) + 2, kLabelWidth, 8},
        {Kind::Placeholder, kOptExportPath, "[Path]", kField, Y(1), 270, 12},
        {Kind::RText, kOptScheduleLabel, "Schedule: ", kLabel, Y(2) + 2, kLabelWidth, 8},
        {Kind::ComboBox, kOptSchedule, "", kField, Y(2), 50, 90, kList},
        {Kind::RText, kOptUseVersionLabel, "Add Version to Filename: ", kLabel, Y(3) + 2,
         kLabelWidth, 8},
        {Kind::ComboBox, kOptUseVersion, "", kField, Y(3), 50, 40, kList},
    },
};

}  // namespace

void OptExchangeRes_Register() {
    Register(kImport);
    Register(kExport);
}
