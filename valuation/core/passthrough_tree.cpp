/*
 * Turns a fetched pass-through list into a tree of names, and nodes back into path text. The build
 * cuts the text at each LF, splits a line into cleaned levels and walks them down from the root,
 * reusing a child of the same name or appending one. A parent's list owns its children, while the
 * name index and the parent link are plain pointers into the same tree, so they hold only as long
 * as the root lives.
 */
#include "valuation/core/passthrough_tree.h"

#include <algorithm>
#include <utility>

namespace {

// The level's name without control characters, cut to the node's room.
std::string CleanName(std::string_view level) {
    std::string name;
    name.reserve(level.size());
    for (char c : level) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        name += c;
    }
    // Names that differ only beyond the cut become equal here and share one node in AddLine.
    if (name.size() > static_cast<std::size_t>(kPassNameMax)) name.resize(kPassNameMax);
    return name;
}

// The line's levels, up to one more than the tree may hold.
std::vector<std::string> Levels(std::string_view line) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Stops at 129 names, enough for AddLine to see the excess without splitting the rest of the
    // line. The first test is <= because an empty last level may begin at the line's end.
    while (start <= line.size() && names.size() <= static_cast<std::size_t>(kPassDepthMax)) {
        std::size_t end = line.find('|', start);
        if (end == std::string_view::npos) end = line.size();
        std::string name = CleanName(line.substr(start, end - start));
        start = end + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Adds the line's levels below the root; false when it has too many.
bool AddLine(PassNode* root, std::string_view line) {
    const std::vector<std::string> names = Levels(line);
    if (names.size() > static_cast<std::size_t>(kPassDepthMax)) return false;
    PassNode* node = root;
    for (const std::string& name : names) {
        const auto found = node->by_name.find(name);
        if (found != node->by_name.end()) {
            node = found->second;
            continue;
        }
        auto child = std::make_unique<PassNode>();
        child->name = name;
        child->parent = node;
        // Taken before the move empties child. The node stays at its address when the list grows,
        // so the index entry remains valid.
        PassNode* raw = child.get();
        node->children.push_back(std::move(child));
        node->by_name.emplace(name, raw);
        node = raw;
    }
    return true;
}

}  // namespace

PassNode::~PassNode() {
    // Each node taken off the tree gives its children to the list before it goes, so no
    // destructor below this one has anything left to free.
    std::vector<std::unique_ptr<PassNode>> doomed = std::move(children);
    while (!doomed.empty()) {
        std::unique_ptr<PassNode> node = std::move(doomed.back());
        doomed.pop_back();
        for (auto& child : node->children) doomed.push_back(std::move(child));
        node->children.clear();
    }
}

std::unique_ptr<PassNode> PassTree_Build(std::string_view text, bool skip_heading,
                                         std::string* error) {
    auto root = std::make_unique<PassNode>();
    if (skip_heading) {
        const std::size_t lf = text.find('\n');
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    std::size_t start = 0;
    // The number counts from the first line after a dropped heading and includes blank lines,
    // which add no node.
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (!AddLine(root.get(), text.substr(start, end - start))) {
            if (error)
                *error = "The passthrough list has more than " + std::to_string(kPassDepthMax) +
                         " levels on line " + std::to_string(number) + " and cannot be used.";
            return nullptr;
        }
        start = end + 1;
    }
    return root;
}

std::string PassTree_Path(const PassNode* node) {
    std::vector<const std::string*> names;
    // The root has no parent, so the climb ends there and its empty name stays out of the path.
    for (; node && node->parent; node = node->parent) names.push_back(&node->name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '|';
        path += **it;
    }
    return path;
}

std::vector<std::string> PassTree_LeafPaths(const PassNode* root) {
    std::vector<std::string> out;
    if (!root) return out;
    // Depth-first in list order: the children go on the stack last first.
    std::vector<const PassNode*> stack;
    // Starts below the root: in an empty tree the root itself counts as a leaf and would give an
    // empty path.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const PassNode* node = stack.back();
        stack.pop_back();
        // A line that is only the beginning of another gives no path: "A" and "A|B" yield just
        // "A|B".
        if (node->IsLeaf()) out.push_back(PassTree_Path(node));
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}
