// Merging another portfolio into the open one: which lots are duplicates, what the user chose
// for each, the lot copies with their numbers, the security records taken over and the advice
// on what must be evaluated again.
//
// The lots are planned first and changed only when the plan fits under "Input"/"Portfolio
// Maximum", so a refused merge changes nothing. A lot is a duplicate of a current lot when the
// normalised identifiers are equal, or the CUSIPs (from each side's undated security record)
// are equal and not empty, or one side's identifier is the other side's CUSIP.
#pragma once

#include <functional>
#include <string>

#include "foundation/status.h"

struct Portfolio;
struct PortLot;

enum class MergeChoice : int {
    kNone = 0,
    kReplace = 1,
    kAppend = 2,
    kSkip = 3,
};

// What the merge asks of its caller. choose: the question about one duplicate and the check
// box "Repeat for every duplicate lot" (in and out); add_identifier and release_identifier keep
// the grid's count of lots per identifier. Any of them may be empty (no question: Append).
struct MergeHooks {
    std::function<MergeChoice(const std::string& question, bool* repeat)> choose;
    std::function<void(const char* identifier)> add_identifier;
    std::function<void(const char* identifier)> release_identifier;
};

struct MergeCounts {
    int replaced = 0;
    int appended = 0;  // duplicates appended and lots without a duplicate
    int skipped = 0;
};

// The question about a duplicate: the current lot's normalised identifier, or both when they
// differ ("current / merging").
std::string Merge_DuplicateQuestion(const std::string& current, const std::string& merging);

// Merges every lot of merging into current (copies; merging keeps its lots), asking through the
// hooks, and sorts the lots by number. 0; -2 with a stored message naming the Portfolio Maximum
// when a lot would be numbered above maximum (nothing changed); -100 when memory runs out;
// -202 for a null portfolio.
[[nodiscard]] StatusCode Merge_Lots(Portfolio* current, Portfolio* merging, int maximum,
                                    const MergeHooks& hooks, MergeCounts* counts);

// Copies every security record of merging whose identifier (exact text) and date no record of
// current has. The number copied; -100 when memory runs out.
int Merge_Securities(Portfolio* current, Portfolio* merging);

// What must be evaluated again after the merge, by both portfolios' dates of death and
// histories; empty when nothing.
std::string Merge_Advice(Portfolio* current, Portfolio* merging);
