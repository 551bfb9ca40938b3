// The typed edit field and the calculator, driven offscreen as a user would: filters, clamps
// and number formats on focus loss, the date aid and date reading, pasting, the calculator's
// keys, its retry and its results.
#include "framework/control_string.h"
#include "foundation/dates.h"
#include "foundation/folder_alias.h"
#include "framework/control_dialog.h"
#include "framework/control_string_calculator.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/core/folders.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/clock_override.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Ids shared by the form template, the binding and the scripts. The second field gives Tab
// somewhere to go.
constexpr int kField = 31001;
constexpr int kOther = 31002;

// ES_AUTOHSCROLL lets a text run past the visible width, so what limits the input is the field's
// own length and not the box.
const DialogTemplate kForm = {
    31000,
    "Form",
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    200,
    60,
    {{Kind::EditText, kField, "", 7, 7, 120, 12, ES_AUTOHSCROLL | WS_TABSTOP},
     {Kind::EditText, kOther, "", 7, 25, 120, 12, ES_AUTOHSCROLL | WS_TABSTOP},
     {Kind::DefPush, IDOK, "OK", 143, 40, 50, 14, WS_TABSTOP},
     {Kind::PushButton, IDCANCEL, "Cancel", 143, 7, 50, 14, WS_TABSTOP}}};

// Hosts the field under test. The init function gives the field its kind, limits and starting text
// once the control exists. The field is public so that a script can use it while the form is open
// and a test can read it after the form has closed.
class Form : public CControlDialog {
public:
    // init may be null, which leaves the field without a kind; the typing test uses this to show
    // that such a field accepts nothing.
    explicit Form(std::function<void(CControlString&)> init)
        : CControlDialog(31000), init_(std::move(init)) {}
    CControlString field;

protected:
    void DoDataExchange() override { Bind(field, kField); }
    bool OnInitDialog() override {
        // The base goes first so that the field is attached to its control before init sets it up.
        CControlDialog::OnInitDialog();
        if (init_) init_(field);
        return false;
    }

private:
    std::function<void(CControlString&)> init_;
};

// Reaches past the field class to the Qt widget, for the caret, the selection and events sent
// directly. Gives null if the item isn't a line edit.
QLineEdit* Line(const test::ModalCtx& c) {
    return qobject_cast<QLineEdit*>(c.item(kField).widget());
}

// Delivers a focus-out event to the field directly, so its clamping and formatting run before this
// returns, without another widget having to take the focus. sendEvent doesn't take ownership, so
// the event can live on the stack.
void LoseFocus(const test::ModalCtx& c) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Line(c), &out);
}

// DateParts is filled as month, day, year, so the arguments are reordered here and the tables can
// be written year first.
DateSerial Ymd(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

// Prepares the form and offers Run, which most cases go through: open the form, play a script,
// close it, return the text. TearDown checks for modal failures after every case, so the cases
// don't have to.
class ControlStringTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        Register(kForm);
    }
    void TearDown() override { EXPECT_TRUE(test::TakeFailures().empty()); }

    // Runs the form with init, then script inside it; returns the field's text after close.
    std::string Run(std::function<void(CControlString&)> init,
                    std::function<void(test::ModalCtx&, CControlString&)> script) {
        Form form(std::move(init));
        // The script is registered before DoModal blocks. Capturing by reference is fine, as form
        // and script both outlive the DoModal call.
        test::ExpectModal([&](test::ModalCtx& c) {
            script(c, form.field);
            // Run closes the form itself, so a script must leave it open.
            c.end(IDOK);
        });
        form.DoModal();
        // Read after the window has gone, so each test that uses this result also relies on the
        // field keeping its text.
        return form.field.GetText();
    }
};

