// Extraction from a document on the grid (offscreen, through the modal test hook) against the
// local HTTPS server: a dropped file's lots inserted at the current row with the later lots
// moved down, the password prompt, and nothing inserted when the operation fails or is
// cancelled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>

#include <algorithm>
#include <string>

#include "comm/tests/peers/web_peers.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"
#include "valuation/core/name_lookup.h"
#include "valuation/tests/grid_host.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_extract.h"
#include "valuation/tv_grid.h"

using namespace plat::res;

namespace {

// The same key goes to the server's Start and into the Web Tools Key setting, and it is one of the
// strings the log must not contain.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
// The file's bytes matter twice: their MD5 is part of the request path, and the upload's body must
// equal them.
constexpr const char* kDocument = "%PDF-1.4 statement of holdings";

// The grid alone, with 100 rows.
class Host : public tv_test::GridHost {
public:
    explicit Host(Portfolio* portfolio) : GridHost(portfolio, 100) {}
};

// Each test gets five lots, fresh settings and a log file. A test calls Serve first, then Run with
// the boxes queued and the file dropped inside it, and last compares Lots with the expected
// string.
class Extraction : public testing::Test {
protected:
    void SetUp() override {
        // With a proxy left in the environment, requests to the local server could be sent
        // elsewhere.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
            unsetenv(v);
        Program_RegisterResources();
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        dir_ = qmk_test::MakeTempDir("extractprog");
        // The test authority's bundle is put in the folder that becomes the program folder, so
        // that the HTTPS client finds it there and accepts the local server's certificate.
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, dir_));
        Appl_SetProgramFolder(dir_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   "https://www.example.com/", nullptr, nullptr, nullptr),
                  kStatusOk);
        // Settings left over from an earlier test are dropped first, so that the values below
        // start from an empty store.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "1.0"), kStatusOk);
        // No proxy is used for secure requests. The account code and the user name have
        // recognisable values, so that the log can be searched for them.
        for (auto [section, key, value] :
             {std::tuple{"Communication", "Internet Proxy Auto (Secure)", "FALSE"},
              {"Communication", "Internet Proxy Type (Secure)", "None"},
              {"Communication", "Web Tools Key", kKey},
              {"Communication", "Account Code", "ACCT-SECRET-9"},
              {"Privacy", "Send User", "TRUE"},
              {"Privacy", "User Name", "ann-secret"},
              {"Interaction", "Extract Lots", "TRUE"},
              {"Interaction", "Insert Lots", "TRUE"}})
            ASSERT_EQ(Setting_SetString(section, key, value), 1);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        portfolio_.reset(p);
        portfolio_->date = Date_Parse("2024-01-17", kDateYyyyMmDdAny);
        // Lots L1 to L5 with 100 shares each, numbered from 1 without gaps, as kBefore spells them
        // out.
        for (int i = 1; i <= 5; ++i) {
            PortLot* lot = nullptr;
            ASSERT_EQ(Lot_Create(&lot), kStatusOk);
            lot->number = i;
            Str_Copy(lot->identifier, ("L" + std::to_string(i)).c_str(), sizeof lot->identifier);
            Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
            ASSERT_EQ(Port_AddLot(portfolio_.get(), lot), kStatusOk);
        }
        file_ = dir_ + "/statement.pdf";
        qmk_test::WriteFile(file_, kDocument);
        log_ = dir_ + "/debug.txt";
        // The log is on for the whole test, because the password test reads it back afterwards.
        Log_SetFile(log_.c_str());
        Log_SetLevel(3);
    }
    void TearDown() override {
        Log_SetLevel(0);
        // The look-up of names for new lots is stopped before the portfolio that holds these lots
        // is released.
        NameLookup_Stop();
        portfolio_.reset();
        Setting_FreeAll();
        Appl_SetProgramFolder(nullptr);
        // Failures noted by the modal test hook do not reach gtest by themselves; here each
        // becomes a failure of the test.
        for (const std::string& failure : plat::test::TakeFailures()) ADD_FAILURE() << failure;
    }
    // The document is addressed by the MD5 of its content, not by its file name, so changing
    // kDocument changes the path in every script as well.
    std::string Path() {
        return "/api/qmkoffice/extraction/" + std::string(Str_Md5Hex(kDocument, strlen(kDocument)));
    }
    // The host setting gets the address of the started server, so Serve has to come before the
    // drop that sends the first request.
    void Serve(std::vector<webapi_test::ScriptedAnswer> script) {
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, script));
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server_.host().c_str()), 1);
    }
    // Opens the grid with the current cell on row, then runs act inside.
    void Run(int row, const std::function<void(Host&)>& act) {
        Host host(portfolio_.get());
        // The script is queued before DoModal, which blocks until the dialog ends. Boxes that act
        // expects must in turn be queued before the drop that opens them.
        plat::test::ExpectModal([&](plat::test::ModalCtx& ctx) {
            // Rows count from 0 and lot numbers from 1, so row 2 is the place of lot 3.
            host.grid.GotoCell(0, row);
            act(host);
            ctx.end(IDOK);
        });
        EXPECT_EQ(host.DoModal(), IDOK);
    }
    // "number:identifier:shares" of every lot in number order.
    std::string Lots() {
        // The list is walked in its own order, so it is sorted by number first to make the string
        // comparable.
        EXPECT_EQ(Port_SortByNumber(portfolio_.get()), kStatusOk);
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(portfolio_->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number) + ":" + lot->identifier +
                   ":" + lot->death.shares;
        return out;
    }

    qmk_test::TestCa ca_;
    webapi_test::WebServer server_;
    PortfolioPtr portfolio_;
    std::string dir_, file_, log_;
    static constexpr const char* kBefore = "1:L1:100 2:L2:100 3:L3:100 4:L4:100 5:L5:100";
};

