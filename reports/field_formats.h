// Report fields: the 107 named fields of a lot's row that report and export templates refer
// to, and the look-up of each field's print format and date layout in the settings.
//
// A field's print format is the value of the key named after the field in the section
// "Format." + the format name (the layout's "Format" value, or an export's own name), else in
// "Format.Default", else the plain default. A date field's layout is the DateLayout code in the
// key of its name + ".Option", looked up the same way. Formats come from files users edit, so a
// format is used only when it fits the value it prints: at most one conversion, "s" for a text,
// one of "fFeEgGaA" for a number, no "*" and no "n"; one that does not fit is passed over.
// Texts returned are valid until the setting they come from is written.
#pragma once

#include "foundation/dates.h"

inline constexpr int kFieldCount = 107;

enum FieldId : int {
    kFieldName = 0,
    kFieldShares = 1,
    kFieldSymbol = 2,
    kFieldCusip = 3,
    kFieldDescSec = 4,
    kFieldDescLot = 5,
    kFieldDescInv = 6,
    kFieldDescAct = 7,
    kFieldAcq = 8,
    kFieldPurch = 9,
    kFieldSource = 10,
    kFieldPriceVal = 11,
    kFieldPriceAccDate = 12,
    kFieldPriceAccAcc = 13,
    kFieldPriceInfo = 14,
    kFieldLastDate = 15,
    kFieldLastInfo = 16,
    kFieldLastHigh = 17,
    kFieldLastLow = 18,
    kFieldLastType = 19,
    kFieldLastAdj = 20,
    kFieldNextDate = 21,
    kFieldNextHigh = 22,
    kFieldNextLow = 23,
    kFieldNextType = 24,
    kFieldNextAdj = 25,
    kFieldMeanMean = 26,
    kFieldCloseDate = 27,
    kFieldCloseClose = 28,
    kFieldCloseInfo = 29,
    kFieldIncomeIncome = 30,
    kFieldDiviAdjText = 31,
    kFieldDiviAdjDivi = 32,
    kFieldDiviAdjEx = 33,
    kFieldDiviAdjRec = 34,
    kFieldDiviAdjPay = 35,
    kFieldDiviAdjAdj = 36,
    kFieldDiviAccText = 37,
    kFieldDiviAccDivi = 38,
    kFieldDiviAccEx = 39,
    kFieldDiviAccRec = 40,
    kFieldDiviAccPay = 41,
    kFieldDiviAccAcc = 42,
    kFieldDiviValText = 43,
    kFieldDiviValDivi = 44,
    kFieldDiviValEx = 45,
    kFieldDiviValRec = 46,
    kFieldDiviValPay = 47,
    kFieldDiviValVal = 48,
    kFieldDiviInfo = 49,
    kFieldMeanAdj = 50,
    kFieldMeanAcc = 51,
    kFieldMeanVal = 52,
    kFieldAccText = 53,
    kFieldAccAcc = 54,
    kFieldUitAdjAccDate = 55,
    kFieldUitAdjValDate = 56,
    kFieldUitAdjVal = 57,
    kFieldBondInfo = 58,
    kFieldBondIssue = 59,
    kFieldBondMaturity = 60,
    kFieldBondRate = 61,
    kFieldBondStatus = 62,
    kFieldBondCoupon = 63,
    kFieldBondAcc = 64,
    kFieldBondComment = 65,
    kFieldNationName = 66,
    kFieldNationAccRate = 67,
    kFieldNationValRate = 68,
    kFieldMbsMaturity = 69,
    kFieldMbsRate = 70,
    kFieldMbsFactor = 71,
    kFieldMbsInfo = 72,
    kFieldMbsNowDate = 73,
    kFieldMbsNowPay = 74,
    kFieldMbsNowAcc = 75,
    kFieldMbsAccDateStart = 76,
    kFieldMbsAccDateFinish = 77,
    kFieldMbsAccPay = 78,
    kFieldMbsAccAcc = 79,
    kFieldMbsValDateStart = 80,
    kFieldMbsValDateFinish = 81,
    kFieldMbsValPay = 82,
    kFieldMbsValVal = 83,
    kFieldMbsAdjAccDate = 84,
    kFieldMbsAdjValDate = 85,
    kFieldMbsAdjVal = 86,
    kFieldDateAcc = 87,
    kFieldDateVal = 88,
    kFieldSplit = 89,
    kFieldIrsAccAcc = 90,
    kFieldIrsAccDiff = 91,
    kFieldIrsValVal = 92,
    kFieldIrsValDiff = 93,
    kFieldCurrTextValu = 94,
    kFieldCurrTextAccl = 95,
    kFieldNote = 96,
    kFieldDiviAdjCurrName = 97,
    kFieldDiviAdjCurrRate = 98,
    kFieldDiviAccCurrName = 99,
    kFieldDiviAccCurrRate = 100,
    kFieldDiviValCurrName = 101,
    kFieldDiviValCurrRate = 102,
    kFieldCurrName = 103,
    kFieldDiviAdjNote = 104,
    kFieldDiviAccNote = 105,
    kFieldDiviValNote = 106,
};

// What a format prints: a text, a number (a double), or a whole number (an int: report items
// such as the lot number and the page number).
enum class FieldValueKind { kText, kNumber, kInteger };

// The field's template name; "" outside 0..106. A constant text.
const char* Field_GetName(int field);

// The field whose name equals the text without regard to letter case; -1 when none does.
int Field_FindName(const char* name);

// 1 when the format prints a value of that kind safely (see above), else 0; 0 for null. A text
// format may hold up to max_texts "s" conversions (report items with several texts); an integer
// format needs exactly one "d" or "i" conversion.
int Field_FormatFits(const char* format, FieldValueKind kind, int max_texts = 1);

// The print format of the field for the format name (null or "": only "Format.Default"): the
// first fitting one of the chain, else "%s" for a text and "%g" for a number.
const char* Field_GetFormat(const char* format_name, int field, FieldValueKind kind);

// The DateLayout code of the field: the whole number in its ".Option" key of "Format." + the
// format name, else of "Format.Default", else default_layout.
int Field_GetDateLayout(const char* format_name, int field, int default_layout);

// The date in the field's layout (Date_Format; "" for date 0).
std::string Field_DefaultFormat(DateSerial date, const char* format_name, int field,
                                int default_layout);

// "Format"/"Zero", the text printed for a zero amount ("0.00" when missing).
const char* Field_GetZeroText();
// "Format"/"NA", the text printed for an unavailable amount ("N/A" when missing).
const char* Field_GetNaText();
