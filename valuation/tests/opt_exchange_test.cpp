// The Import and Export pages of the Options sheet, driven offscreen through the modal test
// hook: which rows each import type shows, hidden rows keeping their stored values, the locks
// of section Import and what OK stores.
#include "valuation/opt_exchange.h"

#include <QComboBox>

#include <string>
#include <vector>

#include "foundation/framework_settings.h"
#include "foundation/settings.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "valuation/opt_exchange_res.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_options.h"

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// After Standard, Communication and Methodology.
constexpr int kImportPage = 3;
// Zero-based index for SetActivePage, like kImportPage; a page inserted before either one shifts
// both numbers.
constexpr int kExportPage = 4;

// Opens the real Options sheet on a chosen page, lets a test act on it from inside, and reads the
// settings back once the sheet has closed.
class ExchangePages : public tv_test::TvTest {
protected:
    // Runs the Options sheet on the page; script runs inside it, end ends it.
    void Run(int page, std::function<void(test::ModalCtx&)> script, int end) {
        // The handler has to be registered before TvOptions_Show: the sheet is modal, so that call
        // returns only after the handler has ended it.
        test::ExpectModal([&](test::ModalCtx& c) {
            ASSERT_TRUE(c.sheet->SetActivePage(page));
            if (script) script(c);
            // OK goes through the sheet's own button so that the pages write their values; any
            // other result ends the dialog directly.
            if (end == IDOK)
                c.sheet->PressButton(IDOK);
            else
                c.end(end);
        });
        TvOptions_Show(nullptr, form, P(), {});
        // Checks inside the handler run during the modal call, so what the hook gathered there is
        // collected here, after the sheet has closed.
        EXPECT_TRUE(test::TakeFailures().empty());
    }
    // A null from Setting_GetString becomes "(none)", which keeps an absent value apart from an
    // empty one and avoids building a std::string from null.
    static std::string Stored(const char* section, const char* key) {
        const char* text = Setting_GetString(section, key);
        return text ? text : "(none)";
    }
};

// Gives null when the item is not a combo box. Callers use the result unchecked, so pass only ids
// of plain list rows; the path rows wrap their combo and need findChild.
QComboBox* Combo(const test::ModalCtx& c, int id) {
    return qobject_cast<QComboBox*>(c.item(id).widget());
}

// The groups of the Import page as the letters of those shown: N name, H header, F field
// (identifier and shares fields, delimiter), X fixed columns.
std::string Groups(const test::ModalCtx& c) {
    // The order of the entries is the order of the letters in the result, so an expected text has
    // to read "NHX", not "XHN". Labels are listed beside their fields so that a label left behind
    // is noticed.
    const struct Group {
        char letter;
        std::vector<int> ids;
    } groups[] = {
        {'N', {kOptImportNameLabel, kOptImportName}},
        {'H', {kOptImportHeaderLabel, kOptImportHeader}},
        {'F',
         {kOptFieldDelimiterLabel, kOptFieldDelimiter, kOptFieldCusipLabel, kOptFieldCusip,
          kOptFieldSharesLabel, kOptFieldShares}},
        {'X',
         {kOptFixedCusipColumnLabel, kOptFixedCusipColumn, kOptFixedCusipLengthLabel,
          kOptFixedCusipLength, kOptFixedSharesColumnLabel, kOptFixedSharesColumn,
          kOptFixedSharesLengthLabel, kOptFixedSharesLength, kOptFixedSharesDecimalLabel,
          kOptFixedSharesDecimal}},
    };
    std::string shown;
    for (const Group& group : groups) {
        // Counts the visible controls of the group. F has 6 ids, so 0 or 6 passes while 4 fails
        // the check; the letter is still added then, so the caller's comparison goes on.
        int visible = 0;
        for (int id : group.ids) visible += c.item(id).isVisible() ? 1 : 0;
        // A group shows or hides whole.
        EXPECT_TRUE(visible == 0 || visible == static_cast<int>(group.ids.size())) << group.letter;
        if (visible) shown += group.letter;
    }
    return shown;
}

// The stored type drives the first check and selections drive the rest, so both the loading of the
// page and its reaction to a change are covered.
TEST_F(ExchangePages, ImportTypeChoosesTheGroupsShown) {
    const struct Row {
        const char* type;
        const char* groups;
    } rows[] = {
        {"Cusip/Shares", ""}, {"Custom (Fixed)", "NHX"}, {"Custom (Field)", "NHF"},
        {"SEI Assets", "X"},  {"SEI Holdings", "X"},     {"Trust/Rite", "X"},
        {"U.S. Bank", "X"},   {"SunGard", "F"},          {"Fidelity", ""},
    };
    ASSERT_EQ(Setting_SetString("Import", "Type", "Custom (Field)"), 1);
    Run(
        kImportPage,
        [&rows](test::ModalCtx& c) {
            EXPECT_EQ(Groups(c), "NHF") << "at start, from the stored type";
            tv_test::SaveDemo(c.window, "options_import_custom_field");
            // All types are chosen in one open sheet, so each step also has to clear what the step
            // before showed: going from "Custom (Fixed)" to "Custom (Field)" turns NHX into NHF,
            // hiding X and showing F.
            for (const Row& row : rows) {
                c.item(kOptImportType).select(row.type);
                EXPECT_EQ(Groups(c), row.groups) << row.type;
            }
            c.item(kOptImportType).select("Cusip/Shares");
            tv_test::SaveDemo(c.window, "options_import_cusip_shares");
        },
        IDCANCEL);
    // The list last stood on "Cusip/Shares", so a write on Cancel would show up here as a changed
    // type.
    EXPECT_EQ(Stored("Import", "Type"), "Custom (Field)") << "Cancel stores nothing";
}

