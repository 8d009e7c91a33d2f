#include "store/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "store/config_store.h"
#include "store/text_encoding.h"

namespace tollwick {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHive = "HKEY_CURRENT_USER";
constexpr std::string_view kHiveShort = "HKCU";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

// A line that goes on the hex data of the line before: digits, commas and a final backslash.
bool isHexContinuation(std::string_view line) {
    if (line.empty()) return false;
    for (const char c : line)
        if (HexDigitValue(c) < 0 && c != ',' && c != '\\' && !isBlank(c)) return false;
    return true;
}

std::string cutAtNul(std::string s) {
    if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}

// The first quote or backslash in s from `from` on (npos when none); a plain
// loop, as find_first_of looks each character up in the set.
size_t findQuoteOrBackslash(std::string_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] == '"' || s[i] == '\\') return i;
    return std::string_view::npos;
}

// A quoted text at the start of s with \\ and \" escapes; s is left after the
// closing quote. Other backslashes stand for themselves.
std::optional<std::string> parseQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    while (i < s.size()) {
        // Plain characters up to the next quote or backslash go in as one run.
        const size_t special = findQuoteOrBackslash(s, i);
        // The text ran out before a closing quote; s is still as the caller passed it, since it is
        // advanced only on success.
        if (special == std::string_view::npos) break;
        out.append(s.substr(i, special - i));
        i = special;
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // Stepping over both characters keeps an escaped quote from ending the text and an escaped
        // backslash from escaping what follows it.
        if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[i + 1];
            i += 2;
            continue;
        }
        // A lone backslash, as in "C:\temp", is kept and the scan goes on at the character after
        // it.
        out += '\\';
        ++i;
    }
    return std::nullopt;
}

std::optional<std::string> parseHexBytes(std::string_view body) {
    std::string bytes;
    size_t start = 0;
    while (start <= body.size()) {
        size_t comma = body.find(',', start);
        const bool last = comma == std::string_view::npos;
        if (last) comma = body.size();
        const std::string_view token = trim(body.substr(start, comma - start));
        if (token.empty()) {
            if (!last) return std::nullopt; // empty between commas
        } else {
            if (token.size() > 2) return std::nullopt;
            const auto v = ParseHexNumber(token);
            if (!v) return std::nullopt;
            bytes += static_cast<char>(*v);
        }
        start = comma + 1;
    }
    return bytes;
}

class Parser {
public:
    // utf16Strings: how hex string data is read until a header line says.
    // Plain value lines within text are left to their keys to read.
    Parser(KeyNode& root, bool utf16Strings, std::shared_ptr<const std::string> text)
        : root_(root), utf16Strings_(utf16Strings), text_(std::move(text)) {}

    void run(const std::vector<std::string_view>& lines) {
        bool firstContent = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            const std::string_view line = trim(lines[i]);
            if (line.empty()) continue;
            // A header counts wherever it stands, not only at the top, and decides how the hex
            // strings after it are read.
            if (line == kHeader4 || line == kHeader5) {
                // A version 5 export keeps hex string data in UTF-16 whatever the
                // file's own encoding; REGEDIT4 keeps it in the ANSI code page.
                utf16Strings_ = line == kHeader5;
                firstContent = false;
                continue;
            }
            // Only the first line that is not blank is tested, and a ; line counts as one. A
            // missing header costs a warning, not the rest of the file.
            if (firstContent) {
                firstContent = false;
                warn(lineNo, "no REGEDIT4 or \"Windows Registry Editor Version 5.00\" header");
            }
            if (line.front() == ';') continue;
            if (line.front() == '[') {
                keyLine(lineNo, line);
            } else if (line.front() == '"' || line.front() == '@') {
                // i goes by reference: a continued value moves it past the lines it took in, so
                // they are not read again here.
                valueLine(lineNo, line, lines, i);
            } else {
                warn(lineNo, "neither a key nor a value");
            }
        }
    }

    std::vector<RegFileWarning> warnings;

