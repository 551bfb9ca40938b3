// The window vocabulary: a thin handle on a widget that the framework code is written in.
//
// A Wnd never owns its widget and turns into an empty handle when the widget is deleted, so
// every call on a window that is gone does nothing and answers the empty value. Rectangles
// are in the parent's client coordinates; a top-level window's geometry is its client area.
// Texts are Windows-1252.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/colors.h"

namespace plat {

class Wnd {
public:
    Wnd() = default;
    explicit Wnd(QWidget* widget) : widget_(widget) {}

    QWidget* widget() const { return widget_.data(); }
    bool IsWindow() const { return !widget_.isNull(); }

    // The control id given by the template (IDC_STATIC -1 included); 0 for none.
    int Id() const;

    // The child window with a control id, searched among all descendants; empty when none.
    Wnd Item(int id) const;

    void Show(bool show) const;
    bool IsVisible() const;  // shown itself (the parent may still be hidden)
    void Enable(bool enable) const;
    bool IsEnabled() const;

    // Window text as Win32 keeps it ('&' mnemonics included).
    void SetText(std::string_view text) const;
    std::string Text() const;

    QRect Rect() const;        // in the parent's client coordinates
    QRect ClientRect() const;  // (0, 0, width, height)
    void Move(const QRect& rect) const;
    void Move(int x, int y, int width, int height) const { Move(QRect(x, y, width, height)); }

    void Focus() const;
    bool HasFocus() const;

    void Redraw() const;                // paint now
    void Invalidate() const;            // paint at the next pass
    void SetRedraw(bool redraw) const;  // off: changes are not painted until it is on again

    void SetFont(const QFont& font) const;
    QFont Font() const;

    // Centres the window on another one (its parent when null) or on the screen.
    void Center(QWidget* over = nullptr) const;

private:
    QPointer<QWidget> widget_;
};

QColor FromColorRef(ColorRef color);
ColorRef ToColorRef(const QColor& color);

// System colours by their Win32 index, from the application palette.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_3DLIGHT = 22;

// The system colour; the window colour for an index the palette has no role for.
ColorRef SysColor(int index);

// The control id stored on a widget by the dialog builder (-1 when it has none).
int CtrlIdOf(const QWidget* widget);
void SetCtrlId(QWidget* widget, int id);

}  // namespace plat
