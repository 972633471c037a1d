// Fuzz target: the language file loader (and the texts it yields, filled in
// as the program fills them) and the last-read store loader. The first byte
// chooses which one reads the rest.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/area_table.h"
#include "config/language.h"
#include "config/last_read_store.h"
#include "config/reporter.h"
#include "config/settings.h"

namespace {

void language(std::string& bytes) {
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return;
    LanguageTexts texts;
    ColourTable colours;
    readLanguage(f, texts, colours);
    std::fclose(f);
    // Whatever a text asks for, filling it only ever reads the given arguments.
    const TextArg args[] = {TextArg("lectrn.cfg"), TextArg(12), TextArg("KEYWORD"), TextArg(-7)};
    for (size_t n = 0; n < texts.size(); ++n)
        if (texts.text(int(n))) reportText(&texts, int(n), args);
}

void lastRead(std::string& bytes) {
    Settings settings = Settings::defaults("/nonexistent", 80);
    NullReporter reporter;
    AreaTable areas;
    for (const char* tag : {"NETMAIL", "FIDO.ONE", "fido.two", "X"}) {
        AreaDef a;
        a.tag = tag;
        a.setType(FormatFido, KindEcho);
        areas.addArea(a, settings, reporter);
    }
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return;
    readLastReadStore(f, areas);
    std::fclose(f);
    areas.sortAreas(5, reporter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) lastRead(bytes);
    else language(bytes);
    return 0;
}
