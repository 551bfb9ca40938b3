/*
 * Checks the built-in report layouts as installed into the settings layers. Some tests read single
 * stored values or whole sections from the settings; others resolve keys through the layout lookup
 * chain, as a report would, and work out which columns each text covers. The geometry tests share
 * one path: headings and figures become spans of first and last column, which are then compared
 * with each other and with the usable page width. The fixture rebuilds the settings before each
 * test, because the layers are global state that tests change and reinstall.
 */
#include "engine/builtin_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/layout_lookup.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "testsupport/test_env.h"

namespace {

using layout_test::Lookup;

// The geometry tests loop over this list, so a layout missing here is not measured by them.
const std::vector<std::string> kAllLayouts = {
    "136 Columns, Portrait",          "136 Columns, Landscape",
    "136 Columns, Portrait (Simple)", "136 Columns, Landscape (Simple)",
    "136 Columns, Portrait (CUSIP)",  "136 Columns, Landscape (CUSIP)",
    "80 Columns, Portrait",
};

// Report kinds by report type 0 to 6; IRS mode applies to 0, 1, 5 and 6.
struct Kind {
    // Appended to the layout name to form the variant's name, as in "136 Columns, Portrait.Apr".
    const char* suffix;
    // When false, the geometry test leaves out the IRS view of this kind, since no such report is
    // expected.
    bool irs_allowed;
};
const Kind kKinds[] = {{".Dod", true},  {".Alt", true}, {".Dst", false},     {".Apr", false},
                       {".Cst", false}, {".Gft", true}, {".Dod.Close", true}};

class BuiltinLayoutDefaults : public ::testing::Test {
protected:
    // Frees first, so that layers left by an earlier test cannot leak in. The assertions stop the
    // setup at the first failure, as later steps need the layers to exist.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusOk);
    }
    void TearDown() override { Setting_FreeAll(); }
};

// Reads the main layer alone, so a user's override cannot hide what was installed. The marker
// "(absent)" keeps a missing key apart from one stored with empty text, such as
// "Total.Space.Format".
std::string Main(const std::string& section, const std::string& key) {
    const char* value =
        Pref_GetString(Setting_GetLayer(SettingLayer::kMain), section.c_str(), key.c_str());
    return value ? value : "(absent)";
}

// Accepts plain digits only: empty text, a sign, a blank or "None" all give false. Callers test
// with it before std::stoi, which would throw on text that holds no number.
bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A missing position and the word "none" in any letter case both mean that the text is not
// printed. After a false result the optional holds a value, so callers may dereference it.
bool IsNone(const std::optional<std::string>& x) {
    if (!x) return true;
    std::string lower = *x;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "none";
}

// One placed text of a report view: where it starts and ends on its row.
struct Span {
    std::string what;
    int row;
    int first;
    // Inclusive: a text of 5 characters placed at column 10 has first 10 and last 14.
    int last;
};

// The usable width of a layout as a report of that kind reads it.
int UsableWidth(const std::string& layout, const std::string& kind, bool irs) {
    // A missing or malformed number is reported as a failure but counts as 0, so the remaining
    // layouts are still measured.
    auto number = [&](const char* key) {
        const auto value = Lookup(layout, kind, irs, key);
        EXPECT_TRUE(value && IsNumber(*value)) << layout << kind << " " << key;
        return value && IsNumber(*value) ? std::stoi(*value) : 0;
    };
    // Positions count from the left margin, so a text fits when its last column is below this
    // width. Both margins must therefore be taken off the page width.
    return number("Page.Width") - number("Margin.Left") - number("Margin.Right");
}

