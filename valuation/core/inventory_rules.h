// The rules of the inventory dialog that need no widgets: which action kinds a date kind
// offers, the five conditions that mark its fields, when OK may be pressed, the warnings shown
// before it closes and the tool tip texts.
//
// Dates are DateSerial values (0 = none). "T" is the portfolio's date of death, "D" the date
// of the page the row belongs to (Port_ReportDate of the date kind), "K" the date kind (0 to 3).
// Texts are code page 1252; the bullet of the warnings is byte 0x95.
#pragma once

#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/dates.h"

// What a program's inventory dialog does beyond the rules of its date kind.
struct InventoryDialogProfile {
    const char* caption;    // a "%s" in it takes Report_GetTypeName of the date kind
    bool hide_row0_action;  // row 0: the action label and list hidden, not only disabled
    bool keep_action;       // OK leaves the record's action kind and action text as they were
};

// "%s Inventory Information"; row 0's action list disabled; OK stores the action.
const InventoryDialogProfile& InvRules_EstateProfile();
// The caption for the date kind.
std::string InvRules_Caption(const InventoryDialogProfile& profile, ReportType kind);

// What the dialog's fields hold at one moment.
struct InventoryFields {
    ReportType kind = kReportDeath;  // K
    DateSerial death = 0;            // T
    DateSerial page_date = 0;        // D
    std::string identifier;          // the text of the identifier field
    std::string stored_identifier;   // the identifier the dialog was given
    int action = kActionHeld;        // PortActionKind
    double shares = 0;
    DateSerial action_date = 0;  // 0: the field is empty
    DateSerial acquisition_date = 0;
    bool user_defined = false;
    double user_value = 0;
    double user_accrual = 0;
    bool is_action = false;  // an action row (row 0 is the lot's own holding)
};

// The action kinds offered: all 15 for date kinds 0 and 1, "Held" and "Sold" for 2 and 3.
int InvRules_ActionCount(ReportType kind);
// The long names of those kinds in code order.
std::vector<std::string> InvRules_ActionNames(ReportType kind);
// The kinds the action list shows, in its order: those offered, then the record's own kind
// when it is another (an action read from a file keeps its kind unless the user picks one).
std::vector<int> InvRules_ActionChoices(ReportType kind, int current);

// Condition 1: the identifier is empty, or was typed (differs from the one given) and is
// refused by Ident_Validate. A stored identifier the user left alone stays acceptable.
bool InvRules_IdentifierInvalid(const InventoryFields& f);
// Condition 2: a kind that is not a holding kind with zero shares.
bool InvRules_SharesMissing(const InventoryFields& f);
// Condition 3: on the Alternate Date page, an action date before T or after D (an empty date
// counts as day 0, so it lies before T).
bool InvRules_ActionDateOutOfRange(const InventoryFields& f);
// Condition 4: user-defined information with both value and accrual zero.
bool InvRules_UserValuesZero(const InventoryFields& f);
// Condition 5: besides the Date of Death page, an acquisition date before T or after the
// action date (D for a holding kind, else the action date field).
bool InvRules_AcquisitionOutOfRange(const InventoryFields& f);

// An action of a kind that is not a holding kind without its date: OK must wait for it, as
// such an action could not be stored.
bool InvRules_ActionDateMissing(const InventoryFields& f);

// OK is enabled when none of conditions 1 to 4 holds and no required date is missing
// (condition 5 only warns).
bool InvRules_OkEnabled(const InventoryFields& f);

// The warnings OnOK collects, each "\x95 ...\r\n\r\n", in the dialog's order; empty: none.
std::vector<std::string> InvRules_Warnings(const InventoryFields& f);
// The question of the warning box for the warnings (at least one).
std::string InvRules_WarningQuestion(const std::vector<std::string>& warnings);

// Tool tips of the marked fields.
std::string InvRules_SharesTip(ReportType kind);
std::string InvRules_DateTip(ReportType kind);
inline constexpr const char* kInvIdentifierTip = "Symbol is required.";
inline constexpr const char* kInvUserValueTip = "Both the value and accrual cannot be zero.";

// The identifier the field takes when the user leaves it: the given one when unchanged;
// otherwise the normalised text, "" when Ident_Validate refuses it, with the check digit added
// when "Input"/"Check Digit" asks for it.
std::string InvRules_CheckIdentifier(const std::string& text, const std::string& stored);
