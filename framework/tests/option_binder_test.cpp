// The option-page binder: every value form filled from the settings and written back on OK,
// list values outside their list kept, locks by key and by section, a page never opened and a
// cancelled sheet writing nothing, the restart notice, typed folders in the path list.
#include "framework/option_binder.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "framework/control_sheet.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

constexpr int kPage = 31500;
constexpr int kOtherPage = 31520;
// The ids run on from 31501 to 31508 in this order. The template and the rows both refer to them,
// so a new control belongs at the end or all three places shift together.
enum : int { kFlag = 31501, kBell, kSpeed, kMaximum, kScale, kFolder, kHost, kRatio };

// The null ends the list. Order matters for this one: its row stores the position, so "1" means
// Attention and "2" means Warning.
const char* const kBells[] = {"None", "Attention", "Warning", nullptr};
// Here the row stores the text itself, so moving an entry would not change the meaning of a stored
// value.
const char* const kSpeeds[] = {"Slow", "Default", "Fast", nullptr};
const char* const* Bells() {
    return kBells;
}
const char* const* Speeds() {
    return kSpeeds;
}
// The stored folder of SetUp, "/stored", is deliberately absent, which lets a test see it added to
// the list.
std::vector<std::string> Folders() {
    return {"/a", "/b"};
}

constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// Each id here has a row of the same id in kRows. The folder entry is a placeholder, and the tests
// reach its control through the binder's Path instead of as a plain field.
const DialogTemplate kTemplate = {kPage,
                                  "Sample",
                                  WS_CHILD | DS_CONTROL | DS_SETFONT,
                                  {"MS Shell Dlg", 8},
                                  240,
                                  150,
                                  {{Kind::ComboBox, kFlag, "", 100, 7, 60, 60, kList},
                                   {Kind::ComboBox, kBell, "", 100, 22, 60, 60, kList},
                                   {Kind::ComboBox, kSpeed, "", 100, 37, 60, 60, kList},
                                   {Kind::EditText, kMaximum, "", 100, 52, 40, 12, kEdit},
                                   {Kind::ComboBox, kScale, "", 100, 67, 60, 60, kList},
                                   {Kind::Placeholder, kFolder, "", 100, 82, 130, 12},
                                   {Kind::EditText, kHost, "", 100, 100, 80, 12, kEdit},
                                   {Kind::EditText, kRatio, "", 100, 115, 40, 12, kEdit}}};

const DialogTemplate kOtherTemplate = {kOtherPage,
                                       "Other",
                                       WS_CHILD | DS_CONTROL | DS_SETFONT,
                                       {"MS Shell Dlg", 8},
                                       240,
                                       150,
                                       {{Kind::ComboBox, 31521, "", 100, 7, 60, 60, kList}}};

// One row for each value form under test. A row ties a control id to a section and key, and the
// form decides how the text is shown and stored. The scale row is the odd one: its value lives in
// Controls, but its lock is looked up in Interface. The maximum accepts 50 to 9999, and the ratio
// is shown with two decimals.
const OptRow kRows[] = {
    {.id = kFlag, .section = "Input", .key = "Check Digit", .form = OptForm::kBool},
    {.id = kBell,
     .section = "Input",
     .key = "Bad Cusip Bell",
     .form = OptForm::kIndex,
     .names = Bells},
    {.id = kSpeed,
     .section = "Input",
     .key = "Read Speed",
     .form = OptForm::kText,
     .names = Speeds},
    {.id = kMaximum,
     .section = "Input",
     .key = "Portfolio Maximum",
     .form = OptForm::kInteger,
     .minimum = 50,
     .maximum = 9999,
     .max_length = 4,
     .default_text = "0"},
    {.id = kScale,
     .section = "Controls",
     .key = "Scale",
     .form = OptForm::kScale,
     .lock_section = "Interface"},
    {.id = kFolder, .section = "File", .key = "Path", .form = OptForm::kFolder, .folders = Folders},
    {.id = kHost,
     .section = "Communication",
     .key = "Proxy Host",
     .form = OptForm::kString,
     .max_length = 64,
     .default_text = "proxy",
     .kind_flags = kStringIdentifier},
    {.id = kRatio,
     .section = "Calc",
     .key = "Ratio",
     .form = OptForm::kReal,
     .minimum = 0,
     .maximum = 99.99,
     .max_length = 5,
     .number_format = "%.2f"},
};

