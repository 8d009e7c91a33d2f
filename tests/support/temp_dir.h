/*
 * Gives a test its own folder and environment settings and undoes both in destructors. A ScopedEnv
 * that points into a TempDir belongs after it, so that the variable is restored before the folder
 * goes.
 */
#pragma once
// A private temporary directory removed with everything in it at the end of a
// scope, and an environment variable set for a scope.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace tollwick::test {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tollwick-test-XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern then holds the real name.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // A folder without its owner's rights could not be emptied. Errors go to ec, as a
        // destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    // nullptr unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The optional tells a variable that was unset from one set to an empty text.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace tollwick::test
