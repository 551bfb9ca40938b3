#include "gift/tv_grid_gift.h"

#include "gift/core/gift_grid_model.h"

namespace {

// The Payments choice asks nothing of the user.
class SilentPrompt : public GridPrompt {
public:
    bool AskSkip(const std::string&) override { return false; }
    void Box(GridBoxKind, const std::string&) override {}
    void Bell(int) override {}
};

}  // namespace

std::unique_ptr<LotGridModel> CTvGridGift::MakeModel(Portfolio* portfolio) {
    return std::make_unique<GiftGridModel>(portfolio);
}

GiftGridModel& CTvGridGift::GiftModel() {
    return static_cast<GiftGridModel&>(Model());
}

bool CTvGridGift::OnEditFinish(int col, int row, plat::MaskedEditCtl* edit, std::string_view text,
                               bool cancel, int last_key) {
    if (col != GiftCol::kPayments)
        return CTvGrid::OnEditFinish(col, row, edit, text, cancel, last_key);
    if (cancel || Detached()) return true;
    SilentPrompt prompt;
    (void)Model().FinishEdit(col, row, text, prompt);
    RefreshRow(row, true);
    return true;
}

bool CTvGridGift::CopySelectedRows(bool cut) {
    int first = 0;
    int last = 0;
    if (GetSelectedRows(&first, &last) != 0) return false;
    // The lines show each lot's own basis date: the refresh gives undated lots the default.
    CommitEdit();
    RefreshAll();
    return CTvGrid::CopySelectedRows(cut);
}
