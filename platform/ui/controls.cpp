/*
 * Implements the template controls on Qt widgets behind Win32-style methods. The Make functions
 * build and style the widget of a kind and lead its signals and events to Emit, which hands the
 * control id and a code to the nearest ControlHost above. A Control is attached to the finished
 * widget; the Ctl methods cast that widget to the Qt class they need and do nothing, or answer an
 * empty value, when the cast fails. Combo and list box methods block signals while they change
 * items or selection, whereas edits, report lists and trees also notify about changes made by the
 * program.
 */
#include "platform/ui/controls.h"

#include "platform/ui/fonts.h"
#include "platform/ui/keys.h"
#include "platform/ui/text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace plat {
namespace {

// The pointer travels as void*, so HostOf must cast it back to ControlHost*, the very type
// SetControlHost stored.
constexpr char kHost[] = "plat.host";
constexpr char kControl[] = "plat.control";
// Read by AddString alone: InsertString puts an item where it is told, even in a sorted list.
constexpr char kSorted[] = "plat.sorted";

ControlHost* HostOf(QWidget* widget) {
    // Begins with the widget itself, so the innermost host is found first: a page that is a host
    // hears its controls, not the dialog around it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kHost);
        if (v.isValid()) return static_cast<ControlHost*>(v.value<void*>());
        // Checked after the property, so the window's own host still counts. Going further would
        // reach the window that owns a dialog and deliver the dialog's notifications there.
        if (w->isWindow()) break;
    }
    return nullptr;
}

void Emit(QWidget* widget, int code) {
    // Without a host the notification is dropped; a widget may therefore signal before its window
    // has been given one.
    if (ControlHost* host = HostOf(widget)) host->Notify(widget, CtrlIdOf(widget), code);
}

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

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (set_focus_ >= 0) Emit(control_, set_focus_);
                break;
            case QEvent::FocusOut:
                if (kill_focus_ >= 0) Emit(control_, kill_focus_);
                break;
            case QEvent::KeyPress:
                // The bound Control is looked up at each key press, because binding happens after
                // the filter is installed and can change later.
                if (Control* c = Control::FromWidget(control_)) {
                    const int vk = KeyFromQtKey(static_cast<QKeyEvent*>(event)->key());
                    // True swallows the key before the widget acts on it. Keys without a
                    // virtual-key code (vk 0) go straight to the widget.
                    if (vk != 0 && c->OnKeyDown(vk)) return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                // A filter may sit on an inner widget, as on a combo's text field, where watched
                // is the field and control_ the combo; only releases on the control itself count
                // as clicks.
                if (click_ >= 0 && watched == control_) Emit(control_, click_);
                break;
            default:
                break;
        }
        // Focus and mouse events are only reported, never consumed, so the widget still handles
        // them.
        return false;
    }

private:
    QWidget* control_;
    int set_focus_;
    int kill_focus_;
    int click_;
};

// A combo box that reports its list opening and closing.
class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        chosen_ = false;
        // Sent before the list opens, so a host can fill the items on this notification and have
        // them shown.
        Emit(this, CBN_DROPDOWN);
        QComboBox::showPopup();
    }

    void hidePopup() override {
        QComboBox::hidePopup();
        // The choice (activated) arrives after the list has closed.
        QPointer<ComboWidget> self(this);
        // Waiting one turn of the event loop gives the activated handler time to call MarkChosen.
        // A choice then yields CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP; closing without one
        // yields CBN_CLOSEUP, CBN_SELENDCANCEL.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            Emit(self, CBN_CLOSEUP);
            if (!self->chosen_) Emit(self, CBN_SELENDCANCEL);
        });
    }

    void MarkChosen() { chosen_ = true; }

private:
    bool chosen_ = false;
};

// Rows of a list box: tab stops, or the owner's drawing.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The owner's drawing replaces everything, background and selection included. Saving and
        // restoring the painter keeps its pen, font or clip changes from leaking into the next
        // row.
        if (draw_) {
            painter->save();
            draw_(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
            painter->restore();
            return;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!use_tabs_ || !text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the style draws only the background and selection; the columns
        // are painted over that below.
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringList parts = text.split(QLatin1Char('\t'));
        const QFontMetrics metrics(opt.font);
        int x = 2;
        for (int i = 0; i < parts.size(); ++i) {
            // Each tab moves on from where the previous part ended, so a part longer than its
            // column pushes the next one to a later stop instead of being overprinted.
            if (i > 0) x = NextStop(x, metrics, opt.font);
            QRect r = opt.rect.adjusted(x, 0, 0, 0);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
            x += metrics.horizontalAdvance(parts[i]);
        }
        painter->restore();
    }

    void SetTabStops(std::vector<int> units) {
        tab_units_ = std::move(units);
        // Setting stops turns tab drawing on even when the template did not ask for it with
        // LBS_USETABSTOPS.
        use_tabs_ = true;
    }
    void UseTabs(bool on) { use_tabs_ = on; }
    void SetDraw(ListBoxCtl::DrawItemFn draw) { draw_ = std::move(draw); }

private:
    // The first stop right of x (stops past the list repeat the last interval).
    int NextStop(int x, const QFontMetrics& metrics, const QFont& font) const {
        // Stops are kept in dialog units and converted here with the font of the row being
        // painted, so they follow a change of font.
        const BaseUnits base = MeasureBaseUnits(font);
        std::vector<int> units = tab_units_;
        // Without stops of its own, the list has one every 32 dialog units.
        if (units.empty()) units = {32};
        if (units.size() == 1) {
            const int step = std::max(1, DluToPixelsX(units[0], base));
            // A single value is an interval. With a step of 48 pixels, x = 50 gives (50 / 48 + 1)
            // * 48 = 96; x = 48, already on a stop, also moves on to 96.
            return (x / step + 1) * step;
        }
        int last = 0;
        for (int u : units) {
            const int px = DluToPixelsX(u, base);
            // Stops are expected in ascending order, as the first one beyond x is taken.
            if (px > x) return px;
            last = px;
        }
        // Past the last stop, the distance between the last two repeats. With stops at 40, 100 and
        // 180 pixels, x = 120 goes to 180, while x = 200 uses a step of 80 and goes to 260. The
        // minimum of 1 lets the loop below end even when the last two stops coincide.
        const int step = std::max(1, last - DluToPixelsX(units[units.size() - 2], base));
        int stop = last;
        while (stop <= x) stop += step;
        return stop;
    }

    std::vector<int> tab_units_;
    bool use_tabs_ = false;
    ListBoxCtl::DrawItemFn draw_;
};

