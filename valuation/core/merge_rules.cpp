/*
 * Merges the lots and security records of one portfolio into another and words the advice that
 * follows. The lot merge has two passes: the first compares keys in a working list, asks about
 * duplicates and yields one step for each merging lot; the second carries the steps out in the
 * same order, and the number check sits between them. Merge the lots before the securities,
 * because duplicates are judged by the current portfolio's own records, which the securities merge
 * extends.
 */
#include "valuation/core/merge_rules.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"

namespace {

// A lot as the duplicate search sees it.
struct LotKey {
    std::string identifier;  // normalised
    std::string cusip;       // of the side's undated record; may be empty
};

// A record that cannot be fetched leaves the CUSIP empty; the lot can then still match by its
// identifier, against the other side's identifier or CUSIP.
LotKey KeyOf(const PortLot* lot, Portfolio* side) {
    LotKey key;
    key.identifier = Ident_Normalize(lot->identifier);
    QsipPtr record = Qsip_Make();
    if (record &&
        Qsip_Fetch(record.get(), side->securities, key.identifier.c_str(), 0) == kStatusOk)
        key.cusip = record->cusip;
    return key;
}

// Empty CUSIPs are kept out of the tests, since two lots without records would otherwise match
// each other. The last two tests catch a security that one side holds under its CUSIP and the
// other under a different identifier.
bool IsDuplicate(const LotKey& current, const LotKey& merging) {
    if (current.identifier == merging.identifier) return true;
    if (!current.cusip.empty() && current.cusip == merging.cusip) return true;
    if (!merging.cusip.empty() && current.identifier == merging.cusip) return true;
    return !current.cusip.empty() && current.cusip == merging.identifier;
}

// One merging lot's fate.
struct Step {
    const PortLot* source;
    MergeChoice choice;  // kReplace, kAppend or kSkip
    int number;          // the copy's number (Replace: the replaced lot's)
};

// The current lots as the merge goes on: replaced ones take the merging lot's key, appended
// ones join, as they would were the lots changed one by one.
struct Slot {
    LotKey key;
    int number;
};

std::vector<Slot> CurrentSlots(Portfolio* current) {
    std::vector<Slot> slots;
    for (PortLot* lot : List_Items<PortLot>(current->lots))
        slots.push_back({KeyOf(lot, current), lot->number});
    return slots;
}

int HighestNumber(const std::vector<Slot>& slots) {
    int highest = 0;
    for (const Slot& slot : slots) highest = slot.number > highest ? slot.number : highest;
    return highest;
}

std::vector<Step> Plan(Portfolio* current, Portfolio* merging, const MergeHooks& hooks,
                       int* highest) {
    std::vector<Slot> slots = CurrentSlots(current);
    *highest = HighestNumber(slots);
    std::vector<Step> steps;
    MergeChoice remembered = MergeChoice::kNone;
    bool repeat = false;
    for (PortLot* lot : List_Items<PortLot>(merging->lots)) {
        const LotKey key = KeyOf(lot, merging);
        // Found anew for each merging lot, because appending to the slots may move them and leave
        // an older pointer dangling.
        Slot* duplicate = nullptr;
        // The first match in slot order wins. The slots include lots appended by earlier steps, so
        // a second equal lot in the merging portfolio is a duplicate of the first once that one
        // was appended.
        for (Slot& slot : slots) {
            if (IsDuplicate(slot.key, key)) {
                duplicate = &slot;
                break;
            }
        }
        MergeChoice choice = MergeChoice::kAppend;
        if (duplicate) {
            // A repeated choice answers later duplicates only; lots without a duplicate are still
            // appended, even after a repeated Skip.
            if (repeat && remembered != MergeChoice::kNone) {
                choice = remembered;
            } else if (hooks.choose) {
                choice = hooks.choose(
                    Merge_DuplicateQuestion(duplicate->key.identifier, key.identifier), &repeat);
                // No choice counts as Append and is remembered as such, so a repeat ticked with it
                // also holds.
                if (choice == MergeChoice::kNone) choice = MergeChoice::kAppend;
                remembered = choice;
            }
        }
        // The copy's CUSIP comes from the current records, as the records follow later.
        const LotKey copied{key.identifier, KeyOf(lot, current).cusip};
        if (choice == MergeChoice::kReplace) {
            steps.push_back({lot, choice, duplicate->number});
            duplicate->key = copied;
        } else if (choice == MergeChoice::kAppend) {
            // Numbers go on from the highest and gaps are not filled: lots 1, 2 and 5 with two
            // appended give 6 and 7.
            ++*highest;
            steps.push_back({lot, choice, *highest});
            slots.push_back({copied, *highest});
        } else {
            steps.push_back({lot, choice, 0});
        }
    }
    return steps;
}

// There is no rollback: a failure returns with the steps before it already applied.
StatusCode Apply(Portfolio* current, const std::vector<Step>& steps, const MergeHooks& hooks,
                 MergeCounts* counts) {
    for (const Step& step : steps) {
        if (step.choice == MergeChoice::kSkip) {
            ++counts->skipped;
            continue;
        }
        PortLot* raw = nullptr;
        if (Lot_Copy(&raw, step.source) != kStatusOk) return kStatusNoMemory;
        // Owns the copy so that an early return frees it; it is released only after the portfolio
        // has taken the lot.
        PortLotPtr copy(raw);
        copy->number = step.number;
        if (step.choice == MergeChoice::kReplace) {
            PortLot* old = nullptr;
            // The lot replaced here may itself come from an earlier Append step, as it is in the
            // portfolio by then. The steps must therefore run in the planned order.
            if (Port_FindLot(current, step.number, &old) == kStatusOk &&
                Port_RemoveLot(current, step.number) == kStatusOk) {
                // The old lot leaves the grid's count before the new one joins it.
                if (hooks.release_identifier) hooks.release_identifier(old->identifier);
                (void)Lot_Destroy(&old);
            }
            ++counts->replaced;
        } else {
            ++counts->appended;
        }
        if (hooks.add_identifier) hooks.add_identifier(copy->identifier);
        if (Port_AddLot(current, copy.get()) != kStatusOk) return kStatusNoMemory;
        (void)copy.release();
    }
    return kStatusOk;
}

}  // namespace

