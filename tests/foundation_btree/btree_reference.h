/*
 * Inserts entries into an in-memory B+ tree and renders the result as the bytes of an index file.
 * An insert descends from the root at position 0, noting its path, then places the entry in the
 * leaf and carries splits back up that path. Positions are file offsets less the 11 header bytes,
 * and they are handed out by a growing file length, so the order of allocations decides the
 * layout. Rendering only reads the pages and may be done after any insert.
 */
#pragma once
// A plain model of the index file: whole pages in memory, linear scans, the
// split rule applied entry by entry, pages placed in allocation order. It has
// none of the engine's shortcuts (page cache, bisection, offset tables, the
// remembered path), so a file the engine writes must equal its bytes exactly.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/btree_index.h"

namespace btree_test {

class ReferenceTree {
public:
    ReferenceTree(BtreeCompare compare, bool duplicates) : compare_(compare), duplicates_(duplicates) {
        pages_[0] = Page{0, -1, {}};
    }

    bool insert(const std::string& key, const std::string& data) {
        struct Step {
            int32_t position;
            int before;  // index of the entry whose child was taken, -1 for the leftmost
        };
        // Kept because a split has to revisit the parents, and pages hold no link upwards.
        std::vector<Step> path;
        const Entry wanted{-1, key, data};
        int32_t position = 0;
        for (;;) {
            const Page& page = pages_.at(position);
            int before = -1, equal = -1;
            for (size_t i = 0; i < page.entries.size(); ++i) {
                int c = compare_(view(wanted), view(page.entries[i]));
                if (c > 0) {
                    before = int(i);
                    continue;
                }
                // The scan stops at the first entry that is not smaller, so a new duplicate lands
                // in front of its equals.
                if (c == 0) equal = int(i);
                break;
            }
            path.push_back({position, before});
            // Checked on each level before going down, since inner pages hold real entries too.
            // Nothing has been changed yet when a duplicate is refused.
            if (equal >= 0 && !duplicates_) return false;
            // An entry's child holds what sorts after that entry; the leftmost child holds what
            // sorts before the first one.
            int32_t child = before < 0 ? page.leftmost : page.entries[size_t(before)].child;
            if (child == -1) break;
            position = child;
        }

        Entry entry = wanted;
        // Has no end condition: it leaves when an entry fits or when the root has been split.
        for (int level = int(path.size()) - 1;; --level) {
            // This reference outlives the additions to pages_ below, because inserting into a
            // std::map does not move its elements.
            Page& page = pages_.at(path[size_t(level)].position);
            size_t place = size_t(path[size_t(level)].before + 1);
            if (page.used() + entry.size() <= kBtreeMaxUsed) {
                page.entries.insert(page.entries.begin() + long(place), entry);
                return true;
            }
            // The split entry: the last one starting before used / 2 + 4.
            const int limit = page.used() / 2 + 4;
            // For 22 entries of 45 bytes, used is 990 and the limit 499: entry 11 starts at 495
            // and entry 12 at 540, so split is 11.
            size_t split = 0;
            for (size_t i = 0, offset = 0; i < page.entries.size() && int(offset) < limit;
                 offset += size_t(page.entries[i].size()), ++i)
                split = i;
            // Taken before the root's copy is allocated; the first root split thus puts the right
            // page at 1041 and the copy at 2076.
            const int32_t rightPosition = allocate();
            Page right{rightPosition, -1, {}};
            Entry up;
            // The new entry falls exactly in the middle and moves up itself, while the old split
            // entry becomes the first one of the right page.
            if (place == split) {
                up = entry;
                right.entries.assign(page.entries.begin() + long(split), page.entries.end());
                page.entries.resize(split);
            } else {
                // The split entry leaves the page for the parent, so an index in the right half
                // shrinks by split + 1: place 20 with split 16 becomes 3.
                up = page.entries[split];
                right.entries.assign(page.entries.begin() + long(split) + 1, page.entries.end());
                page.entries.resize(split);
                if (place < split)
                    page.entries.insert(page.entries.begin() + long(place), entry);
                else
                    right.entries.insert(right.entries.begin() + long(place - split - 1), entry);
            }
            // The right page inherits the child of the entry moving up before that field is
            // redirected to the right page. In the other order the old subtree would be lost.
            right.leftmost = up.child;
            up.child = rightPosition;
            pages_[rightPosition] = right;
            if (level == 0) {
                const int32_t copyPosition = allocate();
                // By now the root holds only the left half. It moves to a new page so that the
                // root itself can stay at position 0.
                Page copy = pages_.at(0);
                copy.position = copyPosition;
                pages_[copyPosition] = copy;
                pages_[0] = Page{0, copyPosition, {up}};
                ++height_;
                return true;
            }
            // The parent gets this entry directly behind the one whose child was split, which is
            // where its recorded step points.
            entry = up;
        }
    }

