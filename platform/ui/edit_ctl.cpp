/*
 * Builds one-line and multi-line edit fields from template items and gives EditCtl one set of
 * operations over both kinds. On a one-line field, a validator enforces the length limit, and a
 * short-lived UserInput mark tells it that the coming change is the user's; changes without the
 * mark are not cut. The field's event handlers, InsertTyped and Paste set that mark. On a
 * multi-line field, the paste routes lead to PasteClipboardText instead, and no length limit
 * applies. EditCtl finds the kind by casting its widget, so without a window its methods do
 * nothing or return a neutral value.
 */
#include "platform/ui/edit_ctl.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/control_kinds.h"
#include "platform/ui/text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace plat {
namespace {

using namespace kinds;

// The limit of a field nobody limited (QLineEdit's own default).
constexpr int kNoLimit = 32767;

// The length limit of a one-line field, as Win32's EM_LIMITTEXT keeps it: a change the user
// types, pastes or drops that would pass the limit keeps only what fits of what it inserts;
// text the program sets is never cut. Digits-only fields refuse other characters here too.
class InputLimit : public QValidator {
public:
    // The line edit is the QObject parent, so the validator is deleted together with the field.
    InputLimit(QLineEdit* edit, bool digits_only)
        : QValidator(edit), edit_(edit), before_(edit->text()), digits_only_(digits_only) {
        // The text a change started from; read from the field, so that a change made inside
        // another one's notification leaves the latest text.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { before_ = edit_->text(); });
    }

    // Null for a multi-line field, for no widget, or for a line edit with another validator. The
    // const_cast is needed because QLineEdit hands its validator out as const, while SetLimit and
    // UserInput change it.
    static InputLimit* Of(const QWidget* widget) {
        const auto* edit = qobject_cast<const QLineEdit*>(widget);
        return edit ? dynamic_cast<InputLimit*>(const_cast<QValidator*>(edit->validator()))
                    : nullptr;
    }

    // Zero or a negative number restores the default limit. Text already in the field is not
    // shortened.
    void SetLimit(int limit) { limit_ = limit > 0 ? limit : kNoLimit; }
    int Limit() const { return limit_; }

    // While one lives, the next change of the text is the user's typing or pasting.
    class UserInput {
    public:
        explicit UserInput(const QWidget* widget) : limit_(Of(widget)) {
            if (limit_) limit_->user_ = true;
        }
        // Clears a mark that no change has used up, such as after a paste from an empty clipboard;
        // otherwise the program's next change would be cut as if typed.
        ~UserInput() {
            if (limit_) limit_->user_ = false;
        }
        UserInput(const UserInput&) = delete;
        UserInput& operator=(const UserInput&) = delete;

    private:
        InputLimit* limit_;
    };

