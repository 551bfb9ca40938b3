// The About box: area-averaging weights and scaling, the logo at the screen's dpi, the texts
// written over it, the programs' colours, the self-closing timer and the licences page.
#include "framework/about.h"

#include "foundation/appl.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include <regex>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

void SetIdentity(int kind) {
    Appl_RegisterFolderAliases();
    ASSERT_EQ(Appl_SetIdentity(kind, "Tolvane", "Tolvane", "9.2.0", "9.2",
                               "Copyright 2026 Smith & Jones", nullptr, "qmk", "QMK Portfolio",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kStatusOk);
}

// One-row bitmap that carries its values in the first byte of each three-byte pixel, so a case can
// be written as a plain list of numbers.
Dib24 Row(const std::vector<int>& blues) {
    Dib24 dib = Dib_New24(static_cast<int>(blues.size()), 1);
    for (size_t i = 0; i < blues.size(); ++i) dib.bits[3 * i] = static_cast<uint8_t>(blues[i]);
    return dib;
}

// Reads the same byte back. Rows are found through Stride and not width * 3, because each row is
// padded.
std::vector<int> Blues(const Dib24& dib, int y = 0) {
    std::vector<int> out;
    for (int x = 0; x < dib.width; ++x)
        out.push_back(dib.bits[static_cast<size_t>(y) * dib.Stride() + 3 * x]);
    return out;
}

// Each entry stands for one pixel of the finer grid: the coarse pixel it starts in, its weight
// there, and its weight in the next one. The last value is 0 when the fine pixel ends inside the
// coarse one and -1 when it ends exactly on its edge. Reducing 3 to 2, the middle pixel gives a
// third to each side, so each coarse pixel collects 2/3 + 1/3 = 1.
TEST(AboutResample, WeightsOfTheFinerGrid) {
    struct Case {
        const char* name;
        int source, target;
        std::vector<ResampleWeight> expected;
    } cases[] = {
        {"reduce 3 to 2", 3, 2, {{0, 2.0 / 3, 0}, {0, 1.0 / 3, 1.0 / 3}, {1, 2.0 / 3, -1}}},
        {"enlarge 2 to 3", 2, 3, {{0, 1, 0}, {0, 0.5, 0.5}, {1, 1, -1}}},
        {"same size", 2, 2, {{0, 1, -1}, {1, 1, -1}}},
        {"reduce 4 to 1", 4, 1, {{0, 0.25, 0}, {0, 0.25, 0}, {0, 0.25, 0}, {0, 0.25, -1}}},
        {"no pixels", 0, 3, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ResampleWeight> got = Resample_Weights(c.source, c.target);
        // Stops before the loop, which indexes expected by the size of got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].coarse, c.expected[i].coarse) << c.name << " pixel " << i;
            // Thirds have no exact binary value, hence a tolerance instead of equality.
            EXPECT_NEAR(got[i].w0, c.expected[i].w0, 1e-12) << c.name << " pixel " << i;
            EXPECT_NEAR(got[i].w1, c.expected[i].w1, 1e-12) << c.name << " pixel " << i;
        }
    }
}

// Expected values are the weighted sums cut to whole numbers: 0 and 255 average to 127.5 and give
// 127. In three into two, the first pixel is 30 * 2/3 + 60 * 1/3 = 40 and the second 60 * 1/3 + 90
// * 2/3 = 80.
TEST(AboutResample, AveragesAndTruncates) {
    struct Case {
        const char* name;
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {"two into one", {0, 255}, 1, {127}},
        {"three into one truncates 4/3", {1, 1, 2}, 1, {1}},
        {"three into two", {30, 60, 90}, 2, {40, 80}},
        {"same size keeps every pixel", {5, 250, 17}, 3, {5, 250, 17}},
        {"two into three", {0, 200}, 3, {0, 100, 200}},
        {"one into two", {77}, 2, {77, 77}},
    };
    for (const Case& c : cases) {
        const Dib24 source = Row(c.source);
        // Equal widths take the reducing path, so the same-size case checks Resample_Reduce only.
        const Dib24 out = c.width > source.width ? Resample_Enlarge(source, c.width, 1)
                                                 : Resample_Reduce(source, c.width, 1);
        EXPECT_EQ(Blues(out), c.expected) << c.name;
    }
}

TEST(AboutResample, BothAxesAtOnce) {
    // 2 x 2 into 1 x 1: the mean of the four.
    Dib24 square = Dib_New24(2, 2);
    const int values[2][2] = {{0, 100}, {200, 255}};
    // Writes the third byte of each pixel, where the cases above use the first, so a resampler
    // that handled one channel alone would fail here.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) square.bits[y * square.Stride() + 3 * x + 2] = values[y][x];
    const Dib24 one = Resample_Reduce(square, 1, 1);
    EXPECT_EQ(one.bits[2], 138);  // 555 / 4 = 138.75
    // 2 x 2 into 3 x 3: the centre is the mean of the four, the corners are kept.
    const Dib24 big = Resample_Enlarge(square, 3, 3);
    EXPECT_EQ(big.bits[2], 0);
    // Row 1, pixel 1, third byte: 12 + 3 + 2 = 17. The mean 138.75 is cut to 138 here as well.
    EXPECT_EQ(big.bits[big.Stride() + 3 + 2], 138);
    EXPECT_EQ(big.bits[2 * big.Stride() + 6 + 2], 255);
    EXPECT_EQ(big.Stride(), 12);  // 9 bytes padded to 12
}

class AboutTest : public testing::Test {
protected:
    void SetUp() override {
        // At 96 dpi the logo keeps its 120 by 80 pixels, which the size checks of the dialog rely
        // on. Setting it before each case also undoes the dpi a previous case of this fixture left
        // behind.
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        QPixmap logo(120, 80);
        logo.fill(QColor(10, 20, 30));
        RegisterImage(kTestLogo, logo);
    }

    // The About box keeps the first image of an id for the run, and other cases show
    // kAboutLogo without registering one: these cases show their own.
    static constexpr int kTestLogo = 25990;
};

// The size follows dpi / 96: at 144 dpi, 120 * 144 / 96 = 180 wide and 80 * 144 / 96 = 120 high.
TEST_F(AboutTest, LogoScalesWithTheDpi) {
    struct Row {
        const char* name;
        int dpi;
        int width, height;
    } rows[] = {{"96 dpi keeps the size", 96, 120, 80},
                {"144 dpi one and a half", 144, 180, 120},
                {"72 dpi smaller", 72, 90, 60}};
    QPixmap logo(120, 80);
    logo.fill(QColor(10, 20, 30));
    for (const Row& row : rows) {
        qmk_test::SetDpiState(row.dpi, 100, 1.0);
        const QPixmap scaled = CAbout::ScaleBitmap(logo);
        EXPECT_EQ(scaled.width(), row.width) << row.name;
        EXPECT_EQ(scaled.height(), row.height) << row.name;
        // The logo is one flat colour, so averaging must return exactly that colour; weights
        // adding up to less than 1 would darken it.
        EXPECT_EQ(scaled.toImage().pixelColor(5, 5), QColor(10, 20, 30)) << row.name;
    }
}

// Kinds 3 and 7 expect the same colour, so a number above the first four still gets a usable
// background.
TEST_F(AboutTest, ColoursOfThePrograms) {
    struct Row {
        int kind;
        plat::ColorRef expected;
    } rows[] = {{0, 0xFEF0E5}, {1, 0xE5E3FF}, {2, 0xF2FEE4}, {3, 0xFDE7F2}, {7, 0xFDE7F2}};
    for (const Row& row : rows) EXPECT_EQ(CAbout::BackColor(row.kind), row.expected) << row.kind;
}

TEST_F(AboutTest, DialogShowsTextsOverTheLogo) {
    SetIdentity(kApplBasis);
    // Registered before Run, because Run blocks until the box closes; the checks therefore execute
    // inside the modal loop, and the click on OK at their end lets Run return.
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Tolvane");
        const std::string title = c.item(kAboutTitle).text();
        // The date is matched by form only, since it varies: a three-letter month, a day whose
        // first place may be a space, and a four-digit year.
        EXPECT_TRUE(
            std::regex_match(title, std::regex(R"(Tolvane 9\.2 \([A-Z][a-z]{2} [ 0-9]\d \d{4}\))")))
            << title;
        // The ampersand is doubled because a single one in a dialog text marks an access key.
        EXPECT_EQ(c.item(kAboutCopyright).text(), "Copyright 2026 Smith && Jones");
        // The value the colour table above expects for kind 1.
        EXPECT_EQ(plat::ToColorRef(c.window->palette().color(QPalette::Window)), 0xE5E3FF);
        for (int id : {kAboutTitle, kAboutCopyright, kAboutAccount}) {
            QWidget* text = c.item(id).widget();
            EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::white)) << id;
            EXPECT_TRUE(text->font().bold()) << id;
        }
        // The dialog is the logo's size; OK sits in the bottom right corner, Licenses left of it.
        auto* picture = qobject_cast<QLabel*>(c.item(kAboutPicture).widget());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().size(), QSize(120, 80));
        EXPECT_EQ(c.window->size(), QSize(120, 80));
        const QRect ok = c.item(IDOK).widget()->geometry();
        const QRect lic = c.item(kAboutLicenses).widget()->geometry();
        // QRect::right() is the last column inside the rectangle, so in a window 120 wide the
        // highest value that passes is 119. The same holds for bottom() and the height of 80.
        EXPECT_LT(ok.right(), 120);
        EXPECT_LT(ok.bottom(), 80);
        EXPECT_EQ(lic.width(), ok.width());
        EXPECT_LT(lic.right(), ok.left());
        EXPECT_EQ(lic.top(), ok.top());
        EXPECT_LT(c.item(kAboutTitle).widget()->geometry().top(),
                  c.item(kAboutCopyright).widget()->geometry().top());
        c.item(IDOK).click();
    });
    EXPECT_EQ(CAbout().Run(kTestLogo, 0), 0);
    // Catches what the harness recorded by itself during the run, such as a modal window no case
    // expected.
    EXPECT_TRUE(test::TakeFailures().empty());
}

