#pragma once
// The areas the scan and search benchmarks run over: many areas, a quarter
// each of JAM, Squish, *.msg and Hudson boards (200 at most, the rest JAM),
// each filled with the same small messages.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "config/settings.h"
#include "foundation/paths.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"

namespace bench {

constexpr int kHudsonBoards = 200;

inline void fillArea(const AreaDef& area, const Settings& settings, int messages,
                     const char* text = "A line of text for the benchmark.\rAnother one.\r") {
    auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
    if (!base || base->open() != 1) std::abort();
    for (int i = 0; i < messages; ++i) {
        clearHeader(base->header);
        base->header.from = "Sender " + std::to_string(i);
        base->header.to = i % 10 == 0 ? "Joe Sysop" : "All";
        base->header.subject = "Subject " + std::to_string(i);
        base->header.bodyLines = textToLines(text);
        if (base->write(0) != 1) std::abort();
    }
    base->setLastRead(messages / 2);
    base->close();
}

// An empty Hudson base, as the BBS software leaves it: the reader never makes one.
inline void makeHudsonBase(const std::string& directory) {
    makePath(directory);
    auto put = [&](const char* name, size_t size) {
        FILE* f = std::fopen((directory + "/" + name).c_str(), "wb");
        if (!f) std::abort();
        for (size_t i = 0; i < size; ++i) std::fputc(0, f);
        std::fclose(f);
    };
    put("msginfo.bbs", 406);
    for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs", "lastread.bbs"}) put(name, 0);
}

// Builds the areas in dir (settings.hudsonPath is set to its Hudson base).
inline std::vector<AreaDef> buildAreas(const std::string& dir, Settings& settings, int areaCount, int perArea) {
    const std::string hudson = dir + "/hudson";
    settings.hudsonPath = hudson;
    makeHudsonBase(hudson);
    int boards = 0;
    std::vector<AreaDef> table;
    std::printf("building %d areas of %d messages (JAM, Squish, *.msg and %d Hudson boards) in %s ...\n", areaCount,
                perArea, std::min(kHudsonBoards, areaCount / 4), dir.c_str());
    for (int i = 0; i < areaCount; ++i) {
        AreaDef area;
        area.tag = "AREA" + std::to_string(i);
        static constexpr int kFormats[] = {FormatJam, FormatSquish, FormatFido, FormatHudson};
        int format = kFormats[i % 4];
        if (format == FormatHudson && boards == kHudsonBoards) format = FormatJam;
        area.setType(format, KindEcho);
        area.path = dir + "/" + area.tag;
        if (format == FormatHudson) {
            area.path = hudson;
            area.board = int16_t(++boards);
        }
        fillArea(area, settings, perArea);
        table.push_back(area);
    }
    return table;
}

}  // namespace bench
