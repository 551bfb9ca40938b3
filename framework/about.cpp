/*
 * Fills and lays out the About box and builds its licences page, with a small 24-bit image scaler
 * for the logo. On opening, the dialog takes the cached logo, scales it for the screen and sizes
 * itself to the result, then places texts and buttons from the lower edge upwards. The scaler
 * computes weights per axis first and multiplies them per pixel, so columns and rows share one
 * routine. The licences page comes from one component table, read once for the list and once for
 * the texts, and is shown in a browser dialog.
 */
#include "framework/about.h"

#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/strings.h"
#include "framework/browser.h"
#include "framework/dpi.h"
#include "framework/maker_support.h"
#include "platform/ui/resources.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace plat::res;

const DialogTemplate kAbout = {
    kDlgAbout,
    "About",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    300,
    180,
    {
        {Kind::Picture, kAboutPicture, "", 0, 0, 300, 180, SS_BITMAP},
        {Kind::LText, kAboutTitle, "Title", 7, 100, 286, 12, SS_NOPREFIX},
        {Kind::LText, kAboutCopyright, "Copyright", 7, 112, 286, 12},
        {Kind::LText, kAboutAccount, "Licence", 7, 124, 286, 12},
        {Kind::PushButton, kAboutLicenses, "Licenses", 188, 159, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 243, 159, 50, 14, WS_TABSTOP},
    },
};

// Far smaller than a useful share of a pixel: at 0.0001 even a full channel of 255 would add only
// about 0.03.
constexpr double kMinWeight = 0.0001;

// A weight that counts (the -1 end marker and slivers do not).
double Counted(double w) {
    // The marker must become 0 before weights are multiplied: two -1 values would give +1 and add
    // a whole pixel where there is no overlap.
    return w > kMinWeight ? w : 0.0;
}

// Writes each '&' twice, so a static control that reads '&' as a shortcut mark shows one: "A&B"
// becomes "A&&B". Null gives an empty string.
std::string Doubled(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '&') out += '&';
    }
    return out;
}

// Latin-1 both ways keeps every byte of the Windows-1252 text; Qt escapes & < > and ".
std::string HtmlEscape(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
        .toHtmlEscaped()
        .toLatin1()
        .toStdString();
}

// The logo images, loaded once per run (never freed: they may outlive the application).
QPixmap Logo(int id) {
    // QPixmap shares its data between copies, so handing out the cached image by value costs
    // little.
    static auto* cache = new std::map<int, QPixmap>();
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
    QPixmap image = LoadImage(id);
    if (image.isNull()) {
        // A program without its own logo still gets a dark plate for the white texts.
        image = QPixmap(400, 240);
        image.fill(QColor(32, 48, 96));
    }
    // The plate is cached under the id as well, so a missing image is looked up once and not at
    // each opening of the box.
    cache->emplace(id, image);
    return image;
}

