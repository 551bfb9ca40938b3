/*
 * Checks the settings that each program's installer puts into the main layer. A case starts with
 * empty layers, installs either a chosen flavor or the defaults of a registered program, and then
 * compares single values, whole layers or a dump with tables and golden files. The layers and the
 * program identity belong to the whole process, so a case that installs several times clears them
 * in between, and the fixture restores the estate identity at the end.
 */
#include "engine/product_defaults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/maker_contact.h"
#include "foundation/appl.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

using Entries = std::map<std::pair<std::string, std::string>, std::string>;

// Gives each case empty layers and clears them again afterwards. Cases that need a program
// identity register it themselves, while those calling Install pass name and version directly.
class ProductDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
    // The cases register other programs' identities: the later cases of the process value
    // lots with the estate program's rules again.
    void TearDown() override {
        Setting_FreeAll();
        (void)Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2.0", "", nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // Goes around the registered identity, so a case can combine a product code, export type and
    // layout set freely, including codes that have no program. The defaults give the estate
    // flavor. A failed assertion leaves only this helper, and the calling test goes on.
    static void Install(int code, const char* export_type = "Cusip/Shares",
                        LayoutSet layouts = LayoutSet::kAll, const char* name = "Tolvane",
                        const char* version = "9.2.0") {
        ASSERT_EQ(Defaults_InstallFlavor({code, export_type, layouts}, name, version), kStatusOk);
    }

    // Needed between installs of different flavors. An install on top of another would leave
    // behind keys that the second one does not write, such as the layouts that the basic set
    // omits.
    static void Fresh() {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
};

// Looks at the main layer alone, so a user value cannot hide a default. Missing keys give
// "(absent)", which keeps them apart from the many defaults that are empty on purpose.
std::string Main(const char* section, const char* key) {
    const char* value = Pref_GetString(Setting_GetLayer(SettingLayer::kMain), section, key);
    return value ? value : "(absent)";
}

// The main layer as (section, key) -> value.
Entries MainEntries() {
    Entries entries;
    for (const std::string& section : Setting_GetSectionNames()) {
        for (const std::string& line : Setting_GetSectionLines(section.c_str())) {
            // Splits at the first '=', so a value may contain further ones, and its spaces are
            // kept.
            const auto eq = line.find('=');
            entries[{section, line.substr(0, eq)}] = line.substr(eq + 1);
        }
    }
    return entries;
}

// Keys whose values differ, or that only one side holds.
std::vector<std::string> Differences(const Entries& a, const Entries& b) {
    std::vector<std::string> out;
    // This pass finds changed values and keys missing from b; the next adds the keys that b alone
    // holds. Both follow the map's sorted order, which lets the tests compare the result with a
    // fixed list.
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second != value) out.push_back(key.first + "/" + key.second);
    }
    for (const auto& [key, value] : b) {
        if (a.find(key) == a.end()) out.push_back(key.first + "/" + key.second);
    }
    return out;
}

std::string WithoutCarriageReturns(std::string text) {
    // The dump ends its lines with CR LF, so the CRs are taken out before the comparison with the
    // golden text.
    std::erase(text, '\r');
    return text;
}

// A reviewed golden dump with the build's contact data put in.
std::string Golden(const std::string& name) {
    std::string text = qmk_test::ReadFile(std::string(QMK_ENGINE_TEST_DATA) + "/" + name);
    // An empty text is reported here by file name, which tells an unreadable golden file from a
    // real difference in the defaults.
    EXPECT_FALSE(text.empty()) << name;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@MAKER_PHONE@", kMakerPhone},
          {"@MAKER_WEB@", kMakerWebAddress}}) {
        for (auto pos = text.find(mark); pos != std::string::npos; pos = text.find(mark, pos)) {
            // The search continues behind the inserted value, so every mark is replaced once and a
            // value containing the mark could not loop forever.
            text.replace(pos, mark.size(), value);
            pos += value.size();
        }
    }
    return text;
}

