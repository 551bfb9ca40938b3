/*
 * Moves a label and its field to a given row; a control without a widget is skipped and the other
 * still moves.
 */
#include "valuation/opt_place.h"

#include "framework/dpi.h"
#include "platform/ui/dialogs.h"

#include <QRect>
#include <QWidget>

void OptPage_PlaceRow(plat::Dialog& page, int label_id, int field_id, int top) {
    const int field_x = Dpi_DialogUnitsToPixelsX(107);
    if (QWidget* field = page.Item(field_id).widget()) {
        QRect rect = field->geometry();
        rect.moveTo(field_x, Dpi_DialogUnitsToPixelsY(top));
        page.Item(field_id).Move(rect);
    }
    if (QWidget* label = page.Item(label_id).widget()) {
        QRect rect = label->geometry();
        // Works back from the field: a label 104 units wide starts near 107 - 1 - 104 = 2.
        rect.moveTo(field_x - Dpi_DialogUnitsToPixelsX(1) - rect.width(),
                    Dpi_DialogUnitsToPixelsY(top + 2));
        page.Item(label_id).Move(rect);
    }
}
