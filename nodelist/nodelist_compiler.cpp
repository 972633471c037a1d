#include "nodelist/nodelist_compiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/btree_builder.h"
#include "foundation/btree_index.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/nodelist_parser.h"

namespace {

constexpr const char* kBanner = "\nLENC - Lectern Nodelistcompiler 1.50.beta6\n";
constexpr const char* kCopyright = "Copyright (c) the Lectern authors. All rights reserved.\n";

constexpr size_t kReadBlock = size_t(1) << 16;
// Fewer bytes than a node line of the lists seen in use ever has.
constexpr uint64_t kShortestNodeLine = 32;
// The room held for the entry stores (about one and a half times the bytes of
// the lists, most of it never touched) and the tables the indexes are built
// with (about one time more at their largest): the heap is made ready on large
// pages for that much. Tables made one after another touch fresh memory all
// along, and on large pages that costs a five-hundredth of the page faults.
constexpr uint64_t kHeapPerListByte = 4;

// A file opened for writing from its start without cutting it short.
std::FILE* openForRewrite(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "r+b");
    if (!f) ::close(fd);
    return f;
}

// Copies n bytes, underscores turned into blanks; eight at a time where it can:
// a byte equal to '_' gets '_' ^ ' ' added by exclusive or, no other byte does.
inline void copyBlanked(char* to, const char* from, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    auto copyWord = [&](size_t at) {
        uint64_t word;
        std::memcpy(&word, from + at, sizeof word);
        const uint64_t x = word ^ (uint64_t('_') * kOnes);  // zero where the byte is '_'
        const uint64_t low7 = 0x7F * kOnes;
        const uint64_t zero = ~(((x & low7) + low7) | x | low7);  // 0x80 in those bytes only
        word ^= (zero >> 7) * uint64_t('_' ^ ' ');
        std::memcpy(to + at, &word, sizeof word);
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) copyWord(i);
    if (i == n) return;
    // The rest as the last eight bytes, overlapping what is done (the same bytes again).
    if (n >= 8) {
        copyWord(n - 8);
        return;
    }
    for (; i < n; ++i) to[i] = from[i] == '_' ? ' ' : from[i];
}

// The first line feed or NUL in the n bytes, null when there is none; sixteen
// bytes at a time. A line is looked through once for both.
inline const char* lineFeedOrNul(const char* text, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned hits =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, nul))));
        if (hits) return text + i + __builtin_ctz(hits);
    }
#endif
    for (; i < n; ++i)
        if (text[i] == '\n' || text[i] == '\0') return text + i;
    return nullptr;
}

// Where the last blank or underscore of the n bytes is, n when there is none;
// sixteen bytes at a time from the end.
inline size_t lastBlank(const char* text, size_t n) {
    size_t i = n;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), underscore = _mm_set1_epi8('_');
    for (; i >= 16; i -= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i - 16));
        const unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, underscore))));
        if (hits) return i - 16 + size_t(31 - __builtin_clz(hits));
    }
#endif
    while (i-- > 0)
        if (text[i] == ' ' || text[i] == '_') return i;
    return n;
}

// The name key of a sysop field as written in the nodelist: underscores become
// blanks and the name is turned around by lastNameFirst ("John_Q_Public" ->
// "Public, John Q"), cut to what the entry leaves beside its NodeRef. Done in one
// pass straight into the entry, because it runs for every node of every list.
// `readable` is how many bytes from the name's start may be read (the name
// and what follows it in the buffer): a name of at most 16 bytes with 16 to
// read is done in a few vector steps, the usual case.
void putNameKey(std::string_view sysop, size_t readable, BtreeEntry& entry) {
    const char* name = sysop.data();
    const size_t n = std::min(sysop.size(), size_t(kBtreeEntryBytes) - 1);  // the line limit keeps it below that
    char* key = reinterpret_cast<char*>(entry.bytes);
#if defined(__SSE2__)
    if (n <= 16 && readable >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
        const __m128i underscores = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
        const unsigned within = (1u << n) - 1;
        const unsigned blanks =
            unsigned(_mm_movemask_epi8(_mm_or_si128(underscores, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))))) &
            within;
        // The stores below write whole vectors, past the key: what lies there is
        // written over by the NodeRef or never copied out of the entry.
        alignas(16) char blanked[32] = {};
        _mm_store_si128(reinterpret_cast<__m128i*>(blanked),
                        _mm_xor_si128(bytes, _mm_and_si128(underscores, _mm_set1_epi8('_' ^ ' '))));
        size_t length = n;
        if (blanks == 0) {
            std::memcpy(key, blanked, 16);
        } else {
            const size_t blank = size_t(31 - __builtin_clz(blanks));
            const size_t last = n - blank - 1;
            std::memcpy(key, blanked + blank + 1, 16);
            key[last] = ',';
            key[last + 1] = ' ';
            std::memcpy(key + last + 2, blanked, 16);
            length = n + 1;
        }
        entry.keyLength = uint8_t(std::min(length, kNameKeyLimit));
        return;
    }
