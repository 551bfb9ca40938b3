// The Note page: a line is cut at 240 characters and stored trimmed; a line's own lock.
#include "valuation/opt_note.h"
#include "foundation/settings.h"
#include "valuation/opt_note_res.h"
#include "valuation/tests/options_sheet.h"

#include <string>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

using NotePage = tv_test::OptionsSheetTest;

// Covers two separate rules: the length limit already acts in the field, while the blanks are
// checked in the stored text.
TEST_F(NotePage, LineOf241CharactersBecomes240AndBlanksAroundGo) {
    const std::string typed(241, 'n');
    RunPage(
        "Note",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_note");
            c.item(kOptNote1).type(typed);
            // Checked before OK, so the 241st character must be gone from the field itself and not
            // just from the setting.
            EXPECT_EQ(c.item(kOptNote1).text().size(), 240u);
            // The line ids are consecutive: kOptNote1 + 2 is the third line, stored under key "3".
            c.item(kOptNote1 + 2).setText("  Held in trust.  ");
        },
        IDOK);
    EXPECT_EQ(Stored("Note", "1"), std::string(240, 'n'));
    EXPECT_EQ(Stored("Note", "3"), "Held in trust.");
}

TEST_F(NotePage, LineLockedByItsNumberOrTheSection) {
    ASSERT_EQ(Setting_SetBool("Note", "4.Readonly", 1), 1);
    RunPage(
        "Note",
        [&](test::ModalCtx& c) {
            // Line n has id kOptNote1 + n - 1, so the lock "4.Readonly" must disable kOptNote1 + 3
            // and leave the others enabled.
            for (int line = 1; line <= kOptNoteLines; ++line)
                EXPECT_EQ(c.item(kOptNote1 + line - 1).isEnabled(), line != 4) << line;
        },
        IDCANCEL);
    ASSERT_EQ(Setting_SetBool("Note", "Readonly", 1), 1);
    RunPage(
        "Note",
        [&](test::ModalCtx& c) {
            for (int line = 1; line <= kOptNoteLines; ++line)
                EXPECT_FALSE(c.item(kOptNote1 + line - 1).isEnabled()) << line;
        },
        IDCANCEL);
}

}  // namespace
