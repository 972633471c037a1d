#pragma once
// The nodelists the lookup reads, all behind one cursor: a sorted user list,
// a Version 7 nodelist and the compiled files of lenc. Each keeps an address
// order and a name order; a search picks the order, and first, last, next
// and previous walk the order of the last search.
//
// Every file here is outside input: a damaged one makes the source report
// itself damaged and find nothing more, it never ends the program.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ftn_address.h"
#include "nodelist/node_entry.h"

// The lookup kinds as the configuration numbers them.
enum NodeSourceKind : uint8_t {
    NodeSourceNone = 0,
    NodeSourceUserList = 1,
    NodeSourceVersion7 = 2,
    NodeSourceCompiled = 4,
};

constexpr int kVersion7FlagBits = 16;

struct NodeSourceSettings {
    uint8_t kind = NodeSourceNone;
    std::string userList;   // the user list file
    std::string directory;  // Version 7 and compiled files
    std::string dataFile;   // Version 7: base name of the .dat/.ndx/.dtp files
    std::string sysopIndex; // Version 7: the sysop index (".ndx" added without an extension)
    FtnAddress reference;   // what a user list's short addresses are read against
    // Names of the Version 7 node-flag bits and modem-type bits (empty: not shown).
    std::array<std::string, kVersion7FlagBits> flagNames;
    std::array<std::string, kVersion7FlagBits> typeNames;
};

// A fatal error of a compiled index, as the B-tree reported it.
struct IndexFault {
    int code = 0;
    long record = -1;
};

class NodeSource {
public:
    virtual ~NodeSource() = default;

    // In address order: the last entry not above `address` (the wanted point,
    // else the nearest lower one), or the first entry when every one is above
    // it. 1 that very address, 0 another entry, -2 nothing (empty or damaged).
    virtual int findAddress(const FtnAddress& address, NodeEntry& entry) = 0;
    // In name order: the first entry whose name starts with `name` ("Last,
    // First", case does not matter), else the first greater one, else the
    // last. 1 a name starting so, 0 another entry, -2 nothing.
    virtual int findName(std::string_view name, NodeEntry& entry) = 0;
    // 1, or -2 when there is no such entry (the cursor then stays).
    virtual int first(NodeEntry& entry) = 0;
    virtual int last(NodeEntry& entry) = 0;
    virtual int next(NodeEntry& entry) = 0;
    virtual int previous(NodeEntry& entry) = 0;

    // Set once a file turned out damaged; nothing more is found after it.
    bool damaged() const { return damaged_; }
    // For the compiled files: the index error behind the damage.
    const std::optional<IndexFault>& indexFault() const { return indexFault_; }

protected:
    void markDamaged() { damaged_ = true; }
    void markIndexFault(const IndexFault& fault) {
        damaged_ = true;
        if (!indexFault_) indexFault_ = fault;
    }

private:
    bool damaged_ = false;
    std::optional<IndexFault> indexFault_;
};

enum class NodeSourceStatus {
    ok,
    unavailable,   // no lookup configured, or its files cannot be opened or read
    beingBuilt,    // lenc is rebuilding the compiled files just now
    indexDamaged,  // a compiled index failed to open: see fault
};

struct OpenedNodeSource {
    std::unique_ptr<NodeSource> source;  // set only with status ok
    NodeSourceStatus status = NodeSourceStatus::unavailable;
    IndexFault fault;
};

OpenedNodeSource openNodeSource(const NodeSourceSettings& settings);

// The sources one by one (openNodeSource picks among them).
std::unique_ptr<NodeSource> openUserList(const std::string& file, const FtnAddress& reference);
std::unique_ptr<NodeSource> openVersion7(const NodeSourceSettings& settings);
OpenedNodeSource openCompiledSource(const std::string& directory);