TEST_F(ExchangePages, ImportOkStoresEveryRowAndHiddenRowsKeepTheirValues) {
    // This type shows none of the groups, so the 12 and "Bank Feed" set below must be loaded into
    // rows that are hidden when the sheet opens.
    ASSERT_EQ(Setting_SetString("Import", "Type", "Cusip/Shares"), 1);
    ASSERT_EQ(Setting_SetInt("Import", "Fixed Cusip Column", 12), 1);
    ASSERT_EQ(Setting_SetString("Import", "Name", "Bank Feed"), 1);
    Run(
        kImportPage,
        [](test::ModalCtx& c) {
            c.item(kOptImportType).select("Custom (Fixed)");
            EXPECT_EQ(c.item(kOptFixedCusipColumn).text(), "12");
            // The list shows a text but the setting holds a number: "2 Decimal Places" is read
            // back below as 2.
            c.item(kOptFixedSharesDecimal).select("2 Decimal Places");
            c.item(kOptImportExtension).setText("TXT");
            // Back to a type that hides both groups: the values stay.
            c.item(kOptImportType).select("Fidelity");
        },
        IDOK);
    EXPECT_EQ(Stored("Import", "Type"), "Fidelity");
    // Under "Fidelity" the name and fixed column rows are hidden. The 12 was merely loaded and the
    // 2 was chosen before hiding, and OK must keep both.
    EXPECT_EQ(Setting_GetInt("Import", "Fixed Cusip Column"), 12);
    EXPECT_EQ(Setting_GetInt("Import", "Fixed Shares Decimal"), 2);
    EXPECT_EQ(Stored("Import", "Name"), "Bank Feed");
    EXPECT_EQ(Stored("Import", "Extension"), "TXT");
}

// The lock is the row's own key with ".Readonly" appended. The extension row is the counter-check
// that the lock does not spread over the section.
TEST_F(ExchangePages, ImportReadonlyLocksItsRow) {
    ASSERT_EQ(Setting_SetBool("Import", "Type.Readonly", 1), 1);
    Run(
        kImportPage,
        [](test::ModalCtx& c) {
            EXPECT_FALSE(c.item(kOptImportType).isEnabled());
            EXPECT_TRUE(c.item(kOptImportExtension).isEnabled());
        },
        IDCANCEL);
}

TEST_F(ExchangePages, ExportScheduleShowsForGemsOnlyAndIsKeptWhileHidden) {
    ASSERT_EQ(Setting_SetString("Export", "Type", "GEMS"), 1);
    ASSERT_EQ(Setting_SetString("Export", "Schedule", "E2"), 1);
    Run(
        kExportPage,
        [](test::ModalCtx& c) {
            // Schedule belongs to GEMS and Use Version to "Trustware 11"; "Excel (CSV)", chosen
            // last, shows neither of them.
            EXPECT_TRUE(c.item(kOptSchedule).isVisible());
            EXPECT_FALSE(c.item(kOptUseVersion).isVisible());
            EXPECT_EQ(Combo(c, kOptSchedule)->currentText().toStdString(), "E2");
            tv_test::SaveDemo(c.window, "options_export_gems");
            c.item(kOptExportType).select("Trustware 11");
            EXPECT_FALSE(c.item(kOptSchedule).isVisible());
            EXPECT_FALSE(c.item(kOptScheduleLabel).isVisible());
            EXPECT_TRUE(c.item(kOptUseVersion).isVisible());
            // Set while visible and then hidden by the next type, so the stored TRUE below proves
            // that OK also writes a hidden row.
            c.item(kOptUseVersion).select("Yes");
            c.item(kOptExportType).select("Excel (CSV)");
            EXPECT_FALSE(c.item(kOptUseVersion).isVisible());
        },
        IDOK);
    EXPECT_EQ(Stored("Export", "Type"), "Excel (CSV)");
    EXPECT_EQ(Stored("Export", "Schedule"), "E2");
    EXPECT_TRUE(Setting_GetBool("Export", "Use Version"));
}

TEST_F(ExchangePages, ExportPathIsTheFolderList) {
    ASSERT_EQ(Setting_SetExportPath("/typed/exports"), 1);
    Run(
        kExportPage,
        [](test::ModalCtx& c) {
            // The path item is a wrapper around the combo box, so the combo is looked up among its
            // children instead of cast from the item itself.
            QComboBox* path = c.item(kOptExportPath).widget()->findChild<QComboBox*>();
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->currentText().toStdString(), "/typed/exports");
            // The fixed folder entries stay in the list even though the current text is a typed
            // path that matches none of them.
            EXPECT_EQ(path->itemText(2).toStdString(), "<Desktop>");
        },
        IDOK);
    // OK writes the typed path back as it was, under the same key that Setting_SetExportPath
    // filled.
    EXPECT_EQ(Stored("Export", "Path"), "/typed/exports");
}

}  // namespace