// Lets the bound report list refuse a row becoming selected.
class VetoSelectionModel : public QItemSelectionModel {
public:
    VetoSelectionModel(QAbstractItemModel* model, QAbstractItemView* view)
        : QItemSelectionModel(model, view), view_(view) {}

    void select(const QModelIndex& index, SelectionFlags command) override {
        // Sends the single-index form through the selection form, so both meet the same veto.
        select(QItemSelection(index, index), command);
    }

    void select(const QItemSelection& selection, SelectionFlags command) override {
        // Only commands that select something are questioned; clearing and deselecting always go
        // through.
        if ((command & Select) && !selection.isEmpty()) {
            // Looked up for each command: a view without a bound ReportListCtl has nobody to ask
            // and selects freely.
            auto* list = dynamic_cast<ReportListCtl*>(Control::FromWidget(view_));
            if (list) {
                for (const QModelIndex& index : selection.indexes()) {
                    // A row that is already selected is not asked about again; column 0 stands for
                    // the whole row. One refusal drops the entire command, its clearing part
                    // included, so the former selection stays as it was.
                    if (!isSelected(index.sibling(index.row(), 0)) &&
                        !list->OnItemChanging(index.row()))
                        return;
                }
            }
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    QAbstractItemView* view_;
};

bool Less(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Index where a sorted list takes text: after every item that is not greater.
template <typename TextAt>
int SortedPlace(int count, const QString& text, TextAt text_at) {
    // Equal texts go behind those already there, which keeps them in order of arrival. Adding
    // "pear" to "apple", "Pear", "plum" passes "apple" and "Pear" and stops at 2, before "plum".
    int i = 0;
    while (i < count && !Less(text, text_at(i))) ++i;
    return i;
}

template <typename TextAt>
int FindIn(int count, int start, std::string_view wanted, bool whole, TextAt text_at) {
    if (count <= 0) return -1;
    const QString q = Qs(wanted);
    // start names the item before the first one searched, and the search wraps round to end with
    // start itself. With 5 items, start 3 tries 4, 0, 1, 2, 3; start -1 begins at 0, as does a
    // start out of range.
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const QString t = text_at(i);
        // Case is ignored in both modes; without whole, an item matches when it begins with the
        // wanted text.
        const bool match = whole ? QString::compare(t, q, Qt::CaseInsensitive) == 0
                                 : t.startsWith(q, Qt::CaseInsensitive);
        if (match) return i;
    }
    return -1;
}

QWidget* MakeStatic(QWidget* parent, const res::ItemTemplate& item) {
    auto* label = new QLabel(parent);
    Qt::Alignment h = Qt::AlignLeft;
    // The alignment can come from the item kind or from the low four bits of the style, which hold
    // one value and not separate flags; hence the mask and the comparison.
    if (item.kind == res::Kind::RText || (item.style & 0xF) == res::SS_RIGHT) h = Qt::AlignRight;
    if (item.kind == res::Kind::CText || (item.style & 0xF) == res::SS_CENTER) h = Qt::AlignHCenter;
    label->setAlignment(h | ((item.style & res::SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // SS_CENTERIMAGE centres the text vertically and keeps it on one line; other labels wrap at
    // their width.
    label->setWordWrap(!(item.style & res::SS_CENTERIMAGE));
    // Stops Qt from guessing that a text with angle brackets is rich text and hiding parts of it.
    label->setTextFormat(Qt::PlainText);
    if (item.style & res::SS_SUNKEN ||
        item.ex_style & (res::WS_EX_CLIENTEDGE | res::WS_EX_STATICEDGE))
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (item.style & res::WS_BORDER)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFocusPolicy(Qt::NoFocus);
    // Clicks are reported just for labels that ask for it. The filter is a child of the label and
    // is deleted with it.
    if (item.style & res::SS_NOTIFY)
        label->installEventFilter(new ControlFilter(label, -1, -1, STN_CLICKED));
    return label;
}

QWidget* MakeEdit(QWidget* parent, const res::ItemTemplate& item) {
    const uint32_t s = item.style;
    // A multi-line edit is a different Qt class from a single-line one, which is why the EditCtl
    // methods try both casts.
    if (s & res::ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(s & res::ES_READONLY);
        edit->setLineWrapMode((s & res::ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                        : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((s & res::WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
        // Tab moves to the next control instead of typing a tab character, so the keyboard can
        // leave the field.
        edit->setTabChangesFocus(true);
        // textChanged fires for changes made by the program as well as for typing, so a host can
        // get EN_CHANGE while it fills the field itself.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit] { Emit(edit, EN_CHANGE); });
        edit->installEventFilter(new ControlFilter(edit, EN_SETFOCUS, EN_KILLFOCUS));
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(s & res::ES_READONLY);
    if (s & res::ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    Qt::Alignment h = Qt::AlignLeft;
    // The low two bits hold the alignment as one value, so they are masked and compared rather
    // than tested one by one.
    if ((s & 3) == res::ES_RIGHT) h = Qt::AlignRight;
    if ((s & 3) == res::ES_CENTER) h = Qt::AlignHCenter;
    edit->setAlignment(h | Qt::AlignVCenter);
    // The pattern also accepts no digits at all, so the field can be emptied.
    if (s & res::ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    if (s & (res::ES_UPPERCASE | res::ES_LOWERCASE)) {
        const bool upper = s & res::ES_UPPERCASE;
        // textEdited fires only for the user's edits, so the setText below does not call this
        // handler again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& t) {
            const QString fixed = upper ? t.toUpper() : t.toLower();
            if (fixed != t) {
                // setText moves the caret to the end; without the saved position, typing in the
                // middle of a word would jump there after each corrected letter.
                const int pos = edit->cursorPosition();
                edit->setText(fixed);
                edit->setCursorPosition(pos);
            }
        });
    }
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { Emit(edit, EN_CHANGE); });
    edit->installEventFilter(new ControlFilter(edit, EN_SETFOCUS, EN_KILLFOCUS));
    return edit;
}

QWidget* MakeButton(QWidget* parent, const res::ItemTemplate& item) {
    QAbstractButton* button = nullptr;
    switch (item.kind) {
        case res::Kind::CheckBox:
            button = new QCheckBox(parent);
            break;
        case res::Kind::Radio: {
            auto* radio = new QRadioButton(parent);
            radio->setAutoExclusive(false);  // the builder groups radios by WS_GROUP
            button = radio;
            break;
        }
        default: {
            auto* push = new QPushButton(parent);
            // Enter presses the focused button or the default one (the window does that);
            // Qt's own auto-default would make the first button the default.
            push->setAutoDefault(false);
            push->setDefault(item.kind == res::Kind::DefPush);
            button = push;
            break;
        }
    }
    // clicked comes from the user or from ButtonCtl::Click, but not from setChecked, so SetCheck
    // changes the state without a BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { Emit(button, BN_CLICKED); });
    return button;
}

QWidget* MakeCombo(QWidget* parent, const res::ItemTemplate& item) {
    auto* combo = new ComboWidget(parent);
    // The low two bits hold the combo type as one value. CBS_SIMPLE is built like CBS_DROPDOWN, as
    // a field with a drop-down list.
    const uint32_t kind = item.style & 3;
    const bool editable = kind == res::CBS_DROPDOWN || kind == res::CBS_SIMPLE;
    combo->setEditable(editable);
    // By default Qt adds the typed text to the list on Enter; here the program alone adds items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setProperty(kSorted, bool(item.style & res::CBS_SORT));
    if (editable) {
        // Qt's completer would extend what the user types with the text of a matching item.
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        QObject::connect(line, &QLineEdit::textEdited, combo, [combo](const QString& text) {
            // Typing away from the selected item's text leaves no item selected, so that
            // the typed text is what the field holds.
            const int current = combo->currentIndex();
            if (current >= 0 && combo->itemText(current) != text) {
                QLineEdit* edit = combo->lineEdit();
                // Dropping the selection empties the field, so the typed text and the caret are
                // put back afterwards; the blocker keeps this detour from being signalled by the
                // combo.
                const int pos = edit->cursorPosition();
                const QSignalBlocker block(combo);
                combo->setCurrentIndex(-1);
                edit->setText(text);
                edit->setCursorPosition(pos);
            }
            Emit(combo, CBN_EDITUPDATE);
            Emit(combo, CBN_EDITCHANGE);
        });
        // Keys that reach the inner field are offered to the combo's Control too. Both focus codes
        // are off here because the filter on the combo itself, installed below, reports the focus.
        line->installEventFilter(new ControlFilter(combo, -1, -1));
    }
    // activated means a choice by the user, also of the item that was already current; SetCurSel
    // does not raise it.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        // Must come before the notifications are over and the delayed part of hidePopup runs, or a
        // real choice would be reported as cancelled too.
        combo->MarkChosen();
        Emit(combo, CBN_SELCHANGE);
        Emit(combo, CBN_SELENDOK);
    });
    combo->installEventFilter(new ControlFilter(combo, CBN_SETFOCUS, CBN_KILLFOCUS));
    return combo;
}

QWidget* MakeListBox(QWidget* parent, const res::ItemTemplate& item) {
    auto* list = new QListWidget(parent);
    // Extended selection wins when a template sets both styles.
    if (item.style & res::LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (item.style & res::LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setProperty(kSorted, bool(item.style & res::LBS_SORT));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy((item.style & res::WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    auto* rows = new RowDelegate(list);
    // Even without tab stops in the template the delegate is installed, since SetTabStops and
    // SetDrawItem look for it later.
    rows->UseTabs(item.style & res::LBS_USETABSTOPS);
    list->setItemDelegate(rows);
    // Tied to the list's own signal, so the QSignalBlocker in the ListBoxCtl methods silences it
    // while the program changes the list.
    QObject::connect(list, &QListWidget::currentRowChanged, list,
                     [list] { Emit(list, LBN_SELCHANGE); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [list] { Emit(list, LBN_DBLCLK); });
    list->installEventFilter(new ControlFilter(list, -1, -1));
    return list;
}

// A report list is a tree widget used flat: each row is a top-level item, and expanding is
// switched off. AsTree therefore serves both ReportListCtl and TreeCtl.
QWidget* MakeListView(QWidget* parent, const res::ItemTemplate& item) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starts without columns; ReportListCtl::InsertColumn adds them one at a time.
    tree->setColumnCount(0);
    tree->header()->setSectionsMovable(false);
    tree->header()->setSectionsClickable(false);
    tree->header()->setSectionResizeMode(QHeaderView::Fixed);
    tree->header()->setStretchLastSection(false);
    tree->setHeaderHidden(item.style & res::LVS_NOCOLUMNHEADER);
    // Replaces the view's own model so that clicks, keys and SetSelectedRow all pass the veto.
    auto* model = new VetoSelectionModel(tree->model(), tree);
    QItemSelectionModel* old = tree->selectionModel();
    tree->setSelectionModel(model);
    // The view does not delete the model it gives up, so it is deleted here, after the new one is
    // in place.
    delete old;
    // Connected to the new model, since a connection to the old one would have gone with it.
    // SetSelectedRow does not block signals, so the host hears of selections made by the program
    // too.
    QObject::connect(model, &QItemSelectionModel::selectionChanged, tree,
                     [tree] { Emit(tree, LVN_ITEMCHANGED); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree] { Emit(tree, LVN_DBLCLK); });
    tree->installEventFilter(new ControlFilter(tree, -1, -1));
    return tree;
}

QWidget* MakeTree(QWidget* parent, const res::ItemTemplate& item) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Either style brings the expand marks to the top level, as Qt has one setting for both.
    tree->setRootIsDecorated(item.style & (res::TVS_LINESATROOT | res::TVS_HASBUTTONS));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Reports a change of the current item, whether the user made it or TreeCtl::SelectItem did.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [tree] { Emit(tree, TVN_SELCHANGED); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree] { Emit(tree, TVN_DBLCLK); });
    tree->installEventFilter(new ControlFilter(tree, -1, -1));
    return tree;
}

QWidget* MakePicture(QWidget* parent, const res::ItemTemplate& item) {
    auto* label = new QLabel(parent);
    label->setAlignment((item.style & res::SS_CENTERIMAGE) ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    const QPixmap image = res::LoadImage(item.image_id);
    // An image that cannot be loaded leaves an empty label of the template's size rather than
    // failing.
    if (!image.isNull()) label->setPixmap(image);
    if (item.ex_style & res::WS_EX_CLIENTEDGE) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// These casts give null both for a control without a window and for one bound to another kind of
// widget, so one test in the caller covers both cases.
QListWidget* AsList(const Control* c) {
    return qobject_cast<QListWidget*>(c->widget());
}
QComboBox* AsCombo(const Control* c) {
    return qobject_cast<QComboBox*>(c->widget());
}
QTreeWidget* AsTree(const Control* c) {
    return qobject_cast<QTreeWidget*>(c->widget());
}

}  // namespace

void SetControlHost(QWidget* window, ControlHost* host) {
    if (!window) return;
    // A null host stores an invalid value, which removes the property. HostOf then goes on to the
    // parents instead of stopping at a null pointer.
    window->setProperty(kHost, host ? QVariant::fromValue<void*>(host) : QVariant());
}

QWidget* CreateControlWidget(QWidget* parent, const res::ItemTemplate& item, const QRect& rect) {
    QWidget* w = nullptr;
    switch (item.kind) {
        case res::Kind::LText:
        case res::Kind::RText:
        case res::Kind::CText:
            w = MakeStatic(parent, item);
            break;
        case res::Kind::EditText:
            w = MakeEdit(parent, item);
            break;
        case res::Kind::PushButton:
        case res::Kind::DefPush:
        case res::Kind::CheckBox:
        case res::Kind::Radio:
            w = MakeButton(parent, item);
            break;
        case res::Kind::GroupBox: {
            auto* group = new QGroupBox(parent);
            // A group box only frames other items: clicks go through to what lies inside.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            group->setFocusPolicy(Qt::NoFocus);
            w = group;
            break;
        }
        case res::Kind::ComboBox:
            w = MakeCombo(parent, item);
            break;
        case res::Kind::ListBox:
            w = MakeListBox(parent, item);
            break;
        case res::Kind::ListView:
            w = MakeListView(parent, item);
            break;
        case res::Kind::TreeView:
            w = MakeTree(parent, item);
            break;
        case res::Kind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            // A new QProgressBar holds a value below its minimum, meaning "not started"; this puts
            // it at a real position.
            bar->setValue(0);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        case res::Kind::Picture:
            w = MakePicture(parent, item);
            break;
        case res::Kind::Placeholder:
            w = new QWidget(parent);
            break;
    }
    // Set before the text, because the makers have already connected the signals and Emit reads
    // the id from the widget.
    SetCtrlId(w, item.id);
    // A label shows either a text or a pixmap, so a text set on a picture would replace its image.
    if (item.text && item.kind != res::Kind::Picture) Wnd(w).SetText(item.text);
    const bool focusable = item.kind != res::Kind::LText && item.kind != res::Kind::RText &&
                           item.kind != res::Kind::CText && item.kind != res::Kind::GroupBox &&
                           item.kind != res::Kind::Progress && item.kind != res::Kind::Picture &&
                           item.kind != res::Kind::Placeholder;
    // With WS_TABSTOP the control takes the focus by Tab and by click, without it by click alone.
    // Kinds left out of focusable keep the policy their widget already has.
    if (focusable)
        w->setFocusPolicy((item.style & res::WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (item.kind == res::Kind::ComboBox) {
        // The template's height includes the open list: the field keeps its own height.
        w->setGeometry(rect.x(), rect.y(), rect.width(),
                       std::min(rect.height(), w->sizeHint().height()));
    } else {
        w->setGeometry(rect);
    }
    if (item.style & res::WS_DISABLED) w->setEnabled(false);
    // Also called for items that are not hidden: a control created at run time inside a window
    // already on screen would otherwise not appear.
    w->setVisible(!(item.ex_style & res::ITEM_HIDDEN));
    return w;
}

Control::~Control() {
    // The host must forget the pointer while the object still exists. The derived part is already
    // gone at this point, so overrides of a derived class no longer run.
    if (host_) host_->Unbind(this);
    Detach();
}

void Control::Attach(QWidget* widget, ControlHost* host) {
    // A control has one window at a time: the old widget's link is removed before the new one is
    // set. The former host is not told.
    Detach();
    widget_ = widget;
    host_ = host;
    if (widget) widget->setProperty(kControl, QVariant::fromValue<void*>(this));
    // Called with widget and host in place, so an override can set up the widget at once; it has
    // to cope with a null widget.
    OnAttached();
}

void Control::Detach() {
    // widget_ is null once Qt has destroyed the widget. The comparison spares the link of another
    // Control that has been attached to the same widget in the meantime.
    if (widget_ && widget_->property(kControl).value<void*>() == this)
        widget_->setProperty(kControl, QVariant());
    widget_ = nullptr;
    host_ = nullptr;
}

Control* Control::FromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    // The widget keeps a bare pointer, valid because Detach removes it no later than in the
    // Control's destructor.
    QVariant v = widget->property(kControl);
    return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

void Control::SetColors(ColorRef text, ColorRef back) {
    QWidget* w = widget_;
    if (!w) return;
    // The parent's palette is the base, not the widget's own, so colours from an earlier call do
    // not linger when kDefaultColor is passed now.
    QPalette pal = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    if (text != kDefaultColor) {
        const QColor c = FromColorRef(text);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            pal.setColor(role, c);
    }
    if (back != kDefaultColor) {
        const QColor c = FromColorRef(back);
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(role, c);
    }
    w->setPalette(pal);
    // A label leaves its background unpainted unless auto-fill is on, so the flag follows whether
    // a back colour was given.
    if (qobject_cast<QLabel*>(w)) w->setAutoFillBackground(back != kDefaultColor);
}

void Control::NotifyParent(int id, int code) {
    if (!widget_) return;
    // The host is looked up from the widget's place in the window, and the sender is null because
    // id may belong to no widget, for instance to a menu-like command.
    if (ControlHost* host = HostOf(widget_)) host->Notify(nullptr, id, code);
}

bool Control::CreateItem(QWidget* parent, const res::ItemTemplate& item, const QRect& rect) {
    if (!parent) return false;
    QWidget* w = CreateControlWidget(parent, item, rect);
    // Found from the new widget through its parents, so parent need not be the host's window
    // itself, just lie inside it.
    ControlHost* host = HostOf(w);
    Attach(w, host);
    // Comes after Attach, so the host receives a control that already has its widget and id.
    // Without a host the control still works but notifies nobody.
    if (host) host->Adopt(this);
    return true;
}

void StaticCtl::SetImage(const QPixmap& image) {
    if (auto* label = qobject_cast<QLabel*>(widget())) {
        if (image.isNull())
            label->clear();
        else
            label->setPixmap(image);
    }
}

bool ButtonCtl::Create(QWidget* parent, int id, res::Kind kind, uint32_t style,
                       std::string_view label, const QRect& rect) {
    // The template wants a terminated C string, which a string_view does not promise. The copy
    // lives until CreateItem has returned.
    const std::string text(label);
    res::ItemTemplate item{kind, id, text.c_str(), 0, 0, 0, 0, style | res::WS_TABSTOP};
    return CreateItem(parent, item, rect);
}

// Answers 0 unchecked, 1 checked, 2 indeterminate. Only a check box can give 2; a push button,
// which is not checkable, gives 0.
int ButtonCtl::GetCheck() const {
    if (auto* check = qobject_cast<QCheckBox*>(widget())) {
        switch (check->checkState()) {
            case Qt::Checked:
                return 1;
            case Qt::PartiallyChecked:
                return 2;
            default:
                return 0;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) return button->isChecked() ? 1 : 0;
    return 0;
}

void ButtonCtl::SetCheck(int state) {
    if (auto* check = qobject_cast<QCheckBox*>(widget())) {
        // The third state is switched on the first time it is set; from then on the user's clicks
        // step through it as well.
        if (state == 2) check->setTristate(true);
        check->setCheckState(state == 1   ? Qt::Checked
                             : state == 2 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(widget());
    // Push buttons hold no state and are left alone; for a radio button any state but 0 means
    // checked.
    if (!button || !button->isCheckable()) return;
    button->setChecked(state != 0);
}

void ButtonCtl::Click() {
    // Acts like the user's click: it toggles the button, sends BN_CLICKED, and does nothing on a
    // disabled button.
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
}

bool EditCtl::IsMultiLine() const {
    return qobject_cast<QPlainTextEdit*>(widget()) != nullptr;
}

void EditCtl::LimitText(int max_chars) {
    // Zero or less restores 32767, which is Qt's own default. A multi-line edit is not limited,
    // and GetLimitText answers 0 for it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->setMaxLength(max_chars > 0 ? max_chars : 32767);
}

int EditCtl::GetLimitText() const {
    auto* edit = qobject_cast<QLineEdit*>(widget());
    return edit ? edit->maxLength() : 0;
}

void EditCtl::SetSel(int start, int end) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
        const int len = static_cast<int>(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        // A negative or too large end means the end of the text. In "hello", (0, -1) selects
        // everything and (2, 9) selects from 2 to 5. A negative start, handled above, removes the
        // selection.
        if (end < 0 || end > len) end = len;
        start = std::min(start, len);
        edit->setSelection(start, end - start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the final paragraph mark, which is not part of the text, hence
        // the minus one.
        const int len = plain->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            if (end < 0 || end > len) end = len;
            // The first call sets the anchor and the caret, the second moves only the caret, so
            // the caret ends up at end.
            cursor.setPosition(std::min(start, len));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        plain->setTextCursor(cursor);
    }
}

std::pair<int, int> EditCtl::GetSel() const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
        // Without a selection both numbers are the caret's position, so (3, 3) means a caret and
        // no selected text. With no edit bound the answer is (-1, -1).
        if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
        const int start = edit->selectionStart();
        return {start, start + static_cast<int>(edit->selectedText().size())};
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) {
        const QTextCursor cursor = plain->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    return {-1, -1};
}

void EditCtl::ReplaceSel(std::string_view text) {
    // Both inserts replace the selected text, or put the text at the caret when nothing is
    // selected.
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->insert(Qs(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget()))
        plain->insertPlainText(Qs(text));
}

void EditCtl::SetReadOnly(bool read_only) {
    // A widget is at most one of the two classes, so one of these lines acts; the edit methods
    // below follow the same pattern.
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->setReadOnly(read_only);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) plain->setReadOnly(read_only);
}

bool EditCtl::IsReadOnly() const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) return edit->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) return plain->isReadOnly();
    return false;
}

bool EditCtl::CanUndo() const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) return edit->isUndoAvailable();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget()))
        return plain->document()->isUndoAvailable();
    return false;
}

void EditCtl::Undo() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->undo();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) plain->undo();
}

void EditCtl::Copy() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->copy();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) plain->copy();
}

void EditCtl::Cut() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->cut();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) plain->cut();
}