    // Finds what was inserted by comparing input with before_, then shortens that part alone. With
    // limit 5, before_ "abcd" and "XYZ" pasted after "ab", input is "abXYZcd": prefix 2, suffix 2,
    // kept 4, room 1. The field gets "abXcd" with the cursor at 3.
    State validate(QString& input, int& pos) const override {
        // Stands before the user_ test, so it applies to text set by the program as well. Empty
        // input passes.
        if (digits_only_ &&
            std::any_of(input.begin(), input.end(), [](QChar c) { return c < '0' || c > '9'; }))
            return Invalid;
        // A check without a change leaves the mark in place for the change that is still to come.
        if (input == before_) return Acceptable;
        const bool user = user_;
        user_ = false;  // what the program does in the change's notifications is its own
        // A text over the limit that did not grow is accepted, so a long text set by the program
        // can still be shortened: with limit 5, going from 8 characters to 7 passes.
        if (!user || input.size() <= limit_ || input.size() <= before_.size()) return Acceptable;
        // The part of input that the change put in place of a part of before_.
        const qsizetype most = std::min(input.size(), before_.size());
        qsizetype prefix = 0;
        while (prefix < most && input[prefix] == before_[prefix]) ++prefix;
        // The bound most - prefix keeps the two matches from overlapping. When "aa" becomes "aaa",
        // prefix is 2 and suffix stays 0, so no character is counted twice.
        qsizetype suffix = 0;
        while (suffix < most - prefix &&
               input[input.size() - 1 - suffix] == before_[before_.size() - 1 - suffix])
            ++suffix;
        const qsizetype kept = prefix + suffix;
        // Zero when the kept text fills the limit, and negative when the program had already set a
        // longer text.
        const qsizetype room = limit_ - kept;
        if (room <= 0) return Invalid;  // the field takes back the change
        input = input.left(prefix) + input.mid(prefix, room) + input.right(suffix);
        // The cursor goes behind the inserted characters that were kept, not behind those cut
        // away.
        pos = static_cast<int>(prefix + room);
        return Acceptable;
    }

private:
    QLineEdit* edit_;
    QString before_;
    int limit_ = kNoLimit;
    // Mutable because validate is const in QValidator but has to use up the mark.
    mutable bool user_ = false;
    bool digits_only_;
};

// The one-line field: its own typing, pasting and dropping count as the user's input.
class LineEditWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Marks a paste key, or a printable character without Ctrl, Alt or Meta; Shift is allowed.
    // Other keys run unmarked, so an undo that brings back a long text set by the program is not
    // cut.
    void keyPressEvent(QKeyEvent* event) override {
        const bool inserts =
            event->matches(QKeySequence::Paste) ||
            (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
             !event->text().isEmpty() && event->text().at(0).isPrint());
        // Held by pointer so that a mark made inside the condition lasts until the base handler
        // has returned.
        std::unique_ptr<InputLimit::UserInput> user;
        if (inserts) user = std::make_unique<InputLimit::UserInput>(this);
        QLineEdit::keyPressEvent(event);
    }
    // Text composed with an input method arrives here and not as key presses, so it needs its own
    // mark.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const InputLimit::UserInput user(this);
        QLineEdit::inputMethodEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        const InputLimit::UserInput user(this);
        QLineEdit::dropEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The middle button pastes the selection.
        std::unique_ptr<InputLimit::UserInput> user;
        if (event->button() == Qt::MiddleButton)
            user = std::make_unique<InputLimit::UserInput>(this);
        QLineEdit::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The standard menu, shown as the line edit shows it, its Paste counted as the user's.
        QMenu* menu = createStandardContextMenu();
        // popup returns while the menu is still open, so the menu has to delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste")) continue;
            // Qt's own paste slot must go first, or one click would paste twice, once without the
            // mark.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, this, [this] {
                const InputLimit::UserInput user(this);
                paste();
            });
        }
        menu->popup(event->globalPos());
    }
};

// The multi-line field: every paste (keys, middle button, its menu) takes the clipboard's plain
// text through our clipboard layer, and an empty clipboard pastes nothing. Qt's own paste reads
// the clipboard's data directly, which another program may have taken away meanwhile.
class MultiLineEditWidget : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The keypad's Insert key carries an extra modifier, which is masked out so that
        // Shift+Insert works from there too.
        const bool shift_insert = event->key() == Qt::Key_Insert &&
                                  (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (event->matches(QKeySequence::Paste) || shift_insert) {
            PasteClipboardText(this);
            // Accepted even when nothing was pasted, so that neither Qt's own paste nor a parent
            // widget acts on the key.
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    // The middle press is swallowed because the paste happens on release; the base class does not
    // see either half of the click.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QPlainTextEdit::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            // Tested before the cursor moves, so a middle click in a read-only field keeps the
            // selection.
            if (isReadOnly()) return;
            // Moves to the clicked point and drops any selection, so the paste inserts there and
            // does not replace selected text.
            setTextCursor(cursorForPosition(event->position().toPoint()));
            PasteClipboardText(this);
            return;
        }
        QPlainTextEdit::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu(event->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste")) continue;
            // Qt's own state for this action comes from its view of the clipboard; it is set again
            // from the same test that PasteClipboardText makes.
            action->setEnabled(!isReadOnly() && ClipboardHasText());
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, this,
                             [this] { PasteClipboardText(this); });
        }
        menu->popup(event->globalPos());
    }
    // Refuses data without plain text, such as a bare image, before a drop is offered.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return source && source->hasText();
    }
    // Dropped data: its plain text only.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText()) return;
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
};

}  // namespace

// True when text was handed to the editor. The selection, if there is one, is replaced.
bool PasteClipboardText(QPlainTextEdit* editor) {
    if (!editor || editor->isReadOnly() || !ClipboardHasText()) return false;
    const std::optional<std::string> text = GetClipboardText();
    // The clipboard can change between the test above and the read, so the read may still come
    // back empty-handed.
    if (!text) return false;
    QString plain = Qs(*text);
    // Windows line ends become a single newline, so "a\r\nb" gives two lines without a stray
    // carriage return.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor->insertPlainText(plain);
    editor->ensureCursorVisible();
    return true;
}