// The visible column headings.
std::vector<Span> Headings(const std::string& layout, const std::string& kind, bool irs) {
    std::vector<Span> spans;
    // Tries each heading number in a fixed range; numbers without a visible X drop out below. A
    // heading numbered above 34 would go unmeasured, so the range has to grow with the layouts.
    for (int n = 0; n <= 34; ++n) {
        const std::string key = "Column.Text." + std::to_string(n);
        const auto x = Lookup(layout, kind, irs, key + ".X");
        if (IsNone(x)) continue;
        const auto y = Lookup(layout, kind, irs, key + ".Y");
        const auto text = Lookup(layout, kind, irs, key + ".Format");
        EXPECT_TRUE(IsNumber(*x) && y && IsNumber(*y) && text && !text->empty())
            << layout << kind << (irs ? ".Irs " : " ") << key;
        // Repeats the conditions because EXPECT_TRUE records a failure without leaving the
        // function. Without this line, the conversions below could dereference an empty optional
        // or throw.
        if (!IsNumber(*x) || !y || !IsNumber(*y) || !text) continue;
        const int first = std::stoi(*x);
        // The text is kept inside the label with quotes around it; the column rule test later
        // searches the label for that opening quote.
        spans.push_back({key + " \"" + *text + "\"", std::stoi(*y), first,
                         first + static_cast<int>(text->size()) - 1});
    }
    return spans;
}

// The printed width of a template that is one right-aligned field, "{%13s|Field}" or
// "+{%11s|Field}"; 0 for any other template.
int FigureWidth(const std::string& z) {
    size_t pos = 0;
    int width = 0;
    // A leading plus sign is printed as it stands and takes one column, so "+{%11s|Field}" is 1 +
    // 11 = 12 wide.
    if (z.compare(pos, 1, "+") == 0) {
        ++pos;
        ++width;
    }
    if (z.compare(pos, 2, "{%") != 0) return 0;
    pos += 2;
    const size_t digits = z.find_first_not_of("0123456789", pos);
    // Rejects a field without a plain width: in "{%-13s|Cusip}" the minus sign comes where a digit
    // must be, so digits equals pos and the result is 0. "{%s |Name}" fails in the same way.
    if (digits == pos || digits == std::string::npos || z.compare(digits, 2, "s|") != 0) return 0;
    const size_t close = z.find('}', digits);
    // The first closing brace must be the last character. Templates with text or a second field
    // after the first one have no single right-hand edge to compare, so they count as 0. A missing
    // brace fails here too, because npos never equals the last index.
    if (close != z.size() - 1) return 0;
    return width + std::stoi(z.substr(pos, digits - pos));
}

// The visible figure lines of a lot's block.
std::vector<Span> Figures(const std::string& layout, const std::string& kind, bool irs) {
    std::vector<std::string> names;
    for (int n = 0; n <= 98; ++n) {
        names.push_back(std::to_string(n));
        if (n >= 20 && n <= 25) {
            for (int k = 1; k <= 9; ++k)
                names.push_back(std::to_string(n) + "." + std::to_string(k));
        }
    }
    std::vector<Span> spans;
    for (const std::string& name : names) {
        const auto x = Lookup(layout, kind, irs, name + ".X");
        if (IsNone(x)) continue;
        const auto z = Lookup(layout, kind, irs, name + ".Z");
        const int width = z ? FigureWidth(*z) : 0;
        // Skips lines whose printed width cannot be told from the template, such as names and
        // dividend texts. This comes before the check on X, so only measured figures must have a
        // numeric position.
        if (width == 0) continue;
        EXPECT_TRUE(IsNumber(*x)) << layout << kind << " line " << name << " X " << *x;
        if (!IsNumber(*x)) continue;
        const int first = std::stoi(*x);
        // The row is fixed at 0 because figures are compared by column only. A field 13 wide at X
        // 50 covers columns 50 to 62.
        spans.push_back({"line " + name + " " + *z, 0, first, first + width - 1});
    }
    return spans;
}

// Used only in failure messages, to tell which of the many views went wrong; no lookup depends on
// this spelling.
std::string ViewName(const std::string& layout, const std::string& kind, bool irs) {
    return "Report." + layout + kind + (irs ? " (IRS)" : "");
}

