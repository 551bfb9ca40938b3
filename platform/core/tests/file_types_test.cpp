// The document type registered for the user: the MIME package, the desktop entry with its
// quoted program, the default in mimeapps.list (other entries kept), and removal.
#include "platform/core/file_types.h"

#include "platform/core/folders.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// Only the program varies between tests; the other values stay fixed because the expected paths
// and file contents below spell them out.
plat::FileTypeSpec Spec(const std::string& program = "/opt/qmk/bin/picker") {
    return {"application/x-qmk-portfolio", "qmk",  "QMK Portfolio", "qmk-picker.desktop",
            "QMK Portfolio Launcher",      program};
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

TEST(FileTypes, FilesLiveBelowTheUsersFolders) {
    const plat::FileTypeSpec spec = Spec();
    // The slash of the MIME type becomes a dash in the file name, since a slash would name another
    // folder level.
    EXPECT_EQ(plat::FileType_MimePackagePath(spec),
              plat::DataFolder() + "/mime/packages/application-x-qmk-portfolio.xml");
    EXPECT_EQ(plat::FileType_DesktopEntryPath(spec),
              plat::DataFolder() + "/applications/qmk-picker.desktop");
    EXPECT_EQ(plat::FileType_MimeAppsPath(), plat::ConfigFolder() + "/mimeapps.list");
    // The test environment's own folders, never the real home.
    EXPECT_EQ(plat::DataFolder().rfind(qmk_test::TempRoot(), 0), 0u);
}

// Two layers of escaping meet in Exec: quoting puts a backslash before '$', '`' and '"', and the
// key file's string rules then double that backslash. A '$' therefore stands in the file as two
// backslashes and '$', which the C++ literal writes as four. A percent sign is doubled so that it
// is not read as a field code, and a line break becomes backslash and n, so the value stays on one
// line.
TEST(FileTypes, DesktopEntryQuotesTheProgram) {
    struct Row {
        const char* name;
        std::string program;
        std::string exec;
    } rows[] = {
        {"plain", "/opt/qmk/picker", "Exec=\"/opt/qmk/picker\" %f\n"},
        {"blank", "/opt/my apps/picker", "Exec=\"/opt/my apps/picker\" %f\n"},
        {"reserved characters", "/o/$x`y\"z", "Exec=\"/o/\\\\$x\\\\`y\\\\\"z\" %f\n"},
        {"percent is no field code", "/o/100%/p", "Exec=\"/o/100%%/p\" %f\n"},
        {"line break cannot add a key", "/o/a\nExec=evil", "Exec=\"/o/a\\nExec=evil\" %f\n"},
    };
    for (const Row& row : rows) {
        const std::string entry = plat::FileType_DesktopEntry(Spec(row.program));
        EXPECT_NE(entry.find(row.exec), std::string::npos) << row.name << "\n" << entry;
        EXPECT_NE(entry.find("MimeType=application/x-qmk-portfolio;\n"), std::string::npos);
        // The group header has to be the very start of the entry, because keys count only below
        // their group.
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    }
}

// The edit works on the text of mimeapps.list and returns the new text. A missing section is
// appended after a blank line, or without one when the file is empty; an existing section gets the
// key after its last entry, or has the old line replaced.
TEST(FileTypes, DefaultKeepsOtherEntries) {
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"empty file", "",
         "[Default Applications]\napplication/x-qmk-portfolio=qmk-picker.desktop;\n"},
        {"other section only", "[Added Associations]\ntext/plain=gedit.desktop;\n",
         "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
         "application/x-qmk-portfolio=qmk-picker.desktop;\n"},
        {"replaces the old default, keeps the rest",
         "[Default Applications]\ntext/html=firefox.desktop;\napplication/x-qmk-portfolio = "
         "old.desktop;\n[Added Associations]\nx/y=z.desktop;\n",
         "[Default Applications]\ntext/html=firefox.desktop;\n"
         "application/x-qmk-portfolio=qmk-picker.desktop;\n[Added Associations]\nx/y=z.desktop;\n"},
        {"adds at the end of its section",
         "[Default Applications]\ntext/html=firefox.desktop;\r\n[Other]\na=b\n",
         "[Default Applications]\ntext/html=firefox.desktop;\r\n"
         "application/x-qmk-portfolio=qmk-picker.desktop;\n[Other]\na=b\n"},
        {"a longer key is another key",
         "[Default Applications]\napplication/x-qmk-portfolio2=a.desktop;\n",
         "[Default Applications]\napplication/x-qmk-portfolio2=a.desktop;\n"
         "application/x-qmk-portfolio=qmk-picker.desktop;\n"},
    };
    for (const Row& row : rows) {
        const std::string got = plat::FileType_SetDefault(row.before, "application/x-qmk-portfolio",
                                                          "qmk-picker.desktop");
        EXPECT_EQ(got, row.after) << row.name;
        // Removing it again keeps every other entry.
        const std::string removed =
            plat::FileType_RemoveDefault(got, "application/x-qmk-portfolio");
        // The search includes the '=', so the longer key ending in "portfolio2" may stay without
        // being taken for the removed one.
        EXPECT_EQ(removed.find("application/x-qmk-portfolio="), std::string::npos) << row.name;
        // Only the rows that start with a text/html default can be asked whether it survived.
        if (row.before.find("text/html") != std::string::npos) {
            EXPECT_NE(removed.find("text/html=firefox.desktop;"), std::string::npos) << row.name;
        }
    }
}

