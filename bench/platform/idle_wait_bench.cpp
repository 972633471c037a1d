// CPU time and wake-ups while the program waits for a key: the modal loops
// wait for the keyboard and run the idle tick after every wake-up. The
// terminal is a pseudo terminal on which nobody types, for five seconds; the
// goals are at most one wake-up a second and about 0 % of a core.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/curses_terminal.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::puts("idle_wait_bench: no pseudo terminal available");
        return 1;
    }
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);

    CursesOptions options;
    options.inputFd = slave;
    options.outputFd = slave;
    options.termType = "xterm-256color";
    options.holdStandardError = false;
    options.handleSignals = false;
    CursesTerminal terminal(options);
    if (!terminal.open()) {
        std::printf("idle_wait_bench: %s\n", terminal.lastError().c_str());
        return 1;
    }
    screenOpen(terminal);
    clearScreen();
    updateScreen();
    char drain[4096];
    while (read(master, drain, sizeof drain) == sizeof drain) {
    }

    // The idle tick of the real program reads the clock for the status row.
    long ticks = 0;
    setIdleHook([&] {
        std::time_t now = std::time(nullptr);
        if (now != 0) ++ticks;
    });

    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    long keys = 0;
    while (std::chrono::steady_clock::now() - wallStart < std::chrono::seconds(5)) {
        UiEvent event;
        event.poll();
        if (event.kind == EventKey) ++keys;
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    setIdleHook(nullptr);
    screenClose();
    terminal.close();

    // The least a waiting program can do at the same wake-up rate: poll() alone.
    const double baseStart = cpuSeconds();
    const auto baseWall = std::chrono::steady_clock::now();
    for (long i = 0; i < ticks; ++i) {
        pollfd fd{slave, POLLIN, 0};
        poll(&fd, 1, 10);
    }
    const double baseCpu = cpuSeconds() - baseStart;
    const double baseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - baseWall).count();
    close(slave);
    close(master);

    std::printf("waiting for a key: %.1f ms CPU over %.0f ms, %ld wake-ups (%.1f a second), %ld keys\n", cpu * 1e3,
                wall * 1e3, ticks, double(ticks) / wall, keys);
    std::printf("CPU / wall time = %.4f (%.2f %% of a core; goal below 1 %%)\n", cpu / wall, 100.0 * cpu / wall);
    std::printf("bare poll() loop with as many wake-ups: %.1f ms CPU over %.0f ms; ratio %.2f\n", baseCpu * 1e3,
                baseSeconds * 1e3, baseCpu > 0 ? cpu / baseCpu : 0.0);
    return 0;
}
