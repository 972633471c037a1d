// A search over many areas in mixed formats (the scan benchmark's areas):
// a text search against `grep -c -F` of the same word over the files that
// hold the message texts, and a sender search against reading the files that
// hold the headers once.
//
//   bench_search [areas [messages per area]]    default 2000 areas, 250 each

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

class QuietHost : public SearchHost {
public:
    void baseError(const AreaDef& area, int32_t error) override {
        std::fprintf(stderr, "%s: error %d\n", area.tag.c_str(), int(error));
    }
};

long searchAll(std::vector<AreaDef>& table, const Settings& settings, const SearchCriterion& criterion, long& scanned) {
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
    scanned = state.progress.scanned;
    return state.progress.found;
}

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const std::string dir = bench::makeTempDir("lectrn-bench-search");
    Settings settings;
    std::vector<AreaDef> table = bench::buildAreas(dir, settings, areaCount, perArea);

    std::vector<std::string> textFiles, headerFiles;
    bool hudsonText = false, hudsonHeaders = false;
    for (const AreaDef& a : table) {
        areaFiles(a, true, textFiles, hudsonText);
        areaFiles(a, false, headerFiles, hudsonHeaders);
    }
    const std::string list = dir + "/text-files";
    FILE* f = std::fopen(list.c_str(), "w");
    if (!f) std::abort();
    for (const std::string& name : textFiles) std::fprintf(f, "%s\n", name.c_str());
    std::fclose(f);
    const std::string grep = "xargs -d '\\n' -a '" + list + "' grep -c -F needle > /dev/null";

    // Nothing matches, so both sides read everything.
    long scanned = 0, found = 0;
    volatile size_t sink = 0;
    const double grepTime = bench::bestOf(3, [&] { sink = sink + size_t(std::system(grep.c_str())); });
    const double textTime = bench::bestOf(3, [&] {
        found = searchAll(table, settings, SearchCriterion{"needle", SearchBody | SearchKludges}, scanned);
    });
    std::printf("grep -c -F over the text files: %.4f s\n", grepTime);
    std::printf("body text search: %.4f s  ratio %.2f (goal <= 2), %ld scanned, %ld found\n", textTime,
                textTime / grepTime, scanned, found);

    const double readTime = bench::bestOf(3, [&] { sink = sink + bench::catFiles(headerFiles); });
    const double senderTime = bench::bestOf(3, [&] {
        found = searchAll(table, settings, SearchCriterion{"Sender 99999", SearchSender}, scanned);
    });
    std::printf("reading the header files once: %.4f s\n", readTime);
    std::printf("sender search: %.4f s  ratio %.2f (goal <= 2), %ld scanned, %ld found\n", senderTime,
                senderTime / readTime, scanned, found);
    bench::removeTree(dir);
    return 0;
}
