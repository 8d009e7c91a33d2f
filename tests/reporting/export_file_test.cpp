/*
 * Checks what WriteExportFile reports and what it leaves on disk. A file that cannot be opened
 * gives NotCreated, a write that fails later gives WriteFailed, and both carry the system's error
 * text. After a failed write a regular file is gone, while a device stays.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "calllog/small_disk.h"
#include "reporting/export_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// A missing file gives an empty string as well, so tests that care about existence ask the file
// system.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WriteExportFile, WritesTheTextAndTruncatesAnOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("export.txt");
    // The old text is longer than the new one, so leftover bytes would show.
    std::ofstream(path) << std::string(1000, 'x');
    EXPECT_TRUE(WriteExportFile(path, "a\tb\r\n").ok());
    EXPECT_EQ(Content(path), "a\tb\r\n");
    EXPECT_TRUE(WriteExportFile(path, "").ok());
    EXPECT_EQ(Content(path), "");
}

TEST(WriteExportFile, AFolderThatCannotBeWrittenCreatesNothing) {
    test::TempDir dir;
    if (geteuid() == 0) {
        // Root writes anywhere: a missing folder stands in.
        const ExportFileResult r = WriteExportFile(dir.file("none/export.txt"), "x");
        EXPECT_EQ(r.status, ExportFileResult::Status::NotCreated);
        EXPECT_EQ(r.message, "No such file or directory");
        return;
    }
    ::chmod(dir.path().c_str(), 0500);
    // Mode 0500 lets the folder be entered but no file be created in it.
    const ExportFileResult r = WriteExportFile(dir.file("export.txt"), "x");
    EXPECT_EQ(r.status, ExportFileResult::Status::NotCreated);
    EXPECT_EQ(r.message, "Permission denied");
    EXPECT_FALSE(std::filesystem::exists(dir.file("export.txt")));
}

TEST(WriteExportFile, AFullDiskLeavesNoPartialFile) {
    test::SmallDisk disk("size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string path = disk.file("export.txt");
    // The file can be created; 256 KiB then overruns the 64 KiB disk.
    const ExportFileResult r = WriteExportFile(path, std::string(256 * 1024, 'x'));
    EXPECT_EQ(r.status, ExportFileResult::Status::WriteFailed);
    EXPECT_EQ(r.message, "No space left on device");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteExportFile, ADeviceIsNeverDeleted) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally and fails on writing.
    const ExportFileResult r = WriteExportFile("/dev/full", "x");
    EXPECT_EQ(r.status, ExportFileResult::Status::WriteFailed);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

} // namespace
} // namespace tollwick
