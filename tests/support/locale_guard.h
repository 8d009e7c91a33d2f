#pragma once
// Switches one locale category for the life of a scope. The tests name
// locales as POSIX does ("en_GB.UTF-8"); on Windows the C library's name of
// the same locale stands in for it.

#include <clocale>
#include <string>
#include <string_view>

namespace tollwick::test {

// The C library's name of a locale the tests use.
inline std::string LocaleName(const char* name) {
#ifdef _WIN32
    struct Pair {
        std::string_view posix;
        const char* windows;
    };
    static constexpr Pair kLocales[] = {
        {"en_GB.UTF-8", "English_United Kingdom.1252"},
        {"en_US.UTF-8", "English_United States.1252"},
        {"de_DE.UTF-8", "German_Germany.1252"},
        {"fr_FR.UTF-8", "French_France.1252"},
        {"ja_JP.UTF-8", "Japanese_Japan.932"},
    };
    for (const Pair& pair : kLocales)
        if (pair.posix == name) return pair.windows;
#endif
    return name;
}

class LocaleGuard {
public:
    LocaleGuard(int category, const char* name) : category_(category) {
        const char* old = std::setlocale(category, nullptr);
        saved_ = old ? old : "C";
        active_ = std::setlocale(category, LocaleName(name).c_str()) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(category_, saved_.c_str()); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
    bool active() const { return active_; }

private:
    int category_;
    std::string saved_;
    bool active_ = false;
};

} // namespace tollwick::test
