#include "store/key_tree.h"

#include <algorithm>

#include "store/text_encoding.h"

namespace tollwick {
namespace {

// Folds ASCII only and ignores the locale; the bytes of other UTF-8 letters pass unchanged, so "É"
// and "é" stay different names.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    // Numbered names (ranges, lines, call types) differ at their end: looked at first.
    if (a.size() != b.size()) return false;
    // Both are empty here, as the sizes match; back() below needs a character.
    if (a.empty()) return true;
    if (lower(a.back()) != lower(b.back())) return false;
    return std::equal(a.begin(), a.end() - 1, b.begin(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

// For example, "a€" is 4 bytes but 2 units: the two continuation bytes of the euro sign are
// skipped.
size_t NameLength(std::string_view name) {
    size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;       // four-byte sequences need a surrogate pair
    }
    return units;
}

// A name never has more code units than bytes.
bool IsValidKeyName(std::string_view name) {
    // The cheap byte count comes first: 300 bytes fail it, yet as 150 two-byte letters they make
    // 150 units and pass.
    return name.size() <= kMaxKeyNameLength || NameLength(name) <= kMaxKeyNameLength;
}

bool IsValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameLength || NameLength(name) <= kMaxValueNameLength;
}

// The parts are views into path, whose text must outlive them. Empty pieces are dropped, so a
// leading, doubled or trailing backslash changes nothing.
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

// Must fold just as NamesEqual does: if "ShowMsg" and "SHOWMSG" hashed differently, an indexed
// lookup would miss.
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
        // The children are pending by now, so node is destroyed childless at the end of this pass
        // and destructors do not nest down the tree.
        node->subkeys_.clear();
    }
}

namespace {

// The entry of the list named name (end() when none): through the index once
// there is one, else by a walk of the list.
template <typename List, typename Index, typename NameOf>
typename List::iterator findIn(List& list, const Index& index, std::string_view name,
                               NameOf nameOf) {
    // An empty index means that the list was never indexed or has lost its entries, so the walk
    // below is still right.
    if (!index.empty()) {
        const auto it = index.find(name);
        return it == index.end() ? list.end() : it->second;
    }
    for (auto it = list.begin(); it != list.end(); ++it)
        if (NamesEqual(nameOf(*it), name)) return it;
    return list.end();
}

// Records the entry just appended: the index is made once the list is long.
template <typename List, typename Index, typename NameOf>
void indexLast(List& list, Index& index, size_t indexFrom, NameOf nameOf) {
    if (!index.empty()) {
        // The key is a view of the name inside the list entry. std::list neither moves entries nor
        // invalidates iterators when others come or go, so both stay valid until this entry is
        // removed.
        index.emplace(nameOf(list.back()), std::prev(list.end()));
    } else if (list.size() >= indexFrom) {
        // With kIndexFrom at 32, the 32nd append indexes all 32 entries, with room for 64 before a
        // rehash.
        index.reserve(list.size() * 2);
        for (auto it = list.begin(); it != list.end(); ++it) index.emplace(nameOf(*it), it);
    }
}

// Removes the entry from the list and from the index over it.
template <typename List, typename Index>
bool removeFound(List& list, Index& index, typename List::iterator doomed, std::string_view name) {
    if (doomed == list.end()) return false;
    index.erase(name); // before the name it refers to
    list.erase(doomed);
    return true;
}

const std::string& valueName(const StoredValue& v) { return v.name; }
const std::string& subkeyName(const std::unique_ptr<KeyNode>& k) { return k->name(); }

} // namespace

KeyNode::ValueList::iterator KeyNode::valueAt(std::string_view name) {
    readPlainLines();
    return findIn(values_, valueIndex_, name, valueName);
}

KeyNode::SubkeyList::iterator KeyNode::subkeyAt(std::string_view name) const {
    auto& list = const_cast<SubkeyList&>(subkeys_);
    return findIn(list, subkeyIndex_, name, subkeyName);
}

KeyNode* KeyNode::findSubkey(std::string_view name) const {
    const auto it = subkeyAt(name);
    return it == subkeys_.end() ? nullptr : it->get();
}

KeyNode& KeyNode::subkey(std::string_view name, bool& created) {
    if (KeyNode* key = findSubkey(name)) {
        created = false;
        return *key;
    }
    created = true;
    subkeys_.push_back(std::make_unique<KeyNode>(std::string(name)));
    indexLast(subkeys_, subkeyIndex_, kIndexFrom, subkeyName);
    return *subkeys_.back();
}

bool KeyNode::removeSubkey(std::string_view name) {
    return removeFound(subkeys_, subkeyIndex_, subkeyAt(name), name);
}

