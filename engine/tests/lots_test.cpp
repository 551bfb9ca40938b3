/*
 * Checks how lots are created, edited, copied, numbered and sorted, mostly against orders and
 * figures written out in tables. A lot holds a date-of-death inventory and three others with
 * action lists; an InventoryEdit carries one row of them, row 0 being the inventory and row n its
 * nth action. Lots from NewLot belong to the test, while those added to a Port belong to the
 * portfolio until they are removed. Settings are read when a lot is created, so they have to be
 * set first. The sorts are also compared with std::stable_sort and with a second run through
 * wrapped comparators.
 */
#include "engine/lots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "foundation/settings.h"

using engine_test::Day;
using engine_test::DayText;
using engine_test::EngineTest;
using engine_test::Port;

namespace {

class Lots : public EngineTest {};

// A lot the test frees itself.
PortLotPtr NewLot() {
    PortLot* made = nullptr;
    EXPECT_EQ(Lot_Create(&made), kStatusOk);
    return PortLotPtr(made);
}

// The index counts from 0, unlike the rows of Lot_GetInventory, where row 0 is the inventory and
// row 1 is the action at index 0. The action still belongs to its list, so the pointer is good
// only while the action is there.
PortAction* ActionAt(PortLot* lot, ReportType type, int index) {
    PortAction* action = nullptr;
    List_PeekAt(Lot_GetActions(lot, type), index, &action);
    return action;
}

}  // namespace

TEST_F(Lots, CreateTakesBasesAndGiftFlagFromSettings) {
    // A missing or unknown basis gives 3, the same as "Total for Lot", and 0 is kept for "Per
    // Security Type". For the gift flag "Include" is 1, "Omit" is 2 and the other rows give 0; the
    // trailing space in "Include " is enough to miss.
    const struct Row {
        const char* basis;    // "Calc"/"User Defined Default", null: missing
        const char* payment;  // "Calc"/"Payment Column", null: missing
        int want_basis;
        int want_gift;
    } rows[] = {
        {"Per Share", "Omit", 1, 2},
        {"Per Par", "Include", 2, 1},
        {"Per Security Type", "Default", 0, 0},
        {"Total for Lot", "Omit", 3, 2},
        {nullptr, nullptr, 3, 0},
        {"per share", "omit", 3, 0},  // names compare with case
        {"Bogus", "Include ", 3, 0},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty settings store, or a null column would still find the
        // value of the row before.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        if (row.basis) Setting_SetString("Calc", "User Defined Default", row.basis);
        if (row.payment) Setting_SetString("Calc", "Payment Column", row.payment);
        const PortLotPtr lot = NewLot();
        ASSERT_NE(lot.get(), nullptr);
        const std::string name = std::string(row.basis ? row.basis : "(none)") + " / " +
                                 (row.payment ? row.payment : "(none)");
        EXPECT_EQ(lot->death.override.value_basis, row.want_basis) << name;
        EXPECT_EQ(lot->death.override.accrual_basis, row.want_basis) << name;
        EXPECT_EQ(lot->gift_accrual, row.want_gift) << name;
        // The default basis goes to the date-of-death inventory alone. The other three start at 0
        // with a list that is there but empty, whereas the date of death has no list at all;
        // Lot_CountActions tells the two apart as 0 and -1.
        for (const LotInventory* other : {&lot->alternate, &lot->distribution, &lot->appraisal}) {
            EXPECT_EQ(other->override.value_basis, 0) << name;
            EXPECT_EQ(other->override.accrual_basis, 0) << name;
            ASSERT_NE(other->actions, nullptr);
            EXPECT_EQ(List_Count(other->actions), 0);
        }
        EXPECT_EQ(lot->death.actions, nullptr);
    }
}

