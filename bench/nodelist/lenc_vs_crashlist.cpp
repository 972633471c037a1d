// Compiles nodelist.362 with lenc and with crashlist (the nodelist compiler of
// Debian's crashmail) in the same run, and prints the time ratio. Both are run
// as programs, alternately, each run into a new empty output directory, and
// the ratio is taken pair by pair; at the list's own size and at ten times it
// (ten copies, each in zones of its own), the first pairs cold (the list
// dropped from the page cache before each program). The reading of the same
// bytes with read() is shown as the floor, and the CPU time of both programs
// (user and system) beside their wall time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

struct RunTime {
    double wall = -1;  // ms; -1 when the run failed
    double cpu = 0;    // ms of user and system time
};

// One run of the program, its output thrown away.
RunTime timeRun(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    RunTime t;
    t.wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto ms = [](const timeval& tv) { return double(tv.tv_sec) * 1e3 + double(tv.tv_usec) / 1e3; };
    t.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.wall = -1;
    return t;
}

double readBytes(const std::string& file) {
    auto start = Clock::now();
    bench::catFiles({file});
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ten copies of the list, the zones of copy k numbered 10 k higher, so that
// every address stays one of its own.
bool writeTenfold(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) return false;
    std::ofstream out(to, std::ios::binary);
    for (int k = 0; k < 10; ++k) {
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(at, end - at);
            if (line.rfind("Zone,", 0) == 0) {
                size_t comma = line.find(',', 5);
                if (comma != std::string::npos)
                    line = "Zone," + std::to_string(std::atoi(line.c_str() + 5) + 10 * k) + line.substr(comma);
            }
            out << line;
            at = end;
        }
    }
    return bool(out);
}

struct Pairs {
    std::vector<double> lenc, crash, ratio;
    std::vector<double> lencCpu, crashCpu, cpuRatio;
};

// One pair: lenc and crashlist each into a directory made for this run.
bool runPair(const std::string& dir, const std::string& list, const std::string& lenc,
             const std::string& crashlist, int n, Pairs& pairs, bool cold = false) {
    const std::string run = dir + "/run" + std::to_string(n);
    const std::string lencOut = run + "/lenc", crashDir = run + "/crash";
    std::filesystem::create_directories(lencOut);
    std::filesystem::create_directories(crashDir);
    std::filesystem::create_symlink(list, crashDir + "/nodelist.362");
    std::ofstream(crashDir + "/cmnodelist.prefs") << "nodelist.362\n";
    std::ofstream(run + "/lenc.cfg") << "NODELIST " << list << "\nNODEPATH " << lencOut << "\n";
    // Cold: each program finds the list out of the page cache, not only the first.
    if (cold) bench::dropFromCache({list});
    const RunTime a = timeRun({lenc, run + "/lenc.cfg"});
    if (cold) bench::dropFromCache({list});
    const RunTime b = timeRun({crashlist, crashDir});
    bench::removeTree(run);
    if (a.wall < 0 || b.wall < 0) {
        std::printf("lenc_vs_crashlist: a run failed (lenc %.1f, crashlist %.1f)\n", a.wall, b.wall);
        return false;
    }
    pairs.lenc.push_back(a.wall);
    pairs.crash.push_back(b.wall);
    pairs.ratio.push_back(a.wall / b.wall);
    pairs.lencCpu.push_back(a.cpu);
    pairs.crashCpu.push_back(b.cpu);
    pairs.cpuRatio.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0);
    return true;
}

bool measure(const char* what, const std::string& dir, const std::string& list, const std::string& lenc,
             const std::string& crashlist, int runs) {
    // A single cold pair swung by tens of ms from run to run: the median of a few.
    constexpr int kColdPairs = 5;
    Pairs cold;
    for (int i = 0; i < kColdPairs; ++i)
        if (!runPair(dir, list, lenc, crashlist, runs + 1 + i, cold, true)) return false;
    Pairs warm;
    std::vector<double> reads;
    for (int i = 1; i <= runs; ++i) {
        if (!runPair(dir, list, lenc, crashlist, i, warm)) return false;
        reads.push_back(readBytes(list));
    }
    const bench::Spread l = bench::spreadOf(warm.lenc), c = bench::spreadOf(warm.crash),
                        r = bench::spreadOf(warm.ratio);
    std::printf("compiling %s into an empty directory\n", what);
    const bench::Spread cl = bench::spreadOf(cold.lenc), cc = bench::spreadOf(cold.crash),
                        cr = bench::spreadOf(cold.ratio);
    std::printf("  cold, %d pairs: lenc %.1f ms (%.1f-%.1f), crashlist %.1f ms (%.1f-%.1f), ratio %.2f (%.2f-%.2f)\n",
                kColdPairs, cl.median, cl.min, cl.max, cc.median, cc.min, cc.max, cr.median, cr.min, cr.max);
    std::printf("  warm, %d pairs: lenc %.1f ms (%.1f-%.1f), crashlist %.1f ms (%.1f-%.1f), read() %.2f ms\n", runs,
                l.median, l.min, l.max, c.median, c.min, c.max, bench::spreadOf(reads).median);
    std::printf("  ratio lenc / crashlist: median %.2f (%.2f-%.2f), goal <= 1.00\n", r.median, r.min, r.max);
    // Both are single-threaded: CPU time is wall time less the waiting, and
    // moves less with the load of the machine.
    const bench::Spread lencCpu = bench::spreadOf(warm.lencCpu), crashCpu = bench::spreadOf(warm.crashCpu),
                        cpuRatio = bench::spreadOf(warm.cpuRatio);
    std::printf("  warm CPU (user + system): lenc %.1f ms (%.1f-%.1f), crashlist %.1f ms (%.1f-%.1f), ratio %.2f (%.2f-%.2f)\n",
                lencCpu.median, lencCpu.min, lencCpu.max, crashCpu.median, crashCpu.min, crashCpu.max, cpuRatio.median,
                cpuRatio.min, cpuRatio.max);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string raw = std::string(LECTERN_FIXTURES) + "/nodelists/nodelist.362";
    const std::string lenc = std::string(LECTERN_BIN_DIR) + "/lenc";
    const std::string crashlist = onPath("crashlist");
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    if (::access(raw.c_str(), R_OK) != 0) {
        std::printf("lenc_vs_crashlist: %s is not there, nothing measured\n", raw.c_str());
        return 0;
    }
    if (::access(lenc.c_str(), X_OK) != 0) {
        std::printf("lenc_vs_crashlist: build the lenc target first (%s)\n", lenc.c_str());
        return 1;
    }
    if (crashlist.empty()) {
        std::printf("lenc_vs_crashlist: crashlist is not installed (Debian package crashmail), nothing measured\n");
        return 0;
    }

    const std::string dir = bench::makeTempDir("lenc-bench");
    const std::string tenfold = dir + "/nodelist.362";
    bool ok = writeTenfold(raw, tenfold) && measure("nodelist.362", dir, raw, lenc, crashlist, runs) &&
              measure("nodelist.362 ten times (ten copies in zones of their own)", dir, tenfold, lenc, crashlist,
                      std::max(3, runs / 3));
    bench::removeTree(dir);
    return ok ? 0 : 1;
}