const StoredValue* KeyNode::findValue(std::string_view name) const {
    const auto it = const_cast<KeyNode*>(this)->valueAt(name);
    return it == values_.end() ? nullptr : &*it;
}

bool KeyNode::setValue(StoredValue value) {
    // Pending lines go in first, so that values keep file order and this newer data wins over a
    // line of the same name.
    readPlainLines();
    return putValue(std::move(value));
}

bool KeyNode::putValue(StoredValue value) {
    const auto it = findIn(values_, valueIndex_, value.name, valueName);
    if (it == values_.end()) {
        values_.push_back(std::move(value));
        indexLast(values_, valueIndex_, kIndexFrom, valueName);
        return true;
    }
    StoredValue& existing = *it;
    if (existing.sameData(value)) return false;
    // The name stays as first written: the index refers to it.
    existing.type = value.type;
    existing.number = value.number;
    existing.text = std::move(value.text);
    existing.raw = std::move(value.raw);
    return true;
}

bool KeyNode::removeValue(std::string_view name) {
    return removeFound(values_, valueIndex_, valueAt(name), name);
}

namespace {

// The end of a quoted text starting at from (just after its opening quote)
// when nothing in it needs an escape; npos otherwise.
size_t plainQuoteEnd(std::string_view line, size_t from) {
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"') return i;
        if (line[i] == '\\' || line[i] == '\0') return std::string_view::npos;
    }
    return std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

bool KeyNode::IsPlainValueLine(std::string_view line) {
    size_t at = 0;
    if (!line.empty() && line[0] == '@') {
        at = 1;
    } else if (!line.empty() && line[0] == '"') {
        const size_t close = plainQuoteEnd(line, 1);
        if (close == std::string_view::npos || close - 1 > kMaxValueNameLength) return false;
        at = close + 1;
    } else {
        return false;
    }
    if (at + 1 >= line.size() || line[at] != '=') return false;
    ++at;
    if (line[at] == '"') return plainQuoteEnd(line, at + 1) == line.size() - 1;
    constexpr std::string_view kDword = "dword:";
    if (line.substr(at, kDword.size()) != kDword) return false;
    return ParseHexNumber(line.substr(at + kDword.size())).has_value();
}

// Pending runs must lie in one text, since just the latest pointer to a text is kept.
void KeyNode::addPlainLines(std::string_view lines,
                            const std::shared_ptr<const std::string>& text) {
    // A run that goes on the last one is taken into it.
    if (!plainLines_.empty() &&
        plainLines_.back().data() + plainLines_.back().size() <= lines.data() &&
        std::all_of(plainLines_.back().data() + plainLines_.back().size(), lines.data(),
                    [](char c) { return isBlank(c) || c == '\n'; })) {
        // The joined view covers the gap too, which holds only blanks and newlines that
        // readPlainLines skips.
        plainLines_.back() = std::string_view(
            plainLines_.back().data(), lines.data() + lines.size() - plainLines_.back().data());
    } else {
        plainLines_.push_back(lines);
    }
    plainText_ = text;
}

void KeyNode::readPlainLines() const {
    if (plainLines_.empty()) return;
    const auto runs = std::move(plainLines_);
    plainLines_.clear();
    auto* self = const_cast<KeyNode*>(this);
    for (std::string_view run : runs) {
        while (!run.empty()) {
            const size_t nl = run.find('\n');
            std::string_view line = run.substr(0, nl);
            run.remove_prefix(nl == std::string_view::npos ? run.size() : nl + 1);
            while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
            while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
            if (line.empty()) continue;
            StoredValue value;
            size_t at = 1;
            if (line[0] == '"') {
                at = line.find('"', 1);
                value.name = line.substr(1, at - 1);
                ++at;
            }
            const std::string_view data = line.substr(at + 1); // after the '='
            if (data[0] == '"') {
                value.text = data.substr(1, data.size() - 2);
            } else {
                value.type = kTypeDword; // IsPlainValueLine has seen its digits
                value.number = static_cast<int32_t>(*ParseHexNumber(data.substr(6)));
            }
            self->putValue(std::move(value));
        }
    }
    plainText_.reset();
}

void CopyKeyTree(const KeyNode& from, KeyNode& to) {
    for (const StoredValue& value : from.values()) to.setValue(value);
    for (const auto& sub : from.subkeys()) {
        bool created = false;
        CopyKeyTree(*sub, to.subkey(sub->name(), created));
    }
}

const KeyNode* FindKey(const KeyNode& root, std::string_view path) {
    const KeyNode* node = &root;
    for (const auto part : SplitKeyPath(path)) {
        node = node->findSubkey(part);
        if (!node) return nullptr;
    }
    return node;
}

} // namespace tollwick