TEST_F(Lots, AddCountDeleteActionsPerInventory) {
    Setting_SetString("Calc", "User Defined Default", "Per Par");
    const PortLotPtr lot = NewLot();
    std::strcpy(lot->identifier, "037833100");
    for (ReportType type : {kReportAlternate, kReportAlternate, kReportDistribution,
                            kReportAppraisal, kReportAppraisal, kReportAppraisal}) {
        EXPECT_EQ(Lot_AddAction(lot.get(), type), kStatusOk);
    }
    // Types without an action list add nothing and count -1.
    for (int code : {0, 4, 5, 6, 7, -1}) {
        const auto type = static_cast<ReportType>(code);
        // Adding for such a type still returns kStatusOk, so the status does not tell a caller
        // whether there is a new action. The count of -1 does.
        EXPECT_EQ(Lot_AddAction(lot.get(), type), kStatusOk) << type;
        EXPECT_EQ(Lot_CountActions(lot.get(), type), -1) << type;
        EXPECT_EQ(Lot_GetActions(lot.get(), type), nullptr) << type;
    }
    EXPECT_EQ(Lot_CountActions(lot.get(), kReportAlternate), 2);
    EXPECT_EQ(Lot_CountActions(lot.get(), kReportDistribution), 1);
    EXPECT_EQ(Lot_CountActions(lot.get(), kReportAppraisal), 3);

    const PortAction* added = ActionAt(lot.get(), kReportDistribution, 0);
    ASSERT_NE(added, nullptr);
    // A new action starts as a held row of the lot's own security: it takes the lot's identifier,
    // its shares are the text "0" rather than empty, and its dates are 0.
    EXPECT_STREQ(added->identifier, "037833100");
    EXPECT_STREQ(added->shares, "0");
    EXPECT_EQ(added->kind, kActionHeld);
    EXPECT_STREQ(added->other, "");
    EXPECT_STREQ(added->description, "");
    EXPECT_EQ(added->date, 0);
    EXPECT_EQ(added->acquisition_date, 0);
    EXPECT_EQ(added->number, 0);
    EXPECT_EQ(added->override.value, 0.0);
    EXPECT_EQ(added->override.manual, 0);
    EXPECT_EQ(added->override.value_basis, 2);
    EXPECT_EQ(added->override.accrual_basis, 2);

    // Mark the appraisal actions to see which one goes.
    for (int i = 0; i < 3; ++i) ActionAt(lot.get(), kReportAppraisal, i)->number = 10 + i;
    EXPECT_EQ(Lot_DeleteAction(lot.get(), kReportAppraisal, 1), kStatusOk);
    ASSERT_EQ(Lot_CountActions(lot.get(), kReportAppraisal), 2);
    EXPECT_EQ(ActionAt(lot.get(), kReportAppraisal, 0)->number, 10);
    EXPECT_EQ(ActionAt(lot.get(), kReportAppraisal, 1)->number, 12);
    // Nothing there to delete is an error, not a success.
    EXPECT_EQ(Lot_DeleteAction(lot.get(), kReportAppraisal, 2), kStatusBadArgument);
    EXPECT_EQ(Lot_DeleteAction(lot.get(), kReportAppraisal, -1), kStatusBadArgument);
    EXPECT_EQ(Lot_DeleteAction(lot.get(), kReportDeath, 0), kStatusBadArgument);
    EXPECT_EQ(Lot_CountActions(lot.get(), kReportAppraisal), 2);
}

