#include "platform/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tollwick {
namespace {

// The self-pipe's write end while a watch runs; the signal handler writes 1
// to it, the watch's destructor 0 to end its thread.
std::atomic<int> requestFd{-1};

constexpr char kRequest = 1;
constexpr char kStop = 0;

void onTerminationSignal(int) {
    const int fd = requestFd.load();
    if (fd < 0) return;
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(fd, &kRequest, 1);
    errno = saved;
}

class SignalPipeWatch final : public TerminationWatch {
public:
    SignalPipeWatch(int readFd, int writeFd, Handler handler)
        : readFd_(readFd), writeFd_(writeFd), handler_(std::move(handler)) {
        requestFd.store(writeFd_);
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr); // the terminal it ran in was closed
        thread_ = std::thread([this] { Run(); });
    }

    ~SignalPipeWatch() override {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        requestFd.store(-1);
        [[maybe_unused]] const ssize_t written = write(writeFd_, &kStop, 1);
        thread_.join();
        close(readFd_);
        close(writeFd_);
    }

private:
    // One call per wake-up, however many signals it gathered.
    void Run() {
        char buffer[16];
        for (;;) {
            const ssize_t n = read(readFd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bool requested = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == kStop) return;
                requested = true;
            }
            if (requested) handler_();
        }
    }

    int readFd_;
    int writeFd_;
    Handler handler_;
    std::thread thread_;
};

} // namespace

std::unique_ptr<TerminationWatch> TerminationWatch::Start(Handler handler) {
    if (requestFd.load() >= 0) return nullptr;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    // The handler never blocks on a full pipe.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    return std::make_unique<SignalPipeWatch>(fds[0], fds[1], std::move(handler));
}

} // namespace tollwick
