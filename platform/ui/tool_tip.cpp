/*
 * Keeps a list of controls with their tip texts and sets them as Qt tool tips. Texts are stored
 * unwrapped; Show wraps them to the current width, or clears the tip when tips are switched off,
 * so a change of state or width goes over the list again.
 */
#include "platform/ui/tool_tip.h"

#include "platform/ui/text.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace plat {

QString WrapTipText(const QString& text, int max_width) {
    if (max_width <= 0 || text.isEmpty()) return text;
    // The tip label's margin on each side (as Qt's tip label sets it) and one pixel of slack.
    const int frame = QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth);
    // With a frame width of 1, a limit of 200 leaves 200 - 2 * 2 - 1 = 195 pixels for the text.
    const int room = std::max(1, max_width - 2 * (1 + frame) - 1);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        const qsizetype before = lines.size();
        QTextLayout layout(paragraph, QToolTip::font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's extent is read, as it decides where the line
            // ends.
            line.setLineWidth(room);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() == before) lines << QString();  // an empty line stays
    }
    return lines.join(QLatin1Char('\n'));
}

void ToolTip::Show(const Tool& tool) const {
    if (tool.widget)
        tool.widget->setToolTip(active_ ? WrapTipText(tool.text, max_width_) : QString());
}

void ToolTip::AddTool(Wnd control, std::string_view text) {
    if (!control.IsWindow()) return;
    tools_.push_back(Tool{control.widget(), Qs(text)});
    if (active_) Show(tools_.back());
}

void ToolTip::UpdateTipText(Wnd control, std::string_view text) {
    for (auto& tool : tools_) {
        // The first test skips controls already destroyed, whose pointer is null and would match
        // an empty handle.
        if (tool.widget && tool.widget == control.widget()) {
            tool.text = Qs(text);
            if (active_) Show(tool);
        }
    }
}

void ToolTip::Activate(bool active) {
    active_ = active;
    for (const auto& tool : tools_) Show(tool);
}

void ToolTip::SetMaxTipWidth(int pixels) {
    max_width_ = pixels;
    if (active_)
        for (const auto& tool : tools_) Show(tool);
}

}  // namespace plat