// This row shares the section Input with the first page, so a write by the unopened page would
// show up there.
const OptRow kOtherRows[] = {
    {.id = 31521, .section = "Input", .key = "IRS", .form = OptForm::kBool},
};

class OptionBinderTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        // Clears what an earlier run left behind. This also lets the lock test call SetUp again in
        // a loop without carrying a lock from one case to the next.
        Setting_FreeAll();
        Appl_RegisterFolderAliases();
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_Create(), 1);
        // Values differ from the rows' default texts, for example 1000 against "0", so a field
        // showing its default instead of the stored value is noticed.
        ASSERT_TRUE(Setting_InstallDefaults("Input", {{"Check Digit", "TRUE"},
                                                      {"Bad Cusip Bell", "1"},
                                                      {"Read Speed", "Fast"},
                                                      {"Portfolio Maximum", "1000"},
                                                      {"IRS", "FALSE"}}));
        // 1.3 is not one of the percentages expected in the list; it lies between 125% and 150%.
        ASSERT_TRUE(Setting_InstallDefaults("Controls", {{"Scale", "1.3"}}));
        ASSERT_TRUE(Setting_InstallDefaults("File", {{"Path", "/stored"}}));
        ASSERT_TRUE(Setting_InstallDefaults("Communication", {{"Proxy Host", "gate"}}));
        ASSERT_TRUE(Setting_InstallDefaults("Calc", {{"Ratio", "2.5"}}));
        FrameworkRes_Register();
        Register(kTemplate);
        Register(kOtherTemplate);
    }
    // Failures met inside a modal script are collected by the hook and have to be asked for here.
    void TearDown() override {
        EXPECT_TRUE(test::TakeFailures().empty());
        Setting_FreeAll();
    }

    // Runs a sheet of the sample page and the other page; script runs inside it, end ends it.
    void RunSheet(std::function<void(test::ModalCtx&, COptionPage&)> script, int end) {
        // The pages are declared before the sheet, which holds their addresses, so the sheet is
        // destroyed first.
        COptionPage page(kPage, kRows, "/help/sample.html");
        COptionPage other(kOtherPage, kOtherRows, nullptr);
        CControlSheet sheet("Options", nullptr, 0, true);
        sheet.AddPage(&page);
        sheet.AddPage(&other);
        // Capturing by reference is sound because the script runs within DoModal below, while the
        // arguments and pages still exist.
        test::ExpectModal([&](test::ModalCtx& c) {
            script(c, page);
            // OK as its button gives it, so that the pages write.
            if (end == IDOK)
                c.sheet->PressButton(IDOK);
            else
                c.end(end);
        });
        sheet.DoModal();
    }

    // A missing key gives a null pointer, from which a std::string must not be built; it becomes
    // "(none)" so that the failure message stays readable.
    static std::string Stored(const char* section, const char* key) {
        const char* text = Setting_GetString(section, key);
        return text ? text : "(none)";
    }
};

// Gives null when the control is not a combo box, and the callers use the result without a check,
// so pass it list ids only.
QComboBox* Combo(const test::ModalCtx& c, int id) {
    return qobject_cast<QComboBox*>(c.item(id).widget());
}

TEST_F(OptionBinderTest, EveryFormShowsItsStoredValue) {
    RunSheet(
        [](test::ModalCtx& c, COptionPage& page) {
            EXPECT_EQ(Combo(c, kFlag)->currentText().toStdString(), "Yes");
            EXPECT_EQ(Combo(c, kBell)->currentText().toStdString(), "Attention");
            EXPECT_EQ(Combo(c, kSpeed)->currentText().toStdString(), "Fast");
            EXPECT_EQ(c.item(kMaximum).text(), "1000");
            // 1.3 is 0.05 away from 125% and 0.20 from 150%, so the nearer entry is shown.
            EXPECT_EQ(Combo(c, kScale)->currentText().toStdString(), "125%") << "1.3";
            EXPECT_EQ(page.Binder().Path(kFolder)->GetPath(), "/stored") << "added to the list";
            EXPECT_EQ(c.item(kHost).text(), "gate");
            // The stored text is "2.5"; the row's format "%.2f" adds the second decimal.
            EXPECT_EQ(c.item(kRatio).text(), "2.50");
        },
        IDCANCEL);
}

