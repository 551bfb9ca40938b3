// The Put/Call look-up (command 1521) offscreen against the local HTTPS identifier service on
// loopback: the request's path, query and Basic credentials, the inserted lot, every other
// answer reopening the dialog with the last values, and the dialog's own checks.
#include "valuation/tv_lookup.h"

#include "comm/tests/peers/web_peers.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "platform/ui/testing/layout_check.h"
#include "testsupport/test_env.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <sys/stat.h>

namespace {

using namespace plat::res;
using tv_test::ExpectBox;
using tv_test::ViewformTest;
namespace test = plat::test;

// Runs the put/call look-up from command to inserted lot with nothing mocked between the dialog
// and a loopback HTTPS server. The fixture makes a certificate authority and stores the account
// settings; Serve() then starts a server with one fixed answer and points the host setting at it.
// A test queues its dialog callbacks and box answers in the order they will appear, because
// OnCmdMsg runs the whole exchange before it returns. Afterwards the lots show what was inserted
// and the server's recorded requests show what was sent. The last test runs the dialog alone,
// without a view or a server.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
constexpr const char* kPassword = "Acct-Pass-77";
// The cusip has eight characters and a small f. The insertion test expects 78462F103, so the
// letter is raised and the check digit 3 is added on the way to the lot. The escaped ampersand
// must reach the question box as a plain one.
constexpr const char* kFound =
    "text:<?xml version=\"1.0\"?><result><cusip>78462f10</cusip><name>AT&amp;T Trust</name>"
    "<description>Jun 25 450.5 Call</description></result>";

// The dialog filled in as the user would, then Look Up.
void FillAndLookUp(test::ModalCtx& c, const char* ticker, const char* strike = "450.5",
                   const char* options = "1") {
    c.item(kPutcallTicker).setText(ticker);
    c.item(kPutcallExpiration).setText("06/20/2025");
    c.item(kPutcallStrike).setText(strike);
    c.item(kPutcallOptions).setText(options);
    // ASSERT leaves only this helper, so a disabled OK is reported and not clicked.
    ASSERT_TRUE(c.item(IDOK).isEnabled());
    c.item(IDOK).click();
}

class TvPutcallTest : public ViewformTest {
protected:
    void SetUp() override {
        // The bundle has to be in the folder before the program folder is announced, and that
        // happens before the base fixture's set-up. A fatal failure in SetUp skips the test body,
        // but TearDown still runs.
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        folder_ = qmk_test::MakeTempDir("tvputcall");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder_));
        // The identity takes the program folder when it is set: the bundle beside it.
        Appl_SetProgramFolder(folder_.c_str());
        ViewformTest::SetUp();
        // Key and password become the two halves of the Basic credentials, joined by a colon,
        // which the first test rebuilds and compares.
        ASSERT_EQ(Setting_SetSecret("Communication", "Identifier Key", kKey), 1);
        ASSERT_EQ(Setting_SetSecret("Communication", "Account Password", kPassword), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Account Code", "12345"), 1);
        // With this off and an enterprise user set, the query ends in user_qmk=ann. The second
        // test turns it on and expects user_win with the User Name instead.
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", "FALSE"), 1);
        ASSERT_EQ(Setting_SetString("Input", "Check Digit", "TRUE"), 1);
        Appl_SetEnterpriseUser("ann");
    }
    // The enterprise user and the program folder belong to the process, not to the fixture, so
    // both are reset here or the next test would inherit them.
    void TearDown() override {
        ViewformTest::TearDown();
        Appl_SetEnterpriseUser("");
        Appl_SetProgramFolder(nullptr);
    }
    // Each call replaces the server, which drops the former one with its recorded requests. A test
    // that calls this in a loop can therefore expect exactly one request per round. The host
    // setting is rewritten each time because the new server may listen on another port.
    void Serve(int status, const std::string& body) {
        server_ = std::make_unique<webapi_test::WebServer>();
        ASSERT_TRUE(server_->Start(ca_.cert_file, ca_.key_file, "", {{"*", status, 0, body, ""}}));
        ASSERT_EQ(Setting_SetString("Communication", "Identifier Host", server_->host().c_str()),
                  1);
    }
    // Writes the lots in list order as number:identifier/shares with a space between them, for
    // example "1:IBM/100 2:MSFT/100". One comparison thus covers numbering, identifiers and shares
    // together; no lots give an empty string.
    std::string Identifiers() {
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(P()->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number) + ":" + lot->identifier +
                   "/" + lot->death.shares;
        return out;
    }

