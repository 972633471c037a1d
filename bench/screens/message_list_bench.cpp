// The message list of a JAM area of 100 000 messages, 30 % of them deleted:
// opening the list (the area visit's base and list, one page of headers) and
// paging to the end of the area with PgDn, against reading .jdx once with
// read() — the least any way of knowing the area's messages can do.
//
//   bench_message_list [messages]    default 100000

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "config/configuration.h"
#include "config/language.h"
#include "config/reporter.h"
#include "msgbase/base_settings.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/open_area_base.h"
#include "platform/memory_terminal.h"
#include "screens/message_list.h"
#include "ui/screen.h"

namespace {

void buildBase(const std::string& path, int n) {
    JamBase base(path, nameCrc("Joe Sysop"));
    if (base.open() != 1) std::abort();
    base.setAreaKind(KindEcho);
    for (int i = 1; i <= n; ++i) {
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = "Sender " + std::to_string(i % 97);
        h.to = i % 50 == 0 ? "Joe Sysop" : "All";
        h.subject = "Subject of message " + std::to_string(i);
        h.orig = FtnAddress{2, 5020, int16_t(i % 1000), 0, ""};
        h.written = DateTime{0, 0, 12, 1 + i % 28, i % 12, 120};
        h.bodyLines.push_back(TextLine{"A line of text for the benchmark.\n"});
        if (base.write(0) != 1) std::abort();
    }
    std::mt19937 random(42);
    std::vector<int> victims;
    for (int uid = 1; uid <= n; ++uid)
        if (random() % 100 < 30) victims.push_back(uid);
    for (auto it = victims.rbegin(); it != victims.rend(); ++it)
        if (base.select(base.uidToRel(*it)) != 1 || base.remove() != 1) std::abort();
    base.setLastRead(0);
    base.close();
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string dir = bench::makeTempDir("lectrn-bench-list");
    const std::string path = dir + "/big";
    std::printf("building a JAM area of %d messages, 30 %% deleted, in %s ...\n", messages, dir.c_str());
    buildBase(path, messages);

    MemoryTerminal terminal(80, 25);
    terminal.open();
    screenOpen(terminal);
    Configuration config(dir, 80);
    config.settings.userNames = {UserName{"Joe Sysop", {}}};
    NullReporter reporter;
    AreaDef area;
    area.tag = "BIG.AREA";
    area.setType(FormatJam, KindEcho);
    area.path = path;
    config.addArea(area, reporter);
    config.areas.numberAreas("");
    LanguageTexts texts;
    ProgramContext program(config, texts);

    int live = 0;
    int pages = 0;
    bool jumpToEnd = false;
    auto openAndPage = [&](bool toTheEnd) {
        AreaVisit visit(program, 0);
        visit.base = openAreaBase(config.areas[0], msgBaseConfigFor(config.areas[0], config.settings));
        if (visit.base->open() != 1) std::abort();
        {
            TMessageList list(visit);
            list.setMode(ListAll);
            list.enter();
            live = list.length();
            pages = 0;
            if (jumpToEnd) list.gotoLast();
            while (toTheEnd && list.selectedPosition() < list.length()) {
                list.pageDown();
                ++pages;
            }
        }
        visit.base->close();
    };
    const double jdx = bench::bestOf(20, [&] { bench::catFiles({path + ".jdx"}); });
    const double open = bench::bestOf(20, [&] { openAndPage(false); });
    const double toEnd = bench::bestOf(3, [&] { openAndPage(true); });
    const int pagedPages = pages;
    jumpToEnd = true;
    const double end = bench::bestOf(20, [&] { openAndPage(false); });
    pages = pagedPages;
    // Everything paging through the whole area has to read: the index and every header.
    const double allHeaders = bench::bestOf(5, [&] { bench::catFiles({path + ".jdx", path + ".jhr"}); });
    std::printf("%d live messages; paging to the end took %d PgDn\n", live, pages);
    std::printf("read .jdx once:                 %.5f s\n", jdx);
    std::printf("open the list (one page):       %.5f s  ratio %.1f\n", open, open / jdx);
    std::printf("open and page to the end:       %.5f s  ratio %.1f\n", toEnd, toEnd / jdx);
    std::printf("  against reading .jdx and .jhr: ratio %.1f\n", toEnd / allHeaders);
    std::printf("open and jump to the end (End): %.5f s  ratio %.1f\n", end, end / jdx);
    std::printf("per page of headers:            %.7f s\n", (toEnd - open) / std::max(pages, 1));
    screenClose();
    bench::removeTree(dir);
    return 0;
}
