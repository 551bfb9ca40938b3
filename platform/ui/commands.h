// Command routing with update-UI.
//
// A command id (a menu item, tool-bar button, accelerator) goes along a chain of targets
// (view, document, frame, application): the first target with a handler for the id runs it.
// The state of the command (enabled, checked, text) comes from the first target with an
// update handler; when no target has one, the command is enabled exactly when some target
// handles it.
#pragma once

#include "platform/ui/command_ids.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class CmdTarget;

// The state of one command, filled by update handlers.
class CmdUI {
public:
    explicit CmdUI(CommandId id) : id_(id) {}
    CommandId Id() const { return id_; }
    void Enable(bool enable = true) {
        enabled_ = enable;
        enable_changed_ = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int state = 1) { check_ = state; }
    void SetText(std::string_view text) { text_ = std::string(text); }

    bool enabled() const { return enabled_; }
    bool enable_changed() const { return enable_changed_; }
    std::optional<int> check() const { return check_; }
    const std::optional<std::string>& text() const { return text_; }

private:
    friend CmdUI UpdateCommand(const std::vector<CmdTarget*>& chain, CommandId id);
    CommandId id_;
    bool enabled_ = true;
    bool enable_changed_ = false;
    std::optional<int> check_;
    std::optional<std::string> text_;
};

class CmdTarget {
public:
    virtual ~CmdTarget() = default;

    // Runs the handler of id (ui null) or its update handler (ui given); false when this
    // target has no such handler.
    virtual bool OnCmdMsg(CommandId id, CmdUI* ui);

    // True when this target has a handler for id.
    virtual bool HasCommand(CommandId id) const;

protected:
    // Handler tables, filled by the constructor of the target.
    void OnCommand(CommandId id, std::function<void()> handler);
    void OnCommandRange(CommandId first, CommandId last, std::function<void(CommandId id)> handler);
    void OnUpdate(CommandId id, std::function<void(CmdUI&)> update);
    void OnUpdateRange(CommandId first, CommandId last, std::function<void(CmdUI&)> update);

private:
    struct Entry {
        CommandId first;
        CommandId last;
        std::function<void(CommandId)> handler;
        std::function<void(CmdUI&)> update;
    };
    std::vector<Entry> entries_;
};

// Runs id on the first target of the chain that handles it; false when none does.
bool RouteCommand(const std::vector<CmdTarget*>& chain, CommandId id);

// The state of id along the chain.
CmdUI UpdateCommand(const std::vector<CmdTarget*>& chain, CommandId id);

}  // namespace plat
