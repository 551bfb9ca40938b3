// The pass-through picker offscreen against the local web server (plain HTTP on loopback): the
// tree, OK on leaves only, the chosen path, Clear, a failed fetch, and what the form's "..."
// button does with each answer.
#include "valuation/tv_thru.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>

#include "comm/tests/peers/web_peers.h"
#include "foundation/settings.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/text.h"
#include "testsupport/test_env.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"

using namespace tv_test;
namespace test = plat::test;
using namespace plat::res;

namespace {

// Shows a pass-through list fetched over loopback as a tree and checks which answers the picker
// and the form's button accept. Each list line is one path whose levels are separated by bars, and
// lines with the same beginning share their branches. The fixture serves a good list and a missing
// one, and UseList() chooses between them through the setting, which must be written before the
// picker or the button is used. Run() answers 0 with the chosen path, -203 for Clear and -4 for
// Cancel, and the form turns these into a change of its field or none.
class TvThruTest : public ViewformTest {
protected:
    void SetUp() override {
        ViewformTest::SetUp();
        ASSERT_TRUE(server.Start("", "", "",
                                 {{"/list", 200, 0, "text:A|B|C\\nA|B|D\\n", ""},
                                  {"/missing", 404, 0, "text:gone", ""}}));
    }
    std::string Url(const std::string& path) const { return "http://" + server.host() + path; }
    // Can be called again in the middle of a test: the form's button follows the address that is
    // set when it is pressed.
    void UseList(const std::string& path) {
        ASSERT_EQ(Setting_SetString("Billing", "Passthrough Href", Url(path).c_str()), 1);
    }
    // Gives null when the control is not a tree widget; the first test checks this before the
    // others rely on it.
    static QTreeWidget* TreeOf(test::ModalCtx& c) {
        return qobject_cast<QTreeWidget*>(c.item(kThruTree).widget());
    }
    // The path holds one index per level from the top, so {0, 0, 1} in the fixture's list is A, B,
    // D. It must have at least one entry and name items that exist.
    static void Select(test::ModalCtx& c, const std::vector<int>& path) {
        QTreeWidget* tree = TreeOf(c);
        QTreeWidgetItem* item = tree->topLevelItem(path[0]);
        for (size_t i = 1; i < path.size(); ++i) item = item->child(path[i]);
        tree->setCurrentItem(item);
    }

    webapi_test::WebServer server;
};

TEST_F(TvThruTest, ShowsTheTreeAndAnswersTheChosenLeafPath) {
    UseList("/list");
    CTvThru picker;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Passthrough");
        QTreeWidget* tree = TreeOf(c);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* a = tree->topLevelItem(0);
        EXPECT_EQ(plat::Ansi(a->text(0)), "A");
        ASSERT_EQ(a->childCount(), 1);
        QTreeWidgetItem* b = a->child(0);
        EXPECT_EQ(plat::Ansi(b->text(0)), "B");
        ASSERT_EQ(b->childCount(), 2);
        EXPECT_EQ(plat::Ansi(b->child(0)->text(0)), "C");
        EXPECT_EQ(plat::Ansi(b->child(1)->text(0)), "D");
        // A and B have children, so selecting either leaves OK disabled; D has none and enables
        // it.
        Select(c, {0});
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        Select(c, {0, 0});
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        Select(c, {0, 0, 1});
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        tree->expandAll();
        SaveDemo(c.window, "tv_thru");
        c.item(IDOK).click();
    });
    // Starts with another text to show that OK overwrites it with the whole path, not just the
    // leaf's name.
    std::string text = "before";
    EXPECT_EQ(picker.Run(&text), 0);
    EXPECT_EQ(text, "A|B|D");
}

