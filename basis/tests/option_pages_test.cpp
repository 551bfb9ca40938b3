// The Options sheet of the three valuation programs, opened through each program's application
// as the form view opens it: per program and page the rows shown and where, the price rows by
// "Print User-Defined Prices: " and the extraction surcharge, and after OK which keys are
// written, left as they were or deleted.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basis/core/basis_identity.h"
#include "basis/tv_app_cost.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/option_binder.h"
#include "framework/program_start.h"
#include "gift/core/gift_identity.h"
#include "gift/tv_app_gift.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "platform/ui/wnd.h"
#include "testsupport/test_env.h"
#include "valuation/core/program_identity.h"
#include "valuation/form_ops.h"
#include "valuation/opt_billing_res.h"
#include "valuation/opt_calc_res.h"
#include "valuation/opt_exchange_res.h"
#include "valuation/opt_report_res.h"
#include "valuation/opt_standard_res.h"
#include "valuation/tests/ui_checks.h"
#include "valuation/tv_app.h"
#include "valuation/tv_options.h"

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

enum class Product { kEstate, kGift, kCost };

// The name goes into failure messages and screenshot file names. The switch has no default, so a
// compiler can warn when a new enumerator lacks a case; the return after it serves values outside
// the enum.
const char* Name(Product product) {
    switch (product) {
        case Product::kEstate:
            return "tolvane32";
        case Product::kGift:
            return "brismel32";
        case Product::kCost:
            return "quorrin32";
    }
    return "";
}

// The form the sheet pauses: nothing to do here.
class NoForm : public ValuationFormOps {
public:
    void SaveToPortfolio() override {}
    // Returns value-initialised fields, so the sheet gets an empty form to work with.
    InputFields FormFields() override { return {}; }
    void SetLookupActive(bool) override {}
    void StopLookup() override {}
    void RefreshGrid() override {}
    void ClearDefaultBasisDate() override {}
    void SetDateFromPortfolio() override {}
    void CloseTools() override {}
    void PreviewReport(List*, int, int, const char*, PreviewExportFn, int) override {}
    void PrintBill(BillRecord*) override {}
    void PreviewBill(BillRecord*) override {}
};

// The settings section that holds the maker's own prices. Start puts the extraction surcharge
// there at "0", which keeps its row hidden, and the price row test replaces it after Start.
constexpr const char* kMaker = "Billing (QMK Price)";

// Every price field of the Billing template.
constexpr int kPriceFields[] = {kOptBillDeath,     kOptBillAlternate, kOptBillDistribution,
                                kOptBillAppraisal, kOptBillUpdate,    kOptBillCmo,
                                kOptBillBasis,     kOptBillForeign,   kOptBillGift,
                                kOptBillResearch,  kOptBillExtraction};

