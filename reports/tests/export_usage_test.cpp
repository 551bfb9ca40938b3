// The usage report of an export, as the loopback HTTPS peer of the web API receives it: one per
// export that got past the account check, none when Privacy/"Send Usage" is off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "comm/news.h"
#include "comm/tests/peers/web_peers.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "reports/export_file.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::EstateEngineTest;
using engine_test::Port;

// The server is started with this key and "Web Tools Key" is installed with the same one, so both
// ends agree and the request's token is reported as "ok".
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";

class ExportUsage : public EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        // These variables could send the request through a proxy instead of straight to the
        // loopback server. They stay unset for the rest of the process.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"}) {
            unsetenv(v);
        }
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        const std::string folder = qmk_test::MakeTempDir("usageprog");
        // The certificate checks stay on below, so the authority made for this test has to be in
        // the program folder for the client to accept the server.
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder));
        Appl_SetProgramFolder(folder.c_str());  // read when the identity is set
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        // Comes before the settings because "Web Tools Host" is taken from server_.host().
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey));
        ASSERT_EQ(
            Setting_InstallDefaults("Communication", {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                      {"Internet Proxy Type (Secure)", "None"},
                                                      {"Internet SSL Verify Host", "TRUE"},
                                                      {"Internet SSL Verify Peer", "TRUE"},
                                                      {"Web Tools Key", kKey},
                                                      {"Web Tools Host", server_.host().c_str()}}),
            1);
        ASSERT_EQ(Setting_InstallDefaults("Privacy", {{"Send Usage", "TRUE"}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Input", {{"General Show", "TRUE"}}), 1);
        // This requirement is what the second export in the test fails, as it passes an empty
        // account.
        ASSERT_EQ(Setting_InstallDefaults("Export.Merrill Lynch", {{"Require Account", "TRUE"}}),
                  1);
        port_.AddLot(1, "IBM");
        dir_ = qmk_test::MakeTempDir("usage");
    }
    void TearDown() override {
        News_Reset();
        // The folder is process-wide and was made for this test alone, so later tests must not
        // inherit it.
        Appl_SetProgramFolder(nullptr);
        EstateEngineTest::TearDown();
    }

    qmk_test::TestCa ca_;
    webapi_test::WebServer server_;
    Port port_;
    std::string dir_;
};

TEST_F(ExportUsage, OneReportPerExportPastTheAccountCheck) {
    const std::string path = dir_ + "/out.prn";
    // A refused export still counts once the account check is behind it: the caller gets
    // kStatusBadArgument, and the single report below carries this call's values with status -202.
    EXPECT_EQ(
        Export_WriteFile(path.c_str(), port_.get(), 9, kReportDeath, "B & C", "manual", nullptr, 0),
        kStatusBadArgument);
    EXPECT_EQ(
        Export_WriteFile(path.c_str(), port_.get(), 10, kReportDeath, "", "manual", nullptr, 0),
        kStatusAppError)
        << "no account: no report";
    ASSERT_EQ(Setting_SetString("Privacy", "Send Usage", "FALSE"), 1);
    port_->appraisal_date = engine_test::Day(2024, 3, 15);  // an Appraisal Date needs its date
    EXPECT_EQ(Export_WriteFile(path.c_str(), port_.get(), 9, kReportAppraisal, "", "", nullptr, 0),
              kStatusOk)
        << "usage turned off: no report";
    // Read after all three exports, so exactly one request also proves that the second and third
    // sent none. The ASSERT keeps seen[0] from being read on an empty list.
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].token, "ok");
    // The account ends up in an XML attribute, so the ampersand of "B & C" has to arrive escaped.
    EXPECT_NE(seen[0].body.find("<usage function=\"export\" status=\"-202\"><export "
                                "type=\"Market Value\" report=\"Date of Death\" extra=\"B &amp; "
                                "C\" method=\"manual\" /></usage>"),
              std::string::npos)
        << seen[0].body;
}

}  // namespace
