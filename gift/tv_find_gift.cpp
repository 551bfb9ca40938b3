#include "gift/tv_find_gift.h"

#include "gift/core/gift_find.h"

#include <QRect>
#include <QSize>

namespace {

// The template's sizes of the criteria and scope lists, measured at the first change of the
// run: later changes size from them, not from an already widened list.
QSize g_criteria_size;
QSize g_scope_size;

}  // namespace

const FindProfile& CTvFindGift::Profile() const {
    return GiftFind_Profile();
}

void CTvFindGift::OnSelchangeCriteriaGift() {
    const int criterion = Criterion().GetCurSel();
    const bool text = criterion == kFindText;
    Text().Window().Show(text);
    if (text) Text().Window().Focus();
    Scope().Window().Show(false);
    if (!g_criteria_size.isValid()) {
        g_criteria_size = Criterion().Window().Rect().size();
        g_scope_size = Scope().Window().Rect().size();
    }
    QRect rect = Criterion().Window().Rect();
    rect.setWidth(GiftFind_CriteriaWidth(criterion, g_criteria_size.width(), g_scope_size.width()));
    Criterion().Window().Move(rect);
    ClearResult();
}