TEST_F(Lots, CopyIsDeepAndKeepsEveryField) {
    // A field added to PortLot needs a value here and a check below, or a copy that drops it would
    // go unnoticed.
    const PortLotPtr source = NewLot();
    source->number = 7;
    source->extraction = kExtractionBilled;
    source->cost = 1234.5;
    std::strcpy(source->identifier, "US0378331005");
    source->acquisition_date = Day(2001, 2, 3);
    std::strcpy(source->description, "Lot description");
    std::strcpy(source->death.shares, "150");
    std::strcpy(source->alternate.shares, "75");
    source->appraisal.override.value = 99.25;
    source->basis_date = Day(2010, 1, 1);
    std::strcpy(source->gift_basis, "12.5");
    std::strcpy(source->irs_value, "1000");
    std::strcpy(source->name, "Apple Inc");
    source->lookup_state = kLookupFound;
    source->inventory_warning = "warn";
    source->duplicate = "dup";
    ASSERT_EQ(Lot_AddAction(source.get(), kReportAlternate), kStatusOk);
    ASSERT_EQ(Lot_AddAction(source.get(), kReportAppraisal), kStatusOk);
    std::strcpy(ActionAt(source.get(), kReportAlternate, 0)->other, "first");

    PortLot* copy = nullptr;
    ASSERT_EQ(Lot_Copy(&copy, source.get()), kStatusOk);
    EXPECT_EQ(copy->number, 7);
    EXPECT_EQ(copy->extraction, kExtractionBilled);
    EXPECT_EQ(copy->cost, 1234.5);
    EXPECT_STREQ(copy->identifier, "US0378331005");
    EXPECT_EQ(copy->acquisition_date, Day(2001, 2, 3));
    EXPECT_STREQ(copy->description, "Lot description");
    EXPECT_STREQ(copy->death.shares, "150");
    EXPECT_STREQ(copy->alternate.shares, "75");
    EXPECT_EQ(copy->appraisal.override.value, 99.25);
    EXPECT_EQ(copy->basis_date, Day(2010, 1, 1));
    EXPECT_STREQ(copy->gift_basis, "12.5");
    EXPECT_STREQ(copy->irs_value, "1000");
    EXPECT_STREQ(copy->name, "Apple Inc");
    EXPECT_EQ(copy->lookup_state, kLookupFound);
    EXPECT_EQ(copy->inventory_warning, "warn");
    EXPECT_EQ(copy->duplicate, "dup");
    EXPECT_EQ(copy->death.actions, nullptr);

    // The copy has lists and actions of its own.
    EXPECT_NE(copy->alternate.actions, source->alternate.actions);
    EXPECT_EQ(Lot_CountActions(copy, kReportAlternate), 1);
    EXPECT_EQ(Lot_CountActions(copy, kReportDistribution), 0);
    EXPECT_EQ(Lot_CountActions(copy, kReportAppraisal), 1);
    EXPECT_NE(ActionAt(copy, kReportAlternate, 0), ActionAt(source.get(), kReportAlternate, 0));
    EXPECT_STREQ(ActionAt(copy, kReportAlternate, 0)->other, "first");
    // One change goes to an action of the copy and one to its list. Had the copy shared either
    // with the source, the source would show "changed" or a count of 2.
    std::strcpy(ActionAt(copy, kReportAlternate, 0)->other, "changed");
    ASSERT_EQ(Lot_AddAction(copy, kReportAlternate), kStatusOk);
    EXPECT_STREQ(ActionAt(source.get(), kReportAlternate, 0)->other, "first");
    EXPECT_EQ(Lot_CountActions(source.get(), kReportAlternate), 1);
    (void)Lot_Destroy(&copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(Lot_Copy(&copy, nullptr), kStatusBadArgument);
}

TEST_F(Lots, AddLotRefusesATakenNumber) {
    Port port;
    port.AddLot(1, "AAA");
    port.AddLot(2, "BBB");
    PortLot* twin = nullptr;
    ASSERT_EQ(Lot_Create(&twin), kStatusOk);
    twin->number = 2;
    // A taken number is reported as kStatusNotFound. The refused lot does not enter the list and
    // its ownership does not pass, so the test has to destroy it.
    EXPECT_EQ(Port_AddLot(port.get(), twin), kStatusNotFound);
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:AAA", "2:BBB"}));
    (void)Lot_Destroy(&twin);  // still the caller's

    PortLot* found = nullptr;
    EXPECT_EQ(Port_FindLot(port.get(), 2, &found), kStatusOk);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->identifier, "BBB");
    EXPECT_EQ(Port_FindLot(port.get(), 1, nullptr), kStatusOk);
    // The failed look-up must leave found pointing at lot 2, because the test goes on using it.
    EXPECT_EQ(Port_FindLot(port.get(), 3, &found), kStatusNotFound);

    // Fetched before the removal, which takes the lot out of the list without freeing it and
    // returns just a status. Without this pointer the lot could not be destroyed.
    PortLot* first = nullptr;
    ASSERT_EQ(Port_FindLot(port.get(), 1, &first), kStatusOk);
    EXPECT_EQ(Port_RemoveLot(port.get(), 1), kStatusOk);
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"2:BBB"}));
    (void)Lot_Destroy(&first);  // the caller's again
    EXPECT_EQ(Port_RemoveLot(port.get(), 1), kStatusNotFound);
    EXPECT_EQ(Port_RemoveLot(port.get(), 2), kStatusOk);
    EXPECT_EQ(List_Count(port->lots), 0);
    // Lot 2 was removed above, so found belongs to the test and may be renumbered. Adding it hands
    // it back to the portfolio.
    found->number = 5;
    EXPECT_EQ(Port_AddLot(port.get(), found), kStatusOk);
}

