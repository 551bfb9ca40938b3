// The Support page: present only when asked for, the inverted warning switches, the two clear
// actions (No changes nothing and keeps the sheet, Yes clears and closes it as OK) and Load
// Preferences followed by Cancel or OK.
#include "valuation/opt_support.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "testsupport/test_env.h"
#include "valuation/opt_support_res.h"
#include "valuation/tests/options_sheet.h"

#include <QCoreApplication>

#include <string>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// Drives the Support page of the Options sheet against a real portfolio and checks what the clicks
// leave in the settings and in the portfolio's record list. Each test queues its script and box
// answers first, then shows the sheet, which runs them while it is open; results are read after it
// returns. The fixture starts with four records for two lots, and the expected counts follow from
// that.
class SupportPage : public tv_test::OptionsSheetTest {
protected:
    void SetUp() override {
        OptionsSheetTest::SetUp();
        // The lots have nine-character identifiers, while the records below carry the first eight
        // characters.
        OpenPortfolio("Support", "2024-03-15", 0, {"459200101", "037833100"});
        // Lot 1's security: an undated and two dated records; lot 2's: one.
        AddRecord("45920010", 0);
        AddRecord("45920010", 8800);
        AddRecord("45920010", 8801);
        AddRecord("03783310", 0);
    }
    // A failed assertion returns from this helper only, so SetUp goes on with the next record. The
    // assertions also require the void return type.
    void AddRecord(const char* identifier, DateSerial date) {
        Qsip* record = nullptr;
        ASSERT_EQ(Qsip_New(&record), kStatusOk);
        Str_Copy(record->identifier, identifier, sizeof record->identifier);
        record->date = date;
        ASSERT_NE(List_Append(P()->securities, record), 0);
    }
    int Records() const { return List_Count(P()->securities); }
    // Runs the sheet with the Support page; script clicks, and the sheet must close by itself
    // as with OK.
    void RunClosingItself(std::function<void(test::ModalCtx&)> script, int current_row) {
        // Queued before the sheet is shown, because the show call runs it. Unlike RunPage, nothing
        // here presses OK or Cancel: the script's own click has to end the sheet.
        test::ExpectModal([&](test::ModalCtx& c) {
            // With support asked for, the Support page is the last one.
            ASSERT_TRUE(c.sheet->SetActivePage(c.sheet->GetPageCount() - 1));
            script(c);
        });
        TvOptions_Show(nullptr, form, P(), nullptr, true, current_row);
        EXPECT_TRUE(test::TakeFailures().empty());
    }
};

TEST_F(SupportPage, AbsentUnlessAskedFor) {
    // Comparing the title test with the flag covers both directions: the page missing when asked
    // for, and present when not.
    for (bool with_support : {false, true}) {
        test::ExpectModal([&](test::ModalCtx& c) {
            const std::string last = c.sheet->GetPage(c.sheet->GetPageCount() - 1)->Title();
            EXPECT_EQ(last == "Support", with_support);
            c.end(IDCANCEL);
        });
        TvOptions_Show(nullptr, form, P(), nullptr, with_support, 0);
        EXPECT_TRUE(test::TakeFailures().empty());
    }
}

TEST_F(SupportPage, WarningSwitchesShowTheOppositeOfTheirSettings) {
    // The two switches start at opposite values, so a page showing the settings uninverted would
    // fail both text checks: 0 must read "Yes" and 1 must read "No".
    ASSERT_EQ(Setting_SetBool("Interaction", "Query Evaluation", 0), 1);
    ASSERT_EQ(Setting_SetBool("Interaction", "Query Research", 1), 1);
    RunPage(
        "Support",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_support");
            EXPECT_EQ(ComboText(c, kOptSupportEvaluationWarning), "Yes");
            EXPECT_EQ(ComboText(c, kOptSupportResearchWarning), "No");
            c.item(kOptSupportEvaluationWarning).select("No");
            // This switch is not inverted: "Yes" is stored as true.
            c.item(kOptSupportSendUsage).select("Yes");
        },
        IDOK, true);
    EXPECT_TRUE(Setting_GetBool("Interaction", "Query Evaluation"));
    // Left untouched at "No", so OK has to turn the text back into the 1 it came from.
    EXPECT_TRUE(Setting_GetBool("Interaction", "Query Research"));
    EXPECT_TRUE(Setting_GetBool("Privacy", "Send Usage"));
}

