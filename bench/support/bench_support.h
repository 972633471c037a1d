#pragma once
// What every benchmark needs: the best of several timed runs, a scratch
// directory, and the baseline of reading files with plain read().

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    return best;
}

inline std::string makeTempDir(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) std::abort();
    return buffer.data();
}

inline void removeTree(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

// A against B run in turn, A B A B ..., so that the machine's drift moves
// both alike; each ratio is taken within its pair. Medians with min and max.
struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

struct PairedTimes {
    Spread a, b, ratio;
};

inline double secondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline PairedTimes paired(int pairs, const std::function<void()>& a, const std::function<void()>& b) {
    std::vector<double> ta, tb, ratios;
    for (int i = 0; i < pairs; ++i) {
        double x = secondsOf(a), y = secondsOf(b);
        ta.push_back(x);
        tb.push_back(y);
        ratios.push_back(y > 0 ? x / y : 0);
    }
    return {spreadOf(ta), spreadOf(tb), spreadOf(ratios)};
}

// "name: A median (min-max) ms, B median ms, ratio median (min-max)".
inline void printPaired(const char* what, const PairedTimes& t, const char* goal) {
    std::printf("%s: %.3f ms (%.3f-%.3f) against %.3f ms (%.3f-%.3f); ratio %.2f (%.2f-%.2f), goal %s\n", what,
                t.a.median * 1e3, t.a.min * 1e3, t.a.max * 1e3, t.b.median * 1e3, t.b.min * 1e3, t.b.max * 1e3,
                t.ratio.median, t.ratio.min, t.ratio.max, goal);
}

// The files leave the page cache, so the next run reads them from the disk
// (a cold start); written pages are flushed first, as they cannot be dropped.
inline void dropFromCache(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// A whole file into `into`, whose room is kept from call to call (a baseline
// that reads many files pays no allocation or clearing per file); the bytes read.
inline size_t readWholeFile(const std::string& file, std::vector<uint8_t>& into) {
    if (into.empty()) into.resize(1 << 16);
    size_t size = 0;
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    for (;;) {
        if (size == into.size()) into.resize(size * 2);
        const ssize_t n = ::read(fd, into.data() + size, into.size() - size);
        if (n <= 0) break;
        size += size_t(n);
    }
    ::close(fd);
    return size;
}

// Reads every file whole, as `cat` would; returns the bytes read.
inline size_t catFiles(const std::vector<std::string>& files) {
    static char buffer[1 << 16];
    size_t total = 0;
    for (const std::string& f : files) {
        int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) total += size_t(n);
        ::close(fd);
    }
    return total;
}

}  // namespace bench
