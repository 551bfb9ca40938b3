// Resources, fonts, window vocabulary and command routing.
#include "platform/ui/resources.h"
#include "platform/ui/commands.h"
#include "platform/ui/fonts.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;

namespace {

// The templates are static and compared by address: FindDialog hands back the very object
// registered, so a template must outlive its registration.
TEST(Resources, TemplatesAndStringsById) {
    static const DialogTemplate a = {61000, "A", 0, {nullptr, 0}, 10, 10, {}};
    static const DialogTemplate b = {61000, "B", 0, {nullptr, 0}, 10, 10, {}};
    EXPECT_EQ(FindDialog(61000), nullptr);
    Register(a);
    EXPECT_EQ(FindDialog(61000), &a);
    Register(b);
    EXPECT_EQ(FindDialog(61000), &b) << "a later registration replaces";
    RegisterStrings({{19013, "Options\nOptions"}, {19100, "Tolvane on the Web"}});
    EXPECT_EQ(LoadString(19100), "Tolvane on the Web");
    EXPECT_EQ(LoadString(4242), "");
}

// With FVIRTKEY the key is a virtual key code: 0x70 is F1, so 0x77 is F8. Without it the key is a
// character, and 'a' shows as A without Shift. A code with no matching key gives an empty
// sequence.
TEST(Resources, AcceleratorsAsKeySequences) {
    struct Row {
        Accel accel;
        const char* keys;
    } rows[] = {
        {{FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW}, "Ctrl+N"},
        {{FVIRTKEY | FALT, 0x70, CommandId{1531}}, "Alt+F1"},
        {{FVIRTKEY | FALT, 0x77, CommandId{1538}}, "Alt+F8"},
        {{FVIRTKEY, 0x2E, CommandId{1}}, "Del"},
        {{FVIRTKEY | FSHIFT, 0x2D, CommandId{2}}, "Shift+Ins"},
        {{FVIRTKEY | FCONTROL | FSHIFT, 'S', CommandId{3}}, "Ctrl+Shift+S"},
        {{0, 'a', CommandId{4}}, "A"},
        {{FVIRTKEY, 0xFF, CommandId{5}}, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ToKeySequence(r.accel).toString().toStdString(), r.keys) << r.keys;
}

// Square i starts at x = 16 * i, so the colour at its centre tells whether ImageFromStrip cut out
// the right one.
TEST(Resources, ImagesAndStripSquares) {
    QImage strip(48, 16, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    QPainter painter(&strip);
    for (int i = 0; i < 3; ++i) painter.fillRect(i * 16, 0, 16, 16, colours[i]);
    painter.end();
    RegisterImage(25020, QPixmap::fromImage(strip));
    EXPECT_EQ(LoadImage(25020).size(), QSize(48, 16));
    EXPECT_TRUE(LoadImage(25999).isNull()) << "missing image is empty";
    for (int i = 0; i < 3; ++i) {
        const QImage square = ImageFromStrip(25020, i, 16).toImage();
        ASSERT_EQ(square.size(), QSize(16, 16)) << i;
        EXPECT_EQ(square.pixelColor(8, 8), colours[i]) << i;
    }
    // Square 3 would start at x = 48, just past the strip's right edge.
    EXPECT_TRUE(ImageFromStrip(25020, 3, 16).isNull());
    // Two 24-pixel squares would fit the width of 48, but the strip is only 16 high.
    EXPECT_TRUE(ImageFromStrip(25020, 0, 24).isNull());
    EXPECT_TRUE(ImageFromStrip(25999, 0, 16).isNull());
}

// Pixels are tenths * dpi / 720, rounded to the nearest: 80 at 96 dpi is 10.67 and gives 11, 100
// is 13.33 and gives 13.
TEST(Fonts, PointSizesBecomeWin32PixelHeights) {
    struct Row {
        int tenths, dpi, px;
    } rows[] = {{80, 96, 11},  {90, 96, 12}, {90, 144, 18}, {90, 120, 15},
                {100, 96, 13}, {75, 96, 10}, {85, 96, 11},  {120, 96, 16}};
    for (const Row& r : rows)
        EXPECT_EQ(PointTenthsToPixels(r.tenths, r.dpi), r.px) << r.tenths << " at " << r.dpi;
}

TEST(Fonts, FacesResolveToInstalledFamilies) {
    struct Row {
        const char* face;
        QString family;
    } rows[] = {
        {"Courier New", "Liberation Mono"},
        {"courier new", "Liberation Mono"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"MS Shell Dlg", DialogFamily()},
        {"MS Shell Dlg 2", DialogFamily()},
        {"Tahoma", DialogFamily()},
        {"Segoe UI", DialogFamily()},
        {"Segoe UI Variable Text", DialogFamily()},
        {"", DialogFamily()},
    };
    for (const Row& r : rows) EXPECT_EQ(ResolveFace(r.face), r.family) << r.face;
    // QFontInfo reports the font really matched, where QFont::family() would repeat the requested
    // name.
    EXPECT_EQ(QFontInfo(MakePointFont(100, "Courier New", 96)).family(), "Liberation Mono")
        << "installed by the set-up script";
}

// One spec is carried through, so a field keeps its value until a later step sets it: the weight
// checks still run at height -20.
TEST(Fonts, Win32HeightsWidthsAndWeights) {
    FontSpec spec;
    spec.face = "Courier New";
    spec.height = -16;
    QFont f = MakeFont(spec);
    EXPECT_EQ(f.pixelSize(), 16) << "negative: character height";

    spec.height = 16;
    f = MakeFont(spec);
    EXPECT_LE(QFontMetrics(f).height(), 16) << "positive: the whole cell fits";
    // The lower bound catches a font shrunk much further than the cell needs.
    EXPECT_GE(QFontMetrics(f).height(), 13);

    spec.height = -20;
    spec.width = 6;  // narrower than the face's own
    f = MakeFont(spec);
    EXPECT_NEAR(QFontMetrics(f).averageCharWidth(), 6, 1);

    spec.width = 0;
    spec.weight = 700;
    EXPECT_TRUE(MakeFont(spec).bold());
    spec.weight = 0;
    EXPECT_EQ(MakeFont(spec).weight(), QFont::Normal) << "0 is the default weight";
}

TEST(Fonts, BaseUnitsAndDialogUnits) {
    struct Row {
        int units;
        BaseUnits base;
        int x, y;
    } rows[] = {
        {1, {6, 13}, 2, 2},    {1, {5, 12}, 1, 2},    {4, {7, 14}, 7, 7}, {50, {7, 14}, 88, 88},
        {12, {7, 15}, 21, 23}, {14, {8, 16}, 28, 28}, {0, {7, 14}, 0, 0}, {214, {6, 13}, 321, 348},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DluToPixelsX(r.units, r.base), r.x) << r.units << " at " << r.base.x;
        EXPECT_EQ(DluToPixelsY(r.units, r.base), r.y) << r.units << " at " << r.base.y;
    }
    // Twice the dpi should give about twice the base units; the tolerances leave room for rounding
    // to whole pixels, as 6 growing to 11 is a ratio of 1.83.
    const BaseUnits small = MeasureBaseUnits(MakePointFont(90, "Arial", 96));
    const BaseUnits large = MeasureBaseUnits(MakePointFont(90, "Arial", 192));
    EXPECT_GT(small.x, 0);
    EXPECT_NEAR(double(large.x) / small.x, 2.0, 0.3);
    EXPECT_NEAR(double(large.y) / small.y, 2.0, 0.2);
}

TEST(Fonts, SymbolCharactersHaveStandIns) {
    EXPECT_EQ(SymbolText(241), QString(QChar(0x21E7)));
    EXPECT_EQ(SymbolText(242), QString(QChar(0x21E9)));
}

// Red sits in the lowest byte, so 0x99FFFF is red 255, green 255 and blue 0x99. On an empty Wnd
// the setters have no effect and the getters give blank results.
TEST(Wnd, ColoursAndAnEmptyHandle) {
    EXPECT_EQ(FromColorRef(0x99FFFF), QColor(255, 255, 0x99)) << "BGR order";
    EXPECT_EQ(FromColorRef(0x9999FF), QColor(255, 0x99, 0x99));
    EXPECT_EQ(ToColorRef(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_NE(SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
    Wnd none;
    none.SetText("x");
    none.Show(true);
    EXPECT_FALSE(none.IsWindow());
    EXPECT_EQ(none.Text(), "");
    EXPECT_EQ(none.Id(), 0);
    EXPECT_FALSE(none.Item(1).IsWindow());
}

// Writes its name and the command's id to a shared log, so a test can see who ran. The handlers
// capture this, so a Target must stay at its address once one is registered.
class Target : public CmdTarget {
public:
    explicit Target(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    // The router knows no program's commands: these take any number as a command id.
    void Handle(int id) {
        OnCommand(CommandId{id}, [this, id] { log_->push_back(name_ + " " + std::to_string(id)); });
    }
    void HandleRange(int first, int last) {
        OnCommandRange(CommandId{first}, CommandId{last}, [this](CommandId id) {
            log_->push_back(name_ + " " + std::to_string(ToInt(id)));
        });
    }
    void Update(int id, std::function<void(CmdUI&)> fn) { OnUpdate(CommandId{id}, std::move(fn)); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// The chain's order decides: view and doc both handle 57634, and view, listed first, gets it. 1533
// lies in the frame's range, 1539 is one past its end and 4242 has no handler, so those last two
// are not routed.
TEST(Commands, RoutingTakesTheFirstTargetOfTheChain) {
    std::vector<std::string> log;
    Target view("view", &log), doc("doc", &log), frame("frame", &log), app("app", &log);
    view.Handle(57634);  // Copy: the view's
    doc.Handle(57603);   // Save
    doc.Handle(57634);   // the document would copy too, but comes later
    frame.HandleRange(1531, 1538);
    app.Handle(19013);  // Options
    const std::vector<CmdTarget*> chain = {&view, &doc, &frame, &app};
    struct Row {
        int id;
        bool routed;
        const char* by;
    } rows[] = {{57634, true, "view 57634"}, {57603, true, "doc 57603"}, {1533, true, "frame 1533"},
                {19013, true, "app 19013"},  {1539, false, ""},          {4242, false, ""}};
    for (const Row& r : rows) {
        // Cleared for each row, so the entry read below comes from this row's command.
        log.clear();
        EXPECT_EQ(RouteCommand(chain, CommandId{r.id}), r.routed) << r.id;
        EXPECT_EQ(log.empty() ? "" : log.front(), std::string(r.by)) << r.id;
    }
}

// A command counts as enabled when a target in the chain handles it, unless an update handler says
// otherwise. An update handler alone does not enable: 1100 and 19016 get a check mark but stay
// disabled, since no target handles them.
TEST(Commands, UpdateUiEnablesHandledCommandsAndAsksUpdateHandlers) {
    std::vector<std::string> log;
    Target view("view", &log), doc("doc", &log), app("app", &log);
    doc.Handle(57603);
    app.Handle(19017);
    app.Update(19017, [](CmdUI& ui) { ui.Enable(false); });  // nobody logged in
    view.Update(1100, [](CmdUI& ui) {
        ui.SetText("&Disconnect");
        ui.SetCheck(1);
    });
    doc.Update(1100, [](CmdUI& ui) { ui.SetText("never asked"); });
    view.Update(19016, [](CmdUI& ui) { ui.SetCheck(1); });  // update without Enable
    const std::vector<CmdTarget*> chain = {&view, &doc, &app};
    struct Row {
        int id;
        bool enabled;
    } rows[] = {{57603, true}, {19017, false}, {4242, false}, {1100, false}, {19016, false}};
    for (const Row& r : rows)
        EXPECT_EQ(UpdateCommand(chain, CommandId{r.id}).enabled(), r.enabled) << r.id;
    const CmdUI connect = UpdateCommand(chain, CommandId{1100});
    EXPECT_EQ(connect.text().value_or(""), "&Disconnect") << "the first update handler wins";
    EXPECT_EQ(connect.check().value_or(-1), 1);
}

}  // namespace