std::string Merge_DuplicateQuestion(const std::string& current, const std::string& merging) {
    const std::string names = current == merging ? current : current + " / " + merging;
    return Str_Format(
        "Security \"%s\" is present in both portfolios.\r\rDo you want the merging lot to "
        "replace the one in the current portfolio, append to the end of the portfoio, or skip "
        "merging entirely?",
        names.c_str());
}

StatusCode Merge_Lots(Portfolio* current, Portfolio* merging, int maximum, const MergeHooks& hooks,
                      MergeCounts* counts) {
    if (!current || !merging) return kStatusBadArgument;
    MergeCounts local;
    MergeCounts* out = counts ? counts : &local;
    *out = MergeCounts{};
    int highest = 0;
    const std::vector<Step> steps = Plan(current, merging, hooks, &highest);
    // The highest number includes the lots already there, so a portfolio with lot 60 and a maximum
    // of 50 is refused even when the merging lots would only replace others or be skipped.
    if (highest > maximum) {
        Status_SetMessage(
            "The merged portfolio would have lots numbered up to %d, higher than the Portfolio "
            "Maximum of %d that %s currently allows. Nothing has been merged",
            highest, maximum, Appl_GetShortName());
        return kStatusAppError;
    }
    const StatusCode status = Apply(current, steps, hooks, out);
    (void)Port_SortByNumber(current);
    return status;
}

int Merge_Securities(Portfolio* current, Portfolio* merging) {
    if (!current || !merging) return 0;
    // A record is known by identifier and date together, so one identifier may be copied for
    // several dates. Identifiers are compared as stored, without the normalising that lot keys
    // get.
    std::set<std::pair<std::string, DateSerial>> present;
    for (Qsip* record : List_Items<Qsip>(current->securities))
        present.emplace(record->identifier, record->date);
    int copied = 0;
    for (Qsip* record : List_Items<Qsip>(merging->securities)) {
        if (present.count({record->identifier, record->date})) continue;
        QsipPtr copy = Qsip_Make();
        if (!copy || Qsip_Copy(record, copy.get()) != kStatusOk) return kStatusNoMemory;
        // On failure the copy is still owned here and is freed on return; after success the list
        // owns it.
        if (List_Append(current->securities, copy.get()) != 1) return kStatusNoMemory;
        (void)copy.release();
        // Adding the pair keeps a record that is listed twice in merging from being copied twice.
        present.emplace(record->identifier, record->date);
        ++copied;
    }
    return copied;
}

namespace {

bool EvaluatedDeath(Portfolio* portfolio) {
    return History_Find(kReportDeath, portfolio->date, 0, portfolio) == kStatusOk;
}

bool EvaluatedAlternate(Portfolio* portfolio) {
    return History_Find(kReportAlternate, portfolio->date, Date_AddHalfYear(portfolio->date),
                        portfolio) == kStatusOk;
}

constexpr char kNoRecharge[] =
    "\r\rYou will not be re-charged for any securities that have already been evaluated.";

}  // namespace

std::string Merge_Advice(Portfolio* current, Portfolio* merging) {
    if (!current || !merging) return {};
    if (current->date != merging->date)
        return "Since the Dates of Death for the merged portfolios did not match, it is "
               "recommended that you re-evaluate your reports to ensure that all the required "
               "data has been retrieved.\r\rYou will not be re-charged for any securities that "
               "have already been evaluated, from either portfoilo.";
    // Reached only with equal dates of death, so both portfolios are searched for the same dates.
    const bool death = EvaluatedDeath(current);
    const bool alternate = EvaluatedAlternate(current);
    const bool merged_death = EvaluatedDeath(merging);
    const bool merged_alternate = EvaluatedAlternate(merging);
    // The order matters: the last test would also match when both merged evaluations are missing,
    // so the wider case comes first. Each test needs the current portfolio's own Date of Death
    // evaluation; without it the advice is empty.
    if (death && alternate && !merged_death && !merged_alternate)
        return std::string(
                   "The merged portfolio was not evaluated on the Date of Death or the "
                   "Alternate Date, so you must re-run those evaluations before "
                   "generating reports to ensure that all the required data has been "
                   "retrieved.") +
               kNoRecharge;
    if (death && merged_death && alternate && !merged_alternate)
        return std::string(
                   "The merged portfolio was not evaluated on the Alternate Date, so you "
                   "must re-run that evaluation before generating reports to ensure "
                   "that all the required data has been retrieved.") +
               kNoRecharge;
    if (death && !merged_death)
        return std::string(
                   "The merged portfolio was not evaluated on the Date of Death, so you "
                   "must re-run that evaluation before generating reports to ensure "
                   "that all the required data has been retrieved.") +
               kNoRecharge;
    return {};
}
