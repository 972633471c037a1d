/*
 * Reads a help file topic by topic, and builds the bytes of one in memory. open checks the header
 * and loads the whole index; loadTopic looks a topic up there, reads it and hands it out only
 * after its links have been checked and given a line and column. The error count ties the two
 * together: a failure in either raises it, open does not reset it, and loadTopic refuses while it
 * is not zero. A HelpFile that has failed therefore has to be replaced before topics load again.
 */
#include "ui/help_file.h"

#include <algorithm>

#include "foundation/little_endian.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kIndexEntrySize = 6;
constexpr size_t kLinkSize = 6;

// A failed seek and a short read both give false, so a truncated file is not taken for a complete
// one.
bool readAt(FILE* f, long offset, uint8_t* buffer, size_t size) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, f) == size;
}

// Every link inside the text and none overlapping another.
bool linksFit(const HelpTopic& topic) {
    std::vector<const HelpLink*> sorted;
    for (const HelpLink& link : topic.links) {
        if (link.length == 0 || size_t(link.offset) + link.length > topic.text.size()) return false;
        sorted.push_back(&link);
    }
    // Once sorted by offset, only neighbours need comparing. A link at offset 3 with length 4 ends
    // at 7, so the next may start at 7 but not at 6.
    std::sort(sorted.begin(), sorted.end(), [](const HelpLink* a, const HelpLink* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1]->offset + sorted[i - 1]->length > sorted[i]->offset) return false;
    return true;
}

void placeLinks(HelpTopic& topic) {
    for (HelpLink& link : topic.links) {
        const std::string_view before(topic.text.data(), link.offset);
        link.line = int32_t(std::count(before.begin(), before.end(), '\n'));
        const size_t lineStart = before.rfind('\n');
        link.column = int32_t(lineStart == std::string_view::npos ? link.offset : link.offset - lineStart - 1);
    }
}

}  // namespace

bool HelpFile::fail() {
    ++errors_;
    return false;
}

bool HelpFile::open(const std::string& path) {
    index_.clear();
    file_.reset(openShared(path, "rb"));
    if (!file_) return fail();
    size_ = streamLength(file_.get());
    uint8_t header[kHeaderSize];
    if (!readAt(file_.get(), 0, header, sizeof header) || std::string_view(reinterpret_cast<char*>(header), 4) != "LEHF")
        return fail();
    const uint32_t indexOffset = le::get32(header + 4);
    const uint16_t entries = le::get16(header + 10);
    // Added up in 64 bits, so a large offset cannot wrap round and pass. Two entries at offset 100
    // need a file of at least 112 bytes.
    if (indexOffset < kHeaderSize || uint64_t(indexOffset) + uint64_t(entries) * kIndexEntrySize > uint64_t(size_))
        return fail();
    std::vector<uint8_t> bytes(size_t(entries) * kIndexEntrySize);
    if (!bytes.empty() && !readAt(file_.get(), long(indexOffset), bytes.data(), bytes.size())) return fail();
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* p = bytes.data() + i * kIndexEntrySize;
        index_.push_back({le::get32(p), le::get16(p + 4)});
    }
    return true;
}

bool HelpFile::loadTopic(uint16_t number, HelpTopic& topic) {
    if (errors_ != 0 || !file_) return fail();
    // The first entry wins when a number occurs twice. A number that is not found also counts as
    // an error and blocks later loads.
    auto entry = std::find_if(index_.begin(), index_.end(), [&](const IndexEntry& e) { return e.number == number; });
    if (entry == index_.end()) return fail();
    uint8_t two[2];
    if (!readAt(file_.get(), long(entry->offset), two, 2)) return fail();
    const uint16_t textLength = le::get16(two);
    // Covers the length field, the text and the four bytes after it; the links are covered by the
    // count their own read returns. The reads below continue where readAt stopped, so they must
    // keep the order of the layout.
    if (uint64_t(entry->offset) + 2 + textLength + 4 > uint64_t(size_)) return fail();
    HelpTopic loaded;
    loaded.text.resize(textLength);
    uint8_t tail[4];
    if ((textLength && std::fread(loaded.text.data(), 1, textLength, file_.get()) != textLength) ||
        std::fread(tail, 1, 4, file_.get()) != 4)
        return fail();
    loaded.number = le::get16(tail);
    const uint16_t linkCount = le::get16(tail + 2);
    std::vector<uint8_t> links(size_t(linkCount) * kLinkSize);
    if (!links.empty() && std::fread(links.data(), 1, links.size(), file_.get()) != links.size()) return fail();
    for (size_t i = 0; i < linkCount; ++i) {
        const uint8_t* p = links.data() + i * kLinkSize;
        loaded.links.push_back(HelpLink{le::get16(p), le::get16(p + 2), le::get16(p + 4)});
    }
    if (!linksFit(loaded)) return fail();
    placeLinks(loaded);
    // Handed over only now, so the caller's topic keeps its old content when a check above fails.
    topic = std::move(loaded);
    return true;
}

std::vector<uint8_t> encodeHelpFile(const std::vector<HelpTopic>& topics) {
    // Space for the header, filled in last because the index offset is known only after the
    // topics. One topic "Hi" without links takes 8 bytes, which puts the index at 20.
    std::vector<uint8_t> out(kHeaderSize);
    std::vector<std::pair<uint32_t, uint16_t>> index;
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    for (const HelpTopic& t : topics) {
        index.emplace_back(uint32_t(out.size()), t.number);
        put16(uint16_t(t.text.size()));
        out.insert(out.end(), t.text.begin(), t.text.end());
        put16(t.number);
        put16(uint16_t(t.links.size()));
        for (const HelpLink& l : t.links) {
            put16(l.target);
            put16(l.offset);
            put16(l.length);
        }
    }
    const uint32_t indexOffset = uint32_t(out.size());
    for (const auto& [offset, number] : index) {
        out.resize(out.size() + 4);
        le::put32(&out[out.size() - 4], offset);
        put16(number);
    }
    std::memcpy(out.data(), "LEHF", 4);
    le::put32(&out[4], indexOffset);
    le::put16(&out[8], uint16_t(topics.size()));
    le::put16(&out[10], uint16_t(index.size()));
    return out;
}
