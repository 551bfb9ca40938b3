/*
 * Creates, copies, edits, numbers and sorts the lots of a portfolio. Each lot owns three action
 * lists, one each for the alternate, distribution and appraisal inventories, and the edit
 * functions copy values between those structures and a flat InventoryEdit. Lookups by lot number
 * go through the list's current position, which removal then acts on. Sorting with a built-in
 * comparator reads compact keys once and relinks the list in a single step; another comparator
 * sorts the list directly, with security keys reached through a thread-local pointer that is set
 * only during that sort.
 */
#include "engine/lots.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lot_values.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/qsip_batch.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

// The size is deduced from the array, so it cannot disagree with the destination. A null source is
// copied as empty text.
template <std::size_t N>
void CopyText(char (&dest)[N], const char* source) {
    Str_Copy(dest, source ? source : "", N);
}

// The lot pages edit an inventory row for the types with a date of death or one of their own;
// cost basis has none.
LotInventory* EditedInventory(PortLot* lot, ReportType type) {
    switch (type) {
        case kReportDeath:
        case kReportGift:
        case kReportDeathClose:
        case kReportAlternate:
        case kReportDistribution:
        case kReportAppraisal:
            return &InventoryOf(lot, type);
        default:
            return nullptr;
    }
}

List* ActionsOf(PortLot* lot, ReportType type) {
    // Relies on the three types that own actions having neighbouring numbers. The rest, including
    // those that read the death inventory, have no list.
    if (!lot || type < kReportAlternate || type > kReportAppraisal) return nullptr;
    return InventoryOf(lot, type).actions;
}

// The action numbered from 1 in the lot's list for the type; null when there is none.
PortAction* ActionAt(PortLot* lot, ReportType type, int action) {
    List* actions = ActionsOf(lot, type);
    PortAction* found = nullptr;
    // Callers count from 1 and the list from 0, so action 3 reads index 2. Action 0 means the
    // lot's own row elsewhere and is never found here.
    if (!actions || action < 1 || List_GetAt(actions, action - 1, &found) != 1) return nullptr;
    return found;
}

// Reads the setting on every call, so a changed default applies to the next lot or action created.
int DefaultBasis() {
    return UserDefaultBasis_FromText(Setting_GetString("Calc", "User Defined Default"));
}

// Folds only A to Z, whatever the locale. Bytes are read as unsigned so that those above 127 sort
// after the letters; the loop ends at the first difference or at the shared terminator.
int CompareNoCase(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        const int cx = (*x >= 'A' && *x <= 'Z') ? *x + ('a' - 'A') : *x;
        const int cy = (*y >= 'A' && *y <= 'Z') ? *y + ('a' - 'A') : *y;
        if (cx != cy || cx == 0) return cx - cy;
    }
}

int CompareInts(long a, long b) {
    // Subtracting the two could overflow; this form gives just -1, 0 or 1. For 3 and 7 it is 0 - 1
    // = -1.
    return (a > b) - (a < b);
}

// What the comparators read of a lot's undated security record.
struct SecurityKey {
    std::string cusip;
    std::string name;
    int type = 0;
};

// The keys of the lots being sorted, read once per lot before the sort.
struct SortState {
    // Keyed by the address of the lot, so no lot may be freed or replaced while the sort runs.
    std::unordered_map<const PortLot*, SecurityKey> keys;
};

// Comparators receive just two pointers, so this is how they reach the keys. It points at a local
// of Port_SortAndRenumber and is null whenever no such sort is running on the thread.
thread_local SortState* g_sort = nullptr;

// Copies the texts, so the key does not depend on the record afterwards. A lot without an undated
// record gets empty texts and type 0.
SecurityKey ReadKey(List* securities, const PortLot* lot) {
    SecurityKey key;
    if (const Qsip* record = Qsip_Find(securities, lot->identifier, 0)) {
        key.cusip = record->cusip;
        key.name = record->name;
        key.type = record->sec_type;
    }
    return key;
}

