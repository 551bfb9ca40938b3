/*
 * Registers the form's dialog templates together with a watermark tile that is painted in code at
 * registration.
 */
#include "valuation/res/viewform_templates.h"
#include "valuation/tv_viewform.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

// The Training Mode tile: a light "Training" watermark written at a slant.
QPixmap TrainingTile() {
    QPixmap tile(512, 512);
    tile.fill(QColor(0xF4, 0xF4, 0xEC));
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xE2, 0xE2, 0xD4));
    // The origin moves to the tile's centre before the turn, so the text box, y -40 to 40, pivots
    // about its own middle.
    painter.translate(256, 256);
    painter.rotate(-30);
    painter.drawText(QRect(-256, -40, 512, 80), Qt::AlignCenter, QStringLiteral("Training"));
    return tile;
}

}  // namespace

void TvViewform_RegisterResources() {
    plat::res::Register(viewform_res::kForm);
    plat::res::Register(viewform_res::kViewDate);
    plat::res::Register(viewform_res::kThru);
    // Runs on the first call only; later calls skip the painting. QPixmap needs the GUI
    // application to exist by then.
    static const bool tile_registered = [] {
        plat::res::RegisterImage(kImageTrainingTile, TrainingTile());
        return true;
    }();
    (void)tile_registered;
}
