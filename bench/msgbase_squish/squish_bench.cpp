// Squish base speed, as ratios against the least possible work on the same data:
// - reading every message of a 100 000-message base (header and text) against
//   reading the .sqd file raw;
// - the personal-mail loop (select + ReadToHash over every message) against a
//   bare loop over the same number of index hashes in memory: near 1 means it
//   is one pass over the cached index, with no file access per message.
// Usage: bench_msgbase_squish [messages]   (default 100000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "msgbase/squish/squish_base.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string bodyFor(int i) {
    std::string text = "Hello All,\n\n";
    int lines = 5 + i % 30;
    for (int k = 0; k < lines; ++k) text += "This is line " + std::to_string(k) + " of a message in a busy echo area.\n";
    text += "--- bench\n * Origin: Benchmark (2:5020/1)\nSEEN-BY: 5020/1 2 3 4 5 6 7 8 9 10\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string dir = bench::makeTempDir("squish-bench");
    const std::string path = dir + "/bench";

    // Build the base through the normal write path.
    auto start = Clock::now();
    {
        SquishBase base(path, 0);
        if (base.open() != 1) return 1;
        for (int i = 0; i < messages; ++i) {
            clearHeader(base.header);
            base.header.from = "Sender " + std::to_string(i % 97);
            base.header.to = i % 50 == 0 ? "Bench User" : "All";
            base.header.subject = "Subject " + std::to_string(i);
            base.header.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/1 " + std::to_string(10000000 + i) + "\n"});
            base.header.controlLines.push_back(TextLine{"\x01" "CHRS: CP866 2\n"});
            base.header.bodyLines.push_back(TextLine{bodyFor(i)});
            if (base.write(0) != 1) {
                std::fprintf(stderr, "write %d failed: error %d\n", i, base.lastError);
                return 1;
            }
        }
    }
    const double buildSeconds = secondsSince(start);
    const auto sqdBytes = std::filesystem::file_size(path + ".sqd");

    // Raw read of the whole .sqd.
    size_t rawTotal = 0;
    double raw = bench::bestOf(3, [&] { rawTotal = bench::catFiles({path + ".sqd"}); });

    SquishBase base(path, 0);
    if (base.open() != 1) return 1;
    size_t lineTotal = 0;
    double sequential = bench::bestOf(3, [&] {
        lineTotal = 0;
        for (int rel = 1; rel <= base.count(); ++rel) {
            base.select(rel);
            if (base.read(ReadText) != 1) std::abort();
            lineTotal += base.header.bodyLines.size();
            base.closeMessage();
        }
    });
    double headers = bench::bestOf(3, [&] {
        for (int rel = 1; rel <= base.count(); ++rel) {
            base.select(rel);
            if (base.read(ReadHeader) != 1) std::abort();
            base.closeMessage();
        }
    });

    // The common line rule alone over the same texts, already in memory: what
    // reading costs at the least once text has to become a list of lines.
    std::vector<std::string> texts;
    texts.reserve(size_t(base.count()));
    for (int rel = 1; rel <= base.count(); ++rel) {
        base.select(rel);
        if (base.readRaw(0) != 1) std::abort();
        texts.push_back(base.header.rawControl + base.header.rawText);
    }
    size_t ruleLines = 0;
    double lineRule = bench::bestOf(3, [&] {
        ruleLines = 0;
        for (const std::string& t : texts) ruleLines += textToLines(t).size();
    });

    const uint32_t mine = squishHash("Bench User");
    int personal = 0;
    double hashLoop = bench::bestOf(5, [&] {
        personal = 0;
        for (int rel = 1; rel <= base.count(); ++rel) {
            base.select(rel);
            base.read(ReadToHash);
            if ((uint32_t(base.header.toHash) & 0x7FFFFFFFu) == mine) ++personal;
        }
    });
    std::vector<uint32_t> hashes(static_cast<size_t>(messages));
    for (int i = 0; i < messages; ++i) hashes[size_t(i)] = (i % 50 == 0) ? mine : squishHash("All");
    volatile int bare = 0;
    double bareLoop = bench::bestOf(5, [&] {
        int n = 0;
        for (uint32_t h : hashes) n += (h & 0x7FFFFFFFu) == mine;
        bare = n;
    });
    base.close();

    std::printf("Squish base, %d messages, .sqd %.1f MB (%zu bytes read raw)\n", messages,
                double(sqdBytes) / 1e6, rawTotal);
    std::printf("  build by write(0):           %.2f s (%.1f us per message)\n", buildSeconds,
                buildSeconds * 1e6 / messages);
    std::printf("  raw read of .sqd:            %.4f s\n", raw);
    std::printf("  read all (ReadText):         %.4f s  ratio to raw read %.1f  (%zu lines)\n", sequential,
                sequential / raw, lineTotal);
    std::printf("  common line rule alone:      %.4f s  ratio to raw read %.1f; read all / line rule %.2f\n",
                lineRule, lineRule / raw, sequential / lineRule);
    std::printf("  read all (ReadHeader):       %.4f s  ratio to raw read %.1f\n", headers, headers / raw);
    std::printf("  select + ReadToHash loop:    %.6f s  ratio to bare in-memory loop %.1f  (%d personal)\n",
                hashLoop, hashLoop / std::max(bareLoop, 1e-9), personal);
    std::printf("  bare loop over hashes:       %.6f s  (%d)\n", bareLoop, int(bare));
    bench::removeTree(dir);
    return personal == messages / 50 + (messages % 50 != 0) ? 0 : 1;
}