TEST_F(Extraction, DroppedFileWithPasswordIsInsertedAtTheCurrentRow) {
    // The GETs answer 403, then 412, and then 200 with two lots; the POST takes the upload. Both
    // the 403 and the 412 have to lead to a password prompt.
    Serve({{"GET " + Path(), 403, 0, "text:", ""},
           {"GET " + Path(), 412, 0, "text:", ""},
           {"GET " + Path(), 200, 0,
            "text:BILL\\nIBM,459200101,10,1\\nAAPL,037833100,\"1,234.5\",2\\n", ""},
           {"POST " + Path(), 201, 0, "text:", ""}});
    Run(2, [&](Host& host) {
        for (const char* pw : {"wrong-pw-1", "right-pw-2"}) {
            // Both prompts are queued in the order they will come. The script runs after this loop
            // has ended, so pw is captured by value.
            plat::test::ExpectModal([pw](plat::test::ModalCtx& c) {
                EXPECT_EQ(c.template_id, kDlgTvPassword);
                auto* edit = qobject_cast<QLineEdit*>(c.item(30322).widget());
                ASSERT_NE(edit, nullptr);
                // The typed password must not be readable on the screen.
                EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
                c.item(30322).type(pw);
                tv_test::SaveDemo(c.window, "extract_password");
                c.command(IDOK);
            });
        }
        plat::test::ExpectModal([](plat::test::ModalCtx& c) {
            EXPECT_EQ(c.template_id, kDlgTvExtract) << c.text;
            tv_test::SaveDemo(c.window, "extract_review");
            c.command(IDOK);
        });
        // The drop comes last: it opens the two prompts and the review queued above.
        host.grid.OnDropFiles({file_});
    });
    // Row 2 puts the new lots at 3 and 4, and L3 to L5 move by two to 5 to 7. The identifier comes
    // from the second column (459200101, not IBM), and the quoted "1,234.5" loses its comma and
    // becomes 1234.5.
    EXPECT_EQ(Lots(),
              "1:L1:100 2:L2:100 3:459200101:10 4:037833100:1234.5 5:L3:100 6:L4:100 7:L5:100");
    // The name look-up asks the same host for the new lots' names: only the extraction counts.
    std::vector<webapi_test::SeenRequest> seen;
    for (const auto& r : server_.Requests())
        if (r.path.rfind("/api/qmkoffice/extraction/", 0) == 0) seen.push_back(r);
    ASSERT_EQ(seen.size(), 5u);
    // The first request goes out without a password; the prompt comes only after the server has
    // refused it.
    EXPECT_EQ(seen[0].Header("X-QMK-Password"), "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, kDocument);
    EXPECT_EQ(seen[1].Header("X-QMK-Password"), "wrong-pw-1");
    EXPECT_EQ(seen[4].Header("X-QMK-Password"), "right-pw-2");
    const std::string text = qmk_test::ReadFile(log_);
    // "ACCT-SECRET" is only the beginning of the stored account code, so a shortened code in the
    // log would be found too.
    for (const char* secret : {kKey, "wrong-pw-1", "right-pw-2", "ACCT-SECRET", "ann-secret"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(Extraction, TwoDroppedFilesAreRefused) {
    // No server is started: the number of files alone leads to the refusal.
    Run(0, [&](Host& host) {
        plat::test::ExpectMessage("Only one file can be dropped onto the grid at a time!", IDOK);
        host.grid.OnDropFiles({file_, file_});
    });
    EXPECT_EQ(Lots(), kBefore);
}

TEST_F(Extraction, FailedRefusedOrCancelledInsertsNothing) {
    struct Case {
        const char* answer;
        int status;
        const char* message;  // none: the review is cancelled
    };
    // An error status with a text, a good status whose list has an unclosed quote, and a good list
    // whose review is cancelled.
    const Case cases[] = {
        {"text:Service unavailable", 500, "The extraction failed with the message: Service"},
        {"text:NONE\\n\"IBM,1\\n", 200, "The extraction failed with the message:"},
        {"text:NONE\\nIBM,459200101,1,1\\n", 200, nullptr},
    };
    for (const Case& c : cases) {
        // Every case has a server of its own with a one-answer script, so the host setting is
        // written again each time.
        webapi_test::WebServer server;
        ASSERT_TRUE(server.Start(ca_.cert_file, ca_.key_file, kKey,
                                 {{"GET " + Path(), c.status, 0, c.answer, ""}}));
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server.host().c_str()), 1);
        Run(1, [&](Host& host) {
            if (c.message) {
                plat::test::ExpectMessage(c.message, IDOK);
            } else {
                plat::test::ExpectModal([](plat::test::ModalCtx& m) { m.end(IDCANCEL); });
            }
            host.grid.OnDropFiles({file_});
        });
        // The lots must be unchanged after every case, which also gives the next case the same
        // start.
        EXPECT_EQ(Lots(), kBefore) << c.answer;
    }
}

// The review dialog answered with Insert.
void InsertOnReview() {
    // This only queues the answer, so it must be called before the drop. If a failure message
    // comes up in place of the review, its text is printed.
    plat::test::ExpectModal([](plat::test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgTvExtract) << c.text;
        c.command(IDOK);
    });
}

TEST_F(Extraction, InsertPastThePortfolioMaximumIsRefusedAndChangesNothing) {
    // Lots 1 to 95 under a maximum of 100; six rows at row 2 would move lot 95 to 101.
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Maximum", "100"), 1);
    // The fixture already holds lots 1 to 5, so 6 to 95 complete the row.
    for (int i = 6; i <= 95; ++i) {
        PortLot* lot = nullptr;
        ASSERT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = i;
        Str_Copy(lot->identifier, ("L" + std::to_string(i)).c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
        ASSERT_EQ(Port_AddLot(portfolio_.get(), lot), kStatusOk);
    }
    const std::string before = Lots();
    std::string answer = "text:NONE\\n";
    for (int i = 0; i < 6; ++i)
        answer += "T" + std::to_string(i) + ",,1," + std::to_string(i) + "\\n";
    Serve({{"GET " + Path(), 200, 0, answer, ""}});
    Run(1, [&](Host& host) {
        // The review is still shown and accepted; the refusal follows it, before any lot is moved.
        InsertOnReview();
        plat::test::ExpectMessage(
            "There is not enough room in the grid to insert the extracted lots!", IDOK);
        host.grid.OnDropFiles({file_});
    });
    EXPECT_EQ(Lots(), before);
    int highest = 0;
    for (PortLot* lot : List_Items<PortLot>(portfolio_->lots))
        highest = std::max(highest, lot->number);
    // Lot 95 has kept its number, so the later lots were not shifted before the refusal.
    EXPECT_EQ(highest, 95);
}

TEST_F(Extraction, ExtractedOptionSymbolStaysWhole) {
    // The symbol has 21 characters: SPY padded with three spaces to six, the date 250620, C, and
    // the strike 00450500 (450.50). Cutting or trimming at the inner spaces would leave only SPY.
    Serve({{"GET " + Path(), 200, 0, "text:NONE\\nSPY,SPY   250620C00450500,3,1\\n", ""}});
    Run(1, [&](Host& host) {
        InsertOnReview();
        host.grid.OnDropFiles({file_});
    });
    EXPECT_EQ(Lots(), "1:L1:100 2:SPY   250620C00450500:3 3:L2:100 4:L3:100 5:L4:100 6:L5:100");
}

}  // namespace