// Outside a sort, or for an unknown lot, the shared empty key is returned, so such lots compare
// equal by CUSIP and by name.
const SecurityKey& KeyOf(const PortLot* lot) {
    static const SecurityKey kEmpty;
    if (!g_sort) return kEmpty;
    const auto found = g_sort->keys.find(lot);
    return found != g_sort->keys.end() ? found->second : kEmpty;
}

const PortLot* AsLot(const void* p) {
    return static_cast<const PortLot*>(p);
}

// Answers 0 for a match, in the manner of a comparison; user must point to an int.
int MatchNumber(void* data, void* user) {
    return static_cast<PortLot*>(data)->number == *static_cast<int*>(user) ? 0 : 1;
}

// The number that the text starts with (digits only); -1 when it starts with none.
long LeadingNumber(const char* text) {
    long n = -1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (n < 0) n = 0;
        // Stops adding digits once n reaches 100000000, so the largest result is 999999999, which
        // fits a 32-bit long. The remaining digits are still skipped. "0042" gives 42 and "12A"
        // gives 12.
        if (n < 100000000L) n = n * 10 + (*text - '0');
    }
    return n;
}

// The orders sorted on keys read once (the built-in comparators, in the same order).
enum class LotKeyKind { kNumber, kIdentifier, kCusip, kName, kType };

// What one lot sorts by: first the number, then the text (compared byte by byte, A-Z folded to
// a-z where the comparator ignores case). The texts lie side by side in one buffer; the first
// eight bytes of each, big-endian, decide most comparisons without reading the buffer.
struct LotSortKey {
    long number = 0;
    std::uint64_t head = 0;  // the text's first eight bytes, zero-padded
    // An offset and not a pointer, because the shared buffer may move when it grows.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    int position = 0;  // in list order before the sort
};

class SortKeys {
public:
    explicit SortKeys(std::size_t count) {
        keys_.reserve(count);
        // Sixteen bytes per text is only a starting guess; longer texts make the buffer grow.
        texts_.reserve(count * 16);
    }

    // The text must not be null; an empty one is fine and gives a head of 0. The position must be
    // the lot's index in the list before sorting, since Order returns nothing else.
    void Add(long number, const char* text, bool fold, int position) {
        LotSortKey key;
        key.number = number;
        key.offset = static_cast<std::uint32_t>(texts_.size());
        key.position = position;
        for (const char* c = text; *c; ++c) {
            const char folded = fold && *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c + 32) : *c;
            texts_.push_back(folded);
        }
        key.size = static_cast<std::uint32_t>(texts_.size() - key.offset);
        // Unfolded "AB" gives 0x4142000000000000. Putting the first byte highest makes comparing
        // two integers the same as comparing bytes from the left, and the zero padding places a
        // shorter text before a longer one that starts with it.
        for (std::uint32_t i = 0; i < 8; ++i) {
            const auto byte =
                i < key.size ? static_cast<unsigned char>(texts_[key.offset + i]) : 0u;
            // The byte was cast to unsigned char above; sign extension of a byte over 127 would
            // otherwise overwrite the bytes already shifted in.
            key.head = key.head << 8 | byte;
        }
        keys_.push_back(key);
    }

    // The positions in the keys' order, equal keys in list order.
    std::vector<int> Order() {
        // Stability is what keeps lots with equal keys in their earlier order.
        std::stable_sort(keys_.begin(), keys_.end(),
                         [this](const LotSortKey& x, const LotSortKey& y) {
                             if (x.number != y.number) return x.number < y.number;
                             if (x.head != y.head) return x.head < y.head;
                             // Reached when the heads tie, as for "TREASURY A" and "TREASURY B",
                             // whose first eight bytes agree. A string_view also compares chars as
                             // unsigned bytes, so both steps give one consistent order.
                             return Text(x) < Text(y);
                         });
        std::vector<int> order;
        order.reserve(keys_.size());
        for (const LotSortKey& key : keys_) order.push_back(key.position);
        return order;
    }

