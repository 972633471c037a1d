// The start-up scan of 2 000 areas (JAM and Squish, 250 messages each) through
// the area list on the curses backend and a pseudo-terminal, as a user's
// start shows it: the progress window, then the list rebuilt and drawn;
// against reading exactly what counting must read, pair by pair, the first
// pair cold (page cache dropped). JAM: the base header, the index and the
// last-read file. Squish: the base header, the index, the last-read file and
// the frame headers that tell a sound base from one a writer left half-way
// (the two chain ends and the frames of the first and the last two index
// entries), without which the count could be one too many.
//
//   bench_arealist_scan [areas [messages per area]]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
#include "msgbase/squish/squish_format.h"
#include "platform/curses_terminal.h"
#include "screens/area_list.h"
#include "screens/area_scans.h"
#include "ui/screen.h"

namespace {

// The first `size` bytes of a file.
void readHead(const std::string& file, size_t size) {
    static char buffer[1024];
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    (void)!::pread(fd, buffer, std::min(size, sizeof buffer), 0);
    ::close(fd);
}

void readJamCounts(const std::string& path) {
    readHead(path + ".jhr", 1024);
    bench::catFiles({path + ".jdx", path + ".jlr"});
}

void readSquishCounts(const std::string& path) {
    using namespace squish;
    static std::vector<uint8_t> index;
    int fd = ::open((path + ".sqd").c_str(), O_RDONLY);
    if (fd < 0) return;
    uint8_t header[kBaseHeaderSize];
    if (::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header)) {
        BaseValues v;
        parseBaseHeader(header, v);
        const size_t indexSize = bench::readWholeFile(path + ".sqi", index);
        std::vector<uint32_t> frames = {v.firstFrame, v.lastFrame, v.firstFree, v.lastFree};
        const size_t entries = std::min<size_t>(v.count, indexSize / kIndexEntrySize);
        for (size_t at : {size_t(0), entries - 2, entries - 1}) {
            if (at >= entries) continue;
            IndexEntry e;
            parseIndexEntry(index.data() + at * kIndexEntrySize, e);
            frames.push_back(e.frame);
        }
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        uint8_t frame[kFrameHeaderSize];
        for (uint32_t position : frames)
            if (position != 0) (void)!::pread(fd, frame, sizeof frame, position);
    }
    ::close(fd);
    bench::catFiles({path + ".sql"});
}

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
    std::vector<std::pair<std::string, bool>> bases;  // path, Squish
    std::vector<std::string> files;                    // every file of the bases, for the cold run
    for (int i = 0; i < areaCount; ++i) {
        AreaDef area;
        area.tag = "AREA" + std::to_string(i);
        area.setType(i % 2 ? FormatSquish : FormatJam, KindEcho);
        area.path = dir + "/" + area.tag;
        bench::fillArea(area, config.settings, perArea, "A line of text for the benchmark.\r");
        config.addArea(area, reporter);
        bases.emplace_back(area.path, i % 2 != 0);
        for (const char* extension : i % 2 ? std::vector<const char*>{".sqd", ".sqi", ".sql"}
                                           : std::vector<const char*>{".jhr", ".jdx", ".jlr", ".jdt"})
            files.push_back(area.path + extension);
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
        auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        CursesTerminal terminal(options);
        if (!terminal.open()) return 1;
        screenOpen(terminal);
        const double opened = since();
        TAreaList list(program, TRect(0, 0, 79, 23), true);
        list.draw();
        const double empty = since();
        runStartupScans(program);
        const double scanned = since();
        list.rebuildVisible();
        list.drawRows();
        updateScreen();
        const double seconds = since();
        screenClose();
        terminal.close();
        std::ofstream(result) << seconds << " " << opened << " " << empty - opened << " " << scanned - empty << " "
                              << seconds - scanned << "\n";
        return 0;
    };
    // The last run's parts: terminal opened, empty list drawn, scans, list drawn.
    double parts[4] = {};
    auto scanSeconds = [&] {
        bench::PtySession pty(startUp);
        pty.finish();
        double seconds = 0;
        std::ifstream in(result);
        in >> seconds;
        for (double& part : parts) in >> part;
        return seconds;
    };
    auto baseline = [&] {
        for (const auto& [path, isSquish] : bases) isSquish ? readSquishCounts(path) : readJamCounts(path);
    };

    bench::dropFromCache(files);
    const double coldScan = scanSeconds();
    bench::dropFromCache(files);
    const double coldBase = bench::secondsOf(baseline);
    std::printf("cold (page cache dropped): start-up scan %.1f ms, reading what it must %.1f ms, ratio %.2f\n",
                coldScan * 1e3, coldBase * 1e3, coldBase > 0 ? coldScan / coldBase : 0.0);
    std::vector<double> a, b, ratio;
    for (int i = 0; i < 7; ++i) {
        const double x = scanSeconds(), y = bench::secondsOf(baseline);
        a.push_back(x * 1e3);
        b.push_back(y * 1e3);
        ratio.push_back(x / y);
        std::printf("  pair %d: %.1f ms (terminal %.1f, empty list %.1f, scans %.1f, list drawn %.1f) against %.1f ms\n",
                    i + 1, x * 1e3, parts[0] * 1e3, parts[1] * 1e3, parts[2] * 1e3, parts[3] * 1e3, y * 1e3);
    }
    const bench::Spread sa = bench::spreadOf(a), sb = bench::spreadOf(b), sr = bench::spreadOf(ratio);
    std::printf("warm, 7 pairs: start-up scan %.1f ms (%.1f-%.1f), reading what it must %.1f ms (%.1f-%.1f);"
                " ratio %.2f (%.2f-%.2f), goal <= 1.5\n",
                sa.median, sa.min, sa.max, sb.median, sb.min, sb.max, sr.median, sr.min, sr.max);
    bench::removeTree(dir);
    return 0;
}
