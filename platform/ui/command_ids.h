// Command ids: the type that menus, accelerators, tool bars and handler tables carry, and the
// standard commands of the platform.
//
// A command id is a CommandId, never a bare number, so each table entry names its command and
// a search for the name finds every menu item, key, button and handler of it. Ids are per
// program: each program lists its own in one header beside its resources (an X-macro list,
// as below), which both defines the constants and gives the table its duplicate-id test reads.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <span>

namespace plat {

enum class CommandId : int {};

constexpr int ToInt(CommandId id) {
    return static_cast<int>(id);
}

// The n-th command of a range that starts at first.
constexpr CommandId operator+(CommandId first, int n) {
    return CommandId{ToInt(first) + n};
}

// How far id lies after first (the index of id in a range).
constexpr int operator-(CommandId id, CommandId first) {
    return ToInt(id) - ToInt(first);
}

// The number (test messages, logs).
std::ostream& operator<<(std::ostream& out, CommandId id);

// One name of a command list: a single command (first == last) or a range of them.
struct CommandName {
    const char* name;
    CommandId first;
    CommandId last;
};

// Two names whose values meet; null names when none do.
struct CommandClash {
    const char* one = nullptr;
    const char* other = nullptr;
};

// The first two names of the lists (one program's lists together) whose values meet: a range
// meets every value from its first to its last.
constexpr CommandClash CommandIds_FindClash(std::span<const std::span<const CommandName>> lists) {
    const auto meet = [](const CommandName& a, const CommandName& b) {
        return !(a.last < b.first || b.last < a.first);
    };
    for (size_t la = 0; la < lists.size(); ++la)
        for (size_t i = 0; i < lists[la].size(); ++i)
            for (size_t lb = la; lb < lists.size(); ++lb)
                for (size_t j = lb == la ? i + 1 : 0; j < lists[lb].size(); ++j)
                    if (meet(lists[la][i], lists[lb][j]))
                        return {lists[la][i].name, lists[lb][j].name};
    return {};
}

constexpr CommandClash CommandIds_FindClash(
    std::initializer_list<std::span<const CommandName>> lists) {
    return CommandIds_FindClash(std::span(lists.begin(), lists.size()));
}

// The name of the lists that covers id (a range's first name for a command of the range); null
// when none does.
constexpr const char* CommandIds_NameOf(std::span<const std::span<const CommandName>> lists,
                                        CommandId id) {
    for (std::span<const CommandName> list : lists)
        for (const CommandName& name : list)
            if (!(id < name.first || name.last < id)) return name.name;
    return nullptr;
}

// Expanders of the X-macro lists: X(NAME, value) is one command, RANGE(FIRST, LAST, first,
// last) a range of them with a name for each end.
#define PLAT_COMMAND_CONSTANT(name, value) inline constexpr ::plat::CommandId name{value};
#define PLAT_COMMAND_RANGE_CONSTANTS(first_name, last_name, first, last) \
    PLAT_COMMAND_CONSTANT(first_name, first) PLAT_COMMAND_CONSTANT(last_name, last)
#define PLAT_COMMAND_ROW(name, value) ::plat::CommandName{#name, name, name},
#define PLAT_COMMAND_RANGE_ROW(first_name, last_name, first, last) \
    ::plat::CommandName{#first_name, first_name, last_name},

// A separator of a menu or tool bar.
inline constexpr CommandId ID_SEPARATOR{0};
// No command: the item that opens a submenu, a popup menu closed without a choice, a key
// without an accelerator.
inline constexpr CommandId kNoCommand{0};

// The standard commands.
#define PLAT_STANDARD_COMMANDS(X, RANGE)                     \
    X(ID_FILE_NEW, 57600)                                    \
    X(ID_FILE_OPEN, 57601)                                   \
    X(ID_FILE_CLOSE, 57602)                                  \
    X(ID_FILE_SAVE, 57603)                                   \
    X(ID_FILE_SAVE_AS, 57604)                                \
    X(ID_FILE_PRINT, 57607)                                  \
    /* The recent files' entries of the File menu. */        \
    RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, 57616, 57631) \
    X(ID_EDIT_CLEAR, 57632)                                  \
    X(ID_EDIT_COPY, 57634)                                   \
    X(ID_EDIT_CUT, 57635)                                    \
    X(ID_EDIT_PASTE, 57637)                                  \
    X(ID_EDIT_UNDO, 57643)                                   \
    X(ID_APP_ABOUT, 57664)                                   \
    X(ID_APP_EXIT, 57665)                                    \
    X(ID_VIEW_TOOLBAR, 59392)                                \
    X(ID_VIEW_STATUS_BAR, 59393)

PLAT_STANDARD_COMMANDS(PLAT_COMMAND_CONSTANT, PLAT_COMMAND_RANGE_CONSTANTS)

inline constexpr CommandName kStandardCommands[] = {
    PLAT_STANDARD_COMMANDS(PLAT_COMMAND_ROW, PLAT_COMMAND_RANGE_ROW)};

}  // namespace plat