// Lines are recognised as desktop key-file readers read them (leading blanks, blanks after ']',
// one CR before the line end); every line the edit does not set or remove stays byte for byte.
TEST(FileTypes, EditsReadLinesAsKeyFileReadersDo) {
    // The written line ends in a plain LF even in a file with CR LF lines; the edit does not adapt
    // it to its neighbours.
    const std::string kSet = "application/x-qmk-portfolio=qmk-picker.desktop;\n";
    struct Row {
        const char* name;
        std::string before;
        std::string after_set;
        // Removal runs on the result of setting, not on the text before, so a group header that
        // setting added remains here as an empty group.
        std::string after_remove;
    } rows[] = {
        {"key indented by blanks",
         "[Default Applications]\n  application/x-qmk-portfolio=old.desktop;\ntext/html=f;\n",
         "[Default Applications]\n" + kSet + "text/html=f;\n",
         "[Default Applications]\ntext/html=f;\n"},
        {"key indented by a tab, blanks before '='",
         "[Default Applications]\n\tapplication/x-qmk-portfolio \t= old.desktop;\n",
         "[Default Applications]\n" + kSet, "[Default Applications]\n"},
        {"blanks after ']'",
         "[Default Applications]  \t\napplication/x-qmk-portfolio=old.desktop;\n",
         "[Default Applications]  \t\n" + kSet, "[Default Applications]  \t\n"},
        {"indented header", "  [Default Applications]\napplication/x-qmk-portfolio=old.desktop;\n",
         "  [Default Applications]\n" + kSet, "  [Default Applications]\n"},
        {"CR LF lines kept",
         "[Default Applications]\r\ntext/html=f;\r\napplication/x-qmk-portfolio=old.desktop;\r\n"
         "[Other]\r\na=b\r\n",
         "[Default Applications]\r\ntext/html=f;\r\n" + kSet + "[Other]\r\na=b\r\n",
         "[Default Applications]\r\ntext/html=f;\r\n[Other]\r\na=b\r\n"},
        // Two CRs: the reader drops one, the other leaves no group header.
        {"header followed by two CRs",
         "[Default Applications]\r\r\napplication/x-qmk-portfolio=user.desktop;\n",
         "[Default Applications]\r\r\napplication/x-qmk-portfolio=user.desktop;\n\n"
         "[Default Applications]\n" +
             kSet,
         "[Default Applications]\r\r\napplication/x-qmk-portfolio=user.desktop;\n\n"
         "[Default Applications]\n"},
        {"key before any group",
         "application/x-qmk-portfolio=x;\n[Default Applications]\ntext/html=f;\n",
         "application/x-qmk-portfolio=x;\n[Default Applications]\ntext/html=f;\n" + kSet,
         "application/x-qmk-portfolio=x;\n[Default Applications]\ntext/html=f;\n"},
        {"other groups' keys kept", "[Added Associations]\napplication/x-qmk-portfolio=a;\n",
         "[Added Associations]\napplication/x-qmk-portfolio=a;\n\n[Default Applications]\n" + kSet,
         "[Added Associations]\napplication/x-qmk-portfolio=a;\n\n[Default Applications]\n"},
        {"comment kept", "[Default Applications]\n# application/x-qmk-portfolio=a;\n",
         "[Default Applications]\n# application/x-qmk-portfolio=a;\n" + kSet,
         "[Default Applications]\n# application/x-qmk-portfolio=a;\n"},
        {"repeated group: one default",
         "[Default Applications]\na=b\n\n[X]\nc=d\n[Default Applications]\n"
         "application/x-qmk-portfolio=old;\n",
         "[Default Applications]\na=b\n" + kSet + "\n[X]\nc=d\n[Default Applications]\n",
         "[Default Applications]\na=b\n\n[X]\nc=d\n[Default Applications]\n"},
        {"no line end at the end", "[Default Applications]\ntext/html=f;",
         "[Default Applications]\ntext/html=f;\n" + kSet, "[Default Applications]\ntext/html=f;\n"},
    };
    const std::string type = "application/x-qmk-portfolio";
    // In the row with the repeated group, the old default sits in the second group but the new one
    // goes into the first, after "a=b" and before the blank line. One default is left although the
    // group occurs twice. A key above the first header belongs to no group and is left alone by
    // both edits.
    for (const Row& row : rows) {
        const std::string set = plat::FileType_SetDefault(row.before, type, "qmk-picker.desktop");
        EXPECT_EQ(set, row.after_set) << row.name;
        // Setting the same default again must return identical text, or a program that registers
        // at every start would keep changing the user's file.
        EXPECT_EQ(plat::FileType_SetDefault(set, type, "qmk-picker.desktop"), set) << row.name;
        EXPECT_EQ(plat::FileType_RemoveDefault(set, type), row.after_remove) << row.name;
    }
}

