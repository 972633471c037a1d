// Compiles nodelist.362 with lenc and with crashlist (the nodelist compiler of
// Debian's crashmail) in the same run, and prints the time ratio. Both are run
// as programs, alternately, several times; the reading of the same bytes with
// read() is shown as the floor.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Wall time of one run of the program in ms, its output thrown away; -1 on failure.
double timeRun(const std::vector<std::string>& argv) {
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
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double readBytes(const std::string& file) {
    auto start = Clock::now();
    bench::catFiles({file});
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    const std::string lencOut = dir + "/lenc", crashDir = dir + "/crash";
    std::filesystem::create_directories(lencOut);
    std::filesystem::create_directories(crashDir);
    std::filesystem::create_symlink(raw, crashDir + "/nodelist.362");
    std::ofstream(crashDir + "/cmnodelist.prefs") << "nodelist.362\n";
    std::ofstream(dir + "/lenc.cfg") << "NODELIST " << raw << "\nNODEPATH " << lencOut << "\n";

    std::vector<double> lencTimes, crashTimes, readTimes;
    for (int i = 0; i < runs; ++i) {
        double a = timeRun({lenc, dir + "/lenc.cfg"});
        double b = timeRun({crashlist, crashDir});
        if (a < 0 || b < 0) {
            std::printf("lenc_vs_crashlist: a run failed (lenc %.1f, crashlist %.1f)\n", a, b);
            bench::removeTree(dir);
            return 1;
        }
        lencTimes.push_back(a);
        crashTimes.push_back(b);
        readTimes.push_back(readBytes(raw));
    }
    bench::removeTree(dir);

    double lencMin = *std::min_element(lencTimes.begin(), lencTimes.end());
    double crashMin = *std::min_element(crashTimes.begin(), crashTimes.end());
    std::printf("compiling nodelist.362 (%d runs each, alternating)\n", runs);
    std::printf("  lenc       median %7.2f ms   best %7.2f ms\n", median(lencTimes), lencMin);
    std::printf("  crashlist  median %7.2f ms   best %7.2f ms\n", median(crashTimes), crashMin);
    std::printf("  read()     median %7.2f ms   (the same bytes, nothing else)\n", median(readTimes));
    std::printf("ratio lenc / crashlist: median %.2f, best %.2f (goal: <= 1.00)\n",
                median(lencTimes) / median(crashTimes), lencMin / crashMin);
    return 0;
}
