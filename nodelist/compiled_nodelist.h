#pragma once
// Lookup in the compiled nodelist files: the two indexes walked with a cursor,
// and each NodeRef turned back into the node's fields from its raw nodelist line.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/btree_index.h"
#include "foundation/ftn_address.h"
#include "foundation/shared_file.h"
#include "nodelist/node_entry.h"
#include "nodelist/node_ref.h"

// One index entry under the cursor: the reference, and the name key when it came
// from the name index.
struct NodeHit {
    NodeRecord record;
    std::string name;
};

class CompiledNodelist {
public:
    enum class Index { address, name };

    // Reads nodelist.len in directory and opens its raw nodelists (one that does
    // not open stays without details) and both indexes, read-only. False when
    // nodelist.len cannot be read; a missing or damaged index is a fatal index error.
    bool open(const std::string& directory);
    void close();

    // The cursor on the wanted point of the node or, when it is not listed, the
    // nearest lower entry. 1 exactly that address, 0 another entry, -2 empty index.
    int findAddress(const FtnAddress& address, NodeHit& hit);
    // The first name starting with `name` (already in "Last, First" form), or the
    // first greater one: 1 starts with it, 0 greater, -2 none.
    int findName(std::string_view name, NodeHit& hit);
    int first(Index index, NodeHit& hit);
    int last(Index index, NodeHit& hit);
    // In the index of the last search or first/last; 1 or -2 at either end.
    int next(NodeHit& hit);
    int previous(NodeHit& hit);

    // The node's fields from its raw nodelist line; without the line, "n/a" in place
    // of system name, location, phone and speed, and the name key as sysop name.
    NodeEntry resolve(const NodeHit& hit) const;

    size_t nodelistCount() const { return rawFiles_.size(); }
    const std::string& nodelistPath(size_t list) const { return paths_[list]; }

private:
    int fill(const BtreeEntry& entry, NodeHit& hit) const;
    BtreeIndex& current() { return index_ == Index::address ? addresses_ : names_; }

    std::vector<std::string> paths_;
    std::vector<FilePtr> rawFiles_;
    BtreeIndex addresses_;
    BtreeIndex names_;
    Index index_ = Index::address;
};

// True while the compiler is rebuilding the indexes in directory: until it
// closes them their header reads revision 0.
bool compiledIndexBeingBuilt(const std::string& directory);