void EditCtl::Paste() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->paste();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) plain->paste();
}

void EditCtl::Clear() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->del();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget()))
        plain->textCursor().removeSelectedText();
}

void EditCtl::SetPasswordChar(char ch) {
    // Only whether ch is zero counts: the character that hides the text is the style's.
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

bool ComboCtl::Create(QWidget* parent, int id, uint32_t style, const QRect& rect) {
    // The null text makes CreateControlWidget skip SetText, so the new combo starts with an empty
    // field.
    res::ItemTemplate item{res::Kind::ComboBox, id, nullptr, 0, 0, 0, 0, style | res::WS_TABSTOP};
    return CreateItem(parent, item, rect);
}

bool ComboCtl::IsEditable() const {
    auto* combo = AsCombo(this);
    return combo && combo->isEditable();
}

int ComboCtl::GetCount() const {
    auto* combo = AsCombo(this);
    return combo ? combo->count() : 0;
}

int ComboCtl::AddString(std::string_view text) {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    const QString q = Qs(text);
    int index = combo->count();
    // A sorted combo finds the place by comparing texts; an unsorted one appends. The index
    // returned is where the item really went.
    if (combo->property(kSorted).toBool())
        index = SortedPlace(combo->count(), q, [combo](int i) { return combo->itemText(i); });
    return InsertString(index, text);
}

int ComboCtl::InsertString(int index, std::string_view text) {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    // An index of -1, or one past the end, appends.
    if (index < 0 || index > combo->count()) index = combo->count();
    const QSignalBlocker block(combo);
    const QString edit_text = combo->isEditable() ? combo->currentText() : QString();
    // Qt selects the first item added to an empty combo by itself, so the state before the
    // insertion is noted and restored below. An existing selection needs no help: it moves along
    // with its item.
    const int current = combo->currentIndex();
    combo->insertItem(index, Qs(text));
    // Win32 leaves the selection and the edit text alone when items are added.
    if (current < 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(edit_text);
    }
    return index;
}

int ComboCtl::DeleteString(int index) {
    auto* combo = AsCombo(this);
    if (!combo || index < 0 || index >= combo->count()) return -1;
    const QSignalBlocker block(combo);
    combo->removeItem(index);
    // The answer is the number of items left, or -1 for a bad index; it is not the index of the
    // removed item.
    return combo->count();
}

void ComboCtl::ResetContent() {
    auto* combo = AsCombo(this);
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (combo->isEditable()) combo->setEditText(QString());
}

int ComboCtl::SetCurSel(int index) {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    const QSignalBlocker block(combo);
    // Any index out of range clears the selection and the field. The -1 returned is thus the
    // normal answer when the caller passes -1 on purpose.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(QString());
        return -1;
    }
    combo->setCurrentIndex(index);
    // The field shows the item's text afterwards, whatever had been typed in it.
    if (combo->isEditable()) combo->setEditText(combo->itemText(index));
    return index;
}

