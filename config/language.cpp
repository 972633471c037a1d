/*
 * Reads, checks and writes the language file, whose fixed header holds the colours and whose body
 * holds the texts. At start-up loadLanguage picks a path, and readLanguage builds the texts aside
 * and hands them over, with the colours, once the checksum matches. The path it returns is what
 * saveColours later patches in place, while saveColoursCopy produces a whole new file. The
 * checksum covers the stamp and the text bytes but not the colours, so colours can change without
 * recomputing it. Reading and buildLanguageFile must agree on that coverage.
 */
#include "config/language.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/crc32.h"
#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"

// A number is rejected when it is negative, past the end or marked absent, so callers must handle
// nullptr. The pointer belongs to the stored string and stops being valid once the texts are
// replaced or cleared.
const char* LanguageTexts::text(int number) const {
    if (number < 0 || size_t(number) >= texts_.size() || !present_[size_t(number)]) return nullptr;
    return texts_[size_t(number)].c_str();
}

void LanguageTexts::append(std::string_view text) {
    // A NUL inside a text would cut it short anyway; keep what precedes it.
    size_t nul = text.find('\0');
    // With no NUL, find gives npos and substr keeps the whole text.
    texts_.emplace_back(text.substr(0, nul));
    // Absent texts still take a place in both vectors, which must stay the same length so that
    // later texts keep their numbers.
    present_.push_back(!text.empty());
}

LanguageStatus readLanguage(FILE* file, LanguageTexts& texts, ColourTable& colours) {
    if (!file) return LanguageStatus::OpenFailed;
    uint8_t header[kLanguageHeaderSize];
    // A file shorter than the header and one of another revision both end up as BadHeader.
    if (std::fread(header, 1, sizeof header, file) != sizeof header ||
        le::getS16(header + 8) != kLanguageRevision)
        return LanguageStatus::BadHeader;

    // The checksum starts with the four stamp bytes and then runs on through the texts, in the
    // same order as in buildLanguageFile.
    uint32_t crc = crc32Update(0xFFFFFFFFu, header + kLanguageStampOffset, 4);
    // Texts are collected in a local object so that a bad checksum leaves the caller's texts as
    // they were.
    LanguageTexts loaded;
    for (;;) {
        int length = std::fgetc(file);
        // EOF has to be tested before the casts below, since it is negative and would become a
        // huge size. Real lengths are 0 to 255, so the buffer holds any text.
        if (length == EOF) break;
        char buffer[256];
        // A text cut off by the end of the file is dropped and left out of the checksum, so the
        // comparison after the loop decides whether the file is accepted.
        if (std::fread(buffer, 1, size_t(length), file) != size_t(length)) break;
        // The length byte itself is not part of the checksum. A length of 0 adds nothing here but
        // still appends an absent text.
        crc = crc32Update(crc, buffer, size_t(length));
        loaded.append(std::string_view(buffer, size_t(length)));
    }
    if (crc != le::get32(header + kLanguageCrcOffset)) return LanguageStatus::BadCrc;

    // Entry 0 has no byte in the file, hence the shift by one: slot 1 is read from offset 10 and
    // slot 128 from offset 137, just before the stamp.
    for (int slot = 1; slot < kColourSlotCount; ++slot)
        colours.set(slot, header[kLanguageColourOffset + size_t(slot) - 1]);
    texts = std::move(loaded);
    return LanguageStatus::Ok;
}

LanguageStatus readLanguageFile(const std::string& path, LanguageTexts& texts, ColourTable& colours) {
    // Read-write as the file is also where the colours are saved; a file the
    // user may not write (an installed copy) is still read.
    FilePtr file(openShared(path, "r+b"));
    if (!file) file.reset(openShared(path, "rb"));
    if (!file) return LanguageStatus::OpenFailed;
    return readLanguage(file.get(), texts, colours);
}

