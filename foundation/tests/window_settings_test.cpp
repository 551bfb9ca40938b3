/*
 * Checks the pop-up switches, the fixed font settings and the window defaults against a live
 * settings store. The fixture builds the store and installs the defaults before each of its tests,
 * then frees the store again. The last test runs without the fixture, because it needs the store
 * to be absent.
 */
#include "foundation/window_settings.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"

namespace {

class WindowSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Window_InstallDefaults(), 0);
    }
    // The run flag is process-wide and is no part of the settings store, so it is switched back on
    // here; a case that ends with flag 0 would otherwise leave pop-ups off for the next test.
    void TearDown() override {
        Popups_Enable(1);
        Setting_FreeAll();
    }
};

TEST_F(WindowSettings, PopupsFollowTheRunAndTheirSwitch) {
    ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
    struct Case {
        const char* kind;
        int run_flag;
        int expected;
    };
    // A null kind asks about the run flag alone. The lower-case "evaluation cost" finds the
    // default "Evaluation Cost", and a kind without a switch counts as off.
    const Case cases[] = {
        {nullptr, 1, 1},    {"Message Center", 1, 1},  {"User Info", 1, 1},
        {"Old Date", 1, 0}, {"evaluation cost", 1, 1}, {"Unknown Kind", 1, 0},
        {nullptr, 0, 0},    {"Message Center", 0, 0},
    };
    for (const Case& c : cases) {
        Popups_Enable(c.run_flag);
        EXPECT_EQ(Popups_IsEnabled(c.kind), c.expected)
            << (c.kind ? c.kind : "(null)") << " with run flag " << c.run_flag;
    }
}

TEST_F(WindowSettings, FixedFontSystemValuesLeaveTheChoiceToTheCaller) {
    struct Case {
        const char* size;
        const char* weight;
        int is_system_size;
        int is_system_weight;
        int size_value;
        int weight_value;
    };
    // The store keeps its values from row to row, and a null sets nothing, so the row for the
    // defaults has to come first.
    const Case cases[] = {
        {nullptr, nullptr, 1, 1, 0, 0},  // the defaults
        {"10", "700", 0, 0, 10, 700},
        {"system", "SYSTEM", 0, 0, 0, 0},  // letter case counts
        {"System ", "System", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.size) {
            ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Size", c.size), 1);
        }
        if (c.weight) {
            ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Weight", c.weight), 1);
        }
        const char* shown = c.size ? c.size : "(default)";
        EXPECT_EQ(FixedFont_IsSystemSize(), c.is_system_size) << shown;
        EXPECT_EQ(FixedFont_IsSystemWeight(), c.is_system_weight) << shown;
        EXPECT_EQ(FixedFont_GetSize(), c.size_value) << shown;
        EXPECT_EQ(FixedFont_GetWeight(), c.weight_value) << shown;
    }
    EXPECT_STREQ(FixedFont_GetName(), "Courier New");
}

TEST_F(WindowSettings, PlacementHasNoDefaultSoAFirstRunIsSeen) {
    EXPECT_EQ(Setting_Exists("Windows", "Main.X"), 0);
    EXPECT_EQ(Setting_Exists("Windows", "Main.Width"), 0);
    EXPECT_EQ(Setting_GetBool("Windows", "Main.Maximized"), 1);
    EXPECT_EQ(Setting_GetBool("Windows", "Toolbar.Floating"), 0);
    EXPECT_EQ(Setting_GetInt("Windows", "Toolbar.Docked.Id"), 0);
    EXPECT_EQ(Setting_Exists("Windows", "Toolbar.Floating.X"), 0);
}

TEST(WindowSettingsWithoutLayers, InstallFailsWithoutLayers) {
    EXPECT_EQ(Window_InstallDefaults(), -1);
}

}  // namespace
