// Fuzz target: a configuration file of any content, read with every keyword,
// then checked, sorted and written out as an area file. Files other than the
// input itself cannot be opened, so INCLUDE and list files only report.

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/area_file.h"
#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    Configuration config("/nonexistent/lectern", 80);
    ColourTable colours;
    NullReporter reporter;
    ConfigReader reader(config, colours, reporter);
    reader.setFileOpener([&](const std::string& name) -> FILE* {
        if (name != "fuzz.cfg" || input.empty()) return nullptr;
        return fmemopen(input.data(), input.size(), "r");
    });
    reader.readConfigFile("fuzz.cfg");
    reader.finish();

    checkConfiguration(config, reporter);
    config.settings.areaKeepLast = false;  // no files from the disk
    arrangeAreas(config, reporter);
    writeAreaFile("/dev/null", config.areas, reporter);
    return 0;
}
