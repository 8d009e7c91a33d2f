#include "platform/file_reader.h"

#include <algorithm>

namespace tollwick {

bool ReadFromStart(NativeHandle file, size_t cap, size_t first, std::string& content) {
    content.resize(std::clamp<size_t>(first, 1, std::max<size_t>(cap, 1)));
    size_t got = 0;
    while (got < cap) {
        if (got == content.size()) content.resize(std::min(cap, content.size() * 2));
        const long long n = ReadAtOffset(file, got, content.data() + got, content.size() - got);
        if (n < 0) {
            content.clear();
            return false;
        }
        got += static_cast<size_t>(n);
        if (got < content.size()) break; // the end of the file
    }
    content.resize(got);
    return true;
}

} // namespace tollwick
