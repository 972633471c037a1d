/*
 * Puts the questions of composing on the screen and carries the answers back into the composition
 * or the area's settings. The header dialog and the editor run get their message base from baseOf,
 * which returns the caller's open base or opens one other and keeps it for later calls. Once
 * changing has been called, the dialog title, the menu and the editor run treat the message as a
 * stored one and not as new.
 */
#include "messages/compose_view/screen_compose.h"

#include <algorithm>

#include "config/text_ids.h"
#include "foundation/text_utils.h"
#include "messages/compose/origin_choice.h"
#include "messages/compose_view/template_prompt.h"
#include "ui/text_pick.h"
#include "messages/editor/edit_driver.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "screens/area_list.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

constexpr size_t kOriginLimit = 79;
constexpr size_t kTearlineLimit = 79;
constexpr size_t kTaglineLimit = 74;
constexpr int kChoiceRows = 11;
constexpr int kEditMenuLeave = 1;  // a menu command of 0 would be no choice

// The key of an entry is the text numbered right after its label, so the two must stay neighbours
// in the text table.
TChoiceItem* menuItem(ProgramContext& program, int text, int32_t command, TChoiceItem* next) {
    return new TChoiceItem(program.text(text), program.text(text + 1), command, 0, next);
}

// The EDITMENU menu, bottom entry first; a change offers only the editors,
// the template, abort and leave.
int32_t runEditMenu(ProgramContext& program, bool changing) {
    TChoiceItem* items = menuItem(program, TextMenuLeave, kEditMenuLeave, nullptr);
    items = menuItem(program, TextMenuAbort, ChoiceAbort, items);
    items = menuItem(program, TextMenuTemplate, EditMenuTemplate, items);
    if (!changing) {
        items = menuItem(program, TextMenuOrigin, EditMenuOrigin, items);
        items = menuItem(program, TextMenuTearline, EditMenuTearline, items);
        items = menuItem(program, TextMenuTagline, EditMenuTagline, items);
    }
    // The external editor is offered only when a program for it is configured.
    if (!program.settings().editorProgram.empty())
        items = menuItem(program, TextMenuExternalEditor, ChoiceEditExternal, items);
    items = menuItem(program, TextMenuInternalEditor, ChoiceEditInternal, items);
    TChoiceMenu menu(std::max(0, (screenColumns() - 24) / 2), std::max(0, (screenRows() - 12) / 2), nullptr, 0,
                     items);
    return menu.run();
}

// A source that is a file of lines shows its name in angle brackets, such as <lines.txt>, to tell
// it from a literal text.
std::string shownEntry(const TextSource& source) {
    return source.kind == TextSource::FileOfLines ? "<" + source.text + ">" : source.text;
}

}  // namespace

ScreenComposeInteraction::ScreenComposeInteraction(ProgramContext& program, EditorSession& editors,
                                                   const HeaderDialogHooks& hooks, int currentArea,
                                                   MsgBase* currentBase)
    : program_(program), editors_(editors), hooks_(hooks), currentArea_(currentArea), currentBase_(currentBase) {}

// Only the base opened here is closed; the current one was opened by the caller and stays open.
ScreenComposeInteraction::~ScreenComposeInteraction() {
    if (otherBase_) otherBase_->close();
}

// A returned pointer holds until another area is asked for. With area 7 open as the other one, a
// call for 7 returns it again, while a call for 9 closes it first. If the caller gave no current
// base, the current area is opened like any other.
MsgBase* ScreenComposeInteraction::baseOf(int areaIndex) {
    if (areaIndex == currentArea_ && currentBase_) return currentBase_;
    if (areaIndex == otherArea_ && otherBase_) return otherBase_.get();
    if (otherBase_) otherBase_->close();
    otherBase_.reset();
    // Reset before the checks, so that a failed opening leaves no area number behind and the next
    // call tries again.
    otherArea_ = -1;
    if (areaIndex < 0 || size_t(areaIndex) >= program_.config.areas.size()) return nullptr;
    AreaDef& area = program_.area(size_t(areaIndex));
    std::unique_ptr<MsgBase> base = openAreaBase(area, msgBaseConfigFor(area, program_.settings()));
    // Anything but 1 from open is a failure. The error is shown while the base still exists, as it
    // is read from there.
    if (!base || base->open() != 1) {
        if (base) program_.showBaseError(*base);
        return nullptr;
    }
    otherBase_ = std::move(base);
    otherArea_ = areaIndex;
    return otherBase_.get();
}

// A separator row counts as no choice. The leading colons call the free function and not this
// method again.
int ScreenComposeInteraction::pickArea(int preselected) {
    const int chosen = ::pickArea(program_, preselected, TRect(0, 0, screenColumns() - 1, screenRows() - 2));
    if (chosen < 0 || program_.area(size_t(chosen)).isSeparator()) return -1;
    return chosen;
}