private:
    std::vector<LotSortKey> keys_;
    std::string texts_;

    // The view is valid only while the buffer is left alone, so it must not be kept across a call
    // to Add.
    std::string_view Text(const LotSortKey& key) const {
        return std::string_view(texts_).substr(key.offset, key.size);
    }
};

// Sorts the lots stably by their keys and relinks the list once; with renumber the lots are
// numbered 1, 2, 3 ... in the new order. Out of memory nothing changes.
StatusCode SortByKeys(Portfolio* portfolio, LotKeyKind kind, bool renumber = false) {
    const bool reads_record =
        kind == LotKeyKind::kCusip || kind == LotKeyKind::kName || kind == LotKeyKind::kType;
    // Declared outside the try block because the relinking and renumbering below still need them
    // after the keys are gone.
    std::vector<PortLot*> lots;
    std::vector<int> order;
    try {
        // The snapshot fixes what a position means: index i in lots, records and the keys is the
        // same lot throughout.
        lots = List_Items<PortLot>(portfolio->lots);
        // The lots and records of a large portfolio lie far apart: each walk asks for the
        // items enough steps ahead that their memory is on the way before it is read.
        constexpr std::size_t kAhead = 24;
        // Starts as all nulls, so the loop below can read records[i] even for orders that need no
        // record.
        std::vector<const Qsip*> records(lots.size());
        if (reads_record) {
            std::vector<const char*> identifiers(lots.size());
            for (std::size_t i = 0; i < lots.size(); ++i) {
                // A prefetch is only a hint and changes no result, but the bound is needed because
                // lots[i + kAhead] itself is a real read.
                if (i + kAhead < lots.size()) __builtin_prefetch(lots[i + kAhead]);
                // Points into the lot without copying, which is enough as the lots stay in place
                // during the lookup.
                identifiers[i] = lots[i]->identifier;
            }
            // A lot without a record compares as an empty one.
            records = Qsip_FindUndated(portfolio->securities, identifiers);
        }
        SortKeys keys(lots.size());
        for (std::size_t i = 0; i < lots.size(); ++i) {
            if (i + kAhead < lots.size()) {
                __builtin_prefetch(lots[i + kAhead]);
                if (const Qsip* ahead = records[i + kAhead]) {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead->cusip);
                    __builtin_prefetch(ahead->name);
                }
            }
            const PortLot* lot = lots[i];
            const Qsip* record = records[i];
            const int position = static_cast<int>(i);
            switch (kind) {
                case LotKeyKind::kNumber:
                    // With an empty text the number alone decides, and lots that share a number
                    // keep their order.
                    keys.Add(lot->number, "", false, position);
                    break;
                case LotKeyKind::kIdentifier:
                    // Case is kept here to agree with Port_CompareByIdentifier, which uses strcmp.
                    keys.Add(0, lot->identifier, false, position);
                    break;
                case LotKeyKind::kCusip:
                    keys.Add(0, record ? record->cusip : "", true, position);
                    break;
                case LotKeyKind::kName:
                    keys.Add(0, record ? record->name : "", true, position);
                    break;
                case LotKeyKind::kType:
                    // The type goes in as the number and the folded identifier breaks ties,
                    // matching Port_CompareByType.
                    keys.Add(record ? record->sec_type : 0, lot->identifier, true, position);
                    break;
            }
        }
        order = keys.Order();
    } catch (const std::bad_alloc&) {
        return kStatusNoMemory;
    }
    const int count = static_cast<int>(order.size());
    // Each entry of order names the old position of the lot that goes there: {2, 0, 1} puts the
    // third lot first. The list is touched only now, after the steps that can throw.
    if (List_Reorder(portfolio->lots, order.data(), count) != 1) return kStatusNoMemory;
    if (renumber) {
        // lots still has the old order, so it is indexed through order: with {2, 0, 1}, lots[2]
        // gets number 1. Doing this after the relinking means a failure there leaves the numbers
        // as they were.
        for (int i = 0; i < count; ++i) lots[static_cast<std::size_t>(order[i])]->number = i + 1;
    }
    return kStatusOk;
}

}  // namespace