private:
    void warn(int line, std::string message) { warnings.push_back({line, std::move(message)}); }

    void keyLine(int lineNo, std::string_view line) {
        // Every early return below leaves this state, so the values after a bad, foreign or
        // removed key go nowhere instead of into the key before it.
        current_ = nullptr;
        ignoring_ = true;
        if (line.back() != ']') return warn(lineNo, "key line without a closing bracket");
        // A line of just "[" has failed the test above, so at least two characters are left and
        // the subtraction cannot wrap.
        std::string_view inner = line.substr(1, line.size() - 2);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        const auto parts = SplitKeyPath(inner);
        if (parts.empty()) return warn(lineNo, "key line without a key name");
        if (!NamesEqual(parts[0], kHive) && !NamesEqual(parts[0], kHiveShort)) return;
        // parts[0] is the hive, so app[0] is compared with parts[1] and so on. Keys elsewhere are
        // passed over without a warning.
        const auto app = SplitKeyPath(kAppKeyPath);
        if (parts.size() < app.size() + 1) return;
        for (size_t k = 0; k < app.size(); ++k)
            if (!NamesEqual(parts[k + 1], app[k])) return;
        // The hive is not counted as a level. Depth and names are checked before the tree is
        // touched, so a refused line leaves no half-made branch.
        if (parts.size() - 1 > kMaxKeyDepth) return warn(lineNo, "key nested too deeply");
        for (const auto part : parts)
            if (!IsValidKeyName(part)) return warn(lineNo, "key name longer than 255 characters");

        KeyNode* node = &root_;
        if (remove) {
            // Walks by lookup to the parent only, so removing a key that is not there creates
            // nothing on the way.
            for (size_t k = 1; k + 1 < parts.size() && node; ++k) node = node->findSubkey(parts[k]);
            if (node) node->removeSubkey(parts.back());
            return;
        }
        // Missing levels are made on the way down, so a file need not list parent keys; appendKey
        // relies on this when it leaves them out.
        for (size_t k = 1; k < parts.size(); ++k) {
            bool created = false;
            node = &node->subkey(parts[k], created);
        }
        current_ = node;
        ignoring_ = false;
    }

    void valueLine(int lineNo, std::string_view line, const std::vector<std::string_view>& lines,
                   size_t& index) {
        if (current_ && inText(line) && KeyNode::IsPlainValueLine(line))
            return current_->addPlainLines(line, text_);
        std::string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto quoted = parseQuoted(rest);
            if (!quoted) return warn(lineNo, "value name without a closing quote");
            name = std::move(*quoted);
        }
        rest = trimLeft(rest);
        if (rest.empty() || rest.front() != '=') return warn(lineNo, "value without '='");
        rest = trimLeft(rest.substr(1));

        // Hex data may go on over following lines, each but the last ending in a backslash.
        std::string continued;
        if (startsWithNoCase(rest, "hex") && !rest.empty() && rest.back() == '\\') {
            continued = std::string(rest);
            while (!continued.empty() && continued.back() == '\\') {
                // A key or value line is never taken in as data.
                if (index + 1 >= lines.size() || !isHexContinuation(trim(lines[index + 1])))
                    return warn(lineNo, "hex data without its continuation line");
                continued.pop_back();
                continued += trim(lines[++index]);
            }
            rest = continued;
        }

        StoredValue value;
        value.name = cutAtNul(std::move(name));
        if (!IsValidValueName(value.name))
            return warn(lineNo, "value name longer than 16383 characters");
        bool remove = false;
        if (rest == "-") {
            remove = true;
        } else if (!rest.empty() && rest.front() == '"') {
            auto text = parseQuoted(rest);
            if (!text) return warn(lineNo, "text without a closing quote");
            if (!trim(rest).empty()) return warn(lineNo, "characters after the closing quote");
            value.type = kTypeString;
            value.text = cutAtNul(std::move(*text));
        } else if (startsWithNoCase(rest, "dword:")) {
            const auto number = ParseHexNumber(trim(rest.substr(6)));
            if (!number) return warn(lineNo, "dword value that is not 1 to 8 hexadecimal digits");
            value.type = kTypeDword;
            value.number = static_cast<int32_t>(*number);
        } else if (startsWithNoCase(rest, "hex")) {
            rest.remove_prefix(3);
            uint32_t type = kTypeBinary;
            if (!rest.empty() && rest.front() == '(') {
                const auto close = rest.find(')');
                if (close == std::string_view::npos) return warn(lineNo, "hex( without ')'");
                const auto parsed = ParseHexNumber(rest.substr(1, close - 1));
                if (!parsed) return warn(lineNo, "hex type that is not a hexadecimal number");
                type = *parsed;
                rest.remove_prefix(close + 1);
            }
            if (rest.empty() || rest.front() != ':') return warn(lineNo, "hex value without ':'");
            const auto bytes = parseHexBytes(rest.substr(1));
            if (!bytes) return warn(lineNo, "hex data that is not comma-separated bytes");
            setFromBytes(value, type, *bytes);
        } else {
            return warn(lineNo, "value data of an unknown kind");
        }

        if (!current_) {
            if (!ignoring_) warn(lineNo, "value before any key");
            return;
        }
        if (remove)
            current_->removeValue(value.name);
        else
            current_->setValue(std::move(value));
    }

    void setFromBytes(StoredValue& value, uint32_t type, const std::string& bytes) {
        value.type = type;
        if (type == kTypeString || type == kTypeExpandString) {
            if (utf16Strings_) {
                size_t end = 0;
                // Looks for the terminator in whole units: in 41 00 00 01 the two zeros belong to
                // different characters and do not end the text. 41 00 42 00 00 00 stops at 4 and
                // gives "AB"; without a terminator everything but an odd last byte is taken.
                while (end + 1 < bytes.size() && !(bytes[end] == 0 && bytes[end + 1] == 0))
                    end += 2;
                value.text = Utf16LeToUtf8(std::string_view(bytes).substr(0, end));
            } else {
                value.text = AnsiOrUtf8ToUtf8(cutAtNul(bytes));
            }
        } else if (type == kTypeDword && bytes.size() == 4) {
            uint32_t v = 0;
            // The lowest byte comes first, so the loop runs from the last one: 10 00 00 00 gives
            // 16. The unsigned cast stops a byte of 80 or more from spreading its sign over the
            // higher bits.
            for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[k]);
            value.number = static_cast<int32_t>(v);
        } else {
            if (type == kTypeDword) value.type = kTypeBinary; // wrong size: kept, but no number
            value.raw = bytes;
        }
    }

    // A line of the file's text, not one decoded from another encoding.
    bool inText(std::string_view line) const {
        // line may point into a different string, and the built-in <= gives no dependable order
        // for unrelated pointers; std::less_equal does.
        return !line.empty() && std::less_equal<>()(text_->data(), line.data()) &&
               std::less_equal<>()(line.data() + line.size(), text_->data() + text_->size());
    }

    KeyNode& root_;
    bool utf16Strings_;
    std::shared_ptr<const std::string> text_;
    KeyNode* current_ = nullptr;
    bool ignoring_ = false;
};

