#pragma once
// A program on a pseudo-terminal, as a user's terminal emulator runs it: keys
// are written to the master side, the screen's bytes read from it, and the
// child's CPU time taken from the kernel when it ends.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

class PtySession {
public:
    // Runs `child` in a new process on a terminal of 80 x 25; it must not return
    // to the caller's code (it is ended with _exit).
    explicit PtySession(const std::function<int()>& child) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) std::abort();
        if (pid_ == 0) _exit(child());
    }
    ~PtySession() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            finish();
        }
        if (master_ >= 0) ::close(master_);
    }
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void type(const std::string& keys) {
        size_t at = 0;
        while (at < keys.size()) {
            ssize_t n = ::write(master_, keys.data() + at, keys.size() - at);
            if (n <= 0) {
                // The terminal's input queue is full: let the program read.
                drain(1);
                continue;
            }
            at += size_t(n);
        }
    }

    // Reads what the program writes until it has been quiet for quietMs;
    // returns the bytes read.
    size_t drain(int quietMs) {
        char buffer[1 << 16];
        size_t total = 0;
        for (;;) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, quietMs) <= 0) return total;
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return total;
            total += size_t(n);
        }
    }

    // Waits for the program to end (reading its last output); its CPU seconds.
    double finish() {
        if (pid_ <= 0) return cpu_;
        int status = 0;
        rusage usage{};
        for (;;) {
            drain(20);
            if (wait4(pid_, &status, WNOHANG, &usage) == pid_) break;
        }
        pid_ = 0;
        cpu_ = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        return cpu_;
    }

private:
    int master_ = -1;
    pid_t pid_ = 0;
    double cpu_ = 0;
};

}  // namespace bench
