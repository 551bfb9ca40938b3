// The billing gather list of one evaluation: per date, in order of first use, the securities
// noted for billing and whether the pricing service priced them during the run.
//
// Identifiers keep at most 23 characters and compare on their first 20. One list is current
// for the process while an evaluation runs (one evaluation at a time); replies mark into it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/dates.h"
#include "foundation/status.h"

inline constexpr int kChargeIdentifierMax = 23;
inline constexpr int kChargeCompareLength = 20;
// Values of the priced and extraction flags.
inline constexpr int kChargePriced = 2;
inline constexpr int kChargeExtraction = 2;

struct ChargeEntry {
    char identifier[kChargeIdentifierMax + 1];
    int priced;      // kChargePriced when this run delivered a first price or close, else 0
    int extraction;  // kChargeExtraction when the lot's extraction is pending, else 0
};

struct ChargeDate {
    DateSerial date;
    std::vector<ChargeEntry> entries;  // in order of noting
    // The index of the first entry of each compared identifier: a reply marks in constant time.
    std::unordered_map<std::string, std::size_t> first;
};

struct ChargeGatherList {
    std::vector<ChargeDate> dates;  // in order of first use
    // A first low of a record of this security type (SecType) does not mark it priced.
    int excluded_type = 0;
};

// Appends an entry for the identifier at date, even when it is listed already. 0; -202 for a
// null list.
[[nodiscard]] StatusCode Eval_NoteCharge(ChargeGatherList* list, const char* identifier,
                                         DateSerial date, int extraction);
// Sets the priced flag of the first entry of the identifier at date, or appends a priced entry
// without extraction flag. 0; -202 for a null list.
[[nodiscard]] StatusCode Eval_MarkPriced(ChargeGatherList* list, const char* identifier,
                                         DateSerial date);
// The entries of a date, or null when the date has none.
const ChargeDate* Eval_FindChargeDate(const ChargeGatherList* list, DateSerial date);

// Makes a new empty list current (discarding the one before) and returns it.
ChargeGatherList* Eval_CreateGatherList();
// The current list, or null between evaluations.
ChargeGatherList* Eval_GetGatherList();
// Frees the current list; none is current afterwards.
void Eval_DiscardGatherList();