// --- writing ---

bool writable(std::string_view name) {
    // The parser takes names line by line, so a name with a line break could not be read back.
    return name.find('\n') == std::string_view::npos && name.find('\r') == std::string_view::npos;
}

// Appends s in quotes, escaping \\ and \"; plain runs go in whole.
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    size_t at = 0;
    for (size_t special; (special = findQuoteOrBackslash(s, at)) != std::string_view::npos;
         at = special + 1) {
        // The search resumes behind the character just copied, so none is escaped twice: a"b is
        // written as "a\"b".
        out.append(s, at, special - at);
        out += '\\';
        out += s[special];
    }
    out.append(s, at);
    out += '"';
}

void appendHexDigits(std::string& out, uint32_t v, int digits) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) out += kHexDigits[(v >> (4 * i)) & 0xf];
}

// The data as comma-separated bytes after kind ("hex:", "hex(7):"), the
// lines broken after 75 columns.
void appendHex(std::string& out, std::string_view kind, std::string_view bytes) {
    out += kind;
    size_t lineStart = out.rfind('\n') + 1; // 0 when this is the first line
    for (size_t i = 0; i < bytes.size(); ++i) {
        appendHexDigits(out, static_cast<unsigned char>(bytes[i]), 2);
        if (i + 1 < bytes.size()) {
            out += ',';
            if (out.size() - lineStart > 74) {
                out += "\\\n";
                lineStart = out.size();
                out += "  ";
            }
        }
    }
    out += '\n';
}

