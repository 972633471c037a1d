// IMail: imail.cf in the layout of its version letter, and imail.ar.

#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

// Byte positions that differ between configuration versions. The fields up to hudsonDir refer to
// imail.cf; recordSize and the offsets after it describe one record of imail.ar. The constants
// below fill the struct by position, so a field moved here must move there too.
struct IMailLayout {
    size_t configSize;
    size_t addressTable;
    size_t netmailAddress;
    size_t netmailDir;
    size_t hudsonDir;
    size_t recordSize;
    // Area record offsets.
    size_t group;
    size_t addressNumber;
    size_t baseType;
    size_t board;
    size_t path;
    size_t options;
};

constexpr IMailLayout kLayoutK{12632, 33, 41, 9001, 9401, 2228, 176, 177, 228, 229, 230, 310};
constexpr IMailLayout kLayoutU{12369, 39, 47, 8997, 9557, 4608, 190, 191, 242, 243, 244, 324};
constexpr IMailLayout kLayoutW{12800, 39, 47, 8997, 9557, 4608, 190, 191, 242, 243, 244, 324};

// Byte 0 must be 1 and byte 1 one of the known letters; anything else gives nullptr, which
// importIMail reports as an unsupported version.
const IMailLayout* layoutOf(const ByteBlock& mark) {
    if (mark.size() < 2 || mark.u8(0) != 1) return nullptr;
    switch (mark.u8(1)) {
        case 'K': return &kLayoutK;
        case 'U': return &kLayoutU;
        case 'W': return &kLayoutW;
        default: return nullptr;
    }
}

int kindOf(uint8_t baseType) {
    int8_t high = int8_t(baseType);
    // As signed numbers 0x80 to 0x8F are -128 to -113, while 0x90 is -112 and falls through to the
    // next test.
    if (high < -112) return KindEcho;               // 0x80 .. 0x8F
    if (baseType >= 0x90 && baseType <= 0x9F) return KindLocal;
    if (baseType >= 0xA0 && baseType <= 0xAF) return KindNet;
    return 0;
}

}  // namespace

void importIMail(const std::string& directory, ImportContext& context) {
    const std::string configFile = fileInDirectory(directory, "imail.cf");
    ByteBlock mark;
    // Two bytes are read first because the size to demand of the whole file depends on the version
    // letter.
    if (!readBlock(configFile, 0, 2, mark) || mark.size() < 2) {
        context.report(MsgCannotRead, {configFile});
        return;
    }
    const IMailLayout* layout = layoutOf(mark);
    if (!layout) {
        context.report(MsgIMailVersion, {});
        return;
    }
    ByteBlock config;
    // A shorter file is refused, so the fixed offsets used below lie inside the block.
    if (!readBlock(configFile, 0, layout->configSize, config) || config.size() < layout->configSize) {
        context.report(MsgCannotRead, {configFile});
        return;
    }
    // Added before imail.ar is opened, so the netmail area is kept even when the area file cannot
    // be read.
    context.addArea(netmailArea("IMAIL Netmail Area", importedPath(context, config.text(layout->netmailDir, 80), true),
                                config.address(layout->netmailAddress), true));
    const std::string hudsonDir = importedPath(context, config.text(layout->hudsonDir, 80), true);

    const std::string areaFile = fileInDirectory(directory, "imail.ar");
    long length = fileLength(areaFile);
    if (length < 0) {
        context.report(MsgCannotRead, {areaFile});
        return;
    }
    // A last record counts if it reaches its options byte. In layout K that takes 311 bytes; the
    // path ends at 309, so the fields used here are complete even if the rest is cut off.
    for (long offset = 0; offset + long(layout->options) < length; offset += long(layout->recordSize)) {
        ByteBlock rec;
        if (!readBlock(areaFile, size_t(offset), layout->recordSize, rec)) return;
        const uint8_t baseType = rec.u8(layout->baseType);
        if ((baseType & 0x0F) == 15 || (rec.u8(layout->options) & 0x20)) continue;
        AreaDef area;
        area.tag = rec.text(0, 51);
        area.description = rec.text(51, 61);
        area.originText = rec.text(112, 64);
        if (!area.originText.empty()) area.originKind = 2;
        // The group is a plain number here. The flag keeps addArea from testing it as a character
        // and putting the default group in its place.
        area.group = rec.u8(layout->group);
        area.state |= StateNumericGroup;
        // Table entries are 8 bytes and counted from 0: in layout K number 3 is read at 33 + 24 =
        // 57.
        area.address = config.address(layout->addressTable + 8 * size_t(rec.u8(layout->addressNumber)));
        int format = 0;
        switch (baseType & 0x0F) {
            case 1: format = FormatFido; break;
            case 2: format = FormatSquish; break;
            case 3: format = FormatHudson; break;
            case 4: format = FormatJam; break;
            default: break;
        }
        // Hudson areas share one directory and differ by board number. An unknown base leaves
        // format 0, and the area is added without a path.
        if (format == FormatHudson) {
            area.path = hudsonDir;
            area.board = rec.u8(layout->board);
        } else if (format != 0) {
            area.path = importedPath(context, rec.text(layout->path, 80), true);
        }
        area.setType(format, kindOf(baseType));
        context.addArea(std::move(area));
    }
}