    std::vector<uint8_t> fileBytes() const {
        // Filled with zeros, so gaps between pages and the unused tail of a page compare as zero.
        std::vector<uint8_t> file(size_t(length_), 0);
        const uint8_t header[11] = {'B', 't', 'r', 'e', 'e', '+', 0x1A, 0x00, 0x00, 0x01, 0x00};
        std::copy(header, header + 11, file.begin());
        for (const auto& [position, page] : pages_) {
            uint8_t* p = file.data() + position + 11;
            put32(p, uint32_t(page.position));
            put16(p + 4, uint16_t(page.used()));
            put32(p + 6, uint32_t(page.leftmost));
            uint8_t* at = p + 10;
            for (const Entry& e : page.entries) {
                put32(at, uint32_t(e.child));
                // Lengths take one byte each, so a key or data longer than 255 bytes would not
                // survive here.
                at[4] = uint8_t(e.key.size());
                at[5] = uint8_t(e.data.size());
                std::copy(e.key.begin(), e.key.end(), at + 6);
                std::copy(e.data.begin(), e.data.end(), at + 6 + e.key.size());
                at += e.size();
            }
        }
        // The free list head and the height follow the root page only, in the six bytes before the
        // first allocated page at 1041.
        put32(file.data() + 11 + 1024, uint32_t(-1));
        put16(file.data() + 11 + 1028, uint16_t(height_));
        return file;
    }

    int height() const { return height_; }

private:
    struct Entry {
        int32_t child = -1;
        std::string key, data;
        // Four bytes of child position and two length bytes precede the key and data.
        int size() const { return 6 + int(key.size() + data.size()); }
    };
    struct Page {
        int32_t position;
        int32_t leftmost;
        std::vector<Entry> entries;
        int used() const {
            int n = 0;
            for (const Entry& e : entries) n += e.size();
            return n;
        }
    };

    // Low byte first, whatever the byte order of the host.
    static void put32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    }
    static void put16(uint8_t* p, uint16_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }

    // Key and data back to back, as the engine hands them to a comparison.
    // Two buffers in turn: a comparison takes two views at once.
    BtreeKey view(const Entry& e) {
        // Flips between 0 and 1, so a view stays valid through one further call and is overwritten
        // by the second.
        std::string& s = scratch_[turn_ ^= 1];
        s = e.key + e.data;
        return BtreeKey{reinterpret_cast<const uint8_t*>(s.data()), e.key.size(), e.data.size()};
    }

    // Each later page takes 1035 bytes: 11 unused ones and 1024 of page. Positions therefore run
    // 1041, 2076, 3111.
    int32_t allocate() {
        int32_t position = int32_t(length_);
        length_ += 1035;
        return position;
    }

    BtreeCompare compare_;
    bool duplicates_;
    // Keyed by position, which must equal the position stored in the page itself.
    std::map<int32_t, Page> pages_;
    // The header's 11 bytes plus 1030 for the root page and its two trailing fields.
    int64_t length_ = 1041;
    int height_ = 1;
    std::string scratch_[2];
    int turn_ = 0;
};

}  // namespace btree_test
