// CPagePrinter: draws fixed-width text pages on a printer, a PDF or a preview image.
//
// One object serves one print job. The print font is made from the first page of the job
// (lines L, width C characters) for the printable area W x H: character height H / L and cell
// width W / C (integer divisions) of the fixed face, the height lowered while the first line is
// still wider than W; the lines are centred across and start at the top, one line pitch
// (H / L as a real number) apart. A page with a watermark text gets it first, in light red at
// 45 degrees across the page, beneath its lines. Sizes are in the device's units.
#pragma once

#include <QFont>

#include <optional>
#include <string>

class QPainter;
struct List;
struct TextPage;

namespace plat {
struct PrinterDevice;
}

class CPagePrinter {
public:
    // The font weight of the text (0: the face's normal weight).
    void SetWeight(int weight) { weight_ = weight; }
    int Weight() const { return weight_; }

    // Draws page on the painter within the printable area width x height; first is the
    // job's first page (the one the print font is made from).
    void DrawPage(QPainter& painter, int width, int height, const TextPage& page,
                  const TextPage& first);

    // Makes the job's print font now (DrawPage makes it when there is none).
    void MakeFont(QPainter& painter, int width, int height, const TextPage& first);

    // Ends the job: the next page drawn makes a new font.
    void Reset() { font_.reset(); }
    bool HasFont() const { return font_.has_value(); }

    // The job's font and placement (valid once a font was made).
    int FontHeight() const { return height_; }       // character height (Win32 negative height)
    int FontCellWidth() const { return cell_; }      // advance of one character
    int MeasuredWidth() const { return measured_; }  // of the first line's C characters
    int LeftOffset() const { return left_; }
    int TopOffset() const { return top_; }
    double LinePitch() const { return pitch_; }
    const QFont& Font() const { return *font_; }

private:
    void DrawWatermark(QPainter& painter, int width, int height, const char* text);

    int weight_ = 0;
    std::optional<QFont> font_;
    int height_ = 0;
    int cell_ = 0;
    int measured_ = 0;
    int left_ = 0;
    int top_ = 0;
    double pitch_ = 0;
};

// Prints pages first to last (numbers from 1, clamped to the list) of a page list (TextPage
// pointers) as one job named document_name on the device, with printer's weight (its font is
// made anew). 0 when the job was written; -2 with *error set when the device could not start,
// take a page or finish (nothing is printed or left behind then); -202 for an empty list.
int PagePrint_Run(List* pages, const plat::PrinterDevice& device, const std::string& document_name,
                  CPagePrinter& printer, std::string* error, int first = 1, int last = 1 << 30);
