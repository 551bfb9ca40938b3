// The Options sheet with its Standard page, driven offscreen through the modal test hook: the
// locks of section Input, the lot limit's clamping, the program size and its restart notice,
// Cancel, list values outside their lists, the lowered lot limit with a lot above it, and the
// news fetched when Privacy/"Send User" goes on.
#include "valuation/opt_standard.h"
#include "comm/tests/peers/web_peers.h"
#include "engine/lots.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "framework/option_binder.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"
#include "valuation/core/lot_limit.h"
#include "valuation/opt_standard_res.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_options.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// Shared base for the tests below. Run covers the usual course of opening, acting and ending the
// sheet; tests in which the Enter key must close it call TvOptions_Show themselves.
class StandardPage : public tv_test::TvTest {
protected:
    // Runs the Options sheet; script runs inside it on the Standard page, end ends it.
    void Run(std::function<void(test::ModalCtx&)> script, int end, int* maximum = nullptr) {
        // No page is activated here, so the scripts rely on the sheet opening on its Standard
        // page.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Options");
            if (script) script(c);
            // OK as its button gives it, so that the pages write.
            if (end == IDOK)
                c.sheet->PressButton(IDOK);
            else
                c.end(end);
        });
        // The callback receives the lot limit in force after the sheet. When it is not called,
        // *maximum keeps the caller's starting value, which lets a test notice that.
        TvOptions_Show(nullptr, form, P(), [&](int m) {
            if (maximum) *maximum = m;
        });
        EXPECT_TRUE(test::TakeFailures().empty());
    }
    static std::string Stored(const char* section, const char* key) {
        const char* text = Setting_GetString(section, key);
        return text ? text : "(none)";
    }
    // Sends the focus-out event straight to the widget, so leaving a field does not depend on real
    // window focus offscreen. sendEvent delivers before it returns, which is why the event can
    // live on the stack.
    static void Leave(test::ModalCtx& c, int id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c.item(id).widget(), &out);
    }
};

QComboBox* Combo(const test::ModalCtx& c, int id) {
    return qobject_cast<QComboBox*>(c.item(id).widget());
}

// The rows that the lock of section Input covers. The path and the program size are left out
// because they are stored in sections File and Controls; a new row of section Input belongs in
// this list.
const int kInputRows[] = {kOptMaximum,       kOptCheckDigit,
                          kOptBadBell,       kOptBadAlert,
                          kOptDuplicateBell, kOptDuplicateVisual,
                          kOptUserBell,      kOptUserAlert,
                          kOptAdvance,       kOptStatus,
                          kOptName,          kOptReadField,
                          kOptReadSpeed,     kOptIrs};

// The two rows outside the section are checked as well, so a lock that disabled the whole page
// would fail.
TEST_F(StandardPage, InputReadonlyDisablesEveryInputRowButNotPathNorProgramSize) {
    ASSERT_EQ(Setting_SetBool("Input", "Readonly", 1), 1);
    Run(
        [](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_standard_input_locked");
            for (int id : kInputRows) EXPECT_FALSE(c.item(id).isEnabled()) << id;
            EXPECT_TRUE(c.item(kOptPath).isEnabled());
            EXPECT_TRUE(c.item(kOptScale).isEnabled());
        },
        IDCANCEL);
}

// The field accepts 50 to 9999 and is corrected on leaving it, not on OK: 20 becomes 50 and 12000
// becomes 9999, and that last value is what OK stores.
TEST_F(StandardPage, LotLimitIsClampedWhenTheFieldIsLeft) {
    Run(
        [](test::ModalCtx& c) {
            c.item(kOptMaximum).setText("20");
            Leave(c, kOptMaximum);
            EXPECT_EQ(c.item(kOptMaximum).text(), "50");
            c.item(kOptMaximum).setText("12000");
            Leave(c, kOptMaximum);
            EXPECT_EQ(c.item(kOptMaximum).text(), "9999");
        },
        IDOK);
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 9999);
}

