// The portfolio form view offscreen: a document with the estate program's settings and a
// portfolio, the view in a modal window run through the modal test hook (as the frame's client
// area would hold it), and the layout check with a picture under the build's ui-demo/.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/modaltest.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_form_grid.h"
#include "valuation/tv_viewform.h"

namespace tv_test {

class ViewformTest : public TvTest {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs the script inside the hosted view (initial update done), then closes the host.
    // width and height are the host's client size in pixels.
    // prepare runs on the view before its window is made.
    void RunView(const std::function<void(CTvViewform&)>& script, int width = 900, int height = 560,
                 const std::function<void(CTvViewform&)>& prepare = {});

    // RunView with the estate grid on the form; the script gets the view and its grid.
    void RunWithGrid(const std::function<void(CTvViewform&, TvGridOnForm&)>& script);

    // Makes the view RunView hosts (unset: the estate form without a grid); a product's form
    // comes with its own grid.
    std::function<std::unique_ptr<CTvViewform>()> make_view;

    // The view's form item.
    QWidget* Item(CTvViewform& view, int id);
    // Types text into a field as the user would (replacing what is there).
    void Type(CTvViewform& view, int id, const std::string& text);
    // The shown controls lie inside the form, their texts fit and none overlaps another; the
    // picture is saved as ui-demo/<name>.png.
    void CheckAndShoot(CTvViewform& view, const std::string& name);
};

}  // namespace tv_test