TEST_F(Lots, InventoryEditOfAlternateSharesFollowsDateOfDeath) {
    Port port;
    port->date = Day(2023, 3, 15);
    PortLot* lot = port.AddLot(1, "037833100", "250");
    lot->acquisition_date = Day(1999, 9, 9);
    std::strcpy(lot->alternate.description, "alt desc");
    lot->alternate.override.value = 5.5;

    InventoryEdit edit{};
    // Row 0 asks for the inventory itself. Identifier and acquisition date come from the lot, the
    // date is six months after 15 March 2023, and the description and override are the alternate
    // inventory's own.
    ASSERT_EQ(Lot_GetInventory(lot, port.get(), kReportAlternate, 0, &edit), kStatusOk);
    EXPECT_STREQ(edit.shares, "250");  // empty alternate shares: the date-of-death shares
    EXPECT_STREQ(edit.identifier, "037833100");
    EXPECT_EQ(edit.acquisition_date, Day(1999, 9, 9));
    EXPECT_EQ(edit.kind, kActionHeld);
    EXPECT_EQ(DayText(edit.date), "2023-09-15");
    EXPECT_STREQ(edit.description, "alt desc");
    EXPECT_EQ(edit.override.value, 5.5);

    // "250" equals the date-of-death shares, so it is stored as empty, and edit is changed to
    // match. Storing the text would freeze the alternate shares at 250, and the step to 300 below
    // would fail.
    ASSERT_EQ(Lot_SetInventory(lot, kReportAlternate, 0, &edit), kStatusOk);
    EXPECT_STREQ(lot->alternate.shares, "");  // still following the date-of-death shares
    EXPECT_STREQ(edit.shares, "");
    std::strcpy(lot->death.shares, "300");
    ASSERT_EQ(Lot_GetInventory(lot, port.get(), kReportAlternate, 0, &edit), kStatusOk);
    EXPECT_STREQ(edit.shares, "300");

    // 120 differs from the date-of-death 300, so it is stored as a figure of its own. The
    // identifier goes to the lot itself, not to the inventory being edited.
    std::strcpy(edit.shares, "120");
    std::strcpy(edit.identifier, "594918104");
    ASSERT_EQ(Lot_SetInventory(lot, kReportAlternate, 0, &edit), kStatusOk);
    EXPECT_STREQ(lot->alternate.shares, "120");
    EXPECT_STREQ(lot->identifier, "594918104");

    // The date-of-death inventory stores its shares as typed.
    std::strcpy(edit.shares, "300");
    // Emptying shares that equal the date-of-death ones must not happen here, as this 300 is the
    // very figure the alternate shares follow.
    ASSERT_EQ(Lot_SetInventory(lot, kReportDeath, 0, &edit), kStatusOk);
    EXPECT_STREQ(lot->death.shares, "300");
    // Cost basis has no inventory here: only the identifier is stored.
    std::strcpy(edit.identifier, "NEWID");
    std::strcpy(edit.shares, "1");
    ASSERT_EQ(Lot_SetInventory(lot, kReportBasis, 0, &edit), kStatusOk);
    EXPECT_STREQ(lot->identifier, "NEWID");
    EXPECT_STREQ(lot->death.shares, "300");
    EXPECT_STREQ(lot->alternate.shares, "120");
}

