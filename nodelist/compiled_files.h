#pragma once
// The compiled nodelist files both programs agree on: "nodelist.len" (the raw
// nodelists, one length-prefixed path each), "nodelist.lei" (address index, key =
// NodeRef) and "userlist.lei" (name index, key = "Last, First", data = NodeRef),
// and the comparison routines each side installs on the two indexes.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/btree_index.h"
#include "nodelist/node_ref.h"

inline constexpr const char* kNodelistListFile = "nodelist.len";
inline constexpr const char* kAddressIndexFile = "nodelist.lei";
inline constexpr const char* kNameIndexFile = "userlist.lei";

constexpr size_t kMaxNodelists = 30;
constexpr size_t kNameKeyLimit = kBtreeEntryBytes - kNodeRefSize;  // 241
constexpr size_t kListPathLimit = 255;                             // one length byte

// Writing side (the compiler): the address index orders by the 8 address bytes;
// the name index by the name without case over the shorter length, then by the
// address bytes that follow each name.
int compareAddressForWriting(const BtreeKey& a, const BtreeKey& b);
int compareNameForWriting(const BtreeKey& a, const BtreeKey& b);
// Their order numbers (see BtreeOrder): the address bytes; the name in lower
// case, zero-filled behind a shorter name, and for equal names the address.
uint64_t orderAddressKey(const BtreeKey& entry, size_t offset);
uint64_t orderNameKey(const BtreeKey& entry, size_t offset);
uint64_t orderNameData(const BtreeKey& entry);
// Reading side (lookup): the address index over zone, net and node only; the name
// index without case over the shorter length, so a typed prefix finds its names.
int compareAddressForReading(const BtreeKey& a, const BtreeKey& b);
int compareNameForReading(const BtreeKey& a, const BtreeKey& b);

// One nodelist.len entry; a path longer than a length byte can say is cut.
bool writeListEntry(std::FILE* file, std::string_view path);
// The paths of nodelist.len in order, at most kMaxNodelists; a cut-off last
// entry is left out. Nothing when the file cannot be read.
std::optional<std::vector<std::string>> readNodelistList(const std::string& fileName);