// A test may call Start several times, once for each program or case. Start therefore clears what
// the previous run left behind, and TearDown does the same after the last one.
class OptionPages : public testing::Test {
protected:
    // The program's identity, its built-in defaults and its application (whose hook gives the
    // sheet its pages).
    void Start(Product product) {
        // The old application goes before the settings are freed, so that it is not left alive
        // over settings that no longer exist. TearDown keeps the same order.
        app_.reset();
        Setting_FreeAll();
        Appl_RegisterFolderAliases();
        const ProgramIdentity& identity = product == Product::kEstate ? ProgramIdentity_Estate()
                                          : product == Product::kGift ? ProgramIdentity_Gift()
                                                                      : ProgramIdentity_Cost();
        // The identity is registered before the settings are created and the defaults installed,
        // so that the defaults are those of the chosen program and not of the one tested before
        // it.
        ASSERT_EQ(ProgramIdentity_Register(identity), kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
        Program_RegisterResources();
        // A fresh temporary folder keeps the billing files of a run apart from those of earlier
        // runs and of an installed program.
        ASSERT_EQ(Setting_SetBillingPath(qmk_test::MakeTempDir("bills").c_str()), 1);
        ASSERT_EQ(Setting_SetString(kMaker, "Extraction Surcharge", "0"), 1);
        // The application is built last, on finished settings. A failed ASSERT above leaves Start
        // but not the calling test, which then goes on with app_ still null.
        switch (product) {
            case Product::kEstate:
                app_ = std::make_unique<CTvApp>();
                break;
            case Product::kGift:
                app_ = std::make_unique<CTvAppGift>();
                break;
            case Product::kCost:
                app_ = std::make_unique<CTvAppCost>();
                break;
        }
    }
    void TearDown() override {
        app_.reset();
        Setting_FreeAll();
    }

    // Runs the sheet with the page titled title active, script on it, then OK or Cancel.
    void RunPage(const std::string& title, const std::function<void(test::ModalCtx&)>& script,
                 int end) {
        // The script is only queued here; it runs inside TvOptions_Show, which returns once the
        // sheet is closed. The lambda captures by reference, which works because the call takes
        // place before RunPage ends.
        test::ExpectModal([&](test::ModalCtx& c) {
            bool found = false;
            // The search stops at the first page of that title that could be made active: found
            // takes the result of SetActivePage, so a page that refuses activation is reported
            // like a missing one.
            for (int i = 0; i < c.sheet->GetPageCount() && !found; ++i)
                if (c.sheet->GetPage(i)->Title() == title) found = c.sheet->SetActivePage(i);
            EXPECT_TRUE(found) << title;
            if (found && script) script(c);
            // OK goes through the sheet's button, so that the pages write their values as they do
            // for a user. The sheet is closed even when the page was not found, or TvOptions_Show
            // would wait without end.
            if (end == IDOK)
                c.sheet->PressButton(IDOK);
            else
                c.end(end);
        });
        NoForm form;
        TvOptions_Show(nullptr, form, nullptr, nullptr);
        // Failures gathered while the modal script ran are collected here, so that they fail the
        // test that caused them and do not carry over to the next run.
        EXPECT_TRUE(test::TakeFailures().empty());
    }

    // A null result, meaning that the key has no value, becomes "(none)". The tables below use
    // that text to expect a key that was deleted or never written.
    static std::string Stored(const char* section, const char* key) {
        const char* text = Setting_GetString(section, key);
        return text ? text : "(none)";
    }
    // isHidden looks at the widget's own hidden flag and not at whether it is on screen, so a
    // parent that is not shown does not count. A missing control counts as not shown.
    static bool Shown(const test::ModalCtx& c, int id) {
        QWidget* widget = c.item(id).widget();
        return widget && !widget->isHidden();
    }
    static std::vector<std::string> ListItems(const test::ModalCtx& c, int id) {
        std::vector<std::string> items;
        if (auto* combo = qobject_cast<QComboBox*>(c.item(id).widget()))
            for (int i = 0; i < combo->count(); ++i)
                items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    // Qt gives -1 for a drop-down without a selection. A control that is missing or of another
    // type gives -2, so it cannot pass where a test expects no selection.
    static int Selection(const test::ModalCtx& c, int id) {
        auto* combo = qobject_cast<QComboBox*>(c.item(id).widget());
        return combo ? combo->currentIndex() : -2;
    }
    // Counts the fields and not their labels, over all eleven ids of kPriceFields, so a row of
    // another program that shows up by mistake raises the count.
    static int ShownPrices(const test::ModalCtx& c) {
        int shown = 0;
        for (int id : kPriceFields) shown += Shown(c, id) ? 1 : 0;
        return shown;
    }
    // The maker's price of today as the user would type it.
    static std::string MakerText(int code, int flags = 0) {
        // Two decimals, so a price of 1.5 becomes "1.50". The billing tests store or enter this
        // text to get a price equal to the maker's.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", Bill_GetMakerPrice(Date_Today(), code, flags));
        return text;
    }

    // Each Start replaces it, and it has to be alive while RunPage opens the sheet.
    std::unique_ptr<CTvApp> app_;
};

// ---- the rows each program shows, and where

// No shown label or field overlaps another, and every label's and list's text fits. Group
// boxes and the folder and file controls (whose frame holds a taller drop-down and a button)
// are left to the shared layout check of the estate pages.
void CheckRows(QWidget* page, const std::string& context) {
    ASSERT_NE(page, nullptr);
    std::vector<QWidget*> shown;
    // Looks at direct children only, so the inner widgets of a compound control are not compared
    // with it. Controls without a positive id are passed over as well.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = plat::CtrlIdOf(w);
        if (w->isHidden() || id <= 0 || qobject_cast<QGroupBox*>(w)) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QLineEdit*>(w))
            continue;
        shown.push_back(w);
    }
    for (QWidget* w : shown) {
        // An edit field keeps an empty text and so passes the width check; what is tested for it
        // is the overlap alone.
        QString text;
        int room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            text = combo->currentText();
            // A drop-down has 22 pixels less for its text than its width: one 100 pixels wide
            // passes with a text of up to 78.
            room -= 22;
        }
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
            << context << ": \"" << text.toStdString() << "\" is cut off";
        for (QWidget* other : shown) {
            // Comparing the pointers takes each pair once and never a widget with itself. Rows
            // that merely touch pass, since intersects needs a shared pixel.
            if (w >= other) continue;
            EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                << context << ": " << plat::CtrlIdOf(w) << " and " << plat::CtrlIdOf(other)
                << " overlap";
        }
    }
}