    qmk_test::TestCa ca_;
    std::string folder_;
    // Null until Serve() has run, so a test must call that before it asks for Requests().
    std::unique_ptr<webapi_test::WebServer> server_;
};

TEST_F(TvPutcallTest, FoundCusipIsInsertedWithItsCheckDigitAndShares) {
    Serve(200, kFound);
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM", "MSFT"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        // Rows count from 0, so row 1 holds MSFT, lot 2. The found lot goes in at this place: it
        // becomes number 2 and MSFT moves to 3.
        grid.Grid().GotoCell(0, 1);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Look Up Put/Call Identifier");
            EXPECT_EQ(c.item(kPutcallType).text(), "Call");
            // The evaluation date fills the adjustment field even while its row is hidden, and it
            // is sent as date=20240117.
            EXPECT_EQ(c.item(kPutcallAdjust).text(), "01/17/2024");
            EXPECT_FALSE(c.item(kPutcallAdjust).isVisible());
            c.item(kPutcallTicker).setText("SPY7");
            c.item(kPutcallOptions).setText("1");
            // The number of shares depends on the ticker: one option on SPY7 stands for 10 shares,
            // whereas the next test's two options on ABC stand for 200.
            EXPECT_EQ(c.item(kPutcallShares).text(), "10 shares.");
            test::CheckLayout(c.window, {.skip_unnamed = true, .context = "tv_putcall"});
            tv_test::SaveDemo(c.window, "tv_putcall");
            FillAndLookUp(c, "SPY7");
        });
        ExpectBox(
            "Insert the Identifier for this call option into the portfolio?\r\rAT&T Trust\r"
            "Jun 25 450.5 Call",
            IDOK, "tv_putcall_question");
        // A null second argument carries the command out; with a CmdUI the same call only asks for
        // the command's state.
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        EXPECT_EQ(Identifiers(), "1:IBM/100 2:78462F103/10 3:MSFT/100");
        EXPECT_EQ(grid.Grid().GetCellText(0, 1), "78462F103");
        // No editable column after Shares without IRS: column 0 of the next row.
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 2);
        EXPECT_EQ(grid.Grid().GetCurrentCol(), 0);
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
    const auto seen = server_->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The symbol is the ticker padded with spaces to six characters, the date as yymmdd, C or P,
    // and the strike times 1000 in eight digits: 450.5 gives 00450500. The two padding spaces
    // after SPY7 travel as %20.
    EXPECT_EQ(seen[0].path,
              "/identifier/cusip?identifier=SPY7%20%20250620C00450500&date=20240117&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345&user_qmk=ann");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Tolvane/9.2.0");
    const std::string credentials =
        QByteArray((std::string(kKey) + ":" + kPassword).c_str()).toBase64().toStdString();
    EXPECT_EQ(seen[0].Header("Authorization"), "Basic " + credentials);
    // Finding HTTP first proves that the trace was written; without it the three searches below
    // would also pass on an empty file. The encoded pair needs its own search, as neither the key
    // nor the password can be read in it.
    const std::string log = tv_test::FileBytes(dir + "/debug.txt");
    EXPECT_NE(log.find("HTTP"), std::string::npos) << "the exchange is traced";
    EXPECT_EQ(log.find(kKey), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(credentials), std::string::npos);
}

