// Feeds arbitrary bytes to one binary importer as its main file (and, for the
// directory importers, as every file they read), built once per importer.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/crc32.h"
#include "foundation/little_endian.h"
#include "fuzz/support/fuzz_support.h"
#include "tosser/area_file.h"

namespace {

class SinkContext : public ImportContext {
public:
    void storeArea(AreaDef area) override { last = std::move(area); }
    AreaDef* findArea(const std::string&) override { return nullptr; }
    void report(int, const std::vector<std::string>&) override {}
    void reportBadLine(const std::string&, const std::string&, unsigned) override {}
    std::string mapPath(const std::string& path) const override { return path; }
    std::string hudsonPath() const override { return "/tmp"; }
    std::optional<FtnAddress> firstAka() const override { return std::nullopt; }
    FtnAddress matchAka(const FtnAddress&, const FtnAddress& fallback) const override { return fallback; }
    void countSeparatorEntry() override {}
    AreaDef last;
};

const std::string& scratch() { return fuzz::scratchDir("lectern-fuzz-tosser"); }

void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    fuzz::writeInput(scratch() + "/" + name, bytes.data(), bytes.size());
}

// FrontDoor and WaterGate check their setup (CRC, signatures) before reading
// any area, so the raw input would never get past that check. For them the
// input becomes the area file and, with the checked fields put right and the
// area directory pointing here, the setup as well. The area file is padded with
// zeros to whole records, so that even the short inputs of a brief run reach
// the record fields.
std::vector<uint8_t> wholeRecords(const uint8_t* data, size_t size, size_t record) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize((size / record + 1) * record, 0);
    return bytes;
}

bool writeCheckedSetup(const uint8_t* data, size_t size) {
    const size_t inputHead = size < 14699 ? size : 14699;
    std::vector<uint8_t> setup(data, data + inputHead);
#if defined(FUZZ_FRONTDOOR)
    setup.resize(14699, 0);
    le::putText(setup.data(), 5, "Kemo");
    le::put16(setup.data() + 5, 256);
    le::putText(setup.data() + 9406, 71, scratch());
    le::put32(setup.data() + 14695, crc32Update(0xFFFFFFFFu, setup.data(), 14695));
    writeBytes("setup.fd", setup);
    writeBytes("folder.fd", wholeRecords(data, size, 122));
    return true;
#elif defined(FUZZ_WATERGATE)
    constexpr size_t kHead = 26, kConfig = 6062;
    auto withSignature = [](const std::string& signature, const uint8_t* body, size_t length) {
        std::vector<uint8_t> file(kHead, 0);
        file[0] = uint8_t(signature.size());
        std::copy(signature.begin(), signature.end(), file.begin() + 1);
        file.insert(file.end(), body, body + length);
        return file;
    };
    setup.resize(kConfig, 0);
    const std::string dir = scratch().substr(0, 79);
    setup[0] = uint8_t(dir.size());
    std::copy(dir.begin(), dir.end(), setup.begin() + 1);
    writeBytes("wtrcfg.tdb", withSignature("WtrGate Config 22", setup.data(), setup.size()));
    const std::vector<uint8_t> records = wholeRecords(data, size, 501);
    writeBytes("areabase.tdb", withSignature("WtrGate AreaBase 07", records.data(), records.size()));
    return true;
#else
    (void)setup;
    return false;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SinkContext context;
    const char* names[] = {"fastecho.cfg", "fmail.cfg", "fmail.ar", "setup.fd", "folder.fd", "setup.ge",
                           "areafile.ge", "imail.cf", "imail.ar", "wtrcfg.tdb", "areabase.tdb"};
    if (!writeCheckedSetup(data, size))
        for (const char* n : names) fuzz::writeInput(scratch() + "/" + n, data, size);
    const std::string dir = scratch();
    IMPORTER_CALL;
    return 0;
}
