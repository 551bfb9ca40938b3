/*
 * Checks that settings written under old names are brought to the current names at the start of a
 * program. A test builds fresh layers with a program's defaults, puts old values into the user or
 * main layer, runs the migration once or twice, and then reads either the effective value, the
 * user layer alone or the saved user file. The layers are global state, so they have to be rebuilt
 * before a test and freed after it. The defaults must be installed before the migration, because
 * an override counts as one only when it differs from what lies beneath it.
 */
#include "engine/settings_migration.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

std::string Data(const std::string& name) {
    return std::string(QMK_ENGINE_TEST_DATA) + "/" + name;
}

// Fresh layers with a program's defaults.
void Build(int code) {
    // Layers left by an earlier row or test are dropped first, so no old override survives into
    // the new set.
    Setting_FreeAll();
    ASSERT_EQ(Setting_Create(), 1);
    const auto flavor = Defaults_ProgramFlavor(code);
    ASSERT_TRUE(flavor.has_value());
    ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "9.2.0"), kStatusOk);
}

// Reads the user layer by itself. A value that is merely inherited from the main layer or the
// defaults shows as absent, which tells an override from an effective value.
std::string User(const char* section, const char* key) {
    const char* value = Pref_GetString(Setting_GetLayer(SettingLayer::kUser), section, key);
    return value ? value : "(absent)";
}

std::string SavedUserFile() {
    // The file goes into a temporary folder, so saving never touches the old files among the test
    // data.
    const std::string path = qmk_test::MakeTempDir("migrate") + "/user.ini";
    EXPECT_EQ(Setting_Save(path.c_str()), 1);
    return qmk_test::ReadFile(path);
}

class SettingsMigration : public ::testing::Test {
protected:
    void SetUp() override { Build(0); }
    void TearDown() override { Setting_FreeAll(); }
};

// An old user file of each valuation program reads today's names after the start, the saved
// file holds only what differs from the defaults, and a second run changes nothing.
TEST(SettingsMigrationFiles, OldUserFileOfEachProgram) {
    // Each row needs the defaults of its own program, so this test builds the layers itself
    // instead of using the fixture, and has to free them at its end.
    struct Row {
        int code;
        const char* old_file;
        const char* migrated_file;
    };
    const Row rows[] = {
        {0, "old_product0.tvu", "migrated_product0.tvu"},
        {1, "old_product1.qru", "migrated_product1.qru"},
        {3, "old_product3.bmu", "migrated_product3.bmu"},
    };
    for (const Row& row : rows) {
        Build(row.code);
        ASSERT_EQ(Setting_LoadUser(Data(row.old_file).c_str()), 1) << row.old_file;
        EXPECT_EQ(Defaults_Migrate(), kStatusOk);
        const std::string once = SavedUserFile();
        EXPECT_EQ(once, qmk_test::ReadFile(Data(row.migrated_file))) << row.old_file;
        EXPECT_EQ(Defaults_Migrate(), kStatusOk);
        // The second migration runs on the already migrated layers, so an equal file shows that
        // new names are not renamed again.
        EXPECT_EQ(SavedUserFile(), once) << row.old_file << " migrated twice";
    }
    Setting_FreeAll();
}

TEST_F(SettingsMigration, Renames) {
    struct Row {
        const char* section;
        const char* key;
        const char* old_value;
        const char* in_effect;  // after the migration
    };
    // Names match exactly: other case or a trailing blank leaves the value alone, and a name known
    // in one section may be unknown in the other. Font weight differs, as anything but the two
    // accepted spellings becomes Normal, even an empty text. For the print driver only a leading
    // 134 counts and the rest is kept, so "1345 Columns" becomes "1365 Columns".
    const Row rows[] = {
        {"Import", "Type", "TrustWare 11/98a", "Trustware 11/98a"},
        {"Import", "Type", "TrustWare 11/98b", "Trustware 11/98b"},
        {"Import", "Type", "Trust Rite", "Trust/Rite"},
        {"Import", "Type", "Sungard Global Plus", "SunGard Global Plus"},
        {"Import", "Type", "TDEC", "TEdec"},
        {"Import", "Type", "SEIH", "SEI Holdings"},
        {"Import", "Type", "trust rite", "trust rite"},
        {"Import", "Type", "Trust Rite ", "Trust Rite "},
        {"Import", "Type", "Fast-Tax FPS", "Fast-Tax FPS"},
        {"Export", "Type", "Fast-Tax FPS", "ONESOURCE"},
        {"Export", "Type", "ProBATE (CD C03091 and After)", "ProBATE"},
        {"Export", "Type", "TDEC", "TEdec"},
        {"Export", "Type", "Excel", "Excel (CSV)"},
        {"Export", "Type", "excel", "excel"},
        {"Export", "Type", "Trust Rite", "Trust Rite"},
        {"Report", "Font Weight", "Heavy", "Bold"},
        {"Report", "Font Weight", "Bold", "Bold"},
        {"Report", "Font Weight", "bold", "Normal"},
        {"Report", "Font Weight", "HEAVY", "Normal"},
        {"Report", "Font Weight", "", "Normal"},
        {"Report", "Print Driver", "134 Columns, Landscape", "136 Columns, Landscape"},
        {"Report", "Print Driver", "134", "136"},
        {"Report", "Print Driver", "1345 Columns", "1365 Columns"},
        {"Report", "Print Driver", "13", "13"},
        {"Report", "Print Driver", " 134 Columns, Portrait", " 134 Columns, Portrait"},
        {"Report", "Print Driver", "80 Columns, Portrait", "80 Columns, Portrait"},
    };
    for (const Row& row : rows) {
        // Rebuilding for each row keeps one row's override from deciding the result of the next.
        Build(0);
        ASSERT_EQ(Setting_SetString(row.section, row.key, row.old_value), 1);
        EXPECT_EQ(Defaults_Migrate(), kStatusOk);
        const char* value = Setting_GetString(row.section, row.key);
        EXPECT_STREQ(value, row.in_effect)
            << row.section << "/" << row.key << " was \"" << row.old_value << "\"";
    }
}

