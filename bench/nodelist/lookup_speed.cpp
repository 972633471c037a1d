// Lookups by name prefix in the compiled nodelist.362, as the lookup window
// makes them while the user types: each finds the first name starting with
// the typed text and reads that node's raw line. Measured against the least
// work a lookup can be (a bisection over the names held in memory), and the
// index pages each cold lookup reads (the root page is always in memory).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "foundation/btree_index.h"
#include "foundation/text_utils.h"
#include "nodelist/compiled_nodelist.h"
#include "nodelist/node_source.h"
#include "nodelist/nodelist_compiler.h"

namespace {

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

}  // namespace

int main() {
    const std::string raw = std::string(LECTERN_FIXTURES) + "/nodelists/nodelist.362";
    if (::access(raw.c_str(), R_OK) != 0) {
        std::printf("nodelist_lookup_speed: %s is not there, nothing measured\n", raw.c_str());
        return 0;
    }
    const std::string dir = bench::makeTempDir("lookup-speed");
    LencConfig config;
    config.outputDirectory = dir;
    config.nodelists.push_back(NodelistSource{raw, 0, 0});
    std::FILE* quiet = std::fopen("/dev/null", "w");
    if (compileNodelists(config, quiet) != 0) {
        std::printf("nodelist_lookup_speed: compiling failed\n");
        return 1;
    }
    std::fclose(quiet);

    // Every name of the index; the typed prefixes are the first 1 to 6
    // letters of every 7th one.
    std::vector<std::string> names, prefixes;
    {
        CompiledNodelist files;
        if (!files.open(dir)) return 1;
        NodeHit hit;
        for (int r = files.first(CompiledNodelist::Index::name, hit); r == 1; r = files.next(hit))
            names.push_back(hit.name);
    }
    for (size_t i = 0; i < names.size(); i += 7) prefixes.push_back(names[i].substr(0, 1 + i % 6));

    NodeSourceSettings settings;
    settings.kind = NodeSourceCompiled;
    settings.directory = dir;
    OpenedNodeSource opened = openNodeSource(settings);
    if (opened.status != NodeSourceStatus::ok) {
        std::printf("nodelist_lookup_speed: cannot open the compiled files\n");
        return 1;
    }
    NodeSource& source = *opened.source;

    uint64_t reads = 0, most = 0;
    NodeEntry entry;
    for (const std::string& p : prefixes) {
        releaseBtreeCache();
        const uint64_t before = btreePageReads();
        source.findName(p, entry);
        const uint64_t r = btreePageReads() - before;
        reads += r;
        most = std::max(most, r);
    }

    size_t found = 0;
    auto throughSource = [&] {
        for (const std::string& p : prefixes) found += source.findName(p, entry) == 1;
    };
    auto inMemory = [&] {
        for (const std::string& p : prefixes)
            found += std::lower_bound(names.begin(), names.end(), p, lessNoCase) != names.end();
    };
    throughSource();  // the pages in the cache, as they are after the first keys typed
    const bench::PairedTimes t = bench::paired(9, throughSource, inMemory);
    bench::removeTree(dir);

    std::printf("nodelist lookups by name prefix in nodelist.362 (%zu names, %zu prefixes)\n", names.size(),
                prefixes.size());
    std::printf("  cold cache: %.2f index page reads per lookup, at most %llu (goal: <= 4)\n",
                double(reads) / double(prefixes.size()), (unsigned long long)most);
    std::printf("  warm cache: %.0f lookups per second, each with its node's raw line\n",
                double(prefixes.size()) / t.a.median);
    bench::printPaired("  against a bisection over the names in memory", t, "none (the raw line read is most of it)");
    return found ? 0 : 1;
}
