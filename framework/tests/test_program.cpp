/*
 * Supplies a small document program for framework tests: documents made of text lines, a view that
 * shows how many there are, and a frame and an application that count their commands. Setup
 * registers menu, keys, strings and pictures, and MakeTemplate ties document, frame and view to
 * the same resource number, so Setup goes first. A command in the view changes the document, which
 * then has its views refresh their label. Documents log their calls in one shared list and answer
 * with results the test has set, so failures can be staged and the order checked.
 */
#include "framework/tests/test_program.h"

#include "foundation/appl.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "framework/framework_res.h"
#include "platform/core/atomic_file.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tp {
namespace {

// Both lists end with -1, which must stay last.
const int kIndicators[] = {plat::ToInt(plat::ID_SEPARATOR), ID_INDICATOR_LINES, -1};
const int kMenuBitmaps[] = {plat::ToInt(plat::ID_FILE_NEW), plat::ToInt(plat::ID_FILE_OPEN), -1};

// A strip of count squares of size, each square its own grey so that tests can tell them apart.
QPixmap Strip(int size, int count) {
    // Square n is filled with (10n, 200, 20n), so square 3 is (30, 200, 60). Up to 13 squares fit;
    // from n = 13 on, 20n passes 255 and wraps.
    QImage image(size * count, size, QImage::Format_ARGB32);
    for (int n = 0; n < count; ++n)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(n * size + x, y, qRgba(10 * n, 200, 20 * n, 255));
    return QPixmap::fromImage(image);
}

}  // namespace

// One list for all documents of the process, handed out by reference so that a test can empty it;
// Setup leaves it as it is.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// ---- TpDoc

TpDoc::TpDoc() = default;
TpDoc::~TpDoc() = default;

StatusCode TpDoc::CreateContents() {
    Calls().push_back("create");
    return create_result;
}

void TpDoc::ClearContents() {
    Calls().push_back("clear");
    lines.clear();
    UpdateAllViews(nullptr, 0);
}

// Unlike ClearContents, this does not tell the views.
void TpDoc::DestroyContents() {
    Calls().push_back("destroy");
    lines.clear();
}

// The call is logged before the staged result is looked at, so refused loads show up too. Lines
// are added to those already there; the document has to be empty beforehand.
StatusCode TpDoc::LoadFile(const char* path) {
    Calls().push_back(std::string("load ") + path);
    if (load_result != kStatusOk) return load_result;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kStatusNotFound;
    std::string line;
    while (std::getline(in, line)) {
        // Files end their lines with CR LF and getline removes only the LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    UpdateAllViews(nullptr, 0);
    return kStatusOk;
}

// The exact file contents SaveFile writes, and what LoadFile reads back: lines "a" and "b" give
// "a\r\nb\r\n", no lines give an empty file.
std::string TpDoc::Bytes() const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

StatusCode TpDoc::SaveFile(const char* path) {
    Calls().push_back(std::string("save ") + path);
    // A staged failure returns before the file is touched.
    if (save_result != kStatusOk) return save_result;
    const std::string bytes = Bytes();
    return WriteReplacing(path, [&](plat::AtomicFile& file) {
        // Line by line, as a real writer goes: a failure half-way must not cost the old file.
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = bytes.find('\n', at);
            // Each piece includes its line feed: "a\r\nb\r\n" goes out as bytes 0 to 2, then 3 to
            // 5.
            const size_t next = end == std::string::npos ? bytes.size() : end + 1;
            if (!file.Write(std::string_view(bytes).substr(at, next - at))) return false;
            at = next;
        }
        return true;
    });
}

StatusCode TpDoc::QuerySave() {
    Calls().push_back("query");
    return query_result;
}

// ---- TpView

TpView::TpView() {
    OnCommand(ID_ADD_LINE, [this] {
        if (!Doc()) return;
        Doc()->lines.push_back("line " + std::to_string(Doc()->lines.size() + 1));
        Doc()->SetModifiedFlag(true);
        Doc()->UpdateAllViews(nullptr, 0);
    });
}

bool TpView::Create(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The object name lets a test find the label among the window's children.
    label->setObjectName(QStringLiteral("lines"));
    SetWidget(label);
    return true;
}

void TpView::OnUpdate(plat::View*, long) {
    // Create sets a QLabel and nothing else, which makes the cast valid; before Create there is no
    // widget and the update does nothing.
    if (auto* label = static_cast<QLabel*>(widget()))
        label->setText(QStringLiteral("%1 lines").arg(Doc() ? Doc()->lines.size() : 0));
}

std::string TpView::Shown() const {
    auto* label = static_cast<QLabel*>(widget());
    return label ? plat::Ansi(label->text()) : std::string();
}

// ---- TpFrame

TpFrame::TpFrame() {
    OnCommand(ID_TOOLS_COUNT, [this] { ++counted; });
}

void TpFrame::GetMinimumSize(int* min_w, int* min_h, int* max_w, int* max_h) {
    CFrame::GetMinimumSize(min_w, min_h, max_w, max_h);
    // A field of -1 keeps the limit that CFrame worked out, so a test can override one limit
    // alone.
    if (min_width != -1) *min_w = min_width;
    if (min_height != -1) *min_h = min_height;
    if (max_width != -1) *max_w = max_width;
    if (max_height != -1) *max_h = max_height;
}

