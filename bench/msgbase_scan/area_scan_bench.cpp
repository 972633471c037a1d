// A start-up style scan of many areas in mixed formats, against reading
// exactly the files such a scan must look at (indexes and last-read files).
//
//   bench_area_scan [areas [messages per area]]    default 2000 areas, 250 each

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_areas.h"
#include "bench/support/bench_support.h"
#include "config/settings.h"
#include "foundation/paths.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"

namespace {

// The files a counting scan has to read for an area. A *.msg area has no index:
// its directory is listed and every entry looked at (see fidoDirectories); the
// boards of the Hudson base share its index and last-read file, read once.
void scanFiles(const AreaDef& area, std::vector<std::string>& files, std::vector<std::string>& fidoDirectories,
               bool& hudsonListed) {
    switch (area.format()) {
        case FormatFido:
            fidoDirectories.push_back(area.path);
            files.push_back(area.path + "/lastread");
            break;
        case FormatHudson:
            if (!hudsonListed)
                for (const char* name : {"/msgidx.bbs", "/lastread.bbs"}) files.push_back(area.path + name);
            hudsonListed = true;
            break;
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

// What any reader of a *.msg directory must do: every name and its size.
size_t listDirectories(const std::vector<std::string>& directories) {
    size_t total = 0;
    for (const std::string& d : directories) {
        DIR* dir = ::opendir(d.c_str());
        if (!dir) continue;
        while (dirent* e = ::readdir(dir)) {
            struct stat st {};
            if (::stat((d + "/" + e->d_name).c_str(), &st) == 0) total += size_t(st.st_size);
        }
        ::closedir(dir);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const std::string dir = bench::makeTempDir("lectrn-bench-scan");
    Settings settings;
    settings.userNames = {UserName{"Joe Sysop", {}}};
    std::vector<AreaDef> table = bench::buildAreas(dir, settings, areaCount, perArea);
    std::vector<size_t> all;
    for (size_t i = 0; i < table.size(); ++i) all.push_back(i);
    std::vector<std::string> files, fidoDirectories;
    bool hudsonListed = false;
    for (const AreaDef& a : table) scanFiles(a, files, fidoDirectories, hudsonListed);

    ScanContext context;
    context.settings = &settings;
    volatile size_t sink = 0;
    const double baseline = bench::bestOf(5, [&] { sink = sink + bench::catFiles(files) + listDirectories(fidoDirectories); });
    const double counting = bench::bestOf(5, [&] { scanAreas(ScanCounts, table, all, context); });
    const double personal = bench::bestOf(3, [&] { scanAreas(ScanPersonal, table, all, context); });
    std::printf("baseline (read indexes and last-read files, list *.msg directories): %.4f s\n", baseline);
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
