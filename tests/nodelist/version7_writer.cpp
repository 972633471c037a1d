/*
 * Writes a nodelist as a data file, two B-tree indexes over it and, if wanted, a .dtp file with
 * the raw lines. writeVersion7 builds the data records in memory and notes the offset of each one
 * under an address key and a name key. indexFile then sorts the keys and has TreeWriter pack them
 * into 512-byte blocks. Numbers are stored low byte first throughout.
 */
#include "tests/nodelist/version7_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace version7_test {

namespace {

constexpr size_t kBlock = 512;
constexpr uint16_t kPointBit = 0x1000;

// Overwrites two bytes in place, so the string must already reach past at + 1; append16 is the one
// that grows it.
void put16(std::string& out, size_t at, unsigned v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}
void append16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

// Three characters a word: value c1 * 1600 + c2 * 40 + c3.
std::string pack(std::string text) {
    // The place of a character is its value, with the blank as 0. "ABC" is 2, 12, 10, so the word
    // is 2 * 1600 + 12 * 40 + 10 = 3690. The largest value is 38, which gives 62358 and still fits
    // 16 bits.
    static const std::string alphabet = " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789";
    while (text.size() % 3) text.push_back(' ');
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned word = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Letters lose their case here, and a character outside the alphabet becomes a blank.
            size_t v = alphabet.find(char(std::toupper(static_cast<unsigned char>(text[i + k]))));
            word = word * 40 + unsigned(v == std::string::npos ? 0 : v);
        }
        append16(out, word);
    }
    return out;
}

// The bytes as they stand in the index, with the offset of the node's record in the .dat file.
struct Key {
    std::string bytes;
    uint32_t record = 0;
};

// Bulk-loads sorted keys into a B-tree: inner keys stand between their
// children and are not repeated in the leaves. Returns the root block.
class TreeWriter {
public:
    // Block 0 is set aside for the control data that file() fills in, so tree blocks count from 1.
    explicit TreeWriter(int perBlock) : perBlock_(perBlock) { blocks_.emplace_back(kBlock, '\0'); }

    // Builds the keys from "from" up to but not including "to", which must be sorted. Children are
    // written before their parent, because the parent stores their block numbers; the root is
    // therefore the last block.
    int32_t build(const std::vector<Key>& keys, size_t from, size_t to, int& levels) {
        const size_t n = to - from;
        if (n <= size_t(perBlock_)) {
            levels = 1;
            return writeBlock(keys, from, to, {}, -1);
        }
        // Rounds (n + 1) / (perBlock_ + 1) up, as every child but the last uses up one key as
        // separator. For 20 keys at 6 a block this is 27 / 7 = 3 children, with 2 separators and 6
        // keys in each child.
        size_t children = std::clamp<size_t>((n + 1 + perBlock_) / (perBlock_ + 1), 2, size_t(perBlock_) + 1);
        const size_t inChildren = n - (children - 1);
        std::vector<int32_t> childBlocks;
        std::vector<Key> separators;
        size_t at = from;
        int childLevels = 0;
        for (size_t c = 0; c < children; ++c) {
            // The first children take one key more when the division leaves a remainder.
            const size_t size = inChildren / children + (c < inChildren % children ? 1 : 0);
            childBlocks.push_back(build(keys, at, at + size, childLevels));
            at += size;
            // The key between two children moves up into this block, and at steps past it so that
            // it isn't written again below.
            if (c + 1 < children) separators.push_back(keys[at++]);
        }
        levels = childLevels + 1;
        return writeBlock(separators, 0, separators.size(), childBlocks, childBlocks[0]);
    }

    // To be called after build, since the control block needs the root and the final number of
    // blocks.
    std::string file(int32_t root, int levels) {
        std::string& control = blocks_[0];
        put16(control, 0, kBlock);
        put32(control, 2, uint32_t(root));
        put32(control, 6, uint32_t(blocks_.size() - 1));
        put32(control, 10, 1);
        put32(control, 14, uint32_t(blocks_.size() - 1));
        put32(control, 18, uint32_t(-1));
        put16(control, 22, unsigned(levels));
        std::string out;
        for (const std::string& b : blocks_) out += b;
        return out;
    }

private:
    // A leaf (children empty) or an inner block: header, references, then the key texts.
    int32_t writeBlock(const std::vector<Key>& keys, size_t from, size_t to, const std::vector<int32_t>& children,
                       int32_t leftmost) {
        const bool leaf = children.empty();
        // A reference holds text offset, length and record number; in an inner block a child's
        // block number follows.
        const size_t reference = leaf ? 8 : 12;
        std::string b(kBlock, '\0');
        put32(b, 0, uint32_t(leftmost));
        put16(b, 12, unsigned(to - from));
        size_t text = 16 + (to - from) * reference;
        put16(b, 14, unsigned(text));
        for (size_t i = from; i < to; ++i) {
            const size_t r = 16 + (i - from) * reference;
            // The texts lie behind the references: six 6-byte keys in a leaf start at 16 + 6 * 8 =
            // 64 and end at 100. Keys that would pass the block end stop the writing.
            if (text + keys[i].bytes.size() > kBlock) throw std::runtime_error("keys do not fit a block");
            put16(b, r, unsigned(text));
            put16(b, r + 2, unsigned(keys[i].bytes.size()));
            put32(b, r + 4, keys[i].record);
            // The child to the right of the key. The one left of the first key is in the header,
            // hence the + 1.
            if (!leaf) put32(b, r + 8, uint32_t(children[i - from + 1]));
            b.replace(text, keys[i].bytes.size(), keys[i].bytes);
            text += keys[i].bytes.size();
        }
        blocks_.push_back(b);
        return int32_t(blocks_.size() - 1);
    }

