// Paging the message list of a JAM area of 100 000 messages, 30 % of them
// deleted, as a user does it: the lectrn program on a pseudo-terminal, the
// area opened from the area list with Enter, PgDn typed into the terminal.
// Beside it `less` pages a text file of as many lines on the same terminal,
// the yardstick of a pager's cost per key. Printed, pair by pair (the list
// and less in turn):
//  - CPU and bytes written per PgDn, one key at a time (the screen settles
//    before the next): the CPU of a run with the keys less the CPU of a run
//    without them, divided by the keys;
//  - the same keys typed all at once (a held key, a paste): bytes written, as
//    a screen that the next key replaces need not be drawn;
//  - the first run after dropping the base from the page cache (cold).
// Besides, the list opened and paged to its end in this process on the memory
// terminal, against reading .jdx (and .jhr) with read(); and paged to its end
// in this process on the curses backend over a pseudo-terminal, with the time
// of a PgDn split into the list's own work (reading and drawing the rows into
// the virtual screen) and the backend's (turning the changed cells into
// cursor moves, colours and characters, the write). Keys there follow
// each other at once, so base reads stay in the base's short-lived window
// more often than between typed keys: the list's part is a lower bound.
//
//   bench_message_list [messages [--in-process]]    default 100000; with
//   --in-process only the measures taken in this process

#include <fcntl.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/pty_session.h"
#include "config/configuration.h"
#include "config/language.h"
#include "config/reporter.h"
#include "msgbase/base_settings.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/open_area_base.h"
#include "platform/curses_terminal.h"
#include "platform/memory_terminal.h"
#include "screens/message_list.h"
#include "ui/screen.h"

namespace {

void buildBase(const std::string& path, int n) {
    JamBase base(path, nameCrc("Joe Sysop"));
    if (base.open() != 1) std::abort();
    base.setAreaKind(KindEcho);
    for (int i = 1; i <= n; ++i) {
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = "Sender " + std::to_string(i % 97);
        h.to = i % 50 == 0 ? "Joe Sysop" : "All";
        h.subject = "Subject of message " + std::to_string(i);
        h.orig = FtnAddress{2, 5020, int16_t(i % 1000), 0, ""};
        h.written = DateTime{0, 0, 12, 1 + i % 28, i % 12, 120};
        h.bodyLines.push_back(TextLine{"A line of text for the benchmark.\n"});
        if (base.write(0) != 1) std::abort();
    }
    std::mt19937 random(42);
    std::vector<int> victims;
    for (int uid = 1; uid <= n; ++uid)
        if (random() % 100 < 30) victims.push_back(uid);
    for (auto it = victims.rbegin(); it != victims.rend(); ++it)
        if (base.select(base.uidToRel(*it)) != 1 || base.remove() != 1) std::abort();
    base.setLastRead(0);
    base.close();
}

int runLectrn(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) return 127;
    setenv("TERM", "xterm-256color", 1);
    const std::string program = std::string(LECTERN_BIN_DIR) + "/lectrn";
    execl(program.c_str(), program.c_str(), "-c", "lectrn.cfg", static_cast<char*>(nullptr));
    return 127;
}

int runLess(const std::string& file) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LESS");
    execlp("less", "less", file.c_str(), static_cast<char*>(nullptr));
    return 127;
}

constexpr const char* kPgDn = "\x1b[6~";

struct Run {
    double cpu = 0;
    size_t bytes = 0;
};

struct Program {
    std::function<int()> start;
    std::string open;  // from its first screen to the one that is paged
    std::string quit;  // from there to its end
};

// One session: the start settles, then `keys` PgDn one at a time (paced) or all
// at once, then the way out; the bytes written for the keys and the CPU of it all.
Run session(const Program& program, int keys, bool paced) {
    bench::PtySession pty(program.start);
    pty.drain(400);
    if (!program.open.empty()) {
        pty.type(program.open);
        pty.drain(400);
    }
    Run run;
    if (paced) {
        for (int i = 0; i < keys; ++i) {
            pty.type(kPgDn);
            run.bytes += pty.drain(15);
        }
    } else {
        std::string all;
        for (int i = 0; i < keys; ++i) all += kPgDn;
        pty.type(all);
        run.bytes += pty.drain(400);
    }
    pty.type(program.quit);
    run.cpu = pty.finish();
    return run;
}

