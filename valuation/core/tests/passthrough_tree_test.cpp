// The pass-through list as a tree: shared prefixes, list order, empty levels, CR LF and control
// characters, the heading line, long names and the path of a leaf.
#include "valuation/core/passthrough_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Children are found by name before a new one is made, so the second line adds only D under the
// existing A and B. The root itself has no name and an empty path.
TEST(PassTree, LinesSharingAPrefixShareItsNodes) {
    const auto root = PassTree_Build("A|B|C\nA|B|D\n", false, nullptr);
    ASSERT_EQ(root->children.size(), 1u);
    // The raw pointers a and b borrow from the tree and are good only while root lives.
    const PassNode* a = root->children[0].get();
    EXPECT_EQ(a->name, "A");
    ASSERT_EQ(a->children.size(), 1u);
    const PassNode* b = a->children[0].get();
    ASSERT_EQ(b->children.size(), 2u);
    EXPECT_EQ(b->children[0]->name, "C");
    EXPECT_EQ(b->children[1]->name, "D");
    EXPECT_FALSE(b->IsLeaf());
    EXPECT_EQ(PassTree_Path(b->children[1].get()), "A|B|D");
    EXPECT_EQ(PassTree_Path(root.get()), "");
}

// In the first row E starts as a leaf of its own. The later line |E||F| loses its empty levels,
// finds that same E and puts F below it, so E stops being a leaf and E|F takes its place ahead of
// G.
TEST(PassTree, LeafPathsOfTextTable) {
    const struct {
        const char* name;
        const char* text;
        // When true, the text up to the first LF is taken as a heading and adds no nodes; without
        // any LF that is the whole text.
        bool skip;
        Strings leaves;
    } rows[] = {
        {"CR LF lines, E gains a child, empty levels vanish",
         "A|B|C\r\nA|B|D\r\nE\r\n|E||F|\r\nG\r\n",
         false,
         {"A|B|C", "A|B|D", "E|F", "G"}},
        {"the heading line is skipped",
         "A|B|C\r\nA|B|D\r\nE\r\n|E||F|\r\nG\r\n",
         true,
         {"A|B|D", "E|F", "G"}},
        {"a heading without LF leaves nothing", "Heading only", true, {}},
        {"a single level is a top-level leaf", "Solo", false, {"Solo"}},
        {"names compare exactly", "a|x\nA|y\n", false, {"a|x", "A|y"}},
        {"control characters are dropped", "A\t|B\x01\r\n", false, {"A|B"}},
        {"empty and bar-only lines add nothing", "\n||\n\r\nZ\n", false, {"Z"}},
        {"a last line without LF counts", "P|Q\nP|R", false, {"P|Q", "P|R"}},
    };
    for (const auto& row : rows) {
        const auto root = PassTree_Build(row.text, row.skip, nullptr);
        EXPECT_EQ(PassTree_LeafPaths(root.get()), row.leaves) << row.name;
    }
}

// The two names are 80 and 81 characters long and differ only in the last one. The cut comes
// before the search for an existing child, so both lines end at the same node.
TEST(PassTree, LongNamesAreCutTo67) {
    const std::string long_name(80, 'n');
    const auto root = PassTree_Build("X|" + long_name + "\nX|" + long_name + "m\n", false, nullptr);
    const Strings leaves = PassTree_LeafPaths(root.get());
    ASSERT_EQ(leaves.size(), 1u) << "both names are the same after the cut";
    EXPECT_EQ(leaves[0], "X|" + std::string(67, 'n'));
}

// "a|b|...": count levels named a, b, ...
std::string Levels(int count, const std::string& name = "a") {
    // The bar goes between levels and not after the last, so n one-letter levels make 2n - 1
    // characters.
    std::string line;
    for (int i = 0; i < count; ++i) line += (i ? "|" : "") + name;
    return line;
}

// The limit follows from the field's 256 bytes: 128 one-letter levels and 127 bars make 255
// characters, which leaves one for the terminator. Empty levels are dropped before the count, and
// lines are numbered from 1 in the error.
TEST(PassTree, ListsDeeperThanTheFieldCanHoldAreRefused) {
    const struct {
        const char* name;
        std::string text;
        std::string error;  // empty: accepted
    } rows[] = {
        {"128 levels fill the field", Levels(128) + "\n", ""},
        {"129 levels on the second line", "X\n" + Levels(129) + "\n",
         "The passthrough list has more than 128 levels on line 2 and cannot be used."},
        {"empty levels do not count", Levels(128) + "||||\n", ""},
        {"100,000 levels on one line", Levels(100000),
         "The passthrough list has more than 128 "
         "levels on line 1 and cannot be used."},
    };
    for (const auto& row : rows) {
        // The preset text shows that an accepted list leaves the caller's error string alone.
        std::string error = "untouched";
        const auto root = PassTree_Build(row.text, false, &error);
        if (row.error.empty()) {
            ASSERT_TRUE(root) << row.name;
            EXPECT_EQ(error, "untouched") << row.name;
            const Strings leaves = PassTree_LeafPaths(root.get());
            ASSERT_EQ(leaves.size(), 1u) << row.name;
            EXPECT_EQ(leaves[0].size(), 255u) << row.name << ": fits the 256 of the field";
        } else {
            // A refusal returns no tree at all, so the good first line of the second row is not
            // kept either.
            EXPECT_FALSE(root) << row.name;
            EXPECT_EQ(error, row.error) << row.name;
        }
    }
}

// However deep a tree is made, walking and freeing it take no stack per level.
TEST(PassTree, DeepTreesAreWalkedAndFreedWithoutRecursion) {
    // Built by hand, since PassTree_Build refuses anything deeper than 128 levels.
    auto root = std::make_unique<PassNode>();
    PassNode* node = root.get();
    constexpr int kDepth = 1000000;
    for (int i = 0; i < kDepth; ++i) {
        auto child = std::make_unique<PassNode>();
        child->name = "n";
        child->parent = node;
        // Taken before the move, after which child is empty. The parent's list owns the node, and
        // raw serves to go one level down.
        PassNode* raw = child.get();
        node->children.push_back(std::move(child));
        node = raw;
    }
    // A second leaf near the top keeps the list order visible.
    auto sibling = std::make_unique<PassNode>();
    sibling->name = "s";
    sibling->parent = root.get();
    root->children.push_back(std::move(sibling));
    // The deep leaf comes first because its branch was added before the sibling. Its path has a
    // million one-letter names and the bars between them, hence 2 * kDepth - 1 characters.
    const Strings leaves = PassTree_LeafPaths(root.get());
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].size(), 2u * kDepth - 1);
    EXPECT_EQ(leaves[1], "s");
    // Frees the tree inside the test. Destroying the children recursively would need a stack frame
    // or more for each of the million levels.
    root.reset();
}

}  // namespace