// The renamed value stays an override unless it equals the installation's value.
TEST_F(SettingsMigration, OverrideEqualToTheMainLayerDisappears) {
    const std::string folder = qmk_test::MakeTempDir("migrate");
    qmk_test::WriteFile(folder + "/tolvanes.ini", "[Import]\r\nType=Trust/Rite\r\n");
    ASSERT_EQ(Setting_LoadMain((folder + "/tolvanes.ini").c_str()), 1);
    ASSERT_EQ(Setting_SetString("Import", "Type", "Trust Rite"), 1);
    ASSERT_EQ(Setting_SetString("Report", "Print Driver", "134 Columns, Portrait"), 1);
    // Confirms that the override exists before the migration, so its absence afterwards is the
    // migration's doing.
    ASSERT_EQ(User("Report", "Print Driver"), "134 Columns, Portrait");

    EXPECT_EQ(Defaults_Migrate(), kStatusOk);
    EXPECT_EQ(User("Import", "Type"), "(absent)");
    EXPECT_STREQ(Setting_GetString("Import", "Type"), "Trust/Rite");
    EXPECT_EQ(User("Report", "Print Driver"), "(absent)");
    // The main file says nothing about the print driver, so this value comes from the defaults;
    // the renamed override equals it and is dropped.
    EXPECT_STREQ(Setting_GetString("Report", "Print Driver"), "136 Columns, Portrait");
}

// An administrator file that still holds an old name is read, never written: the user gets
// the new name as an override.
TEST_F(SettingsMigration, OldNameInTheMainLayerBecomesAUserOverride) {
    const std::string folder = qmk_test::MakeTempDir("migrate");
    qmk_test::WriteFile(folder + "/tolvanes.ini", "[Export]\r\nType=TDEC\r\n");
    ASSERT_EQ(Setting_LoadMain((folder + "/tolvanes.ini").c_str()), 1);
    EXPECT_EQ(Defaults_Migrate(), kStatusOk);
    EXPECT_EQ(User("Export", "Type"), "TEdec");
    // Reads the main layer directly, since the effective value would now come from the user's
    // override. The std::string makes this a comparison of contents, not of pointers.
    EXPECT_EQ(Pref_GetString(Setting_GetLayer(SettingLayer::kMain), "Export", "Type"),
              std::string("TDEC"));
}

TEST_F(SettingsMigration, FontWeightWithoutAnyValueIsLeftAlone) {
    ASSERT_EQ(Setting_Delete("Report", "Font Weight"), 1);
    EXPECT_EQ(Defaults_Migrate(), kStatusOk);
    // An absent value stays absent, unlike the empty text in the rename table, which turns into
    // Normal.
    EXPECT_EQ(Setting_GetString("Report", "Font Weight"), nullptr);
    EXPECT_EQ(SavedUserFile(), "");
}

TEST_F(SettingsMigration, CurrentSettingsAreNotTouched) {
    EXPECT_EQ(Defaults_Migrate(), kStatusOk);
    EXPECT_EQ(SavedUserFile(), "");
}

// The fixture would create layers in its setup, so this case stands outside it.
TEST(SettingsMigrationNoLayers, NothingToMigrate) {
    Setting_FreeAll();
    EXPECT_EQ(Defaults_Migrate(), kStatusOk);
}

}  // namespace