// Compares stored texts character by character, including leading blanks and punctuation, because
// they are printed as written. Any deliberate change to a default listed here must be made in this
// table as well.
TEST_F(BuiltinLayoutDefaults, TextsUsersSeeAreExact) {
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The two rule strings must outlive the table, since its rows keep only the pointers from
    // c_str().
    const std::string rule13(13, '_');
    const std::string rule36(36, '_');
    const Row rows[] = {
        {"Report.136 Columns, Portrait", "Format", "Default"},
        {"Report.136 Columns, Portrait", "Page.Height", "96"},
        {"Report.136 Columns, Portrait", "Margin.Left", "7"},
        {"Report.136 Columns, Portrait", "0.Z", "{%11s|Shares:+} {%s |Name}({Cusip}{; %s|Symbol})"},
        {"Report.136 Columns, Portrait", "55.Y", "Val"},
        {"Report.136 Columns, Portrait", "13.Z",
         "{%-36s|Close.Date}             {%11s|Close.Close}"},
        {"Report.136 Columns, Portrait", "20.1.Z",
         "    Adj'd by {Divi.Adj.Curr.Rate} for {Divi.Adj.Curr.Name}-to-{Curr.Name:-} rate"},
        {"Report.136 Columns, Portrait", "22.Z",
         "{Divi.Acc.Text:-}: {Divi.Acc.Divi} Ex: {Divi.Acc.Ex} Rec: {Divi.Acc.Rec} Pay: "
         "{Divi.Acc.Pay}"},
        {"Report.136 Columns, Portrait", "24.2.Z", "    {Divi.Val.Note}"},
        {"Report.136 Columns, Portrait", "25.1.X", "109"},
        {"Report.136 Columns, Portrait", "45.Y", "33"},
        {"Report.136 Columns, Portrait", "50.Z",
         "Mean is {Mean.Acc} accrual, {Mean.Val} principal"},
        {"Report.136 Columns, Portrait", "Head.Asof.Format", "As-of Date:      %s"},
        {"Report.136 Columns, Portrait", "Head.Processing.Format", "Processing Date: %s"},
        {"Report.136 Columns, Portrait", "Head.Count.Format", "Number of Securities: %d"},
        {"Report.136 Columns, Portrait", "Total.Val.Text.Format", "  Total Value:"},
        {"Report.136 Columns, Portrait", "Total.Inc.Text.Format", " Total Income:"},
        {"Report.136 Columns, Portrait", "Total.Total.Text.Format", "        Total:"},
        {"Report.136 Columns, Portrait", "Total.Space.Format", ""},
        {"Report.136 Columns, Portrait", "Total.Disclaim.Y", "9"},
        {"Report.136 Columns, Portrait", "Note.Title.Format", "Portfolio Endnotes"},
        {"Report.136 Columns, Portrait", "Column.Text.5.Format", rule36.c_str()},
        {"Report.136 Columns, Portrait", "Column.Text.18.Format", rule13.c_str()},
        {"Report.136 Columns, Portrait.Apr", "Column.Text.10.Format", "Indicated"},
        {"Report.136 Columns, Portrait.Cst", "Column.Text.8.Format", "Price"},
        {"Report.136 Columns, Portrait.Dst", "Column.Text.11.Format", "Mean"},
        {"Report.136 Columns, Portrait.Irs", "Format", "Small"},
        {"Report.136 Columns, Portrait.Irs", "91.Z",
         "Return Value: {%s|Irs.Val.Val} ({Irs.Val.Diff} diff.)"},
        {"Report.136 Columns, Portrait.Irs", "Total.Acc.Text.Format", "Accrual:"},
        {"Report.136 Columns, Portrait.Irs", "Total.Irs.Val.Val.Text.Format", "Return Value:"},
        {"Report.136 Columns, Portrait.Irs", "Total.Irs.Total.Diff.Text.Format", "Total Diff.:"},
        {"Report.136 Columns, Landscape", "Page.Height", "55"},
        {"Report.136 Columns, Portrait (Simple)", "Total.Total.Total.Format", "%15s"},
        {"Report.136 Columns, Landscape (Simple).Apr", "Total.Inc.Inc.Y", "2"},
        {"Report.136 Columns, Portrait (CUSIP)", "0.Z",
         "{%-13s|Cusip} {%11s|Shares:+} {%s |Name}{(%s)|Symbol}"},
        {"Report.136 Columns, Portrait (CUSIP)", "Column.Text.1.Format", "Identifier"},
        {"Report.136 Columns, Portrait (CUSIP).Irs", "Format", "Tiny"},
        {"Report.136 Columns, Portrait (CUSIP).Irs", "20.Z",
         "{Divi.Adj.Divi} E:{Divi.Adj.Ex} R:{Divi.Adj.Rec} P:{Divi.Adj.Pay}"},
        {"Report.136 Columns, Landscape (CUSIP)", "State", "136x55-Landscape"},
        {"Report.136 Columns, Landscape (CUSIP)", "Format", "Small"},
        {"Report.80 Columns, Portrait", "Page.Width", "80"},
        {"Report.80 Columns, Portrait", "Margin.Left", "0"},
        {"Report.80 Columns, Portrait", "Column.Text.11.Format", "Adj'ments"},
        {"Report.80 Columns, Portrait", "24.Z",
         "{Divi.Val.Divi} E {Divi.Val.Ex} R {Divi.Val.Rec} P {Divi.Val.Pay}"},
        {"Report.80 Columns, Portrait.Irs", "90.Z",
         "Return Accrual: {%s|Irs.Acc.Acc} ({Irs.Acc.Diff} diff.)"},
        {"Report.80 Columns, Portrait.Irs", "Total.Irs.Total.Diff.Text.Format", "Total Diff.:"},
        {"Format", "Zero", "0.00"},
        {"Format", "NA", "N/A"},
        {"Format.Default", "Divi.Adj.Adj", "%3f"},
        {"Format.Default", "Mbs.Rate", "%.3f"},
        {"Format.Default", "Close.Close", "%.5f"},
        {"Format.Default", "Divi.Val.Curr.Rate", "%g"},
        {"Format.Small", "Divi.Val.Rec.Option", "12"},
        {"Format.Small", "Divi.Acc.Pay.Option", "5"},
        {"Format.Tiny", "Divi.Adj.Ex.Option", "12"},
        {"Format.Tiny", "Close.Date.Option", "5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Main(row.section, row.key), row.expected)
            << "[" << row.section << "] " << row.key;
    }
}

// Counting the lines of each section catches a key added by accident, which comparing known values
// would miss.
TEST_F(BuiltinLayoutDefaults, FieldFormatSectionsHoldExactlyTheirKeys) {
    struct Row {
        const char* section;
        size_t keys;
    };
    const Row rows[] = {
        {"Format", 2}, {"Format.Default", 25}, {"Format.Small", 9}, {"Format.Tiny", 12}};
    for (const Row& row : rows) {
        EXPECT_EQ(Setting_GetSectionLines(row.section).size(), row.keys) << row.section;
    }
    // Tiny repeats every option of Small with its value.
    for (const std::string& line : Setting_GetSectionLines("Format.Small")) {
        // Splits at the first equals sign, so a value that contains one itself stays whole.
        const auto eq = line.find('=');
        EXPECT_EQ(Main("Format.Tiny", line.substr(0, eq)), line.substr(eq + 1)) << line;
    }
}

// Headings of one row never run into each other and every heading and figure stays inside the
// margins, in every layout, for every report kind, with and without IRS.
TEST_F(BuiltinLayoutDefaults, PlacedTextsStayApartAndInsideTheMargins) {
    for (const std::string& layout : kAllLayouts) {
        // The plain layout comes first, with and without IRS, followed by each kind. With seven
        // kinds, four of which allow IRS, that makes 2 + 7 + 4 = 13 views per layout and 91 in
        // all.
        std::vector<std::pair<std::string, bool>> views = {{"", false}, {"", true}};
        for (const Kind& kind : kKinds) {
            views.emplace_back(kind.suffix, false);
            if (kind.irs_allowed) views.emplace_back(kind.suffix, true);
        }
        for (const auto& [kind, irs] : views) {
            const std::string view = ViewName(layout, kind, irs);
            const int width = UsableWidth(layout, kind, irs);
            std::vector<Span> headings = Headings(layout, kind, irs);
            // A lower bound against an empty pass: if lookups stopped finding headings, the loops
            // below would have nothing to check and would succeed.
            EXPECT_GE(headings.size(), 10u) << view;
            // Ordering by row and then by start column puts possible collisions side by side, so
            // comparing each heading with the one before it is enough.
            std::sort(headings.begin(), headings.end(), [](const Span& a, const Span& b) {
                return a.row != b.row ? a.row < b.row : a.first < b.first;
            });
            for (size_t i = 0; i < headings.size(); ++i) {
                EXPECT_LT(headings[i].last, width) << view << ": " << headings[i].what;
                if (i > 0 && headings[i].row == headings[i - 1].row) {
                    // Strictly greater forbids a shared column but allows texts to touch: after a
                    // heading ending at 14, the next may start at 15.
                    EXPECT_GT(headings[i].first, headings[i - 1].last)
                        << view << ": " << headings[i - 1].what << " runs into "
                        << headings[i].what;
                }
            }
            for (const Span& figure : Figures(layout, kind, irs)) {
                EXPECT_GE(figure.first, 0) << view << ": " << figure.what;
                EXPECT_LT(figure.last, width) << view << ": " << figure.what;
            }
        }
    }
}

// In the plain report of each layout every figure of a lot's block ends where a visible
// column rule ends, so the figures stand under their headings.
TEST_F(BuiltinLayoutDefaults, FiguresEndUnderAColumnRule) {
    // Only the plain view of each layout is measured, in both IRS modes; the variants by report
    // kind are left to the margin test.
    for (const std::string& layout : kAllLayouts) {
        for (const bool irs : {false, true}) {
            const std::string view = ViewName(layout, "", irs);
            std::vector<int> rule_ends;
            for (const Span& heading : Headings(layout, "", irs)) {
                // Picks out the rules among the headings: the label holds the text in quotes, so a
                // quote followed by two underscores means that the text begins with a drawn line.
                if (heading.what.find("\"__") != std::string::npos)
                    rule_ends.push_back(heading.last);
            }
            const std::vector<Span> figures = Figures(layout, "", irs);
            // Guards against a pass with nothing measured, for instance if the figure templates
            // changed to a form that the width parser rejects.
            EXPECT_GE(figures.size(), 10u) << view;
            for (const Span& figure : figures) {
                // The end must match a rule's last column exactly. Being one column off fails even
                // when the figure would still lie within the heading's width.
                EXPECT_NE(std::find(rule_ends.begin(), rule_ends.end(), figure.last),
                          rule_ends.end())
                    << view << ": " << figure.what << " ends at " << figure.last;
            }
        }
    }
}

// A total's rule and its figure end in the same column wherever both are printed.
TEST_F(BuiltinLayoutDefaults, TotalsEndWithTheirRules) {
    // Each pair names a total's figure and the rule belonging to it; position and text are looked
    // up by adding ".X" and ".Format".
    const char* const totals[][2] = {
        {"Total.Val.Val", "Total.Val.Line"},
        {"Total.Acc.Acc", "Total.Acc.Line"},
        {"Total.Inc.Inc", "Total.Inc.Line"},
        {"Total.Irs.Val.Val", "Total.Irs.Val.Val.Line"},
        {"Total.Irs.Val.Diff", "Total.Irs.Val.Diff.Line"},
    };
    // Counts the pairs really compared, since the loop skips totals that are hidden, formatted
    // differently or printed without a rule.
    int compared = 0;
    for (const std::string& layout : kAllLayouts) {
        for (const bool irs : {false, true}) {
            const std::string view = ViewName(layout, "", irs);
            const int width = UsableWidth(layout, "", irs);
            for (const auto& pair : totals) {
                const std::string figure = pair[0];
                const std::string rule = pair[1];
                const auto fx = Lookup(layout, "", irs, figure + ".X");
                const auto rx = Lookup(layout, "", irs, rule + ".X");
                if (IsNone(fx)) continue;
                const auto format = Lookup(layout, "", irs, figure + ".Format");
                // An assertion rather than an expectation, because the lines below dereference
                // both values and convert X to a number.
                ASSERT_TRUE(IsNumber(*fx) && format) << view << " " << figure;
                if (*format != "%15s") continue;  // a left-aligned figure after its label
                // "%15s" fills 15 columns, so the last one is X + 14: a total at X 107 ends in
                // column 121. This holds for values of at most 15 characters, as the format pads
                // but does not cut.
                const int figure_end = std::stoi(*fx) + 14;
                EXPECT_LT(figure_end, width) << view << " " << figure;
                // The margin check above has already run, so a total without a rule is still
                // tested for its width.
                if (IsNone(rx)) continue;
                const auto rule_text = Lookup(layout, "", irs, rule + ".Format");
                ASSERT_TRUE(IsNumber(*rx) && rule_text) << view << " " << rule;
                EXPECT_EQ(std::stoi(*rx) + static_cast<int>(rule_text->size()) - 1, figure_end)
                    << view << ": " << rule << " and " << figure;
                ++compared;
            }
        }
    }
    // Keeps the skips from emptying the test: if most totals stopped qualifying, the alignment
    // check would otherwise succeed unnoticed.
    EXPECT_GE(compared, 20);
}

// Builds the expected landscape section from the stored portrait one and compares whole maps. A
// key that is missing, extra or different fails, and a change to the portrait layout needs no edit
// here.
TEST_F(BuiltinLayoutDefaults, LandscapeCusipIsThePortraitWithLandscapePage) {
    const std::map<std::string, std::string> landscape_keys = {{"State", "136x55-Landscape"},
                                                               {"Landscape", "TRUE"},
                                                               {"Page.Height", "55"},
                                                               {"Format", "Small"}};
    // The empty suffix is the layout itself; the others are its variants.
    for (const char* suffix : {"", ".Irs", ".Dst", ".Apr"}) {
        const std::string portrait = std::string("Report.136 Columns, Portrait (CUSIP)") + suffix;
        const std::string landscape = std::string("Report.136 Columns, Landscape (CUSIP)") + suffix;
        std::map<std::string, std::string> expected;
        for (const std::string& line : Setting_GetSectionLines(portrait.c_str())) {
            const auto eq = line.find('=');
            expected[line.substr(0, eq)] = line.substr(eq + 1);
        }
        // Without this, two missing sections would compare as equal empty maps for the variants.
        ASSERT_FALSE(expected.empty()) << portrait;
        // The page keys belong to the layout's own section, so the variants must be identical
        // copies. Assignment replaces a value already taken from portrait and adds the key where
        // portrait has none.
        if (*suffix == '\0') {
            for (const auto& [key, value] : landscape_keys) expected[key] = value;
        }
        std::map<std::string, std::string> copied;
        for (const std::string& line : Setting_GetSectionLines(landscape.c_str())) {
            const auto eq = line.find('=');
            copied[line.substr(0, eq)] = line.substr(eq + 1);
        }
        EXPECT_EQ(copied, expected) << landscape;
    }
}

// Plants one changed position and one invented line as user overrides, then installs again.
// Neither may appear in the landscape section of the main layer, which shows that the copy is
// taken from the defaults and not from the values in effect.
TEST_F(BuiltinLayoutDefaults, LandscapeCopyIgnoresAUsersPortraitOverride) {
    ASSERT_EQ(Setting_SetString("Report.136 Columns, Portrait (CUSIP)", "0.X", "3"), 1);
    ASSERT_EQ(Setting_SetString("Report.136 Columns, Portrait (CUSIP)", "99.Z", "{Note}"), 1);
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusOk);
    EXPECT_EQ(Main("Report.136 Columns, Landscape (CUSIP)", "0.X"), "(absent)");
    EXPECT_EQ(Main("Report.136 Columns, Landscape (CUSIP)", "99.Z"), "(absent)");
    // Proves that the copy itself still took place; the two absent keys alone would also fit a
    // section that was never written.
    EXPECT_EQ(Main("Report.136 Columns, Landscape (CUSIP)", "0.Z"),
              Main("Report.136 Columns, Portrait (CUSIP)", "0.Z"));
}

