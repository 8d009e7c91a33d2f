#pragma once
// A tiny tmpfs mounted for one test, to run out of space for real. Needs root;
// mounted() is false where the system does not allow it.

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace tollwick::test {

class SmallDisk {
public:
    explicit SmallDisk(const char* size = "size=256k") {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0,
                           (std::string(size) + ",mode=0700").c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Takes up every free byte with a filler file.
    void fill() {
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return;
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace tollwick::test
