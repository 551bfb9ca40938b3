#include "gift/tv_viewform_gift.h"

#include "gift/tv_grid_gift.h"
#include "platform/ui/dialogs.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tv_form_grid.h"

std::unique_ptr<plat::View> CTvViewformGift::CreateObject() {
    auto view = std::make_unique<CTvViewformGift>();
    view->SetGrid(std::make_unique<TvGridOnForm>(*view, std::make_unique<CTvGridGift>()));
    return view;
}

const FormProfile& CTvViewformGift::Profile() const {
    static const FormProfile gift = {
        .date_label = "Date of Gift:",
        .alternate_date = false,
        .date_mode = false,
        .lot_button = "Edit Lot",
    };
    return gift;
}

CTvGridGift* CTvViewformGift::GiftGrid() const {
    return dynamic_cast<CTvGridGift*>(LotGrid());
}

void CTvViewformGift::ShowDateChange() {
    if (!TvForm() || !TvForm()->IsWindow()) return;
    CopyFormOnce();
}

void CTvViewformGift::OnEditLotGift() {
    // The gift program's lot edit opens here; without it the button does nothing.
}

int CTvViewformGift::LayOutDateBlock(int left, int column, int m, int s) {
    plat::Dialog& form = *TvForm();
    const int label_h = form.Item(kFormDeathLabel).Rect().height();
    const int field_h = form.Item(kFormDeath).Rect().height();
    form.Item(kFormDeathLabel).Move(left, m, column, label_h);
    form.Item(kFormDeath).Move(left, m + label_h, column, field_h);
    return m + label_h + field_h;
}
