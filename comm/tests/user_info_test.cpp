// The user-information document: golden texts, and a post read back by python's own XML parser.
#include "comm/user_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comm/news.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

// Each golden text starts with this. It ends inside the open person element, so a row's text has
// to supply the fields and the closing tag.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<person>\n";

// Sets one field only, so the golden rows also show how untouched fields are printed.
UserInfo Ann() {
    UserInfo info;
    info.first_name = "Ann";
    return info;
}

// Runs python3 with the script on the file; its standard output (UTF-8).
std::string RunPython(const std::string& script, const std::string& file) {
    // The script goes into a file so that its quotes and newlines never pass through the shell.
    // The paths are put between single quotes and so must contain none themselves.
    const std::string dir = qmk_test::MakeTempDir("pyxml");
    qmk_test::WriteFile(dir + "/read.py", script);
    // PYTHONIOENCODING keeps the output UTF-8 whatever the locale. Standard error is merged in, so
    // a Python traceback ends up in the text the caller compares and is shown when the test fails.
    const std::string command = "PYTHONIOENCODING=utf-8 '" + qmk_test::PythonPath() + "' '" + dir +
                                "/read.py' '" + file + "' 2>&1";
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace

// Compares whole documents, so field order, indentation and line ends count as well as the values.
TEST(UserInfo, GoldenDocuments) {
    UserInfo two_lists = Ann();
    two_lists.last_name = "Smith & Co";
    two_lists.mail = "ann@example.com";
    // Blank names stand between the used ones to show that they are skipped without shifting the
    // flags. "Tips" sits in slot 2 and must take the false from slot 2, not the true from the
    // blank slot 1.
    two_lists.list_names = {"Upgrades", "", "Tips", ""};
    two_lists.list_subscribed = {true, true, false, true};
    struct Row {
        const char* name;
        int request;
        UserInfo info;
        std::string want;
    };
    // The full form writes eleven fields, the short form only the two names and the mail address.
    // List entries carry no line end, so with lists present the closing mailinglists tag follows
    // on the same line, while without them it has a line of its own.
    const std::vector<Row> rows = {
        {"full form, only Ann", kPersonRequestFull, Ann(),
         kHead + " <name_first>Ann</name_first>\n <name_last></name_last>\n <title></title>\n"
                 " <mail></mail>\n <phone></phone>\n <fax></fax>\n <addr_1></addr_1>\n"
                 " <addr_2></addr_2>\n <city></city>\n <state></state>\n <zip></zip>\n"
                 " <mailinglists>\n </mailinglists>\n</person>\n"},
        {"short form, only Ann", kPersonRequestMail, Ann(),
         kHead + " <name_first>Ann</name_first>\n <name_last></name_last>\n <mail></mail>\n"
                 " <mailinglists>\n </mailinglists>\n</person>\n"},
        {"short form for request none", kPersonRequestNone, two_lists,
         kHead +
             " <name_first>Ann</name_first>\n <name_last>Smith &amp; Co</name_last>\n"
             " <mail>ann@example.com</mail>\n <mailinglists>\n"
             "  <mailinglist name=\"Upgrades\" subscribed=\"true\"/>"
             "  <mailinglist name=\"Tips\" subscribed=\"false\"/> </mailinglists>\n</person>\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UserInfo_BuildDocument(row.request, row.info), row.want) << row.name;
    }
}

// Checks three steps on each field: cut to capacity, convert to UTF-8, escape the markup. The
// expected state value shows that the cut counts characters of the original value.
TEST(UserInfo, EveryFieldEscapedConvertedAndCut) {
    // One code page 1252 value with markup, an accent and the euro sign in every field.
    const std::string v = "<a&b> \xE9\x80";
    // Byte E9 becomes C3 A9. Byte 80 is the euro sign in code page 1252 and becomes E2 82 AC;
    // treating the input as Latin-1 would give C2 80 instead.
    const std::string want = "&lt;a&amp;b&gt; \xC3\xA9\xE2\x82\xAC";
    UserInfo info;
    for (std::string* f :
         {&info.first_name, &info.last_name, &info.title, &info.mail, &info.phone, &info.fax,
          &info.addr1, &info.addr2, &info.city, &info.state, &info.zip}) {
        *f = v;
    }
    // No subscription flag is set here, so the expected "false" below also checks the default.
    info.list_names = {v, "", "", ""};
    const std::string doc = UserInfo_BuildDocument(kPersonRequestFull, info);
    struct Row {
        const char* tag;
        std::size_t chars;  // the field's capacity
    };
    // The value is 8 characters long, so it fits each capacity here except the 2 of state. There
    // "<a" remains and is written as "&lt;a"; cutting after the escaping would leave "&l".
    const Row rows[] = {{"name_first", 64}, {"name_last", 128}, {"title", 128},  {"mail", 64},
                        {"phone", 20},      {"fax", 14},        {"addr_1", 128}, {"addr_2", 128},
                        {"city", 64},       {"state", 2},       {"zip", 10}};
    for (const Row& row : rows) {
        const std::string tag = row.tag;
        // "<a" is all the two-character state keeps.
        const std::string value = row.chars >= v.size() ? want : "&lt;a";
        // The search text includes both tags and the line end, so leftover characters after the
        // value make it fail.
        EXPECT_NE(doc.find(" <" + tag + ">" + value + "</" + tag + ">\n"), std::string::npos)
            << tag << " in\n"
            << doc;
    }
    EXPECT_NE(doc.find("<mailinglist name=\"" + want + "\" subscribed=\"false\"/>"),
              std::string::npos);

    // Plain over-long values: 70 letters are cut to 64, and "New York" to "Ne".
    UserInfo long_one;
    long_one.first_name = std::string(70, 'a');
    long_one.state = "New York";
    const std::string cut = UserInfo_BuildDocument(kPersonRequestFull, long_one);
    EXPECT_NE(cut.find("<name_first>" + std::string(64, 'a') + "</name_first>"), std::string::npos);
    EXPECT_NE(cut.find("<state>Ne</state>"), std::string::npos);
}

// Follows a person from a status answer through the news state into a UserInfo and out again as a
// document. The reset comes first because that state is shared, and an empty one must give an
// empty first name.
TEST(UserInfo, FromStatusRoundTrip) {
    News_Reset();
    EXPECT_EQ(UserInfo_FromStatus().first_name, "");
    ASSERT_EQ(News_ReadAnswer("<status><person request=\"full\" name_first=\"Zo\xC3\xAB\" "
                              "name_last=\"O&apos;Brien\" zip=\"02134\"><mailinglists>"
                              "<mailinglist name=\"A\"/><mailinglist name=\"B\" subscribed="
                              "\"true\"/></mailinglists></person></status>"),
              0);
    // The record holds code page 1252 text, so the UTF-8 pair C3 AB arrives as the single byte EB
    // and the entity as a plain apostrophe. The zip stays text and keeps its leading zero.
    const UserInfo info = UserInfo_FromStatus();
    EXPECT_EQ(info.first_name, "Zo\xEB");
    EXPECT_EQ(info.last_name, "O'Brien");
    EXPECT_EQ(info.zip, "02134");
    EXPECT_EQ(info.list_names, (std::array<std::string, kNewsLists>{"A", "B", "", ""}));
    // List A has no subscribed attribute and reads as false, as do the unused slots.
    EXPECT_EQ(info.list_subscribed, (std::array<bool, kNewsLists>{false, true, false, false}));
    const std::string doc = UserInfo_BuildDocument(kPersonRequestFull, info);
    EXPECT_NE(doc.find("<name_first>Zo\xC3\xAB</name_first>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<name_last>O&apos;Brien</name_last>"), std::string::npos) << doc;
    News_Reset();
}

TEST(UserInfo, IntroIsTheUpdateUserText) {
    const std::string intro = UserInfo_DefaultIntro();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(intro.rfind("<html><head><style>a { text-decoration: none; color: #c44; }", 0), 0u);
    EXPECT_NE(intro.find("<strong>Entering this information is optional.</strong>"),
              std::string::npos);
    // The closing tags are 14 characters long, so a difference of 14 means that nothing follows
    // them.
    EXPECT_EQ(intro.size() - intro.rfind("</body></html>"), 14u);
}

TEST(UserInfo, PostReadByAnIndependentParser) {
    // HTTP clients commonly take a proxy from these variables, which could divert the request from
    // the local server.
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"}) {
        unsetenv(v);
    }
    News_Reset();
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    const std::string folder = qmk_test::MakeTempDir("userprog");
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, folder));
    Appl_SetProgramFolder(folder.c_str());
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                               "https://www.example.com/", nullptr, nullptr, nullptr),
              0);
    // The server and the settings get the same key, which the token check below depends on.
    const std::string key(40, 'a');
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(
        ca.cert_file, ca.key_file, key,
        {{"/api/qmkoffice/status", 200, 0,
          "text:<status><person request=\"none\" name_first=\"Zo\xC3\xAB\"/></status>", ""}}));
    // The settings come after the server start because they need its host. Both proxy entries are
    // set so that the request goes out directly.
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallDefaults("Communication", {{"Internet Proxy Auto (Secure)", "FALSE"},
                                                        {"Internet Proxy Type (Secure)", "None"},
                                                        {"Web Tools Host", server.host().c_str()},
                                                        {"Web Tools Key", key.c_str()}}),
              1);

    UserInfo info;
    info.first_name = "Zo\xEB";
    info.last_name = "M\xFCller & Sons";
    info.title = "Trust <Officer>";
    info.mail = "zoe@example.com";
    info.phone = "+49 \xB1 1";
    info.city = "K\xF6ln";
    info.state = "\xC4";
    info.list_names = {"\xC9v\xE9nements", "Tips", "", ""};
    info.list_subscribed = {true, false, false, false};
    ASSERT_EQ(UserInfo_Post(UserInfo_BuildDocument(kPersonRequestFull, info)), 0);

    // Exactly one request must arrive, so a repeated post would fail here.
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].token, "ok");
    const std::string body_file = folder + "/body.xml";
    qmk_test::WriteFile(body_file, seen[0].body);
    // The file is read as bytes, so the parser decodes it by the encoding named in the XML
    // declaration. An element without text has None there, which the script prints as nothing, as
    // in "fax|".
    const std::string out = RunPython(
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.fromstring(open(sys.argv[1], 'rb').read())\n"
        "print(root.tag)\n"
        "for child in root:\n"
        "    if child.tag == 'mailinglists':\n"
        "        for m in child:\n"
        "            print('list|%s|%s' % (m.get('name'), m.get('subscribed')))\n"
        "    else:\n"
        "        print('%s|%s' % (child.tag, child.text or ''))\n",
        body_file);
    EXPECT_EQ(out,
              "person\nname_first|Zo\xC3\xAB\nname_last|M\xC3\xBCller & Sons\n"
              "title|Trust <Officer>\nmail|zoe@example.com\nphone|+49 \xC2\xB1 1\nfax|\n"
              "addr_1|\naddr_2|\ncity|K\xC3\xB6ln\nstate|\xC3\x84\nzip|\n"
              "list|\xC3\x89v\xC3\xA9nements|true\nlist|Tips|false\n");
    // The answer is read as any status answer.
    EXPECT_EQ(News_GetPersonRequest(), kPersonRequestNone);
    EXPECT_STREQ(News_GetPersonFirstName(), "Zo\xEB");
    // Settings and news state outlive the test body, so both are cleared for the tests that
    // follow.
    Setting_FreeAll();
    News_Reset();
}
