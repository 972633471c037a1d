// The start-up scan of 2 000 areas (JAM and Squish, 250 messages each) through
// the area list: the progress window, a line and a bar per area, then the
// list rebuilt and drawn; against the scanning core alone and against reading
// the files such a scan must read (indexes and last-read files).
//
//   bench_arealist_scan [areas [messages per area]]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "config/configuration.h"
#include "config/language.h"
#include "config/reporter.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "platform/memory_terminal.h"
#include "screens/area_list.h"
#include "screens/area_scans.h"
#include "ui/screen.h"

namespace {

void fill(const AreaDef& area, const Settings& settings, int messages) {
    auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
    if (!base || base->open() != 1) std::abort();
    for (int i = 0; i < messages; ++i) {
        clearHeader(base->header);
        base->header.from = "Sender " + std::to_string(i);
        base->header.to = i % 10 == 0 ? "Joe Sysop" : "All";
        base->header.subject = "Subject " + std::to_string(i);
        base->header.bodyLines = textToLines("A line of text for the benchmark.\r");
        if (base->write(0) != 1) std::abort();
    }
    base->setLastRead(messages / 2);
    base->close();
}

}  // namespace

int main(int argc, char** argv) {
    const int areaCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perArea = argc > 2 ? std::atoi(argv[2]) : 250;
    const std::string dir = bench::makeTempDir("lectrn-bench-arealist");
    Configuration config(dir, 80);
    config.settings.userNames = {UserName{"Joe Sysop", {}}};
    config.settings.areaScan = {"*"};
    NullReporter reporter;
    std::printf("building %d areas of %d messages in %s ...\n", areaCount, perArea, dir.c_str());
    std::vector<std::string> files;
    for (int i = 0; i < areaCount; ++i) {
        AreaDef area;
        area.tag = "AREA" + std::to_string(i);
        area.setType(i % 2 ? FormatSquish : FormatJam, KindEcho);
        area.path = dir + "/" + area.tag;
        fill(area, config.settings, perArea);
        config.addArea(area, reporter);
        if (i % 2) files.insert(files.end(), {area.path + ".sqi", area.path + ".sql"});
        else files.insert(files.end(), {area.path + ".jhr", area.path + ".jdx", area.path + ".jlr"});
    }
    config.areas.numberAreas("");

    MemoryTerminal terminal(80, 25);
    terminal.open();
    screenOpen(terminal);
    LanguageTexts texts;
    ProgramContext program(config, texts);
    std::vector<size_t> all;
    for (size_t i = 0; i < config.areas.size(); ++i) all.push_back(i);

    ScanContext core;
    core.settings = &config.settings;
    const double baseline = bench::bestOf(5, [&] { bench::catFiles(files); });
    const double alone = bench::bestOf(5, [&] { scanAreas(ScanCounts, config.areas.entries(), all, core); });
    const double throughList = bench::bestOf(5, [&] {
        TAreaList list(program, TRect(0, 0, 79, 23), true);
        list.draw();
        runStartupScans(program);
        list.rebuildVisible();
        list.drawRows();
    });
    std::printf("read indexes and last-read files: %.4f s\n", baseline);
    std::printf("scanning core alone:              %.4f s  ratio %.2f\n", alone, alone / baseline);
    std::printf("start-up scan through the list:   %.4f s  ratio %.2f (to the core %.2f)\n", throughList,
                throughList / baseline, throughList / alone);
    screenClose();
    bench::removeTree(dir);
    return 0;
}
