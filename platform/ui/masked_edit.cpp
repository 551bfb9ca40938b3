/*
 * Runs a line edit through a mask model. MaskedEditFilter catches the widget's events and passes
 * them to the control's hooks and to HandleKey, and the default operations change model_ and then
 * call ShowModel to copy its text into the line edit. While a mask is set, model_ is the source of
 * the text, so an edit made in the widget alone would be lost at the next ShowModel. Without a
 * mask, typing and pasting go straight to the edit field.
 */
#include "platform/ui/masked_edit.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/text.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

namespace plat {

class MaskedEditFilter : public QObject {
public:
    // The line edit is the parent, so the filter is deleted with the widget and not with the
    // control.
    MaskedEditFilter(QObject* parent, MaskedEditCtl* owner) : QObject(parent), owner_(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // owner_ is only compared here. It is used further down only while the widget still
        // belongs to that control.
        if (Control::FromWidget(static_cast<QWidget*>(watched)) != owner_) return false;
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->matches(QKeySequence::Paste)) {
                    // Consumed so that the line edit's own paste does not put text in past the
                    // mask.
                    owner_->OnPasteCommand();
                    return true;
                }
                // False lets the line edit handle the key itself, as with the arrow keys and Ctrl
                // shortcuts.
                return owner_->HandleKey(key->key(), key->modifiers(), Ansi(key->text()));
            }
            case QEvent::FocusIn: {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                    reason == Qt::ShortcutFocusReason) {
                    // The line edit would select everything itself on these; the field's own
                    // rules decide, so it sees the focus under a neutral reason.
                    QFocusEvent neutral(QEvent::FocusIn, Qt::OtherFocusReason);
                    // This passes through the filter again, now with OtherFocusReason, so
                    // OnFocusIn is called once, with kSameWindow. The original event is then
                    // dropped.
                    QCoreApplication::sendEvent(watched, &neutral);
                    return true;
                }
                MaskedEditCtl::FocusFrom from = MaskedEditCtl::FocusFrom::kSameWindow;
                if (reason == Qt::MouseFocusReason)
                    from = MaskedEditCtl::FocusFrom::kMouse;
                else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                         reason == Qt::NoFocusReason)
                    from = MaskedEditCtl::FocusFrom::kOutside;
                owner_->OnFocusIn(from);
                return false;
            }
            case QEvent::FocusOut:
                // A menu of our own opening is no loss of focus.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    owner_->OnFocusOut();
                return false;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    owner_->OnMousePress();
                // The press goes on to the line edit, so the hook runs before the caret moves.
                return false;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    owner_->OnMouseRelease();
                return false;
            case QEvent::ContextMenu:
                owner_->OnContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
                // Consumed, so the line edit's standard menu does not open.
                return true;
            default:
                return false;
        }
    }

private:
    MaskedEditCtl* owner_;
};

namespace {

QLineEdit* LineOf(const Control* control) {
    return qobject_cast<QLineEdit*>(control->widget());
}

}  // namespace

void MaskedEditCtl::OnAttached() {
    if (QLineEdit* line = LineOf(this)) {
        line->installEventFilter(new MaskedEditFilter(line, this));
        // A drop would write into the line edit without going through model_.
        line->setAcceptDrops(false);
        line->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

void MaskedEditCtl::SetMask(std::string_view mask) {
    model_.SetMask(mask);
    // Removing the mask leaves the text on show as it was.
    if (model_.HasMask()) ShowModel(0);
}

void MaskedEditCtl::SetPromptSymbol(char prompt) {
    model_.SetPrompt(prompt);
    if (model_.HasMask()) {
        const auto sel = GetSel();
        ShowModel(sel.first);
    }
}

void MaskedEditCtl::SetInputText(std::string_view text) {
    if (!model_.HasMask()) {
        SetText(text);
        return;
    }
    model_.SetText(text);
    ShowModel(0);
}

std::string MaskedEditCtl::GetInputData() const {
    if (!model_.HasMask()) return GetText();
    return model_.InputChars();
}

bool MaskedEditCtl::InsertAt(int pos, char ch) {
    if (!model_.HasMask()) return false;
    const int caret = model_.Type(pos, ch, true);
    if (caret < 0) return false;
    ShowModel(caret);
    return true;
}

// Brings the line edit in step with model_ and places the caret, limited to the text: caret 12 in
// 10 characters becomes 10. Each change to model_ that should be seen must be followed by this
// call.
void MaskedEditCtl::ShowModel(int caret) {
    QLineEdit* line = LineOf(this);
    if (!line) return;
    const QString raw = Qs(model_.RawText());
    // setText resets the caret and the undo history and signals a change, so equal text is not set
    // again.
    if (line->text() != raw) line->setText(raw);
    line->setCursorPosition(std::clamp(caret, 0, static_cast<int>(raw.size())));
}

void MaskedEditCtl::DefaultChar(char ch) {
    QLineEdit* line = LineOf(this);
    if (!line || line->isReadOnly()) return;
    if (!model_.HasMask()) {
        InsertTyped(std::string_view(&ch, 1));
        return;
    }
    const auto [start, end] = GetSel();
    // Deleting the selection and typing must succeed together. Both are tried on a copy, so a
    // refused character leaves the model, the text and the selection untouched.
    MaskModel trial = model_;
    if (end > start) trial.Delete(start, end);
    const int caret = trial.Type(start, ch, false);
    if (caret < 0) return;
    model_ = trial;
    ShowModel(caret);
}

void MaskedEditCtl::PasteText(std::string_view text) {
    QLineEdit* line = LineOf(this);
    if (!line || line->isReadOnly()) return;
    if (!model_.HasMask()) {
        InsertTyped(text);
        return;
    }
    const auto [start, end] = GetSel();
    const int caret = model_.Paste(start, end, text);
    if (caret >= 0) ShowModel(caret);
}

void MaskedEditCtl::OnPasteCommand() {
    if (const auto text = GetClipboardText()) PasteText(*text);
}

bool MaskedEditCtl::HandleKey(int qt_key, int modifiers, const std::string& text) {
    QLineEdit* line = LineOf(this);
    if (!line) return false;
    if (qt_key == Qt::Key_Insert && (modifiers & Qt::ShiftModifier)) {
        OnPasteCommand();
        return true;
    }
    // Handled before the modifier test, so Ctrl+Backspace also goes through the mask and not to
    // the line edit's word deletion.
    if (model_.HasMask() && !line->isReadOnly() &&
        (qt_key == Qt::Key_Backspace || qt_key == Qt::Key_Delete)) {
        const auto [start, end] = GetSel();
        if (end > start) {
            model_.Delete(start, end);
            ShowModel(start);
        } else if (qt_key == Qt::Key_Backspace) {
            const int at = model_.Backspace(start);
            if (at >= 0) ShowModel(at);
        } else {
            // The position cleared may lie beyond the caret, but the caret stays where it was.
            const int at = model_.NextInput(start);
            model_.Delete(at, at + 1);
            ShowModel(start);
        }
        return true;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (text.size() != 1) return false;
    // As a signed char, 0xE9 would be -23 and be refused below as a control character.
    const auto ch = static_cast<unsigned char>(text[0]);
    if (ch < 0x20 || ch == 0x7F) return false;
    OnChar(text[0]);
    // Consumed even if the mask refuses the character, or the line edit would type it itself.
    return true;
}

}  // namespace plat
