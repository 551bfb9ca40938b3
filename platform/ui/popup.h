// Popup (context) menus.
#pragma once

#include "platform/ui/commands.h"
#include "platform/ui/resources.h"

#include <QPoint>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace plat {

// Makes a menu of items (owned by parent); each command item's action carries its id.
// update (when given) sets each command item's state first.
QMenu* BuildMenu(const std::vector<res::MenuItem>& items, QWidget* parent,
                 const std::function<void(CmdUI&)>& update = {});

// Shows a popup menu at a global position and returns the chosen command id (kNoCommand when
// none was chosen). In tests the modal test hook answers; an answer that is not an enabled command
// of the menu is recorded as a failure and gives 0.
CommandId TrackPopup(const std::vector<res::MenuItem>& items, const QPoint& global_pos,
                     QWidget* owner, const std::function<void(CmdUI&)>& update = {});

}  // namespace plat