TEST_F(Lots, InventoryEditDatesByReportType) {
    Port port;
    // February has no 31st, so six months after this date is cut to the last day of that month, 28
    // February 2023.
    port->date = Day(2022, 8, 31);
    port->distribution_date = Day(2023, 1, 10);
    port->appraisal_date = Day(2023, 5, 20);
    PortLot* lot = port.AddLot(1, "X", "10");
    const struct Row {
        ReportType type;
        const char* want;  // the edit record's date for the inventory row
    } rows[] = {
        {kReportDeath, "2022-08-31"},        {kReportGift, "2022-08-31"},
        {kReportDeathClose, "2022-08-31"},   {kReportAlternate, "2023-02-28"},
        {kReportDistribution, "2023-01-10"}, {kReportAppraisal, "2023-05-20"},
        {kReportBasis, "1990-01-01"},  // no date: unchanged
    };
    for (const Row& row : rows) {
        InventoryEdit edit{};
        // A date that no inventory here holds, so the cost basis row can show that the field was
        // left alone and not zeroed.
        edit.date = Day(1990, 1, 1);
        ASSERT_EQ(Lot_GetInventory(lot, port.get(), row.type, 0, &edit), kStatusOk);
        EXPECT_EQ(DayText(edit.date), row.want) << "type " << row.type;
        EXPECT_STREQ(edit.shares, "10") << "type " << row.type;
    }

    ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
    ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
    ActionAt(lot, kReportAlternate, 1)->date = Day(2022, 12, 1);
    std::strcpy(ActionAt(lot, kReportAlternate, 1)->shares, "4");
    InventoryEdit edit{};
    ASSERT_EQ(Lot_GetInventory(lot, port.get(), kReportAlternate, 1, &edit), kStatusOk);
    EXPECT_EQ(DayText(edit.date), "2023-02-28");  // no date: the alternate date
    EXPECT_STREQ(edit.shares, "0");
    ASSERT_EQ(Lot_GetInventory(lot, port.get(), kReportAlternate, 2, &edit), kStatusOk);
    EXPECT_EQ(DayText(edit.date), "2022-12-01");
    EXPECT_STREQ(edit.shares, "4");
    // With two actions the rows run from 0 to 2. The distribution inventory has an empty list and
    // the date of death has none, so for both of them row 1 is already too far.
    EXPECT_EQ(Lot_GetInventory(lot, port.get(), kReportAlternate, 3, &edit), kStatusBadArgument);
    EXPECT_EQ(Lot_GetInventory(lot, port.get(), kReportDistribution, 1, &edit), kStatusBadArgument);
    EXPECT_EQ(Lot_GetInventory(lot, port.get(), kReportDeath, 1, &edit), kStatusBadArgument);
    EXPECT_EQ(Lot_SetInventory(lot, kReportAlternate, 3, &edit), kStatusBadArgument);
}

