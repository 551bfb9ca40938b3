// Fonts and DPI scaling: the arithmetic of the three factors, the registry's text scale, the
// zoom names, the shared fonts, CControlFont and the re-layout helper CSetDPI.
#include "framework/dpi.h"
#include "foundation/registry.h"
#include "framework/control_font.h"
#include "framework/set_dpi.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <cstring>

using namespace plat::res;

namespace {

// Sizes are rounded by adding 0.5 and truncating: 100 x 1.5 x 1.25 = 187.5 gives 188. For negative
// font heights the same step goes toward zero: -12 x 1.25 + 0.5 = -14.5 gives -14.
TEST(Dpi, ThreeFactorsMultiplyIntoEverySize) {
    struct Row {
        int dpi, percent;
        double user;
        int scale100, dialog_dpi, font_minus12;
    } rows[] = {
        {96, 100, 1.0, 100, 96, -11},  // -12 x 1.0 + 0.5 truncates toward zero
        {144, 125, 1.0, 188, 180, -14},
        {96, 100, 1.5, 150, 144, -17},
        {120, 100, 1.0, 125, 120, -11},
        {96, 150, 1.0, 150, 144, -17},
        {96, 100, 1.25, 125, 120, -14},
        {144, 110, 1.5, 248, 237, -19},  // 110% x 144 = 158.4, truncated, then x 1.5
    };
    for (const Row& r : rows) {
        qmk_test::SetDpiState(r.dpi, r.percent, r.user);
        EXPECT_EQ(Dpi_Scale(100), r.scale100) << r.dpi << " dpi " << r.percent << "% x" << r.user;
        EXPECT_EQ(Dpi_GetDialogDpi(nullptr), r.dialog_dpi) << r.dpi << " " << r.percent;
        // The screen dpi does not enter the font height, just the text and user scales: the 120
        // dpi row gives the same -11 as the 96 dpi row.
        EXPECT_EQ(Dpi_ScaleFontHeight(-12), r.font_minus12) << r.dpi << " " << r.percent;
    }
}

TEST(Dpi, TextScaleComesFromTheRegistryClampedOnce) {
    const char* key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility";
    struct Row {
        const char* value;
        float scale;
    } rows[] = {{nullptr, 1.0f}, {"125", 1.25f}, {"30", 0.5f}, {"500", 4.0f}, {"abc", 1.0f}};
    // Percentages are held between 0.5 and 4.0, so 30 and 500 land on the bounds. Text that is no
    // number counts like a missing value, 1.0, and not like the lower bound.
    for (const Row& r : rows) {
        if (r.value)
            ASSERT_EQ(Reg_SetValue(key, "TextScaleFactor", r.value), 1);
        else
            Reg_DeleteValue(key, "TextScaleFactor");
        // The -1 drops the cached text scale; without it the later rows would still see the first
        // row's value.
        qmk_test::SetDpiState(96, -1, 1.0);
        EXPECT_FLOAT_EQ(Dpi_GetTextScale(), r.scale) << (r.value ? r.value : "absent");
    }
    // No reset this time, so the 1.0 cached from the "abc" row still stands although the registry
    // now says 200.
    ASSERT_EQ(Reg_SetValue(key, "TextScaleFactor", "200"), 1);
    EXPECT_FLOAT_EQ(Dpi_GetTextScale(), 1.0f) << "read once per process";
}

// The bound itself is refused. A refused value is ignored, not clamped, so the previous scale
// stays.
TEST(Dpi, UserScaleAboveOneTenthOnly) {
    qmk_test::SetDpiState(96, 100, 1.0);
    Dpi_SetUserScale(0.1);
    EXPECT_EQ(Dpi_GetUserScale(), 1.0);
    Dpi_SetUserScale(-2);
    EXPECT_EQ(Dpi_GetUserScale(), 1.0);
    Dpi_SetUserScale(0.11);
    EXPECT_EQ(Dpi_GetUserScale(), 0.11);
}

TEST(Dpi, ScreenDpiIsReadOnceFromTheScreen) {
    qmk_test::SetDpiState(-1, 100, 1.0);
    EXPECT_EQ(Dpi_GetLogPixels(nullptr), 96) << "the offscreen screen";
    EXPECT_EQ(Dpi_GetColorBits(nullptr), 32);
}

// A scale takes the name of the step at or below it, so 1.4999 is still "125%"; below 1.0 the name
// is "100%" and above 2.0 it is "200%".
TEST(Dpi, ZoomNames) {
    struct Row {
        double scale;
        const char* name;
    } rows[] = {{0.5, "100%"},  {1.2499, "100%"}, {1.25, "125%"}, {1.4999, "125%"}, {1.5, "150%"},
                {1.75, "175%"}, {1.9999, "175%"}, {2.0, "200%"},  {3.0, "200%"}};
    for (const Row& r : rows) EXPECT_STREQ(Dpi_GetZoomName(r.scale), r.name) << r.scale;
    struct Parse {
        const char* text;
        double scale;
    } parses[] = {{"100%", 1.0}, {"125%", 1.25}, {"150%", 1.5}, {"175%", 1.75},
                  {"200%", 2.0}, {"125 %", 1.0}, {"", 1.0},     {nullptr, 1.0}};
    // Parsing wants the exact name: "125 %" with a space falls back to 1.0, just as empty and null
    // do.
    for (const Parse& p : parses)
        EXPECT_EQ(Dpi_ParseZoomName(p.text), p.scale) << (p.text ? p.text : "null");
    int n = 0;
    // The list ends with a null pointer. Entry n stands for 1.0 + 0.25 x n, so five entries run
    // from 100% to 200%.
    for (const char* const* p = Dpi_GetZoomNames(); *p; ++p, ++n)
        EXPECT_EQ(Dpi_ParseZoomName(*p), n == 0 ? 1.0 : 1.0 + 0.25 * n) << *p;
    EXPECT_EQ(n, 5);
}

TEST(Dpi, BeforeAnyLayoutTheLayoutHelpersMultiplyByMinusOne) {
    qmk_test::SetDpiState(96, 100, 1.0);
    EXPECT_EQ(Dpi_StretchX(10), -9);
    EXPECT_EQ(Dpi_StretchY(3), -2);
    EXPECT_EQ(Dpi_DialogUnitsToPixelsX(8), -7);
    EXPECT_EQ(Dpi_DialogUnitsToPixelsY(0), 0);
}

TEST(Dpi, DialogFaceByOsKind) {
    struct Row {
        int kind;
        const char* face;
    } rows[] = {{207, "Tahoma"},
                {208, "Tahoma"},
                {209, "Segoe UI"},
                {213, "Segoe UI"},
                {214, "Segoe UI Variable Text"},
                {206, "MS Shell Dlg 2"},
                {203, "MS Shell Dlg 2"},
                {400, "MS Shell Dlg 2"}};
    for (const Row& r : rows) EXPECT_STREQ(Dpi_GetDialogFaceNameOf(r.kind), r.face) << r.kind;
    EXPECT_STREQ(Dpi_GetDialogFaceName(), "MS Shell Dlg 2") << "Linux is none of them";
}

// Unlike Dpi_ScaleFontHeight, these sizes do follow the screen dpi: at 144 dpi and 125%, -12 x
// 1.875 + 0.5 = -22, a font of 22 pixels.
TEST(Dpi, SharedFontsKeepTheScaleOfTheirBirth) {
    struct Row {
        int dpi, percent, px;
    } rows[] = {{96, 100, 11}, {144, 125, 22}, {120, 100, 14}};
    for (const Row& r : rows) {
        qmk_test::SetDpiState(r.dpi, r.percent, 1.0);
        EXPECT_EQ(Dpi_GetDialogFont().pixelSize(), r.px) << r.dpi << " " << r.percent;
        EXPECT_EQ(Dpi_GetSymbolFont().pixelSize(), r.px);
        Dpi_SetUserScale(2.0);
        EXPECT_EQ(Dpi_GetDialogFont().pixelSize(), r.px) << "made once, never rebuilt";
    }
}

TEST(ControlFont, SharedFontPointFontAndWeight) {
    qmk_test::SetDpiState(96, 100, 1.0);
    QLabel label;
    CControlFont font;
    // Size 0, no face and weight -1 ask for nothing special, so the label gets the shared font and
    // the holder keeps none of its own.
    EXPECT_EQ(font.Apply(&label, 0, nullptr, -1), 0);
    EXPECT_EQ(label.font(), Dpi_GetDialogFont());
    EXPECT_FALSE(font.Owned().has_value()) << "the shared font is not the holder's";
    font.Apply(&label, 100, "Courier New", -1);
    // The size is in tenths of a point: 100 is 10 points, and 10 x 96 / 72 = 13.3 gives 13 pixels.
    EXPECT_EQ(label.font().pixelSize(), 13);
    // QFontInfo reports the font really in use after substitution, whereas label.font() would just
    // repeat the requested "Courier New".
    EXPECT_EQ(QFontInfo(label.font()).family(), "Liberation Mono");
    EXPECT_TRUE(font.Owned().has_value());
    font.Apply(&label, 0, nullptr, 700);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.font().pixelSize(), Dpi_GetDialogFont().pixelSize());
    EXPECT_EQ(font.Apply(nullptr, 0, nullptr, -1), 0);
}