bool ScreenComposeInteraction::headerDialog(Composition& composition, bool isNew) {
    HeaderDialogTitle title;
    if (changeTitle_ && !isNew) {
        title = *changeTitle_;
    } else {
        MsgBase* base = baseOf(composition.targetArea);
        // A new message is numbered one past the end: 41 messages show 42/42. A base that does not
        // open, or a negative count, gives 1/1.
        title.number = title.count = (base ? std::max(0, base->count()) : 0) + 1;
    }
    return ::headerDialog(program_, composition, title, hooks_);
}

// Choosing a text or a template returns to the menu, so several can be set in turn. Both editors
// and abort end it with their own value; everything else, Esc included, counts as leave.
int ScreenComposeInteraction::editMenu(Composition& composition) {
    for (;;) {
        const int32_t chosen = runEditMenu(program_, changeTitle_.has_value());
        if (chosen == ChoiceEditInternal || chosen == ChoiceEditExternal || chosen == ChoiceAbort) return chosen;
        if (chosen != EditMenuTagline && chosen != EditMenuTearline && chosen != EditMenuOrigin &&
            chosen != EditMenuTemplate)
            return ChoiceLeave;
        const AreaDef& target = program_.area(size_t(composition.targetArea));
        if (chosen == EditMenuTemplate) {
            changeTemplate(target);
            continue;
        }
        // No text means the user backed out or the list is empty; the composition then keeps what
        // it had.
        if (std::optional<std::string> text = chooseText(chosen, target)) {
            if (chosen == EditMenuTagline) composition.vars.tagline = *text;
            else if (chosen == EditMenuTearline) composition.vars.tearline = *text;
            else composition.vars.origin = *text;
        }
    }
}

bool ScreenComposeInteraction::confirm(int textNumber) { return askYesNo(program_.text(textNumber)); }

int ScreenComposeInteraction::runEditor(Composition& composition, const MsgHeader& header, EditLines& lines,
                                        size_t& startLine, bool useExternal, bool askFirst) {
    EditorRun run{program_, editors_, baseOf(composition.targetArea), &header, upperCopy(composition.vars.toName),
                  !changeTitle_.has_value()};
    return ::runEditor(run, lines, startLine, useExternal, askFirst);
}

std::optional<std::string> ScreenComposeInteraction::pickOrigin(const AreaDef& area) {
    return chooseText(EditMenuOrigin, area);
}

// Row 0 of the picker is the random choice and entry i of the list is row i + 1. An empty list
// gives no text without opening the picker.
std::optional<std::string> ScreenComposeInteraction::chooseText(int kind, const AreaDef& area) {
    const ChoiceList which = kind == EditMenuTagline    ? ChoiceList::Tagline
                             : kind == EditMenuTearline ? ChoiceList::Tearline
                                                        : ChoiceList::Origin;
    const std::vector<TextSource>& list = choiceListOf(which, area, program_.settings());
    if (list.empty()) return std::nullopt;
    std::vector<std::string> rows = {program_.text(TextRandomChoice)};
    for (const TextSource& source : list) rows.push_back(shownEntry(source));
    const int32_t stored = which == ChoiceList::Tagline    ? area.taglineChoice
                           : which == ChoiceList::Tearline ? area.tearlineChoice
                                                           : area.originChoice;
    // The stored choice counts rows the same way. It is clamped because the list may be shorter
    // than the number: 9 with 5 entries becomes 5, and -1 becomes 0.
    int preselect = std::clamp(int(stored), 0, int(list.size()));
    for (;;) {
        const int chosen = pickFromTexts(rows, 5, 7, 68, kChoiceRows, preselect);
        if (chosen < 0) return std::nullopt;
        // With 5 entries a random 12 gives 12 % 5 + 1 = 3, so an entry is highlighted and never
        // row 0. The empty list was ruled out above, which keeps the remainder defined.
        if (chosen == 0) {
            // A random entry, shown for the user to take or to pass over.
            preselect = int(program_.random() % list.size()) + 1;
            continue;
        }
        const std::string text = sourceText(list[size_t(chosen - 1)], program_.random);
        // The four characters in front count towards the limit, so 70 of the 74 are left for the
        // text.
        if (which == ChoiceList::Tagline) return cutTo("... " + text, kTaglineLimit);
        if (which == ChoiceList::Tearline) return expandTearline(cutTo(text, kTearlineLimit));
        return cutTo(text, kOriginLimit);
    }
}

// The name is edited in a copy, so cancelling leaves the setting as it was. The new name goes into
// the area's settings and not into the composition, so it outlasts this message.
void ScreenComposeInteraction::changeTemplate(const AreaDef& area) {
    AreaSettings& settings = mutableAreaSettings(area, program_.settings());
    std::string name = settings.templateFile;
    if (askTemplateFile(program_.text(TextTemplatePrompt), name)) settings.templateFile = name;
}
