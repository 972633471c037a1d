/*
 * Opens the path list, the raw nodelists and the two indexes, and turns index entries into node
 * fields. The searches and first or last choose an index in index_; next and previous then follow
 * it, and fill needs it to know whether the reference sits in the key or in the data. An object
 * therefore has one current index at a time, and a new search changes where the next step goes.
 * resolve stands apart: it moves no cursor and reads the raw line by the list number and offset in
 * the hit.
 */
#include "nodelist/compiled_nodelist.h"

#include <unistd.h>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"

bool compiledIndexBeingBuilt(const std::string& directory) {
    for (const char* name : {kNameIndexFile, kAddressIndexFile}) {
        FilePtr file(openShared(joinPath(directory, name), "rb"));
        uint8_t header[kBtreeHeaderSize];
        // A missing file or one shorter than the header does not count as being built; one index
        // with revision 0 is enough.
        if (file && std::fread(header, 1, sizeof header, file.get()) == sizeof header && le::getS16(header + 8) == 0)
            return true;
    }
    return false;
}

bool CompiledNodelist::open(const std::string& directory) {
    // Starting from empty lets a second open, or one after a failure, build its lists afresh.
    close();
    std::optional<std::vector<std::string>> list = readNodelistList(joinPath(directory, kNodelistListFile));
    if (!list) return false;
    paths_ = std::move(*list);
    for (const std::string& path : paths_) {
        FILE* raw = path.empty() ? nullptr : openShared(path, "rb");
        // A relative path is relative to where lenc ran, which is most often
        // the nodelist directory itself (a cron job that changes there first).
        if (!raw && !path.empty() && path[0] != '/') raw = openShared(joinPath(directory, path), "rb");
        // A null handle is stored too, so positions match paths_ and the list number of a record
        // fits both.
        rawFiles_.emplace_back(raw);
    }
    if (names_.openForReading(joinPath(directory, kNameIndexFile), true) != 1) return false;
    if (addresses_.openForReading(joinPath(directory, kAddressIndexFile), true) != 1) return false;
    // These comparisons are coarser than the order the indexes were written in. The address one
    // stops after the node number, so find cannot tell points apart and findAddress has to step
    // through them.
    names_.setCompare(compareNameForReading);
    addresses_.setCompare(compareAddressForReading);
    return true;
}

void CompiledNodelist::close() {
    addresses_.close();
    names_.close();
    rawFiles_.clear();
    paths_.clear();
}

// Gives -2 and leaves hit alone when the entry is too short to hold a reference. The name is
// cleared for address entries, so none from an earlier hit remains.
int CompiledNodelist::fill(const BtreeEntry& entry, NodeHit& hit) const {
    if (index_ == Index::address) {
        if (entry.keyLength < kNodeRefSize) return -2;
        hit.record = fromNodeRef(entry.bytes);
        hit.name.clear();
    } else {
        if (entry.dataLength < kNodeRefSize) return -2;
        hit.record = fromNodeRef(entry.bytes + entry.keyLength);
        hit.name.assign(reinterpret_cast<const char*>(entry.bytes), entry.keyLength);
    }
    return 1;
}

int CompiledNodelist::findAddress(const FtnAddress& address, NodeHit& hit) {
    index_ = Index::address;
    NodeRecord wanted{uint16_t(address.zone), uint16_t(address.net), uint16_t(address.node),
                      uint16_t(address.point), 0, 0};
    NodeRef ref = toNodeRef(wanted);
    BtreeEntry entry;
    setKey(entry, ref.bytes, kNodeRefSize);
    int r = addresses_.find(entry);
    // Nothing lies at or after the address, so the cursor goes to the last entry, the nearest
    // lower one. In an empty index that fails as well.
    if (r == -2) {
        if (addresses_.last(entry) != 1 || fill(entry, hit) != 1) return -2;
        return 0;
    }
    // Forward over the points of the node up to the wanted one, then back onto the
    // last of them: the wanted point, or the nearest lower one.
    auto sameNodeUpToPoint = [&](const NodeRecord& rec) {
        return rec.zone == wanted.zone && rec.net == wanted.net && rec.node == wanted.node &&
               rec.point <= wanted.point;
    };
    if (fill(entry, hit) != 1) return -2;
    bool atEnd = false;
    // With points 0, 1 and 5 listed and 3 wanted, the loop passes 0 and 1, stops on 5, and the
    // step back gives 1 with result 0. At the end of the index hit already holds the last entry,
    // so no step back is due.
    while (sameNodeUpToPoint(hit.record)) {
        if (addresses_.next(entry) != 1) {
            atEnd = true;
            break;
        }
        if (fill(entry, hit) != 1) return -2;
    }
    // If there is no previous entry, hit keeps the greater one and the comparison below returns 0.
    if (!atEnd && addresses_.previous(entry) == 1 && fill(entry, hit) != 1) return -2;
    const NodeRecord& got = hit.record;
    return got.zone == wanted.zone && got.net == wanted.net && got.node == wanted.node &&
                   got.point == wanted.point
               ? 1
               : 0;
}

int CompiledNodelist::findName(std::string_view name, NodeHit& hit) {
    index_ = Index::name;
    BtreeEntry entry;
    setKey(entry, name.data(), name.size());
    int r = names_.find(entry);
    // The search result is tested first, so fill runs only on an entry that find has set.
    if (r == -2 || fill(entry, hit) != 1) return -2;
    return r;
}

int CompiledNodelist::first(Index index, NodeHit& hit) {
    // Has to come before current(), which picks the index by it, and fill, which reads the entry
    // by it.
    index_ = index;
    BtreeEntry entry;
    if (current().first(entry) != 1) return -2;
    return fill(entry, hit);
}

int CompiledNodelist::last(Index index, NodeHit& hit) {
    index_ = index;
    BtreeEntry entry;
    if (current().last(entry) != 1) return -2;
    return fill(entry, hit);
}

int CompiledNodelist::next(NodeHit& hit) {
    BtreeEntry entry;
    if (current().next(entry) != 1) return -2;
    return fill(entry, hit);
}

int CompiledNodelist::previous(NodeHit& hit) {
    BtreeEntry entry;
    if (current().previous(entry) != 1) return -2;
    return fill(entry, hit);
}

NodeEntry CompiledNodelist::resolve(const NodeHit& hit) const {
    NodeEntry entry;
    const NodeRecord& r = hit.record;
    // Undoes the unsigned cast made for the key: a stored 65535 comes out as -1.
    entry.address.zone = int16_t(r.zone);
    entry.address.net = int16_t(r.net);
    entry.address.node = int16_t(r.node);
    entry.address.point = int16_t(r.point);
    char text[kRawLineRead];
    ssize_t n = -1;
    // The list number comes from the index file, hence the range check. pread takes its own
    // offset, so lookups do not depend on a shared file position.
    if (r.list < rawFiles_.size() && rawFiles_[r.list])
        n = ::pread(fileno(rawFiles_[r.list].get()), text, sizeof text, off_t(r.offset));
    // Covers a nodelist that did not open, a read error and an offset at or behind the end of the
    // file. A hit from the address index has no name, so the sysop name is then empty.
    if (n <= 0) {
        entry.sysopName = cutTo(hit.name, kSysopNameLimit);
        entry.systemName = entry.location = entry.phone = entry.speed = "n/a";
        return entry;
    }
    std::string_view line(text, size_t(n));
    // The length 3 is given because the set contains a NUL, at which a plain literal would end.
    // Without a line end, all the bytes read count as the line.
    line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
    splitNodeLine(line, entry);
    entry.hasDetails = true;
    return entry;
}
