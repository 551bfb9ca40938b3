#include "basis/tv_viewform_cost.h"

#include "basis/edit_lot_cost.h"
#include "basis/tv_grid_cost.h"
#include "engine/portfolio.h"
#include "platform/ui/dialogs.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tv_form_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace {

// The room QLineEdit keeps on each side of its text.
constexpr int kLineEditTextMargin = 2;

}  // namespace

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
    // The date field's own width at the form's font of now, unless the label and the combo
    // beside it would then cut their texts: a narrow window narrows the field first, but never
    // below a whole date.
    int field_w = DateFieldWidth();
    const int mode_need = ModeColumnNeed();
    // Too narrow for both side by side: the date goes below the combo, so no text is cut.
    const bool stacked = as_of && column - m - mode_need < DateFieldLeast();
    if (as_of && !stacked)
        field_w = std::max(DateFieldLeast(), std::min(field_w, column - m - mode_need));
    if (stacked) field_w = std::min(field_w, column);
    const int beside = std::max(0, column - field_w - m);
    const int mode_label_h = h(kFormAsOfLabel);
    const int mode_w = as_of && !stacked ? beside : column;
    form.Item(kFormAsOfLabel).Move(left, m, mode_w, mode_label_h);
    const int combo_h = h(kFormAsOf);
    form.Item(kFormAsOf).Move(left, m + mode_label_h, mode_w, combo_h);
    const int mode_bottom = m + mode_label_h + combo_h;
    // Hidden in the mode Pricing Date, the date keeps its place at the column's right end.
    const int date_x = stacked ? left : left + std::max(0, column - field_w);
    const int date_y = stacked ? mode_bottom : m;
    const int label_h = h(kFormDeathLabel);
    const int field_h = h(kFormDeath);
    form.Item(kFormDeathLabel).Move(date_x, date_y, field_w, label_h);
    form.Item(kFormDeath).Move(date_x, date_y + label_h, field_w, field_h);
    // The rows below start under the taller of the two blocks.
    return std::max(date_y + label_h + field_h, mode_bottom);
}

int CTvViewformCost::DateFieldWidth() const {
    plat::Dialog& form = *TvForm();
    QWidget* field = form.Item(kFormDeath).widget();
    const plat::res::DialogTemplate* tpl = form.Template();
    int width = field ? field->width() : 0;
    if (field && tpl) {
        // The template's width in the units of the field's font as it is now (a DPI change
        // gives the form a new font after the first layout).
        for (const plat::res::ItemTemplate& item : tpl->items)
            if (item.id == kFormDeath)
                width = plat::DluToPixelsX(item.cx, plat::MeasureBaseUnits(field->font()));
    }
    return std::max(width, DateFieldLeast());
}

int CTvViewformCost::DateFieldLeast() const {
    plat::Dialog& form = *TvForm();
    auto* label = qobject_cast<QLabel*>(form.Item(kFormDeathLabel).widget());
    auto* field = qobject_cast<QLineEdit*>(form.Item(kFormDeath).widget());
    const int label_need = label ? label->fontMetrics().horizontalAdvance(label->text()) + 2 : 0;
    int field_need = 0;
    if (field) {
        // As QLineEdit sizes itself, with a whole date in place of its 17 average characters.
        const QMargins text = field->textMargins();
        const QMargins content = field->contentsMargins();
        const int inner = field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                          2 * kLineEditTextMargin + text.left() + text.right() + content.left() +
                          content.right();
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth =
            field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        option.features = QStyleOptionFrame::None;
        field_need = field->style()
                         ->sizeFromContents(QStyle::CT_LineEdit, &option,
                                            QSize(inner, field->height()), field)
                         .width();
    }
    return std::max(label_need, field_need);
}

int CTvViewformCost::ModeColumnNeed() const {
    plat::Dialog& form = *TvForm();
    auto* label = qobject_cast<QLabel*>(form.Item(kFormAsOfLabel).widget());
    QWidget* combo = form.Item(kFormAsOf).widget();
    const int label_need = label ? label->fontMetrics().horizontalAdvance(label->text()) + 2 : 0;
    const int combo_need = combo ? combo->minimumSizeHint().width() : 0;
    return std::max(label_need, combo_need);
}
