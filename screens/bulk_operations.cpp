/*
 * Deletes, copies and moves either the current message or the marked ones. Both jobs work on the
 * caller's open base and remember messages by uid, because relative numbers can change as messages
 * are removed. They ask what to act on, run a loop with a progress window that Esc can stop, and
 * finally bring the area's messageCount and lastRead in line with the base. Copying also picks a
 * target area and waits for the tosser before each message. A true result can also follow a job
 * that was stopped halfway.
 */
#include "screens/bulk_operations.h"

#include <memory>

#include "config/area_settings.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/message_copy.h"
#include "msgbase/open_area_base.h"
#include "msgbase/tosser_notes.h"
#include "screens/area_list.h"
#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "screens/progress_window.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/status_row.h"

namespace {

enum MenuChoice { ChooseCurrent = 1, ChooseMarked, ChooseCancel };


const AreaSettings& settingsOf(const AreaDef& area, const ProgramContext& program) {
    return area.settings ? *area.settings : program.settings().defaultSettings;
}

// Each text number passed in stands for a pair, the item's text and the one numbered directly
// after it. Items are linked from the bottom up, so the one created last is at the top:
// markedFirst puts the marked messages there, otherwise the current message.
int askWhich(ProgramContext& program, int title, int markedText, int currentText, int cancelText, bool markedFirst) {
    TChoiceItem* items = new TChoiceItem(program.text(cancelText), program.text(cancelText + 1), ChooseCancel, 0, nullptr);
    if (markedFirst) {
        items = new TChoiceItem(program.text(currentText), program.text(currentText + 1), ChooseCurrent, 0, items);
        items = new TChoiceItem(program.text(markedText), program.text(markedText + 1), ChooseMarked, 0, items);
    } else {
        items = new TChoiceItem(program.text(markedText), program.text(markedText + 1), ChooseMarked, 0, items);
        items = new TChoiceItem(program.text(currentText), program.text(currentText + 1), ChooseCurrent, 0, items);
    }
    const std::string heading = program.text(title);
    const int x = (screenColumns() - 30) / 2;
    const int y = (screenRows() - 5) / 2;
    TChoiceMenu menu(x, y, heading.c_str(), 0, items);
    const int32_t command = menu.run();
    // Leaving the menu without a choice counts as cancel.
    return command == ChooseCurrent || command == ChooseMarked ? command : ChooseCancel;
}

// A failure during a bulk operation, which the reader starts. The box also
// closes on the reader's quit-now key, and then the reader quits as that key
// asks: a failure never holds up leaving the program.
void showFailure(const ProgramContext& program, const std::string& message) {
    KeyBindings* bindings = program.bindings;
    const auto quitsNow = [bindings](int32_t key) {
        return bindings && bindings->commandOfKey(key, 'R') == Cmd::READquitnow;
    };
    const int32_t key = showMessage(message, quitsNow);
    // 0 means that no quit key closed the box. The lines below use bindings unchecked, relying on
    // a key being returned only when quitsNow accepted it, which needs bindings.
    if (key == 0) return;
    // The binding of that key runs in the reader as if pressed there.
    bindings->nextCommand(key, 'R');
    bindings->repeatLastStep();
}

void showFailure(const ProgramContext& program, const MsgBase& base) {
    if (base.area) showFailure(program, program.baseErrorText(*base.area, base.lastError));
}

size_t indexOfArea(const ProgramContext& program, const AreaDef* area) {
    const std::vector<AreaDef>& areas = program.config.areas.entries();
    // The index comes from the pointer's place in the area table. A null pointer or an area
    // outside the table falls back to the current area.
    if (area && area >= areas.data() && area < areas.data() + areas.size()) return size_t(area - areas.data());
    return program.currentArea;
}

}  // namespace