// One page of one program. The lists need not be complete: an id in neither of them is not checked
// by the table, though CheckRows still sees it when it is shown.
struct Layout {
    Product product;
    const char* page;
    std::vector<std::pair<int, int>> shown;  // field id, top in dialog units (0: not checked)
    std::vector<int> hidden;
};

// Rows close up when others are hidden. On the Methodology page they are 15 units apart; the cost
// program hides three of them, coupon, trust and extra day, so the hi/lo row moves up by 45 from
// 82 to 37 and the user row from 97 to 52. The Billing rows start at 82 for each program, and the
// extraction row is hidden because Start sets its surcharge to "0".
const Layout kLayouts[] = {
    {Product::kEstate, "Standard", {{kOptIrs, 0}, {kOptScale, 0}}, {}},
    {Product::kGift, "Standard", {{kOptScale, 0}}, {kOptIrsLabel, kOptIrs}},
    {Product::kCost, "Standard", {{kOptScale, 0}}, {kOptIrsLabel, kOptIrs}},
    {Product::kEstate,
     "Methodology",
     {{kOptCalcCoupon, 37},
      {kOptCalcTrust, 52},
      {kOptCalcExtra, 67},
      {kOptCalcHilo, 82},
      {kOptCalcUser, 97}},
     {kOptCalcPaymentLabel, kOptCalcPayment}},
    {Product::kGift,
     "Methodology",
     {{kOptCalcCoupon, 37},
      {kOptCalcTrust, 52},
      {kOptCalcExtra, 67},
      {kOptCalcHilo, 82},
      {kOptCalcUser, 97},
      {kOptCalcPayment, 112}},
     {}},
    {Product::kCost,
     "Methodology",
     {{kOptCalcStale, 0}, {kOptCalcMortgage, 0}, {kOptCalcHilo, 37}, {kOptCalcUser, 52}},
     {kOptCalcCouponLabel, kOptCalcCoupon, kOptCalcTrustLabel, kOptCalcTrust, kOptCalcExtraLabel,
      kOptCalcExtra, kOptCalcPaymentLabel, kOptCalcPayment}},
    {Product::kEstate, "Export", {{kOptExportType, 0}, {kOptExportPath, 0}}, {}},
    {Product::kGift,
     "Export",
     {{kOptExportType, 0}, {kOptExportPath, 0}},
     {kOptScheduleLabel, kOptSchedule, kOptUseVersionLabel, kOptUseVersion}},
    {Product::kCost,
     "Export",
     {{kOptExportType, 0}, {kOptExportPath, 0}},
     {kOptScheduleLabel, kOptSchedule, kOptUseVersionLabel, kOptUseVersion}},
    {Product::kEstate,
     "Report",
     {{kOptReportZero, 0}, {kOptReportResearchGroup, 0}, {kOptReportStyle, 0}},
     {kOptReportDividendsLabel, kOptReportDividends, kOptReportAccrualsLabel, kOptReportAccruals}},
    {Product::kGift,
     "Report",
     {{kOptReportDividends, 185}, {kOptReportAccruals, 200}, {kOptReportWhole, 215}},
     {kOptReportZeroLabel, kOptReportZero, kOptReportResearchGroup, kOptReportStyleLabel,
      kOptReportStyle, kOptReportAdditional, kOptReportHistorical}},
    {Product::kCost,
     "Report",
     {{kOptReportDriver, 0}, {kOptReportWhole, 185}},
     {kOptReportZeroLabel, kOptReportZero, kOptReportDividends, kOptReportAccruals,
      kOptReportResearchGroup, kOptReportStyle, kOptReportAdditional, kOptReportHistorical}},
    {Product::kEstate,
     "Billing",
     {{kOptBillDeath, 82},
      {kOptBillAlternate, 97},
      {kOptBillDistribution, 112},
      {kOptBillAppraisal, 127},
      {kOptBillCmo, 142},
      {kOptBillForeign, 157},
      {kOptBillResearch, 172}},
     {kOptBillUpdate, kOptBillBasis, kOptBillGift, kOptBillExtraction}},
    {Product::kGift,
     "Billing",
     {{kOptBillGift, 82}, {kOptBillAppraisal, 97}, {kOptBillCmo, 112}, {kOptBillForeign, 127}},
     {kOptBillDeathLabel, kOptBillDeath, kOptBillAlternate, kOptBillDistribution, kOptBillUpdate,
      kOptBillBasis, kOptBillResearchLabel, kOptBillResearch, kOptBillExtraction}},
    {Product::kCost,
     "Billing",
     {{kOptBillBasis, 82}, {kOptBillCmo, 97}, {kOptBillForeign, 112}},
     {kOptBillDeath, kOptBillAlternate, kOptBillDistribution, kOptBillAppraisalLabel,
      kOptBillAppraisal, kOptBillUpdate, kOptBillGiftLabel, kOptBillGift, kOptBillResearch,
      kOptBillExtraction}},
};

