/*
 * Checks that a minimal dialog, with a single push button of id 1, opens and returns that id when
 * clicked.
 */
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) {
    static const plat::res::DialogTemplate tpl = {9, "T", plat::res::DS_SETFONT, {"MS Shell Dlg", 8}, 100, 50,
        {{plat::res::Kind::DefPush, 1, "OK", 10, 10, 50, 14, plat::res::WS_TABSTOP}}};
    plat::Dialog d(tpl);
    plat::test::ExpectModal([](plat::test::ModalCtx& c) { c.item(1).click(); });
    EXPECT_EQ(d.DoModal(), 1);
}
