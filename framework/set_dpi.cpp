/*
 * Lays a live window out from its template in a font made for the dpi. Attach drops any earlier
 * attachment, saves the window's font, lays out and reports the resulting scale. Detach, which the
 * destructor also runs, puts the saved font back.
 */
#include "framework/set_dpi.h"

#include "framework/dpi.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fonts.h"
#include "platform/ui/resources.h"

void CSetDPI::Attach(QWidget* window, int template_id, double dpi) {
    Attach(window, plat::res::FindDialog(template_id), dpi);
}

void CSetDPI::Attach(QWidget* window, const plat::res::DialogTemplate* tpl, double dpi) {
    Detach();
    if (!window || !tpl) return;
    window_ = window;
    tpl_ = tpl;

    plat::FontSpec spec;
    if (tpl->style & plat::res::DS_SETFONT) {
        spec.face = Dpi_GetDialogFaceName();  // the template's own face and size are not used
    } else {
        spec.face = "Tahoma";
        spec.weight = 400;
    }
    // Nine points in pixels, rounded to nearest: 96 dpi gives 12, 110 dpi gives 13.75 and so 14.
    spec.height = -static_cast<int>(dpi * 9 / 72 + 0.5);
    created_ = plat::MakeFont(spec);
    // Must be read before Relayout, which gives the window the new font.
    previous_ = window->font();

    const plat::DialogBuilder::Layout layout =
        plat::DialogBuilder::Relayout(window, *tpl, *created_);
    // A window that had no size yet counts as unstretched.
    const double stretch_x = layout.old_client.width() > 0
                                 ? double(layout.new_client.width()) / layout.old_client.width()
                                 : 1.0;
    const double stretch_y = layout.old_client.height() > 0
                                 ? double(layout.new_client.height()) / layout.old_client.height()
                                 : 1.0;
    // A dialog unit is a quarter of the base width and an eighth of the base height: base units of
    // 8 by 16 give 2 pixels each way.
    Dpi_SetLastLayout(stretch_x, stretch_y, layout.units.x * 0.25, layout.units.y * 0.125);
}

void CSetDPI::Detach() {
    // The QPointer turns null when the window is destroyed first, so no dead widget is touched.
    if (window_) {
        window_->setFont(previous_);
        for (QWidget* item : plat::DialogBuilder::MatchItems(window_, *tpl_))
            item->setFont(previous_);
    }
    window_ = nullptr;
    tpl_ = nullptr;
    created_.reset();
}