StatusCode Lot_Create(PortLot** lot) {
    if (!lot) return kStatusBadArgument;
    auto* created = new (std::nothrow) PortLot{};
    if (!created) return kStatusBadArgument;
    // The chain stops at the first list that cannot be created; Lot_Destroy passes over the
    // inventories whose pointer is still null, so it can clean up a half-built lot.
    const bool lists = List_Create(&created->alternate.actions) == 1 &&
                       List_Create(&created->distribution.actions) == 1 &&
                       List_Create(&created->appraisal.actions) == 1;
    if (!lists) {
        (void)Lot_Destroy(&created);
        return kStatusBadArgument;
    }
    // Only the death inventory takes the default here. The three others keep their initial
    // override, while each action gets the default in Lot_AddAction.
    const int basis = DefaultBasis();
    created->death.override.value_basis = basis;
    created->death.override.accrual_basis = basis;
    const char* payment = Setting_GetString("Calc", "Payment Column");
    // The match is exact, including case. A missing setting or any other text leaves gift_accrual
    // at its initial value.
    if (payment && std::strcmp(payment, "Omit") == 0) {
        created->gift_accrual = kGiftAccrualOmit;
    } else if (payment && std::strcmp(payment, "Include") == 0) {
        created->gift_accrual = kGiftAccrualInclude;
    }
    *lot = created;
    return kStatusOk;
}

// Accepts a null pointer or an already destroyed lot, as the caller's pointer is cleared at the
// end. The death inventory is not visited because Lot_Create gives it no list.
StatusCode Lot_Destroy(PortLot** lot) {
    if (!lot || !*lot) return kStatusOk;
    for (LotInventory* inventory :
         {&(*lot)->alternate, &(*lot)->distribution, &(*lot)->appraisal}) {
        if (inventory->actions) List_Free(&inventory->actions);
    }
    delete *lot;
    *lot = nullptr;
    return kStatusOk;
}

// Makes a deep copy that shares no action list with the source. *lot is written only on success,
// so after a failure the caller's pointer is unchanged.
StatusCode Lot_Copy(PortLot** lot, const PortLot* source) {
    if (!lot || !source) return kStatusBadArgument;
    PortLot* copy = nullptr;
    const StatusCode created = Lot_Create(&copy);
    if (created != kStatusOk) return created;
    // The assignment below overwrites the copy's list pointers with the source's. Without saving
    // them first, the new lists would leak and both lots would free the same ones.
    List* const own[] = {copy->alternate.actions, copy->distribution.actions,
                         copy->appraisal.actions};
    *copy = *source;
    copy->death.actions = nullptr;
    copy->alternate.actions = own[0];
    copy->distribution.actions = own[1];
    copy->appraisal.actions = own[2];
    const LotInventory* from[] = {&source->alternate, &source->distribution, &source->appraisal};
    for (int i = 0; i < 3; ++i) {
        for (const PortAction* action : List_Items<const PortAction>(from[i]->actions)) {
            // By this point the copy holds its own lists again, so destroying it after a failure
            // cannot free anything of the source.
            if (List_AppendCopy(own[i], action, sizeof *action) != 1) {
                (void)Lot_Destroy(&copy);
                return kStatusNoMemory;
            }
        }
    }
    *lot = copy;
    return kStatusOk;
}

