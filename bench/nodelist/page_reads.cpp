// Page reads per lookup in the compiled nodelist.362: every lookup starts with
// an empty page cache, so each page it needs is read from disk. The goal is no
// more reads than the tree is high (the root page is always in memory).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "foundation/btree_index.h"
#include "nodelist/compiled_files.h"
#include "nodelist/compiled_nodelist.h"
#include "nodelist/nodelist_compiler.h"

namespace {

// Sums the page reads of one index's lookups and keeps the worst single one. Adding 3, 4 and 3
// gives lookups 3, reads 10 and most 4, which main prints as an average of 3.33 and a maximum of
// 4.
struct Tally {
    uint64_t lookups = 0, reads = 0, most = 0;
    void add(uint64_t r) {
        ++lookups;
        reads += r;
        if (r > most) most = r;
    }
};

// Opens the index file through a BtreeIndex of its own, apart from the CompiledNodelist that did
// the lookups, just to ask its height.
int treeHeight(const std::string& file) {
    BtreeIndex tree;
    tree.open(file, true);
    int h = tree.height();
    tree.close();
    return h;
}

}  // namespace

int main() {
    const std::string raw = std::string(LECTERN_FIXTURES) + "/nodelists/nodelist.362";
    // Without the fixture there is nothing to measure, and the exit status is still 0, so a
    // missing nodelist does not count as a failure.
    if (::access(raw.c_str(), R_OK) != 0) {
        std::printf("nodelist_page_reads: %s is not there, nothing measured\n", raw.c_str());
        return 0;
    }
    const std::string dir = bench::makeTempDir("lenc-reads");
    LencConfig config;
    config.outputDirectory = dir;
    config.nodelists.push_back(NodelistSource{raw, 0, 0});
    std::FILE* quiet = std::fopen("/dev/null", "w");
    if (compileNodelists(config, quiet) != 0) {
        std::printf("nodelist_page_reads: compiling failed\n");
        return 1;
    }
    std::fclose(quiet);

    CompiledNodelist lookup;
    if (!lookup.open(dir)) {
        std::printf("nodelist_page_reads: cannot open the compiled files\n");
        return 1;
    }
    // Every 10th entry of each index is looked up again, by address and by name.
    std::vector<NodeHit> addresses, names;
    NodeHit hit;
    size_t i = 0;
    // The samples are gathered before any counting starts, so the page reads of this walk stay out
    // of the tallies. Positions 0, 10, 20 and so on are kept: 25 entries give 3 samples. Any
    // result other than 1 ends the walk.
    for (int r = lookup.first(CompiledNodelist::Index::address, hit); r == 1; r = lookup.next(hit), ++i)
        if (i % 10 == 0) addresses.push_back(hit);
    // Restarted so that the names are sampled from their first entry too.
    i = 0;
    for (int r = lookup.first(CompiledNodelist::Index::name, hit); r == 1; r = lookup.next(hit), ++i)
        if (i % 10 == 0) names.push_back(hit);

    Tally byAddress, byName;
    for (const NodeHit& h : addresses) {
        FtnAddress a;
        a.zone = int16_t(h.record.zone), a.net = int16_t(h.record.net), a.node = int16_t(h.record.node),
        a.point = int16_t(h.record.point);
        // Emptied before every lookup; otherwise pages left by the previous one would be reused
        // and the count would come out too low.
        releaseBtreeCache();
        // The counter keeps running across lookups, so one lookup's cost is a difference: 120
        // before and 123 after make 3 reads.
        uint64_t before = btreePageReads();
        lookup.findAddress(a, hit);
        byAddress.add(btreePageReads() - before);
    }
    for (const NodeHit& h : names) {
        releaseBtreeCache();
        uint64_t before = btreePageReads();
        lookup.findName(h.name, hit);
        byName.add(btreePageReads() - before);
    }
    lookup.close();
    // The heights come from the files in dir, so both must be read before removeTree deletes it.
    int addressHeight = treeHeight(dir + "/" + kAddressIndexFile);
    int nameHeight = treeHeight(dir + "/" + kNameIndexFile);
    bench::removeTree(dir);

    std::printf("page reads per lookup in nodelist.362, cold cache (goal: <= tree height, <= 4)\n");
    std::printf("  by address: %llu lookups, %.2f reads each, at most %llu; tree height %d\n",
                (unsigned long long)byAddress.lookups, double(byAddress.reads) / double(byAddress.lookups),
                (unsigned long long)byAddress.most, addressHeight);
    std::printf("  by name:    %llu lookups, %.2f reads each, at most %llu; tree height %d\n",
                (unsigned long long)byName.lookups, double(byName.reads) / double(byName.lookups),
                (unsigned long long)byName.most, nameHeight);
    // The goal is only printed for comparison; missing it does not change the exit status.
    return 0;
}
