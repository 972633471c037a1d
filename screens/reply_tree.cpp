#include "screens/reply_tree.h"

#include <algorithm>

namespace {

class TreeBuilder {
public:
    TreeBuilder(MsgBase& base, const ReplyTreeHooks& hooks)
        : base_(base), hooks_(hooks), count_(std::max(base.count(), 0)), inTree_(size_t(count_) + 1, 0),
          pending_(size_t(count_) + 1, 0), seen_(size_t(count_) + 1, 0) {}

    bool stopped() const { return stopped_; }
    bool inTree(int32_t rel) const { return valid(rel) && inTree_[size_t(rel)]; }

    // The root of rel's thread, 0 when a message on the way cannot be read.
    int32_t rootOf(int32_t rel) {
        ++walk_;  // marks the messages of this walk up the chain
        for (;;) {
            if (!valid(rel)) return 0;
            seen_[size_t(rel)] = walk_;
            if (!base_.select(rel) || !base_.read(ReadReplyChain)) {
                if (hooks_.reportError) hooks_.reportError(base_);
                base_.closeMessage();
                return 0;
            }
            const int32_t parentUid = base_.header.replyTo;
            base_.closeMessage();
            const int32_t parent = relOfMessage(base_, parentUid);
            // A missing parent, or a chain that comes back to itself, ends here.
            if (!valid(parent) || seen_[size_t(parent)] == walk_) return rel;
            rel = parent;
        }
    }

    void addThread(int32_t rel, int depth, std::vector<ReplyTreeEntry>& tree) {
        if (stopped_) return;
        if (hooks_.stopRequested && hooks_.stopRequested()) {
            stopped_ = true;
            return;
        }
        if (!valid(rel) || inTree_[size_t(rel)]) return;
        if (!base_.select(rel) || !base_.read(ReadReplyChain)) {
            base_.closeMessage();
            return;
        }
        tree.push_back({rel, depth, {}});
        inTree_[size_t(rel)] = 1;
        std::vector<int32_t> children;
        // A JAM header also carries the message's next sibling among its
        // replies (at nextReplyPos, 1-based); that one is not a reply.
        const int sibling = base_.header.nextReplyPos - 1;
        for (int i = 0; i < kMaxReplies && base_.header.replies[i] != 0; ++i)
            if (i != sibling) children.push_back(base_.header.replies[i]);
        base_.closeMessage();
        std::vector<int32_t> pending;
        for (int32_t uid : children) {
            const int32_t child = relOfMessage(base_, uid);
            if (!valid(child) || inTree_[size_t(child)] || pending_[size_t(child)]) continue;
            pending_[size_t(child)] = 1;
            pending.push_back(child);
        }
        for (int32_t child : pending) {
            pending_[size_t(child)] = 0;
            if (depth + 1 < kMaxTreeDepth) addThread(child, depth + 1, tree);
        }
    }

private:
    bool valid(int32_t rel) const { return rel >= 1 && rel <= count_; }

    MsgBase& base_;
    const ReplyTreeHooks& hooks_;
    int32_t count_;
    std::vector<char> inTree_;
    std::vector<char> pending_;
    std::vector<uint32_t> seen_;
    uint32_t walk_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::vector<ReplyTreeEntry> buildReplyTree(MsgBase& base, const std::vector<int32_t>& starts,
                                           const ReplyTreeHooks& hooks) {
    std::vector<ReplyTreeEntry> tree;
    TreeBuilder builder(base, hooks);
    for (int32_t start : starts) {
        if (builder.stopped()) break;
        if (builder.inTree(start)) continue;
        int32_t root = builder.rootOf(start);
        if (root == 0) continue;
        // Only a reply chain that loops gives a root that is already shown:
        // the message then starts a thread of its own.
        if (builder.inTree(root)) root = start;
        builder.addThread(root, 0, tree);
        // Links that disagree (a parent that does not list its reply) leave
        // the message outside its root's thread: it is shown on its own.
        if (!builder.inTree(start)) builder.addThread(start, 0, tree);
    }
    makeTreePrefixes(tree);
    return tree;
}

void makeTreePrefixes(std::vector<ReplyTreeEntry>& tree) {
    // From the end: later[j] tells whether an entry at depth j follows before
    // any shallower one.
    std::vector<char> later(kMaxTreeDepth + 1, 0);
    for (size_t k = tree.size(); k-- > 0;) {
        ReplyTreeEntry& e = tree[k];
        const int d = std::clamp(e.depth, 0, kMaxTreeDepth);
        e.prefix.assign(size_t(d), ' ');
        for (int j = 1; j <= d; ++j) {
            const bool more = later[size_t(j)] != 0;
            if (j == d) e.prefix[size_t(j - 1)] = char(more ? 0xC3 : 0xC0);
            else e.prefix[size_t(j - 1)] = more ? char(0xB3) : ' ';
        }
        for (int j = d + 1; j <= kMaxTreeDepth; ++j) later[size_t(j)] = 0;
        later[size_t(d)] = 1;
    }
}

int treeScrollLimit(const std::vector<ReplyTreeEntry>& tree, int width) {
    int limit = 0;
    for (const ReplyTreeEntry& e : tree) {
        const int doubled = 2 * int(e.prefix.size());
        if (doubled + 36 > width - 23) limit = std::max(limit, doubled - width + 59);
    }
    return limit;
}

int treePosition(const std::vector<ReplyTreeEntry>& tree, int32_t rel) {
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i].rel == rel) return int(i) + 1;
    return 0;
}