TEST_F(StandardPage, ProgramSizeShowsItsZoomNameAndStoresTheFactorOnOk) {
    // 1.3 stands for no zoom name of its own and is shown as "125%"; choosing "150%" then stores
    // the factor 1.5.
    ASSERT_EQ(Setting_SetDouble("Controls", "Scale", 1.3), 1);
    Run(
        [](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_standard");
            EXPECT_EQ(Combo(c, kOptScale)->currentText().toStdString(), "125%");
            // A notice: its OK is the box's IDCANCEL.
            tv_test::ExpectBox("This change won't take effect until you restart the program.",
                               IDCANCEL, "options_restart_notice");
            // The selection can raise the notice, so the box is announced first.
            c.item(kOptScale).select("150%");
        },
        IDOK);
    EXPECT_DOUBLE_EQ(Setting_GetDouble("Controls", "Scale"), 1.5);
}

TEST_F(StandardPage, CancelStoresNothing) {
    // The values are taken before the sheet opens instead of assuming defaults. An absent key
    // reads "(none)" and has to stay absent, so creating it on Cancel would be noticed too.
    const std::string scale = Stored("Controls", "Scale");
    const std::string maximum = Stored("Input", "Portfolio Maximum");
    const std::string check = Stored("Input", "Check Digit");
    Run(
        [](test::ModalCtx& c) {
            c.item(kOptMaximum).setText("77");
            // Picks an entry other than the current one: index 1 goes to 0 and everything else,
            // even no selection, goes to 1. Without a real change the test would prove nothing for
            // this row.
            c.item(kOptCheckDigit).select(Combo(c, kOptCheckDigit)->currentIndex() == 1 ? 0 : 1);
            // The notice is expected although the sheet is then cancelled, so it belongs to the
            // change of the selection and not to storing it.
            tv_test::ExpectBox("restart", IDCANCEL, "options_restart_notice_cancel");
            c.item(kOptScale).select("200%");
        },
        IDCANCEL);
    EXPECT_EQ(Stored("Controls", "Scale"), scale);
    EXPECT_EQ(Stored("Input", "Portfolio Maximum"), maximum);
    EXPECT_EQ(Stored("Input", "Check Digit"), check);
}

// An unlisted value must not be swapped for a default. Index -1 means no selection in a QComboBox,
// and OK has to treat that as "leave the setting alone".
TEST_F(StandardPage, ListValueNotInItsListShowsNoSelectionAndOkKeepsIt) {
    ASSERT_EQ(Setting_SetString("Input", "Read Speed", "Turbo"), 1);
    ASSERT_EQ(Setting_SetString("Input", "User Cusip Bell", "9"), 1);
    Run(
        [](test::ModalCtx& c) {
            EXPECT_EQ(Combo(c, kOptReadSpeed)->currentIndex(), -1);
            EXPECT_EQ(Combo(c, kOptUserBell)->currentIndex(), -1);
            // Counter-check: a row whose setting this test leaves untouched does have a selection,
            // so -1 is not simply the state of all lists.
            EXPECT_EQ(Combo(c, kOptReadField)->currentIndex() >= 0, true);
        },
        IDOK);
    EXPECT_EQ(Stored("Input", "Read Speed"), "Turbo");
    EXPECT_EQ(Stored("Input", "User Cusip Bell"), "9");
}