// The page's help file: its title in lower case.
std::string HelpName(const std::string& title) {
    std::string name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold. "Methodology" becomes "methodology.html".
    for (char ch : title) name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name + ".html";
}

TEST_F(OptionPages, EachProgramShowsItsRowsAtTheirPlaces) {
    for (const Layout& row : kLayouts) {
        // A new start for each table row, so that no setting or application of the row before
        // remains.
        Start(row.product);
        // The Billing rows of the table are shown only with this setting on; the price row test
        // further down covers the case where it is off.
        ASSERT_EQ(Setting_SetBool("Billing", "Show User Prices", 1), 1);
        const std::string context = std::string(Name(row.product)) + " " + row.page;
        RunPage(
            row.page,
            [&](test::ModalCtx& c) {
                for (const auto& [id, top] : row.shown) {
                    EXPECT_TRUE(Shown(c, id)) << context << " shows " << id;
                    QWidget* widget = c.item(id).widget();
                    // A top of 0 skips the left edge too, so such a row is checked for being shown
                    // and nothing else. The null test is needed because a failed EXPECT does not
                    // stop the script.
                    if (top == 0 || !widget) continue;
                    // The table holds dialog units and the widget pixels, so the comparison goes
                    // through the program's own conversion and holds at the DPI in use.
                    EXPECT_EQ(widget->y(), Dpi_DialogUnitsToPixelsY(top))
                        << context << " places " << id << " at " << top;
                    EXPECT_EQ(widget->x(), Dpi_DialogUnitsToPixelsX(107)) << context << id;
                }
                for (int id : row.hidden) EXPECT_FALSE(Shown(c, id)) << context << " hides " << id;
                CheckRows(c.sheet->GetActivePage()->widget(), context);
                // Help stays on the estate program's pages.
                auto* page = dynamic_cast<COptionPage*>(c.sheet->GetActivePage());
                // A failed ASSERT in here ends the script and not the test: RunPage still cancels
                // the sheet, and the loop goes on with the next table row.
                ASSERT_NE(page, nullptr) << context;
                // The same folder is expected for all three programs; only the file name varies
                // with the page title.
                EXPECT_NE(page->HelpAddress().find("/help/tv/options/" + HelpName(row.page)),
                          std::string::npos)
                    << context << " " << page->HelpAddress();
                ui_checks::SaveShot(c.window,
                                    std::string("options_") + Name(row.product) + "_" + row.page);
            },
            IDCANCEL);
    }
}