TEST_F(ControlStringTest, AcceptsCharTable) {
    // The filter is a static function, so the rows need no window. The loop passes an empty
    // character set and "#" as the extra characters for every row, which is why the character set
    // row refuses 'a' and only the rows with the extra flag take '#'.
    struct Row {
        const char* name;
        // One kind, optionally joined with flags: an identifier refuses a blank, but accepts it
        // with kStringSpace.
        uint32_t kind_flags;
        double minimum;
        // Where the character would go. With kStringExtraFirst the '#' is accepted at 0 and
        // refused at 3.
        int sel_start;
        char ch;
        // Pasting is judged differently from typing in number fields: '*' and 'x' get through so
        // that a pasted expression can reach the calculator, while a comma is still dropped.
        bool pasted;
        bool expected;
    } rows[] = {
        {"integer digit", kStringInteger, 1, 0, '7', false, true},
        {"integer minus refused with min 1", kStringInteger, 1, 0, '-', false, false},
        {"integer minus with negative min", kStringInteger, -5, 0, '-', false, true},
        {"integer point refused", kStringInteger, 0, 0, '.', false, false},
        {"integer star pasted", kStringInteger, 0, 0, '*', true, true},
        {"integer comma pasted refused", kStringInteger, 0, 0, ',', true, false},
        {"real point", kStringReal, 0, 0, '.', false, true},
        {"real letter refused", kStringReal, 0, 0, 'e', false, false},
        {"real x pasted", kStringReal, 0, 0, 'x', true, true},
        {"text anything", kStringText, 0, 0, '"', false, true},
        {"path quote refused", kStringPath, 0, 0, '"', false, false},
        {"path bar refused", kStringPath, 0, 0, '|', false, false},
        {"file name slash ok", kStringFileName, 0, 0, '/', false, true},
        {"alnum dash refused", kStringAlnum, 0, 0, '-', false, false},
        {"alnum high byte refused", kStringAlnum, 0, 0, '\xE9', true, false},
        {"identifier underscore", kStringIdentifier, 0, 0, '_', false, true},
        {"identifier space refused", kStringIdentifier, 0, 0, ' ', false, false},
        {"space flag", kStringIdentifier | kStringSpace, 0, 0, ' ', false, true},
        {"extra at start", kStringIdentifier | kStringExtraFirst, 0, 0, '#', false, true},
        {"extra later refused", kStringIdentifier | kStringExtraFirst, 0, 3, '#', false, false},
        {"charset empty refuses", kStringCharSet, 0, 0, 'a', false, false},
        {"email at", kStringEmail, 0, 0, '@', false, true},
        {"phone paren", kStringPhone, 0, 0, '(', false, true},
        {"phone letter refused", kStringPhone, 0, 0, 'a', false, false},
        {"no kind refuses", 0, 0, 0, 'a', false, false},
        {"unknown kind refuses", 42, 0, 0, '1', false, false},
        {"control always", 0, 0, 0, '\b', false, true},
    };
    for (const Row& row : rows) {
        const bool got = CControlString::AcceptsChar(row.kind_flags, row.minimum, "", "#",
                                                     row.sel_start, row.ch, row.pasted);
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

// Types into a fresh form for each row and compares what the filters let through. The field stays
// focused, so clamping and number formats play no part here.
TEST_F(ControlStringTest, TypingThroughFilters) {
    struct Row {
        const char* name;
        // Null leaves the field uninitialised.
        std::function<void(CControlString&)> init;
        const char* typed;
        const char* expected;
    } rows[] = {
        {"uninitialised accepts nothing", nullptr, "ab1", ""},
        {"integer drops letters and minus",
         [](CControlString& f) {
             // The minimum of 1 is what makes the minus sign unacceptable, so "-2a5" comes out as
             // "25". The starting 0 is then cleared so that it doesn't mix with the typed digits.
             f.InitInteger(0, 1, 100, 10, "", nullptr);
             f.SetText("");
         },
         "-2a5", "25"},
        {"identifier", [](CControlString& f) { f.InitText(kStringIdentifier, "", 20, ""); },
         "a b-c.d", "ab-c.d"},
        {"upper case",
         [](CControlString& f) { f.InitText(kStringText | kStringUpper, "", 20, ""); }, "abc",
         "ABC"},
        {"length limit", [](CControlString& f) { f.InitText(kStringText, "", 3, ""); }, "abcdef",
         "abc"},
        {"masked phone", [](CControlString& f) { f.InitMasked("(###) ###-####", "", 14, ""); },
         "555x1234567", "(555) 123-4567"},
        {"date typing", [](CControlString& f) { f.InitDate(0); }, "07042023", "07/04/2023"},
        {"date aid month", [](CControlString& f) { f.InitDate(0); }, "3/", "03/__/____"},
        {"date aid day", [](CControlString& f) { f.InitDate(0); }, "3/4-2023", "03/04/2023"},
    };
    for (const Row& row : rows) {
        const std::string got = Run(row.init, [&](test::ModalCtx& c, CControlString&) {
            // Typing must start at the first position and replace nothing. In a masked field the
            // caret decides which slot a character fills, so "3/" at position 0 completes the
            // month to "03/" and leaves the day and year open.
            Line(c)->setCursorPosition(0);
            Line(c)->deselect();
            c.item(kField).type(row.typed);
        });
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

// An option symbol set into a shorter identifier field stays whole through tabbing, so that
// leaving the field never turns the option into its stock; typing and pasting still stop at
// the field's limit.
TEST_F(ControlStringTest, OptionSymbolLongerThanTheLimitStaysWhole) {
    // Six places for the padded root, six for the date, one for the type and eight for the strike
    // make 21 characters, well over the limit of 12 given below.
    const std::string option = "AAPL  250117C00150000";
    // The caret position 21 further down depends on this length.
    ASSERT_EQ(option.size(), 21u);
    const std::string got =
        Run([&](CControlString& f) { f.InitText(kStringIdentifier, option.c_str(), 12, ""); },
            [&](test::ModalCtx& c, CControlString& f) {
                EXPECT_EQ(f.GetText(), option) << "set by the program";
                // Focus in, Tab and focus out are played one after the other, because shortening
                // the text at any of these steps would change which security the field names.
                QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
                QApplication::sendEvent(Line(c), &in);
                c.item(kField).key(Qt::Key_Tab);
                LoseFocus(c);
                EXPECT_EQ(f.GetText(), option) << "after tabbing through";
                // At the end of the text, so that the X is refused for want of room and not for
                // where it stands.
                Line(c)->setCursorPosition(21);
                c.item(kField).type("X");
                EXPECT_EQ(f.GetText(), option) << "a full field takes no more typing";

                // Clearing the field must bring back the limit of 12 after the longer text: of the
                // 15 letters typed next, the first 12 stay.
                f.SetText("");
                c.item(kField).type("ABCDEFGHIJKLMNO");
                EXPECT_EQ(f.GetText(), "ABCDEFGHIJKL") << "typing";
                f.SetText("");
                ASSERT_TRUE(plat::SetClipboardText("ABCDEFGHIJKLMNOPQRSTU"));
                c.item(kField).key(Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(f.GetText(), "ABCDEFGHIJKL") << "pasting into the empty field";
                f.SetText("ABCDEFGHIJ");
                // Ten of the twelve places are taken, so pasting "XYZ" at the end adds "XY" and
                // drops the Z.
                Line(c)->setCursorPosition(10);
                ASSERT_TRUE(plat::SetClipboardText("XYZ"));
                c.item(kField).key(Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(f.GetText(), "ABCDEFGHIJXY") << "pasting fills what is left";
                // Puts the option back and leaves the field once more, so the text returned by Run
                // also shows that closing doesn't cut it.
                f.SetText(option.c_str());
                LoseFocus(c);
            });
    EXPECT_EQ(got, option) << "kept after the dialog closed";
}

TEST_F(ControlStringTest, DateAidLeavesCaretAtTheDay) {
    Run([](CControlString& f) { f.InitDate(0); },
        [](test::ModalCtx& c, CControlString&) {
            Line(c)->setCursorPosition(0);
            c.item(kField).type("3/");
            // The month was padded to "03/", so position 3 is the first digit of the day and
            // typing can go straight on.
            EXPECT_EQ(Line(c)->cursorPosition(), 3);
        });
}

// A click into the empty date field selects the whole mask; typing then fills it from its
// first position, as does typing after Ctrl+A.
TEST_F(ControlStringTest, TypingOverTheSelectedEmptyDateFillsItFromTheStart) {
    struct Row {
        const char* name;
        // The way the user comes to select the mask. It runs inside the open form, just before the
        // date is typed.
        std::function<void(test::ModalCtx&)> select;
    } rows[] = {
        {"click",
         [](test::ModalCtx& c) {
             QLineEdit* line = Line(c);
             // The middle of the field, not its left edge: a click that only placed the caret
             // would start the digits somewhere inside the mask.
             c.item(kField).mouseClick(line->width() / 2, line->height() / 2);
         }},
        {"click from another field",
         [](test::ModalCtx& c) {
             QLineEdit* line = Line(c);
             // Moves the focus to the next control first, so that the click that follows has to
             // bring it back.
             c.item(kField).key(Qt::Key_Tab);
             ASSERT_FALSE(line->hasFocus());
             // A press gives the focus first, as the window system's click does.
             line->setFocus(Qt::MouseFocusReason);
             c.item(kField).mouseClick(line->width() / 2, line->height() / 2);
         }},
        {"ctrl+a", [](test::ModalCtx& c) { c.item(kField).key(Qt::Key_A, Qt::ControlModifier); }},
    };
    for (const Row& row : rows) {
        std::string shown;
        Run([](CControlString& f) { f.InitDate(0); },
            [&](test::ModalCtx& c, CControlString&) {
                row.select(c);
                EXPECT_TRUE(Line(c)->hasSelectedText()) << row.name;
                c.item(kField).type("03152024");
                // Taken from the widget while the form is open, so it is the text a user would see
                // right after typing.
                shown = Line(c)->text().toStdString();
            });
        EXPECT_EQ(shown, "03/15/2024") << row.name;
    }
}

TEST_F(ControlStringTest, FocusLossClampsAndFormats) {
    // The limits apply on leaving the field, not while typing: with a minimum of 10 a typed 3 has
    // to be allowed, as it may become 30, and turns into 10 only at focus loss. A format that
    // doesn't suit a number, such as "%s", is passed over and 7 stays "7".
    struct Row {
        const char* name;
        std::function<void(CControlString&)> init;
        const char* typed;
        const char* expected;
    } rows[] = {
        {"integer above max", [](CControlString& f) { f.InitInteger(5, 1, 100, 10, "", nullptr); },
         "250", "100"},
        {"integer below min", [](CControlString& f) { f.InitInteger(5, 10, 100, 10, "", nullptr); },
         "3", "10"},
        {"integer format", [](CControlString& f) { f.InitInteger(5, 0, 99999, 10, "", "%05d"); },
         "42", "00042"},
        {"real format", [](CControlString& f) { f.InitReal(0, 0, 100, 10, "", "%.2f"); }, "3.1",
         "3.10"},
        {"real clamp", [](CControlString& f) { f.InitReal(0, -1, 2.5, 10, "", nullptr); }, "7",
         "2.5"},
        {"real shortest form", [](CControlString& f) { f.InitReal(0, 0, 100, 10, "", nullptr); },
         "1.50", "1.5"},
        {"string format falls back",
         [](CControlString& f) { f.InitInteger(0, 0, 100, 10, "", "%s"); }, "7", "7"},
        {"date clamped to range",
         [](CControlString& f) { f.InitDateRange(0, Ymd(2020, 1, 1), Ymd(2020, 12, 31)); },
         "05132023", "12/31/2020"},
        {"date swapped and shown", [](CControlString& f) { f.InitDate(0); }, "13052023",
         "05/13/2023"},
    };
    for (const Row& row : rows) {
        const std::string got = Run(row.init, [&](test::ModalCtx& c, CControlString&) {
            // The typed text has to replace the starting value; otherwise 250 after a 5 would read
            // 5250.
            Line(c)->selectAll();
            c.item(kField).type(row.typed);
            LoseFocus(c);
        });
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

TEST_F(ControlStringTest, DateReading) {
    // Today is fixed because dates without a full year are completed from it. 07/04 would lie
    // after 15 June 2023, so it is read as the year before, 2022.
    qmk_test::ScopedClock clock(1686830400);  // 2023-06-15 12:00 UTC
    struct Row {
        const char* name;
        const char* text;
        DateSerial expected;
    } rows[] = {
        {"swapped", "13/05/2023", Ymd(2023, 5, 13)},
        {"day clamped", "02/30/2023", Ymd(2023, 2, 28)},
        {"year missing after today", "07/04", Ymd(2022, 7, 4)},
        {"49", "01/01/49", Ymd(2049, 1, 1)},
        {"51", "01/01/51", Ymd(1951, 1, 1)},
        {"empty", "", 0},
    };
    for (const Row& row : rows) {
        // Starts at a value no row expects, so a script that didn't run can't pass for the empty
        // date, which is 0.
        DateSerial got = -1;
        Run([&](CControlString& f) { f.InitDate(0); },
            [&](test::ModalCtx&, CControlString& f) {
                f.SetText(row.text);
                got = f.GetDate();
            });
        EXPECT_EQ(got, row.expected) << row.name << " gave " << Date_Format(got, kDateIso);
    }
}

TEST_F(ControlStringTest, PathFieldsOnFocusLoss) {
    // The folder start-up registers: the registry is the process's, and its first entry of an
    // alias wins for every later case.
    ASSERT_EQ(Path_AddAlias("<Desktop>", plat::DesktopFolder().c_str(), 0), 1);
    // Relative paths are completed from the working directory, which depends on where the tests
    // are started.
    const std::string cwd = std::filesystem::current_path().string();
    struct Row {
        const char* name;
        const char* text;
        // A std::string rather than a literal, since the first row is put together from the
        // working directory. The alias row shows that a leading "<Desktop>" counts as complete and
        // gets no folder in front.
        std::string expected;
    } rows[] = {
        {"relative becomes absolute", "reports/a.txt", cwd + "/reports/a.txt"},
        {"alias kept", "<Desktop>/a.txt", "<Desktop>/a.txt"},
        {"empty stays empty", "", ""},
    };
    for (const Row& row : rows) {
        // The text is set by init and nothing is typed, so the change comes from losing the focus
        // alone.
        const std::string got =
            Run([&](CControlString& f) { f.InitText(kStringPath, row.text, 260, ""); },
                [&](test::ModalCtx& c, CControlString&) { LoseFocus(c); });
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

// A pasted text is either filtered into the field or, if it is an expression, handed to the
// calculator. The minus in "-5" stands at the start, so it is a sign and not a subtraction.
TEST_F(ControlStringTest, PasteFiltersOrCalculates) {
    struct Row {
        const char* name;
        const char* clip;
        bool calculator;
        const char* expected;
    } rows[] = {
        {"grouping dropped", "1,234", false, "1234"},
        {"expression opens calculator", "2*3", true, "6"},
        {"leading minus at start pastes", "-5", false, "-5"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(plat::SetClipboardText(row.clip));
        std::string seen;
        const std::string got = Run(
            [](CControlString& f) {
                // The negative minimum lets the minus in. Clearing the starting 0 puts the pasted
                // text at the very beginning, where "-5" can count as a signed number.
                f.InitInteger(0, -100000, 100000, 10, "", nullptr);
                f.SetText("");
            },
            [&](test::ModalCtx& c, CControlString&) {
                if (row.calculator) {
                    // Registered before the key press, since the calculator opens while the key is
                    // being handled and blocks until it is closed. The other rows register
                    // nothing, because no dialog should appear for them.
                    test::ExpectModal([&](test::ModalCtx& calc) {
                        seen = calc.item(kCalcExpression).text();
                        calc.item(IDOK).click();
                    });
                }
                c.item(kField).key(Qt::Key_V, Qt::ControlModifier);
            });
        EXPECT_EQ(got, row.expected) << row.name;
        if (row.calculator) {
            EXPECT_EQ(seen, row.clip) << row.name;
        }
    }
}

TEST_F(ControlStringTest, OperatorKeyOpensCalculator) {
    struct Row {
        const char* name;
        bool integer;
        const char* start;
        const char* key;
        // Typed after the operator, so "10", "/" and "4" make "10/4". That is 2.5, which the
        // integer field cuts to 2 and the real field keeps.
        const char* more;  // typed in the calculator
        bool ok;
        const char* expression;
        const char* expected;
    } rows[] = {
        {"star shows expression, cancel restores", true, "12", "*", "", false, "12*", "12"},
        {"integer division cut", true, "10", "/", "4", true, "10/4", "2"},
        {"real division kept", false, "10", "/", "4", true, "10/4", "2.5"},
    };
    for (const Row& row : rows) {
        std::string expression, value;
        const std::string got = Run(
            [&](CControlString& f) {
                if (row.integer)
                    f.InitInteger(0, -1000, 1000, 10, "", nullptr);
                else
                    f.InitReal(0, -1000, 1000, 10, "", nullptr);
                f.SetText(row.start);
            },
            [&](test::ModalCtx& c, CControlString&) {
                // Prepared before the operator is typed, as that key press opens the calculator
                // and returns only after it has closed.
                test::ExpectModal([&](test::ModalCtx& calc) {
                    EXPECT_EQ(calc.item(kCalcExpression).text(), std::string(row.start) + row.key);
                    calc.item(kCalcExpression).type(row.more);
                    expression = calc.item(kCalcExpression).text();
                    value = calc.item(kCalcValue).text();
                    // Cancel must leave the field as it was before the operator: "12", without the
                    // star.
                    calc.item(row.ok ? IDOK : IDCANCEL).click();
                });
                // The operator has to come after the number. It is added at the caret, and the
                // expected expression is the starting text followed by the key.
                Line(c)->setCursorPosition(static_cast<int>(std::string(row.start).size()));
                c.item(kField).type(row.key);
            });
        EXPECT_EQ(expression, row.expression) << row.name;
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

// Opens the calculator without a field and reads what it shows at once. A failing expression is
// tried again without its last character: "100*" then gives 100, but "100*(" becomes "100*", which
// still fails and shows the error with OK disabled.
TEST_F(ControlStringTest, CalculatorRetryAndError) {
    struct Row {
        const char* name;
        const char* text;
        const char* value;
        bool ok_enabled;
    } rows[] = {
        {"half typed shows the part before", "100*", "100", true},
        {"open paren fails", "100*(", "[Error]", false},
        {"empty shows default zero", "", "0", true},
        {"decimals cut", "10/3", "3.333333", true},
    };
    for (const Row& row : rows) {
        std::string value;
        bool enabled = false;
        // The texts are copied out before Cancel, since the controls are gone when Run returns.
        test::ExpectModal([&](test::ModalCtx& calc) {
            value = calc.item(kCalcValue).text();
            enabled = calc.item(IDOK).isEnabled();
            calc.item(IDCANCEL).click();
        });
        std::string result;
        // Cancelling gives -1, whether or not the expression could be worked out. The 8 passed
        // here matches the length of "3.333333", which is how far 10/3 is shown.
        EXPECT_EQ(CControlStringCalculator().Run(kStringReal, row.text, 0, 8, &result), -1);
        EXPECT_EQ(value, row.value) << row.name;
        EXPECT_EQ(enabled, row.ok_enabled) << row.name;
    }
}

TEST_F(ControlStringTest, CalculatorOkHandsBackResult) {
    test::ExpectModal([](test::ModalCtx& calc) { calc.item(IDOK).click(); });
    std::string result;
    // The star is passed as the key that opened the calculator and is put after the text. OK
    // returns 0 and fills in the result.
    EXPECT_EQ(CControlStringCalculator().Run(kStringInteger, "2+3", '*', 10, &result), 0);
    EXPECT_EQ(result, "5");  // "2+3*" retried without the star
}

// The state set before the focus arrives decides, together with the reason, whether the text gets
// selected. From -1, Tab selects and ends at 0, while a window activation selects nothing and ends
// at -3. With -4 an activation selects at once. After a press, -2, nothing is selected and the
// state stays.
TEST_F(ControlStringTest, FocusSelectsAllByWhereItCameFrom) {
    struct Row {
        const char* name;
        int state_before;
        Qt::FocusReason reason;
        bool selected;
        int state_after;
    } rows[] = {
        {"tab from a sibling", -1, Qt::TabFocusReason, true, 0},
        {"after a mouse press", -2, Qt::TabFocusReason, false, -2},
        {"from outside the dialog", -1, Qt::ActiveWindowFocusReason, false, -3},
        {"select at once from outside", -4, Qt::ActiveWindowFocusReason, true, 0},
    };
    for (const Row& row : rows) {
        bool selected = false;
        // A value that no row expects, so a script that didn't run would show up as a failure.
        int state = 99;
        Run([](CControlString& f) { f.InitText(kStringText, "abc", 20, ""); },
            [&](test::ModalCtx& c, CControlString& f) {
                // Removes any selection left from opening the form, so that a selection found
                // later comes from the event sent here.
                Line(c)->deselect();
                f.SetFocusState(row.state_before);
                QFocusEvent in(QEvent::FocusIn, row.reason);
                QApplication::sendEvent(Line(c), &in);
                selected = Line(c)->selectedText() == "abc";
                state = f.FocusState();
            });
        EXPECT_EQ(selected, row.selected) << row.name;
        EXPECT_EQ(state, row.state_after) << row.name;
    }
}

// Builds its forms directly instead of using Run, because the field itself is examined after its
// window has gone.
TEST_F(ControlStringTest, ValuesKeptAfterClose) {
    Form form([](CControlString& f) { f.InitText(kStringText, "", 20, "none"); });
    test::ExpectModal([](test::ModalCtx& c) {
        c.item(kField).type("kept");
        c.end(IDOK);
    });
    form.DoModal();
    EXPECT_FALSE(form.field.IsWindow());
    // Both readings must come from what the field kept at closing, as there is no control left to
    // ask.
    EXPECT_EQ(form.field.GetRawText(), "kept");
    EXPECT_EQ(form.field.GetInputText(), "kept");

    // The last argument of InitText is the text that stands for an empty field: nothing is typed,
    // and both GetText and GetInputText return "none".
    Form empty([](CControlString& f) { f.InitText(kStringText, "", 20, "none"); });
    test::ExpectModal([](test::ModalCtx& c) { c.end(IDOK); });
    empty.DoModal();
    EXPECT_EQ(empty.field.GetText(), "none");
    EXPECT_EQ(empty.field.GetInputText(), "none");
}

TEST_F(ControlStringTest, InputTextDropsPromptsOnlyOfMasks) {
    std::string masked, plain;
    // "555" fills the first three slots of the mask. The brackets, the dash and the open slots
    // belong to the mask, so the input text is "555" again.
    Run([](CControlString& f) { f.InitMasked("(###) ###-####", "555", 14, "-"); },
        [&](test::ModalCtx&, CControlString& f) { masked = f.GetInputText(); });
    // Without a mask a blank is part of what the user entered and has to stay.
    Run([](CControlString& f) { f.InitText(kStringText, "two words", 20, ""); },
        [&](test::ModalCtx&, CControlString& f) { plain = f.GetInputText(); });
    EXPECT_EQ(masked, "555");
    EXPECT_EQ(plain, "two words");
}

}  // namespace