StatusCode Lot_AddAction(PortLot* lot, ReportType type) {
    if (!lot) return kStatusBadArgument;
    List* actions = ActionsOf(lot, type);
    // A type without actions is not an error: the call succeeds and adds nothing.
    if (!actions) return kStatusOk;
    // The zeroed date matters: Lot_GetInventory takes 0 to mean that the action follows the report
    // type's date.
    PortAction action{};
    CopyText(action.identifier, lot->identifier);
    CopyText(action.shares, "0");
    action.kind = kActionHeld;
    action.override.value_basis = DefaultBasis();
    action.override.accrual_basis = action.override.value_basis;
    return List_AppendCopy(actions, &action, sizeof action) == 1 ? kStatusOk : kStatusNoMemory;
}

int Lot_CountActions(PortLot* lot, ReportType type) {
    List* actions = ActionsOf(lot, type);
    // -1 says that the type has no list at all, whereas 0 is a list without actions.
    return actions ? List_Count(actions) : -1;
}

// index counts from 0 here, unlike the action number of Lot_GetInventory and Lot_SetInventory:
// index 0 deletes action 1.
StatusCode Lot_DeleteAction(PortLot* lot, ReportType type, int index) {
    List* actions = ActionsOf(lot, type);
    // The seek sets the list's current position, and the deletion below acts on that position.
    if (!actions || index < 0 || List_Seek(actions, index) != 1) return kStatusBadArgument;
    return List_DeleteCurrent(actions) == 1 ? kStatusOk : kStatusBadArgument;
}

List* Lot_GetActions(PortLot* lot, ReportType type) {
    // Hands out the lot's own list and not a copy, so changes to it change the lot, and it is gone
    // once the lot is destroyed.
    return ActionsOf(lot, type);
}

// Action 0 fills edit from the lot's own row, any other number from that action. The caller must
// pass an initialised edit: for a type without an inventory row, shares, description and override
// are left as they came in.
StatusCode Lot_GetInventory(PortLot* lot, const Portfolio* portfolio, ReportType type, int action,
                            InventoryEdit* edit) {
    if (!lot || !edit) return kStatusBadArgument;
    if (action != 0) {
        PortAction* found = ActionAt(lot, type, action);
        if (!found) return kStatusBadArgument;
        CopyText(edit->identifier, found->identifier);
        CopyText(edit->shares, found->shares);
        edit->kind = found->kind;
        CopyText(edit->other, found->other);
        CopyText(edit->description, found->description);
        edit->acquisition_date = found->acquisition_date;
        edit->override = found->override;
        edit->date = found->date;
        // Types without a valuation date leave the date empty.
        if (edit->date == 0) (void)Port_ReportDate(portfolio, type, &edit->date);
        return kStatusOk;
    }
    CopyText(edit->identifier, lot->identifier);
    edit->acquisition_date = lot->acquisition_date;
    edit->kind = kActionHeld;
    (void)Port_ReportDate(portfolio, type, &edit->date);
    if (const LotInventory* inventory = EditedInventory(lot, type)) {
        CopyText(edit->shares, inventory->shares);
        CopyText(edit->description, inventory->description);
        edit->override = inventory->override;
    }
    // Undoes the shortcut of Lot_SetInventory, which stores an empty text for shares equal to the
    // death shares, so the user sees the number that applies.
    if (edit->shares[0] == '\0') CopyText(edit->shares, lot->death.shares);
    return kStatusOk;
}

StatusCode Lot_SetInventory(PortLot* lot, ReportType type, int action, InventoryEdit* edit) {
    if (!lot || !edit) return kStatusBadArgument;
    if (action != 0) {
        PortAction* found = ActionAt(lot, type, action);
        if (!found) return kStatusBadArgument;
        CopyText(found->identifier, edit->identifier);
        CopyText(found->shares, edit->shares);
        found->kind = edit->kind;
        CopyText(found->other, edit->other);
        // A held action keeps no date of its own and so follows the type's date when it is read
        // back. The change is made in edit too, so the caller sees it.
        if (Inv_IsHeldKind(edit->kind)) edit->date = 0;
        found->date = edit->date;
        CopyText(found->description, edit->description);
        found->acquisition_date = edit->acquisition_date;
        found->override = edit->override;
        return kStatusOk;
    }
    // The identifier belongs to the lot and not to one inventory, so it is stored even for a type
    // without a row, and a change shows up under every type.
    CopyText(lot->identifier, edit->identifier);
    LotInventory* inventory = EditedInventory(lot, type);
    if (!inventory) return kStatusOk;
    // Shares equal to the death shares are stored as empty so that they follow later changes: if
    // "100" becomes "120" there, this inventory then reads 120 too. The test compares text, so
    // "100.0" against "100" is kept as a separate value. edit is emptied as well.
    if (inventory != &lot->death && std::strcmp(edit->shares, lot->death.shares) == 0) {
        edit->shares[0] = '\0';
    }
    CopyText(inventory->shares, edit->shares);
    CopyText(inventory->description, edit->description);
    inventory->override = edit->override;
    return kStatusOk;
}

