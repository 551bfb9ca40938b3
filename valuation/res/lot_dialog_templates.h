// The templates of the lot dialog (5300), its inventory page (5400), the inventory dialog
// (5600) and the security dialog (5800), in dialog units of "MS Shell Dlg" 8. Included once,
// by the module that registers them (valuation/lot_dialogs_res.cpp).
#pragma once

#include "platform/ui/resources.h"
#include "valuation/res/lot_dialog_ids.h"

namespace lot_dialog_res {

using namespace plat::res;

// Frame shared by the lot, inventory and security dialogs: windows of their own with a title bar
// and a system menu. The inventory page does not use it, since it sits inside another window and
// needs WS_CHILD instead. DS_SETFONT says that the template names a font; each one gives MS Shell
// Dlg at 8 points, and the coordinates count in dialog units that scale with that font, so
// changing the font changes the size of the whole layout. DS_MODALFRAME sets only the look of the
// border and does not by itself make a dialog modal.
inline constexpr uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Lets an entry grow past the visible width, which matters for narrow fields such as the 42-unit
// dividend amounts and the 68-unit dividend notes; without the scroll style, typing would stop at
// the right edge. The tab stop lets the keyboard reach the field. The look-up templates define a
// kEdit of their own in another namespace, so opening both namespaces in one scope would make the
// name ambiguous.
inline constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// The user picks from the list and cannot type, so a value that is not among the choices cannot be
// shown. As is usual in Windows dialog templates, the height given for such a box counts the
// opened list, not just the closed line. That is why the country box of the security dialog, at y
// 96 with height 150, seems to cover the rows below it; closed, it takes about one line. The
// scroll bar serves lists longer than that height.
inline constexpr uint32_t kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Labels end 3 units before their field (7 + 66 = 73 against 76) and sit 2 units lower, which
// centres 8-unit text on a 12-unit field. The placeholder takes the full width from y 40 to 190,
// and the buttons follow at 194, so it cannot grow by more than 4 units without touching them. Its
// 310 by 150 units leave 10 each way around an inventory page of 300 by 140; enlarging the page
// means enlarging this area, the dialog and the buttons' y as well. Cancel ends at 303, keeping
// the margin of 7.
inline const DialogTemplate kLot = {
    kDlgLot,
    "Lot Information",
    kModal,
    {"MS Shell Dlg", 8},
    310,
    215,
    {
        {Kind::RText, IDC_STATIC, "Lot Description: ", 7, 9, 66, 8},
        {Kind::EditText, kLotDescription, "", 76, 7, 227, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Purchase Price: ", 7, 25, 66, 8},
        {Kind::EditText, kLotPrice, "", 76, 23, 60, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Acquisition Date: ", 160, 25, 70, 8},
        {Kind::EditText, kLotAcqDate, "", 233, 23, 56, 12, kEdit},
        {Kind::Placeholder, kLotSheet, "[Inventories]", 0, 40, 310, 150},
        {Kind::DefPush, IDOK, "OK", 198, 194, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 253, 194, 50, 14, WS_TABSTOP},
    },
};

// A child window without a caption, made to sit inside another dialog; DS_CONTROL lets the Tab key
// move between its controls and those of the parent. The list allows one selected row and keeps it
// marked when the focus moves to a button, so the user still sees which row is chosen. Up and Down
// share the width of one button: 24 + 2 + 24 = 50. The message starts hidden and covers the top 20
// units of the list and the button column, so code that shows it has to hide those controls first.
inline const DialogTemplate kLotPage = {
    kDlgLotPage,
    "",
    WS_CHILD | DS_CONTROL | DS_SETFONT,
    {"MS Shell Dlg", 8},
    300,
    140,
    {
        {Kind::ListView, kLotPageList, "", 7, 7, 230, 126,
         LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {Kind::PushButton, kLotPageAdd, "Add", 243, 7, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kLotPageDelete, "Delete", 243, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kLotPageUp, "Up", 243, 41, 24, 14, WS_TABSTOP},
        {Kind::PushButton, kLotPageDown, "Down", 269, 41, 24, 14, WS_TABSTOP},
        {Kind::PushButton, kLotPageEdit, "Edit", 243, 58, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kLotPageAdvanced, "Advanced", 243, 75, 50, 14, WS_TABSTOP},
        {Kind::LText, kLotPageMessage, "Text", 7, 7, 286, 20, 0, ITEM_HIDDEN},
    },
};

// Rows stand 16 units apart from y 7: row 0 is the identifier, row 3 the date at 7 + 3 * 16 = 55,
// row 12 the currency at 199. The action text and its label start hidden because they share the
// action row: the list spans x 70 to 210 and the text's label begins at 122, so both cannot show
// at full width. The type is plain text, and SS_NOPREFIX makes an ampersand in it appear as typed
// instead of underlining the next letter. A new row must also move the buttons and raise the
// height of 241.
inline const DialogTemplate kInv = {
    kDlgInv,
    "Inventory Information",
    kModal,
    {"MS Shell Dlg", 8},
    290,
    241,
    {
        {Kind::RText, IDC_STATIC, "Identifier: ", 7, 9, 60, 8},
        {Kind::EditText, kInvIdentifier, "", 70, 7, 100, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Shares/Par: ", 7, 25, 60, 8},
        {Kind::EditText, kInvShares, "", 70, 23, 60, 12, kEdit},
        {Kind::RText, kInvActionLabel, "Action: ", 7, 41, 60, 8},
        {Kind::ComboBox, kInvAction, "", 70, 39, 140, 150, kDropList},
        {Kind::RText, kInvActionTextLabel, "Action Text: ", 122, 41, 52, 8, 0, ITEM_HIDDEN},
        {Kind::EditText, kInvActionText, "", 177, 39, 106, 12, kEdit, ITEM_HIDDEN},
        {Kind::RText, IDC_STATIC, "Date: ", 7, 57, 60, 8},
        {Kind::EditText, kInvDate, "", 70, 55, 56, 12, kEdit},
        {Kind::RText, kInvTypeLabel, "Type: ", 7, 73, 60, 8},
        {Kind::LText, kInvType, "", 70, 73, 213, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Description: ", 7, 89, 60, 8},
        {Kind::EditText, kInvDescription, "", 70, 87, 213, 12, kEdit},
        {Kind::RText, kInvAcqDateLabel, "Acq. Date: ", 7, 105, 60, 8},
        {Kind::EditText, kInvAcqDate, "", 70, 103, 56, 12, kEdit},
        {Kind::CheckBox, kInvUseUserDefined, "Use User-Defined Information", 70, 121, 150, 10,
         WS_TABSTOP},
        {Kind::RText, IDC_STATIC, "Name: ", 7, 137, 60, 8},
        {Kind::EditText, kInvName, "", 70, 135, 213, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Description: ", 7, 153, 60, 8},
        {Kind::EditText, kInvSecDescription, "", 70, 151, 213, 12, kEdit},
        {Kind::RText, kInvValueLabel, "Value: ", 7, 169, 60, 8},
        {Kind::EditText, kInvValue, "", 70, 167, 60, 12, kEdit},
        {Kind::ComboBox, kInvValueKind, "", 135, 167, 90, 100, kDropList},
        {Kind::RText, kInvAccrualLabel, "Accrual: ", 7, 185, 60, 8},
        {Kind::EditText, kInvAccrual, "", 70, 183, 60, 12, kEdit},
        {Kind::ComboBox, kInvAccrualKind, "", 135, 183, 90, 100, kDropList},
        {Kind::RText, kInvCurrencyLabel, "Currency: ", 7, 201, 60, 8},
        {Kind::ComboBox, kInvCurrency, "", 70, 199, 150, 150, kDropList},
        {Kind::PushButton, kInvAdvanced, "Advanced", 7, 220, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 178, 220, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 233, 220, 50, 14, WS_TABSTOP},
    },
};

// One dividend row of the security dialog at y; n from 0.
#define QMK_SEC_DIVIDEND_ROW(n, y)                                                      \
    {Kind::EditText, kSecDividend + 6 * (n), "", 72, y, 54, 12, kEdit},                 \
        {Kind::EditText, kSecDividend + 6 * (n) + 1, "", 129, y, 54, 12, kEdit},        \
        {Kind::EditText, kSecDividend + 6 * (n) + 2, "", 186, y, 54, 12, kEdit},        \
        {Kind::EditText, kSecDividend + 6 * (n) + 3, "", 243, y, 42, 12, kEdit},        \
        {Kind::EditText, kSecDividend + 6 * (n) + 4, "", 288, y, 42, 12, kEdit},        \
        {Kind::ComboBox, kSecDividend + 6 * (n) + 5, "", 333, y, 32, 150, kDropList},   \
        {Kind::ComboBox, kSecDividendCurrency + (n), "", 368, y, 34, 150, kDropList}, { \
        Kind::EditText, kSecDividendNotes[n], "", 405, y, 68, 12, kEdit                 \
    }

// Dividend rows come from the macro above, 14 units apart from y 184 to 226. Row n takes six ids
// from kSecDividend + 6n, so the third dividend's pay date is 5838 + 12 + 2 = 5852; currency and
// note use their own numbering. The macro fixes the columns, and the headings at y 174 repeat the
// same x values (72, 129, 186 and so on), so a column must be moved in both places. Below, the
// bond, pool and generic fields share rows 16 units apart from y 244 to 308, in four blocks side
// by side.
inline const DialogTemplate kSec = {
    kDlgSec,
    "Security Information",
    kModal,
    {"MS Shell Dlg", 8},
    480,
    351,
    {
        {Kind::RText, IDC_STATIC, "Identifier: ", 7, 7, 62, 8},
        {Kind::LText, kSecIdentifier, "[Identifier]", 72, 7, 110, 8, SS_NOPREFIX},
        {Kind::RText, kSecCusipLabel, "CUSIP/SEDOL/ISIN: ", 185, 7, 72, 8},
        {Kind::LText, kSecCusip, "[CUSIP/SEDOL/ISIN]", 260, 7, 100, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Date: ", 362, 7, 40, 8},
        {Kind::LText, kSecDate, "[Date]", 405, 7, 68, 8},
        {Kind::RText, IDC_STATIC, "Type: ", 7, 22, 62, 8},
        {Kind::ComboBox, kSecType, "", 72, 20, 170, 200, kDropList},
        {Kind::RText, IDC_STATIC, "Source: ", 250, 22, 40, 8},
        {Kind::EditText, kSecSource, "", 293, 20, 180, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Name: ", 7, 38, 62, 8},
        {Kind::EditText, kSecName, "", 72, 36, 401, 12, kEdit},
        {Kind::RText, IDC_STATIC, "Description: ", 7, 54, 62, 8},
        {Kind::EditText, kSecDescription1, "", 72, 52, 401, 12, kEdit},
        {Kind::EditText, kSecDescription1 + 1, "", 72, 66, 401, 12, kEdit},
        {Kind::EditText, kSecDescription1 + 2, "", 72, 80, 401, 12, kEdit},
        {Kind::RText, kSecCountryLabel, "Country: ", 7, 98, 62, 8},
        {Kind::ComboBox, kSecCountry, "", 72, 96, 120, 150, kDropList},
        {Kind::RText, kSecCurrencyLabel, "Currency: ", 195, 98, 45, 8},
        {Kind::ComboBox, kSecCurrency, "", 243, 96, 120, 150, kDropList},
        {Kind::RText, kSecIncomeLabel, "Income: ", 365, 98, 35, 8},
        {Kind::EditText, kSecIncome, "", 403, 96, 70, 12, kEdit},
        {Kind::RText, kSecValueLabel, "Value: ", 7, 114, 62, 8},
        {Kind::EditText, kSecValue, "", 72, 112, 70, 12, kEdit},
        {Kind::RText, kSecNoteLabel, "Note: ", 145, 114, 40, 8},
        {Kind::EditText, kSecNote, "", 188, 112, 285, 12, kEdit},
        // The last and next quotes with the close.
        {Kind::LText, kSecHeadDate, "Date", 72, 130, 54, 8},
        {Kind::LText, kSecHeadHigh, "High/Ask", 129, 130, 45, 8},
        {Kind::LText, kSecHeadLow, "Low/Bid", 177, 130, 45, 8},
        {Kind::LText, kSecHeadClose, "Close", 268, 130, 45, 8},
        {Kind::LText, kSecHeadPriceCurrency, "Price Currency", 316, 130, 55, 8},
        {Kind::RText, kSecLastLabel, "Actual/Last: ", 7, 142, 62, 8},
        {Kind::EditText, kSecLastDate, "", 72, 140, 54, 12, kEdit},
        {Kind::EditText, kSecLastHigh, "", 129, 140, 45, 12, kEdit},
        {Kind::EditText, kSecLastLow, "", 177, 140, 45, 12, kEdit},
        {Kind::ComboBox, kSecLastKind, "", 225, 140, 40, 60, kDropList},
        {Kind::EditText, kSecClose, "", 268, 140, 45, 12, kEdit},
        {Kind::ComboBox, kSecPriceCurrency, "", 316, 140, 50, 150, kDropList},
        {Kind::LText, kSecMode, "[Composite / Primary]", 369, 142, 104, 8},
        {Kind::RText, kSecNextLabel, "Next: ", 7, 158, 62, 8},
        {Kind::EditText, kSecNextDate, "", 72, 156, 54, 12, kEdit},
        {Kind::EditText, kSecNextHigh, "", 129, 156, 45, 12, kEdit},
        {Kind::EditText, kSecNextLow, "", 177, 156, 45, 12, kEdit},
        {Kind::ComboBox, kSecNextKind, "", 225, 156, 40, 60, kDropList},
        // Four dividends.
        {Kind::LText, kSecHeadExDate, "Ex-Date", 72, 174, 54, 8},
        {Kind::LText, kSecHeadRecDate, "Rec-Date", 129, 174, 54, 8},
        {Kind::LText, kSecHeadPayDate, "Pay-Date", 186, 174, 54, 8},
        {Kind::LText, kSecHeadIncome, "Income", 243, 174, 42, 8},
        {Kind::LText, kSecHeadPrincipal, "Principal", 288, 174, 42, 8},
        {Kind::LText, kSecHeadType, "Type", 333, 174, 32, 8},
        {Kind::LText, kSecHeadCurrency, "Curr.", 368, 174, 34, 8},
        {Kind::LText, kSecHeadNote, "Note", 405, 174, 68, 8},
        {Kind::RText, kSecDividendsLabel, "Dividends: ", 7, 186, 62, 8},
        QMK_SEC_DIVIDEND_ROW(0, 184),
        QMK_SEC_DIVIDEND_ROW(1, 198),
        QMK_SEC_DIVIDEND_ROW(2, 212),
        QMK_SEC_DIVIDEND_ROW(3, 226),
        // Bond, pool and generic data.
        {Kind::RText, kSecDatedLabel, "Dated Date: ", 7, 246, 62, 8},
        {Kind::EditText, kSecDated, "", 72, 244, 54, 12, kEdit},
        {Kind::RText, kSecMaturityLabel, "Maturity Date: ", 7, 262, 62, 8},
        {Kind::EditText, kSecMaturity, "", 72, 260, 54, 12, kEdit},
        {Kind::RText, kSecCallLabel, "Call Date: ", 7, 278, 62, 8},
        {Kind::EditText, kSecCall, "", 72, 276, 54, 12, kEdit},
        {Kind::RText, kSecFirstCouponLabel, "First Coup.: ", 7, 294, 62, 8},
        {Kind::EditText, kSecFirstCoupon, "", 72, 292, 54, 12, kEdit},
        {Kind::RText, kSecCurrentCouponLabel, "Current Coup.: ", 7, 310, 62, 8},
        {Kind::EditText, kSecCurrentCoupon, "", 72, 308, 54, 12, kEdit},
        {Kind::RText, kSecRateLabel, "Rate: ", 130, 246, 53, 8},
        {Kind::EditText, kSecRate, "", 186, 244, 40, 12, kEdit},
        {Kind::RText, kSecAccrualTypeLabel, "Accrual Type: ", 130, 262, 53, 8},
        {Kind::ComboBox, kSecAccrualType, "", 186, 260, 80, 150, kDropList},
        {Kind::RText, kSecFrequencyLabel, "Frequency: ", 130, 278, 53, 8},
        {Kind::ComboBox, kSecFrequency, "", 186, 276, 80, 100, kDropList},
        {Kind::RText, kSecStatusLabel, "Status: ", 130, 294, 53, 8},
        {Kind::ComboBox, kSecStatus, "", 186, 292, 80, 100, kDropList},
        {Kind::RText, kSecPutLabel, "Put Option: ", 130, 310, 53, 8},
        {Kind::ComboBox, kSecPut, "", 186, 308, 40, 60, kDropList},
        {Kind::RText, kSecMbsTypeLabel, "MBS Type: ", 270, 246, 52, 8},
        {Kind::ComboBox, kSecMbsType, "", 325, 244, 52, 120, kDropList},
        {Kind::RText, kSecDelayLabel, "Delay: ", 270, 262, 52, 8},
        {Kind::EditText, kSecDelay, "", 325, 260, 25, 12, kEdit},
        {Kind::RText, kSecFactorLabel0, "[Fac. 0]: ", 270, 278, 52, 8},
        {Kind::EditText, kSecFactor0, "", 325, 276, 50, 12, kEdit},
        {Kind::RText, kSecFactorLabel0 + 2, "[Fac. 1]: ", 270, 294, 52, 8},
        {Kind::EditText, kSecFactor0 + 2, "", 325, 292, 50, 12, kEdit},
        {Kind::RText, kSecFactorLabel0 + 4, "[Fac. 2]: ", 270, 310, 52, 8},
        {Kind::EditText, kSecFactor0 + 4, "", 325, 308, 50, 12, kEdit},
        {Kind::RText, kSecGenericDescriptionLabel, "Description: ", 380, 246, 48, 8},
        {Kind::EditText, kSecGenericDescription, "", 431, 244, 42, 12, kEdit},
        {Kind::RText, kSecGenericAccrualLabel, "Accrual: ", 380, 262, 48, 8},
        {Kind::EditText, kSecGenericAccrual, "", 431, 260, 42, 12, kEdit},
        {Kind::RText, kSecPaydownLabel, "Paydown: ", 380, 278, 48, 8},
        {Kind::EditText, kSecPaydown, "", 431, 276, 42, 12, kEdit},
        {Kind::DefPush, IDOK, "OK", 368, 330, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 423, 330, 50, 14, WS_TABSTOP},
    },
};

#undef QMK_SEC_DIVIDEND_ROW

}  // namespace lot_dialog_res