// Return goes to whichever widget has the focus, not to OK by its id. If Licenses had taken the
// focus, the key would open the browser instead of closing the box.
TEST_F(AboutTest, EnterClosesTheBoxFromTheFocusedOk) {
    SetIdentity(kApplChanges);
    test::ExpectModal([](test::ModalCtx& c) {
        QWidget* ok = c.item(IDOK).widget();
        EXPECT_EQ(c.window->focusWidget(), ok) << "OK has the focus when the box opens";
        // No browser may open: an unexpected modal window fails the test.
        test::Probe(c.window->focusWidget()).key(Qt::Key_Return);
    });
    EXPECT_EQ(CAbout().Run(kTestLogo, 0), 0);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AboutTest, ClosesItselfAfterItsSeconds) {
    SetIdentity(kApplEstate);
    // Longer than the 3000 ms allowed below, so a box that never closes is still ended and the
    // case fails instead of hanging.
    test::SetWatchdogMs(4000);
    bool shown = false;
    // The handler leaves the box open, so only its own timer can end Run. Capturing shown by
    // reference works because Run returns before the variable goes away.
    test::ExpectModal([&](test::ModalCtx&) { shown = true; });  // the user does nothing
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CAbout().Run(kTestLogo, 1), 0);
    EXPECT_TRUE(shown);
    // The box is given one second; 100 ms of slack below allows for a timer that fires slightly
    // early, and the wide upper bound for a slow machine.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(test::TakeFailures().empty());  // not ended by the watchdog
}

