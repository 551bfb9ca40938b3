// The Communication page: which proxy lines show for the secure and classic proxy types, the
// system proxy detected at page start from a real proxy on loopback, and both proxy passwords
// sealed in the user's settings file.
#include "valuation/opt_comm.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "framework/option_binder.h"
#include "testsupport/test_env.h"
#include "valuation/opt_comm_res.h"
#include "valuation/tests/options_sheet.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QLineEdit>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

constexpr const char* kComm = "Communication";

// Both spellings are listed, because a proxy may be named in lower or upper case.
const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

class CommPage : public tv_test::OptionsSheetTest {
protected:
    void SetUp() override {
        for (const char* name : kProxyVariables) unsetenv(name);
        OptionsSheetTest::SetUp();
        // Detection is off by default here. Left on, it could replace the proxy type that a test
        // has just stored, as the system proxy test shows.
        ASSERT_EQ(Setting_SetBool(kComm, "Internet Proxy Auto (Secure)", 0), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process. Clearing it here also covers a test that
        // set a variable and then stopped at a failed ASSERT.
        for (const char* name : kProxyVariables) unsetenv(name);
        OptionsSheetTest::TearDown();
    }
};

TEST_F(CommPage, ProxyLinesFollowTheTypesAndTheConnection) {
    struct Case {
        const char* name;
        const char* secure_type;
        const char* sspi;
        const char* connection;  // "TRUE" secure
        const char* classic_type;
        // shown and hidden name the controls that matter for a case; a control in neither list is
        // not checked.
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // The secure lines depend on the type and on the system credentials: "None" leaves just the
    // type, SOCKS4 has a user but no password, and system credentials replace both. The classic
    // group and Force IPv6 exclude each other: the connection setting decides which one shows.
    const Case kCases[] = {
        {"secure SOCKS4 without system credentials: user, no password",
         "SOCKS4",
         "FALSE",
         "TRUE",
         "None",
         {kOptCommHost, kOptCommPort, kOptCommSspi, kOptCommUser, kOptCommUserLabel},
         {kOptCommPass, kOptCommPassLabel}},
        {"secure HTTP with system credentials: neither user nor password",
         "HTTP",
         "TRUE",
         "TRUE",
         "None",
         {kOptCommHost, kOptCommPort, kOptCommSspi},
         {kOptCommUser, kOptCommPass}},
        {"secure None: only the type",
         "None",
         "FALSE",
         "TRUE",
         "None",
         {kOptCommType},
         {kOptCommHost, kOptCommPort, kOptCommSspi, kOptCommUser, kOptCommPass}},
        {"Secure connection hides the classic group and shows Force IPv6",
         "None",
         "FALSE",
         "TRUE",
         "HTTP Tunnel with Authorization",
         {kOptCommIpv6, kOptCommIpv6Label},
         {kOptCommClassicGroup, kOptCommClassicType, kOptCommClassicHost, kOptCommClassicUser,
          kOptCommClassicPass}},
        {"classic HTTP Tunnel: host and port",
         "None",
         "FALSE",
         "FALSE",
         "HTTP Tunnel",
         {kOptCommClassicGroup, kOptCommClassicType, kOptCommClassicHost, kOptCommClassicPort},
         {kOptCommClassicUser, kOptCommClassicPass, kOptCommIpv6}},
        {"classic HTTP Tunnel with Authorization adds user and password",
         "None",
         "FALSE",
         "FALSE",
         "HTTP Tunnel with Authorization",
         {kOptCommClassicHost, kOptCommClassicPort, kOptCommClassicUser, kOptCommClassicPass},
         {kOptCommIpv6}},
    };
    for (const Case& row : kCases) {
        // All four settings are written for each case, so nothing carries over from the case
        // before.
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", row.secure_type), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy SSPI (Secure)", row.sspi), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Secure Connection", row.connection), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type", row.classic_type), 1);
        RunPage(
            "Communication",
            [&](test::ModalCtx& c) {
                for (int id : row.shown) EXPECT_TRUE(Shown(c, id)) << row.name << ": " << id;
                for (int id : row.hidden) EXPECT_FALSE(Shown(c, id)) << row.name << ": " << id;
            },
            IDCANCEL);
    }
}

