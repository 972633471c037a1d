// GEcho: setup.ge (two layouts told apart by length) and areafile.ge.

#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kOldSetupSize = 4930;
constexpr size_t kNewSetupSize = 5605;
constexpr size_t kOldAddressTable = 32;
constexpr size_t kAddressTable = 5067;
constexpr size_t kOriginTable = 1221;
constexpr size_t kOriginSize = 61;
constexpr size_t kAreaRead = 244;

// The exclude and format bits of the options word. The old layout honours both exclude bits, the
// new one only kOptExclude.
constexpr uint16_t kOptOldExclude = 1u << 2;
constexpr uint16_t kOptExclude = 1u << 4;
constexpr uint16_t kOptOldMsg = 1u << 10;

}  // namespace

void importGEcho(const std::string& directory, ImportContext& context) {
    const std::string setupFile = fileInDirectory(directory, "setup.ge");
    ByteBlock setup;
    if (!readBlock(setupFile, 0, kNewSetupSize, setup) ||
        (setup.size() != kOldSetupSize && setup.size() != kNewSetupSize)) {
        // Only the two known lengths have a layout; anything else is unreadable here.
        context.report(MsgCannotRead, {setupFile});
        return;
    }
    if (setup.u16(0) != 2) {
        context.report(MsgGEchoRevision, {});
        return;
    }
    const bool oldLayout = setup.size() == kOldSetupSize;
    const size_t table = oldLayout ? kOldAddressTable : kAddressTable;
    // The old layout's table has room for numbers 0 to 10 only; a higher number gives an empty
    // address there instead of reading bytes that belong to other settings.
    auto addressOf = [&](unsigned n) {
        return n < 11 || !oldLayout ? setup.address(table + 8 * size_t(n)) : FtnAddress{};
    };

    const std::string areaFile = fileInDirectory(directory, "areafile.ge");
    long length = fileLength(areaFile);
    // Checked before the netmail area is added, so a missing area file leaves nothing imported.
    if (length < 0) {
        context.report(MsgCannotRead, {areaFile});
        return;
    }
    context.addArea(netmailArea("GEcho Netmail Area", importedPath(context, setup.text(665, 53), true),
                                addressOf(0), false));
    const std::string hudsonDir = importedPath(context, setup.text(612, 53), true);

    ByteBlock head;
    if (!readBlock(areaFile, 0, 6, head) || head.size() < 6) return;
    const size_t headSize = head.u16(0);
    // A record is followed by a number of 9-byte entries, both sizes given in the file header: 244
    // bytes and 10 entries make a stride of 334.
    const size_t stride = size_t(head.u16(2)) + 9 * size_t(head.u16(4));
    // A zero stride would divide by zero below, and a header longer than the file would wrap the
    // unsigned subtraction.
    if (stride == 0 || size_t(length) < headSize) return;
    // The division rounds down, so a partial record at the end is not counted.
    const size_t areas = (size_t(length) - headSize) / stride;
    for (size_t i = 0; i < areas; ++i) {
        ByteBlock rec;
        // Reads only the front of the record; the last field used here is the storage byte at 242.
        // The 9-byte entries are passed over by the stride.
        if (!readBlock(areaFile, headSize + i * stride, kAreaRead, rec)) return;
        const uint16_t options = rec.u16(227);
        const uint8_t storage = rec.u8(242);
        // The storage byte counts only in the new layout, where 0 means there is no base to
        // import.
        if (oldLayout ? (options & (kOptOldExclude | kOptExclude)) != 0
                      : (storage == 0 || (options & kOptExclude) != 0))
            continue;
        AreaDef area;
        area.tag = rec.text(0, 51);
        area.description = rec.text(51, 61);
        area.group = rec.u8(226);
        area.address = addressOf(rec.u8(230));
        const std::string recordPath = importedPath(context, rec.text(112, 51), true);
        int format = 0;
        if (oldLayout) {
            // The old layout knows two formats, told apart by one option bit.
            format = (options & kOptOldMsg) ? FormatFido : FormatHudson;
        } else {
            // A storage number above 3 gives format 0; the area is still added, but without a
            // path.
            format = storage == 1 ? FormatHudson : storage == 2 ? FormatFido : storage == 3 ? FormatJam : 0;
        }
        if (format == FormatHudson) {
            area.path = hudsonDir;
            area.board = int16_t(rec.u16(224));
        } else if (format != 0) {
            area.path = recordPath;
        }
        const uint8_t kind = rec.u8(241);
        // Kinds 1 and 4 both count as netmail, 0 is echomail and everything else is local.
        area.setType(format, kind == 0 ? KindEcho : (kind == 1 || kind == 4) ? KindNet : KindLocal);
        const unsigned origin = rec.u8(229);
        // Number 0 means the record carries its own origin text; others index the setup's table,
        // so 2 is read at 1221 + 2 * 61 = 1343.
        area.originText = origin != 0 ? setup.text(kOriginTable + origin * kOriginSize, kOriginSize)
                                      : rec.text(163, 61);
        if (!area.originText.empty()) area.originKind = 2;
        context.addArea(std::move(area));
    }
}
