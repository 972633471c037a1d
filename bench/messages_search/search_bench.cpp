// A search over many areas in mixed formats (the scan benchmark's areas):
// a text search against `grep -c -F` of the same word over the files that
// hold the message texts, and a sender search against reading the files that
// hold the headers once. Each is run in pairs with its baseline, A B A B ...,
// and the sender search also over the areas of each format alone, to show
// which format carries its ratio.
//
//   bench_search [areas [messages per area [pairs]]]    default 2000 areas, 250 each, 5 pairs

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_areas.h"
#include "bench/support/bench_support.h"
#include "messages/search/search_run.h"

namespace {

// Every file of a *.msg directory.
void addFidoFiles(const std::string& directory, std::vector<std::string>& files) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".msg") == 0) files.push_back(directory + "/" + name);
    }
    ::closedir(dir);
}

// The files of one area that hold its texts (text = true) or its headers.
void areaFiles(const AreaDef& area, bool text, std::vector<std::string>& files, bool& hudsonListed) {
    switch (area.format()) {
        case FormatFido: addFidoFiles(area.path, files); break;
        case FormatHudson:
            if (!hudsonListed) files.push_back(area.path + (text ? "/msgtxt.bbs" : "/msghdr.bbs"));
            hudsonListed = true;
            break;
        case FormatJam: files.push_back(area.path + (text ? ".jdt" : ".jhr")); break;
        // Squish keeps headers and texts in the frames of one file.
        case FormatSquish: files.push_back(area.path + ".sqd"); break;
        default: break;
    }
}

std::vector<std::string> filesOf(const std::vector<AreaDef>& table, bool text) {
    std::vector<std::string> files;
    bool hudsonListed = false;
    for (const AreaDef& a : table) areaFiles(a, text, files, hudsonListed);
    return files;
}

class QuietHost : public SearchHost {
public:
    void baseError(const AreaDef& area, int32_t error) override {
        std::fprintf(stderr, "%s: error %d\n", area.tag.c_str(), int(error));
    }
};

struct SearchCounts {
    long scanned = 0, found = 0;
};

SearchCounts searchAll(std::vector<AreaDef>& table, const Settings& settings, const SearchCriterion& criterion) {
    SearchState state;
    state.sets.push_back(SearchSet{criterion});
    state.options.scope = ScopeAllAreas;
    state.options.start = StartFromEnd;
    state.options.action = ActionTag;
    std::vector<MarkedSet> tags(table.size());
    SearchWorld world{table, settings, nullptr, [&tags](size_t i) -> MarkedSet& { return tags[i]; }, nullptr, nullptr};
    QuietHost host;
    const SearchOutcome outcome = runSearch(state, world, host, ReaderPlace{0, nullptr, 0});
    if (outcome.end != SearchEnd::Finished) std::abort();
    return {state.progress.scanned, state.progress.found};
}

// Nothing matches either word, so both sides read everything.
const SearchCriterion kTextCriterion{"needle", SearchBody | SearchKludges};
const SearchCriterion kSenderCriterion{"Sender 99999", SearchSender};

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::string dir = bench::makeTempDir("lectrn-bench-search");
    Settings settings;
    std::vector<AreaDef> table = bench::buildAreas(dir, settings, areaCount, perArea);

    const std::string list = dir + "/text-files";
    FILE* f = std::fopen(list.c_str(), "w");
    if (!f) std::abort();
    for (const std::string& name : filesOf(table, true)) std::fprintf(f, "%s\n", name.c_str());
    std::fclose(f);
    const std::string grep = "xargs -d '\\n' -a '" + list + "' grep -c -F needle > /dev/null";

    volatile size_t sink = 0;
    SearchCounts counts;
    const bench::PairedTimes text = bench::paired(
        pairs, [&] { counts = searchAll(table, settings, kTextCriterion); },
        [&] { sink = sink + size_t(std::system(grep.c_str())); });
    bench::printPaired("body text search against grep -c -F over the text files", text, "<= 2");
    std::printf("  %ld scanned, %ld found\n", counts.scanned, counts.found);

    const std::vector<std::string> headerFiles = filesOf(table, false);
    const bench::PairedTimes sender = bench::paired(
        pairs, [&] { counts = searchAll(table, settings, kSenderCriterion); },
        [&] { sink = sink + bench::catFiles(headerFiles); });
    bench::printPaired("sender search against reading the header files once", sender, "<= 2");
    std::printf("  %ld scanned, %ld found\n", counts.scanned, counts.found);

    static constexpr struct {
        int format;
        const char* name;
    } kFormats[] = {{FormatJam, "  JAM"}, {FormatSquish, "  Squish"}, {FormatFido, "  *.msg"}, {FormatHudson, "  Hudson"}};
    std::printf("sender search by format:\n");
    for (const auto& [format, name] : kFormats) {
        std::vector<AreaDef> only;
        for (const AreaDef& a : table)
            if (a.format() == format) only.push_back(a);
        const std::vector<std::string> files = filesOf(only, false);
        const bench::PairedTimes split = bench::paired(
            pairs, [&] { counts = searchAll(only, settings, kSenderCriterion); },
            [&] { sink = sink + bench::catFiles(files); });
        bench::printPaired(name, split, "-");
    }
    bench::removeTree(dir);
    return 0;
}
