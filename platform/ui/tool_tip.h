// ToolTip: tips shown on controls of a window, switched on and off together.
#pragma once

#include "platform/ui/wnd.h"

#include <QPointer>
#include <QString>

#include <string_view>
#include <vector>

namespace plat {

// Tool tips on controls of a window.
class ToolTip {
public:
    void AddTool(Wnd control, std::string_view text);
    void UpdateTipText(Wnd control, std::string_view text);
    // Off removes the tips from their controls; on puts them back.
    void Activate(bool active);

private:
    struct Tool {
        QPointer<QWidget> widget;
        QString text;
    };
    std::vector<Tool> tools_;
    bool active_ = true;
};

}  // namespace plat
