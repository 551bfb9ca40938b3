/*
 * Keeps lists of the securities to bill, grouped by date, with one of them held as the current
 * list of the process. Noting appends even for a repeat, while marking as priced updates the first
 * entry under the same key and appends only when there is none. Creating or discarding the current
 * list frees the old one, so pointers to it and its dates must not be kept.
 */
#include "engine/charge_gather.h"

#include <cstring>
#include <memory>

#include "foundation/strings.h"

namespace {

std::unique_ptr<ChargeGatherList> g_current;

// The reference holds only until another date is added, since push_back may move the elements.
ChargeDate& DateEntry(ChargeGatherList* list, DateSerial date) {
    for (ChargeDate& d : list->dates) {
        if (d.date == date) return d;
    }
    list->dates.push_back(ChargeDate{date, {}, {}});
    return list->dates.back();
}

ChargeEntry MakeEntry(const char* identifier, int priced, int extraction) {
    ChargeEntry entry{};
    Str_Copy(entry.identifier, identifier != nullptr ? identifier : "", sizeof entry.identifier);
    entry.priced = priced;
    entry.extraction = extraction;
    return entry;
}

// The part of an identifier that entries compare on.
std::string CompareKey(const char* identifier) {
    return std::string(identifier, strnlen(identifier, kChargeCompareLength));
}

void Append(ChargeDate* d, const ChargeEntry& entry) {
    // The size before push_back is the index of the new entry, and try_emplace leaves an existing
    // key alone: after noting one identifier twice, at indexes 0 and 1, the map still says 0.
    d->first.try_emplace(CompareKey(entry.identifier), d->entries.size());
    d->entries.push_back(entry);
}

}  // namespace

StatusCode Eval_NoteCharge(ChargeGatherList* list, const char* identifier, DateSerial date,
                           int extraction) {
    if (list == nullptr) return kStatusBadArgument;
    Append(&DateEntry(list, date),
           MakeEntry(identifier, 0, extraction != 0 ? kChargeExtraction : 0));
    return kStatusOk;
}

StatusCode Eval_MarkPriced(ChargeGatherList* list, const char* identifier, DateSerial date) {
    if (list == nullptr) return kStatusBadArgument;
    const char* id = identifier != nullptr ? identifier : "";
    ChargeDate& d = DateEntry(list, date);
    const auto found = d.first.find(CompareKey(id));
    if (found != d.first.end()) {
        d.entries[found->second].priced = kChargePriced;
        return kStatusOk;
    }
    Append(&d, MakeEntry(id, kChargePriced, 0));
    return kStatusOk;
}

const ChargeDate* Eval_FindChargeDate(const ChargeGatherList* list, DateSerial date) {
    if (list == nullptr) return nullptr;
    for (const ChargeDate& d : list->dates) {
        if (d.date == date) return &d;
    }
    return nullptr;
}

ChargeGatherList* Eval_CreateGatherList() {
    g_current = std::make_unique<ChargeGatherList>();
    return g_current.get();
}

ChargeGatherList* Eval_GetGatherList() {
    return g_current.get();
}

void Eval_DiscardGatherList() {
    g_current.reset();
}