// The same edits run twice. Cancelling first leaves the settings as SetUp made them, so the second
// run starts from the same values and its changes can be put down to OK.
TEST_F(OptionBinderTest, OkWritesEveryRowAndCancelNothing) {
    auto edit = [](test::ModalCtx& c, COptionPage& page) {
        // Entry 0 is the one that stores false; SetUp stored TRUE, so the change is visible.
        c.item(kFlag).select(0);
        c.item(kBell).select(2);
        c.item(kSpeed).select("Slow");
        c.item(kMaximum).setText("250");
        // Has to stand before the scale is changed, because the restart notice opens during that
        // selection and needs an answer waiting.
        test::ExpectMessage(kRestartNotice, IDOK);
        c.item(kScale).select("150%");
        c.item(kHost).setText("relay");
        c.item(kRatio).setText("7.25");
        page.Binder().Path(kFolder)->SetPath("/b");
    };
    RunSheet(edit, IDCANCEL);
    // Three rows stand for the rest here, one of them the folder, whose control is not a plain
    // field.
    EXPECT_EQ(Stored("Input", "Check Digit"), "TRUE");
    EXPECT_EQ(Stored("Controls", "Scale"), "1.3");
    EXPECT_EQ(Stored("File", "Path"), "/stored");

    RunSheet(edit, IDOK);
    // Read through the typed getters, so that the test does not depend on the exact text written,
    // such as 1.5 or 1.50.
    EXPECT_FALSE(Setting_GetBool("Input", "Check Digit"));
    // The index form writes the position chosen above, not the word Warning.
    EXPECT_EQ(Stored("Input", "Bad Cusip Bell"), "2");
    EXPECT_EQ(Stored("Input", "Read Speed"), "Slow");
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 250);
    EXPECT_DOUBLE_EQ(Setting_GetDouble("Controls", "Scale"), 1.5);
    EXPECT_EQ(Stored("File", "Path"), "/b");
    EXPECT_EQ(Stored("Communication", "Proxy Host"), "relay");
    EXPECT_DOUBLE_EQ(Setting_GetDouble("Calc", "Ratio"), 7.25);
}

TEST_F(OptionBinderTest, ListValueNotInItsListShowsNoSelectionAndOkKeepsIt) {
    // Valid positions are 0 to 2 and "Warp" is no listed speed, so neither stored value has an
    // entry to select.
    ASSERT_EQ(Setting_SetString("Input", "Bad Cusip Bell", "7"), 1);
    ASSERT_EQ(Setting_SetString("Input", "Read Speed", "Warp"), 1);
    RunSheet(
        [](test::ModalCtx& c, COptionPage&) {
            // -1 is Qt's index for no selection. The following OK must treat it as nothing chosen;
            // writing the index, or an empty text, would lose the stored value.
            EXPECT_EQ(Combo(c, kBell)->currentIndex(), -1);
            EXPECT_EQ(Combo(c, kSpeed)->currentIndex(), -1);
        },
        IDOK);
    EXPECT_EQ(Stored("Input", "Bad Cusip Bell"), "7");
    EXPECT_EQ(Stored("Input", "Read Speed"), "Warp");
}

// A page that offers its own speeds and stores only the speed.
class SpeedOnlyPage : public COptionPage {
public:
    SpeedOnlyPage() : COptionPage(kPage, kRows, nullptr) {}

protected:
    bool OnInitDialog() override {
        // The names have to be replaced before the base class runs, since its OnInitDialog fills
        // the lists.
        Binder().SetNames(kSpeed, [] {
            // Static, because the returned pointer is used after the lambda has ended.
            static const char* const kFast[] = {"Fast", "Faster", nullptr};
            return static_cast<const char* const*>(kFast);
        });
        return COptionPage::OnInitDialog();
    }
    // The base class is not called here, so the page's other rows stay unwritten even when their
    // fields were edited.
    void OnOK() override { Binder().WriteOnly({"Read Speed"}); }
};

