#pragma once
// A Version 7 index file (the address index or the sysop index): a 512-byte
// control block with the block size and the root, then blocks of that size.
// A leaf block (its first field -1) holds (offset, length, data) references
// to its keys, an inner block (offset, length, data, child) references and
// the child left of its first key. Each key's data is the position of its
// record in the .dat file. The cursor walks the keys in order, inner keys
// between the subtrees on either side of them.
//
// Every offset, length and block number is checked against the block and the
// file; an index that fails a check is damaged and finds nothing more.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/shared_file.h"

class Version7Index {
public:
    // Negative, zero or positive as `key` (from the index) sorts before, with
    // or after what is looked for.
    using KeyCompare = std::function<int(std::string_view key)>;

    bool open(const std::string& fileName);
    bool damaged() const { return damaged_; }

    // The cursor on the first key not smaller than the one looked for: 1;
    // -2 when every key is smaller (the cursor then stays where it was) or the
    // index is empty or damaged.
    int find(const KeyCompare& compare);
    int first();
    int last();
    // 1, or -2 at either end (the cursor stays).
    int next();
    int previous();

    // The key under the cursor and its record position in the .dat file.
    std::string_view key() const { return key_; }
    uint32_t data() const { return data_; }

private:
    struct Block {
        uint32_t number = 0;
        bool leaf = true;
        int32_t leftmost = -1;  // inner blocks: the child before the first key
        std::vector<uint8_t> bytes;
        int count = 0;
    };
    // One level of the cursor: the block, and the key it stands on (the top
    // level) or the child it went down into (the levels above: -1 the
    // leftmost child, i the child right of key i).
    struct Level {
        Block block;
        int index = -1;
    };

    bool readBlock(int32_t number, Block& block);
    int32_t childOf(const Block& block, int index) const;
    bool keyAt(const Block& block, int index, std::string_view& key, uint32_t& data) const;
    bool descend(int32_t number, bool leftSide);
    int settle();
    int fail();     // damaged: -2
    bool broken();  // damaged: false

    FilePtr file_;
    uint64_t fileLength_ = 0;
    uint32_t blockSize_ = 0;
    int32_t root_ = 0;
    bool damaged_ = false;
    std::vector<Level> path_;
    std::string key_;
    uint32_t data_ = 0;
};