TEST_F(CommPage, SwitchingTheConnectionToSecureHidesTheClassicGroup) {
    ASSERT_EQ(Setting_SetBool(kComm, "Internet Secure Connection", 0), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type", "HTTP Tunnel"), 1);
    RunPage(
        "Communication",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_communication_classic");
            EXPECT_TRUE(Shown(c, kOptCommClassicGroup));
            EXPECT_FALSE(Shown(c, kOptCommIpv6));
            // The lines must follow at once, while the sheet is open, and not just when the page
            // is built.
            c.item(kOptCommSecure).select("Secure");
            EXPECT_FALSE(Shown(c, kOptCommClassicGroup));
            EXPECT_FALSE(Shown(c, kOptCommClassicHost));
            EXPECT_TRUE(Shown(c, kOptCommIpv6));
            // The type is changed while its group is hidden. After the return to "Classic" the
            // group has to show by the new type, so the host stays hidden.
            c.item(kOptCommClassicType).select("None");
            c.item(kOptCommSecure).select("Classic");
            EXPECT_TRUE(Shown(c, kOptCommClassicType));
            EXPECT_FALSE(Shown(c, kOptCommClassicHost));
        },
        IDOK);
    EXPECT_TRUE(Setting_GetBool(kComm, "Internet Secure Connection") == 0);
    EXPECT_EQ(Stored(kComm, "Internet Proxy Type"), "None");
}

TEST_F(CommPage, CommunicationReadonlyLocksEveryRowAlsoTheProgressMessages) {
    ASSERT_EQ(Setting_SetBool(kComm, "Readonly", 1), 1);
    RunPage(
        "Communication",
        [&](test::ModalCtx& c) {
            // Takes the rows from the page's own table, so a new control that ignores the lock
            // fails here.
            for (const OptRow& row : COptComm::Rows())
                EXPECT_FALSE(c.item(row.id).isEnabled()) << row.key;
        },
        IDCANCEL);
}

// A real HTTP proxy on loopback named by the environment, as the desktop would give it.
TEST_F(CommPage, SystemProxyAtPageStartIsDetectedAndStoredEvenOnCancel) {
    webapi_test::Proxy proxy;
    // The proxy chooses its port at run time, so the port is read from it and compared as text
    // below.
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy));
    const std::string port = std::to_string(proxy.port());
    // Set after SetUp has cleared the variables, and removed again by TearDown.
    setenv("https_proxy", ("http://127.0.0.1:" + port).c_str(), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Secure Host", "secure.qmk.example"), 1);
    ASSERT_EQ(Setting_SetBool(kComm, "Internet Proxy Auto (Secure)", 1), 1);
    // The stored type starts as "None", so the "HTTP" found below must come from detection.
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "None"), 1);
    EXPECT_EQ(COptComm::DetectionUrl(), "https://secure.qmk.example:443");
    RunPage(
        "Communication",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_communication_system_proxy");
            EXPECT_EQ(ComboText(c, kOptCommType), "HTTP");
            EXPECT_EQ(c.item(kOptCommHost).text(), "127.0.0.1");
            EXPECT_EQ(c.item(kOptCommPort).text(), port);
            // The system's proxy is shown, not typed.
            EXPECT_FALSE(c.item(kOptCommType).isEnabled());
            EXPECT_FALSE(c.item(kOptCommHost).isEnabled());
            EXPECT_TRUE(Shown(c, kOptCommHost));
        },
        IDCANCEL);
    // The sheet was cancelled, so OK cannot have written these values: detection stores them when
    // the page starts. Code that relies on Cancel to leave all settings untouched must allow for
    // this.
    EXPECT_EQ(Stored(kComm, "Internet Proxy Type (Secure)"), "HTTP");
    EXPECT_EQ(Stored(kComm, "Internet Proxy Host (Secure)"), "127.0.0.1");
    EXPECT_EQ(Stored(kComm, "Internet Proxy Port (Secure)"), port);
}

