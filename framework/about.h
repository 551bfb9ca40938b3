// CAbout: the About box (template 20100). The program's logo, scaled to the screen, fills the
// dialog; the title with version and build date, the copyright and the account line are
// written over it in white; "Licenses" shows the components the program is built with. The
// background colour tells the programs apart.
//
// The logo is scaled by area averaging on 24-bit pixel rows padded to 4 bytes (blue, green,
// red per pixel, top row first): every target pixel is the overlap-weighted mean of the source
// pixels it covers, each channel truncated to an integer.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"
#include "platform/ui/wnd.h"

#include <cstdint>
#include <string>
#include <vector>

class QPixmap;

inline constexpr int kDlgAbout = 20100;
inline constexpr int kAboutPicture = 20101;
inline constexpr int kAboutTitle = 20102;
inline constexpr int kAboutCopyright = 20103;
inline constexpr int kAboutAccount = 20104;
inline constexpr int kAboutLicenses = 20105;
// The logo image the About command shows.
inline constexpr int kAboutLogo = 25050;

// A 24-bit pixel block: rows padded to a multiple of 4 bytes.
struct Dib24 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
    // Bytes per row.
    int Stride() const { return (width * 3 + 3) & ~3; }
};

// A zero-filled block of the size (negative sizes count as 0).
Dib24 Dib_New24(int width, int height);

// One pixel of the finer grid of an axis: the coarse pixel it starts in and its weights for
// that one (w0) and the next (w1), each its overlap divided by the target pixel's span; w1 is
// -1 when the pixel ends exactly where the coarse pixel ends, 0 when it lies inside it.
struct ResampleWeight {
    int coarse = 0;
    double w0 = 0;
    double w1 = 0;
};

// The weights of the finer grid of an axis of source pixels scaled to target pixels (the
// source when reducing, the target when enlarging); empty for a size below 1.
std::vector<ResampleWeight> Resample_Weights(int source, int target);

// Area-averaging scale of the block to a smaller (or equal) size in both directions.
Dib24 Resample_Reduce(const Dib24& source, int width, int height);
// Area-averaging scale of the block to a larger size in both directions.
Dib24 Resample_Enlarge(const Dib24& source, int width, int height);

class CAbout : public CControlDialog {
public:
    explicit CAbout(QWidget* parent = nullptr);
    ~CAbout() override;

    // Shows the dialog with the logo image bitmap_id modally; with seconds above 0 it ends
    // itself as with OK after that time. 0.
    int Run(int bitmap_id, int seconds);

    // The logo at the dpi-scaled size (each side through Dpi_Scale).
    static QPixmap ScaleBitmap(const QPixmap& bitmap);

    // The background colour of a program kind.
    static plat::ColorRef BackColor(int kind);

    // The licences page of the running program (Windows-1252, as the browser dialog takes it);
    // the licence texts come from the installed packages' copyright files.
    static std::string LicensesHtml();

    // The account's company name ('&' doubled) and its code in parentheses.
    static std::string AccountLine();

    // "%s %s (%s)": product name, version text 1 and the build date ("May 14 2026").
    static std::string TitleText();

    std::string DebugName() const override { return "CAbout"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnTimer(int id) override;

private:
    void OnLicenses();

    plat::StaticCtl picture_;
    CControlStatic title_;
    CControlStatic copyright_;
    CControlStatic account_;
    CControlButton ok_;
    CControlButton licenses_;
    int bitmap_id_ = kAboutLogo;
    int seconds_ = 0;
};

// Registers the template; the dialog calls it itself (again is harmless).
void About_RegisterResources();
