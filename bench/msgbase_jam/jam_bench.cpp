// A JAM area of 100 000 messages, 30 % of them deleted, timed in one run and
// printed as ratios:
//  - opening the base and reading one message-list page of headers, against
//    reading .jdx whole with read() (the least any opening can do);
//  - the personal scan's loop (select + ReadToHash over every message) at
//    25 000, 50 000 and 100 000 messages: the cost per message must not grow;
//  - the personal scan of the whole area (countPersonal on the open base)
//    against reading its .jdx once, pair by pair, the first pair cold;
//  - numbering (relToUid and uidToRel of every message) against walking the
//    deleted numbers for each call, the plain way.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "msgbase/area_scan.h"
#include "msgbase/jam/jam_base.h"

namespace {

constexpr int kPage = 25;  // headers on one message-list screen

// n messages, then every message whose number the generator picks (30 %) removed.
void buildBase(const std::string& path, int n) {
    JamBase base(path, 1);
    if (base.open() != 1) std::abort();
    base.setAreaKind(KindEcho);
    for (int i = 1; i <= n; ++i) {
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = "Sender " + std::to_string(i % 97);
        h.to = i % 50 == 0 ? "Lectrn User" : "All";
        h.subject = "Subject of message " + std::to_string(i);
        h.orig = FtnAddress{2, 5020, int16_t(i % 1000), 0, ""};
        h.written = DateTime{0, 0, 12, 1 + i % 28, i % 12, 120};
        h.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/1 " + std::to_string(i) + "\n"});
        h.bodyLines.push_back(TextLine{"A line of text for the benchmark.\n"});
        if (base.write(0) != 1) std::abort();
    }
    std::mt19937 random(42);
    std::vector<int> victims;
    for (int uid = 1; uid <= n; ++uid)
        if (random() % 100 < 30) victims.push_back(uid);
    // From the end, so relative numbers of the ones still to go do not move.
    for (auto it = victims.rbegin(); it != victims.rend(); ++it) {
        if (base.select(base.uidToRel(*it)) != 1 || base.remove() != 1) std::abort();
    }
}

// Opening the base and reading one page of headers against the raw read of
// .jdx, run in turn (the machine's speed drifts less between two neighbours than
// over a whole series), the ratio taken within each pair. Five runs of 300
// pairs: each run's median ratio, and the median of those with its range.
void openAndReadPage(const std::string& path) {
    constexpr int kRuns = 5, kPairs = 300;
    std::vector<double> runMedians, opens, pages;
    bench::PairedTimes last;
    for (int run = 0; run < kRuns; ++run) {
        last = bench::paired(
            kPairs,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                JamBase base(path, 1);
                if (base.open() != 1) std::abort();
                const auto opened = std::chrono::steady_clock::now();
                int first = base.count() / 2;
                for (int rel = first; rel < first + kPage; ++rel) {
                    if (base.select(rel) != 1 || base.read(ReadHeader) != 1) std::abort();
                }
                opens.push_back(std::chrono::duration<double>(opened - start).count());
                pages.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
            },
            [&] { bench::catFiles({path + ".jdx"}); });
        runMedians.push_back(last.ratio.median);
        std::printf("  run %d: median ratio %.2f (%.2f-%.2f)\n", run + 1, last.ratio.median, last.ratio.min,
                    last.ratio.max);
    }
    const bench::Spread ratio = bench::spreadOf(runMedians);
    std::printf("open 100000 messages (30%% deleted) + one page of %d headers: %.3f ms (open %.3f, page %.3f);"
                " read .jdx: %.3f ms; median of %d runs of %d pairs %.2f (%.2f-%.2f), goal <= 2\n",
                kPage, last.a.median * 1e3, bench::spreadOf(opens).median * 1e3, bench::spreadOf(pages).median * 1e3,
                last.b.median * 1e3, kRuns, kPairs, ratio.median, ratio.min, ratio.max);
}

double hashScanPerMessage(const std::string& path) {
    JamBase base(path, 1);
    if (base.open() != 1) std::abort();
    volatile int32_t sink = 0;
    double seconds = bench::bestOf(5, [&] {
        for (int rel = 1; rel <= base.count(); ++rel) {
            if (base.select(rel) != 1 || base.read(ReadToHash) != 1) std::abort();
            sink = sink + base.header.toHash;
        }
    });
    return seconds / base.count();
}

}  // namespace

int main() {
    std::string dir = bench::makeTempDir("jam-bench");
    const int sizes[] = {25000, 50000, 100000};
    std::string paths[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] = dir + "/area" + std::to_string(sizes[i]);
        buildBase(paths[i], sizes[i]);
    }
    const std::string& big = paths[2];

    openAndReadPage(big);

    double perMessage[3];
    for (int i = 0; i < 3; ++i) {
        perMessage[i] = hashScanPerMessage(paths[i]);
        std::printf("select + ReadToHash over %d messages: %.1f ns per message\n", sizes[i],
                    perMessage[i] * 1e9);
    }
    std::printf("per-message cost at 100000 / at 25000: ratio %.2f (linear scan: about 1)\n",
                perMessage[2] / perMessage[0]);

    // The personal scan as the area list runs it: counting, last read and one
    // to-name check per message past it (last read 0 here: all of them; a
    // base without a last-read record would count as all read).
    {
        JamBase scanned(big, 1);
        if (scanned.open() != 1 || scanned.setLastRead(0) != 1) std::abort();
        AreaDef area;
        area.setType(FormatJam, KindEcho);
        const std::vector<std::string> names{"Lectrn User"};
        int32_t found = 0;
        const bench::PairedTimes t = bench::paired(
            31, [&] { found = countPersonal(scanned, area, names); }, [&] { bench::catFiles({big + ".jdx"}); });
        bench::printPaired("personal scan of 100000 messages (70000 live) against reading .jdx once", t, "<= 2");
        std::printf("  (%d personal messages found)\n", int(found));
    }

    // Numbering against the plain walk over the deleted numbers.
    JamBase base(big, 1);
    if (base.open() != 1) std::abort();
    std::vector<int> holes;
    for (int uid = 1; uid <= base.highestNumber(); ++uid)
        if (base.relToUid(base.uidToRel(uid)) != uid) holes.push_back(uid);
    volatile long sink = 0;
    double ours = bench::bestOf(5, [&] {
        for (int rel = 1; rel <= base.count(); ++rel) sink = sink + base.uidToRel(base.relToUid(rel));
    });
    double walk = bench::bestOf(1, [&] {
        for (int rel = 1; rel <= base.count(); ++rel) {
            long u = rel;  // base number 1
            for (int h : holes)
                if (u >= h) ++u;
            long r = u;
            for (int h : holes) r -= h <= u ? 1 : 0;
            sink = sink + r;
        }
    });
    std::printf("relToUid + uidToRel of %d messages with %zu deleted: %.3f ms; walking the deleted"
                " numbers per call: %.1f ms; ratio %.0f\n",
                base.count(), holes.size(), ours * 1e3, walk * 1e3, walk / ours);
    base.close();
    bench::removeTree(dir);
    return 0;
}
