// The cursor of a B-tree: first, last, next, previous and find, and the walks
// between pages they take.

#include <algorithm>
#include <iterator>

#include "foundation/btree_index.h"
#include "foundation/btree_page.h"

using namespace btree_page;

// ---------------------------------------------------------------------------
// Cursor

BtreeIndex::SavedCursor BtreeIndex::saveCursor() const {
    SavedCursor saved;
    saved.level = level_;
    std::copy(std::begin(path_), std::end(path_), saved.path);
    return saved;
}

int BtreeIndex::restoreCursor(const SavedCursor& saved) {
    std::copy(std::begin(saved.path), std::end(saved.path), path_);
    level_ = saved.level;
    return -2;
}

int BtreeIndex::copyCurrent(BtreeEntry& entry) {
    PageUse use;
    const uint8_t* page = loadPage(path_[level_].position, use);
    if (!page) return -2;
    int offset = path_[level_].offset;
    if (offset < 0 || offset >= pageUsed(page)) return -2;
    readEntry(entryAt(page, offset), entry);
    return 1;
}

int BtreeIndex::stepNext() {
    const SavedCursor saved = saveCursor();
    int level = level_;
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int offset = path_[level].offset;
        int32_t child = -1;
        if (offset < 0)
            child = pageLeftmost(page);
        else if (offset < pageUsed(page))
            child = entryChild(entryAt(page, offset));
        // Into the subtree right of the current entry, down its leftmost side.
        if (!descendLeft(level, child)) return -2;
        level = level_;
    }
    for (;;) {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int used = pageUsed(page);
        int offset = path_[level].offset;
        int nextOffset = offset < 0 ? 0 : (offset < used ? offset + entrySize(entryAt(page, offset)) : used);
        if (nextOffset < used) {
            path_[level].offset = nextOffset;
            level_ = level;
            return 1;
        }
        if (level == 0) {
            return restoreCursor(saved);
        }
        --level;
    }
}

// Down the left side of the subtree at child, from the page at `level`; the
// cursor ends before the first entry of the leaf reached.
bool BtreeIndex::descendLeft(int level, int32_t child) {
    while (child != -1) {
        if (level + 1 >= kBtreeMaxLevels) {
            fail(kBtreeReadError, long(child) + kBtreeHeaderSize);
            return false;
        }
        ++level;
        path_[level] = Level{child, -1};
        PageUse use;
        const uint8_t* page = loadPage(child, use);
        if (!page) return false;
        child = pageLeftmost(page);
    }
    level_ = level;
    return true;
}

// Down the right side of the subtree at child, from the page at `level`; the
// cursor ends on the last entry of the leaf reached (-1 there when it is empty).
bool BtreeIndex::descendRight(int level, int32_t child) {
    while (child != -1) {
        if (level + 1 >= kBtreeMaxLevels) {
            fail(kBtreeReadError, long(child) + kBtreeHeaderSize);
            return false;
        }
        ++level;
        PageUse use;
        const uint8_t* page = loadPage(child, use);
        if (!page) return false;
        int lastOffset = entryBefore(page, kBtreeMaxUsed + 1);
        path_[level] = Level{child, lastOffset};
        child = lastOffset < 0 ? pageLeftmost(page) : entryChild(entryAt(page, lastOffset));
    }
    level_ = level;
    return true;
}

int BtreeIndex::stepPrevious() {
    const SavedCursor saved = saveCursor();
    int level = level_;
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int offset = path_[level].offset;
        if (offset >= 0) {
            int before = entryBefore(page, offset);
            int32_t child = before < 0 ? pageLeftmost(page) : entryChild(entryAt(page, before));
            if (child != -1) {
                // The entry before this one is the last of the subtree on its left.
                path_[level].offset = before;
                if (!descendRight(level, child)) return -2;
                level = level_;
                if (path_[level].offset >= 0) return 1;
                // An empty leaf (only in a damaged tree): go on upwards from it.
            } else if (before >= 0) {
                path_[level].offset = before;
                level_ = level;
                return 1;
            }
        }
    }
    while (level > 0) {
        --level;
        if (path_[level].offset >= 0) {
            level_ = level;
            return 1;
        }
    }
    return restoreCursor(saved);
}

int BtreeIndex::find(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    Search s;
    if (!searchKey(keyView(entry), s)) return -2;
    if (s.found) {
        level_ = s.matchLevel;
        path_[level_].offset = s.matchOffset;
        return copyCurrent(entry) == 1 ? 1 : -2;
    }
    // The cursor stands on the last smaller entry; the answer is the one after it.
    level_ = s.leafLevel;
    if (stepNext() != 1) return -2;
    return copyCurrent(entry) == 1 ? 0 : -2;
}

int BtreeIndex::first(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    const SavedCursor saved = saveCursor();
    {
        PageUse use;
        const uint8_t* page = loadPage(0, use);
        path_[0] = Level{0, -1};
        if (!descendLeft(0, pageLeftmost(page))) return -2;
    }
    if (stepNext() == 1 && copyCurrent(entry) == 1) return 1;
    return restoreCursor(saved);
}

int BtreeIndex::last(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    const SavedCursor saved = saveCursor();
    {
        PageUse use;
        const uint8_t* page = loadPage(0, use);
        int lastOffset = entryBefore(page, kBtreeMaxUsed + 1);
        path_[0] = Level{0, lastOffset};
        int32_t child = lastOffset < 0 ? pageLeftmost(page) : entryChild(entryAt(page, lastOffset));
        if (!descendRight(0, child)) return -2;
    }
    // Stand just past the last entry of the leaf, then step back onto it.
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level_].position, use);
        if (!page) return -2;
        path_[level_].offset = pageUsed(page);
    }
    if (stepPrevious() == 1 && copyCurrent(entry) == 1) return 1;
    return restoreCursor(saved);
}

int BtreeIndex::next(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    if (stepNext() != 1) return -2;
    return copyCurrent(entry);
}

int BtreeIndex::previous(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    if (stepPrevious() != 1) return -2;
    return copyCurrent(entry);
}
