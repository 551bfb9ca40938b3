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
    // Tips wider than this many pixels wrap onto more lines (0: no limit).
    void SetMaxTipWidth(int pixels);

private:
    struct Tool {
        QPointer<QWidget> widget;
        QString text;
    };
    void Show(const Tool& tool) const;

    std::vector<Tool> tools_;
    bool active_ = true;
    int max_width_ = 0;
};

// The plain text broken into lines (at word boundaries where it can) so that the tip window
// showing it is at most max_width pixels wide.
QString WrapTipText(const QString& text, int max_width);

}  // namespace plat
