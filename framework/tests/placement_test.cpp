// The main window's placement: the visible margin and how a stored position is pulled back.
#include "framework/placement.h"

#include "foundation/settings.h"

#include <gtest/gtest.h>

namespace {

// 750 is the turning point, as 750 / 5 is exactly 150. Below it the fixed margin wins, even for a
// desktop of 0; above it the fifth does, such as 1920 / 5 = 384.
TEST(Placement, MarginIsTheLargerOf150AndAFifth) {
    struct Row {
        int desktop;
        int margin;
    } rows[] = {{640, 150}, {750, 150}, {1920, 384}, {2560, 512}, {0, 150}};
    for (const Row& row : rows)
        EXPECT_EQ(Placement_VisibleMargin(row.desktop), row.margin) << row.desktop;
}

// One margin, taken from the desktop's width, serves both directions. At 1920 it is 384: x stays
// between 384 - 800 = -416 and 1920 - 384 = 1536, and y between 384 - 600 = -216 and 1080 - 384 =
// 696.
TEST(Placement, StoredPositionStaysOnTheDesktop) {
    struct Row {
        const char* name;
        MainPlacement in;
        int desktop_w, desktop_h;
        int x, y;
    } rows[] = {
        {"far left", {true, -2000, 10, 800, 600}, 1920, 1080, -416, 10},
        {"far right and down", {true, 5000, 5000, 800, 600}, 1920, 1080, 1536, 696},
        {"above the top", {true, 100, -900, 800, 600}, 1920, 1080, 100, -216},
        {"inside stays", {true, 100, 100, 800, 600}, 1920, 1080, 100, 100},
        {"small desktop margin 150", {true, -1000, -1000, 400, 300}, 640, 480, -250, -150},
        {"no position is not moved", {false, -5000, -5000, 400, 300}, 1920, 1080, -5000, -5000},
    };
    for (const Row& row : rows) {
        const MainPlacement p = Placement_KeepVisible(row.in, row.desktop_w, row.desktop_h);
        EXPECT_EQ(p.x, row.x) << row.name;
        EXPECT_EQ(p.y, row.y) << row.name;
        // Pulling the window back moves it but must not resize it.
        EXPECT_EQ(p.width, row.in.width) << row.name;
        EXPECT_EQ(p.height, row.in.height) << row.name;
    }
}

TEST(Placement, ReadFromTheSettings) {
    Setting_FreeAll();  // an earlier case's settings may still stand
    ASSERT_EQ(Setting_Create(), 1);
    // With no placement keys stored, the width is -1 and the position is marked as absent.
    MainPlacement none = Placement_Read();
    EXPECT_FALSE(none.has_position);
    EXPECT_EQ(none.width, -1);
    // Negative on purpose: a window may start left of the desktop, so has_position, not the sign,
    // tells whether a position was stored.
    ASSERT_EQ(Setting_SetInt("Windows", "Main.X", -20), 1);
    ASSERT_EQ(Setting_SetInt("Windows", "Main.Y", 30), 1);
    ASSERT_EQ(Setting_SetInt("Windows", "Main.Width", 800), 1);
    ASSERT_EQ(Setting_SetInt("Windows", "Main.Height", 500), 1);
    const MainPlacement p = Placement_Read();
    EXPECT_TRUE(p.has_position);
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 500);
    Setting_FreeAll();
}

}  // namespace