void show(const char* what, const bench::Spread& s, const char* unit) {
    std::printf("  %-34s %9.1f %s (%.1f-%.1f)\n", what, s.median, unit, s.min, s.max);
}

// The configuration of the one JAM area at path and the program's context over it.
struct OneAreaProgram {
    OneAreaProgram(const std::string& dir, const std::string& path) : config(dir, 80) {
        config.settings.userNames = {UserName{"Joe Sysop", {}}};
        NullReporter reporter;
        AreaDef area;
        area.tag = "BIG.AREA";
        area.setType(FormatJam, KindEcho);
        area.path = path;
        config.addArea(area, reporter);
        config.areas.numberAreas("");
    }
    // The area's base opened for a visit, as the area list opens it.
    void openBase(AreaVisit& visit) {
        visit.base = openAreaBase(config.areas[0], msgBaseConfigFor(config.areas[0], config.settings));
        if (visit.base->open() != 1) std::abort();
    }

    Configuration config;
    LanguageTexts texts;
    ProgramContext program{config, texts};
};

// The list opened and paged in this process, on the memory terminal.
void inProcess(const std::string& dir, const std::string& path) {
    MemoryTerminal terminal(80, 25);
    terminal.open();
    screenOpen(terminal);
    OneAreaProgram setup(dir, path);
    ProgramContext& program = setup.program;
    int pages = 0;
    auto openAndPage = [&](bool toTheEnd) {
        AreaVisit visit(program, 0);
        setup.openBase(visit);
        {
            TMessageList list(visit);
            list.setMode(ListAll);
            list.enter();
            pages = 0;
            while (toTheEnd && list.selectedPosition() < list.length()) {
                list.pageDown();
                ++pages;
            }
        }
        visit.base->close();
    };
    const double jdx = bench::bestOf(20, [&] { bench::catFiles({path + ".jdx"}); });
    const double open = bench::bestOf(20, [&] { openAndPage(false); });
    const double toEnd = bench::bestOf(3, [&] { openAndPage(true); });
    const double allHeaders = bench::bestOf(5, [&] { bench::catFiles({path + ".jdx", path + ".jhr"}); });
    std::printf("in this process, on the memory terminal (%d PgDn to the end):\n", pages);
    std::printf("  open the list (one page):       %.5f s  against reading .jdx, ratio %.1f\n", open, open / jdx);
    std::printf("  open and page to the end:       %.5f s  against reading .jdx and .jhr, ratio %.1f\n", toEnd,
                toEnd / allHeaders);
    screenClose();
}