std::string languageFilePath(const std::string& homeDirectory) {
    char cwd[PATH_MAX];
    // When the current directory can't be determined, the home directory is used without a further
    // check that the file exists.
    if (::getcwd(cwd, sizeof cwd)) {
        std::string here = std::string(cwd) + "/" + kLanguageFileName;
        if (fileExists(here)) return here;
    }
    return homeDirectory + "/" + kLanguageFileName;
}

std::string loadLanguage(const std::string& homeDirectory, LanguageTexts& texts, ColourTable& colours) {
    std::string path = languageFilePath(homeDirectory);
    // Ok is the one case that returns; the others print their message and fall out of the switch
    // to the exit.
    switch (readLanguageFile(path, texts, colours)) {
    case LanguageStatus::Ok:
        return path;
    case LanguageStatus::OpenFailed:
        std::printf("Error opening language file %s.\n", path.c_str());
        break;
    case LanguageStatus::BadHeader:
        std::printf("Invalid language file. (required rev0.%u)\n", unsigned(kLanguageRevision));
        break;
    case LanguageStatus::BadCrc:
        std::printf("CRC-error while reading language file.\n");
        break;
    }
    std::fflush(stdout);
    std::exit(1);
}

namespace {

void putColours(uint8_t* header, const ColourTable& colours) {
    for (int slot = 1; slot < kColourSlotCount; ++slot)
        header[kLanguageColourOffset + size_t(slot) - 1] = colours[slot];
}

}  // namespace

bool saveColours(const std::string& path, const ColourTable& colours) {
    // This mode neither creates nor truncates the file, so the texts after the header stay in
    // place.
    FilePtr file(openShared(path, "r+b"));
    if (!file) return false;
    uint8_t header[kLanguageHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
    // The header is read first so that its other fields, checksum included, are written back
    // unchanged.
    putColours(header, colours);
    // Besides returning to the start, the seek is required by the C library between reading and
    // writing on the same stream.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return false;
    // Buffered bytes may reach the disk only now, so a full disk can show up here rather than in
    // fwrite.
    return std::fflush(file.get()) == 0;
}

bool saveColoursCopy(const std::string& source, const std::string& copy, const ColourTable& colours) {
    std::string bytes;
    {
        // The inner block closes the source before anything is written, so source and copy may
        // name the same file.
        FilePtr in(openShared(source, "rb"));
        if (!in) return false;
        char buffer[8192];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) bytes.append(buffer, n);
        // The size check guarantees that putColours below stays within the buffer.
        if (std::ferror(in.get()) || bytes.size() < kLanguageHeaderSize) return false;
    }
    // The colours are outside the CRC, so the copy stays a valid file.
    putColours(reinterpret_cast<uint8_t*>(bytes.data()), colours);
    // The new content goes to a temporary name beside the target, so a failed write doesn't touch
    // the existing copy.
    const std::string temporary = copy + ".tmp";
    bool ok = false;
    if (FILE* out = std::fopen(temporary.c_str(), "wb")) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose stands first so that it runs even after a failed write; its own result counts
        // because it flushes.
        ok = std::fclose(out) == 0 && ok;
    }
    if (ok) ok = std::rename(temporary.c_str(), copy.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

std::string buildLanguageFile(const std::vector<std::string>& texts, const ColourTable& colours,
                              uint32_t stamp) {
    uint8_t header[kLanguageHeaderSize] = {};
    std::memcpy(header, "LECTLNG", 7);
    le::put16(header + 8, uint16_t(kLanguageRevision));
    putColours(header, colours);
    le::put32(header + kLanguageStampOffset, stamp);

    uint32_t crc = crc32Update(0xFFFFFFFFu, header + kLanguageStampOffset, 4);
    std::string body;
    for (const std::string& t : texts) {
        // The length must fit one byte, so a text of 300 bytes is stored as its first 255, and the
        // checksum takes the same 255.
        size_t n = t.size() > 255 ? 255 : t.size();
        body.push_back(char(n));
        body.append(t, 0, n);
        crc = crc32Update(crc, t.data(), n);
    }
    // The checksum lies outside the bytes it covers, so it can be filled in last.
    le::put32(header + kLanguageCrcOffset, crc);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + body;
}
