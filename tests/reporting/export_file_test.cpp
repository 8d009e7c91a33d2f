/*
 * Exercises the writing of an export file and the three ways it can end: written, not created, or
 * failed while writing. Failures are provoked with real conditions, namely a folder without write
 * permission, a very small disk and a device that is always full. Each test then looks at what is
 * left at the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calllog/small_disk.h"
#include "reporting/export_file.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Binary mode keeps line ends as they are, so "\r\n" can be compared exactly. A missing file reads
// as empty too, so an empty result alone does not prove that the file exists.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WriteExportFile, WritesTheTextAndTruncatesAnOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("export.txt");
    // The old content is longer than the new, so any part of it left behind would show in the
    // comparison.
    std::ofstream(path) << std::string(1000, 'x');
    EXPECT_TRUE(WriteExportFile(path, "a\tb\r\n").ok());
    EXPECT_EQ(Content(path), "a\tb\r\n");
    EXPECT_TRUE(WriteExportFile(path, "").ok());
    EXPECT_EQ(Content(path), "");
}

TEST(WriteExportFile, AFolderThatCannotBeWrittenCreatesNothing) {
    test::TempDir dir;
    if (!test::kPosixFileModes || test::RunAsRoot()) {
        // Root writes anywhere: a missing folder stands in.
        const ExportFileResult r = WriteExportFile(dir.file("none/export.txt"), "x");
        EXPECT_EQ(r.status, ExportFileResult::Status::NotCreated);
        EXPECT_EQ(r.message, "No such file or directory");
        return;
    }
    // Read and search remain allowed, so the check for the file below still works; only creating
    // an entry is refused.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const ExportFileResult r = WriteExportFile(dir.file("export.txt"), "x");
    EXPECT_EQ(r.status, ExportFileResult::Status::NotCreated);
    EXPECT_EQ(r.message, "Permission denied");
    EXPECT_FALSE(std::filesystem::exists(dir.file("export.txt")));
}

TEST(WriteExportFile, AFullDiskLeavesNoPartialFile) {
    test::SmallDisk disk("size=64k");
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.file("export.txt");
    // The text is 256 KiB and the disk 64 KiB, so the file can be created but not finished. That
    // makes the status WriteFailed and leaves a partial file to be removed.
    const ExportFileResult r = WriteExportFile(path, std::string(256 * 1024, 'x'));
    EXPECT_EQ(r.status, ExportFileResult::Status::WriteFailed);
    EXPECT_EQ(r.message, "No space left on device");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteExportFile, ADeviceIsNeverDeleted) {
    TOLLWICK_SKIP_ON_WINDOWS("there is no device that is always full");
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Opening the device succeeds and writing to it fails, the same path as on a full disk. The
    // removal that follows there must not happen here, since the path is no regular file.
    const ExportFileResult r = WriteExportFile("/dev/full", "x");
    EXPECT_EQ(r.status, ExportFileResult::Status::WriteFailed);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

} // namespace
} // namespace tollwick
