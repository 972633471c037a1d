// FMail: fmail.cfg (directories, addresses) and fmail.ar (areas).

#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kConfigSize = 18654;
constexpr size_t kAddressTable = 18014;
constexpr size_t kAddressEntry = 10;
constexpr size_t kAreaHead = 50;
constexpr size_t kAreaSize = 1028;

// Entries are 10 bytes apart but only 8 are read. Entry 63 starts at 18644 and is the last that
// fits in the 18654 bytes; any higher index gives an empty address.
FtnAddress tableEntry(const ByteBlock& config, unsigned n) {
    size_t at = kAddressTable + size_t(n) * kAddressEntry;
    return at + 8 <= config.size() ? config.address(at) : FtnAddress{};
}

}  // namespace

void importFMail(const std::string& directory, ImportContext& context) {
    ByteBlock config;
    // A missing or short fmail.cfg ends the import without a message.
    if (!readBlock(fileInDirectory(directory, "fmail.cfg"), 0, kConfigSize, config) ||
        config.size() < kConfigSize)
        return;
    context.addArea(netmailArea("FMail Netmail Area", importedPath(context, config.text(568, 48), true),
                                tableEntry(config, 0), false));
    const std::string hudsonDir = importedPath(context, config.text(520, 48), true);

    const std::string areaFile = fileInDirectory(directory, "fmail.ar");
    long length = fileLength(areaFile);
    if (length < 0) return;
    // Only whole records are read: a length of 50 + 2 * 1028 + 100 gives two areas and the last
    // 100 bytes are ignored.
    for (long offset = kAreaHead; offset + long(kAreaSize) <= length; offset += kAreaSize) {
        ByteBlock rec;
        if (!readBlock(areaFile, size_t(offset), kAreaSize, rec) || rec.size() < kAreaSize) return;
        const uint16_t board = rec.u16(174);
        const std::string jamPath = rec.text(113, 61);
        if (board == 0 && jamPath.empty()) continue;  // passthrough: no local base
        AreaDef area;
        area.tag = rec.text(4, 51);
        area.description = rec.text(55, 52);
        // A board number takes precedence over a JAM path when both are filled in.
        if (board != 0) {
            area.path = hudsonDir;
            area.board = int16_t(board);
            area.setType(FormatHudson, 0);
        } else {
            area.path = importedPath(context, jamPath, true);
            area.setType(FormatJam, 0);
        }
        // The format was set just above with a placeholder kind; it is read back here so that only
        // the kind changes.
        area.setType(area.format(), (rec.u8(107) & 1) ? KindLocal : KindEcho);
        area.address = tableEntry(config, rec.u16(235));
        // One bit per group, but an area has a single group, so the lowest bit wins: 0x0C gives
        // 'C'. With none of the 26 bits set the default group stays.
        const uint32_t groups = rec.u32(237);
        for (int bit = 0; bit < 26; ++bit) {
            if (groups & (1u << bit)) {
                area.group = int16_t('A' + bit);
                break;
            }
        }
        std::string origin = rec.text(176, 59);
        // An area without an origin of its own keeps the default originKind.
        if (!origin.empty()) {
            area.originText = origin;
            area.originKind = 2;
        }
        context.addArea(std::move(area));
    }
}