TEST_F(OptionPages, GiftAndCostExportListOnlyTheTwoWorkbookFormats) {
    for (Product product : {Product::kGift, Product::kCost}) {
        Start(product);
        RunPage(
            "Export",
            [&](test::ModalCtx& c) {
                // Compares the whole list with its order, so an additional format fails the test
                // as well as a missing one.
                EXPECT_EQ(ListItems(c, kOptExportType),
                          (std::vector<std::string>{"Excel (XLSX)", "Excel (XLSX, Simple)"}))
                    << Name(product);
                // The program's own default is selected.
                EXPECT_EQ(Selection(c, kOptExportType), 0) << Name(product);
            },
            IDCANCEL);
    }
}

TEST_F(OptionPages, CostReportStylesOfAFreshInstallationAreTheThreeCostLayouts) {
    // No preference file is loaded after Start, so the list comes from the built-in defaults
    // alone.
    Start(Product::kCost);
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            EXPECT_EQ(ListItems(c, kOptReportDriver),
                      (std::vector<std::string>{"136 Columns, Portrait", "136 Columns, Landscape",
                                                "80 Columns, Portrait"}));
        },
        IDCANCEL);
}

// ---- the price rows by "Print User-Defined Prices: " and the extraction surcharge

TEST_F(OptionPages, PriceRowsFollowTheListAndTheExtractionPrice) {
    struct Case {
        Product product;
        const char* extraction;  // today's maker price of the extraction surcharge
        int with_yes;            // price rows shown after choosing "Yes"
    };
    // The counts for "0" are the numbers of Billing rows in kLayouts: seven for estate, four for
    // gift and three for cost. A surcharge of 1.50 adds exactly one row to each, the extraction
    // row.
    const Case cases[] = {
        {Product::kEstate, "0", 7},  {Product::kEstate, "1.50", 8}, {Product::kGift, "0", 4},
        {Product::kGift, "1.50", 5}, {Product::kCost, "0", 3},      {Product::kCost, "1.50", 4},
    };
    for (const Case& row : cases) {
        Start(row.product);
        // Has to follow Start, which sets the surcharge back to "0", and to precede the sheet,
        // whose page decides by it which rows to offer.
        ASSERT_EQ(Setting_SetString(kMaker, "Extraction Surcharge", row.extraction), 1);
        ASSERT_EQ(Setting_SetBool("Billing", "Show User Prices", 0), 1);
        const std::string context = std::string(Name(row.product)) + " " + row.extraction;
        RunPage(
            "Billing",
            [&](test::ModalCtx& c) {
                EXPECT_EQ(ShownPrices(c), 0) << context;
                // The rows have to follow the choice at once, while the page is open and before
                // OK.
                c.item(kOptBillShowPrices).select("Yes");
                EXPECT_EQ(ShownPrices(c), row.with_yes) << context;
                EXPECT_EQ(Shown(c, kOptBillExtraction), std::string(row.extraction) != "0")
                    << context;
                if (std::string(row.extraction) != "0")
                    ui_checks::SaveShot(
                        c.window, std::string("options_") + Name(row.product) + "_billing_all");
                // Going back to "No" must hide the extraction row along with the others, so the
                // count returns to 0 and not to 1.
                c.item(kOptBillShowPrices).select("No");
                EXPECT_EQ(ShownPrices(c), 0) << context;
            },
            IDCANCEL);
    }
}

