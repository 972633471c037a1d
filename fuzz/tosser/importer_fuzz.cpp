// Feeds arbitrary bytes to one binary importer as its main file (and, for the
// directory importers, as every file they read), built once per importer.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "tosser/area_file.h"

namespace {

class SinkContext : public ImportContext {
public:
    void addArea(AreaDef area) override { last = std::move(area); }
    AreaDef* findArea(const std::string&) override { return nullptr; }
    void report(int, const std::vector<std::string>&) override {}
    std::string mapPath(const std::string& path) const override { return path; }
    std::string hudsonPath() const override { return "/tmp"; }
    std::optional<FtnAddress> firstAka() const override { return std::nullopt; }
    FtnAddress matchAka(const FtnAddress&, const FtnAddress& fallback) const override { return fallback; }
    void countSeparatorEntry() override {}
    AreaDef last;
};

const std::string& scratch() { return fuzz::scratchDir("lectern-fuzz-tosser"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SinkContext context;
    const char* names[] = {"fastecho.cfg", "fmail.cfg", "fmail.ar", "setup.fd", "folder.fd", "setup.ge",
                           "areafile.ge", "imail.cf", "imail.ar", "wtrcfg.tdb", "areabase.tdb"};
    for (const char* n : names) fuzz::writeInput(scratch() + "/" + n, data, size);
    const std::string dir = scratch();
    IMPORTER_CALL;
    return 0;
}
