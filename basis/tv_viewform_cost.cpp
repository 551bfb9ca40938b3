#include "basis/tv_viewform_cost.h"

#include "basis/edit_lot_cost.h"
#include "basis/tv_grid_cost.h"
#include "engine/portfolio.h"
#include "platform/ui/dialogs.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tv_form_grid.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

std::unique_ptr<plat::View> CTvViewformCost::CreateObject() {
    auto view = std::make_unique<CTvViewformCost>();
    view->SetGrid(std::make_unique<TvGridOnForm>(*view, std::make_unique<CTvGridCost>()));
    return view;
}

const FormProfile& CTvViewformCost::Profile() const {
    static const FormProfile cost = {
        .date_label = "As-of Date:",
        .alternate_date = false,
        .date_mode = true,
        .lot_button = "Edit Lot",
        .putcall_needs_date = false,
    };
    return cost;
}

CTvGridCost* CTvViewformCost::CostGrid() const {
    return dynamic_cast<CTvGridCost*>(LotGrid());
}

int CTvViewformCost::DateModeShown() {
    return DateModeCombo().GetCurSel() == kDateModeAsOf ? kDateModeAsOf : kDateModePricing;
}

void CTvViewformCost::SaveToPortfolioCost() {
    Portfolio* portfolio = GetPortfolio();
    // The mode goes in before the copy, whose grid re-check reads it.
    if (portfolio && TvForm() && TvForm()->IsWindow() && DateModeCombo().GetCurSel() >= 0)
        portfolio->date_mode = DateModeShown();
    CTvViewform::SaveToPortfolio();
}

void CTvViewformCost::ShowDateChange() {
    CTvViewformGift::ShowDateChange();
    ShowDateFields();
}

void CTvViewformCost::ShowDateFields() {
    plat::Dialog* form = TvForm();
    if (!form || !form->IsWindow()) return;
    const bool shown = DateModeShown() == kDateModeAsOf;
    form->Item(kFormDeathLabel).Show(shown);
    form->Item(kFormDeath).Show(shown);
}

void CTvViewformCost::OnDateModeChange() {
    ShowDateFields();
    if (QWidget* window = TvForm() ? TvForm()->widget() : nullptr)
        Layout(window->width(), window->height());
}

void CTvViewformCost::OnEditLotCost() {
    TvViewform_OnEditLotCost(*this);
}

int CTvViewformCost::LayOutDateBlock(int left, int column, int m, int /*s*/) {
    plat::Dialog& form = *TvForm();
    const auto h = [&](int id) { return form.Item(id).Rect().height(); };
    const bool as_of = DateModeShown() == kDateModeAsOf;
    // The date field keeps the width it was made with, unless the label and the combo beside
    // it would then cut their texts: a narrow window narrows the field first.
    if (date_width_ == 0) date_width_ = form.Item(kFormDeath).Rect().width();
    int field_w = date_width_;
    if (as_of) field_w = std::max(0, std::min(field_w, column - m - ModeColumnNeed()));
    const int beside = std::max(0, column - field_w - m);
    const int mode_label_h = h(kFormAsOfLabel);
    const int mode_w = as_of ? beside : column;
    form.Item(kFormAsOfLabel).Move(left, m, mode_w, mode_label_h);
    const int combo_h = h(kFormAsOf);
    form.Item(kFormAsOf).Move(left, m + mode_label_h, mode_w, combo_h);
    // Hidden in the mode Pricing Date, the date keeps its place at the column's right end.
    const int date_x = left + std::max(0, column - field_w);
    const int label_h = h(kFormDeathLabel);
    const int field_h = h(kFormDeath);
    form.Item(kFormDeathLabel).Move(date_x, m, field_w, label_h);
    form.Item(kFormDeath).Move(date_x, m + label_h, field_w, field_h);
    // The rows below start under the taller of the two blocks.
    return std::max(m + label_h + field_h, m + mode_label_h + combo_h);
}

int CTvViewformCost::ModeColumnNeed() const {
    plat::Dialog& form = *TvForm();
    auto* label = qobject_cast<QLabel*>(form.Item(kFormAsOfLabel).widget());
    QWidget* combo = form.Item(kFormAsOf).widget();
    const int label_need = label ? label->fontMetrics().horizontalAdvance(label->text()) + 2 : 0;
    const int combo_need = combo ? combo->minimumSizeHint().width() : 0;
    return std::max(label_need, combo_need);
}
