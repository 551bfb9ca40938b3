/*
 * Builds Qt check boxes, radio buttons and push buttons from dialog item templates and gives them
 * Win32-style check states and click notices. MakeButton picks the widget class by kind and wires
 * its click. The ButtonCtl methods keep no state of their own: they cast the attached widget at
 * each call, and do nothing or return 0 when it is no button.
 */
#include "platform/ui/button_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace plat {

using namespace kinds;

namespace kinds {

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
    // The clicked signal comes from the user and from click(), not from setChecked or
    // setCheckState, so Click sends BN_CLICKED while SetCheck changes the state silently.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { Emit(button, BN_CLICKED); });
    return button;
}

}  // namespace kinds

bool ButtonCtl::Create(QWidget* parent, int id, res::Kind kind, uint32_t style,
                       std::string_view label, const QRect& rect) {
    // The template takes a C string, and a string_view need not end in a NUL; this copy lives
    // until CreateItem has returned.
    const std::string text(label);
    res::ItemTemplate item{kind, id, text.c_str(), 0, 0, 0, 0, style | res::WS_TABSTOP};
    return CreateItem(parent, item, rect);
}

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
        // The box stays three-state afterwards, so the user's clicks then pass through the partial
        // state too.
        if (state == 2) check->setTristate(true);
        check->setCheckState(state == 1   ? Qt::Checked
                             : state == 2 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(widget());
    // A push button is not checkable and ignores the call; a radio button takes any non-zero
    // state, 2 included, as checked.
    if (!button || !button->isCheckable()) return;
    button->setChecked(state != 0);
}

void ButtonCtl::Click() {
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
}

}  // namespace plat
