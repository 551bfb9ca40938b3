/*
 * Sets a control's font in two passes; the second reads back the first's result, so a new weight
 * keeps size and face.
 */
#include "framework/control_font.h"

#include "framework/dpi.h"
#include "platform/ui/fonts.h"

#include <QWidget>

int CControlFont::Apply(QWidget* control, int size, const char* face, int weight) {
    owned_.reset();
    if (!control) return 0;
    if (size != 0 || face) {
        // A face without a size keeps the dialog font's size.
        const int tenths = size != 0 ? size : 90;
        owned_ = plat::MakePointFont(tenths, face ? face : Dpi_GetDialogFaceName(),
                                     Dpi_GetLogPixels(nullptr));
        control->setFont(*owned_);
    } else {
        control->setFont(Dpi_GetDialogFont());
    }
    if (weight < 0) return 0;
    QFont bold = control->font();
    // Weight 0 means normal and becomes 400; others are held to 100..900, so 50 gives 100.
    bold.setWeight(QFont::Weight(weight <= 0 ? 400 : std::min(std::max(weight, 100), 900)));
    owned_ = bold;
    control->setFont(*owned_);
    return 0;
}
