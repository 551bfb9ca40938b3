// The Report page: the layout list and its fall-back, the cover page path, the hidden note
// switches stored unchanged and the lock that the whole-dollar switch ignores.
#include "valuation/opt_report.h"
#include "engine/product_options.h"
#include "foundation/settings.h"
#include "framework/control_path.h"
#include "valuation/opt_report_res.h"
#include "valuation/tests/options_sheet.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <string>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// The settings section. The literal "Report" given to RunPage selects the page instead, so the two
// may differ even though they read the same.
constexpr const char* kReport = "Report";

using ReportPage = tv_test::OptionsSheetTest;

TEST_F(ReportPage, PrintDriverNamingNoLayoutSelectsThePortraitLayout) {
    const std::vector<std::string> layouts = Opt_ListReportDrivers();
    // The fall-back can only be selected if the list offers it, so this precondition is checked
    // before the sheet opens.
    ASSERT_NE(std::find(layouts.begin(), layouts.end(), "136 Columns, Portrait"), layouts.end());
    ASSERT_EQ(Setting_SetString(kReport, "Print Driver", "No Such Layout"), 1);
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_report");
            EXPECT_EQ(ComboText(c, kOptReportDriver), "136 Columns, Portrait");
            auto* list = qobject_cast<QComboBox*>(c.item(kOptReportDriver).widget());
            ASSERT_NE(list, nullptr);
            // An equal count shows that the unknown name was not added to the list as an extra
            // entry.
            EXPECT_EQ(list->count(), static_cast<int>(layouts.size()));
        },
        IDOK);
    // OK replaces the unknown name with the fall-back, unlike the lists of the Standard page,
    // where an unlisted value survives OK.
    EXPECT_EQ(Stored(kReport, "Print Driver"), "136 Columns, Portrait");
}

TEST_F(ReportPage, EmptiedCoverPathStoresAnEmptyText) {
    ASSERT_EQ(Setting_SetString(kReport, "PDF Prepend", "/covers/cover.pdf"), 1);
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            QWidget* path = c.item(kOptReportCover).widget();
            ASSERT_NE(path, nullptr);
            // The cover item is a wrapper, so a probe is put on the line edit inside it to read
            // and change the text.
            test::Probe field(path->findChild<QLineEdit*>());
            ASSERT_TRUE(field.exists());
            EXPECT_EQ(field.text(), "/covers/cover.pdf");
            field.setText("");
        },
        IDOK);
    EXPECT_EQ(Stored(kReport, "PDF Prepend"), "");
}

// One switch starts as TRUE and the other as FALSE, so writing a fixed value for both on OK would
// break one of the checks.
TEST_F(ReportPage, HiddenNoteSwitchesAreStoredUnchanged) {
    ASSERT_EQ(Setting_SetString(kReport, "Note Excluded Dividends", "TRUE"), 1);
    ASSERT_EQ(Setting_SetString(kReport, "Note Excluded Accruals", "FALSE"), 1);
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            for (int id : {kOptReportDividends, kOptReportDividendsLabel, kOptReportAccruals,
                           kOptReportAccrualsLabel})
                EXPECT_FALSE(Shown(c, id)) << id;
            // The hidden row is loaded all the same: the stored "TRUE" appears as "Yes" and must
            // return as "TRUE", not as the displayed word.
            EXPECT_EQ(ComboText(c, kOptReportDividends), "Yes");
            EXPECT_TRUE(Shown(c, kOptReportWhole));
        },
        IDOK);
    EXPECT_EQ(Stored(kReport, "Note Excluded Dividends"), "TRUE");
    EXPECT_EQ(Stored(kReport, "Note Excluded Accruals"), "FALSE");
}

TEST_F(ReportPage, ReportReadonlyLocksAllButWholeDollars) {
    ASSERT_EQ(Setting_SetBool(kReport, "Readonly", 1), 1);
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            // Walks the page's own row table, so a row added there is tested too and is expected
            // to be locked unless it is kOptReportWhole.
            for (const OptRow& row : COptReport::Rows())
                EXPECT_EQ(c.item(row.id).isEnabled(), row.id == kOptReportWhole) << row.key;
        },
        IDCANCEL);
}

TEST_F(ReportPage, TitlesAndResearchStyleAreStoredAsChosen) {
    RunPage(
        "Report",
        [&](test::ModalCtx& c) {
            c.item(kOptReportTitle1).setText("Second Title");
            c.item(kOptReportStyle).select("136 Columns, Landscape");
            c.item(kOptReportWeight).select("Bold");
        },
        IDOK);
    // The list rows here store the chosen text itself, not its position. The title goes to the key
    // whose suffix matches the 1 in its id.
    EXPECT_EQ(Stored(kReport, "Title Default.1"), "Second Title");
    EXPECT_EQ(Stored(kReport, "Research Style"), "136 Columns, Landscape");
    EXPECT_EQ(Stored(kReport, "Font Weight"), "Bold");
}

}  // namespace