TEST_F(BuiltinLayoutDefaults, InstallingAgainChangesNothing) {
    const std::vector<std::string> before = Setting_GetSectionNames();
    std::vector<std::vector<std::string>> lines;
    // Keeps copies of the lines of every section, in the order of the names, so the state can be
    // compared after the second installation.
    for (const std::string& name : before) lines.push_back(Setting_GetSectionLines(name.c_str()));
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusOk);
    // Must hold before the loop below, which pairs names and saved lines by index.
    ASSERT_EQ(Setting_GetSectionNames(), before);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Setting_GetSectionLines(before[i].c_str()), lines[i]) << before[i];
    }
}

TEST_F(BuiltinLayoutDefaults, VariantSectionsOfEachSet) {
    // The fixture has already installed the full set, so the layers are rebuilt to see what the
    // basic set creates by itself.
    Setting_FreeAll();
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kBasic), kStatusOk);
    std::vector<std::string> basic;
    for (const std::string& name : Setting_GetSectionNames()) {
        // True only when the name begins with "Report.": a search from the right limited to
        // position 0 can match nowhere else. The plain "Report" section has no dot and is left
        // out.
        if (name.rfind("Report.", 0) == 0) basic.push_back(name);
    }
    const std::vector<std::string> expected_basic = {
        "Report.136 Columns, Portrait",     "Report.136 Columns, Portrait.Apr",
        "Report.136 Columns, Portrait.Cst", "Report.136 Columns, Portrait.Dst",
        "Report.136 Columns, Portrait.Irs", "Report.136 Columns, Landscape",
        "Report.80 Columns, Portrait",      "Report.80 Columns, Portrait.Apr",
        "Report.80 Columns, Portrait.Cst",  "Report.80 Columns, Portrait.Dst",
        "Report.80 Columns, Portrait.Irs",
    };
    // Compares order as well as content, so the list above must stand in the order in which the
    // settings return their section names.
    EXPECT_EQ(basic, expected_basic);

    // Installs the full set on top of the basic one without clearing, so basic sections written
    // twice would raise the count.
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusOk);
    int report_sections = 0;
    for (const std::string& name : Setting_GetSectionNames()) {
        if (name.rfind("Report.", 0) == 0) ++report_sections;
    }
    // 11 basic, 5 per Simple layout, 4 per CUSIP layout.
    EXPECT_EQ(report_sections, 11 + 5 + 5 + 4 + 4);
}

