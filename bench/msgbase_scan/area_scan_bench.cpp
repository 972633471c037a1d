// A start-up style scan of many areas in mixed formats, against reading
// exactly the files such a scan must look at (indexes and last-read files).
//
//   bench_area_scan [areas [messages per area]]    default 2000 areas, 250 each

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "config/settings.h"
#include "foundation/paths.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"

namespace {

void fill(AreaDef& area, const Settings& settings, int messages) {
    auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
    if (!base || base->open() != 1) std::abort();
    for (int i = 0; i < messages; ++i) {
        clearHeader(base->header);
        base->header.from = "Sender " + std::to_string(i);
        base->header.to = i % 10 == 0 ? "Joe Sysop" : "All";
        base->header.subject = "Subject " + std::to_string(i);
        base->header.bodyLines = textToLines("A line of text for the benchmark.\rAnother one.\r");
        if (base->write(0) != 1) std::abort();
    }
    base->setLastRead(messages / 2);
    base->close();
}

// The files a counting scan has to read for an area.
void scanFiles(const AreaDef& area, std::vector<std::string>& files) {
    switch (area.format()) {
        case FormatJam:
            for (const char* ext : {".jhr", ".jdx", ".jlr"}) files.push_back(area.path + ext);
            break;
        case FormatSquish:
            for (const char* ext : {".sqi", ".sql"}) files.push_back(area.path + ext);
            break;
        default:
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const std::string dir = bench::makeTempDir("lectrn-bench-scan");
    Settings settings;
    settings.userNames = {UserName{"Joe Sysop", {}}};
    std::vector<AreaDef> table;
    std::vector<size_t> all;
    std::printf("building %d areas of %d messages (JAM and Squish) in %s ...\n", areaCount, perArea, dir.c_str());
    for (int i = 0; i < areaCount; ++i) {
        AreaDef area;
        area.tag = "AREA" + std::to_string(i);
        area.setType(i % 2 ? FormatSquish : FormatJam, KindEcho);
        area.path = dir + "/" + area.tag;
        fill(area, settings, perArea);
        table.push_back(area);
        all.push_back(size_t(i));
    }
    std::vector<std::string> files;
    for (const AreaDef& a : table) scanFiles(a, files);

    ScanContext context;
    context.settings = &settings;
    const double baseline = bench::bestOf(5, [&] { bench::catFiles(files); });
    const double counting = bench::bestOf(5, [&] { scanAreas(ScanCounts, table, all, context); });
    const double personal = bench::bestOf(3, [&] { scanAreas(ScanPersonal, table, all, context); });
    std::printf("baseline (read indexes and last-read files): %.4f s\n", baseline);
    std::printf("counting scan:  %.4f s  ratio %.2f (goal <= 2)\n", counting, counting / baseline);
    std::printf("personal scan from half the area: %.4f s  ratio %.2f\n", personal, personal / baseline);
    long personalTotal = 0;
    for (const AreaDef& a : table) personalTotal += a.personalCount;
    long expected = 0;
    for (int i = perArea / 2; i < perArea; ++i) expected += i % 10 == 0;
    std::printf("personal messages found: %ld (expected %ld)\n", personalTotal, expected * areaCount);
    bench::removeTree(dir);
    return 0;
}