TEST_F(CommPage, TypedProxyPasswordsAreSealedInTheUserFileAndReadBackAfterAFreshStart) {
    // These four settings together make both password fields apply: HTTP without system
    // credentials on the secure side, and a tunnel with authorization over a classic connection on
    // the other.
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type (Secure)", "HTTP"), 1);
    ASSERT_EQ(Setting_SetBool(kComm, "Internet Proxy SSPI (Secure)", 0), 1);
    ASSERT_EQ(Setting_SetBool(kComm, "Internet Secure Connection", 0), 1);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type", "HTTP Tunnel with Authorization"), 1);
    // An older file's plain value is read as it stands and sealed at the next OK.
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass", "plain-old"), 1);
    RunPage(
        "Communication",
        [&](test::ModalCtx& c) {
            EXPECT_EQ(c.item(kOptCommClassicPass).text(), "plain-old");
            c.item(kOptCommPass).setText("Secure-Pw-1");
            c.item(kOptCommClassicPass).setText("Classic-Pw-2");
            tv_test::SaveDemo(c.window, "options_communication_passwords");
        },
        IDOK);
    const std::string file = dir + "/user.ini";
    ASSERT_EQ(Setting_Save(file.c_str()), 1);
    // The raw bytes are searched, so a plain password would be found in whatever section or key it
    // was written.
    const std::string bytes = tv_test::FileBytes(file);
    EXPECT_EQ(bytes.find("Secure-Pw-1"), std::string::npos);
    EXPECT_EQ(bytes.find("Classic-Pw-2"), std::string::npos);
    // The prefix shows that a sealed value is present. Without this check, a file with no
    // passwords in it would pass the two searches above.
    EXPECT_NE(bytes.find(kSecretPrefix), std::string::npos);

    // All settings are dropped and built up again from the defaults and the saved file, so the
    // passwords read below come from the file and not from memory.
    ASSERT_EQ(Setting_FreeAll(), 1);
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    ASSERT_EQ(Setting_LoadUser(file.c_str()), 1);
    EXPECT_EQ(Setting_GetSecret(kComm, "Internet Proxy Pass (Secure)"), "Secure-Pw-1");
    EXPECT_EQ(Setting_GetSecret(kComm, "Internet Proxy Pass"), "Classic-Pw-2");
}

