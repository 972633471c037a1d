// FastEcho: one binary configuration file with extension blocks.

#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kMainSize = 4644;
constexpr uint16_t kRevision = 6;
constexpr size_t kAreaSize = 190;
constexpr size_t kAddressSize = 42;
constexpr size_t kOriginSize = 62;
constexpr uint16_t kBlockAddresses = 7;
constexpr uint16_t kBlockOrigins = 8;

// Position matters in both lists: area records refer to addresses and origins by index.
struct Extensions {
    std::vector<FtnAddress> addresses;
    std::vector<std::string> origins;
};

// Walks a chain of blocks, each with a 2-byte type and a 4-byte size ahead of its data. Unknown
// types are stepped over by their size. The counts come from the main header, because the blocks
// themselves carry only a byte size.
Extensions readExtensions(const ByteBlock& blocks, unsigned addressCount, unsigned originCount) {
    Extensions ext;
    size_t at = 0;
    while (at + 6 <= blocks.size()) {
        uint16_t type = blocks.u16(at);
        uint32_t size = blocks.u32(at + 2);
        size_t data = at + 6;
        if (type == kBlockAddresses) {
            // Both limits apply: a block of 100 bytes yields two addresses of 42 bytes even when
            // the header promises five.
            for (unsigned i = 0; i < addressCount && (i + 1) * kAddressSize <= size; ++i) {
                FtnAddress a = blocks.address(data + i * kAddressSize);
                // The first 8 bytes of an entry are the numeric address; the remaining 34 hold the
                // domain, cut to the limit.
                a.domain = blocks.text(data + i * kAddressSize + 8, kAddressSize - 8).substr(0, kDomainLimit);
                ext.addresses.push_back(a);
            }
        } else if (type == kBlockOrigins) {
            for (unsigned i = 0; i < originCount && (i + 1) * kOriginSize <= size; ++i)
                ext.origins.push_back(blocks.text(data + i * kOriginSize, kOriginSize));
        }
        // The loop condition guarantees data <= blocks.size(), so this subtraction cannot wrap,
        // and comparing this way avoids overflow from a huge size.
        if (size > blocks.size() - data) break;  // a block running past the extension area
        at = data + size;
    }
    return ext;
}

}  // namespace

void importFastEcho(const std::string& file, ImportContext& context) {
    ByteBlock main;
    if (!readBlock(file, 0, kMainSize, main) || main.size() < kMainSize || main.u16(0) != kRevision) {
        // The revision message is added only when a full header was read; a file that is too short
        // gets just the cannot-read message.
        if (main.size() >= kMainSize) context.report(MsgFastEchoRevision, {});
        context.report(MsgCannotRead, {file});
        return;
    }
    const unsigned nodeCount = main.u16(6);
    const unsigned areaCount = main.u16(8);
    const uint16_t nodeSize = main.u16(4638);
    const uint32_t extensionSize = main.u32(4640);

    long length = fileLength(file);
    ByteBlock blocks;
    // A failed length (negative) or a file with nothing after the header gives 0, so the size
    // claimed by the header never asks for more than the file has.
    size_t available = length > long(kMainSize) ? size_t(length) - kMainSize : 0;
    readBlock(file, kMainSize, extensionSize < available ? extensionSize : available, blocks);
    Extensions ext = readExtensions(blocks, main.u8(3250), main.u8(3817));
    // An index past the list gives an empty address, so an area with a bad index is still
    // imported.
    auto addressOf = [&](size_t n) { return n < ext.addresses.size() ? ext.addresses[n] : FtnAddress{}; };

    context.addArea(netmailArea("FastEcho Netmail Area", importedPath(context, main.text(12, 56), true),
                                addressOf(0), false));
    const std::string hudsonDir = importedPath(context, main.text(68, 80), true);

    // Header, extensions, node records and area records follow each other. With 100 extension
    // bytes and two nodes of 50 bytes the areas start at 4644 + 100 + 100 = 4844. The sum is done
    // in 64 bits because the sizes come from the file.
    const uint64_t areasAt = uint64_t(kMainSize) + extensionSize + uint64_t(nodeCount) * nodeSize;
    for (unsigned i = 0; i < areaCount; ++i) {
        ByteBlock rec;
        uint64_t offset = areasAt + uint64_t(i) * kAreaSize;
        // The first record that does not fit ends the import; areas added before it stay.
        if (length < 0 || offset + kAreaSize > uint64_t(length) ||
            !readBlock(file, size_t(offset), kAreaSize, rec) || rec.size() < kAreaSize) {
            context.report(MsgCannotRead, {file});
            return;
        }
        const uint16_t flags = rec.u16(62);
        const int storage = flags & 0x0F;
        const int kindCode = (flags >> 4) & 0x0F;
        // One word packs three fields. For 0x0213 storage is 3 (JAM), kindCode is 1 (netmail) and
        // origin is 2, the third origin in the list.
        const unsigned origin = (flags >> 8) & 0x1F;
        if (storage == 7) continue;
        AreaDef area;
        area.tag = rec.text(0, 52);
        area.description = rec.text(138, kAreaSize - 138);
        area.address = addressOf(rec.u8(60));
        const unsigned group = rec.u8(61);
        // 0 to 25 become 'A' to 'Z'; higher numbers continue from 49, so 26 gives 49 and 27 gives
        // 50.
        area.group = int16_t(group <= 25 ? 'A' + group : group + 23);
        int format = 0;
        switch (storage) {
            case 0:
                format = FormatHudson;
                area.path = hudsonDir;
                area.board = int16_t(rec.u16(52));
                break;
            case 1: format = FormatFido; break;
            case 2: format = FormatSquish; break;
            case 3: format = FormatJam; break;
            default: break;
        }
        if (format == FormatFido || format == FormatSquish || format == FormatJam)
            area.path = importedPath(context, rec.text(82, 56), true);
        area.setType(format, kindCode == 0 ? KindEcho : kindCode == 1 ? KindNet : KindLocal);
        // An index without a matching origin leaves the area's origin fields at their defaults.
        if (origin < ext.origins.size()) {
            area.originText = ext.origins[origin];
            area.originKind = 2;
        }
        context.addArea(std::move(area));
    }
}
