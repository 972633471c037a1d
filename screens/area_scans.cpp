/*
 * Runs scans over lists of area indices while a progress window is open. areasForScan turns
 * pattern lists into indices of the area table, and runStartupScans does so for the two configured
 * lists, one scan after the other. scanAreasWithProgress hands the indices to scanAreas together
 * with two callbacks, one that draws the progress and one that tells whether to stop.
 */
#include "screens/area_scans.h"

#include <chrono>

#include "foundation/text_utils.h"
#include "msgbase/area_scan.h"
#include "screens/progress_window.h"
#include "ui/dialogs.h"

namespace {

// True at most once per interval: the progress window is drawn and Esc looked
// for about 20 times a second however fast the areas go by.
class Every {
public:
    explicit Every(std::chrono::milliseconds interval) : interval_(interval) {}
    bool due() {
        const auto now = std::chrono::steady_clock::now();
        // last_ means nothing until started_ is set, so the first call is due at once.
        if (started_ && now - last_ < interval_) return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
};

}  // namespace

void scanAreasWithProgress(ProgramContext& program, int mode, const std::vector<size_t>& indices) {
    TProgressWindow* window = openProgressWindow(program.text(TextScanningAreas));
    ScanContext context;
    context.settings = &program.settings();
    Every drawing(std::chrono::milliseconds(50));
    // The callbacks hold references to locals of this function, so the context must not be used
    // after it returns.
    context.progress = [&](const AreaDef& area, size_t position, size_t total) {
        if (!drawing.due()) return;
        window->setLine(program.format(TextScanningArea, area.tag));
        window->setProgress(long(position), long(total));
    };
    // Esc has a timer of its own: with a shared one, a drawing would use up the interval and the
    // key check would find nothing due.
    Every checking(std::chrono::milliseconds(50));
    context.stopRequested = [&] { return checking.due() && escPressed(); };
    scanAreas(mode, program.areas(), indices, context);
    closeProgressWindow();
}

std::vector<size_t> areasForScan(const std::vector<AreaDef>& areas, const std::vector<std::string>& scan,
                                 const std::vector<std::string>& include, const std::vector<std::string>& exclude) {
    auto matchesAny = [](const std::string& tag, const std::vector<std::string>& patterns) {
        for (const std::string& p : patterns)
            if (wildcardMatchNoCase(tag, p)) return true;
        return false;
    };
    std::vector<size_t> chosen;
    for (size_t i = 0; i < areas.size(); ++i) {
        const AreaDef& a = areas[i];
        if (a.isSeparator() || !matchesAny(a.tag, scan)) continue;
        // An include pattern outweighs the exclude list, so an area that matches both is chosen.
        // An empty scan list matches no area.
        if (matchesAny(a.tag, include) || !matchesAny(a.tag, exclude)) chosen.push_back(i);
    }
    return chosen;
}

bool runStartupScans(ProgramContext& program) {
    const Settings& s = program.settings();
    // The result tells whether a list is configured, not whether a scan ran: patterns that match
    // no area still give true.
    if (s.areaScan.empty() && s.areaPmScan.empty()) return false;
    if (!s.areaScan.empty()) {
        const std::vector<size_t> areas = areasForScan(program.areas(), s.areaScan, s.areaScanIncl, s.areaScanExcl);
        if (!areas.empty()) scanAreasWithProgress(program, 0, areas);
    }
    if (!s.areaPmScan.empty()) {
        const std::vector<size_t> areas =
            areasForScan(program.areas(), s.areaPmScan, s.areaPmScanIncl, s.areaPmScanExcl);
        if (!areas.empty()) scanAreasWithProgress(program, 1, areas);
    }
    return true;
}
