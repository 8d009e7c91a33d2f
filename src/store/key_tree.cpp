#include "store/key_tree.h"

#include <algorithm>

namespace tollwick {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

KeyNode::~KeyNode() {
    // Tear down iteratively so that no depth of tree can exhaust the stack.
    std::vector<std::unique_ptr<KeyNode>> pending = std::move(subkeys_);
    while (!pending.empty()) {
        std::unique_ptr<KeyNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->subkeys_) pending.push_back(std::move(child));
        node->subkeys_.clear();
    }
}

KeyNode* KeyNode::findSubkey(std::string_view name) const {
    for (const auto& key : subkeys_)
        if (NamesEqual(key->name_, name)) return key.get();
    return nullptr;
}

KeyNode& KeyNode::subkey(std::string_view name, bool& created) {
    if (KeyNode* key = findSubkey(name)) {
        created = false;
        return *key;
    }
    created = true;
    subkeys_.push_back(std::make_unique<KeyNode>(std::string(name)));
    return *subkeys_.back();
}

bool KeyNode::removeSubkey(std::string_view name) {
    const auto it = std::find_if(subkeys_.begin(), subkeys_.end(),
                                 [&](const auto& key) { return NamesEqual(key->name_, name); });
    if (it == subkeys_.end()) return false;
    subkeys_.erase(it);
    return true;
}

const StoredValue* KeyNode::findValue(std::string_view name) const {
    for (const auto& value : values_)
        if (NamesEqual(value.name, name)) return &value;
    return nullptr;
}

void KeyNode::setValue(StoredValue value) {
    for (auto& existing : values_) {
        if (NamesEqual(existing.name, value.name)) {
            value.name = std::move(existing.name);
            existing = std::move(value);
            return;
        }
    }
    values_.push_back(std::move(value));
}

bool KeyNode::removeValue(std::string_view name) {
    const auto it = std::find_if(values_.begin(), values_.end(),
                                 [&](const auto& value) { return NamesEqual(value.name, name); });
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

} // namespace tollwick
