/*
 * Finds the handler or update function for a command id by asking a chain of targets in order.
 * Each target holds a list of id ranges, and its earliest fitting entry wins, so the order of
 * registration matters. RouteCommand stops at the first target that handles the command;
 * UpdateCommand does likewise for the state of its menu item or button.
 */
#include "platform/ui/commands.h"

#include <ostream>

namespace plat {

std::ostream& operator<<(std::ostream& out, CommandId id) {
    return out << ToInt(id);
}

bool CmdTarget::OnCmdMsg(CommandId id, CmdUI* ui) {
    for (const Entry& e : entries_) {
        if (id < e.first || id > e.last) continue;
        if (ui) {
            // Handlers and update functions are registered as separate entries, so one lacking the
            // wanted half is passed over and the search goes on.
            if (!e.update) continue;
            e.update(*ui);
            return true;
        }
        if (!e.handler) continue;
        e.handler(id);
        return true;
    }
    return false;
}

bool CmdTarget::HasCommand(CommandId id) const {
    for (const Entry& e : entries_)
        if (id >= e.first && id <= e.last && e.handler) return true;
    return false;
}

void CmdTarget::OnCommand(CommandId id, std::function<void()> handler) {
    entries_.push_back(Entry{id, id, [h = std::move(handler)](CommandId) { h(); }, {}});
}

void CmdTarget::OnCommandRange(CommandId first, CommandId last,
                               std::function<void(CommandId id)> handler) {
    entries_.push_back(Entry{first, last, std::move(handler), {}});
}

void CmdTarget::OnUpdate(CommandId id, std::function<void(CmdUI&)> update) {
    entries_.push_back(Entry{id, id, {}, std::move(update)});
}

void CmdTarget::OnUpdateRange(CommandId first, CommandId last, std::function<void(CmdUI&)> update) {
    entries_.push_back(Entry{first, last, {}, std::move(update)});
}

bool RouteCommand(const std::vector<CmdTarget*>& chain, CommandId id) {
    for (CmdTarget* target : chain)
        if (target && target->OnCmdMsg(id, nullptr)) return true;
    return false;
}

CmdUI UpdateCommand(const std::vector<CmdTarget*>& chain, CommandId id) {
    CmdUI ui(id);
    for (CmdTarget* target : chain)
        if (target && target->OnCmdMsg(id, &ui)) break;
    // If no update function decided the enabled state, the command is enabled exactly when some
    // target in the chain has a handler for it.
    if (!ui.enable_changed_) {
        bool handled = false;
        for (CmdTarget* target : chain)
            if (target && target->HasCommand(id)) handled = true;
        ui.enabled_ = handled;
    }
    return ui;
}

}  // namespace plat
