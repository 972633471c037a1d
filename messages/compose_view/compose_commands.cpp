/*
 * Carries out the reader's writing commands on the screen, either by composing a message or by
 * changing a stored one in place. Installing puts a handler in front of the reader's existing one
 * and sets the hook for new messages. Composing fills a request, with the answered message read
 * from the base where there is one, and hands it to the compose flow. A change reads the message,
 * locks it while the user edits, unlocks it and then writes it back. The read helpers close the
 * message again, so the later steps select it anew before they lock, unlock or write.
 */
#include "messages/compose_view/compose_commands.h"

#include <ctime>
#include <optional>

#include "config/charset/translation.h"
#include "messages/compose/compose_flow.h"
#include "messages/compose/message_change.h"
#include "messages/compose/origin_choice.h"
#include "messages/compose/save_prepare.h"
#include "messages/compose/save_write.h"
#include "messages/compose_view/save_menus.h"
#include "messages/compose_view/screen_compose.h"
#include "messages/filereq/request_from_message.h"
#include "messages/text/message_body.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "screens/area_list.h"
#include "screens/browse_commands.h"
#include "screens/writing_commands.h"
#include "ui/screen.h"
#include "ui/screen_reporter.h"

namespace {

// The composition kinds of a writing command; 0 for the ones that do not
// compose here (deleting, printing, file requests, changes).
uint32_t kindsOf(WritingKind kind) {
    // Kinds combine as bits: MoveQuote gives 0x4 | 0x20 = 0x24. The 0 of the default case makes
    // the command handler leave the command to the handler installed before it.
    switch (kind) {
        case WritingKind::New: return ComposeNew;
        case WritingKind::Reply: return ComposeReply;
        case WritingKind::Quote: return ComposeQuoted;
        case WritingKind::Comment: return ComposeComment;
        case WritingKind::MoveComment: return ComposeMoved | ComposeComment;
        case WritingKind::MoveQuote: return ComposeMoved | ComposeQuoted;
        case WritingKind::Forward: return ComposeForward;
        default: return 0;
    }
}

// What saving takes from the program, on the screen.
struct ScreenSaving {
    // The callbacks keep a pointer to the program, which must therefore outlive this object.
    explicit ScreenSaving(ProgramContext& program)
        : reporter(&program.texts),
          menus(program,
                [p = &program] {
                    const int chosen =
                        pickArea(*p, int(p->currentArea), TRect(0, 0, screenColumns() - 1, screenRows() - 2));
                    // A cancelled choice and a separator line both come back as -1, so a separator
                    // can never become the target area.
                    return chosen >= 0 && !p->area(size_t(chosen)).isSeparator() ? chosen : -1;
                }),
          context(program.settings(), program.config.areas, reporter, menus) {
        const Settings& settings = program.settings();
        context.nextSerial = [p = &program] { return p->nextMsgId(); };
        context.kindsWritten = &program.kindsWritten;
        context.charMaps = program.charMaps;
        context.texts = &program.texts;
        context.notes = tosserNoteConfigOf(settings);
        context.keepDirectory = settings.rorirevava.empty() ? settings.homeDirectory : settings.rorirevava;
    }

    // The order of these members matters: they are constructed in the order declared, and the
    // context is built from the reporter and the menus.
    ScreenReporter reporter;
    ScreenSaveInteraction menus;
    SaveContext context;
};

// The message answered, read again from the base: its text without the
// control lines and hidden lines (those are not quoted or forwarded), the
// header completed from its control lines, and the tag of its AREA line.
std::optional<MsgHeader> readAnswered(ProgramContext& program, MsgBase& base, int number, std::string& shownArea) {
    // A number below 1 means there is no such message; this and a failed selection end without an
    // error box, unlike a failed read.
    if (number < 1 || base.select(number) != 1) return std::nullopt;
    if (base.read(ReadText | ReadReplyChain) != 1) {
        program.showBaseError(base);
        base.closeMessage();
        return std::nullopt;
    }
    // Copied before the message is closed, because the header is a member of the base and the
    // caller goes on using it.
    MsgHeader answered = base.header;
    base.closeMessage();
    // A copy, so hiding the control lines for quoting does not alter the area's own settings. An
    // area without settings uses the defaults.
    AreaSettings view = base.area && base.area->settings ? *base.area->settings : program.settings().defaultSettings;
    view.viewKludge = false;
    view.viewHidden = false;
    prepareBody(answered, BodyContext{program.settings(), view, base.areaKind, program.charMaps}, shownArea);
    return answered;
}

// The stored message as a change starts from: its own control lines out of
// the text (the REPLY value and the character set kept in the header), and
// names, subject and text in the code page of this system, so that saving
// translates them into the area's set once.
std::optional<MsgHeader> readForChange(ProgramContext& program, MsgBase& base, const AreaDef& area, int number) {
    if (base.select(number) != 1 || base.read(ReadText) != 1) {
        program.showBaseError(base);
        base.closeMessage();
        return std::nullopt;
    }
    MsgHeader message = base.header;
    base.closeMessage();
    // Must come before the removal below: the header is completed from control lines that the next
    // call takes out of the text.
    completeFromControlLines(message, program.settings().primaryAddress);
    removeOwnLinesForChange(message, area);
    // Without translation tables, or when the message names no character set, the text stays as it
    // is stored.
    if (program.charMaps && !message.derived.charset.empty())
        translateIncoming(*program.charMaps, message.derived.charset, message);
    return message;
}

// Writes the changed message over the stored one.
bool saveChange(ProgramContext& program, MsgBase& base, size_t areaIndex, int number, const MsgHeader& changed,
                TextLines text, int32_t replyTo) {
    ScreenSaving saving(program);
    SaveMessage message;
    message.header = changed;
    message.targetArea = int(areaIndex);
    message.composedNew = false;
    message.answered = replyTo;
    std::optional<TextLines> prepared = prepareForSaving(saving.context, std::move(text), message);
    if (!prepared) prepared = TextLines{};
    // Selected again because reading the message closed it, and the write goes to the message
    // selected in the base.
    if (base.select(number) != 1) {
        program.showBaseError(base);
        return false;
    }
    const SaveResult result = writeMessage(saving.context, message, *prepared, base, changed.written, true);
    return result.written > 0;
}

}  // namespace

