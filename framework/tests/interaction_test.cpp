// The message box: results of every button, Esc and Enter, the check box, the single OK of
// notices, colours, '&' shown as itself, word wrap and growth, and the error sink.
#include "framework/interaction.h"
#include "foundation/error_sink.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Pins the DPI state and registers the framework's dialog resources before each case, so the
// heights measured below do not vary with the display scaling of the machine.
class InteractionTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
    }
};

// Gives the real Qt label behind the message control. qobject_cast yields null for another widget
// class and the callers dereference the result directly, so the control has to stay a QLabel.
QLabel* TextLabel(const test::ModalCtx& c) {
    return qobject_cast<QLabel*>(c.item(kInteractionText).widget());
}

// The first button and Enter give 0, the second button and Esc give -4. The text is a format
// string, filled here with one argument.
TEST_F(InteractionTest, QuestionAnswers) {
    struct Row {
        const char* name;
        std::function<void(test::ModalCtx&)> act;
        int expected;
    } rows[] = {
        {"Yes", [](test::ModalCtx& c) { c.item(IDOK).click(); }, 0},
        {"No", [](test::ModalCtx& c) { c.item(IDCANCEL).click(); }, -4},
        {"Esc", [](test::ModalCtx& c) { c.item(IDOK).key(Qt::Key_Escape); }, -4},
        {"Enter", [](test::ModalCtx& c) { c.item(IDOK).key(Qt::Key_Return); }, 0},
    };
    for (const Row& row : rows) {
        // The handler is queued before Question, because that call does not return until the box
        // is closed. It runs inside the call, so capturing row by reference is fine.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.item(IDOK).text(), "&Yes") << row.name;
            EXPECT_EQ(c.item(IDCANCEL).text(), "&No") << row.name;
            EXPECT_FALSE(c.item(kInteractionButton3).isVisible()) << row.name;
            EXPECT_FALSE(c.item(kInteractionCheck).isVisible()) << row.name;
            // Comes last in the handler: the action closes the box, and the controls have to be
            // examined while it is still open.
            row.act(c);
        });
        EXPECT_EQ(CInteraction().Question("Save %s?", "Smith"), row.expected) << row.name;
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

