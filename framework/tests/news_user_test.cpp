// The user-information step: the form the status asks for, filled from the status, posted to
// the local HTTPS server on OK (full and short documents), nothing sent on Cancel, and a failed
// post reported.
#include "framework/news_user.h"

#include "comm/news.h"
#include "comm/tests/peers/web_peers.h"
#include "comm/user_info.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// The same key goes to the settings in SetUp and to the server in Serve, so a change here keeps
// both ends in step.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";
constexpr const char* kComm = "Communication";

// Backslashes are doubled as well as newlines escaped, so that a backslash followed by an n in the
// source text stays distinct from a real line break: a newline becomes the two characters \n,
// while a literal \n becomes \\n.
std::string ScriptText(const std::string& text) {
    std::string out = "text:";
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Serves twice: SetUp reads it as the status that fills the form, and Serve hands it back as the
// 200 answer. City, fax and the address lines are left out on purpose of the tests, so these
// fields start empty.
const char* kStatus =
    "<status><person request=\"full\" name_first=\"Ann\" name_last=\"Smith\" title=\"Trustee\" "
    "mail=\"ann@example.com\" phone=\"(555) 123-4567 x____\" state=\"IL\" zip=\"62701-____\">"
    "Intro<mailinglists><mailinglist name=\"News\" subscribed=\"true\"/>"
    "<mailinglist name=\"Tips\" subscribed=\"false\"/></mailinglists></person></status>";

class NewsUserTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        // Proxy variables of the machine running the tests could send the post elsewhere than to
        // the local server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy"}) unsetenv(v);
        News_Reset();
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        folder_ = qmk_test::MakeTempDir("newsuser");
        // The bundle has to lie in the program folder named on the next line, since the server's
        // certificate is issued by this test's own CA.
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder_));
        Appl_SetProgramFolder(folder_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        // With the proxy set to None and its automatic choice off, the request goes straight to
        // the server.
        ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                  {"Internet Proxy Type (Secure)", "None"},
                                                  {"Web Tools Key", kKey}}),
                  1);
        // Has to come last: the form takes its fields from the status read here, after the reset
        // above.
        ASSERT_EQ(News_ReadAnswer(kStatus), kStatusOk);
    }
    void TearDown() override {
        Setting_FreeAll();
        News_Reset();
    }

    // Call it before News_UpdateUser. The host is stored after the start because it is asked of
    // the running server. Any status but 200 answers with the body "oops".
    void Serve(int status) {
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey,
                                  {{"/api/qmkoffice/status", status, 0,
                                    ScriptText(status == 200 ? kStatus : "oops"), ""}}));
        ASSERT_EQ(Setting_SetString(kComm, "Web Tools Host", server_.host().c_str()), 1);
    }

    qmk_test::TestCa ca_;
    std::string folder_;
    webapi_test::WebServer server_;
};

TEST_F(NewsUserTest, FullFormPostsTheEditedFields) {
    Serve(200);
    // The script is registered first, because News_UpdateUser opens the form and returns after it
    // has closed.
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgUser);
        EXPECT_EQ(c.item(kUserFirstName).text(), "Ann");
        EXPECT_EQ(c.item(kUserTitle).text(), "Trustee");
        // List boxes are numbered upward from kUserList1 in the order of the status: News is +0
        // and ticked, Tips is +1 and clear. The third box has no list to show and stays hidden.
        EXPECT_TRUE(c.item(kUserList1).isChecked());
        EXPECT_FALSE(c.item(kUserList1 + 1).isChecked());
        EXPECT_FALSE(c.item(kUserList1 + 2).isVisible());
        // The ampersand makes the body prove its escaping: it must arrive as &amp;.
        c.item(kUserLastName).setText("Smith & Sons");
        c.item(kUserCity).setText("Peoria");
        c.item(kUserList1 + 1).check(true);
        c.item(IDOK).click();
    });
    News_UpdateUser(kPersonRequestFull, UserInfo_DefaultIntro());
    const std::vector<webapi_test::SeenRequest> seen = server_.Requests();
    // An assertion rather than an expectation, since the lines below index the first request.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The whole body is compared, so field order and spacing count. Untouched fields keep the
    // status text, down to the phone's underscores; empty ones are sent as empty elements; Tips
    // now reads true because its box was ticked.
    EXPECT_EQ(seen[0].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<person>\n"
              " <name_first>Ann</name_first>\n"
              " <name_last>Smith &amp; Sons</name_last>\n"
              " <title>Trustee</title>\n"
              " <mail>ann@example.com</mail>\n"
              " <phone>(555) 123-4567 x____</phone>\n"
              " <fax></fax>\n"
              " <addr_1></addr_1>\n"
              " <addr_2></addr_2>\n"
              " <city>Peoria</city>\n"
              " <state>IL</state>\n"
              " <zip>62701-____</zip>\n"
              " <mailinglists>\n"
              "  <mailinglist name=\"News\" subscribed=\"true\"/>"
              "  <mailinglist name=\"Tips\" subscribed=\"true\"/> </mailinglists>\n"
              "</person>\n");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(NewsUserTest, CancelSendsAndShowsNothing) {
    Serve(200);
    for (int request : {kPersonRequestFull, kPersonRequestMail}) {
        test::ExpectModal([](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
        News_UpdateUser(request, "intro");
    }
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(test::TakeFailures().empty());
}

// Two windows are expected in the order they open: the mail form, then the notice caused by the
// 500 answer.
TEST_F(NewsUserTest, FailedPostIsReported) {
    Serve(500);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgUserMail);
        c.item(IDOK).click();
    });
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        std::string text = c.item(kInteractionText).text();
        // Line breaks are taken out so that the comparison rests on the wording and not on where
        // the box wraps.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        EXPECT_EQ(text, "Could not save user information! (Got 500 response from XML source)");
        c.end(IDCANCEL);
    });
    News_UpdateUser(kPersonRequestMail, "intro");
    ASSERT_EQ(server_.Requests().size(), 1u);
    // The script typed nothing, so the posted name can come only from the status.
    EXPECT_NE(server_.Requests()[0].body.find(" <name_first>Ann</name_first>\n"),
              std::string::npos);
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
