// FrontDoor: setup.fd (checked by its CRC) and folder.fd in the system directory.

#include "foundation/crc32.h"
#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kSetupSize = 14699;
constexpr size_t kCrcOffset = 14695;
constexpr size_t kFolderSize = 122;
constexpr size_t kOriginTable = 6560;
constexpr size_t kOriginSize = 61;
constexpr size_t kAddressTable = 9976;

constexpr uint32_t kFolderDeleted = 0x20000000;
constexpr uint32_t kFolderSeparator = 0x00000200;
constexpr uint32_t kFolderHudson = 0x10000000;
constexpr uint32_t kFolderJam = 0x01000000;
constexpr uint32_t kFolderNetmail = 0x08000000;
constexpr uint32_t kFolderEchomail = 0x80000000;
constexpr int16_t kFolderGroup = 32;

// Accepts the file only if length, signature, version word and checksum all agree, since every
// later offset depends on this exact layout. The checksum covers all bytes before the stored one
// and is compared without a final inversion.
bool validSetup(const ByteBlock& setup) {
    if (setup.size() != kSetupSize) return false;
    // The text comparison alone would not prove the terminator, so the fifth byte is checked to be
    // zero as well.
    if (setup.text(0, 5) != "Kemo" || setup.u8(4) != 0) return false;
    if (setup.u16(5) != 256) return false;
    return crc32Update(0xFFFFFFFFu, setup.data(), kCrcOffset) == setup.u32(kCrcOffset);
}

}  // namespace

void importFrontDoor(const std::string& directory, ImportContext& context) {
    const std::string setupFile = fileInDirectory(directory, "setup.fd");
    ByteBlock setup;
    // Asks for one byte more than a valid file has, so that a longer file fails the exact size
    // test instead of passing as its first part.
    if (!readBlock(setupFile, 0, kSetupSize + 1, setup)) {
        context.report(MsgCannotRead, {setupFile});
        return;
    }
    if (!validSetup(setup)) {
        context.report(MsgFrontDoorSetup, {});
        return;
    }
    // Addresses are 8 bytes each: number 2 is at 9976 + 16 = 9992.
    auto addressOf = [&](unsigned n) { return setup.address(kAddressTable + 8 * size_t(n)); };
    context.addArea(netmailArea("FrontDoor Netmail Area", importedPath(context, setup.text(9477, 71), true),
                                addressOf(0), true));
    const std::string hudsonDir = importedPath(context, setup.text(8311, 80), true);
    const std::string systemDir = importedPath(context, setup.text(9406, 71), true);

    // The folder list is looked up in the system directory named by the setup, which may differ
    // from the directory passed in. The netmail area has been added by now and stays even if the
    // list is missing.
    const std::string folderFile = fileInDirectory(systemDir, "folder.fd");
    long length = fileLength(folderFile);
    if (length < 0) {
        context.report(MsgCannotRead, {folderFile});
        return;
    }
    // An incomplete record at the end is not read.
    for (long offset = 0; offset + long(kFolderSize) <= length; offset += kFolderSize) {
        ByteBlock rec;
        if (!readBlock(folderFile, size_t(offset), kFolderSize, rec) || rec.size() < kFolderSize) return;
        const uint32_t flags = rec.u32(107);
        if (flags & kFolderDeleted) continue;
        AreaDef area;
        // All folders get the same group, and the state bit marks it as a number, not a letter.
        area.group = kFolderGroup;
        area.state |= StateNumericGroup;
        // A separator has only a text, so it goes into the description, the tag stays empty and no
        // path or type is set. It is counted before it is added.
        if (flags & kFolderSeparator) {
            area.state |= StateSeparator;
            area.description = rec.text(65, 41);
            context.countSeparatorEntry();
            context.addArea(std::move(area));
            continue;
        }
        area.tag = rec.text(65, 41);
        area.board = int16_t(rec.u16(120));
        area.address = addressOf(rec.u8(119));
        const unsigned origin = rec.u8(106);
        // The record holds an index into the origin table of the setup. An empty entry leaves
        // originKind at its default.
        area.originText = setup.text(kOriginTable + origin * kOriginSize, kOriginSize);
        if (!area.originText.empty()) area.originKind = 2;
        int format;
        // The Hudson bit is tested first and wins over the JAM bit; with neither, the folder is in
        // Fido format. Hudson folders share one directory and differ by board number.
        if (flags & kFolderHudson) {
            format = FormatHudson;
            area.path = hudsonDir;
        } else {
            format = (flags & kFolderJam) ? FormatJam : FormatFido;
            area.path = importedPath(context, rec.text(0, 65), true);
        }
        // Netmail wins over echomail, and neither means local. Flags of 0x09000000 give a JAM
        // netmail folder.
        int kind = (flags & kFolderNetmail) ? KindNet : (flags & kFolderEchomail) ? KindEcho : KindLocal;
        area.setType(format, kind);
        context.addArea(std::move(area));
    }
}
