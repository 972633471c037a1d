#pragma once
// Pieces every importer of a tosser's binary files shares: bounded reads of
// whole files, field access that never leaves the bytes read, DOS paths made
// usable here, and the netmail area each importer adds first.

#include <cstdint>
#include <string>
#include <vector>

#include "tosser/import_context.h"

// A block of bytes read from a file; fields outside it read as zero / empty,
// so a short or damaged record can never be read past its end.
class ByteBlock {
public:
    ByteBlock() = default;
    explicit ByteBlock(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t size() const { return bytes_.size(); }
    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    // NUL-terminated text in a field of `width` bytes (cut at the field).
    std::string text(size_t offset, size_t width) const;
    // Length-prefixed text in a field of `width` bytes (length byte included).
    std::string pascalText(size_t offset, size_t width) const;
    // zone, net, node, point as four 16-bit numbers.
    FtnAddress address(size_t offset) const;
    const uint8_t* data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
};

// Reads at most `limit` bytes from offset; what the file has, possibly fewer.
// False when the file cannot be opened.
bool readBlock(const std::string& file, size_t offset, size_t limit, ByteBlock& block);
// Length of a file, -1 when it cannot be opened.
long fileLength(const std::string& file);

// A path read from a DOS-era configuration: MAPPATH first, then "\" becomes "/".
std::string importedPath(const ImportContext& context, const std::string& raw, bool stripSeparator);
// A file inside a tosser directory, found without regard to case.
std::string fileInDirectory(const std::string& directory, const std::string& name);

// The NETMAIL area every binary importer adds before its areas.
AreaDef netmailArea(const std::string& description, const std::string& path, const FtnAddress& address,
                    bool numericGroup);
