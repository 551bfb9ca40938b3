/*
 * Drops stored pricing data from a portfolio, either all of it or the records of one lot's
 * security. Security records are freed one by one here, apart from the list that holds them.
 * Clearing by lot leaves the exchange rates and the evaluation history as they are.
 */
#include "valuation/core/pricing_clear.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/qsip.h"

#include <string>

namespace {

// The characters of an identifier that name its security.
std::string SecurityKey(const char* identifier) {
    const std::string text = identifier ? identifier : "";
    return text.substr(0, static_cast<size_t>(Ident_GetKeyLength(text.c_str())));
}

}  // namespace

std::string PricingClear_LotQuestion(int number) {
    return "You are about to clear the pricing data for Lot " + std::to_string(number) +
           ". You will be billed again if you re-evaluate it.\r\rAre you sure you want to do "
           "this?";
}

StatusCode PricingClear_Portfolio(Portfolio* portfolio) {
    if (!portfolio) return kStatusBadArgument;
    // The records go before the list is emptied, since the list holds the pointers needed to free
    // them.
    for (Qsip* record : List_Items<Qsip>(portfolio->securities)) (void)Qsip_Free(&record);
    List_Clear(portfolio->securities);
    List_Clear(portfolio->rates);  // the list owns its rates
    List_Clear(portfolio->history);
    return kStatusOk;
}

StatusCode PricingClear_Lot(Portfolio* portfolio, int number, int* removed) {
    if (removed) *removed = 0;
    if (!portfolio) return kStatusBadArgument;
    PortLot* lot = nullptr;
    if (Port_FindLot(portfolio, number, &lot) != kStatusOk) return kStatusNotFound;
    const std::string key = SecurityKey(lot->identifier);
    // Without this exit an empty key would match each record whose own key is empty.
    if (key.empty()) return kStatusOk;
    Qsip* record = nullptr;
    int count = 0;
    int more = List_First(portfolio->securities, &record);
    while (more) {
        if (record && SecurityKey(record->identifier) == key) {
            // Deleting moves the cursor to the next record (or the new last one).
            const bool last = List_IsAtLast(portfolio->securities) != 0;
            (void)List_DeleteCurrent(portfolio->securities);
            (void)Qsip_Free(&record);
            ++count;
            if (last) break;
            more = List_Current(portfolio->securities, &record);
        } else {
            more = List_Next(portfolio->securities, &record);
        }
    }
    if (removed) *removed = count;
    return kStatusOk;
}