ComposingScreens::ComposingScreens(ProgramContext& program_) : program(program_) {}

// The handlers hold a pointer to this object, so it must live as long as the reader and the
// program may call them.
void ComposingScreens::install(ReaderServices& reader) {
    // The earlier handler is kept and called for whatever is not handled here; it may be empty,
    // which counts as nothing changed.
    std::function<bool(AreaVisit&, int, const MsgHeader*)> before = reader.command;
    reader.command = [this, before](AreaVisit& visit, int number, const MsgHeader* current) {
        bool handled = false;
        const bool changed = command(visit, number, current, handled);
        if (handled) return changed;
        return before ? before(visit, number, current) : false;
    };
    // Unlike the reader's command, this hook replaces the one set before without calling it.
    program.hooks.newMessage = [this](size_t areaIndex) { newMessageIn(areaIndex); };
}

// The result says whether something was saved, `handled` whether the command belongs here. A
// cancelled command gives false with `handled` true, so the earlier handler does not run as well.
bool ComposingScreens::command(AreaVisit& visit, int number, const MsgHeader* current, bool& handled) {
    const WritingCommand* writing = writingCommand(number);
    handled = false;
    if (!writing || !visit.base) return false;
    MsgBase& base = *visit.base;
    // Falls back to looking up the position by the message's unique number when the header carries
    // none; without a current message it is 0.
    const int rel = current ? (current->relNumber > 0 ? current->relNumber : base.uidToRel(current->number)) : 0;
    if (writing->kind == WritingKind::ChangeHeader || writing->kind == WritingKind::Change) {
        handled = true;
        // The command stays claimed although there is no message to change.
        if (!current) return false;
        return writing->kind == WritingKind::ChangeHeader ? changeHeader(base, visit.areaIndex, rel)
                                                          : changeMessage(base, visit.areaIndex, rel);
    }
    if (writing->kind == WritingKind::FileRequest) {
        handled = true;
        if (!current) return false;
        ScreenSaving saving(program);
        ScreenComposeInteraction screen(program, editors, hooks, int(visit.areaIndex), &base);
        ComposeEnvironment env{saving.context, screen, program.random, 0};
        return requestFromMessage(visit, *current, env) == ComposeOutcome::Saved;
    }
    const uint32_t kinds = kindsOf(writing->kind);
    if (kinds == 0) return false;
    handled = true;
    ComposeRequest request;
    request.currentArea = int(visit.areaIndex);
    request.base = &base;
    request.kinds = kinds;
    // Declared outside the block below because the request keeps a pointer to it until compose
    // returns.
    std::optional<MsgHeader> answered;
    if (current && kinds != ComposeNew) {
        answered = readAnswered(program, base, rel, request.shownArea);
        // The user asked to answer a message that cannot be read, so nothing is composed; the
        // command still counts as handled.
        if (!answered) return false;
        request.answered = &*answered;
        request.body = answered->bodyLines;
    }
    ScreenSaving saving(program);
    ScreenComposeInteraction screen(program, editors, hooks, request.currentArea, &base);
    ComposeEnvironment env{saving.context, screen, program.random, 0};
    return compose(env, request) == ComposeOutcome::Saved;
}

// The context lives only for this call, so the callback must not keep a reference to it.
bool ComposingScreens::withSaving(const std::function<bool(SaveContext&)>& save) {
    ScreenSaving saving(program);
    return save(saving.context);
}

