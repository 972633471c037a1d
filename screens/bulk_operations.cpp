#include "screens/bulk_operations.h"

#include <memory>

#include "config/area_settings.h"
#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "msgbase/tosser_notes.h"
#include "screens/area_list.h"
#include "screens/menus.h"
#include "screens/progress_window.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

const AreaSettings& settingsOf(const AreaDef& area, const ProgramContext& program) {
    return area.settings ? *area.settings : program.settings().defaultSettings;
}

int askWhich(ProgramContext& program, int title, MenuLines lines) {
    const std::string heading = program.text(title);
    const int x = (screenColumns() - 30) / 2;
    const int y = (screenRows() - 5) / 2;
    TChoiceMenu menu(x, y, heading.c_str(), 0, menuItems(program, lines));
    const int32_t command = menu.run();
    return command == WhichMenuCurrent || command == WhichMenuMarked ? command : WhichMenuCancel;
}

size_t indexOfArea(const ProgramContext& program, const AreaDef* area) {
    const std::vector<AreaDef>& areas = program.config.areas.entries();
    if (area && area >= areas.data() && area < areas.data() + areas.size()) return size_t(area - areas.data());
    return program.currentArea;
}

}  // namespace

bool deleteMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel) {
    if (!base.area) return false;
    AreaDef& area = program.area(indexOfArea(program, base.area));
    int choice = WhichMenuCurrent;
    if (marked.count() != 0) {
        choice = askWhich(program, TextDeleteTitle, kDeleteWhichMenu);
        if (choice == WhichMenuCancel) return false;
    } else if (!askYesNo(program.text(TextDeleteThisMessage))) {
        return false;
    }
    if (choice == WhichMenuCurrent) {
        if (!base.select(currentRel) || !base.remove()) {
            program.showBaseError(base);
            base.closeMessage();
            return false;
        }
        base.closeMessage();
        area.messageCount = std::max(0, base.count());
        if (area.lastRead > area.messageCount) area.lastRead = area.messageCount;
        return true;
    }

    int32_t remembered = area.lastRead > 0 ? base.relToUid(area.lastRead) : 0;
    int32_t lastHandled = 0;
    bool removedAny = false;
    marked.setMode(0);
    TProgressWindow* window = openProgressWindow(program.text(TextDeleteTitle));
    const size_t total = marked.size();
    for (size_t i = 0; i < total; ++i) {
        const int32_t uid = marked.at(i);
        window->setLine(program.text(TextDeletingMessages));
        window->setProgress(long(i), long(total));
        if (escPressed()) break;
        const int rel = base.uidToRel(uid);
        if (rel <= 0) continue;
        if (!base.select(rel) || !base.remove()) {
            closeProgressWindow();
            program.showBaseError(base);
            base.closeMessage();
            window = nullptr;
            break;
        }
        base.closeMessage();
        removedAny = true;
        lastHandled = rel;
        if (uid == remembered) remembered = 0;
    }
    if (window) closeProgressWindow();
    marked.clear();
    area.messageCount = std::max(0, base.count());
    if (remembered != 0) {
        const int rel = base.uidToRel(remembered);
        if (rel > 0) area.lastRead = rel;
    } else if (lastHandled > 0) {
        area.lastRead = std::min(lastHandled + 1, area.messageCount);
    }
    if (area.lastRead > area.messageCount) area.lastRead = area.messageCount;
    return removedAny;
}

int chooseCopyTarget(ProgramContext& program, size_t areaIndex) {
    const AreaSettings& settings = settingsOf(program.area(areaIndex), program);
    int preselect = int(areaIndex);
    if (!settings.copyTo.empty()) {
        const int target = program.config.areas.findByTag(settings.copyTo);
        if (target >= 0) {
            if (settings.copyDirect) return target;
            preselect = target;
        }
    }
    const TRect rect(0, 0, screenColumns() - 1, screenRows() - 2);
    return pickArea(program, preselect, rect);
}