TEST_F(TvPutcallTest, SendUserAndAnEmptyAdjustmentDateShapeTheQuery) {
    Serve(200, kFound);
    ASSERT_EQ(Setting_SetString("Privacy", "Send User", "TRUE"), 1);
    ASSERT_EQ(Setting_SetString("Privacy", "User Name", "Ann Lee"), 1);
    // SetUp stored "ann"; it is emptied so that the name in the query can come only from the User
    // Name setting.
    Appl_SetEnterpriseUser("");
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm&) {
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kPutcallAdvanced).click();
            EXPECT_TRUE(c.item(kPutcallAdjust).isVisible());
            // An emptied adjustment date must drop the date parameter from the query altogether,
            // not send it without a value.
            c.item(kPutcallAdjust).setText("");
            test::CheckLayout(c.window, {.skip_unnamed = true, .context = "tv_putcall_advanced"});
            tv_test::SaveDemo(c.window, "tv_putcall_advanced");
            c.item(kPutcallType).select("Put");
            FillAndLookUp(c, "ABC", "12.345", "2");
        });
        ExpectBox("Insert the Identifier for this put option", IDCANCEL, "tv_putcall_no");
        // No: the dialog opens again with the values last entered.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.item(kPutcallTicker).text(), "ABC");
            EXPECT_EQ(c.item(kPutcallType).text(), "Put");
            EXPECT_EQ(c.item(kPutcallStrike).text(), "12.345");
            EXPECT_EQ(c.item(kPutcallOptions).text(), "2");
            EXPECT_EQ(c.item(kPutcallShares).text(), "200 shares.");
            // Cancel in the reopened dialog is what ends the command, and it sends nothing: the
            // server still counts one request below.
            c.item(IDCANCEL).click();
        });
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        EXPECT_EQ(Identifiers(), "1:IBM/100");
    });
    const auto seen = server_->Requests();
    ASSERT_EQ(seen.size(), 1u);
    // ABC is padded with three spaces, Put gives P, and 12.345 times 1000 gives 00012345, so all
    // three decimals of the strike are kept.
    EXPECT_EQ(seen[0].path,
              "/identifier/cusip?identifier=ABC%20%20%20250620P00012345&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345&user_win=Ann%20Lee");
}

TEST_F(TvPutcallTest, EveryOtherAnswerIsShownAndReopensTheDialog) {
    // A 404 and a good answer without a cusip element both count as not found; another status is
    // reported by its number. The last body has the word cusip but no such element, so it must not
    // be taken for a result.
    const struct {
        int status;
        const char* body;
        const char* shown;
    } cases[] = {
        {404, "text:none",
         "Unable to find an Identifier for OCC Option Symbol \"XYZ   250620C00450500\"."},
        {500, "text:oops", "Put/Call Identifier look-up failed: HTTP 500!"},
        {200, "text:<result><name>x</name></result>",
         "Unable to find an Identifier for OCC Option Symbol \"XYZ   250620C00450500\"."},
        {200, "text:cusip=123", "Unable to find an Identifier for OCC Option Symbol"},
    };
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        int n = 0;
        for (const auto& c : cases) {
            Serve(c.status, c.body);
            test::ExpectModal([&](test::ModalCtx& ctx) { FillAndLookUp(ctx, "XYZ"); });
            ExpectBox(c.shown, IDCANCEL, "tv_putcall_answer_" + std::to_string(n++));
            test::ExpectModal([&](test::ModalCtx& ctx) {
                EXPECT_EQ(ctx.item(kPutcallTicker).text(), "XYZ");
                ctx.item(IDCANCEL).click();
            });
            EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
            EXPECT_EQ(server_->Requests().size(), 1u) << c.shown;
            EXPECT_EQ(Identifiers(), "1:IBM/100") << c.shown;
        }
        // A refused connection: the transport's error.
        const int closed = qmk_test::FreeLoopbackPort();
        const std::string host = "127.0.0.1:" + std::to_string(closed);
        ASSERT_EQ(Setting_SetString("Communication", "Identifier Host", host.c_str()), 1);
        test::ExpectModal([&](test::ModalCtx& ctx) { FillAndLookUp(ctx, "XYZ"); });
        // Only the fixed beginning is given, since the rest of the text comes from the transport.
        ExpectBox("Put/Call Identifier look-up failed: ", IDCANCEL, "tv_putcall_refused");
        test::ExpectModal([&](test::ModalCtx& ctx) { ctx.item(IDCANCEL).click(); });
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        EXPECT_EQ(Identifiers(), "1:IBM/100");
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
}