StatusCode Port_AddLot(Portfolio* portfolio, PortLot* lot) {
    if (!portfolio || !lot || !portfolio->lots) return kStatusBadArgument;
    int number = lot->number;
    // Numbers must be unique because the lookups below stop at the first match; a number already
    // taken is refused with kStatusNotFound.
    if (List_FindFirst(portfolio->lots, MatchNumber, &number) == 1) return kStatusNotFound;
    return List_Append(portfolio->lots, lot) == 1 ? kStatusOk : kStatusNoMemory;
}

StatusCode Port_RemoveLot(Portfolio* portfolio, int number) {
    if (!portfolio || !portfolio->lots) return kStatusNotFound;
    // The search leaves the found lot as the list's current item, which is the one deleted next.
    if (List_FindFirst(portfolio->lots, MatchNumber, &number) != 1) return kStatusNotFound;
    return List_DeleteCurrent(portfolio->lots) == 1 ? kStatusOk : kStatusNotFound;
}

StatusCode Port_FindLot(Portfolio* portfolio, int number, PortLot** lot) {
    if (!portfolio || !portfolio->lots) return kStatusNotFound;
    if (List_FindFirst(portfolio->lots, MatchNumber, &number) != 1) return kStatusNotFound;
    // lot may be null when the caller only wants to know whether the number exists. In both cases
    // the list's current position has moved to the match.
    if (lot) List_Current(portfolio->lots, lot);
    return kStatusOk;
}

// Finds the lowest number from 1 up that no placeholder uses: with QMK0001 and QMK0003 present the
// answer is QMK0002. The text sits in a per-thread buffer that the next call on the thread
// overwrites, so copy it before calling again.
const char* Port_NextPlaceholderId(List* lots) {
    thread_local char buffer[32];
    long candidate = 1;
    const std::vector<const PortLot*> items = List_Items<const PortLot>(lots);
    bool restart = true;
    // A lot passed earlier may carry the raised number, so every hit starts the scan over. The
    // loop ends because each restart uses up one number found among the lots.
    while (restart) {
        restart = false;
        for (const PortLot* lot : items) {
            // Numbers are compared by value, so "QMK7" and "QMK0007" both occupy 7.
            if (std::strncmp(lot->identifier, "QMK", 3) == 0 &&
                LeadingNumber(lot->identifier + 3) == candidate) {
                ++candidate;
                restart = true;
                break;
            }
        }
    }
    // Four digits is a minimum width and not a limit: 12345 gives "QMK12345".
    std::snprintf(buffer, sizeof buffer, "QMK%04ld", candidate);
    return buffer;
}

int Port_CompareByNumber(const void* a, const void* b) {
    return CompareInts(AsLot(a)->number, AsLot(b)->number);
}

int Port_CompareByIdentifier(const void* a, const void* b) {
    return std::strcmp(AsLot(a)->identifier, AsLot(b)->identifier);
}

// Meaningful only during Port_SortAndRenumber; at other times both keys are empty and the result
// is 0. The same holds for the comparison by name.
int Port_CompareByCusip(const void* a, const void* b) {
    return CompareNoCase(KeyOf(AsLot(a)).cusip.c_str(), KeyOf(AsLot(b)).cusip.c_str());
}

