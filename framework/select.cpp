/*
 * Runs a modal pick list whose arguments wait in members until the window exists: Run stores them,
 * OnInitDialog hands them to the bound controls, and Run reads the choice back once DoModal
 * returns.
 */
#include "framework/select.h"

#include "foundation/list.h"
#include "foundation/status.h"
#include "framework/framework_res.h"
#include "platform/ui/resources.h"

#include <vector>

CSelect::CSelect(QWidget* parent) : CControlDialog(kDlgSelect, parent) {}

CSelect::~CSelect() = default;

void CSelect::DoDataExchange() {
    Bind(list_, kSelectList);
    Bind(instructions_, kSelectInstructions);
    Bind(ok_, plat::res::IDOK);
    Bind(cancel_, plat::res::IDCANCEL);
}

bool CSelect::OnInitDialog() {
    SetCaption(caption_);
    CControlDialog::OnInitDialog();
    Window().Center();
    instructions_.SetText(instructions_text_.c_str());
    list_.SetRows(items_, plat::res::IDOK, index_);
    return true;
}

int CSelect::Run(const char* caption, const char* instructions, List* items, int* index,
                 int skip_single) {
    if (skip_single && List_Count(items) == 1) {
        if (index) *index = 0;
        return 0;
    }
    caption_ = caption ? caption : "";
    instructions_text_ = instructions ? instructions : "";
    index_ = index ? *index : 0;
    // The rows end with a null entry; an empty list shows no rows.
    std::vector<const char*> rows = List_Items<const char>(items);
    rows.push_back(nullptr);
    // items_ borrows the vector's buffer, so it is taken after the last push_back, which may move
    // that buffer, and cleared before rows goes away. One item gives size 2; none gives size 1 and
    // a null pointer.
    items_ = rows.size() > 1 ? rows.data() : nullptr;
    const int end = DoModal();
    items_ = nullptr;
    if (end != plat::res::IDOK) return kStatusUserAbort;
    if (index) *index = list_.GetCurSel();
    return kStatusOk;
}