TEST_F(AboutTest, LicensesOfTheValuationProgram) {
    SetIdentity(kApplEstate);
    // The page depends on the identity, which must be set first. Finding the closing tags shows
    // that the page was built to its end.
    const std::string page = CAbout::LicensesHtml();
    for (const char* part :
         {"<h2>Licenses and Copyrights</h2>", ">libxlsxwriter</a>", ">Expat</a>", ">qpdf</a>",
          ">libcsv</a>", "Copyright 2026 Smith &amp; Jones", "</font></body></html>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    test::ExpectModal([](test::ModalCtx& c) {
        // The browser opens modally from within the click on Licenses, so its handler has to be
        // registered before that click. Once the browser has ended, the click returns and OK can
        // close the box.
        test::ExpectModal([](test::ModalCtx& browser) {
            EXPECT_EQ(browser.caption, "Tolvane");
            EXPECT_EQ(browser.template_id, kDlgBrowser);
            browser.end(IDCANCEL);
        });
        c.item(kAboutLicenses).click();
        c.item(IDOK).click();
    });
    EXPECT_EQ(CAbout().Run(kTestLogo, 0), 0);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The texts that must be present guard the ones that must be absent: an empty page would pass the
// first loop but fail the second.
TEST_F(AboutTest, ResearchProgramLeavesOutWhatItDoesNotUse) {
    SetIdentity(kApplChanges);
    const std::string page = CAbout::LicensesHtml();
    // The library names are searched as link texts, closing tag included, so a mention elsewhere
    // on the page does not count; the last entry has no tag and matches anywhere.
    for (const char* part : {">libxlsxwriter</a>", ">qpdf</a>", ">libcsv</a>",
                             ">readerwriterqueue</a>", "Intel Decimal"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
    for (const char* part : {">Expat</a>", ">OpenSSL</a>", ">libcurl</a>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

}  // namespace
