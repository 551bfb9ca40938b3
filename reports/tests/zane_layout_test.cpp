/*
 * Checks how a sectioned layout file is read: the ordered field list of a section, single values,
 * and the header and footer marks. Each test works in its own temporary folder, where Write
 * creates a file, Load reads it into config_, and the queries run on that. A test that loads
 * another file frees config_ first. A missing file is no error and gives the built-in layout,
 * whereas a faulty section in a file that exists gives an error naming it.
 */
#include "reports/zane_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/status.h"

namespace {

class ZaneLayout : public ::testing::Test {
protected:
    // The process id and the test name keep runs side by side out of each other's folders;
    // anything left under the same name is removed first.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zane_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        Pref_Free(&config_);
        std::filesystem::remove_all(folder_);
    }
    std::string Write(const std::string& text, const char* name = kZaneConfigName) {
        const std::string path = (folder_ / name).string();
        // Binary mode keeps the line ends exactly as the test spells them. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Load(const std::string& path) { ASSERT_EQ(Zane_LoadConfig(&config_, path.c_str()), 0); }
    // Folds success and failure into one result: a failure becomes a single entry beginning with
    // ERROR, so a table can expect either. On failure the list must stay null, as nothing frees it
    // on that path.
    std::vector<std::string> Fields(const char* section) {
        char** list = nullptr;
        std::vector<std::string> out;
        if (Zane_GetFields(config_, section, &list) != kStatusOk) {
            EXPECT_EQ(list, nullptr);
            return {std::string("ERROR ") + Status_GetText(-2)};
        }
        // The list ends with a null pointer. Its strings are copied before Zane_FreeList releases
        // them.
        for (char** f = list; *f; ++f) out.emplace_back(*f);
        Zane_FreeList(list);
        return out;
    }

    std::filesystem::path folder_;
    ZaneConfig* config_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ZaneLayout, MissingFileGivesTheBuiltInLayout) {
    Load((folder_ / kZaneConfigName).string());
    EXPECT_EQ(Fields("HEADER"),
              (Names{"HEADER", "CLIENTID", "PORTFOLIOID", "TYPE", "DATE1", "DATE2", "VALFLD"}));
    EXPECT_EQ(Fields("TRANS"), (Names{"CUSIP", "PARSHARE", "UKEY"}));
    EXPECT_EQ(Fields("OUTPUT"), (Names{"CUSIP", "UNIT", "VALUE", "ACCRUAL", "UKEY"}));
    // The limit counts characters without the terminating zero, hence one more byte.
    char header[kZaneConstMax + 1];
    char footer[kZaneConstMax + 1];
    ASSERT_EQ(Zane_GetConst(config_, header, footer), 0);
    EXPECT_STREQ(header, "HEADER:");
    EXPECT_STREQ(footer, "FOOT:");
}

TEST_F(ZaneLayout, QuotedValuesReadAsUnquoted) {
    // Covers a quoted count, quotes in the middle of a value, spaces around the equals sign, a
    // colon as separator and CRLF line ends.
    Load(
        Write("[TRANS]\r\nFIELDS=\"2\"\r\nFIELD1=\"CUSIP\"\r\nFIELD2 = PAR\"SHARE\"\r\n"
              "[CONST]\r\nHeader=\"HDR:\"\r\nFooter: \"END\"\r\n"));
    EXPECT_EQ(Fields("TRANS"), (Names{"CUSIP", "PARSHARE"}));
    EXPECT_STREQ(Zane_GetValue(config_, "TRANS", "FIELD1"), "CUSIP");
    // A key that is not defined reads as an empty string, not as null.
    EXPECT_STREQ(Zane_GetValue(config_, "TRANS", "FIELD9"), "");
    char header[kZaneConstMax + 1];
    char footer[kZaneConstMax + 1];
    ASSERT_EQ(Zane_GetConst(config_, header, footer), 0);
    EXPECT_STREQ(header, "HDR:");
    EXPECT_STREQ(footer, "END");
}

TEST_F(ZaneLayout, FieldErrorsNameTheSection) {
    // A count larger than the fields present is incomplete, up to 2147483647 and to twenty nines,
    // which exceed 64 bits and must not wrap to a small valid count. Zero or no count gives the
    // other message. Extra fields are ignored: with FIELDS=2, FIELD3 is dropped and A|B remains.
    const struct Row {
        const char* output;
        const char* expected;
    } rows[] = {
        {"FIELDS=3\nFIELD1=A\nFIELD2=B\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=2147483647\nFIELD1=A\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=99999999999999999999\nFIELD1=A\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=65\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=-1\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=2\nFIELD1=A\nFIELD2=\"\"\n", "ERROR Incomplete OUTPUT definition"},
        {"FIELDS=0\nFIELD1=A\n", "ERROR No OUTPUT:FIELDS definition"},
        {"FIELD1=A\n", "ERROR No OUTPUT:FIELDS definition"},
        {"FIELDS=2\nFIELD1=A\nFIELD2=B\nFIELD3=C\n", "A|B"},
    };
    for (const Row& row : rows) {
        // On the first row config_ is still null; on later rows this releases the previous file's
        // configuration before Load sets the pointer again.
        Pref_Free(&config_);
        Load(Write(std::string("[OUTPUT]\n") + row.output));
        std::string joined;
        for (const std::string& f : Fields("OUTPUT")) joined += (joined.empty() ? "" : "|") + f;
        EXPECT_EQ(joined, row.expected) << row.output;
    }
}

TEST_F(ZaneLayout, ConstErrors) {
    // Once a file exists, the built-in marks do not fill its gaps: the first row has no CONST
    // section and fails. An empty quoted value counts as missing, and the last footer has 36
    // characters, one over the limit.
    const struct Row {
        const char* file;
        const char* expected;
    } rows[] = {
        {"[OUTPUT]\nFIELDS=1\nFIELD1=A\n", "No CONST:Header definition"},
        {"[CONST]\nHeader=\"\"\nFooter=F\n", "No CONST:Header definition"},
        {"[CONST]\nHeader=H\n", "No CONST:Footer definition"},
        {"[CONST]\nHeader=H\nFooter=123456789012345678901234567890123456\n",
         "CONST:Footer is longer than 35 characters"},
    };
    for (const Row& row : rows) {
        Pref_Free(&config_);
        Load(Write(row.file));
        char header[kZaneConstMax + 1];
        char footer[kZaneConstMax + 1];
        ASSERT_EQ(Zane_GetConst(config_, header, footer), kStatusAppError) << row.file;
        EXPECT_STREQ(Status_GetText(kStatusAppError), row.expected);
    }
    // Exactly 35 characters fit.
    Pref_Free(&config_);
    Load(Write("[CONST]\nHeader=H\nFooter=12345678901234567890123456789012345\n"));
    char header[kZaneConstMax + 1];
    char footer[kZaneConstMax + 1];
    ASSERT_EQ(Zane_GetConst(config_, header, footer), 0);
    EXPECT_STREQ(footer, "12345678901234567890123456789012345");
}

TEST_F(ZaneLayout, OtherCaseOfTheNameIsFoundWhenItIsTheOnlyOne) {
    // The file is written in lower case but loaded by its standard name, so this relies on a file
    // system that distinguishes case.
    Write("[TRANS]\nFIELDS=1\nFIELD1=UKEY\n", "zaneqmk.cfg");
    Load((folder_ / kZaneConfigName).string());
    EXPECT_EQ(Fields("TRANS"), (Names{"UKEY"}));

    // Two candidates: neither is chosen, the built-in layout is used.
    Pref_Free(&config_);
    // The first file is still there, so two names now differ from the wanted one by case alone.
    // Either file would give a single field, UKEY or OTHER; the three built-in fields prove that
    // neither was read.
    Write("[TRANS]\nFIELDS=1\nFIELD1=OTHER\n", "ZaneQmk.Cfg");
    Load((folder_ / kZaneConfigName).string());
    EXPECT_EQ(Fields("TRANS"), (Names{"CUSIP", "PARSHARE", "UKEY"}));
}

}  // namespace