namespace kinds {

// Qt's parent owns the new widget, and the filter that reports focus changes is tied to the
// widget. Change notifications go out as EN_CHANGE for both kinds, whether the user or the program
// made the change.
QWidget* MakeEdit(QWidget* parent, const res::ItemTemplate& item) {
    const uint32_t s = item.style;
    if (s & res::ES_MULTILINE) {
        auto* edit = new MultiLineEditWidget(parent);
        edit->setReadOnly(s & res::ES_READONLY);
        edit->setLineWrapMode((s & res::ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                        : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((s & res::WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next item of the dialog and does not insert a tab character.
        edit->setTabChangesFocus(true);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit] { Emit(edit, EN_CHANGE); });
        edit->installEventFilter(new ControlFilter(edit, EN_SETFOCUS, EN_KILLFOCUS));
        return edit;
    }
    auto* edit = new LineEditWidget(parent);
    edit->setReadOnly(s & res::ES_READONLY);
    if (s & res::ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    Qt::Alignment h = Qt::AlignLeft;
    // The alignment is a two-bit number and not a set of flags, so both bits are compared
    // together; other values stay left-aligned.
    if ((s & 3) == res::ES_RIGHT) h = Qt::AlignRight;
    if ((s & 3) == res::ES_CENTER) h = Qt::AlignHCenter;
    edit->setAlignment(h | Qt::AlignVCenter);
    // Must come before the EN_CHANGE connection below. Qt calls slots in the order they were
    // connected, so before_ is already up to date when a handler of EN_CHANGE changes the field
    // again.
    edit->setValidator(new InputLimit(edit, s & res::ES_NUMBER));
    if (s & (res::ES_UPPERCASE | res::ES_LOWERCASE)) {
        // With both styles set, upper case wins.
        const bool upper = s & res::ES_UPPERCASE;
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& t) {
            const QString fixed = upper ? t.toUpper() : t.toLower();
            if (fixed != t) {
                const int pos = edit->cursorPosition();
                // setText raises textChanged but not textEdited, so this slot does not call
                // itself. It also moves the cursor to the end, which is why the position is put
                // back.
                edit->setText(fixed);
                edit->setCursorPosition(pos);
            }
        });
    }
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { Emit(edit, EN_CHANGE); });
    edit->installEventFilter(new ControlFilter(edit, EN_SETFOCUS, EN_KILLFOCUS));
    return edit;
}

}  // namespace kinds

bool EditCtl::IsMultiLine() const {
    return qobject_cast<QPlainTextEdit*>(widget()) != nullptr;
}

// Has no effect on a multi-line field, which has no InputLimit; GetLimitText then answers 0.
void EditCtl::LimitText(int max_chars) {
    if (InputLimit* limit = InputLimit::Of(widget())) limit->SetLimit(max_chars);
}

int EditCtl::GetLimitText() const {
    const InputLimit* limit = InputLimit::Of(widget());
    return limit ? limit->Limit() : 0;
}

// Takes the same path as typing, so the limit cuts the text. ReplaceSel inserts without the mark
// and is not cut.
void EditCtl::InsertTyped(std::string_view text) {
    auto* edit = qobject_cast<QLineEdit*>(widget());
    if (!edit) return;
    const InputLimit::UserInput user(edit);
    edit->insert(Qs(text));
}

// A negative start removes the selection and a negative end means the end of the text. In "hello",
// (1, -1) selects "ello", and (9, 9) puts the cursor at 5.
void EditCtl::SetSel(int start, int end) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
        const int len = static_cast<int>(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        if (end < 0 || end > len) end = len;
        start = std::min(start, len);
        // A start behind the end gives a negative length, which Qt accepts: (4, 1) selects the
        // characters from 1 up to 4 with the cursor at 1.
        edit->setSelection(start, end - start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the paragraph separator that ends the last block, so an empty
        // document counts 1 and has length 0 here.
        const int len = plain->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            if (end < 0 || end > len) end = len;
            cursor.setPosition(std::min(start, len));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        // textCursor returned a copy, so the selection takes effect once the cursor is set back.
        plain->setTextCursor(cursor);
    }
}

// Without a selection both numbers are the cursor position; without an edit widget both are -1.
// The first number is never the larger one, whichever way the user selected.
std::pair<int, int> EditCtl::GetSel() const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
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

// Without a selection the text goes in at the cursor. A digits-only field still refuses other
// characters.
void EditCtl::ReplaceSel(std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->insert(Qs(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget()))
        plain->insertPlainText(Qs(text));
}

void EditCtl::SetReadOnly(bool read_only) {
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

// The one-line field pastes through Qt with the user's mark set, so the limit applies; the
// multi-line field goes through the clipboard layer.
void EditCtl::Paste() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
        const InputLimit::UserInput user(edit);
        edit->paste();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) PasteClipboardText(plain);
}

void EditCtl::Clear() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->del();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget()))
        plain->textCursor().removeSelectedText();
}

// Only zero or not zero matters: the character itself is not used, and Qt picks the one it shows.
void EditCtl::SetPasswordChar(char ch) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

}  // namespace plat
