// The compiled files of lenc as a lookup source. The B-tree reports a damaged
// index as a fatal error; here that error is caught for the one operation
// and ends the lookup instead of the program.

#include "foundation/btree_index.h"
#include "nodelist/compiled_nodelist.h"
#include "nodelist/node_source.h"

namespace {

// Records the first index error met while it lives, in place of the
// program's own handler, which it puts back at the end.
class IndexErrorTrap {
public:
    // The handler keeps a pointer to this object, which is why copying is ruled out below. Only
    // the first fault is kept, as later ones may merely follow from it.
    IndexErrorTrap()
        : previous_(exchangeIndexErrorHandler([this](int code, long record) {
              if (!fault) fault = IndexFault{code, record};
          })) {}
    // Each trap puts back the handler it found, so nested traps have to end in reverse order, as
    // local variables do.
    ~IndexErrorTrap() { exchangeIndexErrorHandler(std::move(previous_)); }
    IndexErrorTrap(const IndexErrorTrap&) = delete;
    IndexErrorTrap& operator=(const IndexErrorTrap&) = delete;

    std::optional<IndexFault> fault;

private:
    IndexErrorHandler previous_;
};

// Adapts the cursor class to the lookup interface. Every lookup passes through run, which sets the
// trap, remembers the index and fills the entry.
class CompiledSource : public NodeSource {
public:
    bool open(const std::string& directory, IndexFault& fault) {
        IndexErrorTrap trap;
        const bool opened = files_.open(directory);
        if (trap.fault) fault = *trap.fault;
        // The trap is asked as well, since a fault may have been reported even though open
        // returned true. fault is written only when there was one.
        return opened && !trap.fault;
    }

    int findAddress(const FtnAddress& address, NodeEntry& entry) override {
        return run(CompiledNodelist::Index::address, entry, [&](NodeHit& hit) { return files_.findAddress(address, hit); });
    }
    int findName(std::string_view name, NodeEntry& entry) override {
        return run(CompiledNodelist::Index::name, entry, [&](NodeHit& hit) {
            int r = files_.findName(name, hit);
            // A text behind every name gives the last name with result 0: "Zimmer" in an index
            // ending with "Young, Ann" finds that one. Only when last fails too is it -2.
            return r != -2 ? r : (files_.last(CompiledNodelist::Index::name, hit) == 1 ? 0 : -2);
        });
    }
    int first(NodeEntry& entry) override {
        return run(order_, entry, [&](NodeHit& hit) { return files_.first(order_, hit); });
    }
    int last(NodeEntry& entry) override {
        return run(order_, entry, [&](NodeHit& hit) { return files_.last(order_, hit); });
    }
    int next(NodeEntry& entry) override {
        return run(order_, entry, [&](NodeHit& hit) { return files_.next(hit); });
    }
    int previous(NodeEntry& entry) override {
        return run(order_, entry, [&](NodeHit& hit) { return files_.previous(hit); });
    }

private:
    template <typename Step>
    int run(CompiledNodelist::Index order, NodeEntry& entry, Step step) {
        // A source marked damaged answers -2 without touching the files again.
        if (damaged()) return -2;
        // Remembered so that a later first or last stays in the index of the latest search.
        order_ = order;
        IndexErrorTrap trap;
        NodeHit hit;
        const int r = step(hit);
        // Checked before r, because after a reported fault the step may still return a number that
        // looks like success.
        if (trap.fault) {
            markIndexFault(*trap.fault);
            return -2;
        }
        // On -2 the caller's entry stays unchanged.
        if (r != -2) entry = files_.resolve(hit);
        return r;
    }

    CompiledNodelist files_;
    CompiledNodelist::Index order_ = CompiledNodelist::Index::name;
};

}  // namespace

OpenedNodeSource openCompiledSource(const std::string& directory) {
    OpenedNodeSource opened;
    // Asked before opening, so that an index in the middle of a rebuild is reported as such and
    // not as damaged.
    if (compiledIndexBeingBuilt(directory)) {
        opened.status = NodeSourceStatus::beingBuilt;
        return opened;
    }
    auto source = std::make_unique<CompiledSource>();
    // A code of -1 stands for no fault. If open fails and it is still -1, for example because the
    // path list cannot be read, status keeps its initial value.
    IndexFault fault{-1, -1};
    if (source->open(directory, fault)) {
        opened.source = std::move(source);
        opened.status = NodeSourceStatus::ok;
    } else if (fault.code >= 0) {
        opened.status = NodeSourceStatus::indexDamaged;
        opened.fault = fault;
    }
    return opened;
}