TEST_F(StandardPage, RowsFollowTheirSettings) {
    ASSERT_EQ(Setting_SetFilePath("/typed/portfolios"), 1);
    ASSERT_EQ(Setting_SetInt("Input", "Duplicate Cusip Bell", 2), 1);
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    ASSERT_EQ(Setting_SetString("Input", "Read Field", "Shares"), 1);
    Run(
        [](test::ModalCtx& c) {
            // Each row translates its stored form for display: the number 2 to "Warning", the true
            // switch to "Yes", while the read field is shown by its own text.
            EXPECT_EQ(Combo(c, kOptDuplicateBell)->currentText().toStdString(), "Warning");
            EXPECT_EQ(Combo(c, kOptIrs)->currentText().toStdString(), "Yes");
            EXPECT_EQ(Combo(c, kOptReadField)->currentText().toStdString(), "Shares");
            QComboBox* path = c.item(kOptPath).widget()->findChild<QComboBox*>();
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->currentText().toStdString(), "/typed/portfolios");
            // The first three entries are fixed folder names in this order; the typed path is the
            // current text without taking any of their places.
            EXPECT_EQ(path->itemText(0).toStdString(), "<My Documents>/QMK Systems/Tolvane");
            EXPECT_EQ(path->itemText(1).toStdString(), "<My Documents>");
            EXPECT_EQ(path->itemText(2).toStdString(), "<Desktop>");
            c.item(kOptIrs).select("No");
        },
        IDOK);
    EXPECT_FALSE(Setting_GetBool("Input", "IRS"));
    // Setting_SetFilePath and the path row share File/"Path", and OK leaves the typed folder as it
    // was.
    EXPECT_EQ(Stored("File", "Path"), "/typed/portfolios");
}

// A local status service, trusted through the CA bundle beside the program.
class SendUserNews : public StandardPage {
protected:
    // Given both to the server at its start and to the settings, so the two sides agree; change it
    // in this one place.
    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
    void SetUp() override {
        // The order matters: the authority must exist before its bundle can be placed, and the
        // program folder must be set before the base SetUp, where the identity may pick it up.
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        folder_ = qmk_test::MakeTempDir("tvnews");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder_));
        // The identity takes the program folder when it is set.
        Appl_SetProgramFolder(folder_.c_str());
        StandardPage::SetUp();
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey,
                                  {{"/api/qmkoffice/status", 200, 0, "text:<status/>", ""}}));
        // Written after Start, since the address is asked from the running server.
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server_.host().c_str()), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Key", kKey), 1);
    }
    void TearDown() override {
        // The base is torn down while the folder is still set; after that the folder is reset so
        // that later tests do not inherit it.
        StandardPage::TearDown();
        Appl_SetProgramFolder(nullptr);
    }
    qmk_test::TestCa ca_;
    std::string folder_;
    webapi_test::WebServer server_;
};