TEST_F(SupportPage, NoToEitherClearChangesNothingAndKeepsTheSheetOpen) {
    RunPage(
        "Support",
        [&](test::ModalCtx& c) {
            tv_test::ExpectBox("clear all the pricing data from the current portfolio", IDCANCEL,
                               "options_support_clear_portfolio");
            c.item(kOptSupportClearPortfolio).click();
            tv_test::ExpectBox("clear the pricing data for Lot 2.", IDCANCEL,
                               "options_support_clear_lot");
            c.item(kOptSupportClearLot).click();
            // Lets a close that was only posted take effect before the window is checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(c.sheet->IsWindow());
            EXPECT_EQ(Records(), 4);
        },
        IDCANCEL, true, 1);
    EXPECT_EQ(Records(), 4);
    EXPECT_EQ(List_Count(P()->lots), 2);
}

TEST_F(SupportPage, ClearCurrentLotRemovesItsSecuritysRecordsAndClosesAsOk) {
    ASSERT_EQ(Setting_SetBool("Input", "Extract Cache", 0), 1);
    RunClosingItself(
        [&](test::ModalCtx& c) {
            // Chosen before the clear, since that click closes the sheet. The setting starts at 0,
            // so only a store on closing can make it true.
            c.item(kOptSupportExtractCache).select("Yes");
            tv_test::ExpectBox("clear the pricing data for Lot 1.", IDOK,
                               "options_support_clear_lot_yes");
            c.item(kOptSupportClearLot).click();
        },
        0);
    // Lot 1's three records go, undated and dated alike: 4 - 3 = 1.
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(List_Count(P()->lots), 2);
    // Closed as with OK: the page stored what it showed.
    EXPECT_TRUE(Setting_GetBool("Input", "Extract Cache"));
}

TEST_F(SupportPage, ClearPortfolioEmptiesTheRecordsAndClosesAsOk) {
    RunClosingItself(
        [&](test::ModalCtx& c) {
            tv_test::ExpectBox("clear all the pricing data", IDOK,
                               "options_support_clear_portfolio_yes");
            c.item(kOptSupportClearPortfolio).click();
        },
        0);
    EXPECT_EQ(Records(), 0);
    EXPECT_EQ(List_Count(P()->lots), 2);
}

class LoadPreferences : public SupportPage {
protected:
    void SetUp() override {
        SupportPage::SetUp();
        // The opposite of the file's value, so that a load is visible.
        ASSERT_EQ(Setting_SetBool("Privacy", "Send Usage", 0), 1);
        file_ = dir + "/support.ini";
        qmk_test::WriteFile(file_, "[Privacy]\r\nSend Usage=TRUE\r\n[Calc]\r\nStale Count=7\r\n");
    }
    // Loads the file from the Support page, then ends the sheet with end.
    void LoadThenEnd(int end) {
        RunPage(
            "Support",
            [&](test::ModalCtx& c) {
                // Both answers are queued before the click that opens the file dialog and then the
                // message box.
                test::AnswerFileDialog({file_});
                tv_test::ExpectBox("The preferences have been loaded.", IDCANCEL,
                                   "options_support_loaded");
                c.item(kOptSupportLoad).click();
                EXPECT_EQ(test::LastFileDialogRequest().title, "Load Preferences");
                EXPECT_EQ(test::LastFileDialogRequest().filter, "Preference Files (*.ini)|*.ini|");
            },
            end, true);
    }
    std::string file_;
};

TEST_F(LoadPreferences, CancelKeepsTheLoadedValues) {
    // The load changes the settings at once, not through the sheet's OK, so Cancel does not take
    // it back.
    LoadThenEnd(IDCANCEL);
    EXPECT_TRUE(Setting_GetBool("Privacy", "Send Usage"));
    EXPECT_EQ(Setting_GetInt("Calc", "Stale Count"), 7);
}

TEST_F(LoadPreferences, OkWritesTheVisitedPagesOverTheLoadedValues) {
    LoadThenEnd(IDOK);
    // The page showed "No" before the file came: OK stores what it showed.
    EXPECT_FALSE(Setting_GetBool("Privacy", "Send Usage"));
    // The Methodology page was never visited: the loaded count stays.
    EXPECT_EQ(Setting_GetInt("Calc", "Stale Count"), 7);
}

}  // namespace
