// The document's rules without widgets: the proposed file name, the untouched portfolio, the
// sort questions and the evaluation's questions.
#include <gtest/gtest.h>

#include <string>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "valuation/core/default_name.h"
#include "valuation/core/query_texts.h"
#include "valuation/core/sort_rules.h"
#include "valuation/core/tests/core_fixture.h"
#include "valuation/core/untouched.h"

namespace {

using DocRules = EstateSettings;

// A filled placeholder brings its separator with it, and a separator at the end is cut. With "_",
// N and A the third template grows as A_, x, N_, A_ and ends as A_xN_A. A slash becomes an
// underscore, and so do the dots of a name made of dots alone, so the result stays one file name.
TEST_F(DocRules, DefaultFileNameTable) {
    struct Row {
        const char* name;
        const char* templ;
        const char* separator;
        const char* portfolio_name;
        const char* account;
        DateSerial date;
        const char* expected;
    } rows[] = {
        {"name and date", "{{NAME}}{{DATE}}", " - ", "Smith", "",
         Date_Parse("2024-03-05", kDateYyyyMmDdAny), "Smith - 2024-03-05"},
        {"no date: trailing separator cut", "{{NAME}}{{DATE}}", " - ", "Smith", "", 0, "Smith"},
        {"every occurrence, in order", "{{ACCOUNT}}x{{NAME}}{{ACCOUNT}}", "_", "N", "A", 0,
         "A_xN_A"},
        {"empty template", "", " - ", "Smith", "", 0, ""},
        {"a '/' from the file stays in one name", "{{NAME}}", " - ", "../etc/x", "", 0, ".._etc_x"},
        {"only dots", "{{NAME}}", " ", "..", "", 0, "__"},
        {"nothing left", "{{NAME}}", " - ", "", "", 0, ""},
    };
    // The rows share one portfolio and one set of settings, so each row sets all five inputs
    // again; a leftover date would change the next row's name.
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_SetString("Output", "Default Filename", row.templ), 1);
        ASSERT_EQ(Setting_SetString("Output", "Default Separator", row.separator), 1);
        Str_Copy(portfolio->name, row.portfolio_name, sizeof portfolio->name);
        Str_Copy(portfolio->account, row.account, sizeof portfolio->account);
        portfolio->date = row.date;
        EXPECT_EQ(Valuation_DefaultFileName(portfolio.get()), row.expected) << row.name;
    }
}

TEST_F(DocRules, UntouchedPortfolio) {
    EXPECT_TRUE(Valuation_IsUntouched(portfolio.get())) << "a new portfolio";
    struct Row {
        const char* name;
        // A lambda without captures converts to this pointer; it makes one change to a cleared
        // portfolio.
        void (*change)(Portfolio*);
        bool untouched;
    } rows[] = {
        {"blanks in the name", [](Portfolio* p) { Str_Copy(p->name, "   ", 4); }, true},
        {"a name", [](Portfolio* p) { Str_Copy(p->name, "Smith", 6); }, false},
        {"an account", [](Portfolio* p) { Str_Copy(p->account, "A", 2); }, false},
        {"a pass-through", [](Portfolio* p) { Str_Copy(p->passthrough, "P", 2); }, false},
        {"a date of death",
         [](Portfolio* p) { p->date = Date_Parse("2024-01-02", kDateYyyyMmDdAny); }, false},
        {"a changed title", [](Portfolio* p) { Str_Copy(p->titles[0], "Other", 6); }, false},
        {"an emptied title", [](Portfolio* p) { p->titles[0][0] = '\0'; }, true},
        {"a typed note", [](Portfolio* p) { Str_Copy(p->note, "typed", 6); }, false},
    };
    for (const Row& row : rows) {
        // Clearing first leaves the row's own change as the one difference from a new portfolio.
        ASSERT_EQ(Port_Clear(portfolio.get()), kStatusOk);
        row.change(portfolio.get());
        EXPECT_EQ(Valuation_IsUntouched(portfolio.get()), row.untouched) << row.name;
    }
    // The last row left a typed note, which alone would make the portfolio count as touched; it
    // has to go before the lot is tested.
    ASSERT_EQ(Port_Clear(portfolio.get()), kStatusOk);
    AddLot("IBM");
    EXPECT_FALSE(Valuation_IsUntouched(portfolio.get())) << "a lot";
}

// The comparison must see through line endings: the setting spells the break as {{NEWLINE}}, while
// the note may hold it as LF or as CR LF.
TEST_F(DocRules, DefaultNoteWithLineBreaksCountsAsUntouched) {
    ASSERT_EQ(Setting_SetString("Report", "Note", "Line one{{NEWLINE}}Line two"), 1);
    ASSERT_EQ(Port_Clear(portfolio.get()), kStatusOk);
    // Written by hand after the clear, so the result does not rest on the line ending Port_Clear
    // itself uses.
    Str_Copy(portfolio->note, "Line one\nLine two", sizeof portfolio->note);
    EXPECT_TRUE(Valuation_IsUntouched(portfolio.get()));
    Str_Copy(portfolio->note, "Line one\r\nLine two", sizeof portfolio->note);
    EXPECT_TRUE(Valuation_IsUntouched(portfolio.get()));
}

// GoogleTest's ASSERT macros need a function returning void, and a failure here leaves just this
// helper; the test goes on. The date stays as Qsip_New set it, because Valuation_CountUnsorted has
// to find the record as the undated one.
void AddRecord(Portfolio* portfolio, const char* identifier, const char* cusip, const char* name,
               int type) {
    Qsip* record = nullptr;
    ASSERT_EQ(Qsip_New(&record), kStatusOk);
    Str_Copy(record->identifier, identifier, sizeof record->identifier);
    Str_Copy(record->cusip, cusip, sizeof record->cusip);
    Str_Copy(record->name, name, sizeof record->name);
    record->sec_type = type;
    ASSERT_EQ(List_Append(portfolio->securities, record), 1);
}

