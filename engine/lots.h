// Lots of a portfolio: creating, copying and freeing them, the action lists of the alternate,
// distribution and appraisal inventories, the edit record of the lot pages, the sorts with
// their renumbering and the placeholder identifiers of lots that have none.
//
// An inventory is chosen by the report type of its date: 1 alternate, 2 distribution,
// 3 appraisal (these three have action lists); 0, 5 and 6 the date-of-death inventory.
// A lot belongs to its creator until Port_AddLot hands it to a portfolio, which then frees it;
// Port_RemoveLot hands it back. Results: 0 success, -202, -203 as stated.
#pragma once

#include <memory>

#include "engine/portfolio.h"
#include "foundation/status.h"

struct List;

// A new zero-filled lot with three empty action lists in *lot: the date-of-death override's
// bases from "Calc"/"User Defined Default" (3 when missing or unknown), the gift accrual flag 2
// for "Calc"/"Payment Column" "Omit", 1 for "Include", else 0. 0, or -202 when memory runs out
// (*lot unchanged). Free with Lot_Destroy.
[[nodiscard]] StatusCode Lot_Create(PortLot** lot);

// Frees the lot with its action lists and nulls *lot; nothing for null. 0.
[[nodiscard]] StatusCode Lot_Destroy(PortLot** lot);

// Owns a lot outside a portfolio: frees it with Lot_Destroy.
struct PortLotFree {
    void operator()(PortLot* lot) const { (void)Lot_Destroy(&lot); }
};
using PortLotPtr = std::unique_ptr<PortLot, PortLotFree>;

// A new lot in *lot with every field of the source and copies of its actions. 0, or Lot_Create's
// error (*lot unchanged); -202 for a null source.
[[nodiscard]] StatusCode Lot_Copy(PortLot** lot, const PortLot* source);

// Appends a "Held" action of the lot's identifier and shares "0", no dates, a zero override
// with the bases of "Calc"/"User Defined Default", to the inventory of type 1..3 (nothing for
// another type). 0; -202 for null; -100 when memory runs out.
[[nodiscard]] StatusCode Lot_AddAction(PortLot* lot, ReportType type);

// The number of actions of the inventory of type 1..3; -1 for another type or null.
int Lot_CountActions(PortLot* lot, ReportType type);

// Deletes and frees action index (from 0) of the inventory of type 1..3. 0; -202 when there is
// no such action.
[[nodiscard]] StatusCode Lot_DeleteAction(PortLot* lot, ReportType type, int index);

// The action list of type 1, 2 or 3 (the lot's own); null for any other type or null.
List* Lot_GetActions(PortLot* lot, ReportType type);

// Fills the edit record from the inventory of the type (action 0) or from its action number
// (1 = the first): an action's date 0 and the inventory's date become the valuation date of the
// type (Port_ReportDate); an inventory's empty shares become the date-of-death shares. 0, or
// -202 when the action does not exist.
[[nodiscard]] StatusCode Lot_GetInventory(PortLot* lot, const Portfolio* portfolio, ReportType type,
                                          int action, InventoryEdit* edit);

// Stores the edit record into the inventory of the type (action 0: identifier into the lot;
// shares equal to the date-of-death shares are stored empty for types 1..3, and the record's
// shares emptied too) or into the action (a holding kind clears the record's and the action's
// date). 0, or -202 when the action does not exist.
[[nodiscard]] StatusCode Lot_SetInventory(PortLot* lot, ReportType type, int action,
                                          InventoryEdit* edit);

// Appends the lot unless a lot with its number is there (-203; the lot stays the caller's).
// 0 when added: the portfolio frees it from then on. -202 for null.
[[nodiscard]] StatusCode Port_AddLot(Portfolio* portfolio, PortLot* lot);

// Takes the first lot with that number out of the lot list without freeing it; the caller owns
// it. 0, or -203 when there is none.
[[nodiscard]] StatusCode Port_RemoveLot(Portfolio* portfolio, int number);

// The first lot with that number into *lot (when lot is not null), the list cursor on it. 0, or
// -203 when there is none.
[[nodiscard]] StatusCode Port_FindLot(Portfolio* portfolio, int number, PortLot** lot);

// "QMK%04d" of the smallest n >= 1 that no lot's identifier carries ("QMK" exactly, then a text
// whose leading decimal number is n), in the calling thread's buffer until its next call.
const char* Port_NextPlaceholderId(List* lots);

// Sorts the lots by number, ascending, keeping the numbers. 0; -202 for null.
[[nodiscard]] StatusCode Port_SortByNumber(Portfolio* portfolio);
// Sorts by identifier (byte order) and renumbers 1..n. 0; -202 for null.
[[nodiscard]] StatusCode Port_SortByIdentifier(Portfolio* portfolio);
// Sorts by the CUSIP of the lots' undated security records (ignoring case) and renumbers. 0.
[[nodiscard]] StatusCode Port_SortByCusip(Portfolio* portfolio);
// Sorts by the security name of the undated records (ignoring case) and renumbers. 0.
[[nodiscard]] StatusCode Port_SortByName(Portfolio* portfolio);
// Sorts by security type, equal types by identifier ignoring case, and renumbers. 0.
[[nodiscard]] StatusCode Port_SortByType(Portfolio* portfolio);

// Compares two lots (PortLot*) for a sort: negative, zero or positive.
using PortLotCompareFn = int (*)(const void* a, const void* b);

// Sorts the lots stably with the comparator and numbers them 1, 2, 3 ... in the new order; a
// comparator that reads security records reads the portfolio's, each lot's read once before the
// sort. One sort runs at a time. 0; -202 for a null argument; -100 when out of memory (the
// order and numbers then unchanged).
[[nodiscard]] StatusCode Port_SortAndRenumber(Portfolio* portfolio, PortLotCompareFn compare);

// Comparators; those on security data see the records of the portfolio being sorted, and a lot
// without a record compares as an empty one (empty name and CUSIP, type 0).
int Port_CompareByNumber(const void* a, const void* b);
int Port_CompareByIdentifier(const void* a, const void* b);
int Port_CompareByCusip(const void* a, const void* b);
int Port_CompareByName(const void* a, const void* b);
int Port_CompareByType(const void* a, const void* b);