TEST_F(OptionBinderTest, OtherNamesFillTheListAndOnlyTheListedKeysAreWritten) {
    SpeedOnlyPage page;
    CControlSheet sheet("Options", nullptr, 0, true);
    sheet.AddPage(&page);
    test::ExpectModal([&](test::ModalCtx& c) {
        // Two entries, where the row's own list has three, show that the replacement list was used
        // and not joined to the old one.
        ASSERT_EQ(Combo(c, kSpeed)->count(), 2);
        EXPECT_EQ(Combo(c, kSpeed)->currentText().toStdString(), "Fast");
        // "Faster" exists only in the replacement list. The next two edits touch rows that are not
        // listed, so they must be lost on OK.
        c.item(kSpeed).select("Faster");
        c.item(kFlag).select(0);
        c.item(kMaximum).setText("250");
        c.sheet->PressButton(IDOK);
    });
    sheet.DoModal();
    EXPECT_EQ(Stored("Input", "Read Speed"), "Faster");
    EXPECT_EQ(Stored("Input", "Check Digit"), "TRUE") << "not listed: left as stored";
    EXPECT_EQ(Stored("Input", "Portfolio Maximum"), "1000") << "not listed: left as stored";
}

// A page whose list of written keys has a slip ("Read speed"): the slip is logged, the listed
// rows are still written.
class MisspeltKeyPage : public COptionPage {
public:
    MisspeltKeyPage() : COptionPage(kPage, kRows, nullptr) {}

protected:
    // Keys are compared with regard to case: "Read speed" matches no row, while "Bad Cusip Bell"
    // does.
    void OnOK() override { Binder().WriteOnly({"Read speed", "Bad Cusip Bell"}); }
};

TEST_F(OptionBinderTest, WriteOnlyLogsAListedKeyNoRowHas) {
    // The unknown keys come back in the order given. Scale is accepted although its section is
    // Controls, because the check is made by key alone and not by section.
    EXPECT_EQ(OptRow_UnknownKeys(kRows, {"Read Speed", "Read speed", "IRS", "Scale"}),
              (std::vector<std::string>{"Read speed", "IRS"}))
        << "IRS is a row of another page";
    EXPECT_TRUE(OptRow_UnknownKeys(kRows, {}).empty());

    const std::string log = qmk_test::MakeTempDir("binder_log") + "/debug.txt";
    // Back to the default log, which other tests read, however this test ends.
    struct LogTo {
        // Tied to the object's lifetime so that an early return from a failed assertion still
        // restores the log. It is created before the page and the sheet, and so is destroyed after
        // them.
        explicit LogTo(const std::string& path) {
            Log_SetFile(path.c_str());
            Log_SetLevel(1);
        }
        ~LogTo() {
            Log_SetLevel(0);
            Log_SetFile(nullptr);
        }
    } logging(log);
    MisspeltKeyPage page;
    CControlSheet sheet("Options", nullptr, 0, true);
    sheet.AddPage(&page);
    test::ExpectModal([&](test::ModalCtx& c) {
        // A valid edit to the very row the slip was meant for: it must not reach the settings,
        // which shows that the slip is not quietly matched.
        c.item(kSpeed).select("Slow");
        c.item(kBell).select("Warning");
        c.sheet->PressButton(IDOK);
    });
    sheet.DoModal();
    EXPECT_EQ(Stored("Input", "Bad Cusip Bell"), "2");
    EXPECT_EQ(Stored("Input", "Read Speed"), "Fast") << "no row listed: left as stored";
    // The page number in the text is kPage, so changing that constant means changing this string
    // too.
    EXPECT_NE(
        qmk_test::ReadFile(log).find("OPTIONS: no row of page 31500 has the key \"Read speed\""),
        std::string::npos)
        << qmk_test::ReadFile(log);
}

TEST_F(OptionBinderTest, PageNeverOpenedWritesNothing) {
    // "maybe" is no yes-or-no value, so a write from the list would be bound to replace it. With
    // FALSE stored, an unwanted write could go unseen.
    ASSERT_EQ(Setting_SetString("Input", "IRS", "maybe"), 1);
    // The empty script leaves the sheet on its first page. OK then reaches a sheet whose second
    // page has never been shown.
    RunSheet([](test::ModalCtx&, COptionPage&) {}, IDOK);
    EXPECT_EQ(Stored("Input", "IRS"), "maybe") << "the other page was never shown";
}