// Copies a Qt image into the scaler's block, swapping red and blue because RGB888 stores red first
// and Dib24 blue first. Both sides pad their rows, so each row start is taken from constScanLine
// and Stride and not from width * 3.
Dib24 FromImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Dib24 dib = Dib_New24(rgb.width(), rgb.height());
    for (int y = 0; y < dib.height; ++y) {
        const uint8_t* in = rgb.constScanLine(y);
        uint8_t* out = dib.bits.data() + static_cast<size_t>(y) * dib.Stride();
        for (int x = 0; x < dib.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

// The reverse of FromImage, with the same red and blue swap. The QImage owns its pixels, so the
// block may go away afterwards.
QImage ToImage(const Dib24& dib) {
    QImage image(dib.width, dib.height, QImage::Format_RGB888);
    for (int y = 0; y < dib.height; ++y) {
        const uint8_t* in = dib.bits.data() + static_cast<size_t>(y) * dib.Stride();
        uint8_t* out = image.scanLine(y);
        for (int x = 0; x < dib.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return image;
}

// Cuts the fraction off, so 99.7 becomes 99. The clamp comes first because rounding in the weights
// can push a sum slightly past 255, and converting an out-of-range double to an integer type is
// undefined.
uint8_t Truncated(double sum) {
    return static_cast<uint8_t>(std::clamp(sum, 0.0, 255.0));
}

// One component of the licences page.
struct Component {
    // The table's strings go into the page without escaping, so they must be valid HTML as
    // written; a name with '&' or '<' would need its entity here.
    const char* name;
    const char* home;
    const char* licence;
    const char* licence_url;
    const char* package;  // the Debian package whose copyright file holds the text
    bool research_too;    // also in the capital-changes program
};

const Component kComponents[] = {
    {"Qt", "https://www.qt.io/", "GNU Lesser General Public License 3",
     "https://www.gnu.org/licenses/lgpl-3.0.html", "libqt6core6", true},
    {"Expat", "https://libexpat.github.io/", "MIT License", "https://opensource.org/licenses/MIT",
     "libexpat1", true},
    {"libcurl", "https://curl.se/", "curl License (MIT style)",
     "https://curl.se/docs/copyright.html", "libcurl4", true},
    {"libxlsxwriter", "https://libxlsxwriter.github.io/", "FreeBSD License",
     "https://opensource.org/licenses/BSD-2-Clause", "libxlsxwriter4", false},
    {"zlib, minizip", "https://zlib.net/", "Zlib License", "https://zlib.net/zlib_license.html",
     "zlib1g", false},
    {"OpenSSL", "https://www.openssl.org/", "Apache License 2.0",
     "https://www.apache.org/licenses/LICENSE-2.0", "libssl3", true},
    {"readerwriterqueue", "https://github.com/cameron314/readerwriterqueue",
     "Simplified BSD License", "https://opensource.org/licenses/BSD-2-Clause",
     "libreaderwriterqueue-dev", false},
    {"qpdf", "https://qpdf.sourceforge.io/", "Apache License 2.0",
     "https://www.apache.org/licenses/LICENSE-2.0", "libqpdf29", false},
    {"Intel Decimal Floating-Point Math Library",
     "https://www.intel.com/content/www/us/en/developer/articles/tool/"
     "intel-decimal-floating-point-math-library.html",
     "BSD 3-Clause License", "https://opensource.org/licenses/BSD-3-Clause", "libintelrdfpmath-dev",
     false},
    {"libcsv", "https://github.com/rgamble/libcsv", "GNU Lesser General Public License 2.1",
     "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html", "libcsv3", false},
};

// The licence text as installed with the package (at most 256 KB), or empty.
std::string InstalledLicence(const char* package) {
    std::ifstream in(std::string("/usr/share/doc/") + package + "/copyright", std::ios::binary);
    if (!in) return {};
    // The buffer has the full limit from the start; a shorter file ends the read early, and gcount
    // then gives the true length to cut to. A longer file is cut at 262144 bytes.
    std::string text(256 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return Text_Utf8ToAnsi(text.c_str());
}

}  // namespace

void About_RegisterResources() {
    Register(kAbout);
}

// Every block of the scaler is made here, so bits holds Stride() * height bytes, row padding
// included. A width of 10 gives 30 bytes of pixels and a stride of 32. When either side is 0, bits
// is empty.
Dib24 Dib_New24(int width, int height) {
    Dib24 dib;
    dib.width = std::max(0, width);
    dib.height = std::max(0, height);
    dib.bits.assign(static_cast<size_t>(dib.Stride()) * dib.height, 0);
    return dib;
}

// Works in whole units, so no rounding builds up along the axis. For 3 source pixels to 2 targets
// a source pixel spans 2 units and a target 3: the entries are coarse 0 with 2/3 and 0, coarse 0
// with 1/3 and 1/3, coarse 1 with 2/3 and -1. Each target's shares add up to 1.
std::vector<ResampleWeight> Resample_Weights(int source, int target) {
    std::vector<ResampleWeight> weights;
    if (source < 1 || target < 1) return weights;
    // On one scale a source pixel spans target units and a target pixel source units; walk the
    // finer grid's pixels through the coarser one's.
    const bool reducing = target <= source;
    const long fine_count = reducing ? source : target;
    const long fine_span = reducing ? target : source;
    const long coarse_span = reducing ? source : target;
    // A target pixel spans source units in both directions of scaling, so the same divisor turns
    // an overlap into a share of the target pixel.
    const double target_span = source;
    weights.reserve(static_cast<size_t>(fine_count));
    long coarse = 0;
    long offset = 0;  // where the fine pixel starts inside the coarse one
    for (long i = 0; i < fine_count; ++i) {
        ResampleWeight w;
        w.coarse = static_cast<int>(coarse);
        const long end = offset + fine_span;
        if (end < coarse_span) {
            w.w0 = fine_span / target_span;
            w.w1 = 0;
            offset = end;
        } else if (end == coarse_span) {
            w.w0 = fine_span / target_span;
            w.w1 = -1;
            ++coarse;
            offset = 0;
        } else {
            // The pixel straddles a border. As a fine pixel is no wider than a coarse one, it can
            // touch at most two of them, which is why two weights are enough.
            w.w0 = (coarse_span - offset) / target_span;
            w.w1 = (end - coarse_span) / target_span;
            ++coarse;
            offset = end - coarse_span;
        }
        weights.push_back(w);
    }
    return weights;
}

// Goes through the source pixels and spreads each over the up to four targets it overlaps. Neither
// side may be larger than the source's: only then do the weight lists have one entry per source
// pixel, as the loops index them. An empty source or target gives back the zero-filled block.
Dib24 Resample_Reduce(const Dib24& source, int width, int height) {
    Dib24 out = Dib_New24(width, height);
    if (out.width == 0 || out.height == 0 || source.width == 0 || source.height == 0) return out;
    const std::vector<ResampleWeight> wx = Resample_Weights(source.width, out.width);
    const std::vector<ResampleWeight> wy = Resample_Weights(source.height, out.height);
    // The sums stay in double until all shares are in; truncating each share on its own would
    // darken the result.
    std::vector<double> sums(static_cast<size_t>(out.width) * out.height * 3, 0.0);
    auto add = [&](int tx, int ty, const uint8_t* pixel, double weight) {
        // The neighbour at coarse + 1 may lie past the last column or row, so the bounds are
        // tested here once for all four calls.
        if (weight <= 0 || tx >= out.width || ty >= out.height) return;
        double* sum = &sums[(static_cast<size_t>(ty) * out.width + tx) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += pixel[c] * weight;
    };
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.bits.data() + static_cast<size_t>(y) * source.Stride();
        const double y0 = Counted(wy[y].w0);
        const double y1 = Counted(wy[y].w1);
        for (int x = 0; x < source.width; ++x) {
            const uint8_t* pixel = row + 3 * x;
            const double x0 = Counted(wx[x].w0);
            const double x1 = Counted(wx[x].w1);
            add(wx[x].coarse, wy[y].coarse, pixel, x0 * y0);
            add(wx[x].coarse + 1, wy[y].coarse, pixel, x1 * y0);
            add(wx[x].coarse, wy[y].coarse + 1, pixel, x0 * y1);
            add(wx[x].coarse + 1, wy[y].coarse + 1, pixel, x1 * y1);
        }
    }
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.bits.data() + static_cast<size_t>(y) * out.Stride();
        // Runs over width * 3 channel bytes and not the stride, so the padding keeps its zeros.
        for (int x = 0; x < out.width * 3; ++x)
            row[x] = Truncated(sums[static_cast<size_t>(y) * out.width * 3 + x]);
    }
    return out;
}

// Goes through the target pixels and gathers each from the one, two or four source pixels under
// it. Neither side may be smaller than the source's, since the weight lists are indexed by target
// pixel here. For 2 columns to 3, the middle column is half of each source column and the outer
// ones are plain copies.
Dib24 Resample_Enlarge(const Dib24& source, int width, int height) {
    Dib24 out = Dib_New24(width, height);
    if (out.width == 0 || out.height == 0 || source.width == 0 || source.height == 0) return out;
    const std::vector<ResampleWeight> wx = Resample_Weights(source.width, out.width);
    const std::vector<ResampleWeight> wy = Resample_Weights(source.height, out.height);
    auto pixel = [&](int sx, int sy) {
        return source.bits.data() + static_cast<size_t>(sy) * source.Stride() + 3 * sx;
    };
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.bits.data() + static_cast<size_t>(y) * out.Stride();
        const int sy = wy[y].coarse;
        const double y0 = Counted(wy[y].w0);
        // The last source row has no row below it. Dropping the second weight keeps pixel() from
        // reading past the block, and the columns are guarded the same way.
        const double y1 = sy + 1 < source.height ? Counted(wy[y].w1) : 0.0;
        for (int x = 0; x < out.width; ++x) {
            const int sx = wx[x].coarse;
            const double x0 = Counted(wx[x].w0);
            const double x1 = sx + 1 < source.width ? Counted(wx[x].w1) : 0.0;
            for (int c = 0; c < 3; ++c) {
                double sum = pixel(sx, sy)[c] * x0 * y0;
                if (x1 > 0) sum += pixel(sx + 1, sy)[c] * x1 * y0;
                if (y1 > 0) sum += pixel(sx, sy + 1)[c] * x0 * y1;
                if (x1 > 0 && y1 > 0) sum += pixel(sx + 1, sy + 1)[c] * x1 * y1;
                row[3 * x + c] = Truncated(sum);
            }
        }
    }
    return out;
}

CAbout::CAbout(QWidget* parent) : CControlDialog(kDlgAbout, parent) {
    // Done here so that the template is registered before Run shows the dialog.
    About_RegisterResources();
}

CAbout::~CAbout() = default;

plat::ColorRef CAbout::BackColor(int kind) {
    switch (kind) {
        case 0:
            return 0xFEF0E5;
        case 1:
            return 0xE5E3FF;
        case 2:
            return 0xF2FEE4;
        default:
            return 0xFDE7F2;
    }
}

std::string CAbout::AccountLine() {
    return Doubled(Account_GetCompany()) + " (" + Account_GetCode() + ")";
}

std::string CAbout::TitleText() {
    // __DATE__ is fixed when this source file is compiled, so the date shown is that of its last
    // compilation, not of the last link.
    return std::string(Appl_GetProductName()) + " " + Appl_GetVersion(1) + " (" + __DATE__ + ")";
}

QPixmap CAbout::ScaleBitmap(const QPixmap& bitmap) {
    if (bitmap.isNull()) return bitmap;
    const int width = Dpi_Scale(bitmap.width());
    const int height = Dpi_Scale(bitmap.height());
    const Dib24 source = FromImage(bitmap.toImage());
    // Both sides go through the same Dpi_Scale, so they grow or shrink together and one routine
    // fits both axes. An unchanged size takes the reducing path, where each weight is exactly 1
    // and the pixels come out as they went in.
    const bool larger = width > source.width || height > source.height;
    const Dib24 scaled =
        larger ? Resample_Enlarge(source, width, height) : Resample_Reduce(source, width, height);
    return QPixmap::fromImage(ToImage(scaled));
}

void CAbout::DoDataExchange() {
    Bind(picture_, kAboutPicture);
    Bind(title_, kAboutTitle);
    Bind(copyright_, kAboutCopyright);
    Bind(account_, kAboutAccount);
    Bind(ok_, IDOK);
    Bind(licenses_, kAboutLicenses);
}

bool CAbout::OnInitDialog() {
    SetCaption(Appl_GetProductName());
    CControlDialog::OnInitDialog();
    QWidget* window = widget();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, plat::FromColorRef(BackColor(Appl_GetKind())));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    title_.SetText(TitleText().c_str());
    copyright_.SetText(Doubled(Appl_GetCopyright()).c_str());
    account_.SetText(AccountLine().c_str());
    for (CControlStatic* text : {&title_, &copyright_, &account_}) {
        // Changes only the weight of the control's own font, so its face and size stay.
        QFont font = text->Window().Font();
        font.setWeight(QFont::Bold);
        text->Window().SetFont(font);
        text->SetColors(0xFFFFFF, plat::kDefaultColor);
    }

    const QPixmap logo = ScaleBitmap(Logo(bitmap_id_));
    // The scaled logo decides the size of the whole dialog: the picture covers it from corner to
    // corner, and the buttons and texts below are placed from its width and height.
    picture_.SetImage(logo);
    picture_.Window().Move(0, 0, logo.width(), logo.height());
    window->setFixedSize(logo.width(), logo.height());

    const int width = logo.width();
    const int height = logo.height();
    // The button sizes are read before anything moves, as they still come from the template.
    // Licenses takes the width of OK but keeps its own height.
    const QRect ok = ok_.Window().Rect();
    const int button_w = ok.width();
    const int button_h = licenses_.Window().Rect().height();
    const int ok_x = width - Dpi_DialogUnitsToPixelsX(7) - button_w;
    const int ok_y = height - Dpi_DialogUnitsToPixelsY(7) - ok.height();
    ok_.Window().Move(ok_x, ok_y, button_w, ok.height());
    licenses_.Window().Move(ok_x - Dpi_DialogUnitsToPixelsX(5) - button_w, ok_y, button_w,
                            button_h);
    const int left = Dpi_DialogUnitsToPixelsX(7);
    const int text_w = width - 2 * left;
    const int line = ok_y - Dpi_DialogUnitsToPixelsY(7);
    const int text_h = button_h * 3 / 2;
    title_.Window().Move(left, line - 4 * button_h, text_w, text_h);
    copyright_.Window().Move(left, line - 3 * button_h, text_w, text_h);
    account_.Window().Move(left, line - button_h * 3 / 2, text_w, text_h);
    // The picture fills the dialog, so texts and buttons are lifted above it; otherwise it could
    // hide them and take their clicks.
    for (CControlStatic* text : {&title_, &copyright_, &account_}) text->widget()->raise();
    ok_.widget()->raise();
    licenses_.widget()->raise();

    if (seconds_ > 0) SetTimer(1, seconds_ * 1000);
    // Enter closes the box: OK has the focus (a focused button is the one Enter presses),
    // drawn as the keyboard's focus.
    ok_.widget()->setFocus(Qt::TabFocusReason);
    return false;
}

bool CAbout::OnCommand(int id, int code) {
    if (id == kAboutLicenses) {
        OnLicenses();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CAbout::OnTimer(int id) {
    if (id != 1) return;
    // Stopped before the dialog ends, so the timer can't fire a second time while it closes.
    KillTimer(1);
    EndDialog(IDOK);
}

int CAbout::Run(int bitmap_id, int seconds) {
    // Both values must be set before DoModal, because OnInitDialog reads them to pick the logo and
    // to start the timer.
    bitmap_id_ = bitmap_id;
    seconds_ = seconds;
    (void)DoModal();
    return 0;
}

std::string CAbout::LicensesHtml() {
    const bool research = Appl_GetKind() == 2;
    std::string page =
        "<html><head><style>a { text-decoration: none; color: #c44; } p { margin-bottom: "
        "1.25em; } pre.licence { border: 1px solid #999; background-color: #eee; padding: "
        "4px; }</style></head><body><font face=\"sans-serif\" size=\"-1\">"
        "<h2>Licenses and Copyrights</h2><p>QMK Systems uses open-source software in ";
    page += HtmlEscape(Appl_GetShortName());
    page += ". These are the components, each with its license:</p><ul>";
    for (const Component& c : kComponents) {
        if (research && !c.research_too) continue;
        page += std::string("<li><a href=\"") + c.home + "\">" + c.name + "</a> (<a href=\"" +
                c.licence_url + "\">" + c.licence + "</a>)</li>";
    }
    page += "</ul><p>Except as noted, ";
    page += HtmlEscape(Appl_GetProductName());
    page += " is ";
    page += HtmlEscape(Appl_GetCopyright());
    page += std::string(" Please send questions about these licenses to <a href=\"mailto:") +
            kSupportMail + "\">" + kSupportMail + "</a>.</p>";
    for (const Component& c : kComponents) {
        if (research && !c.research_too) continue;
        page += std::string("<hr/><h3>") + c.name + "</h3>";
        const std::string text = InstalledLicence(c.package);
        if (text.empty())
            page += std::string("<p>The license text is at <a href=\"") + c.licence_url + "\">" +
                    c.licence_url + "</a>.</p>";
        else
            page += "<pre class=\"licence\">" + HtmlEscape(text) + "</pre>";
    }
    page += "</font></body></html>";
    return page;
}

void CAbout::OnLicenses() {
    const std::string page = LicensesHtml();
    CBrowser browser(widget());
    (void)browser.Run(Appl_GetShortName(), nullptr, page.c_str(), nullptr);
}
