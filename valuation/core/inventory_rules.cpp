/*
 * Decides what the inventory dialog offers, marks, warns about and accepts, working from a
 * snapshot of its fields. Each condition is a separate test of InventoryFields; InvRules_OkEnabled
 * combines those that block OK, while InvRules_Warnings turns a partly different set into text
 * that InvRules_WarningQuestion wraps into one question. Nothing is remembered between calls, so
 * the snapshot must be filled again after a field changes.
 */
#include "valuation/core/inventory_rules.h"

#include "engine/shortcuts.h"
#include "foundation/ident.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "reports/report_names.h"

namespace {

// The earlier dates (2, 3) and the one date of the gift program (5) are valued as of their own
// date, not after a date of death.
bool AfterDeath(ReportType kind) {
    return kind == kReportDeath || kind == kReportAlternate;
}

// Both ends belong to the range: a date equal to death or to last is inside. An empty date is 0
// and therefore lies before a set date of death.
bool OutsideDeathAnd(DateSerial date, DateSerial death, DateSerial last) {
    return date < death || date > last;
}

}  // namespace

const InventoryDialogProfile& InvRules_EstateProfile() {
    static const InventoryDialogProfile profile = {
        .caption = "%s Inventory Information", .hide_row0_action = false, .keep_action = false};
    return profile;
}

std::string InvRules_Caption(const InventoryDialogProfile& profile, ReportType kind) {
    std::string caption = profile.caption;
    // The name is put in by plain replacement, not by a format call, so only the first "%s"
    // matters and a caption without one is returned unchanged.
    const std::size_t at = caption.find("%s");
    if (at != std::string::npos) caption.replace(at, 2, Report_GetTypeName(kind));
    return caption;
}

int InvRules_ActionCount(ReportType kind) {
    // The short list is codes 0 and 1, so the kinds offered on every page must keep the two lowest
    // codes.
    return AfterDeath(kind) ? kPortActionKinds : 2;
}

std::vector<std::string> InvRules_ActionNames(ReportType kind) {
    std::vector<std::string> names;
    for (int code = 0; code < InvRules_ActionCount(kind); ++code)
        names.emplace_back(Port_ActionName(code, 1));
    return names;
}

std::vector<int> InvRules_ActionChoices(ReportType kind, int current) {
    std::vector<int> codes;
    for (int code = 0; code < InvRules_ActionCount(kind); ++code) codes.push_back(code);
    // With two kinds offered, a record of kind 5 yields 0, 1, 5, while kind 1 yields just 0, 1.
    // The list position therefore need not equal the code, and a selection has to be mapped back
    // through this vector.
    if (current >= InvRules_ActionCount(kind) && current < kPortActionKinds)
        codes.push_back(current);
    return codes;
}

bool InvRules_IdentifierInvalid(const InventoryFields& f) {
    // Emptiness is tested before the comparison, so an empty field is invalid even when the stored
    // identifier is empty too.
    if (f.identifier.empty()) return true;
    if (f.identifier == f.stored_identifier) return false;
    return Ident_Validate(f.identifier.c_str()) != kStatusOk;
}

bool InvRules_SharesMissing(const InventoryFields& f) {
    return !Inv_IsHeldKind(f.action) && f.shares == 0;
}

bool InvRules_ActionDateOutOfRange(const InventoryFields& f) {
    return f.kind == kReportAlternate && OutsideDeathAnd(f.action_date, f.death, f.page_date);
}

bool InvRules_UserValuesZero(const InventoryFields& f) {
    return f.user_defined && f.user_value == 0 && f.user_accrual == 0;
}

bool InvRules_AcquisitionOutOfRange(const InventoryFields& f) {
    // An empty acquisition date is allowed and raises no condition.
    if (f.kind == kReportDeath || f.acquisition_date == 0) return false;
    // A holding is bounded by the page's date; any other kind must have been acquired no later
    // than its own action.
    const DateSerial last = Inv_IsHeldKind(f.action) ? f.page_date : f.action_date;
    return OutsideDeathAnd(f.acquisition_date, f.death, last);
}

bool InvRules_ActionDateMissing(const InventoryFields& f) {
    return f.is_action && !Inv_IsHeldKind(f.action) && f.action_date == 0;
}

bool InvRules_OkEnabled(const InventoryFields& f) {
    return !InvRules_IdentifierInvalid(f) && !InvRules_SharesMissing(f) &&
           !InvRules_ActionDateOutOfRange(f) && !InvRules_UserValuesZero(f) &&
           !InvRules_ActionDateMissing(f);
}

// Of these warnings only the acquisition date leaves OK enabled by itself; the other three
// conditions also block it in InvRules_OkEnabled.
std::vector<std::string> InvRules_Warnings(const InventoryFields& f) {
    const std::string bullet = "\x95 ";
    const std::string end = "\r\n\r\n";
    std::vector<std::string> warnings;
    if (InvRules_SharesMissing(f)) warnings.push_back(bullet + InvRules_SharesTip(f.kind) + end);
    if (f.kind == kReportAlternate && OutsideDeathAnd(f.action_date, f.death, f.page_date))
        warnings.push_back(bullet +
                           "Date is before the Date of Death, or after the Alternate Date." + end);
    if (InvRules_AcquisitionOutOfRange(f)) {
        warnings.push_back(bullet + "Acquisition Date is before the " +
                           (AfterDeath(f.kind) ? "Date of Death" : "As-of Date") +
                           ", or after the Action Date." + end);
    }
    // The misspelling is the program's own text.
    if (InvRules_UserValuesZero(f))
        warnings.push_back(bullet + "User-defined prices are zero for both value and accraul." +
                           end);
    return warnings;
}

std::string InvRules_WarningQuestion(const std::vector<std::string>& warnings) {
    // The wording follows the count: one warning gives "is a warning" and "correct it", two give
    // "are warnings" and "correct them". An empty list would read as plural.
    const bool one = warnings.size() == 1;
    std::string list;
    for (const std::string& w : warnings) list += w;
    return std::string("There ") + (one ? "is a" : "are") + " warning" + (one ? "" : "s") +
           " for this inventory item:\r\n\r\n" + list + "Do you want to correct " +
           (one ? "it" : "them") + "?";
}

std::string InvRules_SharesTip(ReportType kind) {
    return std::string("Shares/Par are zero for an action before the ") +
           (AfterDeath(kind) ? "Alternate Date" : "Valuation Date") + ".";
}

std::string InvRules_DateTip(ReportType kind) {
    return std::string("Date is before the ") +
           (AfterDeath(kind) ? "Date of Death" : "Valuation Date") + ", or after the " +
           Report_GetTypeName(kind) + ".";
}

std::string InvRules_CheckIdentifier(const std::string& text, const std::string& stored) {
    // An unchanged identifier returns before normalising and validating, so a stored one that
    // validation would refuse is neither altered nor blanked.
    if (text == stored) return text;
    char identifier[kIdentMaxLength + 1] = {};
    Str_Copy(identifier, Ident_Normalize(text.c_str()), sizeof identifier);
    if (Ident_Validate(identifier) != kStatusOk) return "";
    // The check digit is added in place after validation, which thus sees the text as normalised;
    // the buffer has room for the longest identifier and its terminator.
    Port_AddCheckDigit(identifier, 0);
    return identifier;
}
