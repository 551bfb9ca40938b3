#include "platform/ui/tool_tip.h"

#include "platform/ui/text.h"

#include <QWidget>

namespace plat {

void ToolTip::AddTool(Wnd control, std::string_view text) {
    if (!control.IsWindow()) return;
    tools_.push_back(Tool{control.widget(), Qs(text)});
    if (active_) control.widget()->setToolTip(tools_.back().text);
}

void ToolTip::UpdateTipText(Wnd control, std::string_view text) {
    for (auto& tool : tools_) {
        if (tool.widget && tool.widget == control.widget()) {
            tool.text = Qs(text);
            if (active_) tool.widget->setToolTip(tool.text);
        }
    }
}

void ToolTip::Activate(bool active) {
    active_ = active;
    for (auto& tool : tools_)
        if (tool.widget) tool.widget->setToolTip(active ? tool.text : QString());
}

}  // namespace plat
