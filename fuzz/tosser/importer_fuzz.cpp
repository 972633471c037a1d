// Feeds arbitrary bytes to one binary importer as its main file (and, for the
// directory importers, as every file they read), built once per importer.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

const std::string& scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/lectern-fuzz-tosser-XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return dir;
}

void put(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((scratch() + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SinkContext context;
    const char* names[] = {"fastecho.cfg", "fmail.cfg", "fmail.ar", "setup.fd", "folder.fd", "setup.ge",
                           "areafile.ge", "imail.cf", "imail.ar", "wtrcfg.tdb", "areabase.tdb"};
    for (const char* n : names) put(n, data, size);
    const std::string dir = scratch();
    IMPORTER_CALL;
    return 0;
}
