/*
 * Checks settings sent by a server: which names are refused, where an accepted value lands and
 * what the log says about it. Setting_ApplyPushed returns 1 for an accepted push and 0 for a
 * refused one, and a null value means delete. Accepted values go into the user layer above the
 * installation's main layer, so a delete uncovers the installed value again. The layers are
 * global, and the fixture builds them anew for each test.
 */
#include "foundation/pushed_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/log.h"
#include "foundation/pref.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

class PushedSettings : public ::testing::Test {
protected:
    // Freeing comes before creating, so layers left by an earlier test cannot lend their values to
    // this one. The log goes to a new directory, which lets the tests search the whole file.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        log_ = qmk_test::MakeTempDir("pushlog") + "/debug.txt";
        Log_SetFile(log_.c_str());
        Log_SetLevel(3);
    }
    void TearDown() override {
        Log_SetLevel(0);
        Setting_FreeAll();
    }

    // Reads one layer alone, where Setting_GetString would give the value that wins across the
    // layers. The "(absent)" text keeps a missing key apart from an empty value.
    static std::string Layer(SettingLayer layer, const char* section, const char* key) {
        const char* value = Pref_GetString(Setting_GetLayer(layer), section, key);
        return value ? value : "(absent)";
    }

    std::string log_;
};

// Section and key are compared without regard to case. The allowed rows guard against rules that
// reach too far: "Pathways" only begins with "Path", and "Communications" and "Enterprises" only
// begin with protected section names.
TEST_F(PushedSettings, DenyListCoversWhatGuardsConnectionsFilesAndLocks) {
    const struct {
        const char* section;
        const char* key;
        bool refused;
    } rows[] = {
        // What a server may legitimately change.
        {"Interface", "Busy", false},
        {"Billing (QMK Price)", "16", false},
        {"Report", "Font Name", false},
        {"Pathways", "Speed", false},  // "Path" only counts at the end of a key
        {"Calc", "Hilo Mode", false},
        {"Communications", "Note", false},  // another section than "Communication"
        {"Enterprises", "Note", false},
        // Connections: addresses, the secure connection, proxies, TLS checks, tunnel, modem.
        {"Communication", "Internet Address", true},
        {"Communication", "Internet Address.1", true},
        {"Communication", "Internet Secure Connection", true},
        {"communication", "internet ssl verify peer", true},
        {"Communication", "Internet SSL Verify Host", true},
        {"Communication", "Internet SSL Certificate", true},
        {"Communication", "Internet Proxy Type", true},
        {"Communication", "Internet Proxy Host (Secure)", true},
        {"Communication", "Internet Proxy Auto (Secure)", true},
        {"Communication", "Method", true},
        {"Communication", "Modem Prefix", true},
        // Folders that files are read from and written to.
        {"File", "Path", true},
        {"Billing", "path", true},
        {"Export", "Template Path", true},
        // Privacy and the administrator's enterprise settings.
        {"Privacy", "Send User", true},
        {"PRIVACY", "User Name", true},
        {"Enterprise", "Users", true},
        {"Enterprise.Install", "Data", true},
        {"enterprise.user.7", "Pass", true},
        // The administrator's locks.
        {"Report", "Readonly", true},
        {"Report", "Font Name.Readonly", true},
        {"Interface", "Busy.READONLY", true},
        // Names that are no names.
        {"", "Busy", true},
        {"Interface", "", true},
        {nullptr, "Busy", true},
        {"Interface", nullptr, true},
        {"Interface\r\n[Communication]", "Busy", true},
        {"Interface", "Busy\nInternet Address", true},
    };
    // EXPECT lets the remaining rows run after a failure, and null names are replaced in the
    // message because streaming a null char pointer is undefined.
    for (const auto& row : rows) {
        const bool got = Setting_IsPushProtected(row.section, row.key);
        EXPECT_EQ(got, row.refused)
            << (row.section ? row.section : "(null)") << "/" << (row.key ? row.key : "(null)")
            << ": computed " << (got ? "refused" : "allowed") << ", expected "
            << (row.refused ? "refused" : "allowed");
    }
}

