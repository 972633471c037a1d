// Fuzzes reading an index file: the input is the file. It is opened, walked in
// both directions, searched, and written to, with the reading and the writing
// comparisons of the name index. Damage must end in a reported index error,
// never in a read or write outside a page.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/btree_index.h"
#include "fuzz/support/fuzz_support.h"
#include "nodelist/compiled_files.h"

namespace {

const std::string& workFile() {
    static const std::string path = fuzz::scratchDir("btree-fuzz") + "/index.lei";
    return path;
}

bool setUp() {
    setIndexErrorHandler([](int, long) {});  // the tree stays failed; the input is simply rejected
    setBtreeCachePages(8);                    // so that pages are evicted and written back
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    fuzz::writeInput(workFile(), data, size);

    BtreeIndex tree;
    if (tree.open(workFile(), true) != 1) return 0;
    tree.setCompare(size % 2 ? compareNameForReading : compareAddressForReading);
    BtreeEntry e;
    int steps = 0;
    for (int r = tree.first(e); r == 1 && steps < 5000; r = tree.next(e)) ++steps;
    for (int r = tree.last(e); r == 1 && steps < 10000; r = tree.previous(e)) ++steps;
    const char* probes[] = {"", "A", "Smith", "zzzz", "\x00\x02\x13\x9c"};
    for (const char* probe : probes) {
        setKey(e, probe, std::char_traits<char>::length(probe));
        if (tree.find(e) == 1) tree.next(e);
    }
    tree.setCompare(compareNameForWriting);
    for (int i = 0; i < 40 && !tree.failed(); ++i) {
        std::string key = "Name " + std::to_string(i * 7919 % 101);
        setKey(e, key.data(), key.size());
        setData(e, "\x00\x02\x13\x9c\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 14);
        tree.insert(e);
    }
    tree.close();
    return 0;
}