// The user's configuration folder for the key file, the test's own while it lives.
class ConfigHome {
public:
    // Changes the environment of the whole process, so the object must live as long as the test
    // uses the key file.
    explicit ConfigHome(const std::string& folder) {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* was = std::getenv("XDG_CONFIG_HOME")) saved_ = was;
        had_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    // The destructor restores the old value also when a failed ASSERT leaves the test early.
    ~ConfigHome() {
        if (had_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string saved_;
    // Tells a variable that was set but empty from one that was not set: the first is set to empty
    // again, the second is removed.
    bool had_ = false;
};

class CommPasswords : public CommPage {
protected:
    void SetUp() override {
        CommPage::SetUp();
        // A classic connection with an authorizing tunnel, so that the classic password field
        // these tests work on is shown.
        ASSERT_EQ(Setting_SetBool(kComm, "Internet Secure Connection", 0), 1);
        ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Type", "HTTP Tunnel with Authorization"),
                  1);
    }
    // Runs the sheet on the Communication page: script, then OK as its button gives it; what
    // follows OK (with the sheet still open or not) is after_ok's.
    void RunOk(std::function<void(test::ModalCtx&)> script,
               std::function<void(test::ModalCtx&)> after_ok) {
        // Registered before TvOptions_Show, which opens the sheet and returns when it has ended;
        // both callbacks run in between.
        test::ExpectModal([&](test::ModalCtx& c) {
            // The page is found by its title, so the sheet may open on another page and the order
            // of pages may change.
            for (int i = 0; i < c.sheet->GetPageCount(); ++i)
                if (c.sheet->GetPage(i)->Title() == "Communication") c.sheet->SetActivePage(i);
            script(c);
            c.sheet->PressButton(IDOK);  // delivered by the event loop
            // PressButton only queues the press. Without this call after_ok would look at the
            // sheet before OK had been handled.
            QCoreApplication::processEvents();
            after_ok(c);
        });
        TvOptions_Show(nullptr, form, P(), nullptr);
    }
};

// A key file that others may read cannot seal: the user is told, the sheet stays open and the
// stored password is left as it was.
TEST_F(CommPasswords, PasswordThatCannotBeSealedKeepsTheSheetOpenAndWritesNothing) {
    // Must come before Secret_KeyPath, since the key's path follows the configuration folder.
    ConfigHome home(dir + "/config");
    ASSERT_EQ(mkdir((dir + "/config").c_str(), 0700), 0);
    // The folder of the key file has to exist before WriteFile can put the key there.
    ASSERT_EQ(mkdir((dir + "/config/QMK Systems").c_str(), 0700), 0);
    const std::string key = Secret_KeyPath();
    qmk_test::WriteFile(key, std::string(32, 'k'));
    // chmod sets the mode whatever the umask was when the file was written. With 0644 the group
    // and others may read the key, which is the condition under test.
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass", "plain-old"), 1);
    bool open_after_ok = false;
    RunOk(
        [](test::ModalCtx& c) {
            auto* pass = qobject_cast<QLineEdit*>(c.item(kOptCommClassicPass).widget());
            pass->setFocus();
            // Selects the old text so that the typed keys replace "plain-old" instead of being
            // added to it.
            pass->selectAll();
            c.item(kOptCommClassicPass).type("NewPw2");
            // The script runs before RunOk presses OK, so the box is already expected when sealing
            // fails.
            tv_test::ExpectBox("Could not store the password securely!", IDCANCEL,
                               "options_password_not_sealed");
        },
        [&](test::ModalCtx& c) {
            // Noted here and checked after the sheet is gone, when the window can no longer be
            // asked.
            open_after_ok = c.window->isVisible();
            // The refused OK leaves the sheet open, so the test has to end it for TvOptions_Show
            // to return.
            c.end(IDCANCEL);
        });
    const std::vector<std::string> failures = test::TakeFailures();
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(open_after_ok) << "the sheet stays open";
    // The old plain value survives: a failed sealing neither clears it nor stores "NewPw2" in
    // plain form.
    EXPECT_EQ(Stored(kComm, "Internet Proxy Pass"), "plain-old");
}

// A sealed password this user's key cannot open shows as unreadable; OK without a new entry
// keeps it as it is stored.
TEST_F(CommPasswords, UnreadablePasswordIsKeptByOkWithoutANewEntry) {
    // A new folder inside the test's own, so no key from the real user or from another test is
    // used.
    ConfigHome home(dir + "/config");
    // The prefix makes the value count as sealed, while the rest is filler that no key here has
    // produced.
    const std::string foreign = std::string(kSecretPrefix) + std::string(96, 'a');
    ASSERT_EQ(Setting_SetString(kComm, "Internet Proxy Pass", foreign.c_str()), 1);
    std::string hint;
    RunOk(
        [&](test::ModalCtx& c) {
            auto* pass = qobject_cast<QLineEdit*>(c.item(kOptCommClassicPass).widget());
            ASSERT_NE(pass, nullptr);
            // The field itself is empty and the notice is its placeholder. The notice therefore
            // cannot be taken for a typed password at OK.
            EXPECT_EQ(pass->text().toStdString(), "");
            // Copied out while the sheet is open, because the field goes with it.
            hint = pass->placeholderText().toStdString();
            tv_test::SaveDemo(c.window, "options_password_unreadable");
        },
        [](test::ModalCtx&) {});
    EXPECT_TRUE(test::TakeFailures().empty());
    EXPECT_EQ(hint, kSecretUnreadable);
    // The whole value is compared: OK has neither cleared it nor sealed it a second time, so a
    // user who gets the right key back can still open it.
    EXPECT_EQ(Stored(kComm, "Internet Proxy Pass"), foreign);
}

}  // namespace