bool deleteMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel) {
    if (!base.area) return false;
    AreaDef& area = program.area(indexOfArea(program, base.area));
    int choice = ChooseCurrent;
    // With marks present a menu decides between them and the current message; without any, a
    // yes/no question is enough.
    if (marked.count() != 0) {
        choice = askWhich(program, 39, 40, 42, 44, true);
        if (choice == ChooseCancel) return false;
    } else if (!askYesNo(program.text(TextDeleteThisMessage))) {
        return false;
    }
    if (choice == ChooseCurrent) {
        if (!base.select(currentRel) || !base.remove()) {
            // The failure is shown before closeMessage, while lastError still belongs to the call
            // that failed.
            showFailure(program, base);
            base.closeMessage();
            return false;
        }
        base.closeMessage();
        area.messageCount = std::max(0, base.count());
        // lastRead keeps its number unless that is now past the end: deleting one of 10 messages
        // with lastRead 10 leaves both values at 9.
        if (area.lastRead > area.messageCount) area.lastRead = area.messageCount;
        return true;
    }

    // Keeps the uid of the last-read message, to find it again once deletions have shifted the
    // numbers. 0 means there is none, or that it was deleted itself.
    int32_t remembered = area.lastRead > 0 ? base.relToUid(area.lastRead) : 0;
    int32_t lastHandled = 0;
    bool removedAny = false;
    marked.setMode(0);
    TProgressWindow* window = openProgressWindow(program.text(TextDeleteTitle));
    // The marks are left untouched until the loop has ended, so total and the positions stay
    // valid.
    const size_t total = marked.size();
    for (size_t i = 0; i < total; ++i) {
        const int32_t uid = marked.at(i);
        window->setLine(program.text(TextDeletingMessages));
        window->setProgress(long(i), long(total));
        // Esc keeps the deletions made so far, and the marks are cleared below even for messages
        // not reached.
        if (escPressed()) break;
        const int rel = base.uidToRel(uid);
        // A mark whose message no longer exists is passed over.
        if (rel <= 0) continue;
        if (!base.select(rel) || !base.remove()) {
            closeProgressWindow();
            showFailure(program, base);
            base.closeMessage();
            // The window had to close before the failure box opened; null keeps the code after the
            // loop from closing it again.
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
        // The last-read message survived, so lastRead takes its new number: deleting two messages
        // before number 8 makes it 6.
        const int rel = base.uidToRel(remembered);
        if (rel > 0) area.lastRead = rel;
    } else if (lastHandled > 0) {
        area.lastRead = std::min(lastHandled + 1, area.messageCount);
    }
    if (area.lastRead > area.messageCount) area.lastRead = area.messageCount;
    return removedAny;
}

// Returns the index of the target area, or the picker's result. A copyTo tag that is found is
// taken at once with copyDirect and otherwise just preselected; without one, or with an unknown
// tag, the picker starts on the source area.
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

namespace {

// The status row as it was before the target picker drew its own lines over
// it; put back when the copy ends, whichever way.
class StatusKeeper {
public:
    // There may be no status row; then nothing is saved, and the destructor restores only if a row
    // exists at that time.
    explicit StatusKeeper(const ProgramContext& program) : program_(program) {
        if (TStatusRow* row = statusRow()) {
            text_ = row->text;
            logo_ = row->showLogo;
        }
    }
    ~StatusKeeper() {
        if (!statusRow()) return;
        program_.showStatusLogo(logo_);
        program_.setStatusText(text_);
    }

private:
    const ProgramContext& program_;
    std::string text_;
    bool logo_ = true;
};

// While a busy flag says the tosser is running, nothing is written into its
// bases: the progress line says what is waited for, and Esc gives up.
// True when the copy may go on.
bool waitForTosser(ProgramContext& program, TProgressWindow* window, const TosserNoteConfig& notes) {
    // The flag is looked up afresh in each round, so if another flag takes over from the first,
    // the line names the new one and the wait goes on.
    for (std::string flag = runningTosserFlag(notes); !flag.empty(); flag = runningTosserFlag(notes)) {
        window->setLine(program.format(TextWaitingForTosser, baseName(flag)));
        UiEvent event;
        event.poll();  // the keyboard wait is the pause between two looks
        if (event.isKey(keys::Esc)) return false;
    }
    return true;
}

}  // namespace

bool copyMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel, bool move) {
    if (!base.area) return false;
    // The base may belong to an area other than program.currentArea, so the source is found from
    // the base.
    const size_t sourceIndex = indexOfArea(program, base.area);
    AreaDef& source = program.area(sourceIndex);
    // Marked messages are copied only when chosen; the current message alone otherwise.
    bool useMarked = false;
    if (marked.count() != 0) {
        const int choice = askWhich(program, move ? 304 : 47, 50, 48, 52, false);
        if (choice == ChooseCancel) return false;
        useMarked = choice == ChooseMarked;
    }
    // The uid is taken before the picker and the copying start; with no current message it stays
    // 0, and then only a choice of marked messages can go on.
    const int32_t currentUid = currentRel > 0 ? base.relToUid(currentRel) : 0;
    if (!useMarked && currentUid <= 0) return false;

    // Must exist before the picker opens, so that it saves the row untouched; its destructor then
    // covers the returns below.
    StatusKeeper status(program);
    const int targetIndex = chooseCopyTarget(program, sourceIndex);
    if (targetIndex < 0) return false;
    AreaDef& targetArea = program.area(size_t(targetIndex));
    if (targetArea.isSeparator()) return false;

    std::unique_ptr<MsgBase> separate;
    MsgBase* target = &base;
    // For the same tag the open base serves as source and target, instead of being opened a second
    // time.
    if (!equalsNoCase(targetArea.tag, source.tag)) {
        separate = openAreaBase(targetArea, msgBaseConfigFor(targetArea, program.settings()));
        if (!separate) {
            showFailure(program, program.baseErrorText(targetArea, ErrNoPath));
            return false;
        }
        if (separate->open() != 1) {
            showFailure(program, *separate);
            return false;
        }
        target = separate.get();
    }

    // A copy of the marks, because a move drops entries from marked while this loop runs.
    std::vector<int32_t> numbers = useMarked ? marked.items() : std::vector<int32_t>{currentUid};
    const TosserNoteConfig notes = tosserNoteConfigOf(program.settings());
    CopyRequest request;
    request.move = move;
    // The target area's setting decides, but the line carries the tag of the source area.
    if (settingsOf(targetArea, program).addOrigId) request.areaLine = source.tag;
    // Only messages with the local attribute are noted for the tosser.
    request.written = [&](MsgBase& written) {
        if (written.header.attributes & AttrLocal) noteForTosser(written, notes, program.kindsWritten);
    };
    TProgressWindow* window = openProgressWindow(program.text(move ? TextMoveTitle : TextCopyTitle));
    bool copied = false;
    // Closes the window before the box appears and clears the pointer, so the code after the loop
    // does not close it twice.
    auto fail = [&](const std::string& message) {
        closeProgressWindow();
        window = nullptr;
        showFailure(program, message);
    };
    for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t uid = numbers[i];
        if (escPressed()) break;
        window->setLine(program.text(TextCopyingMessages));
        window->setProgress(long(i), long(numbers.size()));
        // Checked before each message, since the tosser may start between two of them. The line is
        // set again afterwards because waiting may have replaced it.
        if (!waitForTosser(program, window, notes)) break;
        window->setLine(program.text(TextCopyingMessages));
        const CopyResult result = copyMessage(base, uid, *target, request);
        // The message vanished after it was marked; the others are still worth copying.
        if (result.outcome == CopyOutcome::Gone) continue;
        if (result.outcome == CopyOutcome::ReadFailed || result.outcome == CopyOutcome::RemoveFailed) {
            // The copy was written and only removing the original failed, so the result must
            // report a change. The message stays in the source and keeps its mark.
            if (result.outcome == CopyOutcome::RemoveFailed) copied = true;
            fail(program.baseErrorText(source, base.lastError));
            break;
        }
        if (result.outcome == CopyOutcome::WriteFailed) {
            // A failed write leaves its error in the target base, while the read and remove errors
            // above come from the source.
            fail(program.baseErrorText(targetArea, target->lastError));
            break;
        }
        if (result.outcome == CopyOutcome::CopyLost) {
            fail(program.format(move ? TextMoveCopyLost : TextCopyLost, targetArea.tag));
            break;
        }
        copied = true;
        // A moved message is gone; its number must not stay marked.
        if (move) marked.drop(uid);
    }
    if (window) closeProgressWindow();
    // Runs however the loop ended, because earlier messages may already have been moved.
    source.messageCount = std::max(0, base.count());
    if (source.lastRead > source.messageCount) source.lastRead = source.messageCount;
    if (separate) {
        targetArea.messageCount = std::max(0, separate->count());
        // Only a base opened here is closed here; the caller's base stays open.
        separate->close();
    } else {
        // The target may be another table entry with the same tag, so it gets the count too.
        targetArea.messageCount = std::max(0, base.count());
    }
    return copied;
}

// Takes the visited area's lastRead as the current message; a visit without a base does nothing.
bool deleteMarkedInVisit(AreaVisit& visit) {
    if (!visit.base) return false;
    return deleteMarked(visit.program, *visit.base, visit.tags(), visit.area().lastRead);
}

bool copyMarkedInVisit(AreaVisit& visit, bool move) {
    if (!visit.base) return false;
    return copyMarked(visit.program, *visit.base, visit.tags(), visit.area().lastRead, move);
}
