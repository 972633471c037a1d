#pragma once
// The reply tree of the message list: threads laid out depth first, with the
// line-drawing prefix of each entry.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/msg_base.h"

struct ReplyTreeEntry {
    int32_t rel = 0;  // relative message number
    int depth = 0;
    std::string prefix;  // depth characters: B3/C3/C0 line pieces and blanks
};

constexpr int kMaxTreeDepth = 64;

struct ReplyTreeHooks {
    // Asked before each message; true stops the building.
    std::function<bool()> stopRequested;
    // A thread whose root cannot be read: the base with its error.
    std::function<void(MsgBase&)> reportError;
};

// Builds the threads of the messages in starts (relative numbers), each from
// its root, in order; a message already in the tree is not added again. A
// reply chain that loops back on itself ends where it repeats.
std::vector<ReplyTreeEntry> buildReplyTree(MsgBase& base, const std::vector<int32_t>& starts,
                                           const ReplyTreeHooks& hooks);

// Fills the prefixes: for an entry of depth d, level j = 1..d shows C3 (at d)
// or B3 (above) when a later entry at depth j follows before any shallower
// entry, else C0 (at d) or a blank.
void makeTreePrefixes(std::vector<ReplyTreeEntry>& tree);

// The horizontal scroll limit for a list of width columns: the largest
// 2 x prefix - width + 59 of the entries whose doubled prefix plus 36 does not
// fit into width - 23; 0 when all fit.
int treeScrollLimit(const std::vector<ReplyTreeEntry>& tree, int width);

// Position (1-based) of rel in the tree, 0 when absent.
int treePosition(const std::vector<ReplyTreeEntry>& tree, int32_t rel);
