/*
 * Resource menu items become a QMenu whose command actions carry their id as data, and the
 * caller's update function may adjust the state of each command while the menu is filled.
 * TrackPopup always builds the menu first, then takes the choice from the test hook or from the
 * user. Both ways come back to a plain command id, and the menu is deleted before the return.
 */
#include "platform/ui/popup.h"

#include "platform/ui/modaltest.h"
#include "platform/ui/text.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace plat {
namespace {

// Searches depth first and returns the first match. An entry that opens a submenu is only
// searched, never matched itself, and a submenu without the id does not stop the search of the
// entries after it.
QAction* FindAction(QMenu* menu, CommandId id) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = FindAction(action->menu(), id)) return found;
        } else if (!action->isSeparator() && action->data().toInt() == ToInt(id)) {
            return action;
        }
    }
    return nullptr;
}

void Fill(QMenu* menu, const std::vector<res::MenuItem>& items,
          const std::function<void(CmdUI&)>& update) {
    for (const res::MenuItem& item : items) {
        // An item with children becomes a submenu whatever its id; its own flags and image are not
        // read, and update is not called for it.
        if (!item.items.empty()) {
            QMenu* sub = menu->addMenu(Qs(item.text ? item.text : ""));
            Fill(sub, item.items, update);
            continue;
        }
        // Both conditions are needed: an item with the separator id that has a text is added as a
        // command.
        if (item.id == ID_SEPARATOR && (!item.text || !*item.text)) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(Qs(item.text ? item.text : ""));
        action->setData(ToInt(item.id));
        action->setEnabled(!(item.flags & res::MF_GRAYED));
        if (item.image_id != 0) {
            const QPixmap image = res::LoadImage(item.image_id);
            if (!image.isNull()) action->setIcon(QIcon(image));
        }
        if (item.flags & res::MF_CHECKED) {
            // An action shows a check mark only while it is checkable, so this is set just for
            // items that need it.
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!update) continue;
        CmdUI ui(item.id);
        // The state starts from the resource's flag, so a greyed item stays greyed unless update
        // enables it.
        ui.Enable(action->isEnabled());
        update(ui);
        action->setEnabled(ui.enabled());
        // An unset check keeps the mark from the resource, while a set value of 0 clears it and
        // any other value sets it.
        if (ui.check()) {
            action->setCheckable(true);
            action->setChecked(*ui.check() != 0);
        }
        if (ui.text()) action->setText(Qs(*ui.text()));
    }
}

}  // namespace

QMenu* BuildMenu(const std::vector<res::MenuItem>& items, QWidget* parent,
                 const std::function<void(CmdUI&)>& update) {
    auto* menu = new QMenu(parent);
    Fill(menu, items, update);
    return menu;
}

CommandId TrackPopup(const std::vector<res::MenuItem>& items, const QPoint& global_pos,
                     QWidget* owner, const std::function<void(CmdUI&)>& update) {
    QMenu* menu = BuildMenu(items, owner, update);
    CommandId chosen = kNoCommand;
    test::ModalCtx ctx;
    ctx.kind = "popup";
    if (auto answer = test::AnswerWithoutWindow(ctx)) {
        if (*answer != 0) {
            // The answer is tested against the menu after update has run, so a test cannot choose
            // a command that a user would find disabled.
            QAction* action = FindAction(menu, CommandId{*answer});
            if (action && action->isEnabled()) {
                chosen = CommandId{*answer};
            } else {
                test::RecordFailure("popup answer " + std::to_string(*answer) +
                                    " is not an enabled item of the menu");
            }
        }
    } else if (QAction* action = menu->exec(global_pos)) {
        // exec returns null when the menu is dismissed, and chosen then keeps kNoCommand. The id
        // is copied out here because the action is deleted with the menu.
        chosen = CommandId{action->data().toInt()};
    }
    delete menu;
    return chosen;
}

}  // namespace plat
