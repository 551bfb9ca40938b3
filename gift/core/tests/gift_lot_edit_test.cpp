// The gift program's Edit Lot without widgets: its inventory dialog profile and the rules of
// the inventory dialog for date kind 5 (the date of gift as date of death and page date).
#include "gift/core/gift_lot_edit.h"

#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

namespace {

using lot_fixture::D;

// A gift inventory whose date of death, page date and action date all fall on 2024-06-28. Tests
// change single fields of the returned copy.
InventoryFields GiftFields() {
    InventoryFields f;
    f.kind = kReportGift;
    f.death = f.page_date = f.action_date = D("2024-06-28");
    f.identifier = f.stored_identifier = "IBM";
    f.shares = 100;
    return f;
}

TEST(GiftLotEdit, ProfileAgainstTheEstateOne) {
    // The gift caption comes from the profile, while the estate profile is checked with the
    // alternate kind and gives that kind's own title.
    EXPECT_EQ(InvRules_Caption(GiftInv_Profile(), kReportGift), "Edit Lot");
    EXPECT_EQ(InvRules_Caption(InvRules_EstateProfile(), kReportAlternate),
              "Alternate Date Inventory Information");
    EXPECT_TRUE(GiftInv_Profile().hide_row0_action);
    EXPECT_TRUE(GiftInv_Profile().keep_action);
    EXPECT_FALSE(InvRules_EstateProfile().hide_row0_action);
    EXPECT_FALSE(InvRules_EstateProfile().keep_action);
}

TEST(GiftLotEdit, DateKindFiveRules) {
    const struct {
        const char* name;
        DateSerial acquisition;
        DateSerial action_date;
        bool marked;
    } rows[] = {
        {"no acquisition date", 0, D("2024-06-28"), false},
        {"acquired on the date of gift", D("2024-06-28"), D("2024-06-28"), false},
        {"acquired before the date of gift", D("2020-03-02"), D("2024-06-28"), true},
        {"acquired after the date of gift", D("2024-07-01"), D("2024-06-28"), true},
        // The Alternate Date checks are not made: an empty action date is no fault.
        {"empty action date", 0, 0, false},
    };
    for (const auto& r : rows) {
        // Built anew for each row, so no date carries over from the row before.
        InventoryFields f = GiftFields();
        f.acquisition_date = r.acquisition;
        f.action_date = r.action_date;
        EXPECT_FALSE(InvRules_ActionDateOutOfRange(f)) << r.name;
        // With death and action on the same day, the allowed range is that one day: 2020-03-02
        // falls before it and 2024-07-01 after it, so both are marked. A zero acquisition date
        // means none was entered and is not marked.
        EXPECT_EQ(InvRules_AcquisitionOutOfRange(f), r.marked) << r.name;
        // OK stays enabled for the marked rows too: an acquisition date out of range warns but
        // doesn't block.
        EXPECT_TRUE(InvRules_OkEnabled(f)) << r.name;
        const std::vector<std::string> warnings = InvRules_Warnings(f);
        if (r.marked) {
            // The size must be asserted first, because the next check reads element 0.
            ASSERT_EQ(warnings.size(), 1u) << r.name;
            // The space after \x95 ends the hex escape; without it the A of "Acquisition" would be
            // read as another hex digit.
            EXPECT_EQ(warnings[0],
                      "\x95 Acquisition Date is before the As-of Date, or after the Action "
                      "Date.\r\n\r\n");
        } else {
            EXPECT_TRUE(warnings.empty()) << r.name;
        }
    }
    EXPECT_EQ(InvRules_DateTip(kReportGift),
              "Date is before the Valuation Date, or after the Date of Gift.");
    EXPECT_EQ(InvRules_SharesTip(kReportGift),
              "Shares/Par are zero for an action before the Valuation Date.");
}

}  // namespace
