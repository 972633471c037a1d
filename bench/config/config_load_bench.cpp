// Loading a large configuration: N AREADEF lines and 200 groups read, the
// groups attached, the table sorted and numbered. Printed as the ratio to
// reading the same file line by line, and how that cost grows against n log n.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_support.h"
#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"

namespace {

constexpr int kGroups = 200;

// Builds the configuration text in memory, the same for the same area count, so that runs can be
// compared.
std::string makeConfig(int areas) {
    std::string cfg = "ADDRESS 2:5020/1\nUSERNAME Bench User\nAREALISTSORT 1\nAREAGROUPORDER ";
    // Lists every seventh group downwards, 199, 192 and so on to 3; the other groups are left out
    // of the order.
    for (int g = kGroups - 1; g >= 0; g -= 7) cfg += "#" + std::to_string(g);
    cfg += "\n";
    for (int i = 0; i < areas; ++i) {
        // 7919 % 200 is 119, which shares no factor with 200, so any 200 areas in a row fall into
        // 200 different groups: area 1 into 119, area 2 into 38.
        int g = (i * 7919) % kGroups;  // spread the groups over the file
        cfg += "AREADEF AREA.G" + std::to_string(g) + ".N" + std::to_string(i) + " \"Area number " +
               std::to_string(areas - i) + "\" #" + std::to_string(g) + " Echo JAM /var/spool/fido/a" +
               std::to_string(i) + " .\n";
        if (i % 500 == 0) cfg += "AREASEP #" + std::to_string(g) + " \"Separator\"\n";
    }
    for (int g = 0; g < kGroups; ++g) {
        cfg += "GROUP AREA.G" + std::to_string(g) + ".*\n";
        if (g % 3 == 0) cfg += "MEMBER #" + std::to_string((g + 1) % kGroups) + "\n";
        cfg += "VIEWKLUDGE yes\nATTRIBUTES PVT\nENDGROUP\n";
    }
    return cfg;
}

// The baseline: fetches each line and does nothing but count it. A file that cannot be opened
// counts as 0 lines.
size_t readLines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[8191];
    size_t n = 0;
    while (std::fgets(line, sizeof line, f)) ++n;
    std::fclose(f);
    return n;
}

// Each call starts from a fresh Configuration, so repeated timing passes do not pile up areas.
// Checking and arranging come after finish() and belong to the measured cost.
size_t loadConfig(const std::string& path) {
    Configuration config("/nonexistent", 80);
    ColourTable colours;
    NullReporter reporter;
    ConfigReader reader(config, colours, reporter);
    reader.readConfigFile(path);
    reader.finish();
    checkConfiguration(config, reporter);
    config.settings.areaKeepLast = false;
    arrangeAreas(config, reporter);
    return config.areas.size();
}

}  // namespace

int main() {
    const std::string dir = bench::makeTempDir("lectern-bench");
    const int sizes[] = {2000, 5000, 20000};
    double cost[3] = {};
    std::printf("areas   lines   read(ms)  load(ms)  load/read\n");
    for (int k = 0; k < 3; ++k) {
        std::string path = dir + "/lectrn.cfg";
        std::string cfg = makeConfig(sizes[k]);
        FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(cfg.data(), 1, cfg.size(), f);
        std::fclose(f);

        size_t lines = 0, areas = 0;
        double read = bench::bestOf(7, [&] { lines = readLines(path); });
        double load = bench::bestOf(5, [&] { areas = loadConfig(path); });
        // Kept for the growth figure below, which uses only the smallest and the largest size.
        cost[k] = load;
        std::printf("%5zu  %6zu  %8.2f  %8.2f  %9.1f\n", areas, lines, read * 1000, load * 1000, load / read);
        std::remove(path.c_str());
    }
    bench::removeTree(dir);
    auto nlogn = [](double n) { return n * std::log2(n); };
    // From 2000 to 20000 areas n log n grows about 13.0 times, so a load 13 times slower prints
    // 1.0; quadratic growth, 100 times, would print about 7.7.
    double growth = (cost[2] / cost[0]) / (nlogn(sizes[2]) / nlogn(sizes[0]));
    std::printf("growth from %d to %d areas relative to n log n: %.2f (1.0 = exactly n log n; "
                "quadratic would be about %.1f)\n",
                sizes[0], sizes[2], growth, (double(sizes[2]) / sizes[0]) / (std::log2(sizes[2]) / std::log2(sizes[0])));
    return 0;
}
