#pragma once
// Requests from outside the program that it end: SIGTERM, SIGINT and SIGHUP on POSIX;
// on Windows Ctrl+C, Ctrl+Break and the close of its console, the user's
// logoff and the system's shutdown (a windowed program also learns of the
// session's end from its window system).

#include <functional>
#include <memory>

namespace tollwick {

class TerminationWatch {
public:
    // Called once per request on a thread of the watch's own, never inside a
    // signal handler: it must be safe to call from any thread.
    using Handler = std::function<void()>;

    virtual ~TerminationWatch() = default;

    // Starts watching; nullptr when the handlers cannot be installed or a
    // watch is already running (the program then ends the system's way).
    // Destroying the watch restores the system's handling.
    static std::unique_ptr<TerminationWatch> Start(Handler handler);
};

} // namespace tollwick
