#pragma once
// What every benchmark needs: the best of several timed runs, a scratch
// directory, and the baseline of reading files with plain read().

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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
