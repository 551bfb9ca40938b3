/*
 * Maps eight note lines to string rows that the base page fills and stores without further code
 * here.
 */
#include "valuation/opt_note.h"

#include "valuation/opt_note_res.h"

namespace {

constexpr OptRow Line(int line, const char* key) {
    return {.id = kOptNote1 + line - 1,
            .section = "Note",
            .key = key,
            .form = OptForm::kString,
            .max_length = 240,
            .kind_flags = kStringText,
            .trim = true};
}

const OptRow kRows[] = {Line(1, "1"), Line(2, "2"), Line(3, "3"), Line(4, "4"),
                        Line(5, "5"), Line(6, "6"), Line(7, "7"), Line(8, "8")};

}  // namespace

COptNote::COptNote() : COptionPage(kDlgOptNote, kRows, "/help/tv/options/note.html") {
    OptNoteRes_Register();
}

COptNote::~COptNote() = default;

std::span<const OptRow> COptNote::Rows() {
    return kRows;
}
