// Enter and Esc in the top-level window of a dialog or a property sheet, as Win32 dialogs treat
// them: Enter presses the focused button, stays in a multi-line edit, else goes to the owner;
// Esc rejects. Internal to platform/ui.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace plat {

// True when the key was handled; on_enter is the owner's Enter (default button or OK).
template <typename OnEnter>
bool HandleDialogKey(QDialog* window, QKeyEvent* event, OnEnter on_enter) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = window->focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            button->click();
        } else if (!qobject_cast<QPlainTextEdit*>(focus)) {
            on_enter();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        window->reject();
        return true;
    }
    return false;
}

}  // namespace plat
