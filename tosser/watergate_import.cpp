// WaterGate: wtrcfg.tdb and areabase.tdb, both with a length-prefixed signature.

#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

// Both files start with a head of this size. The configuration offsets below count from the end of
// the head, not from the start of the file.
constexpr size_t kHeadSize = 26;
constexpr size_t kConfigSize = 6062;
constexpr size_t kAreaSize = 501;
constexpr size_t kAddressTable = 296;
constexpr size_t kAddressEntry = 34;
// Three entries of 62 bytes fill the configuration to its end: 5876 + 186 = 6062.
constexpr size_t kOriginTable = 5876;
constexpr size_t kOriginSize = 62;

// Storage 0 and 4 also give 0, but importWaterGate skips area records with those values before
// asking.
int formatOf(uint8_t storage) {
    switch (storage) {
        case 1: return FormatFido;
        case 2: return FormatSquish;
        case 3: return FormatJam;
        default: return 0;
    }
}

FtnAddress tableEntry(const ByteBlock& config, unsigned n) {
    size_t at = kAddressTable + size_t(n) * kAddressEntry;
    // The table has 100 entries, counted from 0; a number beyond them gives an empty address
    // instead of bytes from the fields that follow.
    if (n >= 100) return FtnAddress{};
    FtnAddress a = config.address(at);
    // The domain follows the four 16-bit numbers and fills the entry: 8 + 26 = 34 bytes.
    a.domain = config.pascalText(at + 8, 26).substr(0, kDomainLimit);
    return a;
}

}  // namespace

void importWaterGate(const std::string& directory, ImportContext& context) {
    const std::string configFile = fileInDirectory(directory, "wtrcfg.tdb");
    ByteBlock whole;
    if (!readBlock(configFile, 0, kHeadSize + kConfigSize, whole)) {
        context.report(MsgCannotRead, {configFile});
        return;
    }
    // The size is checked together with the signature, so the fixed configuration offsets used
    // later lie inside the file.
    if (whole.size() < kHeadSize + kConfigSize || whole.pascalText(0, kHeadSize) != "WtrGate Config 22") {
        context.report(MsgWaterGateSignature, {});
        return;
    }
    // Read again from behind the head, so that offsets count from 0.
    ByteBlock config;
    readBlock(configFile, kHeadSize, kConfigSize, config);
    // The area base is looked for in the directory named by the configuration, which need not be
    // the one passed in.
    const std::string areaDir = importedPath(context, config.pascalText(0, 80), true);
    const std::string origins[3] = {"", config.pascalText(kOriginTable + kOriginSize, kOriginSize),
                                    config.pascalText(kOriginTable + 2 * kOriginSize, kOriginSize)};

    AreaDef netmail = netmailArea("WaterGate Netmail Area", importedPath(context, config.pascalText(5605, 80), true),
                                  tableEntry(config, 0), true);
    // netmailArea sets the Fido format; the storage byte in front of the path replaces it with the
    // configured one.
    netmail.setType(formatOf(config.u8(5604)), KindNet);
    context.addArea(std::move(netmail));

    const std::string areaFile = fileInDirectory(areaDir, "areabase.tdb");
    ByteBlock head;
    if (!readBlock(areaFile, 0, kHeadSize, head)) {
        context.report(MsgCannotRead, {areaFile});
        return;
    }
    if (head.pascalText(0, kHeadSize) != "WtrGate AreaBase 07") {
        context.report(MsgWaterGateSignature, {});
        return;
    }
    long length = fileLength(areaFile);
    // Only whole records count: 1100 bytes hold (1100 - 26) / 501 = 2 records, and the 72 bytes
    // left over are ignored.
    const long records = length > long(kHeadSize) ? (length - long(kHeadSize)) / long(kAreaSize) : 0;
    for (long i = 0; i < records; ++i) {
        ByteBlock rec;
        if (!readBlock(areaFile, kHeadSize + size_t(i) * kAreaSize, kAreaSize, rec) || rec.size() < kAreaSize) {
            context.report(MsgCannotRead, {areaFile});
            return;
        }
        const uint8_t storage = rec.u8(282);
        if (rec.u8(0) != 0 || storage == 0 || storage == 4) continue;
        AreaDef area;
        area.tag = rec.pascalText(63, 61);
        area.description = rec.pascalText(124, 61);
        area.path = importedPath(context, rec.pascalText(283, 80), true);
        const uint8_t kind = rec.u8(1);
        area.setType(formatOf(storage), kind == 0 ? KindEcho : kind == 1 ? KindNet : kind == 2 ? KindLocal
                                                              : kind == 3 ? KindNews : 0);
        // Records count addresses from 1, with 0 for none, while tableEntry counts from 0.
        const unsigned addressNumber = rec.u8(203);
        area.address = addressNumber > 0 ? tableEntry(config, addressNumber - 1) : FtnAddress{};
        area.address.domain.clear();  // areas take zone, net, node and point only
        area.state |= StateNumericGroup;
        for (int bit = 0; bit < 128; ++bit) {
            // Groups are a set of 128 bits, of which the lowest one set becomes the area's single
            // group. Bit 2 of byte 186 is bit 10 and gives group 11; with no bit set the group is
            // left as it was.
            if (rec.u8(185 + bit / 8) & (1u << (bit % 8))) {
                area.group = int16_t(bit + 1);
                break;
            }
        }
        const unsigned origin = rec.u8(219);
        // 1 and 2 choose a shared origin from the configuration, 0 the record's own text; other
        // values give no origin.
        area.originText = origin == 1 || origin == 2 ? origins[origin]
                          : origin == 0              ? rec.pascalText(220, 62)
                                                     : std::string();
        if (!area.originText.empty()) area.originKind = 2;
        context.addArea(std::move(area));
    }
}
