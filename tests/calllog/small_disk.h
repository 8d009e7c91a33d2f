#pragma once
// A tiny tmpfs mounted for one test, to run out of space for real. Needs root;
// mounted() is false where the system does not allow it, and whyNot() says
// why.

#include <cstdio>
#include <string>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include "support/temp_dir.h"

namespace tollwick::test {

class SmallDisk {
public:
    explicit SmallDisk([[maybe_unused]] const char* size = "size=256k") {
#ifndef _WIN32
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0,
                           (std::string(size) + ",mode=0700").c_str()) == 0;
#endif
    }
    ~SmallDisk() {
#ifndef _WIN32
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string whyNot() const {
#ifdef _WIN32
        return "no small disk to fill: Windows makes one only as a virtual disk (virtdisk.dll), "
               "which Wine does not provide";
#else
        return "cannot mount a small tmpfs here (needs root)";
#endif
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Takes up every free byte with a filler file.
    void fill() {
        std::FILE* filler = std::fopen(file("filler").c_str(), "ab");
        if (!filler) return;
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fwrite(block.data(), 1, 1, filler) == 1) {
        }
        std::fclose(filler);
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace tollwick::test