void ComposingScreens::newMessageIn(size_t areaIndex) {
    // The range test comes first because the area is looked up by this index right after it.
    if (areaIndex >= program.config.areas.size() || program.area(areaIndex).isSeparator()) return;
    AreaDef& area = program.area(areaIndex);
    std::unique_ptr<MsgBase> base = openAreaBase(area, msgBaseConfigFor(area, program.settings()));
    if (!base || base->open() != 1) {
        if (base) program.showBaseError(*base);
        return;
    }
    ComposeRequest request;
    request.currentArea = int(areaIndex);
    request.base = base.get();
    request.kinds = ComposeNew;
    {
        // The inner block ends the objects that were given the base before the base is closed.
        ScreenSaving saving(program);
        ScreenComposeInteraction screen(program, editors, hooks, request.currentArea, base.get());
        ComposeEnvironment env{saving.context, screen, program.random, 0};
        // The count is refreshed only after a save, and a negative count from the base is stored
        // as 0.
        if (compose(env, request) == ComposeOutcome::Saved) area.messageCount = std::max(0, base->count());
    }
    base->close();
}

// The message is read twice: once to fill the dialog, and again after it was accepted, so that the
// header changes are applied to a fresh copy of the stored message.
bool ComposingScreens::changeHeader(MsgBase& base, size_t areaIndex, int number) {
    AreaDef& area = program.area(areaIndex);
    const std::optional<MsgHeader> stored = readForChange(program, base, area, number);
    if (!stored) return false;
    Composition c = compositionForChange(program.settings(), area, int(areaIndex), *stored, false, std::time(nullptr));
    if (base.select(number) != 1 || base.lockMessage() != 1) {
        program.showBaseError(base);
        return false;
    }
    ScreenComposeInteraction screen(program, editors, hooks, int(areaIndex), &base);
    screen.changing(number, base.count());
    const bool accepted = screen.headerDialog(c, false);
    // Selected again so that the unlock applies to this message whatever the dialog did with the
    // base. It comes before the test of the answer, so a cancelled dialog releases the lock too.
    base.select(number);
    base.unlockMessage();
    if (!accepted) return false;
    std::optional<MsgHeader> message = readForChange(program, base, area, number);
    if (!message) return false;
    applyHeaderChange(*message, c, area, program.settings(), std::time(nullptr));
    // The text travels apart from the header from here on, so the header's own list is emptied.
    TextLines text = std::move(message->bodyLines);
    message->bodyLines.clear();
    return saveChange(program, base, areaIndex, number, *message, std::move(text), message->replyTo);
}

bool ComposingScreens::changeMessage(MsgBase& base, size_t areaIndex, int number) {
    AreaDef& area = program.area(areaIndex);
    std::optional<MsgHeader> message = readForChange(program, base, area, number);
    if (!message) return false;
    const time_t now = std::time(nullptr);
    Composition c = compositionForChange(program.settings(), area, int(areaIndex), *message, true, now);
    if (base.select(number) != 1 || base.lockMessage() != 1) {
        program.showBaseError(base);
        return false;
    }
    ScreenComposeInteraction screen(program, editors, hooks, int(areaIndex), &base);
    screen.changing(number, base.count());
    // Every way out after the lock has to call this, whether by cancelling, by aborting in the
    // menu or after the editor.
    const auto unlock = [&] {
        base.select(number);
        base.unlockMessage();
    };
    // The setting decides only when the edit menu is off; otherwise the menu choice replaces it.
    bool useExternal = !program.settings().editInternal;
    for (;;) {
        if (!screen.headerDialog(c, false)) {
            unlock();
            return false;
        }
        if (!program.settings().editMenu) break;
        const int choice = screen.editMenu(c);
        if (choice == ChoiceAbort) {
            unlock();
            return false;
        }
        // Leaving the menu leads back to the header dialog, with the entries still in the
        // composition.
        if (choice == ChoiceLeave) continue;
        useExternal = choice == ChoiceEditExternal;
        break;
    }

    MsgHeader& header = *message;
    applyHeaderChange(header, c, area, program.settings(), now);
    // A local message neither sent nor received is marked unsent, so it counts as waiting again
    // after the change; in every other case the mark is cleared. Local alone gains it, Local with
    // Sent loses it.
    const bool unsent = (header.attributes & AttrLocal) && !(header.attributes & (AttrSent | AttrReceived));
    header.attributes = unsent ? header.attributes | AttrUnsent : header.attributes & ~uint32_t(AttrUnsent);
    EditLines lines = toEditLines(header.bodyLines);
    header.bodyLines.clear();
    // Needs the header change applied first, since it uses the sender address from the header, and
    // runs before the editor so that the user sees the rewritten lines.
    rewriteOriginAddresses(lines, header.orig, chooseOrigin(area, program.settings(), program.random));
    size_t startLine = 1;
    const int result = screen.runEditor(c, header, lines, startLine, useExternal, false);
    unlock();
    // Any other editor result leaves the stored message as it was; the lock is already released by
    // then.
    if (result != EditResultSaved && result != EditResultSave) return false;
    return saveChange(program, base, areaIndex, number, header, toTextLines(lines), c.answeredNumber);
}
