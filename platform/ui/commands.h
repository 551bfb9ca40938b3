// Command routing with update-UI.
//
// A command id (a menu item, tool-bar button, accelerator) goes along a chain of targets
// (view, document, frame, application): the first target with a handler for the id runs it.
// The state of the command (enabled, checked, text) comes from the first target with an
// update handler; when no target has one, the command is enabled exactly when some target
// handles it.
#pragma once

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
    explicit CmdUI(int id) : id_(id) {}
    int Id() const { return id_; }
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
    friend CmdUI UpdateCommand(const std::vector<CmdTarget*>& chain, int id);
    int id_;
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
    virtual bool OnCmdMsg(int id, CmdUI* ui);

    // True when this target has a handler for id.
    virtual bool HasCommand(int id) const;

protected:
    // Handler tables, filled by the constructor of the target.
    void OnCommand(int id, std::function<void()> handler);
    void OnCommandRange(int first, int last, std::function<void(int id)> handler);
    void OnUpdate(int id, std::function<void(CmdUI&)> update);
    void OnUpdateRange(int first, int last, std::function<void(CmdUI&)> update);

private:
    struct Entry {
        int first;
        int last;
        std::function<void(int)> handler;
        std::function<void(CmdUI&)> update;
    };
    std::vector<Entry> entries_;
};

// Runs id on the first target of the chain that handles it; false when none does.
bool RouteCommand(const std::vector<CmdTarget*>& chain, int id);

// The state of id along the chain.
CmdUI UpdateCommand(const std::vector<CmdTarget*>& chain, int id);

}  // namespace plat
