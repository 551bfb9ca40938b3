// The inventory dialog's conditions, its OK rule, the warnings and the identifier check.
#include "valuation/core/inventory_rules.h"

#include "foundation/settings.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

namespace {

using lot_fixture::D;

InventoryFields Fields(ReportType kind) {
    InventoryFields f;
    f.kind = kind;
    f.death = D("2024-01-15");
    f.page_date = kind == kReportAlternate      ? D("2024-07-15")
                  : kind == kReportDistribution ? D("2024-03-01")
                  : kind == kReportAppraisal    ? D("2024-04-01")
                                                : f.death;
    f.identifier = f.stored_identifier = "IBM";
    f.shares = 100;
    f.action_date = f.page_date;
    return f;
}

TEST(InventoryRulesTest, ActionListByDateKind) {
    EXPECT_EQ(InvRules_ActionNames(kReportDeath).size(), 15u);
    EXPECT_EQ(InvRules_ActionNames(kReportAlternate).back(), "Other");
    EXPECT_EQ(InvRules_ActionNames(kReportAlternate)[13], "Transferred Out (within Estate)");
    for (ReportType k : {kReportDistribution, kReportAppraisal})
        EXPECT_EQ(InvRules_ActionNames(k), (std::vector<std::string>{"Held", "Sold"}));
}

TEST(InventoryRulesTest, ConditionsAndOkRule) {
    struct Row {
        const char* name;
        ReportType kind;
        void (*change)(InventoryFields*);
        bool c1, c2, c3, c4, c5, ok;
    } rows[] = {
        {"plain held row", kReportAlternate, [](InventoryFields*) {}, false, false, false, false,
         false, true},
        {"empty identifier", kReportAlternate, [](InventoryFields* f) { f->identifier = ""; }, true,
         false, false, false, false, false},
        {"typed identifier refused (bad CUSIP check digit)", kReportAlternate,
         [](InventoryFields* f) { f->identifier = "037833101"; }, true, false, false, false, false,
         false},
        {"stored identifier kept even though refused", kReportAlternate,
         [](InventoryFields* f) { f->identifier = f->stored_identifier = "037833101"; }, false,
         false, false, false, false, true},
        {"sold with zero shares", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->shares = 0;
         },
         false, true, false, false, false, false},
        {"held via spin-off with zero shares", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSpinOff;
             f->shares = 0;
         },
         false, false, false, false, false, true},
        {"alternate: action a day before the date of death", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->action_date = D("2024-01-14");
         },
         false, false, true, false, false, false},
        {"alternate: empty action date", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->action_date = 0;
         },
         false, false, true, false, false, false},
        {"alternate: a day after the alternate date", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->action_date = D("2024-07-16");
         },
         false, false, true, false, false, false},
        {"distribution: a day before the date of death is fine", kReportDistribution,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->action_date = D("2024-01-14");
         },
         false, false, false, false, false, true},
        {"user-defined with both zero", kReportAlternate,
         [](InventoryFields* f) { f->user_defined = true; }, false, false, false, true, false,
         false},
        {"user-defined with a value", kReportAlternate,
         [](InventoryFields* f) {
             f->user_defined = true;
             f->user_value = 1.5;
         },
         false, false, false, false, false, true},
        {"user-defined with an accrual", kReportAlternate,
         [](InventoryFields* f) {
             f->user_defined = true;
             f->user_accrual = 0.25;
         },
         false, false, false, false, false, true},
        {"acquired after the page date: warns only", kReportAlternate,
         [](InventoryFields* f) { f->acquisition_date = D("2024-07-16"); }, false, false, false,
         false, true, true},
        {"acquired before the date of death", kReportDistribution,
         [](InventoryFields* f) { f->acquisition_date = D("2023-12-31"); }, false, false, false,
         false, true, true},
        {"acquired after the action date of a sale", kReportAlternate,
         [](InventoryFields* f) {
             f->action = kActionSold;
             f->action_date = D("2024-02-01");
             f->acquisition_date = D("2024-02-02");
         },
         false, false, false, false, true, true},
        {"date of death page never checks the acquisition date", kReportDeath,
         [](InventoryFields* f) { f->acquisition_date = D("2030-01-01"); }, false, false, false,
         false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InventoryFields f = Fields(r.kind);
        r.change(&f);
        EXPECT_EQ(InvRules_IdentifierInvalid(f), r.c1);
        EXPECT_EQ(InvRules_SharesMissing(f), r.c2);
        EXPECT_EQ(InvRules_ActionDateOutOfRange(f), r.c3);
        EXPECT_EQ(InvRules_UserValuesZero(f), r.c4);
        EXPECT_EQ(InvRules_AcquisitionOutOfRange(f), r.c5);
        EXPECT_EQ(InvRules_OkEnabled(f), r.ok);
    }
}

