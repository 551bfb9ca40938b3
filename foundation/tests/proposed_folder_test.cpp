/*
 * Checks which folder is proposed: the setting's, else the one holding the document, else the
 * documents folder, which is given even if it does not exist. The first test replaces the disk
 * with a set of names; the second uses a real temporary directory.
 */
#include "foundation/proposed_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/folder_alias.h"
#include "testsupport/test_env.h"

namespace {

TEST(ProposedFolder, FirstExistingOfTheSettingTheDocumentsOwnAndTheDocumentsFolder) {
    const char* expanded = Path_Expand("<My Documents>");
    // The expansion may be null, and a std::string must not be built from a null pointer.
    const std::string documents = expanded ? expanded : "";
    struct Row {
        const char* name;
        std::string setting, document;
        std::set<std::string> existing;
        std::string expected;
    } rows[] = {
        {"the setting's folder exists",
         "/home/u/Desktop",
         "/p/estate.qmk",
         {"/home/u/Desktop", "/p", documents},
         "/home/u/Desktop"},
        {"no Desktop: the portfolio's own folder",
         "/home/u/Desktop",
         "/p/estate.qmk",
         {"/p", documents},
         "/p"},
        {"no Desktop, never saved: the documents folder",
         "/home/u/Desktop",
         "",
         {documents},
         documents},
        {"neither exists: the documents folder",
         "/home/u/Desktop",
         "/gone/estate.qmk",
         {documents},
         documents},
        {"no setting: the portfolio's own folder", "", "/p/estate.qmk", {"/p", documents}, "/p"},
        {"nothing exists: the documents folder as the last word", "/x", "/y/z.qmk", {}, documents},
    };
    for (const Row& row : rows) {
        // The predicate answers from the row's set, so invented paths such as /p can count as
        // existing.
        const std::string got = Folder_Proposed(
            row.setting, row.document,
            [&](const std::string& folder) { return row.existing.count(folder) > 0; });
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

TEST(ProposedFolder, RealFoldersOnlyCount) {
    const std::string dir = qmk_test::MakeTempDir("proposed");
    qmk_test::WriteFile(dir + "/file", "x");
    EXPECT_TRUE(Folder_IsFolder(dir));
    EXPECT_FALSE(Folder_IsFolder(dir + "/file")) << "a file is no folder";
    EXPECT_FALSE(Folder_IsFolder(dir + "/missing"));
    EXPECT_FALSE(Folder_IsFolder(""));
    // estate.qmk is never created here: the document's folder has to exist, not the document.
    EXPECT_EQ(Folder_Proposed(dir + "/missing", dir + "/estate.qmk"), dir);
}

}  // namespace
