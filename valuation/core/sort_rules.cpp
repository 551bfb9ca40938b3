/*
 * Counts the lots that lack a sort key, words the confirmation from that count and hands the sort
 * to the engine. The functions share no state: the caller passes the count from
 * Valuation_CountUnsorted to Valuation_SortQuestion, and Valuation_Sort itself asks nothing.
 */
#include "valuation/core/sort_rules.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"

namespace {

struct SortWords {
    const char* whole;    // "sort the portfolio by ...", when every lot has the key
    const char* partial;  // "sort it by ...", when some lots lack it
    const char* one;      // "a CUSIP/SEDOL/ISIN"
    const char* many;     // "CUSIP/SEDOL/ISINs"
};

const SortWords& WordsOf(LotSortKey key) {
    static const SortWords kCusip{"CUSIP/SEDOL/ISIN", "CUSIP/SEDOL/ISIN", "a CUSIP/SEDOL/ISIN",
                                  "CUSIP/SEDOL/ISINs"};
    static const SortWords kName{"security name", "security names", "a name", "names"};
    static const SortWords kType{"security type", "security type", "a type", "types"};
    // The CUSIP words are the fallback for the remaining keys; kIdentifier does not get here
    // because Valuation_SortQuestion answers it first.
    return key == LotSortKey::kName ? kName : key == LotSortKey::kType ? kType : kCusip;
}

bool Lacks(const Qsip* record, LotSortKey key) {
    // A failed look-up counts as lacking the key, so a lot without a record is part of the count.
    if (!record) return true;
    switch (key) {
        case LotSortKey::kCusip:
            return record->cusip[0] == '\0';
        case LotSortKey::kName:
            return record->name[0] == '\0';
        case LotSortKey::kType:
            return record->sec_type == 0;
        case LotSortKey::kIdentifier:
            return false;
    }
    return false;
}

}  // namespace

int Valuation_CountUnsorted(Portfolio* portfolio, LotSortKey key) {
    if (!portfolio || key == LotSortKey::kIdentifier) return 0;
    int count = 0;
    PortLot* lot = nullptr;
    // An empty list ends here with 0, before lot is read.
    if (List_First(portfolio->lots, &lot) != 1) return 0;
    // The look-ups move the security list's cursor only; the lot list's walk is undisturbed.
    do {
        // Counts lots, not securities: two lots with the same unevaluated identifier add 2.
        if (lot && Lacks(Qsip_Find(portfolio->securities, lot->identifier, 0), key)) ++count;
    } while (List_Next(portfolio->lots, &lot) == 1);
    return count;
}

std::string Valuation_SortQuestion(LotSortKey key, int count) {
    if (key == LotSortKey::kIdentifier)
        return "Are you sure you want to sort the portfolio by identifier? Changes cannot be "
               "automatically reversed.";
    const SortWords& words = WordsOf(key);
    if (count <= 0)
        return Str_Format(
            "Are you sure you want to sort the portfolio by %s? Changes cannot be "
            "automatically reversed.",
            words.whole);
    // Keeps noun, verb and key in step: 1 gives "1 security that has ... a name", 2 gives "2
    // securities that have ... names".
    const bool one = count == 1;
    return Str_Format(
        "This portfolio contains %d securit%s that ha%s not been evaluated and "
        "assigned %s yet.\r\rAre you sure you want to sort it by %s? Changes cannot "
        "be automatically reversed.",
        count, one ? "y" : "ies", one ? "s" : "ve", one ? words.one : words.many, words.partial);
}

StatusCode Valuation_Sort(Portfolio* portfolio, LotSortKey key) {
    switch (key) {
        case LotSortKey::kIdentifier:
            return Port_SortByIdentifier(portfolio);
        case LotSortKey::kCusip:
            return Port_SortByCusip(portfolio);
        case LotSortKey::kName:
            return Port_SortByName(portfolio);
        case LotSortKey::kType:
            return Port_SortByType(portfolio);
    }
    // Reached by a value outside the enum; the four keys return above.
    return kStatusBadArgument;
}