// What a report resolves, through the chain, in cases where a variant or a layout does not
// hold the key itself.
TEST_F(BuiltinLayoutDefaults, LookUpChainFindsTheIntendedValues) {
    struct Row {
        const char* name;
        const char* layout;
        const char* kind;
        bool irs;
        const char* key;
        const char* expected;  // "(absent)" when nothing holds it
    };
    const Row rows[] = {
        {"80 appraisal takes the close heading from the base appraisal", "80 Columns, Portrait",
         ".Apr", false, "Column.Text.8.Format", "Close"},
        {"80 appraisal keeps its own column", "80 Columns, Portrait", ".Apr", false,
         "Column.Text.8.X", "41"},
        {"80 appraisal renames the mean heading", "80 Columns, Portrait", ".Apr", false,
         "Column.Text.10.Format", "Indicated"},
        {"80 appraisal keeps the base line templates", "80 Columns, Portrait", ".Apr", false,
         "50.Z", "Mean is {Mean.Acc} accrual, {Mean.Val} principal"},
        {"80 IRS keeps its value heading", "80 Columns, Portrait", ".Dod", true,
         "Column.Text.16.Format", "Security"},
        {"80 IRS keeps the grand total on the page", "80 Columns, Portrait", "", true,
         "Total.Total.Total.X", "15"},
        {"80 IRS shows no difference heading", "80 Columns, Portrait", ".Gft", true,
         "Column.Text.19.X", "None"},
        {"landscape takes the base lines", "136 Columns, Landscape", "", false, "0.X", "6"},
        {"landscape page", "136 Columns, Landscape", ".Alt", false, "Page.Height", "55"},
        {"simple IRS accruals in the QMK column", "136 Columns, Portrait (Simple)", ".Dod", true,
         "15.X", "81"},
        {"simple IRS values in the QMK column", "136 Columns, Portrait (Simple)", "", true, "55.X",
         "81"},
        {"simple distribution value total", "136 Columns, Landscape (Simple)", ".Dst", false,
         "Total.Val.Val.X", "107"},
        {"simple cost basis price heading", "136 Columns, Portrait (Simple)", ".Cst", false,
         "Column.Text.8.Format", "Price"},
        {"CUSIP IRS high column", "136 Columns, Portrait (CUSIP)", ".Dod", true, "Column.Text.6.X",
         "45"},
        {"CUSIP IRS value column", "136 Columns, Landscape (CUSIP)", "", true, "55.X", "81"},
        {"CUSIP appraisal hides high/ask", "136 Columns, Landscape (CUSIP)", ".Apr", false,
         "Column.Text.6.X", "None"},
        {"CUSIP distribution mean heading", "136 Columns, Portrait (CUSIP)", ".Dst", false,
         "Column.Text.11.Format", "Mean"},
        {"without IRS the IRS lines are unknown", "136 Columns, Portrait", ".Dod", false, "90.X",
         "(absent)"},
        {"an unknown layout reads the base", "No Such Layout", ".Apr", false,
         "Column.Text.11.Format", "Income"},
    };
    for (const Row& row : rows) {
        const auto value = Lookup(row.layout, row.kind, row.irs, row.key);
        // An empty optional turns into the marker text, so a key that must not resolve is tested
        // in the same way as one that must.
        EXPECT_EQ(value.value_or("(absent)"), row.expected) << row.name;
    }
}