// Privacy/"Send User" changed while the sheet runs (as its Support row would): only the change
// from FALSE to TRUE asks for the news, at once.
TEST_F(SendUserNews, TurnedOnFetchesTheNewsAtOnce) {
    // The counts are running totals over all cases, not per case. The one change that fetches
    // comes last; placed earlier, its request would have to be added to the rows after it.
    const struct {
        const char* before;
        const char* after;
        size_t requests;  // the status requests seen so far
    } kCases[] = {
        {"TRUE", "FALSE", 0}, {"TRUE", "TRUE", 0}, {"FALSE", "FALSE", 0}, {"FALSE", "TRUE", 1}};
    // The grid's name look-up asks the same tools host: only the status requests count.
    const auto status = [this] {
        // Builds a fresh filtered copy on each call, so the waiting loop below sees requests that
        // arrived in the meantime.
        std::vector<webapi_test::SeenRequest> seen;
        for (const auto& r : server_.Requests())
            if (r.path.find("/api/qmkoffice/status") != std::string::npos) seen.push_back(r);
        return seen;
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", c.before), 1);
        Run(
            [&](test::ModalCtx&) {
                // Changed after the sheet has opened with the "before" value and before OK, so the
                // sheet sees a change and not just a final value.
                EXPECT_EQ(Setting_SetString("Privacy", "Send User", c.after), 1);
            },
            IDOK);
        // The request may arrive after the sheet has closed, so wait up to 100 times 50 ms, 5
        // seconds in all. When 0 is expected the condition is false at once and nothing is waited
        // for.
        for (int i = 0; i < 100 && status().size() < c.requests; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(status().size(), c.requests) << c.before << " to " << c.after;
    }
    // Fatal on purpose, because the next line reads element 0; on failure the debug log is printed
    // with it.
    ASSERT_EQ(status().size(), 1u) << tv_test::FileBytes(dir + "/debug.txt");
    EXPECT_NE(status()[0].path.find("/api/qmkoffice/status"), std::string::npos);
}

// A portfolio whose lots 120 and 130 lie above the maximum of 100 the user types.
class LoweredMaximum : public StandardPage {
protected:
    void SetUp() override {
        StandardPage::SetUp();
        // Raised to 1000 first, so that lots 120 and 130 lie within the limit when they are added
        // and fall outside it only through the typed 100.
        ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
        OpenPortfolio("Smith", "2024-03-15", 0, {"459200101", "037833100"});
        for (int number : {120, 130}) {
            PortLot* lot = nullptr;
            ASSERT_EQ(Lot_Create(&lot), kStatusOk);
            // The lot gets its number before it joins the portfolio, so it is added under the
            // number that Port_FindLot is later asked for.
            lot->number = number;
            ASSERT_EQ(Port_AddLot(P(), lot), kStatusOk);
        }
    }
    // Types 100 as the maximum, and answers the question that follows with button.
    int Lower(int button, const std::string& png) {
        // Starts at 0, which is neither the old maximum 1000 nor the new 100, so a callback that
        // did not run shows in the returned value.
        int maximum = 0;
        Run(
            [&](test::ModalCtx& c) {
                // Confirmed without leaving the field.
                c.item(kOptMaximum).setText("100");
                // Announced inside the script because Run presses OK right after it, and that
                // raises the question. Both 120 and 130 exceed 100, hence "2 lots" in the text.
                tv_test::ExpectBox(
                    "The current portfolio has 2 lots numbered higher than the new maximum of "
                    "100. Making this change will cause those lots to be destroyed.\r\rDo you "
                    "want to revert to the old maximum and preserve the lots?",
                    button, png);
            },
            IDOK, &maximum);
        return maximum;
    }
};

// The question asks whether to revert, so its IDOK is the harmless answer: the callback reports
// 1000, the setting stays at 1000 and both lots remain.
TEST_F(LoweredMaximum, YesKeepsTheOldMaximumAndTheLot) {
    EXPECT_EQ(Lower(IDOK, "options_lowered_maximum"), 1000);
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 1000);
    EXPECT_TRUE(LotLimit_HasLotAbove(P(), 100));
    EXPECT_EQ(Port_FindLot(P(), 120, nullptr), kStatusOk);
    EXPECT_EQ(Port_FindLot(P(), 130, nullptr), kStatusOk);
}

// IDCANCEL is the No button here and does delete. Escape and the close button must not, as the
// next test shows, so the sheet has to tell a pressed No from a box that was merely dismissed.
TEST_F(LoweredMaximum, NoDeletesTheLotAboveTheNewMaximum) {
    EXPECT_EQ(Lower(IDCANCEL, "options_lowered_maximum_no"), 100);
    EXPECT_EQ(Port_FindLot(P(), 120, nullptr), kStatusNotFound);
    // Lot 1 lies below the new maximum and must survive, so the deletion is limited to the lots
    // above it.
    EXPECT_EQ(Port_FindLot(P(), 1, nullptr), kStatusOk);
    EXPECT_EQ(form.pauses, 0);
}