TEST(InventoryRulesTest, WarningsAndTheirQuestion) {
    InventoryFields f = Fields(kReportAlternate);
    EXPECT_TRUE(InvRules_Warnings(f).empty());

    f.acquisition_date = D("2024-08-01");
    std::vector<std::string> one = InvRules_Warnings(f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0],
              "\x95 Acquisition Date is before the Date of Death, or after the Action Date."
              "\r\n\r\n");
    EXPECT_EQ(InvRules_WarningQuestion(one), "There is a warning for this inventory item:\r\n\r\n" +
                                                 one[0] + "Do you want to correct it?");

    f.user_defined = true;
    std::vector<std::string> two = InvRules_Warnings(f);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], "\x95 User-defined prices are zero for both value and accraul.\r\n\r\n");
    EXPECT_EQ(InvRules_WarningQuestion(two), "There are warnings for this inventory item:\r\n\r\n" +
                                                 two[0] + two[1] + "Do you want to correct them?");

    InventoryFields g = Fields(kReportAppraisal);
    g.action = kActionSold;
    g.shares = 0;
    g.acquisition_date = D("2023-01-01");
    std::vector<std::string> w = InvRules_Warnings(g);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "\x95 Shares/Par are zero for an action before the Valuation Date.\r\n\r\n");
    EXPECT_EQ(w[1],
              "\x95 Acquisition Date is before the As-of Date, or after the Action Date.\r\n\r\n");
}

TEST(InventoryRulesTest, TipTexts) {
    EXPECT_EQ(InvRules_SharesTip(kReportDeath),
              "Shares/Par are zero for an action before the Alternate Date.");
    EXPECT_EQ(InvRules_SharesTip(kReportDistribution),
              "Shares/Par are zero for an action before the Valuation Date.");
    EXPECT_EQ(InvRules_DateTip(kReportAlternate),
              "Date is before the Date of Death, or after the Alternate Date.");
    EXPECT_EQ(InvRules_DateTip(kReportAppraisal),
              "Date is before the Valuation Date, or after the Appraisal Date.");
}

TEST(InventoryRulesTest, CheckIdentifierKeepsTheGivenAndValidatesTheTyped) {
    Setting_FreeAll();
    Setting_Create();
    const std::string option = "AAPL  240119C00150000";
    struct Row {
        const char* name;
        std::string text, stored, result;
        bool check_digit;
    } rows[] = {
        {"unchanged option symbol", option, option, option, false},
        {"unchanged refused identifier", "037833101", "037833101", "037833101", false},
        {"typed lower case", "ibm", "IBM", "IBM", false},
        {"typed bad check digit", "037833101", "IBM", "", false},
        {"typed base gets its digit", "03783310", "IBM", "037833100", true},
        {"typed base without the setting", "03783310", "IBM", "03783310", false},
        {"typed currency", "$EUR", "IBM", "$EUR", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Setting_SetBool("Input", "Check Digit", r.check_digit);
        EXPECT_EQ(InvRules_CheckIdentifier(r.text, r.stored), r.result);
    }
    Setting_FreeAll();
}

}  // namespace
