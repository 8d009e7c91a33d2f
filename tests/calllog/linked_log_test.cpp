// A call log kept as a symbolic link (a dotfiles folder) stays a link when
// the purge replaces the file: the file it leads to is the one replaced.
#include <filesystem>
#include <gtest/gtest.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/log_purge.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(LinkedLog, APurgeKeepsTheLinkAndShortensTheFileItLeadsTo) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("dotfiles")));
    const std::string real = dir.file("dotfiles/Tollwick.log");
    const std::string path = dir.file("Tollwick.log");
    std::vector<CallRecord> records;
    for (int n = 1; n <= 30; ++n) records.push_back(test::MakeRecord(n));
    ASSERT_TRUE(WriteFileAtomically(real, EncodeRecords(records)));
    std::string why;
    if (!test::MakeSymlink("dotfiles/Tollwick.log", path, why)) GTEST_SKIP() << why;

    ASSERT_TRUE(PurgeLog(path, true, 500));
    EXPECT_TRUE(test::IsSymlink(path)) << "the link was replaced by a file";
    std::vector<CallRecord> kept;
    ASSERT_TRUE(ReadCallLog(real, kept).ok());
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().entryName, "Entry 21");
}

} // namespace
} // namespace tollwick
