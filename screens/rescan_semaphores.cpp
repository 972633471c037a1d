/*
 * Turns semaphore files into area scans. A poll first passes its gates (start-up done, interval
 * over, no poll running), then resolves the selection of each semaphore file found on disk to area
 * indices and hands these to the scanner. The poller's flags and last time carry over between
 * calls and decide whether the next one does anything.
 */
#include "screens/rescan_semaphores.h"

#include <cstdio>
#include <fstream>

#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "screens/area_scans.h"

std::vector<size_t> semaphoreAreas(const ProgramContext& program, const std::string& selection) {
    const std::vector<AreaDef>& areas = program.config.areas.entries();
    std::vector<size_t> chosen;
    const bool all = equalsNoCase(selection, "ALL");
    const bool net = equalsNoCase(selection, "NET");
    const bool echo = equalsNoCase(selection, "ECHO");
    if (all || net || echo) {
        for (size_t i = 0; i < areas.size(); ++i) {
            const AreaDef& a = areas[i];
            if (a.isSeparator()) continue;
            if (all || (net && a.kind() == KindNet) || (echo && a.kind() == KindEcho)) chosen.push_back(i);
        }
        return chosen;
    }
    std::ifstream in(selection, std::ios::binary);
    // Marking by index gives table order and drops duplicates: tags of areas 5, 2, 5 come out as
    // 2, 5. A file that cannot be opened marks nothing.
    std::vector<char> wanted(areas.size(), 0);
    std::string line;
    while (std::getline(in, line)) {
        std::optional<std::string> text = stripComment(line);
        if (!text) continue;
        std::string tag = std::string(skipBlanks(*text));
        trimRight(tag);
        if (tag.empty()) continue;
        const int index = program.config.areas.findByTag(tag);
        if (index >= 0) wanted[size_t(index)] = 1;
    }
    for (size_t i = 0; i < areas.size(); ++i)
        if (wanted[i]) chosen.push_back(i);
    return chosen;
}

bool RescanPoller::poll(Clock::time_point now) {
    const Settings& settings = program_.settings();
    if (!program_.startupDone || settings.idleTime <= 0 || running_) return false;
    if (polled_ && now - last_ < std::chrono::seconds(settings.idleTime)) return false;
    // The file stays on disk during its scan, so a nested poll would scan it again; the running_
    // check above turns it away.
    running_ = true;
    bool scanned = false;
    for (const Semaphore& s : settings.semaphores) {
        if (s.kind != SemaphoreScan && s.kind != SemaphorePmScan) continue;
        if (!fileExists(s.file)) continue;
        const std::vector<size_t> areas = semaphoreAreas(program_, s.selection);
        if (!areas.empty()) scanAreasWithProgress(program_, s.kind == SemaphorePmScan ? 1 : 0, areas);
        // Removed even when the selection gave no areas, or every later poll would find it again.
        std::remove(s.file.c_str());
        scanned = true;
    }
    polled_ = true;
    last_ = now;
    running_ = false;
    return scanned;
}
