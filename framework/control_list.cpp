/*
 * Fills a list box in one pass and answers for its selection both while the window lives and
 * after. OnWindowDestroying copies the selected row and its text into members, and the two getters
 * read those copies once IsWindow is false. Double-clicks come in through OnReflect and leave as a
 * command to the parent, under the id SetRows stored.
 */
#include "framework/control_list.h"

#include <algorithm>

void CControlList::SetRows(const char* const* rows, int double_click_command, int row) {
    plat::Wnd window = Window();
    // Painting stays off until the refill and the selection are done, so the list is not redrawn
    // row by row.
    window.SetRedraw(false);
    ResetContent();
    double_click_command_ = double_click_command;
    row_count_ = 0;
    for (const char* const* p = rows; p && *p; ++p) AddRow(*p);
    // With three rows, 9 selects row 2 and -1 selects row 0. The count test matters: for an empty
    // list the upper bound would be -1, below the lower one, which std::clamp does not allow.
    if (rows && row_count_ > 0) plat::ListBoxCtl::SetCurSel(std::clamp(row, 0, row_count_ - 1));
    window.SetRedraw(true);
}

void CControlList::SetRows(const std::vector<std::string>& rows, int double_click_command,
                           int row) {
    std::vector<const char*> texts;
    texts.reserve(rows.size() + 1);
    for (const std::string& text : rows) texts.push_back(text.c_str());
    texts.push_back(nullptr);
    SetRows(texts.data(), double_click_command, row);
}

int CControlList::AddRow(const char* text) {
    const int index = AddString(text ? text : "");
    if (index >= 0) ++row_count_;
    return index;
}

void CControlList::SetCurSel(int row) {
    const int count = GetCount();
    if (count > 0) plat::ListBoxCtl::SetCurSel(std::clamp(row, 0, count - 1));
}

int CControlList::GetCurSel() const {
    if (!IsWindow()) return cached_row_;
    if (GetCount() == 0) return -1;
    return plat::ListBoxCtl::GetCurSel();
}

std::string CControlList::GetSelectedText() {
    if (IsWindow()) {
        const int row = plat::ListBoxCtl::GetCurSel();
        cached_text_ = row >= 0 ? GetText(row) : std::string();
    }
    return cached_text_;
}

void CControlList::OnWindowDestroying() {
    // Read here because the list can still be asked; the getters have just these copies
    // afterwards.
    cached_row_ = GetCount() == 0 ? -1 : plat::ListBoxCtl::GetCurSel();
    cached_text_.clear();
    if (cached_row_ >= 0) cached_text_ = GetText(cached_row_);
}

bool CControlList::OnReflect(int code) {
    if (code != plat::LBN_DBLCLK) return false;
    // With -1 no command is sent, yet the double-click still counts as handled.
    if (double_click_command_ != -1) NotifyParent(double_click_command_ & 0xFFFF, 0);
    return true;
}

void CControlList::OnAttached() {
    font_.Apply(widget(), 0, nullptr, -1);
}

void CControlList::SetFont(int size, const char* face, int weight) {
    font_.Apply(widget(), size, face, weight);
}