// ---- what OK writes, leaves or deletes

struct Write {
    // One case for OK: stored is loaded before the sheet opens, act works on the open page and may
    // be null, and after names the values expected once it is closed. Keys not listed in after are
    // not checked.
    Product product;
    const char* page;
    const char* what;
    std::vector<std::pair<const char*, const char*>> stored;  // "Section/Key" in a preference file
    std::function<void(test::ModalCtx&)> act;
    std::vector<std::pair<const char*, const char*>> after;  // "Section/Key" values after
};

// Cuts at the first slash, so "Export/Use Version" gives "Export" and "Use Version". A path
// without a slash would come back whole in both parts, because npos + 1 wraps to 0; each entry of
// the tables therefore needs one.
std::pair<std::string, std::string> Split(const char* path) {
    const std::string text = path;
    const size_t slash = text.find('/');
    return {text.substr(0, slash), text.substr(slash + 1)};
}

// Three outcomes are told apart: a key the page owns takes the new value, a key of a hidden row
// that is still saved comes back with the value loaded, and a key the page does not write keeps
// its old value even when its hidden control was changed.
TEST_F(OptionPages, OkWritesLeavesOrDeletesTheKeysEachProgramNames) {
    const std::vector<Write> cases = {
        {Product::kGift,
         "Export",
         "a stored type the list lacks shows no selection and stays",
         {{"Export/Type", "Cusip/Shares"}},
         [](test::ModalCtx& c) { EXPECT_EQ(Selection(c, kOptExportType), -1); },
         {{"Export/Type", "Cusip/Shares"}}},
        {Product::kCost,
         "Export",
         "a stored type the list lacks shows no selection and stays",
         {{"Export/Type", "Cusip/Shares"}},
         [](test::ModalCtx& c) { EXPECT_EQ(Selection(c, kOptExportType), -1); },
         {{"Export/Type", "Cusip/Shares"}}},
        {Product::kGift,
         "Export",
         "the simple workbook is stored; schedule and version are not written",
         {{"Export/Schedule", "E1"}, {"Export/Use Version", "1"}},
         [](test::ModalCtx& c) {
             // This one change is meant to be stored. It also proves that OK wrote the page,
             // without which the untouched schedule and version would show nothing.
             c.item(kOptExportType).select("Excel (XLSX, Simple)");
             // Set behind the user's back: only a page that writes them would store these.
             c.item(kOptSchedule).select("F");
             c.item(kOptUseVersion).select("No");
         },
         {{"Export/Type", "Excel (XLSX, Simple)"},
          {"Export/Schedule", "E1"},
          {"Export/Use Version", "1"}}},
        {Product::kEstate,
         "Export",
         "the estate page writes schedule and version",
         {{"Export/Schedule", "E1"}, {"Export/Use Version", "1"}},
         [](test::ModalCtx& c) {
             // The counterpart of the gift case: the same two selections, but here they replace
             // what was loaded. "No" is stored as FALSE in place of the loaded "1".
             c.item(kOptSchedule).select("F");
             c.item(kOptUseVersion).select("No");
         },
         {{"Export/Schedule", "F"}, {"Export/Use Version", "FALSE"}}},
        {Product::kGift,
         "Methodology",
         "no payment column stored: no selection, none written",
         {},
         [](test::ModalCtx& c) { EXPECT_EQ(Selection(c, kOptCalcPayment), -1); },
         {{"Calc/Payment Column", "(none)"}}},
        {Product::kGift,
         "Methodology",
         "the payment column chosen is written",
         {},
         [](test::ModalCtx& c) { c.item(kOptCalcPayment).select("Omit"); },
         {{"Calc/Payment Column", "Omit"}}},
        {Product::kEstate,
         "Methodology",
         "the estate page never writes the payment column",
         {{"Calc/Payment Column", "Include"}},
         [](test::ModalCtx& c) { c.item(kOptCalcPayment).select("Omit"); },
         {{"Calc/Payment Column", "Include"}}},
        {Product::kCost,
         "Methodology",
         "coupon, trust fund days and extra day stay as stored",
         {{"Calc/Full Coupon", "1"},
          {"Calc/Trust Fund Days", "1"},
          {"Calc/Extra Day Accrual", "1"},
          {"Calc/Payment Column", "Include"}},
         [](test::ModalCtx& c) {
             // The first four controls are hidden on the cost page, so their keys have to keep the
             // loaded values. The user default and the stale count do belong to it and show that
             // OK wrote the page at all.
             c.item(kOptCalcCoupon).select("Amount");
             c.item(kOptCalcTrust).select("Actual Days");
             c.item(kOptCalcExtra).select("Default");
             c.item(kOptCalcPayment).select("Omit");
             c.item(kOptCalcUser).select("Per Share");
             c.item(kOptCalcStale).setText("12");
         },
         {{"Calc/Full Coupon", "1"},
          {"Calc/Trust Fund Days", "1"},
          {"Calc/Extra Day Accrual", "1"},
          {"Calc/Payment Column", "Include"},
          {"Calc/User Defined Default", "Per Share"},
          {"Calc/Stale Count", "12"}}},
        {Product::kEstate,
         "Methodology",
         "the estate page writes coupon, trust fund days and extra day",
         {{"Calc/Full Coupon", "1"},
          {"Calc/Trust Fund Days", "1"},
          {"Calc/Extra Day Accrual", "1"}},
         [](test::ModalCtx& c) {
             // Each of the three choices corresponds to a stored "0", the opposite of the loaded
             // "1", so a key that was not written would be noticed.
             c.item(kOptCalcCoupon).select("Amount");
             c.item(kOptCalcTrust).select("Actual Days");
             c.item(kOptCalcExtra).select("Default");
         },
         {{"Calc/Full Coupon", "0"},
          {"Calc/Trust Fund Days", "0"},
          {"Calc/Extra Day Accrual", "0"}}},
        {Product::kGift,
         "Standard",
         "the hidden IRS mode is written back as loaded",
         {{"Input/IRS", "TRUE"}},
         nullptr,
         {{"Input/IRS", "TRUE"}}},
        {Product::kGift,
         "Report",
         "hidden rows are written back with the values loaded",
         {{"Report/Show Zero Shares", "TRUE"}, {"Report/Research Style", "136 Columns, Landscape"}},
         [](test::ModalCtx& c) { c.item(kOptReportDividends).select("Yes"); },
         {{"Report/Show Zero Shares", "TRUE"},
          {"Report/Research Style", "136 Columns, Landscape"},
          {"Report/Note Excluded Dividends", "TRUE"}}},
    };
    for (const Write& row : cases) {
        // Start frees all settings, so what one case wrote cannot reach the next. It must come
        // before the preference file is loaded, or the loaded values would be lost.
        Start(row.product);
        // The values come from a preference file loaded as the user's.
        std::string lines;
        // Each key gets a section line of its own, even when the section repeats: two Export keys
        // give [Export] twice. With nothing stored the file is empty, and loading it must still
        // succeed.
        for (const auto& [path, value] : row.stored) {
            const auto [section, key] = Split(path);
            lines += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
        }
        // A new folder for each case, so that no file of an earlier case is read or overwritten.
        const std::string file = qmk_test::MakeTempDir("prefs") + "/loaded.ini";
        qmk_test::WriteFile(file, lines);
        ASSERT_EQ(Setting_LoadUser(file.c_str()), 1);
        RunPage(row.page, row.act, IDOK);
        for (const auto& [path, value] : row.after) {
            const auto [section, key] = Split(path);
            EXPECT_EQ(Stored(section.c_str(), key.c_str()), value)
                << Name(row.product) << " " << row.page << ": " << row.what << " (" << path << ")";
        }
    }
}

