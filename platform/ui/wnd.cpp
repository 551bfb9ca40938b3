/*
 * Gives Qt widgets a Win32-like face: a Wnd wraps a widget pointer, and its methods pass calls on
 * to the widget or do nothing when there is none. Controls are found by number, kept as a dynamic
 * property that SetCtrlId writes and Item and Id read. SetText and Text choose by widget class
 * where the text lives and convert between Windows-1252 and Qt strings. The colour functions
 * translate between QColor and the packed Win32 value.
 */
#include "platform/ui/wnd.h"

#include "platform/ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

namespace plat {
namespace {

constexpr char kCtrlId[] = "plat.ctrlId";
constexpr char kRawText[] = "plat.text";

// Multi-line edits keep CR LF in their Win32 text; Qt keeps LF.
QString ToQtLines(std::string_view text) {
    QString s = Qs(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Turns each LF into CR LF, the reverse of ToQtLines, so two lines set with CR LF on a multi-line
// edit read back unchanged.
std::string FromQtLines(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Ansi(s);
}

}  // namespace

int CtrlIdOf(const QWidget* widget) {
    if (!widget) return 0;
    // A widget without the property also gives 0, so 0 does not prove that an id was set; Item
    // checks the property itself for that reason.
    QVariant v = widget->property(kCtrlId);
    return v.isValid() ? v.toInt() : 0;
}

void SetCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlId, id);
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
}

int Wnd::Id() const {
    return CtrlIdOf(widget_);
}

Wnd Wnd::Item(int id) const {
    if (!widget_) return Wnd();
    // Searches the whole subtree, not just direct children, and the first match wins, so an id
    // used twice below a window hides the later control.
    const auto children = widget_->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (child->property(kCtrlId).isValid() && CtrlIdOf(child) == id) return Wnd(child);
    return Wnd();
}

void Wnd::Show(bool show) const {
    if (widget_) widget_->setVisible(show);
}

bool Wnd::IsVisible() const {
    // isHidden() looks at the widget's own state, so a control can count as visible while its
    // window is not shown yet.
    return widget_ && !widget_->isHidden();
}

void Wnd::Enable(bool enable) const {
    if (widget_) widget_->setEnabled(enable);
}

bool Wnd::IsEnabled() const {
    return widget_ && widget_->isEnabled();
}

void Wnd::SetText(std::string_view text) const {
    QWidget* w = widget_;
    if (!w) return;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label without a buddy would show its '&' markers: it shows the plain text and
        // keeps the Win32 text for Text().
        label->setProperty(kRawText, Qs(text));
        label->setText(label->buddy() ? Qs(text) : Qs(MnemonicToPlain(text)));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(Qs(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(Qs(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(ToQtLines(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A list without an edit field ignores the text and keeps its choice.
        if (combo->isEditable()) combo->setEditText(Qs(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(Qs(text));
    } else {
        w->setWindowTitle(Qs(text));
    }
}

std::string Wnd::Text() const {
    QWidget* w = widget_;
    if (!w) return {};
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // The stored text keeps the '&' markers that the label may not show; a label not set
        // through SetText gives what it displays.
        QVariant raw = label->property(kRawText);
        return Ansi(raw.isValid() ? raw.toString() : label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return Ansi(button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return Ansi(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromQtLines(plain->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return Ansi(combo->currentText());
    if (auto* group = qobject_cast<QGroupBox*>(w)) return Ansi(group->title());
    return Ansi(w->windowTitle());
}

QRect Wnd::Rect() const {
    return widget_ ? widget_->geometry() : QRect();
}

QRect Wnd::ClientRect() const {
    return widget_ ? widget_->rect() : QRect();
}

void Wnd::Move(const QRect& rect) const {
    if (!widget_) return;
    // setGeometry is held within the minimum and maximum size, so a window fixed at 300 by 200
    // could not take 400 by 250 unless the fixed size moved first.
    if (widget_->isWindow() && widget_->minimumSize() == widget_->maximumSize() &&
        widget_->minimumSize() != QSize(0, 0))
        widget_->setFixedSize(rect.size());  // a fixed-size dialog keeps being fixed
    widget_->setGeometry(rect);
}

void Wnd::Focus() const {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool Wnd::HasFocus() const {
    return widget_ && widget_->hasFocus();
}

void Wnd::Redraw() const {
    // Paints at once, while Invalidate leaves it to the event loop, which can merge several
    // requests.
    if (widget_) widget_->repaint();
}

void Wnd::Invalidate() const {
    if (widget_) widget_->update();
}

void Wnd::SetRedraw(bool redraw) const {
    if (widget_) widget_->setUpdatesEnabled(redraw);
}

void Wnd::SetFont(const QFont& font) const {
    if (widget_) widget_->setFont(font);
}

QFont Wnd::Font() const {
    return widget_ ? widget_->font() : QFont();
}

void Wnd::Center(QWidget* over) const {
    QWidget* w = widget_;
    if (!w) return;
    // Without a given widget, a window is centred over its parent; a child control, or a window
    // with no parent, goes to the primary screen.
    if (!over) over = w->isWindow() ? w->parentWidget() : nullptr;
    QRect area;
    if (over) {
        area = over->isWindow() ? over->geometry()
                                : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) return;
    QRect r = w->geometry();
    // Worked in screen coordinates: over an area at (100, 100) of 800 by 600, a 200 by 100 widget
    // gets its top left at (400, 350). A child's position counts from its parent, hence the
    // conversion below.
    r.moveCenter(area.center());
    if (!w->isWindow() && w->parentWidget())
        r.moveTopLeft(w->parentWidget()->mapFromGlobal(r.topLeft()));
    w->move(r.topLeft());
}

QColor FromColorRef(ColorRef color) {
    // 0x0080FF gives red 255, green 128 and blue 0, as red is the lowest byte.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

ColorRef ToColorRef(const QColor& color) {
    return static_cast<ColorRef>(color.red()) | (static_cast<ColorRef>(color.green()) << 8) |
           (static_cast<ColorRef>(color.blue()) << 16);
}

ColorRef SysColor(int index) {
    const QPalette pal = QApplication::palette();
    QPalette::ColorRole role = QPalette::Base;
    QPalette::ColorGroup group = QPalette::Active;
    switch (index) {
        case COLOR_WINDOW:
            role = QPalette::Base;
            break;
        case COLOR_WINDOWTEXT:
            role = QPalette::Text;
            break;
        case COLOR_HIGHLIGHT:
            role = QPalette::Highlight;
            break;
        case COLOR_HIGHLIGHTTEXT:
            role = QPalette::HighlightedText;
            break;
        case COLOR_BTNFACE:
            role = QPalette::Button;
            break;
        case COLOR_BTNSHADOW:
            role = QPalette::Mid;
            break;
        case COLOR_GRAYTEXT:
            // Grey text is the ordinary text role taken from the palette's disabled group.
            role = QPalette::Text;
            group = QPalette::Disabled;
            break;
        case COLOR_BTNTEXT:
            role = QPalette::ButtonText;
            break;
        case COLOR_3DLIGHT:
            role = QPalette::Midlight;
            break;
        default:
            // An index not listed gives the Base colour, the same as COLOR_WINDOW.
            break;
    }
    return ToColorRef(pal.color(group, role));
}

}  // namespace plat