TEST_F(TvPutcallTest, RefusedWithoutDateOfDeathOrWithoutService) {
    // The server would answer with a find, so the empty request list at the end shows that both
    // refusals came before anything was sent.
    Serve(200, kFound);
    OpenPortfolio("Smith", "", 0, {"IBM"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm&) {
        ExpectBox("You must enter an evaluation date before looking up a Put/Call Identifier!",
                  IDCANCEL, "tv_putcall_no_date");
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        // With a date entered the first refusal no longer applies, and the command gets as far as
        // the missing host.
        Type(view, kFormDeath, "01/17/2024");
        ASSERT_EQ(Setting_SetString("Communication", "Identifier Host", ""), 1);
        // One dialog is expected here, not two: a missing service ends the command, while the
        // failed answers in the test above open the dialog again.
        test::ExpectModal([&](test::ModalCtx& ctx) { FillAndLookUp(ctx, "XYZ"); });
        ExpectBox("identifier service is not configured", IDCANCEL, "tv_putcall_no_service");
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
    });
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(TvPutcallTest, DialogMarksMissingInputAndHidesTheAdvancedRow) {
    CTvPutcall dialog;
    PutCallValues values;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        // All four checks fail on an untouched dialog. Number 0 is the ticker and 3 the options,
        // as the lines further down show.
        for (int check = 0; check < 4; ++check) EXPECT_TRUE(dialog.FieldFails(check)) << check;
        EXPECT_EQ(c.item(kPutcallShares).text(), "");
        // The height is kept to show that the advanced row adds to the window and that hiding it
        // gives exactly that space back.
        const int low = c.window->height();
        c.item(kPutcallAdvanced).click();
        EXPECT_TRUE(c.item(kPutcallAdjustLabel).isVisible());
        EXPECT_GT(c.window->height(), low);
        c.item(kPutcallAdvanced).click();
        EXPECT_FALSE(c.item(kPutcallAdjustLabel).isVisible());
        EXPECT_EQ(c.window->height(), low);
        c.item(kPutcallTicker).setText("abc");
        c.item(kPutcallOptions).setText("100");
        EXPECT_FALSE(dialog.FieldFails(0));
        EXPECT_FALSE(dialog.FieldFails(3));
        // 100 options times 100 shares, with the thousands separated. Below, 0.01 times 100 gives
        // 1, which takes the singular.
        EXPECT_EQ(c.item(kPutcallShares).text(), "10,000 shares.");
        c.item(kPutcallOptions).setText("0.01");
        EXPECT_EQ(c.item(kPutcallShares).text(), "1 share.");
        EXPECT_FALSE(c.item(IDOK).isEnabled());  // no expiration, no strike yet
        c.item(kPutcallExpiration).setText("06/20/2025");
        c.item(kPutcallStrike).setText("5");
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        tv_test::SaveDemo(c.window, "tv_putcall_checks");
        c.item(IDOK).click();
    });
    std::string symbol;
    ASSERT_EQ(dialog.Run(&symbol, &values), 0);
    // The ticker typed as abc is raised to capitals, and the strike 5 times 1000 fills eight
    // digits as 00005000.
    EXPECT_EQ(symbol, "ABC   250620C00005000");
    EXPECT_EQ(values.shares, 1);
}

}  // namespace
