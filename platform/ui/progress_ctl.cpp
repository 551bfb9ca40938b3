/*
 * Shows a position on a QProgressBar without text, created with the range 0 to 100, and clamps
 * what callers set to the current range.
 */
#include "platform/ui/progress_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QProgressBar>

#include <algorithm>

namespace plat {

using namespace kinds;

namespace kinds {

QWidget* MakeProgress(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

}  // namespace kinds

void ProgressCtl::SetRange(int low, int high) {
    if (auto* bar = qobject_cast<QProgressBar*>(widget())) bar->setRange(low, std::max(low, high));
}

int ProgressCtl::SetPos(int pos) {
    auto* bar = qobject_cast<QProgressBar*>(widget());
    if (!bar) return 0;
    // Qt resets a bar whose value falls outside a new range to one below the minimum. That counts
    // as the minimum here and in GetPos: after SetRange(10, 50) at position 0 the result is 10,
    // not 9.
    const int old = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    return old;
}

int ProgressCtl::GetPos() const {
    auto* bar = qobject_cast<QProgressBar*>(widget());
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

}  // namespace plat