int ComboCtl::GetCurSel() const {
    auto* combo = AsCombo(this);
    return combo ? combo->currentIndex() : -1;
}

std::string ComboCtl::GetLBText(int index) const {
    auto* combo = AsCombo(this);
    // An index out of range gives the same empty string as an item without text; GetCount tells
    // the two apart.
    if (!combo || index < 0 || index >= combo->count()) return {};
    return Ansi(combo->itemText(index));
}

int ComboCtl::FindStringExact(int start, std::string_view text) const {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    // The search starts after start and wraps, so -1 looks through the list from its top.
    return FindIn(combo->count(), start, text, true, [combo](int i) { return combo->itemText(i); });
}

int ComboCtl::FindString(int start, std::string_view text) const {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    return FindIn(combo->count(), start, text, false,
                  [combo](int i) { return combo->itemText(i); });
}

void ComboCtl::SetEditSel(int start, int end) {
    auto* combo = AsCombo(this);
    if (!combo || !combo->lineEdit()) return;
    QLineEdit* line = combo->lineEdit();
    const int len = static_cast<int>(line->text().size());
    if (start < 0) {
        line->deselect();
        return;
    }
    // A negative or too large end becomes the length. In a field of five characters, (1, -1) turns
    // into a selection from 5 with length -4: characters 1 to 5 are selected and the caret stands
    // at 1.
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    // The caret goes to the start, as Win32 leaves it with an edit's EM_SETSEL (end, start).
    line->setSelection(end, start - end);
}

