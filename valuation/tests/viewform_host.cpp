/*
 * Hosts a form view inside a modal dialog so that a test script can drive it as a live window.
 * RunView makes the view, swaps it into the document in place of the fixture's form, and starts
 * the dialog; the script runs from the modal hook, which then ends the dialog with IDOK.
 * RunWithGrid builds on RunView, while the item, typing and layout helpers work on the view that a
 * script receives.
 */
#include "valuation/tests/viewform_host.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "foundation/settings.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/ui/text.h"

namespace tv_test {
namespace {

using namespace plat::res;
constexpr int kHostTemplate = 19991;

const DialogTemplate kHost = {
    kHostTemplate, "Tolvane", WS_POPUP | WS_CAPTION | DS_SETFONT, {"MS Shell Dlg", 8}, 600,
    360,           {}};

class ViewHost : public plat::Dialog {
public:
    explicit ViewHost(CTvViewform& view) : plat::Dialog(kHost), view_(view) {}

protected:
    // Create comes first because the later steps use the view's widget; the initial update runs
    // last, on a view that already has its size.
    bool OnInitDialog() override {
        EXPECT_TRUE(view_.Create(widget()));
        view_.widget()->setGeometry(widget()->rect());
        view_.widget()->show();
        view_.OnInitialUpdate();
        return false;
    }

private:
    // Owned by RunView, where the view is declared before the host and so outlives it.
    CTvViewform& view_;
};

}  // namespace

void ViewformTest::SetUp() {
    TvTest::SetUp();
    // Set here and again in TearDown, so a test that changes the scale does not pass it on to the
    // next.
    qmk_test::SetDpiState(96, 100, 1.0);
    plat::res::Register(kHost);
    TvViewform_RegisterResources();
    plat::test::SetWatchdogMs(30000);
}

void ViewformTest::TearDown() {
    plat::test::SetWatchdogMs(3000);
    qmk_test::SetDpiState(96, 100, 1.0);
    TvTest::TearDown();
}

void ViewformTest::RunView(const std::function<void(CTvViewform&)>& script, int width, int height,
                           const std::function<void(CTvViewform&)>& prepare) {
    std::unique_ptr<CTvViewform> made = make_view ? make_view() : std::make_unique<CTvViewform>();
    CTvViewform& view = *made;
    if (prepare) prepare(view);
    doc->RemoveView(&form);
    doc->AddView(&view);
    ViewHost host(view);
    // The hook must be in place before DoModal, which does not return until the dialog ends.
    plat::test::ExpectModal([&](plat::test::ModalCtx& c) {
        c.window->resize(width, height);
        // OnInitDialog fitted the view to the template's size, so it is fitted again after the
        // resize.
        view.widget()->setGeometry(c.window->rect());
        QApplication::processEvents();
        script(view);
        c.end(IDOK);
    });
    EXPECT_EQ(host.DoModal(), IDOK);
    // The document must drop the view before this function returns and destroys it. A failed
    // EXPECT_EQ does not return early, so the fixture's form is put back then too.
    doc->RemoveView(&view);
    doc->AddView(&form);
}

void ViewformTest::RunWithGrid(const std::function<void(CTvViewform&, TvGridOnForm&)>& script) {
    TvGridOnForm* grid = nullptr;
    // The grid pointer is still null when this lambda is made; the prepare step below fills it
    // before the script runs.
    RunView([&](CTvViewform& view) { script(view, *grid); }, 900, 560,
            [&](CTvViewform& view) {
                auto made = std::make_unique<TvGridOnForm>(view);
                grid = made.get();
                view.SetGrid(std::move(made));
            });
}

QWidget* ViewformTest::Item(CTvViewform& view, int id) {
    return view.TvForm()->Item(id).widget();
}

void ViewformTest::Type(CTvViewform& view, int id, const std::string& text) {
    QWidget* widget = Item(view, id);
    widget->setFocus();
    plat::test::Probe(widget).setText(text);
    // Lets queued reactions to the edit run before the script looks at the result.
    QApplication::processEvents();
}

void ViewformTest::CheckAndShoot(CTvViewform& view, const std::string& name) {
    plat::test::LayoutRules rules;
    rules.skip_unnamed = true;
    rules.context = name;
    plat::test::CheckLayout(view.widget(), rules);
    SaveDemo(view.widget()->window(), name);
}

}  // namespace tv_test