void TpFrame::GetDefaultSize(int* width, int* height) {
    // Width 0 leaves both values as the caller passed them, whatever the default height is.
    if (default_width == 0) return;
    *width = default_width;
    *height = default_height;
}

// ---- TpApp

TpApp::TpApp() {
    OnCommand(ID_APP_ABOUT, [this] { ++abouts; });
}

// Queues the check and the closing button for the next box, so it has to be called before the
// action that opens it.
void ExpectBox(const std::string& message, int button) {
    // Line breaks are dropped from both texts, so a message matches however the box wraps it.
    auto flat = [](std::string text) {
        text.erase(
            std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
            text.end());
        return text;
    };
    // Captured by value: the box opens after ExpectBox has returned and its arguments are gone.
    plat::test::ExpectModal([=](plat::test::ModalCtx& ctx) {
        std::string shown;
        for (QLabel* label : ctx.window->findChildren<QLabel*>())
            shown += plat::Ansi(label->text());
        // The box doubles '&' so that it shows as itself.
        std::string plain;
        for (size_t i = 0; i < shown.size(); ++i) {
            plain += shown[i];
            // Skips the second of a pair: "R&&D" is compared as "R&D", while a single '&' stays.
            if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') ++i;
        }
        EXPECT_EQ(ctx.name, "CInteraction");
        EXPECT_NE(flat(plain).find(flat(message)), std::string::npos)
            << "box shows: " << plain << "\nexpected: " << message;
        ctx.end(button);
    });
}

void Setup() {
    // Drops the settings of an earlier case first; the defaults go in only once the identity is
    // set and the settings exist again.
    Setting_FreeAll();
    Appl_RegisterFolderAliases();
    EXPECT_EQ(Appl_SetIdentity(kApplEstate, "Tester Estate", "Tester", "9.2.0", "9.2", "(c) test",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                               "https://example.invalid", nullptr, kMenuBitmaps, kIndicators),
              kStatusOk);
    Setting_Create();
    EXPECT_EQ(Appl_InstallDefaults(), kStatusOk);
    FrameworkRes_Register();

    static const plat::res::MenuTemplate kMenu = {
        kResource,
        {{plat::kNoCommand,
          "&File",
          0,
          {{plat::ID_FILE_NEW, "&New\tCtrl+N"},
           {plat::ID_FILE_OPEN, "&Open...\tCtrl+O"},
           {plat::ID_FILE_CLOSE, "&Close"},
           {plat::ID_FILE_SAVE, "&Save\tCtrl+S"},
           {plat::ID_FILE_SAVE_AS, "Save &As..."}}},
         {plat::kNoCommand, "&Edit", 0, {{ID_ADD_LINE, "&Add Line"}, {ID_TOOLS_COUNT, "&Count"}}},
         {plat::kNoCommand,
          "&View",
          0,
          {{plat::ID_VIEW_TOOLBAR, "&Toolbar"}, {plat::ID_VIEW_STATUS_BAR, "&Status Bar"}}},
         {plat::kNoCommand, "&Help", 0, {{ID_APP_ABOUT, "&About Tester"}}}}};
    plat::res::Register(kMenu);
    plat::RegisterAccelerators(
        {kResource,
         {{plat::res::FVIRTKEY | plat::res::FCONTROL, 'N', plat::ID_FILE_NEW},
          {plat::res::FVIRTKEY | plat::res::FCONTROL, 'O', plat::ID_FILE_OPEN},
          {plat::res::FVIRTKEY | plat::res::FCONTROL, 'S', plat::ID_FILE_SAVE}}});
    plat::RegisterToolBar({kFrameToolBarId,
                           {plat::ID_FILE_NEW, plat::ID_FILE_OPEN, plat::ID_FILE_SAVE,
                            plat::ID_SEPARATOR, ID_ADD_LINE, kCmdMessageCenter, kCmdUpgrade}});
    plat::res::RegisterStrings({{kResource, "Tester\nPortfolio\n"}, {ID_INDICATOR_LINES, "Lines"}});
    plat::res::RegisterStrings({{ID_ADD_LINE, "Adds a line\nAdd Line"}});
    // Needs a running GUI application, since Strip builds a QPixmap. Eight squares of 16 make a
    // picture 128 by 16.
    plat::res::RegisterImage(kMenuStrip16, Strip(16, 8));
    plat::res::RegisterImage(kToolStrip24, Strip(24, 8));
    plat::res::RegisterImage(kToolStrip24 + 1, Strip(32, 8));
    plat::res::RegisterImage(kToolStrip24 + 2, Strip(48, 8));
    plat::res::RegisterImage(kNewsMarkerSmall, Strip(8, 1));
    // The position in this list is the offset from kNewsMarker16: n = 2 registers the 32 pixel
    // marker as kNewsMarker16 + 2.
    const int kMarkerSizes[] = {16, 24, 32, 48};
    for (int n = 0; n < 4; ++n)
        plat::res::RegisterImage(kNewsMarker16 + n, Strip(kMarkerSizes[n], 1));
}

std::unique_ptr<plat::SingleDocTemplate> MakeTemplate() {
    return std::make_unique<plat::SingleDocTemplate>(
        kResource, [] { return std::make_unique<TpDoc>(); },
        [] { return std::make_unique<TpFrame>(); }, [] { return std::make_unique<TpView>(); });
}

}  // namespace tp
