#include "engine/charge_gather.h"

#include <cstring>
#include <memory>

#include "foundation/strings.h"

namespace {

std::unique_ptr<ChargeGatherList> g_current;

ChargeDate& DateEntry(ChargeGatherList* list, DateSerial date) {
    for (ChargeDate& d : list->dates) {
        if (d.date == date) return d;
    }
    list->dates.push_back(ChargeDate{date, {}});
    return list->dates.back();
}

ChargeEntry MakeEntry(const char* identifier, int priced, int extraction) {
    ChargeEntry entry{};
    Str_Copy(entry.identifier, identifier != nullptr ? identifier : "", sizeof entry.identifier);
    entry.priced = priced;
    entry.extraction = extraction;
    return entry;
}

}  // namespace

StatusCode Eval_NoteCharge(ChargeGatherList* list, const char* identifier, DateSerial date,
                           int extraction) {
    if (list == nullptr) return kStatusBadArgument;
    DateEntry(list, date)
        .entries.push_back(MakeEntry(identifier, 0, extraction != 0 ? kChargeExtraction : 0));
    return kStatusOk;
}

StatusCode Eval_MarkPriced(ChargeGatherList* list, const char* identifier, DateSerial date) {
    if (list == nullptr) return kStatusBadArgument;
    const char* id = identifier != nullptr ? identifier : "";
    ChargeDate& d = DateEntry(list, date);
    for (ChargeEntry& entry : d.entries) {
        if (std::strncmp(entry.identifier, id, kChargeCompareLength) == 0) {
            entry.priced = kChargePriced;
            return kStatusOk;
        }
    }
    d.entries.push_back(MakeEntry(id, kChargePriced, 0));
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