TEST_F(Lots, StoringAnActionClearsTheDateOfHoldingKinds) {
    const PortLotPtr lot = NewLot();
    ASSERT_EQ(Lot_AddAction(lot.get(), kReportDistribution), kStatusOk);
    // The kinds overwrite the same action in turn, so its date has to be filled and cleared again:
    // kind 0 stores 0, kind 1 stores 30 June 2024, and kinds 2 to 6 go back to 0.
    for (int kind = 0; kind < kPortActionKinds; ++kind) {
        InventoryEdit edit{};
        std::strcpy(edit.identifier, "459200101");
        std::strcpy(edit.shares, "5");
        std::strcpy(edit.other, "note");
        std::strcpy(edit.description, "desc");
        edit.kind = kind;
        edit.date = Day(2024, 6, 30);
        edit.acquisition_date = Day(2000, 1, 1);
        edit.override.accrual = 1.25;
        edit.override.currency = 7;
        ASSERT_EQ(Lot_SetInventory(lot.get(), kReportDistribution, 1, &edit), kStatusOk);
        const PortAction* stored = ActionAt(lot.get(), kReportDistribution, 0);
        const bool holding = kind == 0 || (kind >= 2 && kind <= 6);
        EXPECT_EQ(stored->date, holding ? 0 : Day(2024, 6, 30)) << Port_ActionName(kind, 1);
        EXPECT_EQ(edit.date, stored->date) << Port_ActionName(kind, 1);
        EXPECT_EQ(stored->kind, kind);
        EXPECT_STREQ(stored->identifier, "459200101");
        EXPECT_STREQ(stored->shares, "5");
        EXPECT_STREQ(stored->other, "note");
        EXPECT_STREQ(stored->description, "desc");
        EXPECT_EQ(stored->acquisition_date, Day(2000, 1, 1));
        EXPECT_EQ(stored->override.accrual, 1.25);
        EXPECT_EQ(stored->override.currency, 7);
    }
}

TEST_F(Lots, SortByNameIsStableWithLotsWithoutRecordFirst) {
    Port port;
    port.AddLot(4, "CCC");
    port.AddLot(9, "AAA");
    port.AddLot(2, "NONE1");
    port.AddLot(7, "BBB");
    port.AddLot(3, "NONE2");
    port.AddLot(8, "DDD");
    port.AddSecurity("AAA", "beta corp", "", 1);
    port.AddSecurity("BBB", "Alpha Inc", "", 1);
    port.AddSecurity("CCC", "Beta Corp", "", 1);
    port.AddSecurity("DDD", "alpha inc", "", 1);
    ASSERT_EQ(Port_SortByName(port.get()), kStatusOk);
    // "Alpha Inc" and "alpha inc" tie when case is ignored and stay as they were added, BBB before
    // DDD; the same rule keeps CCC before AAA. The numbers are then dealt out anew from 1.
    EXPECT_EQ(port.Lots(),
              (std::vector<std::string>{"1:NONE1", "2:NONE2", "3:BBB", "4:DDD", "5:CCC", "6:AAA"}));
}

TEST_F(Lots, SortsByIdentifierCusipTypeAndNumber) {
    Port port;
    port.AddLot(5, "bbb");
    port.AddLot(1, "Bbb");
    port.AddLot(3, "aaa");
    port.AddLot(2, "AAA");
    port.AddSecurity("bbb", "", "g1", 2);
    port.AddSecurity("Bbb", "", "G0", 1);
    port.AddSecurity("aaa", "", "A9", 2);
    port.AddSecurity("AAA", "", "f5", 1);

    // Sorting by number leaves the numbers alone, so the gap at 4 stays. The sorts below deal out
    // 1 to 4 anew.
    ASSERT_EQ(Port_SortByNumber(port.get()), kStatusOk);
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:Bbb", "2:AAA", "3:aaa", "5:bbb"}));

    ASSERT_EQ(Port_SortByIdentifier(port.get()), kStatusOk);  // byte order: upper case first
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:AAA", "2:Bbb", "3:aaa", "4:bbb"}));

    ASSERT_EQ(Port_SortByCusip(port.get()), kStatusOk);  // A9, f5, G0, g1 ignoring case
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:aaa", "2:AAA", "3:Bbb", "4:bbb"}));

    ASSERT_EQ(Port_SortByType(port.get()), kStatusOk);  // type, then identifier ignoring case
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:AAA", "2:Bbb", "3:aaa", "4:bbb"}));

    // Sorting by number after renumbering changes no number.
    ASSERT_EQ(Port_SortByNumber(port.get()), kStatusOk);
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{"1:AAA", "2:Bbb", "3:aaa", "4:bbb"}));

    // Lots without records are type 0; identifiers equal but for case keep their order.
    Port same;
    same.AddLot(1, "CCC");
    same.AddLot(2, "ccc");
    same.AddLot(3, "Ccc");
    ASSERT_EQ(Port_SortByType(same.get()), kStatusOk);
    EXPECT_EQ(same.Lots(), (std::vector<std::string>{"1:CCC", "2:ccc", "3:Ccc"}));
    // Byte order moves Ccc ahead of ccc, and the sort by type after it must keep that: ties follow
    // the order the list has at the time, not the order of adding.
    ASSERT_EQ(Port_SortByIdentifier(same.get()), kStatusOk);
    ASSERT_EQ(Port_SortByType(same.get()), kStatusOk);
    EXPECT_EQ(same.Lots(), (std::vector<std::string>{"1:CCC", "2:Ccc", "3:ccc"}));

    EXPECT_EQ(Port_SortAndRenumber(port.get(), nullptr), kStatusBadArgument);
    EXPECT_EQ(Port_SortAndRenumber(nullptr, Port_CompareByName), kStatusBadArgument);
}