std::pair<int, int> ComboCtl::GetEditSel() const {
    auto* combo = AsCombo(this);
    // A combo without a text field answers (-1, -1), as does a control without a window.
    if (!combo || !combo->lineEdit()) return {-1, -1};
    QLineEdit* line = combo->lineEdit();
    if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
    const int start = line->selectionStart();
    return {start, start + static_cast<int>(line->selectedText().size())};
}

int ComboCtl::GetDroppedWidth() const {
    auto* combo = AsCombo(this);
    if (!combo) return 0;
    // The list is at least as wide as the field: a minimum of 80 on a field 120 wide answers 120,
    // a minimum of 200 answers 200.
    return std::max(combo->width(), combo->view()->minimumWidth());
}

void ComboCtl::SetDroppedWidth(int pixels) {
    if (auto* combo = AsCombo(this)) combo->view()->setMinimumWidth(pixels);
}

void ComboCtl::ShowDropDown(bool show) {
    auto* combo = AsCombo(this);
    if (!combo) return;
    // Both calls reach the overrides in ComboWidget, so opening or closing the list from the
    // program sends the same notifications as the user does.
    if (show)
        combo->showPopup();
    else
        combo->hidePopup();
}

bool ComboCtl::GetDroppedState() const {
    auto* combo = AsCombo(this);
    return combo && combo->view()->isVisible();
}

