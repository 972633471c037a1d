#include "nodelist/nodelist_compiler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/btree_index.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/nodelist_parser.h"

namespace {

constexpr const char* kBanner = "\nLENC - Lectern Nodelistcompiler 1.50.beta6\n";
constexpr const char* kCopyright = "Copyright (c) the Lectern authors. All rights reserved.\n";

struct LineBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
};

class Compiler {
public:
    Compiler(const LencConfig& config, std::FILE* out) : config_(config), out_(out) {}

    int run() {
        const std::string& dir = config_.outputDirectory;
        FilePtr list(std::fopen(joinPath(dir, kNodelistListFile).c_str(), "wb"));
        if (!list) {
            reportIndexError(kBtreeOpenClose, -1);
            return -1;
        }
        if (addresses_.create(joinPath(dir, kAddressIndexFile), true) != 1) return -1;
        if (names_.create(joinPath(dir, kNameIndexFile), true) != 1) return -1;
        addresses_.setCompare(compareAddressForWriting);
        names_.setCompare(compareNameForWriting);
        filtering_ = !config_.includes.empty() || !config_.excludes.empty();

        for (size_t k = 0; k < config_.nodelists.size(); ++k) {
            // Every configured nodelist gets its nodelist.len entry, opened or not,
            // so that a list's position there is the list number in its NodeRefs.
            const NodelistSource& source = config_.nodelists[k];
            if (!writeListEntry(list.get(), source.path)) {
                reportIndexError(kBtreeWriteError, -1);
                return -1;
            }
            if (!compileOne(source, uint16_t(k))) return -1;
        }

        addresses_.close();
        names_.close();
        bool listClosed = std::fclose(list.release()) == 0;
        releaseBtreeCache();
        if (addresses_.failed() || names_.failed()) return -1;
        if (!listClosed) {
            reportIndexError(kBtreeOpenClose, -1);
            return -1;
        }
        return 0;
    }

private:
    // False only on a fatal index error.
    bool compileOne(const NodelistSource& source, uint16_t listNumber) {
        std::fprintf(out_, "Compiling %s... ", source.path.c_str());
        std::fflush(out_);
        FilePtr f(source.path.empty() ? nullptr : openShared(source.path, "r"));
        struct stat st {};
        if (!f || ::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(out_, "Error opening nodelist.\n");
            return true;
        }
        std::setvbuf(f.get(), readBuffer_, _IOFBF, sizeof readBuffer_);
        const uint64_t length = uint64_t(st.st_size);
        NodelistParser parser(source.layout, source.defaultZone);
        ParsedNode node;
        LineBuffer buffer;
        uint64_t position = 0;
        int lastPercent = -1;
        ssize_t n;
        while ((n = ::getline(&buffer.data, &buffer.capacity, f.get())) > 0) {
            const uint64_t lineStart = position;
            position += uint64_t(n);
            int percent = length ? int(position * 100 / length) : 100;
            if (percent != lastPercent) {
                std::fprintf(out_, "%3.3u%%\b\b\b\b", unsigned(percent));
                std::fflush(out_);
                lastPercent = percent;
            }
            std::string_view line(buffer.data, size_t(n));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
            // What a C line buffer would see: up to the first NUL, at most the line limit.
            line = line.substr(0, std::min(line.find('\0'), kNodelistLineLimit));
            if (!parser.parseLine(line, node)) continue;
            if (!store(node, listNumber, lineStart)) return false;
        }
        std::fprintf(out_, "done.\n");
        return true;
    }

    bool store(const ParsedNode& node, uint16_t listNumber, uint64_t lineStart) {
        if (filtering_ && !passesFilter(config_, filterAddress(node.zone, node.net, node.node, node.point)))
            return true;
        NodeRecord record{node.zone, node.net, node.node, node.point, listNumber,
                          uint32_t(lineStart + node.systemOffset)};
        NodeRef ref = toNodeRef(record);
        sysop_.assign(node.sysopName);
        underscoresToBlanks(sysop_);
        lastNameFirst(sysop_, name_);
        if (name_.size() > kNameKeyLimit) name_.resize(kNameKeyLimit);

        BtreeEntry entry;
        setKey(entry, name_.data(), name_.size());
        setData(entry, ref.bytes, kNodeRefSize);
        names_.insert(entry);
        setKey(entry, ref.bytes, kNodeRefSize);
        addresses_.insert(entry);
        return !names_.failed() && !addresses_.failed();
    }

    const LencConfig& config_;
    std::FILE* out_;
    BtreeIndex addresses_;
    BtreeIndex names_;
    bool filtering_ = false;
    std::string sysop_;  // kept between nodes so that their buffers are reused
    std::string name_;
    char readBuffer_[1 << 16];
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