// Follows the choice past the settings: what the page writes under Calc/Payment Column has to
// reach the accrual of lots created afterwards.
TEST_F(OptionPages, OmitChosenForThePaymentColumnStartsNewLotsAsOmit) {
    Start(Product::kGift);
    RunPage(
        "Methodology", [](test::ModalCtx& c) { c.item(kOptCalcPayment).select("Omit"); }, IDOK);
    // The lot belongs to no portfolio, so the test destroys it itself. It has to be created after
    // the sheet closes, since the default is taken at creation.
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    EXPECT_EQ(lot->gift_accrual, kGiftAccrualOmit);
    (void)Lot_Destroy(&lot);
}

// Each program writes the prices of its own rows (deleting those equal to today's maker price)
// and leaves the other programs' keys as they are.
TEST_F(OptionPages, BillingWritesOnlyTheProgramsOwnPrices) {
    struct Case {
        Product product;
        std::vector<int> written;  // charge types whose keys OK writes
    };
    // The lists overlap: 22 is written by all three programs and 19 by estate and gift, while 34
    // belongs to gift alone and 23 to cost alone.
    const Case cases[] = {
        {Product::kEstate, {16, 17, 18, 19, 22, 24}},
        {Product::kGift, {34, 19, 22}},
        {Product::kCost, {23, 22}},
    };
    // The union of the three lists above, so for each program the keys of the other two are
    // checked as well. A code added to one list has to be added here too.
    const int all[] = {16, 17, 18, 19, 22, 23, 24, 34};
    for (const Case& row : cases) {
        Start(row.product);
        ASSERT_EQ(Setting_SetBool("Billing", "Show User Prices", 1), 1);
        // Each key holds the maker's own price: OK deletes it where it writes it.
        for (int code : all)
            ASSERT_EQ(
                Setting_SetString("Billing", std::to_string(code).c_str(), MakerText(code).c_str()),
                1)
                << code;
        // No script: OK on an untouched page is enough, because a field that still shows the
        // maker's price makes the page delete its key.
        RunPage("Billing", nullptr, IDOK);
        for (int code : all) {
            const bool written =
                std::find(row.written.begin(), row.written.end(), code) != row.written.end();
            // Since each key started with the maker's price, a missing key means that the page
            // wrote it and an unchanged one that it did not. A key of another program that
            // vanished would fail here.
            EXPECT_EQ(Stored("Billing", std::to_string(code).c_str()),
                      written ? "(none)" : MakerText(code))
                << Name(row.product) << " key " << code;
        }
    }
}

TEST_F(OptionPages, GiftAppraisalPriceEqualToTheMakersDeletesKey19) {
    Start(Product::kGift);
    ASSERT_EQ(Setting_SetBool("Billing", "Show User Prices", 1), 1);
    // Both keys start with a price of the user's, so that one can be seen to be deleted and the
    // other to be replaced.
    ASSERT_EQ(Setting_SetString("Billing", "19", "9.99"), 1);
    ASSERT_EQ(Setting_SetString("Billing", "34", "9.99"), 1);
    RunPage(
        "Billing",
        [&](test::ModalCtx& c) {
            // Confirms that the stored price was loaded into the field; without it the deletion
            // below could come from a field that never held the user's price.
            EXPECT_EQ(c.item(kOptBillAppraisal).text(), "9.99");
            // Entering the maker's price means having no price of one's own, so OK removes key 19
            // and does not store the equal number. The gift price, entered as 3.10, is stored
            // under key 34 with both decimals.
            c.item(kOptBillAppraisal).setText(MakerText(19));
            c.item(kOptBillGift).setText("3.10");
        },
        IDOK);
    EXPECT_EQ(Stored("Billing", "19"), "(none)");
    EXPECT_EQ(Stored("Billing", "34"), "3.10");
}

}  // namespace
