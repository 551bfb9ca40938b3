/*
 * Builds the Note page's template in a loop, one label and edit field a line, and registers it.
 */
#include "valuation/opt_note_res.h"

#include "valuation/opt_page_items.h"

namespace {

using namespace plat::res;
using namespace opt_items;

DialogTemplate NoteTemplate() {
    DialogTemplate tpl = {kDlgOptNote, "Note", kPageStyle, {"MS Shell Dlg", 8}, 320, 130, {}};
    static const char* const kLabels[kOptNoteLines] = {
        "Note 1: ", "Note 2: ", "Note 3: ", "Note 4: ",
        "Note 5: ", "Note 6: ", "Note 7: ", "Note 8: "};
    for (int line = 0; line < kOptNoteLines; ++line) {
        const int y = 7 + line * 15;
        tpl.items.push_back(Label(0, kLabels[line], y, 7, 40));
        tpl.items.push_back(Edit(kOptNote1 + line, y, 260, 0, 50));
    }
    return tpl;
}

}  // namespace

void OptNoteRes_Register() {
    static const DialogTemplate note = NoteTemplate();
    Register(note);
}
