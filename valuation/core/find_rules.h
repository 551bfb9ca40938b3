// The Find dialog's search over the grid's rows, without widgets: a text in a lot's identifier
// or names, or a lot with a price problem, a warning, a failed extraction or a duplicate
// identifier. Each search starts after the current row and wraps around, so repeated presses
// walk through every match; a restart examines the current row first.
#pragma once

#include <string>

class IdentifierCountTable;
struct Portfolio;

// The criteria, in list order.
enum FindCriterion : int {
    kFindText = 0,
    kFindUserPriced = 1,
    kFindAnyProblem = 2,
    kFindWarning = 3,
    kFindUnpriced = 4,
    kFindFailedPrice = 5,
    kFindOldPrice = 6,
    kFindFailedExtraction = 7,
    kFindDuplicate = 8,
};

// The scopes of the price criteria, in list order.
enum FindScope : int {
    kFindScopeBoth = 0,
    kFindScopeDeath = 1,
    kFindScopeAlternate = 2,
};

inline constexpr int kFindTextMax = 20;

// The criteria and scope lists (null-terminated).
const char* const* Find_CriterionNames();
const char* const* Find_ScopeNames();

// What a program's Find dialog shows and how it judges prices: the estate program has a
// status for the date of death and one for the alternate date and a scope to choose between
// them; a program with one valuation date has one status and no scope.
struct FindProfile {
    const char* const* scopes;  // null-terminated; empty: the scope list stays hidden
    bool one_status;            // only price_status_death counts; no " for DOD"/" for Alt"
};

const FindProfile& Find_EstateProfile();

struct FindRequest {
    int criterion = kFindText;
    int scope = kFindScopeBoth;
    bool one_status = false;  // FindProfile::one_status
    std::string text;         // criterion 0: trimmed
    int rows = 0;             // rows walked: Input/"Portfolio Maximum"
};

struct FindResult {
    int row = -1;      // the row found, -1 for none
    std::string line;  // the result line, "Nothing found..." for none
};

// One press of Find from the current row. *restart (cleared here) makes the current row the
// first one examined instead of the last. counts gives the lots per identifier.
FindResult Find_Search(const Portfolio* portfolio, const IdentifierCountTable& counts,
                       const FindRequest& request, int current_row, bool* restart);

// The text with every '&' doubled, so a static shows it as it stands.
std::string Find_DoubleAmpersands(const std::string& text);