TEST_F(OptionBinderTest, LocksByKeyAndBySectionOfTheLockSection) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        // Ids expected to be locked; the loop checks that the remaining ones stay enabled.
        std::vector<int> disabled;
    };
    // A key named "Read Speed.Readonly" locks one row, while a bare "Readonly" locks the rows of
    // its section. The scale follows Interface because its row names that as lock section, so
    // locking Controls disables nothing at all.
    const Case cases[] = {
        {"one key", "Input", "Read Speed.Readonly", {kSpeed}},
        {"whole section", "Input", "Readonly", {kFlag, kBell, kSpeed, kMaximum}},
        {"scale locks in its own section", "Interface", "Scale.Readonly", {kScale}},
        {"the scale's row section does not lock it", "Controls", "Readonly", {}},
        {"folder", "File", "Readonly", {kFolder}},
    };
    for (const Case& row : cases) {
        // A fresh set of settings for each case. Without it the lock on Input would still stand
        // when the scale and folder cases are checked.
        SetUp();
        ASSERT_EQ(Setting_SetString(row.section, row.key, "TRUE"), 1);
        RunSheet(
            [&](test::ModalCtx& c, COptionPage&) {
                // All eight controls are visited in each case, so a lock that spreads too far
                // fails as surely as one that is missing.
                for (int id : {kFlag, kBell, kSpeed, kMaximum, kScale, kFolder, kHost, kRatio}) {
                    const bool locked = std::find(row.disabled.begin(), row.disabled.end(), id) !=
                                        row.disabled.end();
                    EXPECT_EQ(c.item(id).isEnabled(), !locked) << row.name << " id " << id;
                }
            },
            IDCANCEL);
    }
}

TEST_F(OptionBinderTest, IntegerFieldClampsWhenLeft) {
    RunSheet(
        [](test::ModalCtx& c, COptionPage&) {
            // The row's range is 50 to 9999: 20 lies below it and is raised to 50, 12000 lies
            // above it and is lowered to 9999.
            for (auto [typed, shown] : {std::pair{"20", "50"}, std::pair{"12000", "9999"}}) {
                c.item(kMaximum).setText(typed);
                // The clamping happens when the field loses focus, which setText alone does not
                // cause. sendEvent handles the event before it returns, so a local event object
                // will do and the text can be read at once.
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(c.item(kMaximum).widget(), &out);
                EXPECT_EQ(c.item(kMaximum).text(), shown) << typed;
            }
        },
        IDOK);
    // The second pair was typed last, so its clamped value is the one OK stores.
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 9999);
}

TEST_F(OptionBinderTest, FolderTypedIntoThePathListIsStored) {
    RunSheet(
        [](test::ModalCtx& c, COptionPage& page) {
            // The path control wraps its combo box, so the box is looked up among the children of
            // the control's widget.
            QComboBox* combo = page.Binder().Path(kFolder)->widget()->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            ASSERT_TRUE(combo->isEditable());
            QLineEdit* line = combo->lineEdit();
            // With the old text selected, the first character typed replaces it instead of being
            // added to "/stored".
            line->selectAll();
            // Typed as keys and not set as text, so that each character passes the field's input
            // check; the final '|' is dropped there.
            test::Probe(line).type("/typed/folder|");
            EXPECT_EQ(page.Binder().Path(kFolder)->GetPath(), "/typed/folder")
                << "'|' is no file-name character";
        },
        IDOK);
    EXPECT_EQ(Stored("File", "Path"), "/typed/folder");
}

TEST_F(OptionBinderTest, HelpAddressIsTheMakersHostAndThePagePath) {
    COptionPage page(kPage, kRows, "/help/sample.html");
    EXPECT_TRUE(page.HasHelp());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(page.HelpAddress().rfind("https://", 0), 0u);
    EXPECT_NE(page.HelpAddress().find("/help/sample.html"), std::string::npos);
    COptionPage none(kOtherPage, kOtherRows, nullptr);
    EXPECT_FALSE(none.HasHelp());
}

}  // namespace
