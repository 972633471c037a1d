// mkmaps: builds readmaps.dat and writmaps.dat for one IBM PC code page from
// the list of character sets, with glibc's iconv.
//
//   mkmaps <charsets.txt> <code page> <output directory>
//
// Reading maps turn a set into the code page, writing maps the code page into
// a set. A character with no counterpart becomes "?"; one that needs two
// characters in the target (iconv's transliteration, for example "ss" for
// U+00DF) gets the two-character form of level-2 maps when its first
// character is 32 or more.

#include <iconv.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/charset/char_maps.h"
#include "foundation/line_reader.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"

namespace {

struct SetEntry {
    std::string name;
    std::string iconvName;
    int level = 2;
};

// One iconv conversion descriptor, closed on destruction.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or false.
    bool convert(const std::string& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
        out.assign(buffer, size_t(outPtr - buffer));
        return true;
    }

private:
    iconv_t cd_;
};

std::string utf32(char32_t ch) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((ch >> (8 * i)) & 0xFF);
    return s;
}

// The Unicode character of one byte of a set; false when the byte is not one.
bool decodeByte(Converter& decoder, unsigned byte, char32_t& ch) {
    std::string out;
    if (!decoder.convert(std::string(1, char(byte)), out) || out.size() != 4) return false;
    ch = char32_t(uint8_t(out[0])) | char32_t(uint8_t(out[1])) << 8 | char32_t(uint8_t(out[2])) << 16 |
         char32_t(uint8_t(out[3])) << 24;
    return true;
}

// The pair for a source byte: its character in the target set, else two
// transliterated characters, else "?".
void makePair(CharMap& map, size_t index, unsigned sourceByte, Converter& decoder, Converter& plain,
              Converter& translit) {
    // Level 2 keeps a character whose pair is (1, "?"); a character without
    // a counterpart must really become "?", so its count is 0 there.
    const uint8_t missingCount = map.level == 1 ? 1 : 0;
    map.setPair(index, missingCount, '?');
    char32_t ch = 0;
    if (!decodeByte(decoder, sourceByte, ch)) return;
    const bool control = ch < 0x20 || ch == 0x7F;
    std::string out;
    if (plain.convert(utf32(ch), out) && out.size() == 1) {
        auto b = uint8_t(out[0]);
        // Only a control character may become a control byte: byte 1 would
        // start a control line in the middle of the text.
        if (!control && (b < 0x20 || b == 0x7F)) return;
        map.setPair(index, 0, b);
        return;
    }
    if (control || !translit.convert(utf32(ch), out)) return;
    if (out.size() == 1 && out[0] != '?' && uint8_t(out[0]) >= 0x20 && uint8_t(out[0]) != 0x7F) {
        map.setPair(index, 0, uint8_t(out[0]));
    } else if (out.size() == 2 && map.level == 2 && uint8_t(out[0]) >= 32 && uint8_t(out[1]) >= 0x20 &&
               out != "??") {
        map.setPair(index, uint8_t(out[0]), uint8_t(out[1]));
    }
}

bool buildMap(const SetEntry& from, const SetEntry& to, int level, CharMap& map) {
    Converter decoder("UTF-32LE", from.iconvName);
    Converter plain(to.iconvName, "UTF-32LE");
    Converter translit(to.iconvName + "//TRANSLIT", "UTF-32LE");
    if (!decoder.ok() || !plain.ok() || !translit.ok()) {
        std::fprintf(stderr, "mkmaps: iconv knows no conversion %s -> %s\n", from.iconvName.c_str(),
                     to.iconvName.c_str());
        return false;
    }
    map.level = int16_t(level);
    const unsigned first = level == 1 ? 0 : 128;
    for (size_t i = 0; i < kMapPairCount; ++i) makePair(map, i, first + unsigned(i), decoder, plain, translit);
    return true;
}

bool readSets(const std::string& path, std::vector<SetEntry>& sets) {
    LineReader reader(path, 255);
    if (!reader.isOpen()) {
        std::fprintf(stderr, "mkmaps: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (reader.next(line)) {
        auto text = stripComment(line);
        if (!text) continue;
        auto words = splitArguments(*text, 3);
        if (words.empty()) continue;
        long level = words.size() == 3 ? parseLong(words[2]) : 0;
        if (words.size() != 3 || (level != 1 && level != 2) || words[0].size() > kMapNameSize) {
            std::fprintf(stderr, "mkmaps: %s line %u: expected name (8 characters), iconv name, level 1 or 2\n",
                         path.c_str(), reader.lineNumber());
            return false;
        }
        sets.push_back({words[0], words[1], int(level)});
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<CharMap>& maps) {
    std::vector<uint8_t> bytes(kMapHeadSize + maps.size() * kMapRecordSize);
    encodeMapHead(bytes.data());
    for (size_t i = 0; i < maps.size(); ++i) encodeMapRecord(maps[i], bytes.data() + kMapHeadSize + i * kMapRecordSize);
    std::string temporary = path + ".new";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");  // the same transliterations on every machine
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkmaps <charsets.txt> <code page> <output directory>\n");
        return 2;
    }
    std::vector<SetEntry> sets;
    if (!readSets(argv[1], sets)) return 1;
    const std::string ownName = std::string("CP") + argv[2];
    const SetEntry* own = nullptr;
    for (const SetEntry& set : sets)
        if (equalsNoCase(set.name, ownName)) own = &set;
    if (!own) {
        std::fprintf(stderr, "mkmaps: %s has no entry %s\n", argv[1], ownName.c_str());
        return 1;
    }
    const SetEntry ownSet{kOwnSetName, own->iconvName, 2};

    std::vector<CharMap> readMaps, writeMaps;
    for (const SetEntry& set : sets) {
        if (&set == own) continue;
        CharMap reading, writing;
        if (!buildMap(set, ownSet, set.level, reading) || !buildMap(ownSet, set, set.level, writing)) return 1;
        reading.sourceName = set.name;
        reading.targetName = kOwnSetName;
        writing.sourceName = kOwnSetName;
        writing.targetName = set.name;
        readMaps.push_back(reading);
        writeMaps.push_back(writing);
    }

    const std::string directory = argv[3];
    if (!makePath(directory)) {
        std::fprintf(stderr, "mkmaps: cannot create %s\n", directory.c_str());
        return 1;
    }
    for (const auto& [name, maps] : {std::pair{kReadMapsName, &readMaps}, std::pair{kWriteMapsName, &writeMaps}}) {
        std::string path = joinPath(directory, name);
        if (!writeFile(path, *maps)) {
            std::fprintf(stderr, "mkmaps: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
