#pragma once
// Small map files and messages for the character-set tests.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "config/charset/char_maps.h"
#include "tests/support/scratch_dir.h"

namespace charset_test {

using test_support::ScratchDir;
using test_support::writeFile;

// An identity map: level 1 maps 0..127 to themselves, level 2 keeps 128..255 ((1, "?")).
inline CharMap identityMap(int level, std::string source, std::string target) {
    CharMap map;
    map.level = int16_t(level);
    map.sourceName = std::move(source);
    map.targetName = std::move(target);
    for (size_t i = 0; i < kMapPairCount; ++i) {
        if (level == 1) map.setPair(i, 0, uint8_t(i));
        else map.setPair(i, 1, '?');
    }
    return map;
}

inline std::string fileImage(const std::vector<CharMap>& maps, const char* headName = kOwnSetName) {
    std::string image(kMapHeadSize + maps.size() * kMapRecordSize, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(image.data());
    encodeMapHead(bytes);
    image.replace(kMapHeadNameOffset, 5, headName, 5);
    for (size_t i = 0; i < maps.size(); ++i) encodeMapRecord(maps[i], bytes + kMapHeadSize + i * kMapRecordSize);
    return image;
}

struct Line {
    std::string text;
};

// What the translation functions see of a message header.
struct Message {
    std::string from;
    std::string to;
    std::string subject;
    std::list<Line> bodyLines;
};

}  // namespace charset_test