// The list paged to its end on the curses backend over a pseudo-terminal whose
// other side this process reads empty after each key.
void splitOnCurses(const std::string& dir, const std::string& path) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::printf("on the curses backend: no pseudo-terminal here\n");
        return;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    auto drainMaster = [&] {
        char buffer[1 << 16];
        size_t total = 0;
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) total += size_t(n);
        return total;
    };
    setenv("TERM", "xterm-256color", 1);
    CursesOptions options;
    options.inputFd = slave;
    options.outputFd = slave;
    options.holdStandardError = false;
    options.handleSignals = false;
    CursesTerminal terminal(options);
    if (!terminal.open()) std::abort();
    screenOpen(terminal);
    OneAreaProgram setup(dir, path);
    ProgramContext& program = setup.program;
    // CPU time of this thread, user and kernel: a busy machine's other work
    // does not count, the write to the terminal does.
    auto cpuNow = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double bestList = 1e30, bestBackend = 1e30, bytesPerKey = 0;
    int pages = 0;
    for (int run = 0; run < 3; ++run) {
        AreaVisit visit(program, 0);
        setup.openBase(visit);
        {
            TMessageList list(visit);
            list.setMode(ListAll);
            list.enter();
            terminal.present();
            drainMaster();
            double inList = 0, inBackend = 0;
            size_t bytes = 0;
            pages = 0;
            while (list.selectedPosition() < list.length()) {
                const double start = cpuNow();
                list.pageDown();
                const double drawn = cpuNow();
                terminal.present();
                inBackend += cpuNow() - drawn;
                inList += drawn - start;
                bytes += drainMaster();
                ++pages;
            }
            bestList = std::min(bestList, inList / pages);
            bestBackend = std::min(bestBackend, inBackend / pages);
            bytesPerKey = double(bytes) / pages;
        }
        visit.base->close();
    }
    std::printf("in this process, on the curses backend over a pseudo-terminal (%d PgDn to the end, best of 3, CPU):\n",
                pages);
    std::printf("  the list (rows read and drawn):  %.1f us per PgDn\n", bestList * 1e6);
    std::printf("  the backend (painting, the write): %.1f us per PgDn, %.0f B\n", bestBackend * 1e6, bytesPerKey);
    screenClose();
    terminal.close();
    ::close(slave);
    ::close(master);
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool onlyInProcess = argc > 2 && std::string(argv[2]) == "--in-process";
    const std::string dir = bench::makeTempDir("lectrn-bench-list");
    const std::string path = dir + "/big";
    std::printf("building a JAM area of %d messages, 30 %% deleted, in %s ...\n", messages, dir.c_str());
    buildBase(path, messages);
    std::ofstream(dir + "/lectrn.cfg") << "ADDRESS 2:5020/1\nUSERNAME Joe Sysop\nRORIREVAVA " << dir
                                       << "\nAREADEF BIG.AREA \"Big area\" A Echo JAM " << path << " .\n";
    // The pager's text: as many lines as the list has, of the same width.
    const std::string text = dir + "/list.txt";
    {
        std::ofstream out(text);
        for (int i = 1; i <= messages; ++i)
            out << "  " << i << "  Sender " << i % 97 << "            All              Subject of message " << i
                << "\n";
    }
    const std::vector<std::string> files{path + ".jdx", path + ".jhr", path + ".jdt", path + ".jlr", text};
    // Enter opens the area's list from the area list; Esc goes back, Ctrl-Q quits.
    const Program list{[&] { return runLectrn(dir); }, "\r", "\x1b\x11"};
    const Program less{[&] { return runLess(text); }, "", "q"};
    const int keys = 200;
    if (onlyInProcess) {
        inProcess(dir, path);
        splitOnCurses(dir, path);
        bench::removeTree(dir);
        return 0;
    }

    bench::dropFromCache(files);
    const Run coldList = session(list, keys, true);
    bench::dropFromCache(files);
    const Run coldLess = session(less, keys, true);
    std::printf("cold (page cache dropped): lectrn %.1f ms CPU, less %.1f ms CPU for the start and %d PgDn\n",
                coldList.cpu * 1e3, coldLess.cpu * 1e3, keys);

    std::vector<double> listPerKey, lessPerKey, ratio, listBytes, lessBytes;
    for (int round = 0; round < 5; ++round) {
        const Run l0 = session(list, 0, true);
        const Run lk = session(list, keys, true);
        const Run p0 = session(less, 0, true);
        const Run pk = session(less, keys, true);
        const double a = (lk.cpu - l0.cpu) / keys, b = (pk.cpu - p0.cpu) / keys;
        listPerKey.push_back(a * 1e6);
        lessPerKey.push_back(b * 1e6);
        ratio.push_back(b > 0 ? a / b : 0);
        listBytes.push_back(double(lk.bytes) / keys);
        lessBytes.push_back(double(pk.bytes) / keys);
    }
    std::printf("PgDn one at a time, %d keys, 5 pairs (median, min-max):\n", keys);
    show("lectrn CPU per PgDn", bench::spreadOf(listPerKey), "us");
    show("less CPU per PgDn", bench::spreadOf(lessPerKey), "us");
    show("lectrn / less", bench::spreadOf(ratio), "x (goal <= 1)");
    show("lectrn bytes written per PgDn", bench::spreadOf(listBytes), "B");
    show("less bytes written per PgDn", bench::spreadOf(lessBytes), "B");

    const int queued = 2800;
    std::vector<double> queuedBytes, queuedCpu;
    for (int round = 0; round < 3; ++round) {
        const Run q = session(list, queued, false);
        queuedBytes.push_back(double(q.bytes));
        queuedCpu.push_back(q.cpu * 1e3);
    }
    std::printf("%d PgDn typed at once (3 runs), against %.0f B for one screen of the list:\n", queued,
                bench::spreadOf(listBytes).median);
    show("lectrn bytes written in all", bench::spreadOf(queuedBytes), "B");
    show("lectrn CPU in all", bench::spreadOf(queuedCpu), "ms");

    inProcess(dir, path);
    splitOnCurses(dir, path);
    bench::removeTree(dir);
    return 0;
}