// Loads a main settings file that hides one heading of the base layout. Layouts without an X of
// their own for it follow the base and hide it too; the CUSIP and 80-column layouts set their own
// and keep 59 and 31.
TEST_F(BuiltinLayoutDefaults, AdministratorHidingABaseHeadingReachesLayoutsThatDoNotSetIt) {
    const std::string path = qmk_test::MakeTempDir("layouts") + "/tolvanes.ini";
    qmk_test::WriteFile(path, "[Report.136 Columns, Portrait]\r\nColumn.Text.6.X=None\r\n");
    // Loaded after the defaults are installed. The unchanged positions expected below also show
    // that loading leaves keys not named in the file in place.
    ASSERT_EQ(Setting_LoadMain(path.c_str()), 1);
    struct Row {
        const char* layout;
        const char* expected;
    };
    const Row rows[] = {
        {"136 Columns, Portrait", "None"},          {"136 Columns, Landscape", "None"},
        {"136 Columns, Portrait (Simple)", "None"}, {"136 Columns, Portrait (CUSIP)", "59"},
        {"136 Columns, Landscape (CUSIP)", "59"},   {"80 Columns, Portrait", "31"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Lookup(row.layout, "", false, "Column.Text.6.X").value_or("(absent)"),
                  row.expected)
            << row.layout;
    }
}

// Uses TEST instead of TEST_F, so no fixture creates the layers. With nothing to write into,
// installation must report a failure instead of crashing or claiming success.
TEST(BuiltinLayoutDefaultsNoLayers, InstallWithoutLayersFails) {
    Setting_FreeAll();
    EXPECT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), kStatusNoMemory);
}

}  // namespace