TEST_F(PushedSettings, AllowedPushSetsTheUserLayer) {
    ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Busy", "Progress"}}), 1);
    EXPECT_EQ(Setting_ApplyPushed("Interface", "Busy", "Quotes"), 1);
    EXPECT_EQ(Layer(SettingLayer::kUser, "Interface", "Busy"), "Quotes");
    // The installed value must survive under the pushed one, since a later delete has to bring it
    // back.
    EXPECT_EQ(Layer(SettingLayer::kMain, "Interface", "Busy"), "Progress");
    EXPECT_STREQ(Setting_GetString("Interface", "Busy"), "Quotes");
    const std::string log = qmk_test::ReadFile(log_);
    EXPECT_NE(log.find("PREF PUSH: set Interface/Busy"), std::string::npos) << log;
    EXPECT_EQ(log.find("Quotes"), std::string::npos) << "values stay out of the log";
}

TEST_F(PushedSettings, DeleteRemovesOnlyTheUsersOwnValue) {
    ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Busy", "Progress"}}), 1);
    // Gives the user a value of their own first, so that the delete has something to remove from
    // the user layer.
    ASSERT_EQ(Setting_SetString("Interface", "Busy", "Quotes"), 1);
    EXPECT_EQ(Setting_ApplyPushed("Interface", "Busy", nullptr), 1);
    EXPECT_EQ(Layer(SettingLayer::kUser, "Interface", "Busy"), "(absent)");
    EXPECT_STREQ(Setting_GetString("Interface", "Busy"), "Progress")
        << "the installation's value comes back";
    // Deleting what the user never set changes nothing.
    EXPECT_EQ(Setting_ApplyPushed("Nowhere", "Nothing", nullptr), 1);
    // The delete reports success for a key that was never there, but it must not create the key on
    // the way.
    EXPECT_EQ(Setting_Exists("Nowhere", "Nothing"), 0);
}

TEST_F(PushedSettings, RefusedPushChangesNothingAndIsLogged) {
    ASSERT_EQ(Setting_InstallDefaults("Communication", {{"Internet SSL Verify Peer", "TRUE"}}), 1);
    // The user's own value is set so that the refused delete further down would have something to
    // lose.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Host", "mine"), 1);
    EXPECT_EQ(Setting_ApplyPushed("Communication", "Internet SSL Verify Peer", "FALSE"), 0);
    EXPECT_EQ(Setting_ApplyPushed("Communication", "Internet Proxy Host", nullptr), 0);
    EXPECT_EQ(Setting_ApplyPushed("File", "Path", "/tmp/elsewhere"), 0);
    EXPECT_STREQ(Setting_GetString("Communication", "Internet SSL Verify Peer"), "TRUE");
    // The value read above could only come from the main layer; this confirms that the refused
    // push left no trace in the user layer.
    EXPECT_EQ(Layer(SettingLayer::kUser, "Communication", "Internet SSL Verify Peer"), "(absent)");
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Proxy Host"), "mine");
    EXPECT_EQ(Setting_Exists("File", "Path"), 0);
    const std::string log = qmk_test::ReadFile(log_);
    for (const char* line :
         {"PREF PUSH: refused Communication/Internet SSL Verify Peer",
          "PREF PUSH: refused Communication/Internet Proxy Host", "PREF PUSH: refused File/Path"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // A name with a line break is not written into the log as it came.
    EXPECT_EQ(Setting_ApplyPushed("Interface\n12:00:00 forged", "Busy", "x"), 0);
    // The file is read again because the copy in log was made before this push. Part of the name
    // after the line break would otherwise look like a log line of its own.
    EXPECT_EQ(qmk_test::ReadFile(log_).find("forged"), std::string::npos);
}

TEST_F(PushedSettings, WithoutLayersNothingIsApplied) {
    // The fixture has already created the layers, so they are taken away here. TearDown frees them
    // once more, which Setting_FreeAll has to bear.
    Setting_FreeAll();
    EXPECT_EQ(Setting_ApplyPushed("Interface", "Busy", "Quotes"), 0);
    EXPECT_EQ(Setting_ApplyPushed("Interface", "Busy", nullptr), 0);
}

}  // namespace
