/*
 * Adapts the estate form to gift lots: CreateObject builds a view with its grid attached, and the
 * overrides then supply its texts, its dialogs and its left column. LeastColumn measures the
 * narrowest column that shows labels, date and titles whole; LayOutDateBlock stacks the date label
 * and field in the width it is given. TvForm() can be null, which ShowDateChange and LeastColumn
 * test first.
 */
#include "gift/tv_viewform_gift.h"

#include "gift/edit_lot_gift.h"
#include "gift/tv_find_gift.h"
#include "gift/tv_grid_gift.h"
#include "platform/ui/dialogs.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tv_form_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

std::unique_ptr<plat::View> CTvViewformGift::CreateObject() {
    auto view = std::make_unique<CTvViewformGift>();
    // The view is made first because the grid's wrapper takes a reference to it.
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

// Null when LotGrid() is null or points to another grid type, so callers must test the result.
CTvGridGift* CTvViewformGift::GiftGrid() const {
    return dynamic_cast<CTvGridGift*>(LotGrid());
}

void CTvViewformGift::ShowDateChange() {
    if (!TvForm() || !TvForm()->IsWindow()) return;
    CopyFormOnce();
}

void CTvViewformGift::OnEditLotGift() {
    RunLotCommand([this](Portfolio* portfolio, int number) {
        (void)TvEditLotGift(portfolio, number, widget());
    });
}

CTvFind* CTvViewformGift::NewFind() {
    return new CTvFindGift();
}

int CTvViewformGift::LeastColumn() const {
    plat::Dialog* form = TvForm();
    if (!form) return 0;
    int least = 0;
    for (int id : {kFormDeathLabel, kFormNameLabel, kFormGeneralLabel, kFormExtraLabel,
                   kFormPassLabel, kFormTitleLabel, kFormNotesLabel}) {
        auto* label = qobject_cast<QLabel*>(form->Item(id).widget());
        // Unlike isVisible(), isHidden() does not depend on the parent, so labels count even
        // before the form is on screen.
        if (label && !label->isHidden())
            least = std::max(least, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    }
    // A field as wide as its text (a whole date, each title line) with its frame and margins.
    const auto field_need = [](QLineEdit* field, const QString& text) {
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth =
            field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QMargins margins = field->textMargins() + field->contentsMargins();
        // A text of 70 pixels without margins needs 70 + 4 + 0 + 2 = 76 inside; the style then
        // turns that into the outer width.
        const int inner = field->fontMetrics().horizontalAdvance(text) + 2 * 2 + margins.left() +
                          margins.right() + 2;
        return field->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field->height()), field)
            .width();
    };
    if (auto* date = qobject_cast<QLineEdit*>(form->Item(kFormDeath).widget()))
        least = std::max(least, field_need(date, QStringLiteral("00/00/0000")));
    for (int id : {kFormTitle0, kFormTitle1, kFormTitle2})
        if (auto* title = qobject_cast<QLineEdit*>(form->Item(id).widget()))
            least = std::max(least, field_need(title, title->text()));
    return least;
}

// Returns the y just below the block: with m = 10, a label 16 high and a field 22 high, the label
// is at 10, the field at 26 and the result is 48.
int CTvViewformGift::LayOutDateBlock(int left, int column, int m, int s) {
    plat::Dialog& form = *TvForm();
    const int label_h = form.Item(kFormDeathLabel).Rect().height();
    const int field_h = form.Item(kFormDeath).Rect().height();
    form.Item(kFormDeathLabel).Move(left, m, column, label_h);
    form.Item(kFormDeath).Move(left, m + label_h, column, field_h);
    return m + label_h + field_h;
}