// IBM has all the keys, MSFT has a name but no CUSIP and type 0, and NEW has no record at all. So
// MSFT and NEW lack the CUSIP and the type, while NEW alone lacks the name.
TEST_F(DocRules, SortQuestionsCountLotsWithoutTheKey) {
    AddLot("IBM");
    AddLot("MSFT");
    AddLot("NEW");
    AddRecord(portfolio.get(), "IBM", "459200101", "IBM Corp", 1);
    AddRecord(portfolio.get(), "MSFT", "", "Microsoft", 0);
    EXPECT_EQ(Valuation_CountUnsorted(portfolio.get(), LotSortKey::kCusip), 2);
    EXPECT_EQ(Valuation_CountUnsorted(portfolio.get(), LotSortKey::kName), 1);
    EXPECT_EQ(Valuation_CountUnsorted(portfolio.get(), LotSortKey::kType), 2);
    EXPECT_EQ(Valuation_CountUnsorted(portfolio.get(), LotSortKey::kIdentifier), 0);

    struct Row {
        LotSortKey key;
        // Passed straight to the question, so the rows do not depend on the lots above; they cover
        // the zero, singular and plural wording.
        int count;
        const char* expected;
    } rows[] = {
        {LotSortKey::kIdentifier, 0,
         "Are you sure you want to sort the portfolio by identifier? Changes cannot be "
         "automatically reversed."},
        {LotSortKey::kCusip, 2,
         "This portfolio contains 2 securities that have not been evaluated and assigned "
         "CUSIP/SEDOL/ISINs yet.\r\rAre you sure you want to sort it by CUSIP/SEDOL/ISIN? "
         "Changes cannot be automatically reversed."},
        {LotSortKey::kName, 1,
         "This portfolio contains 1 security that has not been evaluated and assigned a name "
         "yet.\r\rAre you sure you want to sort it by security names? Changes cannot be "
         "automatically reversed."},
        {LotSortKey::kType, 1,
         "This portfolio contains 1 security that has not been evaluated and assigned a type "
         "yet.\r\rAre you sure you want to sort it by security type? Changes cannot be "
         "automatically reversed."},
        {LotSortKey::kName, 0,
         "Are you sure you want to sort the portfolio by security name? Changes cannot be "
         "automatically reversed."},
        {LotSortKey::kType, 0,
         "Are you sure you want to sort the portfolio by security type? Changes cannot be "
         "automatically reversed."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Valuation_SortQuestion(row.key, row.count), row.expected)
            << static_cast<int>(row.key) << "/" << row.count;
}

TEST_F(DocRules, CostQuestionWordsAndExtractionShare) {
    ASSERT_EQ(Setting_SetString("Billing (QMK Price)", "Extraction Surcharge", "1.25"), 1);
    ASSERT_EQ(Setting_SetString("Billing (QMK Price)", "19", "2"), 1);
    AddLot("IBM", kExtractionPending);
    AddLot("MSFT", kExtractionPending);
    // A billed lot is left out of the share: the two pending lots at 1.25 make 2.50.
    AddLot("X", kExtractionBilled);
    const ExtractionShare share = Valuation_ExtractionShare(portfolio.get());
    EXPECT_EQ(share.lots, 2);
    EXPECT_DOUBLE_EQ(share.sum, 2.5);
    const std::string extraction = Valuation_ExtractionText(share);
    EXPECT_EQ(extraction, " (including $2.50 for 2 automatically extracted lots)");
    // The braces fill the sum first, then the lot count; one lot takes the singular.
    EXPECT_EQ(Valuation_ExtractionText({1.25, 1}),
              " (including $1.25 for 1 automatically extracted lot)");
    // An empty share gives empty text, so the cost question can take it without a pair of empty
    // brackets appearing.
    EXPECT_EQ(Valuation_ExtractionText({}), "");
    // One security at the price of 2 plus the extraction sum of 2.50 makes 4.50.
    EXPECT_DOUBLE_EQ(Valuation_Estimate(kReportAppraisal, 1, share), 4.5);

    // The text is compared whole, so a change of wording must be made here too. The final true
    // brings the Training Mode sentence.
    EXPECT_EQ(
        Valuation_CostQuestion("Tolvane", "Appraisal Date Evaluation", 1, 4.5, extraction, true),
        "Tolvane is about to generate an Appraisal Date Evaluation Report, potentially "
        "evaluating 1 security in the process.\r\rIt is estimated that this will incur a "
        "charge of $4.50 (including $2.50 for 2 automatically extracted lots), though the "
        "price will be more if the portfolio includes CMOs or foreign securities.\r\rWould "
        "you like to the run the evaluation and incur the charge?\r\r[You are in Training "
        "Mode, so no charges will actually occur.]");
    EXPECT_EQ(Valuation_ResearchQuestion("Tolvane", "Date of Death Research", 3, false),
              "Tolvane requires more information to generate a Date of Death Research "
              "Report.\r\rWould you like to retrieve data for 3 securities, possibly incurring a "
              "charge?");
}

TEST_F(DocRules, ChargeCodes) {
    // The index is the number of the ReportType, so a change to the enum's order must be followed
    // here.
    const int codes[] = {16, 17, 18, 19, 23, 34, 0};
    for (int type = 0; type <= 6; ++type)
        EXPECT_EQ(Valuation_ChargeCode(static_cast<ReportType>(type)), codes[type]) << type;
    // Checked by name, so the research report's 0 is tested whatever its number is.
    EXPECT_EQ(Valuation_ChargeCode(kReportResearchDeath), 0);
}

}  // namespace