// Sizes and positions are in dialog units, so the pixel size of the 200 x 60 form depends on the
// font it is laid out with.
const DialogTemplate kForm = {19000,
                              "Form",
                              WS_CHILD | DS_SETFONT,
                              {"MS Shell Dlg", 8},
                              200,
                              60,
                              {{Kind::LText, IDC_STATIC, "Date of Death:", 5, 5, 60, 10},
                               {Kind::EditText, 19001, "", 70, 5, 60, 12, WS_TABSTOP},
                               {Kind::CheckBox, 19002, "Alternate date", 5, 20, 80, 10, WS_TABSTOP},
                               {Kind::DefPush, IDOK, "OK", 145, 40, 50, 14, WS_TABSTOP}}};

TEST(SetDpi, AttachLaysOutForTheDpiAndRecordsTheStretch) {
    struct Row {
        int dpi;
        int px;
    } rows[] = {{96, 12}, {180, 23}, {144, 18}, {120, 15}};
    // The expected font is an eighth of the dpi, rounded: 180 / 8 = 22.5 gives 23 pixels.
    for (const Row& r : rows) {
        qmk_test::SetDpiState(96, 100, 1.0);
        QWidget window;
        // The window is first built with the template's font at 96 dpi; its size then is the "old"
        // side of the stretch that Attach records.
        const QFont template_font = plat::DialogBuilder::TemplateFont(kForm, 96);
        plat::DialogBuilder::Build(&window, kForm, template_font);
        const QSize before = window.size();
        CSetDPI set_dpi;
        set_dpi.Attach(&window, &kForm, r.dpi);
        ASSERT_TRUE(set_dpi.CreatedFont().has_value());
        EXPECT_EQ(set_dpi.CreatedFont()->pixelSize(), r.px) << r.dpi << " dpi";
        const QFontMetrics m(*set_dpi.CreatedFont());
        // The average letter width, rounded in whole numbers: an advance of 364 for the 52 letters
        // gives 364 / 26 + 1 = 15, halved to 7.
        const int bx =
            (m.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 26 + 1) /
            2;
        const int by = m.height();
        // A horizontal dialog unit is a quarter of that width and a vertical one an eighth of the
        // font height: with bx = 7, 200 units are 350 pixels.
        EXPECT_EQ(window.width(), static_cast<int>(200 * bx * 0.25 + 0.5));
        EXPECT_EQ(Dpi_DialogUnitsToPixelsX(40), static_cast<int>(40 * bx * 0.25 + 0.5));
        EXPECT_EQ(Dpi_DialogUnitsToPixelsY(40), static_cast<int>(40 * by * 0.125 + 0.5));
        EXPECT_EQ(Dpi_StretchX(before.width()), window.width()) << "stretch maps old to new";
        EXPECT_EQ(Dpi_StretchY(before.height()), window.height());
        // The label is left out because it carries the general IDC_STATIC and has no id of its own
        // to be found by.
        for (int id : {19001, 19002, IDOK})
            EXPECT_EQ(plat::Wnd(&window).Item(id).Font().pixelSize(), r.px) << id;
        set_dpi.Detach();
        EXPECT_FALSE(set_dpi.IsAttached());
        EXPECT_EQ(window.font().pixelSize(), template_font.pixelSize()) << "font given back";
        EXPECT_EQ(plat::Wnd(&window).Item(19001).Font().pixelSize(), template_font.pixelSize());
    }
}

TEST(SetDpi, WithoutTheTemplateNothingHappens) {
    qmk_test::SetDpiState(96, 100, 1.0);
    QWidget window;
    window.resize(50, 40);
    CSetDPI set_dpi;
    // This overload takes a template id instead of a pointer. With no template behind the id,
    // Attach must leave the window's size and the recorded layout alone.
    set_dpi.Attach(&window, 987654, 96);
    EXPECT_FALSE(set_dpi.IsAttached());
    EXPECT_EQ(window.size(), QSize(50, 40));
    EXPECT_EQ(Dpi_StretchX(10), -9) << "no layout recorded";
}

}  // namespace