// Backing out of the question (Esc, or the box's close button) never takes its destructive
// branch: the lots above the new maximum and the old maximum stay.
TEST_F(LoweredMaximum, BackingOutKeepsTheOldMaximumAndTheLots) {
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> backs = {
        {"Escape", [](QWidget* box) { test::Probe(box).key(Qt::Key_Escape); }},
        {"close button", [](QWidget* box) { box->close(); }},
    };
    for (const auto& [how, back] : backs) {
        SCOPED_TRACE(how);
        // Both ways run on the same portfolio, so the maximum is set again; the second pass also
        // depends on the first having kept the lots.
        ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
        int maximum = 0;
        bool asked = false;
        Run(
            [&](test::ModalCtx& c) {
                c.item(kOptMaximum).setText("100");
                // Uses a handler of its own instead of ExpectBox, because the box is to be
                // dismissed and not answered with a button.
                test::ExpectModal([&](test::ModalCtx& box) {
                    asked = true;
                    // The first letter tells the two cases apart, so each picture gets its own
                    // name: "Escape" gives "escape", "close button" gives "closed".
                    tv_test::SaveDemo(box.window, std::string("options_lowered_maximum_") +
                                                      (how[0] == 'E' ? "escape" : "closed"));
                    back(box.window);
                });
            },
            IDOK, &maximum);
        // The remaining checks would also pass if the typed 100 had been ignored; this one proves
        // that the question was really asked.
        EXPECT_TRUE(asked);
        EXPECT_EQ(maximum, 1000);
        EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 1000);
        EXPECT_EQ(Port_FindLot(P(), 120, nullptr), kStatusOk);
        EXPECT_EQ(Port_FindLot(P(), 130, nullptr), kStatusOk);
    }
}

// An emptied lot limit confirmed with Enter: OK stops once on the lower limit 50 with the focus
// on the field, and only the next Enter stores it (no lot is lost to a limit of 0).
TEST_F(LoweredMaximum, EmptiedLimitConfirmedWithEnterStopsOnceAtItsLowerLimit) {
    // Declared outside the handler, which runs within TvOptions_Show, so they can be checked once
    // the sheet has closed. Run is not used because it would end the sheet itself, and here Enter
    // must do that.
    bool stopped = false;
    std::string shown;
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* field = qobject_cast<QLineEdit*>(c.item(kOptMaximum).widget());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        c.item(kOptMaximum).key(Qt::Key_Delete);
        c.item(kOptMaximum).key(Qt::Key_Return);
        // Read between the two Enter keys: the first has to leave the sheet open, with the field
        // corrected from empty to 50.
        stopped = c.window->isVisible();
        shown = c.item(kOptMaximum).text();
        EXPECT_EQ(c.window->focusWidget(), field);
        // Announced only after the first Enter, since the question belongs to the second, when 50
        // is about to be stored. IDOK answers that the lots are to be kept.
        tv_test::ExpectBox("2 lots numbered higher than the new maximum of 50.", IDOK,
                           "options_emptied_maximum");
        c.item(kOptMaximum).key(Qt::Key_Return);
    });
    TvOptions_Show(nullptr, form, P(), [](int) {});
    EXPECT_TRUE(test::TakeFailures().empty());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shown, "50");
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 1000) << "the user kept the lots";
    // The two lots opened with the portfolio plus 120 and 130: none was deleted.
    EXPECT_EQ(List_Count(P()->lots), 4);
}

// A lot limit typed below 50 and confirmed with Enter stops once on 50.
TEST_F(StandardPage, LotLimitTypedBelowItsMinimumStopsEnterOnceAtIt) {
    // Starts from 1000, so the 50 at the end can only come from this sheet and not from a value
    // already stored.
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* field = qobject_cast<QLineEdit*>(c.item(kOptMaximum).widget());
        field->setFocus();
        field->selectAll();
        // The old text is selected, so typing replaces it; otherwise the digits would join the
        // 1000 already there.
        c.item(kOptMaximum).type("20");
        c.item(kOptMaximum).key(Qt::Key_Return);
        // The first Enter corrects 20 to 50 and leaves the sheet open, so the user sees the
        // corrected number before the second Enter stores it.
        EXPECT_EQ(c.item(kOptMaximum).text(), "50");
        EXPECT_TRUE(c.window->isVisible());
        c.item(kOptMaximum).key(Qt::Key_Return);
    });
    TvOptions_Show(nullptr, form, P(), [](int) {});
    EXPECT_TRUE(test::TakeFailures().empty());
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 50);
}

}  // namespace
