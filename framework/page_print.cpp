#include "framework/page_print.h"

#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/status.h"
#include "foundation/text_page.h"
#include "foundation/window_settings.h"
#include "framework/dpi.h"
#include "platform/ui/fonts.h"
#include "platform/ui/print.h"
#include "platform/ui/text.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Light red of the watermark (red 255, green 160, blue 160).
const QColor kWatermarkColor(255, 160, 160);
constexpr double kSqrt2 = 1.4142135623730951;

// A fixed face at a character height whose glyphs fit a cell of the given width, as a printer
// font of that height and width does. Each character is placed on its cell (DrawPage), so only
// a glyph wider than the cell needs narrowing.
QFont CellFont(const char* face, int height, int cell, int weight) {
    QFont font(plat::ResolveFace(face && *face ? face : "Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(std::max(1, height));
    font.setWeight(QFont::Weight(std::clamp(weight == 0 ? 400 : weight, 100, 900)));
    font.setKerning(false);
    const double natural = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    if (natural > cell && cell > 0) {
        font.setStretch(std::max(1, static_cast<int>(std::floor(cell * 100.0 / natural))));
    }
    return font;
}

// The extent of count characters: each advances one cell, whatever its glyph's own width.
double CellExtent(int count, int cell) {
    return count > 0 ? static_cast<double>(count) * cell : 0;
}

double Advance(const QFont& font, QPaintDevice* device, const QString& text) {
    return device ? QFontMetricsF(font, device).horizontalAdvance(text)
                  : QFontMetricsF(font).horizontalAdvance(text);
}

}  // namespace

void CPagePrinter::MakeFont(QPainter& painter, int width, int height, const TextPage& first) {
    const int lines = std::max(1, first.line_count);
    const int chars = std::max(1, first.width);
    height_ = height / lines;
    cell_ = width / chars;
    // The first line of C characters spans C cells, so it never overflows the area and the
    // height needs no lowering: each character is set on its own cell.
    font_ = CellFont(FixedFont_GetName(), height_, cell_, weight_);
    measured_ = static_cast<int>(CellExtent(chars, cell_));
    top_ = 0;
    left_ = (width - measured_) / 2;
    pitch_ = static_cast<double>(height) / lines;
}

void CPagePrinter::DrawWatermark(QPainter& painter, int width, int height, const char* text) {
    plat::FontSpec spec;
    spec.face = Dpi_GetDialogFaceName();
    spec.height = width / 20;
    spec.weight = 900;
    const QFont font = plat::MakeFont(spec);
    const QString qtext = plat::Qs(text);
    const double cx = Advance(font, painter.device(), qtext);
    const int x = static_cast<int>(width - cx / kSqrt2) / 2;
    const int y = static_cast<int>(height / 1.75);
    painter.save();
    painter.setFont(font);
    painter.setPen(kWatermarkColor);
    painter.translate(x, y);
    painter.rotate(-45.0);  // up to the right
    // The point given is the top left of the text, as for every line of the page.
    painter.drawText(QPointF(0, QFontMetricsF(font, painter.device()).ascent()), qtext);
    painter.restore();
}

void CPagePrinter::DrawPage(QPainter& painter, int width, int height, const TextPage& page,
                            const TextPage& first) {
    if (page.watermark && *page.watermark) DrawWatermark(painter, width, height, page.watermark);
    if (!font_) MakeFont(painter, width, height, first);
    painter.save();
    painter.setFont(*font_);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    const double ascent = QFontMetricsF(*font_, painter.device()).ascent();
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const int y = static_cast<int>(static_cast<double>(i) * pitch_ + top_);
        const QString line = plat::Qs(page.lines[i]);
        // Every character on its own cell, as a fixed-pitch printer font sets them.
        for (int k = 0; k < line.size(); ++k) {
            if (line[k] == QLatin1Char(' ')) continue;
            painter.drawText(QPointF(left_ + k * cell_, y + ascent), QString(line[k]));
        }
    }
    painter.restore();
}

int PagePrint_Run(List* pages, const plat::PrinterDevice& device, const std::string& document_name,
                  CPagePrinter& printer, std::string* error, int first, int last) {
    const int count = pages ? List_Count(pages) : 0;
    void* data = nullptr;
    if (count <= 0 || !List_First(pages, &data)) return kStatusBadArgument;
    const TextPage* first_page = static_cast<const TextPage*>(data);
    first = std::max(first, 1);
    last = std::min(last, count);
    plat::PrintJob job;
    printer.Reset();
    int result = kStatusOk;
    if (!job.Start(device, document_name)) result = kStatusAppError;
    const QSize area = job.PrintableSize();
    for (int n = first; result == kStatusOk && n <= last; ++n) {
        if (n > first && !job.NewPage()) {
            result = kStatusAppError;
            break;
        }
        if (List_GetAt(pages, n - 1, &data) && data) {
            printer.DrawPage(*job.Painter(), area.width(), area.height(),
                             *static_cast<const TextPage*>(data), *first_page);
        }
    }
    if (result == kStatusOk && !job.End()) result = kStatusAppError;
    if (result != kStatusOk) {
        job.Abort();
        if (error) *error = job.Error();
        Log_Write(3, "PRINT: job failed: %s", job.Error().c_str());
    }
    printer.Reset();
    return result;
}