TEST_F(Lots, SortAmongManyLotsMatchesAStableReference) {
    // Many lots with few distinct names: the sort must keep each name's lots in their order.
    Port port;
    const char* names[] = {"Delta", "alpha", "Charlie", "", "bravo"};
    std::vector<std::pair<std::string, int>> reference;  // (lower-case name, old position)
    // Stepping by 7 modulo 5 gives each of the five names to 60 lots in a repeating pattern. The
    // empty name falls to ID4, ID9 and so on, so the result begins with 1:ID4 and 2:ID9, and alpha
    // starts at 61:ID3.
    for (int i = 0; i < 300; ++i) {
        const std::string id = "ID" + std::to_string(i);
        // The numbers fall from 1000 while the positions rise, so a sort that broke ties by number
        // would reverse each group and fail.
        port.AddLot(1000 - i, id.c_str());
        const char* name = names[(i * 7) % 5];
        // The empty name leaves the lot without a record. The sort puts such lots first, just as
        // an empty string comes first in the reference.
        if (*name) port.AddSecurity(id.c_str(), name, "", 1);
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reference.emplace_back(lower, i);
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(Port_SortByName(port.get()), kStatusOk);
    std::vector<std::string> want;
    for (std::size_t n = 0; n < reference.size(); ++n) {
        want.push_back(std::to_string(n + 1) + ":ID" + std::to_string(reference[n].second));
    }
    EXPECT_EQ(port.Lots(), want);
}

namespace {

// The comparators wrapped so the sort takes the comparator path, not the keys read up front.
int ThroughNumber(const void* a, const void* b) {
    return Port_CompareByNumber(a, b);
}
int ThroughIdentifier(const void* a, const void* b) {
    return Port_CompareByIdentifier(a, b);
}
int ThroughCusip(const void* a, const void* b) {
    return Port_CompareByCusip(a, b);
}
int ThroughName(const void* a, const void* b) {
    return Port_CompareByName(a, b);
}
int ThroughType(const void* a, const void* b) {
    return Port_CompareByType(a, b);
}

// Lots whose keys tie, differ only in case, are empty, hold digits and bytes above 0x7F, and
// lots without a record.
void FillSortCases(Port& port) {
    // '[' and '_' lie between 'Z' and 'a' in ASCII, so "_x" sorts after "b12" when case is folded
    // to upper and before it when folded to lower; both sort paths must choose alike. "9" and "10"
    // show whether digits compare as text, and the bytes above 0x7F whether they compare as signed
    // or unsigned.
    const struct {
        int number;
        const char* identifier;
        const char* name;  // null: no security record
        const char* cusip;
        int type;
    } rows[] = {
        {7, "bbb", "Zeta Fund 10", "b12", 2},
        {14, "BBB", "zeta fund 10", "B12", 2},
        {3, "aa1", "Zeta Fund 9", "a9", 1},
        {9, "AA10", "", "", 1},
        {1, "none", nullptr, "", 0},
        {12, "Abc", "ABC_", "_x", 3},
        {5, "abc_", "abc[", "[x", 3},
        {8, "NONE", nullptr, "", 0},
        {2, "z\xE9", "\xC9tude", "\xE9", 2},
        {11, "Z\xC9", "\xE9tude", "\xC9", 2},
        {6, "10", "100", "10", 1},
        {4, "9", "99", "9", 1},
        {13, "mixed", "Zeta fund 10", "B12", 1},
    };
    for (const auto& row : rows) {
        port.AddLot(row.number, row.identifier);
        if (row.name) port.AddSecurity(row.identifier, row.name, row.cusip, row.type);
    }
}

}  // namespace

TEST_F(Lots, SortsOnKeysReadOnceMatchTheComparators) {
    const struct {
        const char* name;
        StatusCode (*sort)(Portfolio*);
        PortLotCompareFn through;
        bool renumbers;
    } orders[] = {
        {"number", Port_SortByNumber, ThroughNumber, false},
        {"identifier", Port_SortByIdentifier, ThroughIdentifier, true},
        {"cusip", Port_SortByCusip, ThroughCusip, true},
        {"name", Port_SortByName, ThroughName, true},
        {"type", Port_SortByType, ThroughType, true},
    };
    for (const auto& order : orders) {
        // Two portfolios, because a sort changes the list in place and both runs must start from
        // the same order.
        Port keyed;
        FillSortCases(keyed);
        Port compared;
        FillSortCases(compared);
        ASSERT_EQ(order.sort(keyed.get()), kStatusOk) << order.name;
        if (order.renumbers) {
            ASSERT_EQ(Port_SortAndRenumber(compared.get(), order.through), kStatusOk);
        } else {
            // Port_SortAndRenumber would give new numbers, which Port_SortByNumber does not, so
            // here the list is sorted directly. List_Sort returns 1 on success, not a StatusCode.
            ASSERT_EQ(List_Sort(compared.get()->lots, order.through), 1);
        }
        EXPECT_EQ(keyed.Lots(), compared.Lots()) << order.name;
    }
    // One order written out: case ties keep their order, lots without a record come first.
    Port port;
    FillSortCases(port);
    ASSERT_EQ(Port_SortByName(port.get()), kStatusOk);
    // AA10 has a record, but its empty name ties with the two lots without one, and being added
    // first it stays first. "Zeta Fund 10" comes before "Zeta Fund 9" because digits compare as
    // characters.
    EXPECT_EQ(port.Lots(), (std::vector<std::string>{
                               "1:AA10", "2:none", "3:NONE", "4:10", "5:9", "6:abc_", "7:Abc",
                               "8:bbb", "9:BBB", "10:mixed", "11:aa1", "12:z\xE9", "13:Z\xC9"}));
}

TEST_F(Lots, NextPlaceholderTakesTheSmallestFreeNumber) {
    // QMK1 and QMK0002X take the numbers 1 and 2, so the digits need not be four and may have text
    // after them. XQMK0001, QMK and QMKA1 take none: the prefix must stand first and have a digit
    // after it. Gaps are filled in any list order, so 3, 2, 1, 5 gives 4.
    const struct Row {
        std::vector<const char*> identifiers;
        const char* want;
    } rows[] = {
        {{}, "QMK0001"},
        {{"QMK0001", "QMK0003", "QMK0002"}, "QMK0004"},
        {{"QMK0002"}, "QMK0001"},
        {{"qmk0001"}, "QMK0001"},  // lower case does not count
        {{"QMK1", "QMK0002X"}, "QMK0003"},
        {{"XQMK0001", "QMK", "QMKA1"}, "QMK0001"},
        {{"QMK0003", "QMK0002", "QMK0001", "QMK0005"}, "QMK0004"},
        {{"QMK9999"}, "QMK0001"},
    };
    for (const Row& row : rows) {
        Port port;
        int number = 1;
        std::string name;
        for (const char* identifier : row.identifiers) {
            port.AddLot(number++, identifier);
            name += std::string(identifier) + " ";
        }
        EXPECT_STREQ(Port_NextPlaceholderId(port->lots), row.want) << "lots: " << name;
    }
}