void ComboCtl::SetItemData(int index, intptr_t data) {
    auto* combo = AsCombo(this);
    // Kept as a 64-bit number, wide enough for a pointer. The combo does not own what it points
    // to, so the caller has to release it when items go.
    if (combo && index >= 0 && index < combo->count())
        combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

intptr_t ComboCtl::GetItemData(int index) const {
    auto* combo = AsCombo(this);
    if (!combo || index < 0 || index >= combo->count()) return 0;
    // An item that never got data answers 0, the same as a bad index.
    return static_cast<intptr_t>(combo->itemData(index).toLongLong());
}

void ComboCtl::SetFieldHeight(int pixels) {
    if (auto* combo = AsCombo(this)) combo->setFixedHeight(pixels);
}

int ListBoxCtl::GetCount() const {
    auto* list = AsList(this);
    return list ? list->count() : 0;
}

int ListBoxCtl::AddString(std::string_view text) {
    auto* list = AsList(this);
    if (!list) return -1;
    int index = list->count();
    // The place is worked out on the texts as they stand, so the order holds only if the items so
    // far were added in sorted order.
    if (list->property(kSorted).toBool())
        index =
            SortedPlace(list->count(), Qs(text), [list](int i) { return list->item(i)->text(); });
    return InsertString(index, text);
}

int ListBoxCtl::InsertString(int index, std::string_view text) {
    auto* list = AsList(this);
    if (!list) return -1;
    if (index < 0 || index > list->count()) index = list->count();
    const QSignalBlocker block(list);
    list->insertItem(index, Qs(text));
    return index;
}

int ListBoxCtl::DeleteString(int index) {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return -1;
    const QSignalBlocker block(list);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void ListBoxCtl::ResetContent() {
    auto* list = AsList(this);
    if (!list) return;
    const QSignalBlocker block(list);
    list->clear();
}

int ListBoxCtl::SetCurSel(int index) {
    auto* list = AsList(this);
    if (!list) return -1;
    const QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) {
        // The current row and the selection are separate in Qt, so both have to be cleared.
        list->setCurrentRow(-1);
        list->clearSelection();
        return -1;
    }
    // ClearAndSelect leaves just this row selected, even in a list that allows several.
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(index));
    return index;
}

