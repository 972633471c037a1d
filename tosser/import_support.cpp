/*
 * Gives the importers bounded access to binary files. readBlock fills a ByteBlock, whose accessors
 * check offsets against the bytes really read; importedPath and fileInDirectory turn configured
 * names into paths, and finished areas enter the table through ImportContext::addArea. No state is
 * kept between calls: readBlock and fileLength open the file anew each time.
 */
#include "tosser/import_support.h"

#include <cstdio>

#include "config/area_file.h"
#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"

void ImportContext::addArea(AreaDef area) {
    // Group 0 with StateNumericGroup set passes unchanged; without the flag the value must be a
    // writable character.
    if (!(area.state & StateNumericGroup) && !isWritableGroupCharacter(area.group)) area.group = kDefaultGroup;
    storeArea(std::move(area));
}

uint8_t ByteBlock::u8(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }

uint16_t ByteBlock::u16(size_t offset) const {
    // A number that fits only partly counts as outside: at offset 9 of a 10-byte block the result
    // is 0, not the one byte left.
    return offset + 2 <= bytes_.size() ? le::get16(bytes_.data() + offset) : 0;
}

uint32_t ByteBlock::u32(size_t offset) const {
    return offset + 4 <= bytes_.size() ? le::get32(bytes_.data() + offset) : 0;
}

std::string ByteBlock::text(size_t offset, size_t width) const {
    if (offset >= bytes_.size()) return {};
    // The subtraction cannot wrap, since the offset was just found to be below the size.
    if (width > bytes_.size() - offset) width = bytes_.size() - offset;
    return le::getText(bytes_.data() + offset, width);
}

std::string ByteBlock::pascalText(size_t offset, size_t width) const {
    if (offset >= bytes_.size()) return {};
    if (width > bytes_.size() - offset) width = bytes_.size() - offset;
    return le::getLengthPrefixed(bytes_.data() + offset, width);
}

FtnAddress ByteBlock::address(size_t offset) const {
    FtnAddress a;
    a.zone = int16_t(u16(offset));
    a.net = int16_t(u16(offset + 2));
    a.node = int16_t(u16(offset + 4));
    a.point = int16_t(u16(offset + 6));
    return a;
}

bool readBlock(const std::string& file, size_t offset, size_t limit, ByteBlock& block) {
    FilePtr f(openSharedNoCase(file, "rb"));
    if (!f) return false;
    std::vector<uint8_t> bytes(limit);
    size_t got = 0;
    // A failed seek or an offset past the end leaves an empty block but still returns true, so
    // callers that need a full record must check size().
    if (std::fseek(f.get(), long(offset), SEEK_SET) == 0) got = std::fread(bytes.data(), 1, limit, f.get());
    bytes.resize(got);
    block = ByteBlock(std::move(bytes));
    return true;
}

long fileLength(const std::string& file) {
    FilePtr f(openSharedNoCase(file, "rb"));
    return f ? streamLength(f.get()) : -1;
}

std::string importedPath(const ImportContext& context, const std::string& raw, bool stripSeparator) {
    // The mapping sees the path as configured, with its backslashes still in place.
    std::string path = context.mapPath(raw);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (stripSeparator) stripTrailingSeparator(path);
    return path;
}

std::string fileInDirectory(const std::string& directory, const std::string& name) {
    std::string path = joinPath(directory, name);
    std::optional<std::string> found = findFileNoCase(path);
    // Without a match the joined path is returned, so the caller still has a name to report.
    return found ? *found : path;
}

AreaDef netmailArea(const std::string& description, const std::string& path, const FtnAddress& address,
                    bool numericGroup) {
    AreaDef area;
    area.tag = "NETMAIL";
    area.description = description;
    area.path = path;
    area.setType(FormatFido, KindNet);
    area.address = address;
    if (numericGroup) {
        area.group = 0;
        area.state |= StateNumericGroup;
    } else {
        area.group = '0';
    }
    return area;
}