bool copyMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel, bool move) {
    if (!base.area) return false;
    const size_t sourceIndex = indexOfArea(program, base.area);
    AreaDef& source = program.area(sourceIndex);
    // Marked messages are copied only when chosen; the current message alone otherwise.
    bool useMarked = false;
    if (marked.count() != 0) {
        const int choice = askWhich(program, move ? TextMoveTitle : TextCopyTitle, kCopyWhichMenu);
        if (choice == WhichMenuCancel) return false;
        useMarked = choice == WhichMenuMarked;
    }
    const int32_t currentUid = currentRel > 0 ? base.relToUid(currentRel) : 0;
    if (!useMarked && currentUid <= 0) return false;

    const int targetIndex = chooseCopyTarget(program, sourceIndex);
    if (targetIndex < 0) return false;
    AreaDef& targetArea = program.area(size_t(targetIndex));
    if (targetArea.isSeparator()) return false;

    std::unique_ptr<MsgBase> separate;
    MsgBase* target = &base;
    if (!equalsNoCase(targetArea.tag, source.tag)) {
        separate = openAreaBase(targetArea, msgBaseConfigFor(targetArea, program.settings()));
        if (!separate) {
            program.showBaseError(targetArea, ErrNoPath);
            return false;
        }
        if (separate->open() != 1) {
            program.showBaseError(*separate);
            return false;
        }
        target = separate.get();
    }

    std::vector<int32_t> numbers = useMarked ? marked.items() : std::vector<int32_t>{currentUid};
    const bool addArea = settingsOf(targetArea, program).addOrigId;
    const TosserNoteConfig notes = tosserNoteConfigOf(program.settings());
    TProgressWindow* window = openProgressWindow(program.text(move ? TextMoveTitle : TextCopyTitle));
    bool copied = false;
    auto fail = [&](MsgBase& failed) {
        closeProgressWindow();
        window = nullptr;
        program.showBaseError(failed);
    };
    for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t uid = numbers[i];
        const int rel = base.uidToRel(uid);
        if (escPressed()) break;
        window->setLine(program.text(TextCopyingMessages));
        window->setProgress(long(i), long(numbers.size()));
        if (rel <= 0) continue;
        if (!base.select(rel) || !base.read(ReadText)) {
            base.closeMessage();
            fail(base);
            break;
        }
        MsgHeader copy = base.header;
        base.closeMessage();
        if (addArea) copy.controlLines.push_front(TextLine{"\x01" "AREA:" + source.tag + "\n"});
        target->header = std::move(copy);
        if (!target->write(0)) {
            target->closeMessage();
            target->header.bodyLines.clear();
            target->header.controlLines.clear();
            fail(*target);
            break;
        }
        if (target->header.attributes & AttrLocal) noteForTosser(*target, notes, program.kindsWritten);
        target->closeMessage();
        target->header.bodyLines.clear();
        target->header.controlLines.clear();
        copied = true;
        if (move) {
            const int again = base.uidToRel(uid);
            if (again <= 0 || !base.select(again) || !base.remove()) {
                base.closeMessage();
                fail(base);
                break;
            }
            base.closeMessage();
            // A moved message is gone; its number must not stay marked.
            marked.drop(uid);
        }
    }
    if (window) closeProgressWindow();
    source.messageCount = std::max(0, base.count());
    if (source.lastRead > source.messageCount) source.lastRead = source.messageCount;
    if (separate) {
        targetArea.messageCount = std::max(0, separate->count());
        separate->close();
    } else {
        targetArea.messageCount = std::max(0, base.count());
    }
    return copied;
}

bool deleteMarkedInVisit(AreaVisit& visit) {
    if (!visit.base) return false;
    return deleteMarked(visit.program, *visit.base, visit.tags(), visit.area().lastRead);
}

bool copyMarkedInVisit(AreaVisit& visit, bool move) {
    if (!visit.base) return false;
    return copyMarked(visit.program, *visit.base, visit.tags(), visit.area().lastRead, move);
}
