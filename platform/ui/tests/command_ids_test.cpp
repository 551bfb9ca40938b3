// Command ids: a table entry takes a named CommandId, never a bare number, and the check that
// finds two names sharing a value.
#include "platform/ui/command_ids.h"
#include "platform/ui/commands.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

using namespace plat;

namespace {

// A bare number is refused by every table that carries commands.
static_assert(!std::is_convertible_v<int, CommandId>);
// The same argument list is tried with int and with CommandId. The accepting line proves that the
// refusal comes from the type of the id and not from a wrong number of arguments.
static_assert(!std::is_constructible_v<res::MenuItem, int, const char*>);
static_assert(std::is_constructible_v<res::MenuItem, CommandId, const char*>);
static_assert(!std::is_constructible_v<res::Accel, uint16_t, uint16_t, int>);
static_assert(std::is_constructible_v<res::Accel, uint16_t, uint16_t, CommandId>);
static_assert(!std::is_constructible_v<ToolBarTemplate, int, std::vector<int>>);
static_assert(!std::is_constructible_v<res::CommandString, int, const char*>);

// The handler tables: OnCommand and OnUpdate take a CommandId only.
struct HandlerTable : CmdTarget {
    // True only if all three calls compile, so one refusal of Id is enough to make it false. As a
    // member of a class derived from CmdTarget it would reach the handlers even if they were
    // protected.
    template <class Id>
    static constexpr bool kTakes = requires(HandlerTable t, Id id) {
        t.OnCommand(id, std::function<void()>());
        t.OnUpdate(id, std::function<void(CmdUI&)>());
        t.OnCommandRange(id, id, std::function<void(CommandId)>());
    };
};
static_assert(HandlerTable::kTakes<CommandId>);
static_assert(!HandlerTable::kTakes<int>);

// Flattens the clash into "one other", or an empty string when clash.one is null, so the tests
// also pin the order in which the two names are reported.
std::string Clash(std::span<const std::span<const CommandName>> lists) {
    const CommandClash clash = CommandIds_FindClash(lists);
    return clash.one ? std::string(clash.one) + " " + clash.other : std::string();
}

TEST(CommandIds, StandardCommandsHaveOneNameEach) {
    const std::span<const CommandName> lists[] = {kStandardCommands};
    EXPECT_EQ(Clash(lists), "");
}

TEST(CommandIds, FindClashNamesTheTwoNamesThatShareAValue) {
    const CommandName singles[] = {
        {"A", CommandId{10}, CommandId{10}},
        {"B", CommandId{11}, CommandId{11}},
        {"C", CommandId{20}, CommandId{20}},
    };
    const CommandName planted[] = {{"A2", CommandId{10}, CommandId{10}}};
    // First and last are both part of a range: 19 to 25 takes in C at 20, while 12 to 19 below
    // fits exactly between B at 11 and C at 20.
    const CommandName inside[] = {{"R", CommandId{19}, CommandId{25}}};
    const CommandName beside[] = {{"R", CommandId{12}, CommandId{19}}};
    const CommandName overlap[] = {{"P", CommandId{30}, CommandId{35}},
                                   {"Q", CommandId{35}, CommandId{40}}};
    // The equal values are not neighbours, so comparing each entry only with the next one would
    // miss X and Z.
    const CommandName twice[] = {{"X", CommandId{5}, CommandId{5}},
                                 {"Y", CommandId{6}, CommandId{6}},
                                 {"Z", CommandId{5}, CommandId{5}}};
    struct Row {
        const char* what;
        // These are views of the arrays above, which must outlive the rows.
        std::vector<std::span<const CommandName>> lists;
        const char* clash;
    } rows[] = {
        {"distinct singles", {singles}, ""},
        {"a planted duplicate in another list", {singles, planted}, "A A2"},
        {"a single inside a range", {singles, inside}, "C R"},
        {"a range right beside singles", {singles, beside}, ""},
        {"ranges sharing an end", {overlap}, "P Q"},
        {"a duplicate later in one list", {twice}, "X Z"},
        {"no lists", {}, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(Clash(row.lists), row.clash) << row.what;
}

TEST(CommandIds, RangeArithmeticKeepsTheIndex) {
    // Adding an index gives a CommandId again, and subtracting two ids gives a plain number: 57616
    // + 3 is 57619, and back to 3.
    EXPECT_EQ(ID_FILE_MRU_FIRST + 3, CommandId{57619});
    EXPECT_EQ((ID_FILE_MRU_FIRST + 3) - ID_FILE_MRU_FIRST, 3);
    // Both ends belong to the range, so a difference of 15 means sixteen ids.
    EXPECT_EQ(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST, 15);
}

}  // namespace