TEST(FileTypes, RegisterThenUnregister) {
    const plat::FileTypeSpec spec = Spec();
    // An entry of another program is there first, so that each later step can be checked for
    // leaving it in place.
    qmk_test::WriteFile(plat::FileType_MimeAppsPath(),
                        "[Default Applications]\ntext/html=firefox.desktop;\n");
    ASSERT_TRUE(plat::FileType_Register(spec));
    const std::string package = qmk_test::ReadFile(plat::FileType_MimePackagePath(spec));
    EXPECT_NE(package.find("<mime-type type=\"application/x-qmk-portfolio\">"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.qmk\"/>"), std::string::npos);
    EXPECT_NE(package.find("<comment>QMK Portfolio</comment>"), std::string::npos);
    // The file must hold exactly what the builder returns, so the quoting checks made on the text
    // above also hold for the installed entry.
    EXPECT_EQ(qmk_test::ReadFile(plat::FileType_DesktopEntryPath(spec)),
              plat::FileType_DesktopEntry(spec));
    const std::string apps = qmk_test::ReadFile(plat::FileType_MimeAppsPath());
    EXPECT_NE(apps.find("text/html=firefox.desktop;"), std::string::npos);
    EXPECT_NE(apps.find("application/x-qmk-portfolio=qmk-picker.desktop;"), std::string::npos);
    // Registering again (every start) leaves one default line.
    ASSERT_TRUE(plat::FileType_Register(spec));
    // Finding the key from the front and from the back at the same position proves that it occurs
    // once; a second line would move the rfind result further on.
    const std::string again = qmk_test::ReadFile(plat::FileType_MimeAppsPath());
    EXPECT_EQ(again.find("application/x-qmk-portfolio="),
              again.rfind("application/x-qmk-portfolio="));

    ASSERT_TRUE(plat::FileType_Unregister(spec));
    EXPECT_FALSE(Exists(plat::FileType_MimePackagePath(spec)));
    EXPECT_FALSE(Exists(plat::FileType_DesktopEntryPath(spec)));
    // mimeapps.list itself stays, because it also holds other programs' defaults; only our line
    // goes. This search leaves out the '=', so a leftover of the key in any spelling of the line
    // would be found.
    const std::string after = qmk_test::ReadFile(plat::FileType_MimeAppsPath());
    EXPECT_EQ(after.find("application/x-qmk-portfolio"), std::string::npos);
    EXPECT_NE(after.find("text/html=firefox.desktop;"), std::string::npos);
    // Unregistering what is not there is no failure.
    EXPECT_TRUE(plat::FileType_Unregister(spec));
}

}  // namespace
