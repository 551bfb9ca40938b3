// The Options sheet driven offscreen for the page tests: runs the sheet with one page made
// active by its title, a script on it, and OK (as the sheet's button gives it) or Cancel.
#pragma once

#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_options.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <string>

namespace tv_test {

class OptionsSheetTest : public TvTest {
protected:
    // Runs the sheet with page title active; script runs on it, end (IDOK or IDCANCEL) ends it.
    void RunPage(const std::string& title, std::function<void(plat::test::ModalCtx&)> script,
                 int end, bool with_support = false, int current_row = 0) {
        plat::test::ExpectModal([&](plat::test::ModalCtx& c) {
            ASSERT_EQ(c.caption, "Options");
            bool found = false;
            for (int i = 0; i < c.sheet->GetPageCount() && !found; ++i) {
                if (c.sheet->GetPage(i)->Title() != title) continue;
                found = c.sheet->SetActivePage(i);
            }
            EXPECT_TRUE(found) << title;
            if (found && script) script(c);
            if (end == plat::res::IDOK)
                c.sheet->PressButton(plat::res::IDOK);
            else
                c.end(end);
        });
        TvOptions_Show(nullptr, form, P(), nullptr, with_support, current_row);
        EXPECT_TRUE(plat::test::TakeFailures().empty());
    }
    static std::string Stored(const char* section, const char* key) {
        const char* text = Setting_GetString(section, key);
        return text ? text : "(none)";
    }
    // Shown itself (the page may be hidden behind another).
    static bool Shown(const plat::test::ModalCtx& c, int id) {
        QWidget* widget = c.item(id).widget();
        return widget && !widget->isHidden();
    }
    static std::string ComboText(const plat::test::ModalCtx& c, int id) {
        auto* combo = qobject_cast<QComboBox*>(c.item(id).widget());
        return combo ? combo->currentText().toStdString() : "(no list)";
    }
};

}  // namespace tv_test