TEST_F(TvThruTest, ClearAndCancelAnswers) {
    UseList("/list");
    CTvThru picker;
    std::string text = "kept";
    test::ExpectModal([&](test::ModalCtx& c) { c.item(kThruClear).click(); });
    // Clear has its own answer and leaves the caller's text alone, so emptying a field is up to
    // the caller.
    EXPECT_EQ(picker.Run(&text), -203);
    test::ExpectModal([&](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
    EXPECT_EQ(picker.Run(&text), -4);
    EXPECT_EQ(text, "kept");
}

TEST_F(TvThruTest, TheFormButtonFillsEmptiesOrKeepsTheField) {
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Custom"), 1);
    UseList("/list");
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_TRUE(Item(view, kFormPassPick)->isVisible());
        test::ExpectModal([&](test::ModalCtx& c) {
            Select(c, {0, 0, 0});
            c.item(IDOK).click();
        });
        view.OnPassthroughPick();
        EXPECT_EQ(view.PassField().GetRawText(), "A|B|C");

        // No picker is expected for the missing list: the failed fetch shows the box in its place.
        UseList("/missing");
        ExpectBox("Could not load passthorugh data from " + Url("/missing") + ".", IDCANCEL,
                  "tv_thru_failed");
        view.OnPassthroughPick();
        EXPECT_EQ(view.PassField().GetRawText(), "A|B|C") << "a 404 changes nothing";

        UseList("/list");
        test::ExpectModal([&](test::ModalCtx& c) { c.item(kThruClear).click(); });
        view.OnPassthroughPick();
        // The form empties its field on Clear, although the picker itself hands back no text.
        EXPECT_EQ(view.PassField().GetRawText(), "");
    });
}

TEST_F(TvThruTest, AHeadingWithoutLineEndGivesAnEmptyTreeWithOkDisabled) {
    // With the heading skipped and no line end after it, nothing is left to show. The dialog still
    // opens, and only Cancel or Clear can leave it.
    ASSERT_EQ(Setting_SetBool("Billing", "Passthrough Skip", 1), 1);
    webapi_test::WebServer heading;
    ASSERT_TRUE(heading.Start("", "", "", {{"/h", 200, 0, "text:Heading only", ""}}));
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough Href",
                                ("http://" + heading.host() + "/h").c_str()),
              1);
    CTvThru picker;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(TreeOf(c)->topLevelItemCount(), 0);
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        c.item(IDCANCEL).click();
    });
    std::string text;
    EXPECT_EQ(picker.Run(&text), -4);
}

TEST_F(TvThruTest, APathLongerThanTheFieldIsRefused) {
    // Five levels of 60 letters and a digit with four bars between them make 5 * 61 + 4 = 309
    // characters, above the limit of 256.
    const std::string level(60, 'x');
    std::string line;
    for (int i = 0; i < 5; ++i) line += (i ? "|" : "") + level + std::to_string(i);
    webapi_test::WebServer longer;
    ASSERT_TRUE(longer.Start("", "", "", {{"/long", 200, 0, "text:" + line + "\\n", ""}}));
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough Href",
                                ("http://" + longer.host() + "/long").c_str()),
              1);
    CTvThru picker;
    test::ExpectModal([&](test::ModalCtx& c) {
        Select(c, {0, 0, 0, 0, 0});
        ExpectBox("longer than 256 characters", IDCANCEL, "tv_thru_too_long");
        c.item(IDOK).click();
        // The refused OK leaves the dialog open, so it takes this Cancel to close it, and Run()
        // answers -4.
        c.item(IDCANCEL).click();
    });
    std::string text = "kept";
    EXPECT_EQ(picker.Run(&text), -4);
    EXPECT_EQ(text, "kept");
}

// A list one line of which is deeper than the field can hold: the user's click on "..." gets a
// message, not a crash, and the field keeps its text.
TEST_F(TvThruTest, AListDeeperThanTheFieldIsRefusedWithAMessage) {
    const std::string deep = qmk_test::MakeTempDir("deep") + "/deep.txt";
    std::string line;
    for (int i = 0; i < 500000; ++i) line += "a|";
    qmk_test::WriteFile(deep, "A|B\n" + line + "\n");
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Custom"), 1);
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough Href", ("file://" + deep).c_str()), 1);
    OpenPortfolio("Deep", "", 0, {});
    RunView([&](CTvViewform& view) {
        view.PassField().SetText("Kept");
        QWidget* pick = Item(view, kFormPassPick);
        ASSERT_TRUE(pick->isVisible());
        ExpectBox("The passthrough list has more than 128 levels on line 2 and cannot be used.",
                  IDCANCEL, "tv_thru_too_deep");
        // Clicks the button itself, so the message is tested along the way a user takes, not by
        // calling the handler.
        test::Probe(pick).click();
        EXPECT_EQ(view.PassField().GetRawText(), "Kept");
    });
}

}  // namespace