// Registers a program's identity as its start-up does, with the shared settings callbacks.
void SetProgram(int kind, const char* short_name, const char* version = "9.2.0") {
    // The two callbacks are what Appl_InstallDefaults and Appl_MigrateSettings end up running. The
    // short name and the version are each passed twice, so the cases need not care which of the
    // two a text uses.
    ASSERT_EQ(Appl_SetIdentity(kind, short_name, short_name, version, version, "", nullptr, nullptr,
                               nullptr, Defaults_InstallRunning, Defaults_MigrateRunning, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              kStatusOk);
}

// Each program's whole set of defaults, as its installer leaves the main layer; the product
// comes from the identity's kind alone.
TEST_F(ProductDefaults, EachProgramMatchesItsReviewedDump) {
    struct Row {
        int kind;
        const char* short_name;
        const char* golden;
    };
    const Row rows[] = {
        {kApplEstate, "Tolvane", "defaults_product0.ini"},
        {kApplBasis, "Quorrin", "defaults_product1.ini"},
        {kApplChanges, "Fendral", "defaults_product2.ini"},
        {kApplGift, "Brismel", "defaults_product3.ini"},
    };
    for (const Row& row : rows) {
        Fresh();
        SetProgram(row.kind, row.short_name);
        ASSERT_EQ(Defaults_InstallRunning(), kStatusOk);
        const std::string dump = Defaults_DumpMainLayer();
        EXPECT_EQ(WithoutCarriageReturns(dump), Golden(row.golden)) << "product " << row.kind;
        // The first LF must stand directly behind the first CR. A dump without CR LF fails as
        // well, since npos + 1 wraps to 0.
        EXPECT_EQ(dump.find("\n"), dump.find("\r\n") + 1) << "CR LF line ends";
    }
}

// The named installers of the three valuation programs, each with the code it is given.
TEST_F(ProductDefaults, NamedInstallersReadTheRunningProgram) {
    struct Row {
        const char* name;
        // The installers share one signature, so the table can hold them as plain function
        // pointers along with the code each is given.
        StatusCode (*install)(int);
        int code;
        const char* short_name;
        const char* golden;
    };
    const Row rows[] = {
        {"estate", Defaults_Install, kApplEstate, "Tolvane", "defaults_product0.ini"},
        {"cost basis", Defaults_InstallCost, kApplBasis, "Quorrin", "defaults_product1.ini"},
        {"gift", Defaults_InstallGift, kApplGift, "Brismel", "defaults_product3.ini"},
    };
    for (const Row& row : rows) {
        Fresh();
        // The identity has to be in place before the install, because the golden files contain the
        // running program's name in the footer.
        SetProgram(row.code, row.short_name);
        ASSERT_EQ(row.install(row.code), kStatusOk) << row.name;
        EXPECT_EQ(WithoutCarriageReturns(Defaults_DumpMainLayer()), Golden(row.golden)) << row.name;
    }
    Fresh();
    SetProgram(kApplGift, "Brismel", "9.3.1");
    // Takes no product code: the title is the estate one even though the gift program is
    // registered, while the footer still uses the registered name and version.
    ASSERT_EQ(Defaults_InstallCallback(), kStatusOk);
    EXPECT_EQ(Main("Report", "Title Default.0"), "Estate Valuation");
    EXPECT_NE(Main("Report", "Disclaim.Foot").find("with Brismel, a product"), std::string::npos);
    EXPECT_NE(Main("Report", "Disclaim.Foot").find("(Revision 9.3.1)"), std::string::npos);
}

// The framework's settings steps run the product's installer and migration for the kind.
TEST_F(ProductDefaults, FrameworkStepsRunTheProductsCallbacks) {
    // One user file serves all rows. It holds the import type in the spelling that the migration
    // is expected to change.
    const std::string path = qmk_test::MakeTempDir("appl") + "/user.tvu";
    qmk_test::WriteFile(path, "[Import]\r\nType=Trust Rite\r\n");
    struct Row {
        int kind;
        const char* short_name;
        const char* name_text;
        const char* import_type;
    };
    // The third program stands apart: its defaults have no name text, and its migration leaves the
    // import type as the file has it.
    const Row rows[] = {
        {kApplEstate, "Tolvane", "Estate of", "Trust/Rite"},
        {kApplBasis, "Quorrin", "Portfolio of", "Trust/Rite"},
        {kApplChanges, "Fendral", "(absent)", "Trust Rite"},
        {kApplGift, "Brismel", "Portfolio of", "Trust/Rite"},
    };
    for (const Row& row : rows) {
        // No Setting_Create follows, unlike in Fresh, so Appl_InstallDefaults has to set up the
        // layers itself.
        Setting_FreeAll();
        SetProgram(row.kind, row.short_name);
        ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
        // The user file must be loaded before the migration, as that works on the values the file
        // brought in.
        ASSERT_EQ(Setting_LoadUser(path.c_str()), 1);
        ASSERT_EQ(Appl_MigrateSettings(), kStatusOk);
        EXPECT_EQ(Main("Report", "Name Text"), row.name_text) << row.short_name;
        // Reads the value in effect and not the main layer, because the import type comes from the
        // user's file.
        const char* type = Setting_GetString("Import", "Type");
        EXPECT_STREQ(type, row.import_type) << row.short_name;
    }
}

// Codes 0, 1 and 3 have a first title of their own. The rest, negative ones included, get an empty
// title, and every code but 0 shares the same name text. The second and third titles stay empty
// for all of them.
TEST_F(ProductDefaults, ProductCodeChoosesNameTextAndFirstTitle) {
    struct Row {
        int code;
        const char* name_text;
        const char* title;
    };
    const Row rows[] = {
        {0, "Estate of", "Estate Valuation"},
        {1, "Portfolio of", "Basis Valuation"},
        {2, "Portfolio of", ""},
        {3, "Portfolio of", "Gift Valuation"},
        {4, "Portfolio of", ""},
        {-1, "Portfolio of", ""},
    };
    for (const Row& row : rows) {
        Fresh();
        Install(row.code);
        EXPECT_EQ(Main("Report", "Name Text"), row.name_text) << "code " << row.code;
        EXPECT_EQ(Main("Report", "Title Default.0"), row.title) << "code " << row.code;
        EXPECT_EQ(Main("Report", "Title Default.1"), "") << "code " << row.code;
        EXPECT_EQ(Main("Report", "Title Default.2"), "") << "code " << row.code;
    }
}

// Apart from the two product texts, the estate installer gives every code the same defaults.
TEST_F(ProductDefaults, ProductCodesDifferOnlyInTheirTwoTexts) {
    Install(0);
    const Entries estate = MainEntries();
    for (const int code : {1, 2, 3}) {
        Fresh();
        Install(code);
        // In the sorted order that Differences returns; the comparison is by position.
        const std::vector<std::string> expected = {"Report/Name Text", "Report/Title Default.0"};
        EXPECT_EQ(Differences(estate, MainEntries()), expected) << "code " << code;
    }
}

TEST_F(ProductDefaults, ProgramInstallersDifferFromTheEstateOneAsIntended) {
    Install(0);
    const Entries estate = MainEntries();

    Fresh();
    // The export type is passed in by the caller, so it joins the two product texts as a third
    // difference.
    Install(3, "Excel (XLSX)");
    const std::vector<std::string> gift = {"Export/Type", "Report/Name Text",
                                           "Report/Title Default.0"};
    EXPECT_EQ(Differences(estate, MainEntries()), gift);
    EXPECT_EQ(Main("Export", "Type"), "Excel (XLSX)");

    Fresh();
    Install(1, "Excel (XLSX)", LayoutSet::kBasic);
    int left_out = 0;
    for (const std::string& key : Differences(estate, MainEntries())) {
        if (key == "Export/Type" || key == "Report/Name Text" || key == "Report/Title Default.0") {
            continue;
        }
        // The opening parenthesis matters: it matches the variants named in parentheses but not
        // the plain 136-column layouts, which the basic set must keep.
        const bool simple_or_cusip = key.rfind("Report.136 Columns, Portrait (", 0) == 0 ||
                                     key.rfind("Report.136 Columns, Landscape (", 0) == 0;
        EXPECT_TRUE(simple_or_cusip) << key;
        ++left_out;
    }
    // Without this count the loop would also pass if the basic set left nothing out.
    EXPECT_GT(left_out, 300);
    // One section from each side: a layout the basic set drops and one it keeps.
    EXPECT_FALSE(Setting_SectionExists("Report.136 Columns, Landscape (CUSIP).Apr"));
    EXPECT_TRUE(Setting_SectionExists("Report.80 Columns, Portrait.Irs"));
}

TEST_F(ProductDefaults, FooterNamesTheRunningProgram) {
    Install(3, "Excel (XLSX)", LayoutSet::kAll, "Brismel", "9.2.1");
    const std::string expected =
        std::string(
            "This report was produced with Brismel, a product of Quenmark, Inc.  If you "
            "have questions, please contact QMK Systems at ") +
        kMakerPhone + " or " + kMakerWebAddress + ".  (Revision 9.2.1)";
    EXPECT_EQ(Main("Report", "Disclaim.Foot"), expected);
    // Null name and version are treated as empty text, which leaves the gaps before the comma and
    // behind "Revision".
    EXPECT_EQ(Defaults_FooterNotice(nullptr, nullptr),
              std::string("This report was produced with , a product of Quenmark, Inc.  If you "
                          "have questions, please contact QMK Systems at ") +
                  kMakerPhone + " or " + kMakerWebAddress + ".  (Revision )");
}

TEST_F(ProductDefaults, DefaultsThatMatter) {
    Install(0);
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The layer stores numbers and switches as text, so "1.0" and "TRUE" are compared exactly as
    // written. Rows with an empty string ask for a key that exists but is blank; a missing key
    // would read "(absent)".
    const Row rows[] = {
        {"Report", "Print Driver", "136 Columns, Portrait"},
        {"Report", "Research Style", "136 Columns, Portrait"},
        {"Report", "Font Weight", "Normal"},
        {"Report", "PDF Prepend", ""},
        {"Calc", "Stale Count", "30"},
        {"Calc", "Coupon Short", "60"},
        {"Calc", "Full Coupon", "1"},
        {"Calc", "Mean Round", "%.6f"},
        {"Calc", "Hilo Mode", "Default"},
        {"Calc", "User Defined Default", "Total for Lot"},
        {"Output", "Bill To", "1"},
        {"Output", "Default Separator", " - "},
        {"Input", "Check Digit", "TRUE"},
        {"Input", "IRS", "FALSE"},
        {"Input", "Portfolio Maximum", "1000"},
        {"Input", "Duplicate Cusip Bell", "2"},
        {"Input", "Use Shortcuts", "TRUE"},
        {"Input", "Extract Save", "TRUE"},
        {"Input", "Read Field", "Identifier and Shares"},
        {"Input", "Read Speed", "Default"},
        {"Import", "Type", "Cusip/Shares"},
        {"Import", "Fixed Shares Length", "16"},
        {"Import", "Field Delimiter", "Comma"},
        {"Export", "Schedule", "B"},
        {"Export.Merrill Lynch", "Require Account", "TRUE"},
        {"Request", "Security Count", "10"},
        {"Interface", "Busy", "Progress"},
        {"Controls", "Scale", "1.0"},
        {"Note", "8", ""},
        {"Interaction", "Query Evaluation", "FALSE"},
        {"Driver", "PDF", "Microsoft Print to PDF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Main(row.section, row.key), row.expected) << row.section << "/" << row.key;
    }
}

TEST_F(ProductDefaults, RequiredFieldFamilies) {
    Install(0);
    struct Row {
        const char* field;
        bool has_mask;
        const char* error;
    };
    const Row rows[] = {
        {"Name", true, "You must provide a Name."},
        {"General", true, "You must provide an Account."},
        {"Extra", false, "You must provide an entry."},
        {"Title", true, "You must provide a Title."},
        {"Title 1", true, "You must provide a second Title."},
        {"Title 2", true, "You must provide a third Title."},
        {"Passthrough", true, "You must provide a Passthrough."},
    };
    // Each field name is completed by four prefixes, so "Title 1" is looked up as "Field Title 1",
    // "Mask Title 1", "Min Title 1" and "Error Title 1". "Title" without a number is the first
    // title, which is why "Title 1" asks for a second one.
    for (const Row& row : rows) {
        const std::string f = row.field;
        EXPECT_EQ(Main("Input", ("Field " + f).c_str()), "FALSE") << f;
        // Extra has no mask key at all, which is not the same as the empty mask of the other
        // fields.
        EXPECT_EQ(Main("Input", ("Mask " + f).c_str()), row.has_mask ? "" : "(absent)") << f;
        EXPECT_EQ(Main("Input", ("Min " + f).c_str()), "0") << f;
        EXPECT_EQ(Main("Input", ("Error " + f).c_str()), row.error) << f;
    }
}

TEST_F(ProductDefaults, CashDividendKinds) {
    Install(0);
    EXPECT_EQ(Setting_GetSectionLines("Dividend").size(), 66u);
    struct Row {
        int kind;
        bool cash;
    };
    // Many rows sit next to each other on opposite sides, such as 7 and 8 or 318 and 319, so a
    // kind added or dropped at such a spot is noticed.
    const Row rows[] = {{0, true},    {7, true},    {8, false},   {9, true},    {10, false},
                        {24, true},   {25, false},  {51, true},   {200, false}, {201, true},
                        {207, false}, {221, true},  {276, false}, {286, true},  {295, true},
                        {300, false}, {310, false}, {318, true},  {319, false}, {-1, false}};
    for (const Row& row : rows) {
        QsipDividend dividend{};
        dividend.kind = row.kind;
        // The answer depends on the installed "Dividend" section. A kind that is not counted as
        // cash gives kStatusNotFound, and so does -1.
        EXPECT_EQ(Div_IsCashKindIncluded(&dividend), row.cash ? kStatusOk : kStatusNotFound)
            << "kind " << row.kind;
    }
}

TEST_F(ProductDefaults, ReportKeysComeInTheirOrder) {
    Install(0);
    const std::vector<std::string> lines = Setting_GetSectionLines("Report");
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines.front(), "Print Driver=136 Columns, Portrait");
    EXPECT_EQ(lines[1], "Name Text=Estate of");
    // Compared by its beginning only, since the rest of the footer depends on the build's contact
    // data.
    EXPECT_EQ(lines[17].rfind("Disclaim.Foot=", 0), 0u) << lines[17];
    EXPECT_EQ(lines[26], "Title Default.0=Estate Valuation");
    EXPECT_EQ(lines.back(), "Title Default.2=");
}

TEST_F(ProductDefaults, DefaultsAreNeverSavedAndInstallingAgainChangesNothing) {
    Install(0);
    const std::string first = Defaults_DumpMainLayer();
    // Installed on top of the first set on purpose, without Fresh, so added or altered entries
    // would show in the dump.
    Install(0);
    EXPECT_EQ(Defaults_DumpMainLayer(), first);
    const std::string path = qmk_test::MakeTempDir("defaults") + "/user.tvu";
    ASSERT_EQ(Setting_Save(path.c_str()), 1);
    // Defaults live in the main layer and the save writes user values, so the file comes out
    // empty.
    EXPECT_EQ(qmk_test::ReadFile(path), "");
}

TEST_F(ProductDefaults, AUserValueEqualToADefaultIsNotStored) {
    Install(0);
    ASSERT_EQ(Setting_SetString("Calc", "Stale Count", "45"), 1);
    // Going back to 30 must remove the 45 stored just before and not store a 30 beside the
    // default. The lookup then finds the main layer's value again.
    ASSERT_EQ(Setting_SetString("Calc", "Stale Count", "30"), 1);
    EXPECT_FALSE(Pref_HasKey(Setting_GetLayer(SettingLayer::kUser), "Calc", "Stale Count"));
    EXPECT_EQ(Setting_GetInt("Calc", "Stale Count"), 30);
}

// Uses plain TEST, since the fixture would create the layers this case must do without. The
// install then reports kStatusNoMemory, and the dump is empty.
TEST(ProductDefaultsNoLayers, InstallWithoutLayersFails) {
    Setting_FreeAll();
    EXPECT_EQ(Defaults_InstallFlavor({0, "Cusip/Shares", LayoutSet::kAll}, "Tolvane", "9.2.0"),
              kStatusNoMemory);
    EXPECT_EQ(Defaults_DumpMainLayer(), "");
}

TEST(ProductDefaultsFlavor, ProgramFlavors) {
    struct Row {
        int code;
        bool installs;
        const char* export_type;
        LayoutSet layouts;
    };
    // Code 2 has no flavor, so its other columns are not looked at. Code 5, which belongs to none
    // of the programs above, gets the estate's export type and layouts but keeps its own number.
    const Row rows[] = {
        {0, true, "Cusip/Shares", LayoutSet::kAll},
        {1, true, "Excel (XLSX)", LayoutSet::kBasic},
        {2, false, "", LayoutSet::kAll},
        {3, true, "Excel (XLSX)", LayoutSet::kAll},
        {5, true, "Cusip/Shares", LayoutSet::kAll},
    };
    for (const Row& row : rows) {
        const auto flavor = Defaults_ProgramFlavor(row.code);
        // An assertion and not an expectation, because the lines below read through the optional,
        // and an empty one must not get that far.
        ASSERT_EQ(flavor.has_value(), row.installs) << "code " << row.code;
        if (!flavor) continue;
        EXPECT_EQ(flavor->code, row.code);
        EXPECT_STREQ(flavor->export_type, row.export_type) << "code " << row.code;
        EXPECT_EQ(flavor->layouts, row.layouts) << "code " << row.code;
    }
}

}  // namespace
