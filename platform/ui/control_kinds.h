// What the files of the control kinds share, inside platform/ui only: how a notification
// reaches the host, the focus and key filter, the look-ups of the list kinds, and the widget
// makers CreateControlWidget calls (each kind's maker lives beside its class).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/text.h"

#include <QObject>
#include <QString>

#include <string_view>

class QEvent;
class QTreeWidget;

namespace plat::kinds {

// Dynamic property of list boxes and combo boxes: items go in sorted.
inline constexpr char kSorted[] = "plat.sorted";

// The host of the window that holds widget, or null.
ControlHost* HostOf(QWidget* widget);

// Tells widget's host a notification code of widget's control id.
void Emit(QWidget* widget, int code);

// Focus changes and key presses of a control, as Win32 reports them.
class ControlFilter : public QObject {
public:
    // Codes -1 are not sent.
    ControlFilter(QWidget* control, int set_focus, int kill_focus, int click = -1)
        : QObject(control),
          control_(control),
          set_focus_(set_focus),
          kill_focus_(kill_focus),
          click_(click) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    int set_focus_;
    int kill_focus_;
    int click_;
};

inline bool Less(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Index where a sorted list takes text: after every item that is not greater.
template <typename TextAt>
inline int SortedPlace(int count, const QString& text, TextAt text_at) {
    int i = 0;
    while (i < count && !Less(text, text_at(i))) ++i;
    return i;
}

template <typename TextAt>
inline int FindIn(int count, int start, std::string_view wanted, bool whole, TextAt text_at) {
    if (count <= 0) return -1;
    const QString q = Qs(wanted);
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const QString t = text_at(i);
        const bool match = whole ? QString::compare(t, q, Qt::CaseInsensitive) == 0
                                 : t.startsWith(q, Qt::CaseInsensitive);
        if (match) return i;
    }
    return -1;
}

// The tree widget of a report list or tree control, or null.
QTreeWidget* AsTree(const Control* control);

// The widgets of the kinds, child of parent, styled after the item.
QWidget* MakeStatic(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakePicture(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeButton(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeEdit(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeCombo(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeListBox(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeListView(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeTree(QWidget* parent, const res::ItemTemplate& item);
QWidget* MakeProgress(QWidget* parent);

}  // namespace plat::kinds
