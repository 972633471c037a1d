/*
 * Opens the message base of one area and lets the message list and the reader take turns on it
 * until one of them returns a code that ends the visit. The AreaVisit owns the base and is shared
 * by both, and the reader may put another area's base into it. The list is built on the visit and
 * is therefore destroyed before the base is closed.
 */
#include "screens/area_visit.h"

#include "config/area_settings.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "screens/message_list.h"
#include "ui/dialogs.h"

namespace {

std::vector<std::string> userNamesOf(const Settings& settings) {
    std::vector<std::string> names;
    for (const UserName& u : settings.userNames) names.push_back(u.name);
    return names;
}

}  // namespace

int visitArea(ProgramContext& program, size_t areaIndex, int code, const ReaderRunner& reader) {
    if (areaIndex >= program.areas().size() || program.area(areaIndex).isSeparator()) return VisitFailed;
    AreaVisit visit(program, areaIndex);
    {
        AreaDef& area = program.area(areaIndex);
        visit.base = openAreaBase(area, msgBaseConfigFor(area, program.settings()));
        if (!visit.base) {
            program.showBaseError(area, ErrNoPath);
            return VisitFailed;
        }
        if (visit.base->open() != 1) {
            // The error is read from the base, so it has to be shown before the base is released.
            program.showBaseError(*visit.base);
            visit.base.reset();
            return VisitFailed;
        }
        setMissingFlag(area, *visit.base);
    }
    program.currentArea = areaIndex;
    auto list = std::make_unique<TMessageList>(visit, &reader);
    while (code == VisitReader || code == VisitList || code == VisitReplyTree) {
        if (code == VisitReader) {
            code = reader ? reader(visit, ReaderNormal) : VisitList;
        } else {
            if (code == VisitReplyTree && list->mode() != ListTree) {
                // Coming from another mode, the old tree is dropped first; a list already in tree
                // mode keeps its tree.
                list->tree.reset();
                list->setMode(ListTree);
            }
            code = list->run();
        }
        // The reader can come back without a base, and then no list can run and nothing is left to
        // close.
        if (!visit.base) break;
        if (list->listAreaIndex() != visit.areaIndex) {
            // The reader took the visit to another area: the list follows it.
            program.currentArea = visit.areaIndex;
            list.reset();
            list = std::make_unique<TMessageList>(visit, &reader);
        }
    }
    list.reset();
    if (visit.base) {
        // Asks the visit and not areaIndex, because the reader may have moved on: the area visited
        // last is the one counted and closed.
        AreaDef& area = visit.area();
        const AreaSettings* settings = area.settings ? area.settings : &program.settings().defaultSettings;
        if (settings->closePmScan) {
            showWaitBox();
            // Counting needs the open base, so it comes before close.
            countPersonal(*visit.base, area, userNamesOf(program.settings()));
            closeWaitBox();
        }
        visit.base->close();
        visit.base.reset();
    }
    return code;
}
