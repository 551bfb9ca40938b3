#include "valuation/core/passthrough_tree.h"

#include <algorithm>

namespace {

// The level's name without control characters, cut to the node's room.
std::string CleanName(std::string_view level) {
    std::string name;
    name.reserve(level.size());
    for (char c : level) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        name += c;
    }
    if (name.size() > static_cast<std::size_t>(kPassNameMax)) name.resize(kPassNameMax);
    return name;
}

void AddLine(PassNode* root, std::string_view line) {
    PassNode* node = root;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find('|', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string name = CleanName(line.substr(start, end - start));
        start = end + 1;
        if (name.empty()) continue;
        const auto found = node->by_name.find(name);
        if (found != node->by_name.end()) {
            node = found->second;
            continue;
        }
        auto child = std::make_unique<PassNode>();
        child->name = name;
        child->parent = node;
        PassNode* raw = child.get();
        node->children.push_back(std::move(child));
        node->by_name.emplace(name, raw);
        node = raw;
    }
}

void CollectLeaves(const PassNode* node, std::vector<std::string>& out) {
    for (const auto& child : node->children) {
        if (child->IsLeaf())
            out.push_back(PassTree_Path(child.get()));
        else
            CollectLeaves(child.get(), out);
    }
}

}  // namespace

std::unique_ptr<PassNode> PassTree_Build(std::string_view text, bool skip_heading) {
    auto root = std::make_unique<PassNode>();
    if (skip_heading) {
        const std::size_t lf = text.find('\n');
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        AddLine(root.get(), text.substr(start, end - start));
        start = end + 1;
    }
    return root;
}

std::string PassTree_Path(const PassNode* node) {
    std::vector<const std::string*> names;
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
    if (root) CollectLeaves(root, out);
    return out;
}