int Port_CompareByName(const void* a, const void* b) {
    return CompareNoCase(KeyOf(AsLot(a)).name.c_str(), KeyOf(AsLot(b)).name.c_str());
}

// Lots of one type fall back to the identifier without regard to case. This order is repeated in
// the kType case of SortByKeys, so the two must change together.
int Port_CompareByType(const void* a, const void* b) {
    const int by_type = CompareInts(KeyOf(AsLot(a)).type, KeyOf(AsLot(b)).type);
    if (by_type != 0) return by_type;
    return CompareNoCase(AsLot(a)->identifier, AsLot(b)->identifier);
}

// Puts the lots in order of the numbers they already have and does not renumber them, so gaps
// remain.
StatusCode Port_SortByNumber(Portfolio* portfolio) {
    if (!portfolio || !portfolio->lots) return kStatusBadArgument;
    // Out of memory the lots keep their order, as they always did.
    (void)SortByKeys(portfolio, LotKeyKind::kNumber);
    return kStatusOk;
}

StatusCode Port_SortAndRenumber(Portfolio* portfolio, PortLotCompareFn compare) {
    // A g_sort that is already set means the call comes from inside a comparator on this thread; a
    // nested sort would replace the keys the outer one is using.
    if (!portfolio || !portfolio->lots || !compare || g_sort) return kStatusBadArgument;
    // The built-in orders sort keys read once into one array: comparing through the lots and
    // their records misses the cache at every step on large portfolios.
    const struct {
        PortLotCompareFn compare;
        LotKeyKind kind;
    } kKeyed[] = {
        {Port_CompareByIdentifier, LotKeyKind::kIdentifier},
        {Port_CompareByCusip, LotKeyKind::kCusip},
        {Port_CompareByName, LotKeyKind::kName},
        {Port_CompareByType, LotKeyKind::kType},
    };
    for (const auto& keyed : kKeyed) {
        // Matched by function address, so a function that merely wraps a built-in comparator takes
        // the slower route below.
        if (keyed.compare == compare) return SortByKeys(portfolio, keyed.kind, true);
    }
    SortState state;
    PortLot* lot = nullptr;
    try {
        state.keys.reserve(static_cast<std::size_t>(List_Count(portfolio->lots)));
        if (List_First(portfolio->lots, &lot) == 1) {
            do {
                // A lot that is in the list twice has its record read only once.
                if (!state.keys.contains(lot)) {
                    state.keys.emplace(lot, ReadKey(portfolio->securities, lot));
                }
            } while (List_Next(portfolio->lots, &lot) == 1);
        }
    } catch (const std::bad_alloc&) {
        return kStatusNoMemory;
    }
    g_sort = &state;
    const int sorted = List_Sort(portfolio->lots, compare);
    // Must be cleared before returning, since state dies with this call and a later sort would be
    // refused.
    g_sort = nullptr;
    if (sorted != 1) return kStatusNoMemory;
    int number = 1;
    // Numbers change only after a successful sort, running from 1 in the new order.
    for (PortLot* item : List_Items<PortLot>(portfolio->lots)) item->number = number++;
    return kStatusOk;
}

StatusCode Port_SortByIdentifier(Portfolio* portfolio) {
    return Port_SortAndRenumber(portfolio, Port_CompareByIdentifier);
}

StatusCode Port_SortByCusip(Portfolio* portfolio) {
    return Port_SortAndRenumber(portfolio, Port_CompareByCusip);
}

StatusCode Port_SortByName(Portfolio* portfolio) {
    return Port_SortAndRenumber(portfolio, Port_CompareByName);
}

// Like the three before it, this both sorts and renumbers, so numbers held from before the call
// may now name other lots.
StatusCode Port_SortByType(Portfolio* portfolio) {
    return Port_SortAndRenumber(portfolio, Port_CompareByType);
}
