/*
 * Lays out the Standard option page as a static dialog template and hands it to the platform's
 * resource registry. Apart from the path row, which has fixed coordinates, the controls stand in
 * two columns whose heights come from Y, so a control's place follows from its row number. The
 * template carries positions, captions, styles and control ids, while the combo boxes get no
 * choices here.
 */
#include "valuation/opt_standard_res.h"

#include "platform/ui/resources.h"

namespace {

using namespace plat::res;

// Users can pick only a listed choice and type no text of their own.
constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Lets text longer than the field scroll sideways instead of stopping the typing at its right
// edge.
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// Two columns of label and field, 15 dialog units a row, below the path row.
constexpr int kLeftLabel = 7;
// Left labels run from 7 to 114 (7 + 107), which leaves 2 units before the field.
constexpr int kLeftField = 116;
constexpr int kRightLabel = 176;
// Right labels end at 284 (176 + 108), and an 86-unit field from here ends at 372, inside the
// page's 380.
constexpr int kRightField = 286;
constexpr int kTop = 34;
// Fields are 12 units high, so a smaller step than that would make the rows overlap.
constexpr int kStep = 15;

// Row 0 gives 34 and row 7 gives 34 + 7 * 15 = 139, so the last field ends at 151 of 160; a ninth
// row would not fit. Labels add 2 to centre 8 units of text on a 12-unit field.
constexpr int Y(int row) {
    return kTop + row * kStep;
}

const DialogTemplate kStandard = {
    kDlgOptStandard,
    "Standard",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    380,
    160,
    {
        {Kind::RText, IDC_STATIC, "Data Drive and Path: ", kLeftLabel, 9, 107, 8},
        {Kind::Placeholder, kOptPath, "[Path]", kLeftField, 7, 255, 12},
        {Kind::RText, IDC_STATIC, "Maximum Lots in Portfolio: ", kLeftLabel, Y(0) + 2, 107, 8},
        {Kind::EditText, kOptMaximum, "", kLeftField, Y(0), 30, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Identifier Check Digit: ", kLeftLabel, Y(1) + 2, 107, 8},
        {Kind::ComboBox, kOptCheckDigit, "", kLeftField, Y(1), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "Bad Identifier Bell: ", kLeftLabel, Y(2) + 2, 107, 8},
        {Kind::ComboBox, kOptBadBell, "", kLeftField, Y(2), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "Bad Identifier Alert: ", kLeftLabel, Y(3) + 2, 107, 8},
        {Kind::ComboBox, kOptBadAlert, "", kLeftField, Y(3), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "Duplicate Identifier Bell: ", kLeftLabel, Y(4) + 2, 107, 8},
        {Kind::ComboBox, kOptDuplicateBell, "", kLeftField, Y(4), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "Duplicate Identifier Visual: ", kLeftLabel, Y(5) + 2, 107, 8},
        {Kind::ComboBox, kOptDuplicateVisual, "", kLeftField, Y(5), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "User-Reserved CUSIP Bell: ", kLeftLabel, Y(6) + 2, 107, 8},
        {Kind::ComboBox, kOptUserBell, "", kLeftField, Y(6), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "User-Reserved CUSIP Alert: ", kLeftLabel, Y(7) + 2, 107, 8},
        {Kind::ComboBox, kOptUserAlert, "", kLeftField, Y(7), 50, 60, kList},
        {Kind::RText, IDC_STATIC, "Auto-Advance After Identifier: ", kRightLabel, Y(0) + 2, 108, 8},
        {Kind::ComboBox, kOptAdvance, "", kRightField, Y(0), 86, 60, kList},
        {Kind::RText, kOptStatusLabel, "Show Evaluation Status: ", kRightLabel, Y(1) + 2, 108, 8},
        {Kind::ComboBox, kOptStatus, "", kRightField, Y(1), 86, 60, kList},
        {Kind::RText, kOptNameLabel, "Show Name Preview: ", kRightLabel, Y(2) + 2, 108, 8},
        {Kind::ComboBox, kOptName, "", kRightField, Y(2), 86, 60, kList},
        {Kind::RText, IDC_STATIC, "Fields to Read from Grid: ", kRightLabel, Y(3) + 2, 108, 8},
        {Kind::ComboBox, kOptReadField, "", kRightField, Y(3), 86, 60, kList},
        {Kind::RText, IDC_STATIC, "Speed to Read from Grid: ", kRightLabel, Y(4) + 2, 108, 8},
        {Kind::ComboBox, kOptReadSpeed, "", kRightField, Y(4), 86, 60, kList},
        {Kind::RText, kOptScaleLabel, "Program Size: ", kRightLabel, Y(5) + 2, 108, 8},
        {Kind::ComboBox, kOptScale, "", kRightField, Y(5), 86, 80, kList},
        {Kind::RText, kOptIrsLabel, "IRS Mode: ", kRightLabel, Y(6) + 2, 108, 8},
        {Kind::ComboBox, kOptIrs, "", kRightField, Y(6), 86, 60, kList},
    },
};

}  // namespace

// The template is private to this file, so other code reaches it by its id after this call.
void OptStandardRes_Register() {
    Register(kStandard);
}