#endif
    const size_t blank = lastBlank(name, n);
    size_t length = n;
    if (blank == n) {
        copyBlanked(key, name, n);
    } else {
        const size_t last = n - blank - 1;
        copyBlanked(key, name + blank + 1, last);
        key[last] = ',';
        key[last + 1] = ' ';
        copyBlanked(key + last + 2, name, blank);
        length = n + 1;
    }
    entry.keyLength = uint8_t(std::min(length, kNameKeyLimit));
}

class Compiler {
public:
    Compiler(const LencConfig& config, std::FILE* out) : config_(config), out_(out) {}

    int run() {
        const std::string& dir = config_.outputDirectory;
        // Written over the previous list and cut to its length at the end, as the
        // indexes are (see BtreeBuilder::create): far cheaper than truncating first.
        FilePtr list(openForRewrite(joinPath(dir, kNodelistListFile)));
        if (!list) {
            reportIndexError(kBtreeOpenClose, -1);
            return -1;
        }
        if (addresses_.create(joinPath(dir, kAddressIndexFile), true) != 1) return -1;
        if (names_.create(joinPath(dir, kNameIndexFile), true) != 1) return -1;
        addresses_.setCompare(compareAddressForWriting, {orderAddressKey, nullptr});
        // The address index is keyed by the NodeRefs that are the name entries'
        // data: it takes them from there instead of a copy of its own, and so
        // finishes first (see takeDataOf).
        addresses_.takeDataOf(names_);
        names_.setCompare(compareNameForWriting, {orderNameKey, orderNameData});
        filtering_ = !config_.includes.empty() || !config_.excludes.empty();
        reserveLargePageHeap(kHeapPerListByte * listBytes());

        for (size_t k = 0; k < config_.nodelists.size(); ++k) {
            // Every configured nodelist gets its nodelist.len entry, opened or not,
            // so that a list's position there is the list number in its NodeRefs.
            const NodelistSource& source = config_.nodelists[k];
            if (!writeListEntry(list.get(), source.path)) {
                reportIndexError(kBtreeWriteError, -1);
                return -1;
            }
            compileOne(source, uint16_t(k));
        }

        if (addresses_.finish() != 1) return -1;
        if (names_.finish() != 1) return -1;
        const long listLength = std::fflush(list.get()) == 0 ? std::ftell(list.get()) : -1;
        if (listLength < 0 || ::ftruncate(fileno(list.get()), off_t(listLength)) != 0) {
            reportIndexError(kBtreeWriteError, -1);
            return -1;
        }
        if (std::fclose(list.release()) != 0) {
            reportIndexError(kBtreeOpenClose, -1);
            return -1;
        }
        return 0;
    }

private:
    // The bytes of the configured lists there are: what the tables grow with.
    uint64_t listBytes() const {
        uint64_t total = 0;
        struct stat st {};
        for (const NodelistSource& source : config_.nodelists)
            if (!source.path.empty() && ::stat(source.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                total += uint64_t(st.st_size);
        return total;
    }

    void compileOne(const NodelistSource& source, uint16_t listNumber) {
        std::fprintf(out_, "Compiling %s... ", source.path.c_str());
        std::fflush(out_);
        FilePtr f(source.path.empty() ? nullptr : openShared(source.path, "r"));
        struct stat st {};
        if (!f || ::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(out_, "Error opening nodelist.\n");
            return;
        }
        const int fd = fileno(f.get());
        const uint64_t length = uint64_t(st.st_size);
        // Room for the entries of a list of short lines; only what is used costs anything.
        const size_t entries = size_t(length / kShortestNodeLine) + 1;
        names_.reserve(entries, size_t(length / 2) + entries * kNodeRefSize);
        NodelistParser parser(source.layout, source.defaultZone);
        ParsedNode node;
        uint64_t position = 0;  // of the first byte after the last whole line
        uint64_t nextPercentAt = 0;
        int lastPercent = -1;
        // The file goes through one large buffer; a line that does not fit in what
        // is left of it is moved to the front, and the buffer grows only for a line
        // longer than all of it.
        if (buffer_.size() < kReadBlock) buffer_.resize(kReadBlock);
        size_t begin = 0, end = 0;
        bool atEnd = false;
        for (;;) {
            const char* data = buffer_.data();
            const char* newline = lineFeedOrNul(data + begin, end - begin);
            const char* nul = nullptr;  // the first NUL of the line, if it has one
            if (newline && *newline == '\0') {
                nul = newline;
                newline = static_cast<const char*>(std::memchr(nul, '\n', size_t(data + end - nul)));
            }
            if (!newline && !atEnd) {
                std::memmove(buffer_.data(), data + begin, end - begin);
                end -= begin;
                begin = 0;
                if (end == buffer_.size()) buffer_.resize(buffer_.size() * 2);
                ssize_t got = ::read(fd, buffer_.data() + end, buffer_.size() - end);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) atEnd = true;
                else end += size_t(got);
                continue;
            }
            if (!newline && begin == end) break;
            const size_t lineEnd = newline ? size_t(newline - data) + 1 : end;
            const uint64_t lineStart = position;
            position += lineEnd - begin;
            // The percentage changes only at known positions: work it out there.
            if (position >= nextPercentAt) {
                int percent = length ? int(position * 100 / length) : 100;
                if (percent != lastPercent) {
                    std::fprintf(out_, "%3.3u%%\b\b\b\b", unsigned(percent));
                    std::fflush(out_);
                    lastPercent = percent;
                }
                nextPercentAt = length ? ((uint64_t(percent) + 1) * length + 99) / 100 : 0;
            }
            std::string_view line(data + begin, lineEnd - begin);
            begin = lineEnd;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
            // What a C line buffer would see: up to the first NUL, at most the line limit.
            line = line.substr(0, kNodelistLineLimit);
            if (nul && size_t(nul - line.data()) < line.size()) line = line.substr(0, size_t(nul - line.data()));
            if (!parser.parseLine(line, node)) continue;
            store(node, listNumber, lineStart);
        }
        std::fprintf(out_, "done.\n");
    }

    // The node's entry goes to the name index, and through it to the address
    // index; both are built when every list is read.
    void store(const ParsedNode& node, uint16_t listNumber, uint64_t lineStart) {
        if (filtering_ && !passesFilter(config_, filterAddress(node.zone, node.net, node.node, node.point)))
            return;
        NodeRecord record{node.zone, node.net, node.node, node.point, listNumber,
                          uint32_t(lineStart + node.systemOffset)};
        BtreeEntry& entry = entry_;
        entry.child = -1;
        const char* bufferEnd = buffer_.data() + buffer_.size();
        putNameKey(node.sysopName, size_t(bufferEnd - node.sysopName.data()), entry);
        putNodeRef(record, entry.bytes + entry.keyLength);
        entry.dataLength = uint8_t(kNodeRefSize);
        names_.add(entry);
    }

    const LencConfig& config_;
    std::FILE* out_;
    BtreeBuilder addresses_;
    BtreeBuilder names_;
    bool filtering_ = false;
    BtreeEntry entry_;  // filled anew for every node
    std::vector<char> buffer_;
};

}  // namespace

std::string filterAddress(unsigned zone, unsigned net, unsigned node, unsigned point) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", zone, net, node, point);
    return text;
}

bool passesFilter(const LencConfig& config, const std::string& address) {
    for (const std::string& pattern : config.includes)
        if (wildcardMatch(address, pattern)) return true;
    for (const std::string& pattern : config.excludes)
        if (wildcardMatch(address, pattern)) return false;
    return true;
}

int compileNodelists(const LencConfig& config, std::FILE* out) { return Compiler(config, out).run(); }

int runLenc(const std::vector<std::string>& args, std::FILE* out, int dayOfYear) {
    std::fputs(kBanner, out);
    std::fputs(kCopyright, out);
    std::fputs("\n", out);
    std::string configFile = kLencDefaultConfig;
    if (!args.empty()) {
        configFile = args[0];
        std::fprintf(out, "Using configuration file %s.\n\n", configFile.c_str());
    }
    LencConfig config = readLencConfig(configFile, out, dayOfYear);
    if (config.errors > 0) return -1;
    int rc = compileNodelists(config, out);
    std::fflush(out);
    return rc;
}
