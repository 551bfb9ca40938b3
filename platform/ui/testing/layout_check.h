// The layout check every screenshot test runs on an open window: texts fit their controls and
// visible controls neither overlap nor leave the window.
#pragma once

#include <string>

class QWidget;

namespace plat::test {

struct LayoutRules {
    // Children with id 0 are helper widgets of a control, not controls of their own.
    bool skip_unnamed = false;
    // Word-wrapped labels must fit on one line as well.
    bool wrapped_labels_fit = false;
    // Put before every failure message (e.g. which mode of the window is checked).
    std::string context;
};

// Checks the direct children of window (a page's or sheet's window is checked by its own call).
void CheckLayout(QWidget* window, const LayoutRules& rules = {});

}  // namespace plat::test
