// The billing pass-through list as a tree: each line of the fetched text is a path of names
// separated by "|"; lines sharing a prefix share its nodes, children keep the order in which
// they first appear, and the path from the top to a leaf is the pass-through text. A line of
// more than 128 levels could never be chosen (its path cannot fit the field), so a list holding
// one is refused; the tree is walked and freed without recursion all the same.
//
// Line ends may be LF or CR LF; a CR and every other control character is dropped from the
// names, and empty levels vanish. Names are cut to 67 characters. Building is linear in the
// lines: children are found through an index by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr int kPassNameMax = 67;
// The pass-through field's room; a longer chosen path is refused.
inline constexpr int kPassTextMax = 256;
// The most levels a line may have: 128 one-character names and their bars fill the field.
inline constexpr int kPassDepthMax = 128;

struct PassNode {
    std::string name;  // empty for the root
    PassNode* parent = nullptr;
    std::vector<std::unique_ptr<PassNode>> children;
    std::unordered_map<std::string, PassNode*> by_name;

    PassNode() = default;
    PassNode(const PassNode&) = delete;
    PassNode& operator=(const PassNode&) = delete;
    ~PassNode();  // frees the nodes below without recursion

    bool IsLeaf() const { return children.empty(); }
};

// The tree of the text; with skip_heading everything up to and including the first LF is
// dropped (a text without LF then gives an empty tree). Null when a line has more than
// kPassDepthMax levels, with "The passthrough list has more than 128 levels on line %d and
// cannot be used." in *error.
std::unique_ptr<PassNode> PassTree_Build(std::string_view text, bool skip_heading,
                                         std::string* error);

// The names from the top level down to the node, joined by "|".
std::string PassTree_Path(const PassNode* node);

// The paths of every leaf, depth-first in list order.
std::vector<std::string> PassTree_LeafPaths(const PassNode* root);
