#include "nodelist/version7_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/little_endian.h"

namespace {

constexpr size_t kControlFields = 6;  // block size (16 bits) and root block (32 bits)
constexpr size_t kBlockHead = 16;     // first child, back link, forward link, count, first text
constexpr size_t kCountAt = 12;
constexpr size_t kLeafReference = 8;   // offset, length, data
constexpr size_t kInnerReference = 12; // offset, length, data, child
constexpr size_t kMaxDepth = 16;       // far more than any real index; a loop of blocks ends here

}  // namespace

bool Version7Index::open(const std::string& fileName) {
    file_.reset(openSharedNoCase(fileName, "rb"));
    struct stat st {};
    if (!file_ || ::fstat(fileno(file_.get()), &st) != 0) return false;
    fileLength_ = uint64_t(st.st_size);
    uint8_t control[kControlFields];
    if (readFullyAt(fileno(file_.get()), 0, control, sizeof control) != sizeof control) return false;
    blockSize_ = le::get16(control);
    root_ = le::getS32(control + 2);
    if (blockSize_ < kBlockHead + kInnerReference) return false;
    Block rootBlock;
    return readBlock(root_, rootBlock);
}

int Version7Index::fail() {
    damaged_ = true;
    return -2;
}

bool Version7Index::broken() {
    damaged_ = true;
    return false;
}

bool Version7Index::readBlock(int32_t number, Block& block) {
    // Block 0 is the control block; nothing points at it.
    if (number <= 0 || (uint64_t(number) + 1) * blockSize_ > fileLength_) return broken();
    block.bytes.resize(blockSize_);
    if (readFullyAt(fileno(file_.get()), off_t(uint64_t(number) * blockSize_), block.bytes.data(), blockSize_) !=
        blockSize_)
        return broken();
    block.number = uint32_t(number);
    block.leftmost = le::getS32(block.bytes.data());
    block.leaf = block.leftmost == -1;
    block.count = le::getS16(block.bytes.data() + kCountAt);
    const size_t reference = block.leaf ? kLeafReference : kInnerReference;
    if (block.count < 0 || kBlockHead + size_t(block.count) * reference > blockSize_) return broken();
    // An inner block without keys has nothing to separate; only a root leaf may be empty.
    if (!block.leaf && block.count == 0) return broken();
    return true;
}

int32_t Version7Index::childOf(const Block& block, int index) const {
    if (index < 0) return block.leftmost;
    return le::getS32(block.bytes.data() + kBlockHead + size_t(index) * kInnerReference + 8);
}

bool Version7Index::keyAt(const Block& block, int index, std::string_view& key, uint32_t& data) const {
    if (index < 0 || index >= block.count) return false;
    const uint8_t* reference =
        block.bytes.data() + kBlockHead + size_t(index) * (block.leaf ? kLeafReference : kInnerReference);
    const size_t offset = le::get16(reference);
    const size_t length = le::get16(reference + 2);
    if (offset + length > blockSize_) return false;
    key = std::string_view(reinterpret_cast<const char*>(block.bytes.data()) + offset, length);
    data = le::get32(reference + 4);
    return true;
}

// Down from block `number` to a leaf along the left or the right side of the
// subtree; the cursor ends on the leaf's first or last key.
bool Version7Index::descend(int32_t number, bool leftSide) {
    for (;;) {
        if (path_.size() >= kMaxDepth) return broken();
        Level level;
        if (!readBlock(number, level.block)) return false;
        const int count = level.block.count;
        level.index = leftSide ? (level.block.leaf ? 0 : -1) : count - 1;
        const bool leaf = level.block.leaf;
        path_.push_back(std::move(level));
        if (leaf) {
            if (count > 0) return true;
            // Only the root of an empty index may be an empty leaf.
            return path_.size() == 1 ? false : broken();
        }
        number = childOf(path_.back().block, path_.back().index);
    }
}

int Version7Index::settle() {
    std::string_view key;
    if (path_.empty() || !keyAt(path_.back().block, path_.back().index, key, data_)) return fail();
    key_.assign(key);
    return 1;
}

int Version7Index::first() {
    if (damaged_) return -2;
    std::vector<Level> saved = std::move(path_);
    path_.clear();
    if (!descend(root_, true)) {
        path_ = std::move(saved);
        return -2;
    }
    return settle();
}

int Version7Index::last() {
    if (damaged_) return -2;
    std::vector<Level> saved = std::move(path_);
    path_.clear();
    if (!descend(root_, false)) {
        path_ = std::move(saved);
        return -2;
    }
    return settle();
}

int Version7Index::next() {
    if (damaged_ || path_.empty()) return -2;
    std::vector<Level> saved = path_;
    Level& top = path_.back();
    if (!top.block.leaf) {
        // From an inner key into the subtree right of it, down its left side.
        if (!descend(childOf(top.block, top.index), true)) {
            path_ = std::move(saved);
            return -2;
        }
        return settle();
    }
    if (top.index + 1 < top.block.count) {
        ++top.index;
        return settle();
    }
    // The leaf is done: the next key is the one right of the child we came up from.
    path_.pop_back();
    while (!path_.empty()) {
        Level& up = path_.back();
        if (up.index + 1 < up.block.count) {
            ++up.index;
            return settle();
        }
        path_.pop_back();
    }
    path_ = std::move(saved);
    return -2;
}

int Version7Index::previous() {
    if (damaged_ || path_.empty()) return -2;
    std::vector<Level> saved = path_;
    Level& top = path_.back();
    if (!top.block.leaf) {
        // From an inner key into the subtree left of it, down its right side.
        const int child = --top.index;
        if (!descend(childOf(top.block, child), false)) {
            path_ = std::move(saved);
            return -2;
        }
        return settle();
    }
    if (top.index > 0) {
        --top.index;
        return settle();
    }
    path_.pop_back();
    while (!path_.empty()) {
        // Came up from the child right of key `index`: that key is the one before.
        if (path_.back().index >= 0) return settle();
        path_.pop_back();
    }
    path_ = std::move(saved);
    return -2;
}

int Version7Index::find(const KeyCompare& compare) {
    if (damaged_) return -2;
    std::vector<Level> saved = std::move(path_);
    path_.clear();
    auto giveUp = [&] {
        path_ = std::move(saved);
        return -2;
    };
    int32_t number = root_;
    for (;;) {
        if (path_.size() >= kMaxDepth) return fail();
        Level level;
        if (!readBlock(number, level.block)) return giveUp();
        int j = 0;
        for (; j < level.block.count; ++j) {
            std::string_view key;
            uint32_t data;
            if (!keyAt(level.block, j, key, data)) {
                damaged_ = true;
                return giveUp();
            }
            if (compare(key) >= 0) break;
        }
        if (level.block.leaf) {
            if (level.block.count == 0) return giveUp();
            const bool inLeaf = j < level.block.count;
            level.index = inLeaf ? j : level.block.count - 1;
            path_.push_back(std::move(level));
            if (inLeaf) return settle();
            // Every key of the leaf is smaller: the answer is the next key after it.
            if (next() == 1) return 1;
            return giveUp();
        }
        // The keys of the child left of key j lie between keys j-1 and j; the
        // first one not smaller may be among them.
        level.index = j - 1;
        path_.push_back(std::move(level));
        number = childOf(path_.back().block, j - 1);
    }
}
