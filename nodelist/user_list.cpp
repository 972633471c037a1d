// A user list: a text file of equal-length lines sorted by name, each a name
// in "Last, First" form, blanks, and the address after the last blank. Names
// are found by bisection over the records; addresses through an address order
// of the records, made the first time an address is looked for.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "nodelist/node_source.h"

namespace {

// The record length comes from the first line (its text and its line end,
// CR LF as the list is written); a list whose first line holds fewer than 8
// or more than 96 characters is not one.
constexpr size_t kShortestText = 8;
constexpr size_t kLongestText = 96;
constexpr size_t kFirstLineScan = 256;

// Negative, zero or positive as the record's beginning sorts before, with or
// after `text` over the text's length, case left out. A record shorter than
// the text sorts before it once its bytes agree.
int comparePrefix(std::string_view record, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (i >= record.size()) return -1;
        unsigned char a = static_cast<unsigned char>(lowerAscii(record[i]));
        unsigned char b = static_cast<unsigned char>(lowerAscii(text[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

auto addressKey(const FtnAddress& a) {
    return std::make_tuple(uint16_t(a.zone), uint16_t(a.net), uint16_t(a.node), uint16_t(a.point));
}

class UserListSource : public NodeSource {
public:
    UserListSource(FilePtr file, size_t recordLength, size_t records, const FtnAddress& reference)
        : file_(std::move(file)), recordLength_(recordLength), records_(records), reference_(reference) {}

    int findName(std::string_view name, NodeEntry& entry) override {
        byAddress_ = false;
        size_t low = 0, high = records_;
        std::string record;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (!readRecord(middle, record)) return -2;
            if (comparePrefix(record, name) < 0) low = middle + 1;
            else high = middle;
        }
        if (low == records_) return last(entry) == 1 ? 0 : -2;
        if (!moveTo(low, entry, record)) return -2;
        return comparePrefix(record, name) == 0 ? 1 : 0;
    }

    int findAddress(const FtnAddress& address, NodeEntry& entry) override {
        if (!makeAddressOrder()) return -2;
        byAddress_ = true;
        const auto wanted = addressKey(address);
        auto above = std::upper_bound(byAddressOrder_.begin(), byAddressOrder_.end(), wanted,
                                      [&](const auto& key, uint32_t r) { return key < addressKey(addresses_[r]); });
        const size_t at = above == byAddressOrder_.begin() ? 0 : size_t(above - byAddressOrder_.begin()) - 1;
        std::string record;
        if (!moveTo(at, entry, record)) return -2;
        return addressKey(entry.address) == wanted ? 1 : 0;
    }

    int first(NodeEntry& entry) override { return step(0, entry); }
    int last(NodeEntry& entry) override { return records_ == 0 ? -2 : step(records_ - 1, entry); }
    int next(NodeEntry& entry) override { return position_ + 1 < records_ ? step(position_ + 1, entry) : -2; }
    int previous(NodeEntry& entry) override { return position_ > 0 ? step(position_ - 1, entry) : -2; }

private:
    int step(size_t position, NodeEntry& entry) {
        std::string record;
        if (position >= records_ || (byAddress_ && !makeAddressOrder())) return -2;
        return moveTo(position, entry, record) ? 1 : -2;
    }

    // The cursor to `position` of the current order; the record's text in `record`.
    bool moveTo(size_t position, NodeEntry& entry, std::string& record) {
        const size_t number = byAddress_ ? byAddressOrder_[position] : position;
        if (!readRecord(number, record)) return false;
        position_ = position;
        entry = entryOf(record);
        return true;
    }

    bool readRecord(size_t number, std::string& record) {
        if (damaged()) return false;
        record.resize(recordLength_);
        if (readFullyAt(fileno(file_.get()), off_t(number * recordLength_), record.data(), recordLength_) !=
            recordLength_) {
            markDamaged();  // the file shrank under us
            return false;
        }
        return true;
    }

    NodeEntry entryOf(std::string_view record) const {
        record = record.substr(0, record.find_first_of("\r\n"));
        record = trimRightView(record);
        NodeEntry entry;
        const size_t blank = record.rfind(' ');
        std::string_view address = blank == std::string_view::npos ? record : record.substr(blank + 1);
        std::string_view name = blank == std::string_view::npos ? std::string_view() : record.substr(0, blank);
        entry.address = parseAddress(address, reference_);
        entry.address.domain.clear();
        entry.sysopName = cutTo(trimRightView(skipBlanks(name)), kSysopNameLimit);
        entry.phone = "n/a";
        return entry;
    }

    bool makeAddressOrder() {
        if (!byAddressOrder_.empty() || records_ == 0) return records_ != 0;
        std::string contents(records_ * recordLength_, '\0');
        if (readFullyAt(fileno(file_.get()), 0, contents.data(), contents.size()) != contents.size()) {
            markDamaged();
            return false;
        }
        addresses_.resize(records_);
        byAddressOrder_.resize(records_);
        for (size_t r = 0; r < records_; ++r) {
            addresses_[r] = entryOf(std::string_view(contents).substr(r * recordLength_, recordLength_)).address;
            byAddressOrder_[r] = uint32_t(r);
        }
        std::stable_sort(byAddressOrder_.begin(), byAddressOrder_.end(),
                         [&](uint32_t a, uint32_t b) { return addressKey(addresses_[a]) < addressKey(addresses_[b]); });
        return true;
    }

    FilePtr file_;
    size_t recordLength_;
    size_t records_;
    FtnAddress reference_;
    bool byAddress_ = false;
    size_t position_ = 0;
    std::vector<FtnAddress> addresses_;     // by record number
    std::vector<uint32_t> byAddressOrder_;  // record numbers in address order
};

}  // namespace

std::unique_ptr<NodeSource> openUserList(const std::string& fileName, const FtnAddress& reference) {
    FilePtr file(openSharedNoCase(fileName, "rb"));
    struct stat st {};
    if (!file || ::fstat(fileno(file.get()), &st) != 0) return nullptr;
    char head[kFirstLineScan];
    const size_t got = readFullyAt(fileno(file.get()), 0, head, sizeof head);
    const std::string_view first(head, got);
    const size_t lineFeed = first.find('\n');
    if (lineFeed == std::string_view::npos) return nullptr;
    const size_t text = lineFeed > 0 && first[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
    if (text < kShortestText || text > kLongestText) return nullptr;
    // The lines end in CR LF; a list written with bare line feeds has records
    // one byte shorter, which the position of the first line feed tells.
    const size_t recordLength = lineFeed + 1;
    const size_t records = size_t(st.st_size) / recordLength;
    if (records > UINT32_MAX) return nullptr;
    return std::make_unique<UserListSource>(std::move(file), recordLength, records, reference);
}
