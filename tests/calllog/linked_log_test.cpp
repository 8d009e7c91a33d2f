// A call log kept as a symbolic link (a dotfiles folder) stays a link when
// the purge replaces the file: the file it leads to is the one replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/log_purge.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(LinkedLog, APurgeKeepsTheLinkAndShortensTheFileItLeadsTo) {
    test::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("dotfiles").c_str(), 0700), 0);
    const std::string real = dir.file("dotfiles/Tollwick.log");
    const std::string path = dir.file("Tollwick.log");
    std::vector<CallRecord> records;
    for (int n = 1; n <= 30; ++n) records.push_back(test::MakeRecord(n));
    ASSERT_TRUE(WriteFileAtomically(real, EncodeRecords(records)));
    ASSERT_EQ(symlink("dotfiles/Tollwick.log", path.c_str()), 0);

    ASSERT_TRUE(PurgeLog(path, true, 500));
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    std::vector<CallRecord> kept;
    ASSERT_TRUE(ReadCallLog(real, kept).ok());
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().entryName, "Entry 21");
}

} // namespace
} // namespace tollwick
