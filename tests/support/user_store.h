#pragma once
// The user's own store as the programs open it (ConfigStore::openDefault):
// on POSIX the store file under XDG_CONFIG_HOME, which the test sets; on
// Windows the registry, under a key of the test's own that is removed again.

#include <memory>
#include <random>
#include <string>

#include "platform/registry.h"
#include "store/config_store.h"
#include "support/temp_dir.h"

namespace tollwick::test {

class ScopedUserStore {
public:
    ScopedUserStore()
        : root_("Software\\Brackwater\\TollwickTests\\" + std::to_string(std::random_device{}())),
          env_("TOLLWICK_REGISTRY_ROOT", root_.c_str()) {}
    ~ScopedUserStore() {
        if (auto registry = OpenUserRegistry()) registry->DeleteTree(root_);
    }
    ScopedUserStore(const ScopedUserStore&) = delete;
    ScopedUserStore& operator=(const ScopedUserStore&) = delete;

    std::unique_ptr<ConfigStore> Open(ConfigStore::Mode mode = ConfigStore::Mode::ReadWrite) {
        return ConfigStore::openDefault(mode);
    }

private:
    std::string root_;
    ScopedEnv env_;
};

} // namespace tollwick::test