int ListBoxCtl::GetCurSel() const {
    auto* list = AsList(this);
    if (!list) return -1;
    const auto selected = list->selectedItems();
    // A single-selection list can have a current row with nothing selected, so the selection
    // decides there. With multiple selection the answer is the row that has the focus rectangle,
    // selected or not.
    if (list->selectionMode() == QAbstractItemView::SingleSelection)
        return selected.isEmpty() ? -1 : list->row(selected.first());
    return list->currentRow();
}

std::string ListBoxCtl::GetText(int index) const {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return {};
    return Ansi(list->item(index)->text());
}

int ListBoxCtl::FindStringExact(int start, std::string_view text) const {
    auto* list = AsList(this);
    if (!list) return -1;
    return FindIn(list->count(), start, text, true,
                  [list](int i) { return list->item(i)->text(); });
}

void ListBoxCtl::SetSel(int index, bool selected) {
    auto* list = AsList(this);
    if (!list) return;
    const QSignalBlocker block(list);
    if (index < 0) {
        // A negative index stands for all rows: SetSel(-1, false) clears a multiple selection.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(selected);
    } else if (index < list->count()) {
        list->item(index)->setSelected(selected);
    }
}

std::vector<int> ListBoxCtl::GetSelItems() const {
    std::vector<int> rows;
    auto* list = AsList(this);
    if (!list) return rows;
    // Rows are visited from the top, so the result is in ascending order.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void ListBoxCtl::SetTopIndex(int index) {
    auto* list = AsList(this);
    if (list && index >= 0 && index < list->count())
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

int ListBoxCtl::GetTopIndex() const {
    auto* list = AsList(this);
    if (!list || list->count() == 0) return 0;
    // Asks which item lies just inside the top left corner of the visible area; 0 is the answer
    // when no item is there.
    QListWidgetItem* top = list->itemAt(2, 2);
    return top ? list->row(top) : 0;
}

void ListBoxCtl::SetTabStops(const std::vector<int>& dialog_units) {
    auto* list = AsList(this);
    if (!list) return;
    // The stops live in the delegate that MakeListBox installed, not in the items. Qt does not
    // notice such a change, so the repaint is requested below.
    if (auto* rows = dynamic_cast<RowDelegate*>(list->itemDelegate()))
        rows->SetTabStops(dialog_units);
    list->viewport()->update();
}

void ListBoxCtl::SetItemData(int index, intptr_t data) {
    auto* list = AsList(this);
    // Stored beside the text under its own role, so it stays with the item when rows are inserted
    // or removed above it.
    if (list && index >= 0 && index < list->count())
        list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t ListBoxCtl::GetItemData(int index) const {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return 0;
    return static_cast<intptr_t>(list->item(index)->data(Qt::UserRole).toLongLong());
}

void ListBoxCtl::SetDrawItem(DrawItemFn draw) {
    auto* list = AsList(this);
    if (!list) return;
    // Passing an empty function returns the list to drawing its texts, as RowDelegate tests the
    // function before each row.
    if (auto* rows = dynamic_cast<RowDelegate*>(list->itemDelegate()))
        rows->SetDraw(std::move(draw));
    list->viewport()->update();
}

ReportListCtl::~ReportListCtl() = default;

int ReportListCtl::InsertColumn(int column, std::string_view title, int width, int alignment) {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const int count = tree->columnCount();
    // A column out of range is appended, and the real index is returned.
    if (column < 0 || column > count) column = count;
    QTreeWidgetItem* header = tree->headerItem();
    // QTreeWidget appends columns only: shift the titles right of the new one.
    tree->setColumnCount(count + 1);
    // Goes from right to left, so each title is copied before it is overwritten. With columns A
    // and B and a new one at 1, B moves from 1 to 2 and then 1 is filled. Only header, alignment
    // and width move, not the texts of rows, so columns belong in place before rows are added.
    for (int c = count; c > column; --c) {
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
        tree->setColumnWidth(c, tree->columnWidth(c - 1));
    }
    // 1 is right, 2 is centred, anything else is left.
    const Qt::Alignment align = alignment == 1   ? Qt::AlignRight
                                : alignment == 2 ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
    header->setText(column, Qs(title));
    header->setTextAlignment(column, align | Qt::AlignVCenter);
    tree->setColumnWidth(column, width);
    return column;
}

int ReportListCtl::GetColumnCount() const {
    auto* tree = AsTree(this);
    return tree ? tree->columnCount() : 0;
}

void ReportListCtl::SetColumnWidth(int column, int width) {
    auto* tree = AsTree(this);
    if (tree && column >= 0 && column < tree->columnCount()) tree->setColumnWidth(column, width);
}

int ReportListCtl::GetColumnWidth(int column) const {
    auto* tree = AsTree(this);
    return tree && column >= 0 && column < tree->columnCount() ? tree->columnWidth(column) : 0;
}

void ReportListCtl::DeleteAllColumns() {
    auto* tree = AsTree(this);
    if (!tree) return;
    // The rows are removed along with the columns, since their cells would have nowhere to show.
    tree->clear();
    tree->setColumnCount(0);
}

int ReportListCtl::InsertItem(int row, std::string_view text, int image) {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const int count = tree->topLevelItemCount();
    if (row < 0 || row > count) row = count;
    auto* item = new QTreeWidgetItem();
    item->setText(0, Qs(text));
    // The first cell takes the alignment of column 0 here; further cells take theirs in
    // SetItemText, so a later change to a header does not reach existing rows.
    item->setTextAlignment(0, Qt::Alignment(tree->headerItem()->textAlignment(0)));
    tree->insertTopLevelItem(row, item);
    // Comes after the insertion, because SetItemImage finds the item by its row.
    SetItemImage(row, image);
    return row;
}

void ReportListCtl::SetItemText(int row, int column, std::string_view text) {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    item->setText(column, Qs(text));
    // Cells follow their column's alignment.
    item->setTextAlignment(column, Qt::Alignment(tree->headerItem()->textAlignment(column)));
}

std::string ReportListCtl::GetItemText(int row, int column) const {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return {};
    return Ansi(tree->topLevelItem(row)->text(column));
}

void ReportListCtl::SetItemImage(int row, int image) {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    if (image >= 0 && image < static_cast<int>(images_.size())) {
        item->setIcon(0, QIcon(images_[image]));
        // The icon size belongs to the whole view, so the image set last decides it for all rows;
        // images of one list should share a size.
        tree->setIconSize(images_[image].size());
    } else {
        // An image index of -1, or any other outside the list, removes the icon.
        item->setIcon(0, QIcon());
    }
}

int ReportListCtl::GetItemCount() const {
    auto* tree = AsTree(this);
    return tree ? tree->topLevelItemCount() : 0;
}

void ReportListCtl::DeleteItem(int row) {
    auto* tree = AsTree(this);
    // Taking the item out of the tree passes its ownership here, so it is deleted at once.
    if (tree && row >= 0 && row < tree->topLevelItemCount()) delete tree->takeTopLevelItem(row);
}

void ReportListCtl::DeleteAllItems() {
    if (auto* tree = AsTree(this)) tree->clear();
}

int ReportListCtl::GetSelectedRow() const {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const auto rows = tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportListCtl::SetSelectedRow(int row) {
    auto* tree = AsTree(this);
    if (!tree) return;
    if (row < 0 || row >= tree->topLevelItemCount()) {
        // A bad row clears the selection; this passes the veto, which looks only at commands that
        // select.
        tree->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = tree->model()->index(row, 0);
    // Runs through VetoSelectionModel, so OnItemChanging can refuse the row and the old selection
    // then remains; call GetSelectedRow to learn the outcome.
    tree->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard position to the row as well; NoUpdate keeps this second step from
    // touching the selection.
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ReportListCtl::EnsureVisible(int row) {
    auto* tree = AsTree(this);
    if (tree && row >= 0 && row < tree->topLevelItemCount())
        tree->scrollToItem(tree->topLevelItem(row));
}

void ReportListCtl::SetImageList(const std::vector<QPixmap>& images) {
    // Rows keep the icons they already have. The new images are used from the next SetItemImage or
    // InsertItem on, so the list is set before the rows.
    images_ = images;
}

TreeCtl::Item TreeCtl::InsertItem(std::string_view text, Item parent) {
    auto* tree = AsTree(this);
    if (!tree) return nullptr;
    auto* item = new QTreeWidgetItem(QStringList(Qs(text)));
    // A null parent means the top level. Either way the tree takes ownership, and the returned
    // pointer is good until the item or the tree is deleted.
    if (parent)
        parent->addChild(item);
    else
        tree->addTopLevelItem(item);
    return item;
}

void TreeCtl::DeleteAllItems() {
    if (auto* tree = AsTree(this)) tree->clear();
}

int TreeCtl::GetCount() const {
    auto* tree = AsTree(this);
    if (!tree) return 0;
    int count = 0;
    // The iterator visits items of every level, inside collapsed branches too.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++count;
    return count;
}

TreeCtl::Item TreeCtl::GetSelectedItem() const {
    auto* tree = AsTree(this);
    return tree ? tree->currentItem() : nullptr;
}

void TreeCtl::SelectItem(Item item) {
    if (auto* tree = AsTree(this)) tree->setCurrentItem(item);
}

std::string TreeCtl::GetItemText(Item item) const {
    return item ? Ansi(item->text(0)) : std::string();
}

void TreeCtl::SetItemData(Item item, intptr_t data) {
    // Kept on column 0, the tree's only column, and as a plain number: the tree does not free what
    // it may point to.
    if (item) item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t TreeCtl::GetItemData(Item item) const {
    return item ? static_cast<intptr_t>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

TreeCtl::Item TreeCtl::GetParentItem(Item item) const {
    return item ? item->parent() : nullptr;
}

TreeCtl::Item TreeCtl::GetChildItem(Item item) const {
    // A null item stands for the invisible root. A walk over the top level starts with
    // GetChildItem(nullptr) and goes on with GetNextSiblingItem until that returns null.
    if (!item) {
        auto* tree = AsTree(this);
        return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    }
    return item->childCount() > 0 ? item->child(0) : nullptr;
}

TreeCtl::Item TreeCtl::GetNextSiblingItem(Item item) const {
    if (!item) return nullptr;
    // An item at the top level has no parent item, so its siblings have to be asked of the tree
    // itself, below.
    if (QTreeWidgetItem* parent = item->parent()) {
        const int i = parent->indexOfChild(item);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    auto* tree = AsTree(this);
    if (!tree) return nullptr;
    const int i = tree->indexOfTopLevelItem(item);
    // The index is -1 for an item that is not in this tree; that and the last item both end the
    // walk with null.
    return i >= 0 && i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

bool TreeCtl::ItemHasChildren(Item item) const {
    return item && item->childCount() > 0;
}

void TreeCtl::Expand(Item item, bool expand) {
    if (item) item->setExpanded(expand);
}

void ProgressCtl::SetRange(int low, int high) {
    // A high end below the low one is raised to it: (10, 5) becomes 10 to 10.
    if (auto* bar = qobject_cast<QProgressBar*>(widget())) bar->setRange(low, std::max(low, high));
}

int ProgressCtl::SetPos(int pos) {
    auto* bar = qobject_cast<QProgressBar*>(widget());
    if (!bar) return 0;
    // Qt holds a value below the minimum when the bar is reset, as happens when a new range leaves
    // out the current value. Callers see the minimum instead: a bar at 80 that gets the range 0 to
    // 50 reports 0.
    const int old = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    // Qt ignores a value outside the range, so without the clamp SetPos(150) on 0 to 100 would
    // leave the bar where it was instead of filling it.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    return old;
}

int ProgressCtl::GetPos() const {
    auto* bar = qobject_cast<QProgressBar*>(widget());
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

void ToolTip::AddTool(Wnd control, std::string_view text) {
    if (!control.IsWindow()) return;
    // The text is remembered even while tips are off, so that Activate can put it on the widget
    // later.
    tools_.push_back(Tool{control.widget(), Qs(text)});
    if (active_) control.widget()->setToolTip(tools_.back().text);
}

void ToolTip::UpdateTipText(Wnd control, std::string_view text) {
    for (auto& tool : tools_) {
        // The null test skips entries whose widget is gone; every entry of the same widget gets
        // the new text.
        if (tool.widget && tool.widget == control.widget()) {
            tool.text = Qs(text);
            if (active_) tool.widget->setToolTip(tool.text);
        }
    }
}

void ToolTip::Activate(bool active) {
    active_ = active;
    // An empty tip shows nothing, while the text stays in tools_ for the next activation.
    for (auto& tool : tools_)
        if (tool.widget) tool.widget->setToolTip(active ? tool.text : QString());
}

}  // namespace plat