    int perBlock_;
    std::vector<std::string> blocks_;
};

std::string indexFile(std::vector<Key> keys, int perBlock, const std::function<bool(const Key&, const Key&)>& less) {
    // Stable, so that equal keys, such as a node listed twice, keep the order of the list.
    std::stable_sort(keys.begin(), keys.end(), less);
    TreeWriter writer(perBlock);
    int levels = 1;
    int32_t root = writer.build(keys, 0, keys.size(), levels);
    return writer.file(root, levels);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

void writeVersion7(const std::string& directory, const std::string& base, const std::string& sysopIndex,
                   const std::vector<Version7Node>& nodes, const Version7Files& files) {
    std::string dat, dtp(64, '\0');  // some header bytes before the first .dtp record
    std::vector<Key> addressKeys, nameKeys;
    for (const Version7Node& n : nodes) {
        std::string names = n.system + n.sysop + n.city;
        if (files.withDtp && !n.rawLine.empty()) {
            char hex[9];
            // The offset is taken before the record is added, so the first is "00000040". Digits
            // and the letters A to F are in the packing alphabet, so the text survives it. The
            // name lengths in the header don't count these eight characters.
            std::snprintf(hex, sizeof hex, "%08X", unsigned(dtp.size()));
            names += hex;
            std::string record(24, '\x55');  // what comes before the line is not the reader's business
            append16(record, unsigned(n.rawLine.size()));
            dtp += record + n.rawLine;
        }
        const std::string packed = pack(names);
        // The record's offset, taken before it is appended; both indexes refer to it.
        const uint32_t at = uint32_t(dat.size());
        std::string head(22, '\0');
        put16(head, 0, n.zone);
        put16(head, 2, n.net);
        put16(head, 4, n.node);
        put16(head, 6, n.point);  // the hub node field; a point's number
        put16(head, 8, 0);
        put16(head, 10, 0);
        put16(head, 12, n.nodeFlags | (n.point ? kPointBit : 0));
        head[14] = char(n.modemType);
        // Each length has a single byte, so phone, names and packed text must stay within 255
        // bytes.
        head[15] = char(n.phone.size());
        head[16] = 3;  // password "pwd"
        head[17] = char(n.system.size());
        head[18] = char(n.sysop.size());
        head[19] = char(n.city.size());
        head[20] = char(packed.size());
        head[21] = char(n.baudCode);
        dat += head + n.phone + "pwd" + packed;

        std::string key;
        append16(key, n.zone);
        append16(key, n.net);
        append16(key, n.node);
        // Only points get the fourth number, so their keys have eight bytes and the others six.
        if (n.point) append16(key, n.point);
        addressKeys.push_back({key, at});
        nameKeys.push_back({n.sysopKey, at});
    }
    // Keys are compared as numbers, not bytes: with the low byte first, net 256 is 00 01 and would
    // sort before net 1, which is 01 00. A missing point counts as 0, which puts a node ahead of
    // its points.
    auto addressOf = [](const Key& k) {
        auto unit = [&](size_t i) {
            return i + 1 < k.bytes.size() ? unsigned(uint8_t(k.bytes[i])) | unsigned(uint8_t(k.bytes[i + 1])) << 8 : 0u;
        };
        return std::vector<unsigned>{unit(0), unit(2), unit(4), unit(6)};
    };
    writeFile(directory + "/" + base + ".dat", dat);
    writeFile(directory + "/" + base + ".ndx",
              indexFile(addressKeys, files.keysPerBlock,
                        [&](const Key& a, const Key& b) { return addressOf(a) < addressOf(b); }));
    writeFile(directory + "/" + sysopIndex,
              indexFile(nameKeys, files.keysPerBlock,
                        [](const Key& a, const Key& b) { return lower(a.bytes) < lower(b.bytes); }));
    if (files.withDtp) writeFile(directory + "/" + base + ".dtp", dtp);
}

}  // namespace version7_test
