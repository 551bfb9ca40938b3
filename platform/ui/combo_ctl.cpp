/*
 * Makes a QComboBox behave like a Win32 combo box. MakeCombo builds the widget and turns Qt's
 * signals and popup calls into CBN_ notifications, while the ComboCtl methods look the widget up
 * at each call and work on it directly. Changes to the items or the selection made by the program
 * run with the combo's signals blocked, so code connected to them hears of the user's actions
 * only. The list itself, its selection and the item data live in the widget.
 */
#include "platform/ui/combo_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace plat {
namespace {

using namespace kinds;

// A combo box that reports its list opening and closing.
class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        chosen_ = false;
        Emit(this, CBN_DROPDOWN);
        QComboBox::showPopup();
    }

    void hidePopup() override {
        QComboBox::hidePopup();
        // The choice (activated) arrives after the list has closed.
        QPointer<ComboWidget> self(this);
        // The zero timer fires once control is back in the event loop, by when activated has set
        // chosen_ if an item was picked. CBN_SELENDCANCEL therefore follows CBN_CLOSEUP only when
        // the list closed without a choice.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            Emit(self, CBN_CLOSEUP);
            if (!self->chosen_) Emit(self, CBN_SELENDCANCEL);
        });
    }

    void MarkChosen() { chosen_ = true; }

private:
    // Whether an item was picked since the list last opened; showPopup clears it and MarkChosen
    // sets it.
    bool chosen_ = false;
};

// Null when the control has no combo widget; callers then return a neutral value such as -1 or 0.
// The cast names QComboBox because ComboWidget has no Q_OBJECT of its own.
QComboBox* AsCombo(const Control* c) {
    return qobject_cast<QComboBox*>(c->widget());
}

}  // namespace

using namespace kinds;

namespace kinds {

QWidget* MakeCombo(QWidget* parent, const res::ItemTemplate& item) {
    auto* combo = new ComboWidget(parent);
    const uint32_t kind = item.style & 3;
    const bool editable = kind == res::CBS_DROPDOWN || kind == res::CBS_SIMPLE;
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setProperty(kSorted, bool(item.style & res::CBS_SORT));
    if (editable) {
        // An editable QComboBox completes typed text by default; without the completer the field
        // holds just what was typed.
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        QObject::connect(line, &QLineEdit::textEdited, combo, [combo](const QString& text) {
            // Typing away from the selected item's text leaves no item selected, so that
            // the typed text is what the field holds.
            const int current = combo->currentIndex();
            if (current >= 0 && combo->itemText(current) != text) {
                QLineEdit* edit = combo->lineEdit();
                const int pos = edit->cursorPosition();
                // Setting the index to -1 also clears the edit field, so the typed text and the
                // caret have to be put back after it. With "abc" selected and "d" typed at the
                // end, the index becomes -1 while the field still shows "abcd" with the caret at
                // 4.
                const QSignalBlocker block(combo);
                combo->setCurrentIndex(-1);
                edit->setText(text);
                edit->setCursorPosition(pos);
            }
            Emit(combo, CBN_EDITUPDATE);
            Emit(combo, CBN_EDITCHANGE);
        });
        line->installEventFilter(new ControlFilter(combo, -1, -1));
    }
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        // This must come before the notifications: a handler that runs a nested event loop lets
        // the pending timer of hidePopup fire, which would otherwise report a cancel.
        combo->MarkChosen();
        Emit(combo, CBN_SELCHANGE);
        Emit(combo, CBN_SELENDOK);
    });
    combo->installEventFilter(new ControlFilter(combo, CBN_SETFOCUS, CBN_KILLFOCUS));
    return combo;
}

}  // namespace kinds

bool ComboCtl::Create(QWidget* parent, int id, uint32_t style, const QRect& rect) {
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
    // The flag is set by MakeCombo from CBS_SORT. Only AddString heeds it; InsertString puts the
    // item wherever its caller says.
    if (combo->property(kSorted).toBool())
        index = SortedPlace(combo->count(), q, [combo](int i) { return combo->itemText(i); });
    return InsertString(index, text);
}

int ComboCtl::InsertString(int index, std::string_view text) {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
    if (index < 0 || index > combo->count()) index = combo->count();
    const QSignalBlocker block(combo);
    // Qt selects the first item put into an empty combo and copies its text to the field. So if
    // "ab" is typed in an empty combo and "x" is inserted, the index must go back to -1 and then
    // the field to "ab", in that order, since clearing the index empties the field.
    const QString edit_text = combo->isEditable() ? combo->currentText() : QString();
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
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(QString());
        return -1;
    }
    combo->setCurrentIndex(index);
    if (combo->isEditable()) combo->setEditText(combo->itemText(index));
    return index;
}

int ComboCtl::GetCurSel() const {
    auto* combo = AsCombo(this);
    return combo ? combo->currentIndex() : -1;
}

std::string ComboCtl::GetLBText(int index) const {
    auto* combo = AsCombo(this);
    if (!combo || index < 0 || index >= combo->count()) return {};
    return Ansi(combo->itemText(index));
}

int ComboCtl::FindStringExact(int start, std::string_view text) const {
    auto* combo = AsCombo(this);
    if (!combo) return -1;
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
    // With "abcdef" and the arguments (2, -1), end becomes 6 and the call is setSelection(6, -4):
    // characters 2 to 5 are selected and the caret stands at 2.
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    // The caret goes to the start, as Win32 leaves it with an edit's EM_SETSEL (end, start).
    line->setSelection(end, start - end);
}

std::pair<int, int> ComboCtl::GetEditSel() const {
    auto* combo = AsCombo(this);
    if (!combo || !combo->lineEdit()) return {-1, -1};
    QLineEdit* line = combo->lineEdit();
    if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
    const int start = line->selectionStart();
    return {start, start + static_cast<int>(line->selectedText().size())};
}

int ComboCtl::GetDroppedWidth() const {
    auto* combo = AsCombo(this);
    if (!combo) return 0;
    // The list is taken to be no narrower than the field: after SetDroppedWidth(50) on a combo 120
    // pixels wide this returns 120.
    return std::max(combo->width(), combo->view()->minimumWidth());
}

void ComboCtl::SetDroppedWidth(int pixels) {
    if (auto* combo = AsCombo(this)) combo->view()->setMinimumWidth(pixels);
}

// Both calls reach the ComboWidget overrides, so opening or closing the list from code sends the
// same notifications as the user doing it.
void ComboCtl::ShowDropDown(bool show) {
    auto* combo = AsCombo(this);
    if (!combo) return;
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
    if (combo && index >= 0 && index < combo->count())
        combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

intptr_t ComboCtl::GetItemData(int index) const {
    auto* combo = AsCombo(this);
    if (!combo || index < 0 || index >= combo->count()) return 0;
    // An item whose data was never set holds an invalid QVariant, which converts to 0, the same
    // answer as for a bad index.
    return static_cast<intptr_t>(combo->itemData(index).toLongLong());
}

void ComboCtl::SetFieldHeight(int pixels) {
    if (auto* combo = AsCombo(this)) combo->setFixedHeight(pixels);
}

}  // namespace plat
