#include "platform/termination.h"

#include <mutex>
#include <windows.h>

namespace tollwick {
namespace {

// The system ends the process once the handler returns from a close, logoff
// or shutdown event (after at most 5 s, its own limit): the handler waits
// this long for the program to have ended in order.
constexpr DWORD kEndingWaitMs = 4500;

std::mutex watchMutex;
TerminationWatch::Handler* current = nullptr;
// Set when the watch is destroyed; one for the process, never closed, so that
// a handler still waiting on it holds a valid handle.
HANDLE ended = nullptr;

BOOL WINAPI onConsoleControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
    }
    HANDLE wait = nullptr;
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        if (!current) return FALSE;
        (*current)();
        wait = ended;
    }
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && wait)
        WaitForSingleObject(wait, kEndingWaitMs);
    return TRUE;
}

class ConsoleControlWatch final : public TerminationWatch {
public:
    explicit ConsoleControlWatch(Handler handler) : handler_(std::move(handler)) {
        std::lock_guard<std::mutex> lock(watchMutex);
        current = &handler_;
    }

    ~ConsoleControlWatch() override {
        SetConsoleCtrlHandler(onConsoleControl, FALSE);
        std::lock_guard<std::mutex> lock(watchMutex);
        current = nullptr;
        SetEvent(ended);
    }

private:
    Handler handler_;
};

} // namespace

std::unique_ptr<TerminationWatch> TerminationWatch::Start(Handler handler) {
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        if (current) return nullptr;
        if (!ended) ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!ended || !ResetEvent(ended)) return nullptr;
    }
    auto watch = std::make_unique<ConsoleControlWatch>(std::move(handler));
    if (!SetConsoleCtrlHandler(onConsoleControl, TRUE)) return nullptr;
    return watch;
}

} // namespace tollwick
