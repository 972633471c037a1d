#pragma once
// Growable lists of pointers used by lists and dialogs.

#include <cstdint>

class TPtrList {
public:
    explicit TPtrList(int32_t limit = 0, int32_t delta = 16);
    virtual ~TPtrList();
    TPtrList(const TPtrList&) = delete;
    TPtrList& operator=(const TPtrList&) = delete;

    static constexpr int32_t kMaxLimit = 0x3FFFFFFF;

    // New capacity max(n, count), at most kMaxLimit; the items are kept.
    virtual void setLimit(int32_t n);
    // Null outside 0..count-1.
    virtual void* at(int32_t index) const;
    // Later items move down; nothing is freed.
    virtual void removeAt(int32_t index);
    // Appends (growing by delta when full); returns the index.
    virtual int32_t add(void* item);
    // Releases one item: nothing in this list, the item in owning lists.
    virtual void freeItem(void* item);
    // This list: releases the array (count and limit become 0). Owning lists:
    // releases every item and empties the list.
    virtual void freeAll();

    void** items = nullptr;
    int32_t count = 0;
    int32_t limit = 0;
    int32_t delta = 16;
};

class TSortedPtrList : public TPtrList {
public:
    using TPtrList::TPtrList;

    // Binary search with compare(item, key). Returns whether an equal item
    // exists; index is then the equal item met first (the first of the equal
    // items when duplicates are allowed), else the insertion position.
    virtual bool search(const void* key, int32_t& index) const;
    // < 0, 0, > 0 as item a sorts before, with or after b.
    virtual int compare(const void* a, const void* b) const = 0;
    virtual void insertAt(int32_t index, void* item);
    // Inserts at the searched position; an item whose key is already there is
    // not added when duplicates are not allowed (-1 is returned and the caller
    // keeps the item). With duplicates it goes before the first equal one.
    int32_t add(void* item) override;

    bool allowDuplicates = false;
};

// A sorted list of strings it owns (allocated with new char[]), compared byte
// by byte with case.
class TStringList : public TSortedPtrList {
public:
    using TSortedPtrList::TSortedPtrList;
    ~TStringList() override;

    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void freeAll() override;

    // Adds a copy of text; -1 when it is already there (and duplicates are not
    // allowed).
    int32_t addCopy(const char* text);
    const char* text(int32_t index) const { return static_cast<const char*>(at(index)); }
    // Index of an equal string, -1 when there is none.
    int32_t indexOf(const char* text) const;
};
