// A record counts as written only once it is flushed to disk: every flush is
// made to fail in a child process (a seccomp filter answers fdatasync and
// fsync with EIO), and the append must say so and leave nothing behind.

#include <gtest/gtest.h>

#ifdef _WIN32
TEST(LogFlush, ARecordWhoseFlushFailsIsNotWrittenAndLeavesNothingBehind) {
    GTEST_SKIP() << "on Windows: no way to make a process's flushes fail (a seccomp filter "
                    "does it on Linux; Wine forwards FlushFileBuffers to fsync outside the "
                    "Windows process)";
}
#else
#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

bool makeFlushesFail() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

enum ChildExit { kWritten = 0, kFlushFailed = 1, kOtherFailure = 2, kNoFilter = 3 };

// Appends one record in a child whose flushes fail when asked; its exit code.
int appendInChild(const std::string& path, bool failFlushes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (failFlushes && !makeFlushesFail()) ::_exit(kNoFilter);
        const AppendResult result = AppendCallRecord(path, test::MakeRecord(2));
        if (result.ok) ::_exit(kWritten);
        ::_exit(result.message.find("flush") != std::string::npos ? kFlushFailed : kOtherFailure);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LogFlush, ARecordWhoseFlushFailsIsNotWrittenAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(1)).ok);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    const int failed = appendInChild(path, true);
    if (failed == kNoFilter) GTEST_SKIP() << "seccomp filters are not allowed here";
    EXPECT_EQ(failed, kFlushFailed);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);

    EXPECT_EQ(appendInChild(path, false), kWritten);
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after.size(), before.size() + EncodeRecord(test::MakeRecord(2)).size());
}

} // namespace
} // namespace tollwick
#endif
