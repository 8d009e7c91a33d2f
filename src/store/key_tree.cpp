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

size_t NameLength(std::string_view name) {
    size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;       // four-byte sequences need a surrogate pair
    }
    return units;
}

bool IsValidKeyName(std::string_view name) { return NameLength(name) <= kMaxKeyNameLength; }

bool IsValidValueName(std::string_view name) { return NameLength(name) <= kMaxValueNameLength; }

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

size_t FoldedNameHash::operator()(std::string_view name) const {
    uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const char c : name) {
        h ^= static_cast<unsigned char>(lower(c));
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

KeyNode::~KeyNode() {
    // Tear down iteratively so that no depth of tree can exhaust the stack.
    std::vector<std::unique_ptr<KeyNode>> pending;
    for (auto& child : subkeys_) pending.push_back(std::move(child));
    while (!pending.empty()) {
        std::unique_ptr<KeyNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->subkeys_) pending.push_back(std::move(child));
        node->subkeys_.clear();
    }
}

KeyNode* KeyNode::findSubkey(std::string_view name) const {
    const auto it = subkeyIndex_.find(name);
    return it == subkeyIndex_.end() ? nullptr : it->second->get();
}

KeyNode& KeyNode::subkey(std::string_view name, bool& created) {
    if (KeyNode* key = findSubkey(name)) {
        created = false;
        return *key;
    }
    created = true;
    subkeys_.push_back(std::make_unique<KeyNode>(std::string(name)));
    subkeyIndex_.emplace(subkeys_.back()->name_, std::prev(subkeys_.end()));
    return *subkeys_.back();
}

bool KeyNode::removeSubkey(std::string_view name) {
    const auto it = subkeyIndex_.find(name);
    if (it == subkeyIndex_.end()) return false;
    const auto doomed = it->second;
    subkeyIndex_.erase(it); // before the name it refers to
    subkeys_.erase(doomed);
    return true;
}

const StoredValue* KeyNode::findValue(std::string_view name) const {
    const auto it = valueIndex_.find(name);
    return it == valueIndex_.end() ? nullptr : &*it->second;
}

bool KeyNode::setValue(StoredValue value) {
    const auto it = valueIndex_.find(std::string_view(value.name));
    if (it == valueIndex_.end()) {
        values_.push_back(std::move(value));
        valueIndex_.emplace(values_.back().name, std::prev(values_.end()));
        return true;
    }
    StoredValue& existing = *it->second;
    if (existing.sameData(value)) return false;
    // The name stays as first written: the index refers to it.
    existing.type = value.type;
    existing.number = value.number;
    existing.text = std::move(value.text);
    existing.raw = std::move(value.raw);
    return true;
}

bool KeyNode::removeValue(std::string_view name) {
    const auto it = valueIndex_.find(name);
    if (it == valueIndex_.end()) return false;
    const auto doomed = it->second;
    valueIndex_.erase(it); // before the name it refers to
    values_.erase(doomed);
    return true;
}

} // namespace tollwick