void appendValue(std::string& out, const StoredValue& v, bool utf16Strings) {
    if (!writable(v.name)) return; // cannot be written as a line; kept for this run only
    if (v.name.empty())
        out += '@';
    else
        appendQuoted(out, v.name);
    out += '=';
    if (v.type == kTypeDword) {
        out += "dword:";
        appendHexDigits(out, static_cast<uint32_t>(v.number), 8);
        out += '\n';
    } else if (v.type == kTypeString && writable(v.text)) {
        appendQuoted(out, v.text);
        out += '\n';
    } else if (v.type == kTypeBinary) {
        appendHex(out, "hex:", v.raw);
    } else {
        char kind[16];
        std::snprintf(kind, sizeof kind, "hex(%x):", v.type);
        std::string bytes = v.raw;
        if (v.isString()) {
            bytes = utf16Strings ? Utf8ToUtf16Le(v.text) : v.text;
            bytes.append(utf16Strings ? 2 : 1, '\0');
        }
        appendHex(out, kind, bytes);
    }
}

// The trimmed lines of runs of plain value lines, in order.
template <typename Each>
void forEachPlainLine(const std::vector<std::string_view>& runs, Each each) {
    for (std::string_view run : runs) {
        while (!run.empty()) {
            const size_t nl = run.find('\n');
            const std::string_view line = trim(run.substr(0, nl));
            run.remove_prefix(nl == std::string_view::npos ? run.size() : nl + 1);
            if (!line.empty()) each(line);
        }
    }
}

// The name of a plain value line ("name"=... or @=...).
std::string_view plainLineName(std::string_view line) {
    return line[0] == '@' ? std::string_view() : line.substr(1, line.find('"', 1) - 1);
}

// Whether a plain value line is already what appendValue writes for its value:
// no CR (such names and texts are not written as lines) and a dword of eight
// lower-case digits.
bool writtenAsItIs(std::string_view line) {
    if (line.find('\r') != std::string_view::npos) return false;
    const size_t colon = line.rfind(':');
    if (line.back() == '"' || colon == std::string_view::npos) return true;
    const std::string_view digits = line.substr(colon + 1);
    return digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Whether no two of the names are the same (a later line replaces an earlier value).
bool allDifferent(const std::vector<std::string_view>& names) {
    constexpr size_t kCompareInPlace = 32;
    if (names.size() <= kCompareInPlace) {
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                if (names[i].size() == names[j].size() && NamesEqual(names[i], names[j]))
                    return false;
        return true;
    }
    std::unordered_set<std::string_view, FoldedNameHash, FoldedNameEqual> seen;
    seen.reserve(names.size());
    for (const std::string_view name : names)
        if (!seen.insert(name).second) return false;
    return true;
}

// Writes the key's line, the values read and its unread plain lines as they
// are, which gives the same text as reading them would when each line is
// written as it is and no name comes twice. False (and nothing written) otherwise.
bool appendUnreadAsTheyAre(std::string& out, const KeyNode& key, const std::string& path,
                           bool utf16Strings, std::vector<std::string_view>& names) {
    const size_t start = out.size();
    names.clear();
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& value : key.readValues()) {
        appendValue(out, value, utf16Strings);
        names.push_back(value.name);
    }
    bool asTheyAre = true;
    forEachPlainLine(key.unreadLines(), [&](std::string_view line) {
        if (!asTheyAre || !writtenAsItIs(line)) {
            asTheyAre = false;
            return;
        }
        out += line;
        out += '\n';
        names.push_back(plainLineName(line));
    });
    if (!asTheyAre || !allDifferent(names)) {
        out.resize(start);
        return false;
    }
    out += '\n';
    return true;
}

