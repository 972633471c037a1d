// The start-up scan of 2 000 areas (JAM and Squish, 250 messages each) through
// the area list on the curses backend and a pseudo-terminal, as a user's
// start shows it: the progress window, then the list rebuilt and drawn;
// against reading exactly what counting must read (JAM: the base header, the
// index and the last-read file; Squish: the base header, the index and the
// last-read file), pair by pair, the first pair cold (page cache dropped).
//
//   bench_arealist_scan [areas [messages per area]]

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_areas.h"
#include "bench/support/bench_support.h"
#include "bench/support/pty_session.h"
#include "config/configuration.h"
#include "config/language.h"
#include "config/reporter.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "platform/curses_terminal.h"
#include "screens/area_list.h"
#include "screens/area_scans.h"
#include "ui/screen.h"

namespace {

// The first `size` bytes of a file, or all of it (size 0).
size_t readHead(const std::string& file, size_t size) {
    if (size == 0) return bench::catFiles({file});
    static char buffer[1024];
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    ssize_t n = ::pread(fd, buffer, std::min(size, sizeof buffer), 0);
    ::close(fd);
    return n > 0 ? size_t(n) : 0;
}

struct Read {
    std::string file;
    size_t size;  // 0: whole
};

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const std::string dir = bench::makeTempDir("lectrn-bench-arealist");
    Configuration config(dir, 80);
    config.settings.userNames = {UserName{"Joe Sysop", {}}};
    config.settings.areaScan = {"*"};
    NullReporter reporter;
    std::printf("building %d areas of %d messages in %s ...\n", areaCount, perArea, dir.c_str());
    std::vector<Read> reads;         // what counting must read
    std::vector<std::string> files;  // the rest of the bases, for the cold run
    for (int i = 0; i < areaCount; ++i) {
        AreaDef area;
        area.tag = "AREA" + std::to_string(i);
        area.setType(i % 2 ? FormatSquish : FormatJam, KindEcho);
        area.path = dir + "/" + area.tag;
        bench::fillArea(area, config.settings, perArea, "A line of text for the benchmark.\r");
        config.addArea(area, reporter);
        if (i % 2) {
            reads.insert(reads.end(), {{area.path + ".sqd", 256}, {area.path + ".sqi", 0}, {area.path + ".sql", 0}});
        } else {
            reads.insert(reads.end(), {{area.path + ".jhr", 1024}, {area.path + ".jdx", 0}, {area.path + ".jlr", 0}});
            files.push_back(area.path + ".jdt");
        }
    }
    config.areas.numberAreas("");

    LanguageTexts texts;
    ProgramContext program(config, texts);
    const std::string result = dir + "/result";
    // Launch to the list drawn, timed inside the child from the terminal's
    // opening to the list on the screen.
    auto startUp = [&] {
        const auto start = std::chrono::steady_clock::now();
        CursesOptions options;
        options.inputFd = 0;
        options.outputFd = 1;
        options.termType = "xterm-256color";
        options.holdStandardError = false;
        CursesTerminal terminal(options);
        if (!terminal.open()) return 1;
        screenOpen(terminal);
        TAreaList list(program, TRect(0, 0, 79, 23), true);
        list.draw();
        runStartupScans(program);
        list.rebuildVisible();
        list.drawRows();
        updateScreen();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        screenClose();
        terminal.close();
        std::ofstream(result) << seconds << "\n";
        return 0;
    };
    auto scanSeconds = [&](size_t& bytes) {
        bench::PtySession pty(startUp);
        bytes = 0;
        pty.finish();
        double seconds = 0;
        std::ifstream(result) >> seconds;
        return seconds;
    };
    auto baseline = [&] {
        for (const Read& r : reads) readHead(r.file, r.size);
    };
    std::vector<std::string> all;
    for (const Read& r : reads) all.push_back(r.file);
    for (const std::string& f : files) all.push_back(f);

    size_t bytes = 0;
    bench::dropFromCache(all);
    const double coldScan = scanSeconds(bytes);
    bench::dropFromCache(all);
    const double coldBase = bench::secondsOf(baseline);
    std::printf("cold (page cache dropped): start-up scan %.1f ms, reading what it must %.1f ms, ratio %.2f\n",
                coldScan * 1e3, coldBase * 1e3, coldBase > 0 ? coldScan / coldBase : 0.0);
    std::vector<double> a, b, ratio;
    for (int i = 0; i < 7; ++i) {
        const double x = scanSeconds(bytes), y = bench::secondsOf(baseline);
        a.push_back(x * 1e3);
        b.push_back(y * 1e3);
        ratio.push_back(x / y);
    }
    const bench::Spread sa = bench::spreadOf(a), sb = bench::spreadOf(b), sr = bench::spreadOf(ratio);
    std::printf("warm, 7 pairs: start-up scan %.1f ms (%.1f-%.1f), reading what it must %.1f ms (%.1f-%.1f);"
                " ratio %.2f (%.2f-%.2f), goal <= 1.5\n",
                sa.median, sa.min, sa.max, sb.median, sb.min, sb.max, sr.median, sr.min, sr.max);
    bench::removeTree(dir);
    return 0;
}