// A notice keeps the second button and hides the first. That is why its single OK is found under
// IDCANCEL and why acknowledging it gives -4, the same value as No in a question.
TEST_F(InteractionTest, NoticesShowOneOkOnTheirColour) {
    struct Row {
        const char* name;
        int kind;
        plat::ColorRef back;
    } rows[] = {
        {"information", kInteractionInformation, plat::SysColor(plat::COLOR_BTNFACE)},
        {"error", kInteractionError, kInteractionRed},
        {"warning", kInteractionWarning, plat::kMarkerYellow},
    };
    for (const Row& row : rows) {
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_FALSE(c.item(IDOK).isVisible()) << row.name;
            EXPECT_TRUE(c.item(IDCANCEL).isVisible()) << row.name;
            EXPECT_EQ(c.item(IDCANCEL).text(), "OK") << row.name;
            // The colour is read from the window palette. An information box is expected in the
            // system button face colour, the other two kinds in their own marker colours.
            EXPECT_EQ(plat::ToColorRef(c.window->palette().color(QPalette::Window)), row.back)
                << row.name;
            c.item(IDCANCEL).key(Qt::Key_Return);  // OK is the default button now
        });
        CInteraction box;
        // 99 is none of the expected results, so a row whose kind matches no branch below fails
        // the check instead of passing by accident.
        int result = 99;
        if (row.kind == kInteractionError) result = box.Error("Disk %d failed", 2);
        if (row.kind == kInteractionWarning) result = box.Warning("Careful");
        if (row.kind == kInteractionInformation) result = box.Information("Done");
        EXPECT_EQ(result, -4) << row.name;
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The integer behind the pointer passed to Show sets the first state of the check box and receives
// the last one, whichever button closes the box. In the third row it goes in as 1, one click
// clears it, and it comes back as 0 with result -3.
TEST_F(InteractionTest, ThreeButtonsAndCheckBox) {
    struct Row {
        const char* name;
        int button;
        int check_in;
        bool tick;
        int expected;
        int check_out;
    } rows[] = {
        {"first, ticked", IDOK, 0, true, 0, 1},
        {"second, left ticked", IDCANCEL, 1, false, -4, 1},
        {"third, unticked", kInteractionButton3, 1, true, -3, 0},
    };
    for (const Row& row : rows) {
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_TRUE(c.item(kInteractionCheck).isVisible()) << row.name;
            EXPECT_EQ(c.item(kInteractionCheck).isChecked(), row.check_in == 1) << row.name;
            EXPECT_EQ(c.item(kInteractionCheck).text(), "Never ask") << row.name;
            EXPECT_EQ(c.item(kInteractionButton3).text(), "&Later") << row.name;
            EXPECT_TRUE(c.item(kInteractionButton3).isVisible()) << row.name;
            // A click toggles the box, so the same step ticks it in the first row and unticks it
            // in the third.
            if (row.tick) c.item(kInteractionCheck).click();
            c.item(row.button).click();
        });
        int check = row.check_in;
        const int result =
            CInteraction().Show(kInteractionQuestion, &check, "Never ask", false, "&Now", "&Skip",
                                "&Later", plat::kDefaultColor, plat::kDefaultColor, "Update?");
        EXPECT_EQ(result, row.expected) << row.name;
        EXPECT_EQ(check, row.check_out) << row.name;
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The fourth argument moves the default to the second button, so Enter gives -4 here, where it
// gives 0 for a plain Question. Null captions and a null check pointer are accepted.
TEST_F(InteractionTest, DefaultToSecondMakesEnterChooseButtonTwo) {
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDCANCEL).key(Qt::Key_Return); });
    EXPECT_EQ(CInteraction().Show(kInteractionQuestion, nullptr, nullptr, true, nullptr, nullptr,
                                  nullptr, plat::kDefaultColor, plat::kDefaultColor, "Delete?"),
              -4);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(InteractionTest, AmpersandShowsItself) {
    test::ExpectModal([](test::ModalCtx& c) {
        // Reads the QLabel itself, since the item's own text() returns the doubled form "&&", as
        // the identity tests of the log-in show.
        EXPECT_EQ(TextLabel(c)->text().toStdString(), "Tom & Jerry");
        c.end(IDCANCEL);
    });
    CInteraction().Information("Tom & Jerry");
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The one-line box supplies the base height. Its growth is 0, so the height difference between the
// two boxes must equal the growth reported for the long message.
TEST_F(InteractionTest, ManyLinesGrowTheBoxOneLineDoesNot) {
    int one_line_height = 0;
    test::ExpectModal([&](test::ModalCtx& c) {
        one_line_height = c.window->height();
        c.end(IDCANCEL);
    });
    // A named object, unlike the temporaries above, because the line count and growth are read
    // from it after the box has closed.
    CInteraction single;
    single.Information("Short.");
    EXPECT_EQ(single.LineCount(), 1);
    EXPECT_EQ(single.Growth(), 0);

    std::string message;
    for (int i = 0; i < 40; ++i) message += "line\n";
    // Drops the last line end, so the message is 40 lines of text with 39 separators between them.
    message.pop_back();
    int label_height = 0, line_height = 0, grown_height = 0, button_top = 0;
    // The sizes are copied out while the window exists and compared after the call, when LineCount
    // and Growth can be read as well.
    test::ExpectModal([&](test::ModalCtx& c) {
        QLabel* label = TextLabel(c);
        label_height = label->height();
        line_height = QFontMetrics(label->font()).height();
        grown_height = c.window->height();
        button_top = c.item(IDCANCEL).widget()->y();
        c.end(IDCANCEL);
    });
    CInteraction many;
    many.Information("%s", message.c_str());
    EXPECT_EQ(many.LineCount(), 40);
    EXPECT_EQ(label_height, 40 * line_height);
    EXPECT_GT(many.Growth(), 0);
    EXPECT_EQ(grown_height - one_line_height, many.Growth());
    // The OK button has to move down with the growth, or it would lie over the taller text.
    EXPECT_GT(button_top, label_height);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// Each line end, whether LF, CR LF or LF CR, becomes a single CR, and '&' is doubled. The
// 4096-character limit applies after doubling: 4095 x's and "&&" make 4097 characters, so the cut
// takes the second '&'.
TEST_F(InteractionTest, PrepareText) {
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    } rows[] = {
        {"ampersand doubled", "A & B", "A && B"},
        {"crlf", "a\r\nb", "a\rb"},
        {"lfcr", "a\n\rb", "a\rb"},
        {"lf", "a\nb\nc", "a\rb\rc"},
        {"cut after doubling", std::string(4095, 'x') + "&", std::string(4095, 'x') + "&"},
    };
    for (const Row& row : rows) EXPECT_EQ(CInteraction::PrepareText(row.in), row.out) << row.name;
    EXPECT_EQ(CInteraction::PrepareText(std::string(5000, 'y')).size(), 4096u);
}

// A line breaks after a space or backslash, which stays at the end of the upper line. "C:\Program
// Files\" is 17 wide and "Company\" would make it 25, over the 20 allowed, so the break falls
// between them. A word wider than the limit stays whole, an existing CR counts as a break, and
// empty text has 0 lines.
TEST_F(InteractionTest, WrapBreaksAfterBreakCharacters) {
    // One pixel per character keeps the table readable.
    const auto width = [](std::string_view run) { return static_cast<int>(run.size()); };
    struct Row {
        const char* name;
        const char* text;
        int usable;
        const char* wrapped;
        int lines;
    } rows[] = {
        {"fits", "short text", 20, "short text", 1},
        {"after space", "alpha beta gamma", 12, "alpha beta \rgamma", 2},
        {"path after backslashes", "C:\\Program Files\\Company\\Product\\file.txt", 20,
         "C:\\Program Files\\\rCompany\\Product\\\rfile.txt", 3},
        {"existing line ends", "one\rtwo", 20, "one\rtwo", 2},
        {"long word alone", "abcdefghijklmnop rest", 5, "abcdefghijklmnop \rrest", 2},
        {"empty", "", 10, "", 0},
    };
    for (const Row& row : rows) {
        // Starts at -1 so that the empty row proves WrapText stores its 0.
        int lines = -1;
        const std::string got = CInteraction::WrapText(row.text, row.usable, width, &lines);
        EXPECT_EQ(got, row.wrapped) << row.name;
        EXPECT_EQ(lines, row.lines) << row.name;
    }
}

// With the sink registered, a report opens the box and returns the box's result: -4 for the
// notice, 0 for the accepted question. ExpectMessage is given just a part of the text and the
// button to press.
TEST_F(InteractionTest, ErrorSinkShowsTheBox) {
    Interaction_RegisterSink();
    test::ExpectMessage("engine failed", IDCANCEL);
    EXPECT_EQ(ErrorSink_Report(kSinkError, "The engine failed."), -4);
    test::ExpectMessage("Continue", IDOK);
    EXPECT_EQ(ErrorSink_Report(kSinkQuestion, "Continue?"), 0);
    // The sink outlives this test object, so it is taken out again to keep later reports from
    // opening a box.
    ErrorSink_Register(nullptr);
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