// A key's line is written only when it carries something: values that can be
// written, or no subkey line that implies it. path is the key's own and is given
// back as found. Plain lines of the file that were never read go to the file
// as they are where that gives the same text: a rewrite reads no value that
// nobody used.
void appendKey(std::string& out, const KeyNode& key, std::string& path, bool utf16Strings,
               std::vector<std::string_view>& names) {
    if (key.unreadLines().empty() || !appendUnreadAsTheyAre(out, key, path, utf16Strings, names)) {
        const bool impliedBySubkey =
            std::any_of(key.subkeys().begin(), key.subkeys().end(),
                        [](const auto& sub) { return writable(sub->name()); });
        const bool hasWritableValue = std::any_of(key.values().begin(), key.values().end(),
                                                  [](const auto& v) { return writable(v.name); });
        if (hasWritableValue || !impliedBySubkey) {
            out += '[';
            out += path;
            out += "]\n";
            for (const auto& value : key.values()) appendValue(out, value, utf16Strings);
            out += '\n';
        }
    }
    const size_t length = path.size();
    for (const auto& sub : key.subkeys()) {
        if (!writable(sub->name())) continue;
        path += '\\';
        path += sub->name();
        appendKey(out, *sub, path, utf16Strings, names);
        path.resize(length);
    }
}

} // namespace

std::vector<RegFileWarning> ParseRegFile(std::string_view bytes, KeyNode& root) {
    // The text is shared with the keys that read their plain lines later.
    auto owned = std::make_shared<std::string>();
    bool utf16 = false;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        utf16 = true;
        *owned = Utf16LeToUtf8(bytes.substr(2));
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        owned->assign(bytes.substr(3));
    } else {
        owned->assign(bytes);
    }
    // No name or text can hold a NUL; UTF-16 files often end in one.
    if (owned->find('\0') != std::string::npos) std::erase(*owned, '\0');
    // The view is taken after the last change to the string; changing it later would leave the
    // lines pointing at stale characters.
    const std::string_view text = *owned;
    // Each line is taken as UTF-8 when it is valid UTF-8 and as ANSI otherwise,
    // so that one line in another encoding cannot change how the rest reads.
    std::deque<std::string> decoded; // the lines that needed it, at stable places
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 24 + 1); // a typical value line's length
    const bool ascii = IsAscii(text);    // then every line is UTF-8
    std::string_view all = text;
    // A line break at the very end leaves nothing behind it and so adds no empty last line.
    while (!all.empty()) {
        const auto nl = all.find('\n');
        const std::string_view line = all.substr(0, nl);
        if (ascii || IsValidUtf8(line)) {
            lines.push_back(line);
        } else {
            decoded.push_back(Windows1252ToUtf8(line));
            lines.push_back(decoded.back());
        }
        if (nl == std::string_view::npos) break;
        all.remove_prefix(nl + 1);
    }
    // Only the pointer moves; the text stays where it is, so the line views remain valid.
    Parser parser(root, utf16, std::move(owned));
    parser.run(lines);
    // A plain return would copy, because warnings is a member and not itself a local variable.
    return std::move(parser.warnings);
}

std::string FormatRegFile(const KeyNode& root, RegFileForm form) {
    const bool version5 = form == RegFileForm::Version5;
    std::string out = std::string(version5 ? kHeader5 : kHeader4) + "\n\n";
    const KeyNode* key = &root;
    std::string path(kHive);
    for (const auto part : SplitKeyPath(kAppKeyPath)) {
        key = key->findSubkey(part);
        if (!key) break;
        path += '\\' + key->name();
    }
    std::vector<std::string_view> names; // room shared by every key
    if (key) appendKey(out, *key, path, version5, names);
    if (form == RegFileForm::StoreFile) return out;
    // The registry editor's own form: CR LF lines, version 5 in UTF-16LE with its byte order mark.
    std::string crlf;
    crlf.reserve(out.size() + out.size() / 16);
    for (const char c : out) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (!version5) return crlf;
    return "\xFF\xFE" + Utf8ToUtf16Le(crlf);
}

} // namespace tollwick
