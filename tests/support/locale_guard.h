/*
 * Changes a setting of the whole process, so guards for one category must be destroyed in the
 * reverse order of their making.
 */
#pragma once
// Switches one locale category for the life of a scope.

#include <clocale>
#include <string>

namespace tollwick::test {

class LocaleGuard {
public:
    LocaleGuard(int category, const char* name) : category_(category) {
        const char* old = std::setlocale(category, nullptr);
        saved_ = old ? old : "C";
        // A name the system lacks leaves the locale unchanged and active() false.
        active_ = std::setlocale(category, name) != nullptr;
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
